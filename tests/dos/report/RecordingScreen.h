#pragma once

#include "dos/TextScreen.h"
#include "report/ShownText.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestra::testing {

// A text screen in memory: which cell holds which character in which colours. It behaves as the
// library promises: a character takes the cells of its columns (ShownText); a line feed, or a
// character that does not fit in what is left of the row, goes to the next row, both scrolling at
// the bottom; the position stays on the row of the last character written.
class RecordingScreen final : public TextScreen {
public:
    struct Cell {
        std::string character = " "; // one character: a byte, or the bytes of a UTF-8 character
        std::int16_t colour = defaultTextColour;
        std::int32_t backColour = defaultBackColour;
        bool written = false;
    };

    RecordingScreen(int rows, int columns, int cursorRow, ShownCharset charset = ShownCharset::utf8)
        : charset_(charset)
        , rows_(rows)
        , columns_(columns)
        , row_(cursorRow)
        , cells_(static_cast<std::size_t>(rows), std::vector<Cell>(static_cast<std::size_t>(columns)))
    {
    }

    std::int16_t _gettextcolor() override
    {
        ++calls_;
        return colour_;
    }
    std::int16_t _settextcolor(std::int16_t colour) override
    {
        ++calls_;
        return std::exchange(colour_, colour);
    }
    std::int32_t _getbkcolor() override
    {
        ++calls_;
        return backColour_;
    }
    std::int32_t _setbkcolor(std::int32_t colour) override
    {
        ++calls_;
        return std::exchange(backColour_, colour);
    }
    rccoord _gettextposition() override
    {
        ++calls_;
        return {static_cast<std::int16_t>(row_), static_cast<std::int16_t>(std::min(column_, columns_))};
    }
    rccoord _settextposition(std::int16_t row, std::int16_t column) override
    {
        const rccoord previous = _gettextposition();
        row_ = std::clamp<int>(row, 1, rows_);
        column_ = std::clamp<int>(column, 1, columns_);
        return previous;
    }
    void _outtext(const char* text) override
    {
        ++calls_;
        std::string_view rest(text);
        while (!rest.empty()) {
            const ShownCharacter shown = nextShownCharacter(rest, charset_);
            rest.remove_prefix(shown.consumed);
            const std::string bytes(shown.bytes, shown.length);
            if (shown.lineFeed) {
                nextRow();
                continue;
            }
            if (shown.columns == 0) {
                if (column_ > 1) {
                    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 2)].character +=
                        bytes;
                }
                continue;
            }
            if (column_ > 1 && column_ + shown.columns - 1 > columns_) {
                nextRow();
            }
            // A wide character's second cell shows nothing of its own.
            for (int part = 0; part < shown.columns && column_ <= columns_; ++part) {
                cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] = Cell{
                    part == 0 ? bytes : std::string(), colour_, backColour_, true};
                ++column_;
            }
        }
    }
    void _scrolltextwindow(std::int16_t lines) override
    {
        ++calls_;
        for (std::int16_t i = 0; i < lines; ++i) {
            scrollUp();
        }
    }
    videoconfig* _getvideoconfig(videoconfig* config) override
    {
        ++calls_;
        config->numtextrows = static_cast<std::int16_t>(rows_);
        config->numtextcols = static_cast<std::int16_t>(columns_);
        return config;
    }
    NamesCharset namesCharset() const override { return charset_; }

    // Characters already on a row, as a shell prompt would have left them.
    void type(int row, const std::string& text)
    {
        for (std::size_t i = 0; i < text.size(); ++i) {
            cells_[static_cast<std::size_t>(row - 1)][i] = Cell{std::string(1, text[i]), defaultTextColour,
                                                                defaultBackColour, true};
        }
    }

    const Cell& cell(int row, int column) const
    {
        return cells_[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
    }
    // The characters of a row without its trailing blanks; of count cells from column from.
    std::string textOf(int row, int from = 1, int count = -1) const
    {
        std::string text;
        for (const Cell& each : cellsOf(row, from, count)) {
            text += each.character;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The colours of a row, one letter per cell up to its last written one: '.' never written,
    // 'g' light grey on blue, 'W' bright white on blue, 'Y' yellow on blue, 'c' bright white on
    // black, 'd' the defaults, light grey on black; '?' anything else.
    std::string coloursOf(int row, int from = 1, int count = -1) const
    {
        std::string map;
        for (const Cell& each : cellsOf(row, from, count)) {
            map += letterOf(each);
        }
        return map.substr(0, map.find_last_not_of('.') + 1);
    }

    // The colour letter of one cell, as coloursOf gives it.
    char colourOf(int row, int column) const { return letterOf(cell(row, column)); }

    int scrolls() const { return scrolls_; }
    int calls() const { return calls_; }

private:
    std::vector<Cell> cellsOf(int row, int from, int count) const
    {
        const std::vector<Cell>& cells = cells_[static_cast<std::size_t>(row - 1)];
        const auto first = std::min(cells.size(), static_cast<std::size_t>(from - 1));
        const auto last = count < 0 ? cells.size() : std::min(cells.size(), first + static_cast<std::size_t>(count));
        return std::vector<Cell>(cells.begin() + static_cast<std::ptrdiff_t>(first),
                                 cells.begin() + static_cast<std::ptrdiff_t>(last));
    }

    static char letterOf(const Cell& cell)
    {
        if (!cell.written) {
            return '.';
        }
        struct Legend {
            std::int16_t colour;
            std::int32_t backColour;
            char letter;
        };
        constexpr Legend legend[] = {{7, 1, 'g'}, {15, 1, 'W'}, {14, 1, 'Y'}, {15, 0, 'c'}, {7, 0, 'd'}};
        for (const Legend& each : legend) {
            if (cell.colour == each.colour && cell.backColour == each.backColour) {
                return each.letter;
            }
        }
        return '?';
    }

    void nextRow()
    {
        if (row_ < rows_) {
            ++row_;
        } else {
            scrollUp();
        }
        column_ = 1;
    }
    void scrollUp()
    {
        cells_.erase(cells_.begin());
        cells_.emplace_back(static_cast<std::size_t>(columns_));
        ++scrolls_;
    }

    ShownCharset charset_;
    int rows_;
    int columns_;
    int row_;
    int column_ = 1;
    std::int16_t colour_ = defaultTextColour;
    std::int32_t backColour_ = defaultBackColour;
    std::vector<std::vector<Cell>> cells_;
    int scrolls_ = 0;
    int calls_ = 0;
};

} // namespace kestra::testing
