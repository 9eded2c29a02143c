#pragma once

namespace kestra::pm {

// Makes the layer's own controls known to Qt's accessibility: a read-only slider is a gauge
// (a progress bar) with its arm's place as value; a list box's said lines are its items (SaidLines.h). Once per
// process; any later call does nothing.
void installAccessibleControls();

} // namespace kestra::pm
