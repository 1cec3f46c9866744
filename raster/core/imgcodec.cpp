#include "raster/core/imgcodec.h"

#include <string.h>

#include "raster/core/imgcodecwide.h"
#include "raster/core/imgimage.h"
#include "raster/core/imgtables.h"
#include "base/bytes.h"

uint32_t IMGCodecLowThreshold = 1310720u;
uint32_t IMGCodecHighThreshold = 167772160u;

namespace {

// ---------------------------------------------------------------------------
// Tables, built once on first use.

struct CodecTables {
    uint32_t magnitude[256];     // |b| of a difference byte read as signed
    uint8_t signExtend[8][256];  // [s][f]: the s + 1-bit field f, sign-extended to a byte
    CodecTables() {
        for (int b = 0; b < 256; ++b) magnitude[b] = b < 128 ? b : 256 - b;
        for (int s = 0; s < 8; ++s) {
            for (int f = 0; f < 256; ++f) {
                int bits = s + 1;
                int field = f & ((1 << bits) - 1);
                int value = field & (1 << s) ? field - (1 << bits) : field;
                signExtend[s][f] = static_cast<uint8_t>(value);
            }
        }
    }
};

const CodecTables& Tables() {
    static const CodecTables tables;
    return tables;
}

// The 16-bit types' samples are little-endian words; the loops stay inside
// the tile's rows. A sum or difference stores its low 16 bits.
uint16_t Load16(const uint8_t* p) { return halvo::LoadLe16(p); }
void Store16(uint8_t* p, unsigned v) { halvo::PutLe16(p, static_cast<uint16_t>(v)); }

// The channel step of the predictor in bytes (8-bit types) or values
// (16-bit types); 0 for a type without rule.
int PixelStep(int type, bool* wide) {
    *wide = false;
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            return 3;
        case IMG_TYPE_CMYK32:
            return 4;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
            return 1;
        case IMG_TYPE_RGB48:
            *wide = true;
            return 3;
        case IMG_TYPE_GRAY16:
            *wide = true;
            return 1;
        default:
            return 0;
    }
}

int32_t PackWordBytes(uint8_t* output, const uint8_t* tile, int32_t count);
int UnpackWordBytes(uint8_t* tile, const uint8_t* input, int32_t count, int32_t inputLength);

// |a - b| of two unsigned bytes: the measure of the packed vertical pass.
uint32_t AbsDiff(uint8_t a, uint8_t b) { return a > b ? a - b : b - a; }

uint32_t Magnitude16(unsigned d) {
    int v = static_cast<int16_t>(d);
    return static_cast<uint32_t>(v < 0 ? -v : v);
}

// ---------------------------------------------------------------------------
// Bit streams, least significant bit first.

class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    // bits <= 32.
    void Put(uint32_t value, int bits) {
        acc_ |= (static_cast<uint64_t>(value) & ((uint64_t(1) << bits) - 1)) << fill_;
        fill_ += bits;
        if (fill_ >= 32) {
            for (int i = 0; i < 4; ++i) out_[bytes_ + i] = static_cast<uint8_t>(acc_ >> (8 * i));
            bytes_ += 4;
            acc_ >>= 32;
            fill_ -= 32;
        }
    }
    // Whole bytes written plus the byte that holds the next bit, which is
    // written too (its unused bits 0).
    int32_t Finish() {
        Flush();
        out_[bytes_] = static_cast<uint8_t>(acc_);
        return bytes_ + 1;
    }
    // The bytes that hold any bit written.
    int32_t FinishTouched() {
        Flush();
        if (fill_ > 0) out_[bytes_++] = static_cast<uint8_t>(acc_);
        return bytes_;
    }

private:
    void Flush() {
        while (fill_ >= 8) {
            out_[bytes_++] = static_cast<uint8_t>(acc_);
            acc_ >>= 8;
            fill_ -= 8;
        }
    }
    uint8_t* out_;
    int32_t bytes_ = 0;
    uint64_t acc_ = 0;
    int fill_ = 0;
};

// Reads fields of up to 25 bits inside a bounded input; past its end Get
// fails. Away from the end a field comes from one 8-byte load.
class BitReader {
public:
    BitReader(const uint8_t* in, int32_t length)
        : in_(in), length_(length > 0 ? static_cast<uint64_t>(length) : 0), bits_(length_ * 8) {}
    bool Get(int n, uint32_t* value) {
        if (pos_ + n > bits_) return false;
        uint64_t byte = pos_ >> 3;
        uint64_t word = 0;
        if (byte + 8 <= length_) {
            memcpy(&word, in_ + byte, 8);
            word = LittleEndian(word);
        } else {
            for (uint64_t i = 0; byte + i < length_; ++i)
                word |= static_cast<uint64_t>(in_[byte + i]) << (8 * i);
        }
        *value = static_cast<uint32_t>(word >> (pos_ & 7)) & ((1u << n) - 1);
        pos_ += n;
        return true;
    }

    // True when the next bits and the 8-byte load of the last of them lie
    // inside the input: GetFast may then read them.
    bool Room(uint64_t bits) const { return ((pos_ + bits) >> 3) + 8 <= length_; }
    // n <= 56 bits under the same rule.
    uint64_t GetWide(int n) {
        uint64_t word;
        memcpy(&word, in_ + (pos_ >> 3), 8);
        uint64_t value = (LittleEndian(word) >> (pos_ & 7)) & ((uint64_t(1) << n) - 1);
        pos_ += static_cast<uint64_t>(n);
        return value;
    }
    void Skip(uint64_t n) { pos_ += n; }
    uint32_t GetFast(int n) {
        uint64_t word;
        memcpy(&word, in_ + (pos_ >> 3), 8);
        uint32_t value = static_cast<uint32_t>(LittleEndian(word) >> (pos_ & 7)) & ((1u << n) - 1);
        pos_ += n;
        return value;
    }

private:
    static uint64_t LittleEndian(uint64_t w) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        return __builtin_bswap64(w);
#else
        return w;
#endif
    }
    const uint8_t* in_;
    uint64_t length_;
    uint64_t bits_;
    uint64_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Run building of the packers, over count values that value(i) gives (as
// unsigned field bits) and index(i) measures. maxRun: the values a run may
// hold; sameResets: a value of the run's index resets the excess (the
// values packer).
template <typename ValueAt, typename IndexAt>
int32_t Pack(uint8_t* output, int32_t count, int maxRun, int headerShift, bool sameResets, ValueAt value,
             IndexAt index) {
    BitWriter out(output);
    int32_t i = 0;
    while (i < count) {
        int w = index(i);
        int n = 1;
        int excess = 0;
        while (n < maxRun && i + n < count) {
            int w2 = index(i + n);
            if (w2 > w) {
                if (n * (w2 - w) > 8) break;
                w = w2;
                excess = 0;
            } else if (w2 == w) {
                if (sameResets) excess = 0;
            } else {
                excess += w - w2;
                if (excess > 10 && w - w2 >= 3) break;
            }
            ++n;
        }
        out.Put(static_cast<uint32_t>((w << headerShift) | (n - 1)), 8);
        if (w > 0)
            for (int k = 0; k < n; ++k) out.Put(value(i + k), w + 1);
        i += n;
    }
    return out.Finish();
}

// Reads (w, n) headers and their fields until count values are out; put(i,
// field, w) stores value i from its w + 1-bit field (w > 0) or 0 (w = 0).
// Values past count of a last run are read but not stored. 0 when the
// input ends first.
template <typename Put>
int Unpack(const uint8_t* input, int32_t inputLength, int32_t count, int headerShift, Put put) {
    BitReader in(input, inputLength);
    int32_t i = 0;
    while (i < count) {
        uint32_t header;
        if (!in.Get(8, &header)) return 0;
        int w = static_cast<int>(header >> headerShift);
        int n = static_cast<int>(header & ((1u << headerShift) - 1)) + 1;
        int stored = count - i < n ? count - i : n;
        if (w == 0) {
            for (int k = 0; k < stored; ++k) put(i + k, 0, 0);
        } else if (in.Room(static_cast<uint64_t>(n) * (w + 1))) {
            for (int k = 0; k < stored; ++k) put(i + k, in.GetFast(w + 1), w);
            for (int k = stored; k < n; ++k) in.GetFast(w + 1);
        } else {
            for (int k = 0; k < n; ++k) {
                uint32_t field;
                if (!in.Get(w + 1, &field)) return 0;
                if (k < stored) put(i + k, field, w);
            }
        }
        i += n;
    }
    return 1;
}

int WordIndex(uint16_t u) {
    int v = static_cast<int16_t>(u);
    if (v == 0) return 0;
    if (v == -1) return 1;
    int m = v > 0 ? v : -v - 1;
    int w = 0;
    while (m >> w) ++w;
    return w;
}

}  // namespace

// ---------------------------------------------------------------------------
// Predictor

namespace {

// The predictor's cost of bytes from `from` to `to` - 1 against the byte
// `back` before each: |a - b| of the unsigned bytes, or with `wrapped` the
// table's magnitude of the difference byte.
uint64_t DiffCost(const uint8_t* tile, int32_t from, int32_t to, int32_t back, bool wrapped) {
    if (to <= from) return 0;
    if (IMGCpuFeatures & IMG_CPU_SSE2) return IMGWideDiffCost(tile, from, to, back, wrapped ? 1 : 0);
    const uint32_t* magnitude = Tables().magnitude;
    uint64_t cost = 0;
    for (int32_t i = from; i < to; ++i)
        cost += wrapped ? magnitude[static_cast<uint8_t>(tile[i] - tile[i - back])]
                        : AbsDiff(tile[i], tile[i - back]);
    return cost;
}

// The 16-bit predictor's cost of values from `from` to `to` - 1 against the
// value `back` before each.
uint64_t DiffCost16(const uint8_t* tile, int32_t from, int32_t to, int32_t back) {
    uint64_t cost = 0;
    for (int32_t i = from; i < to; ++i)
        cost += Magnitude16((Load16(tile + 2 * i) - Load16(tile + 2 * (i - back))) & 0xFFFFu);
    return cost;
}

// row[i] -= above[i] over n bytes of two rows that do not overlap.
void SubtractRow(uint8_t* __restrict row, const uint8_t* __restrict above, int32_t n) {
    for (int32_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(row[i] - above[i]);
}

}  // namespace

int IMGPredictTile(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize, uint8_t* /*scratch*/,
                   int* predictor) {
    if (type == IMG_TYPE_BITMAP1 || type == IMG_TYPE_PALETTE) {
        *predictor = IMG_PREDICT_NONE;
        return IMG_CODEC_PACK;
    }
    bool wide;
    int step = PixelStep(type, &wide);
    if (step == 0 || rowBytes <= 0) {
        *predictor = IMG_PREDICT_NONE;
        return IMG_CODEC_NONE;
    }
    int32_t rows = blockSize / rowBytes;
    int32_t used = rows * rowBytes;
    uint64_t cost = 0;
    if (!wide) {
        // The cost from the original bytes (each term is formed before its
        // bytes change), then every byte below the first row less the byte
        // above it, from the last row up so that each reads an unchanged
        // row; the first row across, each channel less the same channel of
        // the pixel before.
        int32_t span = used - rowBytes;
        int32_t packedFrom = used;
        if ((IMGCpuFeatures & IMG_CPU_MMX) && rowBytes >= 16 && span > 0)
            packedFrom = used - (span / 16) * 16;
        int32_t end = rows > 0 ? rowBytes : 0;
        cost = DiffCost(tile, rowBytes, packedFrom, rowBytes, true) +
               DiffCost(tile, packedFrom, used, rowBytes, false) + DiffCost(tile, step, end, step, true);
        for (int32_t r = rows - 1; r >= 1; --r)
            SubtractRow(tile + static_cast<size_t>(r) * rowBytes,
                        tile + static_cast<size_t>(r - 1) * rowBytes, rowBytes);
        for (int32_t i = end - 1; i >= step; --i) tile[i] = static_cast<uint8_t>(tile[i] - tile[i - step]);
    } else {
        int32_t rowValues = rowBytes / 2;
        int32_t values = rows * rowValues;
        uint8_t* p = tile;
        for (int32_t i = values - 1; i >= rowValues; --i) {
            unsigned d = (Load16(p + 2 * i) - Load16(p + 2 * (i - rowValues))) & 0xFFFFu;
            Store16(p + 2 * i, d);
            cost += Magnitude16(d);
        }
        int32_t end = rows > 0 ? rowValues : 0;
        for (int32_t i = end - 1; i >= step; --i) {
            unsigned d = (Load16(p + 2 * i) - Load16(p + 2 * (i - step))) & 0xFFFFu;
            Store16(p + 2 * i, d);
            cost += Magnitude16(d);
        }
    }
    if (blockSize > used) memset(tile + used, 0, static_cast<size_t>(blockSize - used));
    *predictor = IMG_PREDICT_PLANE;
    if (cost == 0) return IMG_CODEC_SOLID;
    if (cost > IMGCodecHighThreshold) return IMG_CODEC_RAW;
    if (!wide && cost > IMGCodecLowThreshold) return IMG_CODEC_RAW;
    return IMG_CODEC_PACK;
}

int IMGTileStoresRaw(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize) {
    if (type == IMG_TYPE_BITMAP1 || type == IMG_TYPE_PALETTE) return 0;
    bool wide;
    int step = PixelStep(type, &wide);
    if (step == 0 || rowBytes <= 0) return 0;
    int32_t rows = blockSize / rowBytes;
    if (rows == 0) return 0;
    int32_t used = rows * rowBytes;
    // A cost above this answers raw: the high threshold for all types, the
    // low one too for 8-bit types.
    uint64_t limit = IMGCodecHighThreshold;
    if (!wide && IMGCodecLowThreshold < limit) limit = IMGCodecLowThreshold;
    // The same terms as IMGPredictTile's, taken in stretches of a few rows
    // from the first row on; each term reads bytes the prediction has not
    // yet changed when it forms it, so the original tile gives them all.
    uint64_t cost = 0;
    const int32_t stretch = 8 * rowBytes;
    if (!wide) {
        int32_t span = used - rowBytes;
        int32_t packedFrom = used;
        if ((IMGCpuFeatures & IMG_CPU_MMX) && rowBytes >= 16 && span > 0)
            packedFrom = used - (span / 16) * 16;
        cost = DiffCost(tile, step, rowBytes, step, true);
        for (int32_t at = rowBytes; at < used && cost <= limit; at += stretch) {
            int32_t end = at + stretch < used ? at + stretch : used;
            int32_t split = packedFrom < at ? at : packedFrom > end ? end : packedFrom;
            cost += DiffCost(tile, at, split, rowBytes, true) + DiffCost(tile, split, end, rowBytes, false);
        }
    } else {
        int32_t rowValues = rowBytes / 2, values = rows * rowValues;
        cost = DiffCost16(tile, step, rowValues, step);
        for (int32_t at = rowValues; at < values && cost <= limit; at += stretch / 2) {
            int32_t end = at + stretch / 2 < values ? at + stretch / 2 : values;
            cost += DiffCost16(tile, at, end, rowValues);
        }
    }
    if (cost <= limit) return 0;
    if (blockSize > used) memset(tile + used, 0, static_cast<size_t>(blockSize - used));
    return 1;
}

int IMGUnpredictTile(uint8_t* tile, int32_t rowBytes, int type, int32_t blockSize, uint8_t* /*scratch*/,
                     int predictor) {
    if (predictor != IMG_PREDICT_PLANE) return 1;
    bool wide;
    int step = PixelStep(type, &wide);
    if (step == 0 || rowBytes <= 0) return 1;
    int32_t rows = blockSize / rowBytes;
    if (rows == 0) return 1;
    if (!wide) {
        for (int32_t i = step; i < rowBytes; ++i) tile[i] = static_cast<uint8_t>(tile[i] + tile[i - step]);
        for (int32_t r = 1; r < rows; ++r) {
            uint8_t* row = tile + static_cast<size_t>(r) * rowBytes;
            const uint8_t* above = row - rowBytes;
            for (int32_t i = 0; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
        }
    } else {
        int32_t rowValues = rowBytes / 2;
        for (int32_t i = step; i < rowValues; ++i)
            Store16(tile + 2 * i, Load16(tile + 2 * i) + Load16(tile + 2 * (i - step)));
        for (int32_t i = rowValues; i < rows * rowValues; ++i)
            Store16(tile + 2 * i, Load16(tile + 2 * i) + Load16(tile + 2 * (i - rowValues)));
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Codec layer

int32_t IMGEncodeTile(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t length, int codec,
                      int type) {
    if (codec == IMG_CODEC_LZW) return IMGLzwEncode(state, output, input, length);
    if (codec != IMG_CODEC_PACK) return 0;
    if (IMGHasWordSamples(type)) return PackWordBytes(output, input, length / 2);
    return IMGPackBytes(output, input, length);
}

int IMGDecodeTile(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t inputLength,
                  int32_t blockSize, int type, int32_t rowBytes, int codec) {
    switch (codec) {
        case IMG_CODEC_RAW:
            if (inputLength < blockSize) return 0;
            memcpy(output, input, static_cast<size_t>(blockSize));
            return 1;
        case IMG_CODEC_LZW:
            return IMGLzwDecode(state, output, blockSize, input, inputLength) != 0;
        case IMG_CODEC_SOLID: {
            if (inputLength < static_cast<int32_t>(sizeof(CLRColor))) return 0;
            CLRColor color;
            memcpy(&color, input, sizeof(color));
            return IMGFillTileSolid(type, output, rowBytes, blockSize, &color) == 0;
        }
        case IMG_CODEC_PACK:
            if (IMGHasWordSamples(type)) return UnpackWordBytes(output, input, blockSize / 2, inputLength);
            return IMGUnpackBytes(output, input, blockSize, inputLength);
        default:
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Packers

namespace {

// The width indices of n bytes, by comparisons the compiler can make 16
// at a time: the bit length of v, or of -v - 1 when v < 0, and 1 for -1.
void WidthIndices(const uint8_t* values, uint8_t* indices, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const uint8_t b = values[k];
        const uint8_t m = b >= 128 ? static_cast<uint8_t>(~b) : b;  // -v - 1 of a negative v
        indices[k] = static_cast<uint8_t>((m > 0) + (m > 1) + (m > 3) + (m > 7) + (m > 15) + (m > 31) +
                                          (m > 63) + (b == 255));
    }
}

// The leading indices of indices[0] .. indices[count - 1] (count <= 16;
// 16 are read) that can neither end a run of index `width` nor widen it:
// from width - 2 to width. Gives their number and their sum. Eight indices
// a word: with t = index + 7 - width (no lane carries), a quiet index has
// bit 3 of t clear (index <= width) and bit 3 of t + 3 set (index >=
// width - 2).
int32_t QuietIndices(const uint8_t* indices, int32_t count, int width, uint32_t* sum) {
    const uint64_t ones = 0x0101010101010101ull, bit3 = ones * 8;
    int32_t quiet = 0;
    uint32_t total = 0;
    for (int32_t half = 0; half < 2 && quiet < count; ++half) {
        const uint64_t x = static_cast<uint64_t>(halvo::LoadLe32(indices + 8 * half + 4)) << 32 |
                           halvo::LoadLe32(indices + 8 * half);
        const uint64_t t = x + ones * static_cast<uint64_t>(7 - width);
        const uint64_t loud = (t & bit3) | (~(t + ones * 3) & bit3);
        const int32_t lanes = loud ? __builtin_ctzll(loud) / 8 : 8;
        const int32_t taken = lanes < count - quiet ? lanes : count - quiet;
        const uint64_t kept = taken == 8 ? x : x & ((uint64_t(1) << (8 * taken)) - 1);
        total += static_cast<uint32_t>((kept * ones) >> 56);
        quiet += taken;
        if (taken < 8) break;
    }
    *sum = total;
    return quiet;
}

// The low `bits` bits (1 to 8) of n bytes as fields, eight a step: the
// fields of a word of eight bytes joined pairwise, then by fours, then the
// two halves.
void PutFields(BitWriter* out, const uint8_t* values, int32_t n, int bits) {
    const uint64_t mask = 0x0101010101010101ull * ((1u << bits) - 1);
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) {
        uint64_t x =
            (static_cast<uint64_t>(halvo::LoadLe32(values + k + 4)) << 32 | halvo::LoadLe32(values + k)) &
            mask;
        x = (x & 0x00FF00FF00FF00FFull) | ((x >> 8) & 0x00FF00FF00FF00FFull) << bits;
        x = (x & 0x0000FFFF0000FFFFull) | ((x >> 16) & 0x0000FFFF0000FFFFull) << (2 * bits);
        x = (x & 0xFFFFFFFFull) | (x >> 32) << (4 * bits);
        if (bits <= 4) {
            out->Put(static_cast<uint32_t>(x), 8 * bits);
        } else {
            out->Put(static_cast<uint32_t>(x), 32);
            out->Put(static_cast<uint32_t>(x >> 32), 8 * bits - 32);
        }
    }
    for (; k < n; ++k) out->Put(values[k], bits);
}

}  // namespace

// The run rules of Pack on the width indices of a window of the input,
// with the values that change nothing but the excess (an index from w - 2
// to w) taken up to 16 at a time.
int32_t IMGPackBytes(uint8_t* output, const uint8_t* input, int32_t count) {
    // A run reads the indices of at most REACH values from its start: a
    // window is made again before a run could read past its indices, and
    // the room after the last index is zeros.
    enum { WINDOW = 4096, REACH = 48 };
    uint8_t indices[WINDOW + 2 * REACH];
    int32_t base = 0, end = 0;  // indices[k] is the index of input[base + k] for base + k < end
    BitWriter out(output);
    int32_t i = 0;
    while (i < count) {
        if (i + REACH > end && end < count) {
            base = i;
            end = count - i < WINDOW + REACH ? count : i + WINDOW + REACH;
            WidthIndices(input + base, indices, end - base);
            memset(indices + (end - base), 0, static_cast<size_t>(WINDOW + 2 * REACH - (end - base)));
        }
        const uint8_t* run = indices + (i - base);  // the indices of the run's values
        int w = run[0];
        int32_t n = 1;
        int excess = 0;
        while (n < 32 && i + n < count) {
            const int32_t at = i + n;
            int32_t k = 32 - n < count - at ? 32 - n : count - at;
            if (k > 16) k = 16;
            uint32_t sum;
            const int32_t quiet = QuietIndices(run + n, k, w, &sum);
            excess += quiet * w - static_cast<int>(sum);
            n += quiet;
            if (quiet == k) continue;
            const int w2 = run[n];
            if (w2 > w) {
                if (n * (w2 - w) > 8) break;
                w = w2;
                excess = 0;
            } else {
                // Three or more indices smaller.
                excess += w - w2;
                if (excess > 10) break;
            }
            ++n;
        }
        out.Put(static_cast<uint32_t>((w << 5) | (n - 1)), 8);
        if (w > 0) PutFields(&out, input + i, n, w + 1);
        i += n;
    }
    return out.Finish();
}

namespace {

// Eight fields of `bits` bits (2 to 8, from the low end of x) spread to the
// eight bytes of the result and sign-extended: the halves, then the fours,
// then the pairs apart, the packer's joins undone.
uint64_t SpreadFields(uint64_t x, int bits) {
    const uint64_t four = (uint64_t(1) << (4 * bits)) - 1;
    x = (x & four) | ((x >> (4 * bits)) & four) << 32;
    const uint64_t two = 0x0000000100000001ull * ((uint64_t(1) << (2 * bits)) - 1);
    x = (x & two) | ((x >> (2 * bits)) & two) << 16;
    const uint64_t one = 0x0001000100010001ull * ((uint64_t(1) << bits) - 1);
    x = (x & one) | ((x >> bits) & one) << 8;
    if (bits == 8) return x;
    // Each byte's field f with its sign bit s: (f ^ s) - s, formed as
    // ((f ^ s) + 0x80 - s) ^ 0x80, which never carries into the next byte.
    const uint64_t sign = 0x0101010101010101ull << (bits - 1);
    return ((x ^ sign) + (0x8080808080808080ull - sign)) ^ 0x8080808080808080ull;
}

}  // namespace

// The runs as Unpack reads them; the fields of a whole run that lies inside
// the input and the count taken eight at a time.
int IMGUnpackBytes(uint8_t* output, const uint8_t* input, int32_t count, int32_t inputLength) {
    const CodecTables& t = Tables();
    BitReader in(input, inputLength);
    int32_t i = 0;
    while (i < count) {
        uint32_t header;
        if (!in.Get(8, &header)) return 0;
        const int w = static_cast<int>(header >> 5), bits = w + 1;
        const int32_t n = static_cast<int32_t>(header & 31) + 1;
        const int32_t stored = count - i < n ? count - i : n;
        if (w == 0) {
            memset(output + i, 0, static_cast<size_t>(stored));
        } else if (in.Room(static_cast<uint64_t>(n) * bits)) {
            int32_t k = 0;
            for (; k + 8 <= stored; k += 8) {
                uint64_t x;
                if (bits < 8) {
                    x = in.GetWide(8 * bits);
                } else {
                    // The first 32 bits read are the low half (two reads in
                    // one expression would leave their order to the compiler).
                    const uint64_t low = in.GetWide(32);
                    x = low | in.GetWide(32) << 32;
                }
                x = SpreadFields(x, bits);
                halvo::PutLe32(output + i + k, static_cast<uint32_t>(x));
                halvo::PutLe32(output + i + k + 4, static_cast<uint32_t>(x >> 32));
            }
            for (; k < stored; ++k) output[i + k] = t.signExtend[w][in.GetFast(bits)];
            in.Skip(static_cast<uint64_t>(n - stored) * bits);
        } else {
            for (int32_t k = 0; k < n; ++k) {
                uint32_t field;
                if (!in.Get(bits, &field)) return 0;
                if (k < stored) output[i + k] = t.signExtend[w][field];
            }
        }
        i += n;
    }
    return 1;
}

namespace {
uint32_t SignExtend16(uint32_t field, int w) {
    uint32_t sign = 1u << w;
    return ((field ^ sign) - sign) & 0xFFFFu;
}
}  // namespace

int32_t IMGPackWords(uint8_t* output, const uint16_t* values, int32_t count) {
    return Pack(
        output, count, 16, 4, true, [values](int32_t i) { return static_cast<uint32_t>(values[i]); },
        [values](int32_t i) { return WordIndex(values[i]); });
}

int IMGUnpackWords(uint16_t* output, const uint8_t* input, int32_t count, int32_t inputLength) {
    return Unpack(input, inputLength, count, 4, [output](int32_t i, uint32_t field, int w) {
        output[i] = static_cast<uint16_t>(w ? SignExtend16(field, w) : 0);
    });
}

namespace {
int32_t PackWordBytes(uint8_t* output, const uint8_t* tile, int32_t count) {
    return Pack(
        output, count, 16, 4, true, [tile](int32_t i) { return static_cast<uint32_t>(Load16(tile + 2 * i)); },
        [tile](int32_t i) { return WordIndex(Load16(tile + 2 * i)); });
}
int UnpackWordBytes(uint8_t* tile, const uint8_t* input, int32_t count, int32_t inputLength) {
    return Unpack(input, inputLength, count, 4, [tile](int32_t i, uint32_t field, int w) {
        Store16(tile + 2 * i, w ? SignExtend16(field, w) : 0);
    });
}
}  // namespace

// ---------------------------------------------------------------------------
// Solid fill

int IMGFillTileSolid(int type, uint8_t* tile, int32_t rowBytes, int32_t count, const CLRColor* color) {
    const uint8_t* c = CLRColorBytes(color);
    int32_t rows = rowBytes > 0 ? count / rowBytes : 0;
    switch (type) {
        case IMG_TYPE_RGB24:
        case IMG_TYPE_LAB24:
            for (int32_t r = 0; r < rows; ++r) {
                uint8_t* p = tile + static_cast<size_t>(r) * rowBytes;
                for (int32_t x = 0; x < rowBytes / 3; ++x, p += 3) {
                    p[0] = c[8];
                    p[1] = c[9];
                    p[2] = c[10];
                }
            }
            return 0;
        case IMG_TYPE_CMYK32:
            for (int32_t x = 0; x < count / 4; ++x) memcpy(tile + 4 * x, c + 8, 4);
            return 0;
        case IMG_TYPE_GRAY8:
        case IMG_TYPE_MASK8:
        case IMG_TYPE_PALETTE:
            memset(tile, c[8], static_cast<size_t>(count));
            return 0;
        case IMG_TYPE_BITMAP1:
            memset(tile, (c[8] | c[9] | c[10] | c[11]) ? 0xFF : 0, static_cast<size_t>(count));
            return 0;
        case IMG_TYPE_RGB48:
            // rowBytes / 6 whole pixels: (rowBytes + 5) / 6 would write a
            // partial pixel past the row.
            for (int32_t r = 0; r < rows; ++r) {
                uint8_t* p = tile + static_cast<size_t>(r) * rowBytes;
                for (int32_t x = 0; x < rowBytes / 6; ++x, p += 6) memcpy(p, c + 6, 6);
            }
            return 0;
        case IMG_TYPE_GRAY16:
            for (int32_t x = 0; x < count / 2; ++x) memcpy(tile + 2 * x, c + 8, 2);
            return 0;
        default:
            return -1;
    }
}

// ---------------------------------------------------------------------------
// LZW, as in GIF: codes of 9 to 12 bits, least significant bit first.

namespace {
enum {
    LZW_CLEAR = 256,
    LZW_END = 257,
    LZW_FIRST = 258,
    LZW_LIMIT = 4094,  // the code that is never assigned: a clear code comes instead
    LZW_HASH = 8191,
};

void ResetEncoder(IMGLzwState* state) {
    for (int i = 0; i < LZW_HASH; ++i) state->hash[i] = -1;
}
}  // namespace

int32_t IMGLzwEncode(IMGLzwState* state, uint8_t* output, const uint8_t* input, int32_t length) {
    BitWriter out(output);
    int width = 9;
    int next = LZW_FIRST;
    // A code goes out at the width in force; the width grows once a code
    // of 2^width - 1 has been assigned before it.
    auto emit = [&](int code) {
        out.Put(static_cast<uint32_t>(code), width);
        if (next > (1 << width) - 1 && width < 12) ++width;
    };
    ResetEncoder(state);
    emit(LZW_CLEAR);
    if (length > 0) {
        int prefix = input[0];
        for (int32_t i = 1; i < length; ++i) {
            int byte = input[i];
            int32_t key = prefix | (byte << 12);
            int slot = prefix ^ (byte << 4);
            int disp = slot == 0 ? 1 : LZW_HASH - slot;
            bool found = false;
            while (state->hash[slot] != -1) {
                if (state->hash[slot] == key) {
                    prefix = state->codes[slot];
                    found = true;
                    break;
                }
                slot -= disp;
                if (slot < 0) slot += LZW_HASH;
            }
            if (found) continue;
            emit(prefix);
            if (next == LZW_LIMIT) {
                emit(LZW_CLEAR);
                ResetEncoder(state);
                width = 9;
                next = LZW_FIRST;
            } else {
                state->hash[slot] = key;
                state->codes[slot] = static_cast<uint16_t>(next++);
            }
            prefix = byte;
        }
        emit(prefix);
    }
    emit(LZW_END);
    return out.FinishTouched();
}

int32_t IMGLzwDecode(IMGLzwState* state, uint8_t* output, int32_t outputSize, const uint8_t* input,
                     int32_t inputLength) {
    BitReader in(input, inputLength);
    int width = 9;
    int next = LZW_FIRST;
    int previous = -1;
    uint8_t firstByte = 0;
    int32_t written = 0;
    uint32_t code;
    while (in.Get(width, &code)) {
        if (code == LZW_END) break;
        if (code == LZW_CLEAR) {
            width = 9;
            next = LZW_FIRST;
            previous = -1;
            continue;
        }
        if (code >= 4095u || static_cast<int>(code) > next) return 0;
        if (previous < 0) {
            if (code > 255) return 0;  // the first code of a table is a byte
            if (written >= outputSize) return 0;
            output[written++] = static_cast<uint8_t>(code);
            previous = static_cast<int>(code);
            firstByte = static_cast<uint8_t>(code);
            continue;
        }
        // The string of the code, last byte first on the stack; a code equal
        // to the next free one is the previous string and its own first byte.
        int depth = 0;
        int c = static_cast<int>(code);
        if (c == next) {
            state->stack[depth++] = firstByte;
            c = previous;
        }
        while (c > 255) {
            if (depth >= 4095) return 0;  // a prefix chain that loops
            state->stack[depth++] = state->suffix[c];
            c = state->prefix[c];
        }
        state->stack[depth++] = static_cast<uint8_t>(c);
        firstByte = static_cast<uint8_t>(c);
        if (depth > outputSize - written) return 0;
        while (depth > 0) output[written++] = state->stack[--depth];
        if (next < 4096) {
            state->prefix[next] = static_cast<uint16_t>(previous);
            state->suffix[next] = firstByte;
            ++next;
            if (next >= (1 << width) && width < 12) ++width;
        }
        previous = static_cast<int>(code);
    }
    return written;
}
