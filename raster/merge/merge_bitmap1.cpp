// BITMAP1 merge kernels: packed 1-bit rows, most significant bit first, each
// span starting at its own first-bit offset in source and destination. Nothing
// is blended: the weighting only decides which pixels take the mode's bit
// rule, any non-zero weight byte or opacity counting as full.
#include "raster/merge/mergearith.h"
#include "raster/merge/mergeops.h"

#include <type_traits>

using namespace imgmerge;

namespace {

// The bit rules, on 8 pixels at once: the new destination byte from the old
// one and 8 source bits.
struct CopyBits : ReadsSource {
    static uint8_t Apply(uint8_t, uint8_t s) { return s; }
};
struct AndBits : ReadsSource {
    static uint8_t Apply(uint8_t d, uint8_t s) { return d & s; }
};
struct OrBits : ReadsSource {
    static uint8_t Apply(uint8_t d, uint8_t s) { return d | s; }
};
struct XorBits : ReadsSource {
    static uint8_t Apply(uint8_t d, uint8_t s) { return d ^ s; }
};
struct AndNotBits : ReadsSource {
    static uint8_t Apply(uint8_t d, uint8_t s) { return static_cast<uint8_t>(d & ~s); }
};
struct InvertBits : IgnoresSource {
    static uint8_t Apply(uint8_t d, uint8_t) { return static_cast<uint8_t>(~d); }
};
struct CopyInvertedBits : ReadsSource {
    static uint8_t Apply(uint8_t, uint8_t s) { return static_cast<uint8_t>(~s); }
};

// Merges the one pixel of dst under mask with the source bit.
template <class Rule>
inline void MergeBit(uint8_t* dst, uint8_t mask, bool source) {
    uint8_t r = Rule::Apply(*dst, source ? 0xFF : 0x00);
    *dst = static_cast<uint8_t>((*dst & ~mask) | (r & mask));
}

// A bit position in a row: the byte and the bit's mask inside it.
template <class Byte>
struct BitCursor {
    Byte* byte;
    uint8_t mask;
    bool Bit() const { return (*byte & mask) != 0; }
    void Next() {
        mask = static_cast<uint8_t>(mask >> 1);
        if (mask == 0) {
            mask = 0x80;
            ++byte;
        }
    }
};

// The plain and opacity kernels: single pixels up to the destination's next
// byte boundary, then whole destination bytes (source bits gathered from two
// bytes when the source is not on a boundary too), then the last pixels.
template <class Rule>
void MergeSpan(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src) {
    int dBit = context->destBitOffset;
    int sBit = context->sourceBitOffset;
    auto nextSourceBit = [&](bool* bit) {
        if constexpr (Rule::kReadsSource) {
            *bit = ((*src >> (7 - sBit)) & 1) != 0;
            if (++sBit == 8) {
                sBit = 0;
                ++src;
            }
        }
    };
    for (; dBit != 0 && count > 0; --count) {
        bool s = false;
        nextSourceBit(&s);
        MergeBit<Rule>(dst, static_cast<uint8_t>(0x80 >> dBit), s);
        if (++dBit == 8) {
            dBit = 0;
            ++dst;
        }
    }
    int32_t bytes = count / 8;
    if constexpr (!Rule::kReadsSource) {
        for (int32_t i = 0; i < bytes; ++i) dst[i] = Rule::Apply(dst[i], 0);
    } else if (sBit == 0) {
        if constexpr (std::is_same<Rule, CopyBits>::value) {
            if (bytes > 0) CopyForward(dst, src, static_cast<size_t>(bytes));
        } else {
            for (int32_t i = 0; i < bytes; ++i) dst[i] = Rule::Apply(dst[i], src[i]);
        }
    } else {
        for (int32_t i = 0; i < bytes; ++i) {
            uint8_t s = static_cast<uint8_t>((src[i] << sBit) | (src[i + 1] >> (8 - sBit)));
            dst[i] = Rule::Apply(dst[i], s);
        }
    }
    dst += bytes;
    if constexpr (Rule::kReadsSource) src += bytes;
    count -= 8 * bytes;
    for (int32_t i = 0; i < count; ++i) {
        bool s = false;
        nextSourceBit(&s);
        MergeBit<Rule>(dst, static_cast<uint8_t>(0x80 >> i), s);
    }
}

template <class Rule>
void MergePlain(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src) {
    if (count > 0) MergeSpan<Rule>(context, count, dst, src);
}

// Opacity 0 merges no pixel, any other opacity every pixel.
template <class Rule>
void MergeOpacity(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src,
                  const IMGBlendWeights* weights) {
    if (count > 0 && weights->opacity != 0) MergeSpan<Rule>(context, count, dst, src);
}

// The weight-row kernels walk pixel by pixel and merge where the weight
// row's byte (with two rows: both bytes) is not 0; with an opacity, nothing
// at all when it is 0.
template <class Rule, bool TwoRows, bool Opacity>
void MergeWhere(const IMGMergeContext* context, int32_t count, uint8_t* dst, const uint8_t* src,
                const IMGBlendWeights* weights) {
    if (count <= 0 || (Opacity && weights->opacity == 0)) return;
    const uint8_t* row1 = weights->row1;
    const uint8_t* row2 = weights->row2;
    BitCursor<uint8_t> d = {dst, static_cast<uint8_t>(0x80 >> context->destBitOffset)};
    BitCursor<const uint8_t> s = {src, static_cast<uint8_t>(0x80 >> context->sourceBitOffset)};
    for (int32_t i = 0; i < count; ++i) {
        if (row1[i] != 0 && (!TwoRows || row2[i] != 0)) {
            bool bit = false;
            if constexpr (Rule::kReadsSource) bit = s.Bit();
            MergeBit<Rule>(d.byte, d.mask, bit);
        }
        d.Next();
        if constexpr (Rule::kReadsSource) s.Next();
    }
}

}  // namespace

// 0 copy
void IMGMergeBitmap1Copy(IMG_MERGE_KERNEL_ARGS) { MergePlain<CopyBits>(context, count, dst, src); }
void IMGMergeBitmap1CopyRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<CopyBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyBits, true, true>(context, count, dst, src, weights);
}

// 1 and
void IMGMergeBitmap1And(IMG_MERGE_KERNEL_ARGS) { MergePlain<AndBits>(context, count, dst, src); }
void IMGMergeBitmap1AndRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<AndBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndBits, true, true>(context, count, dst, src, weights);
}

// 2 or
void IMGMergeBitmap1Or(IMG_MERGE_KERNEL_ARGS) { MergePlain<OrBits>(context, count, dst, src); }
void IMGMergeBitmap1OrRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<OrBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1OrOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<OrBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1OrRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<OrBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1OrRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<OrBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1OrRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<OrBits, true, true>(context, count, dst, src, weights);
}

// 3 xor
void IMGMergeBitmap1Xor(IMG_MERGE_KERNEL_ARGS) { MergePlain<XorBits>(context, count, dst, src); }
void IMGMergeBitmap1XorRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<XorBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1XorOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<XorBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1XorRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<XorBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1XorRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<XorBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1XorRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<XorBits, true, true>(context, count, dst, src, weights);
}

// 4 and not
void IMGMergeBitmap1AndNot(IMG_MERGE_KERNEL_ARGS) { MergePlain<AndNotBits>(context, count, dst, src); }
void IMGMergeBitmap1AndNotRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndNotBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndNotOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<AndNotBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndNotRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndNotBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndNotRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndNotBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1AndNotRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<AndNotBits, true, true>(context, count, dst, src, weights);
}

// 5 invert: the source row is not read
void IMGMergeBitmap1Invert(IMG_MERGE_KERNEL_ARGS) { MergePlain<InvertBits>(context, count, dst, src); }
void IMGMergeBitmap1InvertRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<InvertBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1InvertOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<InvertBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1InvertRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<InvertBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1InvertRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<InvertBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1InvertRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<InvertBits, true, true>(context, count, dst, src, weights);
}

// 6 copy inverted
void IMGMergeBitmap1CopyInverted(IMG_MERGE_KERNEL_ARGS) {
    MergePlain<CopyInvertedBits>(context, count, dst, src);
}
void IMGMergeBitmap1CopyInvertedRow(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyInvertedBits, false, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyInvertedOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeOpacity<CopyInvertedBits>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyInvertedRow2(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyInvertedBits, true, false>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyInvertedRowOpacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyInvertedBits, false, true>(context, count, dst, src, weights);
}
void IMGMergeBitmap1CopyInvertedRow2Opacity(IMG_MERGE_KERNEL_ARGS) {
    MergeWhere<CopyInvertedBits, true, true>(context, count, dst, src, weights);
}
