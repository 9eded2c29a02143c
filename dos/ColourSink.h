#pragma once

#include "dos/DosSurvey.h"
#include "dos/TextScreen.h"
#include "report/ReportSink.h"

namespace kestra {

// The colour report on the text screen: one row per text, light grey on blue, figures in bright
// white, the largest local drives and the grand total's words in yellow, and the unit caption's
// words in bright white on black on the row where the cursor stood.
class ColourSink final : public ReportSink {
public:
    ColourSink(const DosSurvey& survey, TextScreen& screen);

    void head(const char* unitCaption, const char* captions, const char* ruler) override;
    void driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal) override;
    void totalsLine(const char* separator, const char* line, TotalsKind kind) override;
    void grandTotalLine(const char* separator, char* line) override;

private:
    // A text on the next row, from its second character.
    void nextRow(const char* text);
    // Characters of the row just written, over themselves in colour on blue.
    void highlight(const char* shown, std::uint16_t start, std::uint16_t length, std::uint16_t colour);
    void figureHighlights(const char* shown);

    const DosSurvey& survey_;
    TextScreen& screen_;
};

} // namespace kestra
