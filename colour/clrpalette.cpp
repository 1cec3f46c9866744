#include "colour/clrpalette.h"
#include "colour/clrconvert.h"
#include "colour/clrinks.h"
#include "colour/resource.h"
#include "base/bytes.h"

#include <string.h>
#include <strings.h>
#include <string>

namespace {

void CopyText(char* out, size_t size, const char* text, size_t length) {
    if (length > size - 1) length = size - 1;
    memcpy(out, text, length);
    out[length] = 0;
}

void Fatal(int code, const char* module, int line) {
    const CLRSystem* s = CLRGetSystem();
    if (s->fatal) s->fatal(code, module, line);
}

CLRPaletteEntry* Entries(CLRPaletteSlot* slot) {
    return static_cast<CLRPaletteEntry*>(MemHandleLock(slot->entries));
}

// The shared user inks.
struct UserInks {
    CLRPaletteSlot slot = {};
    bool loaded = false;
    int refs = 0;
} g_userInks;

// The book a user colour's name names, by the first of these words it holds
// (in this order: "PANTONE" before the others); 0 for none.
int KindNamedIn(const char* name) {
    static const struct {
        const char* word;
        int kind;
    } kWords[] = {{"PANTONE", CLR_KIND_PAN_PROC},     {"TOYO", CLR_KIND_TOYO},
                  {"FOCOLTONE", CLR_KIND_FOCTONE},    {"DIC", CLR_KIND_DIC},
                  {"SpectraMaster", CLR_KIND_DUPONT}, {"TRUMATCH", CLR_KIND_TRU},
                  {"L*a*b*", CLR_KIND_LABPAL}};
    for (const auto& w : kWords) {
        if (strstr(name, w.word)) return w.kind;
    }
    return 0;
}

// Fix-ups of a colour read from a file of the given version into a slot.
void FixEntry(CLRPaletteEntry* e, int kind, unsigned version) {
    CLRColor& c = e->color;
    if (kind == CLR_KIND_FOCTONE || kind == CLR_KIND_TOYO || kind == CLR_KIND_DIC) c.tint = 100;
    if (kind == CLR_KIND_USER && c.subKind == 0 && (version == CLR_CPL_NAMED || version == CLR_CPL_SHORT)) {
        if (c.model == CLR_MODEL_PANTONE)
            c.subKind = CLR_KIND_PAN_SPOT;
        else if (c.model == CLR_MODEL_PAN_HEX)
            c.subKind = CLR_KIND_PAN_HEX;
        else
            c.subKind = static_cast<uint8_t>(KindNamedIn(e->name));
    }
    if (kind == CLR_KIND_USER && (version == CLR_CPL_SHORT || version == CLR_CPL_OLD) &&
        (c.subKind == CLR_KIND_FOCTONE || c.subKind == CLR_KIND_TOYO || c.subKind == CLR_KIND_DIC))
        c.tint = 100;
    if (version == CLR_CPL_OLD) {
        const char* prefix = nullptr;
        switch (kind) {
            case CLR_KIND_TRU:
                prefix = "TRUMATCH ";
                break;
            case CLR_KIND_PAN_PROC:
                prefix = "PANTONE S";
                break;
            case CLR_KIND_RGBSTD:
                prefix = "RGB ";
                break;
            case CLR_KIND_FOCTONE:
                prefix = "FOCOLTONE ";
                break;
            case CLR_KIND_DUPONT:
                prefix = "SpectraMaster\xae ";
                break;
            case CLR_KIND_TOYO:
                prefix = "TOYO ";
                break;
            case CLR_KIND_DIC:
                prefix = "DIC ";
                break;
            case CLR_KIND_LABPAL:
                prefix = "L*a*b* ";
                break;
        }
        const char* at = prefix ? strstr(e->name, prefix) : nullptr;
        if (at) {
            const char* rest = at + strlen(prefix);
            while (*rest == ' ') ++rest;
            memmove(e->name, rest, strlen(rest) + 1);
        }
    }
}

// The extension of a path's file name, or null when the name has none: a
// dot in a folder name is no extension, and neither is a trailing dot
// (Windows drops it from the name).
const char* FileExtension(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    const char* dot = strrchr(name, '.');
    return dot && dot[1] ? dot + 1 : nullptr;
}

// Text lines of at most 79 characters (the rest of a longer line is dropped).
template <typename F>
void ForEachLine(const char* text, size_t size, F f) {
    const char* p = text;
    const char* end = text + size;
    while (p < end) {
        const char* eol = static_cast<const char*>(memchr(p, '\n', end - p));
        if (!eol) eol = end;
        std::string line(p, eol - p > 79 ? 79 : eol - p);
        line = line.c_str();  // a NUL ends the line
        p = eol < end ? eol + 1 : end;
        if (!f(line)) break;
    }
}

// Signed decimal numbers of a text, each saturated to +-1,000,000.
int Numbers(const char* p, long* out, int max) {
    int n = 0;
    while (*p && n < max) {
        if ((*p >= '0' && *p <= '9') || (*p == '-' && p[1] >= '0' && p[1] <= '9')) {
            bool negative = *p == '-';
            if (negative) ++p;
            long v = 0;
            while (*p >= '0' && *p <= '9') {
                v = v * 10 + (*p++ - '0');
                if (v > 1000000) v = 1000000;
            }
            out[n++] = negative ? -v : v;
        } else {
            ++p;
        }
    }
    return n;
}

uint8_t Percent(long v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 100 ? 100 : v); }

bool Append(CLRPaletteSlot* slot, const CLRColor& color, const char* name) {
    if (slot->count >= CLRSlotRoom(slot) && !CLRGrowSlot(slot, 1)) return false;
    CLRPaletteEntry* e = Entries(slot) + slot->count;
    e->color = color;
    CopyText(e->name, sizeof e->name, name ? name : "", name ? strlen(name) : 0);
    ++slot->count;
    return true;
}

void ShareUserInks(CLRPaletteSlot* slot) {
    // The context's slot takes the shared entries without owning them.
    *slot = g_userInks.slot;
}

bool SharesUserInks(const CLRPaletteSlot* slot) {
    return slot->kind == CLR_KIND_USERINKS && slot->entries && slot->entries == g_userInks.slot.entries;
}

CLRLoadResult ReadPalette(CLRPaletteSlot* slot, int headerOnly);

// Read: loaded (a file that could not be read leaves them empty); not read:
// no custom directory; or memory ran out, and nothing is kept.
CLRLoadResult LoadSharedUserInks() {
    if (g_userInks.loaded) return CLR_LOAD_READ;
    CLRPaletteSlot& s = g_userInks.slot;
    memset(&s, 0, sizeof s);
    s.kind = CLR_KIND_USERINKS;
    if (!CLRUserInksPath(s.path, sizeof s.path)) return CLR_LOAD_NOT_READ;
    // Creates the file when it is absent.
    if (ReadPalette(&s, 0) == CLR_LOAD_NO_MEMORY) {
        CLRClearSlot(&s);
        return CLR_LOAD_NO_MEMORY;
    }
    g_userInks.loaded = true;
    return CLR_LOAD_READ;
}

}  // namespace

// --- slots ---

int CLRSlotRoom(const CLRPaletteSlot* slot) {
    return slot->entries ? static_cast<int>(slot->entries->size / sizeof(CLRPaletteEntry)) : 0;
}

void CLRClearSlot(CLRPaletteSlot* slot) {
    if (!SharesUserInks(slot) || slot == &g_userInks.slot) MemHandleFree(slot->entries);
    slot->entries = nullptr;
    slot->count = 0;
}

int CLREmptySlot(CLRPaletteSlot* slot, int room) {
    CLRClearSlot(slot);
    slot->entries = MemHandleAlloc(static_cast<uint32_t>(room > 0 ? room : 1) * sizeof(CLRPaletteEntry));
    if (!slot->entries) return 0;
    memset(slot->entries->data, 0, slot->entries->size);
    return 1;
}

int CLRGrowSlot(CLRPaletteSlot* slot, int extra) {
    if (extra <= 0) return 1;
    uint32_t room = static_cast<uint32_t>(CLRSlotRoom(slot) + extra);
    if (!slot->entries) {
        slot->entries = MemHandleAlloc(room * sizeof(CLRPaletteEntry));
        if (!slot->entries) return 0;
        memset(slot->entries->data, 0, slot->entries->size);
        return 1;
    }
    uint32_t old = slot->entries->size;
    if (!MemHandleReAlloc(slot->entries, room * sizeof(CLRPaletteEntry))) return 0;
    memset(static_cast<uint8_t*>(slot->entries->data) + old, 0, slot->entries->size - old);
    return 1;
}

// --- ".cpl" files ---

int CLRParsePaletteFile(const uint8_t* data, size_t size, CLRPaletteSlot* slot, int headerOnly) {
    halvo::ByteCursor in(halvo::ByteView(data, size));
    // A file too short for its version word has an unknown version: it
    // reads as an empty palette, as any other unknown version does.
    uint16_t version = 0;
    in.Le16(&version);
    unsigned count = 0;
    slot->name[0] = 0;
    uint8_t n = 0;
    if (version == CLR_CPL_NAMED && in.U8(&n)) {
        // A name cut short by the end of the file keeps what is there.
        halvo::ByteView name;
        if (!in.Take(n, &name)) in.Take(in.left(), &name);
        CopyText(slot->name, sizeof slot->name, reinterpret_cast<const char*>(name.data()), name.size());
    }
    uint16_t stored = 0;
    if ((version == CLR_CPL_NAMED || version == CLR_CPL_SHORT || version == CLR_CPL_OLD) && in.Le16(&stored))
        count = stored;
    if (count > CLR_PALETTE_LIMIT) count = CLR_PALETTE_LIMIT;
    if (!CLREmptySlot(slot, static_cast<int>(count) + 1)) return 0;
    if (headerOnly) {
        slot->count = static_cast<int32_t>(count);
        return 1;
    }
    CLRPaletteEntry* entries = Entries(slot);
    unsigned read = 0;
    for (; read < count; ++read) {
        CLRPaletteEntry* e = entries + read;
        halvo::ByteView record, name;
        if (version == CLR_CPL_OLD) {
            if (!in.Take(sizeof *e, &record)) break;
            memcpy(e, record.data(), sizeof *e);
            e->name[CLR_ENTRY_NAME - 1] = 0;
        } else {
            // The 12-byte colour, the name's length, the name.
            if (!in.Take(12, &record) || !in.U8(&n) || !in.Take(n, &name)) break;
            memcpy(&e->color, record.data(), 12);
            CopyText(e->name, sizeof e->name, reinterpret_cast<const char*>(name.data()), name.size());
        }
        FixEntry(e, slot->kind, version);
    }
    // A colour cut short by the end of the file is not kept.
    if (read < count) memset(entries + read, 0, sizeof *entries);
    slot->count = static_cast<int32_t>(read);
    return 1;
}

void CLRWritePaletteHeader(std::vector<uint8_t>* file, int count, const char* name) {
    halvo::AppendLe16(file, CLR_CPL_NAMED);
    size_t n = name ? strnlen(name, CLR_PALETTE_NAME - 1) : 0;
    file->push_back(static_cast<uint8_t>(n));
    file->insert(file->end(), name, name + n);
    halvo::AppendLe16(file, static_cast<uint16_t>(count));
}

void CLRWritePaletteEntry(std::vector<uint8_t>* file, const CLRColor* color, const char* name) {
    const uint8_t* b = CLRColorBytes(color);
    file->insert(file->end(), b, b + 12);
    size_t m = name ? strnlen(name, CLR_ENTRY_NAME - 1) : 0;
    file->push_back(static_cast<uint8_t>(m));
    file->insert(file->end(), name, name + m);
}

std::vector<uint8_t> CLRPaletteFileImage(const CLRPaletteSlot* slot, const char* name) {
    std::vector<uint8_t> file;
    int count = slot->count > CLR_PALETTE_LIMIT ? CLR_PALETTE_LIMIT : slot->count;
    const CLRPaletteEntry* e = static_cast<const CLRPaletteEntry*>(MemHandleLock(slot->entries));
    if (!e) count = 0;
    CLRWritePaletteHeader(&file, count, name);
    for (int i = 0; i < count; ++i) CLRWritePaletteEntry(&file, &e[i].color, e[i].name);
    return file;
}

// --- text palettes ---

int CLRParsePalText(const char* text, size_t size, CLRPaletteSlot* slot) {
    slot->kind = CLR_KIND_USER;
    if (!CLREmptySlot(slot, CLR_USER_PALETTE_ROOM)) return 0;
    bool ok = true;
    int lines = 0;
    ForEachLine(text, size, [&](const std::string& line) {
        if (++lines % 25 == 0) CLRStepBusy();
        size_t open = line.find('"');
        if (open == std::string::npos) return true;
        size_t close = line.find('"', open + 1);
        std::string name =
            line.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        if (name.find_first_not_of(' ') == std::string::npos) return true;
        if (name.size() > CLR_ENTRY_NAME - 1) name.resize(CLR_ENTRY_NAME - 1);
        long v[4] = {0, 0, 0, 0};
        Numbers(close == std::string::npos ? "" : line.c_str() + close + 1, v, 4);
        CLRColor c;
        memset(&c, 0, sizeof c);
        CLRSetConvertedHeader(&c, CLR_MODEL_CMYK);
        for (int i = 0; i < 4; ++i) c.value.bytes[i] = Percent(v[i]);
        if (!Append(slot, c, name.c_str())) return ok = false;
        return slot->count < CLR_PALETTE_LIMIT;
    });
    slot->changed = 0;
    slot->needsSaving = 1;
    slot->textResult = ok ? 1 : 0;
    return ok ? 1 : 0;
}

int CLRParseIplText(const char* text, size_t size, CLRPaletteSlot* slot) {
    slot->kind = CLR_KIND_USER;
    if (!CLREmptySlot(slot, CLR_USER_PALETTE_ROOM)) return 0;
    bool ok = true;
    int lines = 0;
    ForEachLine(text, size, [&](const std::string& line) {
        if (++lines % 25 == 0) CLRStepBusy();
        const char* p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        long v[5] = {0, 0, 0, 0, 0};
        CLRColor c;
        memset(&c, 0, sizeof c);
        char name[CLR_ENTRY_NAME] = "";
        if (*p == 'P') {
            Numbers(p + 1, v, 2);
            if (v[0] == 0) {
                CLRSetConvertedHeader(&c, CLR_MODEL_CMYK);
                c.value.bytes[3] = Percent(v[1]);
                CopyText(name, sizeof name, CLRString(IDS_CLR_NO_INK), strlen(CLRString(IDS_CLR_NO_INK)));
            } else {
                CLRSetConvertedHeader(&c, CLR_MODEL_PANTONE);
                c.kind = CLR_KIND_PAN_SPOT;
                c.value.spot.number = static_cast<uint16_t>(v[0] < 0 ? 0 : v[0] > 0xFFFF ? 0xFFFF : v[0]);
                c.value.spot.tint = static_cast<uint16_t>(v[1] < 0 ? 0 : v[1] > 0xFFFF ? 0xFFFF : v[1]);
                if (!CLRClampColor(&c)) return true;  // no such ink
                CLRGetInkName(c.value.spot.number, name, sizeof name);
            }
        } else if (*p == 'U') {
            Numbers(p + 1, v, 5);
            long t = v[4] < 0 ? 0 : v[4] > 100 ? 100 : v[4];
            CLRSetConvertedHeader(&c, CLR_MODEL_CMYK);
            for (int i = 0; i < 4; ++i) c.value.bytes[i] = Percent(Percent(v[i]) * t / 100);
        } else {
            return true;
        }
        if (!Append(slot, c, name)) return ok = false;
        return slot->count < CLR_PALETTE_LIMIT;
    });
    slot->changed = 0;
    slot->needsSaving = 1;
    slot->textResult = ok ? 1 : 0;
    return ok ? 1 : 0;
}

// --- files through the system layer ---

namespace {

CLRLoadResult NoMemory(int line) {
    Fatal(1000, "palfile", line);
    return CLR_LOAD_NO_MEMORY;
}

CLRLoadResult ReadPalette(CLRPaletteSlot* slot, int headerOnly) {
    const CLRSystem* s = CLRGetSystem();
    bool userInks = slot->kind == CLR_KIND_USERINKS;
    if (userInks && slot != &g_userInks.slot && g_userInks.loaded) {
        ShareUserInks(slot);
        return CLR_LOAD_READ;
    }
    std::vector<uint8_t> bytes;
    bool read = slot->path[0] && s->readFile(slot->path, &bytes);
    if (!read && userInks && !s->fileExists(slot->path)) {
        // A missing user-ink file is made first; one that exists but cannot
        // be read is never replaced.
        if (CLRCreateUserInks()) read = s->readFile(slot->path, &bytes) != 0;
    }
    if (!read) {
        s->warnFile(CLR_WARN_CANNOT_OPEN, slot->path);
        bool room = true;
        if (headerOnly)
            CLRClearSlot(slot);
        else
            room = CLREmptySlot(slot, CLR_USER_PALETTE_ROOM) != 0;
        // An unreadable user-ink file stays as it is on disk.
        slot->needsSaving = userInks ? 0 : 1;
        return room ? CLR_LOAD_NOT_READ : NoMemory(__LINE__);
    }
    if (!CLRParsePaletteFile(bytes.data(), bytes.size(), slot, headerOnly)) return NoMemory(__LINE__);
    slot->changed = 0;
    return CLR_LOAD_READ;
}

// A "pal" or "ipl" palette into the user palette, under the busy cursor;
// the warning box comes after the cursor is back.
CLRLoadResult ReadTextPalette(CLRPaletteSet* set, CLRPaletteSlot* user, bool pal) {
    const CLRSystem* s = CLRGetSystem();
    std::vector<uint8_t> bytes;
    CLRBeginBusy();
    if (!s->readFile(user->path, &bytes)) {
        CLREndBusy();
        s->warnFile(CLR_WARN_CANNOT_OPEN, user->path);
        return CLRNewUserPalette(set, user, 1) ? CLR_LOAD_NOT_READ : NoMemory(__LINE__);
    }
    const char* text = reinterpret_cast<const char*>(bytes.data());
    const int ok =
        pal ? CLRParsePalText(text, bytes.size(), user) : CLRParseIplText(text, bytes.size(), user);
    CLREndBusy();
    return ok ? CLR_LOAD_READ : NoMemory(__LINE__);
}

}  // namespace

int CLRReadPaletteFile(CLRPaletteSlot* slot, int headerOnly) {
    return ReadPalette(slot, headerOnly) == CLR_LOAD_READ;
}

int CLRWritePaletteFile(const CLRPaletteSlot* slot, const char* name) {
    std::vector<uint8_t> image = CLRPaletteFileImage(slot, name);
    return CLRGetSystem()->writeFile(slot->path, image.data(), image.size());
}

// --- user inks ---

int CLRUserInksPath(char* out, int size) {
    char dir[CLR_MAX_PATH], folder[CLR_MAX_PATH];
    if (!CLRGetSystem()->customDir(dir, sizeof dir)) return 0;
    return CLRJoinPath(folder, sizeof folder, dir, "palettes") &&
           CLRJoinPath(out, size, folder, "userinks.cpl");
}

int CLRCreateUserInks() {
    char path[CLR_MAX_PATH];
    if (!CLRUserInksPath(path, sizeof path)) return 0;
    static const uint8_t kInks[5][3] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    std::vector<uint8_t> file;
    CLRWritePaletteHeader(&file, 5, CLRString(IDS_CLR_USERINKS_NAME));
    for (int i = 0; i < 5; ++i) {
        CLRColor c;
        memset(&c, 0, sizeof c);
        CLRSetConvertedHeader(&c, CLR_MODEL_USERINK);
        c.kind = CLR_KIND_USERINKS;
        c.tint = 100;
        c.value.bytes[0] = kInks[i][2];  // blue, green, red
        c.value.bytes[1] = kInks[i][1];
        c.value.bytes[2] = kInks[i][0];
        c.value.bytes[3] = 100;
        CLRWritePaletteEntry(&file, &c, CLRString(IDS_CLR_USERINK_BLACK + i));
    }
    if (!CLRGetSystem()->writeFile(path, file.data(), file.size())) {
        CLRGetSystem()->warnFile(CLR_WARN_CANNOT_CREATE, path);
        return 0;
    }
    return 1;
}

int CLRSaveUserInks(CLRPaletteSlot* slot) {
    int ok = CLRWritePaletteFile(slot, CLRString(IDS_CLR_USERINKS_NAME));
    if (!ok) CLRGetSystem()->warnFile(CLR_WARN_CANNOT_CREATE, slot->path);
    slot->changed = 0;
    slot->needsSaving = 0;
    return ok;
}

int CLRGetUserInks(CLRPaletteSlot** slotOut) {
    if (LoadSharedUserInks() != CLR_LOAD_READ) return 0;
    CLRPaletteSlot* s = &g_userInks.slot;
    if (s->changed || s->needsSaving) CLRSaveUserInks(s);
    if (slotOut) *slotOut = s;
    return 1;
}

void CLRSetUserInks(const CLRPaletteSlot* slot) {
    if (slot == &g_userInks.slot) return;
    if (!SharesUserInks(slot)) MemHandleFree(g_userInks.slot.entries);
    g_userInks.slot = *slot;
    g_userInks.slot.kind = CLR_KIND_USERINKS;
    g_userInks.loaded = true;
}

int CLRLoadUserInks() {
    if (LoadSharedUserInks() == CLR_LOAD_NO_MEMORY) return 0;
    ++g_userInks.refs;
    return 1;
}

void CLRReleaseUserInks() {
    if (g_userInks.refs > 0) --g_userInks.refs;
    if (g_userInks.refs > 0) return;
    MemHandleFree(g_userInks.slot.entries);
    g_userInks = UserInks();
}

int CLRResolveUserInkRef(const CLRColor* ref, CLRColor* colorOut) {
    CLRPaletteSlot* inks = nullptr;
    if (ref->model != CLR_MODEL_USERINK_REF || !CLRGetUserInks(&inks)) return 0;
    unsigned index = CLRGetWord(ref, 8);
    CLRPaletteEntry* e = Entries(inks);
    if (!e || index >= static_cast<unsigned>(inks->count)) return 0;
    CLRColor c = e[index].color;
    // A reference resolves to a plain colour only, never to another reference.
    if (!CLRIsPlainModel(c.model)) return 0;
    c.tint = ref->value.bytes[2];
    if (c.model == CLR_MODEL_USERINK) c.value.bytes[3] = ref->value.bytes[2];
    *colorOut = c;
    return 1;
}

int CLRTintUserInk(const CLRColor* src, CLRColor* dst) {
    int t;
    if (src->model == CLR_MODEL_USERINK)
        t = src->value.bytes[3];
    else if (src->kind == CLR_KIND_USERINKS)
        t = src->tint;
    else
        return 0;
    if (t > 100) t = 100;  // a tint past full strength is full strength
    CLRColor c = *src;
    uint8_t* v = c.value.bytes;
    auto paper = [t](int x) { return static_cast<uint8_t>(255 - (255 - x) * t / 100); };
    auto ink = [t](int x) { return static_cast<uint8_t>(x * t / 100); };
    CLRSetConvertedHeader(&c, src->model);
    c.word = src->word;
    switch (src->model) {
        case CLR_MODEL_PANTONE:
        case CLR_MODEL_PAN_HEX:
            c.kind = src->model == CLR_MODEL_PANTONE ? CLR_KIND_PAN_SPOT : CLR_KIND_PAN_HEX;
            c.value.spot.tint = static_cast<uint16_t>(t * src->value.spot.tint / 100);
            break;
        case CLR_MODEL_CMYK:
        case CLR_MODEL_CMYK255:
        case CLR_MODEL_CMYK100:
            for (int i = 0; i < 4; ++i) v[i] = ink(v[i]);
            break;
        case CLR_MODEL_CMY255:
            for (int i = 0; i < 3; ++i) v[i] = ink(v[i]);
            break;
        case CLR_MODEL_RGB255:
        case CLR_MODEL_USERINK:
            c.model = CLR_MODEL_RGB255;
            for (int i = 0; i < 3; ++i) v[i] = paper(v[i]);
            v[3] = 0;
            break;
        case CLR_MODEL_HSB:
            v[2] = ink(v[2]);
            v[3] = paper(v[3]);
            break;
        case CLR_MODEL_HLS:
            v[2] = paper(v[2]);
            break;
        case CLR_MODEL_BW:
            break;
        case CLR_MODEL_GRAY255:
            v[0] = paper(v[0]);
            break;
        case CLR_MODEL_YIQ255:
            for (int i = 0; i < 3; ++i) v[i] = paper(v[i]);
            break;
        case CLR_MODEL_LAB:
            v[0] = paper(v[0]);
            v[1] = static_cast<uint8_t>(static_cast<int8_t>(v[1]) * t / 100);
            v[2] = static_cast<uint8_t>(static_cast<int8_t>(v[2]) * t / 100);
            break;
        case CLR_MODEL_HEXACHROME: {
            uint8_t* inks = CLRColorBytes(&c) + 6;
            for (int i = 0; i < 6; ++i) inks[i] = ink(inks[i]);
            break;
        }
        case CLR_MODEL_LAB255:
            v[0] = paper(v[0]);
            v[1] = static_cast<uint8_t>(128 + (v[1] - 128) * t / 100);
            v[2] = static_cast<uint8_t>(128 + (v[2] - 128) * t / 100);
            break;
        case CLR_MODEL_RGB48:
            for (int off = 6; off <= 10; off += 2)
                CLRSetWord(&c, off, 65535 - (65535 - CLRGetWord(&c, off)) * t / 100);
            break;
        case CLR_MODEL_GRAY16:
            CLRSetWord(&c, 8, 65535 - (65535 - CLRGetWord(&c, 8)) * t / 100);
            break;
        default:
            return 0;
    }
    *dst = c;
    return 1;
}

// --- palette sets ---

void CLRInitPaletteSlots(CLRPaletteSet* set) {
    memset(&set->slots[1], 0, sizeof set->slots[1]);
    memset(&set->slots[2], 0, sizeof set->slots[2]);
    set->slots[2].kind = CLR_KIND_IMAGE;
}

int CLRNewUserPalette(CLRPaletteSet* set, CLRPaletteSlot* slot, int keepPath) {
    (void)set;
    slot->kind = CLR_KIND_USER;
    if (!CLREmptySlot(slot, CLR_USER_PALETTE_ROOM)) return 0;
    slot->needsSaving = 1;
    slot->changed = 0;
    if (!keepPath) {
        char dir[CLR_MAX_PATH];
        if (!CLRGetSystem()->customDir(dir, sizeof dir) ||
            !CLRJoinPath(slot->path, sizeof slot->path, dir, CLRString(IDS_CLR_USER_PALETTE)))
            slot->path[0] = 0;
    }
    return 1;
}

namespace {
const char* KindFile(int kind) {
    switch (kind) {
        case CLR_KIND_TRU:
            return "trumatch.cpl";
        case CLR_KIND_PAN_PROC:
            return "pantone.cpl";
        case CLR_KIND_RGBSTD:
            return "rgbstd.cpl";
        case CLR_KIND_FOCTONE:
            return "focolton.cpl";
        case CLR_KIND_DUPONT:
            return "dupont.cpl";
        case CLR_KIND_TOYO:
            return "toyo.cpl";
        case CLR_KIND_DIC:
            return "dic.cpl";
        case CLR_KIND_LABPAL:
            return "labpal.cpl";
        case CLR_KIND_NETSCAPE:
            return "netscape.cpl";
        case CLR_KIND_EXPLORER:
            return "explorer.cpl";
        default:
            return nullptr;
    }
}

int BuildFromBook(CLRPaletteSlot* slot, int kind) {
    bool inks = kind == CLR_KIND_PAN_SPOT;
    int n = inks ? CLRInkCount() : CLRHexCount();
    if (n > CLR_PALETTE_LIMIT) n = CLR_PALETTE_LIMIT;
    if (!CLREmptySlot(slot, n + 1)) return Fatal(1000, "palfile", __LINE__), 0;
    CLRPaletteEntry* e = Entries(slot);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        CLRColor c;
        if (!(inks ? CLRGetSpotInkColor(i, &c) : CLRGetHexColor(i, &c))) continue;
        e[count].color = c;
        if (inks)
            CLRGetInkName(c.value.spot.number, e[count].name, CLR_ENTRY_NAME);
        else
            CLRGetHexName(c.value.spot.number, e[count].name, CLR_ENTRY_NAME);
        e[count].color.tint = 100;
        ++count;
    }
    slot->count = count;
    slot->changed = 0;
    return 1;
}
}  // namespace

CLRLoadResult CLRLoadPaletteResult(CLRPaletteSet* set, int kind, const char* path) {
    const CLRSystem* s = CLRGetSystem();
    if (kind == CLR_KIND_USER) {
        CLRPaletteSlot* user = &set->slots[0];
        if (path) CopyText(user->path, sizeof user->path, path, strlen(path));
        const char* extension = FileExtension(user->path);
        if (!extension) return CLR_LOAD_NOT_READ;
        bool pal = strcasecmp(extension, "pal") == 0, ipl = strcasecmp(extension, "ipl") == 0;
        CLRLoadResult result;
        if (pal || ipl) {
            result = ReadTextPalette(set, user, pal);
        } else {
            user->kind = CLR_KIND_USER;
            result = ReadPalette(user, 0);
        }
        if (result == CLR_LOAD_READ && set->iniPath[0]) s->setUserPalettePath(set->iniPath, user->path);
        return result;
    }
    CLRPaletteSlot* fixed = &set->slots[1];
    auto shareUserInks = [fixed]() {
        CLRPaletteSlot* inks;
        if (!CLRGetUserInks(&inks)) return CLR_LOAD_NOT_READ;
        ShareUserInks(fixed);
        return CLR_LOAD_READ;
    };
    if (kind == CLR_KIND_USERINKS && fixed->kind == CLR_KIND_USERINKS) return shareUserInks();
    if (fixed->kind == kind && !path && (fixed->entries || kind == CLR_KIND_USERINKS)) return CLR_LOAD_READ;
    // Let go of shared user inks without freeing them; free anything else.
    if (SharesUserInks(fixed)) fixed->entries = nullptr;
    CLRClearSlot(fixed);
    fixed->kind = kind;
    fixed->path[0] = 0;
    if (kind == CLR_KIND_USERINKS) return shareUserInks();
    if (!path && (kind == CLR_KIND_PAN_SPOT || kind == CLR_KIND_PAN_HEX))
        return BuildFromBook(fixed, kind) ? CLR_LOAD_READ : CLR_LOAD_NO_MEMORY;
    if (path) {
        CopyText(fixed->path, sizeof fixed->path, path, strlen(path));
    } else {
        const char* file = KindFile(kind);
        char dir[CLR_MAX_PATH];
        if (!file || !s->dataDir(dir, sizeof dir) ||
            !CLRJoinPath(fixed->path, sizeof fixed->path, dir, file)) {
            fixed->kind = 0;
            return CLR_LOAD_NOT_READ;
        }
    }
    return ReadPalette(fixed, 0);
}

int CLRLoadPalette(CLRPaletteSet* set, int kind, const char* path) {
    return CLRLoadPaletteResult(set, kind, path) == CLR_LOAD_READ;
}

int CLRLoadUserPalette(CLRPaletteSet* set) {
    char path[CLR_MAX_PATH];
    if (!CLRGetSystem()->getUserPalettePath(set->iniPath, path, sizeof path)) return 0;
    return CLRLoadPalette(set, CLR_KIND_USER, path);
}

int CLRSaveUserPalette(CLRPaletteSet* set) {
    CLRPaletteSlot* user = &set->slots[0];
    const CLRSystem* s = CLRGetSystem();
    if (!user->path[0] || !CLRWritePaletteFile(user, user->name)) {
        s->warnFile(CLR_WARN_CANNOT_CREATE, user->path);
        return 0;
    }
    if (set->iniPath[0]) s->setUserPalettePath(set->iniPath, user->path);
    user->changed = 0;
    user->needsSaving = 0;
    return 1;
}

CLRPaletteSlot* CLRPaletteSlotOf(CLRPaletteSet* set, int kind) {
    if (kind == CLR_KIND_IMAGE) return set->slots[2].entries ? &set->slots[2] : &set->slots[0];
    if (kind == CLR_KIND_USER) return &set->slots[0];
    if (kind == CLR_KIND_CUSFIXED) return &set->slots[1];
    if ((kind >= 1 && kind <= 3) || (kind >= 7 && kind <= 16)) {
        CLRLoadPalette(set, kind, nullptr);
        return &set->slots[1];
    }
    return nullptr;
}

CLRPaletteEntry* CLRLockPalette(CLRPaletteSet* set, int kind) {
    CLRPaletteSlot* slot = CLRPaletteSlotOf(set, kind);
    return slot ? Entries(slot) : nullptr;
}

void CLRUnlockPalette(CLRPaletteSet* set, int kind) {
    CLRPaletteSlot* slot = CLRPaletteSlotOf(set, kind);
    if (slot) MemHandleUnlock(slot->entries);
}

int CLRGetPaletteCount(CLRPaletteSet* set, int kind) {
    CLRPaletteSlot* slot = CLRPaletteSlotOf(set, kind);
    return slot ? slot->count : 0;
}

int CLRGrowPalette(CLRPaletteSet* set, int kind, int extra) {
    CLRPaletteSlot* slot = CLRPaletteSlotOf(set, kind);
    return slot ? CLRGrowSlot(slot, extra) : 0;
}

int CLRAddPaletteColor(CLRPaletteSet* set, const CLRColor* color, const char* name) {
    bool toInks = color->kind == CLR_KIND_USERINKS;
    CLRPaletteSlot* slot;
    if (toInks) {
        if (!CLRIsPlainModel(color->model)) return -1;
        if (!CLRGetUserInks(&slot)) return -1;
    } else {
        slot = &set->slots[0];
    }
    int index;
    if (slot->count >= CLR_PALETTE_LIMIT) {
        if (toInks) return -1;
        index = slot->count - 1;  // a full user palette takes it in place of its last colour
    } else {
        // Room first: a failed growth leaves the palette as it was.
        if (slot->count + 1 >= CLRSlotRoom(slot) && !CLRGrowSlot(slot, 1)) return -1;
        index = slot->count;
    }
    CLRPaletteEntry* e = Entries(slot);
    if (!e) {
        Fatal(1001, "palfile", __LINE__);
        return -1;
    }
    e[index].color = *color;
    CopyText(e[index].name, sizeof e[index].name, name ? name : "", name ? strlen(name) : 0);
    if (index == slot->count) ++slot->count;
    slot->changed = 1;
    slot->needsSaving = 1;
    if (toInks && set->slots[1].kind == CLR_KIND_USERINKS) ShareUserInks(&set->slots[1]);
    if (set->notify) set->notify(set->notifyData, CLR_MSG_PALETTE_CHANGED, CLR_PALETTE_CHANGED_USER, 0);
    return index;
}

void CLRFreePaletteSet(CLRPaletteSet* set) {
    for (CLRPaletteSlot& s : set->slots) {
        if (SharesUserInks(&s)) s.entries = nullptr;
        CLRClearSlot(&s);
    }
}
