/*
 * Tests the parts of the PM layer that can be checked without showing a dialog: dialog units to
 * pixels, text laid out in cells, fonts from name and size, mnemonics, and the system menu. Most
 * compare a plain function's result with a value worked out by hand or from Qt's font metrics. The
 * menu tests instead send MM_ messages to a menu object, and reach its pull-down through the
 * submenu handle that a query returns.
 */
#include "platform/pm/CellText.h"
#include "platform/pm/DialogUnits.h"
#include "platform/pm/Menu.h"
#include "platform/pm/PmStyles.h"
#include "platform/pm/Presentation.h"
#include "platform/pm/PushButton.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <vector>

namespace kestra::pm {
namespace {

TEST(DialogUnits, QuarterLatinLetterWideEighthHighFromTheLowerLeft)
{
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    QFontMetricsF metrics(font);
    DialogUnits units(font);
    const QString latin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Four units make one average letter, so 400 units are 100 letters; eight units make one line
    // height, so 80 are ten.
    EXPECT_EQ(units.x(400), qRound(metrics.horizontalAdvance(latin) / 52 * 100));
    EXPECT_EQ(units.y(80), qRound(metrics.height() * 10));
    // In a dialog 100 units high a control at the bottom ends on the last pixel row.
    QRect bottom = units.rect(0, 0, 40, 14, 100);
    EXPECT_EQ(bottom.bottom(), units.y(100) - 1);
    // Templates count upwards and pixels downwards: a control 14 high at the bottom of 100 units
    // begins 100 - 14 = 86 units from the top. QRect's bottom is the last row inside, hence the 1
    // taken off above.
    EXPECT_EQ(bottom.top(), units.y(86));
    // Controls that touch in units touch in pixels, without overlap, whatever the rounding.
    for (SHORT x = 1; x < 50; ++x) {
        // This holds when each edge is rounded by itself, so that the shared edge x gives the same
        // pixel for both controls. Rounding a position and a width separately could leave a gap or
        // an overlap.
        QRect left = units.rect(0, 0, x, 8, 100);
        QRect right = units.rect(x, 0, 7, 8, 100);
        EXPECT_EQ(left.right() + 1, right.left()) << x;
        QRect below = units.rect(0, x, 10, 3, 100);
        QRect above = units.rect(0, static_cast<SHORT>(x + 3), 10, 5, 100);
        EXPECT_EQ(above.bottom() + 1, below.top()) << x;
    }
    // Narrowed to a width, the whole template fits it and the height stays.
    DialogUnits narrowed = units.narrowedTo(437, 600);
    EXPECT_LE(narrowed.x(437), 600);
    // The lower limit keeps the units from being narrowed much more than the width asks.
    EXPECT_GE(narrowed.x(437), 598);
    EXPECT_EQ(narrowed.y(131), units.y(131));
    EXPECT_EQ(units.narrowedTo(437, 5000).x(437), units.x(437)) << "never wider";
}

// The cell where a line's first plain character c stands.
int cellOf(const QString& line, QChar c)
{
    for (const CellRun& run : cellRuns(line)) {
        // Isolated runs are names and are passed over, so a letter in a name is not taken for the
        // column after it. A match must begin its run; -1 means there was none.
        if (!run.isolated && run.text.startsWith(c)) {
            return run.firstCell;
        }
    }
    return -1;
}

// The composed lines are padded by display columns: each character takes its cells, so the
// column after a name of any script stays where it is.
TEST(CellText, ColumnsByCellWideCharactersTakingTwo)
{
    struct Case {
        const char16_t* line;
        int serialCell;
        const char* what;
    };
    // U+2068 and U+2069 enclose a name and take no cell. DATA takes 4 cells and 7 spaces follow,
    // so S stands in cell 11; three wide characters take 6 and 5 spaces follow, which gives 11
    // again.
    const Case cases[] = {
        {u"\u2068DATA\u2069       S", 11, "Latin name"},
        {u"\u2068\u30c7\u30fc\u30bf\u2069     S", 11, "wide characters take two cells each"},
        {u"\u2068\u05d2\u05d9\u05d1\u05d5\u05d9\u2069      S", 11, "right to left"},
        {u"\u2068e\u0301\u2069          S", 11, "a combining character has no cell"},
        {u"e\u0301S", 1, "outside a name too"},
    };
    for (const Case& each : cases) {
        const QString line = QString::fromUtf16(each.line);
        EXPECT_EQ(cellOf(line, u'S'), each.serialCell) << each.what;
    }
    const std::vector<CellRun> runs = cellRuns(QString::fromUtf16(cases[1].line));
    ASSERT_FALSE(runs.empty());
    // The run's text leaves out the enclosing isolate characters.
    EXPECT_EQ(runs.front().text, QString::fromUtf16(u"\u30c7\u30fc\u30bf"));
    EXPECT_EQ(runs.front().cells, 6);
    EXPECT_TRUE(runs.front().isolated);
    EXPECT_EQ(lineCells(u"\u30c7x"_qs), 3);
}

TEST(Presentation, FontNameSizeTakesTheSystemFixedFontAndNamedFaces)
{
    QFont fallback(QStringLiteral("DejaVu Sans"), 7);
    QFont fixed = fontFromNameSize("10.System Monospaced", fallback);
    EXPECT_EQ(fixed.pointSize(), 10);
    EXPECT_TRUE(QFontInfo(fixed).fixedPitch());
    // A desktop font chosen larger than the template's makes the template's text as large.
    const QFont desktop = QGuiApplication::font();
    QFont large = desktop;
    large.setPointSize(20);
    // The application font is shared by the whole test program, so it is put back below before the
    // template's own 12 points are checked.
    QGuiApplication::setFont(large);
    EXPECT_EQ(fontFromNameSize("10.System Monospaced", fallback).pointSize(), 20);
    EXPECT_EQ(fontFromNameSize("12.DejaVu Serif", fallback).pointSize(), 20);
    QGuiApplication::setFont(desktop);
    QFont named = fontFromNameSize("12.DejaVu Serif", fallback);
    EXPECT_EQ(named.pointSize(), 12);
    EXPECT_EQ(named.family(), u"DejaVu Serif"_qs);
    // A missing dot, a missing or unreadable size and a size of zero each give the fallback
    // unchanged.
    for (const char* bad : {"", "System", ".Helv", "x.Helv", "0.Helv"}) {
        EXPECT_EQ(fontFromNameSize(bad, fallback), fallback) << bad;
    }
    EXPECT_EQ(fontFromNameSize(nullptr, fallback), fallback);
}

TEST(PushButton, TildeMarksTheMnemonicAndAmpersandsStayLiteral)
{
    EXPECT_EQ(mnemonicText(u"~Refresh"_qs), u"&Refresh"_qs);
    EXPECT_EQ(mnemonicText(u"Mi~nimize"_qs), u"Mi&nimize"_qs);
    // Qt would take a single ampersand for the mnemonic mark, so a literal one is doubled while
    // the tilde becomes the single one.
    EXPECT_EQ(mnemonicText(u"Save & ~quit"_qs), u"Save && &quit"_qs);
    EXPECT_EQ(mnemonicText(u"plain"_qs), u"plain"_qs);
}

std::vector<USHORT> itemIds(Menu& menu)
{
    std::vector<USHORT> ids;
    USHORT count = SHORT1FROMMR(menu.message(MM_QUERYITEMCOUNT, MPVOID(), MPVOID()));
    for (USHORT position = 0; position < count; ++position) {
        ids.push_back(SHORT1FROMMR(menu.message(MM_ITEMIDFROMPOSITION, MPFROMSHORT(position), MPVOID())));
    }
    return ids;
}

Menu& pullDownOf(Menu& systemMenu)
{
    MENUITEM item;
    // The system menu holds the pull-down as the submenu of its SC_SYSMENU item; FALSE keeps the
    // search to the menu's own items.
    EXPECT_EQ(systemMenu.message(MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item)), MRFROMLONG(TRUE));
    EXPECT_EQ(item.afStyle & MIS_SUBMENU, MIS_SUBMENU);
    auto* pullDown = dynamic_cast<Menu*>(windowFromHandle(item.hwndSubMenu));
    EXPECT_NE(pullDown, nullptr);
    return *pullDown;
}

TEST(SystemMenu, ModelsTheFramesPullDownWithItsDisabledItemsAndSeparators)
{
    struct Frame {
        ULONG flags;
        ULONG style;
        // In the order of the menu, since it is compared as a list.
        std::vector<USHORT> disabled;
    };
    // Each button flag enables its command: without FCF_MINBUTTON, Minimize is disabled too. The
    // dialog border goes with a disabled Size, and Restore is disabled in all three frames.
    const Frame frames[] = {
        {FCF_TITLEBAR | FCF_SYSMENU | FCF_MINBUTTON, FS_DLGBORDER, {SC_RESTORE, SC_SIZE, SC_MAXIMIZE}},
        {FCF_TITLEBAR | FCF_SYSMENU, FS_DLGBORDER, {SC_RESTORE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE}},
        {FCF_SYSMENU | FCF_MINBUTTON | FCF_MAXBUTTON, 0, {SC_RESTORE}},
    };
    for (const Frame& frame : frames) {
        auto systemMenu = makeSystemMenu(frame.flags, frame.style);
        Menu& pullDown = pullDownOf(*systemMenu);
        std::vector<USHORT> ids = itemIds(pullDown);
        // Seven commands and two separators, which have positions and ids like other items.
        ASSERT_EQ(ids.size(), 9u);
        EXPECT_EQ(ids.front(), SC_RESTORE);
        EXPECT_EQ(ids.back(), SC_TASKMANAGER);
        std::vector<USHORT> disabled;
        int separators = 0;
        for (USHORT id : ids) {
            MENUITEM item;
            pullDown.message(MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&item));
            separators += (item.afStyle & MIS_SEPARATOR) != 0 ? 1 : 0;
            if (SHORT1FROMMR(pullDown.message(MM_QUERYITEMATTR, MPFROM2SHORT(id, FALSE), MPFROMSHORT(MIA_DISABLED)))
                != 0) {
                disabled.push_back(id);
            }
        }
        EXPECT_EQ(disabled, frame.disabled);
        EXPECT_EQ(separators, 2);
    }
}

TEST(SystemMenu, QueriesAndDeletionsByIdAndPosition)
{
    auto systemMenu = makeSystemMenu(FCF_SYSMENU, FS_DLGBORDER);
    Menu& pullDown = pullDownOf(*systemMenu);
    // Nine items have positions 0 to 8, so 9 is the first past the end. The cast makes the
    // unsigned 16 bits signed again, to compare with MIT_ERROR.
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMR(pullDown.message(MM_ITEMIDFROMPOSITION, MPFROMSHORT(9), MPVOID()))),
              MIT_ERROR);
    MENUITEM item;
    EXPECT_EQ(pullDown.message(MM_QUERYITEM, MPFROM2SHORT(SC_SYSMENU, FALSE), MPFROMP(&item)), MRFROMLONG(FALSE));
    // Not searched below unless asked.
    EXPECT_EQ(systemMenu->message(MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, FALSE), MPFROMP(&item)), MRFROMLONG(FALSE));
    EXPECT_EQ(systemMenu->message(MM_QUERYITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPFROMP(&item)), MRFROMLONG(TRUE));
    EXPECT_EQ(item.id, SC_CLOSE);
    // The position within the pull-down where the item was found, not within the system menu that
    // was asked.
    EXPECT_EQ(item.iPosition, 6);

    // The reply is the number of items left: 9 become 8, and deleting the same id again finds
    // nothing and leaves 8.
    EXPECT_EQ(SHORT1FROMMR(pullDown.message(MM_DELETEITEM, MPFROM2SHORT(SC_MOVE, FALSE), MPVOID())), 8);
    EXPECT_EQ(SHORT1FROMMR(pullDown.message(MM_DELETEITEM, MPFROM2SHORT(SC_MOVE, FALSE), MPVOID())), 8)
        << "gone already";
    // TRUE lets the deletion reach into the pull-down, and the 7 counts that menu's items, not
    // those of the system menu that got the message.
    EXPECT_EQ(SHORT1FROMMR(systemMenu->message(MM_DELETEITEM, MPFROM2SHORT(SC_CLOSE, TRUE), MPVOID())), 7);
    EXPECT_EQ(itemIds(pullDown).size(), 7u);
}

} // namespace
} // namespace kestra::pm
