#pragma once

#include "app/MessageTable.h"
#include "report/ShownText.h"
#include "survey/DriveSurvey.h"

#include <cstdint>
#include <string_view>

namespace kestra {

// The text edition's survey: the shared core and the text report's screen state.
class DosSurvey : public DriveSurvey {
public:
    // Decodes the table under programName, the name escape's eight characters.
    explicit DosSurvey(MessageTable& table, std::string_view programName = textEditionName);

    std::uint16_t colourOutput = 0;    // set by the report: 1 unless textOnlyOption is 1
    std::uint16_t savedTextColour = 0; // the screen's text colour when the report begins
    std::uint32_t savedBackColour = 0; // the screen's background colour when the report begins
    // How the report's output takes names, set before the survey: the probe's fields hold them so
    // and are cut and filled by the columns they take there.
    NamesCharset namesCharset;
};

} // namespace kestra
