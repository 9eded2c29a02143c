#pragma once

#include "survey/ControlProgram.h"
#include "survey/MountPointLookup.h"

#include <memory>

namespace kestra {

// The Control Program calls on this machine's own drives. The same object answers where each
// drive letter of its last survey is mounted, for the report list's tooltips.
class HostCalls : public ControlProgram, public MountPointLookup {};

std::unique_ptr<HostCalls> makeControlProgram();

} // namespace kestra
