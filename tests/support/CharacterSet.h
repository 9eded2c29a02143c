#pragma once

#include <clocale>
#include <string>

namespace kestra::testing {

// LC_CTYPE set for the life of this object, as start-up sets it from the user's locale.
class CharacterSet {
public:
    explicit CharacterSet(const char* name)
        : old_(std::setlocale(LC_CTYPE, nullptr))
    {
        std::setlocale(LC_CTYPE, name);
    }
    ~CharacterSet() { std::setlocale(LC_CTYPE, old_.c_str()); }
    CharacterSet(const CharacterSet&) = delete;
    CharacterSet& operator=(const CharacterSet&) = delete;

private:
    std::string old_;
};

} // namespace kestra::testing
