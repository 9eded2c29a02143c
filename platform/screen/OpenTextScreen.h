#pragma once

#include "dos/TextScreen.h"

#include <memory>

namespace kestra {

// The screen of the controlling terminal, or nullptr where there is none to draw on in colour:
// no terminal, or one that cannot move its cursor up and across or has no colours.
std::unique_ptr<TextScreen> openTextScreen();

} // namespace kestra
