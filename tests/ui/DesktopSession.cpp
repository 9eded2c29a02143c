/*
 * Gives UI tests a desktop of their own and runs programs whose output is read as named measures.
 * start() makes up to three attempts; each starts the X server, spawns openbox on its display and
 * polls until a window manager has announced itself there. manager_ holds openbox's pid, or -1
 * when there is none to stop, and both the retry loop and the destructor rely on that. measure()
 * uses the same spawn helper but knows nothing of a session: the caller passes the display in the
 * environment changes.
 */
#include "tests/ui/DesktopSession.h"

#include "tests/support/RunProgram.h"
#include "tests/support/SystemProgram.h"

#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kestra::testing {
namespace {

// Makes the null-terminated array that posix_spawnp expects for arguments and environment. The
// pointers lead into texts, which must outlive the array and stay unchanged while it is used.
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
        // Every variable named in changes is dropped here, and only those with a value are added
        // again below. {"DISPLAY", ":5"} thus replaces the entry, and {"LANG", ""} removes it.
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
        // The duplicate made in the child is not close-on-exec, so a pipe opened with O_CLOEXEC
        // still reaches the program as its standard output.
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
    // Both pointer arrays are temporaries that live until the call returns. posix_spawnp reports
    // failure through its result, and the pid is then not to be relied on, hence the -1 below.
    const int started = posix_spawnp(&child, command.front().c_str(), &actions, nullptr, pointers(command).data(),
                                     pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    return started == 0 ? child : -1;
}

void stop(int& pid)
{
    // The guard matters because kill() with -1 would signal every process the user may signal.
    // Waiting after SIGTERM reaps the child, and the reset to -1 makes a second call do nothing.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

bool managerRuns(const std::string& display)
{
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    bool runs = false;
    if (xcb_connection_has_error(connection) == 0) {
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        // Window managers that follow the EWMH set this property on the root window. The 1 asks
        // for the atom only if it exists already, so the check does not create it; XCB_ATOM_NONE
        // then means that nobody has announced anything yet.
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
    // xcb_connect returns an object even when the connection failed, so it has to be released on
    // both paths.
    xcb_disconnect(connection);
    return runs;
}

} // namespace

DesktopSession::~DesktopSession()
{
    // The body runs before server_ is destroyed, so openbox is ended while its display still
    // exists.
    stop(manager_);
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
        // Undoes the attempt before the next one, and after the last one too, so a failed start
        // leaves neither process behind.
        stop(manager_);
        server_.stop();
    }
    return why;
}

std::string DesktopSession::startOnce(int width, int height)
{
    if (std::string why = server_.start(width, height); !why.empty()) {
        return why;
    }
    const std::string& display = server_.display();
    char said[] = "/tmp/kestra-openbox-XXXXXX";
    const int saying = ::mkstemp(said);
    // Output and errors share one file, which is read only if openbox ends early. The stream is
    // opened before the file's name is removed, so the text stays readable and nothing remains in
    // /tmp.
    manager_ = spawn({"openbox"}, {{"DISPLAY", display}}, saying, saying);
    ::close(saying);
    std::ifstream words(said);
    ::unlink(said);
    // 600 rounds with 50 ms of sleep each give the 30 s named in the message below.
    for (int wait = 0; wait < 600; ++wait) {
        if (managerRuns(display)) {
            return {};
        }
        int status = 0;
        if (::waitpid(manager_, &status, WNOHANG) == manager_) {
            // waitpid has already reaped the process, so its pid may be given to another one;
            // forgetting it keeps stop() from signalling that.
            manager_ = -1;
            std::string first;
            std::getline(words, first);
            // The number is the raw wait status, not the exit code: on Linux an exit with 1
            // appears as 256.
            return "openbox ended at once on " + display + " (status " + std::to_string(status) + "): " + first;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "openbox did not take " + display + " within 30 s";
}

bool DesktopSession::setResources(const std::string& resources)
{
    xcb_connection_t* connection = xcb_connect(server_.display().c_str(), nullptr);
    bool set = xcb_connection_has_error(connection) == 0;
    if (set) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        // Replaces the whole property. In format 8 the length counts bytes, and the checked
        // request lets xcb_request_check wait until the server has accepted or refused it.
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
    // Stays -1 when the pipe or the program cannot be started and when a signal ends the program;
    // only a normal exit replaces it.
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
    // The parent's write end must be closed by now, or the end of the output would not be seen.
    // Reading comes before waitpid because a child that fills the pipe would otherwise block while
    // the parent waits for it.
    const std::string text = readToEnd(output[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        exitStatus = WEXITSTATUS(status);
    }
    if (saying >= 0) {
        ::close(saying);
        // Errors go through a file rather than a second pipe, so a program that writes many of
        // them cannot stall. The file is read after the wait, once the program has finished
        // writing.
        std::ifstream written(said);
        errors->assign(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>());
        ::unlink(said);
    }
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t blank = line.find(' ');
        // "size 10 20" is stored as "10 20" under "size". A line without a blank gets an empty
        // value, and a repeated name keeps its last line.
        measures[line.substr(0, blank)] = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    }
    return measures;
}

std::vector<double> numbers(const std::string& value)
{
    std::vector<double> found;
    std::stringstream fields(value);
    // Stops at the first field that is not a number: "96 1.5 x 3" gives 96 and 1.5. An empty value
    // gives an empty list.
    for (double each = 0; fields >> each;) {
        found.push_back(each);
    }
    return found;
}

} // namespace kestra::testing
