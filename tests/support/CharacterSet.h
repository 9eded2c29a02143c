#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <string>

namespace kestra::testing {

// LC_CTYPE set for the life of this object, as start-up sets it from the user's locale.
class CharacterSet {
public:
    explicit CharacterSet(const char* name)
        : old_(std::setlocale(LC_CTYPE, nullptr))
        , available_(std::setlocale(LC_CTYPE, name) != nullptr)
    {
    }
    ~CharacterSet() { std::setlocale(LC_CTYPE, old_.c_str()); }
    CharacterSet(const CharacterSet&) = delete;
    CharacterSet& operator=(const CharacterSet&) = delete;

    // Whether this system has the locale (a missing one leaves LC_CTYPE as it was).
    bool available() const { return available_; }

private:
    std::string old_;
    bool available_;
};

// The locales names are tested in: one that reads no UTF-8, and two that do.
inline constexpr const char* nameLocales[] = {"C", "C.UTF-8", "ja_JP.UTF-8"};

// A locale's name as a test's name gives it: "C.UTF-8" is C_UTF_8.
inline std::string localeTestName(std::string locale)
{
    std::replace_if(
        locale.begin(), locale.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) == 0; }, '_');
    return locale;
}

// Fails the test where the system does not have the locale: scripts/test makes it.
#define KESTRA_NEED_LOCALE(set, name)                                                                                  \
    if (!(set).available()) {                                                                                          \
        FAIL() << "no locale " << (name) << " here (localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 makes it)";                \
    }

} // namespace kestra::testing
