// The ink database ("quelmark.ink", PANTONE spot inks by number 0-1049) and
// the PANTONE Hexachrome palette ("pantone.hex", 2,023 colours). Each book is
// loaded once per process, reference counted, and kept in one movable block
// of the layout its file format gives; the parsers work on bytes in memory
// and are platform-free, the files come through the system layer
// (clrplatform.h).
#pragma once

#include "colour/clrcolor.h"
#include "base/memhandle.h"

#include <stddef.h>

enum {
    CLR_INK_LIMIT = 1050,         // ink numbers 0-1049, at most 1,050 inks
    CLR_INK_BLOCK_SIZE = 71400,   // the ink block before it is shrunk
    CLR_HEX_COUNT = 2023,         // colours of "pantone.hex"
    CLR_HEX_NUMBERS = 2024,       // colour numbers 0-2023
    CLR_HEX_BLOCK_SIZE = 113292,  // the Hexachrome block before it is shrunk
    CLR_HEX_MAGIC = 0xDDCC,       // first word of "pantone.hex"
    CLR_DEVICE_COMPOSITE_RGB = 1005,
    CLR_DEVICE_SCREEN = 1006,
    CLR_DEVICE_SEPARATIONS = 1007,
    CLR_DEVICE_COMPOSITE = 1008,
    CLR_DEVICE_STANDARD_RGB = 1009,
};

// --- ink database ---
// Builds an ink block from the text of an ink file; the number of inks, or
// -1 when memory ran out (*block stays null). Lines: "[P|S] ink numbers
// [\"name\"]", comments after ";"; see clrinks.cpp.
int CLRBuildInkBlock(const char* text, size_t size, MemHandle** block);
// Loads the database (or counts up); CLRReleaseInks counts down and frees
// at the last release. CLRLockInks loads when needed and gives the block.
int CLRLoadInks();
void CLRReleaseInks();
const void* CLRLockInks();
// Inks loaded.
int CLRInkCount();
// 1 for 0 and for an ink the database holds; 0 for negative numbers,
// numbers from 1050 and absent inks.
int CLRInkExists(int number);
// 1 for targets 2, 3, 17, 1007, 1008, and for all while spot colours show as
// process colours.
int CLRWantsProcessColor(int target);
// The ink's process colour when CLRWantsProcessColor(target), else its
// screen colour; black RGB255 for an absent ink. Returns colorOut.
CLRColor* CLRGetInkColor(int target, int number, CLRColor* colorOut);
// "PANTONE 123 CV" and the like into buffer; the length written.
int CLRGetInkName(int number, char* buffer, int size);
// The PANTONE record (kind 3, tint 100) of the ink at a load position; 0 when
// there is none.
int CLRGetSpotInkColor(int position, CLRColor* colorOut);
// Ink-database number of an old ink number; 0 when it names no ink.
int CLRMapOldInkNumber(int oldNumber, int* numberOut);
// The PANTONE record (kind 3, tint 100) of the present ink whose screen
// colour is nearest to rgb (sum of channel differences). Returns dst.
CLRColor* CLRFindNearestSpotInk(CLRColor* dst, const CLRColor* rgb);

// --- Hexachrome palette ---
// Builds a Hexachrome block from the bytes of "pantone.hex"; the number of
// colours, 0 for a foreign file (wrong magic or count, short), -1 when
// memory ran out, -2 when the block could not be shrunk to its used size.
int CLRBuildHexBlock(const uint8_t* data, size_t size, MemHandle** block);
int CLRLoadHexPalette();
void CLRReleaseHexPalette();
int CLRHexCount();
// RGB255 of a colour at a tint (black for an unknown number); the
// Hexachrome inks (model 15); the record (model 14, kind 12, tint 100) at a
// position (0 when there is none); the name.
CLRColor* CLRHexToRGB(int number, int tint, CLRColor* colorOut);
CLRColor* CLRHexToHexachrome(int number, int tint, CLRColor* colorOut);
int CLRGetHexColor(int position, CLRColor* colorOut);
int CLRGetHexName(int number, char* buffer, int size);

// Frees both books whatever their counts (tests, and the last context).
void CLRFreeBooks();
