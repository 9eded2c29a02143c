#include "platform/pm/RuntimeFolder.h"
#include "tests/ui/DesktopSession.h"
#include "tests/ui/WindowedHarness.h"
#include "ui/Templates.h"

#include <QFontMetricsF>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

// Both frames on the offscreen platform, where no window manager moves a window and the frames
// are as wide as its configuration says: each stands exactly where its template puts it. This
// program runs itself with --place on each screen configuration and reads what that run measured.
namespace kestra::testing {
namespace {

std::string selfPath;

// Where a frame stands, how wide its frame is, and the Latin letters' width and the line height of
// the dialog's font, which make its dialog units.
void sayFrame(const char* name, QDialog& dialog)
{
    static_cast<void>(QTest::qWaitForWindowExposed(&dialog));
    const QRect frame = dialog.frameGeometry();
    const QFontMetricsF metrics(dialog.font());
    std::printf("%s %d %d %d %d %.17g %.17g\n", name, frame.left(), frame.bottom(),
                dialog.geometry().left() - frame.left(), dialog.geometry().top() - frame.top(),
                metrics.horizontalAdvance(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_qs),
                metrics.height());
}

int placeWindows(int argc, char** argv)
{
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    WindowedRun run;
    run.program.drives = localDrives(3);
    run.run([&](QDialog& main) {
        const QRect available = main.screen()->availableGeometry();
        std::printf("available %d %d %d %d\n", available.left(), available.top(), available.right(),
                    available.bottom());
        sayFrame("main", main);
        onNextDialog([](QDialog& help) {
            sayFrame("help", help);
            QTest::keyClick(&help, Qt::Key_Escape);
        });
        QTest::mouseClick(control(main, helpButtonId), Qt::LeftButton);
    });
    return 0;
}

struct Screen {
    const char* name;
    int x;
    int y;
    int width;
    int height;
    int frame; // the offscreen platform's frames are 2 px wide, or none
};

std::string configurationFile(const Screen& screen)
{
    std::string path = std::filesystem::temp_directory_path()
        / ("kestra-offscreen-" + std::to_string(getpid()) + ".json");
    std::ofstream(path) << "{\"windowFrameMargins\": " << (screen.frame > 0 ? "true" : "false")
                        << ", \"screens\": [{\"name\": \"" << screen.name << "\", \"x\": " << screen.x
                        << ", \"y\": " << screen.y << ", \"width\": " << screen.width
                        << ", \"height\": " << screen.height << "}]}\n";
    return path;
}

// A template's lower-left corner, in the dialog units of the font measured, counts from the lower
// left of the screen's usable area; the frame's own lower-left pixel stands there.
TEST(Placement, EachFrameStandsExactlyAtItsTemplatePositionFromTheUsableAreasLowerLeft)
{
    const Screen screens[] = {
        {"1024x768 without frames", 0, 0, 1024, 768, 0},
        {"1280x1024 at 300,200 without frames", 300, 200, 1280, 1024, 0},
        {"1024x768 with frames", 0, 0, 1024, 768, 2},
        {"1920x1080 at 1600,400 with frames", 1600, 400, 1920, 1080, 2},
    };
    struct Frame {
        const char* name;
        const pm::DLGTITEM& item;
    };
    const Frame frames[] = {{"main", mainDialogTemplate.frame}, {"help", helpDialogTemplate.frame}};
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        const std::string configuration = configurationFile(screen);
        int status = -1;
        auto measures = measure(selfPath, {"--place"},
                                {{"QT_QPA_PLATFORM", "offscreen:configfile=" + configuration},
                                 {"QT_QPA_PLATFORMTHEME", ""},
                                 {"QT_SCALE_FACTOR", ""}},
                                status);
        std::filesystem::remove(configuration);
        EXPECT_EQ(status, 0);
        const std::vector<double> available = numbers(measures["available"]);
        ASSERT_EQ(available,
                  (std::vector<double>{double(screen.x), double(screen.y), double(screen.x + screen.width - 1),
                                       double(screen.y + screen.height - 1)}));
        for (const Frame& frame : frames) {
            SCOPED_TRACE(frame.name);
            const std::vector<double> shown = numbers(measures[frame.name]);
            ASSERT_EQ(shown.size(), 6u);
            ASSERT_EQ(shown[2], screen.frame) << "the frame's left edge";
            ASSERT_EQ(shown[3], screen.frame) << "the frame's top edge";
            const double xUnit = shown[4] / 52 / 4;
            const double yUnit = shown[5] / 8;
            EXPECT_EQ(shown[0], available[0] + std::round(frame.item.x * xUnit)) << "left";
            EXPECT_EQ(shown[1], available[3] - std::round(frame.item.y * yUnit)) << "bottom";
        }
    }
}

} // namespace
} // namespace kestra::testing

int main(int argc, char** argv)
{
    kestra::testing::selfPath = std::filesystem::canonical("/proc/self/exe");
    if (argc > 1 && std::strcmp(argv[1], "--place") == 0) {
        return kestra::testing::placeWindows(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
