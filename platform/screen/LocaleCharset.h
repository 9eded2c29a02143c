#pragma once

#include "report/ShownText.h"

namespace kestra::screen {

// How a terminal in the locale now in force (LC_CTYPE) takes names: as UTF-8 where the locale
// reads it, else as ASCII alone. The one place the locale is asked.
ShownCharset localeCharset();

// localeCharset of the user's locale: the character set (LC_CTYPE alone, so numbers keep their
// own formats) is set from the environment the first time this is asked, and only then, since
// loading it is a good part of a run's start and names beyond ASCII are rare.
ShownCharset userLocaleCharset();

} // namespace kestra::screen

namespace kestra {

// How standard output takes names: a file or a pipe their UTF-8 as it is, a terminal as the
// user's locale shows them.
ShownCharset standardOutputCharset();

} // namespace kestra
