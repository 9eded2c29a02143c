#pragma once

#include "app/MessageTable.h"

#include <memory>

namespace kestra::testing {

// A table of empty texts: decoding leaves every entry empty, so a test writes the few
// entries it relies on by hand.
inline const StoredText (&emptyStoredTexts())[messageCount]
{
    static const unsigned char nothing[1] = {0};
    static StoredText texts[messageCount];
    for (StoredText& text : texts) {
        text = StoredText{nothing, 0};
    }
    return texts;
}

inline std::unique_ptr<MessageTable> makeEmptyTable()
{
    return std::make_unique<MessageTable>(emptyStoredTexts());
}

} // namespace kestra::testing
