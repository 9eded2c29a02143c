#pragma once

#include "platform/linux/sys/ErrorOr.h"

#include <cstddef>

namespace kestra::linuxos {

// The memory a child that shares this process's memory runs in: a stack under a guard page,
// and above it room for what the child is given to work on, which must not be this
// process's own memory (the child may outlive it). Unmapped when dropped: only once the child
// is gone.
class ChildStack {
public:
    ChildStack() = default;
    static ErrorOr<ChildStack> make(std::size_t dataBytes);

    ChildStack(ChildStack&& other) noexcept;
    ChildStack& operator=(ChildStack&& other) noexcept;
    ChildStack(const ChildStack&) = delete;
    ChildStack& operator=(const ChildStack&) = delete;
    ~ChildStack() { unmap(); }

    // The stack's first address: it grows down from here, and what the child is given lies
    // from here up.
    void* top() const { return top_; }
    // For a child that may still run on it when this process ends.
    void abandon();

private:
    ChildStack(char* block, std::size_t size, char* top);
    void unmap();

    char* block_ = nullptr;
    std::size_t size_ = 0;
    char* top_ = nullptr;
};

} // namespace kestra::linuxos
