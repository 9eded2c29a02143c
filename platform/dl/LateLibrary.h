#pragma once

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

} // namespace kestra::dl
