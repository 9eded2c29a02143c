/*
 * Hands out new records through a replaceable function pointer that is never null.
 */
#include "survey/RecordAllocator.h"

#include <new>

namespace kestra {
namespace {

DriveRecord* allocateFromHeap()
{
    // nothrow turns exhausted memory into the nullptr createRecord tests for, instead of an
    // exception.
    return new (std::nothrow) DriveRecord{};
}

RecordAllocator currentAllocator = allocateFromHeap;

} // namespace

DriveRecord* allocateRecord()
{
    return currentAllocator();
}

RecordAllocator exchangeRecordAllocator(RecordAllocator replacement)
{
    RecordAllocator previous = currentAllocator;
    currentAllocator = replacement != nullptr ? replacement : allocateFromHeap;
    return previous;
}

} // namespace kestra
