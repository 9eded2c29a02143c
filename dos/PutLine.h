#pragma once

#include "dos/DosSurvey.h"
#include "dos/TextScreen.h"

#include <cstddef>
#include <cstdint>

namespace kestra {

// What putLine writes: the text, the text and then its highlight, or the highlight alone.
inline constexpr std::uint16_t putText = 0;
inline constexpr std::uint16_t putTextAndHighlight = 1;
inline constexpr std::uint16_t putHighlight = 2;

// A highlight is copied into a buffer of this size: at most 79 characters.
inline constexpr std::size_t highlightBufferSize = 80;

// One row of the colour report: advance rows down (0 or 1, scrolling at the bottom), the text
// from column 1 (a leading line feed left out), and its characters from hiStart on, at most
// hiLength of them, rewritten in the highlight's colours. The survey's saved colours are in
// force afterwards.
void putLine(TextScreen& screen, const DosSurvey& survey, const char* text, std::uint16_t colour,
             std::uint32_t backColour, std::uint16_t advance, std::uint16_t mode, std::uint16_t hiStart = 0,
             std::uint16_t hiLength = 0, std::uint16_t hiColour = 0, std::uint32_t hiBackColour = 0);

} // namespace kestra
