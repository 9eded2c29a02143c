#pragma once

#include <chrono>

namespace kestra::linuxos {

// How long a network or FUSE drive may take to answer.
inline constexpr std::chrono::seconds queryBound{2};

} // namespace kestra::linuxos
