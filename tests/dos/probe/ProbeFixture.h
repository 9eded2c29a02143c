#pragma once

#include "app/MessageTable.h"
#include "dos/DosSurvey.h"
#include "survey/RecordAllocator.h"

#include <cstring>
#include <memory>

namespace kestra::testing {

// A table of empty texts; a test writes the entries it relies on by hand after decoding.
inline const StoredText (&emptyTexts())[messageCount]
{
    static const unsigned char nothing[1] = {0};
    static StoredText texts[messageCount];
    for (StoredText& text : texts) {
        text = StoredText{nothing, 0};
    }
    return texts;
}

// The text edition's survey over a table whose file-system names are known.
struct ProbeSurvey {
    ProbeSurvey()
    {
        std::strcpy(table->entry(45), "FAT");
        std::strcpy(table->entry(46), "CDFS");
        std::strcpy(table->entry(47), "NET");
        std::strcpy(table->entry(48), "CD-ROM");
    }

    DriveRecord* record(char letter) const
    {
        for (DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
            if (each->letter == letter) {
                return each;
            }
        }
        return nullptr;
    }

    std::unique_ptr<MessageTable> table = std::make_unique<MessageTable>(emptyTexts());
    DosSurvey survey{*table};
};

// Lets `allowed` records be created, then memory runs out; restores the heap on leaving.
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
