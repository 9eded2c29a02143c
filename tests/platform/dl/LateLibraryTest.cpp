/*
 * Checks that function pointers are bound by name from a library loaded at run time, and that
 * keep() refuses when a name is absent or the library cannot be loaded.
 */
#include "platform/dl/LateLibrary.h"

#include <cstddef>

#include <gtest/gtest.h>

namespace kestra::dl {
namespace {

using Length = std::size_t (*)(const char*);

TEST(LateLibrary, KeepsALibraryWhoseEveryCallBinds)
{
    Length length = nullptr;
    Length again = nullptr;
    LateLibrary library("libc.so.6");
    library.bind("strlen", length).bind("strlen", again);
    ASSERT_TRUE(library.keep());
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("kestra"), 6U);
    EXPECT_EQ(again, length);
}

TEST(LateLibrary, RefusesALibraryThatLacksACallOrIsMissing)
{
    struct Case {
        const char* soname;
        const char* call;
    };
    for (const Case& c : {Case{"libc.so.6", "kestra_no_such_call"}, Case{"libkestra-none.so.0", "strlen"}}) {
        SCOPED_TRACE(c.soname);
        Length first = nullptr;
        Length later = nullptr;
        LateLibrary library(c.soname);
        // The failing name is bound before strlen, so a later success must not hide an earlier
        // failure.
        library.bind(c.call, first).bind("strlen", later);
        EXPECT_FALSE(library.keep());
    }
}

} // namespace
} // namespace kestra::dl
