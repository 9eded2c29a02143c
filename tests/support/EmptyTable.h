#pragma once

#include "app/MessageTable.h"

#include <memory>

namespace kestra::testing {

// A table of empty texts with the full room in every entry, so a test writes the few entries
// it relies on by hand.
inline std::unique_ptr<MessageTable> makeEmptyTable()
{
    return std::make_unique<MessageTable>();
}

} // namespace kestra::testing
