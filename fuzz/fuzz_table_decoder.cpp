// Any stored bytes, not only the encoder's, decode without running past an entry's storage:
// a name escape lengthens a text, and a text without an end is cut at its read limit.

#include "Check.h"

#include "app/MessageTable.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using kestra::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Entries are separated by NUL bytes, as their terminators would separate them; a
    // separate heap block for each lets the sanitizer see a read past the stored form.
    std::vector<std::unique_ptr<unsigned char[]>> blocks;
    kestra::StoredText stored[kestra::messageCount] = {};
    std::size_t at = 0;
    for (std::uint32_t index = 0; index < kestra::messageCount && at < size; ++index) {
        const auto* end = static_cast<const std::uint8_t*>(std::memchr(data + at, 0, size - at));
        const std::size_t length = (end == nullptr ? data + size : end) - (data + at);
        blocks.push_back(std::make_unique<unsigned char[]>(length + 1));
        std::memcpy(blocks.back().get(), data + at, length);
        stored[index] = {blocks.back().get(), length};
        at += length + 1;
    }
    // The name escape's name comes from the last byte so both editions' lengths are tried.
    const bool textEdition = size > 0 && (data[size - 1] & 1) != 0;
    auto table = std::make_unique<kestra::MessageTable>(stored);
    auto workArea = std::make_unique<char[]>(1024);
    kestra::decodeMessageTable(*table, workArea.get(), textEdition ? kestra::textEditionName : kestra::windowedName);
    for (std::uint32_t number = 1; number <= kestra::messageCount; ++number) {
        check(std::memchr(table->entry(number), 0, kestra::messageStorage) != nullptr, "entry stays terminated");
        // The entries lie in order in one block, where the sanitizer cannot see a text run into
        // the next entry's room.
        if (number < kestra::messageCount) {
            check(table->entry(number) + std::strlen(table->entry(number)) < table->entry(number + 1),
                  "text ends before the next entry");
        }
    }
    return 0;
}
