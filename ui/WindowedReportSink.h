#pragma once

#include "platform/pm/PmTypes.h"
#include "report/ByteMath.h"
#include "report/ReportSink.h"
#include "survey/WindowedSurvey.h"
#include "ui/MountPointLookup.h"

#include <string>

namespace kestra {

// Places the composed report in the main dialog: the lines in list box 101, the captions in
// static 108, the ruler in 110 and the grand total line in 106. Each control is found by id
// through the survey's dialogWindow before each call. A drive line's tooltip names the
// letter's mount point and full file-system type; a screen reader says the line in words, with
// the mount point as its description.
class WindowedReportSink final : public ReportSink {
public:
    WindowedReportSink(const WindowedSurvey& survey, const MountPointLookup* mountPoints);

    void head(const char* unitCaption, const char* captions, const char* ruler) override;
    void driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal) override;
    void totalsLine(const char* separator, const char* line, TotalsKind kind) override;
    void grandTotalLine(const char* separator, char* line) override;

private:
    // Appends the line (with its hidden first character) to the report list; answers its row.
    pm::USHORT addLine(const std::string& line);
    // The name of the unit the figures are in, as the words of a line say it.
    const char* unitName() const;

    const WindowedSurvey& survey_;
    const MountPointLookup* mountPoints_;
};

// The report into the main dialog's controls; the list box is empty beforehand.
void fillReport(WindowedSurvey& survey, const ByteMath& math, const MountPointLookup* mountPoints);

} // namespace kestra
