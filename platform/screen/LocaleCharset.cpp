/*
 * Chooses between UTF-8 and ASCII output from the codeset name of the locale in force.
 */
#include "platform/screen/LocaleCharset.h"

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace kestra::screen {

ShownCharset localeCharset()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? ShownCharset::utf8 : ShownCharset::ascii;
}

ShownCharset userLocaleCharset()
{
    static const ShownCharset charset = [] {
        // Has to come before the query: a program starts in the "C" locale, which would be
        // reported instead.
        std::setlocale(LC_CTYPE, "");
        return localeCharset();
    }();
    return charset;
}

} // namespace kestra::screen

namespace kestra {

ShownCharset standardOutputCharset()
{
    // A file or pipe never loads the locale.
    return ::isatty(STDOUT_FILENO) == 1 ? screen::userLocaleCharset() : ShownCharset::utf8;
}

} // namespace kestra
