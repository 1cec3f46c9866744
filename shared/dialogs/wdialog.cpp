#include "shared/dialogs/wdialog.h"

#include "shared/base/loadstr.h"
#include "shared/base/resource.h"

#include <vector>

IMPLEMENT_DYNAMIC(WDialog, CDialog)

BEGIN_MESSAGE_MAP(WDialog, CDialog)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

WDialog::WDialog() : m_pToolTip(new CToolTipCtrl) {}

WDialog::WDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent), m_pToolTip(new CToolTipCtrl) {}

WDialog::WDialog(const char* templateName, CWnd* parent)
    : CDialog(templateName, parent), m_pToolTip(new CToolTipCtrl) {}

WDialog::~WDialog() {
    if (m_hWnd) DestroyWindow();
    delete m_pToolTip;
}

void WDialog::InstallHelpPlugIn() {
    if (m_bHelpInstalled) return;
    m_bHelpInstalled = TRUE;
    AddPlugIn(new WPlugInHelp(m_nIDHelp), 0);
}

LRESULT WDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_bHelpInstalled) InstallHelpPlugIn();
    HWND hWnd = m_hWnd;
    LRESULT result = 0;
    if (!PLGINWndProcHelper(message, wParam, lParam, result, PLGIN_PHASE_BEFORE))
        result = PLGINDefWindowProc(message, wParam, lParam);
    // The handling may have destroyed the window and with it the object:
    // only a window that is still this object's gets the second phase.
    if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this)
        PLGINWndProcHelper(message, wParam, lParam, result, PLGIN_PHASE_AFTER);
    return result;
}

HINSTANCE WDialog::TemplateModule(const char* templateName) {
    HINSTANCE module = GetResourceHandle();
    return module ? module : AfxFindResourceHandle(templateName, (LPCSTR)RT_DIALOG);
}

BOOL WDialog::Create(const char* templateName, CWnd* parent, LPARAM initParam) {
    if (!parent) {
        CWinThread* thread = AfxGetThread();
        parent = thread ? thread->m_pMainWnd : nullptr;
    }
    m_lpszTemplateName = templateName;
    m_pParentWnd = parent;
    HINSTANCE module = TemplateModule(templateName);
    AfxHookWindowCreate(this);
    HWND h =
        ::CreateDialogParamA(module, templateName, parent ? parent->m_hWnd : nullptr, DlgProc, initParam);
    // A hook that no window took means the object never had one. The object
    // may be gone after PostNcDestroy: only the local is read.
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    return h != nullptr;
}

BOOL WDialog::Create(UINT templateId, CWnd* parent) { return Create(templateId, parent, 0); }

BOOL WDialog::Create(UINT templateId, CWnd* parent, LPARAM initParam) {
    return Create(MAKEINTRESOURCEA(templateId), parent, initParam);
}

INT_PTR WDialog::DoModal() {
    HWND owner = PreModal();
    m_nFlags |= WF_DIALOGBOX;
    INT_PTR result = -1;
    AfxHookWindowCreate(this);
    if (m_lpszTemplateName) {
        result = ::DialogBoxParamA(TemplateModule(m_lpszTemplateName), m_lpszTemplateName, owner, DlgProc, 0);
    } else if (m_lpDialogTemplate) {
        HINSTANCE module = GetResourceHandle();
        result = ::DialogBoxIndirectParamA(module ? module : AfxGetResourceHandle(), m_lpDialogTemplate,
                                           owner, DlgProc, 0);
    }
    AfxUnhookWindowCreate();
    PostModal(owner);
    return result;
}

INT_PTR CALLBACK WDialog::DlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_INITDIALOG && message != WM_SETFONT) return 0;
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD))
        wnd = CWnd::FromHandlePermanent(::GetParent(hWnd));
    CDialog* dlg = dynamic_cast<CDialog*>(wnd);
    if (!dlg) return 0;

    MSG* current = AfxGetCurrentMessage();
    MSG saved = *current;
    DWORD pos = ::GetMessagePos();
    *current = MSG{
        hWnd, message, wParam, lParam, (DWORD)::GetMessageTime(), {(short)LOWORD(pos), (short)HIWORD(pos)}};
    INT_PTR result = 0;
    try {
        if (message == WM_SETFONT)
            dlg->OnSetFont(reinterpret_cast<HFONT>(wParam));
        else
            result = dlg->OnInitDialog();
    } catch (...) {
        AfxDeleteCaughtException();
        // A dialog that could not start ends instead of staying half made.
        ::EndDialog(hWnd, WDIALOG_INIT_FAILED);
        result = 0;
    }
    *current = saved;
    return result;
}

BOOL WDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_pToolTip && !m_pToolTip->m_hWnd) m_pToolTip->Create(this);
    return TRUE;
}

void WDialog::OnDestroy() {
    if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->DestroyWindow();
    if (!m_strings.IsEmpty()) m_strings.RemoveAll();
    Default();
}

BOOL WDialog::PreTranslateMessage(MSG* msg) {
    if (m_pToolTip && m_pToolTip->m_hWnd && msg->message >= WM_MOUSEMOVE &&
        msg->message <= WM_MBUTTONDBLCLK) {
        MSG copy = *msg;
        POINT pt = msg->pt;
        HWND target = m_pToolTip->WindowFromPoint(pt);
        if (target) {
            ::ScreenToClient(target, &pt);
            copy.lParam = MAKELPARAM((WORD)(short)pt.x, (WORD)(short)pt.y);
            copy.hwnd = target;
            m_pToolTip->RelayEvent(&copy);
        }
    }
    return CDialog::PreTranslateMessage(msg);
}

BOOL WDialog::OnCmdMsg(UINT nID, UINT nMsg, UINT nCode, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The dialog's own map; the class library's dialog would hand every other
    // plain command to the application at once.
    if (CWnd::OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result)) return TRUE;
    bool routed = nMsg == WM_COMMAND && (nCode == 0 || nCode == (UINT)-1) && nID >= 0x8000 && nID <= 0xEFFF;
    if (!routed) return CDialog::OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result);
    if (m_hWnd) {
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        if (!owner) owner = ::GetParent(m_hWnd);
        CWnd* target = owner ? CWnd::FromHandlePermanent(owner) : nullptr;
        if (target && target->OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result)) return TRUE;
    }
    CWinThread* thread = AfxGetThread();
    return thread && thread->OnCmdMsg(nID, nMsg, nCode, wParam, lParam, result);
}

namespace {
// A reader of 16-bit words that never passes the end it was given.
class WordReader {
public:
    WordReader(const BYTE* data, DWORD size) : p_(reinterpret_cast<const WORD*>(data)), n_(size / 2) {}
    bool Word(WORD& w) {
        if (i_ >= n_) return false;
        w = p_[i_++];
        return true;
    }
    bool Skip(DWORD words) {
        if (words > n_ - i_) return false;
        i_ += words;
        return true;
    }
    // A menu or class entry: 0, 0xFFFF with an id, or a zero-ended string.
    bool SkipEntry() {
        WORD w;
        if (!Word(w)) return false;
        if (w == 0xFFFF) return Skip(1);
        while (w)
            if (!Word(w)) return false;
        return true;
    }
    // A zero-ended wide string; false when it runs past the end.
    bool String(std::wstring& out) {
        out.clear();
        WORD w;
        for (;;) {
            if (!Word(w)) return false;
            if (!w) return true;
            out.push_back((wchar_t)w);
        }
    }

private:
    const WORD* p_;
    DWORD n_;
    DWORD i_ = 0;
};

// The caption of a dialog template (plain or extended); false when the
// template ends before its caption does.
bool TemplateCaption(const BYTE* data, DWORD size, std::wstring& caption) {
    WordReader r(data, size);
    WORD first, second;
    if (!r.Word(first) || !r.Word(second)) return false;
    // The extended form starts with version 1 and the signature 0xFFFF: its
    // fixed part is thirteen words, the plain one's nine.
    bool extended = first == 1 && second == 0xFFFF;
    if (!r.Skip(extended ? 11 : 7)) return false;
    return r.SkipEntry() && r.SkipEntry() && r.String(caption);
}
}  // namespace

void WDialog::LoadCaption() {
    m_strCaption.Empty();
    HINSTANCE module = GetResourceHandle();
    if (!module) module = AfxGetResourceHandle();
    std::wstring caption;
    HRSRC res = m_lpszTemplateName ? ::FindResourceA(module, m_lpszTemplateName, (LPCSTR)RT_DIALOG) : nullptr;
    HGLOBAL mem = res ? ::LoadResource(module, res) : nullptr;
    const BYTE* data = mem ? static_cast<const BYTE*>(::LockResource(mem)) : nullptr;
    if (data && TemplateCaption(data, ::SizeofResource(module, res), caption) && !caption.empty()) {
        int n = ::WideCharToMultiByte(CP_ACP, 0, caption.c_str(), (int)caption.size(), nullptr, 0, nullptr,
                                      nullptr);
        if (n > 0) {
            std::vector<char> text((size_t)n);
            ::WideCharToMultiByte(CP_ACP, 0, caption.c_str(), (int)caption.size(), text.data(), n, nullptr,
                                  nullptr);
            m_strCaption = CString(text.data(), n);
        }
    }
    if (m_strCaption.IsEmpty()) m_strCaption = LoadStr(IDS_PANEL_UNTITLED);
}

void WDialog::PixelsToDialogUnits(RECT& rect) {
    LONG units = ::GetDialogBaseUnits();
    int ux = LOWORD(units), uy = HIWORD(units);
    int w = (rect.right - rect.left) * 4 / ux;
    int h = (rect.bottom - rect.top) * 4 / uy;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}

void WDialog::DialogUnitsToPixels(RECT& rect) {
    LONG units = ::GetDialogBaseUnits();
    int ux = LOWORD(units), uy = HIWORD(units);
    int w = (rect.right - rect.left) * ux / 4;
    int h = (rect.bottom - rect.top) * uy / 4;
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
}
