#pragma once

#include "report/ByteMath.h"
#include "survey/DriveSurvey.h"

namespace kestra {

// The totals pass after every survey: byte counts of the valid records, the local, remote and
// grand totals, the two marker letters, remoteCount and the single-list switch. It belongs to
// the ByteMath's work, but report/ knows no survey, so it lives here and is given the ByteMath.
void computeTotals(const ByteMath& math, DriveSurvey& survey);

// Whether the totals add the drive: valid, not empty, not removable, not a CD. Removable media
// and CD drives are listed but never summed or marked.
bool isCounted(const DriveRecord& record);

} // namespace kestra
