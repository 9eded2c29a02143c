/*
 * Finds a cursor position answer among bytes read from a terminal and turns it into a row and
 * column. The search tries one ESC after another, and a parser without state accepts or rejects
 * the text from there, so a failed try leaves nothing behind.
 */
#include "platform/screen/PositionReport.h"

#include <cstddef>

namespace kestra::screen {
namespace {

constexpr int largestCoordinate = 9999;

// Reads a decimal number at reply[at]; at moves past it. Nothing when there is no digit or the
// number is out of range.
std::optional<std::int16_t> readNumber(std::string_view reply, std::size_t& at)
{
    const std::size_t start = at;
    int value = 0;
    while (at < reply.size() && reply[at] >= '0' && reply[at] <= '9') {
        value = value * 10 + (reply[at] - '0');
        // Checked at each digit, so value never passes 99999 before the return, and an accepted
        // number fits 16 bits.
        if (value > largestCoordinate) {
            return std::nullopt;
        }
        ++at;
    }
    if (at == start || value == 0) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(value);
}

std::optional<rccoord> parseAt(std::string_view reply, std::size_t at)
{
    if (reply.substr(at, 2) != "\x1b[") {
        return std::nullopt;
    }
    at += 2;
    const auto row = readNumber(reply, at);
    if (!row || at >= reply.size() || reply[at] != ';') {
        return std::nullopt;
    }
    ++at;
    const auto column = readNumber(reply, at);
    if (!column || at >= reply.size() || reply[at] != 'R') {
        return std::nullopt;
    }
    return rccoord{*row, *column};
}

} // namespace

std::optional<rccoord> parsePositionReport(std::string_view reply)
{
    // ESC [ A followed by ESC [ 5 ; 12 R fails at the A, then gives row 5, column 12.
    for (std::size_t at = reply.find('\x1b'); at != std::string_view::npos; at = reply.find('\x1b', at + 1)) {
        if (const auto position = parseAt(reply, at)) {
            return position;
        }
    }
    return std::nullopt;
}

} // namespace kestra::screen
