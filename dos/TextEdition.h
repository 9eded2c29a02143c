#pragma once

#include "app/MessageTable.h"
#include "app/StoredTables.h"
#include "dos/DosServices.h"
#include "dos/DriveDetails.h"
#include "dos/TextScreen.h"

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

// What the program's entry brings of the platform: the DOS services the probe asks, the
// opener of the screen, which only the colour report needs, and the drives' details, which
// only the document for scripts needs (nullptr: none told).
struct TextPlatform {
    DosServices& services;
    ScreenOpener openScreen;
    DriveDetailsLookup* details = nullptr;
};

// The text edition from start to end: its own message table, the options with /T and /J, one
// survey, the totals, one report. Returns the exit status: 0, or 1 when the document for
// scripts could not be written.
int runTextEdition(const TextEditionStart& start, const TextPlatform& platform, int argumentCount, char** arguments);

} // namespace kestra
