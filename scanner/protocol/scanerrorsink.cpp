#include "scanner/protocol/scanerrorsink.h"
#include "platform/afx/afxwin.h"
#include "scanner/protocol/scanres.h"
#include "shared/base/loadstr.h"

namespace {

// The text of each code the protocols report; every other code (0 and 6
// among them) shows the general one.
const struct {
    int code;
    UINT textId;
} kTexts[] = {
    {1, IDS_ERR_MANAGER},    {2, IDS_ERR_NOT_AVAILABLE},  {3, IDS_ERR_BUSY},        {4, IDS_ERR_OPEN},
    {5, IDS_ERR_MANAGER},    {7, IDS_ERR_MEMORY},         {8, IDS_ERR_NO_IMAGE},    {9, IDS_ERR_RECEIVE},
    {10, IDS_ERR_RECEIVE},   {11, IDS_ERR_TRANSFER},      {12, IDS_ERR_TRANSFER},   {13, IDS_ERR_TRANSFER},
    {14, IDS_ERR_BIT_DEPTH}, {15, IDS_ERR_TRANSFER_MODE}, {16, IDS_ERR_PIXEL_TYPE},
};

UINT TextOf(int code) {
    for (const auto& t : kTexts)
        if (t.code == code) return t.textId;
    return IDS_ERR_GENERAL;
}

}  // namespace

int CfgErrorObject::ReportError(int code, int extra) {
    AfxMessageBox(LoadStr(TextOf(code)), MB_OK, 0);
    return 1;
}
