#pragma once

#include "dos/DosSurvey.h"
#include "dos/DriveDetails.h"
#include "report/ByteMath.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kestra {

// The document's own version; docs/kestra-survey.schema.json describes it.
inline constexpr int jsonSchemaVersion = 1;

// What the document tells beside the survey.
struct JsonRun {
    std::string_view version;         // the program's
    std::uint64_t surveyMilliseconds; // how long the survey and its totals took
};

// The survey and its totals as one JSON document and a line feed, the same whatever the options:
// every lettered drive in any state, whether the report lists it without and with /A, figures in
// bytes. Names are escaped to ASCII, bytes that are no UTF-8 replaced. details may be nullptr.
std::string composeJsonReport(const DosSurvey& survey, const ByteMath& math, DriveDetailsLookup* details,
                              const JsonRun& run);

} // namespace kestra
