#include "platform/linux/query/MountQuery.h"

#include "platform/linux/query/MountQueryWith.h"
#include "platform/linux/sys/SystemCalls.h"

#include <cstring>

namespace kestra::linuxos {

MountAnswers queryMountPoint(const MountIdentity& mount)
{
    MountAnswers answers;
    mountquery::queryMountPointWith<SystemCalls>(mount, answers);
    return answers;
}

VolumeFacts volumeFactsOf(const MountAnswers& answers)
{
    VolumeFacts facts;
    if (answers.labelError == 0) {
        facts.label = std::string(answers.label, strnlen(answers.label, sizeof answers.label));
    }
    if (answers.uuidError == 0) {
        facts.serial = serialFromUuidBytes(answers.uuid, answers.uuidLength);
        // The kernel's UUID is the one in the superblock, where udev and libblkid read it
        // too: a UUID of zeros is the volume's own answer that it has none.
        facts.serialAbsent = !facts.serial && answers.uuidLength == sizeof answers.uuid;
    }
    return facts;
}

} // namespace kestra::linuxos
