#include "duplex/dib.h"
#include "platform/afx/afxgdi.h"
#include "platform/afx/afxwin.h"
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const size_t kFileHeaderSize = 14;
const size_t kInfoHeaderSize = 40;
const size_t kCoreHeaderSize = 12;

unsigned ReadLe16(const BYTE* p) { return p[0] | (p[1] << 8); }
unsigned long ReadLe32(const BYTE* p) {
    return p[0] | (p[1] << 8) | ((unsigned long)p[2] << 16) | ((unsigned long)p[3] << 24);
}

const BYTE* Bytes(const void* dib) { return static_cast<const BYTE*>(dib); }
bool IsInfoHeader(const void* dib) { return ReadLe32(Bytes(dib)) == kInfoHeaderSize; }
unsigned BitCount(const void* dib) { return ReadLe16(Bytes(dib) + (IsInfoHeader(dib) ? 14 : 10)); }

// Header, colour table and, for uncompressed pictures, every row fit in
// size bytes.
bool FitsIn(const BYTE* dib, size_t size) {
    if (size < 4) return false;
    unsigned long header = ReadLe32(dib);
    if (header != kInfoHeaderSize && header != kCoreHeaderSize) return false;
    if (size < header) return false;
    if (header == kInfoHeaderSize && ReadLe32(dib + 32) > 256) return false;
    size_t start = header + (size_t)DibPaletteBytes(dib);
    if (start > size) return false;
    bool uncompressed = header == kCoreHeaderSize || ReadLe32(dib + 16) == BI_RGB;
    if (!uncompressed) return true;
    long long w = DibWidth(dib), h = DibHeight(dib);
    long long stride = ((std::llabs(w) * BitCount(dib) + 31) / 32) * 4;
    return stride * std::llabs(h) <= (long long)(size - start);
}

} // namespace

HGLOBAL DibLoadResource(UINT id) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), "DIB");
    if (!res) return nullptr;
    DWORD size = SizeofResource(module, res);
    HGLOBAL data = LoadResource(module, res);
    const BYTE* file = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    if (!file || size <= kFileHeaderSize || !FitsIn(file + kFileHeaderSize, size - kFileHeaderSize))
        return nullptr;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size - kFileHeaderSize);
    if (!dib) return nullptr;
    CopyDibBytes(GlobalLock(dib), file + kFileHeaderSize, size - kFileHeaderSize);
    GlobalUnlock(dib);
    return dib;
}

int DibWidth(const void* dib) {
    return IsInfoHeader(dib) ? (int)(LONG)ReadLe32(Bytes(dib) + 4) : (int)ReadLe16(Bytes(dib) + 4);
}

int DibHeight(const void* dib) {
    return IsInfoHeader(dib) ? (int)(LONG)ReadLe32(Bytes(dib) + 8) : (int)ReadLe16(Bytes(dib) + 6);
}

int DibColorCount(const void* dib) {
    if (IsInfoHeader(dib)) {
        unsigned long used = ReadLe32(Bytes(dib) + 32);
        if (used != 0) return (int)used;
    }
    switch (BitCount(dib)) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

int DibPaletteBytes(const void* dib) { return DibColorCount(dib) * (IsInfoHeader(dib) ? 4 : 3); }

const BYTE* DibBitsPointer(const void* dib) {
    return Bytes(dib) + ReadLe32(Bytes(dib)) + DibPaletteBytes(dib);
}

BOOL DibCreatePalette(const void* dib, CPalette& palette) {
    int count = DibColorCount(dib);
    if (count <= 0) return FALSE;
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    const BYTE* table = Bytes(dib) + ReadLe32(Bytes(dib));
    int step = IsInfoHeader(dib) ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        // The table holds blue, green, red.
        lp->palPalEntry[i].peRed = table[i * step + 2];
        lp->palPalEntry[i].peGreen = table[i * step + 1];
        lp->palPalEntry[i].peBlue = table[i * step];
        lp->palPalEntry[i].peFlags = 0;
    }
    palette.DeleteObject();
    return palette.CreatePalette(lp);
}

BOOL DibPaint(HDC dc, const RECT& dest, const void* dib, const RECT& source, HPALETTE palette) {
    HPALETTE old = palette ? SelectPalette(dc, palette, TRUE) : nullptr;
    SetStretchBltMode(dc, COLORONCOLOR);
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(dib);
    int destW = dest.right - dest.left, destH = dest.bottom - dest.top;
    int srcW = source.right - source.left, srcH = source.bottom - source.top;
    // The rows are stored bottom-up: the source's top in the picture is this
    // far from the picture's last row.
    int srcY = DibHeight(dib) - source.bottom;
    BOOL ok;
    if (destW == srcW && destH == srcH) {
        ok = SetDIBitsToDevice(dc, dest.left, dest.top, destW, destH, source.left, srcY, 0, DibHeight(dib),
                               DibBitsPointer(dib), info, DIB_RGB_COLORS) != 0;
    } else {
        int lines = StretchDIBits(dc, dest.left, dest.top, destW, destH, source.left, srcY, srcW, srcH,
                                  DibBitsPointer(dib), info, DIB_RGB_COLORS, SRCCOPY);
        ok = lines != 0 && lines != (int)GDI_ERROR;
    }
    if (old) SelectPalette(dc, old, TRUE);
    return ok;
}

void CopyDibBytes(void* dest, const void* source, size_t count) {
    if (!dest || !source || count == 0) return;
    memcpy(dest, source, count);
}
