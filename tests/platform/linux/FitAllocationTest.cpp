/*
 * Checks two steps: allocationBytes multiplies the host's figures out to bytes, and fitAllocation
 * squeezes them into fields of limited width. One table pins exact fitted results for chosen
 * drives, another pins byte counts up to the edge of 64 bits. A sweep over units and counts then
 * holds fitAllocation to its general rule, with allocationBytes as the exact yardstick, so a wrong
 * byte count would mislead the sweep as well. The tests share no state and can run in any order.
 */
#include "platform/linux/DriveModel.h"
#include "tests/support/ErrorCode.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace kestra::linuxos {
namespace {

// The two aggregates list their counts in opposite order: the host's figures give total before
// available, the fitted ones available before total. {4096, 1000000, 500000, 512} therefore
// expects {8, 512, 500000, 1000000}.
struct FitCase {
    // Becomes part of the generated test name, so it must be unique in the table and made of
    // letters and digits, without spaces.
    const char* name;
    HostAllocation allocation;
    std::uint64_t maxCount;
    FittedAllocation expected;
};

// The largest values of a 32-bit and a 16-bit unsigned field. The tests also compare against these
// constants to choose which further limits or checks apply.
constexpr std::uint64_t wide = 0xFFFFFFFF;
constexpr std::uint64_t narrow = 0xFFFF;

class FitAllocationTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitAllocationTest, FitsTheFields)
{
    // A case names its count limit and the sector limit follows from it. Narrow fields stop at
    // 0x8000 sectors per unit, a power of two, rather than at 0xFFFF.
    const std::uint64_t maxSectors = GetParam().maxCount == narrow ? 0x8000 : wide;
    const FittedAllocation fitted = fitAllocation(GetParam().allocation, GetParam().maxCount, maxSectors);
    const FittedAllocation& expected = GetParam().expected;
    EXPECT_EQ(fitted.sectorsPerUnit, expected.sectorsPerUnit);
    EXPECT_EQ(fitted.bytesPerSector, expected.bytesPerSector);
    EXPECT_EQ(fitted.unitsAvailable, expected.unitsAvailable);
    EXPECT_EQ(fitted.unitsTotal, expected.unitsTotal);
}

// The result is the expected error code, 0 for success. Total and available are bytes, and are
// compared only on success.
struct BytesCase {
    HostAllocation allocation;
    int result;
    std::uint64_t total;
    std::uint64_t available;
};

// The byte counts are the kernel's figures multiplied out, free space no more than the
// capacity, up to 2^64 - 1 bytes; a drive beyond it is not ready.
TEST(AllocationBytes, ExactUpToTheLargestCount)
{
    // Twice this is 2^64, one more than 64 bits hold, so a unit of 2 bytes overflows by the
    // smallest possible step.
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t largest = ~std::uint64_t{0};
    // 2^64 - 1 is divisible by 3, so 3 x (largest / 3) reaches the limit exactly and must still
    // succeed, with the oversized free count cut to the capacity. In plain 64-bit arithmetic 65536
    // x 2^63 would wrap to 0 and look like an empty drive; EOVERFLOW is expected instead. A unit
    // of 0 bytes is no error: both counts are 0.
    const BytesCase cases[] = {
        {{4096, 25600, 12000, 512}, 0, 104857600, 49152000},
        {{0, 25600, 12000, 512}, 0, 0, 0},
        {{1, half, half / 2, 512}, 0, half, half / 2},
        {{1, largest, largest, 512}, 0, largest, largest},
        {{3, largest / 3, largest, 512}, 0, largest, largest},
        {{2, half, 0, 512}, EOVERFLOW, 0, 0},
        {{65536, half, 1, 512}, EOVERFLOW, 0, 0},
        {{largest, 2, 1, 512}, EOVERFLOW, 0, 0},
        {{4096, 1000, 1001, 512}, 0, 4096000, 4096000},
    };
    for (const BytesCase& c : cases) {
        const auto bytes = allocationBytes(c.allocation);
        EXPECT_EQ(testing::errorCode(bytes), c.result) << c.allocation.unitBytes << " x " << c.allocation.totalUnits;
        // A case that fails when it should succeed has no value to read; the error code comparison
        // above has already reported it.
        if (c.result == 0 && !bytes.isError()) {
            EXPECT_EQ(bytes.value().total, c.total) << c.allocation.unitBytes << " x " << c.allocation.totalUnits;
            EXPECT_EQ(bytes.value().available, c.available)
                << c.allocation.unitBytes << " x " << c.allocation.totalUnits;
        }
    }
}

// Whatever the figures, the fitted ones never claim more than there is, lose less than one
// of their units where the fields hold the drive, and are exact where a unit divides both.
TEST(FitAllocationRule, ExactOrLessThanOneUnitShort)
{
    struct Fields {
        std::uint64_t maxCount;
        std::uint64_t maxSectors;
        // The limits are powers of two that a power-of-two unit can reach. Narrow: below 2^46
        // bytes, units of 2^30 bytes number at most 65535. Wide: below 2^63 bytes, units of 2^31
        // bytes number at most 2^32 - 1.
        std::uint64_t holds; // a drive below this fits the fields
    };
    const Fields limits[] = {{wide, wide, std::uint64_t{1} << 63}, {narrow, 0x8000, std::uint64_t{1} << 46}};
    // Includes units that are no multiple of 512 (1, 3, 1000), one just above a 16-bit field
    // (65537) and one just above a 32-bit field (2^32).
    const std::uint64_t units[] = {1, 3, 512, 1000, 1024, 4096, 65536, 65537, 1ULL << 20, 3 << 20, 1ULL << 32};
    const std::uint64_t counts[] = {0, 1, 7, 12345, 1000001, 65536, 1ULL << 31, (1ULL << 32) + 1, 999999999937ULL};
    for (const Fields& fields : limits) {
        for (std::uint64_t unit : units) {
            for (std::uint64_t total : counts) {
                // Free space stays within the capacity here; the tables cover a host that reports
                // more free than total.
                for (std::uint64_t available : {std::uint64_t{0}, total / 3, total}) {
                    SCOPED_TRACE(std::to_string(fields.maxCount) + ": " + std::to_string(unit) + " "
                                 + std::to_string(total) + " " + std::to_string(available));
                    // A drive of more bytes than 64 bits hold is not ready, and never fitted.
                    const auto exact = allocationBytes({unit, total, available, 512});
                    // For example 2^32 x 999999999937 needs about 72 bits, so there is no exact
                    // count to compare with.
                    if (exact.isError()) {
                        continue;
                    }
                    const FittedAllocation fitted = fitAllocation({unit, total, available, 512}, fields.maxCount,
                                                                  fields.maxSectors);
                    // Widened before multiplying, so a product too large for 32 bits is caught by
                    // the check below instead of wrapping to a small number.
                    const std::uint64_t bytesPerUnit = std::uint64_t{fitted.sectorsPerUnit} * fitted.bytesPerSector;
                    ASSERT_LE(fitted.bytesPerSector, 0xFFFFu);
                    ASSERT_LE(fitted.sectorsPerUnit, fields.maxSectors);
                    ASSERT_LE(bytesPerUnit, wide);
                    // A unit of 0 bytes would turn both shown sizes into 0 and make the loss
                    // checks meaningless.
                    ASSERT_NE(bytesPerUnit, 0u);
                    const std::uint64_t totalBytes = exact.value().total;
                    const std::uint64_t availableBytes = exact.value().available;
                    const std::uint64_t shownTotal = std::uint64_t{fitted.unitsTotal} * bytesPerUnit;
                    const std::uint64_t shownAvailable = std::uint64_t{fitted.unitsAvailable} * bytesPerUnit;
                    EXPECT_LE(shownTotal, totalBytes);
                    EXPECT_LE(shownAvailable, availableBytes);
                    // Above the limit the counts are clamped and the loss can be far larger than a
                    // unit: 2^52 bytes in narrow fields show as 65535 units of 2^30 bytes, about
                    // 2^46.
                    if (totalBytes < fields.holds) {
                        EXPECT_LT(totalBytes - shownTotal, bytesPerUnit);
                        EXPECT_LT(availableBytes - shownAvailable, bytesPerUnit);
                    }
                    // The host's unit and count both fit 32 bits, so the unit need not grow and
                    // nothing may be rounded away.
                    if (fields.maxCount == wide && unit < (1ULL << 32) && total < (1ULL << 32)) {
                        EXPECT_EQ(shownTotal, totalBytes);
                        EXPECT_EQ(shownAvailable, availableBytes);
                    }
                }
            }
        }
    }
}

// Growth, traced: 2^33 units of 4096 bytes exceed a 32-bit count, and doubling the unit leaves
// 2^32, still one too many, so four are joined: 32 x 512 bytes, 2^31 units. With 2^33 + 1 units
// three are joined, since 3 divides that count: 24 x 512 bytes, 2863311531 units. In narrow fields
// 25000000 x 4096 bytes become 64000 units of 3125 x 512 bytes, and the free 31604.9 units round
// down to 31604.
INSTANTIATE_TEST_SUITE_P(
    Figures, FitAllocationTest,
    ::testing::Values(
        FitCase{"ExactWithinWideFields", {4096, 1000000, 500000, 512}, wide, {8, 512, 500000, 1000000}},
        FitCase{"CdSectorsOfTwoKilobytes", {2048, 300000, 0, 2048}, wide, {1, 2048, 0, 300000}},
        FitCase{"FourKilobyteSectors", {4096, 1000, 10, 4096}, wide, {1, 4096, 10, 1000}},
        FitCase{"ExactWithinNarrowFields", {4096, 65535, 65535, 512}, narrow, {8, 512, 65535, 65535}},
        FitCase{
            "WideFieldsGrowTheUnitExactly", {4096, 1ULL << 33, 1ULL << 32, 512}, wide, {32, 512, 1U << 30, 1U << 31}},
        FitCase{"WideFieldsKeepTheCapacityExactWhereNoUnitDividesBoth",
                {4096, 1ULL << 33, (1ULL << 32) + 5, 512},
                wide,
                {32, 512, (1U << 30) + 1, 1U << 31}},
        FitCase{"WideFieldsKeepTheCapacityExactInUnitsOfAnOddFactor",
                {4096, (1ULL << 33) + 1, 3, 512},
                wide,
                {24, 512, 1, 2863311531}},
        FitCase{
            "WideFieldsLoseLessThanAUnitWhereNoUnitDivides", {1, 4294967311, 1000, 512}, wide, {1, 512, 1, 8388608}},
        FitCase{
            "NarrowFieldsGrowTheUnitAndRoundDown", {4096, 25000000, 12345678, 512}, narrow, {3125, 512, 31604, 64000}},
        FitCase{"NarrowFieldsClampWhenTheUnitCannotGrow",
                {4096, 1ULL << 40, 1ULL << 39, 512},
                narrow,
                {32768, 32768, 65535, 65535}},
        FitCase{"ByteUnitsStayBytes", {1, 1000000, 999, 512}, wide, {1, 1, 999, 1000000}},
        FitCase{"KilobyteOfAThousandBytes", {1000, 12345, 12, 512}, wide, {1, 1000, 12, 12345}},
        FitCase{"UnitsOfThreeBytes", {3, 1000001, 999, 512}, wide, {1, 3, 999, 1000001}},
        FitCase{"ThousandBytesInNarrowFieldsStayExact", {1000, 200000, 100000, 512}, narrow, {1, 3125, 32000, 64000}},
        FitCase{"PrimeUnitAboveSectorFieldBecomesSectorsOfOneByte", {65537, 10, 3, 512}, wide, {65537, 1, 3, 10}},
        FitCase{"OversizedUnitStaysWithoutTheSectorsOfACd", {64 << 20, 100, 50, 512}, narrow, {16384, 4096, 50, 100}},
        FitCase{"UnitBeyondTheFieldsShrinksExactly", {1ULL << 33, 2, 1, 512}, wide, {1, 512, 1U << 24, 1U << 25}},
        FitCase{"MoreAvailableThanTotalIsAllFree", {4096, 1000, 5000, 512}, wide, {8, 512, 1000, 1000}},
        FitCase{"UnknownSectorSizeIs512", {4096, 10, 5, 0}, wide, {8, 512, 5, 10}},
        FitCase{"NoUnitGivesNothing", {0, 10, 5, 512}, wide, {0, 0, 0, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace kestra::linuxos
