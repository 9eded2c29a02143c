#pragma once

#include "platform/pm/PmResources.h"

#include <QIcon>
#include <QPixmap>

namespace kestra::pm {

// Every image of a pointer resource; empty when the resource is not bound.
QIcon iconFromResource(ULONG id);
// The icon a WinLoadPointer handle stands for; empty once destroyed.
QIcon iconFromPointer(HPOINTER pointer);
// The system icon size, as an SS_ICON static shows its pointer.
inline constexpr int systemIconSize = 32;

} // namespace kestra::pm
