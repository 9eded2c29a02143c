#pragma once

#include <cstddef>
#include <span>

namespace kestra {

// The icon's images, drawn at build time (tools/icon): 32 x 32 in 16 colours, 40 x 40 in
// 256 colours, and 32 x 32 in 16 colours for displays of 640 x 350.
inline constexpr std::size_t iconImageCount = 3;
extern const std::span<const unsigned char> iconPngs[iconImageCount];

} // namespace kestra
