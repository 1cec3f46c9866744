// A drawing surface of the tests: a 32-bit top-down DIB section in a memory
// DC, filled with a colour no system colour has, whose pixels read back as
// COLORREFs; and the library's resource module set up for a test.
#pragma once
#include <windows.h>

#include <cstdio>
#include <string>

#include "shared/base/loadstr.h"
#include "tools/testkit/testkit.h"

namespace drawtest {

const COLORREF kBackdrop = RGB(255, 0, 255);

class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        Clear(kBackdrop);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    bool ok() const { return bits_ != nullptr; }
    void Clear(COLORREF colour) {
        GdiFlush();
        for (int i = 0; i < width_ * height_; ++i)
            bits_[i] = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    }
    // The pixel as a COLORREF; kBackdrop's complement outside the canvas.
    COLORREF At(int x, int y) const {
        GdiFlush();
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return RGB(0, 255, 0);
        DWORD p = bits_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
};

inline std::string Hex(COLORREF c) {
    char text[16];
    snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// Makes a module beside the test program the resource module for the test's
// lifetime.
class ResourceModule {
public:
    explicit ResourceModule(const char* name)
        : module_(LoadLibraryA((testkit::ProgramDir() + name).c_str())) {
        old_ = hResourceInstance;
        hResourceInstance = module_;
    }
    ~ResourceModule() {
        hResourceInstance = old_;
        if (module_) FreeLibrary(module_);
    }
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;
    HINSTANCE get() const { return module_; }

private:
    HINSTANCE module_;
    HINSTANCE old_;
};

}  // namespace drawtest
