#include "dos/PlainSink.h"

#include "dos/TextEntries.h"
#include "report/ReportLayout.h"

namespace kestra {

PlainSink::PlainSink(const DosSurvey& survey, std::FILE* output)
    : survey_(survey)
    , output_(output)
{
}

void PlainSink::head(const char* unitCaption, const char* captions, const char* ruler)
{
    std::fputs(unitCaption, output_);
    std::fputs(survey_.messages.entry(textEntry::heading), output_);
    std::fputs(captions, output_);
    std::fputs(ruler, output_);
}

void PlainSink::driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal)
{
    putMarks(line, holdsMaxFree, holdsMaxTotal);
    std::fputs(line, output_);
}

void PlainSink::totalsLine(const char* separator, const char* line, TotalsKind kind)
{
    std::fputs(separator, output_);
    std::fputs(line, output_);
    // The remote block's closing separator is the grand block's opening one.
    if (kind == TotalsKind::local) {
        std::fputs(separator, output_);
    }
}

void PlainSink::grandTotalLine(const char* separator, char* line)
{
    std::fputs(separator, output_);
    std::fputs(line, output_);
    std::fputs(survey_.messages.entry(footerEntry(survey_.totalsCapped)), output_);
}

} // namespace kestra
