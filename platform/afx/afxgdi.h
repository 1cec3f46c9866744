// GDI objects that a program owns through the class library: the object
// deletes its handle when it goes, and a create on an object that already
// holds one replaces it (the old handle is deleted once the new one exists).
// The guards select an object into a device context and select the old one
// back when they go, so that an owned object is never deleted while selected.
// Device contexts have owners too: a memory one (CDC) is deleted when it goes,
// a window's (CClientDC, CWindowDC) is released.
#pragma once
#include <windows.h>

class CGdiObject {
public:
    CGdiObject() = default;
    ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // A temporary object of the class library that wraps a handle it does not
    // own (never deleted through it); one per handle, kept until the process
    // ends. Null for a null handle.
    static CGdiObject* FromHandle(HGDIOBJ h);

    // Takes a handle; FALSE without one or while another is held.
    BOOL Attach(HGDIOBJ h) {
        if (!h || m_hObject) return FALSE;
        m_hObject = h;
        return TRUE;
    }
    HGDIOBJ Detach() {
        HGDIOBJ h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    BOOL DeleteObject() {
        if (!m_hObject) return FALSE;
        return ::DeleteObject(Detach());
    }

protected:
    // Holds a newly created handle in place of the old one, which is
    // deleted; FALSE, keeping the old one, when the creation failed.
    BOOL Replace(HGDIOBJ created) {
        if (!created) return FALSE;
        HGDIOBJ old = m_hObject;
        m_hObject = created;
        if (old) ::DeleteObject(old);
        return TRUE;
    }
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }
    BOOL CreatePen(int style, int width, COLORREF colour) {
        return Replace(::CreatePen(style, width, colour));
    }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF colour) { CreateSolidBrush(colour); }
    BOOL CreateSolidBrush(COLORREF colour) { return Replace(::CreateSolidBrush(colour)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName) {
        return Replace(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                     strikeOut, charSet, outPrecision, clipPrecision, quality, pitchAndFamily,
                                     faceName));
    }
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return lf && Replace(::CreateFontIndirectA(lf)); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* lp) { return lp && Replace(::CreatePalette(lp)); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

class CBitmap : public CGdiObject {
public:
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
        return Replace(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
    }
    BOOL CreateCompatibleBitmap(HDC dc, int width, int height) {
        return Replace(::CreateCompatibleBitmap(dc, width, height));
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
};

// A memory device context that the program owns: deleted when it goes, and a
// create on one that holds a context replaces it the way the objects do.
// Declare what is selected into it before it, and the guards after it.
class CDC {
public:
    CDC() = default;
    ~CDC() { DeleteDC(); }
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

    // FALSE, keeping the context held, when none could be made.
    BOOL CreateCompatibleDC(HDC dc) {
        HDC created = ::CreateCompatibleDC(dc);
        if (!created) return FALSE;
        DeleteDC();
        m_hDC = created;
        return TRUE;
    }
    BOOL DeleteDC() {
        if (!m_hDC) return FALSE;
        HDC dc = m_hDC;
        m_hDC = nullptr;
        return ::DeleteDC(dc);
    }
};

// A window's device context for the owner's lifetime, released when it goes:
// CClientDC the client area's (GetDC), CWindowDC the whole window's with its
// frame (GetWindowDC). A null window gives the screen's; a context that could
// not be had is null and released by nothing.
class CWindowDCOwner {
public:
    ~CWindowDCOwner() {
        if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
    }
    CWindowDCOwner(const CWindowDCOwner&) = delete;
    CWindowDCOwner& operator=(const CWindowDCOwner&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

protected:
    CWindowDCOwner(HWND wnd, HDC dc) : m_hWnd(wnd), m_hDC(dc) {}

private:
    HWND m_hWnd;
    HDC m_hDC;
};

class CClientDC : public CWindowDCOwner {
public:
    explicit CClientDC(HWND wnd) : CWindowDCOwner(wnd, ::GetDC(wnd)) {}
};

class CWindowDC : public CWindowDCOwner {
public:
    explicit CWindowDC(HWND wnd) : CWindowDCOwner(wnd, ::GetWindowDC(wnd)) {}
};

// Selects a pen, brush, font or bitmap into dc for the guard's lifetime.
// Select puts another object in while the guard lives; the object that was
// selected before the guard is the one restored at its end.
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ object) : m_dc(dc) { Select(object); }
    ~CSelectObject() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

    // FALSE when the object could not be selected (the one before stays).
    BOOL Select(HGDIOBJ object) {
        HGDIOBJ previous = object ? ::SelectObject(m_dc, object) : nullptr;
        if (!previous || previous == HGDI_ERROR) return FALSE;
        if (!m_old) m_old = previous;
        return TRUE;
    }

private:
    HDC m_dc;
    HGDIOBJ m_old = nullptr;
};

// Selects a palette into dc (as a background palette unless told otherwise)
// for the guard's lifetime and selects the old one back, the same way.
class CSelectPalette {
public:
    CSelectPalette(HDC dc, HPALETTE palette, BOOL background = TRUE)
        : m_dc(dc),
          m_background(background),
          m_old(palette ? ::SelectPalette(dc, palette, background) : nullptr) {}
    ~CSelectPalette() {
        if (m_old) ::SelectPalette(m_dc, m_old, m_background);
    }
    CSelectPalette(const CSelectPalette&) = delete;
    CSelectPalette& operator=(const CSelectPalette&) = delete;

    BOOL Selected() const { return m_old != nullptr; }

private:
    HDC m_dc;
    BOOL m_background;
    HPALETTE m_old;
};
