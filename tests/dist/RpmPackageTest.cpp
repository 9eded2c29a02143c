#include "PackageTools.h"

namespace kestra::testing {
namespace {

// The RPM the build made, read with rpm and unpacked once with rpm2cpio into a throwaway root.
class RpmPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        package_ = madePackage(".rpm");
        if (!package_.empty() && missingTool({"rpm2cpio", "cpio"}).empty()) {
            fs::create_directories(root());
            unpacked_ = run("cd " + quoted(root()) + " && rpm2cpio " + quoted(package_) + " | cpio -idm --quiet").status
                == 0;
        }
    }

    void SetUp() override
    {
        if (const std::string why = missingTool({"rpm", "rpm2cpio", "cpio"}); !why.empty()) {
            FAIL() << why;
        }
        ASSERT_FALSE(package_.empty()) << "no .rpm in " << KESTRA_PACKAGE_DIR << " (kestra_rpm_package_made makes it)";
        ASSERT_TRUE(unpacked_) << package_ << " does not unpack";
    }

    static fs::path root() { return work_.path() / "root"; }

    static std::string query(const std::string& what) { return run("rpm -qp " + what + " " + quoted(package_)).output; }

    static WorkDirectory work_;
    static fs::path package_;
    static bool unpacked_;
};

WorkDirectory RpmPackage::work_;
fs::path RpmPackage::package_;
bool RpmPackage::unpacked_ = false;

// The same files as the Debian package, and no others: the package owns only its own
// directory (the documentation's); the rest belong to the system.
TEST_F(RpmPackage, HoldsTheSameFilesAsTheDebianPackage)
{
    std::set<std::string> files;
    std::set<std::string> directories;
    for (const std::string& line : lines(query("--qf '[%{FILEMODES:perms} %{FILENAMES}\\n]'"))) {
        const std::string path = line.substr(line.find(' ') + 2);
        (line.front() == 'd' ? directories : files).insert(path);
    }
    EXPECT_EQ(files, std::set<std::string>(packagedFiles().begin(), packagedFiles().end()));
    EXPECT_EQ(directories, std::set<std::string>{"usr/share/doc/kestra"});

    const std::vector<std::string> listed = lines(query("-l"));
    EXPECT_EQ(listed.size(), files.size() + directories.size());
    for (const std::string& file : files) {
        EXPECT_NE(std::find(listed.begin(), listed.end(), "/" + file), listed.end()) << file;
        EXPECT_TRUE(fs::is_regular_file(root() / file)) << file << " is not in the unpacked tree";
    }
}

// Manual pages, licence, changelog and desktop entry byte for byte as the build makes them for
// both packages; the programs are rpm's own strip of the same build.
TEST_F(RpmPackage, CarriesTheBuildsFilesUnchanged)
{
    const fs::path dist = KESTRA_BUILD_DIST_DIR;
    const std::pair<const char*, fs::path> madeByTheBuild[] = {
        {"usr/share/man/man1/kestra.1.gz", dist / "kestra.1.gz"},
        {"usr/share/man/man1/kestdos.1.gz", dist / "kestdos.1.gz"},
        {"usr/share/doc/kestra/copyright", dist / "copyright"},
        {"usr/share/doc/kestra/changelog.gz", dist / "changelog.gz"},
        {"usr/share/applications/kestra.desktop", fs::path(KESTRA_SOURCE_DIR) / "dist/kestra.desktop"},
    };
    for (const auto& [file, original] : madeByTheBuild) {
        ASSERT_TRUE(fs::is_regular_file(original)) << original;
        EXPECT_EQ(fileText(root() / file), fileText(original)) << file;
    }
}

// rpm finds the libraries the programs link, as shlibdeps does for the Debian package; libblkid
// and terminfo, opened only when needed, are declared by their sonames.
TEST_F(RpmPackage, RequiresTheLibrariesTheProgramsUse)
{
    const std::vector<std::string> requires_ = lines(query("--requires"));
    for (const char* library : {"libc.so.6()(64bit)", "libstdc++.so.6()(64bit)", "libQt6Widgets.so.6()(64bit)",
                                "libblkid.so.1()(64bit)", "libtinfo.so.6()(64bit)"}) {
        EXPECT_NE(std::find(requires_.begin(), requires_.end(), library), requires_.end())
            << "Requires lacks " << library << ":\n"
            << query("--requires");
    }
    // Found, not written down: a versioned symbol only rpm's own search names.
    EXPECT_NE(std::find(requires_.begin(), requires_.end(), "libc.so.6(GLIBC_2.34)(64bit)"), requires_.end())
        << query("--requires");
}

// The licence by its SPDX name and the packager are the project's; the changelog holds every
// entry of the Debian changelog, by version and item.
TEST_F(RpmPackage, NamesItsLicencePackagerAndChangelog)
{
    EXPECT_EQ(query("--qf '%{LICENSE}'"), "MIT");
    EXPECT_EQ(query("--qf '%{PACKAGER}'"), "KESTRA developers <kestra@localhost>");
    EXPECT_EQ(query("--qf '%{VERSION}'"), KESTRA_VERSION);
    const std::string changelog = query("--changelog");
    EXPECT_EQ(changelog.find("CPack"), std::string::npos) << changelog;
    for (const std::string& line : lines(fileText(std::string(KESTRA_SOURCE_DIR) + "/dist/changelog"))) {
        if (line.rfind("kestra (", 0) == 0) {
            const std::string version = line.substr(8, line.find(')') - 8);
            EXPECT_NE(changelog.find(" KESTRA developers <kestra@localhost> - " + version + "-1\n"), std::string::npos)
                << version << " in\n"
                << changelog;
        } else if (line.rfind("  * ", 0) == 0) {
            EXPECT_NE(changelog.find("\n- " + line.substr(4) + "\n"), std::string::npos) << line << " in\n"
                                                                                         << changelog;
        }
    }
}

// rpmlint, configured as the RPM distributions configure it, finds nothing but what the
// project lacks (a home page and a signing key), and one fault of Debian's rpmlint 2.4: it
// takes a manual page's section for its name, so it finds no page for any program. Each
// program's page is checked here instead.
TEST_F(RpmPackage, RpmlintFindsNothingButTheMissingHomeAndSignature)
{
    if (const std::string why = missingTool({"rpmlint"}); !why.empty()) {
        FAIL() << why;
    }
    const Outcome lint = run("rpmlint -c '" KESTRA_RPMLINT_CONFIG "' " + quoted(package_), true);
    std::vector<std::string> findings;
    for (const std::string& line : lines(lint.output)) {
        if (line.find(": E: ") == std::string::npos && line.find(": W: ") == std::string::npos) {
            continue;
        }
        if (line.ends_with(": W: no-url-tag") || line.ends_with(": E: no-signature")) {
            continue;
        }
        const std::string noPage = ": W: no-manual-page-for-binary ";
        if (const std::size_t at = line.find(noPage); at != std::string::npos) {
            const std::string program = line.substr(at + noPage.size());
            if (fs::is_regular_file(root() / "usr/share/man/man1" / (program + ".1.gz"))) {
                continue;
            }
        }
        findings.push_back(line);
    }
    EXPECT_TRUE(findings.empty()) << lint.output;
}

TEST_F(RpmPackage, UnpackedProgramsWriteTheReport)
{
    expectUnpackedProgramsWriteTheReport(root());
}

} // namespace
} // namespace kestra::testing
