/*
 * Sets up a survey over an otherwise empty message table with four known names, and finds the
 * survey's drive records by letter.
 */
#pragma once

#include "dos/DosSurvey.h"
#include "tests/support/EmptyTable.h"

#include <cstring>
#include <memory>

namespace kestra::testing {

// The text edition's survey over a table whose file-system names are known.
struct ProbeSurvey {
    ProbeSurvey()
    {
        std::strcpy(table->entry(45), "FAT");
        std::strcpy(table->entry(46), "CDFS");
        std::strcpy(table->entry(47), "NET");
        std::strcpy(table->entry(48), "CD-ROM");
    }

    // Walks the linked list from its head; null when no record has the letter.
    DriveRecord* record(char letter) const
    {
        for (DriveRecord* each = survey.firstRecord; each != nullptr; each = each->next) {
            if (each->letter == letter) {
                return each;
            }
        }
        return nullptr;
    }

    // Must stay declared before survey, whose initializer dereferences it.
    std::unique_ptr<MessageTable> table = makeEmptyTable();
    DosSurvey survey{*table};
};

} // namespace kestra::testing
