#pragma once

#include <utility>
#include <variant>

namespace kestra::linuxos {

// A failure: the system call that failed, or the source that told of it, and its errno value.
struct Error {
    const char* call = "";
    int code = 0;
};

// For calls that answer nothing but success.
struct Done {};

template <typename T>
class [[nodiscard]] ErrorOr {
public:
    ErrorOr(T value)
        : state_(std::move(value))
    {
    }
    ErrorOr(Error error)
        : state_(error)
    {
    }

    // Asking for the alternative that is not there is a fault of the caller's: it traps, and
    // so throws nothing, allocates nothing and needs no C library where a query's child runs.
    [[gnu::always_inline]] bool isError() const { return std::holds_alternative<Error>(state_); }
    [[gnu::always_inline]] const Error& error() const { return held<Error>(state_); }
    [[gnu::always_inline]] T& value() { return held<T>(state_); }
    [[gnu::always_inline]] const T& value() const { return held<T>(state_); }

private:
    template <typename Alternative, typename State>
    [[gnu::always_inline]] static auto& held(State& state)
    {
        auto* found = std::get_if<Alternative>(&state);
        if (found == nullptr) {
            __builtin_trap();
        }
        return *found;
    }

    std::variant<T, Error> state_;
};

} // namespace kestra::linuxos
