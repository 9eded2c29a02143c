#include "platform/linux/DriveModel.h"
#include "platform/linux/TextClean.h"
#include "platform/linux/mounts/DriveLetters.h"
#include "platform/linux/mounts/MountTable.h"
#include "platform/linux/query/BoundedProbe.h"
#include "platform/linux/query/BoundedQuery.h"
#include "platform/linux/query/MountQuery.h"
#include "platform/linux/query/WaitingQueries.h"
#include "platform/linux/sys/System.h"
#include "platform/linux/volumes/BlockDevices.h"
#include "platform/linux/volumes/DiskAttributes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// A letter the last refresh gave no drive: named for the table that holds none.
constexpr Error noDrive{"mountinfo", ENODEV};

// The block device behind a mount: the table's device number when it names one, else
// the source when that is a device node (btrfs shows an anonymous number). Only paths
// under /dev are looked at: any other source may be a remote name.
dev_t blockDeviceOf(const LetteredMount& mount)
{
    if (mount.attach != Attach::local) {
        return 0;
    }
    if (major(mount.devno) != 0) {
        return mount.devno;
    }
    if (!mount.source.starts_with("/dev/")) {
        return 0;
    }
    auto status = sys::stat(mount.source.c_str());
    if (status.isError() || !S_ISBLK(status.value().st_mode)) {
        return 0;
    }
    return status.value().st_rdev;
}

class LinuxDriveModel final : public DriveModel {
public:
    LinuxDriveModel(std::string mountInfoPath, TableSource source)
        : mountInfoPath_(std::move(mountInfoPath))
        , source_(source)
    {
    }

    void refresh() override;
    std::string tableFailed() const override { return tableFailure_; }
    const HostDrive* drive(unsigned index) const override;
    ErrorOr<HostVolume> volume(unsigned index) override;
    ErrorOr<bool> removable(unsigned index) override;
    ErrorOr<HostAllocation> allocation(unsigned index) override;

private:
    struct Drive {
        LetteredMount mount;
        MountIdentity identity;
        HostDrive shown;
        dev_t device = 0;
        // A local block device answers at once and is asked in this process; every
        // other drive is asked by a child, within the bound.
        bool direct = false;
        // Another run's query of this mount was being asked when the survey began: this
        // drive's waits for it to end, within the survey's deadline.
        bool awaitingClaim = false;
        std::optional<BoundedQuery> query;
        std::optional<ErrorOr<MountAnswers>> answers;
        std::optional<ErrorOr<DiskFacts>> diskFacts;
        std::optional<ErrorOr<HostVolume>> volume;
    };

    Drive* find(unsigned index);
    void startQuery(Drive& drive, Claim claim);
    void awaitClaim(const Drive& wanted);
    const ErrorOr<MountAnswers>& answersOf(Drive& drive);
    const ErrorOr<DiskFacts>& diskFactsOf(Drive& drive);
    ErrorOr<HostVolume> findVolume(Drive& drive);
    VolumeFacts probeDevice(const Drive& drive);

    std::string mountInfoPath_;
    TableSource source_;
    std::string tableFailure_;
    // Declared before the drives: their unfinished queries hand their children to it.
    ChildReaper reaper_;
    DriveLetters letters_;
    // Made only for the letters in use: a drive's answers take hundreds of bytes.
    std::array<std::unique_ptr<Drive>, driveCount> drives_;
    WaitingQueries waiting_;
    // The one deadline of every query of a survey, so that it waits about one bound in all.
    std::chrono::steady_clock::time_point deadline_;
};

// The mount that holds this process's root; none where even statx of "/" fails.
std::optional<RootMount> findRootMount()
{
    auto status = sys::statx(AT_FDCWD, "/", AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_MNT_ID);
    if (status.isError()) {
        auto old = sys::stat("/");
        if (old.isError()) {
            return std::nullopt;
        }
        return RootMount{0, old.value().st_dev};
    }
    const bool knowsId = (status.value().stx_mask & STATX_MNT_ID) != 0;
    return RootMount{knowsId ? static_cast<int>(status.value().stx_mnt_id) : 0,
                     makedev(status.value().stx_dev_major, status.value().stx_dev_minor)};
}

void LinuxDriveModel::refresh()
{
    reaper_.reapEnded();
    for (auto& drive : drives_) {
        drive.reset();
    }
    {
        LetterTable table;
        auto read = readMountInfo(
            mountInfoPath_.c_str(), [&](const MountRecord& record) { table.add(record); }, source_);
        // Without a table no drive answers, but the letters stay theirs for the next survey.
        if (read.isError()) {
            tableFailure_ = "cannot read the mount table " + mountInfoPath_ + ": " + std::strerror(read.error().code);
            return;
        }
        tableFailure_.clear();
        letters_ = assignLetters(table, letters_, findRootMount());
        // The table is freed before any query starts: where its child is forked, freed after,
        // each of the table's pages would be copied for this process first.
    }

    deadline_ = std::chrono::steady_clock::now() + queryBound;
    for (std::size_t slot = 0; slot < driveCount; ++slot) {
        if (!letters_[slot]) {
            continue;
        }
        Drive& drive = *(drives_[slot] = std::make_unique<Drive>());
        drive.mount = *letters_[slot];
        drive.identity = MountIdentity{drive.mount.target.c_str(), drive.mount.mountId, drive.mount.devno,
                                       drive.mount.attach == Attach::remote};
        drive.shown = hostDriveOf(drive.mount);
        drive.device = blockDeviceOf(drive.mount);
        drive.direct = drive.device != 0 && !drive.mount.fsType.starts_with("fuse");
        if (drive.direct) {
            continue;
        }
        // An earlier query of this mount, of this run or another, is still being asked: this
        // one waits for it when its answer is wanted. One stuck past the bound: the drive is
        // not ready ("still waiting"), and no second query waits with it.
        Claim claim;
        const auto found = waiting_.claim(drive.mount.mountId, drive.mount.devno, {}, claim);
        if (found == WaitingQueries::Found::stuck) {
            drive.answers = Error{"flock", EALREADY};
        } else if (found == WaitingQueries::Found::asked) {
            drive.awaitingClaim = true;
        } else {
            // Every slow drive starts now.
            startQuery(drive, std::move(claim));
        }
    }
}

void LinuxDriveModel::startQuery(Drive& drive, Claim claim)
{
    auto started = BoundedQuery::start(drive.identity, deadline_, reaper_, std::move(claim));
    if (started.isError()) {
        drive.answers = started.error();
    } else {
        drive.query.emplace(std::move(started.value()));
    }
}

const HostDrive* LinuxDriveModel::drive(unsigned index) const
{
    if (index < firstDriveIndex || index >= firstDriveIndex + driveCount) {
        return nullptr;
    }
    const auto& found = drives_[index - firstDriveIndex];
    return found ? &found->shown : nullptr;
}

LinuxDriveModel::Drive* LinuxDriveModel::find(unsigned index)
{
    if (index < firstDriveIndex || index >= firstDriveIndex + driveCount) {
        return nullptr;
    }
    auto& found = drives_[index - firstDriveIndex];
    return found.get();
}

// Looks again at the claims of every drive that awaits one, in turn, until wanted's is taken or
// the deadline has come: a claim let go of while another drive is waited for is taken then, and
// its query runs meanwhile.
void LinuxDriveModel::awaitClaim(const Drive& wanted)
{
    while (wanted.awaitingClaim) {
        for (auto& slot : drives_) {
            if (!slot || !slot->awaitingClaim) {
                continue;
            }
            Drive& drive = *slot;
            const auto look = std::min(deadline_, std::chrono::steady_clock::now() + WaitingQueries::retryEvery);
            Claim claim;
            const auto found = waiting_.claim(drive.mount.mountId, drive.mount.devno, look, claim);
            const auto now = std::chrono::steady_clock::now();
            if (found == WaitingQueries::Found::asked && now < deadline_) {
                continue;
            }
            drive.awaitingClaim = false;
            // Found stuck early in the wait: the earlier query had waited past the bound when this
            // survey began, on a dead server. Later, or still asked at the deadline: this survey
            // waited for it about its bound, and timed out.
            const bool stuckFromTheStart = now < deadline_ - queryBound / 2;
            if (found == WaitingQueries::Found::stuck && stuckFromTheStart) {
                drive.answers = Error{"flock", EALREADY};
            } else if (found == WaitingQueries::Found::stuck || found == WaitingQueries::Found::asked) {
                drive.answers = Error{"flock", ETIMEDOUT};
            } else {
                startQuery(drive, std::move(claim));
            }
        }
    }
}

const ErrorOr<MountAnswers>& LinuxDriveModel::answersOf(Drive& drive)
{
    if (drive.answers) {
        return *drive.answers;
    }
    if (drive.awaitingClaim) {
        awaitClaim(drive);
        if (drive.answers) {
            return *drive.answers;
        }
    }
    if (drive.direct) {
        drive.answers = queryMountPoint(drive.identity);
    } else {
        drive.answers = drive.query->finish();
        drive.query.reset();
    }
    // A mount gone or replaced since the table was read: its figures would be another's.
    if (!drive.answers->isError() && drive.answers->value().reachError != 0) {
        drive.answers = Error{"statx", drive.answers->value().reachError};
    }
    return *drive.answers;
}

const ErrorOr<DiskFacts>& LinuxDriveModel::diskFactsOf(Drive& drive)
{
    // Drives on one device (subvolumes of one btrfs) share its disk: it is read once.
    for (const auto& other : drives_) {
        if (!drive.diskFacts && other && other->device == drive.device && other->diskFacts) {
            drive.diskFacts = other->diskFacts;
        }
    }
    if (!drive.diskFacts) {
        drive.diskFacts = readDiskFacts(drive.device);
    }
    return *drive.diskFacts;
}

ErrorOr<HostVolume> LinuxDriveModel::volume(unsigned index)
{
    Drive* drive = find(index);
    if (drive == nullptr) {
        return noDrive;
    }
    if (!drive->volume) {
        drive->volume = findVolume(*drive);
    }
    return *drive->volume;
}

ErrorOr<HostVolume> LinuxDriveModel::findVolume(Drive& drive)
{
    const auto& answers = answersOf(drive);
    if (answers.isError()) {
        return answers.error();
    }

    VolumeFacts facts = volumeFactsOf(answers.value());
    // In this order so that no root is needed where the system offers another source.
    // udev's and the cache's records may be left from an earlier volume on the device:
    // a different type, or a label or serial other than the file system's own, shows it.
    if (drive.device != 0) {
        auto fillFromRecord = [&](const VolumeFacts& record) {
            bool labelsAgree = !facts.label || !record.label || *facts.label == *record.label;
            bool serialsAgree = !facts.serial || !record.serial || *facts.serial == *record.serial;
            if (typesAgree(drive.mount.fsType, record.fsType) && labelsAgree && serialsAgree) {
                facts.fillFrom(record);
            }
        };
        // Nobody keeps the cache current: where the kernel told neither label nor serial,
        // nothing could show its record stale, and the device itself is asked first.
        const bool cacheCheckable = facts.label || facts.serial;
        if (!facts.complete()) {
            fillFromRecord(BlockDevices::udevVolume(drive.device));
        }
        if (!facts.complete() && cacheCheckable) {
            fillFromRecord(BlockDevices::blkidCacheVolume(drive.device));
        }
        if (!facts.complete()) {
            facts.fillFrom(probeDevice(drive));
        }
        if (!facts.complete() && !cacheCheckable) {
            fillFromRecord(BlockDevices::blkidCacheVolume(drive.device));
        }
    }
    bool hasLabel = facts.label && !facts.label->empty();
    // Named for the source asked first: the file system's own label and UUID ioctls.
    if (!hasLabel && !facts.serial) {
        return Error{"ioctl", ENODATA};
    }
    const std::string label = facts.label.value_or(std::string());
    return HostVolume{cleanText(label, maxLabelBytes), facts.serial, label};
}

// The device is read only by a child within the bound, and not while an earlier probe of it,
// of this run or another, still waits.
VolumeFacts LinuxDriveModel::probeDevice(const Drive& drive)
{
    Claim claim;
    const auto found = waiting_.claim(drive.mount.mountId, drive.mount.devno, {}, claim);
    if (found == WaitingQueries::Found::asked || found == WaitingQueries::Found::stuck) {
        return {};
    }
    return probeVolumeWithin(drive.device, std::chrono::steady_clock::now() + queryBound, reaper_, claim);
}

ErrorOr<bool> LinuxDriveModel::removable(unsigned index)
{
    Drive* drive = find(index);
    if (drive == nullptr) {
        return noDrive;
    }
    if (drive->device == 0) {
        return false;
    }
    const auto& facts = diskFactsOf(*drive);
    if (facts.isError()) {
        return facts.error();
    }
    return facts.value().removable;
}

ErrorOr<HostAllocation> LinuxDriveModel::allocation(unsigned index)
{
    Drive* drive = find(index);
    if (drive == nullptr) {
        return noDrive;
    }
    const auto& answers = answersOf(*drive);
    if (answers.isError()) {
        return answers.error();
    }
    if (answers.value().statError != 0) {
        return Error{"fstatfs", answers.value().statError};
    }
    HostAllocation allocation;
    allocation.unitBytes = answers.value().unitBytes;
    allocation.totalUnits = answers.value().totalUnits;
    allocation.availableUnits = answers.value().availableUnits;
    // Where sysfs does not know the disk, its sectors count as 512 bytes.
    if (drive->device != 0) {
        const auto& facts = diskFactsOf(*drive);
        if (!facts.isError()) {
            allocation.sectorSize = facts.value().sectorSize;
        }
    }
    return allocation;
}

} // namespace

std::unique_ptr<DriveModel> makeLinuxDriveModel()
{
    return std::make_unique<LinuxDriveModel>("/proc/self/mountinfo", TableSource::proc);
}

std::unique_ptr<DriveModel> makeLinuxDriveModel(std::string mountInfoPath)
{
    return std::make_unique<LinuxDriveModel>(std::move(mountInfoPath), TableSource::saved);
}

} // namespace kestra::linuxos
