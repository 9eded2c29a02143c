#include "app/Options.h"

#include "app/CheckedOutput.h"

#include <cstdio>
#include <cstring>
#include <string>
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
        case 'J':
        case 'j':
            options.jsonOption = 1;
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

bool asksForJson(int argumentCount, const char* const* arguments)
{
    if (arguments == nullptr) {
        return false;
    }
    for (int index = 1; index < argumentCount; ++index) {
        const char* argument = arguments[index];
        if (argument == nullptr || argument[0] != '/') {
            continue;
        }
        const char letter = argument[1];
        if (letter == 'J' || letter == 'j') {
            return true;
        }
        // Option reading stops at a bad option, and a /J after it is never read.
        if (letter == '\0' || std::strchr("AaSsKkMmTt", letter) == nullptr) {
            return false;
        }
    }
    return false;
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

std::string_view programVersion()
{
    return KESTRA_VERSION;
}

void answerInfoRequest(InfoRequest request, const MessageTable& table, std::string_view commandName)
{
    if (request == InfoRequest::usage) {
        printUsage(table);
    } else if (request == InfoRequest::version) {
        writeOutput(stdout, std::string(commandName) + " " + std::string(programVersion()) + "\n");
        flushOutput(stdout);
    }
}

} // namespace kestra
