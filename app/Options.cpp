/*
 * Reads the command line in two independent passes. The slash options go through one shared
 * reader: parseOptions fills the caller's fields with it and prints the usage text at a bad
 * option, while asksForJson runs it quietly on fields it throws away. Requests such as --help are
 * found by infoRequest, and answerInfoRequest writes the reply.
 */
#include "app/Options.h"

#include "app/CheckedOutput.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace kestra {

namespace {

// The options up to the first bad one; 1 when there is one.
std::uint32_t readOptions(OptionFields& options, int argumentCount, const char* const* arguments, bool textEdition)
{
    if (arguments == nullptr) {
        return 0;
    }
    for (int index = 1; index < argumentCount; ++index) {
        const char* argument = arguments[index];
        // Anything without a leading slash is skipped, not refused, so --help passes here. A path
        // such as /media counts as /M.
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
            // /K and /M share one field, so the last one given wins.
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
            return 1;
        default:
            // Fields set before the bad option stay set: "/K /X /J" leaves unitOption at 'K' and
            // jsonOption at 0.
            return 1;
        }
    }
    return 0;
}

} // namespace

std::uint32_t parseOptions(OptionFields& options, int argumentCount, const char* const* arguments,
                           const MessageTable& table, bool textEdition)
{
    if (readOptions(options, argumentCount, arguments, textEdition) == 0) {
        return 0;
    }
    printUsage(table);
    return 1;
}

bool asksForJson(int argumentCount, const char* const* arguments)
{
    // Option reading stops at a bad option, and a /J after it is never read.
    OptionFields read;
    // Reading as the text edition lets "/T /J" reach the /J; with false, /T would end the reading
    // first.
    static_cast<void>(readOptions(read, argumentCount, arguments, true));
    return read.jsonOption != 0;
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
        // The null check above must come first: a string_view cannot be built from a null pointer.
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
