// Any argument vector through option reading, against the rule written out plainly: only
// the letter after a leading slash counts, and the first bad one prints the usage text once
// and ends the reading. The quiet look for /J that kestra makes first reads the same way.

#include "Check.h"

#include "app/MessageTable.h"
#include "app/OptionFields.h"
#include "app/Options.h"
#include "app/StoredTables.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using kestra::fuzz::check;

namespace {

// One edition's decoded messages and the number of bytes its usage text prints. Both are filled
// once at start-up and only read while inputs run.
struct Edition {
    std::unique_ptr<kestra::MessageTable> table;
    long usageLength = 0;
};

// Index 0 is the windowed edition and index 1 the text edition; the initializer and the test entry
// both rely on this order.
Edition editions[2];

// Adds up the lengths of entries 297 to 312, both included, without their terminators. The table
// must be decoded first, and the sum equals the printed size only if the entries are written with
// nothing between them.
long usageLengthOf(const kestra::MessageTable& table)
{
    long length = 0;
    for (std::uint32_t number = 297; number <= 312; ++number) {
        length += static_cast<long>(std::strlen(table.entry(number)));
    }
    return length;
}

// The default OptionFields is the state in which parseOptions is also started, so options that no
// argument touches compare equal.
struct Expected {
    kestra::OptionFields options;
    std::uint32_t result = 0;
};

Expected expectedOf(const std::vector<std::string>& arguments, bool textEdition)
{
    Expected expected;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument.empty() || argument[0] != '/') {
            continue;
        }
        // A lone "/" gets the letter NUL, which matches no option and so counts as a bad one.
        // Anything after the letter is ignored: "/Kxyz" reads as /K.
        const char letter = argument.size() > 1 ? argument[1] : '\0';
        if (letter == 'A' || letter == 'a') {
            // /A implies /S, so it sets both fields.
            expected.options.includeAllOption = 'A';
            expected.options.sameListOption = 'S';
        } else if (letter == 'S' || letter == 's') {
            expected.options.sameListOption = 'S';
        } else if (letter == 'K' || letter == 'k' || letter == 'M' || letter == 'm') {
            // Clearing bit 0x20 turns a lower-case letter into its capital: 'k' is 0x6B and
            // becomes 0x4B, 'K'. With both /K and /M given, the later one wins.
            expected.options.unitOption = static_cast<char>(letter & ~0x20);
        } else if (letter == 'J' || letter == 'j') {
            expected.options.jsonOption = 1;
        } else if (textEdition && (letter == 'T' || letter == 't')) {
            // In the windowed edition /T falls through to the bad-option branch.
            expected.options.textOnlyOption = 1;
        } else {
            expected.result = 1;
            // Options read before the bad one stay set: "/K /X /M" yields result 1 with unit 'K',
            // and /M is never seen.
            break;
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The usage text goes to standard output; a scratch file takes it so that it can be measured.
    std::FILE* scratch = std::tmpfile();
    // The descriptor itself is replaced, so the size can be read with lseek. Findings go to
    // standard error and stay visible.
    if (scratch == nullptr || dup2(fileno(scratch), STDOUT_FILENO) < 0) {
        return 1;
    }
    editions[0].table = std::make_unique<kestra::MessageTable>(kestra::windowedStoredTable);
    editions[1].table = std::make_unique<kestra::MessageTable>(kestra::textEditionStoredTable);
    const std::string_view names[2] = {kestra::windowedName, kestra::textEditionName};
    for (int edition = 0; edition < 2; ++edition) {
        char workArea[1024] = {};
        // Decoding has to come before the measuring, which reads the finished texts out of the
        // table.
        kestra::decodeMessageTable(*editions[edition].table, workArea, names[edition]);
        editions[edition].usageLength = usageLengthOf(*editions[edition].table);
    }
    return 0;
}

// Byte 0 picks the edition and the rest becomes the arguments. The bytes 01 "/K" 00 "/T" give the
// text edition with two arguments, /K and /T.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const bool textEdition = (data[0] & 1) != 0;
    // Arguments are separated by NUL bytes; element 0 is the program's name.
    std::vector<std::string> arguments{"kestra"};
    std::string current;
    for (std::size_t at = 1; at < size; ++at) {
        if (data[at] == 0) {
            arguments.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[at]));
        }
    }
    // The last argument has no NUL after it and is added here, even when empty; a one-byte input
    // therefore yields one empty argument.
    arguments.push_back(current);
    std::vector<const char*> vector;
    vector.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) {
        // These pointers lead into the strings of arguments, which must not change from here on.
        vector.push_back(argument.c_str());
    }
    vector.push_back(nullptr);

    const Edition& edition = editions[textEdition ? 1 : 0];
    // Flushing before each of the two offsets makes their difference the bytes that parseOptions
    // printed, with nothing left in the buffer.
    std::fflush(stdout);
    const long before = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    kestra::OptionFields options;
    const std::uint32_t result = kestra::parseOptions(options, static_cast<int>(arguments.size()), vector.data(),
                                                      *edition.table, textEdition);
    std::fflush(stdout);
    const long printed = lseek(STDOUT_FILENO, 0, SEEK_CUR) - before;
    if (printed != 0) {
        // Both steps are needed: truncating alone would leave the offset where it was, and the
        // next output would start beyond the end of the file.
        check(ftruncate(STDOUT_FILENO, 0) == 0 && lseek(STDOUT_FILENO, 0, SEEK_SET) == 0, "scratch file rewound");
    }

    const Expected expected = expectedOf(arguments, textEdition);
    check(result == expected.result, "the result says whether a bad option was met");
    check(printed == (result == 1 ? edition.usageLength : 0), "the usage text is printed once, only for a bad option");
    check(options.unitOption == expected.options.unitOption, "unit option");
    check(options.includeAllOption == expected.options.includeAllOption, "include-all option");
    check(options.sameListOption == expected.options.sameListOption, "same-list option");
    check(options.textOnlyOption == expected.options.textOnlyOption, "text-only option");
    check(options.jsonOption == expected.options.jsonOption, "JSON option");
    // kestra chooses its edition by whether the text edition's reading would meet /J.
    check(kestra::asksForJson(static_cast<int>(arguments.size()), vector.data())
              == (expectedOf(arguments, true).options.jsonOption != 0),
          "the quiet look for /J reads as the text edition does");
    return 0;
}
