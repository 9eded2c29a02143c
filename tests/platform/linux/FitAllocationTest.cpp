#include "platform/linux/DriveModel.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra::host {
namespace {

struct FitCase {
    const char* name;
    HostAllocation allocation;
    std::uint64_t maxCount;
    FittedAllocation expected;
};

class FitAllocationTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitAllocationTest, FitsTheFields)
{
    const FittedAllocation fitted = fitAllocation(GetParam().allocation, GetParam().maxCount);
    const FittedAllocation& expected = GetParam().expected;
    EXPECT_EQ(fitted.sectorsPerUnit, expected.sectorsPerUnit);
    EXPECT_EQ(fitted.bytesPerSector, expected.bytesPerSector);
    EXPECT_EQ(fitted.unitsAvailable, expected.unitsAvailable);
    EXPECT_EQ(fitted.unitsTotal, expected.unitsTotal);
}

constexpr std::uint64_t wide = 0xFFFFFFFF;
constexpr std::uint64_t narrow = 0xFFFF;

INSTANTIATE_TEST_SUITE_P(Figures, FitAllocationTest,
    ::testing::Values(
        FitCase{"ExactWithinWideFields", {4096, 1000000, 500000, 512}, wide, {8, 512, 500000, 1000000}},
        FitCase{"CdSectorsOfTwoKilobytes", {2048, 300000, 0, 2048}, wide, {1, 2048, 0, 300000}},
        FitCase{"FourKilobyteSectors", {4096, 1000, 10, 4096}, wide, {1, 4096, 10, 1000}},
        FitCase{"ExactWithinNarrowFields", {4096, 65535, 65535, 512}, narrow, {8, 512, 65535, 65535}},
        FitCase{"WideFieldsGrowTheUnit", {4096, 1ULL << 33, (1ULL << 32) + 5, 512}, wide,
            {32, 512, (1U << 30) + 1, 1U << 31}},
        FitCase{"NarrowFieldsGrowTheUnitAndRoundDown", {4096, 25000000, 12345678, 512}, narrow,
            {4096, 512, 24112, 48828}},
        FitCase{"NarrowFieldsClampWhenTheUnitCannotGrow", {4096, 1ULL << 40, 1ULL << 39, 512}, narrow,
            {32768, 512, 65535, 65535}},
        FitCase{"ByteUnitsBecomeSectors", {1, 1000000, 999, 512}, wide, {1, 512, 1, 1953}},
        FitCase{"OversizedUnitShrinksExactly", {64 << 20, 100, 50, 512}, narrow, {32768, 512, 200, 400}},
        FitCase{"UnknownSectorSizeIs512", {4096, 10, 5, 0}, wide, {8, 512, 5, 10}},
        FitCase{"NoUnitGivesNothing", {0, 10, 5, 512}, wide, {0, 0, 0, 0}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace kestra::host
