#include "platform/linux/MountTable.h"

#include "platform/linux/System.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <sys/sysmacros.h>

namespace kestra::linuxos {

namespace {

// What the kernel hands over in one read is a page or so; a block holds several reads.
constexpr std::size_t blockBytes = 16384;

bool isOctal(char digit)
{
    return digit >= '0' && digit <= '7';
}

// Reads one line left to right, a word at a time. The kernel writes every field as one word,
// with space, tab, line feed and backslash as \ooo.
class LineReader {
public:
    explicit LineReader(std::string_view line)
        : rest_(line)
    {
    }

    bool atEnd() const { return rest_.empty(); }

    bool skip(std::string_view text)
    {
        if (!rest_.starts_with(text)) {
            return false;
        }
        rest_.remove_prefix(text.size());
        return true;
    }

    bool startsWith(std::string_view text) const { return rest_.starts_with(text); }

    // Decimal digits and nothing else, up to the largest value of T.
    template <typename T>
    bool number(T& value, char end)
    {
        std::size_t length = rest_.find(end);
        std::string_view digits = rest_.substr(0, length);
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
            return false;
        }
        auto [stop, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (failure != std::errc{} || stop != digits.data() + digits.size()) {
            return false;
        }
        rest_.remove_prefix(digits.size());
        return true;
    }

    // The next word, up to a space or the end; never empty.
    std::optional<std::string_view> word()
    {
        std::string_view found = rest_.substr(0, rest_.find(' '));
        if (found.empty()) {
            return std::nullopt;
        }
        rest_.remove_prefix(found.size());
        return found;
    }

    // The next word with its escapes undone. An escape of a byte no name holds (NUL, or
    // beyond 0377) is no word of the kernel's.
    bool text(std::string& into)
    {
        auto found = word();
        if (!found) {
            return false;
        }
        std::string_view raw = *found;
        // Most words hold no escape: taken whole.
        if (raw.find('\\') == std::string_view::npos) {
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
    std::string_view rest_;
};

// id parent major:minor root target options [optional...] - type source superoptions
std::optional<MountRecord> readLine(LineReader& line)
{
    MountRecord record;
    unsigned major = 0;
    unsigned minor = 0;
    if (!line.number(record.id, ' ') || !line.skip(" ") || !line.number(record.parentId, ' ') || !line.skip(" ")
        || !line.number(major, ':') || !line.skip(":") || !line.number(minor, ' ') || !line.skip(" ")
        || !line.text(record.root) || !line.skip(" ") || !line.text(record.target) || !line.skip(" ")
        || !line.text(record.options)) {
        return std::nullopt;
    }
    record.devno = makedev(major, minor);
    // Optional fields (shared:1, master:2...), as many as the kernel writes, up to " - ".
    for (;;) {
        if (!line.skip(" ")) {
            return std::nullopt;
        }
        if (line.skip("- ")) {
            break;
        }
        if (!line.word()) {
            return std::nullopt;
        }
    }
    if (!line.text(record.fsType) || !line.skip(" ")) {
        return std::nullopt;
    }
    // A mount without a source has two spaces here.
    if (!line.skip(" ") && (!line.text(record.source) || !line.skip(" "))) {
        return std::nullopt;
    }
    if (!line.text(record.superOptions) || !line.atEnd()) {
        return std::nullopt;
    }
    return record;
}

// Whole lines, each ending in a line feed but perhaps the last.
void parseLines(std::string_view text, MountTable& records)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (auto record = parseMountLine(line)) {
            records.push_back(std::move(*record));
        }
    }
}

} // namespace

std::optional<MountRecord> parseMountLine(std::string_view line)
{
    // A carriage return before the line feed is part of no field.
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    // The kernel writes tabs as \011; a NUL it never writes.
    if (line.find('\t') != std::string_view::npos || line.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    LineReader reader(line);
    return readLine(reader);
}

MountTable parseMountInfo(std::string_view text)
{
    MountTable records;
    parseLines(text, records);
    return records;
}

ErrorOr<MountTable> readMountInfo(const char* path)
{
    auto opened = sys::open(path, O_RDONLY | O_CLOEXEC);
    if (opened.isError()) {
        return opened.error();
    }
    sys::FileDescriptor file(opened.value());
    MountTable records;
    // Whole lines are parsed as they come; the start of a line the read cut is moved to the
    // front. The block grows only for a line longer than itself.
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
        auto got = sys::read(file.get(), block.get() + held, size - held);
        if (got.isError()) {
            return got.error();
        }
        if (got.value() == 0) {
            parseLines(std::string_view(block.get(), held), records);
            return records;
        }
        held += got.value();
        std::string_view text(block.get(), held);
        std::size_t end = text.rfind('\n');
        if (end == std::string_view::npos) {
            continue;
        }
        parseLines(text.substr(0, end + 1), records);
        std::copy(block.get() + end + 1, block.get() + held, block.get());
        held -= end + 1;
    }
}

} // namespace kestra::linuxos
