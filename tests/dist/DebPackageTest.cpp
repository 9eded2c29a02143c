/*
 * Unpacks the built .deb once and checks its contents, its control fields and what Debian's own
 * tools say about it. SetUpTestSuite finds and unpacks the package before the first test, and
 * SetUp then fails a test at once if that did not work, so the test bodies can rely on package_
 * and root(). Some tests question the package file through dpkg-deb or lintian, while others read
 * or run the files below root(). The helpers that run commands and read files come from
 * PackageTools.h.
 */
#include "PackageTools.h"

#include <fstream>
#include <iterator>
#include <utility>

namespace kestra::testing {
namespace {

// The package the build made, unpacked once into a throwaway root for all the tests.
class DebPackage : public ::testing::Test {
protected:
    // Only records the outcome in the static members; SetUp turns it into a failure for each test.
    // With no package or no dpkg-deb, unpacked_ stays false.
    static void SetUpTestSuite()
    {
        package_ = madePackage(".deb");
        if (!package_.empty() && missingTool({"dpkg-deb"}).empty()) {
            // dpkg-deb creates the target directory itself, so root() need not exist before.
            unpacked_ = run("dpkg-deb -x " + quoted(package_) + " " + quoted(root())).status == 0;
        }
    }

    void SetUp() override
    {
        // The order gives the true cause: a missing dpkg-deb also leaves unpacked_ false and would
        // otherwise show as a package that does not unpack. A fatal failure here keeps googletest
        // from running the test body.
        if (const std::string why = missingTool({"dpkg-deb"}); !why.empty()) {
            FAIL() << why;
        }
        ASSERT_FALSE(package_.empty()) << "no .deb in " << KESTRA_PACKAGE_DIR << " (kestra_deb_package_made makes it)";
        ASSERT_TRUE(unpacked_) << package_ << " does not unpack";
    }

    static fs::path root() { return work_.path() / "root"; }

    // Static because googletest builds a new fixture object for each test, while the unpacked tree
    // has to outlast them all.
    static WorkDirectory work_;
    static fs::path package_;
    static bool unpacked_;
};

// Made at program start and removed with its contents when the program ends.
WorkDirectory DebPackage::work_;
fs::path DebPackage::package_;
bool DebPackage::unpacked_ = false;

TEST_F(DebPackage, HoldsTheProgramsManualPagesDesktopEntryIconAndLicence)
{
    const Outcome listing = run("dpkg-deb -c " + quoted(package_));
    ASSERT_EQ(listing.status, 0);
    std::set<std::string> files;
    for (const std::string& line : lines(listing.output)) {
        // The path is what follows the last blank: a line ending in " ./usr/bin/kestra" gives
        // "./usr/bin/kestra". This holds for paths without blanks.
        files.insert(line.substr(line.rfind(' ') + 1));
    }
    for (const std::string& file : packagedFiles()) {
        // Only missing files fail; further files and directories in the listing are accepted.
        EXPECT_TRUE(files.contains("./" + file)) << file << " is missing from the package:\n" << listing.output;
    }
}

// Width and height from a PNG's header (its IHDR chunk), or 0 by 0.
std::pair<std::uint32_t, std::uint32_t> pngSize(const fs::path& file)
{
    std::ifstream picture(file, std::ios::binary);
    // A PNG starts with an 8-byte signature, then the chunk's length at 8, its type at 12, the
    // width at 16 and the height at 20, so 24 bytes are enough.
    unsigned char header[24] = {};
    picture.read(reinterpret_cast<char*>(header), sizeof header);
    // A file that is missing or shorter than 24 bytes leaves the stream failed and ends here as
    // well.
    if (!picture || std::string(reinterpret_cast<char*>(header) + 12, 4) != "IHDR") {
        return {0, 0};
    }
    // PNG numbers have their highest byte first: 0, 0, 1, 0 is 256. Each byte is widened before
    // the shift, as shifting a plain int by 24 could reach its sign bit.
    auto word = [&header](int at) {
        return std::uint32_t{header[at]} << 24 | std::uint32_t{header[at + 1]} << 16
            | std::uint32_t{header[at + 2]} << 8 | std::uint32_t{header[at + 3]};
    };
    return {word(16), word(20)};
}

TEST_F(DebPackage, TheIconAtEverySizeOfTheThemeIsDrawnAtItsSizeAndScalable)
{
    for (std::uint32_t size : {16u, 22u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string named = std::to_string(size) + 'x' + std::to_string(size);
        const auto drawn = pngSize(root() / ("usr/share/icons/hicolor/" + named + "/apps/kestra.png"));
        // No size in the list is 0, so the 0 by 0 of an unreadable picture fails too.
        EXPECT_EQ(drawn, std::make_pair(size, size)) << named;
    }
    std::ifstream scalable(root() / "usr/share/icons/hicolor/scalable/apps/kestra.svg");
    const std::string picture((std::istreambuf_iterator<char>(scalable)), std::istreambuf_iterator<char>());
    // rfind with position 0 can match only at the start, so the file must open with the svg
    // element, with nothing before it.
    EXPECT_EQ(picture.rfind("<svg ", 0), 0u) << picture;
    EXPECT_NE(picture.find("viewBox="), std::string::npos);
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
        // Takes the first word of each part between commas: "libc6 (>= 2.34), libtinfo6" gives
        // libc6 and libtinfo6. Of alternatives such as "a | b" only the first counts, and a blank
        // part adds nothing.
        if (words >> name) {
            names.insert(name);
        }
    }
    return names;
}

// shlibdeps finds most from the programs' own links: Qt for the window; libblkid and terminfo,
// opened only when needed, are declared.
TEST_F(DebPackage, DependsOnTheLibrariesTheProgramsUse)
{
    const Outcome depends = run("dpkg-deb -f " + quoted(package_) + " Depends");
    ASSERT_EQ(depends.status, 0);
    const std::set<std::string> names = packageNames(depends.output);
    for (const char* library : {"libc6", "libstdc++6", "libqt6widgets6", "libblkid1", "libtinfo6"}) {
        EXPECT_TRUE(names.contains(library)) << "Depends lacks " << library << ": " << depends.output;
    }
}

// The copyright file in Debian's machine-readable form, its licence paragraph the text of
// LICENSE at the top of the tree.
TEST_F(DebPackage, CopyrightIsMachineReadableAndCarriesTheLicence)
{
    const std::string copyright = fileText(root() / "usr/share/doc/kestra/copyright");
    const std::vector<std::string> fields = lines(copyright);
    ASSERT_FALSE(fields.empty());
    EXPECT_EQ(fields.front(), "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    for (const char* field :
         {"Upstream-Name: KESTRA", "Files: *", "Copyright: 2026 The KESTRA developers", "License: Expat"}) {
        // Compares whole lines, so a field with anything added after it does not match.
        EXPECT_NE(std::find(fields.begin(), fields.end(), field), fields.end()) << field << " in\n" << copyright;
    }

    const std::vector<std::string> licence = lines(fileText(std::string(KESTRA_SOURCE_DIR) + "/LICENSE"));
    ASSERT_GE(licence.size(), 3u);
    EXPECT_EQ(licence[0], "MIT License");
    EXPECT_EQ(licence[2], "Copyright (c) 2026 The KESTRA developers");
    std::string paragraph;
    for (std::size_t at = 4; at < licence.size(); ++at) {
        paragraph += licence[at].empty() ? " .\n" : " " + licence[at] + "\n";
    }
    // Searched as one piece, so the licence must follow its heading directly, complete and in
    // order.
    EXPECT_NE(copyright.find("License: Expat\n" + paragraph), std::string::npos) << copyright;
}

// A native package's changelog, compressed, as dpkg reads it: the version is the package's.
TEST_F(DebPackage, ChangelogIsTheProjectsDebianChangelog)
{
    // Checked here and not in SetUp, so a machine without this tool fails this test alone.
    if (const std::string why = missingTool({"dpkg-parsechangelog"}); !why.empty()) {
        FAIL() << why;
    }
    const fs::path changelog = root() / "usr/share/doc/kestra/changelog.gz";
    const Outcome text = run("gzip -dc " + quoted(changelog));
    ASSERT_EQ(text.status, 0);
    EXPECT_EQ(text.output, fileText(std::string(KESTRA_SOURCE_DIR) + "/dist/changelog"));
    // "-l -" makes dpkg-parsechangelog read the unpacked text from its standard input.
    const Outcome version = run("gzip -dc " + quoted(changelog) + " | dpkg-parsechangelog -l - -S Version");
    const Outcome packageVersion = run("dpkg-deb -f " + quoted(package_) + " Version");
    // Two empty outputs would compare equal below, so the status has to show that a version was
    // read.
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, packageVersion.output);
}

// lintian finds no error and no warning but the placeholder address: the project owns no
// domain yet, so the maintainer is the project at localhost.
TEST_F(DebPackage, LintianFindsNothingButThePlaceholderAddress)
{
    if (const std::string why = missingTool({"lintian"}); !why.empty()) {
        FAIL() << why;
    }
    // lintian leaves files of its own in its temporary folder: this test's folder.
    const Outcome lintian = run("TMPDIR=" + quoted(work_.path()) + " lintian --pedantic " + quoted(package_), true);
    std::vector<std::string> findings;
    for (const std::string& line : lines(lintian.output)) {
        // Pedantic and informational lines have other letters and are not counted; they still show
        // in the failure message.
        const bool errorOrWarning = line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0;
        const bool placeholder = line.find("kestra: bogus-mail-host Maintainer kestra@localhost") != std::string::npos
            || line.find("kestra: bogus-mail-host-in-debian-changelog kestra@localhost") != std::string::npos;
        if (errorOrWarning && !placeholder) {
            findings.push_back(line);
        }
    }
    EXPECT_TRUE(findings.empty()) << lintian.output;
    // Also proves that lintian really examined the package: without any output, findings would be
    // empty and the check above would pass.
    EXPECT_NE(lintian.output.find("bogus-mail-host Maintainer"), std::string::npos)
        << "the placeholder address is gone: drop its exception here\n"
        << lintian.output;
}

TEST_F(DebPackage, DesktopEntryIsValid)
{
    if (const std::string why = missingTool({"desktop-file-validate"}); !why.empty()) {
        FAIL() << why;
    }
    const Outcome validation = run("desktop-file-validate " + quoted(root() / "usr/share/applications/kestra.desktop"),
                                   true);
    EXPECT_EQ(validation.status, 0) << validation.output;
    // The validator can print warnings or hints and still exit with 0, so its output must be empty
    // as well.
    EXPECT_EQ(validation.output, "") << "warnings or hints";
}

TEST_F(DebPackage, ManualPagesFormatWithoutWarnings)
{
    if (const std::string why = missingTool({"groff"}); !why.empty()) {
        FAIL() << why;
    }
    for (const char* page : {"kestra.1.gz", "kestdos.1.gz"}) {
        // -z suppresses the formatted page and -ww turns on all warnings, so what groff leaves in
        // the output is a message about the page.
        const Outcome formatted = run(
            "gzip -dc " + quoted(root() / "usr/share/man/man1" / page) + " | groff -man -Tutf8 -ww -z", true);
        EXPECT_EQ(formatted.status, 0) << page;
        EXPECT_EQ(formatted.output, "") << page;
    }
}

TEST_F(DebPackage, UnpackedProgramsWriteTheReport)
{
    // Unpacking installs nothing, so the programs run with the libraries this machine already has.
    expectUnpackedProgramsWriteTheReport(root());
}

} // namespace
} // namespace kestra::testing
