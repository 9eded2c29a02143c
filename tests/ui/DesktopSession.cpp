#include "tests/ui/DesktopSession.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kestra::testing {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> kept;
    for (char** each = environ; *each != nullptr; ++each) {
        const std::string entry = *each;
        if (!changes.contains(entry.substr(0, entry.find('=')))) {
            kept.push_back(entry);
        }
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) {
            kept.push_back(name + '=' + value);
        }
    }
    return kept;
}

// Starts a program with its output to outputFd (or nowhere) and its errors to errorFd (or
// nowhere); it inherits every descriptor that is not close-on-exec. The child's pid, or -1.
int spawn(std::vector<std::string> command, const std::map<std::string, std::string>& changes, int outputFd,
          int errorFd = -1)
{
    std::vector<std::string> environment = environmentWith(changes);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (errorFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    pid_t child = -1;
    const int started = posix_spawnp(&child, command.front().c_str(), &actions, nullptr, pointers(command).data(),
                                     pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

void stop(int& pid)
{
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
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

bool managerRuns(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool runs = false;
    if (xcb_connection_has_error(connection) == 0) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        if (atom != nullptr && atom->atom != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            runs = property != nullptr && xcb_get_property_value_length(property) > 0;
            std::free(property);
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return runs;
}

bool onPath(const char* program)
{
    std::string path = std::getenv("PATH") == nullptr ? "/usr/bin:/bin" : std::getenv("PATH");
    std::stringstream folders(path);
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        if (::access((folder + '/' + program).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

DesktopSession::~DesktopSession()
{
    stop(manager_);
    stop(server_);
}

std::string DesktopSession::start(int width, int height)
{
    if (!onPath("Xvfb") || !onPath("openbox")) {
        return "Xvfb or openbox is not installed";
    }
    // A server of someone else's may answer on the display in the same moment: then try again.
    std::string why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        why = startOnce(width, height);
        if (why.empty()) {
            return why;
        }
        stop(manager_);
        stop(server_);
        display_.clear();
    }
    return why;
}

std::string DesktopSession::startOnce(int width, int height)
{
    const std::string screen = std::to_string(width) + 'x' + std::to_string(height) + "x24";
    // The server picks a free display itself and writes its number once it takes connections; it
    // does not reset when our probe of it, its first client, goes. Someone else's server on the
    // same number in another mount namespace (its own /tmp) can hold the abstract socket, where
    // clients go first: then the display must answer us, and a server that is not answered
    // holds its number while the next one picks another.
    std::vector<int> passedOver;
    for (int attempt = 0; attempt < 20 && display_.empty(); ++attempt) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            break;
        }
        ::fcntl(ready[1], F_SETFD, 0);
        int server = spawn(
            {"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset", "-displayfd", std::to_string(ready[1])},
            {}, -1);
        ::close(ready[1]);
        char answer[16] = {};
        const ssize_t got = server > 0 ? ::read(ready[0], answer, sizeof answer - 1) : -1;
        ::close(ready[0]);
        const std::string number(answer, std::strcspn(answer, "\n"));
        if (got <= 0 || number.empty()) {
            // Another server took the same display in the same moment: try again.
            stop(server);
        } else if (serverAnswers(':' + number, width, height)) {
            server_ = server;
            display_ = ':' + number;
        } else {
            passedOver.push_back(server);
        }
    }
    for (int& server : passedOver) {
        stop(server);
    }
    if (display_.empty()) {
        return "Xvfb gave no display that answers with its screen";
    }
    char said[] = "/tmp/kestra-openbox-XXXXXX";
    const int saying = ::mkstemp(said);
    manager_ = spawn({"openbox"}, {{"DISPLAY", display_}}, saying, saying);
    ::close(saying);
    std::ifstream words(said);
    ::unlink(said);
    for (int wait = 0; wait < 600; ++wait) {
        if (managerRuns(display_)) {
            return {};
        }
        int status = 0;
        if (::waitpid(manager_, &status, WNOHANG) == manager_) {
            manager_ = -1;
            std::string first;
            std::getline(words, first);
            return "openbox ended at once on " + display_ + " (status " + std::to_string(status) + "): " + first;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "openbox did not take " + display_ + " within 30 s";
}

bool DesktopSession::setResources(const std::string& resources)
{
    xcb_connection_t* connection = xcb_connect(display_.c_str(), nullptr);
    bool set = xcb_connection_has_error(connection) == 0;
    if (set) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_void_cookie_t done = xcb_change_property_checked(
            connection, XCB_PROP_MODE_REPLACE, root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
            static_cast<std::uint32_t>(resources.size()), resources.data());
        xcb_generic_error_t* error = xcb_request_check(connection, done);
        set = error == nullptr;
        std::free(error);
    }
    xcb_disconnect(connection);
    return set;
}

std::map<std::string, std::string> measure(const std::string& program, const std::vector<std::string>& arguments,
                                           const std::map<std::string, std::string>& changes, int& exitStatus,
                                           std::string* errors)
{
    std::map<std::string, std::string> measures;
    int output[2];
    exitStatus = -1;
    if (::pipe2(output, O_CLOEXEC) != 0) {
        return measures;
    }
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    char said[] = "/tmp/kestra-errors-XXXXXX";
    const int saying = errors == nullptr ? -1 : ::mkstemp(said);
    const int child = spawn(command, changes, output[1], saying);
    ::close(output[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        exitStatus = WEXITSTATUS(status);
    }
    if (saying >= 0) {
        ::close(saying);
        std::ifstream written(said);
        errors->assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
        ::unlink(said);
    }
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find(' ');
        measures[line.substr(0, blank)] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return measures;
}

std::vector<double> numbers(const std::string& value)
{
    std::vector<double> found;
    std::stringstream fields(value);
    for (double each = 0; fields >> each;) {
        found.push_back(each);
    }
    return found;
}

} // namespace kestra::testing
