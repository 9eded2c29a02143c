/*
 * Checks gaugeValue against a table of sizes, including an empty total and totals beyond 32 bits.
 */
#include "ui/Gauge.h"

#include <gtest/gtest.h>

namespace kestra {
namespace {

struct GaugeCase {
    const char* name;
    ByteCount total;
    ByteCount free;
    pm::USHORT value;
};

// A ByteCount here is a high and a low 32-bit half, so {4, 0} is 16 GB. With 1 of 3 bytes free,
// 66.67 percent becomes 66.
const GaugeCase gaugeCases[] = {
    {"a quarter free", {0, 1000}, {0, 250}, 75},
    {"a third free, truncated not rounded", {0, 3}, {0, 1}, 66},
    {"all free", {0, 4096}, {0, 4096}, 0},
    {"nothing free", {0, 4096}, {0, 0}, 100},
    {"nothing counted", {0, 0}, {0, 0}, 0},
    {"beyond 4 GB", {4, 0}, {1, 0}, 75},
    {"a terabyte with a few bytes free", {256, 0}, {0, 100}, 99},
};

TEST(Gauge, ValueIsTheTruncatedPercentageInUse)
{
    ByteMath math;
    for (const GaugeCase& gauge : gaugeCases) {
        EXPECT_EQ(gaugeValue(math, gauge.total, gauge.free), gauge.value) << gauge.name;
    }
}

} // namespace
} // namespace kestra
