#include "platform/pm/Presentation.h"

#include "platform/pm/Contrast.h"
#include "platform/pm/PmStyles.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdio>

namespace kestra::pm {
namespace {

// The system colours a template is drawn against.
constexpr QRgb windowTextColour = 0x000000;
constexpr QRgb windowColour = 0xFFFFFF;
constexpr QRgb dialogBackgroundColour = 0xCCCCCC;
constexpr QRgb hiliteForegroundColour = 0xFFFFFF;
constexpr QRgb hiliteBackgroundColour = 0x808080;

// A template's size is what it wants at the least: a desktop font chosen larger (for low
// vision, say) makes its text larger too, never smaller.
double pointsAtLeastDesktop(int points)
{
    const double desktop = QGuiApplication::font().pointSizeF();
    return std::max<double>(points, desktop);
}

// The desktop's answer for the fixed font is not always a fixed-pitch font (some platform
// themes hand their general font for every role); the columns need one. Each candidate is
// asked at the size it is for, so that the font loaded for the question is the one drawn with.
// The columns are placed by cell in any case, so a proportional face still lines them up.
QFont fixedPitchFont(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(points);
    if (QFontInfo(font).fixedPitch()) {
        return font;
    }
    font = QFont(QStringLiteral("monospace"));
    font.setPointSizeF(points);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    if (QFontInfo(font).fixedPitch()) {
        return font;
    }
    // Only a face for Latin text will do, and only one that is fixed-pitch when loaded: some
    // symbol faces (SignWriting, say) call themselves fixed-pitch and would leave every letter to
    // a fallback font, and a generic name may stand for a proportional face.
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (QFontDatabase::isFixedPitch(family) && !QFontDatabase::isPrivateFamily(family)) {
            QFont found(family);
            found.setPointSizeF(points);
            if (QFontInfo(found).fixedPitch()) {
                return found;
            }
        }
    }
    static const bool said = [] {
        std::fputs("kestra: no fixed-pitch font is installed; the report is drawn in a proportional one\n", stderr);
        return true;
    }();
    static_cast<void>(said);
    return font;
}

struct ColourPair {
    QPalette::ColorRole foreground;
    QPalette::ColorRole background;
    QRgb designedForeground;
    QRgb designedBackground;
    bool foregroundFixed = false;
    bool backgroundFixed = false;
};

// Where a template fixes one colour of a pair, the other is the desktop's only while the text
// stays readable on it; else it is the colour the template was drawn against. Enabled controls
// draw with the active and inactive colours. Answers whether a background changed.
bool holdContrast(QPalette& palette, const ColourPair& pair)
{
    if (pair.foregroundFixed == pair.backgroundFixed) {
        return false;
    }
    bool backgroundChanged = false;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        if (contrastRatio(palette.color(group, pair.foreground), palette.color(group, pair.background))
            >= heldContrast) {
            continue;
        }
        if (pair.foregroundFixed) {
            palette.setColor(group, pair.background, QColor::fromRgb(pair.designedBackground));
            backgroundChanged = true;
        } else {
            palette.setColor(group, pair.foreground, QColor::fromRgb(pair.designedForeground));
        }
    }
    return backgroundChanged;
}

} // namespace

QFont fontFromNameSize(PCSZ nameSize, const QFont& fallback)
{
    QString text = QString::fromLatin1(nameSize == nullptr ? "" : nameSize);
    qsizetype dot = text.indexOf(u'.');
    bool sized = false;
    int points = dot > 0 ? text.left(dot).toInt(&sized) : 0;
    if (!sized || points <= 0) {
        return fallback;
    }
    QString face = text.mid(dot + 1);
    if (face == u"System Monospaced") {
        return fixedPitchFont(pointsAtLeastDesktop(points));
    }
    QFont named(face);
    named.setPointSizeF(pointsAtLeastDesktop(points));
    return named;
}

void applyPresParams(QWidget& widget, std::span<const PRESPARAM> presParams)
{
    // A control with a view of its own (a list box) draws on the window colour, the others on
    // their dialog's background.
    const bool ownView = qobject_cast<QAbstractScrollArea*>(&widget) != nullptr;
    const QPalette::ColorRole text = ownView ? QPalette::Text : QPalette::WindowText;
    const QPalette::ColorRole background = ownView ? QPalette::Base : QPalette::Window;
    ColourPair normal{text, background, windowTextColour, ownView ? windowColour : dialogBackgroundColour};
    ColourPair hilite{QPalette::HighlightedText, QPalette::Highlight, hiliteForegroundColour, hiliteBackgroundColour};

    QPalette palette = widget.palette();
    for (const PRESPARAM& param : presParams) {
        QColor colour = QColor::fromRgb(param.rgb);
        switch (param.id) {
        case PP_FOREGROUNDCOLOR:
            palette.setColor(QPalette::WindowText, colour);
            palette.setColor(QPalette::Text, colour);
            normal.foregroundFixed = true;
            break;
        case PP_BACKGROUNDCOLOR:
            palette.setColor(background, colour);
            normal.backgroundFixed = true;
            break;
        case PP_HILITEFOREGROUNDCOLOR:
            palette.setColor(QPalette::HighlightedText, colour);
            hilite.foregroundFixed = true;
            break;
        case PP_HILITEBACKGROUNDCOLOR:
            palette.setColor(QPalette::Highlight, colour);
            hilite.backgroundFixed = true;
            break;
        case PP_FONTNAMESIZE:
            widget.setFont(fontFromNameSize(param.text, widget.font()));
            break;
        default:
            break;
        }
    }
    bool ownBackground = normal.backgroundFixed;
    ownBackground = holdContrast(palette, normal) || ownBackground;
    holdContrast(palette, hilite);
    widget.setPalette(palette);
    if (ownBackground && !ownView) {
        widget.setAutoFillBackground(true);
    }
}

} // namespace kestra::pm
