#include "platform/pm/Presentation.h"

#include "platform/pm/PmStyles.h"

#include <QColor>
#include <QFontDatabase>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace kestra::pm {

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
    QFont font = face == u"System Monospaced" ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont(face);
    font.setPointSize(points);
    return font;
}

void applyPresParams(QWidget& widget, std::span<const PRESPARAM> presParams)
{
    QPalette palette = widget.palette();
    for (const PRESPARAM& param : presParams) {
        QColor colour = QColor::fromRgb(param.rgb);
        switch (param.id) {
        case PP_FOREGROUNDCOLOR:
            palette.setColor(QPalette::WindowText, colour);
            palette.setColor(QPalette::Text, colour);
            break;
        case PP_BACKGROUNDCOLOR:
            palette.setColor(QPalette::Base, colour);
            break;
        case PP_HILITEFOREGROUNDCOLOR:
            palette.setColor(QPalette::HighlightedText, colour);
            break;
        case PP_HILITEBACKGROUNDCOLOR:
            palette.setColor(QPalette::Highlight, colour);
            break;
        case PP_FONTNAMESIZE:
            widget.setFont(fontFromNameSize(param.text, widget.font()));
            break;
        default:
            break;
        }
    }
    widget.setPalette(palette);
}

} // namespace kestra::pm
