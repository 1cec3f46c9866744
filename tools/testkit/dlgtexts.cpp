#include "tools/testkit/dlgtexts.h"
#include "tools/testkit/reswalk.h"
#include <commctrl.h>
#include <cctype>
#include <map>

namespace testkit {

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A resource name is either a number carried in the pointer itself or a real string, so the
// pointer must not be read before this test. Number 101 gives 101, a string comes back in quotes.
std::string NameOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) return std::to_string(reinterpret_cast<ULONG_PTR>(name));
    return Quoted(name);
}

// A text longer than 1023 characters is cut; a window without text gives an empty string.
std::string TextOf(HWND wnd) {
    char text[1024] = "";
    GetWindowTextA(wnd, text, sizeof text);
    return text;
}

INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Plain classes for the template's controls that the process does not know,
// unregistered again when the check ends.
class StandIns {
public:
    explicit StandIns(const std::vector<DialogTemplateItem>& items) {
        HINSTANCE self = GetModuleHandleA(nullptr);
        for (const DialogTemplateItem& item : items) {
            if (item.className.empty()) continue;
            // Looks among the system's classes and then among the program's. A class that occurs
            // twice in the template is found here the second time, so it is registered and
            // remembered once.
            WNDCLASSEXW known = {sizeof known};
            if (GetClassInfoExW(nullptr, item.className.c_str(), &known) ||
                GetClassInfoExW(self, item.className.c_str(), &known))
                continue;
            WNDCLASSEXW wc = {sizeof wc};
            // The controls are created for the module of the template, which may not be the
            // program registering the class; a global class is found all the same.
            wc.style = CS_GLOBALCLASS;
            wc.lpfnWndProc = DefWindowProcW;
            wc.hInstance = self;
            wc.lpszClassName = item.className.c_str();
            if (RegisterClassExW(&wc)) names_.push_back(item.className);
        }
    }
    // Windows refuses to unregister a class that still has windows, so the dialog must be
    // destroyed before this runs. Only classes registered by this object are in the list.
    ~StandIns() {
        for (const std::wstring& name : names_) UnregisterClassW(name.c_str(), GetModuleHandleA(nullptr));
    }
    // A copy would unregister the same classes a second time.
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

private:
    std::vector<std::wstring> names_;
};

// How a control shows its text: the room left for it and the DrawText rules.
struct TextRoom {
    bool measured = false;  // a text control of a kind this check knows
    bool prefix = true;     // "&" marks a mnemonic
    bool wraps = false;     // the text breaks between words over several lines
    int width = 0, height = 0;
};

// Starts from the client area and takes off what the control draws around its text. The control's
// font must already be selected into dc, as the text metrics come from there. Early returns leave
// measured false, and the caller then skips the control.
TextRoom RoomOf(HWND control, HDC dc) {
    TextRoom room;
    char cls[64] = "";
    GetClassNameA(control, cls, sizeof cls);
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    RECT client;
    GetClientRect(control, &client);
    room.width = client.right;
    room.height = client.bottom;
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    if (lstrcmpiA(cls, "Static") == 0) {
        // Ellipsis styles shorten a text on purpose.
        if (style & SS_ELLIPSISMASK) return room;
        // The type is a number in the low bits, not a set of flags, so it is masked out and
        // compared whole.
        switch (style & SS_TYPEMASK) {
            case SS_LEFT:
            case SS_CENTER:
            case SS_RIGHT:
                room.wraps = true;
                break;
            case SS_SIMPLE:
            case SS_LEFTNOWORDWRAP:
                break;
            default:
                return room;
        }
        room.measured = true;
        room.prefix = !(style & SS_NOPREFIX);
        return room;
    }
    if (lstrcmpiA(cls, "Button") != 0 || (style & (BS_BITMAP | BS_ICON))) return room;
    room.wraps = (style & BS_MULTILINE) != 0;
    switch (style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
        // With an edge 2 pixels wide, a client width of 75 leaves 75 - 2 * (2 + 2) = 67.
        case BS_DEFPUSHBUTTON:
            // The raised edges and the focus rectangle inside them.
            room.width -= 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
            room.height -= 2 * GetSystemMetrics(SM_CYEDGE);
            break;
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
            // The box and a gap of half a character beside it.
            room.width -= GetSystemMetrics(SM_CXMENUCHECK) + tm.tmAveCharWidth / 2 + 1;
            break;
        case BS_GROUPBOX:
            // The caption sits in the frame's top line, indented from its corners.
            room.width -= 2 * (tm.tmAveCharWidth + 2);
            room.height = tm.tmHeight;
            break;
        default:
            return room;
    }
    room.measured = true;
    return room;
}

// The controls' texts of one dialog, measured and their mnemonics compared.
void CheckDialog(HWND dialog, const std::string& label, std::vector<std::string>* problems) {
    // Each mnemonic with the text of the first control that has it.
    std::map<char, std::string> mnemonics;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        const std::string text = TextOf(c);
        if (text.empty()) continue;
        HDC dc = GetDC(c);
        HFONT font = reinterpret_cast<HFONT>(SendMessageA(c, WM_GETFONT, 0, 0));
        if (!font) font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
        HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
        const TextRoom room = RoomOf(c, dc);
        // Word breaking keeps the given width and grows the height; a single line grows in width.
        // A text 150 pixels wide in 13-pixel lines, in a room of 100 x 26, may break into two
        // lines and fit, but needs 150 x 13 on one line and is reported. A single word wider than
        // the room still widens the rectangle.
        RECT need = {0, 0, room.wraps ? room.width : 0, 0};
        if (room.measured)
            DrawTextA(dc, text.c_str(), -1, &need,
                      DT_CALCRECT | DT_EXPANDTABS | (room.wraps ? DT_WORDBREAK : DT_SINGLELINE) |
                          (room.prefix ? 0 : DT_NOPREFIX));
        SelectObject(dc, old);
        ReleaseDC(c, dc);
        if (!room.measured) continue;
        // The cast shows the usual id of static controls, 65535, as -1.
        const std::string what = label + ": the text " + Quoted(text) + " of control " +
                                 std::to_string(static_cast<short>(GetDlgCtrlID(c)));
        if (need.right > room.width || need.bottom > room.height)
            problems->push_back(what + " needs " + std::to_string(need.right) + " x " +
                                std::to_string(need.bottom) + " pixels; its control leaves " +
                                std::to_string(room.width) + " x " + std::to_string(room.height));
        if (!room.prefix) continue;
        if (char m = TextMnemonic(text)) {
            // emplace keeps the first owner, so a third control with the same letter is also
            // reported against the first.
            auto taken = mnemonics.emplace(m, text);
            if (!taken.second)
                problems->push_back(label + ": the mnemonic \"" + std::string(1, m) + "\" of " +
                                    Quoted(text) + " is also that of " + Quoted(taken.first->second));
        }
    }
}

// The face the dialog's font is drawn in against the one its layout was
// made for.
void CheckFace(HWND dialog, const std::string& label, const DialogFaces& faces,
               std::vector<std::string>* problems) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA asked = {};
    // This gives the face name the font was asked for by, which is the key into faces, not the
    // face that is drawn.
    if (!font || !GetObjectA(font, sizeof asked, &asked)) {
        problems->push_back(label + ": the dialog has no font of its template");
        return;
    }
    // The family of the font file the system chose (GetTextFace names a
    // substitute by the name asked for).
    std::string drawn;
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, font);
    // The first call gives the size, as the names follow the structure in the same buffer. It
    // gives 0 for a font that is not an outline font, and the face name below is used instead.
    if (UINT size = GetOutlineTextMetricsA(dc, 0, nullptr)) {
        std::vector<char> otm(size);
        auto* metrics = reinterpret_cast<OUTLINETEXTMETRICA*>(otm.data());
        // otmpFamilyName is typed as a pointer but holds an offset from the start of the buffer.
        if (GetOutlineTextMetricsA(dc, size, metrics))
            drawn = otm.data() + reinterpret_cast<UINT_PTR>(metrics->otmpFamilyName);
    }
    if (drawn.empty()) {
        char face[LF_FACESIZE] = "";
        GetTextFaceA(dc, sizeof face, face);
        drawn = face;
    }
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // The lookup is exact, case included.
    auto wanted = faces.find(asked.lfFaceName);
    if (wanted == faces.end())
        problems->push_back(label + ": its font " + Quoted(asked.lfFaceName) + " (drawn in " + Quoted(drawn) +
                            ") is none of the faces the layouts were made for");
    else if (wanted->second != drawn)
        problems->push_back(label + ": its font " + Quoted(asked.lfFaceName) + " is drawn in " +
                            Quoted(drawn) + ", not in " + Quoted(wanted->second));
}

// Numbers are stored as "#101" so that one list of strings holds both kinds; the module-wide check
// turns them back. Returning TRUE keeps the enumeration going.
BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR lp) {
    auto* names = reinterpret_cast<std::vector<std::string>*>(lp);
    names->push_back(IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                                          : std::string(name));
    return TRUE;
}

}  // namespace

// Steps over "&&" as a pair: in "A && &B" the search skips the pair at 2, finds the "&" at 5 and
// returns 'b'. A lone "&" at the end gives 0.
char TextMnemonic(const std::string& text) {
    for (size_t i = text.find('&'); i != std::string::npos && i + 1 < text.size();
         i = text.find('&', i + 2)) {
        if (text[i + 1] != '&')
            return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
    }
    return 0;
}

std::vector<std::string> CheckDialogTexts(HMODULE module, LPCSTR templateName, const DialogFaces& faces) {
    std::vector<std::string> problems;
    std::string label = "dialog " + NameOf(templateName);
    HRSRC r = FindResourceA(module, templateName, reinterpret_cast<LPCSTR>(RT_DIALOG));
    HGLOBAL g = r ? LoadResource(module, r) : nullptr;
    const void* data = g ? LockResource(g) : nullptr;
    std::vector<DialogTemplateItem> items;
    if (!data || !DialogTemplateItems(data, SizeofResource(module, r), &items)) {
        problems.push_back(label + ": the template cannot be read");
        return problems;
    }
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    // Must live until the dialog is destroyed: without a known class for each control, the dialog
    // manager may refuse to create the dialog.
    StandIns standIns(items);
    // A hidden owner, which is the parent of a child dialog's template.
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    HWND dialog =
        CreateDialogIndirectParamA(module, static_cast<const DLGTEMPLATE*>(data), owner, NoDialogProc, 0);
    if (!dialog) {
        problems.push_back(label + ": no dialog can be made of the template");
    } else {
        const std::string caption = TextOf(dialog);
        if (!caption.empty()) label += " " + Quoted(caption);
        if (!faces.empty()) CheckFace(dialog, label, faces, &problems);
        CheckDialog(dialog, label, &problems);
        DestroyWindow(dialog);
    }
    DestroyWindow(owner);
    return problems;
}

std::vector<std::string> CheckDialogTexts(HMODULE module, const DialogFaces& faces) {
    std::vector<std::string> names, problems;
    EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_DIALOG), CollectName,
                       reinterpret_cast<LONG_PTR>(&names));
    // Reported so that a module without dialogs does not pass as one without problems.
    if (names.empty()) problems.push_back("the module has no dialog template");
    for (const std::string& name : names) {
        // "#101" becomes the number 101 again; other names point into names, which outlives the
        // call.
        LPCSTR id = name[0] == '#' ? MAKEINTRESOURCEA(std::stoul(name.substr(1))) : name.c_str();
        for (std::string& p : CheckDialogTexts(module, id, faces)) problems.push_back(std::move(p));
    }
    return problems;
}

}  // namespace testkit
