/*
 * Maps one block per child: a guard page lowest, 64 KiB of stack above it, then the child's data
 * from top() up. The object owns the block; moving from it or abandoning it leaves block_ null, so
 * the destructor then unmaps nothing.
 */
#include "platform/linux/query/ChildStack.h"

#include "platform/linux/sys/System.h"

#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace kestra::linuxos {

namespace {

// A query's deepest chain of frames holds one path part (PATH_MAX) or the btrfs answer, and a
// few statx copies: under 8 KiB.
constexpr std::size_t stackBytes = std::size_t{64} * 1024;

} // namespace

ErrorOr<ChildStack> ChildStack::make(std::size_t dataBytes)
{
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages: with 4096-byte pages, 5000 bytes take 8192 and 0 take none.
    const std::size_t dataRoom = (dataBytes + page - 1) / page * page;
    const std::size_t size = page + stackBytes + dataRoom;
    auto mapped = sys::mmap(size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK);
    if (mapped.isError()) {
        return mapped.error();
    }
    auto* block = static_cast<char*>(mapped.value());
    // Owned from here on, so the error return below unmaps the block.
    ChildStack stack(block, size, block + page + stackBytes);
    // An overflow faults there instead of running into other memory.
    auto guarded = sys::mprotect(block, page, PROT_NONE);
    if (guarded.isError()) {
        return guarded.error();
    }
    return stack;
}

ChildStack::ChildStack(char* block, std::size_t size, char* top)
    : block_(block)
    , size_(size)
    , top_(top)
{
}

ChildStack::ChildStack(ChildStack&& other) noexcept
    : block_(std::exchange(other.block_, nullptr))
    , size_(std::exchange(other.size_, 0))
    , top_(std::exchange(other.top_, nullptr))
{
}

ChildStack& ChildStack::operator=(ChildStack&& other) noexcept
{
    if (this != &other) {
        // The old block goes at once: no child may still be running on it.
        unmap();
        block_ = std::exchange(other.block_, nullptr);
        size_ = std::exchange(other.size_, 0);
        top_ = std::exchange(other.top_, nullptr);
    }
    return *this;
}

// Forgets the block without unmapping it, so it stays mapped after this object is destroyed.
void ChildStack::abandon()
{
    block_ = nullptr;
    size_ = 0;
    top_ = nullptr;
}

void ChildStack::unmap()
{
    if (block_ != nullptr) {
        static_cast<void>(sys::munmap(block_, size_));
        abandon();
    }
}

} // namespace kestra::linuxos
