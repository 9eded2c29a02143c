#pragma once

#include <term.h>

namespace kestra::screen {

// The terminfo calls of the screen, from libtinfo opened when a screen is first wanted: the plain
// report (/T, or output that is no terminal) never loads it.
struct TerminfoLibrary {
    decltype(&::setupterm) setupTerm = nullptr;
    decltype(&::del_curterm) deleteTerminal = nullptr;
    decltype(&::tigetstr) stringOf = nullptr;
    decltype(&::tigetnum) numberOf = nullptr;
    decltype(&::tigetflag) flagOf = nullptr;
    decltype(&::tparm) parameters = nullptr;
    decltype(&::tputs) putSequence = nullptr;
    TERMINAL** currentTerminal = nullptr; // cur_term, where setupterm leaves its description
};

// nullptr when libtinfo cannot be opened or lacks a call. Opened once, kept for the run.
const TerminfoLibrary* terminfoLibrary();

} // namespace kestra::screen
