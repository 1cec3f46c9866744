#include "platform/afx/afxdlgs.h"
#include "base/bytes.h"
#include <string>

// ---------------------------------------------------------------------------
// Page templates in the sheet's font

namespace {

struct DialogFont {
    WORD points = 8;
    WORD weight = FW_NORMAL;
    BYTE italic = 0;
    BYTE charset = DEFAULT_CHARSET;
    std::wstring face = L"MS Shell Dlg";
};

// Where the parts of a dialog template lie; offsets from its start.
struct TemplateLayout {
    bool extended = false;  // DLGTEMPLATEEX
    size_t styleAt = 0;
    size_t fontAt = 0;   // where the font fields are or would go
    size_t itemsAt = 0;  // the first item, DWORD-aligned
    bool hasFont = false;
    DialogFont font;
};

// Past a terminated string of 16-bit characters; 0 when it runs off the end.
size_t SkipString(const halvo::ByteView& t, size_t at, std::wstring* text = nullptr) {
    for (uint16_t ch; t.Le16(at, &ch); at += 2) {
        if (ch == 0) return at + 2;
        if (text) *text += (wchar_t)ch;
    }
    return 0;
}

// Past a menu or class field: nothing, an ordinal, or a string.
size_t SkipNameOrOrdinal(const halvo::ByteView& t, size_t at) {
    uint16_t first = 0;
    if (!t.Le16(at, &first)) return 0;
    if (first == 0) return at + 2;
    if (first == 0xFFFF) return t.Has(at, 4) ? at + 4 : 0;
    return SkipString(t, at);
}

bool ReadLayout(const halvo::ByteView& t, TemplateLayout* out) {
    if (!t.Has(0, 18)) return false;
    out->extended = t.Le16Or(0, 0) == 1 && t.Le16Or(2, 0) == 0xFFFF;
    size_t at = out->extended ? 26 : 18;
    if (!t.Has(0, at)) return false;
    out->styleAt = out->extended ? 12 : 0;
    DWORD style = t.Le32Or(out->styleAt, 0);
    if (!(at = SkipNameOrOrdinal(t, at)) || !(at = SkipNameOrOrdinal(t, at)) || !(at = SkipString(t, at)))
        return false;
    out->fontAt = at;
    out->hasFont = (style & DS_SETFONT) != 0;
    if (out->hasFont) {
        if (!t.Le16(at, &out->font.points)) return false;
        at += 2;
        if (out->extended) {
            if (!t.Has(at, 4)) return false;
            out->font.weight = t.Le16Or(at, 0);
            out->font.italic = t.U8Or(at + 2, 0);
            out->font.charset = t.U8Or(at + 3, 0);
            at += 4;
        }
        out->font.face.clear();
        if (!(at = SkipString(t, at, &out->font.face))) return false;
    }
    out->itemsAt = (at + 3) & ~(size_t)3;
    return out->itemsAt <= t.size();
}

// The template with its font replaced; false when it cannot be read.
bool WithFont(const BYTE* t, size_t size, const DialogFont& font, std::vector<BYTE>& out) {
    const halvo::ByteView view(t, size);
    TemplateLayout layout;
    if (!ReadLayout(view, &layout)) return false;
    out.assign(t, t + layout.fontAt);
    DWORD style = view.Le32Or(layout.styleAt, 0) | DS_SETFONT;
    halvo::PutLe32(&out[layout.styleAt], style);
    halvo::AppendLe16(&out, font.points);
    if (layout.extended) {
        halvo::AppendLe16(&out, font.weight);
        out.push_back(font.italic);
        out.push_back(font.charset);
    }
    for (wchar_t ch : font.face) halvo::AppendLe16(&out, (WORD)ch);
    halvo::AppendLe16(&out, 0);
    // The items keep their own alignment when they start on a DWORD again.
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), t + layout.itemsAt, t + size);
    return true;
}

const BYTE* FindTemplate(HINSTANCE module, LPCSTR name, size_t* size) {
    HRSRC res = module ? ::FindResourceA(module, name, (LPCSTR)RT_DIALOG) : nullptr;
    HGLOBAL mem = res ? ::LoadResource(module, res) : nullptr;
    const BYTE* t = mem ? static_cast<const BYTE*>(::LockResource(mem)) : nullptr;
    *size = t ? ::SizeofResource(module, res) : 0;
    return t;
}

// The font of the common controls' own sheet template (of a property sheet
// or of a wizard), as the class library takes it.
DialogFont SheetFont(bool wizard) {
    DialogFont font;
    size_t size = 0;
    const BYTE* t =
        FindTemplate(::GetModuleHandleA("comctl32.dll"),
                     MAKEINTRESOURCEA(wizard ? kComctlWizardTemplate : kComctlSheetTemplate), &size);
    TemplateLayout layout;
    if (t && ReadLayout(halvo::ByteView(t, size), &layout) && layout.hasFont && !layout.font.face.empty())
        font = layout.font;
    return font;
}

}  // namespace

// ---------------------------------------------------------------------------
// CPropertyPage

CPropertyPage::CPropertyPage(UINT templateId) : CDialog(templateId, nullptr), m_psp() {
    m_psp.dwSize = sizeof m_psp;
    m_psp.dwFlags = PSP_DEFAULT;
}

BOOL CPropertyPage::OnKillActive() {
    UpdateData(TRUE);
    return TRUE;
}

// The common controls create a page when it is first shown; the object is
// attached then, so every later message goes through its map.
INT_PTR CALLBACK CPropertyPage::PageDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    const PROPSHEETPAGEA* psp = reinterpret_cast<const PROPSHEETPAGEA*>(lParam);
    CPropertyPage* page = psp ? reinterpret_cast<CPropertyPage*>(psp->lParam) : nullptr;
    if (!page) return TRUE;
    try {
        if (!page->m_hWnd) page->SubclassWindow(hWnd);
        return page->OnInitDialog();
    } catch (...) {
        AfxDeleteCaughtException();
        OutputDebugStringA("CPropertyPage: exception stopped at the dialog procedure\n");
        return TRUE;
    }
}

LRESULT CPropertyPage::OnSheetNotify(UINT code) {
    switch (code) {
        case PSN_SETACTIVE:
            return OnSetActive() ? 0 : -1;
        case PSN_KILLACTIVE:
            return OnKillActive() ? FALSE : TRUE;
        case PSN_WIZNEXT:
            return MapWizardResult(OnWizardNext());
        case PSN_WIZBACK:
            return MapWizardResult(OnWizardBack());
        case PSN_WIZFINISH:
            if (!OnWizardFinish()) return TRUE;
            if (m_pSheet) m_pSheet->NoteFinished();
            return FALSE;
        case PSN_QUERYCANCEL:
            return OnQueryCancel() ? FALSE : TRUE;
        case PSN_RESET:
            OnReset();
            return 0;
        case PSN_APPLY:
            return OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE;
        default:
            return 0;
    }
}

LRESULT CPropertyPage::MapWizardResult(LRESULT result) const {
    if (result == 0 || result == -1 || !m_pSheet) return result;
    // Pages made from memory are known to the common controls by their
    // template; the program names them by template id.
    for (int i = 0; i < m_pSheet->GetPageCount(); ++i) {
        CPropertyPage* page = m_pSheet->GetPage(i);
        if ((LRESULT)(UINT_PTR)page->m_lpszTemplateName == result && !page->m_template.empty())
            return (LRESULT)page->m_template.data();
    }
    return result;
}

// The answer that keeps the sheet where it is, for a handler that failed.
static LRESULT RefusalOf(UINT code) {
    switch (code) {
        case PSN_SETACTIVE:
        case PSN_WIZNEXT:
        case PSN_WIZBACK:
            return -1;
        case PSN_APPLY:
            return PSNRET_INVALID_NOCHANGEPAGE;
        case PSN_KILLACTIVE:
        case PSN_WIZFINISH:
        case PSN_QUERYCANCEL:
            return TRUE;
        default:
            return 0;
    }
}

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const NMHDR* nm = reinterpret_cast<const NMHDR*>(lParam);
    // The sheet's notifications come from the page's parent, in the range
    // of property-sheet codes (negative numbers, compared as unsigned).
    bool fromSheet = nm && nm->hwndFrom == ::GetParent(m_hWnd);
    if (!fromSheet || nm->code > (UINT)PSN_FIRST || nm->code < (UINT)PSN_LAST)
        return CDialog::OnNotify(wParam, lParam, pResult);
    LRESULT r;
    try {
        r = OnSheetNotify(nm->code);
    } catch (...) {
        AfxDeleteCaughtException();
        OutputDebugStringA("CPropertyPage: exception stopped at a sheet notification\n");
        r = RefusalOf(nm->code);
    }
    // Dialog procedures answer through the window's message result; the
    // page's window procedure answers directly as well.
    ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, r);
    *pResult = r;
    return TRUE;
}

// ---------------------------------------------------------------------------
// CPropertySheet

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, UINT selectPage)
    : m_psh(), m_pParentWnd(parent), m_strCaption(caption) {
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags = PSH_PROPSHEETPAGE;
    m_psh.nStartPage = selectPage;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
    if (!page) return;
    page->m_pSheet = this;
    m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
    return index >= 0 && index < (int)m_pages.size() ? m_pages[index] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
    if (!m_hWnd) return nullptr;
    HWND page = (HWND)SendMessage(PSM_GETCURRENTPAGEHWND);
    for (CPropertyPage* p : m_pages)
        if (p->m_hWnd && p->m_hWnd == page) return p;
    return nullptr;
}

// The sheet was attached when it was created; the common controls set it up
// in their own handling of this message, after which the program's runs.
LRESULT CPropertySheet::OnInitDialogMessage(WPARAM, LPARAM) {
    LRESULT r = Default();
    AfxUnhookWindowCreate();
    OnInitDialog();
    return r;
}

INT_PTR CPropertySheet::DoModal() {
    if (m_bRunning || m_pages.empty()) return -1;
    m_pageHeaders.clear();
    DialogFont font = SheetFont((m_psh.dwFlags & PSH_WIZARD) != 0);
    for (CPropertyPage* page : m_pages) {
        PROPSHEETPAGEA psp = page->m_psp;
        psp.dwSize = sizeof psp;
        psp.hInstance = AfxGetResourceHandle();
        size_t size = 0;
        const BYTE* t = FindTemplate(psp.hInstance, page->m_lpszTemplateName, &size);
        page->m_template.clear();
        if (t && WithFont(t, size, font, page->m_template)) {
            psp.dwFlags |= PSP_DLGINDIRECT;
            psp.pResource = reinterpret_cast<LPCDLGTEMPLATEA>(page->m_template.data());
        } else {
            // The common controls report a template they cannot find.
            psp.dwFlags &= ~PSP_DLGINDIRECT;
            psp.pszTemplate = page->m_lpszTemplateName;
        }
        psp.pfnDlgProc = CPropertyPage::PageDlgProc;
        psp.lParam = reinterpret_cast<LPARAM>(page);
        m_pageHeaders.push_back(psp);
    }
    m_psh.dwSize = sizeof m_psh;
    m_psh.dwFlags |= PSH_PROPSHEETPAGE;
    m_psh.dwFlags &= ~PSH_MODELESS;
    m_psh.hwndParent = AfxGetSafeOwner(m_pParentWnd);
    m_psh.hInstance = AfxGetResourceHandle();
    m_psh.pszCaption = m_strCaption;
    m_psh.nPages = (UINT)m_pageHeaders.size();
    if (m_psh.nStartPage >= m_psh.nPages) m_psh.nStartPage = 0;
    m_psh.ppsp = m_pageHeaders.data();

    m_bFinished = false;
    m_bRunning = true;
    AfxHookWindowCreate(this);
    INT_PTR r = ::PropertySheetA(&m_psh);
    AfxUnhookWindowCreate();
    m_bRunning = false;
    for (CPropertyPage* page : m_pages) page->m_template.clear();
    // The common controls destroy the sheet and its pages before they return;
    // a window that somehow outlived them is let go of here.
    if (m_hWnd) {
        if (::IsWindow(m_hWnd)) DestroyWindow();
        Detach();
    }
    if (r < 0) return -1;
    if (m_bFinished && (m_psh.dwFlags & PSH_WIZARD)) return ID_WIZFINISH;
    return r > 0 ? IDOK : IDCANCEL;
}
