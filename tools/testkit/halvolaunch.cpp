// Starts a program with an exact command line, for the demo and screenshots.
//   halvolaunch [--token | --cmdline TEXT] [--env NAME=VALUE]... [--wait-window MS]
//               [--shot FILE.bmp] [--close] EXE
// --token gives the scanner program its launch token as the command line.
// Without --close it waits until the program ends. The exit code is the
// program's, or 2 when it could not be started or showed no window in time.
// The screenshot is taken once the window's thread has handled what was
// posted to it and has drawn the window (testkit::PaintNow).
#include "tools/testkit/testkit.h"
#include "scanner/launchtoken.h"
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace testkit;

// A bottom-up 24-bit BMP of the screen area r.
static bool SaveBitmap(const char* path, const RECT& r) {
    int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<unsigned> pixels = CaptureScreen(r);
    if (pixels.empty()) return false;
    int stride = ((w * 3) + 3) & ~3;
    std::vector<unsigned char> rows((size_t)stride * h);
    for (int y = 0; y < h; ++y) {
        unsigned char* out = &rows[(size_t)(h - 1 - y) * stride];
        for (int x = 0; x < w; ++x) {
            unsigned px = pixels[(size_t)y * w + x];
            out[3 * x] = px & 0xFF;
            out[3 * x + 1] = (px >> 8) & 0xFF;
            out[3 * x + 2] = (px >> 16) & 0xFF;
        }
    }
    BITMAPINFOHEADER bih = {};
    bih.biSize = sizeof bih;
    bih.biWidth = w;
    bih.biHeight = h;
    bih.biPlanes = 1;
    bih.biBitCount = 24;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof bih;
    fh.bfSize = fh.bfOffBits + (DWORD)rows.size();
    FILE* f = fopen(path, "wb");
    if (!f) return false;
    bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&bih, sizeof bih, 1, f) == 1 &&
              fwrite(rows.data(), 1, rows.size(), f) == rows.size();
    return fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
    std::string cmdLine, exe, shot;
    bool haveCmd = false, close = false;
    DWORD waitWindow = 0;
    std::vector<std::pair<std::string, std::string>> env;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--token") {
            cmdLine = SORVANE_LAUNCH_TOKEN;
            haveCmd = true;
        } else if (a == "--cmdline" && i + 1 < argc) {
            cmdLine = argv[++i];
            haveCmd = true;
        } else if (a == "--env" && i + 1 < argc) {
            std::string kv = argv[++i];
            size_t eq = kv.find('=');
            if (eq != std::string::npos) env.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
        } else if (a == "--wait-window" && i + 1 < argc)
            waitWindow = strtoul(argv[++i], nullptr, 10);
        else if (a == "--shot" && i + 1 < argc)
            shot = argv[++i];
        else if (a == "--close")
            close = true;
        else
            exe = a;
    }
    if (exe.empty()) {
        fprintf(stderr,
                "usage: halvolaunch [--token | --cmdline TEXT] [--env N=V] [--wait-window MS] "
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
        // A GUI program's start-up first; a console one fails this at once.
        child.WaitIdle(waitWindow);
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
        if (!PaintNow(wnd)) fprintf(stderr, "halvolaunch: the window did not paint; shooting it as it is\n");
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
