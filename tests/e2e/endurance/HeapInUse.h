#pragma once

#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define KESTRA_HEAP_FROM_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRA_HEAP_FROM_SANITIZER 1
#endif
#endif

#ifdef KESTRA_HEAP_FROM_SANITIZER
// The sanitizer runtime's own count; not every compiler ships the header that declares it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kestra::testing {

// Bytes of heap the program holds: from the sanitizer's allocator when it replaces malloc.
inline std::size_t heapInUse()
{
#ifdef KESTRA_HEAP_FROM_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

} // namespace kestra::testing
