#pragma once

#include "app/MessageTable.h"
#include "app/StoredTables.h"

#include <string_view>

namespace kestra {

// What one program's text edition brings: its stored texts, the name its texts give it, and
// whether the report still follows a bad option's usage text.
struct TextEditionStart {
    const StoredText (*stored)[messageCount];
    std::string_view programName;
    bool reportAfterUsage;
};

// kestdos: a bad option ends the run without a survey.
inline constexpr TextEditionStart kestdosStart{&textEditionStoredTable, textEditionName, false};

// The text edition from start to end: its own message table, the options with /T, one survey,
// the totals, one report. Returns the exit status, 0 on every path.
int runTextEdition(const TextEditionStart& start, int argumentCount, char** arguments);

} // namespace kestra
