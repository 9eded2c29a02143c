/*
 * Builds the shared survey core and checks the text report's requirements at compile time.
 */
#include "dos/DosSurvey.h"

#include "report/ReportLayout.h"

namespace kestra {

static_assert(ReportSurvey<DosSurvey>, "the text report reads this survey");

DosSurvey::DosSurvey(MessageTable& table, std::string_view programName)
    : DriveSurvey(table, programName)
{
}

} // namespace kestra
