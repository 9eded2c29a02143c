// The document for scripts (kestdos /J) on real mounts, read back against its schema.
#include "tests/platform/linux/MountNamespaceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

namespace kestra::linuxos::mounttests {
namespace {

// kestdos /J with the document read back by python3's json against the schema and by jq: exit
// status, the time it took in milliseconds, and a line per drive (letter, state, mount point's
// bytes in hex) from the check; empty lines when the document does not hold.
struct DocumentRun {
    int exitStatus = -1;
    long took = 0;
    std::string drives;
    bool jqReads = false;
};

DocumentRun documentRun(const std::string& folder)
{
    const std::string document = folder + "/survey.json";
    DocumentRun result;
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((KESTDOS_PROGRAM " /J >" + document).c_str());
    result.took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.drives = output("python3 " KESTRA_CHECK_SURVEY " " KESTRA_SCHEMA " " + document);
    result.jqReads = run("jq -e '.drives | length > 0' " + document) == 0;
    return result;
}

// The check's line of the drive mounted at target; empty when none is.
std::string driveLineOf(const std::string& drives, const std::string& target)
{
    std::string hex;
    for (const unsigned char c : target) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", c);
        hex += digits;
    }
    std::istringstream lines(drives);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.ends_with(" " + hex)) {
            return line;
        }
    }
    return {};
}

// The survey for scripts never waits for a dead share beyond the bound, and says why the share
// is not ready: timed out, then, while that query waits, still waiting.
TEST_F(MountNamespaceTest, DocumentEndsWithinTheBoundWithTheDeadShareTimedOut)
{
    std::string queries;
    std::string target;
    ASSERT_NO_FATAL_FAILURE(startDeadShare(queries, target));
    const DocumentRun first = documentRun(dir_);
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_TRUE(first.jqReads);
    // The bound is 2 s; the slack is for a loaded machine, not for a longer bound.
    EXPECT_LT(first.took, 3500);
    const std::string line = driveLineOf(first.drives, target);
    EXPECT_NE(line.find(" timed_out "), std::string::npos) << first.drives;
    const DocumentRun again = documentRun(dir_);
    EXPECT_NE(driveLineOf(again.drives, target).find(" still_waiting "), std::string::npos) << again.drives;
    stopServersAndAwaitTheirQueries(queries);
}

// Mount points named as hostile names come: control characters, escape sequences, bidirectional
// overrides, bytes that are no UTF-8. The document stays printable ASCII that both parsers read;
// a name of UTF-8 reads back as its own bytes, any other with U+FFFD in place of what is not.
TEST_F(MountNamespaceTest, HostileMountPointsReachTheDocumentEscaped)
{
    struct NameCase {
        std::string name;
        bool utf8;
    };
    const NameCase names[] = {
        {"a\tb\nc\x7f"
         "d",
         true},
        {"\x1b]0;owned\x07\x1b[2J", true},
        {"M\xc3\xbcll \xe2\x82\xac", true},
        {"a\x9b"
         "2Jb",
         false},
        {"a\xc2\x9b"
         "2Jb",
         true},
        {"M\xfcll", false},
        {"a\xc0\xaf"
         "b",
         false},
        {"ab\xe2\x82", false},
        {"evil\xe2\x80\xaetxt.exe", true},
        {std::string(20, '\x80'), false},
        {std::string(250, 'x'), true},
    };
    std::vector<std::string> targets;
    for (const NameCase& each : names) {
        targets.push_back(makeDir(each.name));
        ASSERT_NO_FATAL_FAILURE(startFuse("share", targets.back(), "fsname=host:/export,subtype=sshfs",
                                          "calls-" + std::to_string(targets.size())));
    }
    const DocumentRun document = documentRun(dir_);
    EXPECT_EQ(document.exitStatus, 0);
    EXPECT_TRUE(document.jqReads);
    ASSERT_FALSE(document.drives.empty()) << "the document does not hold";
    std::size_t notUtf8 = 0;
    for (std::size_t at = 0; at < targets.size(); ++at) {
        if (names[at].utf8) {
            EXPECT_NE(driveLineOf(document.drives, targets[at]), "") << at << "\n" << document.drives;
        } else {
            ++notUtf8;
        }
    }
    // Each other name is found as the folder, then the name with replacements, and no control.
    std::size_t replaced = 0;
    std::istringstream lines(document.drives);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string hex = line.substr(line.rfind(' ') + 1);
        std::string text;
        for (std::size_t digit = 0; digit + 1 < hex.size(); digit += 2) {
            text += static_cast<char>(std::stoi(hex.substr(digit, 2), nullptr, 16));
        }
        if (text.starts_with(dir_ + "/") && text.find("\xef\xbf\xbd") != std::string::npos) {
            ++replaced;
            EXPECT_EQ(std::ranges::count_if(text, [](unsigned char c) { return c < 0x20 || c == 0x7f; }), 0) << line;
        }
    }
    EXPECT_EQ(replaced, notUtf8) << document.drives;
}

} // namespace
} // namespace kestra::linuxos::mounttests
