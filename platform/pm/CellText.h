#pragma once

#include <QString>
#include <vector>

class QFont;
class QPainter;
class QRect;

namespace kestra::pm {

// A line of a fixed-pitch control laid out by cell, as a text screen would show it: each
// character takes its cells (a wide one two, a combining one none) from where the one before
// it ends, whatever its glyph's width, so a glyph of another width or from a fallback font
// cannot move a later column. A run between FIRST STRONG ISOLATE (U+2068) and POP DIRECTIONAL
// ISOLATE (U+2069) is a name in a direction of its own: it keeps the cells its characters take
// and is drawn as one text, ordered in its own direction, inside them. The composed lines are
// cut and padded by these same cells, so the column after a name stays where it is.
struct CellRun {
    QString text;
    int firstCell = 0;
    int cells = 0;
    bool isolated = false;
};

std::vector<CellRun> cellRuns(const QString& line);
// Cells the line takes.
int lineCells(const QString& line);
// The width of one cell in a font: its widest Latin letter or digit, so that even a
// proportional face keeps every column apart.
int cellWidth(const QFont& font);
// Draws the line from left (in pixels, cells counted from there), centred in area's height.
void drawCells(QPainter& painter, const QRect& area, int left, const QString& line);

} // namespace kestra::pm
