/*
 * Runs the real dialogs on X servers started for the tests and checks what they look like from
 * outside. The cases do not open a window themselves: runWindow starts this same executable with
 * --window, showWindow prints one line of figures per measurement, and the parsed figures come
 * back as a map from name to numbers for the case to judge. A second mode, --hold, keeps the main
 * dialog open and takes commands on standard input. The names printed by the child and looked up
 * by the cases have to agree, because a missing one reads as an empty list.
 */
#include "platform/pm/CellText.h"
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
#include <QScrollBar>
#include <QSocketNotifier>
#include <QWindow>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <unistd.h>

// The windows under a real window manager on an X server of the test's own: this program
// runs itself with --window, in the environment each case wants (a scale, a platform theme),
// and reads what that run measured.
namespace kestra::testing {
namespace {

using namespace pm;

// Set by main before anything else runs, since runWindow and the screen reader case pass it on as
// the program to start.
std::string selfPath;

// One line per measurement: the name, then the values with a space before each. %g keeps six
// significant digits, so 1234567 would arrive as 1.23457e+06; keep measurements smaller than that
// where they must be exact.
void say(const char* name, std::initializer_list<double> values)
{
    std::printf("%s", name);
    for (double value : values) {
        std::printf(" %g", value);
    }
    std::printf("\n");
}

// Left, top, width, height is the order in which rectOf reads them back.
void sayRect(const char* name, const QRect& r)
{
    say(name, {double(r.left()), double(r.top()), double(r.width()), double(r.height())});
}

// The contrast of a region: its commonest colour (the background) against the colour in it
// that differs most from that (the core of the text).
double regionContrast(const QImage& shown, const QRect& region)
{
    // Keyed by exact pixel value, so the blended edge pixels of smoothed text spread over many
    // small counts and the flat background keeps the largest one.
    std::map<QRgb, int> counts;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        // QRect's right and bottom are inclusive: left 10 and width 5 cover x from 10 to 14.
        for (int x = region.left(); x <= region.right(); ++x) {
            ++counts[shown.pixel(x, y)];
        }
    }
    // On a tie the strict comparison below keeps the colour that comes first in the map's order.
    QRgb background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts) {
        if (count > most) {
            most = count;
            background = colour;
        }
    }
    // The floor of the result: a region without pixels reports 1, which fails the contrast cases
    // instead of passing them by accident.
    double best = 1.0;
    for (const auto& [colour, count] : counts) {
        best = std::max(best, contrastRatio(QColor::fromRgb(background), QColor::fromRgb(colour)));
    }
    return best;
}

// _MOTIF_WM_HINTS of a window: flags, functions, decorations.
void sayMotifHints(const char* name, QWidget& window)
{
    // Null when Qt does not run on its xcb platform. No line is printed then, and the case that
    // wants three hints finds none.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const char atomName[] = "_MOTIF_WM_HINTS";
    // The 1 asks for the atom only if it already exists, so looking does not create it. X counts
    // the length of names, hence the terminating zero is left off.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof atomName - 1, atomName), nullptr);
    if (atom == nullptr) {
        return;
    }
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom->atom, atom->atom, 0, 5),
        nullptr);
    // Twelve bytes are the three 32-bit words read below. A window without the property gives a
    // length of 0 and prints nothing.
    if (property != nullptr && xcb_get_property_value_length(property) >= 12) {
        const auto* hints = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        say(name, {double(hints[0]), double(hints[1]), double(hints[2])});
    }
    // Replies from xcb belong to the caller and are released with free, which accepts the null of
    // a failed request.
    std::free(property);
    std::free(atom);
}

// Whether a window tells the window manager it is modal (_NET_WM_STATE_MODAL).
double saysModal(QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        // Neither 0 nor 1, so a run without X11 fails both the case's check for modal and its
        // check for not modal.
        return -1;
    }
    xcb_connection_t* connection = x11->connection();
    // Each call is a round trip to the server. The atom is copied out before the reply that holds
    // it is freed.
    auto atom = [connection](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t found = reply == nullptr ? xcb_atom_t{XCB_ATOM_NONE} : reply->atom;
        std::free(reply);
        return found;
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t modal = atom("_NET_WM_STATE_MODAL");
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), state, XCB_ATOM_ATOM, 0, 32),
        nullptr);
    bool found = false;
    if (property != nullptr) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
        // The property is a plain array of atoms, so its length in bytes is divided by the size of
        // one. Without the property the count is 0, the search ends at once and the answer is 0.
        const int count = xcb_get_property_value_length(property) / static_cast<int>(sizeof(xcb_atom_t));
        found = std::find(atoms, atoms + count, modal) != atoms + count;
    }
    std::free(property);
    return found ? 1 : 0;
}

// The square sizes the window's icon property (_NET_WM_ICON) carries, in its order.
void sayIconSizes(const char* name, QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const char atomName[] = "_NET_WM_ICON";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof atomName - 1, atomName), nullptr);
    if (atom == nullptr) {
        return;
    }
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), atom->atom, XCB_ATOM_CARDINAL, 0,
                         1 << 20),
        nullptr);
    std::vector<double> sizes;
    if (property != nullptr) {
        const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(property));
        // The length comes in bytes, while the walk below counts 32-bit words.
        const std::size_t count = static_cast<std::size_t>(xcb_get_property_value_length(property)) / 4;
        // Each icon is its width, its height and then width times height pixels. A 16 by 16 icon
        // takes 2 + 256 words, so the next one starts at word 258. The condition makes sure that
        // both size words are there before they are read.
        for (std::size_t at = 0; at + 2 <= count;) {
            // -1 marks an icon that is not square; it matches no wanted size and does not count as
            // a large one either.
            sizes.push_back(words[at] == words[at + 1] ? words[at] : -1.0);
            // One factor is widened first so that the product is not computed in 32 bits.
            at += 2 + std::size_t{words[at]} * words[at + 1];
        }
    }
    // The format of say(), written out because an initializer_list cannot be made from a vector of
    // unknown length.
    std::printf("%s", name);
    for (double size : sizes) {
        std::printf(" %g", size);
    }
    std::printf("\n");
    std::free(property);
    std::free(atom);
}

// Waits until the window manager has framed the window and the dialog has placed itself by it.
void waitForFrame(QWidget& window)
{
    // A frame that never comes shows as margins of 0, which the test reports.
    static_cast<void>(QTest::qWaitFor([&] { return window.windowHandle()->frameMargins().top() > 0; }, 5000));
    // Keeps the event loop running a little longer, so that moves which follow the framing are
    // handled before the geometry is read.
    QTest::qWait(300);
}

// Prints two lines: the outer rectangle under the name itself, and the top and bottom margins
// under the name with "Margins" added. "main" thus yields "main" and "mainMargins". The window
// must already be shown, as its native handle is used.
void measureFrame(const char* name, QWidget& window)
{
    waitForFrame(window);
    sayRect(name, window.frameGeometry());
    say((std::string(name) + "Margins").c_str(),
        {double(window.windowHandle()->frameMargins().top()), double(window.windowHandle()->frameMargins().bottom())});
}

// The --window mode. Everything is measured while the main dialog is open, from the callback given
// to run(), and the optional second argument names the pictures to save. The line "helpShown"
// comes last, so runWindow can take its presence as proof that the measuring went through to the
// end.
int showWindow(int argc, char** argv)
{
    // Held in an optional so that it exists while QApplication is constructed and is gone directly
    // afterwards.
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    const char* picture = argc > 2 ? argv[2] : nullptr;
    // Status 3 is what runWindow then reports instead of 0. The timer also covers the nested event
    // loop of an open help dialog.
    QTimer::singleShot(30000, [] { std::exit(3); }); // never hang the test
    WindowedRun run;
    // The drives are scripted before run() opens the dialog. Their labels mix plain, wide and
    // right-to-left characters so that the column check below has something to upset it.
    run.program.drives = localDrives(12);
    run.program.drives['D'].fsName = "sshfs";
    run.program.drives['D'].remote = true;
    run.program.drives['D'].label = "backup@nas:/srv/backup";
    run.program.drives['E'].label = "\u30c7\u30fc\u30bf";             // "data", in wide characters
    run.program.drives['F'].label = "\u05d2\u05d9\u05d1\u05d5\u05d9"; // "backup", right to left
    run.survey->sameListOption = 'S';
    run.run([&](QDialog& main) {
        sayRect("available", main.screen()->availableGeometry());
        measureFrame("main", main);
        sayMotifHints("mainMotif", main);
        say("mainModal", {saysModal(main)});
        sayIconSizes("mainIconSizes", main);
        say("paletteWindowLightness", {double(QApplication::palette().color(QPalette::Window).lightness())});

        auto* list = dynamic_cast<ListBox*>(control(main, 101));
        // QFontInfo describes the font really matched, not the one asked for, so a fallback to a
        // proportional face shows here.
        say("fixedPitch", {QFontInfo(list->font()).fixedPitch() ? 1.0 : 0.0});
        // The list's size first, then the application's; the screen case compares the two in this
        // order.
        say("points", {list->font().pointSizeF(), QApplication::font().pointSizeF()});
        // 0 means that every control checked is in view. Otherwise this is the id of the last one
        // found outside: with 103 and 107 both out, it reports 107.
        double outOfView = 0;
        for (ULONG id : {101, 102, 103, 105, 107}) {
            // A fractional scale may round the window's own size a pixel down.
            if (!main.rect().adjusted(0, 0, 1, 1).contains(control(main, id)->geometry())) {
                outOfView = id;
            }
        }
        say("outOfView", {outOfView});
        // Integer division drops a line that is cut off: 100 pixels with lines of 18 count as 5.
        const int wholeLines = list->viewport()->height() / list->lineHeight();
        say("wholeLinesShown", {double(wholeLines)});
        // Every drive line's serial in the same cell, whatever the label's characters.
        std::set<int> serialCells;
        for (int row = 0; row < list->count(); ++row) {
            for (const CellRun& piece : cellRuns(list->item(row)->text())) {
                // Takes the first such piece of a row and leaves the row. If all serials line up,
                // the set ends with a single cell; one shifted row makes it two.
                if (piece.text == u"S"_qs && !piece.isolated) {
                    serialCells.insert(piece.firstCell);
                    break;
                }
            }
        }
        // How many different cells were found, then the lowest of them, or -1 if no row had such a
        // piece.
        say("serialCells", {double(serialCells.size()), serialCells.empty() ? -1.0 : double(*serialCells.begin())});
        // Four narrow and four wide letters have equal advances only if the font gives both the
        // same width.
        QFontMetrics metrics(list->font());
        say("narrowAndWide",
            {double(metrics.horizontalAdvance(u"iiii"_qs)), double(metrics.horizontalAdvance(u"WWWW"_qs))});

        // The grab is in device pixels. Its ratio is set to 1 and inPixels does the scaling, so
        // that rectangles and pixels are in the same units.
        QImage shown = main.grab().toImage();
        shown.setDevicePixelRatio(1);
        const double scale = main.devicePixelRatioF();
        auto inPixels = [scale](const QRect& r) {
            // At scale 1.5 a control at 10,20 of size 60x14 becomes 15,30 of 90x21, and after the
            // trim 16,31 of 88x19. The trim keeps out edge pixels that belong to a neighbour
            // through rounding.
            return QRect(int(r.left() * scale), int(r.top() * scale), int(r.width() * scale), int(r.height() * scale))
                .adjusted(1, 1, -1, -1);
        };
        for (ULONG id : {108, 110, 106}) {
            say(("contrast" + std::to_string(id)).c_str(),
                {regionContrast(shown, inPixels(control(main, id)->geometry()))});
        }
        // The item's rectangle is in viewport coordinates and may reach beyond what is visible. It
        // is cut to the viewport and then moved into the dialog's coordinates, because the picture
        // is of the whole dialog.
        QRect firstLine = list->visualItemRect(list->item(0)).intersected(list->viewport()->rect());
        firstLine.translate(list->viewport()->mapTo(&main, QPoint(0, 0)));
        say("contrast101", {regionContrast(shown, inPixels(firstLine))});

        if (picture != nullptr) {
            // Window 0 is the whole screen, so this picture includes the frame, unlike the grab
            // above. The prefix keeps it apart from the help picture, which uses the plain name.
            QGuiApplication::primaryScreen()->grabWindow(0).save(picturePath(("main-" + std::string(picture)).c_str()));
        }
        bool helpSeen = false;
        // Must be set up before the click on Help: the click returns only after the modal help
        // dialog has closed. The Escape at the end of this callback closes it; without that the
        // run would sit here until the 30-second timer ends it.
        onNextDialog([&](QDialog& help) {
            helpSeen = true;
            measureFrame("help", help);
            sayMotifHints("helpMotif", help);
            say("helpModal", {saysModal(help)});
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

// The main dialog until something presses Quit (a screen reader's client, say), or 60 s. Lines on
// standard input act as a user and the machine would: "down", "end" press the key where the
// focus is; "mount" and "unmount" add or take away a large drive F: and survey again, as a
// change of the mount table does; each is answered with "done" once the window has had it.
int holdWindow(int argc, char** argv)
{
    auto runtimeFolder = std::make_optional<kestra::pm::RuntimeFolderForQt>();
    QApplication application(argc, argv);
    runtimeFolder.reset();
    WindowedRun run;
    run.program.drives = localDrives(3);
    run.program.drives['D'].label = "DATA";
    run.run([&](QDialog& main) {
        QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
        // Bytes read but not yet a whole line. A read may bring half a command or several:
        // "down\nen" runs "down" and keeps "en" until the rest arrives.
        std::string pending;
        QObject::connect(&commands, &QSocketNotifier::activated, [&] {
            char buffer[64];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            // A closed input stays readable for good, so the notifier is switched off or it would
            // fire again and again. The window stays open.
            if (got <= 0) {
                commands.setEnabled(false);
                return;
            }
            pending.append(buffer, static_cast<std::size_t>(got));
            for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                const std::string command = pending.substr(0, end);
                // Taken out before it is carried out: the wait below runs the event loop, which
                // may enter this handler again for new input, and the command must not be found
                // twice.
                pending.erase(0, end + 1);
                if (command == "down" || command == "end") {
                    QTest::keyClick(QApplication::focusWidget(), command == "down" ? Qt::Key_Down : Qt::Key_End);
                } else if (command == "mount" || command == "unmount") {
                    if (command == "mount") {
                        ScriptedDrive large;
                        large.label = "LARGE";
                        // Enough free space to take the marks away from another drive, which the
                        // screen reader case expects to hear as a changed item name.
                        large.units = 9000000;
                        large.unitsAvailable = 8000000;
                        run.program.drives['F'] = large;
                    } else {
                        run.program.drives.erase('F');
                    }
                    // Sent, not posted, so the dialog has handled the command before the wait
                    // begins.
                    WinSendMsg(handleFromWidget(&main), WM_COMMAND, MPFROMSHORT(102), MPVOID());
                }
                QTest::qWait(300); // the announcements go out from the event loop
                // Printed for a line that matches no command too, so a client can count on one
                // answer per line.
                std::printf("done\n");
                // Standard output to a pipe is buffered in blocks; unflushed, the answer would
                // stay here while the client waits for it.
                std::fflush(stdout);
            }
        });
        // Comes after the notifier is connected, so a client that waits for this line can send
        // commands at once.
        std::printf("shown\n");
        std::fflush(stdout);
        // Ends when the dialog is hidden or the time is up. The outcome is not looked at, and the
        // exit status is 0 either way.
        static_cast<void>(QTest::qWaitFor([&] { return !main.isVisible(); }, 60000));
    });
    return 0;
}

// The suite shares one desktop of 2560x1600, started once because each start costs a server. The
// pointers are static since GoogleTest makes a new fixture object for each case. Cases that need
// another screen size start a session of their own and hand it to runWindow.
class Desktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session = new DesktopSession;
        // Empty if the desktop started, otherwise the reason; SetUp repeats it for each case.
        why = new std::string(session->start(2560, 1600));
    }
    static void TearDownTestSuite()
    {
        delete session;
        delete why;
        session = nullptr;
    }
    // A fatal failure in SetUp keeps the case's body from running, so no case works on a desktop
    // that did not start.
    void SetUp() override { ASSERT_EQ(*why, "") << "the desktop could not be had"; }

    // Runs this program with --window on the shared desktop, or on the one given, and returns its
    // figures by name. The environment is taken by value because it is completed here. The errors
    // pointer is passed on to measure for cases that want the error output.
    std::map<std::string, std::vector<double>> runWindow(std::map<std::string, std::string> environment,
                                                         const char* picture = nullptr, DesktopSession* on = nullptr,
                                                         std::string* errors = nullptr)
    {
        environment["DISPLAY"] = (on == nullptr ? session : on)->display();
        environment["QT_QPA_PLATFORM"] = "xcb";
        environment["LSAN_OPTIONS"] = "suppressions=" KESTRA_DESKTOP_LSAN;
        // emplace does nothing if the key exists, so these are defaults a case may override, while
        // the entries above are always set here.
        environment.emplace("QT_QPA_PLATFORMTHEME", "");
        environment.emplace("QT_SCALE_FACTOR", "");
        std::vector<std::string> arguments{"--window"};
        if (picture != nullptr) {
            arguments.emplace_back(picture);
        }
        // Starts out as a failure, so a status that is never filled in does not pass for success.
        int status = -1;
        std::map<std::string, std::vector<double>> measures;
        for (const auto& [name, value] : measure(selfPath, arguments, environment, status, errors)) {
            measures[name] = numbers(value);
        }
        // These are EXPECT because ASSERT cannot be used in a function that returns a value. The
        // figures go back to the case even after a failure here.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(measures["helpShown"], std::vector<double>{1});
        return measures;
    }

    static DesktopSession* session;
    static std::string* why;
};

DesktopSession* Desktop::session = nullptr;
std::string* Desktop::why = nullptr;

// Reads what sayRect printed. Any other number of values, such as none for a missing line, gives
// an empty rectangle, which the cases test for.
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
        // In Qt's logical pixels, so 8 are 16 device pixels at scale 2. With the usable area
        // ending at 1599, a frame ending at 1591 passes and one ending at 1590 fails.
        EXPECT_LE(available.bottom() - main.bottom(), 8) << "the main frame stands at the bottom";
        EXPECT_LE(main.left() - available.left(), 8) << "and at the left";
    }
}

// qt6ct with the desktop's general font at a size of its own.
std::string fontSizeFolder(int points)
{
    // The process id keeps test runs side by side apart. The caller passes the folder as
    // XDG_CONFIG_HOME, hence the qt6ct folder inside it, and removes it afterwards.
    std::string folder = std::filesystem::temp_directory_path() / ("kestra-qt6ct-size-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder + "/qt6ct");
    std::ofstream(folder + "/qt6ct/qt6ct.conf")
        << "[Fonts]\ngeneral=\"DejaVu Sans," << points << ",-1,5,50,0,0,0,0,0\"\n";
    return folder;
}

// The Japanese locale, generated for the test alone (LOCPATH), as the locales package makes it.
std::string japaneseLocaleFolder()
{
    std::string folder = std::filesystem::temp_directory_path() / ("kestra-locale-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The locale gets a subfolder of its own name because that is where the C library looks for it
    // under LOCPATH. An empty result means that localedef failed.
    const std::string make = "localedef -i ja_JP -f UTF-8 " + folder + "/ja_JP.UTF-8 2>/dev/null";
    return std::system(make.c_str()) == 0 ? folder : std::string();
}

TEST_F(Desktop, TheWholeWindowIsOnTheUsableAreaOnEveryScreenScaleFontAndLocale)
{
    const std::string sized = fontSizeFolder(20);
    const std::string japanese = japaneseLocaleFolder();
    ASSERT_FALSE(japanese.empty()) << "localedef cannot make ja_JP.UTF-8 (package locales)";
    struct Case {
        const char* name;
        int width;
        int height;
        std::map<std::string, std::string> environment;
        const char* resources = "";
    };
    // The scaled cases leave little room: 1024x768 at 1.75 is about 585x438 logical pixels, and
    // 1920x1080 at 3 is 640x360. LC_ALL is emptied in the locale cases because a value there would
    // override LANG.
    const Case cases[] = {
        {"640x480", 640, 480, {}},
        {"scale 1.75 on 1024x768", 1024, 768, {{"QT_SCALE_FACTOR", "1.75"}}},
        {"scale 3 on 1920x1080", 1920, 1080, {{"QT_SCALE_FACTOR", "3"}}},
        {"Xft.dpi 144 on 1024x768", 1024, 768, {}, "Xft.dpi:\t144\n"},
        {"20-point font on 1280x1024", 1280, 1024, {{"QT_QPA_PLATFORMTHEME", "qt6ct"}, {"XDG_CONFIG_HOME", sized}}},
        {"C on 1024x768", 1024, 768, {{"LANG", "C"}, {"LC_ALL", ""}}},
        {"ja_JP on 1024x768", 1024, 768, {{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", ""}, {"LOCPATH", japanese}}},
    };
    // Main frames by case name, for the comparison of two locales after the loop. The names used
    // there must match the table, since an unknown one would give a rectangle of width 0.
    std::map<std::string, QRect> frames;
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        DesktopSession screen;
        ASSERT_EQ(screen.start(each.width, each.height), "");
        // Set before the program starts, so that it finds the resources when it connects.
        if (*each.resources != '\0') {
            ASSERT_TRUE(screen.setResources(each.resources));
        }
        const std::string picture = std::string("desktop-") + each.name + ".png";
        auto measures = runWindow(each.environment, picture.c_str(), &screen);
        const QRect available = rectOf(measures["available"]);
        ASSERT_FALSE(available.isEmpty());
        for (const char* frame : {"main", "help"}) {
            const QRect whole = rectOf(measures[frame]);
            ASSERT_GT(measures[std::string(frame) + "Margins"].at(0), 0) << frame << ": the window manager framed it";
            EXPECT_TRUE(available.contains(whole))
                << frame << " at " << whole.x() << ',' << whole.y() << ' ' << whole.width() << 'x' << whole.height();
        }
        frames[each.name] = rectOf(measures["main"]);
        EXPECT_EQ(measures["outOfView"], std::vector<double>{0}) << "list, buttons and gauge inside the window";
        ASSERT_GE(measures["wholeLinesShown"].at(0), 1);
        const std::vector<double>& points = measures["points"];
        ASSERT_EQ(points.size(), 2u);
        // With a 20-point desktop font the list needs at least 20 points; with one of 9 it still
        // needs 10.
        EXPECT_GE(points[0], std::max(10.0, points[1])) << "the report's font never below the desktop's";
        EXPECT_EQ(measures["serialCells"].at(0), 1) << "every serial in one column";
    }
    // At most a tenth wider: a frame of 500 under C allows up to 550 under ja_JP.
    EXPECT_LE(frames["ja_JP on 1024x768"].width(), frames["C on 1024x768"].width() * 11 / 10)
        << "dialog units from Latin letters, whatever the locale's font";
    std::filesystem::remove_all(sized);
    std::filesystem::remove_all(japanese);
}

TEST_F(Desktop, FramesAnnounceNoResizingOnlyTheOwnedHelpIsModalAndItHasItsTaskBarName)
{
    auto measures = runWindow({});
    // Flag bits 1 and 2 say that the functions and decorations words are filled in. Without them
    // the other two words would mean nothing.
    constexpr std::uint32_t functionsAndDecorations = 3;
    constexpr std::uint32_t resizeFunction = 2;
    constexpr std::uint32_t resizeHandles = 4;
    constexpr std::uint32_t minimizeFunction = 8;
    for (const char* frame : {"mainMotif", "helpMotif"}) {
        const std::vector<double>& hints = measures[frame];
        ASSERT_EQ(hints.size(), 3u) << frame;
        EXPECT_EQ(std::uint32_t(hints[0]) & functionsAndDecorations, functionsAndDecorations) << frame;
        // Bit 1 means "all, except those listed" in both words and turns the sense of the other
        // bits round. It must be clear for a missing resize bit to mean no resizing. A functions
        // word of 44 (4 + 8 + 32) passes and still offers minimizing.
        EXPECT_EQ(std::uint32_t(hints[1]) & (resizeFunction | 1u), 0u) << frame;
        EXPECT_EQ(std::uint32_t(hints[2]) & (resizeHandles | 1u), 0u) << frame;
    }
    EXPECT_NE(std::uint32_t(measures["mainMotif"].at(1)) & minimizeFunction, 0u);
    EXPECT_EQ(std::uint32_t(measures["helpMotif"].at(1)) & minimizeFunction, 0u);
    EXPECT_EQ(measures["helpIconTextMatches"], std::vector<double>{1});
    EXPECT_EQ(measures["mainModal"], std::vector<double>{0}) << "no modal state without an owner";
    const std::vector<double>& icons = measures["mainIconSizes"];
    for (double size : {16, 22, 24, 32, 48, 64}) {
        EXPECT_NE(std::find(icons.begin(), icons.end(), size), icons.end()) << "an icon of " << size << " pixels";
    }
    EXPECT_EQ(std::count_if(icons.begin(), icons.end(), [](double size) { return size > 64; }), 0)
        << "larger icons come from the theme";
    EXPECT_EQ(measures["helpModal"], std::vector<double>{1}) << "help is modal to its owner";
}

// qt6ct with its dark colour scheme, and a proportional font named for the fixed-font role.
std::string darkThemeFolder()
{
    // A different prefix from fontSizeFolder's, so the two folders of one process do not collide.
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
    // A missing package fails the case rather than skipping it, so the check cannot drop out
    // unnoticed.
    if (!std::filesystem::exists("/usr/share/qt6ct/colors/darker.conf")) {
        FAIL() << "qt6ct is not installed";
    }
    const std::string folder = darkThemeFolder();
    auto measures = runWindow({{"QT_QPA_PLATFORMTHEME", "qt6ct"}, {"XDG_CONFIG_HOME", folder}}, "desktop-dark.png");
    std::filesystem::remove_all(folder);
    // Guards the checks below: had the theme not been loaded, good contrast would say nothing
    // about dark colours. Lightness runs from 0 to 255.
    ASSERT_LT(measures["paletteWindowLightness"].at(0), 128) << "the dark scheme is in force";
    for (const char* text : {"contrast101", "contrast106", "contrast108", "contrast110"}) {
        ASSERT_EQ(measures[text].size(), 1u) << text;
        EXPECT_GE(measures[text][0], 7.0) << text;
    }
    EXPECT_EQ(measures["fixedPitch"], std::vector<double>{1});
    const std::vector<double>& advances = measures["narrowAndWide"];
    ASSERT_EQ(advances.size(), 2u);
    // Both are whole pixel counts, so comparing the doubles for equality is exact.
    EXPECT_EQ(advances[0], advances[1]) << "i and W take the same width";
}

TEST_F(Desktop, UnderTheDefaultThemeTooEveryTextKeepsItsContrast)
{
    // An empty environment leaves runWindow's defaults in place: no platform theme and no scale
    // factor.
    auto measures = runWindow({}, "desktop-light.png");
    for (const char* text : {"contrast101", "contrast106", "contrast108", "contrast110"}) {
        ASSERT_EQ(measures[text].size(), 1u) << text;
        EXPECT_GE(measures[text][0], 7.0) << text;
    }
    EXPECT_EQ(measures["fixedPitch"], std::vector<double>{1});
}

// A font configuration that knows the Noto core fonts alone: no fixed-pitch face among them.
std::string notoOnlyFolder()
{
    std::string folder = std::filesystem::temp_directory_path() / ("kestra-noto-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // FONTCONFIG_FILE puts this in place of the system's configuration, so fonts in other folders
    // are not found. The cache lies in the same folder and goes away with it.
    std::ofstream(folder + "/fonts.conf") << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                             "<fontconfig><dir>/usr/share/fonts/truetype/noto</dir><cachedir>"
                                          << folder << "/cache</cachedir></fontconfig>\n";
    return folder;
}

TEST_F(Desktop, WithNoFixedPitchFaceTheProgramSaysSoOnceAndTheColumnsStillLineUpByCell)
{
    if (!std::filesystem::exists("/usr/share/fonts/truetype/noto")) {
        FAIL() << "fonts-noto-core is not installed";
    }
    const std::string folder = notoOnlyFolder();
    std::string errors;
    auto measures = runWindow({{"FONTCONFIG_FILE", folder + "/fonts.conf"}}, "desktop-noto-only.png", nullptr, &errors);
    std::filesystem::remove_all(folder);
    // Confirms the setup first: with a fixed-pitch face still found, the message and the fallback
    // would not be put to the test.
    EXPECT_EQ(measures["fixedPitch"], std::vector<double>{0}) << "no fixed-pitch face to be had";
    const std::string said = "no fixed-pitch font";
    const std::size_t first = errors.find(said);
    EXPECT_NE(first, std::string::npos) << errors;
    // Searches on from just behind the first find. If there was none, npos + 1 wraps to 0 and the
    // search covers the whole text, again without a find, so only the check above fails.
    EXPECT_EQ(errors.find(said, first + 1), std::string::npos) << "said once: " << errors;
    EXPECT_EQ(measures["serialCells"].at(0), 1) << "every serial in one column";
}

bool screenReaderClientAvailable()
{
    // The shell's && makes the result 0 only if the command exists and Python can import the
    // module.
    return std::system("command -v dbus-run-session >/dev/null && /usr/bin/python3 -c 'import pyatspi' 2>/dev/null")
        == 0;
}

TEST_F(Desktop, AScreenReaderHearsWordsTheFocusOnALineAndEveryChangeOfTheList)
{
    if (!screenReaderClientAvailable()) {
        FAIL() << "no AT-SPI client here (dbus-run-session and python3-pyatspi)";
    }
    int status = -1;
    // dbus-run-session gives the probe a message bus of its own, apart from the one of the person
    // running the tests. This goes past runWindow, so the environment is spelled out here; the
    // names in the result are those the probe prints.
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
    // The figures below bear out 60: C: has 2,457,600 of 4,096,000 in use, exactly 60 percent, and
    // D: about 60.1.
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
    EXPECT_EQ(found["itemCount"], "3");
    for (const char* actions : {"actions0", "actions1", "actions2"}) {
        EXPECT_EQ(found[actions], "0") << "a line offers no action";
    }
    EXPECT_NE(found["labels"].find("Figures in thousands of bytes"), std::string::npos) << found["labels"];
    EXPECT_EQ(found["labels"].find("--"), std::string::npos) << "no dashes said: " << found["labels"];
    // The events a reader gets: the focus on a line for each key, the line's own name last.
    auto lastFocus = [&](const char* step) {
        const std::string& events = found[step];
        const std::size_t at = events.rfind("focus: ");
        // Cuts from the last focus event to the next separator: "focus: a | focus: b | c" gives
        // "focus: b". If nothing follows, find returns npos and substr takes the rest.
        return at == std::string::npos ? std::string() : events.substr(at, events.find(" | ", at) - at);
    };
    // rfind from position 0 can match only at the very start, so this asks whether the event
    // begins with the text.
    EXPECT_EQ(lastFocus("heardDown").rfind("focus: list item C:, capacity", 0), 0u) << found["heardDown"];
    EXPECT_EQ(lastFocus("heardDownAgain").rfind("focus: list item D:, capacity", 0), 0u) << found["heardDownAgain"];
    EXPECT_EQ(lastFocus("heardEnd").rfind("focus: list item E:, capacity", 0), 0u) << found["heardEnd"];
    EXPECT_NE(found["heardMount"].find("object:children-changed:add list Drives"), std::string::npos)
        << found["heardMount"];
    EXPECT_NE(found["heardMount"].find("object:property-change:accessible-name list item"), std::string::npos)
        << "the marks moved to the new drive: " << found["heardMount"];
    EXPECT_EQ(found["itemCountMounted"], "4");
    EXPECT_NE(found["heardUnmount"].find("object:children-changed:remove list Drives"), std::string::npos)
        << found["heardUnmount"];
    EXPECT_EQ(found["itemCountUnmounted"], "3");
    EXPECT_EQ(found["helpName"], "KESTRA help") << "the help dialog is named apart from the main window";
    // Built by Qt in the native form, so the expected text follows the way the platform writes
    // shortcuts.
    EXPECT_EQ(found["keysQuit"], QKeySequence(Qt::ALT | Qt::Key_Q).toString(QKeySequence::NativeText).toStdString());
    EXPECT_EQ(found["keysHelp"], QKeySequence(Qt::ALT | Qt::Key_H).toString(QKeySequence::NativeText).toStdString());
    EXPECT_EQ(found["exit"], "0") << "Quit pressed over AT-SPI ends the window";
}

} // namespace
} // namespace kestra::testing

int main(int argc, char** argv)
{
    // Resolved to a real path here because /proc/self/exe means something else in each process:
    // inside the Python probe it would be Python.
    kestra::testing::selfPath = std::filesystem::canonical("/proc/self/exe");
    // Both window modes are chosen before GoogleTest starts, so a child process shows its window
    // and runs no cases.
    if (argc > 1 && std::strcmp(argv[1], "--window") == 0) {
        return kestra::testing::showWindow(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--hold") == 0) {
        return kestra::testing::holdWindow(argc, argv);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
