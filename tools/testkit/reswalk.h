// The walker of a module's resource header: every name of the header is
// looked up in its module, string formats are compared with their
// declarations, control ids are looked for in the module's dialog templates.
//
// A header holds #define NAME VALUE lines (decimal or 0x hex), comments,
// `// Module: NAME` lines that switch the module of the ids below them, and
// HALVO_RESOURCE_FORMAT(NAME, "letters") declarations (base/resfmt.h). The
// prefix of a name gives its kind:
//     IDS_ string        IDD_ dialog template   IDC_ control of some template
//     IDI_ icon          IDB_ bitmap            IDM_ menu
//     IDCUR_ cursor      IDA_ "AVI" clip        IDR_ raw data (RCDATA)
// A test program carries its module's header as raw data (`IDR_X RCDATA
// "module/resource.h"` in its .rc) and checks it once:
//     EXPECT_THAT(CheckResourceHeader(ModuleResourceText(nullptr, IDR_X), {{"", dll}}), IsEmpty());
#pragma once
#include <windows.h>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Resource types by name prefix, over the defaults above: {"IDB_", "DIB"}
// makes the bitmaps resources of type "DIB". A type is one of STRING,
// DIALOG, CONTROL, ICON, BITMAP, MENU, CURSOR, RCDATA, "#N" (a numbered type),
// another name (a named type such as "AVI"), or "" (not looked up). The
// longest matching prefix wins.
struct ResourceKinds {
    std::map<std::string, std::string> types;
    ResourceKinds() = default;
    ResourceKinds(std::initializer_list<std::pair<const std::string, std::string>> list) : types(list) {}
    // The type of a name; "?" when no prefix matches.
    std::string TypeOf(const std::string& name) const;
};

struct ResourceDefine {
    std::string name;
    unsigned value = 0;
    std::string module;  // "" for ids before any Module line
    int line = 0;
};

struct ResourceHeader {
    std::vector<ResourceDefine> defines;
    std::map<std::string, std::string> formats;  // name -> declared conversions
    std::vector<std::string> problems;           // lines that could not be read, as sentences
};

ResourceHeader ParseResourceHeader(const std::string& text);

// The problems of the header against its modules, as sentences; empty when
// all is well: a line that cannot be read, a name of no known kind, an id
// missing from its module (a string must also be non-empty), a declared
// format whose text has other conversions, a string with conversions that has
// no declaration, a declaration for no string of the header, a control id
// that no dialog template of the module has. Ids before any Module line are
// looked up in modules[""], those under `// Module: NAME` in modules[NAME].
std::vector<std::string> CheckResourceHeader(const std::string& headerText,
                                             const std::map<std::string, HMODULE>& modules,
                                             const ResourceKinds& kinds = {});

// The string id of the module's string table (null: the program) whole, in
// the code page; empty when there is none.
std::string ModuleString(HMODULE module, unsigned id);

// The raw data resource (RCDATA) id of the module (null: the program) as
// text; empty when there is none.
std::string ModuleResourceText(HMODULE module, unsigned id);

// The control ids of a dialog template (DLGTEMPLATE or DLGTEMPLATEEX) of size
// bytes; false when the template does not fit in them or is not one.
bool DialogTemplateControls(const void* data, size_t size, std::vector<unsigned>* ids);

// One control of a dialog template: its id and its window class, either an
// ordinal of the system's classes (0x80 "Button" to 0x85 "ComboBox") or a
// name (classOrdinal 0).
struct DialogTemplateItem {
    unsigned id = 0;
    unsigned classOrdinal = 0;
    std::wstring className;
};
// The controls of a dialog template, as DialogTemplateControls reads it.
bool DialogTemplateItems(const void* data, size_t size, std::vector<DialogTemplateItem>* items);

}  // namespace testkit
