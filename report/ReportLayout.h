#pragma once

#include "app/MessageTable.h"
#include "report/ByteCount.h"
#include "report/ByteMath.h"
#include "report/NumberText.h"
#include "report/ReportSink.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kestra {

inline constexpr std::size_t lineBufferSize = 1024; // the survey's scratch block
inline constexpr std::size_t clearedScratchSize = 300;
inline constexpr std::size_t fullLineWidth = 79; // columns of a drive line left unfilled

// Where entry 29 puts a drive line's letter and its two number fields (numberFieldWidth each).
inline constexpr std::size_t driveLetterColumn = 2;
inline constexpr std::size_t capacityFieldColumn = 5;
inline constexpr std::size_t freeFieldColumn = 20;

// The message table entries the report reads. The storage of the two work entries holds the
// unit ruler and the raw figures; their own texts are never shown.
namespace reportEntry {
inline constexpr std::uint32_t capacityWork = capacityWorkEntry;
inline constexpr std::uint32_t freeWork = freeWorkEntry;
inline constexpr std::uint32_t separator = 23;
inline constexpr std::uint32_t captions = 24;
inline constexpr std::uint32_t grandTotal = 28;
inline constexpr std::uint32_t driveLine = 29;
inline constexpr std::uint32_t filler = 30;
inline constexpr std::uint32_t localTotals = 31;
inline constexpr std::uint32_t remoteTotals = 32;
inline constexpr std::uint32_t unitCaption = 44;
inline constexpr std::uint32_t bytesName = 53;
inline constexpr std::uint32_t thousandsName = 54;
inline constexpr std::uint32_t millionsName = 55;
inline constexpr std::uint32_t thousandMillionsName = 56;
inline constexpr std::uint32_t millionMillionsName = 57;
} // namespace reportEntry

// Every composed text begins with a hidden line feed: column n is character n + 1.
// Lines are composed into a buffer of lineBufferSize and never overflow it.

std::uint32_t unitNameEntry(char unitOption);

// "\n%s %s" of the caption (entry 44) and the unit's name.
void composeUnitCaption(char* line, const char* caption, const char* unitName);

// Entry 23 with the SI letters ("P", "T", "G", "M", "K") over the figure columns of the unit,
// each naming what the digits to its left count; ruler has messageStorage room.
void buildRuler(char* ruler, const char* separator, char unitOption);

// Entry 29 with the drive's figures and names, filled out with entry 30 to the filler's width
// when it shows fewer than 79 characters; shown characters are counted in columns (ShownText).
void composeDriveLine(char* line, const char* format, char letter, const char* capacityField, const char* freeField,
                      const char* fsName, const char* labelLine, const char* filler);

// ">" in the second character of the free space field (column 21), then of the capacity field
// (column 6).
void putMarks(char* line, bool holdsMaxFree, bool holdsMaxTotal);

// A totals line (entry 31 or 32) or the grand total line (entry 28): the format with both fields.
void composeTotalsLine(char* line, const char* format, const char* capacityField, const char* freeField);

// Columns 36 to 45 of the grand total line become blanks; the windowed edition does not show them.
void blankGrandTotalColumns(char* line);

// Which marks still land on their field's second character. A field widened beyond 13
// characters puts a digit there, and a widened capacity field moves the free space field.
struct MarkRoom {
    bool free;
    bool total;
};
MarkRoom markRoom(const char* capacityField, const char* freeField);

// What the report reads of a drive record.
template <class Record>
concept ReportRecord = requires(const Record& record)
{
    {
        record.valid
        } -> std::convertible_to<bool>;
    {
        record.isCD
        } -> std::convertible_to<bool>;
    {
        record.attachType
        } -> std::convertible_to<char>;
    {
        record.letter
        } -> std::convertible_to<char>;
    {
        record.maxTotalLetter
        } -> std::convertible_to<char>;
    {
        record.maxFreeLetter
        } -> std::convertible_to<char>;
    {
        record.totalBytes
        } -> std::convertible_to<const ByteCount&>;
    {
        record.freeBytes
        } -> std::convertible_to<const ByteCount&>;
    {
        record.fsName
        } -> std::convertible_to<const char*>;
    {
        record.labelLine
        } -> std::convertible_to<const char*>;
    {
        record.next
        } -> std::convertible_to<const Record*>;
};

// What the report reads and writes of a survey: its totals, options, scratch (lineBufferSize),
// drive list and messages. Either edition's survey has this shape, and so do the tests' fakes.
template <class Survey>
concept ReportSurvey = requires(Survey& survey, std::uint32_t entry)
{
    {
        survey.grandTotal
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.grandFree
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.localTotal
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.localFree
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.remoteTotal
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.remoteFree
        } -> std::convertible_to<const ByteCount&>;
    {
        survey.unitOption
        } -> std::same_as<char&>;
    {
        survey.includeAllOption
        } -> std::convertible_to<char>;
    {
        survey.sameListOption
        } -> std::convertible_to<char>;
    {
        survey.scratch
        } -> std::convertible_to<char*>;
    {
        survey.messages.entry(entry)
        } -> std::same_as<char*>;
    requires ReportRecord<std::remove_pointer_t<decltype(survey.firstRecord)>>;
};

// Whether a drive stands in the report's first section: every list of a single-list report,
// the local drives' list otherwise; CD drives only with /A.
template <ReportRecord Record>
bool listedFirst(const Record& record, bool sameList, bool includeAll)
{
    return record.valid && (sameList || record.attachType == 'L') && (includeAll || !record.isCD);
}

// Whether a drive stands in the remote drives' list of a report with two lists.
template <ReportRecord Record>
bool listedRemote(const Record& record)
{
    return record.valid && record.attachType == 'R' && !record.isCD;
}

// Whether a report with these options lists the drive at all.
template <ReportRecord Record>
bool listedInReport(const Record& record, bool sameList, bool includeAll)
{
    return listedFirst(record, sameList, includeAll) || (!sameList && listedRemote(record));
}

namespace reportDetail {

// What the unit must hold: the grand total, or a larger figure of a listed drive that the
// totals leave out (a removable or CD drive).
template <ReportSurvey Survey>
ByteCount largestShownFigure(const Survey& survey, const ByteMath& math)
{
    const bool sameList = survey.sameListOption == 'S';
    const bool includeAll = survey.includeAllOption == 'A';
    ByteCount largest = survey.grandTotal;
    for (const auto* record = survey.firstRecord; record != nullptr; record = record->next) {
        if (!listedInReport(*record, sameList, includeAll)) {
            continue;
        }
        for (const ByteCount& figure : {record->totalBytes, record->freeBytes}) {
            if (math.compare(largest, figure) == compareBelow) {
                largest = figure;
            }
        }
    }
    return largest;
}

struct FieldPair {
    char capacity[fieldBufferSize];
    char free[fieldBufferSize];
};

template <ReportSurvey Survey>
void formatFields(Survey& survey, const ByteCount& capacity, const ByteCount& free, bool zeroFix, FieldPair& fields,
                  const ByteMath& math)
{
    formatCount(capacity, zeroFix, survey.unitOption, survey.messages.entry(reportEntry::capacityWork), fields.capacity,
                math);
    formatCount(free, zeroFix, survey.unitOption, survey.messages.entry(reportEntry::freeWork), fields.free, math);
}

template <ReportSurvey Survey, ReportRecord Record>
void addDriveLine(Survey& survey, const Record& record, FieldPair& fields, const ByteMath& math, ReportSink& sink)
{
    formatFields(survey, record.totalBytes, record.freeBytes, true, fields, math);
    composeDriveLine(survey.scratch, survey.messages.entry(reportEntry::driveLine), record.letter, fields.capacity,
                     fields.free, record.fsName, record.labelLine, survey.messages.entry(reportEntry::filler));
    const MarkRoom room = markRoom(fields.capacity, fields.free);
    sink.driveLine(survey.scratch, room.free && record.letter == record.maxFreeLetter,
                   room.total && record.letter == record.maxTotalLetter);
}

template <ReportSurvey Survey>
void addTotals(Survey& survey, std::uint32_t format, const ByteCount& total, const ByteCount& free, TotalsKind kind,
               FieldPair& fields, const ByteMath& math, ReportSink& sink)
{
    formatFields(survey, total, free, false, fields, math);
    composeTotalsLine(survey.scratch, survey.messages.entry(format), fields.capacity, fields.free);
    sink.totalsLine(survey.messages.entry(reportEntry::separator), survey.scratch, kind);
}

} // namespace reportDetail

// The whole report, in report order, for either edition.
template <ReportSurvey Survey>
void composeReport(Survey& survey, const ByteMath& math, ReportSink& sink)
{
    auto& messages = survey.messages;
    char* const line = survey.scratch;
    std::memset(line, 0, clearedScratchSize);

    chooseUnit(survey.unitOption, reportDetail::largestShownFigure(survey, math), math);
    composeUnitCaption(line, messages.entry(reportEntry::unitCaption),
                       messages.entry(unitNameEntry(survey.unitOption)));
    char* const ruler = messages.entry(reportEntry::capacityWork);
    buildRuler(ruler, messages.entry(reportEntry::separator), survey.unitOption);
    sink.head(line, messages.entry(reportEntry::captions), ruler);

    reportDetail::FieldPair fields;
    const bool sameList = survey.sameListOption == 'S';
    const bool includeAll = survey.includeAllOption == 'A';
    for (auto* record = survey.firstRecord; record != nullptr; record = record->next) {
        if (listedFirst(*record, sameList, includeAll)) {
            reportDetail::addDriveLine(survey, *record, fields, math, sink);
        }
    }
    if (!sameList) {
        reportDetail::addTotals(survey, reportEntry::localTotals, survey.localTotal, survey.localFree,
                                TotalsKind::local, fields, math, sink);
        for (auto* record = survey.firstRecord; record != nullptr; record = record->next) {
            if (listedRemote(*record)) {
                reportDetail::addDriveLine(survey, *record, fields, math, sink);
            }
        }
        reportDetail::addTotals(survey, reportEntry::remoteTotals, survey.remoteTotal, survey.remoteFree,
                                TotalsKind::remote, fields, math, sink);
    }

    reportDetail::formatFields(survey, survey.grandTotal, survey.grandFree, false, fields, math);
    composeTotalsLine(line, messages.entry(reportEntry::grandTotal), fields.capacity, fields.free);
    sink.grandTotalLine(messages.entry(reportEntry::separator), line);
}

} // namespace kestra
