/*
 * Takes the report piece by piece from composeReport and puts it into the main dialog's controls.
 * Lines are shown without their hidden first character and get separate words for a screen reader.
 * The controls are looked up through the survey's dialogWindow, so that handle must be set before
 * fillReport is called. List rows are appended, and the row number from addLine ties the spoken
 * text and the tooltip to their line.
 */
#include "ui/WindowedReportSink.h"

#include "platform/pm/PmWin.h"
#include "report/ReportLayout.h"
#include "ui/DriveWords.h"
#include "ui/IsolatedNames.h"
#include "ui/Templates.h"

#include <string>

namespace kestra {

using namespace pm;

namespace {

constexpr std::size_t letterColumn = 2;

} // namespace

WindowedReportSink::WindowedReportSink(const WindowedSurvey& survey, const MountPointLookup* mountPoints)
    : survey_(survey)
    , mountPoints_(mountPoints)
{
}

void WindowedReportSink::head(const char* unitCaption, const char* captions, const char* ruler)
{
    const HWND captionsLine = WinWindowFromID(survey_.dialogWindow, columnCaptionsId);
    const HWND rulerLine = WinWindowFromID(survey_.dialogWindow, unitRulerId);
    WinSetWindowText(captionsLine, captions + 1);
    WinSetWindowText(rulerLine, ruler + 1);
    // A reader hears the captions' words and, for the ruler's dashes, the unit it marks.
    WinSetSpokenName(captionsLine, textWords(captions).c_str());
    WinSetSpokenName(rulerLine, textWords(unitCaption).c_str());
}

const char* WindowedReportSink::unitName() const
{
    return survey_.messages.entry(unitNameEntry(survey_.unitOption));
}

USHORT WindowedReportSink::addLine(const std::string& line)
{
    // An empty line has no hidden character to skip; one past its start would lie behind the
    // terminator.
    const char* shown = line.empty() ? "" : line.c_str() + 1;
    return SHORT1FROMMR(WinSendMsg(WinWindowFromID(survey_.dialogWindow, reportListId), LM_INSERTITEM,
                                   MPFROMSHORT(static_cast<USHORT>(LIT_END)), MPFROMP(shown)));
}

void WindowedReportSink::driveLine(char* line, bool holdsMaxFree, bool holdsMaxTotal)
{
    // letterColumn counts without the hidden character, so the letter is at index 3 of the line.
    const char letter = line[1 + letterColumn];
    const DriveRecord* record = survey_.firstRecord;
    while (record != nullptr && record->letter != letter) {
        record = record->next;
    }
    // The words are taken before putMarks writes into the line, so that the marks do not end up
    // among them. driveWords wants largest before most free, the reverse of this method's own
    // order.
    std::string spoken = record == nullptr ? std::string()
                                           : driveWords(*record, line, unitName(), holdsMaxTotal, holdsMaxFree);
    putMarks(line, holdsMaxFree, holdsMaxTotal);
    // isolateNames lengthens its copy of the line, so it comes after the steps that rely on fixed
    // columns. A letter without a record shows its line as it is.
    const USHORT row = addLine(record == nullptr ? std::string(line) : isolateNames(line, *record));
    const HWND list = WinWindowFromID(survey_.dialogWindow, reportListId);
    WinSendMsg(list, LM_SETITEMSPOKENTEXT, MPFROMSHORT(row), MPFROMP(spoken.c_str()));
    if (mountPoints_ != nullptr) {
        const std::string where = mountPoints_->mountPoint(letter);
        const std::string type = mountPoints_->fileSystemType(letter);
        // A mount point /data of type ext4 gives "/data  (ext4)". Without a type the mount point
        // stands alone, and without a mount point the tip is empty.
        const std::string tip = type.empty() || where.empty() ? where : where + "  (" + type + ")";
        WinSendMsg(list, LM_SETITEMTIPTEXT, MPFROMSHORT(row), MPFROMP(tip.c_str()));
        WinSendMsg(list, LM_SETITEMDESCRIPTION, MPFROMSHORT(row), MPFROMP(where.c_str()));
    }
}

void WindowedReportSink::totalsLine(const char* separator, const char* line, TotalsKind)
{
    const HWND list = WinWindowFromID(survey_.dialogWindow, reportListId);
    const std::string spoken = totalsWords(line, unitName());
    WinSendMsg(list, LM_SETITEMSPOKENTEXT, MPFROMSHORT(addLine(separator)), MPFROMP(separatorWords));
    WinSendMsg(list, LM_SETITEMSPOKENTEXT, MPFROMSHORT(addLine(line)), MPFROMP(spoken.c_str()));
    WinSendMsg(list, LM_SETITEMSPOKENTEXT, MPFROMSHORT(addLine(separator)), MPFROMP(separatorWords));
}

void WindowedReportSink::grandTotalLine(const char*, char* line)
{
    // Changes the line in place, so it comes before both the shown text and the spoken words are
    // taken from it.
    blankGrandTotalColumns(line);
    const HWND grandTotal = WinWindowFromID(survey_.dialogWindow, grandTotalLineId);
    WinSetWindowText(grandTotal, line + 1);
    WinSetSpokenName(grandTotal, totalsWords(line, unitName()).c_str());
}

void fillReport(WindowedSurvey& survey, const ByteMath& math, const MountPointLookup* mountPoints)
{
    // The sink keeps a reference to the survey and the bare mountPoints pointer, so both must
    // outlive it; here it lasts for one report.
    WindowedReportSink sink(survey, mountPoints);
    composeReport(survey, math, sink);
}

} // namespace kestra
