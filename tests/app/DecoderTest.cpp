/*
 * Checks the message decoder by encoding known texts with StoredWriter, decoding them through a
 * StoredTable and comparing the entries. The cases cover the escapes, the key that runs on from
 * one entry to the next, and the room each entry has for its decoded text. A table is decoded in
 * place, so a test calls decoded() once per table and reads further entries through the returned
 * reference or table().
 */
#include "StoredFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestra {
namespace {

using testing::StoredTable;
using testing::StoredWriter;

// These strings hold characters as they stand after the key is taken off but before escapes are
// resolved; StoredWriter::text puts the key on.
const std::string lineBreak(1, static_cast<char>(decoder::lineBreakMarker));
const std::string quotePair = lineBreak + static_cast<char>(decoder::quoteEscape);
const std::string namePair = lineBreak + static_cast<char>(decoder::nameEscape);
const std::string endPair = lineBreak + static_cast<char>(decoder::endEscape);

struct DecodeCase {
    const char* name;
    StoredWriter stored;
    std::string expected;
};

// Each case fills entry 1 only and pairs it with the text expected after escapes are resolved.
std::vector<DecodeCase> decodeCases()
{
    // In the name case the two characters of the pair become the eight of "KESTRA  ", so four
    // characters decode to ten. In the case with blanks between "ab" and "cd", 'c' is still at
    // position 2, though three blanks have moved the key.
    return {
        {"plain text", StoredWriter().text("Drive C:"), "Drive C:"},
        {"line-break marker gives a line feed", StoredWriter().text(lineBreak + "ab"), "\nab"},
        {"doubled line feed gives the marker itself", StoredWriter().text("a" + lineBreak + lineBreak + "b"),
         "a" + lineBreak + "b"},
        {"a plain line feed pairs like the marker", StoredWriter().text("a\n" + lineBreak + "b"),
         "a" + lineBreak + "b"},
        {"quote escape", StoredWriter().text("say " + quotePair + "hi" + quotePair), "say \"hi\""},
        {"name escape grows by six", StoredWriter().text("[" + namePair + "]"), "[KESTRA  ]"},
        {"name escape at the start", StoredWriter().text(namePair + "-"), "KESTRA  -"},
        {"end escape hides its tail", StoredWriter().text("shown" + endPair).hidden("tail!"), "shown"},
        {"end escape at the start leaves it empty", StoredWriter().text(endPair).hidden("xyz"), ""},
        {"escape character without a line feed is plain",
         StoredWriter().text(std::string("a") + static_cast<char>(decoder::quoteEscape)),
         std::string("a") + static_cast<char>(decoder::quoteEscape)},
        {"escapes do not chain", StoredWriter().text(quotePair + lineBreak + "x"), "\"\nx"},
        {"blanks produce nothing and keep the position", StoredWriter().blanks(2).text("ab").blanks(3).text("cd"),
         "abcd"},
        {"blanks only", StoredWriter().blanks(5), ""},
    };
}

TEST(DecodeMessageTable, DecodesEachRule)
{
    for (DecodeCase& testCase : decodeCases()) {
        SCOPED_TRACE(testCase.name);
        // A new table for each case makes the decoder begin again with the start key, as the
        // case's writer did.
        StoredTable table(testCase.stored.entries());
        EXPECT_EQ(std::string(table.decoded().entry(1)), testCase.expected);
    }
}

TEST(DecodeMessageTable, NameEscapeUsesTheEditionsName)
{
    StoredTable table(StoredWriter().text(namePair + "x").entries());
    EXPECT_STREQ(table.decoded(textEditionName).entry(1), "KESTDOS x");
}

// The writer resets the position at each entry but carries the key over. Entry 2 is empty and
// leaves the key alone; entry 3 holds four blanks, which decode to nothing yet move the key that
// entry 4 needs.
TEST(DecodeMessageTable, KeyRunsOnAcrossEntriesAndSkipsEmptyOnes)
{
    StoredWriter stored;
    stored.text("first").nextEntry().nextEntry().blanks(4).nextEntry().text("fourth");
    StoredTable table(stored.entries());
    MessageTable& decoded = table.decoded();
    EXPECT_STREQ(decoded.entry(1), "first");
    EXPECT_STREQ(decoded.entry(2), "");
    EXPECT_STREQ(decoded.entry(3), "");
    EXPECT_STREQ(decoded.entry(4), "fourth");

    // Alone, the fourth text decodes with the start key and comes out different.
    std::vector<std::string> alone{stored.entries()[3]};
    StoredTable aloneTable(alone);
    EXPECT_STRNE(aloneTable.decoded().entry(1), "fourth");
}

TEST(DecodeMessageTable, HiddenTailChangesHowTheNextTextDecodes)
{
    StoredWriter withTail;
    withTail.text("a" + endPair).hidden("tail").nextEntry().text("next");
    const std::vector<std::string> stored = withTail.entries();
    std::vector<std::string> otherTail = stored;
    // The last hidden character becomes the key for the next entry. Raising 'l' to 'm' makes that
    // key one too high, so the 'n' of "next" comes out as 'm'; the later letters take their keys
    // from unchanged stored characters.
    otherTail[0].back() = static_cast<char>(otherTail[0].back() + 1);

    StoredTable table(stored);
    StoredTable otherTable(otherTail);
    EXPECT_STREQ(table.decoded().entry(1), "a");
    EXPECT_STREQ(table.table().entry(2), "next");
    EXPECT_STREQ(otherTable.decoded().entry(1), "a");
    EXPECT_STRNE(otherTable.table().entry(2), "next");
}

TEST(DecodeMessageTable, BlanksInsideAHiddenTailMoveTheKeyAsElsewhere)
{
    // The tails place a blank inside, first, last and alone, since a blank shifts the key instead
    // of replacing it.
    for (const char* tail : {"ta il", " tail", "tail ", "  "}) {
        SCOPED_TRACE(tail);
        StoredWriter stored;
        stored.text("a" + endPair).hidden(tail).nextEntry().text("next");
        StoredTable table(stored.entries());
        EXPECT_STREQ(table.decoded().entry(1), "a");
        EXPECT_STREQ(table.table().entry(2), "next");
    }
}

TEST(DecodeMessageTable, SameStoredCharacterDecodesByItsPlaceAndPredecessor)
{
    // The second Q has the first as its key and position 1, so it decodes to Q - (Q + 1), which is
    // 255 as a byte; the third gives 254 in the same way.
    StoredTable table({"QQQ"});
    const std::string decoded = table.decoded().entry(1);
    ASSERT_EQ(decoded.size(), 3u);
    EXPECT_NE(decoded[0], decoded[1]);
    EXPECT_NE(decoded[1], decoded[2]);
}

// The count covers the whole table, even when every entry is empty.
TEST(DecodeMessageTable, ReturnsTheEntryCount)
{
    StoredTable table({});
    std::array<char, 1024> workArea{};
    // Called directly because StoredTable::decoded drops the return value.
    EXPECT_EQ(decodeMessageTable(table.table(), workArea.data(), windowedName), messageCount);
}

TEST(DecodeMessageTable, TextsLongerThanTheirStorageStayInIt)
{
    // 100 name escapes decode to 800 characters; the next entry must survive them.
    std::string names;
    for (int i = 0; i < 100; ++i) {
        names += namePair;
    }
    StoredWriter stored;
    stored.text(names).nextEntry().text("intact").nextEntry().text(std::string(400, 'x'));
    StoredTable table(stored.entries());
    MessageTable& decoded = table.decoded();
    // The expanded names fill the storage up to the last place, which is left for the NUL.
    EXPECT_EQ(std::strlen(decoded.entry(1)), messageStorage - 1);
    EXPECT_STREQ(decoded.entry(2), "intact");
    // A stored text longer than its storage is cut when the table is made.
    const std::string cut = decoded.entry(3);
    EXPECT_LE(cut.size(), messageStorage - 2);
    EXPECT_EQ(cut, std::string(cut.size(), 'x'));
    EXPECT_STREQ(decoded.entry(4), "");
}

TEST(DecodeMessageTable, LengthenedTextsKeepTheFullRoomHoweverStored)
{
    // The room is judged from the stored form before decoding, so blanks and other escapes
    // around the name escapes must not hide them.
    const auto names = [](StoredWriter& stored, unsigned blanksInside) {
        // Forty pairs decode to 320 characters from only 80 stored ones besides blanks. The blanks
        // go between the marker and its escape character, so the two are not neighbours in the
        // stored text.
        for (int i = 0; i < 40; ++i) {
            stored.text(lineBreak).blanks(blanksInside).text(std::string(1, static_cast<char>(decoder::nameEscape)));
        }
    };
    struct Case {
        const char* name;
        unsigned blanksInside;
        std::string before;
    };
    const Case cases[] = {
        {"name escapes alone", 0, ""},
        {"blanks inside each escape", 2, ""},
        {"after a quote escape", 0, "x" + quotePair},
        {"after plain text and blanks", 1, "x y"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        StoredWriter stored;
        // The hidden tail and the leading blank both move the key before the first escape of entry
        // 2, so its escapes are recognised only if the key is followed through them.
        stored.text("a" + endPair).hidden("tail").nextEntry().blanks(1).text(each.before);
        names(stored, each.blanksInside);
        stored.nextEntry().text("intact");
        StoredTable table(stored.entries());
        MessageTable& decoded = table.decoded(textEditionName);
        EXPECT_EQ(std::strlen(decoded.entry(2)), messageStorage - 1);
        EXPECT_STREQ(decoded.entry(3), "intact");
    }
}

TEST(MessageTable, WorkEntriesKeepTheFullRoomWhateverTheirTexts)
{
    // The report writes the ruler and the raw figures into these two entries.
    StoredWriter stored;
    // The last nextEntry leaves an empty entry open beyond messageCount; StoredTable's resize
    // drops it.
    for (std::uint32_t number = 1; number <= messageCount; ++number) {
        stored.text("t").nextEntry();
    }
    StoredTable table(stored.entries());
    MessageTable& decoded = table.decoded();
    for (const std::uint32_t work : {capacityWorkEntry, freeWorkEntry}) {
        // Fills the whole storage of both entries after decoding, so an entry with less room would
        // spill into a neighbour and spoil its "t".
        std::memset(decoded.entry(work), 'w', messageStorage - 1);
        decoded.entry(work)[messageStorage - 1] = 0;
    }
    for (std::uint32_t number = 1; number <= messageCount; ++number) {
        const bool work = number == capacityWorkEntry || number == freeWorkEntry;
        EXPECT_EQ(std::string(decoded.entry(number)), work ? std::string(messageStorage - 1, 'w') : "t")
            << "entry " << number;
    }
}

} // namespace
} // namespace kestra
