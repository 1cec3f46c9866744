#include "duplex/bitmapwnd.h"
#include "duplex/dib.h"
#include "duplex/resource.h"
#include "shared/base/loadstr.h"
#include <new>

const char CBitmapWnd::kClassName[] = "VQB_CBitmapWnd";

namespace {

bool ClassRegistered() {
    WNDCLASSA wc;
    return GetClassInfoA(GetProgramInstance(), CBitmapWnd::kClassName, &wc) != 0;
}

// The sunken frame and the teal inside of the client rectangle.
void DrawPictureFrame(HDC dc, const RECT& client) {
    RECT outline = client;
    OffsetRect(&outline, 1, 1);
    FrameRect(dc, &outline, CBrush(RGB(128, 128, 128)));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0)), white(PS_SOLID, 1, RGB(255, 255, 255));
    {
        CSelectObject pen(dc, black);
        MoveToEx(dc, client.left, client.bottom - 1, nullptr);
        LineTo(dc, client.left, client.top);
        LineTo(dc, client.right, client.top);
        pen.Select(white);
        MoveToEx(dc, client.right - 1, client.top, nullptr);
        LineTo(dc, client.right - 1, client.bottom - 1);
        LineTo(dc, client.left - 1, client.bottom - 1);
    }
    RECT inside = client;
    InflateRect(&inside, -2, -2);
    FillRect(dc, &inside, CBrush(RGB(0, 128, 128)));
}

}  // namespace

BEGIN_MESSAGE_MAP(CBitmapWnd, CWnd)
    ON_WM_PAINT()
    ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
    ON_MESSAGE(WM_DIBREALIZE, OnDibRealize)
END_MESSAGE_MAP()

CBitmapWnd::CBitmapWnd() {
    if (ClassRegistered()) return;
    WNDCLASSA wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = GetProgramInstance();
    wc.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) AfxThrowResourceException();
}

CBitmapWnd::~CBitmapWnd() {
    // The window may outlive a page that never destroyed it; it must not
    // outlive its object.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
    DeletePalette();
    FreePicture();
    if (ClassRegistered()) UnregisterClassA(kClassName, GetProgramInstance());
}

BOOL CBitmapWnd::Create(const RECT& rect, CWnd* parent) {
    if (m_hWnd || !parent) return FALSE;
    AfxHookWindowCreate(this);
    HWND h = CreateWindowExA(0, kClassName, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                             rect.right - rect.left, rect.bottom - rect.top, parent->m_hWnd,
                             (HMENU)(INT_PTR)IDC_DUP_PICTURE_WND, GetProgramInstance(), nullptr);
    AfxUnhookWindowCreate();
    return h != nullptr && m_hWnd == h;
}

void CBitmapWnd::FreePicture() { m_hPicture.Reset(); }

void CBitmapWnd::DeletePalette() { m_pPalette.reset(); }

BOOL CBitmapWnd::SetDib(UINT id) {
    DeletePalette();
    FreePicture();
    if (!LoadDib(id)) return 0;
    if (m_hWnd) {
        SendMessage(WM_DIBREALIZE);
        Invalidate(TRUE);
    }
    return 1;
}

BOOL CBitmapWnd::LoadDib(UINT id) {
    HCURSOR old = SetCursor(LoadCursorA(nullptr, (LPCSTR)IDC_WAIT));
    m_hPicture.Reset(DibLoadResource(id));
    SetCursor(old);
    if (!m_hPicture) return 0;
    InitDibPalette();
    return 1;
}

void CBitmapWnd::InitDibPalette() {
    DeletePalette();
    if (!m_hPicture) return;
    // Unlocked before every free of the picture below.
    CGlobalLock lock(m_hPicture.Get());
    const void* dib = lock.Data();
    if (!dib) {
        FreePicture();
        return;
    }
    int w = DibWidth(dib), h = DibHeight(dib);
    if (w < 0 || h < 0) {
        lock.Unlock();
        FreePicture();
        AfxMessageBox("Problems", MB_OK);
        return;
    }
    m_nWidth = w;
    m_nHeight = h;
    m_pPalette.reset(new (std::nothrow) CPalette);
    if (!m_pPalette) {
        lock.Unlock();
        FreePicture();
        return;
    }
    // A picture without a colour table is drawn without a palette.
    if (!DibCreatePalette(dib, *m_pPalette)) DeletePalette();
}

void CBitmapWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    if (m_hPicture) {
        CGlobalLock lock(m_hPicture.Get());
        if (const void* dib = lock.Data()) {
            RECT dest;
            GetClientRect(&dest);
            InflateRect(&dest, -2, -2);
            RECT source = {0, 0, m_nWidth, m_nHeight};
            DibPaint(dc, dest, dib, source, m_pPalette ? (HPALETTE)*m_pPalette : nullptr);
        }
    }
    EndPaint(m_hWnd, &ps);
}

LRESULT CBitmapWnd::OnEraseBkgnd(WPARAM wParam, LPARAM) {
    RECT client;
    GetClientRect(&client);
    DrawPictureFrame((HDC)wParam, client);
    return TRUE;
}

LRESULT CBitmapWnd::OnDibRealize(WPARAM, LPARAM) {
    if (!m_hPicture || !m_pPalette) return 0;
    HDC dc = ::GetDC(m_hWnd);
    UINT changed;
    {
        CSelectPalette selected(dc, *m_pPalette);
        changed = RealizePalette(dc);
    }
    ::ReleaseDC(m_hWnd, dc);
    if (changed != 0 && changed != GDI_ERROR) Invalidate(TRUE);
    return 0;
}
