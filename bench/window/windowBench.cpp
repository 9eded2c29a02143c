// Refresh timing of the main dialog on 24 scripted drives (the start is timed from outside, by
// kestra_first_damage).
//
//   kestra_window_bench              the main dialog; ends once its report has been painted
//   kestra_window_bench --refreshes N  times N Refresh presses (each with its repaint), then ends

#include "app/StoredTables.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/WidgetHandles.h"
#include "report/ByteMath.h"
#include "survey/WindowedSurvey.h"
#include "tests/ui/ScriptedControlProgram.h"
#include "ui/MainDialogRun.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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
    int refreshes = 0;
};
Run run;

// Watches whichever application object the run makes: kestra's own start-up makes it as the
// program does, so the watch goes in as the object is made.
void watchForFirstPaint()
{
    static FirstPaint shown([](QWidget& window) {
        if (run.refreshes > 0) {
            timeRefreshes(window, run.refreshes);
        }
        window.close();
    });
    QCoreApplication::instance()->installEventFilter(&shown);
}
Q_COREAPP_STARTUP_FUNCTION(watchForFirstPaint)

} // namespace

int main(int argc, char** argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--refreshes") == 0 && index + 1 < argc) {
            run.refreshes = std::max(1, std::stoi(argv[++index]));
        }
    }
    auto table = std::make_unique<MessageTable>(windowedStoredTable);
    auto survey = std::make_unique<WindowedSurvey>(*table);
    ByteMath math;
    testing::ScriptedControlProgram program;
    program.drives = testing::localDrives(24);
    runMainDialog(*survey, math, program, &program);
    return 0;
}
