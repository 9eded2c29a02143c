#pragma once

// libmount's reading of mount tables and file system types, which ours must match: shared
// by the tests and the fuzz target.

#include "platform/linux/mounts/MountTable.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libmount.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos::oracle {

struct LibmountMount {
    MountRecord record;
    std::string optionalFields; // as libmount keeps them: the raw text between options and " - "
};

// One line as libmount reads it, handed alone so that no other line decides its format.
inline std::optional<LibmountMount> libmountLine(std::string_view line)
{
    std::string text(line);
    text += '\n';
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(fmemopen(text.data(), text.size(), "r"), &std::fclose);
    std::unique_ptr<libmnt_table, void (*)(libmnt_table*)> table(mnt_new_table(), &mnt_unref_table);
    std::unique_ptr<libmnt_iter, void (*)(libmnt_iter*)> iter(mnt_new_iter(MNT_ITER_FORWARD), &mnt_free_iter);
    if (!stream || !table || !iter) {
        return std::nullopt;
    }
    static_cast<void>(mnt_table_parse_stream(table.get(), stream.get(), "mountinfo"));
    libmnt_fs* fs = nullptr;
    // A line that does not begin as mountinfo does is read as fstab: that is no reading of ours.
    if (mnt_table_next_fs(table.get(), iter.get(), &fs) != 0 || !mnt_fs_is_kernel(fs)
        || mnt_fs_get_root(fs) == nullptr) {
        return std::nullopt;
    }
    auto textOf = [](const char* value) { return std::string(value != nullptr ? value : ""); };
    LibmountMount mount;
    mount.record = MountRecord{mnt_fs_get_id(fs),
                               mnt_fs_get_parent_id(fs),
                               mnt_fs_get_devno(fs),
                               textOf(mnt_fs_get_root(fs)),
                               textOf(mnt_fs_get_target(fs)),
                               textOf(mnt_fs_get_vfs_options(fs)),
                               textOf(mnt_fs_get_fstype(fs)),
                               textOf(mnt_fs_get_source(fs)),
                               textOf(mnt_fs_get_fs_options(fs))};
    mount.optionalFields = textOf(mnt_fs_get_optional_fields(fs));
    return mount;
}

// A text as the kernel writes it into a field.
inline std::string kernelWord(std::string_view text)
{
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(c));
            word += escape;
        } else {
            word += c;
        }
    }
    return word;
}

// The optional fields as words, however many blanks libmount let stand between them.
inline std::vector<std::string_view> optionalWords(std::string_view fields)
{
    std::vector<std::string_view> words;
    for (;;) {
        std::size_t start = fields.find_first_not_of(" \t");
        if (start == std::string_view::npos) {
            return words;
        }
        fields.remove_prefix(start);
        std::size_t end = fields.find_first_of(" \t");
        words.push_back(fields.substr(0, end));
        fields.remove_prefix(end == std::string_view::npos ? fields.size() : end);
    }
}

// libmount reads signed ids, optional fields holding the separator and empty fields other than
// the source (an escaped NUL ends a field), which no kernel writes; and a last field ending in
// a carriage return, which libmount itself would take off a line.
inline bool kernelCouldWrite(const LibmountMount& mount)
{
    auto words = optionalWords(mount.optionalFields);
    const MountRecord& r = mount.record;
    return r.id >= 0 && r.parentId >= 0 && std::find(words.begin(), words.end(), "-") == words.end()
        && !r.superOptions.ends_with('\r') && !r.root.empty() && !r.target.empty() && !r.options.empty()
        && !r.fsType.empty() && !r.superOptions.empty();
}

// The line the kernel would write for a mount libmount read: optional fields one space apart.
inline std::string kernelLine(const LibmountMount& mount)
{
    const MountRecord& r = mount.record;
    std::string line = std::to_string(r.id) + ' ' + std::to_string(r.parentId) + ' ' + std::to_string(major(r.devno))
        + ':' + std::to_string(minor(r.devno)) + ' ' + kernelWord(r.root) + ' ' + kernelWord(r.target) + ' '
        + kernelWord(r.options);
    for (std::string_view word : optionalWords(mount.optionalFields)) {
        line += ' ';
        line += word;
    }
    return line + " - " + kernelWord(r.fsType) + ' ' + kernelWord(r.source) + ' ' + kernelWord(r.superOptions);
}

// libmount names "/dev/root" by the device it finds for it; we keep what the kernel wrote.
inline bool sameMount(const MountRecord& ours, const MountRecord& libmount)
{
    return ours.id == libmount.id && ours.parentId == libmount.parentId && ours.devno == libmount.devno
        && ours.root == libmount.root && ours.target == libmount.target && ours.options == libmount.options
        && ours.fsType == libmount.fsType && (ours.source == libmount.source || ours.source == "/dev/root")
        && ours.superOptions == libmount.superOptions;
}

} // namespace kestra::linuxos::oracle
