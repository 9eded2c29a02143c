#pragma once

#include <optional>

namespace kestra::dl {

// A shared library opened at run time and its calls bound by name, so that a run which never
// needs it never loads it. Closed again when it lacks a call, unless kept.
class LateLibrary {
public:
    explicit LateLibrary(const char* soname);
    ~LateLibrary();
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    template <typename Symbol>
    LateLibrary& bind(const char* name, Symbol*& symbol)
    {
        symbol = reinterpret_cast<Symbol*>(address(name));
        complete_ = complete_ && symbol != nullptr;
        return *this;
    }

    // True when the library opened and every call bound: it then stays loaded for the run.
    bool keep();

private:
    void* address(const char* name) const;

    void* handle_;
    bool complete_;
};

// A library's table of calls, opened and bound by bindCalls(library, calls) the first time it is
// asked for and kept for the run; nullptr when the library cannot be opened or lacks a call.
template <typename Calls, typename BindCalls>
const Calls* lateCalls(const char* soname, BindCalls bindCalls)
{
    static const std::optional<Calls> calls = [&]() -> std::optional<Calls> {
        Calls bound;
        LateLibrary library(soname);
        bindCalls(library, bound);
        if (!library.keep()) {
            return std::nullopt;
        }
        return bound;
    }();
    return calls ? &*calls : nullptr;
}

} // namespace kestra::dl
