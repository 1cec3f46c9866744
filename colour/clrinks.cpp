#include "colour/clrinks.h"
#include "colour/clrconvert.h"
#include "colour/clrplatform.h"
#include "colour/resource.h"
#include "base/bytes.h"

#include <stdio.h>
#include <string.h>
#include <string>

// Ink block: 1,050 offsets by load position, 1,050 offsets by ink number (0:
// no such ink), then the records: ink number (16 bits), screen colour,
// process colour, name field (0; or 255, a 16-bit number, 0; or a
// NUL-terminated name). Offsets count from the block's start.
// Hexachrome block: 2,023 offsets by position, 2,024 by colour number, then
// the entries: number (16 bits), 15, 5 (16 bits each), six ink amounts, L*,
// a*, b*, the NUL-terminated name.

namespace {

constexpr int kInkTables = 2 * CLR_INK_LIMIT * 4;
constexpr int kInkFixed = 2 + 12 + 12;
constexpr int kHexTables = (CLR_HEX_COUNT + CLR_HEX_NUMBERS) * 4;
constexpr int kHexFixed = 6 + 9;
constexpr int kHexFileRecord = 40;

using halvo::ByteCursor;
using halvo::ByteView;
using halvo::PutLe16;
using halvo::PutLe32;

int LoadInkBook();
int LoadHexBook();

// A book of colours read from its file: loaded on first use, whether or not
// a reference is taken; the last reference released frees it.
struct Book {
    constexpr explicit Book(int (*loader)()) : load(loader) {}
    int (*const load)();  // fills block and count; 0 when the book cannot be had
    MemHandle* block = nullptr;
    int count = 0;  // entries loaded
    int refs = 0;

    bool Ready() { return block || load(); }
    int Take() {
        if (!Ready()) return 0;
        ++refs;
        return 1;
    }
    void Release() {
        if (refs > 0) --refs;
        if (refs == 0) Free();
    }
    void Free() {
        MemHandleFree(block);
        block = nullptr;
        count = refs = 0;
    }
};
Book g_inks(LoadInkBook), g_hex(LoadHexBook);

void Fatal(int code, const char* module, int line) {
    const CLRSystem* s = CLRGetSystem();
    if (s->fatal) s->fatal(code, module, line);
}

// --- ink file lines ---

// Numbers saturate here, far above every range the forms allow.
constexpr uint32_t kNumberCap = 1000000;

struct InkLine {
    char form = 0;  // 0 plain, 'P', 'S'
    uint32_t numbers[8] = {};
    int count = 0;
    bool hasName = false;
    std::string name;
};

InkLine ParseInkLine(const char* p, const char* end) {
    InkLine line;
    while (p < end && (*p < '0' || *p > '9') && *p != '"') {
        if (!line.form && (*p == 'P' || *p == 'S')) line.form = *p;
        ++p;
    }
    while (p < end && *p != '"') {
        if (*p >= '0' && *p <= '9') {
            uint32_t v = 0;
            while (p < end && *p >= '0' && *p <= '9') {
                v = v * 10 + static_cast<uint32_t>(*p - '0');
                if (v > kNumberCap) v = kNumberCap;
                ++p;
            }
            if (line.count < 8) line.numbers[line.count++] = v;
        } else {
            ++p;
        }
    }
    if (p < end && *p == '"') {
        const char* q = ++p;
        while (q < end && *q != '"') ++q;
        line.hasName = true;
        line.name.assign(p, q);
        // A NUL inside the quotes ends the name as stored.
        line.name = line.name.c_str();
    }
    return line;
}

void SetRgb(CLRColor* c, uint32_t r, uint32_t g, uint32_t b) {
    memset(c, 0, sizeof *c);
    CLRSetConvertedHeader(c, CLR_MODEL_RGB255);
    c->value.bytes[0] = static_cast<uint8_t>(b > 255 ? 255 : b);
    c->value.bytes[1] = static_cast<uint8_t>(g > 255 ? 255 : g);
    c->value.bytes[2] = static_cast<uint8_t>(r > 255 ? 255 : r);
}

void SetCmyk(CLRColor* c, const uint32_t* v) {
    memset(c, 0, sizeof *c);
    CLRSetConvertedHeader(c, CLR_MODEL_CMYK);
    for (int i = 0; i < 4; ++i) c->value.bytes[i] = static_cast<uint8_t>(v[i] > 100 ? 100 : v[i]);
}

// The block of a book as far as it was last sized; empty for none.
ByteView BlockView(MemHandle* h) { return h ? ByteView(MemHandleLock(h), h->size) : ByteView(); }

// The record of an ink number, from its start to the end of the block;
// empty for no such ink (0). Its fixed part and at least the first byte of
// its name field lie inside.
ByteView InkRecord(const ByteView& block, int number) {
    uint32_t off = 0;
    ByteView record;
    if (number < 0 || number >= CLR_INK_LIMIT || !block.Le32(CLR_INK_LIMIT * 4 + number * 4, &off) || !off ||
        !block.Has(off, kInkFixed + 1))
        return ByteView();
    block.From(off, &record);
    return record;
}

ByteView InkBlock() {
    // Locking may load the book: its size is known only after.
    const void* data = CLRLockInks();
    return data ? ByteView(data, g_inks.block->size) : ByteView();
}

const char kBuiltInInk[] = "1 249 245 131 100";

int LoadInkBook() {
    const CLRSystem* s = CLRGetSystem();
    char dir[CLR_MAX_PATH], path[CLR_MAX_PATH];
    std::vector<uint8_t> bytes;
    bool read = false;
    if (!s->dataDir(dir, sizeof dir)) {
        // No data directory: the box, and no inks.
        s->warnFile(CLR_WARN_CANNOT_OPEN, "quelmark.ink");
        MemHandle* block = nullptr;
        if (CLRBuildInkBlock("", 0, &block) < 0) return Fatal(1000, "clrinks", __LINE__), 0;
        g_inks.block = block;
        g_inks.count = 0;
        return 1;
    }
    // A path the ink path cannot hold counts as a missing file.
    bool fits = CLRJoinPath(path, CLR_INK_PATH, dir, "quelmark.ink");
    if (fits) read = s->readFile(path, &bytes) != 0;
    if (!read) {
        if (!fits) CLRJoinPath(path, sizeof path, dir, "quelmark.ink");
        s->warnFile(CLR_WARN_CANNOT_OPEN, path);
    }
    MemHandle* block = nullptr;
    int n = read ? CLRBuildInkBlock(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &block)
                 : CLRBuildInkBlock(kBuiltInInk, sizeof kBuiltInInk - 1, &block);
    if (n < 0) return Fatal(1000, "clrinks", __LINE__), 0;
    g_inks.block = block;
    g_inks.count = n;
    return 1;
}

// --- Hexachrome ---

// Loaded on first use without a reference, as the ink database is. An
// entry's fixed part and at least the end of its name lie inside the block.
const uint8_t* HexEntry(int number) {
    if (!g_hex.Ready()) return nullptr;
    const ByteView block = BlockView(g_hex.block);
    uint32_t off = 0;
    if (!block.data() || number < 0 || number >= CLR_HEX_NUMBERS ||
        !block.Le32(CLR_HEX_COUNT * 4 + number * 4, &off) || !off)
        return nullptr;
    return block.Has(off, kHexFixed + 1) ? block.data() + off : nullptr;
}

int BuiltInHex(MemHandle** out) {
    MemHandle* h = MemHandleAlloc(kHexTables + kHexFixed + 64);
    uint8_t* b = static_cast<uint8_t*>(MemHandleLock(h));
    if (!b) return MemHandleFree(h), -1;
    memset(b, 0, h->size);
    uint8_t* e = b + kHexTables;
    PutLe16(e, 1);
    PutLe16(e + 2, 15);
    PutLe16(e + 4, 5);
    const uint8_t values[9] = {100, 0, 0, 0, 0, 0, 233, 243, 107};
    memcpy(e + 6, values, 9);
    const char* name = CLRString(IDS_CLR_HEX_BUILTIN);
    size_t n = strlen(name);
    if (n > 63) n = 63;
    memcpy(e + 15, name, n);
    e[15 + n] = 0;
    PutLe32(b, kHexTables);
    PutLe32(b + CLR_HEX_COUNT * 4 + 1 * 4, kHexTables);
    *out = h;
    return 1;
}

int LoadHexBook() {
    const CLRSystem* s = CLRGetSystem();
    char dir[CLR_MAX_PATH], path[CLR_MAX_PATH];
    if (!s->dataDir(dir, sizeof dir)) return 0;  // no data directory: not loaded, no message
    std::vector<uint8_t> bytes;
    int n = 0;
    MemHandle* block = nullptr;
    const bool fits = CLRJoinPath(path, sizeof path, dir, "pantone.hex");
    const bool read = fits && s->readFile(path, &bytes);
    if (read) n = CLRBuildHexBlock(bytes.data(), bytes.size(), &block);
    if (n < 0) return Fatal(n == -2 ? 1002 : 1000, "palhex", __LINE__), 0;
    if (n == 0) {
        // A file that was read but is not the palette is foreign; one that
        // could not be read (missing, or a path too long) cannot be opened.
        s->warnFile(read ? CLR_WARN_FOREIGN : CLR_WARN_CANNOT_OPEN, fits ? path : "pantone.hex");
        if (BuiltInHex(&block) < 0) return Fatal(1000, "palhex", __LINE__), 0;
        n = 1;
    }
    g_hex.block = block;
    g_hex.count = n;
    return 1;
}

int CopyName(char* buffer, int size, const std::string& text) {
    if (!buffer || size <= 0) return 0;
    int n = static_cast<int>(text.size());
    if (n > size - 1) n = size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return n;
}

std::string UnknownName(int number) {
    return FormatResourceText<IDS_CLR_INK_UNKNOWN>(CLRString(IDS_CLR_INK_UNKNOWN), number);
}

std::string Numbered(int number) {
    char text[32];
    snprintf(text, sizeof text, "PANTONE %d CV", number);
    return text;
}

// The colour at a position of a book's table of offsets by position (count
// entries, each the offset of a record whose first word is the colour
// number): the book's model and kind at tint 100.
int BookColorAt(const ByteView& book, int count, int position, int model, int kind, CLRColor* colorOut) {
    if (!book.data() || position < 0 || position >= count) return 0;
    const uint16_t number = book.Le16Or(book.Le32Or(static_cast<size_t>(position) * 4, 0), 0);
    memset(colorOut, 0, sizeof *colorOut);
    CLRSetConvertedHeader(colorOut, model);
    colorOut->kind = static_cast<uint8_t>(kind);
    colorOut->value.spot.number = number;
    colorOut->value.spot.tint = 100;
    return 1;
}

}  // namespace

// --- ink database ---

int CLRBuildInkBlock(const char* text, size_t size, MemHandle** out) {
    *out = nullptr;
    MemHandle* h = MemHandleAlloc(CLR_INK_BLOCK_SIZE);
    uint8_t* b = static_cast<uint8_t*>(MemHandleLock(h));
    if (!b) return MemHandleFree(h), -1;
    memset(b, 0, CLR_INK_BLOCK_SIZE);
    const ByteView built(b, CLR_INK_BLOCK_SIZE);
    uint32_t used = kInkTables;
    int count = 0;
    const char* p = text;
    const char* end = text + size;
    while (p < end && count < CLR_INK_LIMIT) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
        if (!eol) eol = end;
        const char* s = p;
        p = eol < end ? eol + 1 : end;
        while (s < eol && (*s == ' ' || *s == '\t' || *s == '\r')) ++s;
        if (s == eol || *s == ';') continue;
        InkLine line = ParseInkLine(s, eol);
        int need = line.form == 'S' ? 8 : line.form == 'P' ? 5 : 4;
        if (line.count < need) continue;
        uint32_t number = line.numbers[0];
        if (number >= CLR_INK_LIMIT) continue;
        // A number seen before keeps its first line.
        if (built.Le32Or(CLR_INK_LIMIT * 4 + number * 4, 0)) continue;
        CLRColor screen, process;
        const uint32_t* v = line.numbers + 1;
        if (line.form == 0) {
            SetRgb(&screen, v[0], v[1], v[2]);
            process = screen;
        } else {
            SetCmyk(&process, v);
            if (line.form == 'S') {
                SetRgb(&screen, v[4], v[5], v[6]);
            } else {
                memset(&screen, 0, sizeof screen);
                CLRConvertColor(&screen, CLR_MODEL_RGB255, &process);
            }
        }
        // The name field: none, a number, or text cut to what the block holds.
        uint8_t field[4] = {0, 0, 0, 0};
        size_t fieldSize = 1;
        // A text name never begins with the byte that marks a number.
        std::string name = line.name.substr(line.name.find_first_not_of('\xff') == std::string::npos
                                                ? line.name.size()
                                                : line.name.find_first_not_of('\xff'));
        bool numeric = !name.empty() && name[0] >= '0' && name[0] <= '9';
        if (numeric) {
            uint32_t n = 0;
            for (size_t i = 0; i < name.size() && name[i] >= '0' && name[i] <= '9' && n <= 0xFFFF; ++i)
                n = n * 10 + (name[i] - '0');
            numeric = n <= 0xFFFF;
            if (numeric) {
                field[0] = 255;
                PutLe16(field + 1, static_cast<uint16_t>(n));
                field[3] = 0;
                fieldSize = 4;
            }
        }
        size_t textSize = (!numeric && !name.empty()) ? name.size() + 1 : 0;
        if (used + kInkFixed + 1 > CLR_INK_BLOCK_SIZE) break;  // block full
        if (textSize) {
            size_t room = CLR_INK_BLOCK_SIZE - used - kInkFixed;
            if (textSize > room) textSize = room;
            fieldSize = textSize;
        } else if (used + kInkFixed + fieldSize > CLR_INK_BLOCK_SIZE) {
            fieldSize = 1, field[0] = 0;
        }
        uint8_t* r = b + used;
        PutLe16(r, static_cast<uint16_t>(number));
        memcpy(r + 2, &screen, 12);
        memcpy(r + 14, &process, 12);
        if (textSize) {
            memcpy(r + kInkFixed, name.data(), textSize - 1);
            r[kInkFixed + textSize - 1] = 0;
        } else {
            memcpy(r + kInkFixed, field, fieldSize);
        }
        PutLe32(b + count * 4, used);
        PutLe32(b + CLR_INK_LIMIT * 4 + number * 4, used);
        used += kInkFixed + static_cast<uint32_t>(fieldSize);
        ++count;
    }
    if (!MemHandleReAlloc(h, used)) {
        // Keeping the larger block is harmless.
    }
    *out = h;
    return count;
}

int CLRLoadInks() { return g_inks.Take(); }

void CLRReleaseInks() { g_inks.Release(); }

const void* CLRLockInks() {
    if (!g_inks.Ready()) return nullptr;
    const void* data = MemHandleLock(g_inks.block);
    if (!data) Fatal(1001, "clrinks", __LINE__);
    return data;
}

int CLRInkCount() { return InkBlock().data() ? g_inks.count : 0; }

int CLRInkExists(int number) {
    if (number == 0) return 1;
    if (number < 0 || number >= CLR_INK_LIMIT) return 0;
    return InkRecord(InkBlock(), number).size() != 0;
}

int CLRWantsProcessColor(int target) {
    switch (target) {
        case CLR_MODEL_CMYK:
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
        case CLR_DEVICE_SEPARATIONS:
        case CLR_DEVICE_COMPOSITE:
            return 1;
        default:
            return CLRGetConvertSettings()->showSpotAsProcess != 0;
    }
}

CLRColor* CLRGetInkColor(int target, int number, CLRColor* colorOut) {
    const ByteView r = InkRecord(InkBlock(), number);
    if (!r.size()) return CLRInitBlackColor(colorOut);
    memcpy(colorOut, r.data() + (CLRWantsProcessColor(target) ? 14 : 2), 12);
    return colorOut;
}

int CLRGetInkName(int number, char* buffer, int size) {
    if (number == 0) return CopyName(buffer, size, CLRString(IDS_CLR_NO_INK));
    const ByteView r = InkRecord(InkBlock(), number);
    ByteView field;
    uint8_t kind = 0;
    if (!r.From(kInkFixed, &field) || !field.U8(0, &kind)) return CopyName(buffer, size, UnknownName(number));
    if (kind == 0) return CopyName(buffer, size, Numbered(number));
    // A numbered field is four bytes: 255, the number, 0. One cut by the end
    // of the block names the ink by its own number.
    uint16_t stored = 0;
    if (kind == 255) return CopyName(buffer, size, Numbered(field.Le16(1, &stored) ? stored : number));
    // A name ends at its NUL, or at the end of the block.
    const char* name = reinterpret_cast<const char*>(field.data());
    return CopyName(buffer, size, "PANTONE " + std::string(name, strnlen(name, field.size())) + " CV");
}

int CLRGetSpotInkColor(int position, CLRColor* colorOut) {
    return BookColorAt(InkBlock(), g_inks.count, position, CLR_MODEL_PANTONE, CLR_KIND_PAN_SPOT, colorOut);
}

int CLRMapOldInkNumber(int oldNumber, int* numberOut) {
    // The start of the old numbering; the rest of it names no ink here.
    static const uint16_t kOld[25] = {0,    11,   123,  186,  200,  228,  312,  354,  410,
                                      497,  271,  1051, 1051, 1051, 1051, 1051, 1051, 1051,
                                      1051, 1051, 540,  541,  542,  543,  544};
    if (oldNumber < 0 || oldNumber >= 25 || kOld[oldNumber] >= CLR_INK_LIMIT) return 0;
    if (numberOut) *numberOut = kOld[oldNumber];
    return 1;
}

CLRColor* CLRFindNearestSpotInk(CLRColor* dst, const CLRColor* rgb) {
    CLRColor target = *rgb;
    if (target.model != CLR_MODEL_RGB255) CLRConvertColor(&target, CLR_MODEL_RGB255, rgb);
    const ByteView b = InkBlock();
    int best = -1, bestDistance = 0;
    for (int n = 1; b.data() && n < CLR_INK_LIMIT; ++n) {
        const ByteView r = InkRecord(b, n);
        if (!r.size()) continue;
        CLRColor screen;
        memcpy(&screen, r.data() + 2, 12);
        if (screen.model != CLR_MODEL_RGB255)
            CLRConvertColorForDevice(nullptr, &screen, CLR_MODEL_RGB255, &screen);
        int d = 0;
        for (int i = 0; i < 3; ++i) {
            int diff = screen.value.bytes[i] - target.value.bytes[i];
            d += diff < 0 ? -diff : diff;
        }
        // The first present ink is where the search starts.
        if (best < 0 || d < bestDistance) best = n, bestDistance = d;
    }
    memset(dst, 0, sizeof *dst);
    CLRSetConvertedHeader(dst, CLR_MODEL_PANTONE);
    dst->kind = CLR_KIND_PAN_SPOT;
    dst->value.spot.number = static_cast<uint16_t>(best < 0 ? 0 : best);
    dst->value.spot.tint = 100;
    return dst;
}

// --- Hexachrome ---

namespace {

// One record of "pantone.hex": its 40 bytes and the name's length byte, then
// the name; false when the file ends inside it.
bool NextHexRecord(ByteCursor* in, ByteView* record, ByteView* name) {
    uint8_t n = 0;
    return in->Take(kHexFileRecord + 1, record) && record->U8(kHexFileRecord, &n) && in->Take(n, name);
}

}  // namespace

int CLRBuildHexBlock(const uint8_t* data, size_t size, MemHandle** out) {
    *out = nullptr;
    ByteCursor in(ByteView(data, size));
    uint16_t magic = 0, records = 0;
    if (!in.Le16(&magic) || !in.Le16(&records) || magic != CLR_HEX_MAGIC || records != CLR_HEX_COUNT)
        return 0;
    // The whole file must be there: exactly 2,023 records.
    const ByteCursor first = in;
    ByteView rec, name;
    for (int i = 0; i < CLR_HEX_COUNT; ++i)
        if (!NextHexRecord(&in, &rec, &name)) return 0;
    MemHandle* h = MemHandleAlloc(CLR_HEX_BLOCK_SIZE);
    uint8_t* b = static_cast<uint8_t*>(MemHandleLock(h));
    if (!b) return MemHandleFree(h), -1;
    memset(b, 0, CLR_HEX_BLOCK_SIZE);
    const ByteView built(b, CLR_HEX_BLOCK_SIZE);
    uint32_t used = kHexTables;
    int count = 0;
    in = first;
    // Every record was measured above, so each read here succeeds.
    for (int i = 0; i < CLR_HEX_COUNT && NextHexRecord(&in, &rec, &name); ++i) {
        size_t n = name.size();
        const unsigned number = halvo::LoadLe16(rec.data());
        // A number past the table, or one seen before, is skipped.
        if (number >= CLR_HEX_NUMBERS || built.Le32Or(CLR_HEX_COUNT * 4 + number * 4, 0)) continue;
        if (used + kHexFixed + 1 > CLR_HEX_BLOCK_SIZE) break;
        size_t room = CLR_HEX_BLOCK_SIZE - used - kHexFixed - 1;
        const uint8_t* nul = static_cast<const uint8_t*>(memchr(name.data(), 0, n));
        if (nul) n = nul - name.data();
        if (n > room) n = room;
        uint8_t* e = b + used;
        PutLe16(e, static_cast<uint16_t>(number));
        PutLe16(e + 2, 15);
        PutLe16(e + 4, 5);
        for (int v = 0; v < 9; ++v) e[6 + v] = rec.data()[4 + 4 * v];
        memcpy(e + kHexFixed, name.data(), n);
        e[kHexFixed + n] = 0;
        PutLe32(b + count * 4, used);
        PutLe32(b + CLR_HEX_COUNT * 4 + number * 4, used);
        used += kHexFixed + static_cast<uint32_t>(n) + 1;
        ++count;
    }
    if (!MemHandleReAlloc(h, used)) {
        MemHandleFree(h);
        return -2;
    }
    *out = h;
    return count;
}

int CLRLoadHexPalette() { return g_hex.Take(); }

void CLRReleaseHexPalette() { g_hex.Release(); }

int CLRHexCount() { return g_hex.Ready() ? g_hex.count : 0; }

CLRColor* CLRHexToRGB(int number, int tint, CLRColor* colorOut) {
    const uint8_t* e = HexEntry(number);
    if (!e) return CLRInitBlackColor(colorOut);
    CLRColor lab;
    memset(&lab, 0, sizeof lab);
    CLRSetConvertedHeader(&lab, CLR_MODEL_LAB);
    memcpy(lab.value.bytes, e + 12, 3);
    memset(colorOut, 0, sizeof *colorOut);
    CLRConvertColor(colorOut, CLR_MODEL_RGB255, &lab);
    if (tint < 100 && tint >= 0)
        for (int i = 0; i < 3; ++i) {
            int v = colorOut->value.bytes[i];
            colorOut->value.bytes[i] = static_cast<uint8_t>(255 - (255 - v) * tint / 100);
        }
    return colorOut;
}

CLRColor* CLRHexToHexachrome(int number, int tint, CLRColor* colorOut) {
    const uint8_t* e = HexEntry(number);
    CLRSetConvertedHeader(colorOut, CLR_MODEL_HEXACHROME);
    uint8_t* inks = CLRColorBytes(colorOut) + 6;
    if (!e) {
        memset(inks, 0, 6);
        inks[5] = 255;
        return colorOut;
    }
    for (int i = 0; i < 6; ++i) {
        int v = e[6 + i];
        inks[i] = static_cast<uint8_t>(tint < 100 && tint >= 0 ? v * tint / 100 : v);
    }
    return colorOut;
}

int CLRGetHexColor(int position, CLRColor* colorOut) {
    if (!g_hex.Ready()) return 0;
    return BookColorAt(BlockView(g_hex.block), g_hex.count, position, CLR_MODEL_PAN_HEX, CLR_KIND_PAN_HEX,
                       colorOut);
}

int CLRGetHexName(int number, char* buffer, int size) {
    if (number == 0) return CopyName(buffer, size, CLRString(IDS_CLR_NO_INK));
    const uint8_t* e = HexEntry(number);
    if (!e) return CopyName(buffer, size, UnknownName(number));
    const char* name = reinterpret_cast<const char*>(e + kHexFixed);
    if (!*name) return CopyName(buffer, size, Numbered(number));
    return CopyName(buffer, size, std::string("PANTONE ") + name + " CV");
}

void CLRFreeBooks() {
    g_inks.Free();
    g_hex.Free();
}
