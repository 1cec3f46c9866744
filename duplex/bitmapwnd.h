// The wizard's picture window (class "VQB_CBitmapWnd"): shows a DIB resource
// of the program, stretched into a sunken frame, with a palette made from
// its colour table.
#pragma once
#include "platform/afx/afxgdi.h"
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxwin.h"
#include <memory>

// Sent by the window to itself after a picture was loaded: realises the
// picture's palette.
#define WM_DIBREALIZE (WM_USER + 2000)

class CBitmapWnd : public CWnd {
public:
    // Registers the window class when the module does not have it yet; a
    // failed registration throws the class library's resource exception.
    CBitmapWnd();
    // Frees picture and palette and unregisters the class while it is
    // registered (the system refuses while other windows of it exist).
    ~CBitmapWnd() override;

    // A visible child window of id IDC_DUP_PICTURE_WND over rect (parent's client
    // coordinates).
    BOOL Create(const RECT& rect, CWnd* parent);
    // Replaces the picture with DIB resource id; 1 when it was loaded.
    BOOL SetDib(UINT id);
    BOOL LoadDib(UINT id);
    void InitDibPalette();

    HGLOBAL GetPicture() const { return m_hPicture.Get(); }
    CPalette* GetPalette() const { return m_pPalette.get(); }
    int PictureWidth() const { return m_nWidth; }
    int PictureHeight() const { return m_nHeight; }

    static const char kClassName[];

protected:
    void OnPaint();
    LRESULT OnEraseBkgnd(WPARAM wParam, LPARAM lParam);
    LRESULT OnDibRealize(WPARAM wParam, LPARAM lParam);
    void FreePicture();
    void DeletePalette();

    CGlobalMemory m_hPicture;
    std::unique_ptr<CPalette> m_pPalette;
    int m_nWidth = 1;
    int m_nHeight = 1;

    DECLARE_MESSAGE_MAP()
};
