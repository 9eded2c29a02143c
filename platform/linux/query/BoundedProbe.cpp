/*
 * Asks for a volume's label, serial and type in a forked child, so that a device slow to answer
 * holds up the child and not the caller. The parent finds the device's name, opens a pipe and
 * forks; the child probes, writes one fixed-size answer and exits. The parent reads it up to the
 * deadline, then either waits for the child or kills it and leaves it to the reaper. Where a step
 * fails before an answer is read, the caller gets default facts.
 */
#include "platform/linux/query/BoundedProbe.h"

#include "platform/linux/query/ChildAnswer.h"
#include "platform/linux/query/ChildIsolation.h"
#include "platform/linux/query/ClaimEntry.h"
#include "platform/linux/query/EverySignalBlocked.h"
#include "platform/linux/sys/System.h"
#include "platform/linux/sys/SystemCalls.h"
#include "platform/linux/volumes/BlkidLibrary.h"
#include "platform/linux/volumes/BlockDevices.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace kestra::linuxos {

namespace {

// VolumeFacts as plain bytes, for the pipe.
struct ProbeAnswer {
    // The flags keep a missing label apart from an empty one, and a missing serial apart from 0.
    bool hasLabel = false;
    bool hasSerial = false;
    bool serialAbsent = false;
    std::uint32_t serial = 0;
    char label[256] = {};
    char fsType[64] = {};
};
// The raw bytes cross between processes; a std::string here would carry a pointer into the child's
// memory.
static_assert(std::is_trivially_copyable_v<ProbeAnswer>);

// Cuts what does not fit: of a 300-byte label, 255 bytes go into the 256-byte field and the last
// byte is the terminator.
void copyText(char* field, std::size_t size, const std::string& text)
{
    const std::size_t length = text.size() < size ? text.size() : size - 1;
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

ProbeAnswer answerOf(const VolumeFacts& facts)
{
    ProbeAnswer answer;
    answer.hasLabel = facts.label.has_value();
    if (facts.label) {
        copyText(answer.label, sizeof answer.label, *facts.label);
    }
    answer.hasSerial = facts.serial.has_value();
    answer.serial = facts.serial.value_or(0);
    answer.serialAbsent = facts.serialAbsent;
    copyText(answer.fsType, sizeof answer.fsType, facts.fsType);
    return answer;
}

VolumeFacts factsOf(const ProbeAnswer& answer)
{
    VolumeFacts facts;
    if (answer.hasLabel) {
        facts.label = std::string(answer.label, strnlen(answer.label, sizeof answer.label));
    }
    if (answer.hasSerial) {
        facts.serial = answer.serial;
    }
    facts.serialAbsent = answer.serialAbsent;
    facts.fsType = std::string(answer.fsType, strnlen(answer.fsType, sizeof answer.fsType));
    return facts;
}

// The child's whole life: it has its own copy of this process, libblkid already opened.
[[noreturn]] void runProbe(const char* name, int answerFd, const Claim& claim)
{
    const KeptDescriptors kept = isolateChild<SystemCalls>(answerFd, claim.lock(), claim.folder());
    const ProbeAnswer answer = answerOf(probeVolume(name));
    static_cast<void>(sys::write(kept.answer, &answer, sizeof answer));
    // Done after the answer is written, so a child stuck in the probe leaves the entry in place;
    // -1 marks a descriptor that was not kept.
    if (kept.claim != -1 && kept.folder != -1) {
        removeClaimEntry<SystemCalls>(kept.folder, claim.name(), kept.claim);
    }
    // Skips exit handlers and the flush of stdio buffers copied from the parent, which would be
    // written twice.
    _exit(0);
}

// Forked with every signal blocked, so that no handler of the program runs in the child.
ErrorOr<pid_t> startProbe(const char* name, int answerFd, const Claim& claim)
{
    return withEverySignalBlocked([&] {
        auto pid = sys::fork();
        if (!pid.isError() && pid.value() == 0) {
            runProbe(name, answerFd, claim);
        }
        return pid;
    });
}

} // namespace

VolumeFacts probeVolumeWithin(dev_t device, std::chrono::steady_clock::time_point deadline, ChildReaper& reaper,
                              Claim& claim)
{
    const BlkidLibrary* library = blkidLibrary();
    if (library == nullptr) {
        return {};
    }
    // Found from sysfs and /dev, without reading the device.
    MallocText name(library->devnoToDevname(device));
    if (!name) {
        return {};
    }
    auto ends = sys::pipe2(O_CLOEXEC);
    if (ends.isError()) {
        return {};
    }
    sys::FileDescriptor readEnd(ends.value()[0]);
    sys::FileDescriptor writeEnd(ends.value()[1]);
    auto pid = startProbe(name.get(), writeEnd.get(), claim);
    // While the parent holds a write end itself, the pipe cannot show end of file when the child
    // exits.
    writeEnd.reset();
    if (pid.isError()) {
        return {};
    }
    claim.handOver();
    // The deadline is a point in time, so what this wait uses up is gone from the next one.
    const auto answer = readChildAnswer<ProbeAnswer>(readEnd.get(), deadline);
    if (!answer.isError() && endedAfterAnswer(readEnd.get(), deadline)) {
        static_cast<void>(sys::waitpid(pid.value(), nullptr, 0));
    } else {
        // A process stuck in a device read may not die until that read returns, so waiting for it
        // here could outlast the deadline.
        static_cast<void>(sys::kill(pid.value(), SIGKILL));
        Child child;
        child.pid = pid.value();
        reaper.adopt(std::move(child));
        reaper.reapEnded();
    }
    // An answer that came in time counts even if the child then had to be killed.
    return answer.isError() ? VolumeFacts{} : factsOf(answer.value());
}

} // namespace kestra::linuxos
