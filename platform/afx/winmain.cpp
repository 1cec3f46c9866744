// The programs' entry: the application object, built before WinMain,
// runs the program.
#include "platform/afx/afxwin.h"

int WINAPI WinMain(HINSTANCE hInst, HINSTANCE hPrev, LPSTR cmdLine, int show) {
    return AfxWinMain(hInst, hPrev, cmdLine, show);
}
