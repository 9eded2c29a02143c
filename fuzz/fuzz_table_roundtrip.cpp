// Wording, as the wording files spell it, scrambled by the build's encoder must decode back
// to the same texts, in either edition's name.

#include "Check.h"

#include "app/MessageTable.h"
#include "tools/Scrambler.h"
#include "tools/Wording.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

using kestra::fuzz::check;

namespace {

void checkDecodes(const kestra::tools::WordingTable& wording, const kestra::StoredText (&stored)[kestra::messageCount],
                  std::string_view programName)
{
    // Each call decodes into a new table, so the second name does not start from texts the first
    // one left behind.
    auto table = std::make_unique<kestra::MessageTable>(stored);
    char workArea[1024] = {};
    check(kestra::decodeMessageTable(*table, workArea, programName) == kestra::messageCount, "every entry decoded");
    for (std::uint32_t number = 1; number <= kestra::messageCount; ++number) {
        // Message numbers start at 1 and the wording's entries at 0.
        const std::string expected = kestra::tools::decodedText(wording.entries[number - 1], programName);
        // The terminator is looked for first, because the comparison below reads the entry up to
        // it.
        check(std::memchr(table->entry(number), 0, kestra::messageStorage) != nullptr, "entry stays terminated");
        check(expected == table->entry(number), "decoded text equals its wording");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto wording = std::make_unique<kestra::tools::WordingTable>();
    std::string error;
    // Text that is not valid wording is no finding; it only ends the run.
    if (!kestra::tools::parseWording(text, "fuzz", *wording, error)) {
        return 0;
    }
    auto stored = std::make_unique<kestra::tools::StoredTable>();
    // The encoder may refuse wording that parsed, as long as it leaves a message.
    if (!kestra::tools::scrambleTable(*wording, *stored, error)) {
        check(!error.empty(), "a refusal says why");
        return 0;
    }
    kestra::StoredText texts[kestra::messageCount];
    for (std::uint32_t index = 0; index < kestra::messageCount; ++index) {
        const auto& form = (*stored)[index];
        check(form.size() <= kestra::tools::storedLimit, "stored form fits its storage");
        // A NUL inside the form would look like its end. An empty form is not searched, since its
        // data pointer may be null.
        check(form.empty() || std::memchr(form.data(), 0, form.size()) == nullptr, "stored form holds no terminator");
        // Only a pointer and a length are set here, so stored has to outlive both decodes below.
        texts[index] = {form.data(), form.size()};
    }
    checkDecodes(*wording, texts, kestra::windowedName);
    checkDecodes(*wording, texts, kestra::textEditionName);
    return 0;
}
