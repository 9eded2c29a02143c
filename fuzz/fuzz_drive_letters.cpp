// Mount tables of any text through classification and letter assignment, over two surveys:
// the text before a line "--" is the first survey's mount table, the rest the second's.

#include "Check.h"

#include "platform/linux/TextClean.h"
#include "platform/linux/mounts/DriveLetters.h"
#include "platform/linux/mounts/MountTable.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using kestra::fuzz::check;
using kestra::linuxos::DriveLetters;

namespace {

// Both newlines belong to the break, so "a\n--\nb" splits into "a" and "b", while a "--" at the
// very start of the input is ordinary text.
constexpr std::string_view surveyBreak = "\n--\n";

// Well-formed UTF-8 (no overlong form, surrogate or code point beyond U+10FFFF) without C0,
// DEL or C1 controls, within the field.
bool isShowable(const std::string& text, std::size_t maxBytes = kestra::linuxos::maxTextBytes)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // The high bits of the lead byte give the sequence's length: 0xC3 >> 5 is 0x6, so two
        // bytes. A stray continuation byte such as 0x80 matches no pattern, gets 0 and is refused
        // below, which also keeps the loop from standing still.
        const std::size_t length = lead < 0x80 ? 1
            : lead >> 5 == 0x6                 ? 2
            : lead >> 4 == 0xE                 ? 3
            : lead >> 3 == 0x1E                ? 4
                                               : 0;
        if (length == 0 || at + length > text.size()) {
            return false;
        }
        // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for two, three or four bytes.
        // For 0xC3 0xA9 that is 0x03, and the loop makes it 0x03 << 6 | 0x29 = 0xE9.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if (next >> 6 != 0x2) {
                return false;
            }
            point = point << 6 | (next & 0x3F);
        }
        // Indexed by length: the lowest code point that needs that many bytes. 0xC0 0xAF decodes
        // to 0x2F, below 0x80, so it is refused as overlong.
        const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < shortest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF) || point < 0x20
            || (point >= 0x7F && point <= 0x9F)) {
            return false;
        }
        at += length;
    }
    // The limit counts bytes, not characters, and an empty text passes under any limit.
    return text.size() <= maxBytes;
}

// Device number and target must match in the same record; a device mounted elsewhere, or another
// device on that target, does not count.
bool inTable(const kestra::linuxos::MountTable& table, dev_t devno, const std::string& target)
{
    return std::ranges::any_of(table, [devno, &target](const kestra::linuxos::MountRecord& mount) {
        return mount.devno == devno && mount.target == target;
    });
}

// The mount points by which a file system is known again: its own, sorted, the first among them.
bool targetsHold(const kestra::linuxos::MountTable& table, const kestra::linuxos::LetteredMount& lettered)
{
    const std::vector<std::string>& targets = lettered.targets;
    // With greater_equal, adjacent_find reports any neighbour that is not strictly larger, so a
    // duplicate fails as well as a wrong order. An empty list fails too, since the file system's
    // own target must be in it.
    if (!std::binary_search(targets.begin(), targets.end(), lettered.target)
        || std::adjacent_find(targets.begin(), targets.end(), std::greater_equal<>()) != targets.end()) {
        return false;
    }
    return std::all_of(targets.begin(), targets.end(),
                       [&](const std::string& target) { return inTable(table, lettered.devno, target); });
}

// Checks what must hold of one survey's letters by themselves, against the table they were
// assigned from. Slot 0 is C:, and empty slots are allowed, so gaps pass here; checkFollows judges
// them.
void checkLetters(const kestra::linuxos::MountTable& table, const DriveLetters& letters)
{
    for (std::size_t slot = 0; slot < letters.size(); ++slot) {
        if (!letters[slot]) {
            continue;
        }
        check(letters[slot]->attach != kestra::linuxos::Attach::none, "a lettered mount is local or remote");
        check(slot != 0 || letters[slot]->target == "/", "C: is the root");
        check(inTable(table, letters[slot]->devno, letters[slot]->target),
              "a lettered file system comes from the mount table");
        check(targetsHold(table, *letters[slot]), "a lettered file system's mount points are its own");
        // Looking only at later slots compares each pair of letters once.
        for (std::size_t other = slot + 1; other < letters.size(); ++other) {
            check(!letters[other] || letters[other]->devno != letters[slot]->devno, "one letter per file system");
        }
        const kestra::linuxos::HostDrive drive = kestra::linuxos::hostDriveOf(*letters[slot]);
        check(drive.attach == letters[slot]->attach, "the drive keeps its attach type");
        check(isShowable(drive.fsType) && isShowable(drive.source) && isShowable(drive.mountPoint),
              "a drive's texts hold no control characters and fit their fields");
    }
}

// Two assignments agree when the same slots are filled, with the same file system shown at the
// same mount point. The target is compared separately because a file system may have several mount
// points.
bool sameLetters(const DriveLetters& first, const DriveLetters& second)
{
    for (std::size_t slot = 0; slot < first.size(); ++slot) {
        // Equal occupancy has to be settled first: the comparison below dereferences both slots
        // after testing only the first.
        if (first[slot].has_value() != second[slot].has_value()) {
            return false;
        }
        if (first[slot]
            && (!first[slot]->sameFileSystem(*second[slot]) || first[slot]->target != second[slot]->target)) {
            return false;
        }
    }
    return true;
}

// Between surveys: a file system that stays (the same device number, type and source, on
// one of its mount points) keeps its letter, and a new one takes the lowest free letter.
void checkFollows(const DriveLetters& before, const DriveLetters& after)
{
    // Slot 0 is left out because C: goes to the root, whatever file system that is; following
    // starts at D:.
    for (std::size_t slot = 1; slot < after.size(); ++slot) {
        if (!after[slot]) {
            continue;
        }
        bool known = false;
        for (std::size_t earlier = 1; earlier < before.size(); ++earlier) {
            // All earlier slots are searched, not just the same one, so a file system that moved
            // from E: to D: is caught as a change and not mistaken for a new one.
            if (before[earlier] && before[earlier]->sameFileSystem(*after[slot])) {
                check(earlier == slot, "a file system that stays keeps its letter");
                known = true;
            }
        }
        if (known) {
            continue;
        }
        // Free means free in the later survey: a newcomer in slot 3 requires slots 1 and 2 to be
        // filled now, whoever held them before.
        for (std::size_t lower = 1; lower < slot; ++lower) {
            check(after[lower].has_value(), "a new file system takes the lowest free letter");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = text.find(surveyBreak);
    const std::string_view firstText = text.substr(0, cut);
    // Without a break both surveys read the whole text, so such inputs also try a second survey of
    // an unchanged table.
    const std::string_view secondText = cut == std::string_view::npos ? text : text.substr(cut + surveyBreak.size());

    // Names reach the fields through the cleaning, whatever bytes the table held.
    const std::size_t limit = size == 0 ? 0 : data[0] % (kestra::linuxos::maxTextBytes + 1);
    // The first input byte sets the limit; the + 1 in the remainder lets maxTextBytes itself
    // occur. With a limit of 0 only an empty result passes.
    check(isShowable(kestra::linuxos::cleanText(text, limit), limit), "a cleaned name is safe to show and fits");

    const kestra::linuxos::MountTable first = kestra::linuxos::parseMountInfo(firstText);
    for (const kestra::linuxos::MountRecord& mount : first) {
        check(kestra::linuxos::classifyMount(mount, true) != kestra::linuxos::Attach::none,
              "the root always gets a letter");
    }
    // Empty previous letters stand for a first survey, where nothing has to be kept.
    const DriveLetters initial = kestra::linuxos::assignLetters(first, {});
    checkLetters(first, initial);
    check(sameLetters(kestra::linuxos::assignLetters(first, initial), initial), "the same table keeps every letter");

    const kestra::linuxos::MountTable second = kestra::linuxos::parseMountInfo(secondText);
    // The second table is assigned with the first result as its past, which is what lets
    // checkFollows compare the two.
    const DriveLetters next = kestra::linuxos::assignLetters(second, initial);
    checkLetters(second, next);
    checkFollows(initial, next);
    return 0;
}
