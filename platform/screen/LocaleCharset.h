#pragma once

#include "report/ShownText.h"

namespace kestra::screen {

// How a terminal in the locale now in force (LC_CTYPE) takes names: as UTF-8 where the locale
// reads it, else as ASCII alone. The one place the locale is asked.
ShownCharset localeCharset();

} // namespace kestra::screen

namespace kestra {

// How standard output takes names: a file or a pipe their UTF-8 as it is, a terminal as its
// locale shows them.
ShownCharset standardOutputCharset();

} // namespace kestra
