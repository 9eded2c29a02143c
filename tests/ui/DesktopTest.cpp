#include "platform/pm/Contrast.h"
#include "platform/pm/ListBox.h"
#include "platform/pm/RuntimeFolder.h"
#include "tests/ui/DesktopSession.h"
#include "tests/ui/WindowedHarness.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

// The windows under a real window manager on an X server of the test's own: this program
// runs itself with --window, in the environment each case wants (a scale, a platform theme),
// and reads what that run measured.
namespace kestra::testing {
namespace {

using namespace pm;

std::string selfPath;

void say(const char* name, std::initializer_list<double> values)
{
    std::printf("%s", name);
    for (double value : values) {
        std::printf(" %g", value);
    }
    std::printf("\n");
}

void sayRect(const char* name, const QRect& r)
{
    say(name, {double(r.left()), double(r.top()), double(r.width()), double(r.height())});
}

// The contrast of a region: its commonest colour (the background) against the colour in it
// that differs most from that (the core of the text).
double regionContrast(const QImage& shown, const QRect& region)
{
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            ++counts[shown.pixel(x, y)];
        }
    }
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrastRatio(QColor::fromRgb(background), QColor::fromRgb(colour)));
    }
    return best;
}

// _MOTIF_WM_HINTS of a window: flags, functions, decorations.
void sayMotifHints(const char* name, QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const char atomName[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr);
    if (atom == nullptr) {
        return;
    }
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 0, 5),
        nullptr);
    if (property != nullptr && xcb_get_property_value_length(property) >= 12) {
        const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        say(name, {double(hints[0]), double(hints[1]), double(hints[2])});
    }
    std::free(property);
    std::free(atom);
}

// Waits until the window manager has framed the window and the dialog has placed itself by it.
void waitForFrame(QWidget& window)
{
    // A frame that never comes shows as margins of 0, which the test reports.
    static_cast<void>(QTest::qWaitFor([&] { return window.windowHandle()->frameMargins().top() > 0; }, 5000));
    QTest::qWait(300);
}

void measureFrame(const char* name, QWidget& window)
{
    waitForFrame(window);
    sayRect(name, window.frameGeometry());
    say((std::string(name) + "Margins").c_str(),
        {double(window.windowHandle()->frameMargins().top()), double(window.windowHandle()->frameMargins().bottom())});
}

int showWindow(int argc, char** argv)
{
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    const char* picture = argc > 2 ? argv[2] : nullptr;
    QTimer::singleShot(30000, [] { std::exit(3); }); // never hang the test
    WindowedRun run;
    run.program.drives = localDrives(12);
    run.program.drives['D'].fsName = "sshfs";
    run.program.drives['D'].remote = true;
    run.program.drives['D'].label = "backup@nas:/srv/backup";
    run.survey->sameListOption = 'S';
    run.run([&](QDialog& main) {
        sayRect("available", main.screen()->availableGeometry());
        measureFrame("main", main);
        sayMotifHints("mainMotif", main);
        say("paletteWindowLightness", {double(QApplication::palette().color(QPalette::Window).lightness())});

        auto* list = dynamic_cast<ListBox*>(control(main, 101));
        say("fixedPitch", {QFontInfo(list->font()).fixedPitch() ? 1.0 : 0.0});
        QFontMetrics metrics(list->font());
        say("narrowAndWide",
            {double(metrics.horizontalAdvance(u"iiii"_qs)), double(metrics.horizontalAdvance(u"WWWW"_qs))});

        QImage shown = main.grab().toImage();
        shown.setDevicePixelRatio(1);
        const double scale = main.devicePixelRatioF();
        auto inPixels = [scale](const QRect& r) {
            return QRect(int(r.left() * scale), int(r.top() * scale), int(r.width() * scale), int(r.height() * scale))
                .adjusted(1, 1, -1, -1);
        };
        for (ULONG id : {108, 110, 106}) {
            say(("contrast" + std::to_string(id)).c_str(),
                {regionContrast(shown, inPixels(control(main, id)->geometry()))});
        }
        QRect firstLine = list->visualItemRect(list->item(0));
        firstLine.translate(list->viewport()->mapTo(&main, QPoint(0, 0)));
        say("contrast101", {regionContrast(shown, inPixels(firstLine))});

        bool helpSeen = false;
        onNextDialog([&](QDialog& help) {
            helpSeen = true;
            measureFrame("help", help);
            sayMotifHints("helpMotif", help);
            say("helpIconTextMatches", {help.windowIconText() == main.windowIconText() ? 1.0 : 0.0});
            if (picture != nullptr) {
                QGuiApplication::primaryScreen()->grabWindow(0).save(picturePath(picture));
            }
            QTest::keyClick(&help, Qt::Key_Escape);
        });
        QTest::mouseClick(control(main, 107), Qt::LeftButton);
        say("helpShown", {helpSeen ? 1.0 : 0.0});
    });
    return 0;
}

// The main dialog until something presses Quit (a screen reader's client, say), or 20 s.
int holdWindow(int argc, char** argv)
{
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    WindowedRun run;
    run.program.drives = localDrives(3);
    run.program.drives['D'].label = "DATA";
    run.run([&](QDialog& main) {
        std::printf("shown\n");
        std::fflush(stdout);
        static_cast<void>(QTest::qWaitFor([&] { return !main.isVisible(); }, 20000));
    });
    return 0;
}

class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = new DesktopSession;
        why = new std::string(session->start(2560, 1600));
    }
    static void TearDownTestSuite()
    {
        delete session;
        delete why;
        session = nullptr;
    }
    void SetUp() override
    {
        if (!why->empty()) {
            GTEST_SKIP() << *why;
        }
    }

    std::map<std::string, std::vector<double>> runWindow(std::map<std::string, std::string> environment,
                                                         const char* picture = nullptr)
    {
        environment["DISPLAY"] = session->display();
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["LSAN_OPTIONS"] = "suppressions=" KESTRA_DESKTOP_LSAN;
        environment.emplace("QT_QPA_PLATFORMTHEME", "");
        environment.emplace("QT_SCALE_FACTOR", "");
        std::vector<std::string> arguments{"--window"};
        if (picture != nullptr) {
            arguments.emplace_back(picture);
        }
        int status = -1;
        std::map<std::string, std::vector<double>> measures;
        for (const auto& [name, value] : measure(selfPath, arguments, environment, status)) {
            measures[name] = numbers(value);
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(measures["helpShown"], std::vector<double>{1});
        return measures;
    }

    static DesktopSession* session;
    static std::string* why;
};

DesktopSession* Desktop::session = nullptr;
std::string* Desktop::why = nullptr;

QRect rectOf(const std::vector<double>& values)
{
    return values.size() == 4 ? QRect(int(values[0]), int(values[1]), int(values[2]), int(values[3])) : QRect();
}

TEST_F(Desktop, BothFramesLieWhollyOnTheUsableAreaFromItsLowerLeftAtEveryScale)
{
    for (const char* scale : {"1", "1.5", "2"}) {
        SCOPED_TRACE(std::string("scale ") + scale);
        auto measures = runWindow({{"QT_SCALE_FACTOR", scale}},
                                  std::strcmp(scale, "2") == 0 ? "desktop-scale-2.png" : nullptr);
        const QRect available = rectOf(measures["available"]);
        ASSERT_FALSE(available.isEmpty());
        for (const char* frame : {"main", "help"}) {
            const QRect whole = rectOf(measures[frame]);
            ASSERT_FALSE(whole.isEmpty()) << frame;
            ASSERT_GT(measures[std::string(frame) + "Margins"].at(0), 0) << frame << ": the window manager framed it";
            EXPECT_TRUE(available.contains(whole)) << frame;
        }
        const QRect main = rectOf(measures["main"]);
        EXPECT_LE(available.bottom() - main.bottom(), 8) << "the main frame stands at the bottom";
        EXPECT_LE(main.left() - available.left(), 8) << "and at the left";
    }
}

TEST_F(Desktop, FramesAnnounceNoResizingAndTheHelpDialogHasItsTaskBarName)
{
    auto measures = runWindow({});
    constexpr std::uint32_t functionsAndDecorations = 3;
    constexpr std::uint32_t resizeFunction = 2;
    constexpr std::uint32_t resizeHandles = 4;
    constexpr std::uint32_t minimizeFunction = 8;
    for (const char* frame : {"mainMotif", "helpMotif"}) {
        const std::vector<double>& hints = measures[frame];
        ASSERT_EQ(hints.size(), 3u) << frame;
        EXPECT_EQ(std::uint32_t(hints[0]) & functionsAndDecorations, functionsAndDecorations) << frame;
        EXPECT_EQ(std::uint32_t(hints[1]) & (resizeFunction | 1u), 0u) << frame;
        EXPECT_EQ(std::uint32_t(hints[2]) & (resizeHandles | 1u), 0u) << frame;
    }
    EXPECT_NE(std::uint32_t(measures["mainMotif"].at(1)) & minimizeFunction, 0u);
    EXPECT_EQ(std::uint32_t(measures["helpMotif"].at(1)) & minimizeFunction, 0u);
    EXPECT_EQ(measures["helpIconTextMatches"], std::vector<double>{1});
}

// qt6ct with its dark colour scheme, and a proportional font named for the fixed-font role.
std::string darkThemeFolder()
{
    std::string folder = std::filesystem::temp_directory_path() / ("kestra-qt6ct-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder + "/qt6ct");
    std::ofstream(folder + "/qt6ct/qt6ct.conf") << "[Appearance]\n"
                                                   "color_scheme_path=/usr/share/qt6ct/colors/darker.conf\n"
                                                   "custom_palette=true\n"
                                                   "style=Fusion\n"
                                                   "[Fonts]\n"
                                                   "fixed=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\n"
                                                   "general=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\n";
    return folder;
}

TEST_F(Desktop, UnderADarkQt6ctThemeEveryTextKeepsItsContrastAndTheFixedFontItsPitch)
{
    if (!std::filesystem::exists("/usr/share/qt6ct/colors/darker.conf")) {
        GTEST_SKIP() << "qt6ct is not installed";
    }
    const std::string folder = darkThemeFolder();
    auto measures = runWindow({{"QT_QPA_PLATFORMTHEME", "qt6ct"}, {"XDG_CONFIG_HOME", folder}}, "desktop-dark.png");
    std::filesystem::remove_all(folder);
    ASSERT_LT(measures["paletteWindowLightness"].at(0), 128) << "the dark scheme is in force";
    for (const char* text : {"contrast101", "contrast106", "contrast108", "contrast110"}) {
        ASSERT_EQ(measures[text].size(), 1u) << text;
        EXPECT_GE(measures[text][0], 7.0) << text;
    }
    EXPECT_EQ(measures["fixedPitch"], std::vector<double>{1});
    const std::vector<double>& advances = measures["narrowAndWide"];
    ASSERT_EQ(advances.size(), 2u);
    EXPECT_EQ(advances[0], advances[1]) << "i and W take the same width";
}

TEST_F(Desktop, UnderTheDefaultThemeTooEveryTextKeepsItsContrast)
{
    auto measures = runWindow({}, "desktop-light.png");
    for (const char* text : {"contrast101", "contrast106", "contrast108", "contrast110"}) {
        ASSERT_EQ(measures[text].size(), 1u) << text;
        EXPECT_GE(measures[text][0], 7.0) << text;
    }
    EXPECT_EQ(measures["fixedPitch"], std::vector<double>{1});
}

bool screenReaderClientAvailable()
{
    return std::system("command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null")
        == 0;
}

TEST_F(Desktop, AScreenReaderSeesTheNamesTheGaugesValueAndEachDriveInWords)
{
    if (!screenReaderClientAvailable()) {
        GTEST_SKIP() << "no AT-SPI client here (dbus-run-session and python3-pyatspi)";
    }
    int status = -1;
    auto found = measure("dbus-run-session", {"--", "/usr/bin/python3", KESTRA_SCREEN_READER_PROBE, selfPath},
                         {{"DISPLAY", session->display()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"QT_QPA_PLATFORMTHEME", ""},
                          {"LSAN_OPTIONS", "suppressions=" KESTRA_DESKTOP_LSAN}},
                         status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(found["error"], "");
    ASSERT_EQ(found["found"], "1") << "the window is on the accessibility bus";
    EXPECT_EQ(found["gaugeName"], "Space in use");
    EXPECT_EQ(numbers(found["gaugeValue"]), (std::vector<double>{60, 0, 100}));
    EXPECT_EQ(found["listName"], "Drives");
    EXPECT_EQ(found["item0"],
              "C:, capacity 4,096,000 thousands of bytes, free space 1,638,400 thousands of bytes, EXT4, label DISK0, "
              "serial 1234:ABCD, most free");
    EXPECT_EQ(found["description0"], "/");
    EXPECT_EQ(found["item1"],
              "D:, capacity 4,100,096 thousands of bytes, free space 1,634,304 thousands of bytes, EXT4, label DATA, "
              "serial 1234:ABCD");
    EXPECT_EQ(found["description1"], "/mnt/disk1");
    EXPECT_EQ(found["keysQuit"], QKeySequence(Qt::ALT | Qt::Key_Q).toString(QKeySequence::NativeText).toStdString());
    EXPECT_EQ(found["keysHelp"], QKeySequence(Qt::ALT | Qt::Key_H).toString(QKeySequence::NativeText).toStdString());
    EXPECT_EQ(found["exit"], "0") << "Quit pressed over AT-SPI ends the window";
}

} // namespace
} // namespace kestra::testing

int main(int argc, char** argv)
{
    kestra::testing::selfPath = std::filesystem::canonical("/proc/self/exe");
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
        return kestra::testing::showWindow(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) {
        return kestra::testing::holdWindow(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
