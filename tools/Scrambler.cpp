/*
 * Turns parsed message texts into the scrambled characters that the decoder reads back.
 * scrambleTable takes the entries in order, lets checkEntry refuse what would not survive storage
 * or would not match the report's arguments, and has encodeEntry store the rest through an
 * EntryEncoder. One key runs through the whole table, and each stored character becomes part of
 * the next one, so a change to one text can change the stored form of later entries. When a piece
 * of the wording still shows in the result, the entry is encoded again with more leading blanks.
 */
#include "tools/Scrambler.h"

#include "app/DecoderConstants.h"

#include <cstdint>
#include <set>
#include <string_view>

namespace kestra::tools {

namespace {

// An entry is encoded at most 17 times: once without leading blanks, then with 1 to 16 of them.
constexpr unsigned maxLeadingBlanks = 16;
constexpr std::size_t clearWindow = 5;
constexpr std::size_t nameLength = 8;

std::string hex(unsigned char c)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    return std::string("0x") + digits[c >> 4] + digits[c & 0xF];
}

bool reserved(unsigned char c)
{
    return c == decoder::lineBreakMarker || c == decoder::quoteEscape || c == decoder::nameEscape
        || c == decoder::endEscape;
}

bool badCharacter(unsigned char c, std::string& problem)
{
    // Tested first, so that a printable reserved character gets the more exact message. A line
    // feed is stored as the bare marker, so a text character equal to an escape and placed after a
    // line feed would produce the same pair as that escape.
    if (reserved(c)) {
        problem = "character " + hex(c) + " equals a reserved decoder constant";
        return true;
    }
    if (c < 0x20 || c > 0x7E) {
        problem = "character " + hex(c) + " is not printable ASCII";
        return true;
    }
    return false;
}

// The conversions a format entry may hold, in order: the report passes exactly these.
std::string_view expectedConversions(std::uint32_t number)
{
    switch (number) {
    case 28:
    case 31:
    case 32:
        return "ss";
    case 29:
        return "cssss";
    default:
        return "";
    }
}

// Each '%' must open a conversion of the form %[-][width]c or %[-][width]s.
bool conversionsOf(const std::string& text, std::string& conversions, std::string& problem)
{
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t next = at + 1;
        if (next < text.size() && text[next] == '-') {
            ++next;
        }
        const std::size_t digits = next;
        // At most two width digits are taken. In "%-12s" the scan passes the minus, the 1 and the
        // 2, finds the s and goes on at index 5. "%123s" fails at the 3, and "%%" fails at its
        // second percent sign.
        while (next < text.size() && next - digits < 2 && text[next] >= '0' && text[next] <= '9') {
            ++next;
        }
        if (next == text.size() || (text[next] != 'c' && text[next] != 's')) {
            problem = "the percent sign at character " + std::to_string(at) + " is not a %c or %s conversion";
            return false;
        }
        conversions.push_back(text[next]);
        at = next + 1;
    }
    return true;
}

// Stops at the first failed test and leaves the reason in problem. An entry with no pieces and no
// end escape passes every test, which is how numbers that the wording file does not state get
// through.
bool checkEntry(std::uint32_t number, const WordingEntry& entry, std::string& problem)
{
    const bool empty = entry.pieces.empty() && !entry.ended;
    if ((number == 19 || number == 20) && !empty) {
        problem = "entries 19 and 20 are the report's work storage and stay empty";
        return false;
    }
    bool afterLineFeed = false;
    for (const WordingPiece& piece : entry.pieces) {
        if (piece.kind == Piece::character && badCharacter(static_cast<unsigned char>(piece.character), problem)) {
            return false;
        }
        // A line feed is stored as the same marker that opens an escape pair, so a line feed
        // before another marker would put two markers in a row. A quote may follow, because
        // encodeEntry then stores it as a plain character.
        if (afterLineFeed && piece.kind == Piece::lineFeed) {
            problem = "two line feeds in a row cannot be stored";
            return false;
        }
        if (afterLineFeed && piece.kind == Piece::name) {
            problem = "the name escape cannot follow a line feed";
            return false;
        }
        afterLineFeed = piece.kind == Piece::lineFeed;
    }
    if (entry.ended && afterLineFeed) {
        problem = "the end escape cannot follow a line feed";
        return false;
    }
    for (const char c : entry.tail) {
        if (badCharacter(static_cast<unsigned char>(c), problem)) {
            problem = "hidden tail: " + problem;
            return false;
        }
    }
    // Each name escape counts as nameLength characters in the length test: 250 other characters
    // and one name make 258, which is over the limit of 255.
    const std::string text = decodedText(entry, std::string(nameLength, ' '));
    if (text.size() > decodedLimit) {
        problem = "the decoded text has " + std::to_string(text.size()) + " characters, more than "
            + std::to_string(decodedLimit) + " do not fit";
        return false;
    }
    std::string conversions;
    if (!conversionsOf(text, conversions, problem)) {
        return false;
    }
    // An empty text passes even for a number that expects conversions. Otherwise both kind and
    // order must match: entry 29 needs one %c followed by four %s.
    if (!text.empty() && conversions != expectedConversions(number)) {
        problem = "holds the conversions \"" + conversions + "\" where the report passes \""
            + std::string(expectedConversions(number)) + "\"";
        return false;
    }
    return true;
}

// Stores decoded characters so that the decoder, at the same key, gives them back.
class EntryEncoder {
public:
    explicit EntryEncoder(std::uint8_t& key)
        : key_(key)
    {
    }

    // Moves the key by a fixed offset but leaves position_ alone, so a blank changes how the
    // following characters are stored.
    void blank()
    {
        stored_.push_back(' ');
        key_ = static_cast<std::uint8_t>(key_ + decoder::blankOffset);
    }

    void put(unsigned char decoded)
    {
        // The sum wraps at 256. With key 10 at position 0, 'A' (65) is stored as 75 and the key
        // becomes 75; 'B' (66) at position 1 then gives 66 + 75 + 1 = 142.
        auto s = static_cast<std::uint8_t>(decoded + key_ + position_);
        // A stored blank or terminator would be read as such: move the key on first.
        while (s == ' ' || s == 0) {
            blank();
            s = static_cast<std::uint8_t>(decoded + key_ + position_);
        }
        stored_.push_back(s);
        key_ = s;
        ++position_;
    }

    const StoredForm& stored() const { return stored_; }

private:
    // Refers to the caller's key, which therefore holds the starting value for the next entry once
    // this one is encoded.
    std::uint8_t& key_;
    // Counts the stored characters other than blanks, from 0 for each entry.
    std::uint8_t position_ = 0;
    StoredForm stored_;
};

StoredForm encodeEntry(const WordingEntry& entry, std::uint8_t& key, unsigned leadingBlanks)
{
    EntryEncoder encoder(key);
    // Returns before any leading blank is stored, so an empty entry has an empty form and passes
    // the key on unchanged.
    if (entry.pieces.empty() && !entry.ended) {
        return {};
    }
    for (unsigned i = 0; i < leadingBlanks; ++i) {
        encoder.blank();
    }
    bool afterLineFeed = false;
    for (const WordingPiece& piece : entry.pieces) {
        switch (piece.kind) {
        case Piece::character:
            encoder.put(static_cast<unsigned char>(piece.character));
            break;
        case Piece::lineFeed:
            encoder.put(decoder::lineBreakMarker);
            break;
        case Piece::quote:
            // Straight after a line feed the escape pair would swallow that line feed.
            if (afterLineFeed) {
                encoder.put('"');
            } else {
                encoder.put(decoder::lineBreakMarker);
                encoder.put(decoder::quoteEscape);
            }
            break;
        case Piece::name:
            encoder.put(decoder::lineBreakMarker);
            encoder.put(decoder::nameEscape);
            break;
        }
        afterLineFeed = piece.kind == Piece::lineFeed;
    }
    if (entry.ended) {
        encoder.put(decoder::lineBreakMarker);
        encoder.put(decoder::endEscape);
        // The tail runs through the same key, so it too affects how the next entry is stored.
        for (const char c : entry.tail) {
            encoder.put(static_cast<unsigned char>(c));
        }
    }
    return encoder.stored();
}

// True when a run of the wording stands unchanged in the stored form.
bool showsWording(const StoredForm& stored, const std::string& wording)
{
    const std::string_view bytes(reinterpret_cast<const char*>(stored.data()), stored.size());
    // Adding on the left keeps a wording shorter than the window out of the loop; subtracting from
    // the unsigned size would wrap around.
    for (std::size_t at = 0; at + clearWindow <= wording.size(); ++at) {
        const std::string_view window = std::string_view(wording).substr(at, clearWindow);
        // A window with fewer than three different characters, such as a row of dashes, does not
        // count as showing the wording.
        if (std::set<char>(window.begin(), window.end()).size() >= 3 && bytes.find(window) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

bool scrambleTable(const WordingTable& table, StoredTable& stored, std::string& error)
{
    std::uint8_t key = decoder::startValue;
    for (std::uint32_t number = 1; number <= wordingEntries; ++number) {
        const WordingEntry& entry = table.entries[number - 1];
        const std::string where = table.path + ":" + std::to_string(entry.line) + ": entry " + std::to_string(number)
            + ": ";
        std::string problem;
        if (!checkEntry(number, entry, problem)) {
            error = where + problem;
            return false;
        }
        // The name escape adds nothing here, but the tail is included, so the hidden characters
        // must not show either.
        const std::string wording = decodedText(entry, "") + entry.tail;
        // Each try works on a copy and starts from the same key. The running key moves on only
        // when the form has been accepted.
        std::uint8_t entryKey = key;
        unsigned leadingBlanks = 0;
        StoredForm form = encodeEntry(entry, entryKey, leadingBlanks);
        while (showsWording(form, wording) && leadingBlanks < maxLeadingBlanks) {
            entryKey = key;
            form = encodeEntry(entry, entryKey, ++leadingBlanks);
        }
        // The loop also ends when the blanks run out, so the last form needs a test of its own.
        if (showsWording(form, wording)) {
            error = where + "no stored form hides the wording";
            return false;
        }
        // Leading blanks and the ones that put inserts count towards this limit as well.
        if (form.size() > storedLimit) {
            error = where + "the stored form needs " + std::to_string(form.size()) + " characters, more than "
                + std::to_string(storedLimit);
            return false;
        }
        key = entryKey;
        stored[number - 1] = std::move(form);
    }
    return true;
}

} // namespace kestra::tools
