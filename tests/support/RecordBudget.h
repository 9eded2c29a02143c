#pragma once

#include "survey/RecordAllocator.h"

namespace kestra::testing {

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
