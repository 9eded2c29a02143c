#include "platform/linux/MountTable.h"

#include "platform/linux/System.h"

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <libmount.h>

namespace kestra::host {

namespace {

// libmount is handed the table a block of lines at a time and each block's libmount
// table is freed before the next: with thousands of mounts the memory stays the same
// few pages, which the next block reuses, instead of growing with the table.
constexpr std::size_t blockBytes = 16384;

struct TableDeleter {
    void operator()(libmnt_table* table) const { mnt_unref_table(table); }
};
struct IterDeleter {
    void operator()(libmnt_iter* iter) const { mnt_free_iter(iter); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string textOf(const char* text) { return text != nullptr ? text : ""; }

// Parses whole lines, appending what libmount can read of them.
void parseLines(std::string_view lines, MountTable& records)
{
    if (lines.empty())
        return;
    // fmemopen only reads here, whatever its signature says.
    std::unique_ptr<std::FILE, FileCloser> stream(fmemopen(const_cast<char*>(lines.data()), lines.size(), "r"));
    std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!stream || !table || !iter)
        return;
    // A failure midway leaves the lines read so far, which are still this machine's mounts.
    static_cast<void>(mnt_table_parse_stream(table.get(), stream.get(), "mountinfo"));
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        records.push_back(MountRecord{mnt_fs_get_id(fs), mnt_fs_get_parent_id(fs), mnt_fs_get_devno(fs),
            textOf(mnt_fs_get_fstype(fs)), textOf(mnt_fs_get_source(fs)), textOf(mnt_fs_get_target(fs))});
    }
}

// The first whole lines of text, about one block of them.
std::size_t blockOfLines(std::string_view text)
{
    if (text.size() <= blockBytes)
        return text.size();
    std::size_t end = text.rfind('\n', blockBytes - 1);
    if (end == std::string_view::npos)
        end = text.find('\n', blockBytes); // a line longer than a block
    return end == std::string_view::npos ? text.size() : end + 1;
}

} // namespace

MountTable parseMountInfo(std::string_view text)
{
    MountTable records;
    while (!text.empty()) {
        std::size_t take = blockOfLines(text);
        parseLines(text.substr(0, take), records);
        text.remove_prefix(take);
    }
    return records;
}

ErrorOr<MountTable> readMountInfo(const char* path)
{
    auto opened = sys::open(path, O_RDONLY);
    if (opened.isError())
        return opened.error();
    sys::FileDescriptor file(opened.value());
    MountTable records;
    // Read into a block left as it comes, the kernel writing only what it reads; clearing
    // it would only touch its pages. The kernel hands mountinfo over a page or so at a
    // time: lines are gathered to about a block before libmount is given them.
    auto block = std::make_unique_for_overwrite<char[]>(blockBytes);
    std::string pending;
    for (;;) {
        auto got = sys::read(file.get(), block.get(), blockBytes);
        if (got.isError())
            return got.error();
        if (got.value() == 0) {
            parseLines(pending, records);
            return records;
        }
        pending.append(block.get(), got.value());
        std::size_t end = pending.size() >= blockBytes ? pending.rfind('\n') : std::string::npos;
        if (end != std::string::npos) {
            parseLines(std::string_view(pending).substr(0, end + 1), records);
            pending.erase(0, end + 1);
        }
    }
}

} // namespace kestra::host
