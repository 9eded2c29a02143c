#include "platform/linux/mounts/DriveLetters.h"

#include "platform/linux/TextClean.h"
#include "platform/linux/mounts/FileSystemTypes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestra::linuxos {

namespace {

// Beyond the pseudo file systems: memory file systems, read-only software images
// (snaps, images served by squashfuse) and the desktop's document portal, which df also
// counts as a dummy. autofs is named so that it can never slip through: touching its
// mount point would trigger it.
bool isUnletteredType(std::string_view type)
{
    static constexpr std::array<std::string_view, 10> types{
        "autofs", "tmpfs",         "ramfs",           "devtmpfs",           "squashfs",
        "erofs",  "fuse.snapfuse", "fuse.squashfuse", "fuse.squashfuse_ll", "fuse.portal",
    };
    return std::find(types.begin(), types.end(), type) != types.end() || isPseudoFileSystem(type);
}

// As df decides: host:path (a colon before any slash) or //host/share.
bool hasRemoteSource(std::string_view source)
{
    if (source.size() > 2 && source.starts_with("//") && source[2] != '/') {
        return true;
    }
    auto colon = source.find(':');
    return colon != std::string_view::npos && colon > 0 && source.substr(0, colon).find('/') == std::string_view::npos;
}

// A mount id in the high half of a number, in the order of the ids, with room for an index
// below it.
constexpr std::uint64_t indexBits = 0xFFFFFFFF;

std::uint64_t idKey(int id)
{
    return static_cast<std::uint64_t>(static_cast<std::uint32_t>(id) ^ 0x80000000U) << 32;
}

// Mounts that a path can reach: not covered by a later mount on the same mount point,
// with a mount point that can be reached. That holds for the root, for a mount stacked
// on top of a mount whose mount point can be reached, and for a mount inside a
// reachable one.
std::vector<bool> reachableMounts(const LetterTable& table)
{
    // Mount ids in order, for finding each parent: one sort instead of a node per mount. Each
    // id is one number with its mount's index, which sorts faster than pairs do.
    std::vector<std::uint64_t> byId(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        byId[i] = idKey(table[i].id) | i;
    }
    // The kernel writes a table mostly in the order of its ids, often wholly.
    if (!std::is_sorted(byId.begin(), byId.end())) {
        std::sort(byId.begin(), byId.end());
    }

    std::vector<std::size_t> parent(table.size());
    std::vector<bool> stacked(table.size(), false);
    std::vector<bool> covered(table.size(), false);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint64_t key = idKey(table[i].parentId);
        auto found = std::lower_bound(byId.begin(), byId.end(), key);
        bool known = found != byId.end() && (*found & ~indexBits) == key;
        parent[i] = known ? static_cast<std::size_t>(*found & indexBits) : i;
        stacked[i] = parent[i] != i && table[parent[i]].target == table[i].target;
        if (stacked[i]) {
            covered[parent[i]] = true;
        }
    }

    // Whether each mount point can be reached, found once per mount along its parents.
    enum class State : unsigned char { unknown, visiting, yes, no };
    std::vector<State> pointReached(table.size(), State::unknown);
    std::vector<std::size_t> chain;
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::size_t at = i;
        while (pointReached[at] == State::unknown && parent[at] != at) {
            pointReached[at] = State::visiting;
            chain.push_back(at);
            at = parent[at];
        }
        // The top of the chain: the root, a mount already known, or a loop of parents
        // (never in a kernel's table), which counts as reachable.
        if (pointReached[at] != State::no) {
            pointReached[at] = State::yes;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            std::size_t up = parent[*it];
            bool reached = pointReached[up] == State::yes && (stacked[*it] || !covered[up]);
            pointReached[*it] = reached ? State::yes : State::no;
        }
        chain.clear();
    }
    std::vector<bool> answer(table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        answer[i] = !covered[i] && pointReached[i] == State::yes;
    }
    return answer;
}

Attach classify(const LetterTable::Mount& mount, bool isRoot)
{
    if (!isRoot && isUnletteredType(mount.fsType)) {
        return Attach::none;
    }
    if (isNetworkFileSystem(mount.fsType) || hasRemoteSource(mount.source)) {
        return Attach::remote;
    }
    return Attach::local;
}

LetteredMount letteredMountOf(const LetterTable::Mount& mount, Attach attach)
{
    return LetteredMount{
        mount.devno, mount.id, attach, std::string(mount.fsType), std::string(mount.source), std::string(mount.target),
        {}};
}

// Every reachable mount point of each lettered file system, the root's included.
void collectTargets(const LetterTable& table, const std::vector<bool>& reachable, std::optional<LetteredMount>& root,
                    std::vector<LetteredMount>& candidates,
                    const std::unordered_map<dev_t, std::size_t>& candidateByDevno)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!reachable[i]) {
            continue;
        }
        if (root && table[i].devno == root->devno) {
            root->targets.emplace_back(table[i].target);
        } else if (auto found = candidateByDevno.find(table[i].devno); found != candidateByDevno.end()) {
            candidates[found->second].targets.emplace_back(table[i].target);
        }
    }
    auto sortTargets = [](LetteredMount& mount) {
        std::sort(mount.targets.begin(), mount.targets.end());
        mount.targets.erase(std::unique(mount.targets.begin(), mount.targets.end()), mount.targets.end());
    };
    if (root) {
        sortTargets(*root);
    }
    for (LetteredMount& candidate : candidates) {
        sortTargets(candidate);
    }
}

// Room for the texts of a few hundred mounts.
constexpr std::size_t textBlockBytes = 65536;

} // namespace

LetterTable::LetterTable(const MountTable& table)
{
    for (const MountRecord& record : table) {
        add(record);
    }
}

void LetterTable::add(const MountRecord& record)
{
    mounts_.push_back(
        Mount{record.id, record.parentId, record.devno, keep(record.target), keep(record.fsType), keep(record.source)});
}

std::string_view LetterTable::keep(std::string_view text)
{
    if (text.size() > blockLeft_) {
        // A text longer than a block gets one of its own.
        blockLeft_ = std::max(text.size(), textBlockBytes);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockLeft_));
        free_ = blocks_.back().get();
    }
    std::copy(text.begin(), text.end(), free_);
    const std::string_view kept(free_, text.size());
    free_ += text.size();
    blockLeft_ -= text.size();
    return kept;
}

bool LetteredMount::sameFileSystem(const LetteredMount& other) const
{
    if (devno != other.devno || fsType != other.fsType || source != other.source) {
        return false;
    }
    auto mine = targets.begin();
    auto theirs = other.targets.begin();
    while (mine != targets.end() && theirs != other.targets.end()) {
        if (*mine == *theirs) {
            return true;
        }
        if (*mine < *theirs) {
            ++mine;
        } else {
            ++theirs;
        }
    }
    return false;
}

Attach classifyMount(const MountRecord& mount, bool isRoot)
{
    return classify(LetterTable::Mount{mount.id, mount.parentId, mount.devno, mount.target, mount.fsType, mount.source},
                    isRoot);
}

DriveLetters assignLetters(const MountTable& table, const DriveLetters& previous, const std::optional<RootMount>& root)
{
    return assignLetters(LetterTable(table), previous, root);
}

DriveLetters assignLetters(const LetterTable& table, const DriveLetters& previous, const std::optional<RootMount>& root)
{
    const std::vector<bool> reachable = reachableMounts(table);

    DriveLetters next;
    std::unordered_set<dev_t> seen;
    const bool byId = root && root->mountId != 0;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (byId ? table[i].id == root->mountId : reachable[i] && table[i].target == "/") {
            next[0] = letteredMountOf(table[i], classify(table[i], true));
            seen.insert(table[i].devno);
            break;
        }
    }
    if (!next[0] && root) {
        next[0] = LetteredMount{root->devno, root->mountId, Attach::local, {}, {}, "/", {}};
        seen.insert(root->devno);
    }

    // The other file systems, each through its first reachable mount, in table order.
    std::vector<LetteredMount> candidates;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (!reachable[i] || seen.contains(table[i].devno)) {
            continue;
        }
        Attach attach = classify(table[i], false);
        if (attach == Attach::none) {
            continue;
        }
        seen.insert(table[i].devno);
        candidates.push_back(letteredMountOf(table[i], attach));
    }

    std::unordered_map<dev_t, std::size_t> candidateByDevno;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        candidateByDevno.emplace(candidates[i].devno, i);
    }
    collectTargets(table, reachable, next[0], candidates, candidateByDevno);
    std::vector<bool> placed(candidates.size(), false);
    for (std::size_t slot = 1; slot < driveCount; ++slot) {
        if (!previous[slot]) {
            continue;
        }
        auto found = candidateByDevno.find(previous[slot]->devno);
        if (found != candidateByDevno.end() && candidates[found->second].sameFileSystem(*previous[slot])) {
            next[slot] = std::move(candidates[found->second]);
            placed[found->second] = true;
        }
    }

    std::size_t freeSlot = 1;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (placed[i]) {
            continue;
        }
        while (freeSlot < driveCount && next[freeSlot]) {
            ++freeSlot;
        }
        if (freeSlot == driveCount) {
            break;
        }
        next[freeSlot] = std::move(candidates[i]);
    }
    return next;
}

HostDrive hostDriveOf(const LetteredMount& mount)
{
    return HostDrive{mount.attach,
                     cleanText(mount.fsType),
                     cleanText(mount.source),
                     cleanText(mount.target),
                     mount.fsType,
                     mount.source,
                     mount.target};
}

} // namespace kestra::linuxos
