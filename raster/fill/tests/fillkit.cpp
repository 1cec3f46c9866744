#include "raster/fill/tests/fillkit.h"

#include <string.h>

#include <algorithm>

#include "colour/clrconvert.h"
#include "raster/merge/mergeops.h"
#include "raster/merge/tests/reference.h"
#include "shared/base/noop.h"

namespace filltest {

const std::vector<FillTable>& FillTables() {
    static const std::vector<FillTable> tables = {
        {"RGB24", IMGFillOpTableRGB24, Kind::RGB24, 3},
        {"Lab24", IMGFillOpTableLab24, Kind::Lab24, 3},
        {"CMYK32", IMGFillOpTableCMYK32, Kind::CMYK32, 4},
        {"Gray8", IMGFillOpTableGray8, Kind::Gray8, 1},
        {"Palette8", IMGFillOpTablePalette8, Kind::Palette8, 1},
        {"Bitmap1", IMGFillOpTableBitmap1, Kind::Bitmap1, 1},
        {"RGB48", IMGFillOpTableRGB48, Kind::RGB48, 6},
        {"Gray16", IMGFillOpTableGray16, Kind::Gray16, 2},
    };
    return tables;
}

void PrintTo(const FillTable& table, std::ostream* os) { *os << table.name; }

const FillTable& FillTableOf(Kind kind) {
    for (const FillTable& t : FillTables()) {
        if (t.kind == kind) return t;
    }
    return FillTables()[0];
}

std::string CellName(const FillTable& table, int mode, int slot) {
    return std::string(table.name) + " fill row " + std::to_string(mode) + " (" + kerneltest::ModeWord(mode) +
           ") slot " + std::to_string(slot) + " (" + kerneltest::SlotWord(slot) + ")";
}

void UniformEntries(uint8_t (*entries)[3]) {
    for (int n = 0; n < 216; ++n) {
        entries[n][0] = static_cast<uint8_t>(51 * (n % 6));
        entries[n][1] = static_cast<uint8_t>(51 * ((n / 6) % 6));
        entries[n][2] = static_cast<uint8_t>(51 * (n / 36));
    }
    for (int k = 0; k < 20; ++k) {
        uint8_t v = static_cast<uint8_t>(255 * k / 19);
        entries[216 + k][0] = entries[216 + k][1] = entries[216 + k][2] = v;
    }
}

TestPalette::TestPalette(bool uniform, int16_t count, uint32_t seed) {
    if (uniform) {
        palette.kind = IMG_PALETTE_KIND_UNIFORM;
        palette.count = 236;
        UniformEntries(palette.entries);
        return;
    }
    palette.kind = 1;
    palette.count = count;
    Random random(seed);
    for (int n = 0; n < count; ++n) {
        for (int k = 0; k < 3; ++k) palette.entries[n][k] = kerneltest::SampleByte(random);
        // Every ninth colour repeats an earlier one: the first of equals wins.
        if (n > 0 && n % 9 == 0) memcpy(palette.entries[n], palette.entries[random() % n], 3);
    }
    palette.inverse = IMGCreateInverseLookup(count);
    palette.inverseState = 1;
}

TestPalette::~TestPalette() { IMGDestroyInverseLookup(palette.inverse); }

size_t RowBytes(const FillTable& table, int32_t count, int bitOffset) {
    if (count <= 0) return 0;
    if (table.kind == Kind::Bitmap1) return (static_cast<size_t>(bitOffset) + count + 7) / 8;
    return static_cast<size_t>(count) * table.pixelSize;
}

namespace {

// Bytes in an allocation of exactly their size (null when absent).
struct Exact {
    Exact(const std::vector<uint8_t>& bytes, bool present) {
        if (!present) return;
        storage.reset(new uint8_t[bytes.size() + 1]);
        if (!bytes.empty()) memcpy(storage.get(), bytes.data(), bytes.size());
        data = storage.get();
    }
    std::unique_ptr<uint8_t[]> storage;
    uint8_t* data = nullptr;
};

}  // namespace

std::vector<uint8_t> RunFill(const IMGKernelCell& cell, int slot, const FillCall& call, bool* guardsIntact,
                             size_t dstOffset) {
    kerneltest::Row dst(call.dst.size(), dstOffset);
    dst.Assign(call.dst);
    // A weight row of the exact count: the sanitizers see a read past it.
    std::vector<uint8_t> row1(call.row1.begin(), call.row1.begin() + std::max(call.count, 0)),
        row2(call.row2.begin(), call.row2.begin() + std::max(call.count, 0));
    Exact w1(row1, kerneltest::UsesRow1(slot)), w2(row2, kerneltest::UsesRow2(slot));
    IMGBlendWeights weights = {w1.data, w2.data, call.opacity};
    const IMGBlendWeights* given = slot == 0 ? nullptr : &weights;
    // A NoOperation cell is called as the function it is.
    if (IMGIsNoOperation(cell))
        NoOperation(&call.context, call.count, dst.data(), given);
    else
        cell.fill(&call.context, call.count, dst.data(), given);
    if (guardsIntact) *guardsIntact = dst.GuardsIntact();
    const uint8_t* d = dst.data();
    return std::vector<uint8_t>(d, d + dst.size());
}

void SampleColour(const FillTable& table, Random& random, CLRColor* color) {
    *color = CLRColor{};
    for (auto& b : color->value.bytes) b = kerneltest::SampleByte(random);
    color->word = kerneltest::SampleWord(random);
    color->kind = CLR_KIND_CONVERTED;
    switch (table.kind) {
        case Kind::RGB24:
            color->model = CLR_MODEL_RGB255;
            break;
        case Kind::Lab24:
            color->model = CLR_MODEL_LAB255;
            break;
        case Kind::CMYK32:
            color->model = CLR_MODEL_CMYK255;
            break;
        case Kind::Gray8:
            color->model = CLR_MODEL_GRAY255;
            break;
        case Kind::Palette8:
            color->model = CLR_MODEL_PALETTE_INDEX;
            color->value.bytes[1] = 0;
            break;
        case Kind::Bitmap1:
            color->model = CLR_MODEL_BW;
            // Half the colours clear: a zero word, or one byte set.
            if (random() & 1)
                memset(color->value.bytes, 0, 4);
            else if (random() & 1) {
                memset(color->value.bytes, 0, 4);
                color->value.bytes[random() % 4] = static_cast<uint8_t>(1 + random() % 255);
            }
            break;
        case Kind::RGB48: {
            color->model = CLR_MODEL_RGB48;
            uint16_t g = kerneltest::SampleWord(random), r = kerneltest::SampleWord(random);
            memcpy(color->value.bytes, &g, 2);
            memcpy(color->value.bytes + 2, &r, 2);
            break;
        }
        case Kind::Gray16: {
            color->model = CLR_MODEL_GRAY16;
            uint16_t v = kerneltest::SampleWord(random);
            memcpy(color->value.bytes, &v, 2);
            break;
        }
        default:
            break;
    }
}

FillCall SampleFill(const FillTable& table, int32_t count, Random& random, const IMGPalette* palette) {
    FillCall call;
    call.count = count;
    call.context.pixelSize = table.pixelSize;
    if (table.kind == Kind::Bitmap1) call.context.bitOffset = static_cast<int32_t>(random() % 8);
    call.context.palette = const_cast<IMGPalette*>(palette);
    SampleColour(table, random, &call.context.color);
    bool wide = kerneltest::Wide(table.kind);
    call.dst.resize(RowBytes(table, count, call.context.bitOffset));
    for (size_t i = 0; i < call.dst.size(); i += wide ? 2 : 1) {
        if (wide) {
            uint16_t v = kerneltest::SampleWord(random);
            call.dst[i] = static_cast<uint8_t>(v);
            call.dst[i + 1] = static_cast<uint8_t>(v >> 8);
        } else {
            call.dst[i] =
                table.kind == Kind::Bitmap1 ? static_cast<uint8_t>(random()) : kerneltest::SampleByte(random);
        }
    }
    if (table.kind == Kind::Palette8 && palette) {
        int entries = palette->count;
        for (auto& b : call.dst) {
            b = static_cast<uint8_t>(random() % 16 == 0 ? entries + random() % (256 - entries + 1)
                                                        : random() % entries);
        }
        call.context.color.value.bytes[0] = static_cast<uint8_t>(random() % entries);
    }
    call.row1.resize(count > 0 ? count : 0);
    call.row2.resize(call.row1.size());
    for (auto& b : call.row1) b = kerneltest::SampleByte(random);
    for (auto& b : call.row2) b = kerneltest::SampleByte(random);
    call.opacity = kerneltest::SampleByte(random);
    return call;
}

std::vector<uint8_t> ColourPixel(const FillTable& table, const CLRColor& color) {
    const uint8_t* v = color.value.bytes;
    switch (table.kind) {
        case Kind::RGB24:
        case Kind::Lab24:
            return {v[0], v[1], v[2]};
        case Kind::CMYK32:
            return {v[0], v[1], v[2], v[3]};
        case Kind::Gray8:
        case Kind::Palette8:
            return {v[0]};
        case Kind::Bitmap1:
            return {static_cast<uint8_t>((v[0] | v[1] | v[2] | v[3]) != 0 ? 0xFF : 0x00)};
        case Kind::RGB48:
            return {static_cast<uint8_t>(color.word),
                    static_cast<uint8_t>(color.word >> 8),
                    v[0],
                    v[1],
                    v[2],
                    v[3]};
        case Kind::Gray16:
            return {v[0], v[1]};
        default:
            return {};
    }
}

kerneltest::Call AsMerge(const FillTable& table, const FillCall& fill) {
    kerneltest::Call call;
    call.count = fill.count;
    call.context.destBitOffset = fill.context.bitOffset;
    call.context.sourcePixelSize = call.context.destPixelSize = table.pixelSize;
    call.dst = fill.dst;
    std::vector<uint8_t> pixel = ColourPixel(table, fill.context.color);
    size_t pixels = table.kind == Kind::Bitmap1 ? RowBytes(table, fill.count, 0) : std::max(fill.count, 0);
    for (size_t i = 0; i < pixels; ++i) call.src.insert(call.src.end(), pixel.begin(), pixel.end());
    call.row1 = fill.row1;
    call.row2 = fill.row2;
    call.opacity = fill.opacity;
    return call;
}

namespace {

int T(int n) { return IMGMultiplyTable[n]; }

// The weight of pixel i by the weighting forms of the slot (1 to 5).
int SlotWeight(int slot, const FillCall& call, int i) {
    int r1 = call.row1[i], r2 = call.row2[i], o = call.opacity;
    switch (slot) {
        case 1:
            return r1;
        case 2:
            return o;
        case 3:
            return T(r1 * r2);
        case 4:
            return T(r1 * o);
        default:
            return static_cast<int>(kerneltest::RefW5(uint64_t{1} * r1 * r2 * o));
    }
}

// The RGB24 colour mode: the colour's hue and saturation by the colour
// library's conversion of the record, the pixel's own brightness; weighted,
// the saturations blended and the hue the colour's.
std::vector<uint8_t> ColourModeModel(int slot, const FillCall& call) {
    std::vector<uint8_t> dst = call.dst;
    CLRColor colour = {};
    CLRConvertColor(&colour, CLR_MODEL_HSB, &call.context.color);
    for (int i = 0; i < call.count; ++i) {
        uint8_t* d = &dst[3 * static_cast<size_t>(i)];
        CLRColor own = {}, hsb = {}, rgb = {};
        IMGRgbToHsb(&own, d[2], d[1], d[0]);
        int saturation = colour.value.hsb.saturation;
        if (slot != 0) {
            int w = SlotWeight(slot, call, i);
            saturation = T(saturation * w + own.value.hsb.saturation * (255 - w));
        }
        hsb.model = CLR_MODEL_HSB;
        hsb.value.hsb.hue = colour.value.hsb.hue;
        hsb.value.hsb.saturation = static_cast<uint8_t>(saturation);
        hsb.value.hsb.brightness = own.value.hsb.brightness;
        IMGHsbToRgb(&rgb, &hsb);
        memcpy(d, rgb.value.bytes, 3);
    }
    return dst;
}

}  // namespace

std::vector<uint8_t> FillModel(const FillTable& table, int mode, int slot, const FillCall& call) {
    if (table.kind == Kind::Palette8) {
        if (slot == 0) return std::vector<uint8_t>(call.dst.size(), call.context.color.value.bytes[0]);
        return PaletteModel(slot, call);
    }
    if (table.kind == Kind::RGB24 && mode == IMG_MODE_COLOR) return ColourModeModel(slot, call);
    return kerneltest::Reference(kerneltest::TableOf(table.kind), mode, slot, AsMerge(table, call));
}

int UniformIndexModel(int c0, int c1, int c2) {
    if (c0 == c1 && c1 == c2) {
        // The nearest of the 20 greys by the ramp's own rounding; cube black
        // and white at the ends.
        if (c0 <= 0) return 0;
        if (c0 >= 255) return 215;
        int n = 5 * c0 + 33;
        return n >= 1275 ? 215 : 216 + n / 67;
    }
    auto level = [](int v) { return std::min(255, std::max(0, v + 25)) / 51; };
    return 36 * level(c0) + 6 * level(c1) + level(c2);
}

std::vector<uint8_t> PaletteModel(int slot, const FillCall& call) {
    std::vector<uint8_t> dst = call.dst;
    const IMGPalette* p = call.context.palette;
    if (!p) return dst;
    int c = call.context.color.value.bytes[0];
    if (c >= p->count) return dst;
    bool uniform = p->kind == IMG_PALETTE_KIND_UNIFORM;
    if (!uniform && (p->inverseState != 1 || !p->inverse)) return dst;
    for (int i = 0; i < call.count; ++i) {
        // Slot 2 changes every pixel; the others leave those of row-1 byte 0,
        // slot 3 only those of both bytes 0.
        int r1 = call.row1[i], r2 = call.row2[i];
        bool chosen = slot == 2 || r1 != 0 || (slot == 3 && r2 != 0);
        if (!chosen || dst[i] >= p->count) continue;
        int w = SlotWeight(slot, call, i);
        const uint8_t* F = p->entries[c];
        const uint8_t* E = p->entries[dst[i]];
        int b[3];
        for (int k = 0; k < 3; ++k) b[k] = T(F[k] * w + E[k] * (255 - w));
        if (b[0] == E[0] && b[1] == E[1] && b[2] == E[2]) continue;
        if (uniform) {
            dst[i] = static_cast<uint8_t>(UniformIndexModel(b[2], b[1], b[0]));
            continue;
        }
        // The first entry of least distance, over every entry.
        int best = -1, bestDistance = 0;
        for (int n = 0; n < p->count; ++n) {
            const uint8_t* e = p->entries[n];
            int dist =
                (e[2] - b[2]) * (e[2] - b[2]) + (e[1] - b[1]) * (e[1] - b[1]) + (e[0] - b[0]) * (e[0] - b[0]);
            if (best < 0 || dist < bestDistance) best = n, bestDistance = dist;
        }
        dst[i] = static_cast<uint8_t>(best);
    }
    return dst;
}

}  // namespace filltest
