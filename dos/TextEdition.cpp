#include "dos/TextEdition.h"

#include "app/Options.h"
#include "app/StoredTables.h"
#include "dos/DosProbe.h"
#include "dos/DosSurvey.h"
#include "dos/HostServices.h"
#include "dos/TextReport.h"
#include "report/ByteMath.h"
#include "survey/Totals.h"

#include <memory>

namespace kestra {

int runTextEdition(int argumentCount, char** arguments)
{
    const auto table = std::make_unique<MessageTable>(textEditionStoredTable);
    auto* survey = new DosSurvey(*table);
    auto* math = new ByteMath;
    if (parseOptions(*survey, argumentCount, arguments, *table, true) == 1) {
        delete survey;
        delete math;
        return 0;
    }
    surveyDrives(*survey, *makeDosServices());
    computeTotals(*math, *survey);
    fillReport(*survey, *math);
    delete math;
    delete survey;
    return 0;
}

} // namespace kestra
