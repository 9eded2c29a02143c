#pragma once

#include "dos/DosSurvey.h"
#include "report/ReportSink.h"

#include <cstdio>

namespace kestra {

// The plain report: every text whole, line feeds and all, with the ">" marks in the drive lines
// and nothing between texts. Texts go out as data, never as formats.
class PlainSink final : public ReportSink {
public:
    PlainSink(const DosSurvey& survey, std::FILE* output);

    void head(const char* unitCaption, const char* captions, const char* ruler) override;
    void driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal) override;
    void totalsLine(const char* separator, const char* line, TotalsKind kind) override;
    void grandTotalLine(const char* separator, char* line) override;

private:
    void put(const char* text);

    const DosSurvey& survey_;
    std::FILE* output_;
};

} // namespace kestra
