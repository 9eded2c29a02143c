// Number fields against plain 64-bit arithmetic, for every value up to 2^64 - 1 and every unit:
// no digit lost, commas every three digits, 13 characters unless the figure has more than ten
// digits; the unit choice keeps the largest figure within ten digits, in 13 characters; digit
// grouping of any text stays in its storage.

#include "Check.h"

#include "report/ByteMath.h"
#include "report/NumberText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

using kestra::fuzz::check;

namespace {

constexpr char unitLetters[] = {'B', 'K', 'M', 'G', 'T'};

// 0 for bytes (and no unit) to 4 for millions of millions.
int fineness(char unit)
{
    const auto* found = std::find(std::begin(unitLetters), std::end(unitLetters), unit);
    return found == std::end(unitLetters) ? 0 : static_cast<int>(found - std::begin(unitLetters));
}

std::uint64_t unitSize(char unit)
{
    std::uint64_t size = 1;
    for (int step = 0; step < fineness(unit); ++step) {
        size *= 1000;
    }
    return size;
}

std::string grouped(const std::string& digits)
{
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            text.push_back(',');
        }
        text.push_back(digits[i]);
    }
    return text;
}

std::string padded(const std::string& text)
{
    return std::string(text.size() < kestra::numberFieldWidth ? kestra::numberFieldWidth - text.size() : 0, ' ') + text;
}

std::string fieldOf(std::uint64_t value, bool zeroFix, char unit, const kestra::ByteMath& math)
{
    char work[kestra::rawFigureSize];
    char field[kestra::fieldBufferSize];
    kestra::formatCount({static_cast<std::uint32_t>(value >> 32), static_cast<std::uint32_t>(value)}, zeroFix, unit,
                        work, field, math);
    check(std::memchr(field, 0, sizeof field) != nullptr, "field is terminated within its buffer");
    return field;
}

void checkField(std::uint64_t value, bool zeroFix, char unit, const kestra::ByteMath& math)
{
    const std::string field = fieldOf(value, zeroFix, unit, math);
    check(field.size() >= kestra::numberFieldWidth && field.size() < kestra::fieldBufferSize, "field width");
    check(field.find_first_not_of(" ,0123456789") == std::string::npos, "field holds blanks, commas and digits");
    const std::uint64_t shown = value / unitSize(unit);
    std::string digits = std::to_string(shown);
    if (shown == 0 && unit != 'B' && !zeroFix) {
        digits.clear();
    }
    check(field == padded(grouped(digits)), "field shows every digit of the value in its unit");
}

void checkUnitChoice(std::uint64_t total, char given, const kestra::ByteMath& math)
{
    char unit = given;
    kestra::chooseUnit(unit, {static_cast<std::uint32_t>(total >> 32), static_cast<std::uint32_t>(total)}, math);
    check(std::find(std::begin(unitLetters), std::end(unitLetters), unit) != std::end(unitLetters), "a unit is chosen");
    check(fineness(unit) >= fineness(given), "the unit never becomes finer");
    int needed = 0;
    while (needed < 4 && total / unitSize(unitLetters[needed]) > 9999999999ULL) {
        ++needed;
    }
    check(fineness(unit) == std::max(fineness(given), needed), "the finest unit the figure allows");
    check(total / unitSize(unit) <= 9999999999ULL, "the figure has at most ten digits in its unit");
    check(fieldOf(total, false, unit, math).size() == kestra::numberFieldWidth, "the figure fits 13");
}

// Any text: left alone beyond 35 characters, otherwise a field that keeps its digit run.
void checkGrouping(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
    // Exactly the storage the contract asks for, so the sanitizer sees any write beyond it.
    const std::size_t storage = std::max(text.size() + 1, kestra::fieldBufferSize);
    auto buffer = std::make_unique<char[]>(storage);
    std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
    const std::uint32_t result = kestra::groupDigits(buffer.get());
    const std::string after(buffer.get());
    if (text.size() > 35) {
        check(result == 0 && after == text, "a long text is left alone");
        return;
    }
    check(result == after.size() + 1, "the count is the field's length with its terminator");
    check(after.size() >= kestra::numberFieldWidth && after.size() < kestra::fieldBufferSize, "grouped width");
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t end = text.size();
    while (end > 0 && !isDigit(text[end - 1])) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && isDigit(text[begin - 1])) {
        --begin;
    }
    const std::string kept = grouped(text.substr(begin, end - begin)) + text.substr(end);
    if (begin != end && kept.size() < kestra::fieldBufferSize) {
        const std::size_t blanks = after.size() - std::min(after.size(), kept.size());
        check(after == std::string(blanks, ' ') + kept, "the digit run and what follows it are kept");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10) {
        return 0;
    }
    std::uint64_t value = 0;
    std::memcpy(&value, data, sizeof value);
    // Small values are where the units cut and the zero fix act; let them be common.
    if ((data[9] & 0x80) != 0) {
        value >>= (data[9] & 0x3F);
    }
    const char units[] = {0, 'K', 'M', 'B', 'G', 'T'};
    const char given = units[data[8] % 6];
    const bool zeroFix = (data[9] & 0x40) != 0;
    const kestra::ByteMath math;
    for (const char unit : unitLetters) {
        checkField(value, zeroFix, unit, math);
    }
    checkUnitChoice(value, given, math);
    checkGrouping(data + 10, size - 10);
    return 0;
}
