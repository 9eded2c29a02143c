// Mount tables of any text through classification and letter assignment, over two surveys:
// the text before a line "--" is the first survey's mount table, the rest the second's.

#include "Check.h"

#include "platform/linux/DriveLetters.h"
#include "platform/linux/MountTable.h"
#include "platform/linux/TextClean.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using kestra::fuzz::check;
using kestra::host::DriveLetters;

namespace {

constexpr std::string_view surveyBreak = "\n--\n";

bool isShowable(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return false;
        }
    }
    return text.size() <= kestra::host::maxTextBytes;
}

bool inTable(const kestra::host::MountTable& table, const kestra::host::LetteredMount& lettered)
{
    for (const kestra::host::MountRecord& mount : table) {
        if (mount.devno == lettered.devno && mount.target == lettered.target) {
            return true;
        }
    }
    return false;
}

void checkLetters(const kestra::host::MountTable& table, const DriveLetters& letters)
{
    for (std::size_t slot = 0; slot < letters.size(); ++slot) {
        if (!letters[slot]) {
            continue;
        }
        check(letters[slot]->attach != kestra::host::Attach::none, "a lettered mount is local or remote");
        check(slot != 0 || letters[slot]->target == "/", "C: is the root");
        check(inTable(table, *letters[slot]), "a lettered file system comes from the mount table");
        for (std::size_t other = slot + 1; other < letters.size(); ++other) {
            check(!letters[other] || letters[other]->devno != letters[slot]->devno, "one letter per file system");
        }
        const kestra::host::HostDrive drive = kestra::host::hostDriveOf(*letters[slot]);
        check(drive.attach == letters[slot]->attach, "the drive keeps its attach type");
        check(isShowable(drive.fsType) && isShowable(drive.source) && isShowable(drive.mountPoint),
              "a drive's texts hold no control characters and fit their fields");
    }
}

bool sameLetters(const DriveLetters& first, const DriveLetters& second)
{
    for (std::size_t slot = 0; slot < first.size(); ++slot) {
        if (first[slot].has_value() != second[slot].has_value()) {
            return false;
        }
        if (first[slot] && (!first[slot]->sameFileSystem(*second[slot]) || first[slot]->target != second[slot]->target)) {
            return false;
        }
    }
    return true;
}

// Between surveys: a file system that stays keeps its letter, and a new one takes the
// lowest free letter.
void checkFollows(const DriveLetters& before, const DriveLetters& after)
{
    for (std::size_t slot = 1; slot < after.size(); ++slot) {
        if (!after[slot]) {
            continue;
        }
        bool known = false;
        for (std::size_t earlier = 1; earlier < before.size(); ++earlier) {
            if (before[earlier] && before[earlier]->sameFileSystem(*after[slot])) {
                check(earlier == slot, "a file system that stays keeps its letter");
                known = true;
            }
        }
        if (known) {
            continue;
        }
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
    const std::string_view secondText = cut == std::string_view::npos ? text : text.substr(cut + surveyBreak.size());

    const kestra::host::MountTable first = kestra::host::parseMountInfo(firstText);
    for (const kestra::host::MountRecord& mount : first) {
        check(kestra::host::classifyMount(mount, true) != kestra::host::Attach::none, "the root always gets a letter");
    }
    const DriveLetters initial = kestra::host::assignLetters(first, {});
    checkLetters(first, initial);
    check(sameLetters(kestra::host::assignLetters(first, initial), initial), "the same table keeps every letter");

    const kestra::host::MountTable second = kestra::host::parseMountInfo(secondText);
    const DriveLetters next = kestra::host::assignLetters(second, initial);
    checkLetters(second, next);
    checkFollows(initial, next);
    return 0;
}
