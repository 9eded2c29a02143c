// Mount tables of any text through our reader, with libmount as the oracle: every line we
// read, libmount reads with the same fields; every line libmount reads and we leave out, once
// written as the kernel writes it, we read with libmount's fields; and a whole text is read
// as its lines are.

#include "Check.h"

#include "platform/linux/mounts/MountTable.h"
#include "tests/platform/linux/mounts/LibmountOracle.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

using kestra::fuzz::check;
namespace oracle = kestra::linuxos::oracle;

namespace {

bool sameRecord(const kestra::linuxos::MountRecord& a, const kestra::linuxos::MountRecord& b)
{
    return a.id == b.id && a.parentId == b.parentId && a.devno == b.devno && a.root == b.root && a.target == b.target
        && a.options == b.options && a.fsType == b.fsType && a.source == b.source && a.superOptions == b.superOptions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kestra::linuxos::MountTable table = kestra::linuxos::parseMountInfo(text);
    std::size_t read = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);

        const auto ours = kestra::linuxos::parseMountLine(line);
        if (ours) {
            check(read < table.size() && sameRecord(table[read], *ours), "the text is read as its lines are");
            ++read;
        }
        // libmount reads a line only up to a NUL; we leave such a line out.
        if (line.find('\0') != std::string_view::npos) {
            continue;
        }
        const auto theirs = oracle::libmountLine(line);
        if (ours) {
            check(theirs.has_value(), "libmount reads every line we read");
            check(oracle::sameMount(*ours, theirs->record), "libmount reads the same fields");
        } else if (theirs && oracle::kernelCouldWrite(*theirs)) {
            const std::string written = oracle::kernelLine(*theirs);
            const auto again = kestra::linuxos::parseMountLine(written);
            if (!again || !oracle::sameMount(*again, theirs->record)) {
                std::fprintf(stderr, "line: %.*s\nas the kernel writes it: %s\n", static_cast<int>(line.size()),
                             line.data(), written.c_str());
            }
            check(again.has_value(), "we read what libmount reads once the kernel has written it");
            check(oracle::sameMount(*again, theirs->record), "and with libmount's fields");
        }
    }
    check(read == table.size(), "the text holds no record its lines do not");
    return 0;
}
