#include "platform/linux/mounts/MountTable.h"

#include "platform/linux/sys/System.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// What the kernel hands over in one read is a page or so; a block holds several reads.
constexpr std::size_t blockBytes = 16384;
// Some half a million mounts, far beyond any machine's; it bounds what a file standing in for
// the table can make this process read.
constexpr std::size_t tableLimit = std::size_t{64} << 20;

bool isOctal(char digit)
{
    return digit >= '0' && digit <= '7';
}

// What a byte is to a word, looked up so that a plain byte costs one test.
enum class ByteKind : unsigned char { plain, end, escape, never };

constexpr std::array<ByteKind, 256> byteKinds = [] {
    std::array<ByteKind, 256> kinds{};
    kinds[' '] = ByteKind::end;
    kinds['\\'] = ByteKind::escape;
    kinds['\t'] = ByteKind::never;
    kinds['\0'] = ByteKind::never;
    return kinds;
}();

// Reads one line left to right, a word at a time. The kernel writes every field as one word,
// with space, tab, line feed and backslash as \ooo; a raw tab or NUL it never writes. Every
// byte of a line that reads is looked at once, by a number, a skip or a word.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : at_(line.data())
        , end_(line.data() + line.size())
    {
    }

    bool atEnd() const { return at_ == end_; }

    bool skip(char expected)
    {
        if (at_ == end_ || *at_ != expected) {
            return false;
        }
        ++at_;
        return true;
    }

    bool skip(std::string_view text)
    {
        if (static_cast<std::size_t>(end_ - at_) < text.size() || std::string_view(at_, text.size()) != text) {
            return false;
        }
        at_ += text.size();
        return true;
    }

    // Decimal digits up to the largest value of T, then the end character.
    template <typename T>
    bool number(T& value, char end)
    {
        // A local cursor: the bytes read could alias the member, which would be stored each step.
        const char* at = at_;
        T read = 0;
        for (; at != end_ && *at >= '0' && *at <= '9'; ++at) {
            const auto digit = static_cast<T>(*at - '0');
            if (read > (std::numeric_limits<T>::max() - digit) / 10) {
                return false;
            }
            read = static_cast<T>(read * 10 + digit);
        }
        if (at == at_) {
            return false;
        }
        at_ = at;
        if (!skip(end)) {
            return false;
        }
        value = read;
        return true;
    }

    // The next word, up to a space or the end; never empty, never with a tab or NUL.
    bool word(std::string_view& found, bool& escaped)
    {
        const char* at = at_;
        bool sawEscape = false;
        for (; at != end_; ++at) {
            const ByteKind kind = byteKinds[static_cast<unsigned char>(*at)];
            if (kind == ByteKind::plain) {
                continue;
            }
            if (kind == ByteKind::end) {
                break;
            }
            if (kind == ByteKind::never) {
                return false;
            }
            sawEscape = true;
        }
        found = std::string_view(at_, static_cast<std::size_t>(at - at_));
        escaped = sawEscape;
        at_ = at;
        return !found.empty();
    }

    bool word()
    {
        std::string_view found;
        bool escaped = false;
        return word(found, escaped);
    }

    // The next word with its escapes undone. An escape of a byte no name holds (NUL, or
    // beyond 0377) is no word of the kernel's.
    bool text(std::string& into)
    {
        std::string_view raw;
        bool escaped = false;
        if (!word(raw, escaped)) {
            return false;
        }
        if (!escaped) {
            into.assign(raw);
            return true;
        }
        into.clear();
        into.reserve(raw.size());
        for (std::size_t at = 0; at < raw.size(); ++at) {
            if (raw[at] == '\\' && at + 3 < raw.size() && isOctal(raw[at + 1]) && isOctal(raw[at + 2])
                && isOctal(raw[at + 3])) {
                int value = (raw[at + 1] - '0') * 64 + (raw[at + 2] - '0') * 8 + (raw[at + 3] - '0');
                if (value == 0 || value > 0377) {
                    return false;
                }
                into.push_back(static_cast<char>(value));
                at += 3;
            } else {
                into.push_back(raw[at]);
            }
        }
        return true;
    }

private:
    const char* at_;
    const char* end_;
};

// id parent major:minor root target options [optional...] - type source superoptions
bool readLine(std::string_view line, MountRecord& record)
{
    // A carriage return before the line feed is part of no field.
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    LineReader reader(line);
    unsigned major = 0;
    unsigned minor = 0;
    if (!reader.number(record.id, ' ') || !reader.number(record.parentId, ' ') || !reader.number(major, ':')
        || !reader.number(minor, ' ') || !reader.text(record.root) || !reader.skip(' ') || !reader.text(record.target)
        || !reader.skip(' ') || !reader.text(record.options)) {
        return false;
    }
    record.devno = makedev(major, minor);
    // Optional fields (shared:1, master:2...), as many as the kernel writes, up to " - ".
    for (;;) {
        if (!reader.skip(' ')) {
            return false;
        }
        if (reader.skip("- ")) {
            break;
        }
        if (!reader.word()) {
            return false;
        }
    }
    if (!reader.text(record.fsType) || !reader.skip(' ')) {
        return false;
    }
    // A mount without a source has two spaces here.
    if (reader.skip(' ')) {
        record.source.clear();
    } else if (!reader.text(record.source) || !reader.skip(' ')) {
        return false;
    }
    return reader.text(record.superOptions) && reader.atEnd();
}

// Whole lines, each ending in a line feed but perhaps the last.
template <typename Take>
void forEachLine(std::string_view text, Take take)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        take(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

// Each record is read where it is kept.
void parseLines(std::string_view text, MountTable& records)
{
    forEachLine(text, [&](std::string_view line) {
        if (!readLine(line, records.emplace_back())) {
            records.pop_back();
        }
    });
}

// Only a regular file is read, and for the machine's own table only one of the proc file
// system: anything else (a folder, a FIFO, a file mounted over it) could stand for any table,
// or never end. Opened without blocking, so that a FIFO cannot hold the open.
ErrorOr<sys::FileDescriptor> openTable(const char* path, TableSource source)
{
    auto opened = sys::open(path, O_RDONLY | O_NONBLOCK);
    if (opened.isError()) {
        return opened.error();
    }
    sys::FileDescriptor file(opened.value());
    auto status = sys::fstat(file.get());
    if (status.isError()) {
        return status.error();
    }
    if (S_ISDIR(status.value().st_mode)) {
        return Error{"read", EISDIR};
    }
    if (source == TableSource::proc) {
        auto fileSystem = sys::fstatfs(file.get());
        if (fileSystem.isError()) {
            return fileSystem.error();
        }
        if (fileSystem.value().f_type != PROC_SUPER_MAGIC) {
            return Error{"fstatfs", EMEDIUMTYPE};
        }
    }
    if (!S_ISREG(status.value().st_mode)) {
        return Error{"fstat", EINVAL};
    }
    return file;
}

// Reads a file a block at a time and hands over its whole lines as they come; the start of a
// line a read cut is moved to the front. The block grows only for a line longer than itself.
template <typename Lines>
ErrorOr<Done> readLines(const char* path, TableSource source, Lines lines)
{
    auto opened = openTable(path, source);
    if (opened.isError()) {
        return opened.error();
    }
    sys::FileDescriptor file(std::move(opened.value()));
    std::size_t total = 0;
    std::size_t size = blockBytes;
    auto block = std::make_unique_for_overwrite<char[]>(size);
    std::size_t held = 0;
    for (;;) {
        if (held == size) {
            auto larger = std::make_unique_for_overwrite<char[]>(size * 2);
            std::copy(block.get(), block.get() + held, larger.get());
            block = std::move(larger);
            size *= 2;
        }
        auto got = sys::read(file.get(), block.get() + held, std::min(size - held, tableLimit + 1 - total));
        if (got.isError()) {
            return got.error();
        }
        total += got.value();
        if (total > tableLimit) {
            return Error{"read", EFBIG};
        }
        if (got.value() == 0) {
            lines(std::string_view(block.get(), held));
            return Done{};
        }
        held += got.value();
        std::string_view text(block.get(), held);
        std::size_t end = text.rfind('\n');
        if (end == std::string_view::npos) {
            continue;
        }
        lines(text.substr(0, end + 1));
        std::copy(block.get() + end + 1, block.get() + held, block.get());
        held -= end + 1;
    }
}

} // namespace

std::optional<MountRecord> parseMountLine(std::string_view line)
{
    MountRecord record;
    if (!readLine(line, record)) {
        return std::nullopt;
    }
    return record;
}

MountTable parseMountInfo(std::string_view text)
{
    MountTable records;
    parseLines(text, records);
    return records;
}

ErrorOr<MountTable> readMountInfo(const char* path)
{
    MountTable records;
    auto read = readLines(path, TableSource::saved, [&](std::string_view lines) { parseLines(lines, records); });
    if (read.isError()) {
        return read.error();
    }
    return records;
}

ErrorOr<Done> readMountInfo(const char* path, const std::function<void(const MountRecord&)>& take, TableSource source)
{
    MountRecord record;
    return readLines(path, source, [&](std::string_view lines) {
        forEachLine(lines, [&](std::string_view line) {
            if (readLine(line, record)) {
                take(record);
            }
        });
    });
}

} // namespace kestra::linuxos
