#include "app/WindowSystem.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>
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

bool xDisplayAnswers()
{
    const char* display = setValue("DISPLAY");
    return display != nullptr && xServerAnswers(display);
}

bool waylandDisplayAnswers()
{
    const char* wayland = setValue("WAYLAND_DISPLAY");
    return wayland != nullptr && waylandSocketAnswers(wayland);
}

enum class PlatformAnswer { shows, showsNothing, notThere };

// One of QT_QPA_PLATFORM's platforms ("name" or "name:options"), as Qt would meet it.
PlatformAnswer platformAnswer(std::string_view platform)
{
    const std::string_view name = platform.substr(0, platform.find(':'));
    const auto is = [name](std::string_view other) {
        return std::ranges::equal(name, other,
                                  [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    if (is("xcb")) {
        return xDisplayAnswers() ? PlatformAnswer::shows : PlatformAnswer::notThere;
    }
    if (is("wayland")) {
        return waylandDisplayAnswers() ? PlatformAnswer::shows : PlatformAnswer::notThere;
    }
    // A screen of its own (a kiosk's, a board's) or one seen over the network; nothing to ask.
    if (is("eglfs") || is("linuxfb") || is("vnc")) {
        return PlatformAnswer::shows;
    }
    if (is("offscreen") || is("minimal")) {
        return PlatformAnswer::showsNothing;
    }
    // A platform Qt cannot load: it goes on to the next one named.
    return PlatformAnswer::notThere;
}

} // namespace

bool windowSystemAvailable()
{
    // Qt takes the first of the platforms named that it can open.
    if (const char* named = setValue("QT_QPA_PLATFORM"); named != nullptr) {
        for (std::string_view rest = named;;) {
            const std::size_t end = rest.find(';');
            switch (platformAnswer(rest.substr(0, end))) {
            case PlatformAnswer::shows:
                return true;
            case PlatformAnswer::showsNothing:
                return false;
            case PlatformAnswer::notThere:
                break;
            }
            if (end == std::string_view::npos) {
                return false;
            }
            rest.remove_prefix(end + 1);
        }
    }
    return xDisplayAnswers() || waylandDisplayAnswers();
}

} // namespace kestra
