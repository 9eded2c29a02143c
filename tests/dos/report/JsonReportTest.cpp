/*
 * Composes the JSON document for fake surveys and holds it against golden files, Python conditions
 * and jq filters. A list of fake drives feeds both the survey, whose constructor also computes the
 * totals, and a lookup of mount points, sources, labels and serials by letter; the composer joins
 * the two. With version and time masked, the same drives give the same text, so documents can be
 * compared byte for byte.
 */
#include "FakeDrives.h"
#include "GoldenCases.h"

#include "dos/JsonReport.h"
#include "tests/support/SurveyDocument.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace kestra::testing {
namespace {

// Details as a machine would tell them of the fake drives: names from their records.
class FakeDetails : public DriveDetailsLookup {
public:
    explicit FakeDetails(const std::vector<FakeDrive>& drives)
    {
        // The type is appended to whatever entry the letter already has, so a letter may stand
        // once in the list; a second one would run two type names together.
        for (const FakeDrive& drive : drives) {
            DriveDetails& details = byLetter_[drive.letter];
            details.mountPoint = drive.letter == 'C' ? "/" : std::string("/mnt/") + char(std::tolower(drive.letter));
            for (const char c : drive.fsName) {
                details.type += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            // A share has its source as its whole label line, such as //nas/media, so there is no
            // label or serial to cut out of it.
            if (drive.attachType == 'R') {
                details.source = drive.labelLine;
                continue;
            }
            details.source = std::string("/dev/sd") + char(std::tolower(drive.letter));
            // The label ends at the first space: "ROOTFS      Ser.# 1A2B:3C4D" gives ROOTFS. A
            // line that is empty or starts with a space gives no label, and the field stays unset.
            const std::string label = drive.labelLine.substr(0, drive.labelLine.find(' '));
            if (!label.empty()) {
                details.label = label;
            }
            // "Ser.# " is 6 characters long, so the first four digits start at 6 and the last four
            // at 11, past the colon: 1A2B:3C4D is read as 0x1A2B3C4D. A line without the mark
            // leaves the serial unset.
            const std::size_t serial = drive.labelLine.find("Ser.# ");
            if (serial != std::string::npos) {
                const std::string digits = drive.labelLine.substr(serial + 6, 4)
                    + drive.labelLine.substr(serial + 11, 4);
                details.serial = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
            }
        }
    }

    // An unknown letter returns false and leaves the caller's details as they were.
    bool driveDetails(char letter, DriveDetails& details) override
    {
        const auto found = byLetter_.find(letter);
        if (found == byLetter_.end()) {
            return false;
        }
        details = found->second;
        return true;
    }

    void add(char letter, const DriveDetails& details) { byLetter_[letter] = details; }

private:
    std::map<char, DriveDetails> byLetter_;
};

// The version and the survey's time are masked: the documents are the same on every build.
constexpr JsonRun maskedRun{"VERSION", 0};

std::string documentOf(const GoldenCase& golden)
{
    FakeSurvey fake(golden.drives, golden.options);
    FakeDetails details(golden.drives);
    return composeJsonReport(fake.survey, fake.math, &details, maskedRun);
}

// Drives in every state beside ready ones: each reason a survey meets, and a drive of its
// own kind for a share without a reason.
std::string everyStateDocument()
{
    const std::vector<FakeDrive> ready{rootDrive, stickDrive, mediaDrive};
    FakeSurvey fake(ready, {});
    FakeDetails details(ready);
    const struct {
        char letter;
        char attachType;
        NotReady why;
        const char* source;
    } notReady[] = {
        {'H', 'L', NotReady::noAnswer, "/dev/sdh1"},      {'I', 'R', NotReady::timedOut, "host:/dead"},
        {'J', 'R', NotReady::stillWaiting, "host:/dead"}, {'K', 'L', NotReady::gone, "/dev/sdk1"},
        {'L', 'L', NotReady::tooLarge, "/dev/sdl1"},
    };
    // The totals were computed when the survey was built, so these changes don't enter them. The
    // letters H to L must stay clear of the ready drives and within C to Z, the records recordOf
    // can find.
    for (const auto& drive : notReady) {
        DriveRecord& record = fake.recordOf(drive.letter);
        record.attachType = drive.attachType;
        record.removable = 0;
        record.notReady = drive.why;
        // The lookup needs its own entry for each of these letters, as it was built from the ready
        // drives alone. The last two fields stay empty.
        details.add(drive.letter,
                    {std::string("/mnt/") + char(std::tolower(drive.letter)),
                     drive.attachType == 'R' ? "fuse.sshfs" : "ext4",
                     drive.source,
                     {},
                     {}});
    }
    return composeJsonReport(fake.survey, fake.math, &details, maskedRun);
}

std::string goldenPath(const std::string& name)
{
    return std::string(KESTRA_GOLDEN_DIR) + "/" + name + ".json";
}

class GoldenDocument : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenDocument, MatchesTheReviewedDocumentAndItsSchema)
{
    const std::string document = documentOf(GetParam());
    EXPECT_EQ(checkWithPython(document), 0) << document;
    // The filter holds for a list of any length, so it asks about the shape of the document, not
    // about its drives.
    EXPECT_EQ(checkWithJq(document, ".drives | length >= 0"), 0);
    // The golden comparison comes last: when golden files are being updated it skips, and the two
    // checks above have run by then.
    expectGolden(goldenPath(GetParam().name), document);
}

INSTANTIATE_TEST_SUITE_P(FakeDrives, GoldenDocument, ::testing::ValuesIn(goldenCases),
                         [](const auto& each) { return std::string(each.param.name); });

TEST(JsonReport, TellsEveryStateAndEveryLetterInUse)
{
    const std::string document = everyStateDocument();
    // The states follow the letters: C, E and F are ready, then H to L in the order of the table
    // in everyStateDocument.
    const char* states = R"('[x["state"] for x in d["drives"]] == ["ready", "ready", "ready", "no answer",)"
                         R"( "timed out", "still waiting", "gone", "too large"]')";
    EXPECT_EQ(checkWithPython(document, states), 0) << document;
    expectGolden(goldenPath("every_state"), document);
}

// The options change the report, never the document.
TEST(JsonReport, IsTheSameWhateverTheOptions)
{
    // Taken by position: this is separate_lists, with local, removable and remote drives, so
    // moving the cases changes what is tested here.
    const GoldenCase& separate = goldenCases[1];
    const std::string plain = documentOf(separate);
    // The first two sets change the unit and the lists; the last also turns text only off, which
    // is on by default.
    for (const FakeOptions options : {FakeOptions{'K'}, FakeOptions{'M', 'A', 'S'}, FakeOptions{0, 0, 'S', 0}}) {
        GoldenCase given = separate;
        given.options = options;
        EXPECT_EQ(documentOf(given), plain);
    }
}

// Two drives of 2^62 bytes: 2^63 in all. Two of 2^64 - 2^33 + 1 and 2^33 - 2 bytes: 2^64 - 1.
TEST(JsonReport, FiguresAreExactToTheLastByte)
{
    // 2^22 sectors of 2^9 bytes make a unit of 2^31, and 2^31 units make 2^62. The sum, 2^63, is
    // one more than a signed 64-bit number holds.
    const GoldenCase half{
        "half",
        {{'C', 'L', "EXT4", "", 4194304, 512, 2147483648u, 0}, {'D', 'L', "EXT4", "", 4194304, 512, 2147483648u, 1}},
        {}};
    EXPECT_EQ(checkWithPython(documentOf(half), R"('d["totals"]["local"]["capacity"] == 2**63')"), 0);
    // C: has (2^32 - 1)^2 bytes and D: 2 * (2^32 - 1) = 8589934590. One byte more in all would
    // wrap an unsigned 64-bit total to 0.
    const GoldenCase full{"full",
                          {{'C', 'L', "EXT4", "", 1, 4294967295u, 4294967295u, 4294967295u},
                           {'D', 'L', "EXT4", "", 2, 1, 4294967295u, 4294967295u}},
                          {}};
    const std::string document = documentOf(full);
    EXPECT_EQ(checkWithPython(document,
                              R"('d["totals"]["grand"]["capacity"] == 2**64 - 1')"
                              R"( 'd["drives"][0]["capacity"] == (2**32 - 1)**2')"),
              0)
        << document;
    // This figure lies below 2^53, so it is exact even where numbers are read as doubles; the
    // larger ones are left to Python's integers.
    EXPECT_EQ(checkWithJq(document, ".drives[1].capacity == 8589934590"), 0);
}

} // namespace
} // namespace kestra::testing
