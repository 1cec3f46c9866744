#include "scanner/errorsink.h"
#include "platform/afx/afxwin.h"
#include "shared/loadstr.h"

namespace {

// The text of each code the protocols report; every other code (0 and 6
// among them) shows the general one.
const UINT kGeneralText = 27510;
const struct {
    int code;
    UINT textId;
} kTexts[] = {
    {1, 27515},  {2, 27516},  {3, 27517},  {4, 27526},  {5, 27515},  {7, 27519},  {8, 27520},  {9, 27521},
    {10, 27521}, {11, 27522}, {12, 27522}, {13, 27522}, {14, 27525}, {15, 27523}, {16, 27524},
};

UINT TextOf(int code) {
    for (const auto& t : kTexts)
        if (t.code == code) return t.textId;
    return kGeneralText;
}

}  // namespace

int CfgErrorObject::ReportError(int code, int extra) {
    AfxMessageBox(LoadStr(TextOf(code)), MB_OK, 0);
    return 1;
}
