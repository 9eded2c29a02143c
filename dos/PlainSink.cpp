/*
 * Writes the report to a stdio stream in the order composeReport calls it, each text going through
 * put, with the heading and footer fetched from the survey's message table.
 */
#include "dos/PlainSink.h"

#include "app/CheckedOutput.h"
#include "dos/TextEntries.h"
#include "report/ReportLayout.h"

namespace kestra {

PlainSink::PlainSink(const DosSurvey& survey, std::FILE* output)
    : survey_(survey)
    , output_(output)
{
}

void PlainSink::put(const char* text)
{
    writeOutput(output_, text);
}

void PlainSink::head(const char* unitCaption, const char* captions, const char* ruler)
{
    put(unitCaption);
    put(survey_.messages.entry(textEntry::heading));
    put(captions);
    put(ruler);
}

void PlainSink::driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal)
{
    // The marks go into the caller's own buffer before it is written, so line must be writable.
    putMarks(line, holdsMaxFree, holdsMaxTotal);
    put(line);
}

void PlainSink::totalsLine(const char* separator, const char* line, TotalsKind kind)
{
    put(separator);
    put(line);
    // The remote block's closing separator is the grand block's opening one.
    if (kind == TotalsKind::local) {
        put(separator);
    }
}

void PlainSink::grandTotalLine(const char* separator, char* line)
{
    put(separator);
    put(line);
    // totalsCapped must be settled by now: 0 picks entry 27, other values entry 58.
    put(survey_.messages.entry(footerEntry(survey_.totalsCapped)));
}

} // namespace kestra
