#pragma once

#include <string_view>

namespace kestra::linuxos {

// File systems that hold no data of their own: the kernel's views (proc, sysfs, cgroup...),
// memory, stacking (overlay) and the bare fuse type, as libmount names them.
bool isPseudoFileSystem(std::string_view type);

// File systems whose data lies on another machine, as libmount names them.
bool isNetworkFileSystem(std::string_view type);

} // namespace kestra::linuxos
