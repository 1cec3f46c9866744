// Palettes: the palette slot, the ".cpl" files (read in their three
// versions, written in the named one), the "pal" and "ipl" text palettes,
// the user inks ("userinks.cpl") and adding colours. The parsers and writers
// work on bytes in memory and are platform-free; files come and go through
// the system layer (clrplatform.h).
#pragma once

#include "colour/clrcolor.h"
#include "colour/clrplatform.h"
#include "base/memhandle.h"

#include <stddef.h>
#include <stdint.h>
#include <vector>

enum {
    CLR_PALETTE_LIMIT = 3006,  // colours a palette holds
    CLR_PALETTE_NAME = 80,     // palette name: 79 characters and NUL
    CLR_ENTRY_NAME = 32,       // colour name: 31 characters and NUL
    CLR_CPL_NAMED = 0xDCDC,
    CLR_CPL_SHORT = 0xDCCC,
    CLR_CPL_OLD = 0xCCCC,
    CLR_USER_PALETTE_ROOM = 100,  // colours a new user palette has room for
    CLR_MSG_PALETTE_CHANGED = 21123,
    CLR_PALETTE_CHANGED_USER = 1026,
};

struct CLRPaletteEntry {
    CLRColor color;
    char name[CLR_ENTRY_NAME];
};
static_assert(sizeof(CLRPaletteEntry) == 44, "palette entries are 44 bytes in memory and in old files");

struct CLRPaletteSlot {
    int32_t kind;  // CLRPaletteKind; 0 empty
    MemHandle* entries;
    int32_t count;
    char path[CLR_MAX_PATH];
    char name[CLR_PALETTE_NAME];
    int32_t textResult;  // result of the last text-palette read
    int32_t changed;     // a colour was added since the last load
    int32_t needsSaving;
};

// Entries the slot's block has room for.
int CLRSlotRoom(const CLRPaletteSlot* slot);
// Frees the slot's entries and makes it empty (kind and path kept).
void CLRClearSlot(CLRPaletteSlot* slot);
// Empties the slot with room for room entries; 0 when memory ran out.
int CLREmptySlot(CLRPaletteSlot* slot, int room);
// Enlarges the entry block by extra entries; 0 when that fails (the slot is
// unchanged).
int CLRGrowSlot(CLRPaletteSlot* slot, int extra);

// Reads a ".cpl" image into the slot (its kind says which fix-ups apply); with
// headerOnly the name and count only. 1, or 0 when memory ran out. An unknown
// version gives an empty palette; the count is capped at 3,006, a short file
// keeps the colours read whole, names always end in a NUL.
int CLRParsePaletteFile(const uint8_t* data, size_t size, CLRPaletteSlot* slot, int headerOnly);
// The named version: header, then one entry per colour.
void CLRWritePaletteHeader(std::vector<uint8_t>* file, int count, const char* name);
void CLRWritePaletteEntry(std::vector<uint8_t>* file, const CLRColor* color, const char* name);
// The whole named file of a slot (palette name given).
std::vector<uint8_t> CLRPaletteFileImage(const CLRPaletteSlot* slot, const char* name);
// Text palettes into an emptied user palette (kind 5), marked as needing
// saving; 1, or 0 when memory ran out.
int CLRParsePalText(const char* text, size_t size, CLRPaletteSlot* slot);
int CLRParseIplText(const char* text, size_t size, CLRPaletteSlot* slot);

// Reads the slot's file (slot->path) through the system layer: 1, or 0 with
// the warning box and an empty slot marked as needing saving (user inks: not
// marked, so a file that exists is never overwritten by an empty palette).
int CLRReadPaletteFile(CLRPaletteSlot* slot, int headerOnly);
// Writes the slot as a named ".cpl" file under the name; 1 or 0.
int CLRWritePaletteFile(const CLRPaletteSlot* slot, const char* name);

// --- the palettes of a colour context ---
struct CLRPaletteSet {
    CLRPaletteSlot slots[3];  // 0 user palette, 1 fixed palette, 2 image palette
    char iniPath[CLR_MAX_PATH];
    // Told when a colour was added (the context's window gets message 21123,
    // wParam 1026); may be null.
    void (*notify)(void* data, unsigned message, unsigned wParam, long lParam);
    void* notifyData;
};
// Slot 1 empty, slot 2 empty of kind 4 (slot 0 untouched).
void CLRInitPaletteSlots(CLRPaletteSet* set);
// Empties the user palette with room for 100 colours, marks it as needing
// saving and, unless keepPath, names it as the custom directory's user palette.
int CLRNewUserPalette(CLRPaletteSet* set, CLRPaletteSlot* slot, int keepPath);
// Loads a palette of the kind (path null: the kind's own file); 1 or 0.
int CLRLoadPalette(CLRPaletteSet* set, int kind, const char* path);
// What a load came to: read; not read (no file name, no extension, a file
// that cannot be read: the reader warned and the palette is empty); or
// memory ran out (the fatal box was shown).
enum CLRLoadResult { CLR_LOAD_NOT_READ = 0, CLR_LOAD_READ = 1, CLR_LOAD_NO_MEMORY = 2 };
// CLRLoadPalette telling a file that was not read from memory that ran out.
CLRLoadResult CLRLoadPaletteResult(CLRPaletteSet* set, int kind, const char* path);
// The user palette from the "UserPalette" key of the set's INI file.
int CLRLoadUserPalette(CLRPaletteSet* set);
// Writes the user palette to its path (named version) and its path under
// the "UserPalette" key; clears the changed and needs-saving flags. 1 or 0
// (the warning box).
int CLRSaveUserPalette(CLRPaletteSet* set);
// The slot that holds a kind (loading it when needed), its entries, count.
CLRPaletteSlot* CLRPaletteSlotOf(CLRPaletteSet* set, int kind);
CLRPaletteEntry* CLRLockPalette(CLRPaletteSet* set, int kind);
void CLRUnlockPalette(CLRPaletteSet* set, int kind);
int CLRGetPaletteCount(CLRPaletteSet* set, int kind);
int CLRGrowPalette(CLRPaletteSet* set, int kind, int extra);
// Adds a colour to the user palette, or to the user inks when its kind is
// 16; the new index or -1.
int CLRAddPaletteColor(CLRPaletteSet* set, const CLRColor* color, const char* name);
// Frees the set's slots (the shared user inks stay with their owner).
void CLRFreePaletteSet(CLRPaletteSet* set);

// --- user inks ---
// Creates "userinks.cpl" with the five default inks; 1, or 0 with the box.
int CLRCreateUserInks();
// Rewrites the slot's file; clears its changed and needs-saving flags.
int CLRSaveUserInks(CLRPaletteSlot* slot);
// The shared user inks (loaded, and saved first when unsaved); 0 when none.
int CLRGetUserInks(CLRPaletteSlot** slotOut);
// Takes the slot's entries as the shared user inks.
void CLRSetUserInks(const CLRPaletteSlot* slot);
// Counts the shared user inks up (loading them first); 0 and not counted
// when memory ran out. A file that cannot be read still counts.
int CLRLoadUserInks();
// Counts the shared user inks down; frees them at the last release.
void CLRReleaseUserInks();
// The entry a reference (model 22) names, with the reference's tint; 1, or
// 0 and nothing written.
int CLRResolveUserInkRef(const CLRColor* ref, CLRColor* colorOut);
// Applies a user ink's tint (model 21: byte 11; kind 16: the tint byte); 1,
// or 0 when nothing was written.
int CLRTintUserInk(const CLRColor* src, CLRColor* dst);
// The path of "userinks.cpl" in the custom directory's "palettes" folder.
int CLRUserInksPath(char* out, int size);
