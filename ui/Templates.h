#pragma once

#include "platform/pm/PmResources.h"

namespace kestra {

// Resource ids of the windowed edition.
inline constexpr pm::ULONG mainDialogId = 100;
inline constexpr pm::ULONG helpDialogId = 101;
inline constexpr pm::ULONG iconId = 256;

// Controls of the main dialog.
inline constexpr pm::USHORT reportListId = 101;
inline constexpr pm::USHORT refreshCommand = 102;
inline constexpr pm::USHORT quitCommand = 103;
inline constexpr pm::USHORT gaugeId = 105;
inline constexpr pm::USHORT grandTotalLineId = 106;
inline constexpr pm::USHORT helpButtonId = 107;
inline constexpr pm::USHORT columnCaptionsId = 108;
inline constexpr pm::USHORT unitRulerId = 110;

// Controls of the help dialog.
inline constexpr pm::USHORT usageLineId = 999;
inline constexpr pm::USHORT helpLastLineId = 100;

extern const pm::DLGTEMPLATE mainDialogTemplate;
extern const pm::DLGTEMPLATE helpDialogTemplate;

} // namespace kestra
