#include "tests/support/XServer.h"

#include "tests/support/SystemProgram.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace kestra::testing {
namespace {

// Xvfb with its output and errors to /dev/null, writing its display's number on readyFd.
pid_t spawnServer(const std::string& screen, int readyFd)
{
    std::vector<std::string> command{
        "Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-displayfd", std::to_string(readyFd)};
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& each : command) {
        argv.push_back(each.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t server = -1;
    const int started = posix_spawnp(&server, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? server : -1;
}

void stopServer(pid_t& server)
{
    if (server > 0) {
        kill(server, SIGTERM);
        waitpid(server, nullptr, 0);
    }
    server = -1;
}

// Whether the display answers with the screen we asked our server for.
bool serverAnswers(const std::string& display, int width, int height)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool answers = xcb_connection_has_error(connection) == 0;
    if (answers) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        answers = screen->width_in_pixels == width && screen->height_in_pixels == height;
    }
    xcb_disconnect(connection);
    return answers;
}

} // namespace

std::string XServer::start(int width, int height, int boundMilliseconds)
{
    if (!onPath("Xvfb")) {
        return "Xvfb is not installed";
    }
    const std::string screen = std::to_string(width) + 'x' + std::to_string(height) + "x24";
    // The server picks a free display itself and writes its number once it takes connections; it
    // does not reset when our probe of it, its first client, goes. Someone else's server on the
    // same number in another mount namespace (its own /tmp) can hold the abstract socket, where
    // clients go first: then the display must answer us, and a server that is not answered
    // holds its number while the next one picks another.
    std::vector<pid_t> passedOver;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) {
            break;
        }
        fcntl(ready[1], F_SETFD, 0);
        pid_t server = spawnServer(screen, ready[1]);
        close(ready[1]);
        char answer[16] = {};
        pollfd said{ready[0], POLLIN, 0};
        const ssize_t got = server > 0 && poll(&said, 1, boundMilliseconds) > 0
            ? read(ready[0], answer, sizeof answer - 1)
            : -1;
        close(ready[0]);
        const std::string number(answer, std::strcspn(answer, "\n"));
        if (got <= 0 || number.empty()) {
            // Another server took the same display in the same moment: try again.
            stopServer(server);
        } else if (serverAnswers(':' + number, width, height)) {
            server_ = server;
            display_ = ':' + number;
        } else {
            passedOver.push_back(server);
        }
    }
    for (pid_t& server : passedOver) {
        stopServer(server);
    }
    return display_.empty() ? "Xvfb gave no display that answers with its screen" : "";
}

void XServer::stop()
{
    stopServer(server_);
    display_.clear();
}

} // namespace kestra::testing
