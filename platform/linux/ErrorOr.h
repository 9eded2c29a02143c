#pragma once

#include <utility>
#include <variant>

namespace kestra::linuxos {

// A failed system call: which call, and its errno value.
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

    bool isError() const { return std::holds_alternative<Error>(state_); }
    const Error& error() const { return std::get<Error>(state_); }
    T& value() { return std::get<T>(state_); }
    const T& value() const { return std::get<T>(state_); }

private:
    std::variant<T, Error> state_;
};

} // namespace kestra::linuxos
