// The path functions under a double-byte code page (932), where the trail
// byte of a character may be 0x5C, the value of "\". The test program runs
// these under code page 932 in a test of its own (HALVO_EXPECT_CODE_PAGE set);
// under a single-byte code page they are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "shared/base/codepage.h"
#include "shared/base/loadstr.h"
#include "shared/draw/ownermenu.h"
#include "shared/panels/rollup.h"
#include "shared/panels/rollupcmd.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include "shared/base/winutils.h"
#include "shared/tests/canvas.h"
#include "shared/tests/guarded_path.h"
#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"

namespace {

// Two characters of code page 932 whose trail byte is 0x5C.
const std::string kHyo = "\x95\x5C";  // U+8868
const std::string kSo = "\x83\x5C";   // U+30BD

class DoubleByte : public ::testing::Test {
protected:
    void SetUp() override {
        const char* expected = getenv("HALVO_EXPECT_CODE_PAGE");
        if (expected) {
            ASSERT_EQ(GetACP(), (UINT)atoi(expected)) << "the environment must give this code page";
        } else if (GetACP() != 932) {
            GTEST_SKIP() << "code page " << GetACP() << " is not 932";
        }
        ASSERT_TRUE(IsDBCSLeadByte(0x95) && IsDBCSLeadByte(0x83));
    }
};

TEST_F(DoubleByte, ATrailByteOf0x5CIsNoSeparator) {
    std::string path = "c:\\dir\\" + kHyo;
    char buffer[32];
    strcpy(buffer, path.c_str());
    EXPECT_EQ(EndsInPathSeparator(buffer, (int)path.size()), 0);
    EXPECT_EQ(AddTrailingBackslash(buffer), 0) << "a path ending in such a character gets its backslash";
    EXPECT_EQ(std::string(buffer), path + "\\");

    EXPECT_EQ(NextPathComponent((kHyo + "dir\\x").c_str()), 6) << "the component runs to the real backslash";
    EXPECT_EQ(NextPathComponent((kSo + kHyo).c_str()), 4) << "a component of two such characters is one";

    struct Case {
        std::string path, dir, name;
    } cases[] = {
        {"c:\\dir\\" + kHyo + ".cpl", "c:\\dir\\", kHyo + ".cpl"},
        {"c:\\" + kHyo + "\\x", "c:\\" + kHyo + "\\", "x"},
        {"c:\\" + kSo, "c:\\", kSo},
    };
    for (const Case& c : cases) {
        char dir[MAX_PATH_LEN], name[MAX_PATH_LEN];
        ASSERT_EQ(SplitPath(c.path.c_str(), dir, name), 1);
        EXPECT_EQ(std::string(dir), c.dir) << "the directory ends at the last real separator";
        EXPECT_EQ(std::string(name), c.name);
    }
    char combined[MAX_PATH_LEN];
    ASSERT_EQ(CombinePath(combined, ("c:\\" + kHyo).c_str(), "x.cpl"), 1);
    EXPECT_EQ(std::string(combined), "c:\\" + kHyo + "\\x.cpl")
        << "a directory ending in such a character gets its backslash";
}

TEST_F(DoubleByte, ABareNameWithSuchACharacterLiesBesideTheProgram) {
    char out[MAX_PATH];
    ASSERT_EQ(GetPathBesideProgram((kHyo + ".hlp").c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), testkit::ProgramDir() + kHyo + ".hlp") << "its trail byte is no directory";
}

TEST_F(DoubleByte, RelativeAndAbsoluteFormsWalkWholeCharacters) {
    const std::string base = "c:\\" + kHyo + "\\sub\\";
    EXPECT_EQ(IsShortFormPath(base.c_str()), 1);
    char out[MAX_PATH_LEN];
    ASSERT_EQ(MakeRelativePath(base.c_str(), ("c:\\" + kHyo + "\\" + kSo + "\\x.cpl").c_str(), out, 1), 1);
    EXPECT_EQ(std::string(out), "..\\" + kSo + "\\x.cpl");
    ASSERT_EQ(MakeAbsolutePath(base.c_str(), out, out), 1);
    EXPECT_EQ(std::string(out), "c:\\" + kHyo + "\\" + kSo + "\\x.cpl") << "and back";

    // A base that ends in such a character lacks its backslash.
    ASSERT_EQ(MakeAbsolutePath(("c:\\" + kHyo).c_str(), ".\\x\\", out), 1);
    EXPECT_EQ(std::string(out), "c:\\" + kHyo + "\\x\\");
    ASSERT_EQ(MakeAbsolutePath(("c:\\a\\" + kSo + "\\").c_str(), "..\\x\\", out), 1);
    EXPECT_EQ(std::string(out), "c:\\a\\x\\") << "\"..\" takes back the whole component";
}

TEST_F(DoubleByte, PathsCutToABufferAreCutBetweenCharacters) {
    // 258 bytes and then a character that would end at byte 260.
    const std::string path = std::string(258, 'x') + kHyo;
    GuardedPath kept;
    EXPECT_EQ(MakeAbsolutePath("c:\\cfg\\", path.c_str(), kept.text), 0);
    EXPECT_EQ(std::string(kept.text), std::string(258, 'x')) << "the cut drops the whole character";
    EXPECT_TRUE(kept.GuardIntact());
    GuardedPath relative;
    EXPECT_EQ(MakeRelativePath("c:\\cfg\\", path.c_str(), relative.text, 1), 0);
    EXPECT_EQ(std::string(relative.text), std::string(258, 'x'));

    struct Case {
        std::string text;
        int size;
        std::string expected;
    } cases[] = {
        {"ab" + kHyo, 4, "ab"}, {"ab" + kHyo, 5, "ab" + kHyo}, {kHyo + kSo, 4, kHyo}, {kHyo, 2, ""},
        {"abc", 3, "ab"},
    };
    for (const Case& c : cases) {
        char out[16];
        EXPECT_EQ(CodePageCopyCut(out, c.size, c.text.c_str()), (int)c.expected.size());
        EXPECT_EQ(std::string(out), c.expected) << "a cut never leaves a lead byte without its trail";
    }
}

// (Wine keeps file names in the host's character set, which need not hold
// these characters: the values name directories that need not exist.)
TEST_F(DoubleByte, DirectoryKeysEndAndAreCutBetweenCharacters) {
    testkit::ConfigFixture cfg;
    ResetSharedConfigForTesting();
    SetProductKey(cfg.productKey().c_str());
    struct Case {
        std::string value;
        std::string expected;
    } cases[] = {
        {"C:\\" + kHyo + "\\" + kSo, "C:\\" + kHyo + "\\" + kSo + "\\"},
        {"C:\\" + kHyo + "\\" + kSo + "\\", "C:\\" + kHyo + "\\" + kSo + "\\"},
        {".\\" + kSo, cfg.dir() + kSo + "\\"},
    };
    for (Case& c : cases) {
        ResetSharedConfigForTesting();
        cfg.MakeStandard("[Config]\r\nCustomDir=" + c.value + "\r\n");
        if (c.value[0] == '.') CharLowerBuffA(&c.expected[0], (DWORD)c.expected.size());
        char out[MAX_PATH_LEN];
        EXPECT_EQ(GetCustomDir(out, sizeof out), (int)c.expected.size());
        EXPECT_EQ(std::string(out), c.expected) << "a value that ends in such a character gets its backslash";

        // A buffer that ends between the lead and the trail byte of the last
        // character before the backslash.
        GuardedPath cut;
        EXPECT_EQ(GetCustomDir(cut.text, (int)c.expected.size() - 1), (int)c.expected.size() - 3);
        EXPECT_EQ(std::string(cut.text), c.expected.substr(0, c.expected.size() - 3))
            << "a cut drops the whole character";
    }
    SetProductKey("");
    ResetSharedConfigForTesting();
}

TEST_F(DoubleByte, ARegistryValueWithoutTerminatorIsCutBetweenCharacters) {
    testkit::ConfigFixture cfg;
    SetProductKey(cfg.productKey().c_str());
    cfg.SetConfigDirValue("");
    // 260 bytes of another type and no terminator, ending in a character.
    std::string value = "C:\\" + std::string(255, 'v') + kHyo;
    ASSERT_EQ(value.size(), 260u);
    HKEY h;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Halvo\\" + cfg.productKey()).c_str(), 0,
                            KEY_SET_VALUE, &h),
              ERROR_SUCCESS);
    RegSetValueExA(h, "ConfigDir", 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.data()),
                   (DWORD)value.size());
    RegCloseKey(h);

    char dir[MAX_PATH_LEN], subkey[MAX_PATH_LEN];
    ASSERT_EQ(QueryRegistryConfigDir(dir, sizeof dir, subkey, sizeof subkey), 1);
    EXPECT_EQ(std::string(dir), value.substr(0, 258)) << "the character that does not fit goes whole";
    SetProductKey("");
}

}  // namespace

namespace {

TEST_F(DoubleByte, TheCodePageModuleSeesTheDoubleByteSystem) {
    EXPECT_NE(IsDbcsEnabled(), 0);
    EXPECT_EQ(CharsetFromCodePage(), 128) << "Shift-JIS";
    EXPECT_EQ(InitDbcsFont(), 1);
    EXPECT_EQ(GetLibraryCodePage(), 932u);
    // The walkers step over a character whose trail byte is "\".
    const std::string path = "c:\\" + kHyo + "\\x";
    const char* p = path.c_str() + 3;
    EXPECT_EQ(CodePageNext(p), p + 2);
    EXPECT_EQ(CodePagePrev(path.c_str(), p + 2), p);
    char out[6];
    EXPECT_EQ(CodePageCopyCut(out, sizeof out, path.c_str()), 5) << "the cut keeps the whole character";
    EXPECT_EQ(CodePageCopyCut(out, 5, path.c_str()), 3) << "and never splits it";
}

// The texts that the library keeps in buffers of its own: an owner-drawn
// menu item's 79 bytes and a marked roll-up title's 253.
TEST_F(DoubleByte, AMenuItemsTextIsCutBetweenCharacters) {
    const std::string kept(78, 'x');
    HMENU menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, 100, (kept + kHyo).c_str());  // the character ends at byte 80
    AppendMenuA(menu, MF_STRING, 101, kept.c_str());
    ASSERT_EQ(RegisterOwnerDrawMenu(9, menu), 1);
    HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    UINT widths[2] = {};
    for (int position : {0, 1}) {
        MEASUREITEMSTRUCT mis = {};
        mis.CtlType = ODT_MENU;
        mis.itemData = OwnerDrawItemData(9, position);
        EXPECT_GT(MeasureOwnerDrawItem(window, &mis), 0);
        widths[position] = mis.itemWidth;
    }
    EXPECT_EQ(widths[0], widths[1]) << "the item keeps its 78 letters and drops the whole character";
    RegisterOwnerDrawMenu(9, nullptr);
    DestroyWindow(window);
    DestroyMenu(menu);
}

LRESULT TemplatesOfTheTestProgram(HWND, UINT message, WPARAM, LPARAM lParam) {
    if (message != ROLLUP_CB_GETRESOURCE) return ROLLUP_CB_UNHANDLED;
    *reinterpret_cast<HINSTANCE*>(lParam) = GetModuleHandleA(nullptr);
    return 0;
}

TEST_F(DoubleByte, AMarkedRollupTitleIsCutBetweenCharacters) {
    drawtest::ResourceModule sorvres("sorvres.dll");  // the marking text
    ASSERT_TRUE(sorvres.get());
    WRollup rollup(1, IDD_TEST_ROLLUP_LONG, 40001, TemplatesOfTheTestProgram);
    EXPECT_EQ(std::string(rollup.GetTitle().GetString()), std::string(252, 'x'))
        << "the title keeps its 252 letters and drops the character across byte 253";
}

}  // namespace
