/*
 * Turns a finished survey into indented JSON text for scripts. composeJsonReport walks the record
 * list once, has driveOf build an object for each local or remote drive, and counts those that
 * enter the totals. The byte totals are read from the survey, so they must be computed before the
 * call. Keys come out in the order they are assigned here, because the JSON type keeps insertion
 * order.
 */
#include "dos/JsonReport.h"

#include "report/NumberText.h"
#include "report/PercentInUse.h"
#include "report/ReportLayout.h"
#include "survey/Totals.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace kestra {

namespace {

using Json = nlohmann::ordered_json;

std::uint64_t bytesOf(const ByteCount& count)
{
    // Widened before the shift so that the high half is not lost: high 1 and low 5 give
    // 4294967301.
    return std::uint64_t{count.high} << 32 | count.low;
}

const char* stateOf(const DriveRecord& record)
{
    // notReady is looked at only when valid is 0.
    if (record.valid != 0) {
        return "ready";
    }
    switch (record.notReady) {
    case NotReady::timedOut:
        return "timed out";
    case NotReady::stillWaiting:
        return "still waiting";
    case NotReady::gone:
        return "gone";
    case NotReady::tooLarge:
        return "too large";
    // Leaves the switch for the last return, which also answers for a value that no case names.
    case NotReady::noAnswer:
        break;
    }
    return "no answer";
}

// As the text report shows a serial: "1A2B:3C4D".
std::string serialText(std::uint32_t serial)
{
    char text[16];
    // Both halves keep their leading zeros: 0x000A00FF becomes "000A:00FF".
    std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(serial >> 16),
                  static_cast<unsigned>(serial & 0xFFFF));
    return text;
}

Json driveOf(const DosSurvey& survey, const DriveRecord& record, DriveDetailsLookup* lookup)
{
    DriveDetails details;
    // Without a lookup, or when it has no drive for the letter, known is false and the label and
    // serial keys are left out. The mount point, type and source keys are written either way,
    // empty if nothing filled them.
    const bool known = lookup != nullptr && lookup->driveDetails(record.letter, details);
    Json drive;
    drive["letter"] = std::string{record.letter, ':'};
    drive["state"] = stateOf(record);
    drive["section"] = record.attachType == 'L' ? "local" : "remote";
    drive["mountPoint"] = details.mountPoint;
    drive["type"] = details.type;
    drive["source"] = details.source;
    if (known && details.label) {
        drive["label"] = *details.label;
    }
    if (known && details.serial) {
        drive["serial"] = serialText(*details.serial);
    }
    // A drive that is not ready gets no figures, so a script cannot mistake it for one with 0
    // bytes.
    if (record.valid != 0) {
        drive["capacity"] = bytesOf(record.totalBytes);
        drive["free"] = bytesOf(record.freeBytes);
    }
    drive["remote"] = record.attachType == 'R';
    drive["removable"] = record.removable != 0;
    drive["cd"] = record.isCD != 0;
    drive["counted"] = isCounted(record);
    // The lists as the options would make them: without /S the totals still make a single list
    // when no remote drive is counted, and /A always does.
    drive["listed"] = listedInReport(record, survey.remoteCount == 0, false);
    drive["listedWithAll"] = listedInReport(record, true, true);
    return drive;
}

Json totalOf(const ByteCount& capacity, const ByteCount& free, unsigned drives)
{
    Json total;
    total["capacity"] = bytesOf(capacity);
    total["free"] = bytesOf(free);
    total["drives"] = drives;
    return total;
}

const char* unitOf(const DosSurvey& survey, const ByteMath& math)
{
    // The unit of a report given neither /K nor /M.
    char unit = 0;
    chooseUnit(unit, survey.grandTotal, math);
    // Whatever is neither 'M' nor 'K', the initial 0 included, is told as bytes.
    return unit == 'M' ? "M" : unit == 'K' ? "K" : "B";
}

} // namespace

std::string composeJsonReport(const DosSurvey& survey, const ByteMath& math, DriveDetailsLookup* details,
                              const JsonRun& run)
{
    Json drives = Json::array();
    unsigned localDrives = 0;
    unsigned remoteDrives = 0;
    for (const DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        // driveOf relies on this filter, since it puts every type but 'L' in the remote section.
        if (record->attachType != 'L' && record->attachType != 'R') {
            continue;
        }
        drives.push_back(driveOf(survey, *record, details));
        // The array can be longer than the counts: three local drives, one of them not counted,
        // give three entries but a local count of 2.
        if (isCounted(*record)) {
            ++(record->attachType == 'L' ? localDrives : remoteDrives);
        }
    }
    Json document;
    document["schema"] = jsonSchemaVersion;
    document["version"] = run.version;
    document["surveyMilliseconds"] = run.surveyMilliseconds;
    document["unit"] = unitOf(survey, math);
    document["percentInUse"] = percentInUse(math, survey.grandTotal, survey.grandFree);
    document["drives"] = std::move(drives);
    Json totals;
    totals["local"] = totalOf(survey.localTotal, survey.localFree, localDrives);
    totals["remote"] = totalOf(survey.remoteTotal, survey.remoteFree, remoteDrives);
    // The grand count is the sum of the two, so the three counts agree.
    totals["grand"] = totalOf(survey.grandTotal, survey.grandFree, localDrives + remoteDrives);
    document["totals"] = std::move(totals);
    // Every character outside printable ASCII as \uXXXX: no control or bidirectional character
    // reaches a terminal that shows the document.
    return document.dump(2, ' ', true, Json::error_handler_t::replace) + '\n';
}

} // namespace kestra
