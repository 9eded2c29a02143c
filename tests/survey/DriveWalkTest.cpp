/*
 * Looks up drive names in a table of cases: a letter of either case counts from A as 0, and text
 * after the colon does not matter.
 */
#include "survey/DriveWalk.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kestra {
namespace {

struct NameCase {
    std::string_view name;
    std::uint32_t index;
};

constexpr std::uint32_t noDrive = lastDriveIndex + 1;

// The characters around the letter ranges in ASCII are refused.
constexpr NameCase nameCases[] = {
    {"C:", 2},     {"c:", 2},       {"Z:", 25},      {"z:\\", 25},    {"C:\\*.*", 2},  {"A:", 0},       {"C", noDrive},
    {"", noDrive}, {":C", noDrive}, {"[:", noDrive}, {"@:", noDrive}, {"{:", noDrive}, {"`:", noDrive}, {"1:", noDrive},
};

TEST(DriveWalk, IndexOfADriveName)
{
    for (const NameCase& each : nameCases) {
        EXPECT_EQ(driveIndexOfName(each.name), each.index) << each.name;
    }
}

} // namespace
} // namespace kestra
