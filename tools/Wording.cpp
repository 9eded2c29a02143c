/*
 * Reads the wording file into a table of numbered entries and spells an entry out again as text.
 * readWording loads the file and hands it to parseWording, which goes line by line and has
 * parseQuoted break the quoted part into pieces. The first bad line stops the work with a message,
 * and the table then still holds what was read up to there. decodedText goes the other way, from
 * pieces back to characters.
 */
#include "tools/Wording.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace kestra::tools {

namespace {

std::string where(const std::string& path, std::size_t line)
{
    return path + ":" + std::to_string(line) + ": ";
}

// Reads the quoted text that starts at text[0] == '"'; the rest of the line must be blank.
bool parseQuoted(std::string_view text, WordingEntry& entry, std::string& problem)
{
    // Starts behind the opening quote. The text "a\n\"b" becomes four pieces: the character a, a
    // line feed, a quote and the character b.
    std::size_t at = 1;
    while (at < text.size() && text[at] != '"') {
        char c = text[at++];
        if (c != '\\') {
            // Once \E has been read, characters go to the tail instead of the pieces.
            if (entry.ended) {
                entry.tail.push_back(c);
            } else {
                entry.pieces.push_back({Piece::character, c});
            }
            continue;
        }
        if (at == text.size()) {
            problem = "a backslash ends the line";
            return false;
        }
        c = text[at++];
        // These two escapes stand for plain characters, so they are also allowed in the tail. An
        // escaped quote before \E gets a piece kind of its own because it is stored differently
        // from a character.
        if (c == '\\' || c == '"') {
            if (entry.ended) {
                entry.tail.push_back(c);
            } else {
                entry.pieces.push_back(c == '"' ? WordingPiece{Piece::quote, 0} : WordingPiece{Piece::character, c});
            }
            continue;
        }
        if (entry.ended) {
            problem = "only plain characters may follow \\E";
            return false;
        }
        switch (c) {
        case 'n':
            entry.pieces.push_back({Piece::lineFeed, 0});
            break;
        case 'N':
            entry.pieces.push_back({Piece::name, 0});
            break;
        case 'E':
            // Leaves no piece behind; the flag alone records the escape and switches the rest of
            // the text to the tail.
            entry.ended = true;
            break;
        default:
            problem = std::string("unknown escape \\") + c;
            return false;
        }
    }
    if (at == text.size()) {
        problem = "the text has no closing quote";
        return false;
    }
    // Here at is the index of the closing quote. The carriage return counts as blank, so lines
    // ending in CR LF are accepted.
    if (text.find_first_not_of(" \t\r", at + 1) != std::string_view::npos) {
        problem = "something follows the closing quote";
        return false;
    }
    return true;
}

} // namespace

bool parseWording(std::string_view text, const std::string& path, WordingTable& table, std::string& error)
{
    table.path = path;
    // Clears an earlier use of the table; the test for repeated numbers relies on every line
    // starting at 0.
    table.entries = {};
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a final line feed end is npos, and substr then takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        ++lineNumber;
        const std::size_t first = line.find_first_not_of(" \t\r");
        // A # starts a comment only as the first character that is not blank; after the closing
        // quote it is an error.
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        line.remove_prefix(first);
        std::uint32_t number = 0;
        // Reading stops at the first character that is not a digit. A number too large for 32 bits
        // comes back as a failure and gets the same message as one out of range.
        const auto [numberEnd, failure] = std::from_chars(line.data(), line.data() + line.size(), number);
        if (failure != std::errc{} || number < 1 || number > wordingEntries) {
            error = where(path, lineNumber) + "a line must begin with an entry number from 1 to 318";
            return false;
        }
        const std::string entryName = "entry " + std::to_string(number) + ": ";
        line.remove_prefix(static_cast<std::size_t>(numberEnd - line.data()));
        const std::size_t quote = line.find_first_not_of(" \t");
        // quote is 0 when the text follows the number without a blank, as in 12"abc".
        if (quote == std::string_view::npos || quote == 0 || line[quote] != '"') {
            error = where(path, lineNumber) + entryName + "the number must be followed by blanks and a quoted text";
            return false;
        }
        WordingEntry& entry = table.entries[number - 1];
        // Line numbers start at 1, so anything other than 0 means that this entry has been stated
        // before, even if as an empty text.
        if (entry.line != 0) {
            error = where(path, lineNumber) + entryName + "already stated on line " + std::to_string(entry.line);
            return false;
        }
        entry.line = lineNumber;
        std::string problem;
        if (!parseQuoted(line.substr(quote), entry, problem)) {
            error = where(path, lineNumber) + entryName + problem;
            return false;
        }
    }
    return true;
}

bool readWording(const std::string& path, WordingTable& table, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream content;
    content << file.rdbuf();
    // The temporary string lives until the call returns, and the entries keep copies of their
    // characters, so no view into it is left behind.
    return parseWording(content.str(), path, table, error);
}

// Neither the end escape nor the tail appears in the result; a caller that needs the tail adds it,
// as scrambleTable does.
std::string decodedText(const WordingEntry& entry, std::string_view programName)
{
    std::string text;
    for (const WordingPiece& piece : entry.pieces) {
        switch (piece.kind) {
        case Piece::character:
            text.push_back(piece.character);
            break;
        case Piece::lineFeed:
            text.push_back('\n');
            break;
        case Piece::quote:
            text.push_back('"');
            break;
        case Piece::name:
            text.append(programName);
            break;
        }
    }
    return text;
}

} // namespace kestra::tools
