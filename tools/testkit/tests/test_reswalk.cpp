// The resource-header walker against the test program's own resources
// (kitres.h, kit_tests.rc): the good header passes, each fault is named.
#include <gmock/gmock.h>
#include "tools/testkit/tests/kitfixture.h"
#include "tools/testkit/tests/kitres.h"

using namespace testkit;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

HMODULE Self() { return GetModuleHandleA(nullptr); }

const ResourceKinds kDib = {{"IDB_", "DIB"}};

TEST(ResourceHeader, TheKitsOwnHeaderMatchesItsModule) {
    std::string header = ModuleResourceText(nullptr, IDR_KIT_HEADER);
    ASSERT_THAT(header, HasSubstr("#define IDS_KIT_FORMAT"))
        << "the header is a raw-data resource of the program";
    EXPECT_THAT(CheckResourceHeader(header, {{"", Self()}}, kDib), IsEmpty());
}

TEST(ResourceHeader, ParsesDefinesModulesAndFormats) {
    ResourceHeader h = ParseResourceHeader(
        "#pragma once\r\n"
        "#include \"base/resfmt.h\"\r\n"
        "/* a block\r\n   comment */\r\n"
        "#define IDS_A 12  // a comment\r\n"
        "// Module: other.dll   <- the module of what follows\r\n"
        "#define IDD_B 0x1F\r\n"
        "HALVO_RESOURCE_FORMAT(IDS_A, \"sd\")\r\n"
        "// Module: third.exe\r\n"
        "#define IDC_C 65535");
    EXPECT_THAT(h.problems, IsEmpty());
    ASSERT_EQ(h.defines.size(), 3u);
    EXPECT_EQ(h.defines[0].name, "IDS_A");
    EXPECT_EQ(h.defines[0].value, 12u);
    EXPECT_EQ(h.defines[0].module, "");
    EXPECT_EQ(h.defines[0].line, 5);
    EXPECT_EQ(h.defines[1].name, "IDD_B");
    EXPECT_EQ(h.defines[1].value, 31u);
    EXPECT_EQ(h.defines[1].module, "other.dll");
    EXPECT_EQ(h.defines[2].module, "third.exe");
    EXPECT_EQ(h.defines[2].value, 65535u);
    ASSERT_EQ(h.formats.count("IDS_A"), 1u);
    EXPECT_EQ(h.formats.at("IDS_A"), "sd");
}

TEST(ResourceHeader, NamesEachFault) {
    struct Case {
        const char* header;
        const char* problem;
        const char* what;
        ResourceKinds kinds = kDib;
    } cases[] = {
        {"#define IDS_KIT_GONE 4999", "IDS_KIT_GONE (4999): no such string", "a string that is missing"},
        {"#define IDD_KIT_GONE 399", "IDD_KIT_GONE (399): no resource of type DIALOG",
         "a template that is missing"},
        {"#define IDM_KIT_GONE 411", "IDM_KIT_GONE (411): no resource of type MENU",
         "a menu that is missing"},
        {"#define IDR_KIT_GONE 432", "IDR_KIT_GONE (432): no resource of type RCDATA",
         "raw data that is missing"},
        {"#define IDC_KIT_NOWHERE 4003",
         "IDC_KIT_NOWHERE (4003): no dialog template in the module has this control",
         "a control of no template"},
        {"#define IDS_KIT_FORMAT 4102\nHALVO_RESOURCE_FORMAT(IDS_KIT_FORMAT, \"ss\")",
         "IDS_KIT_FORMAT (4102): the text \"%s has %d pages\" has the conversions \"sd\", but \"ss\" is "
         "declared",
         "a format declared with other conversions"},
        {"#define IDS_KIT_FORMAT 4102",
         "IDS_KIT_FORMAT (4102): the text \"%s has %d pages\" has the conversions \"sd\", "
         "but no format is declared for it",
         "a format that is not declared"},
        {"#define IDS_KIT_PLAIN 4100\nHALVO_RESOURCE_FORMAT(IDS_KIT_PLAIN, \"s\")",
         "the text \"A plain text\" has the conversions \"\", but \"s\" is declared",
         "a plain text declared a format"},
        {"HALVO_RESOURCE_FORMAT(IDS_KIT_UNDEFINED, \"s\")",
         "the format declared for IDS_KIT_UNDEFINED names no #define", "a declaration of no name"},
        {"#define IDD_KIT_CLASSIC 400\nHALVO_RESOURCE_FORMAT(IDD_KIT_CLASSIC, \"s\")",
         "the format declared for IDD_KIT_CLASSIC names no string", "a declaration of a template"},
        {"#define IDB_KIT_PICTURE 420", "IDB_KIT_PICTURE (420): no resource of type BITMAP",
         "a picture of another type than the default, without the override", ResourceKinds()},
        {"#define KIT_THING 5", "KIT_THING (5): the name's prefix gives no kind of resource",
         "a name of no kind"},
        {"#define IDS_KIT_TWELVE twelve", "line 1: the value \"twelve\" of IDS_KIT_TWELVE is not a decimal",
         "a value that is no number"},
        {"#define IDS_KIT_PLAIN 4100\n#define IDS_KIT_PLAIN 4100",
         "line 2: IDS_KIT_PLAIN is defined a second time", "a name defined twice"},
        {"#define IDS_KIT_BIG 70000", "IDS_KIT_BIG (70000): not a resource number", "a number out of range"},
        {"int x;", "line 1: cannot read \"int x;\"", "a line of another kind"},
        {"HALVO_RESOURCE_FORMAT(IDS_KIT_PLAIN \"s\")", "line 1: cannot read the format declaration",
         "a declaration without its comma"},
        {"// Module: elsewhere.dll\n#define IDS_KIT_PLAIN 4100",
         "no module handle was given for the ids of module elsewhere.dll", "a module the test did not give"},
        {"", "the header text is empty", "no header at all"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> problems = CheckResourceHeader(c.header, {{"", Self()}}, c.kinds);
        EXPECT_THAT(problems, ElementsAre(HasSubstr(c.problem))) << "one problem, named";
    }
}

TEST(ResourceHeader, LooksUpEachIdInTheModuleItsSectionNames) {
    HMODULE hook =
        LoadLibraryExA((ProgramDir() + "halvohook.dll").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(hook);
    const char* header =
        "#define IDS_KIT_PLAIN 4100\n"
        "// Module: hook.dll\n"
        "#define IDS_KIT_WIDE 4130\n";
    EXPECT_THAT(CheckResourceHeader(header, {{"", Self()}, {"hook.dll", Self()}}), IsEmpty());
    EXPECT_THAT(CheckResourceHeader(header, {{"", Self()}, {"hook.dll", hook}}),
                ElementsAre(HasSubstr("IDS_KIT_WIDE (4130): no such string in module hook.dll")))
        << "the id after the Module line is looked up in that module only";
    EXPECT_THAT(CheckResourceHeader(header, {{"", hook}, {"hook.dll", Self()}}),
                ElementsAre(HasSubstr("IDS_KIT_PLAIN (4100): no such string in the module")));
    FreeLibrary(hook);
}

// The bytes of a template of the program.
std::vector<unsigned char> TemplateOf(unsigned id) {
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_DIALOG));
    if (!r) return {};
    const unsigned char* p = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, r)));
    return std::vector<unsigned char>(p, p + SizeofResource(nullptr, r));
}

TEST(ResourceHeader, ReadsBothKindsOfTemplateWithinTheirBytes) {
    struct Case {
        unsigned id;
        std::vector<unsigned> controls;
        const char* what;
    } cases[] = {
        {IDD_KIT_CLASSIC, {IDC_KIT_EDIT, IDC_KIT_BOX, IDOK}, "DIALOG"},
        {IDD_KIT_EXTENDED, {IDC_KIT_EDIT, IDC_KIT_ONLY_EX, IDOK}, "DIALOGEX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = TemplateOf(c.id);
        ASSERT_FALSE(bytes.empty());
        std::vector<unsigned> ids;
        ASSERT_TRUE(DialogTemplateControls(bytes.data(), bytes.size(), &ids));
        EXPECT_EQ(ids, c.controls);
        // Every cut short of the last control's end is refused, read only
        // within its bytes (a copy of exactly that size).
        for (size_t n = 0; n + 4 <= bytes.size(); ++n) {
            std::vector<unsigned char> cut(bytes.begin(), bytes.begin() + n);
            EXPECT_FALSE(DialogTemplateControls(cut.data(), cut.size(), &ids)) << n << " of " << bytes.size();
        }
    }
    std::vector<unsigned> ids;
    EXPECT_FALSE(DialogTemplateControls(nullptr, 100, &ids));
}

TEST(ResourceHeader, ModuleResourceTextIsTheRawDataOrNothing) {
    EXPECT_EQ(ModuleResourceText(nullptr, IDR_KIT_DATA), "raw");
    EXPECT_EQ(ModuleResourceText(Self(), IDR_KIT_DATA), "raw");
    EXPECT_EQ(ModuleResourceText(nullptr, 4321), "");
}

}  // namespace
