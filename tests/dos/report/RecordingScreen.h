#pragma once

#include "dos/TextScreen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kestra::testing {

// A text screen in memory: which cell holds which character in which colours. It behaves as the
// library promises: a UTF-8 character takes one cell; a line feed or a character past the right
// edge goes to the next row, both scrolling at the bottom; the position stays on the row of the
// last character written.
class RecordingScreen final : public TextScreen {
public:
    struct Cell {
        std::string character = " "; // one character: a byte, or the bytes of a UTF-8 character
        std::int16_t colour = defaultTextColour;
        std::int32_t backColour = defaultBackColour;
        bool written = false;
    };

    RecordingScreen(int rows, int columns, int cursorRow)
        : rows_(rows)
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
        for (const char* at = text; *at != '\0'; ++at) {
            if (*at == '\n') {
                nextRow();
                continue;
            }
            const auto byte = static_cast<unsigned char>(*at);
            if (byte >= 0x80 && byte <= 0xBF && column_ > 1) {
                cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 2)].character += *at;
                continue;
            }
            if (column_ > columns_) {
                nextRow();
            }
            Cell& cell = cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)];
            cell = Cell{byte < 0x20 || byte == 0x7F ? "?" : std::string(1, *at), colour_, backColour_, true};
            ++column_;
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
    // The characters of a row without its trailing blanks.
    std::string textOf(int row) const
    {
        std::string text;
        for (const Cell& cell : cells_[static_cast<std::size_t>(row - 1)]) {
            text += cell.character;
        }
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    // The colours of a row, one letter per cell up to its last written one: '.' never written,
    // 'g' light grey on blue, 'W' bright white on blue, 'Y' yellow on blue, 'c' bright white on
    // black, 'd' the defaults, light grey on black; '?' anything else.
    std::string coloursOf(int row) const
    {
        std::string map;
        for (const Cell& cell : cells_[static_cast<std::size_t>(row - 1)]) {
            map += letterOf(cell);
        }
        return map.substr(0, map.find_last_not_of('.') + 1);
    }

    int scrolls() const { return scrolls_; }
    int calls() const { return calls_; }

private:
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
