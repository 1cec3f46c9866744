#include "duplex/dib.h"
#include "duplex/dibcheck.h"
#include "platform/afx/afxgdi.h"
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxwin.h"
#include <cstring>
#include <vector>

namespace {

const unsigned char* Bytes(const void* dib) { return static_cast<const unsigned char*>(dib); }

}  // namespace

HGLOBAL DibLoadResource(UINT id) {
    HINSTANCE module = AfxGetResourceHandle();
    HRSRC res = FindResourceA(module, MAKEINTRESOURCEA(id), "DIB");
    if (!res) return nullptr;
    DWORD size = SizeofResource(module, res);
    HGLOBAL data = LoadResource(module, res);
    const BYTE* file = data ? static_cast<const BYTE*>(LockResource(data)) : nullptr;
    const size_t header = dibfmt::kFileHeaderSize;
    if (!file || size <= header || !DibFitsIn(file + header, size - header)) return nullptr;
    CGlobalMemory dib(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size - header));
    if (!dib) return nullptr;
    CopyDibBytes(CGlobalLock(dib.Get()).Data(), file + header, size - header);
    return dib.Release();
}

int DibWidth(const void* dib) { return dibfmt::Width(Bytes(dib)); }

int DibHeight(const void* dib) { return dibfmt::Height(Bytes(dib)); }

int DibColorCount(const void* dib) { return (int)dibfmt::ColorCount(Bytes(dib)); }

int DibPaletteBytes(const void* dib) { return (int)dibfmt::TableSize(Bytes(dib)); }

const BYTE* DibBitsPointer(const void* dib) { return Bytes(dib) + dibfmt::BitsOffset(Bytes(dib)); }

BOOL DibCreatePalette(const void* dib, CPalette& palette) {
    int count = DibColorCount(dib);
    if (count <= 0) return FALSE;
    std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * count);
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = (WORD)count;
    const BYTE* table = Bytes(dib) + dibfmt::TableOffset(Bytes(dib));
    int step = dibfmt::HasInfoHeader(Bytes(dib)) ? 4 : 3;
    for (int i = 0; i < count; ++i) {
        // The table holds blue, green, red.
        lp->palPalEntry[i].peRed = table[i * step + 2];
        lp->palPalEntry[i].peGreen = table[i * step + 1];
        lp->palPalEntry[i].peBlue = table[i * step];
        lp->palPalEntry[i].peFlags = 0;
    }
    // Replaces a palette the object holds.
    return palette.CreatePalette(lp);
}

BOOL DibPaint(HDC dc, const RECT& dest, const void* dib, const RECT& source, HPALETTE palette) {
    CSelectPalette selected(dc, palette);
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
    return ok;
}

void CopyDibBytes(void* dest, const void* source, size_t count) {
    if (!dest || !source || count == 0) return;
    memcpy(dest, source, count);
}
