/*
 * Paints the report row by row. nextRow first writes a whole row in light grey on blue, then
 * highlight recolours columns of it without moving on, so a row's highlights must come before the
 * following nextRow. The column constants count from the shown part of a text, not from its first
 * character, which is why shownPart is applied before highlighting.
 */
#include "dos/ColourSink.h"

#include "dos/PutLine.h"
#include "dos/TextEntries.h"

#include <cstring>

namespace kestra {
namespace {

// Where the highlights stand, in shown columns.
constexpr std::uint16_t captionWordsStart = 20; // in the unit caption, its line feed counted
constexpr std::uint16_t letterStart = 2;
constexpr std::uint16_t letterLength = 2;
constexpr std::uint16_t capacityStart = 6;
constexpr std::uint16_t freeStart = 21;
constexpr std::uint16_t figureLength = 6;
// From column 6 this reaches column 19, so a yellow capacity stops short of the free space at 21.
constexpr std::uint16_t largestLength = 14;
constexpr std::uint16_t grandWordsStart = 39;
constexpr std::uint16_t grandWordsLength = 37;

} // namespace

ColourSink::ColourSink(const DosSurvey& survey, TextScreen& screen)
    : survey_(survey)
    , screen_(screen)
{
}

void ColourSink::head(const char* unitCaption, const char* captions, const char* ruler)
{
    const std::size_t captionLength = std::strlen(unitCaption);
    // A caption no longer than 20 characters gives length 0 instead of an unsigned wrap; one of 50
    // gives 30.
    const auto wordsLength = static_cast<std::uint16_t>(
        captionLength > captionWordsStart ? captionLength - captionWordsStart : 0);
    putLine(screen_, survey_, unitCaption, pcLightGrey, pcBlue, 0, putHighlight, captionWordsStart, wordsLength,
            pcBrightWhite, pcBlack);
    nextRow(survey_.messages.entry(textEntry::heading));
    nextRow(captions);
    nextRow(ruler);
}

void ColourSink::driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal)
{
    nextRow(line);
    const char* shown = shownPart(line);
    if (holdsMaxFree) {
        highlight(shown, freeStart, largestLength, pcYellow);
        // The letter turns yellow for either maximum. The white branches leave it alone, so the
        // second test cannot undo the first.
        highlight(shown, letterStart, letterLength, pcYellow);
    } else {
        highlight(shown, freeStart, figureLength, pcBrightWhite);
    }
    if (holdsMaxTotal) {
        highlight(shown, capacityStart, largestLength, pcYellow);
        highlight(shown, letterStart, letterLength, pcYellow);
    } else {
        highlight(shown, capacityStart, figureLength, pcBrightWhite);
    }
}

void ColourSink::totalsLine(const char* separator, const char* line, TotalsKind kind)
{
    nextRow(separator);
    nextRow(line);
    figureHighlights(shownPart(line));
    // The remote block's closing separator is the grand block's opening one.
    if (kind == TotalsKind::local) {
        nextRow(separator);
    }
}

void ColourSink::grandTotalLine(const char* separator, char* line)
{
    nextRow(separator);
    nextRow(line);
    figureHighlights(shownPart(line));
    highlight(shownPart(line), grandWordsStart, grandWordsLength, pcYellow);
    // The footer depends on totalsCapped as it stands now, so the totals must be finished before
    // this call.
    nextRow(survey_.messages.entry(footerEntry(survey_.totalsCapped)));
    // The last row takes the survey's saved colours instead of the report's blue.
    putLine(screen_, survey_, "", survey_.savedTextColour, survey_.savedBackColour, 1, putText);
}

void ColourSink::nextRow(const char* text)
{
    putLine(screen_, survey_, shownPart(text), pcLightGrey, pcBlue, 1, putText);
}

void ColourSink::highlight(const char* shown, std::uint16_t start, std::uint16_t length, std::uint16_t colour)
{
    putLine(screen_, survey_, shown, colour, pcBlue, 0, putHighlight, start, length, colour, pcBlue);
}

void ColourSink::figureHighlights(const char* shown)
{
    highlight(shown, capacityStart, figureLength, pcBrightWhite);
    highlight(shown, freeStart, figureLength, pcBrightWhite);
}

} // namespace kestra
