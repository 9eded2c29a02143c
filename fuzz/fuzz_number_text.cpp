// Number fields against plain 64-bit arithmetic: no digit lost, commas every three digits,
// 13 characters unless the figure has more than ten digits; the unit choice keeps the grand
// total within ten digits where a unit can; digit grouping of any text stays in its storage.

#include "Check.h"

#include "report/ByteMath.h"
#include "report/NumberText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

using kestra::fuzz::check;

namespace {

// Above this the billions part no longer fits its 32-bit word: the printed form is only
// exact below it.
constexpr std::uint64_t exactLimit = 4294967296ULL * 1000000000ULL;

std::uint64_t unitSize(char unit)
{
    return unit == 'K' ? 1000 : unit == 'M' ? 1000000 : 1;
}

int fineness(char unit)
{
    return unit == 'M' ? 2 : unit == 'K' ? 1 : 0;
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
    if (value >= exactLimit) {
        return;
    }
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
    check(unit == 'B' || unit == 'K' || unit == 'M', "a unit is chosen");
    check(fineness(unit) >= fineness(given), "the unit never becomes finer");
    char needed = 'B';
    if (total > 9999999999999ULL) {
        needed = 'M';
    } else if (total > 9999999999ULL) {
        needed = 'K';
    }
    check(fineness(unit) == std::max(fineness(given), fineness(needed)), "the finest unit the total allows");
    if (total < exactLimit && total / unitSize(unit) <= 9999999999ULL) {
        check(fieldOf(total, false, unit, math).size() == kestra::numberFieldWidth, "the grand total fits 13");
    }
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
    const char units[] = {0, 'K', 'M'};
    const char given = units[data[8] % 3];
    const bool zeroFix = (data[9] & 0x40) != 0;
    const kestra::ByteMath math;
    for (const char unit : {'B', 'K', 'M'}) {
        checkField(value, zeroFix, unit, math);
    }
    checkUnitChoice(value, given, math);
    checkGrouping(data + 10, size - 10);
    return 0;
}
