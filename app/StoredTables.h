#pragma once

#include "app/MessageTable.h"

namespace kestra {

// The stored texts, generated at build time from app/messages/: the window's, the text
// edition's, and kestra's text report where no display exists.
extern const StoredText windowedStoredTable[messageCount];
extern const StoredText textEditionStoredTable[messageCount];
extern const StoredText kestraTextStoredTable[messageCount];

} // namespace kestra
