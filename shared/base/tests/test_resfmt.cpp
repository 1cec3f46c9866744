// Declared string formats: the conversions a text takes, and formatting that
// refuses a text whose conversions differ from its declaration.
#include <gtest/gtest.h>

#include <string>

#include "base/resfmt.h"
#include "shared/base/resource.h"
#include "shared/tests/resource.h"

namespace {

using resfmt_detail::Takes;

// The arguments a declaration accepts, checked when the caller compiles.
static_assert(Takes<const char*, int, char*, int>("sdsd"), "strings, const or not, and ints");
static_assert(Takes<short, unsigned short, char, float, double>("ducff"), "promoted types take their letter");
static_assert(Takes<>(""), "a text without conversions takes nothing");
static_assert(!Takes<const char*, int>("sdsd"), "fewer arguments than conversions are refused");
static_assert(!Takes<const char*, int, const char*, int, int>("sdsd"), "so are more");
static_assert(!Takes<int, const char*, const char*, int>("sdsd"), "and another order");
static_assert(!Takes<long long>("d") && !Takes<unsigned long long>("u"), "a wider integer is no int");
static_assert(!Takes<std::string>("s"), "a std::string is no C string");
static_assert(!Takes<bool>("d") && !Takes<void*>("u") && !Takes<const wchar_t*>("s"), "nor are these");
static_assert(Takes<long>("d") == (sizeof(long) == sizeof(int)),
              "a long is an int only where it has an int's size");

TEST(ResourceConversions, GiveOneLetterPerArgumentAndRefuseWhatReadsOtherArguments) {
    const bool longIsInt = sizeof(long) == sizeof(int);
    struct Case {
        const char* format;
        std::string letters;
    } cases[] = {
        {"", ""},
        {"plain text", ""},
        {"100%% sure", ""},
        {"%%d and %%s are text", ""},
        {"%%%s%%", "s"},
        {"%s", "s"},
        {"%c", "c"},
        {"%d %i", "dd"},
        {"%u %x %X %o", "uuuu"},
        {"%f %e %E %g %G", "fffff"},
        {"%s - Error %d in %s, line %d", "sdsd"},
        // Flags, width and precision.
        {"%-10.3s|%+05d|% d|%#x|%08.3f|%5c", "sddufc"},
        {"%-+ #0d", "d"},
        // A width or precision taken from the arguments reads one more.
        {"%*d", "?"},
        {"%.*s", "?"},
        {"%-*.*f", "?"},
        // Length modifiers that read an argument of the letter's size ...
        {"%hd %hhu %hx %hho", "duuu"},
        {"%lf %le %lg", "fff"},
        {"%ld %lu %lx", longIsInt ? "duu" : "???"},
        // ... and those that read another.
        {"%lld", "?"},
        {"%llu", "?"},
        {"%Lf", "?"},
        {"%jd", "?"},
        {"%zu", "?"},
        {"%td", "?"},
        {"%qd", "?"},
        {"%I64d", "?"},
        {"%ls", "?"},
        {"%lc", "?"},
        {"%hs", "?"},
        {"%hf", "?"},
        {"%hld", "?"},
        {"%hhhd", "?"},
        // Conversions no declaration takes.
        {"%n", "?"},
        {"%p", "?"},
        {"%a", "?"},
        {"%1$s", "?"},
        {"%5%", "?"},
        {"a trailing %", "?"},
        {"%s %n %d", "s?d"},
    };
    for (const Case& c : cases) EXPECT_EQ(ResourceConversions(c.format), c.letters) << c.format;
    EXPECT_EQ(ResourceConversions(nullptr), "") << "no text takes nothing";
}

TEST(FormatResourceText, FormatsATextWithTheDeclaredConversions) {
    struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"%s: %d items, %u left, mark %c, %.1f%% done", "box: -3 items, 7 left, mark x, 2.5% done"},
        {"[%8s|%-4d|%03u|%-2c|%6.2f]", "[     box|-3  |007|x |  2.50]"},
        {"%s%d%u%c%g", "box-37x2.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatResourceText<IDS_TEST_FORMAT>(c.format, "box", -3, 7u, 'x', 2.5), c.expected)
            << c.format;
    }
    const std::string longName(1000, 'n');
    EXPECT_EQ(FormatResourceText<IDS_FATAL_CAPTION>("%s - Error %d in %s, line %d", longName.c_str(), 1000,
                                                    "LISTMAN", 7),
              longName + " - Error 1000 in LISTMAN, line 7")
        << "a result of any length comes back whole";
}

TEST(FormatResourceText, GivesATextWithOtherConversionsBackAsItIs) {
    const char* texts[] = {
        "%s: %d items",                       // fewer
        "%s: %d items, %u left, %c, %f, %s",  // more: a sixth argument that is not there
        "%d: %s items, %u left, %c, %f",      // another order
        "%s: %d items, %u left, %c, %*f",     // a width from the arguments
        "%s: %ld items, %u left, %c, %Lf",    // a long double
        "%s: %d items, %u left, %c, %f %n",   // a write through a pointer
        "",                                   // a string that could not be loaded
    };
    for (const char* text : texts) {
        EXPECT_EQ(FormatResourceText<IDS_TEST_FORMAT>(text, "box", -3, 7u, 'x', 2.5), text)
            << "a text that does not take the declared arguments is never formatted with them";
    }
    EXPECT_EQ(FormatResourceText<IDS_TEST_FORMAT>(nullptr, "box", -3, 7u, 'x', 2.5), "") << "no text";
}

}  // namespace

#ifdef _WIN32
#include <windows.h>

#include "shared/base/loadstr.h"
#include "tools/testkit/testkit.h"

namespace {

TEST(FormatResource, LoadsTheTextAndFormatsIt) {
    hResourceInstance = nullptr;
    EXPECT_EQ(FormatResource<IDS_TEST_FORMAT>("box", -3, 7u, 'x', 2.5),
              "box: -3 items, 7 left, mark x, 2.5% done")
        << "the test program's own text";

    HMODULE library = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
    ASSERT_TRUE(library);
    hResourceInstance = library;
    std::string text = FormatResource<IDS_FATAL_CAPTION>("Halvo", 1000, "LISTMAN", 7);
    EXPECT_NE(text.find("1000"), std::string::npos) << "the resource library's caption format: " << text;
    EXPECT_NE(text.find("LISTMAN"), std::string::npos) << text;
    EXPECT_EQ(text.find('%'), std::string::npos) << "every conversion was formatted: " << text;
    hResourceInstance = nullptr;
    FreeLibrary(library);

    HMODULE testres = LoadLibraryA((testkit::ProgramDir() + "testres.dll").c_str());
    ASSERT_TRUE(testres);
    hResourceInstance = testres;
    EXPECT_EQ(FormatResource<IDS_FATAL_CAPTION>("Halvo", 1000, "LISTMAN", 7), "")
        << "a text that neither module holds is empty, not formatted";
    hResourceInstance = nullptr;
    FreeLibrary(testres);
}

}  // namespace
#endif
