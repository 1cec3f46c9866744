// Device-independent bitmaps as the wizard keeps them: global memory that
// starts with the info header (40 bytes) or the core header (12 bytes), then
// the colour table, then the bits (duplex/dibcheck.h has the layout). The
// loader checks that header, colour table and bits lie inside the block, so
// the readers below and the drawing stay within it.
#pragma once
#include <windows.h>
#include <cstddef>

class CPalette;

// Resource id of type "DIB" of the current resource module (a whole BMP
// file) without its 14-byte file header, in movable zero-filled global
// memory; null when the resource or memory is missing or the picture does
// not fit in it (DibFitsIn).
HGLOBAL DibLoadResource(UINT id);

// biWidth and biHeight of an info header, else bcWidth and bcHeight.
int DibWidth(const void* dib);
int DibHeight(const void* dib);
// biClrUsed when set, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
int DibColorCount(const void* dib);
// The colour table's size: 4 bytes an entry after an info header, 3 after a core header.
int DibPaletteBytes(const void* dib);
// After the header, the masks of a bit-field picture and the colour table.
const BYTE* DibBitsPointer(const void* dib);
// A logical palette of the colour table attached to palette; FALSE without colours.
BOOL DibCreatePalette(const void* dib, CPalette& palette);
// Draws source (in the picture's top-down coordinates) into dest: copied
// when both have one size, stretched otherwise. The palette, when given, is
// selected as a background palette and selected back afterwards.
BOOL DibPaint(HDC dc, const RECT& dest, const void* dib, const RECT& source, HPALETTE palette);
// Copies count bytes; nothing when a pointer is null or count is 0.
void CopyDibBytes(void* dest, const void* source, size_t count);
