#pragma once

#include "app/MessageTable.h"

namespace kestra {

// The two editions' stored texts, generated at build time from app/messages/.
extern const StoredText windowedStoredTable[messageCount];
extern const StoredText textEditionStoredTable[messageCount];

} // namespace kestra
