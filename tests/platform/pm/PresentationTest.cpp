/*
 * Checks that colours fixed by presentation parameters stay readable on whatever palette the
 * desktop brings. The contrast function is pinned first, since the palette test then uses it as
 * its measure. That test sets a light, a dark and a grey-text palette in turn on a parent dialog,
 * applies parameters to child widgets, and reads the colours back from the children's own
 * palettes. The threshold throughout is 7:1.
 */
#include "platform/pm/Presentation.h"
#include "platform/pm/Contrast.h"
#include "platform/pm/PmStyles.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QWidget>
#include <gtest/gtest.h>

namespace kestra::pm {
namespace {

TEST(Contrast, RatioOfRelativeLuminances)
{
    // Swapping the arguments must not change the result: the lighter colour goes on top of the
    // fraction either way, (1 + 0.05) / (0 + 0.05) = 21.
    EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(contrastRatio(QColor(0x77, 0x77, 0x77), QColor(0x77, 0x77, 0x77)), 1.0, 1e-9);
    EXPECT_NEAR(contrastRatio(Qt::black, QColor(0xCC, 0xCC, 0xCC)), 13.08, 0.01);
}

QPalette darkPalette()
{
    // The two-colour constructor takes the button colour, then the window colour, so the window is
    // 0x2A2A2A.
    QPalette dark(QColor(0x35, 0x35, 0x35), QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    dark.setColor(QPalette::Text, QColor(0xFF, 0xFF, 0xFF));
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Highlight, QColor(0x2A, 0x82, 0xDA));
    dark.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    return dark;
}

// A light desktop whose texts are grey: readable on its own, but between 4.5:1 and 7:1 against
// the template's grey list.
QPalette middlingPalette()
{
    // Only the two text roles change, so the window stays that of the application's palette.
    QPalette middling = QApplication::palette();
    middling.setColor(QPalette::Text, QColor(0x4A, 0x4A, 0x4A));
    middling.setColor(QPalette::WindowText, QColor(0x4A, 0x4A, 0x4A));
    return middling;
}

// The normal text colour is left out on purpose: it is the free half of the pair whose background
// is fixed. White text from the dark palette would reach only about 1.6:1 on this grey.
constexpr PRESPARAM listParams[] = {
    {PP_BACKGROUNDCOLOR, 0xCCCCCC, nullptr},
    {PP_HILITEFOREGROUNDCOLOR, 0x000000, nullptr},
    {PP_HILITEBACKGROUNDCOLOR, 0xCCCCCC, nullptr},
};
constexpr PRESPARAM textParams[] = {{PP_FOREGROUNDCOLOR, 0x000000, nullptr}};
constexpr PRESPARAM onlyHilite[] = {{PP_HILITEBACKGROUNDCOLOR, 0x202020, nullptr}};

// Every pair the template fixes one colour of keeps 7:1 under any palette; a palette that
// is readable already keeps its own colour.
TEST(Presentation, TheOtherColourOfAFixedPairHoldsTheContrast)
{
    const QPalette light = QApplication::palette();
    // Guards the grey case: 0x4A4A4A on 0xCCCCCC gives about 5.5:1, so a rule satisfied with 4.5:1
    // would wrongly keep that text.
    ASSERT_GT(contrastRatio(QColor(0x4A, 0x4A, 0x4A), QColor(0xCC, 0xCC, 0xCC)), 4.5);
    ASSERT_LT(contrastRatio(QColor(0x4A, 0x4A, 0x4A), QColor(0xCC, 0xCC, 0xCC)), 7.0);
    for (const QPalette& desktop : {light, darkPalette(), middlingPalette()}) {
        const bool isDark = desktop.color(QPalette::Window).lightness() < 128;
        const bool isLight = desktop == light;
        SCOPED_TRACE(isDark ? "dark palette" : (isLight ? "light palette" : "grey texts"));
        QWidget dialog;
        // Comes before the parameters are applied, as the children inherit the desktop's colours
        // from the dialog.
        dialog.setPalette(desktop);
        auto* list = new QListWidget(&dialog);
        auto* text = new QLabel(&dialog);
        auto* hilited = new QListWidget(&dialog);
        applyPresParams(*list, listParams);
        applyPresParams(*text, textParams);
        applyPresParams(*hilited, onlyHilite);

        const QPalette& inList = list->palette();
        EXPECT_EQ(inList.color(QPalette::Base), QColor(0xCC, 0xCC, 0xCC));
        EXPECT_GE(contrastRatio(inList.color(QPalette::Text), inList.color(QPalette::Base)), 7.0);
        EXPECT_GE(contrastRatio(inList.color(QPalette::HighlightedText), inList.color(QPalette::Highlight)), 7.0);
        const QPalette& inText = text->palette();
        EXPECT_EQ(inText.color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_GE(contrastRatio(inText.color(QPalette::WindowText), inText.color(QPalette::Window)), 7.0);
        EXPECT_EQ(text->autoFillBackground(), isDark) << "a static fills its own background only where it must";
        const QPalette& inHilited = hilited->palette();
        EXPECT_GE(contrastRatio(inHilited.color(QPalette::HighlightedText), inHilited.color(QPalette::Highlight)), 7.0);
        if (isLight) {
            EXPECT_EQ(inList.color(QPalette::Text), light.color(QPalette::Text)) << "light themes look as before";
            EXPECT_EQ(inText.color(QPalette::Window), light.color(QPalette::Window));
        }
        // The checks above read the current colour group only; a window gaining or losing focus
        // switches between these two.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            EXPECT_GE(contrastRatio(inList.color(group, QPalette::Text), inList.color(group, QPalette::Base)), 7.0)
                << group;
        }
    }
}

} // namespace
} // namespace kestra::pm
