// Row transforms: rectangles of pixels (rows of a width and a count, each
// row at its own stride) between RGB (blue, green, red), CMYK, L*a*b*
// (LAB255), 48-bit RGB and six-channel Hexachrome, through the
// colour-profile engine, a lookup table or a formula, as a mode table
// chooses per transform type (a null table: the engine whenever it runs).
// Platform-free; the engine is reached through the transform host.
#pragma once

#include <stdint.h>

struct CLRModeTable;

// Source and destination kinds of the cores.
enum { CLR_ROW_RGB = 0, CLR_ROW_LAB = 1, CLR_ROW_RGB48 = 2 };
enum { CLR_PRINTER_RGB = 0, CLR_PRINTER_CMYK = 1, CLR_PRINTER_HEXACHROME = 2 };
// The table argument of CLRTransformFromPrinter that stands for the
// documents table while GrayConvertsToCMYK_K is on.
#define CLR_DOCUMENTS_TABLE (reinterpret_cast<const CLRModeTable*>(1))

// The plain forms take DWORD-aligned rows (RGB and L*a*b* rows of 3 x width
// rounded up to a multiple of 4, CMYK rows of 4 x width). Each returns
// non-zero when the rows were written.
int CLRTransformRGBToCMYK(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformRGBToCMYKEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                            int srcStride, int width, int rows);
int CLRTransformLABToCMYK(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformLABToCMYKEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                            int srcStride, int width, int rows);
int CLRTransformCMYKToRGB(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformCMYKToRGBEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                            int srcStride, int width, int rows);
int CLRTransformCMYKToLAB(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformCMYKToLABEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                            int srcStride, int width, int rows);
int CLRTransformLABToRGB(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformLABToRGBEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                           int srcStride, int width, int rows);
int CLRTransformRGBToLAB(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width, int rows);
int CLRTransformRGBToLABEx(const CLRModeTable* table, uint8_t* dst, int dstStride, const uint8_t* src,
                           int srcStride, int width, int rows);
// Hexachrome bytes: yellow, fifth ink, magenta, cyan, sixth ink, black. The
// table is ignored. Without the Hexachrome transform (or a running engine)
// the rows are filled by formula and the result is 0.
int CLRTransformRGBToHexachrome(const CLRModeTable* table, uint8_t* dst, const uint8_t* src, int width,
                                int rows);

// RGB rows through an RGB-to-RGB type (the monitor and proofing types 1,
// 4, 5, 11, 12, 17-20): mode 0 copies, 1 the engine, 2 the 3-D table; no
// engine copies.
int CLRTransformRGBToRGB(const CLRModeTable* table, int type, uint8_t* dst, int dstStride, const uint8_t* src,
                         int srcStride, int width, int rows);

// The cores.
int CLRTransformToPrinter(const CLRModeTable* table, int printerKind, int sourceKind, uint8_t* dst,
                          int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                          int separations);
int CLRTransformFromPrinter(const CLRModeTable* table, int destKind, int sourceKind, uint8_t* dst,
                            int dstStride, const uint8_t* src, int srcStride, int width, int rows,
                            int separations);
// Kind 0 does nothing; 1 converts L*a*b* to RGB (from) or RGB to L*a*b*
// (to); 3 (from only) passes RGB rows through the standard profile.
int CLRTransformFromLAB(const CLRModeTable* table, int kind, uint8_t* dst, int dstStride, const uint8_t* src,
                        int srcStride, int width, int rows);
int CLRTransformToLAB(const CLRModeTable* table, int kind, uint8_t* dst, int dstStride, const uint8_t* src,
                      int srcStride, int width, int rows);

// Copies rows of rowBytes (one block when the strides are equal).
void CLRCopyRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows);
// The documents table that CLR_DOCUMENTS_TABLE stands for (the colour
// contexts set it with the global tables).
void CLRSetDocumentsModeTable(const CLRModeTable* table);
// The stride of a plain-form row of width pixels of bytesPerPixel.
inline int CLRAlignedStride(int width, int bytesPerPixel) { return (width * bytesPerPixel + 3) & ~3; }
