// Start-to-shown and Refresh timing of the main dialog on 24 scripted drives.
//
//   kestra_window_bench              the main dialog; ends once its report has been painted
//   kestra_window_bench --bare       a bare Qt dialog, started and shown the same way
//   kestra_window_bench --pairs N    starts both N times each, in turn, and times them to shown
//   kestra_window_bench --refreshes N  times N Refresh presses (each with its repaint), then ends
//   kestra_window_bench --stay       the main dialog, left open until Quit
//   kestra_window_bench --shown-fd F  writes the steady clock's count to F once shown

#include "app/StoredTables.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/RuntimeFolder.h"
#include "platform/pm/WidgetHandles.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "tests/ui/ScriptedControlProgram.h"
#include "ui/MainDialogRun.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace kestra;

// Calls whenShown once, from the event loop, after the first paint of a dialog window.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(std::function<void(QWidget&)> whenShown)
        : whenShown_(std::move(whenShown))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            done_ = true;
            QWidget* window = static_cast<QWidget*>(watched);
            QTimer::singleShot(0, window, [this, window] { whenShown_(*window); });
        }
        return false;
    }

private:
    std::function<void(QWidget&)> whenShown_;
    bool done_ = false;
};

void timeRefreshes(QWidget& main, int count)
{
    pm::HWND dialog = pm::handleFromWidget(&main);
    std::vector<double> costs;
    for (int run = 0; run < count; ++run) {
        auto start = std::chrono::steady_clock::now();
        pm::WinSendMsg(dialog, pm::WM_COMMAND, pm::MPFROMSHORT(102), pm::MPFROM2SHORT(pm::CMDSRC_PUSHBUTTON, 0));
        main.repaint();
        QCoreApplication::processEvents();
        costs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(costs.begin(), costs.end());
    double sum = 0;
    for (double cost : costs) {
        sum += cost;
    }
    std::printf("refresh of 24 drives, %d runs: mean %.3f ms, median %.3f ms, min %.3f ms, max %.3f ms\n", count,
                sum / count, costs[costs.size() / 2], costs.front(), costs.back());
}

struct Run {
    const char* programName = "kestra_window_bench";
    bool stay = false;
    int refreshes = 0;
    int shownFd = -1;
};
Run run;

// Watches whichever application object the run makes: kestra's own start-up makes it as the
// program does, so the watch goes in as the object is made.
void watchForFirstPaint()
{
    static FirstPaint shown([](QWidget& window) {
        if (run.shownFd >= 0) {
            const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
            if (::write(run.shownFd, &now, sizeof now) != static_cast<ssize_t>(sizeof now)) {
                std::perror("shown-fd");
            }
            ::close(run.shownFd);
            run.shownFd = -1;
        }
        if (run.refreshes > 0) {
            timeRefreshes(window, run.refreshes);
        }
        if (!run.stay) {
            window.close();
        }
    });
    QCoreApplication::instance()->installEventFilter(&shown);
}
Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)

// Milliseconds from starting this program with the given argument (none for kestra) to its
// first window shown; the process's end is awaited but not timed.
double timeToShown(const char* mode)
{
    std::array<int, 2> channel{};
    if (::pipe2(channel.data(), O_CLOEXEC) != 0 || ::fcntl(channel[1], F_SETFD, 0) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::string fd = std::to_string(channel[1]);
    std::vector<char*> arguments{const_cast<char*>(run.programName), const_cast<char*>("--shown-fd"), fd.data()};
    if (mode != nullptr) {
        arguments.push_back(const_cast<char*>(mode));
    }
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments.data(), environ) != 0) {
        std::perror("posix_spawn");
        std::exit(1);
    }
    ::close(channel[1]);
    std::chrono::steady_clock::rep shown = 0;
    const bool told = ::read(channel[0], &shown, sizeof shown) == static_cast<ssize_t>(sizeof shown);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!told || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s did not show its window\n", mode == nullptr ? "kestra" : mode);
        std::exit(1);
    }
    const std::chrono::steady_clock::duration taken(shown - start.time_since_epoch().count());
    return std::chrono::duration<double, std::milli>(taken).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Each pair starts the two programs back to back, in alternating order, so that whatever else
// the machine does at the time weighs on both; the ratio is the median of the pairs' ratios.
int timeStarts(int pairs)
{
    constexpr int warmUp = 5;
    std::vector<double> bareTimes;
    std::vector<double> kestraTimes;
    std::vector<double> ratios;
    for (int pair = 0; pair < warmUp + pairs; ++pair) {
        double bareTime = 0;
        double kestraTime = 0;
        if (pair % 2 == 0) {
            bareTime = timeToShown("--bare");
            kestraTime = timeToShown(nullptr);
        } else {
            kestraTime = timeToShown(nullptr);
            bareTime = timeToShown("--bare");
        }
        if (pair >= warmUp) {
            bareTimes.push_back(bareTime);
            kestraTimes.push_back(kestraTime);
            ratios.push_back(kestraTime / bareTime);
        }
    }
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    std::printf("start to shown, %d pairs: bare median %.1f ms, kestra median %.1f ms\n", pairs, median(bareTimes),
                median(kestraTimes));
    std::printf("start to shown, kestra/bare: median of paired ratios %.2f, quartiles %.2f to %.2f (goal: at most "
                "1.2)\n",
                median(ratios), sorted[sorted.size() / 4], sorted[sorted.size() * 3 / 4]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    bool bare = false;
    int pairs = 0;
    run.programName = argv[0];
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--bare") == 0) {
            bare = true;
        } else if (std::strcmp(argv[index], "--stay") == 0) {
            run.stay = true;
        } else if (std::strcmp(argv[index], "--refreshes") == 0 && index + 1 < argc) {
            run.refreshes = std::max(1, std::stoi(argv[++index]));
        } else if (std::strcmp(argv[index], "--pairs") == 0 && index + 1 < argc) {
            pairs = std::max(1, std::stoi(argv[++index]));
        } else if (std::strcmp(argv[index], "--shown-fd") == 0 && index + 1 < argc) {
            run.shownFd = std::stoi(argv[++index]);
        }
    }
    if (pairs > 0) {
        return timeStarts(pairs);
    }
    if (bare) {
        auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
        QApplication application(argc, argv);
        runtimeFolder.reset();
        QDialog dialog;
        dialog.exec();
        return 0;
    }
    auto table = std::make_unique<MessageTable>(windowedStoredTable);
    auto survey = std::make_unique<WindowedSurvey>(*table);
    ByteMath math;
    testing::ScriptedControlProgram program;
    program.drives = testing::localDrives(24);
    runMainDialog(*survey, math, program, &program);
    return 0;
}
