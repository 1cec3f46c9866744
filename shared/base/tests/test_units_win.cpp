// The Windows side of the units: the user's locale and the unit controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/tests/fatal_boxes.h"
#include "shared/base/units.h"

namespace {

enum { kCombo = 101, kList = 102, kStatic = 103 };

// A hidden window with a combo box, a list box and a static, as a dialog
// holds them.
class UnitControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources_.ok());
        unitsSetLocale(nullptr);
        HINSTANCE instance = GetModuleHandleA(nullptr);
        dialog_ =
            CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, instance, nullptr);
        ASSERT_TRUE(dialog_);
        CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | CBS_DROPDOWNLIST, 0, 0, 200, 200, dialog_,
                        reinterpret_cast<HMENU>(kCombo), instance, nullptr);
        CreateWindowExA(0, "LISTBOX", "", WS_CHILD, 0, 0, 200, 200, dialog_, reinterpret_cast<HMENU>(kList),
                        instance, nullptr);
        CreateWindowExA(0, "STATIC", "old", WS_CHILD, 0, 0, 200, 20, dialog_,
                        reinterpret_cast<HMENU>(kStatic), instance, nullptr);
    }
    void TearDown() override {
        if (dialog_) DestroyWindow(dialog_);
    }

    std::vector<std::string> Items(int id, UINT countMessage, UINT textMessage) {
        std::vector<std::string> items;
        LRESULT n = SendDlgItemMessageA(dialog_, id, countMessage, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            char text[64] = "";
            SendDlgItemMessageA(dialog_, id, textMessage, i, reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        return items;
    }
    std::vector<std::string> ComboItems() { return Items(kCombo, CB_GETCOUNT, CB_GETLBTEXT); }
    std::vector<std::string> ListItems() { return Items(kList, LB_GETCOUNT, LB_GETTEXT); }

    static std::vector<std::string> Names(const UnitType* list, int form) {
        std::vector<std::string> names;
        for (; *list != -1; ++list) names.push_back(unitsName(*list, form));
        return names;
    }

    ResourceLibraryScope resources_;
    HWND dialog_ = nullptr;
};

TEST_F(UnitControlsTest, FillPutsTheListsNamesIntoTheControlOfTheFlags) {
    const UnitType* print = unitsList(UNITS_LIST_PRINT);
    ASSERT_EQ(unitsFillControl(dialog_, kCombo, print, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG), 1);
    EXPECT_EQ(ComboItems(), Names(print, UNITS_NAME_LONG)) << "a combo box gets the names in list order";
    EXPECT_EQ(ComboItems().front(), "Inches");
    ASSERT_EQ(unitsFillControl(dialog_, kCombo, print, UNITS_CTL_COMBO | UNITS_CTL_NAME_SHORT), 1);
    EXPECT_EQ(ComboItems(), Names(print, UNITS_NAME_SHORT)) << "filling again empties the box first";

    ASSERT_EQ(unitsFillControl(dialog_, kList, print, UNITS_CTL_LISTBOX), 1);
    EXPECT_EQ(ListItems(), Names(print, UNITS_NAME_ABBREV))
        << "without a form bit the abbreviations are used";

    ASSERT_EQ(unitsFillControl(dialog_, kStatic, unitsList(UNITS_LIST_LENGTHS), UNITS_CTL_STATIC | 1), 1);
    char text[64];
    GetDlgItemTextA(dialog_, kStatic, text, sizeof text);
    EXPECT_STREQ(text, "Inches") << "a static shows the name of the list's first unit";

    EXPECT_EQ(unitsFillControl(dialog_, kCombo, nullptr, UNITS_CTL_COMBO), 0);
    EXPECT_EQ(ComboItems().size(), 6u) << "no list leaves the control alone";
}

TEST_F(UnitControlsTest, TheSelectedItemGivesItsUnit) {
    const UnitType* list = unitsList(UNITS_LIST_PRINT_SCREEN);
    unitsFillControl(dialog_, kCombo, list, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG);
    unitsFillControl(dialog_, kList, list, UNITS_CTL_LISTBOX | UNITS_CTL_NAME_LONG);
    EXPECT_EQ(unitsGetFromControl(dialog_, kCombo, list, UNITS_CTL_COMBO), 1)
        << "with nothing selected the list's first unit";
    SendDlgItemMessageA(dialog_, kCombo, CB_SETCURSEL, 5, 0);
    EXPECT_EQ(unitsGetFromControl(dialog_, kCombo, list, UNITS_CTL_COMBO), 6)
        << "item 5 of the list is pixels";
    SendDlgItemMessageA(dialog_, kList, LB_SETCURSEL, 7, 0);
    EXPECT_EQ(unitsGetFromControl(dialog_, kList, list, UNITS_CTL_LISTBOX), 13);
    EXPECT_EQ(unitsGetFromControl(dialog_, kStatic, list, UNITS_CTL_STATIC), 1)
        << "a static gives the first unit";
    EXPECT_EQ(unitsGetFromControl(dialog_, kCombo, nullptr, UNITS_CTL_COMBO), 0) << "no list gives 0";
    const UnitType shorter[] = {2, 5, -1};
    EXPECT_EQ(unitsGetFromControl(dialog_, kList, shorter, UNITS_CTL_LISTBOX), 2)
        << "a selection past the list's end gives its first unit";
}

TEST_F(UnitControlsTest, SelectFindsTheNameFromTheSecondItemOnAndClearsOtherwise) {
    const UnitType* list = unitsList(UNITS_LIST_PRINT);
    unitsFillControl(dialog_, kCombo, list, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG);
    unitsFillControl(dialog_, kList, list, UNITS_CTL_LISTBOX | UNITS_CTL_NAME_LONG);
    struct Case {
        UnitType unit;
        LRESULT index;
        const char* rule;
    } cases[] = {
        {2, 1, "the millimetres"},
        {1, 0, "the search wraps round to the first item"},
        {13, 5, "the last item"},
        {5, -1, "a unit not in the box clears the selection"},
        {24, -1, "a unit without a name clears it too"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unitsSelectInControl(dialog_, kCombo, UNITS_CTL_COMBO | UNITS_CTL_NAME_LONG, c.unit),
                  c.index >= 0)
            << c.rule;
        EXPECT_EQ(SendDlgItemMessageA(dialog_, kCombo, CB_GETCURSEL, 0, 0), c.index) << "combo: " << c.rule;
        unitsSelectInControl(dialog_, kList, UNITS_CTL_LISTBOX | UNITS_CTL_NAME_LONG, c.unit);
        EXPECT_EQ(SendDlgItemMessageA(dialog_, kList, LB_GETCURSEL, 0, 0), c.index) << "list box: " << c.rule;
    }
}

TEST(UnitsLocale, TheUsersLocaleGivesTheSeparators) {
    unitsSetLocale(nullptr);
    ASSERT_EQ(unitsInit(), 1) << "the user's locale can be read";
    char decimal[8] = "", list[8] = "", negative[8] = "", leadingZero[4] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, decimal, sizeof decimal);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SLIST, list, sizeof list);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SNEGATIVESIGN, negative, sizeof negative);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ILZERO, leadingZero, sizeof leadingZero);
    std::string whole = strcmp(leadingZero, "1") == 0 ? "0" : "";
    EXPECT_EQ(std::string(unitsFormat(-2500, UNIT_MILLIMETRE, 0, 2)), negative + whole + decimal + "25");
    EXPECT_EQ(std::string(unitsFormat(3.5 * 254000 / 6, UNIT_PICA, 0, 0)), std::string("3") + list + "6");
    double value = 0;
    std::string typed = std::string("1") + decimal + "5";
    ASSERT_EQ(unitsParse(typed.c_str(), UNIT_MILLIMETRE, &value), 1);
    EXPECT_EQ(value, 1.5);
}

}  // namespace
