/*
 * Classifies a character by binary search in the sorted range table; the column count and the
 * joining rule both come from the range found.
 */
#include "report/CharacterWidth.h"

#include "report/CharacterWidthTable.h"

#include <algorithm>

namespace kestra {
namespace {

const CharacterRange* rangeOf(char32_t code)
{
    const CharacterRange* end = characterRanges + characterRangeCount;
    // Finds the first range that ends at or after code; that range may still begin beyond it, so
    // its start is checked too.
    const CharacterRange* range = std::lower_bound(
        characterRanges, end, code, [](const CharacterRange& each, char32_t value) { return each.last < value; });
    return range != end && range->first <= code ? range : nullptr;
}

} // namespace

int characterColumns(char32_t code)
{
    const CharacterRange* range = rangeOf(code);
    if (range == nullptr || range->kind == CharacterKind::spacingMark) {
        return 1;
    }
    return range->kind == CharacterKind::wide ? 2 : 0;
}

bool joinsPrevious(char32_t code)
{
    const CharacterRange* range = rangeOf(code);
    return range != nullptr && range->kind != CharacterKind::wide;
}

} // namespace kestra
