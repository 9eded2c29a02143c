/*
 * Sends Presentation Manager messages to the controls of a test dialog and checks the Qt widgets
 * behind them. runTestDialog opens the dialog and hands it to a function, in which a child is
 * fetched by its id and addressed through its window handle. What the dialog's own procedure
 * replies is set in script(), state shared between tests; the slider test uses it to act as the
 * owner that draws the parts. The pointer test needs no dialog and binds the resources itself.
 */
#include "platform/pm/ListBox.h"
#include "platform/pm/Pointer.h"
#include "platform/pm/Slider.h"
#include "platform/pm/StaticText.h"
#include "tests/platform/pm/LayerFixture.h"

#include <QFontInfo>
#include <QPainter>

namespace kestra::pm::testing {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { script() = Script{}; }
    // Also cleared afterwards, because an answer may hold a reference to a local variable of the
    // test that set it.
    void TearDown() override { script() = Script{}; }
};

TEST_F(ControlsTest, ListBoxInsertsAtTheEndOrAtAPlaceAndEmpties)
{
    runTestDialog([](QDialog& dialog) {
        HWND window = handleFromWidget(&dialog);
        auto* list = dynamic_cast<ListBox*>(child(dialog, listId));
        // An ASSERT in here leaves only this function, not the whole test.
        ASSERT_NE(list, nullptr);
        auto insert = [window](SHORT place, const char* text) {
            // The place goes through USHORT so that a negative one such as LIT_END fills just the
            // 16 bits meant for it. The reply holds the index the item was given.
            return static_cast<SHORT>(SHORT1FROMMR(WinSendDlgItemMsg(
                window, listId, LM_INSERTITEM, MPFROMSHORT(static_cast<USHORT>(place)), MPFROMP(text))));
        };
        EXPECT_EQ(insert(LIT_END, "second"), 0);
        EXPECT_EQ(insert(LIT_END, "third \xE2\x82\xAC"), 1);
        // Inserting at 0 moves the others down: "third" was given index 1 and is found at 2 below.
        EXPECT_EQ(insert(0, "first"), 0);
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->item(0)->text(), u"first"_qs);
        EXPECT_EQ(list->item(2)->text(), u"third €"_qs);

        EXPECT_EQ(WinSendDlgItemMsg(window, listId, LM_SETITEMTIPTEXT, MPFROMSHORT(2), MPFROMP("<i>a</i>")),
                  MRFROMLONG(TRUE));
        // Tip texts are escaped, so that Qt shows the tags as characters and does not apply them.
        EXPECT_TRUE(list->item(2)->toolTip().contains(u"&lt;i&gt;a&lt;/i&gt;"_qs));
        // Three items have the indexes 0 to 2, so 3 is the first to be refused.
        EXPECT_EQ(WinSendDlgItemMsg(window, listId, LM_SETITEMTIPTEXT, MPFROMSHORT(3), MPFROMP("x")),
                  MRFROMLONG(FALSE));

        EXPECT_EQ(WinSendDlgItemMsg(window, listId, LM_DELETEALL, MPVOID(), MPVOID()), MRFROMLONG(TRUE));
        EXPECT_EQ(list->count(), 0);
        EXPECT_EQ(list->focusPolicy(), Qt::ClickFocus) << "no tab stop";
    });
}

TEST_F(ControlsTest, SliderTakesItsScaleAndArmAndStaysWithinIt)
{
    runTestDialog([](QDialog& dialog) {
        HWND window = handleFromWidget(&dialog);
        auto* slider = dynamic_cast<Slider*>(child(dialog, sliderId));
        ASSERT_NE(slider, nullptr);
        // Eleven increments are numbered 0 to 10; that is why 10 is accepted and 11 refused below.
        EXPECT_EQ(slider->increments(), 11);
        auto send = [window](ULONG msg, MPARAM mp1, MPARAM mp2) {
            return LONGFROMMR(WinSendDlgItemMsg(window, sliderId, msg, mp1, mp2));
        };
        EXPECT_EQ(send(SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SHAFTDIMENSIONS, 0), MPFROMLONG(12)), TRUE);
        EXPECT_EQ(slider->shaftBreadth(), 12);
        // Sets every tick to 3; the next message changes tick 10 alone, which is why tick 0 still
        // has 3 afterwards.
        EXPECT_EQ(send(SLM_SETTICKSIZE, MPFROM2SHORT(SMA_SETALLTICKS, 3), MPVOID()), TRUE);
        EXPECT_EQ(send(SLM_SETTICKSIZE, MPFROM2SHORT(10, 8), MPVOID()), TRUE);
        EXPECT_EQ(send(SLM_SETTICKSIZE, MPFROM2SHORT(11, 8), MPVOID()), FALSE);
        EXPECT_EQ(slider->tickSize(0), 3);
        EXPECT_EQ(slider->tickSize(10), 8);
        EXPECT_EQ(send(SLM_SETSCALETEXT, MPFROMSHORT(10), MPFROMP("end")), TRUE);
        EXPECT_EQ(send(SLM_SETSCALETEXT, MPFROMSHORT(11), MPFROMP("past")), FALSE);
        EXPECT_EQ(slider->scaleText(10), u"end"_qs);

        MPARAM armByIncrement = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE);
        EXPECT_EQ(send(SLM_SETSLIDERINFO, armByIncrement, MPFROMSHORT(7)), TRUE);
        EXPECT_EQ(slider->armPosition(), 7);
        // A position past the end is not ignored but brought back to the last increment: the arm
        // moves from 7 to 10.
        send(SLM_SETSLIDERINFO, armByIncrement, MPFROMSHORT(500));
        EXPECT_EQ(slider->armPosition(), 10);
        EXPECT_LT(slider->tickX(0), slider->tickX(10));
        EXPECT_TRUE(slider->rect().contains(slider->armRect()));
        EXPECT_EQ(slider->focusPolicy(), Qt::NoFocus) << "read-only";
    });
}

TEST_F(ControlsTest, SliderAsksItsOwnerToDrawEachPartInWindowCoordinates)
{
    std::vector<OWNERITEM> parts;
    script().answer = [&parts](HWND dialog, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg == WM_DRAWITEM) {
            auto* item = static_cast<OWNERITEM*>(PVOIDFROMMP(mp2));
            // Copied, because the parts are examined after the painting that sent them has ended.
            parts.push_back(*item);
            if (item->idItem == SDA_RIBBONSTRIP) {
                EXPECT_EQ(WinFillRect(item->hps, &item->rclItem, CLR_GREEN), TRUE);
                EXPECT_EQ(WinFillRect(item->hps, &item->rclItem, 12345), FALSE) << "no such colour";
                // TRUE says that the owner has drawn the part; FALSE leaves it to the slider.
                return MRFROMLONG(TRUE);
            }
            return MRFROMLONG(FALSE);
        }
        return WinDefDlgProc(dialog, msg, mp1, mp2);
    };
    runTestDialog([&parts](QDialog& dialog) {
        auto* slider = dynamic_cast<Slider*>(child(dialog, sliderId));
        WinSendMsg(handleFromWidget(slider), SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE),
                   MPFROMSHORT(5));
        // Drops what earlier painting may have recorded. grab() then paints once, at once, so
        // exactly the four parts of that painting are counted.
        parts.clear();
        QImage shown = slider->grab().toImage();
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[0].idItem, SDA_BACKGROUND);
        EXPECT_EQ(parts[1].idItem, SDA_SLIDERSHAFT);
        EXPECT_EQ(parts[2].idItem, SDA_RIBBONSTRIP);
        EXPECT_EQ(parts[3].idItem, SDA_SLIDERARM);
        const RECTL& ribbon = parts[2].rclItem;
        EXPECT_EQ(parts[2].hwnd, handleFromWidget(slider));
        // Lower-left origin: the shaft lies at the bottom, so the ribbon's bottom is near 0.
        EXPECT_LT(ribbon.yBottom, slider->height() / 2);
        EXPECT_EQ(ribbon.xRight - ribbon.xLeft, slider->ribbonRect().width());
        QRect inWidget = slider->ribbonRect();
        // Widget coordinates count from the top and the item's rectangle from the bottom, so a
        // green pixel here shows that WinFillRect converted them. One pixel in from the left keeps
        // clear of the edge.
        EXPECT_EQ(shown.pixelColor(inWidget.left() + 1, inWidget.center().y()), QColor(0, 255, 0));
        // The handle was good only during the painting; used later it must be refused.
        EXPECT_EQ(WinFillRect(parts[2].hps, &ribbon, CLR_GREEN), FALSE)
            << "the presentation space ended with the paint";
    });
}

TEST_F(ControlsTest, StaticsShowPlainTextAndTheIconAtTheSystemSize)
{
    runTestDialog([](QDialog& dialog) {
        auto* text = dynamic_cast<StaticText*>(child(dialog, textId));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->textFormat(), Qt::PlainText);
        EXPECT_TRUE(QFontInfo(text->font()).fixedPitch());
        EXPECT_EQ(text->font().pointSize(), 10);
        EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(WinSetWindowText(handleFromWidget(text), "<b>bold?</b>"), TRUE);
        // The tags remain part of the text, since the label's format is plain text.
        EXPECT_EQ(text->text(), u"<b>bold?</b>"_qs);

        auto* icon = dynamic_cast<StaticText*>(child(dialog, iconStaticId));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->showsIcon());
        EXPECT_EQ(icon->size(), QSize(systemIconSize, systemIconSize));
        // QRect's bottom() is the last row inside, hence the height less one. Presentation Manager
        // places windows by their lower-left corner, so a change to the icon size has to move the
        // top edge and not the bottom one.
        EXPECT_EQ(icon->geometry().bottom(), dialog.height() - 1) << "kept its lower-left corner";
        EXPECT_EQ(icon->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));
    });
}

TEST_F(ControlsTest, PointerLeavesOutImagesForDisplaysWithTallPixelsAndBrokenOnes)
{
    bindTestResources();
    QIcon icon = iconFromResource(pointerId);
    QList<QSize> sizes = icon.availableSizes();
    // Only these two sizes may remain of the resource's images; one more would mean that an
    // unsuitable image got in.
    EXPECT_EQ(sizes.size(), 2);
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    EXPECT_TRUE(sizes.contains(QSize(40, 40)));
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(1, 1), QColor(Qt::red));
    // An id without a pointer resource gives no handle.
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, NULLHANDLE, pointerId + 1), NULLHANDLE);
}

} // namespace
} // namespace kestra::pm::testing
