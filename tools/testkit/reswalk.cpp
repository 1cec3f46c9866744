/*
 * Checks the text of a resource header against the resources that loaded modules really hold, and
 * reports each mismatch as a sentence. The text is first parsed into defines, declared formats and
 * parse problems; the checker then gives each define a type by its prefix and chooses the lookup
 * by that type: string table, dialog controls or a plain resource search. Dialog templates are
 * decoded by a bounded cursor that each call makes for itself, so a truncated template ends in a
 * false result. Results travel in return values and out parameters, and a problem found on one
 * line or id does not stop the checks of the next.
 */
#include "tools/testkit/reswalk.h"
#include "base/bytes.h"
#include "base/resfmt.h"
#include <cctype>
#include <cstdlib>
#include <set>

namespace testkit {

namespace {

// No prefix here begins another one (IDCUR_ does not start with IDC_, because of the underscore),
// so the order of the entries has no effect on TypeOf.
const std::pair<const char*, const char*> kDefaultKinds[] = {
    {"IDS_", "STRING"}, {"IDD_", "DIALOG"},   {"IDC_", "CONTROL"}, {"IDI_", "ICON"},   {"IDB_", "BITMAP"},
    {"IDM_", "MENU"},   {"IDCUR_", "CURSOR"}, {"IDA_", "AVI"},     {"IDR_", "RCDATA"},
};

std::string Trim(const std::string& s) {
    // The carriage return counts as blank because the parser splits at \n alone, which leaves a \r
    // at the end of each line of a CRLF text.
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    // compare clamps the range to the length of s, so a string shorter than the prefix compares
    // unequal and nothing is thrown.
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The cast matters: isalnum is undefined for a negative char, which a byte above 127 is where char
// is signed.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

// A decimal or 0x hexadecimal number and nothing else.
bool ParseNumber(const std::string& s, unsigned* value) {
    // A bare "0x" is not taken as hexadecimal; it goes on as decimal text and is refused at the x.
    bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    std::string digits = hex ? s.substr(2) : s;
    // Ten digits are enough for 4294967295, and ten digits of either base fit in 64 bits, so the
    // conversion below cannot overflow. Leading zeros count towards the ten.
    if (digits.empty() || digits.size() > 10) return false;
    // strtoull would accept leading blanks or a sign and stop quietly at the first foreign
    // character. This loop refuses such values first, so "100L" and "-1" are not numbers here.
    for (char c : digits)
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c))))
            return false;
    // The base is given outright, so a leading zero does not mean octal: "010" is 10.
    unsigned long long v = std::strtoull(digits.c_str(), nullptr, hex ? 16 : 10);
    // Ten digits can still exceed 32 bits, as 4294967296 does. *value is left untouched on every
    // failure.
    if (v > 0xFFFFFFFFull) return false;
    *value = static_cast<unsigned>(v);
    return true;
}

// The line without a // comment that starts outside a quoted text.
std::string WithoutLineComment(const std::string& line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A quote right after a backslash does not open or close a text, so a // inside "a\"//b"
        // is kept.
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            quoted = !quoted;
        else if (!quoted && line.compare(i, 2, "//") == 0)
            return line.substr(0, i);
    }
    return line;
}

std::string LineLabel(int line) { return "line " + std::to_string(line); }

// HALVO_RESOURCE_FORMAT(NAME, "letters")
bool ParseFormat(const std::string& line, std::string* name, std::string* letters) {
    static const std::string kMacro = "HALVO_RESOURCE_FORMAT";
    // A find that starts at npos gives npos again, so one missing mark carries through the
    // searches after it and a single test below catches them all.
    size_t open = line.find('(', kMacro.size());
    size_t comma = line.find(',', open);
    size_t q1 = line.find('"', comma);
    // The explicit test is needed because npos + 1 wraps to 0 and would restart the search at the
    // head of the line.
    size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
    size_t close = q2 == std::string::npos ? q2 : line.find(')', q2);
    if (open == std::string::npos || comma == std::string::npos || q2 == std::string::npos ||
        close == std::string::npos)
        return false;
    // Just blanks may stand between the macro's name and its parenthesis, so a longer name that
    // begins with the same letters is refused.
    if (!Trim(line.substr(kMacro.size(), open - kMacro.size())).empty()) return false;
    if (!Trim(line.substr(comma + 1, q1 - comma - 1)).empty() ||
        !Trim(line.substr(q2 + 1, close - q2 - 1)).empty())
        return false;
    std::string rest = Trim(line.substr(close + 1));
    if (!rest.empty() && rest != ";") return false;
    *name = Trim(line.substr(open + 1, comma - open - 1));
    *letters = line.substr(q1 + 1, q2 - q1 - 1);
    // Both outputs are already written when the name turns out bad; the caller must use them on
    // true alone.
    return IsName(*name);
}

// A little-endian cursor over a resource's bytes, on the bounded reader.
class Reader {
public:
    Reader(const void* data, size_t size) : bytes_(data, size) {}
    bool Word(unsigned* v) {
        uint16_t w = 0;
        if (!bytes_.Le16(pos_, &w)) return false;
        *v = w;
        // The position moves after a successful read and not before, so a failed read leaves the
        // cursor where it was.
        pos_ += 2;
        return true;
    }
    bool Dword(unsigned* v) {
        uint32_t d = 0;
        if (!bytes_.Le32(pos_, &d)) return false;
        *v = d;
        pos_ += 4;
        return true;
    }
    bool Skip(size_t n) {
        if (!bytes_.Has(pos_, n)) return false;
        pos_ += n;
        return true;
    }
    // The pointer to the next unread byte says nothing of how many bytes follow. A caller has to
    // Skip the length it wants and see that succeed before it reads through the pointer.
    const unsigned char* Here() const { return bytes_.data() + pos_; }
    // Dialog items start on a four-byte boundary of the template.
    bool Align4() { return Skip((4 - pos_ % 4) % 4); }
    // A zero-terminated UTF-16 text.
    bool Text() {
        // c starts at 1 just to enter the loop. The terminating zero is consumed too, so the
        // cursor ends behind the text; data that run out before it give false.
        for (unsigned c = 1; c;)
            if (!Word(&c)) return false;
        return true;
    }
    // Nothing (0), an ordinal (0xFFFF and a number) or a text.
    bool TextOrOrdinal() {
        unsigned ordinal;
        std::wstring text;
        return TextOrOrdinal(&ordinal, &text);
    }
    // The same, read: an ordinal (0 for nothing) or a text.
    bool TextOrOrdinal(unsigned* ordinal, std::wstring* text) {
        unsigned first;
        *ordinal = 0;
        text->clear();
        if (!Word(&first)) return false;
        if (first == 0) return true;
        if (first == 0xFFFF) return Word(ordinal);
        // The first word has been consumed as the test for nothing or an ordinal, so the text
        // starts with it and not with a fresh read.
        for (unsigned c = first; c;) {
            text->push_back(static_cast<wchar_t>(c));
            if (!Word(&c)) return false;
        }
        return true;
    }

private:
    halvo::ByteView bytes_;
    size_t pos_ = 0;
};

// A string of a module's string table, found in its block of sixteen.
// false when the table has no such entry (or it has no characters).
bool StringResource(HMODULE module, unsigned id, std::string* text) {
    // Block numbers start at 1 and each block holds sixteen consecutive ids: id 100 is in block
    // 100 / 16 + 1 = 7, at entry 100 % 16 = 4.
    HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(id / 16 + 1), reinterpret_cast<LPCSTR>(RT_STRING));
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    const void* p = g ? LockResource(g) : nullptr;
    Reader in(p, r ? SizeofResource(module, r) : 0);
    unsigned len = 0;
    // Entries have no index: each is a count of UTF-16 units followed by that many units, so the
    // earlier ones must be stepped over. For id 100 that is four entries; an unused id still takes
    // up a count of 0.
    for (unsigned i = 0; i < id % 16; ++i)
        if (!in.Word(&len) || !in.Skip(2 * static_cast<size_t>(len))) return false;
    // A count of 0 stands for an unused id as well as for an empty string, so the two cannot be
    // told apart.
    if (!in.Word(&len) || len == 0) return false;
    const wchar_t* chars = reinterpret_cast<const wchar_t*>(in.Here());
    if (!in.Skip(2 * static_cast<size_t>(len))) return false;
    // The length is passed because table strings carry no terminating zero. This first call has no
    // buffer and returns the number of bytes needed; the second one fills them.
    int n = WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(len), nullptr, 0, nullptr, nullptr);
    text->assign(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, chars, static_cast<int>(len), &(*text)[0], n, nullptr, nullptr);
    return true;
}

std::string ModuleLabel(const std::string& module) {
    return module.empty() ? std::string("the module") : "module " + module;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// The control ids of every dialog template of a module, and the templates
// that could not be read.
struct ModuleControls {
    // One set for all templates of the module: an id used in several dialogs is kept once, and
    // which dialog it came from is lost.
    std::set<unsigned> ids;
    std::vector<std::string> unreadable;
};

std::string ResourceName(LPCSTR name) {
    // A resource name is either a number packed into the pointer or a real string. The number must
    // be ruled out before the pointer is read as text.
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return Quoted(name);
}

// The bytes belong to the loaded module and are not copied: they are valid while it stays loaded,
// and the caller frees nothing.
bool TemplateBytes(HMODULE module, LPCSTR name, const void** data, size_t* size) {
    HRSRC r = FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    *data = g ? LockResource(g) : nullptr;
    *size = r ? SizeofResource(module, r) : 0;
    return *data != nullptr;
}

BOOL CALLBACK CollectTemplate(HMODULE module, LPCSTR, LPSTR name, LONG_PTR lp) {
    auto* found = reinterpret_cast<ModuleControls*>(lp);
    const void* data;
    size_t size;
    std::vector<unsigned> ids;
    if (!TemplateBytes(module, name, &data, &size) || !DialogTemplateControls(data, size, &ids))
        found->unreadable.push_back(ResourceName(name));
    // When a template could not be read, ids is empty here, since DialogTemplateControls fills it
    // after a complete read; no ids of a half-read template get in.
    found->ids.insert(ids.begin(), ids.end());
    // TRUE keeps the enumeration going, so one unreadable template does not hide those after it.
    return TRUE;
}

// For a named type the result points into *storage, which must therefore outlive its use. ICON and
// CURSOR mean the group resources, because the id a program loads an icon or cursor by is that of
// the group, while the single images have numbers of their own.
LPCSTR ResourceType(const std::string& type, std::string* storage) {
    static const std::pair<const char*, LPCSTR> kStandard[] = {
        {"DIALOG", reinterpret_cast<LPCSTR>(RT_DIALOG)},
        {"ICON", reinterpret_cast<LPCSTR>(RT_GROUP_ICON)},
        {"BITMAP", reinterpret_cast<LPCSTR>(RT_BITMAP)},
        {"MENU", reinterpret_cast<LPCSTR>(RT_MENU)},
        {"CURSOR", reinterpret_cast<LPCSTR>(RT_GROUP_CURSOR)},
        {"RCDATA", reinterpret_cast<LPCSTR>(RT_RCDATA)},
    };
    for (const auto& s : kStandard)
        if (type == s.first) return s.second;
    unsigned number;
    // "#240" gives the numbered type 240. A number above 65535 does not fit a numbered type, so
    // such text falls through and is used as a name.
    if (type.size() > 1 && type[0] == '#' && ParseNumber(type.substr(1), &number) && number <= 0xFFFF)
        return MAKEINTRESOURCEA(number);
    *storage = type;
    return storage->c_str();
}

}  // namespace

std::string ResourceKinds::TypeOf(const std::string& name) const {
    std::string best = "?";
    size_t bestLength = 0;
    for (const auto& k : kDefaultKinds) {
        std::string prefix = k.first;
        if (prefix.size() > bestLength && StartsWith(name, prefix)) {
            best = k.second;
            bestLength = prefix.size();
        }
    }
    for (const auto& k : types) {
        // Unlike the defaults above, an equal length wins here, so a caller's entry replaces the
        // default for the same prefix. An entry with an empty prefix matches every name but takes
        // effect just where no longer prefix does.
        if (k.first.size() >= bestLength && StartsWith(name, k.first)) {
            best = k.second;
            bestLength = k.first.size();
        }
    }
    return best;
}

ResourceHeader ParseResourceHeader(const std::string& text) {
    ResourceHeader header;
    std::string module;
    bool inBlockComment = false;
    size_t start = 0;
    // The test is <= so that the text behind the last newline gets its round as well, even when
    // empty. The count goes up in the loop's head, so lines left by continue are still numbered.
    for (int number = 1; start <= text.size(); ++number) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (inBlockComment) {
            size_t close = line.find("*/");
            if (close == std::string::npos) continue;
            // What follows the end of the comment is handled as an ordinary line, so a define may
            // stand there.
            line = line.substr(close + 2);
            inBlockComment = false;
        }
        std::string trimmed = Trim(line);
        // Whole-line comments are taken before any comment is stripped, as the Module lines are
        // among them. A Module remark behind a define on the same line is dropped with its comment
        // and switches nothing.
        if (StartsWith(trimmed, "//")) {
            std::string comment = Trim(trimmed.substr(2));
            if (StartsWith(comment, "Module:")) {
                std::string name = Trim(comment.substr(7));
                // The name ends at the first blank, so remarks may follow it. A Module line
                // without a name goes back to the unnamed module.
                module = name.substr(0, name.find_first_of(" \t"));
            }
            continue;
        }
        trimmed = Trim(WithoutLineComment(trimmed));
        size_t open = trimmed.find("/*");
        if (open != std::string::npos) {
            size_t close = trimmed.find("*/", open + 2);
            if (close == std::string::npos) inBlockComment = true;
            trimmed =
                Trim(trimmed.substr(0, open) + (close == std::string::npos ? "" : trimmed.substr(close + 2)));
        }
        // Other directives are not passed over: an #ifndef or #endif runs on to the last branch
        // and is reported as unreadable.
        if (trimmed.empty() || StartsWith(trimmed, "#pragma") || StartsWith(trimmed, "#include")) continue;
        if (StartsWith(trimmed, "#define")) {
            std::string rest = Trim(trimmed.substr(7));
            size_t gap = rest.find_first_of(" \t");
            std::string name = rest.substr(0, gap);
            std::string value = gap == std::string::npos ? std::string() : Trim(rest.substr(gap));
            ResourceDefine d;
            // The name reaches to the first blank, so a macro with parameters such as F(x) fails
            // here on its parenthesis. A define without a value passes this test and is refused by
            // ParseNumber for its empty text.
            if (!IsName(name)) {
                header.problems.push_back(LineLabel(number) + ": " + Quoted(trimmed) + " defines no name");
            } else if (!ParseNumber(value, &d.value)) {
                header.problems.push_back(LineLabel(number) + ": the value " + Quoted(value) + " of " + name +
                                          " is not a decimal or hexadecimal number");
            } else {
                d.name = name;
                d.module = module;
                d.line = number;
                header.defines.push_back(d);
            }
            continue;
        }
        if (StartsWith(trimmed, "HALVO_RESOURCE_FORMAT")) {
            std::string name, letters;
            if (!ParseFormat(trimmed, &name, &letters))
                header.problems.push_back(LineLabel(number) + ": cannot read the format declaration " +
                                          Quoted(trimmed));
            else if (header.formats.count(name))
                header.problems.push_back(LineLabel(number) + ": a second format declaration for " + name);
            else
                header.formats[name] = letters;
            continue;
        }
        header.problems.push_back(LineLabel(number) + ": cannot read " + Quoted(trimmed));
    }
    return header;
}

std::vector<std::string> CheckResourceHeader(const std::string& headerText,
                                             const std::map<std::string, HMODULE>& modules,
                                             const ResourceKinds& kinds) {
    ResourceHeader header = ParseResourceHeader(headerText);
    std::vector<std::string> problems = header.problems;
    // ModuleResourceText returns an empty text when the resource is missing. Without this line
    // such a header would have no defines and so pass with no problems.
    if (headerText.empty()) problems.push_back("the header text is empty");

    std::map<std::string, const ResourceDefine*> byName;
    for (const ResourceDefine& d : header.defines) {
        // emplace keeps the first define of a name. The repeated one is reported here but still
        // looked up below, since that loop runs over the list and not over this map.
        if (!byName.emplace(d.name, &d).second)
            problems.push_back(LineLabel(d.line) + ": " + d.name + " is defined a second time");
    }
    for (const auto& f : header.formats) {
        auto it = byName.find(f.first);
        if (it == byName.end())
            problems.push_back("the format declared for " + f.first + " names no #define of the header");
        else if (kinds.TypeOf(f.first) != "STRING")
            problems.push_back("the format declared for " + f.first + " names no string");
    }

    // Names the modules already reported, so a missing handle gives one problem and not one for
    // each of its ids.
    std::set<std::string> missingModules;
    std::map<std::string, ModuleControls> controls;
    for (const ResourceDefine& d : header.defines) {
        std::string what = d.name + " (" + std::to_string(d.value) + ")";
        std::string type = kinds.TypeOf(d.name);
        // Ahead of the module lookup, so ids that are not looked up need no handle for their
        // module.
        if (type.empty()) continue;
        if (type == "?") {
            problems.push_back(what + ": the name's prefix gives no kind of resource");
            continue;
        }
        auto m = modules.find(d.module);
        // A null handle counts as missing; passed on to FindResource, it would search the running
        // program instead.
        if (m == modules.end() || !m->second) {
            if (missingModules.insert(d.module).second)
                problems.push_back("no module handle was given for the ids of " + ModuleLabel(d.module));
            continue;
        }
        HMODULE module = m->second;
        std::string in = " in " + ModuleLabel(d.module);
        if (type == "CONTROL") {
            // The templates of a module are read once, at its first control id, and kept for the
            // later ones. Unreadable templates are thus reported a single time per module.
            auto found = controls.find(d.module);
            if (found == controls.end()) {
                found = controls.emplace(d.module, ModuleControls()).first;
                EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_DIALOG), CollectTemplate,
                                   reinterpret_cast<LONG_PTR>(&found->second));
                for (const std::string& t : found->second.unreadable)
                    problems.push_back("dialog template " + t + in + " cannot be read");
            }
            // Controls are compared before the 16-bit range test below, because an extended
            // template stores ids of 32 bits and larger values can match.
            if (!found->second.ids.count(d.value))
                problems.push_back(what + ": no dialog template" + in + " has this control");
            continue;
        }
        // MAKEINTRESOURCE keeps the low 16 bits alone: without this test 65537 would be looked up
        // as 1 and could find the wrong resource.
        if (d.value == 0 || d.value > 0xFFFF) {
            problems.push_back(what + ": not a resource number (1 to 65535)");
            continue;
        }
        // Strings cannot take the common search below, as their ids are not resource names: the
        // table is stored in blocks.
        if (type == "STRING") {
            std::string text;
            if (!StringResource(module, d.value, &text)) {
                problems.push_back(what + ": no such string" + in + ", or it is empty");
                continue;
            }
            std::string conversions = ResourceConversions(text.c_str());
            auto declared = header.formats.find(d.name);
            // A declaration with empty letters is compared like any other and holds for a text
            // without conversions. An undeclared text is a problem just when it has some.
            if (declared != header.formats.end()) {
                if (conversions != declared->second)
                    problems.push_back(what + ": the text " + Quoted(text) + " has the conversions " +
                                       Quoted(conversions) + ", but " + Quoted(declared->second) +
                                       " is declared");
            } else if (!conversions.empty()) {
                problems.push_back(what + ": the text " + Quoted(text) + " has the conversions " +
                                   Quoted(conversions) + ", but no format is declared for it");
            }
            continue;
        }
        // Declared outside the call because the type's name may point into it while FindResource
        // runs.
        std::string storage;
        HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(d.value), ResourceType(type, &storage));
        if (!r) {
            problems.push_back(what + ": no resource of type " + type + in);
            continue;
        }
        // Finding the resource is not enough for a dialog: the template is also decoded to its
        // last control.
        if (type == "DIALOG") {
            const void* data;
            size_t size;
            std::vector<unsigned> ids;
            if (!TemplateBytes(module, MAKEINTRESOURCEA(d.value), &data, &size) ||
                !DialogTemplateControls(data, size, &ids))
                problems.push_back(what + ": the dialog template" + in + " cannot be read");
        }
    }
    return problems;
}

std::string ModuleString(HMODULE module, unsigned id) {
    std::string text;
    return StringResource(module ? module : GetModuleHandleA(nullptr), id, &text) ? text : std::string();
}

std::string ModuleResourceText(HMODULE module, unsigned id) {
    // The null handle is replaced once, so the search, the loading and the size all refer to the
    // same module.
    if (!module) module = GetModuleHandleA(nullptr);
    HRSRC r = FindResourceA(module, MAKEINTRESOURCEA(id), reinterpret_cast<LPCSTR>(RT_RCDATA));
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    const char* p = g ? static_cast<const char*>(LockResource(g)) : nullptr;
    // The length comes from the resource's size, as raw data need not end in a zero; zero bytes
    // inside it stay in the text.
    return p ? std::string(p, SizeofResource(module, r)) : std::string();
}

bool DialogTemplateItems(const void* data, size_t size, std::vector<DialogTemplateItem>* items) {
    Reader in(data, size);
    // Cleared at the start but not on failure: after false the list may hold the controls read up
    // to the faulty one.
    items->clear();
    unsigned version, signature;
    if (!in.Word(&version) || !in.Word(&signature)) return false;
    // An extended template starts with the words 1 and 0xFFFF. In a plain one the same four bytes
    // are the style, low word first, which is why they are put together again below.
    bool extended = version == 1 && signature == 0xFFFF;
    unsigned style, count, word;
    if (extended) {
        // help id, extended style, style, item count, x, y, cx, cy
        if (!in.Skip(8) || !in.Dword(&style) || !in.Word(&count) || !in.Skip(8)) return false;
    } else {
        // style (read as the two words above), extended style, item count, x, y, cx, cy
        style = version | (signature << 16);
        if (!in.Skip(4) || !in.Word(&count) || !in.Skip(8)) return false;
    }
    // Menu, window class, title, and the font when the style names one.
    if (!in.TextOrOrdinal() || !in.TextOrOrdinal() || !in.Text()) return false;
    // The font fields are present just when this style bit is set. Reading them without it, or
    // passing over them, would shift every item that follows.
    if (style & DS_SETFONT) {
        if (!in.Word(&word)) return false;          // point size
        if (extended && !in.Skip(4)) return false;  // weight, italic, character set
        if (!in.Text()) return false;               // typeface
    }
    // The count comes from the data and is not trusted for any allocation: a count too large makes
    // a read fail at the end of the bytes.
    for (unsigned i = 0; i < count; ++i) {
        DialogTemplateItem item;
        // The boundary is counted from the template's start, not from the memory address. A plain
        // header is 18 bytes; with empty menu, class and title it ends at 24 and nothing is
        // skipped, while a one-letter title ends it at 26 and two bytes are.
        if (!in.Align4()) return false;
        if (extended) {
            // help id, extended style, style, x, y, cx, cy, id
            if (!in.Skip(12) || !in.Skip(8) || !in.Dword(&item.id)) return false;
        } else {
            // style, extended style, x, y, cx, cy, id
            if (!in.Skip(8) || !in.Skip(8) || !in.Word(&item.id)) return false;
        }
        unsigned extra;
        // The order of these reads is the layout: class, title, then a count of creation data
        // bytes and the bytes themselves. Each one moves the cursor for the next.
        if (!in.TextOrOrdinal(&item.classOrdinal, &item.className) || !in.TextOrOrdinal() ||
            !in.Word(&extra) || !in.Skip(extra))
            return false;
        items->push_back(item);
    }
    return true;
}

bool DialogTemplateControls(const void* data, size_t size, std::vector<unsigned>* ids) {
    std::vector<DialogTemplateItem> items;
    ids->clear();
    if (!DialogTemplateItems(data, size, &items)) return false;
    // Reached after a complete read, so on failure ids stays empty. An id of -1 comes out as 65535
    // from a plain template, whose ids are words, and as 4294967295 from an extended one.
    for (const DialogTemplateItem& item : items) ids->push_back(item.id);
    return true;
}

}  // namespace testkit
