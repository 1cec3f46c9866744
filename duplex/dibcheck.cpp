#include "duplex/dibcheck.h"

namespace dibfmt {

uint16_t ReadLe16(const unsigned char* p) { return (uint16_t)(p[0] | (p[1] << 8)); }

uint32_t ReadLe32(const unsigned char* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

bool HasInfoHeader(const unsigned char* dib) { return ReadLe32(dib) == kInfoHeaderSize; }

int32_t Width(const unsigned char* dib) {
    return HasInfoHeader(dib) ? (int32_t)ReadLe32(dib + 4) : (int32_t)ReadLe16(dib + 4);
}

int32_t Height(const unsigned char* dib) {
    return HasInfoHeader(dib) ? (int32_t)ReadLe32(dib + 8) : (int32_t)ReadLe16(dib + 6);
}

unsigned BitCount(const unsigned char* dib) { return ReadLe16(dib + (HasInfoHeader(dib) ? 14 : 10)); }

uint32_t Compression(const unsigned char* dib) { return HasInfoHeader(dib) ? ReadLe32(dib + 16) : kRgb; }

uint32_t ColorCount(const unsigned char* dib) {
    if (HasInfoHeader(dib)) {
        uint32_t used = ReadLe32(dib + 32);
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
    return ReadLe32(dib) + (Compression(dib) == kBitFields ? 12 : 0);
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
    uint32_t compressed = ReadLe32(dib + 20);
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
    if (!dib || size < 4) return false;
    uint32_t header = ReadLe32(dib);
    if (header != kInfoHeaderSize && header != kCoreHeaderSize) return false;
    if (size < header) return false;
    bool info = header == kInfoHeaderSize;
    // Checked before any size is made of it: a palette has at most 256 entries.
    if (info && ReadLe32(dib + 32) > 256) return false;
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
