#include "scanner/errorsink.h"
#include "platform/afx/afxwin.h"
#include "shared/loadstr.h"

int CfgErrorObject::ReportError(int code, int extra) {
    // The texts per code come with the protocols; until then every code shows
    // the general failure text.
    AfxMessageBox(LoadStr(27510), MB_OK, 0);
    return 1;
}
