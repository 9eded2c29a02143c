#pragma once

#include <cstdint>

namespace kestra {

// The option fields of the survey: an upper-case letter each, or 0 when not given.
struct OptionFields {
    char unitOption = 0;              // 0, 'K' or 'M'; the report writes the chosen unit back
    char includeAllOption = 0;        // 0 or 'A'
    char sameListOption = 0;          // 0 or 'S'
    std::uint16_t textOnlyOption = 0; // 1 for /T; the text edition only
    std::uint16_t jsonOption = 0;     // 1 for /J: the survey as JSON for scripts, whatever else is given
};

} // namespace kestra
