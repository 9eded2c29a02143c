#pragma once

#include "platform/pm/PmResources.h"

namespace kestra::pm {

// The bound program's template and pointer of that id; none when it has no such resource.
const DLGTEMPLATE* findDialogTemplate(ULONG id);
const POINTERRESOURCE* findPointerResource(ULONG id);

} // namespace kestra::pm
