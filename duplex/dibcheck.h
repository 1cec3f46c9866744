// The byte layout of a device-independent bitmap as the wizard keeps it: an
// info header (40 bytes) or a core header (12 bytes), for bit-field pictures
// three 32-bit masks, then the colour table, then the bits; a BMP file is
// that after its 14-byte file header. Platform-free: every field is read
// through the bounded byte reader (base/bytes.h), never through a struct.
#pragma once
#include <cstddef>
#include <cstdint>

namespace dibfmt {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kCoreHeaderSize = 12;
// biCompression values the wizard knows.
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// Fields of a DIB whose header lies in the buffer (DibFitsIn checks that);
// a core header has no compression (kRgb) and no count of used colours.
bool HasInfoHeader(const unsigned char* dib);
int32_t Width(const unsigned char* dib);
int32_t Height(const unsigned char* dib);
unsigned BitCount(const unsigned char* dib);
uint32_t Compression(const unsigned char* dib);
// biClrUsed when set, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
uint32_t ColorCount(const unsigned char* dib);
// Offsets from the DIB's start: the colour table follows the header and
// the masks; the bits follow the colour table (4 bytes an entry after an
// info header, 3 after a core header).
size_t TableOffset(const unsigned char* dib);
size_t TableSize(const unsigned char* dib);
size_t BitsOffset(const unsigned char* dib);

}  // namespace dibfmt

// The DIB's header, masks and colour table, and the bits that drawing it
// reads, lie within size bytes: every row of an uncompressed or bit-field
// picture, the compressed size (biSizeImage) of an RLE picture. Refuses
// headers other than the two, more than 256 colours, a bit count that its
// compression does not allow, and compressions other than the four.
// Computed in 64 bits: no field can wrap a product into a small size.
bool DibFitsIn(const unsigned char* dib, size_t size);
