#include "duplex/dibcheck.h"

#include "base/bytes.h"

namespace dibfmt {

namespace {

// The header of a DIB that DibFitsIn accepted: the 40 bytes of an info
// header or the 12 of a core header, whichever its first word names.
halvo::ByteView Header(const unsigned char* dib) {
    const bool info = halvo::ByteView(dib, 4).Le32Or(0, 0) == kInfoHeaderSize;
    return halvo::ByteView(dib, info ? kInfoHeaderSize : kCoreHeaderSize);
}

}  // namespace

bool HasInfoHeader(const unsigned char* dib) { return Header(dib).size() == kInfoHeaderSize; }

int32_t Width(const unsigned char* dib) {
    const halvo::ByteView h = Header(dib);
    return HasInfoHeader(dib) ? (int32_t)h.Le32Or(4, 0) : (int32_t)h.Le16Or(4, 0);
}

int32_t Height(const unsigned char* dib) {
    const halvo::ByteView h = Header(dib);
    return HasInfoHeader(dib) ? (int32_t)h.Le32Or(8, 0) : (int32_t)h.Le16Or(6, 0);
}

unsigned BitCount(const unsigned char* dib) { return Header(dib).Le16Or(HasInfoHeader(dib) ? 14 : 10, 0); }

uint32_t Compression(const unsigned char* dib) {
    return HasInfoHeader(dib) ? Header(dib).Le32Or(16, 0) : kRgb;
}

uint32_t ColorCount(const unsigned char* dib) {
    if (HasInfoHeader(dib)) {
        uint32_t used = Header(dib).Le32Or(32, 0);
        if (used != 0) return used;
    }
    switch (BitCount(dib)) {
        case 1:
            return 2;
        case 4:
            return 16;
        case 8:
            return 256;
        default:
            return 0;
    }
}

size_t TableOffset(const unsigned char* dib) {
    // The three masks of a bit-field picture sit between header and table.
    return Header(dib).size() + (Compression(dib) == kBitFields ? 12 : 0);
}

size_t TableSize(const unsigned char* dib) { return ColorCount(dib) * (HasInfoHeader(dib) ? 4 : 3); }

size_t BitsOffset(const unsigned char* dib) { return TableOffset(dib) + TableSize(dib); }

}  // namespace dibfmt

namespace {

using namespace dibfmt;

// Every row of an unpacked picture within left bytes. Rows are padded to 4
// bytes; a width of 2^31 pixels at 32 bits gives 2^33 bytes a row, so the
// row count is compared by division, never multiplied out.
bool RowsFit(const unsigned char* dib, uint64_t left) {
    int64_t w = Width(dib), h = Height(dib);
    uint64_t width = (uint64_t)(w < 0 ? -w : w), height = (uint64_t)(h < 0 ? -h : h);
    uint64_t stride = (width * BitCount(dib) + 31) / 32 * 4;
    return stride == 0 || height <= left / stride;
}

// The compressed bits, biSizeImage bytes, within left bytes. The decoder
// stops at that size, so a size of 0 (allowed only for unpacked pictures)
// would leave it unbounded.
bool CompressedFits(const unsigned char* dib, uint64_t left) {
    uint32_t compressed = Header(dib).Le32Or(20, 0);
    return compressed != 0 && compressed <= left;
}

bool UnpackedBitCount(unsigned bits, bool infoHeader) {
    switch (bits) {
        case 1:
        case 4:
        case 8:
        case 24:
            return true;
        case 16:
        case 32:
            return infoHeader;  // a core header has no such pictures
        default:
            return false;
    }
}

}  // namespace

bool DibFitsIn(const unsigned char* dib, size_t size) {
    const halvo::ByteView block(dib, size);
    uint32_t header = 0;
    if (!block.Le32(0, &header)) return false;
    if (header != kInfoHeaderSize && header != kCoreHeaderSize) return false;
    if (!block.Has(0, header)) return false;
    bool info = header == kInfoHeaderSize;
    // Checked before any size is made of it: a palette has at most 256 entries.
    if (info && block.Le32Or(32, 0) > 256) return false;
    uint64_t start = (uint64_t)BitsOffset(dib);
    if (start > size) return false;
    uint64_t left = size - start;
    unsigned bits = BitCount(dib);
    switch (Compression(dib)) {
        case kRgb:
            return UnpackedBitCount(bits, info) && RowsFit(dib, left);
        case kBitFields:
            return (bits == 16 || bits == 32) && RowsFit(dib, left);
        case kRle8:
            return bits == 8 && CompressedFits(dib, left);
        case kRle4:
            return bits == 4 && CompressedFits(dib, left);
        default:
            return false;
    }
}
