#pragma once

#include "dos/DosServices.h"

#include <memory>

namespace kestra {

// The DOS services on this machine's own drives, as the host's interrupt 21h layer gives them.
std::unique_ptr<DosServices> makeDosServices();

} // namespace kestra
