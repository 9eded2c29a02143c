#include "platform/screen/OpenTextScreen.h"

#include "platform/screen/LocaleCharset.h"
#include "platform/screen/TerminalScreen.h"

#include <fcntl.h>

namespace kestra {

// The controlling terminal itself, so the screen is reached even when standard output is not.
std::unique_ptr<TextScreen> openTextScreen()
{
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    return screen::TerminalScreen::open(fd, screen::userLocaleCharset);
}

} // namespace kestra
