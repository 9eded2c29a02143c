#pragma once

#include "app/MessageTable.h"
#include "app/StoredTables.h"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace kestra::testing {

struct Edition {
    const char* name;
    const char* wordingFile; // in app/messages/
    const StoredText (*stored)[messageCount];
    std::string_view programName;
    bool textEdition;
    const char* command; // as the usage text names the program
};

inline void PrintTo(const Edition& edition, std::ostream* out)
{
    *out << edition.name;
}

// The window, kestdos, and kestra's text report where no display exists.
inline const std::array<Edition, 3>& editions()
{
    static const std::array<Edition, 3> all{{
        {"windowed", "windowed.txt", &windowedStoredTable, windowedName, false, "kestra"},
        {"text", "textedition.txt", &textEditionStoredTable, textEditionName, true, "kestdos"},
        {"kestraText", "kestratext.txt", &kestraTextStoredTable, windowedName, true, "kestra"},
    }};
    return all;
}

inline std::string wordingPath(const Edition& edition)
{
    return std::string(KESTRA_WORDING_DIR) + "/" + edition.wordingFile;
}

// The edition's table as the program has it after start-up.
inline std::unique_ptr<MessageTable> decodedTable(const Edition& edition)
{
    auto table = std::make_unique<MessageTable>(*edition.stored);
    std::array<char, 1024> workArea{};
    decodeMessageTable(*table, workArea.data(), edition.programName);
    return table;
}

inline std::string usageText(const MessageTable& table)
{
    std::string usage;
    for (std::uint32_t number = 297; number <= 312; ++number) {
        usage += table.entry(number);
    }
    return usage;
}

} // namespace kestra::testing
