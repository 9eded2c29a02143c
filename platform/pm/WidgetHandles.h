#pragma once

#include "platform/pm/PmTypes.h"

class QWidget;

// The Qt side of the layer's windows, for tests and benchmarks that look at what is shown: an
// addition of our own, apart from PmAdditions.h because it names a Qt type.
namespace kestra::pm {

QWidget* widgetFromHandle(HWND window);
HWND handleFromWidget(const QWidget* widget);

} // namespace kestra::pm
