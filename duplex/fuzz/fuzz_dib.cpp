// The wizard's picture check over any bytes: whatever DibFitsIn accepts can
// be read whole within its size (header, bit-field masks, colour table, and
// every row of an unpacked picture or the compressed bits of an RLE one),
// measured here by the picture format's own rules, independently of the
// check, and read byte by byte from a block of exactly that size.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size ? size : 1]);
    if (size) memcpy(copy.get(), data, size);
    const unsigned char* dib = copy.get();
    if (!DibFitsIn(dib, size)) return 0;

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
    if (dibfmt::Width(dib) != width || dibfmt::Height(dib) != height || dibfmt::BitCount(dib) != bits)
        FuzzFail("the header's fields read differently");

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
