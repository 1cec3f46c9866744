// The application object's profile and its owned text fields.
#include "platform/afx/tests/testutil.h"
#include <climits>
#include <cstdio>

using namespace afxtest;

namespace {

class AfxProfileTest : public AfxTest {
protected:
    void SetUp() override {
        AfxTest::SetUp();
        char dir[MAX_PATH], file[MAX_PATH];
        ::GetTempPathA(MAX_PATH, dir);
        ::GetTempFileNameA(dir, "afx", 0, file);
        path = file;
        AfxReplaceString(app.m_pszProfileName, path.c_str());
    }
    void TearDown() override {
        ::DeleteFileA(path.c_str());
        AfxTest::TearDown();
    }
    std::string Raw() const {
        std::string out;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
            fclose(f);
        }
        return out;
    }
    std::string path;
};

TEST_F(AfxProfileTest, IntegersGoToTheProfileFileAndComeBack) {
    struct Case {
        const char* section;
        const char* entry;
        int value;
    } cases[] = {
        {"Window", "Left", 0},      {"Window", "Top", 42},          {"Window", "Offset", -17},
        {"Limits", "Max", INT_MAX}, {"Limits", "Min", INT_MIN + 1},
    };
    for (const Case& c : cases) EXPECT_TRUE(app.WriteProfileInt(c.section, c.entry, c.value)) << c.entry;
    for (const Case& c : cases)
        EXPECT_EQ((int)app.GetProfileInt(c.section, c.entry, 99), c.value)
            << c.entry << ": a written integer reads back, negative ones too";

    std::string raw = Raw();
    EXPECT_NE(raw.find("[Window]"), std::string::npos)
        << "the profile is the INI file m_pszProfileName names";
    EXPECT_NE(raw.find("Top=42"), std::string::npos);
    EXPECT_NE(raw.find("Offset=-17"), std::string::npos);

    EXPECT_EQ(app.GetProfileInt("Window", "Missing", 7), 7u) << "a missing entry gives the default";
    EXPECT_EQ(app.GetProfileInt("Nowhere", "Top", 8), 8u) << "entries belong to their section";
    EXPECT_EQ((int)app.GetProfileInt("Window", "Missing", -1), -1);

    EXPECT_TRUE(app.WriteProfileInt("Window", "Top", 43));
    EXPECT_EQ(app.GetProfileInt("Window", "Top", 0), 43u) << "a second write replaces the first";
    EXPECT_EQ(Raw().find("Top=42"), std::string::npos);

    EXPECT_TRUE(app.WriteProfileString("Names", "Last", "Smith"));
    EXPECT_STREQ(app.GetProfileString("Names", "Last"), "Smith");
    EXPECT_STREQ(app.GetProfileString("Names", "First", "none"), "none");
}

TEST_F(AfxTest, AfxReplaceStringReplacesAnOwnedCopy) {
    const char* field = nullptr;
    char source[] = "first";
    AfxReplaceString(field, source);
    ASSERT_NE(field, nullptr);
    EXPECT_NE(field, source) << "the field holds a copy of its own";
    source[0] = 'X';
    EXPECT_STREQ(field, "first");

    AfxReplaceString(field, "second value, longer than the first");
    EXPECT_STREQ(field, "second value, longer than the first");

    // Callers pass the field's own text, or part of it, as the new value.
    AfxReplaceString(field, field);
    EXPECT_STREQ(field, "second value, longer than the first") << "a field replaced by itself keeps its text";
    AfxReplaceString(field, field + 7);
    EXPECT_STREQ(field, "value, longer than the first") << "a field replaced by its own tail gets that tail";

    AfxReplaceString(field, nullptr);
    EXPECT_EQ(field, nullptr) << "null clears the field";

    AfxReplaceString(app.m_pszAppName, "Renamed");
    EXPECT_STREQ(AfxGetApp()->m_pszAppName, "Renamed");
}

}  // namespace
