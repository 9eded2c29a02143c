/*
 * Gives the package tests their common tools: running shell commands, reading files, finding the
 * built package, keeping a temporary directory, and checks that hold for more than one package
 * format. Most helpers report trouble through their result, such as status -1, an empty text or an
 * empty path, and leave the verdict to the caller; the last function sets googletest expectations
 * itself. The functions are inline because several test sources include this header.
 */
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kestra::testing {

namespace fs = std::filesystem;

struct Outcome {
    // -1 means there was no exit status: the pipe did not open or the shell was ended by a signal.
    // Real exit statuses run from 0 to 255.
    int status = -1;
    std::string output;
};

// Runs a shell command; its standard output, and its standard error when asked for.
inline Outcome run(const std::string& command, bool withErrors = false)
{
    Outcome outcome;
    // The redirection is added to the end of the text, so in a pipeline it applies to the last
    // command.
    std::FILE* pipe = popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (pipe == nullptr) {
        return outcome;
    }
    std::array<char, 4096> buffer;
    while (std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        outcome.output.append(buffer.data(), read);
    }
    // Has to follow the reading: pclose closes the pipe and waits for the shell, and a command
    // still writing would be cut off.
    const int status = pclose(pipe);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

// The tools come with the test packages (scripts/packages-test.txt); a machine without one
// says which.
inline std::string missingTool(const std::vector<std::string>& programs)
{
    for (const std::string& program : programs) {
        // "command -v" looks a program up without running it. The first one not found is named; an
        // empty result means all are there.
        if (run("command -v " + program).status != 0) {
            return program + " is not installed (scripts/packages-test.txt names its package)";
        }
    }
    return {};
}

// Quoting keeps the shell from splitting a path at blanks or expanding a $ in it; the path must
// contain no single quote.
inline std::string quoted(const fs::path& path)
{
    return "'" + path.string() + "'";
}

// A file that cannot be opened gives an empty text.
inline std::string fileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

inline std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> all;
    std::istringstream stream(text);
    // A final newline adds no empty line, but empty lines inside are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    for (std::string line; std::getline(stream, line);) {
        all.push_back(line);
    }
    return all;
}

// The one package of that extension that the build's packing step left in its directory.
inline fs::path madePackage(const char* extension)
{
    // Stays empty when the directory is missing or has no match. Of several matches the last one
    // visited wins, in no fixed order.
    fs::path package;
    if (fs::is_directory(KESTRA_PACKAGE_DIR)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(KESTRA_PACKAGE_DIR)) {
            if (entry.path().extension() == extension) {
                package = entry.path();
            }
        }
    }
    return package;
}

// A directory of its own for one test program, removed at the end.
class WorkDirectory {
public:
    WorkDirectory()
    {
        // mkdtemp replaces the X's in place, so this must be a writable array.
        char pattern[] = "/tmp/kestra-package-XXXXXX";
        if (mkdtemp(pattern) != nullptr) {
            path_ = pattern;
        }
    }
    ~WorkDirectory()
    {
        if (!path_.empty()) {
            // The overload with an error code does not throw for a file it cannot remove, which
            // matters in a destructor.
            std::error_code ignored;
            fs::remove_all(path_, ignored);
        }
    }
    // A copy would remove the directory while the other object still uses it.
    WorkDirectory(const WorkDirectory&) = delete;
    WorkDirectory& operator=(const WorkDirectory&) = delete;

    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The files every package carries, below the root.
inline const std::vector<std::string>& packagedFiles()
{
    // Paths have no leading slash, because root / "/usr" would drop root; callers add "./" or "/"
    // themselves.
    static const std::vector<std::string> files{
        "usr/bin/kestra",
        "usr/bin/kestdos",
        "usr/share/man/man1/kestra.1.gz",
        "usr/share/man/man1/kestdos.1.gz",
        "usr/share/applications/kestra.desktop",
        "usr/share/icons/hicolor/16x16/apps/kestra.png",
        "usr/share/icons/hicolor/22x22/apps/kestra.png",
        "usr/share/icons/hicolor/24x24/apps/kestra.png",
        "usr/share/icons/hicolor/32x32/apps/kestra.png",
        "usr/share/icons/hicolor/48x48/apps/kestra.png",
        "usr/share/icons/hicolor/64x64/apps/kestra.png",
        "usr/share/icons/hicolor/128x128/apps/kestra.png",
        "usr/share/icons/hicolor/256x256/apps/kestra.png",
        "usr/share/icons/hicolor/scalable/apps/kestra.svg",
        "usr/share/doc/kestra/copyright",
        "usr/share/doc/kestra/changelog.gz",
    };
    return files;
}

// Both programs run from an unpacked tree: kestdos and, with no display named, kestra, each
// under its own name.
inline void expectUnpackedProgramsWriteTheReport(const fs::path& root)
{
    struct Program {
        std::string command;
        const char* heading;
    };
    const Program programs[] = {
        {quoted(root / "usr/bin/kestdos") + " /T", "*** KESTDOS - disk space of drives C: to Z: ***"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY " + quoted(root / "usr/bin/kestra") + " /T",
         "*** KESTRA  - disk space of drives C: to Z: ***"},
    };
    for (const Program& program : programs) {
        // With empty input a program that reads gets end of file instead of waiting.
        const Outcome report = run(program.command + " </dev/null");
        EXPECT_EQ(report.status, 0) << program.command;
        EXPECT_NE(report.output.find(program.heading), std::string::npos) << program.command << ":\n" << report.output;
        // Only the start of the drive line is checked, as its figures differ between machines.
        EXPECT_NE(report.output.find("  C: "), std::string::npos)
            << program.command << ": no line for the root drive:\n"
            << report.output;
    }
}

} // namespace kestra::testing
