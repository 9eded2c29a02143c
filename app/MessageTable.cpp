#include "app/MessageTable.h"

#include "app/CheckedOutput.h"
#include "app/DecoderConstants.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace kestra {

namespace {

constexpr std::size_t storedCharacters = messageStorage - 2; // 254, then the terminator
constexpr std::size_t readLimit = 255;
constexpr std::size_t textLimit = messageStorage - 1;
constexpr std::uint32_t usageFirst = 297;
constexpr std::uint32_t usageLast = 312;

// Writes decoded characters into an entry's storage. A name escape makes a text longer than
// its stored form, so characters past the storage are dropped instead of overrunning it;
// the length and the last character still run on, so the escapes read the same.
class EntryText {
public:
    explicit EntryText(char* text)
        : text_(text)
    {
    }

    bool endsInLineFeed() const { return length_ != 0 && last_ == '\n'; }

    void put(char c)
    {
        if (length_ < textLimit) {
            text_[length_] = c;
        }
        ++length_;
        last_ = c;
    }

    void replaceLast(char c)
    {
        --length_;
        put(c);
    }

    void dropLast() { --length_; }

    void terminate() { text_[std::min(length_, textLimit)] = 0; }

private:
    char* text_;
    std::size_t length_ = 0;
    char last_ = 0;
};

std::uint8_t decodedValue(std::uint8_t stored, std::uint8_t key, std::uint8_t position)
{
    return static_cast<std::uint8_t>(stored - (key + position));
}

std::uint8_t keyAfterBlank(std::uint8_t key)
{
    return static_cast<std::uint8_t>(key + decoder::blankOffset);
}

// Whether a stored text may decode longer than it is stored: only a name escape lengthens one.
// Runs the key on over the text, hidden tail and all, as decodeEntry does.
bool mayLengthen(const unsigned char* text, std::size_t length, std::uint8_t& key)
{
    bool lengthens = false;
    std::uint8_t position = 0;
    for (std::size_t read = 0; read < length && text[read] != 0; ++read) {
        if (text[read] == ' ') {
            key = keyAfterBlank(key);
            continue;
        }
        lengthens = lengthens || decodedValue(text[read], key, position) == decoder::nameEscape;
        ++position;
        key = text[read];
    }
    return lengthens;
}

// Decodes one text in its storage; returns the key after it. Every stored character gives at
// most one decoded one, so the text is read where it is written until a name escape lengthens
// it: from there on it is read from its copy in the work area.
std::uint8_t decodeEntry(char* storage, char* workArea, std::uint8_t key, std::string_view programName)
{
    const char* copy = storage;
    EntryText text(storage);
    std::uint8_t position = 0;
    for (std::size_t read = 0; read < readLimit; ++read) {
        const auto stored = static_cast<std::uint8_t>(copy[read]);
        if (stored == ' ') {
            key = keyAfterBlank(key);
            continue;
        }
        if (stored == 0) {
            break;
        }
        auto decoded = decodedValue(stored, key, position);
        if (decoded == decoder::lineBreakMarker) {
            decoded = '\n';
        }
        ++position;
        key = stored;
        if (!text.endsInLineFeed()) {
            text.put(static_cast<char>(decoded));
            continue;
        }
        switch (decoded) {
        case '\n':
            text.replaceLast(static_cast<char>(decoder::lineBreakMarker));
            break;
        case decoder::quoteEscape:
            text.replaceLast('"');
            break;
        case decoder::nameEscape:
            if (copy == storage) {
                const void* end = std::memchr(storage + read + 1, 0, readLimit - read - 1);
                const std::size_t rest = end == nullptr
                    ? readLimit - read - 1
                    : static_cast<std::size_t>(static_cast<const char*>(end) - (storage + read + 1));
                std::memcpy(workArea + read + 1, storage + read + 1, rest);
                workArea[read + 1 + rest] = 0;
                copy = workArea;
            }
            text.dropLast();
            for (const char c : programName) {
                text.put(c);
            }
            break;
        case decoder::endEscape:
            // The text ends at the line feed; the hidden tail only moves the key on.
            text.dropLast();
            text.terminate();
            for (++read; read < readLimit && copy[read] != 0; ++read) {
                const auto hidden = static_cast<std::uint8_t>(copy[read]);
                key = hidden == ' ' ? keyAfterBlank(key) : hidden;
            }
            return key;
        default:
            text.put(static_cast<char>(decoded));
            break;
        }
    }
    text.terminate();
    return key;
}

} // namespace

MessageTable::MessageTable(const StoredText (&stored)[messageCount])
{
    std::size_t rooms[messageCount];
    std::size_t total = 0;
    std::uint8_t key = decoder::startValue;
    for (std::uint32_t index = 0; index < messageCount; ++index) {
        const std::size_t length = std::min(stored[index].length, storedCharacters);
        const bool lengthens = mayLengthen(stored[index].bytes, length, key);
        const std::uint32_t number = index + 1;
        const bool work = number == capacityWorkEntry || number == freeWorkEntry;
        rooms[index] = lengthens || work ? messageStorage : length + 1;
        total += rooms[index];
    }
    storage_ = std::make_unique<char[]>(total);
    char* room = storage_.get();
    for (std::uint32_t index = 0; index < messageCount; ++index) {
        entries_[index] = room;
        const std::size_t length = std::min(stored[index].length, storedCharacters);
        if (length != 0) {
            std::memcpy(room, stored[index].bytes, length);
        }
        room += rooms[index];
    }
}

MessageTable::MessageTable()
    : storage_(std::make_unique<char[]>(messageCount * messageStorage))
{
    for (std::uint32_t index = 0; index < messageCount; ++index) {
        entries_[index] = storage_.get() + index * messageStorage;
    }
}

std::uint32_t decodeMessageTable(MessageTable& table, char* workArea, std::string_view programName)
{
    const std::uint32_t count = table.count() & 0xFFFF;
    std::uint8_t key = decoder::startValue;
    for (std::uint32_t number = 1; number <= count; ++number) {
        char* storage = table.entry(number);
        // An empty entry decodes to itself and leaves the key as it is.
        if (storage[0] != 0) {
            key = decodeEntry(storage, workArea, key, programName);
        }
    }
    return count;
}

int printUsage(const MessageTable& table)
{
    int result = 0;
    for (std::uint32_t number = usageFirst; number <= usageLast; ++number) {
        const std::string_view text(table.entry(number));
        result = writeOutput(stdout, text) ? static_cast<int>(text.size()) : -1;
    }
    // The windowed edition opens its window next: the text must not wait for the exit.
    flushOutput(stdout);
    return result;
}

} // namespace kestra
