#include "app/WindowSystem.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestra {

namespace {

const char* setValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

// Qt ends the process when it cannot open the display it is given, so a stale DISPLAY (an
// ssh session without forwarding) must count as no display, not as a failed run.
bool xServerAnswers(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

bool waylandSocketAnswers(const char* display)
{
    std::string path = display;
    if (path.front() != '/') {
        const char* runtime = setValue("XDG_RUNTIME_DIR");
        if (runtime == nullptr) {
            return false;
        }
        path = std::string(runtime) + '/' + path;
    }
    sockaddr_un address{};
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool answers = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

} // namespace

bool windowSystemAvailable()
{
    if (const char* display = setValue("DISPLAY"); display != nullptr && xServerAnswers(display)) {
        return true;
    }
    const char* wayland = setValue("WAYLAND_DISPLAY");
    return wayland != nullptr && waylandSocketAnswers(wayland);
}

} // namespace kestra
