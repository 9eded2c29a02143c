#include "platform/linux/MountQuery.h"

#include "platform/linux/System.h"

#include <cstring>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>

namespace kestra::host {

namespace {

// The kernel's answer to FS_IOC_GETFSUUID (Linux 6.5), declared here for older headers.
struct FsUuid2 {
    std::uint8_t len;
    std::uint8_t uuid[16];
};
#ifndef FS_IOC_GETFSUUID
#define FS_IOC_GETFSUUID _IOR(0x15, 0, FsUuid2)
#endif

static_assert(sizeof MountAnswers::label >= FSLABEL_MAX);

} // namespace

MountAnswers queryMountPoint(const char* path)
{
    MountAnswers answers;
    auto space = sys::statvfs(path);
    if (space.isError()) {
        answers.statError = space.error().code;
    } else {
        answers.unitBytes = space.value().f_frsize;
        answers.totalUnits = space.value().f_blocks;
        answers.availableUnits = space.value().f_bavail;
    }

    auto opened = sys::open(path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_NOCTTY);
    if (opened.isError()) {
        answers.labelError = answers.uuidError = opened.error().code;
        return answers;
    }
    sys::FileDescriptor root(opened.value());
    auto label = sys::ioctl(root.get(), FS_IOC_GETFSLABEL, answers.label);
    if (label.isError())
        answers.labelError = label.error().code;
    answers.label[sizeof answers.label - 1] = '\0';
    FsUuid2 uuid{};
    auto gotUuid = sys::ioctl(root.get(), FS_IOC_GETFSUUID, &uuid);
    if (gotUuid.isError()) {
        answers.uuidError = gotUuid.error().code;
    } else {
        answers.uuidLength = uuid.len <= sizeof uuid.uuid ? uuid.len : sizeof uuid.uuid;
        std::memcpy(answers.uuid, uuid.uuid, answers.uuidLength);
    }
    return answers;
}

VolumeFacts volumeFactsOf(const MountAnswers& answers)
{
    VolumeFacts facts;
    if (answers.labelError == 0)
        facts.label = std::string(answers.label, strnlen(answers.label, sizeof answers.label));
    if (answers.uuidError == 0) {
        facts.serial = serialFromUuidBytes(answers.uuid, answers.uuidLength);
        // The kernel's UUID is the one in the superblock, where udev and libblkid read it
        // too: a UUID of zeros is the volume's own answer that it has none.
        facts.serialAbsent = !facts.serial && answers.uuidLength == sizeof answers.uuid;
    }
    return facts;
}

} // namespace kestra::host
