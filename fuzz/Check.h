#pragma once

#include <cstdio>
#include <cstdlib>

namespace kestra::fuzz {

// A broken property is a finding: say which, and stop so that libFuzzer keeps the input.
inline void check(bool holds, const char* property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace kestra::fuzz
