#pragma once

#include "app/MessageTable.h"
#include "app/OptionFields.h"

#include <cstdint>
#include <string_view>

namespace kestra {

// Reads /K, /M, /A, /S, /J (and /T in the text edition) from arguments 1 on into options.
// Returns 0 when every argument was read; at the first bad option prints the usage text
// (entries 297 to 312 of table) once and returns 1 without reading further.
std::uint32_t parseOptions(OptionFields& options, int argumentCount, const char* const* arguments,
                           const MessageTable& table, bool textEdition);

// Whether the text edition's option reading would meet /J: read before any window is chosen,
// and quietly, since the edition that runs reads the options again.
bool asksForJson(int argumentCount, const char* const* arguments);

// Beside the slash options, what a Linux user types first: --help and -h ask for the usage
// text, --version for the program's name and version. The first of them anywhere counts.
enum class InfoRequest { none, usage, version };
InfoRequest infoRequest(int argumentCount, const char* const* arguments);

// Writes the answer to standard output: the usage text of table, or "commandName version".
void answerInfoRequest(InfoRequest request, const MessageTable& table, std::string_view commandName);

// The project's version, as --version and the document for scripts give it.
std::string_view programVersion();

} // namespace kestra
