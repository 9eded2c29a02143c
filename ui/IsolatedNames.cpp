#include "ui/IsolatedNames.h"

#include "report/NumberText.h"
#include "report/ReportLayout.h"

#include <algorithm>
#include <string_view>

namespace kestra {
namespace {

constexpr std::string_view firstStrongIsolate = "\u2068";
constexpr std::string_view popDirectionalIsolate = "\u2069";
constexpr std::string_view serialMark = "  Ser.# ";

// The name without the blanks that pad it.
std::string_view trimmed(std::string_view name)
{
    const std::size_t end = name.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : name.substr(0, end + 1);
}

// Wraps the first whole occurrence of name at or after from; answers where the text after it
// now begins, or from when it is not there.
std::size_t isolate(std::string& line, std::string_view name, std::size_t from)
{
    if (name.empty()) {
        return from;
    }
    const std::size_t at = line.find(name, from);
    if (at == std::string::npos) {
        return from;
    }
    line.insert(at + name.size(), popDirectionalIsolate);
    line.insert(at, firstStrongIsolate);
    return at + firstStrongIsolate.size() + name.size() + popDirectionalIsolate.size();
}

} // namespace

std::string isolateNames(const char* line, const DriveRecord& record)
{
    std::string shown(line);
    // Everything before the file-system name is the letter and the two figures.
    const std::size_t namesStart = std::min(shown.size(), 1 + freeFieldColumn + numberFieldWidth);
    const std::size_t afterFsName = isolate(shown, trimmed(record.fsName), namesStart);
    std::string_view label(record.labelLine);
    if (record.attachType != 'R') {
        label = label.substr(0, label.find(serialMark));
    }
    isolate(shown, trimmed(label), afterFsName);
    return shown;
}

} // namespace kestra
