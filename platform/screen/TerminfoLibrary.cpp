/*
 * Opens libtinfo at run time and binds the terminfo functions and the cur_term variable into one
 * table of pointers, handed out by address.
 */
#include "platform/screen/TerminfoLibrary.h"

#include "platform/dl/LateLibrary.h"

#include <optional>

namespace kestra::screen {

namespace {

std::optional<TerminfoLibrary> openTerminfo()
{
    TerminfoLibrary calls;
    dl::LateLibrary library("libtinfo.so.6");
    library.bind("setupterm", calls.setupTerm)
        .bind("del_curterm", calls.deleteTerminal)
        .bind("tigetstr", calls.stringOf)
        .bind("tigetnum", calls.numberOf)
        .bind("tigetflag", calls.flagOf)
        .bind("tparm", calls.parameters)
        .bind("tputs", calls.putSequence)
        .bind("cur_term", calls.currentTerminal);
    if (!library.keep()) {
        return std::nullopt;
    }
    return calls;
}

} // namespace

const TerminfoLibrary* terminfoLibrary()
{
    // Initialised on the first call only, a failure included: later calls then return nullptr
    // without another try.
    static const std::optional<TerminfoLibrary> calls = openTerminfo();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::screen
