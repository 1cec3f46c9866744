// What the layer's own source files share and the programs do not see.
#pragma once
#include "platform/afx/afxwin.h"

// Offers a queued message to the attached windows from its target up to the
// top-level window; TRUE when one of them took it.
BOOL AfxPreTranslateMessage(MSG* pMsg);

namespace afx_detail {
// The application object and the program's instance, kept by the layer.
void SetApp(CWinApp* app);
void SetInstance(HINSTANCE h);
}  // namespace afx_detail
