#pragma once

#include "platform/pm/PmResources.h"

#include <QFont>
#include <span>

class QWidget;

namespace kestra::pm {

// "10.System Monospaced": the system's fixed-pitch font at 10 points; other faces by name.
QFont fontFromNameSize(PCSZ nameSize, const QFont& fallback);

// Colours and font of a template's presentation parameters, onto the widget's palette.
void applyPresParams(QWidget& widget, std::span<const PRESPARAM> presParams);

} // namespace kestra::pm
