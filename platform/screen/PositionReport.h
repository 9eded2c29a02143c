#pragma once

#include "dos/TextScreen.h"

#include <optional>
#include <string_view>

namespace kestra::screen {

// The cursor position in a terminal's answer to the position query (ESC [ row ; column R).
// Bytes before the answer (keys typed ahead) are passed over; nothing when no whole answer is in
// reply or its numbers do not fit.
std::optional<rccoord> parsePositionReport(std::string_view reply);

} // namespace kestra::screen
