/*
 * Fills a table of terminfo entry points by symbol name from the shared library libtinfo.so.6.
 */
#include "platform/screen/TerminfoLibrary.h"

#include "platform/dl/LateLibrary.h"

namespace kestra::screen {

const TerminfoLibrary* terminfoLibrary()
{
    return dl::lateCalls<TerminfoLibrary>("libtinfo.so.6", [](dl::LateLibrary& library, TerminfoLibrary& calls) {
        // Each symbol must be paired with the field of its own type; cur_term is a variable, so
        // its field receives a pointer to it.
        library.bind("setupterm", calls.setupTerm)
            .bind("del_curterm", calls.deleteTerminal)
            .bind("tigetstr", calls.stringOf)
            .bind("tigetnum", calls.numberOf)
            .bind("tigetflag", calls.flagOf)
            .bind("tparm", calls.parameters)
            .bind("tputs", calls.putSequence)
            .bind("cur_term", calls.currentTerminal);
    });
}

} // namespace kestra::screen
