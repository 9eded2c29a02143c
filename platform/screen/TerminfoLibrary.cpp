#include "platform/screen/TerminfoLibrary.h"

#include <optional>

#include <dlfcn.h>

namespace kestra::screen {

namespace {

template <typename Symbol>
bool bind(void* library, const char* name, Symbol*& symbol)
{
    symbol = reinterpret_cast<Symbol*>(dlsym(library, name));
    return symbol != nullptr;
}

std::optional<TerminfoLibrary> openTerminfo()
{
    void* library = dlopen("libtinfo.so.6", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        return std::nullopt;
    }
    TerminfoLibrary calls;
    if (bind(library, "setupterm", calls.setupTerm) && bind(library, "del_curterm", calls.deleteTerminal)
        && bind(library, "tigetstr", calls.stringOf) && bind(library, "tigetnum", calls.numberOf)
        && bind(library, "tigetflag", calls.flagOf) && bind(library, "tparm", calls.parameters)
        && bind(library, "tputs", calls.putSequence) && bind(library, "cur_term", calls.currentTerminal)) {
        return calls;
    }
    dlclose(library);
    return std::nullopt;
}

} // namespace

const TerminfoLibrary* terminfoLibrary()
{
    static const std::optional<TerminfoLibrary> calls = openTerminfo();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::screen
