// The character sets of the ANSI code pages, in both builds.
#include <gtest/gtest.h>

#include "shared/base/codepage.h"

namespace {

TEST(CodePage, EachCodePageHasItsCharacterSet) {
    struct Case {
        unsigned codePage;
        int charset;
    } cases[] = {
        {874, 222},
        {932, 128},
        {936, 134},
        {949, 129},
        {950, 136},
        {1250, 238},
        {1251, 204},
        {1253, 161},
        {1254, 162},
        {1255, 177},
        {1256, 178},
        {1257, 186},
        // Every other code page is ANSI_CHARSET.
        {1252, 0},
        {437, 0},
        {0, 0},
        {1258, 0},
        {65001, 0},
        {933, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CharsetOfCodePage(c.codePage), c.charset) << c.codePage;
}

#ifdef _WIN32
TEST(CodePage, TheLibraryReadsTheSystemsCodePage) {
    EXPECT_EQ(CharsetFromCodePage(), CharsetOfCodePage(GetACP()));
    EXPECT_EQ(InitDbcsFont(), 1);
    EXPECT_EQ(GetLibraryCodePage(), GetACP());
    EXPECT_EQ(IsDbcsEnabled() != 0, GetSystemMetrics(SM_DBCSENABLED) != 0);
}
#endif

}  // namespace
