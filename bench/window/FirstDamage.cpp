// The start of a windowed program as a user sees it: from its exec to the first damage of its own
// window on the X server (what a compositor or a VNC server would then show), not the window
// manager's frame. Two programs in turn, the order alternating; the figure is the median of the
// pairs' ratios.
//
//   kestra_first_damage PAIRS PROGRAM REFERENCE
//
// REFERENCE is started with the width and height of PROGRAM's window as its two arguments.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The result of one start. A width of 0 means that no window has been seen yet, which is what
// keeps timeToFirstDamage waiting.
struct Shown {
    double milliseconds = 0;
    unsigned width = 0;
    unsigned height = 0;
};

struct Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    // The server assigns an extension's event numbers at run time, so this one is computed on
    // connecting and cannot be a constant.
    std::uint8_t damageEvent = 0;
    xcb_atom_t wmPid = 0;
};

Connection connect()
{
    Connection connection;
    int screenNumber = 0;
    connection.x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection.x)) {
        std::fprintf(stderr, "no X server in DISPLAY\n");
        std::exit(1);
    }
    // The iterator begins at screen 0 and is moved on to the one DISPLAY names: for screen 1 it
    // advances once.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.x));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&screens);
    }
    connection.root = screens.data->root;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection.x, &xcb_damage_id);
    if (damage == nullptr || !damage->present) {
        std::fprintf(stderr, "the X server has no Damage extension\n");
        std::exit(1);
    }
    connection.damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The Damage extension expects a client to announce its version before its other requests. The
    // reply itself is not needed, only freed.
    std::free(xcb_damage_query_version_reply(connection.x, xcb_damage_query_version(connection.x, 1, 1), nullptr));
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(connection.x,
                                                          xcb_intern_atom(connection.x, 0, 11, "_NET_WM_PID"), nullptr);
    connection.wmPid = atom != nullptr ? atom->atom : 0;
    std::free(atom);
    // Reports windows created directly under the root. It is selected before any program starts,
    // so that no creation goes by unnoticed.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection.x, connection.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection.x);
    return connection;
}

// Returns 0 when the window has no such property or its value is not a single 32-bit number; 0
// never equals the pid of a started child.
pid_t windowPid(const Connection& connection, xcb_window_t window)
{
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection.x, xcb_get_property(connection.x, 0, window, connection.wmPid, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = 0;
    if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
        pid = static_cast<pid_t>(*static_cast<std::uint32_t*>(xcb_get_property_value(reply)));
    }
    std::free(reply);
    return pid;
}

// The next event; the run ends where the server goes, or the program ends or takes 30 s without
// showing its window.
xcb_generic_event_t* nextEvent(Connection& connection, pid_t child, Clock::time_point start)
{
    for (;;) {
        // The queue comes before the wait below: xcb may already have read events off the socket,
        // and poll would not wake for those.
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection.x)) {
            return event;
        }
        if (xcb_connection_has_error(connection.x) != 0) {
            std::fprintf(stderr, "the X server went away\n");
            std::exit(1);
        }
        if (waitpid(child, nullptr, WNOHANG) == child || Clock::now() - start > std::chrono::seconds(30)) {
            std::fprintf(stderr, "the program did not show its window\n");
            kill(child, SIGKILL);
            std::exit(1);
        }
        pollfd server{xcb_get_file_descriptor(connection.x), POLLIN, 0};
        // An arriving event ends the wait at once. The 100 ms limit only makes sure that the
        // child's exit and the 30 s limit are still checked while the server is silent.
        poll(&server, 1, 100);
    }
}

// Starts the program and waits for the first damage of a window whose _NET_WM_PID is its own.
Shown timeToFirstDamage(Connection& connection, const std::vector<std::string>& command)
{
    // The pointers refer to the strings in command, which outlive the exec. The list is built
    // before the clock starts, so its cost is not measured.
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // execv does not search PATH, so the program must be given as a path. If it fails, _exit
        // leaves without flushing the stdio buffers copied from the parent.
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    Shown shown;
    while (shown.width == 0) {
        std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> event(nextEvent(connection, child, start),
                                                                         &std::free);
        // The top bit only marks an event sent by another client: 0x90 and 0x10 are both a create
        // notification.
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event.get());
            // Every new window is watched, since its owner is not looked up until damage arrives.
            // At this level a report comes when the damage goes from empty to non-empty, and as it
            // is never cleared here, later drawing sends no more.
            xcb_damage_create(connection.x, xcb_generate_id(connection.x), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(connection.x);
        } else if (type == connection.damageEvent) {
            // Taken before windowPid, whose round trip to the server would otherwise be added to
            // the time.
            const Clock::time_point damaged = Clock::now();
            const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            if (windowPid(connection, damage->drawable) == child) {
                shown.milliseconds = std::chrono::duration<double, std::milli>(damaged - start).count();
                // geometry is the size of the whole window, not of the damaged part. Setting the
                // width also ends the loop.
                shown.width = damage->geometry.width;
                shown.height = damage->geometry.height;
            }
        }
    }
    kill(child, SIGTERM);
    // Waiting for the exit keeps one program's shutdown from overlapping the next one's start, and
    // leaves no zombie.
    waitpid(child, nullptr, 0);
    return shown;
}

// Takes a copy, so the caller's order survives the sort. An even count averages the middle two:
// 0.9 and 1.1 give 1.0. The list must not be empty, which main ensures by running at least one
// counted pair.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s PAIRS PROGRAM REFERENCE\n", argv[0]);
        return 2;
    }
    const int pairs = std::max(1, static_cast<int>(std::strtol(argv[1], nullptr, 10)));
    Connection connection = connect();
    // This extra start only supplies the window size for the reference's arguments; its time is
    // not used.
    const Shown first = timeToFirstDamage(connection, {argv[2]});
    const std::vector<std::string> program{argv[2]};
    const std::vector<std::string> reference{argv[3], std::to_string(first.width), std::to_string(first.height)};
    constexpr int warmUp = 3;
    std::vector<double> programTimes;
    std::vector<double> referenceTimes;
    std::vector<double> ratios;
    for (int pair = 0; pair < warmUp + pairs; ++pair) {
        // Pair 0 starts the reference first, pair 1 the program, and so on, so that neither always
        // gains from running second.
        const bool programFirst = pair % 2 == 1;
        const double a = timeToFirstDamage(connection, programFirst ? program : reference).milliseconds;
        const double b = timeToFirstDamage(connection, programFirst ? reference : program).milliseconds;
        // The first three pairs run in full but are not counted, so PAIRS 10 makes 13 pairs.
        if (pair >= warmUp) {
            // a is whichever ran first, so the order must be undone here before the times are
            // filed.
            programTimes.push_back(programFirst ? a : b);
            referenceTimes.push_back(programFirst ? b : a);
            // Each ratio compares two neighbouring starts, so a slow spell of the machine that
            // hits both largely cancels out: 210 ms against 200 ms gives 1.05.
            ratios.push_back(programTimes.back() / referenceTimes.back());
        }
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("exec to first damage of its window (%ux%u), %d pairs: program median %.1f ms, reference median "
                "%.1f ms\n",
                first.width, first.height, pairs, median(programTimes), median(referenceTimes));
    std::printf("program/reference: median of paired ratios %.2f (min %.2f, max %.2f; goal: at most 1.05)\n",
                median(ratios), sorted.front(), sorted.back());
    return 0;
}
