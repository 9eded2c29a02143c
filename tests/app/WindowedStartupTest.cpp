// The windowed program from its entry, offscreen: the order of start-up and shut-down, and
// the main dialog's report of a real volume.
#include "app/MessageTable.h"
#include "app/Startup.h"
#include "app/StoredTables.h"
#include "platform/pm/PmAdditions.h"
#include "platform/pm/PmWin.h"
#include "platform/pm/WidgetHandles.h"
#include "report/ByteMath.h"
#include "report/NumberText.h"
#include "survey/WindowedSurvey.h"
#include "tests/support/ByteCounts.h"
#include "tests/support/LoopVolume.h"
#include "ui/Templates.h"
#include "ui/WindowedProcess.h"

#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// What the test saw, in order: each Presentation Manager call with its handle, and the
// release of the arithmetic's and the survey's storage.
struct Event {
    std::string name;
    std::uintptr_t handle;
};

std::vector<Event>* events = nullptr;
const void* watchedMath = nullptr;
const void* watchedSurvey = nullptr;

void noteFreed(const void* storage)
{
    if (events == nullptr || storage == nullptr) {
        return;
    }
    if (storage == watchedMath) {
        watchedMath = nullptr;
        events->push_back(Event{"ByteMath freed", 0});
    } else if (storage == watchedSurvey) {
        watchedSurvey = nullptr;
        events->push_back(Event{"DriveSurvey freed", 0});
    }
}

} // namespace

// This program's own allocation functions, so the test sees the order in which start-up
// destroys its objects. Every form that pairs with the replaced deletes is replaced too.
void* operator new(std::size_t size)
{
    if (void* storage = std::malloc(size == 0 ? 1 : size)) {
        return storage;
    }
    throw std::bad_alloc();
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* storage) noexcept
{
    noteFreed(storage);
    std::free(storage);
}

void operator delete(void* storage, std::size_t) noexcept
{
    noteFreed(storage);
    std::free(storage);
}

void operator delete(void* storage, const std::nothrow_t&) noexcept
{
    noteFreed(storage);
    std::free(storage);
}

namespace kestra {
namespace {

using namespace pm;

// The unit option as the main dialog is about to be made, before its report chooses a unit.
char unitOptionAtDialog = '?';

// Runs the windowed program on arguments, its events noted. Once its main dialog shows,
// steps get it and Quit is pressed.
int runProgram(std::vector<std::string> arguments, std::vector<Event>& noted,
               const std::function<void(QDialog& main)>& steps)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    events = &noted;
    setCallObserver([&steps](const char* call, LHANDLE handle) {
        events->push_back(Event{call, handle});
        if (events->back().name != "WinDlgBox" || handle != mainDialogId) {
            return;
        }
        unitOptionAtDialog = windowedProcess().survey->unitOption;
        QTimer::singleShot(0, [&steps] {
            QPointer<QDialog> main = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (main.isNull()) {
                ADD_FAILURE() << "no main dialog shown";
                return;
            }
            steps(*main);
            WinSendMsg(handleFromWidget(main), WM_COMMAND, MPFROMSHORT(quitCommand), MPVOID());
        });
    });
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const int status = runWindowed(static_cast<int>(arguments.size()), argv.data());
    setCallObserver({});
    events = nullptr;
    return status;
}

std::string usageText()
{
    MessageTable table(windowedStoredTable);
    WindowedSurvey decoding(table);
    ::testing::internal::CaptureStdout();
    printUsage(table);
    return ::testing::internal::GetCapturedStdout();
}

TEST(WindowedStartup, ConnectsRunsTheDialogAndReleasesInOrderAfterABadOption)
{
    std::vector<Event> noted;
    bool shown = false;
    ::testing::internal::CaptureStdout();
    const int status = runProgram({"kestra", "/X", "/K"}, noted, [&](QDialog& main) {
        shown = main.isVisible();
        const WindowedProcess& process = windowedProcess();
        watchedMath = process.math;
        watchedSurvey = process.survey;
    });
    const std::string printed = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown) << "the main dialog opens after the usage text";
    EXPECT_EQ(unitOptionAtDialog, 0) << "nothing after the bad option is read";
    EXPECT_EQ(printed, usageText()) << "the usage text, once";
    std::vector<std::string> order;
    order.reserve(noted.size());
    for (const Event& event : noted) {
        order.push_back(event.name);
    }
    ASSERT_EQ(order,
              (std::vector<std::string>{"WinInitialize", "WinCreateMsgQueue", "WinLoadPointer", "WinDlgBox",
                                        "WinDestroyPointer", "WinDestroyMsgQueue", "WinTerminate", "ByteMath freed",
                                        "DriveSurvey freed"}));
    EXPECT_NE(noted[2].handle, NULLHANDLE) << "pointer 256 loads";
    EXPECT_EQ(noted[4].handle, noted[2].handle) << "the icon that was loaded is the one released";
    EXPECT_EQ(noted[5].handle, noted[1].handle);
    EXPECT_EQ(noted[6].handle, noted[0].handle);
    EXPECT_EQ(QApplication::instance(), nullptr) << "the anchor block, the application, is gone";
}

// --help, -h and --version answer on standard output and end: no window system is met.
TEST(WindowedStartup, AnswersHelpAndVersionWithoutAWindow)
{
    const struct {
        std::vector<std::string> arguments;
        std::string answer;
    } cases[] = {
        {{"kestra", "--help"}, usageText()},
        {{"kestra", "/X", "-h"}, usageText()},
        {{"kestra", "/K", "--version", "--help"}, "kestra " KESTRA_VERSION "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::vector<Event> noted;
        ::testing::internal::CaptureStdout();
        const int status = runProgram(c.arguments, noted, [](QDialog&) { ADD_FAILURE() << "a window opened"; });
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.answer);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(noted.empty()) << noted.front().name;
    }
}

// A number field of the report: bytes in the unit it chose.
std::string numberField(std::uint64_t bytes, char unit, const ByteMath& math)
{
    char work[rawFigureSize];
    char field[fieldBufferSize];
    formatCount(testing::fromNative(bytes), true, unit, work, field, math);
    return field;
}

// Where a drive line's capacity and free space fields begin.
constexpr int capacityColumn = 5;
constexpr int freeColumn = 20;

TEST(WindowedStartup, ListsARealVolumeWithItsLabelSerialFiguresAndMountPoint)
{
    testing::LoopVolume volume;
    const auto mkfs = testing::ext4Volume("KESTRAUI", "1a2b3c4d-0000-4000-8000-000000000002");
    if (const std::string why = volume.mount(mkfs, 16u << 20); !why.empty()) {
        GTEST_SKIP() << why;
    }
    std::vector<Event> noted;
    QString line;
    QString tip;
    std::string capacity;
    std::string free;
    runProgram({"kestra"}, noted, [&](QDialog& main) {
        struct statvfs figures {};
        ASSERT_EQ(statvfs(volume.mountPoint().c_str(), &figures), 0);
        const WindowedProcess& process = windowedProcess();
        const char unit = process.survey->unitOption;
        capacity = numberField(std::uint64_t{figures.f_blocks} * figures.f_frsize, unit, *process.math);
        free = numberField(std::uint64_t{figures.f_bavail} * figures.f_frsize, unit, *process.math);
        QWidget* shownList = widgetFromHandle(WinWindowFromID(handleFromWidget(&main), reportListId));
        auto* list = dynamic_cast<QListWidget*>(shownList);
        ASSERT_NE(list, nullptr);
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text().contains(u"KESTRAUI")) {
                line = list->item(row)->text();
                tip = list->item(row)->toolTip();
            }
        }
    });

    ASSERT_FALSE(line.isEmpty()) << "no line of the report list shows the mounted volume";
    EXPECT_TRUE(line.contains(u"KESTRAUI     Ser.# 1A2B:3C4D")) << line.toStdString();
    line.replace(u'>', u' '); // whether or not the volume holds a mark
    const std::string shown = line.toStdString();
    EXPECT_EQ(line.mid(capacityColumn, static_cast<int>(capacity.size())).toStdString(), capacity) << shown;
    EXPECT_EQ(line.mid(freeColumn, static_cast<int>(free.size())).toStdString(), free) << shown;
    EXPECT_TRUE(tip.contains(QString::fromStdString(volume.mountPoint()))) << tip.toStdString();
}

} // namespace
} // namespace kestra
