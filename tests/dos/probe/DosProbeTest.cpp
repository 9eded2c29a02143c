/*
 * Runs surveyDrives against scripted drives and compares the records it leaves with the values
 * expected. A test fills FakeDosServices::drives and redirections, calls surveyDrives with the
 * survey of a ProbeSurvey, then reads the list of DriveRecords or the calls the fake has counted.
 * Two tables carry the bulk: driveCases covers type, label, validity and free space of D:, and
 * nameCases covers how names are cut and filled in UTF-8 and ASCII. The single tests after them
 * cover the order of requests, the record list, stale data from an earlier survey and running out
 * of records. The fake has to be set up before surveyDrives, since the answers are taken during
 * that call.
 */
#include "dos/DosProbe.h"

#include "FakeDosServices.h"
#include "ProbeFixture.h"
#include "survey/DriveWalk.h"
#include "tests/support/CharacterSet.h"
#include "tests/support/RecordBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

namespace kestra::testing {
namespace {

// Drive indexes count from A: as 0, so 3 is D:. The redirections in the tables and the calls to
// record('D') name the same drive by letter and must change with it.
constexpr unsigned driveD = 3;

// The defaults from sectorsPerUnit on equal what a default FakeDrive answers to 7303h (8, 512,
// 100, 1000), so a row may stop after labelLine when its drive keeps those figures. Rows are
// filled by position: moving a field here changes the meaning of the longer rows without a compile
// error in most places.
struct Expected {
    char attachType;
    std::string fsName;
    std::string labelLine;
    std::uint32_t isCD = 0;
    std::uint32_t valid = 1;
    std::uint8_t removable = 0;
    // True when at least one free space query, 7303h or 36h, was made for the drive, whether or
    // not it succeeded.
    bool allocationQueried = true;
    std::uint32_t sectorsPerUnit = 8;
    std::uint32_t bytesPerSector = 512;
    std::uint32_t unitsAvailable = 100;
    std::uint32_t unitsTotal = 1000;
};

struct DriveCase {
    const char* name;
    // False leaves D: without an entry in the fake, which makes the requests fail as for a missing
    // drive; a default FakeDrive would be a working local disk.
    bool present;
    FakeDrive drive;
    std::vector<FakeRedirection> redirections;
    Expected expected;
};

// A fixed local disk without a volume entry. Its categories are empty, so both media-ID requests
// fail, while 7303h answers with the default figures.
FakeDrive local()
{
    return FakeDrive{};
}

// A local drive that names itself twice, by its volume entry and by its media ID. The rows tell
// the two apart: "DATA.01" beside "NO NAME" must give DATA01, and an empty volume entry lets the
// media label through.
FakeDrive labelled(std::string volumeEntry, std::string mediaLabel, std::uint32_t serial)
{
    FakeDrive drive;
    drive.volumeEntry = std::move(volumeEntry);
    drive.mediaLabel = std::move(mediaLabel);
    drive.serial = serial;
    // Answering the first category asked is enough for a serial number and a type; without this
    // line the request would fail as it does for local().
    drive.categories = {fat32MediaCategory};
    return drive;
}

FakeDrive remote()
{
    FakeDrive drive;
    drive.remote = true;
    // The last field is the carry: the removable test fails here with errorInvalidFunction, and
    // such a drive is still expected to be valid and not removable.
    drive.removableAnswer = Registers{errorInvalidFunction, 0, 0, 0, true};
    return drive;
}

// Takes the drive by value and returns the changed copy, so that a table row can adjust a few
// fields within one expression.
template <typename Change>
FakeDrive with(FakeDrive drive, Change change)
{
    change(drive);
    return drive;
}

// Works on strings rather than single chars because the characters repeated in the tables take two
// or three bytes in UTF-8.
std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int time = 0; time < count; ++time) {
        all += text;
    }
    return all;
}

const std::string fiftyCharacters = "\\\\SERVER\\A-SHARE-WITH-A-VERY-LONG-NAME-0123456789AB";
// Fills a redirection name to its last byte, so it reaches the probe without a terminator. Like
// the strings beside it, it must be defined above driveCases, which copies it during
// initialisation in order of definition.
const std::string fullNameBuffer(redirectionNameSize, 'x');
const std::string nonAsciiName = "\\\\SERVER\\" + repeated("Ä", 45); // 54 characters in 99 bytes

// A label line is the label filled to 12 columns, then "Ser.# " and the serial as two hexadecimal
// words, high word first: 0x00010002 gives 0001:0002. Without a media ID there is no serial and no
// filling, and the type becomes "FAT" for a local drive. A network name is cut to 38 columns:
// "\\SERVER\" takes 9, which leaves room for 29 "Ä" of one column or 14 CJK characters of two (37
// columns, as a fifteenth would end in column 39).
const DriveCase driveCases[] = {
    {"LabelledLocalDrive",
     true,
     labelled("MYDISK", "MYDISK     ", 0x1A2B3C4D),
     {},
     {'L', "FAT16   ", "MYDISK      Ser.# 1A2B:3C4D"}},
    {"DotOfVolumeEntryRemoved",
     true,
     with(labelled("DATA.01", "NO NAME    ", 1), [](FakeDrive& d) { d.categories = {diskMediaCategory}; }),
     {},
     {'L', "FAT16   ", "DATA01      Ser.# 0000:0001"}},
    {"ElevenCharacterMediaLabel",
     true,
     with(labelled("", "ELEVENCHARS", 0xDEADBEEF), [](FakeDrive& d) { d.mediaType = "FAT32   "; }),
     {},
     {'L', "FAT32   ", "ELEVENCHARS Ser.# DEAD:BEEF"}},
    {"MediaLabelEndsAtZero",
     true,
     labelled("", std::string("AB\0\0\0\0\0\0\0\0\0", 11), 0x00010002),
     {},
     {'L', "FAT16   ", "AB          Ser.# 0001:0002"}},
    {"TypeFieldOfEightCharacters",
     true,
     with(labelled("VOL", "VOL        ", 0), [](FakeDrive& d) { d.mediaType = "EIGHTCHR"; }),
     {},
     {'L', "EIGHTCHR", "VOL         Ser.# 0000:0000"}},
    {"MediaRequestFailsWithLabel",
     true,
     with(local(), [](FakeDrive& d) { d.volumeEntry = "MYDISK"; }),
     {},
     {'L', "FAT", "MYDISK"}},
    {"MediaRequestFailsWithoutLabel", true, local(), {}, {'L', "FAT", ""}},
    {"NetworkNameCutTo38", true, remote(), {{"D:", fiftyCharacters}}, {'R', "NET", fiftyCharacters.substr(0, 38)}},
    {"NonAsciiNetworkNameCutTo38Characters",
     true,
     remote(),
     {{"D:", nonAsciiName}},
     {'R', "NET", "\\\\SERVER\\" + repeated("Ä", 29)}},
    {"NonAsciiLabelPaddedTo12Characters",
     true,
     labelled("MÜLL", "MÜLL      ", 0x1A2B3C4D),
     {},
     {'L', "FAT16   ", "MÜLL        Ser.# 1A2B:3C4D"}},
    // Widths are the terminal's columns: a CJK character takes two.
    {"CjkNetworkNameCutTo38Columns",
     true,
     remote(),
     {{"D:", "\\\\SERVER\\" + repeated("\xe6\x97\xa5", 20)}},
     {'R', "NET", "\\\\SERVER\\" + repeated("\xe6\x97\xa5", 14)}},
    {"CjkLabelPaddedTo12Columns",
     true,
     labelled("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "NO NAME    ", 0x1A2B3C4D),
     {},
     {'L', "FAT16   ", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e      Ser.# 1A2B:3C4D"}},
    {"LaterRedirectionReplacesEarlier",
     true,
     remote(),
     {{"D:", "\\\\OLD\\SHARE"}, {"E:", "\\\\OTHER\\SHARE"}, {"D:", "\\\\NEW\\SHARE"}, {"F:", "\\\\LAST"}},
     {'R', "NET", "\\\\NEW\\SHARE"}},
    {"UnterminatedRedirectionNames",
     true,
     remote(),
     {{std::string("D:") + std::string(redirectionNameSize - 2, 'y'), fullNameBuffer}},
     {'R', "NET", fullNameBuffer.substr(0, 38)}},
    {"PrinterRedirectionIgnored", true, remote(), {{"D:", "\\\\SERVER\\PRINTER", 3}}, {'R', "", ""}},
    {"RedirectedLocalDriveBecomesRemote",
     true,
     local(),
     {{"D:", "\\\\SERVER\\DATA"}},
     {'R', "NET", "\\\\SERVER\\DATA"}},
    {"RemoteCdServedByRedirector",
     true,
     with(remote(),
          [](FakeDrive& d) {
              d.volumeEntry = "CDROM_01";
              d.extended = Extended::fails;
              // In the order 36h uses: 1 sector per cluster, 0 clusters free, 2048 bytes per
              // sector, 30000 clusters. With these figures a labelled remote drive is expected as
              // "CD-ROM" with isCD set; the ARCHIVE row, with 512-byte sectors, expects "CDFS" and
              // isCD 0.
              d.diskFree = Registers{1, 0, 2048, 30000, false};
          }),
     {},
     {'R', "CD-ROM", "CDROM_01", 1, 1, 0, true, 1, 2048, 0, 30000}},
    {"RemoteLabelledDriveNamedByEntry46",
     true,
     with(remote(), [](FakeDrive& d) { d.volumeEntry = "ARCHIVE"; }),
     {},
     {'R', "CDFS", "ARCHIVE"}},
    {"SectorsOf2048WithOtherName",
     true,
     with(labelled("DISC", "DISC       ", 0x12345678),
          [](FakeDrive& d) {
              d.mediaType = "UDF     ";
              // The sector size alone sets isCD here: the drive is local and its type stays "UDF
              // ", blanks included.
              d.bytesPerSector = 2048;
          }),
     {},
     {'L', "UDF     ", "DISC        Ser.# 1234:5678", 1, 1, 0, true, 8, 2048, 100, 1000}},
    {"Fat32FromExtendedQuery",
     true,
     with(local(),
          [](FakeDrive& d) {
              d.sectorsPerCluster = 16;
              // Cluster counts beyond 65535 do not fit the 16-bit registers of 36h, so the
              // expected figures can come from the 7303h reply alone.
              d.availableClusters = 3000000;
              d.totalClusters = 8000000;
          }),
     {},
     {'L', "FAT", "", 0, 1, 0, true, 16, 512, 3000000, 8000000}},
    {"DiskFreeWhenExtendedFails",
     true,
     with(local(),
          [](FakeDrive& d) {
              d.extended = Extended::fails;
              // 65535 is the largest count a 16-bit register holds and must arrive unchanged in
              // the 32-bit field.
              d.diskFree = Registers{64, 1000, 512, 65535, false};
          }),
     {},
     {'L', "FAT", "", 0, 1, 0, true, 64, 512, 1000, 65535}},
    {"DiskFreeWhenExtendedUnknown",
     true,
     with(local(), [](FakeDrive& d) { d.extended = Extended::unknown; }),
     {},
     {'L', "FAT", "", 0, 1, 0, true, 4, 512, 50, 500}},
    {"BothFreeSpaceQueriesFail",
     true,
     with(local(),
          [](FakeDrive& d) {
              d.extended = Extended::fails;
              // 36h has no carry to report a failure; the value in the first register is the sign.
              // Both queries were made, so allocationQueried stays true while valid and all the
              // figures are 0.
              d.diskFree = Registers{invalidDriveAnswer, 0, 0, 0, false};
          }),
     {},
     {'L', "FAT", "", 0, 0, 0, true, 0, 0, 0, 0}},
    {"RemovableMedium",
     true,
     with(local(), [](FakeDrive& d) { d.removableAnswer = Registers{}; }),
     {},
     {'L', "FAT", "", 0, 1, 1}},
    {"RemovableTestFailsNotReady",
     true,
     with(local(),
          [](FakeDrive& d) {
              // A failure other than errorInvalidDrive leaves the drive valid: it counts as not
              // removable and its free space is still queried.
              d.removableAnswer = Registers{errorNotReady, 0, 0, 0, true};
          }),
     {},
     {'L', "FAT", "", 0, 1, 0}},
    {"RemovableTestSaysInvalidDrive",
     true,
     with(local(),
          [](FakeDrive& d) {
              // This code means that there is no such drive. The record becomes invalid and no
              // free space query may follow, hence allocationQueried false, although the fake
              // would have answered one.
              d.removableAnswer = Registers{errorInvalidDrive, 0, 0, 0, true};
          }),
     {},
     {'L', "FAT", "", 0, 0, 0, false, 0, 0, 0, 0}},
    {"NoDrive", false, {}, {}, {' ', "", "", 0, 0, 0, false, 0, 0, 0, 0}},
};

// GoogleTest finds this overload through the namespace of DriveCase and prints the row's name
// where it would otherwise dump the bytes of the struct.
void PrintTo(const DriveCase& given, std::ostream* out)
{
    *out << given.name;
}

// Names are measured in the character set start-up takes from the user's locale.
class DriveCaseTest : public ::testing::TestWithParam<DriveCase> {
protected:
    // GoogleTest builds a new fixture for each test, so this object lives through the whole body.
    // The rows with "Ä" and CJK names need it: two bytes count as one column, three bytes as two.
    const CharacterSet utf8{"C.UTF-8"};
};

TEST_P(DriveCaseTest, RecordShowsWhatTheDriveAnswered)
{
    const DriveCase& given = GetParam();
    ProbeSurvey probe;
    FakeDosServices dos;
    if (given.present) {
        dos.drives[driveD] = given.drive;
    }
    dos.redirections = given.redirections;

    surveyDrives(probe.survey, dos);

    const DriveRecord* record = probe.record('D');
    // Stops the test here, since the checks below read through the pointer.
    ASSERT_NE(record, nullptr);
    const Expected& expected = given.expected;
    EXPECT_EQ(record->attachType, expected.attachType);
    EXPECT_EQ(std::string(record->fsName), expected.fsName);
    EXPECT_EQ(std::string(record->labelLine), expected.labelLine);
    EXPECT_EQ(record->isCD, expected.isCD);
    EXPECT_EQ(record->valid, expected.valid);
    EXPECT_EQ(record->removable, expected.removable);
    EXPECT_EQ(dos.allocationQueries(driveD) > 0, expected.allocationQueried);
    EXPECT_EQ(record->sectorsPerUnit, expected.sectorsPerUnit);
    EXPECT_EQ(record->bytesPerSector, expected.bytesPerSector);
    EXPECT_EQ(record->unitsAvailable, expected.unitsAvailable);
    EXPECT_EQ(record->unitsTotal, expected.unitsTotal);
}

INSTANTIATE_TEST_SUITE_P(DosProbe, DriveCaseTest, ::testing::ValuesIn(driveCases),
                         [](const ::testing::TestParamInfo<DriveCase>& param) {
                             // Becomes the last part of the test's name, so the names in the table
                             // must differ from each other and hold just letters, digits and
                             // underscores.
                             return std::string(param.param.name);
                         });

// Names as the report's output takes them, the same in every locale: their UTF-8 cut and filled
// by columns, or where a terminal's locale reads no UTF-8, a '?' of one column for each character
// beyond ASCII.
struct NameCase {
    const char* name;
    FakeDrive drive;
    std::vector<FakeRedirection> redirections;
    // Goes into the survey's namesCharset; most names stand in the table twice, once for each
    // charset.
    ShownCharset charset;
    std::string labelLine;
};

// 30 characters of three bytes and two columns each. After the 9 columns of "\\SERVER\" 14 of them
// fit, which is 42 bytes; in ASCII each takes one column, so 29 question marks fit.
const std::string japanese30 = repeated("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 10);
// One repeat is four Hebrew letters of two bytes and five ASCII characters: 13 bytes in 9 columns.
// The rows cut it by these two numbers.
const std::string hebrewLatin = repeated("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d-abc-", 4);
// Three times an "e" with a combining accent that takes no column: 9 bytes, 3 columns in UTF-8,
// but "e?e?e?" with 6 columns in ASCII. With two blanks it fills the 11 bytes of the label field.
// The literals are split because "e" is a hexadecimal digit and would be read as part of the
// escape before it.
const std::string decomposed = "e\xcc\x81"
                               "e\xcc\x81"
                               "e\xcc\x81";

const NameCase nameCases[] = {
    {"JapaneseRemoteNameInUtf8",
     remote(),
     {{"D:", "\\\\SERVER\\" + japanese30}},
     ShownCharset::utf8,
     "\\\\SERVER\\" + japanese30.substr(0, std::size_t{14} * 3)},
    {"JapaneseRemoteNameInAscii",
     remote(),
     {{"D:", "\\\\SERVER\\" + japanese30}},
     ShownCharset::ascii,
     "\\\\SERVER\\" + std::string(29, '?')},
    // 6 + 1 + 15 x 2 columns: the sixteenth wide character would end past column 38.
    {"WideCharactersAtTheCut",
     remote(),
     {{"D:", "\\\\SRV\\a" + repeated("\xef\xbc\xa1", 20)}},
     ShownCharset::utf8,
     "\\\\SRV\\a" + repeated("\xef\xbc\xa1", 15)},
    {"WideCharactersInAscii",
     remote(),
     {{"D:", "\\\\SRV\\a" + repeated("\xef\xbc\xa1", 20)}},
     ShownCharset::ascii,
     "\\\\SRV\\a" + std::string(20, '?')},
    // 9 + 3 x 9 columns, then two Hebrew letters: 38 columns in 56 bytes.
    {"HebrewAndLatinMixed",
     remote(),
     {{"D:", "\\\\SERVER\\" + hebrewLatin}},
     ShownCharset::utf8,
     "\\\\SERVER\\" + hebrewLatin.substr(0, std::size_t{3} * 13 + 4)},
    {"HebrewAndLatinInAscii",
     remote(),
     {{"D:", "\\\\SERVER\\" + hebrewLatin}},
     ShownCharset::ascii,
     "\\\\SERVER\\" + repeated(std::string(4, '?') + "-abc-", 3) + "??"},
    // The serial stays in its column: the label is filled by the columns it takes.
    {"DecomposedLabelInUtf8",
     labelled("", decomposed + "  ", 0x1A2B3C4D),
     {},
     ShownCharset::utf8,
     decomposed + std::string(9, ' ') + "Ser.# 1A2B:3C4D"},
    {"DecomposedLabelInAscii",
     labelled("", decomposed + "  ", 0x1A2B3C4D),
     {},
     ShownCharset::ascii,
     "e?e?e?" + std::string(6, ' ') + "Ser.# 1A2B:3C4D"},
    {"JapaneseLabelInAscii",
     labelled("", japanese30.substr(0, 9) + "  ", 0x1A2B3C4D),
     {},
     ShownCharset::ascii,
     "???" + std::string(9, ' ') + "Ser.# 1A2B:3C4D"},
};

// Pairs a row with the name of a locale; Combine runs all rows under all locales, and the expected
// text is the same for each.
class NameCaseTest : public ::testing::TestWithParam<std::tuple<NameCase, const char*>> {};

TEST_P(NameCaseTest, NamesAreCutAndFilledByTheirColumns)
{
    const auto& [given, locale] = GetParam();
    const CharacterSet set(locale);
    KESTRA_NEED_LOCALE(set, locale);
    ProbeSurvey probe;
    // Has to be set before the survey, because the record already holds the name cut and
    // converted.
    probe.survey.namesCharset = given.charset;
    FakeDosServices dos;
    dos.drives[driveD] = given.drive;
    dos.redirections = given.redirections;

    surveyDrives(probe.survey, dos);

    EXPECT_EQ(std::string(probe.record('D')->labelLine), given.labelLine);
}

INSTANTIATE_TEST_SUITE_P(DosProbe, NameCaseTest,
                         ::testing::Combine(::testing::ValuesIn(nameCases), ::testing::ValuesIn(nameLocales)),
                         [](const auto& param) {
                             // Joins both parts, as the row's name alone would repeat for each
                             // locale and GoogleTest refuses duplicate names.
                             return std::string(std::get<0>(param.param).name) + "_"
                                 + localeTestName(std::get<1>(param.param));
                         });

// 12 columns of label, 6 characters of "Ser.# " and 9 of "1A2B:3C4D" make 27; the text is ASCII,
// so strlen counts characters.
TEST(DosProbe, MyDiskLabelLineIs27Characters)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    dos.drives[driveD] = labelled("MYDISK", "MYDISK     ", 0x1A2B3C4D);
    surveyDrives(probe.survey, dos);
    EXPECT_EQ(std::strlen(probe.record('D')->labelLine), 27u);
}

TEST(DosProbe, MediaIdAskedWithCategory48hThen08h)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    // This drive answers no category, so the probe has to try both; E: below answers the first,
    // and the second must then not be asked.
    dos.drives[driveD] = local();
    dos.drives[driveD + 1] = labelled("E", "E          ", 5);
    surveyDrives(probe.survey, dos);
    const std::vector<std::uint8_t> both{fat32MediaCategory, diskMediaCategory};
    EXPECT_EQ(dos.mediaCategoriesAsked[driveD], both);
    EXPECT_EQ(dos.mediaCategoriesAsked[driveD + 1], std::vector<std::uint8_t>{fat32MediaCategory});
}

TEST(DosProbe, SurveyMakesRecordsCToZAndHooksTheCriticalErrorHandler)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    dos.drives[2] = local();
    surveyDrives(probe.survey, dos);

    EXPECT_EQ(dos.surveysStarted, 1);
    ASSERT_EQ(dos.vectorsSet, std::vector<std::uint8_t>{criticalErrorInterrupt});
    // Ends the test before the next line would call a null handler.
    ASSERT_NE(dos.handler, nullptr);
    EXPECT_EQ(dos.handler(0x0002, 0x0002), criticalErrorIgnore);

    char letter = 'C';
    // The letter moves on with each record, so the loop checks the order, and the check after it
    // shows that the list neither stops before Z: nor runs past it.
    for (const DriveRecord* record = probe.survey.firstRecord; record != nullptr; record = record->next) {
        EXPECT_EQ(record->letter, letter++);
    }
    EXPECT_EQ(letter, 'Z' + 1);
    EXPECT_EQ(probe.survey.lastRecord->letter, 'Z');
    // C: exists and is skipped. The drives after it have no entry, and the probe must find that
    // out without a free space query.
    for (unsigned index = firstDriveIndex + 1; index <= lastDriveIndex; ++index) {
        EXPECT_EQ(dos.allocationQueries(index), 0) << "drive index " << index;
    }
    // The survey keeps the answer of the last drive tested; that drive does not exist, so the fake
    // failed with errorInvalidDrive.
    EXPECT_EQ(probe.survey.removableAnswer, errorInvalidDrive);
}

// The reason the services give reaches the record of a drive that did not answer, and a drive
// that answers again leaves the last survey's reason behind.
TEST(DosProbe, NotReadyDriveKeepsTheReasonTheServicesGive)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    // Both free space queries have to fail, or the drive would count as valid and its reason would
    // not be kept.
    dos.drives[driveD] = with(local(), [](FakeDrive& d) {
        d.extended = Extended::fails;
        d.diskFree = Registers{invalidDriveAnswer, 0, 0, 0, false};
        d.notReady = NotReady::timedOut;
    });
    surveyDrives(probe.survey, dos);
    EXPECT_EQ(probe.record('D')->valid, 0u);
    EXPECT_EQ(probe.record('D')->notReady, NotReady::timedOut);

    // The fake still gives a reason other than noAnswer, so a survey that took it over for a drive
    // that answers would fail the last check.
    dos.drives[driveD] = with(local(), [](FakeDrive& d) { d.notReady = NotReady::gone; });
    surveyDrives(probe.survey, dos);
    EXPECT_EQ(probe.record('D')->valid, 1u);
    EXPECT_EQ(probe.record('D')->notReady, NotReady::noAnswer);
}

TEST(DosProbe, LongMessageEntriesStayWithinTheField)
{
    struct Case {
        std::string entry;
        std::string fsName;
    };
    // The first entry is cut to leave one byte for the terminator. In the second, "Ä" takes two
    // bytes: with textFieldSize - 2 bytes before it the field would be full without a terminator,
    // so the whole character goes, not half of it.
    const Case cases[] = {
        {std::string(messageStorage - 1, 'F'), std::string(textFieldSize - 1, 'F')},
        {std::string(textFieldSize - 2, 'F') + "Ä", std::string(textFieldSize - 2, 'F')}, // no split character
    };
    for (const Case& each : cases) {
        ProbeSurvey probe;
        // Entry 45 is the text a local drive without a media ID shows as its type. It is replaced
        // before the survey, which copies it into the record.
        std::strcpy(probe.table->entry(45), each.entry.c_str());
        FakeDosServices dos;
        dos.drives[driveD] = local();
        surveyDrives(probe.survey, dos);
        EXPECT_EQ(std::string(probe.record('D')->fsName), each.fsName);
    }
}

TEST(DosProbe, NoRecordAtAllEndsTheSurveyQuietly)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    dos.drives[2] = local();
    {
        // The braces end the budget together with the survey, before the checks run.
        RecordBudget budget(0);
        surveyDrives(probe.survey, dos);
    }
    EXPECT_EQ(probe.survey.firstRecord, nullptr);
    EXPECT_EQ(probe.survey.lastRecord, nullptr);
}

// The one record takes every drive in turn; what it shows at the end is Z: alone, with
// nothing left over from the valid CD drive at C:.
TEST(DosProbe, OnlyRecordHoldsTheLastDriveWhenMemoryRunsOut)
{
    ProbeSurvey probe;
    FakeDosServices dos;
    // C: is given a label, a type, a serial and 2048-byte sectors, so that its record has
    // something in the fields later checked for leftovers.
    dos.drives[2] = with(labelled("DISC", "DISC       ", 7), [](FakeDrive& d) { d.bytesPerSector = 2048; });
    dos.drives[4] = local();
    {
        RecordBudget budget(1);
        surveyDrives(probe.survey, dos);
    }
    const DriveRecord* record = probe.survey.firstRecord;
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->next, nullptr);
    EXPECT_EQ(probe.survey.lastRecord, record);
    EXPECT_EQ(record->letter, 'Z');
    EXPECT_EQ(record->attachType, ' ');
    EXPECT_EQ(record->valid, 0u);
    EXPECT_EQ(record->isCD, 0u);
    EXPECT_STREQ(record->fsName, "");
    EXPECT_STREQ(record->labelLine, "");
    // Drives are still queried when their answers will be overwritten: C: and E: get one query
    // each.
    EXPECT_EQ(dos.allocationQueries(2), 1);
    EXPECT_EQ(dos.allocationQueries(4), 1);
}

struct ExactCase {
    const char* name;
    // Total bytes first, free bytes second, in the order of FakeDrive::exactBytes; nullopt stands
    // for a DOS that gives no byte counts.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> given;
    Extended extended;
    std::uint32_t known;
    // High half first, then low: 2^62 is {0x40000000, 0} and 4097 is {0, 4097}.
    ByteCount total;
    ByteCount free;
};

// The byte counts of the extended query reach the record as they are; without them, or when
// only 36h answers, the record holds none, even where the survey before had some.
TEST(DosProbe, ExactBytesComeFromTheExtendedQueryOnly)
{
    const ExactCase cases[] = {
        {"2^64 - 1 bytes, 2^62 free",
         std::pair{0xFFFFFFFFFFFFFFFFULL, std::uint64_t{1} << 62},
         Extended::answers,
         1,
         {0xFFFFFFFF, 0xFFFFFFFF},
         {0x40000000, 0}},
        {"small", std::pair{std::uint64_t{4097}, std::uint64_t{3}}, Extended::answers, 1, {0, 4097}, {0, 3}},
        {"no byte counts", std::nullopt, Extended::answers, 0, {}, {}},
        {"only 36h answers", std::pair{std::uint64_t{5}, std::uint64_t{1}}, Extended::fails, 0, {}, {}},
    };
    for (const ExactCase& c : cases) {
        ProbeSurvey probe;
        FakeDosServices dos;
        dos.drives[driveD] = local();
        // The first survey leaves known counts of 7 behind. Without it the rows that expect none
        // could not show that a second survey clears them.
        dos.drives[driveD].exactBytes = std::pair{std::uint64_t{7}, std::uint64_t{7}};
        surveyDrives(probe.survey, dos);
        dos.drives[driveD].exactBytes = c.given;
        // With Extended::fails the byte counts are set but never delivered, and the default
        // diskFree keeps the drive valid.
        dos.drives[driveD].extended = c.extended;
        surveyDrives(probe.survey, dos);
        const DriveRecord* record = probe.record('D');
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->valid, 1u) << c.name;
        EXPECT_EQ(record->exactKnown, c.known) << c.name;
        EXPECT_EQ(record->exactTotal.high, c.total.high) << c.name;
        EXPECT_EQ(record->exactTotal.low, c.total.low) << c.name;
        EXPECT_EQ(record->exactFree.high, c.free.high) << c.name;
        EXPECT_EQ(record->exactFree.low, c.free.low) << c.name;
    }
}

} // namespace
} // namespace kestra::testing
