#include "platform/pm/CellText.h"
#include "report/CharacterWidth.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>

namespace kestra::pm {
namespace {

constexpr char32_t firstStrongIsolate = 0x2068;
constexpr char32_t popDirectionalIsolate = 0x2069;

// The cells of a character by the rule the core pads its lines with, so that columns stay where
// the composed line put them.
int cellsOf(char32_t character)
{
    return characterColumns(character);
}

CellRun& runFor(std::vector<CellRun>& runs, int cell, bool isolated)
{
    if (runs.empty() || runs.back().isolated != isolated || (!isolated && runs.back().cells > 0)) {
        runs.push_back(CellRun{QString(), cell, 0, isolated});
    }
    return runs.back();
}

} // namespace

std::vector<CellRun> cellRuns(const QString& line)
{
    std::vector<CellRun> runs;
    int cell = 0;
    bool isolated = false;
    for (char32_t character : line.toUcs4()) {
        if (character == firstStrongIsolate) {
            isolated = true;
            runs.push_back(CellRun{QString(), cell, 0, true});
            continue;
        }
        if (character == popDirectionalIsolate) {
            isolated = false;
            continue;
        }
        const int cells = cellsOf(character);
        // Outside a name every character with cells of its own is a run, so it stands in its
        // cell; one of no width joins the character before it.
        CellRun& run = cells == 0 && !runs.empty() ? runs.back() : runFor(runs, cell, isolated);
        run.text += QString::fromUcs4(&character, 1);
        run.cells += cells;
        cell += cells;
    }
    return runs;
}

int lineCells(const QString& line)
{
    const std::vector<CellRun> runs = cellRuns(line);
    int cells = 0;
    for (const CellRun& run : runs) {
        cells = std::max(cells, run.firstCell + run.cells);
    }
    return cells;
}

int cellWidth(const QFont& font)
{
    const QFontMetrics metrics(font);
    int widest = 1;
    for (QChar each : u"0MWmw_") {
        if (!each.isNull()) {
            widest = std::max(widest, metrics.horizontalAdvance(each));
        }
    }
    return widest;
}

void drawCells(QPainter& painter, const QRect& area, int left, const QString& line)
{
    const int cell = cellWidth(painter.font());
    for (const CellRun& run : cellRuns(line)) {
        if (run.cells == 0 || run.text.trimmed().isEmpty()) {
            continue;
        }
        const QRect box(area.left() + left + run.firstCell * cell, area.top(), run.cells * cell, area.height());
        if (box.left() > area.right() || box.right() < area.left()) {
            continue;
        }
        // A name is said in its own direction; a run of one character has none to choose.
        const bool rightToLeft = run.isolated && run.text.isRightToLeft();
        painter.save();
        painter.setClipRect(box.intersected(area), Qt::IntersectClip);
        painter.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        painter.drawText(box, Qt::AlignVCenter | Qt::TextSingleLine | (rightToLeft ? Qt::AlignRight : Qt::AlignLeft),
                         run.text);
        painter.restore();
    }
}

} // namespace kestra::pm
