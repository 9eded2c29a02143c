#include "platform/screen/LocaleCharset.h"

#include <cstring>
#include <langinfo.h>
#include <unistd.h>

namespace kestra::screen {

ShownCharset localeCharset()
{
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? ShownCharset::utf8 : ShownCharset::ascii;
}

} // namespace kestra::screen

namespace kestra {

ShownCharset standardOutputCharset()
{
    return ::isatty(STDOUT_FILENO) == 1 ? screen::localeCharset() : ShownCharset::utf8;
}

} // namespace kestra
