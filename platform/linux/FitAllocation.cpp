#include "platform/linux/DriveModel.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace kestra::host {

FittedAllocation fitAllocation(const HostAllocation& allocation, std::uint64_t maxCount)
{
    const std::uint64_t sector = std::has_single_bit(allocation.sectorSize) ? allocation.sectorSize : 512;
    maxCount = std::min<std::uint64_t>(maxCount, std::numeric_limits<std::uint32_t>::max());
    std::uint64_t unit = allocation.unitBytes;
    std::uint64_t total = allocation.totalUnits;
    std::uint64_t available = allocation.availableUnits;
    if (unit == 0 || maxCount == 0)
        return {};

    auto grow = [&] {
        unit *= 2;
        total /= 2;
        available /= 2;
    };
    // A unit is a whole number of sectors; the sector size is a power of two, so doubling
    // gets there within a few steps.
    while (unit % sector != 0)
        grow();
    // An oversized unit halves while the counts still fit: that keeps the figures exact.
    while (unit / sector > maxCount && unit % (2 * sector) == 0 && total <= maxCount / 2
           && available <= maxCount / 2) {
        unit /= 2;
        total *= 2;
        available *= 2;
    }
    while ((total > maxCount || available > maxCount) && unit / sector <= maxCount / 2)
        grow();

    FittedAllocation fitted;
    fitted.sectorsPerUnit = static_cast<std::uint32_t>(std::min(unit / sector, maxCount));
    fitted.bytesPerSector = static_cast<std::uint32_t>(sector);
    fitted.unitsAvailable = static_cast<std::uint32_t>(std::min(available, maxCount));
    fitted.unitsTotal = static_cast<std::uint32_t>(std::min(total, maxCount));
    return fitted;
}

} // namespace kestra::host
