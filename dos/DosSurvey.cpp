#include "dos/DosSurvey.h"

namespace kestra {

DosSurvey::DosSurvey(MessageTable& table, std::string_view programName)
    : DriveSurvey(table, programName)
{
}

} // namespace kestra
