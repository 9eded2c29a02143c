#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace kestra {
namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string output;
};

// Runs a shell command; its standard output, and its standard error when asked for.
Outcome run(const std::string& command, bool withErrors = false)
{
    Outcome outcome;
    std::FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 4096> buffer;
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        outcome.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

bool found(const char* program)
{
    return run(std::string("command -v ") + program).status == 0;
}

std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// One package for all the tests: packed once into a directory of its own, and unpacked
// into a throwaway root.
class DebPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!found("dpkg-deb")) {
            return;
        }
        char directory[] = "/tmp/kestra-deb-XXXXXX";
        if (mkdtemp(directory) == nullptr) {
            return;
        }
        work_ = directory;
        const Outcome packed = run(std::string("'") + KESTRA_CPACK + "' -G DEB --config '" + KESTRA_CPACK_CONFIG
                                       + "' -B " + quoted(work_),
                                   true);
        packLog_ = packed.output;
        for (const fs::directory_entry& entry : fs::directory_iterator(work_)) {
            if (entry.path().extension() == ".deb") {
                package_ = entry.path();
            }
        }
        if (!package_.empty() && run("dpkg-deb -x " + quoted(package_) + " " + quoted(work_ / "root")).status != 0) {
            package_.clear();
        }
    }

    static void TearDownTestSuite()
    {
        if (!work_.empty()) {
            fs::remove_all(work_);
        }
    }

    void SetUp() override
    {
        if (!found("dpkg-deb")) {
            GTEST_SKIP() << "dpkg-deb is not installed";
        }
        ASSERT_FALSE(package_.empty()) << "no package was made:\n" << packLog_;
    }

    static fs::path root() { return work_ / "root"; }

    static fs::path work_;
    static fs::path package_;
    static std::string packLog_;
};

fs::path DebPackage::work_;
fs::path DebPackage::package_;
std::string DebPackage::packLog_;

TEST_F(DebPackage, HoldsTheProgramsManualPagesDesktopEntryAndIcon)
{
    const Outcome listing = run("dpkg-deb -c " + quoted(package_));
    ASSERT_EQ(listing.status, 0);
    std::set<std::string> files;
    std::istringstream lines(listing.output);
    for (std::string line; std::getline(lines, line);) {
        files.insert(line.substr(line.rfind(' ') + 1));
    }
    for (const char* file : {"./usr/bin/kestra", "./usr/bin/kestdos", "./usr/share/man/man1/kestra.1.gz",
                             "./usr/share/man/man1/kestdos.1.gz", "./usr/share/applications/kestra.desktop",
                             "./usr/share/icons/hicolor/32x32/apps/kestra.png"}) {
        EXPECT_TRUE(files.contains(file)) << file << " is missing from the package:\n" << listing.output;
    }
}

// Names of the packages in a Depends field, without versions.
std::set<std::string> packageNames(const std::string& depends)
{
    std::set<std::string> names;
    std::istringstream fields(depends);
    std::string field;
    while (std::getline(fields, field, ',')) {
        std::istringstream words(field);
        std::string name;
        if (words >> name) {
            names.insert(name);
        }
    }
    return names;
}

// shlibdeps finds most from the programs' own links: Qt for the window, util-linux's libraries
// for the drive model; udev and terminfo, opened only when needed, are declared.
TEST_F(DebPackage, DependsOnTheLibrariesTheProgramsUse)
{
    const Outcome depends = run("dpkg-deb -f " + quoted(package_) + " Depends");
    ASSERT_EQ(depends.status, 0);
    const std::set<std::string> names = packageNames(depends.output);
    for (const char* library : {"libc6", "libstdc++6", "libqt6widgets6", "libmount1", "libblkid1", "libudev1",
                                "libtinfo6"}) {
        EXPECT_TRUE(names.contains(library)) << "Depends lacks " << library << ": " << depends.output;
    }
}

TEST_F(DebPackage, DesktopEntryIsValid)
{
    if (!found("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed";
    }
    const Outcome validation = run("desktop-file-validate " + quoted(root() / "usr/share/applications/kestra.desktop"), true);
    EXPECT_EQ(validation.status, 0) << validation.output;
    EXPECT_EQ(validation.output, "") << "warnings or hints";
}

TEST_F(DebPackage, ManualPagesFormatWithoutWarnings)
{
    if (!found("groff")) {
        GTEST_SKIP() << "groff is not installed";
    }
    for (const char* page : {"kestra.1.gz", "kestdos.1.gz"}) {
        const Outcome formatted =
            run("gzip -dc " + quoted(root() / "usr/share/man/man1" / page) + " | groff -man -Tutf8 -ww -z", true);
        EXPECT_EQ(formatted.status, 0) << page;
        EXPECT_EQ(formatted.output, "") << page;
    }
}

// Both programs run from the unpacked tree; kestra, with no display named, writes the report too.
TEST_F(DebPackage, UnpackedProgramsWriteTheReport)
{
    for (const std::string& command : {quoted(root() / "usr/bin/kestdos") + " /T",
                                       "env -u DISPLAY -u WAYLAND_DISPLAY " + quoted(root() / "usr/bin/kestra") + " /T"}) {
        const Outcome report = run(command);
        EXPECT_EQ(report.status, 0) << command;
        EXPECT_NE(report.output.find("KESTDOS"), std::string::npos) << command << ":\n" << report.output;
        EXPECT_NE(report.output.find("  C: "), std::string::npos) << command << ": no line for the root drive:\n"
                                                                 << report.output;
    }
}

} // namespace
} // namespace kestra
