// A source manager "twain_32.dll" that exports no DSM_Entry.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
extern "C" __declspec(dllexport) int NotTheEntry() { return 0; }
