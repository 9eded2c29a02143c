#pragma once

#include "platform/pm/PmAdditions.h"

namespace kestra {

// The windowed edition's own resources: templates 100 and 101 and pointer 256.
const pm::ProgramResources& programResources();

} // namespace kestra
