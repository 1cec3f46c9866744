// The dialog-text check against the test program's own templates: texts that
// fit pass; a cut label, check box and button, and a shared mnemonic are each
// named once.
#include <gmock/gmock.h>
#include "tools/testkit/dlgtexts.h"
#include "tools/testkit/reswalk.h"
#include "tools/testkit/tests/kitres.h"

using namespace testkit;
using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

namespace {

HMODULE Self() { return GetModuleHandleA(nullptr); }

TEST(DialogTexts, TextsThatFitAndMnemonicsUsedOncePass) {
    for (unsigned id : {IDD_KIT_CLASSIC, IDD_KIT_EXTENDED})
        EXPECT_THAT(CheckDialogTexts(Self(), MAKEINTRESOURCEA(id)), IsEmpty()) << "template " << id;
}

TEST(DialogTexts, EachCutTextAndEachSharedMnemonicIsNamed) {
    EXPECT_THAT(
        CheckDialogTexts(Self(), MAKEINTRESOURCEA(IDD_KIT_TEXTS)),
        UnorderedElementsAre(
            AllOf(HasSubstr("\"Texts\""), HasSubstr("\"&Name of the copy:\" of control 4010 needs")),
            HasSubstr("\"A &long check box caption\" of control 4012 needs"),
            HasSubstr("\"A caption far too long\" of control 2 needs"),
            HasSubstr(
                "the mnemonic \"l\" of \"A &long check box caption\" is also that of \"A whole &label\"")))
        << "a text without prefixes has no mnemonic; a control of an unknown class is stood in for";
    WNDCLASSEXA wc = {sizeof wc};
    EXPECT_FALSE(GetClassInfoExA(Self(), "KitNoSuchClass", &wc)) << "the stand-in goes with the dialog";
}

TEST(DialogTexts, EveryTemplateOfAModuleIsChecked) {
    std::vector<std::string> problems = CheckDialogTexts(Self());
    EXPECT_EQ(problems.size(), 4u) << "only the faulty template's problems";
    EXPECT_THAT(CheckDialogTexts(GetModuleHandleA("kernel32.dll")),
                testing::ElementsAre("the module has no dialog template"));
}

// With a table of faces, the face a dialog is really drawn in is checked
// against the one its template's font name maps to (here "MS Shell Dlg" is
// Tahoma), and a template font the table does not name is a problem too.
TEST(DialogTexts, ADialogDrawnInAnotherFaceThanItsLayoutWasMadeForIsNamed) {
    const LPCSTR classic = MAKEINTRESOURCEA(IDD_KIT_CLASSIC);
    EXPECT_THAT(CheckDialogTexts(Self(), classic, {{"MS Shell Dlg", "Tahoma"}}), IsEmpty());
    EXPECT_THAT(CheckDialogTexts(Self(), classic, {{"MS Shell Dlg", "Courier New"}}),
                testing::ElementsAre(AllOf(HasSubstr("its font \"MS Shell Dlg\" is drawn in \"Tahoma\""),
                                           HasSubstr("not in \"Courier New\""))));
    EXPECT_THAT(
        CheckDialogTexts(Self(), classic, {{"MS Sans Serif", "MS Sans Serif"}}),
        testing::ElementsAre(HasSubstr("its font \"MS Shell Dlg\" (drawn in \"Tahoma\") is none of")));
    EXPECT_THAT(CheckDialogTexts(Self(), MAKEINTRESOURCEA(IDD_KIT_TEXTS), {{"MS Shell Dlg", "Tahoma"}}),
                testing::SizeIs(4u))
        << "the texts are measured as before";
}

TEST(DialogTexts, TheTemplateReaderGivesEachControlsClass) {
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(IDD_KIT_TEXTS), reinterpret_cast<LPCSTR>(RT_DIALOG));
    ASSERT_TRUE(r);
    std::vector<DialogTemplateItem> items;
    ASSERT_TRUE(
        DialogTemplateItems(LockResource(LoadResource(nullptr, r)), SizeofResource(nullptr, r), &items));
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items[0].classOrdinal, 0x82u) << "a static";
    EXPECT_EQ(items[4].id, (unsigned)IDC_KIT_STRANGE);
    EXPECT_EQ(items[4].classOrdinal, 0u);
    EXPECT_EQ(_wcsicmp(items[4].className.c_str(), L"KitNoSuchClass"), 0)
        << "the resource compiler may change its case";
}

TEST(DialogTexts, AMnemonicIsTheCharacterAfterTheFirstSingleAmpersand) {
    struct Case {
        const char* text;
        char mnemonic;
    } cases[] = {
        {"&Save", 's'}, {"Save &all", 'a'}, {"Tom &&&Jerry", 'j'}, {"100&&", 0}, {"end&", 0},
        {"", 0},        {"&x &y", 'x'},
    };
    for (const Case& c : cases) EXPECT_EQ(TextMnemonic(c.text), c.mnemonic) << c.text;
}

}  // namespace
