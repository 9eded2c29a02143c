#pragma once

#include "app/MessageTable.h"
#include "app/StoredTables.h"
#include "dos/DosServices.h"
#include "dos/DriveDetails.h"
#include "dos/TextScreen.h"

#include <string_view>

namespace kestra {

// What one program's text edition brings: its stored texts, the name its texts give it,
// whether the report still follows a bad option's usage text, and the command's name for its
// messages where the command line gives none.
struct TextEditionStart {
    const StoredText (*stored)[messageCount];
    std::string_view programName;
    bool reportAfterUsage;
    std::string_view commandName;
};

// kestdos: a bad option ends the run without a survey.
inline constexpr TextEditionStart kestdosStart{&textEditionStoredTable, textEditionName, false, "kestdos"};

// What the program's entry brings of the platform: the DOS services the probe asks, the opener
// of the screen, which only the colour report needs, how standard output takes names, and the
// drives' details, which only the document for scripts needs (nullptr: none told).
struct TextPlatform {
    DosServices& services;
    ScreenOpener openScreen;
    NamesCharset::Ask plainCharset;
    DriveDetailsLookup* details = nullptr;
};

// The text edition from start to end: its own message table, the options with /T and /J, one
// survey, the totals, one report or the document for scripts. Returns the exit status: 1 when the survey could see no
// drive at all or the output could not be written (each told on standard error as "name: ..."), else 0.
int runTextEdition(const TextEditionStart& start, const TextPlatform& platform, int argumentCount, char** arguments);

} // namespace kestra
