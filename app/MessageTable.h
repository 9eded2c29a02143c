#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace kestra {

inline constexpr std::uint32_t messageCount = 318;
inline constexpr std::size_t messageStorage = 256;

// The entries the report works in (the unit ruler, the raw figures), whatever their texts:
// they keep messageStorage characters of room.
inline constexpr std::uint32_t capacityWorkEntry = 19;
inline constexpr std::uint32_t freeWorkEntry = 20;

// One stored (scrambled) text as the build generates it.
struct StoredText {
    const unsigned char* bytes; // without terminator
    std::size_t length;
};

// The table of texts: entries 1 to 318, each in writable storage of its own. An entry has room
// for its stored text and terminator, or messageStorage characters where the report works in it
// or a name escape may lengthen its text. Holds the stored texts until decodeMessageTable turns
// them into plain text in place.
class MessageTable {
public:
    explicit MessageTable(const StoredText (&stored)[messageCount]);
    // Every entry empty, with messageStorage characters of room: for texts written in by hand.
    MessageTable();
    // The entries point into the table's own block.
    MessageTable(const MessageTable&) = delete;
    MessageTable& operator=(const MessageTable&) = delete;

    std::uint32_t count() const { return messageCount; }
    char* entry(std::uint32_t number) { return entries_[number - 1]; }
    const char* entry(std::uint32_t number) const { return entries_[number - 1]; }

private:
    // One block for all the entries, in their order: the pages a fixed room for each would
    // touch cost more.
    std::unique_ptr<char[]> storage_;
    char* entries_[messageCount] = {};
};

// The windowed edition's name escape gives "KESTRA  ", the text edition's "KESTDOS ".
inline constexpr std::string_view windowedName = "KESTRA  ";
inline constexpr std::string_view textEditionName = "KESTDOS ";

// Decodes every entry in place, front to back; workArea holds at least 1024 characters.
std::uint32_t decodeMessageTable(MessageTable& table, char* workArea, std::string_view programName);

// Writes entries 297 to 312 to standard output; returns the last write's result.
int printUsage(const MessageTable& table);

} // namespace kestra
