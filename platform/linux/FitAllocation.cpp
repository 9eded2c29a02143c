#include "platform/linux/DriveModel.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>
#include <utility>
#include <vector>

namespace kestra::linuxos {

namespace {

constexpr std::uint64_t maxSectorBytes = 0xFFFF;
constexpr std::uint64_t cdSectorBytes = 2048;

// value / divisor, rounded up, without the sum that could pass 2^64 - 1.
std::uint64_t ceilingOf(std::uint64_t value, std::uint64_t divisor)
{
    return value / divisor + (value % divisor != 0 ? 1 : 0);
}

std::uint64_t gcdOf(std::uint64_t a, std::uint64_t b)
{
    while (b != 0) {
        a = std::exchange(b, a % b);
    }
    return a;
}

// The prime factors of value that a unit below 2^32 can hold, each as often as it may
// appear there. A rest beyond 2^32 may hide one more such factor; it is not looked for.
std::vector<std::uint64_t> unitFactors(std::uint64_t value, std::uint64_t maxUnit)
{
    std::vector<std::uint64_t> factors;
    for (std::uint64_t p = 2; p <= 0xFFFF && p * p <= value; p += p == 2 ? 1 : 2) {
        std::uint64_t held = 1;
        while (value % p == 0) {
            value /= p;
            if (held <= maxUnit / p) {
                held *= p;
                factors.push_back(p);
            }
        }
    }
    if (value > 1 && value <= maxUnit) {
        factors.push_back(static_cast<std::uint64_t>(value));
    }
    return factors;
}

// Every divisor of value up to maxUnit, in ascending order.
std::vector<std::uint64_t> unitDivisors(std::uint64_t value, std::uint64_t maxUnit)
{
    std::vector<std::uint64_t> divisors{1};
    const std::vector<std::uint64_t> factors = unitFactors(value, maxUnit);
    for (std::size_t i = 0; i < factors.size();) {
        const std::uint64_t p = factors[i];
        std::size_t times = 0;
        while (i < factors.size() && factors[i] == p) {
            ++times;
            ++i;
        }
        const std::size_t before = divisors.size();
        for (std::size_t k = 0; k < before; ++k) {
            std::uint64_t d = divisors[k];
            for (std::size_t t = 0; t < times && d <= maxUnit / p; ++t) {
                d *= p;
                divisors.push_back(d);
            }
        }
    }
    std::sort(divisors.begin(), divisors.end());
    return divisors;
}

// The bytes per sector that make unit with at most maxSectors sectors, or 0: the device's
// sector or a multiple of it where one fits, else the largest that divides the unit. 2048
// marks a CD drive, so only a drive with such sectors is given it.
std::uint64_t sectorFor(std::uint64_t unit, std::uint64_t sector, std::uint64_t maxSectors)
{
    auto fits = [&](std::uint64_t bytes) {
        return unit % bytes == 0 && unit / bytes <= maxSectors && (bytes != cdSectorBytes || sector == cdSectorBytes);
    };
    for (std::uint64_t bytes = sector; bytes <= maxSectorBytes; bytes += sector) {
        if (fits(bytes)) {
            return bytes;
        }
    }
    const std::uint64_t least = (unit + maxSectors - 1) / maxSectors;
    for (std::uint64_t bytes = std::min(unit, maxSectorBytes); bytes >= least && bytes > 0; --bytes) {
        if (fits(bytes)) {
            return bytes;
        }
    }
    return 0;
}

} // namespace

ErrorOr<AllocationBytes> allocationBytes(const HostAllocation& allocation)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    if (allocation.unitBytes != 0 && allocation.totalUnits > largest / allocation.unitBytes) {
        return Error{"statvfs", EOVERFLOW};
    }
    return AllocationBytes{allocation.unitBytes * allocation.totalUnits,
                           allocation.unitBytes * std::min(allocation.availableUnits, allocation.totalUnits)};
}

ErrorOr<CheckedAllocation> checkedAllocation(DriveModel& model, unsigned index)
{
    auto figures = model.allocation(index);
    if (figures.isError()) {
        return figures.error();
    }
    auto bytes = allocationBytes(figures.value());
    if (bytes.isError()) {
        return bytes.error();
    }
    return CheckedAllocation{figures.value(), bytes.value()};
}

FittedAllocation fitAllocation(const HostAllocation& allocation, std::uint64_t maxCount, std::uint64_t maxSectors)
{
    // A larger sector is still a whole number of the largest that the field holds.
    const std::uint64_t sector = std::has_single_bit(allocation.sectorSize)
        ? std::min<std::uint64_t>(allocation.sectorSize, std::bit_floor(maxSectorBytes))
        : 512;
    maxCount = std::min<std::uint64_t>(maxCount, std::numeric_limits<std::uint32_t>::max());
    maxSectors = std::clamp<std::uint64_t>(maxSectors, 1, std::numeric_limits<std::uint32_t>::max());
    // The totals multiply the two in 32 bits.
    const std::uint64_t maxUnit = std::min<std::uint64_t>(std::numeric_limits<std::uint32_t>::max(),
                                                          maxSectors * maxSectorBytes);
    if (allocation.unitBytes == 0 || maxCount == 0) {
        return {};
    }
    // More available than there is would read as more than full.
    // A drive of more bytes than 64 bits hold is not ready: nothing to fit.
    const auto exact = allocationBytes(allocation);
    if (exact.isError()) {
        return {};
    }
    const std::uint64_t total = exact.value().total;
    const std::uint64_t available = exact.value().available;
    const std::uint64_t least = std::max<std::uint64_t>(1, ceilingOf(total, maxCount));

    std::uint64_t unit = 0;
    std::uint64_t bytesPerSector = 0;
    auto take = [&](std::uint64_t candidate) {
        if (candidate < least || candidate > maxUnit) {
            return false;
        }
        const std::uint64_t bytes = sectorFor(candidate, sector, maxSectors);
        if (bytes == 0) {
            return false;
        }
        unit = candidate;
        bytesPerSector = bytes;
        return true;
    };
    // Exact: a unit that divides both figures, the file system's own where it fits, else
    // the smallest, one of whole device sectors first.
    auto takeDivisorOf = [&](std::uint64_t figures) {
        const std::vector<std::uint64_t> divisors = unitDivisors(figures, maxUnit);
        auto first = std::lower_bound(divisors.begin(), divisors.end(), least);
        auto bySector = std::find_if(first, divisors.end(),
                                     [&](std::uint64_t d) { return d % sector == 0 && take(d); });
        return bySector != divisors.end() || std::find_if(first, divisors.end(), take) != divisors.end();
    };
    // Where none divides both, the capacity at least stays exact, and the free space loses
    // less than one unit.
    if (!take(allocation.unitBytes) && !takeDivisorOf(gcdOf(total, available))) {
        static_cast<void>(takeDivisorOf(total));
    }
    // None: the smallest unit of whole sectors that holds the figures, which then lose
    // less than one unit; where none holds them, the largest, and the counts stop at the
    // fields' end.
    if (unit == 0) {
        const std::uint64_t sectorsNeeded = std::min(ceilingOf(least, sector), maxUnit);
        std::uint64_t perSector = (sectorsNeeded + maxSectors - 1) / maxSectors;
        if (sector * perSector == cdSectorBytes && sector != cdSectorBytes) {
            ++perSector;
        }
        bytesPerSector = sector * perSector;
        unit = bytesPerSector * ((sectorsNeeded + perSector - 1) / perSector);
        if (bytesPerSector > maxSectorBytes || unit > maxUnit) {
            bytesPerSector = sector * std::bit_floor(maxSectorBytes / sector);
            unit = bytesPerSector * std::min(maxSectors, maxUnit / bytesPerSector);
        }
    }

    FittedAllocation fitted;
    fitted.sectorsPerUnit = static_cast<std::uint32_t>(unit / bytesPerSector);
    fitted.bytesPerSector = static_cast<std::uint32_t>(bytesPerSector);
    fitted.unitsAvailable = static_cast<std::uint32_t>(std::min(available / unit, maxCount));
    fitted.unitsTotal = static_cast<std::uint32_t>(std::min(total / unit, maxCount));
    return fitted;
}

} // namespace kestra::linuxos
