#include "dos/DosSurvey.h"

namespace kestra {

DosSurvey::DosSurvey(MessageTable& table)
    : DriveSurvey(table, textEditionName)
{
}

} // namespace kestra
