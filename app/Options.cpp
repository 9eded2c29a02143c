#include "app/Options.h"

#include <cstdio>
#include <string_view>

namespace kestra {

std::uint32_t parseOptions(OptionFields& options, int argumentCount, const char* const* arguments,
                           const MessageTable& table, bool textEdition)
{
    if (arguments == nullptr) {
        return 0;
    }
    for (int index = 1; index < argumentCount; ++index) {
        const char* argument = arguments[index];
        if (argument == nullptr || argument[0] != '/') {
            continue;
        }
        // Only the letter after the slash counts; an empty rest (a lone slash) is a bad option.
        switch (argument[1]) {
        case 'A':
        case 'a':
            options.includeAllOption = 'A';
            options.sameListOption = 'S';
            break;
        case 'S':
        case 's':
            options.sameListOption = 'S';
            break;
        case 'K':
        case 'k':
            options.unitOption = 'K';
            break;
        case 'M':
        case 'm':
            options.unitOption = 'M';
            break;
        case 'T':
        case 't':
            if (textEdition) {
                options.textOnlyOption = 1;
                break;
            }
            printUsage(table);
            return 1;
        default:
            printUsage(table);
            return 1;
        }
    }
    return 0;
}

InfoRequest infoRequest(int argumentCount, const char* const* arguments)
{
    if (arguments == nullptr) {
        return InfoRequest::none;
    }
    for (int index = 1; index < argumentCount; ++index) {
        if (arguments[index] == nullptr) {
            continue;
        }
        const std::string_view argument = arguments[index];
        if (argument == "--help" || argument == "-h") {
            return InfoRequest::usage;
        }
        if (argument == "--version") {
            return InfoRequest::version;
        }
    }
    return InfoRequest::none;
}

void answerInfoRequest(InfoRequest request, const MessageTable& table, std::string_view commandName)
{
    if (request == InfoRequest::usage) {
        printUsage(table);
    } else if (request == InfoRequest::version) {
        std::printf("%.*s %s\n", static_cast<int>(commandName.size()), commandName.data(), KESTRA_VERSION);
        std::fflush(stdout);
    }
}

} // namespace kestra
