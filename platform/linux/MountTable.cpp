#include "platform/linux/MountTable.h"

#include <cstdio>
#include <memory>

#include <libmount.h>

namespace kestra::host {

namespace {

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

} // namespace

MountTable parseMountInfo(std::string_view text)
{
    MountTable records;
    if (text.empty())
        return records;
    // fmemopen only reads here, whatever its signature says.
    std::unique_ptr<std::FILE, FileCloser> stream(
        fmemopen(const_cast<char*>(text.data()), text.size(), "r"));
    std::unique_ptr<libmnt_table, TableDeleter> table(mnt_new_table());
    std::unique_ptr<libmnt_iter, IterDeleter> iter(mnt_new_iter(MNT_ITER_FORWARD));
    if (!stream || !table || !iter)
        return records;
    // A failure midway leaves the lines read so far, which are still this machine's mounts.
    static_cast<void>(mnt_table_parse_stream(table.get(), stream.get(), "mountinfo"));

    records.reserve(static_cast<std::size_t>(mnt_table_get_nents(table.get())));
    libmnt_fs* fs = nullptr;
    while (mnt_table_next_fs(table.get(), iter.get(), &fs) == 0) {
        MountRecord record;
        record.id = mnt_fs_get_id(fs);
        record.parentId = mnt_fs_get_parent_id(fs);
        record.devno = mnt_fs_get_devno(fs);
        record.fsType = textOf(mnt_fs_get_fstype(fs));
        record.source = textOf(mnt_fs_get_source(fs));
        record.target = textOf(mnt_fs_get_target(fs));
        records.push_back(std::move(record));
    }
    return records;
}

} // namespace kestra::host
