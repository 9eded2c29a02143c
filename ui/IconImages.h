#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kestra {

// The icon's images, drawn at build time (tools/icon): 32 x 32 in 16 colours, 40 x 40 in
// 256 colours, and 32 x 32 in 16 colours for displays of 640 x 350; then 16, 22, 24, 48 and
// 64 pixels square in 256 colours, for the window's icon property.
// Each is a palette (0xAARRGGBB, alpha 0 for the mask) and its indices, top row first.
struct IconImage {
    std::span<const std::uint32_t> palette;
    std::span<const unsigned char> pixels;
};
inline constexpr std::size_t iconImageCount = 8;
extern const IconImage iconImages[iconImageCount];

} // namespace kestra
