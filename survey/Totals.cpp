/*
 * Turns the probed figures of a survey's records into byte counts, sums and marker letters. The
 * first pass over the record list fills each valid record's counts, adds the counted drives to the
 * local or remote sums and tracks the largest local figures. The grand totals are built from those
 * sums, and a second pass hands the letters to the records.
 */
#include "survey/Totals.h"

namespace kestra {
namespace {

bool isZero(const ByteCount& value)
{
    return value.high == 0 && value.low == 0;
}

// The drive's capacity and free space: the file system's own counts where the probe has
// them, else the product of the allocation figures. Free space never exceeds the capacity.
void countBytes(const ByteMath& math, DriveRecord& record)
{
    if (record.exactKnown != 0) {
        math.copy(record.exactTotal, record.totalBytes);
        math.copy(record.exactFree, record.freeBytes);
    } else {
        // Units are scaled by their size in bytes: 8 sectors of 512 bytes give 4096, so 1000 units
        // make 4096000 bytes.
        const std::uint32_t bytesPerUnit = record.bytesPerSector * record.sectorsPerUnit;
        math.multiply(record.unitsTotal, bytesPerUnit, record.totalBytes);
        math.multiply(record.unitsAvailable, bytesPerUnit, record.freeBytes);
    }
    if (math.compare(record.freeBytes, record.totalBytes) == compareAbove) {
        math.copy(record.totalBytes, record.freeBytes);
    }
}

} // namespace

bool isCounted(const DriveRecord& record)
{
    // Reads totalBytes, so the answer holds only once countBytes has filled the record.
    return record.valid != 0 && !isZero(record.totalBytes) && record.removable == 0 && record.isCD == 0;
}

void computeTotals(const ByteMath& math, DriveSurvey& survey)
{
    ByteCount largestTotal;
    ByteCount largestFree;
    char largestTotalLetter = 0;
    char largestFreeLetter = 0;

    // The sums are added to in place, so a repeated pass must start from zero or it would include
    // the previous survey.
    survey.grandTotal = ByteCount{};
    survey.grandFree = ByteCount{};
    survey.localTotal = ByteCount{};
    survey.localFree = ByteCount{};
    survey.remoteTotal = ByteCount{};
    survey.remoteFree = ByteCount{};
    std::uint32_t capped = 0;

    for (DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        if (record->valid == 0) {
            continue;
        }
        countBytes(math, *record);
        if (!isCounted(*record)) {
            continue;
        }
        if (record->attachType == 'L') {
            capped |= math.add(record->totalBytes, survey.localTotal);
            capped |= math.add(record->freeBytes, survey.localFree);
            // Strict: among equal drives the first letter keeps the mark.
            if (math.compare(largestTotal, record->totalBytes) == compareBelow) {
                math.copy(record->totalBytes, largestTotal);
                largestTotalLetter = record->letter;
            }
            if (math.compare(largestFree, record->freeBytes) == compareBelow) {
                math.copy(record->freeBytes, largestFree);
                largestFreeLetter = record->letter;
            }
        } else {
            capped |= math.add(record->totalBytes, survey.remoteTotal);
            capped |= math.add(record->freeBytes, survey.remoteFree);
        }
    }

    capped |= math.add(survey.localTotal, survey.grandTotal);
    capped |= math.add(survey.remoteTotal, survey.grandTotal);
    capped |= math.add(survey.localFree, survey.grandFree);
    capped |= math.add(survey.remoteFree, survey.grandFree);
    survey.totalsCapped = capped == 0 ? 0 : 1;

    survey.remoteCount = 0;
    // The letters are final only after the whole first pass. They go into every record, invalid
    // ones included, so no letter of an earlier survey stays behind.
    for (DriveRecord* record = survey.firstRecord; record != nullptr; record = record->next) {
        record->maxFreeLetter = largestFreeLetter;
        record->maxTotalLetter = largestTotalLetter;
        if (record->valid != 0 && record->unitsTotal != 0 && record->attachType == 'R' && record->isCD == 0) {
            ++survey.remoteCount;
        }
    }
    // With a remote drive present the option keeps the value it had.
    if (survey.remoteCount == 0) {
        survey.sameListOption = 'S';
    }
}

} // namespace kestra
