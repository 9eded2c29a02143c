#pragma once

#include "app/MessageTable.h"
#include "survey/RecordAllocator.h"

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

// Lets the first `allowed` records be created, then reports exhausted memory; restores the
// heap allocator when it goes out of scope.
class RecordBudget {
public:
    explicit RecordBudget(int allowed)
    {
        remaining() = allowed;
        previous_ = exchangeRecordAllocator(&allocate);
    }
    ~RecordBudget() { exchangeRecordAllocator(previous_); }
    RecordBudget(const RecordBudget&) = delete;
    RecordBudget& operator=(const RecordBudget&) = delete;

    static void allow(int more) { remaining() = more; }

private:
    static int& remaining()
    {
        static int count = 0;
        return count;
    }
    static DriveRecord* allocate()
    {
        if (remaining() <= 0) {
            return nullptr;
        }
        --remaining();
        return new DriveRecord{};
    }

    RecordAllocator previous_;
};

} // namespace kestra::testing
