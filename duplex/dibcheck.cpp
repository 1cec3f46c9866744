#include "duplex/dibcheck.h"

#include "base/bytes.h"

namespace dibfmt {

namespace {

// The fields of a header, read from a view of exactly the header: the 40
// bytes of an info header or the 12 of a core header. Every view passed here
// was checked to lie inside its picture (DibFitsIn), or is the header of a
// picture that DibFitsIn accepted (AcceptedHeader).
bool IsInfo(const halvo::ByteView& h) { return h.size() == kInfoHeaderSize; }

int32_t WidthOf(const halvo::ByteView& h) {
    return IsInfo(h) ? (int32_t)h.Le32Or(4, 0) : (int32_t)h.Le16Or(4, 0);
}

int32_t HeightOf(const halvo::ByteView& h) {
    return IsInfo(h) ? (int32_t)h.Le32Or(8, 0) : (int32_t)h.Le16Or(6, 0);
}

unsigned BitCountOf(const halvo::ByteView& h) { return h.Le16Or(IsInfo(h) ? 14 : 10, 0); }

uint32_t CompressionOf(const halvo::ByteView& h) { return IsInfo(h) ? h.Le32Or(16, 0) : kRgb; }

uint32_t ColorCountOf(const halvo::ByteView& h) {
    if (IsInfo(h)) {
        uint32_t used = h.Le32Or(32, 0);
        if (used != 0) return used;
    }
    switch (BitCountOf(h)) {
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

// The three masks of a bit-field picture sit between header and table.
size_t TableOffsetOf(const halvo::ByteView& h) {
    return h.size() + (CompressionOf(h) == kBitFields ? 12 : 0);
}

size_t TableSizeOf(const halvo::ByteView& h) { return ColorCountOf(h) * (IsInfo(h) ? 4 : 3); }

size_t BitsOffsetOf(const halvo::ByteView& h) { return TableOffsetOf(h) + TableSizeOf(h); }

// The header of a picture that DibFitsIn accepted: as long as its first word
// says, which DibFitsIn found to be 40 or 12 and inside the picture.
halvo::ByteView AcceptedHeader(const unsigned char* dib) {
    return halvo::ByteView(dib, halvo::LoadLe32(dib) == kInfoHeaderSize ? kInfoHeaderSize : kCoreHeaderSize);
}

}  // namespace

bool HasInfoHeader(const unsigned char* dib) { return IsInfo(AcceptedHeader(dib)); }
int32_t Width(const unsigned char* dib) { return WidthOf(AcceptedHeader(dib)); }
int32_t Height(const unsigned char* dib) { return HeightOf(AcceptedHeader(dib)); }
unsigned BitCount(const unsigned char* dib) { return BitCountOf(AcceptedHeader(dib)); }
uint32_t Compression(const unsigned char* dib) { return CompressionOf(AcceptedHeader(dib)); }
uint32_t ColorCount(const unsigned char* dib) { return ColorCountOf(AcceptedHeader(dib)); }
size_t TableOffset(const unsigned char* dib) { return TableOffsetOf(AcceptedHeader(dib)); }
size_t TableSize(const unsigned char* dib) { return TableSizeOf(AcceptedHeader(dib)); }
size_t BitsOffset(const unsigned char* dib) { return BitsOffsetOf(AcceptedHeader(dib)); }

}  // namespace dibfmt

namespace {

using namespace dibfmt;

// Every row of an unpacked picture within left bytes. Rows are padded to 4
// bytes; a width of 2^31 pixels at 32 bits gives 2^33 bytes a row, so the
// row count is compared by division, never multiplied out.
bool RowsFit(const halvo::ByteView& header, uint64_t left) {
    int64_t w = WidthOf(header), h = HeightOf(header);
    uint64_t width = (uint64_t)(w < 0 ? -w : w), height = (uint64_t)(h < 0 ? -h : h);
    uint64_t stride = (width * BitCountOf(header) + 31) / 32 * 4;
    return stride == 0 || height <= left / stride;
}

// The compressed bits, biSizeImage bytes, within left bytes. The decoder
// stops at that size, so a size of 0 (allowed only for unpacked pictures)
// would leave it unbounded.
bool CompressedFits(const halvo::ByteView& header, uint64_t left) {
    uint32_t compressed = header.Le32Or(20, 0);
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
    uint32_t length = 0;
    if (!block.Le32(0, &length)) return false;
    if (length != kInfoHeaderSize && length != kCoreHeaderSize) return false;
    halvo::ByteView header;
    if (!block.Sub(0, length, &header)) return false;
    bool info = IsInfo(header);
    // Checked before any size is made of it: a palette has at most 256 entries.
    uint32_t used = 0;
    if (info && header.Le32(32, &used) && used > 256) return false;
    uint64_t start = (uint64_t)BitsOffsetOf(header);
    if (start > size) return false;
    uint64_t left = size - start;
    unsigned bits = BitCountOf(header);
    switch (CompressionOf(header)) {
        case kRgb:
            return UnpackedBitCount(bits, info) && RowsFit(header, left);
        case kBitFields:
            return (bits == 16 || bits == 32) && RowsFit(header, left);
        case kRle8:
            return bits == 8 && CompressedFits(header, left);
        case kRle4:
            return bits == 4 && CompressedFits(header, left);
        default:
            return false;
    }
}
