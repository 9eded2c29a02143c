#pragma once

#include "survey/DriveRecord.h"

namespace kestra {

// Obtains the storage of one new record, or nullptr when memory is exhausted. Whatever it
// returns is released with delete. Tests replace it to make the survey run out of memory.
using RecordAllocator = DriveRecord* (*)();

DriveRecord* allocateRecord();

// Installs a replacement (nullptr restores the default) and returns the one it replaces.
RecordAllocator exchangeRecordAllocator(RecordAllocator replacement);

} // namespace kestra
