// Starts a program with an exact command line, for the demo and screenshots.
//   halvolaunch [--token | --cmdline TEXT] [--env NAME=VALUE]... [--wait-window MS]
//               [--shot FILE.bmp] [--close] EXE
// Without --close it waits until the program ends. The exit code is the
// program's, or 2 when it could not be started or showed no window in time.
#include "tools/testkit/testkit.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace testkit;

static bool SaveBitmap(const char* path, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    int stride = ((w * 3) + 3) & ~3;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bi.bmiHeader;
    fh.bfSize = fh.bfOffBits + stride * h;
    bool ok = false;
    if (FILE* f = fopen(path, "wb")) {
        ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bi.bmiHeader, sizeof bi.bmiHeader, 1, f) == 1 &&
             fwrite(bits, stride, h, f) == (size_t)h;
        ok = fclose(f) == 0 && ok;
    }
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return ok;
}

int main(int argc, char** argv) {
    std::string cmdLine, exe, shot;
    bool haveCmd = false, close = false;
    DWORD waitWindow = 0;
    std::vector<std::pair<std::string, std::string>> env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--token") { cmdLine = LaunchToken(); haveCmd = true; }
        else if (a == "--cmdline" && i + 1 < argc) { cmdLine = argv[++i]; haveCmd = true; }
        else if (a == "--env" && i + 1 < argc) {
            std::string kv = argv[++i];
            size_t eq = kv.find('=');
            if (eq != std::string::npos) env.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        }
        else if (a == "--wait-window" && i + 1 < argc) waitWindow = strtoul(argv[++i], nullptr, 10);
        else if (a == "--shot" && i + 1 < argc) shot = argv[++i];
        else if (a == "--close") close = true;
        else exe = a;
    }
    if (exe.empty()) {
        fprintf(stderr, "usage: halvolaunch [--token | --cmdline TEXT] [--env N=V] [--wait-window MS] "
                        "[--shot FILE.bmp] [--close] EXE\n");
        return 2;
    }
    if (!haveCmd) cmdLine = "\"" + exe + "\"";

    ChildProcess child;
    DWORD start = GetTickCount();
    if (!child.Start(exe, cmdLine, env)) {
        fprintf(stderr, "halvolaunch: cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
        return 2;
    }
    HWND wnd = nullptr;
    if (waitWindow) {
        wnd = WaitForTopWindow(child.pid(), nullptr, nullptr, waitWindow);
        if (!wnd) {
            fprintf(stderr, "halvolaunch: no window within %lu ms\n", waitWindow);
            child.Kill();
            return 2;
        }
        printf("window \"%s\" after %lu ms\n", WindowText(wnd).c_str(), GetTickCount() - start);
        fflush(stdout);
    }
    if (!shot.empty() && wnd) {
        Sleep(700);  // let it paint
        RECT r;
        GetWindowRect(wnd, &r);
        if (!SaveBitmap(shot.c_str(), r)) fprintf(stderr, "halvolaunch: screenshot failed\n");
    }
    if (close && wnd) PostMessageA(wnd, WM_CLOSE, 0, 0);
    DWORD code = 2;
    if (!child.Wait(close ? 15000 : INFINITE, &code)) {
        fprintf(stderr, "halvolaunch: the program did not end\n");
        child.Kill();
        return 2;
    }
    printf("exit code %lu\n", code);
    return (int)code;
}
