// The wizard's picture check over any bytes, against the picture format's
// own rules measured here independently of the check: what DibFitsIn
// accepts can be read whole within its size (header, bit-field masks,
// colour table, and every row of an unpacked picture or the compressed bits
// of an RLE one), read byte by byte from a block of exactly that size, and
// every field the layout gives the wizard is the format's; and what it
// refuses breaks one of the rules dibcheck.h gives (a header other than the
// two, more than 256 colours, a bit count its compression does not allow,
// another compression, or parts that do not fit), so that a picture the
// wizard could show is never refused. The rule an input meets is a path
// of its own here, so that the fuzzer keeps an input of each.
//
// Input: the bytes of a DIB (a BMP file without its 14-byte file header).
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "duplex/dibcheck.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

uint32_t Le16(const unsigned char* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const unsigned char* p) { return Le16(p) | Le16(p + 2) << 16; }

volatile unsigned g_sink;

// Reads count bytes from offset, which must lie within size.
void Touch(const unsigned char* dib, size_t size, uint64_t offset, uint64_t count, const char* part) {
    if (offset > size || count > size - offset)
        FuzzFail("an accepted picture's %s (%llu bytes at %llu) lies outside its %zu bytes", part,
                 (unsigned long long)count, (unsigned long long)offset, size);
    unsigned sum = 0;
    for (uint64_t i = 0; i < count; ++i) sum += dib[offset + i];
    g_sink = sum;
}

// Why the format refuses a picture of size bytes, or nullptr when every
// part of it lies inside. Sizes are measured in 64 bits.
const char* Refusal(const unsigned char* dib, size_t size) {
    if (size < 4) return "no header size";
    uint32_t header = Le32(dib);
    if (header != 40 && header != 12) return "another header";
    if (size < header) return "a header cut short";
    bool info = header == 40;
    uint32_t bits = Le16(dib + (info ? 14 : 10));
    uint32_t compression = info ? Le32(dib + 16) : 0;
    uint32_t used = info ? Le32(dib + 32) : 0;
    if (used > 256) return "more than 256 colours";
    uint64_t colours = used ? used : bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    uint64_t bitsAt = header + (compression == 3 ? 12 : 0) + colours * (info ? 4 : 3);
    if (bitsAt > size) return "masks or colour table past the end";
    uint64_t left = size - bitsAt;
    int64_t width = info ? (int32_t)Le32(dib + 4) : (int64_t)Le16(dib + 4);
    int64_t height = info ? (int32_t)Le32(dib + 8) : (int64_t)Le16(dib + 6);
    uint64_t w = (uint64_t)(width < 0 ? -width : width), h = (uint64_t)(height < 0 ? -height : height);
    uint64_t stride = (w * bits + 31) / 32 * 4;
    bool rowsFit = stride == 0 || h <= left / stride;
    uint32_t compressed = info ? Le32(dib + 20) : 0;
    switch (compression) {
        case 0:
            if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && !(info && (bits == 16 || bits == 32)))
                return info ? "an unpacked bit count" : "a core header's bit count";
            return rowsFit ? nullptr : "unpacked rows past the end";
        case 3:
            if (bits != 16 && bits != 32) return "a bit-field bit count";
            return rowsFit ? nullptr : "bit-field rows past the end";
        case 1:
        case 2:
            if (bits != (compression == 1 ? 8u : 4u)) return "an RLE bit count";
            if (compressed == 0) return "RLE bits of no size";
            return compressed <= left ? nullptr : "RLE bits past the end";
        default:
            return "another compression";
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
    if (size) memcpy(copy.get(), data, size);
    const unsigned char* dib = copy.get();
    const char* refusal = Refusal(dib, size);
    bool accepted = DibFitsIn(dib, size);
    if (!accepted) {
        if (!refusal) FuzzFail("a picture of %zu bytes was refused, though every part of it fits", size);
        return 0;
    }
    if (refusal) FuzzFail("a picture of %zu bytes was accepted with %s", size, refusal);

    // The format's rules: a 40-byte info header or a 12-byte core header.
    Touch(dib, size, 0, 4, "header size");
    uint32_t header = Le32(dib);
    if (header != 40 && header != 12) FuzzFail("a header of %u bytes was accepted", header);
    Touch(dib, size, 0, header, "header");
    bool info = header == 40;
    int64_t width = info ? (int32_t)Le32(dib + 4) : (int64_t)Le16(dib + 4);
    int64_t height = info ? (int32_t)Le32(dib + 8) : (int64_t)Le16(dib + 6);
    uint32_t bits = Le16(dib + (info ? 14 : 10));
    uint32_t compression = info ? Le32(dib + 16) : 0;
    uint32_t used = info ? Le32(dib + 32) : 0;
    uint64_t colours = used ? used : bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    if (colours > 256) FuzzFail("%llu colours were accepted", (unsigned long long)colours);
    uint64_t masks = compression == 3 ? 12 : 0;
    uint64_t table = colours * (info ? 4 : 3);
    Touch(dib, size, header, masks, "masks");
    Touch(dib, size, header + masks, table, "colour table");
    uint64_t bitsAt = header + masks + table;
    if (dibfmt::BitsOffset(dib) != bitsAt || dibfmt::TableOffset(dib) != header + masks ||
        dibfmt::TableSize(dib) != table)
        FuzzFail("the layout's offsets differ from the format's (bits at %zu, not %llu)",
                 dibfmt::BitsOffset(dib), (unsigned long long)bitsAt);
    // Every field the wizard reads through the layout, as the format gives it.
    if (dibfmt::HasInfoHeader(dib) != info || dibfmt::Width(dib) != width || dibfmt::Height(dib) != height ||
        dibfmt::BitCount(dib) != bits || dibfmt::Compression(dib) != compression ||
        dibfmt::ColorCount(dib) != colours)
        FuzzFail(
            "the header's fields read differently (info %d, %lldx%lld, %u bits, compression %u, %llu "
            "colours)",
            info, (long long)width, (long long)height, bits, compression, (unsigned long long)colours);

    switch (compression) {
        case 0:    // unpacked
        case 3: {  // bit fields
            uint64_t w = (uint64_t)(width < 0 ? -width : width);
            uint64_t h = (uint64_t)(height < 0 ? -height : height);
            uint64_t stride = (w * bits + 31) / 32 * 4;
            if (stride && h > (size - bitsAt) / stride)
                FuzzFail("%llu rows of %llu bytes do not fit in %zu bytes after the bits' start",
                         (unsigned long long)h, (unsigned long long)stride, size);
            for (uint64_t row = 0; row < h && stride; ++row)
                Touch(dib, size, bitsAt + row * stride, stride, "row");
            break;
        }
        case 1:  // RLE8
        case 2:  // RLE4
            Touch(dib, size, bitsAt, Le32(dib + 20), "compressed bits");
            break;
        default:
            FuzzFail("compression %u was accepted", compression);
    }
    return 0;
}
