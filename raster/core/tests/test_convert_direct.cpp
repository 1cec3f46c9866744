// The direct converters against per-pixel models written from their rules
// (grey (b + 6g + 3r) / 10, b x 257 and the high byte, the nearest entry by
// brute force, the VGA and uniform-palette rules, entry 0 for indices past a
// palette's count): every row converter at every bit and nibble offset,
// between guard bytes, with strides wider than the rows, over one row and
// several, with palettes of 1, 2, 16 and 256 entries; progress and
// cancellation; and the tile converters over the tiles of every storage.
#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/core/imgcontext.h"
#include "raster/core/imgengine.h"
#include "raster/core/imgpalette.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::ContextPtr;
using imgtest::ImagePtr;
using imgtest::PalettePtr;
using imgtest::ReadPixels;
using imgtest::WritePixels;

// ---------------------------------------------------------------------------
// Models
// ---------------------------------------------------------------------------

int Grey(const uint8_t* bgr) { return (bgr[0] + 6 * bgr[1] + 3 * bgr[2]) / 10; }

// Takes the entry's bytes in blue, green, red order and the colour as b, g, r. The largest sum is
// 3 x 255 x 255 = 195075, so int holds it easily.
int Distance(const uint8_t* a, int b, int g, int r) {
    return (a[0] - b) * (a[0] - b) + (a[1] - g) * (a[1] - g) + (a[2] - r) * (a[2] - r);
}

// The first entry of least squared distance.
int Nearest(const IMGPalette* p, int b, int g, int r) {
    // The start value 1 << 30 lies above the greatest possible distance of 195075, so entry 0
    // replaces it at once. With a count of 0 the loop doesn't run and the result is 0.
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < p->count; ++i) {
        int d = Distance(p->entries[i], b, g, r);
        // The strict comparison keeps the lower index when two entries are equally far, as happens
        // with duplicate entries. The comma joins both assignments under the one if.
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}
// Takes a pixel as it lies in an RGB24 row: blue first, red last.
int Nearest(const IMGPalette* p, const uint8_t* bgr) { return Nearest(p, bgr[0], bgr[1], bgr[2]); }

// The entry of an index; entry 0 at or past the count.
const uint8_t* EntryOf(const IMGPalette* p, int index) { return p->entries[index < p->count ? index : 0]; }

// The VGA rule: the dark candidate (level 128 for channels of 64 and more),
// the bright one (level 255 from 128 on, index 8 plus the bits) and light
// grey (192, index 8); dark wins ties with bright, either wins ties with grey.
int VgaRule(int r, int g, int b) {
    // The order r, g, b fixes the index bits set below: red is bit 0, green bit 1 and blue bit 2.
    const int v[3] = {r, g, b};
    // All three candidates are summed in one pass. For r 200, g 100, b 30 the dark sum is 72² +
    // 28² + 30² = 6868 with index 3, the bright one 55² + 100² + 30² = 13925 with index 9, and
    // grey 8² + 92² + 162² = 34772, so the result is 3.
    int dark = 0, bright = 0, grey = 0, darkIndex = 0, brightIndex = 8;
    for (int c = 0; c < 3; ++c) {
        // A channel below 64 costs both candidates the same, because both levels are 0. From 64 to
        // 127 only the dark level is lit, and it is never farther away than 0. So the bright
        // candidate can win only when some channel reaches 128.
        int dl = v[c] >= 64 ? 128 : 0, bl = v[c] >= 128 ? 255 : 0;
        if (dl) darkIndex |= 1 << c;
        if (bl) brightIndex |= 1 << c;
        dark += (v[c] - dl) * (v[c] - dl);
        bright += (v[c] - bl) * (v[c] - bl);
        grey += (v[c] - 192) * (v[c] - 192);
    }
    // The two <= signs carry the tie rules: dark is taken at dark == bright, and grey is taken
    // only when strictly nearer than the winner. For 192, 192, 192 the sums are 12288, 11907 and
    // 0, so the bright branch is entered and gives 8.
    if (dark <= bright) return dark <= grey ? darkIndex : 8;
    return bright <= grey ? brightIndex : 8;
}

// The built-in 236 colours: greys on the ramp (black and white in the cube),
// other colours in the 6 x 6 x 6 cube.
int UniformRule(int r, int g, int b) {
    // The ramp holds indices 216 to 235: grey 1 gives 216 + 38 / 67 = 216 and grey 248 gives 216 +
    // 1273 / 67 = 235. Greys 0 and 249 to 255 go to the cube's corners 0 and 215 instead.
    if (r == g && g == b) {
        if (r <= 0) return 0;
        if (r >= 249) return 215;
        return 216 + (5 * r + 33) / 67;
    }
    // Rounds a channel to the nearest multiple of 51, giving a level from 0 to 5. Value 25 gives
    // 50 / 51 = 0 and 26 gives 51 / 51 = 1; the cap at 255 keeps 231 and above at level 5 instead
    // of letting the sum grow further.
    auto level = [](int v) { return std::min(std::max(v + 25, 0), 255) / 51; };
    // Red has the greatest weight. For r 200, g 100, b 30 the levels are 4, 2 and 1, so the index
    // is 144 + 12 + 1 = 157.
    return 36 * level(r) + 6 * level(g) + level(b);
}

// The nearest index of an RGB24 pixel into a palette of the kind's rule.
int NearestOfKind(const IMGPalette* p, const uint8_t* bgr, int bits) {
    // A rule counts only at its own depth: a VGA palette used for an 8-bit destination falls
    // through to the brute-force search. Both rules take red first, so the pixel's bytes are
    // passed in reverse.
    if (bits == 4 && p->kind == IMG_PALETTE_KIND_VGA) return VgaRule(bgr[2], bgr[1], bgr[0]);
    if (bits == 8 && p->kind == IMG_PALETTE_KIND_UNIFORM) return UniformRule(bgr[2], bgr[1], bgr[0]);
    return Nearest(p, bgr);
}

// A palette of the caller's kind with random entries (kinds 2 and 4), or a
// built-in one.
PalettePtr MakePalette(int kind, int count, uint32_t seed) {
    // A failed creation comes back as a null pointer, so the entries are touched only after the
    // check. Built-in kinds keep the entries they were created with and ignore the seed.
    PalettePtr p(IMGCreatePalette(kind, count));
    if (p && (kind == IMG_PALETTE_KIND_CUSTOM || kind == IMG_PALETTE_KIND_CUSTOM4)) {
        std::mt19937 random(seed);
        // Values are drawn entry by entry and channel by channel from a generator seeded here, so
        // a kind, count and seed give the same palette in every run.
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < 3; ++c) p->entries[i][c] = static_cast<uint8_t>(random());
    }
    return p;
}

// ---------------------------------------------------------------------------
// Rows between guard bytes
// ---------------------------------------------------------------------------

enum { kGuard = 7 };

// The sample of `bits` at bit `bit` of a row (b is the row's byte holding
// it): a bit, a nibble, a byte or a little-endian word.
int SampleAt(const uint8_t* b, int64_t bit, int bits) {
    // The caller has already stepped to the right byte, so for bits and nibbles only bit % 8
    // matters. Depths other than 1, 4 and 8 read as a 16-bit word, so 24- and 48-bit pixels are
    // handled through At instead.
    switch (bits) {
        case 1:
            // Bit 0 of a row is the top bit of its first byte. Bit 10 lies in the second byte and
            // is reached with a shift of 7 - 2 = 5.
            return (*b >> (7 - bit % 8)) & 1;
        case 4:
            // Nibble offsets are multiples of 4, so the remainder is 0 for the high nibble, which
            // comes first, or 4 for the low one.
            return bit % 8 ? *b & 15 : *b >> 4;
        case 8:
            return *b;
        default:
            return b[0] | b[1] << 8;
    }
}

// The inverse of SampleAt. Below 8 bits it changes only the sample's own bits and keeps its
// neighbours in the byte, which lets the models predict the bits outside a run as well.
void PutSample(uint8_t* b, int64_t bit, int bits, int v) {
    switch (bits) {
        case 1: {
            // For bit 10 the mask is 0x80 >> 2 = 0x20. A nonzero value of any size sets the bit
            // and 0 clears it.
            uint8_t mask = static_cast<uint8_t>(0x80 >> bit % 8);
            *b = static_cast<uint8_t>(v ? *b | mask : *b & ~mask);
            break;
        }
        case 4:
            *b = static_cast<uint8_t>(bit % 8 ? (*b & 0xF0) | (v & 15) : (*b & 0x0F) | (v & 15) << 4);
            break;
        case 8:
            *b = static_cast<uint8_t>(v);
            break;
        default:
            // The low byte goes first whatever the host's byte order, and bits of the value above
            // 16 are dropped.
            b[0] = static_cast<uint8_t>(v);
            b[1] = static_cast<uint8_t>(v >> 8);
    }
}

// height rows of width pixels of `bits` from bit `offset` of each row, the
// stride wider than the row, guard bytes before and after; every byte
// starts random.
struct Rows {
    // Widths and heights count pixels and rows, offset counts bits and stride counts bytes. The
    // struct owns its bytes, so copying it takes a full snapshot of rows, padding and guards.
    int bits, width, height, offset, stride;
    std::vector<uint8_t> bytes;

    // Row 0 starts after the leading guard, and each further row one stride later. The widening to
    // size_t comes before the multiplication, so the product isn't formed in int.
    uint8_t* Row(int r) { return bytes.data() + kGuard + static_cast<size_t>(r) * stride; }
    const uint8_t* Row(int r) const { return bytes.data() + kGuard + static_cast<size_t>(r) * stride; }
    // The position counts from the start of the row, not of the buffer. At offset 4 with 4-bit
    // pixels, pixel 3 starts at bit 16, the high nibble of the third byte.
    int64_t BitOf(int i) const { return offset + static_cast<int64_t>(i) * bits; }
    // Gives the byte a pixel starts in. For 24-, 32- and 48-bit pixels, whose offset is 0, that is
    // the first byte of the pixel, and the models copy the rest from there.
    uint8_t* At(int r, int i) { return Row(r) + BitOf(i) / 8; }
    const uint8_t* At(int r, int i) const { return Row(r) + BitOf(i) / 8; }
    // The pixel's value: a bit, a nibble, a byte or a little-endian word.
    int Get(int r, int i) const {
        int64_t bit = BitOf(i);
        const uint8_t* b = Row(r) + bit / 8;
        return SampleAt(b, bit, bits);
    }
    // Touches nothing but the pixel itself, so a copy of the destination changed through it still
    // shows what the converter must leave alone.
    void Set(int r, int i, int v) {
        int64_t bit = BitOf(i);
        uint8_t* b = Row(r) + bit / 8;
        PutSample(b, bit, bits, v);
    }
};

// Draws from the caller's generator, so rows made one after the other hold different bytes, and
// the order of the calls decides what each one gets.
Rows MakeRows(int bits, int width, int height, int offset, std::mt19937& random) {
    Rows rows{bits, width, height, offset, 0, {}};
    // The row's bits are rounded up to whole bytes and five padding bytes are added. Nine 1-bit
    // pixels from bit 7 need (7 + 9 + 7) / 8 = 2 bytes, so the stride is 7. A converter that steps
    // by row width instead of stride therefore lands in the wrong place.
    rows.stride = static_cast<int>((offset + static_cast<int64_t>(width) * bits + 7) / 8) + 5;
    // The last row has its padding too, so a write past its end meets five padding bytes before
    // the trailing guard.
    rows.bytes.resize(2 * kGuard + static_cast<size_t>(rows.stride) * height);
    // Guards and padding are random as well. They are judged against a copy taken before the
    // conversion, not against a fixed pattern.
    for (auto& b : rows.bytes) b = static_cast<uint8_t>(random());
    return rows;
}

// The bit offsets a row of the depth can start at.
std::vector<int> OffsetsOf(int bits) {
    // Whole-byte depths start at bit 0 only. CheckRowProgress takes the last element, so the list
    // must not be empty and should end with the largest offset.
    if (bits == 1) return {0, 1, 2, 3, 4, 5, 6, 7};
    if (bits == 4) return {0, 4};
    return {0};
}

// Records the reports of a progress callback and answers 0 at one of them.
struct Recorder {
    // Each report as a (done, total) pair, in the order received, including the one that was
    // answered with 0.
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    int cancelAt = -1;  // the call (0 = first) answered with 0
    // Static, so that it can serve as a plain function pointer; the recorder arrives through the
    // data argument that ContextWith stored.
    static int32_t Callback(uint32_t done, uint32_t total, void* data) {
        Recorder* r = static_cast<Recorder*>(data);
        r->calls.emplace_back(done, total);
        // The report was added just before, so size - 1 is its own number counted from 0. With
        // cancelAt at -1 no report matches and each is answered with 1, which means go on.
        return static_cast<int>(r->calls.size()) - 1 == r->cancelAt ? 0 : 1;
    }
};

// The context keeps only the address of the recorder, so the recorder must outlive every
// conversion run with it.
ContextPtr ContextWith(Recorder* recorder) {
    ContextPtr context(IMGCreateOpContext());
    context->progress = &Recorder::Callback;
    context->progressData = recorder;
    return context;
}

// One row converter: its depths, whether it reports a step a row, how to
// run it and what it makes of pixel i of row r.
struct RowCase {
    std::string name;
    int srcBits, dstBits;
    // False for converters that take no context and so can neither report nor be cancelled;
    // CheckCases then leaves out the progress check.
    bool reports;
    // Runs the real converter over whole rows and gives back its result, 1 for success and 0 for
    // refusal or cancel. The context may be null.
    std::function<int32_t(IMGOpContext*, Rows& dst, const Rows& src)> run;
    // Writes the expected value of one pixel into out, which already holds the destination's old
    // bytes.
    std::function<void(Rows& out, const Rows& src, int r, int i)> pixel;
};

// The expected rows: the destination as it was with the model's pixels in
// rows 0 to rows - 1.
Rows Expect(const RowCase& c, const Rows& dst, const Rows& src, int rows) {
    // Starting from the old destination makes guards, padding and the bits beside the run part of
    // the expectation, so one comparison of the whole buffer covers them all.
    Rows out = dst;
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < src.width; ++i) c.pixel(out, src, r, i);
    return out;
}

std::string Where(const RowCase& c, int srcOffset, int dstOffset, int width, int height) {
    return c.name + " source offset " + std::to_string(srcOffset) + " destination offset " +
           std::to_string(dstOffset) + " width " + std::to_string(width) + " height " +
           std::to_string(height);
}

// Every offset pair, widths from 1 to past a few bytes, one row and several;
// the guard bytes and the bits outside the runs must come back as they were.
void CheckRows(const RowCase& c) {
    // The fixed seed makes a failing combination come back with the same bytes in the next run.
    std::mt19937 random(7);
    for (int srcOffset : OffsetsOf(c.srcBits))
        for (int dstOffset : OffsetsOf(c.dstBits))
            for (int height : {1, 3})
                for (int width : {1, 2, 7, 9, 37}) {
                    SCOPED_TRACE(Where(c, srcOffset, dstOffset, width, height));
                    Rows src = MakeRows(c.srcBits, width, height, srcOffset, random);
                    Rows dst = MakeRows(c.dstBits, width, height, dstOffset, random);
                    // Must be worked out before the run, because the converter overwrites the
                    // destination that the expectation starts from.
                    Rows want = Expect(c, dst, src, height);
                    Rows srcBefore = src;
                    // The null context stands for a conversion without progress or cancel. Only
                    // success is accepted, so a converter that refuses one of these sizes or
                    // offsets fails here.
                    ASSERT_EQ(c.run(nullptr, dst, src), 1);
                    // Compares the complete buffer, so a write one pixel, one padding byte or one
                    // row too far shows up as well as a wrong pixel.
                    ASSERT_EQ(dst.bytes, want.bytes);
                    ASSERT_EQ(src.bytes, srcBefore.bytes) << "the source rows changed";
                }
}

// A report before the first row and after every row (fewer rows than the
// callback's 20 steps); a 0 answer after the first row stops the converter
// with 0 and the first row converted.
void CheckRowProgress(const RowCase& c) {
    std::mt19937 random(9);
    // The last offsets, 7 for bits and 4 for nibbles, so the progress runs also start inside a
    // byte.
    int srcOffset = OffsetsOf(c.srcBits).back(), dstOffset = OffsetsOf(c.dstBits).back();
    const int width = 13, height = 4;
    SCOPED_TRACE(Where(c, srcOffset, dstOffset, width, height));
    Rows src = MakeRows(c.srcBits, width, height, srcOffset, random);
    Rows dst = MakeRows(c.dstBits, width, height, dstOffset, random);
    // Kept to put the destination back before each further run; otherwise rows converted earlier
    // would hide whether a cancelled run wrote them.
    Rows start = dst;

    Recorder all;
    ContextPtr context = ContextWith(&all);
    ASSERT_EQ(c.run(context.get(), dst, src), 1);
    EXPECT_EQ(dst.bytes, Expect(c, start, src, height).bytes);
    std::vector<std::pair<uint32_t, uint32_t>> want;
    // Four rows give five reports, (0, 4) to (4, 4), hence the <= in the loop.
    for (uint32_t done = 0; done <= height; ++done) want.emplace_back(done, height);
    EXPECT_EQ(all.calls, want);

    Recorder cancel;
    // Call 1 is the report that follows the first row, so exactly one row is finished when the
    // converter is told to stop.
    cancel.cancelAt = 1;
    // The new context replaces the old one and points at the new recorder, so the list of the full
    // run stays as it was.
    context = ContextWith(&cancel);
    dst = start;
    EXPECT_EQ(c.run(context.get(), dst, src), 0);
    EXPECT_EQ(cancel.calls.size(), 2u) << "nothing may be reported after the cancel";
    // The expectation covers row 0 only; the other three rows must still hold their starting
    // bytes.
    EXPECT_EQ(dst.bytes, Expect(c, start, src, 1).bytes) << "only the first row may be converted";

    Recorder first;
    // Call 0 is the report (0, 4), made before any pixel is written.
    first.cancelAt = 0;
    context = ContextWith(&first);
    dst = start;
    EXPECT_EQ(c.run(context.get(), dst, src), 0);
    EXPECT_EQ(dst.bytes, start.bytes) << "a cancel before the first row writes nothing";
}

void CheckCases(const std::vector<RowCase>& cases) {
    for (const RowCase& c : cases) {
        CheckRows(c);
        if (c.reports) CheckRowProgress(c);
        // A fatal assertion in CheckRows or CheckRowProgress only leaves that function, so the
        // loop has to ask for it. Without this check the remaining cases would run on after a
        // fatal failure.
        if (::testing::Test::HasFatalFailure()) return;
    }
}

// The map-converter form, with a map.
RowCase MapCase(std::string name, int srcBits, int dstBits, IMGMapRowsProc proc, std::vector<uint8_t> map,
                std::function<void(Rows&, const Rows&, int, int, const std::vector<uint8_t>&)> pixel) {
    // The runner and the model share one map through the shared pointer. Cases are copied into
    // vectors, and the copies keep the map alive and at the same address.
    auto held = std::make_shared<std::vector<uint8_t>>(std::move(map));
    return {name,
            srcBits,
            dstBits,
            true,
            [proc, held](IMGOpContext* c, Rows& d, const Rows& s) {
                // A bit offset is handed over as a pointer to the byte plus the bits left over.
                // The offsets used here are below 8, so the pointer stays at the row's start and
                // the whole offset is passed as bits.
                return proc(c, d.Row(0) + d.offset / 8, d.offset % 8, d.stride, s.Row(0) + s.offset / 8,
                            s.offset % 8, s.stride, s.width, s.height, held->data());
            },
            [pixel, held](Rows& out, const Rows& s, int r, int i) { pixel(out, s, r, i, *held); }};
}

// Values lie from 0 to modulo - 1: 16 keeps them inside a nibble and 256 allows every byte. The
// map must have at least one entry, since entry 0 is overwritten.
std::vector<uint8_t> RandomMap(size_t n, int modulo, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> map(n);
    for (auto& v : map) v = static_cast<uint8_t>(random() % modulo);
    map[0] = 0;  // some entries 0 for the Bits forms
    return map;
}

// ---------------------------------------------------------------------------
// Index maps
// ---------------------------------------------------------------------------

TEST(DirectRows, MapsOfBitsNibblesAndBytes) {
    // Three models share the lookup and differ in what they store: the entry itself, whether it is
    // nonzero, or the entry as a 16-bit sample.
    auto value = [](Rows& out, const Rows& s, int r, int i, const std::vector<uint8_t>& m) {
        out.Set(r, i, m[s.Get(r, i)]);
    };
    auto bit = [](Rows& out, const Rows& s, int r, int i, const std::vector<uint8_t>& m) {
        // Any nonzero entry gives a 1, not just entry 1; the pairs with 7 and 3 and the map of
        // values 0 to 2 depend on this.
        out.Set(r, i, m[s.Get(r, i)] != 0);
    };
    auto word = [](Rows& out, const Rows& s, int r, int i, const std::vector<uint8_t>& m) {
        // Multiplying by 257 puts the byte into both halves of the word: 171 x 257 = 43947 =
        // 0xABAB.
        out.Set(r, i, m[s.Get(r, i)] * 257);
    };
    std::vector<RowCase> cases;
    // The pairs cover clearing all, setting all, copying and inverting. The last two repeat
    // copying and inverting with a nonzero value other than 1.
    for (auto pair : std::vector<std::vector<uint8_t>>{{0, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 7}, {3, 0}})
        cases.push_back(MapCase("IMGMapBitsToBits " + std::to_string(pair[0]) + "," + std::to_string(pair[1]),
                                1, 1, IMGMapBitsToBits, pair, bit));
    cases.push_back(MapCase("IMGExpandBitsTo4", 1, 4, IMGExpandBitsTo4, {5, 12}, value));
    cases.push_back(MapCase("IMGExpandBitsTo8", 1, 8, IMGExpandBitsTo8, {37, 200}, value));
    cases.push_back(MapCase("IMGExpandBitsTo16", 1, 16, IMGExpandBitsTo16, {171, 2}, word));
    // Modulo 3 brings in the value 2, whose lowest bit is 0, so a converter that stored the low
    // bit of an entry instead of testing it for nonzero would fail.
    cases.push_back(MapCase("IMGMapNibblesToBits", 4, 1, IMGMapNibblesToBits, RandomMap(16, 3, 1), bit));
    cases.push_back(
        MapCase("IMGMapNibblesToBytes", 4, 8, IMGMapNibblesToBytes, RandomMap(16, 256, 2), value));
    cases.push_back(
        MapCase("IMGMapNibblesToWords", 4, 16, IMGMapNibblesToWords, RandomMap(16, 256, 3), word));
    cases.push_back(MapCase("IMGMapBytesToBits", 8, 1, IMGMapBytesToBits, RandomMap(256, 2, 4), bit));
    // The map stays below 16 because a destination pixel holds four bits only; the model itself
    // would cut larger values with & 15.
    cases.push_back(
        MapCase("IMGMapBytesToNibbles", 8, 4, IMGMapBytesToNibbles, RandomMap(256, 16, 5), value));
    cases.push_back(MapCase("IMGMapBytesToBytes", 8, 8, IMGMapBytesToBytes, RandomMap(256, 256, 6), value));
    cases.push_back(MapCase("IMGMapBytesToWords", 8, 16, IMGMapBytesToWords, RandomMap(256, 256, 7), word));
    CheckCases(cases);
}

// The 4-bit repacking builds its own map: the nearest destination entry of
// each source entry (the VGA rule for the VGA palette), entry 0's for the
// indices past the source palette's count.
TEST(DirectRows, NibblesToNibblesThroughTheNearestDestinationEntry) {
    // The vectors own the palettes while the cases hold raw pointers to them, so both must last
    // until CheckCases returns.
    std::vector<PalettePtr> sources, destinations;
    // The source bytes are random nibbles from 0 to 15, so with counts 1, 2 and 3 most values lie
    // past the palette's end. Only the palette of 16 has an entry for each.
    for (int count : {1, 2, 3, 16})
        sources.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM4, count, 20 + count));
    destinations.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM4, 16, 31));
    destinations.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM4, 3, 32));
    destinations.push_back(MakePalette(IMG_PALETTE_KIND_VGA, 16, 0));
    std::vector<RowCase> cases;
    for (auto& source : sources)
        for (auto& destination : destinations) {
            const IMGPalette* sp = source.get();
            IMGPalette* dp = destination.get();
            int map[16];
            for (int n = 0; n < 16; ++n) {
                const uint8_t* e = EntryOf(sp, n);
                // The entries are stored blue first and the VGA rule takes red first, hence the
                // reversed order. The other palettes use the brute-force search with its
                // preference for the lower index.
                map[n] = dp->kind == IMG_PALETTE_KIND_VGA ? VgaRule(e[2], e[1], e[0]) : Nearest(dp, e);
            }
            // The model runs after this loop step has ended, so it gets its own copy of the map
            // instead of a pointer to the local array.
            std::vector<int> held(map, map + 16);
            cases.push_back(
                {"IMGMapNibblesToNibbles " + std::to_string(sp->count) + " to " + std::to_string(dp->count) +
                     (dp->kind == IMG_PALETTE_KIND_VGA ? " VGA" : ""),
                 4, 4, true,
                 [sp, dp](IMGOpContext* c, Rows& d, const Rows& s) {
                     return IMGMapNibblesToNibbles(c, d.Row(0) + d.offset / 8, d.offset % 8, d.stride,
                                                   s.Row(0) + s.offset / 8, s.offset % 8, s.stride, s.width,
                                                   s.height, sp, dp);
                 },
                 [held](Rows& out, const Rows& s, int r, int i) { out.Set(r, i, held[s.Get(r, i)]); }});
        }
    CheckCases(cases);
}

// ---------------------------------------------------------------------------
// Bits and indices to colours
// ---------------------------------------------------------------------------

TEST(DirectRows, BitsToColours) {
    // Two colours one after the other: bytes 0 to 3 for a 0 bit and 4 to 7 for a 1 bit. The model
    // finds its colour at 4 times the bit, and at 3 times the bit in the array below.
    const uint8_t four[8] = {1, 2, 3, 4, 250, 251, 252, 253};
    const uint8_t three[6] = {10, 20, 30, 200, 210, 220};
    // Takes the converter as auto so that one wrapper serves all three depths. Only the pointer to
    // the colours is kept, so the arrays must live until CheckCases is done, which they do as
    // locals of this test.
    auto call = [](auto proc, const uint8_t* colours) {
        return [proc, colours](IMGOpContext* c, Rows& d, const Rows& s) {
            return proc(c, d.Row(0), d.stride, s.Row(0) + s.offset / 8, s.offset % 8, s.stride, s.width,
                        s.height, colours);
        };
    };
    std::vector<RowCase> cases = {
        {"IMGExpandBitsTo32", 1, 32, true, call(IMGExpandBitsTo32, four),
         [&](Rows& out, const Rows& s, int r, int i) { memcpy(out.At(r, i), four + 4 * s.Get(r, i), 4); }},
        {"IMGExpandBitsTo24", 1, 24, true, call(IMGExpandBitsTo24, three),
         [&](Rows& out, const Rows& s, int r, int i) { memcpy(out.At(r, i), three + 3 * s.Get(r, i), 3); }},
        {"IMGExpandBitsTo48", 1, 48, true, call(IMGExpandBitsTo48, three),
         [&](Rows& out, const Rows& s, int r, int i) {
             // The chained assignment writes the colour byte into both halves of each 16-bit
             // channel, the same as multiplying by 257.
             for (int k = 0; k < 3; ++k)
                 out.At(r, i)[2 * k] = out.At(r, i)[2 * k + 1] = three[3 * s.Get(r, i) + k];
         }},
    };
    CheckCases(cases);
}

// Indices past the count (the random source reaches them for every palette
// but the full one) take entry 0.
TEST(DirectRows, PaletteIndicesToColours) {
    std::vector<PalettePtr> palettes;
    // The count also serves as the seed, so each palette has its own colours.
    for (int count : {1, 2, 16, 256}) palettes.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM, count, count));
    std::vector<RowCase> cases;
    for (auto& held : palettes) {
        const IMGPalette* p = held.get();
        std::string n = " of " + std::to_string(p->count);
        auto call = [p](IMGPaletteRowsProc proc) {
            return [p, proc](IMGOpContext* c, Rows& d, const Rows& s) {
                return proc(c, d.Row(0), d.stride, s.Row(0) + s.offset / 8, s.offset % 8, s.stride, s.width,
                            s.height, p);
            };
        };
        // Copies the three colour bytes of the entry unchanged, so palette and pixel have the same
        // blue, green, red order.
        auto rgb24 = [p](Rows& out, const Rows& s, int r, int i) {
            memcpy(out.At(r, i), EntryOf(p, s.Get(r, i)), 3);
        };
        auto rgb48 = [p](Rows& out, const Rows& s, int r, int i) {
            for (int k = 0; k < 3; ++k)
                out.At(r, i)[2 * k] = out.At(r, i)[2 * k + 1] = EntryOf(p, s.Get(r, i))[k];
        };
        cases.push_back({"IMGPalette8RowsToRGB24" + n, 8, 24, true, call(IMGPalette8RowsToRGB24), rgb24});
        cases.push_back({"IMGPalette8RowsToRGB48" + n, 8, 48, true, call(IMGPalette8RowsToRGB48), rgb48});
        // A nibble can't address more than 16 entries, so the palette of 256 is tried with 8-bit
        // sources only. For 4-bit sources the palette of 16 is the full one.
        if (p->count > 16) continue;
        cases.push_back({"IMGPalette4RowsToRGB24" + n, 4, 24, true, call(IMGPalette4RowsToRGB24), rgb24});
        cases.push_back({"IMGPalette4RowsToRGB48" + n, 4, 48, true, call(IMGPalette4RowsToRGB48), rgb48});
    }
    CheckCases(cases);
}

// ---------------------------------------------------------------------------
// Nearest colour
// ---------------------------------------------------------------------------

TEST(DirectRows, NearestColourOfRgbRows) {
    std::vector<PalettePtr> held;
    std::vector<RowCase> cases;
    // The converter takes two bare colours, not a palette; this palette only supplies a random
    // pair and owns its memory.
    auto two = MakePalette(IMG_PALETTE_KIND_CUSTOM, 2, 41);
    const uint8_t* e0 = two->entries[0];
    const uint8_t* e1 = two->entries[1];
    cases.push_back({"IMGNearestOfTwoToBits", 24, 1, true,
                     [e0, e1](IMGOpContext* c, Rows& d, const Rows& s) {
                         return IMGNearestOfTwoToBits(c, d.Row(0) + d.offset / 8, d.offset % 8, d.stride,
                                                      s.Row(0), s.stride, s.width, s.height, e0, e1);
                     },
                     [e0, e1](Rows& out, const Rows& s, int r, int i) {
                         const uint8_t* p = s.At(r, i);
                         // Bit 1 needs entry 1 to be strictly nearer, so equal distances give 0.
                         // This agrees with Nearest, which keeps the lower index.
                         out.Set(r, i, Distance(e1, p[0], p[1], p[2]) < Distance(e0, p[0], p[1], p[2]));
                     }});
    // Moving the owner leaves the palette where it is, so e0 and e1, already captured by the case,
    // stay valid.
    held.push_back(std::move(two));
    cases.push_back({"IMGRGBRowsToUniform236", 24, 8, true,
                     [](IMGOpContext* c, Rows& d, const Rows& s) {
                         return IMGRGBRowsToUniform236(c, d.Row(0), d.stride, s.Row(0), s.stride, s.width,
                                                       s.height);
                     },
                     [](Rows& out, const Rows& s, int r, int i) {
                         const uint8_t* p = s.At(r, i);
                         // Here the converter gets no palette at all, so the model is the
                         // arithmetic rule alone. The pixel is blue first and the rule wants red
                         // first.
                         out.Set(r, i, UniformRule(p[2], p[1], p[0]));
                     }});
    cases.push_back({"IMGRGBRowsToVGA", 24, 4, true,
                     [](IMGOpContext* c, Rows& d, const Rows& s) {
                         return IMGRGBRowsToVGA(c, d.Row(0) + d.offset / 8, d.offset % 8, d.stride, s.Row(0),
                                                s.stride, s.width, s.height);
                     },
                     [](Rows& out, const Rows& s, int r, int i) {
                         const uint8_t* p = s.At(r, i);
                         out.Set(r, i, VgaRule(p[2], p[1], p[0]));
                     }});
    for (int count : {1, 2, 16, 256}) {
        auto palette = MakePalette(IMG_PALETTE_KIND_CUSTOM, count, 50 + count);
        IMGPalette* p = palette.get();
        // One model serves both depths: Set stores the index as a byte or as a nibble according to
        // the destination's bits.
        auto nearest = [p](Rows& out, const Rows& s, int r, int i) { out.Set(r, i, Nearest(p, s.At(r, i))); };
        cases.push_back({"IMGRGBRowsToNearest8 of " + std::to_string(count), 24, 8, true,
                         [p](IMGOpContext* c, Rows& d, const Rows& s) {
                             return IMGRGBRowsToNearest8(c, d.Row(0), d.stride, s.Row(0), s.stride, s.width,
                                                         s.height, p);
                         },
                         nearest});
        // The 4-bit form runs only where every index fits a nibble; with 256 entries the nearest
        // index could be as high as 255.
        if (count <= 16)
            cases.push_back({"IMGRGBRowsToNearest4 of " + std::to_string(count), 24, 4, true,
                             [p](IMGOpContext* c, Rows& d, const Rows& s) {
                                 return IMGRGBRowsToNearest4(c, d.Row(0) + d.offset / 8, d.offset % 8,
                                                             d.stride, s.Row(0), s.stride, s.width, s.height,
                                                             p);
                             },
                             nearest});
        held.push_back(std::move(palette));
    }
    CheckCases(cases);
}

// The palette converters by destination depth: 1 bit the nearest of two (a
// single entry clears the run), 4 bits the VGA rule or the nearest entry, 8
// bits the uniform rule or the nearest entry. Grey rows take the nearest
// entry of (g, g, g) at every depth; at 1 bit an index other than 0 sets
// the bit.
TEST(DirectRows, RgbAndGreyRowsToPalettes) {
    struct Destination {
        int bits, kind, count;
    };
    // The last row pairs the VGA palette with 8 bits, where NearestOfKind uses the plain search,
    // so a converter that picked the VGA rule by kind alone would fail. With the one-entry
    // palettes Nearest can give nothing but 0.
    const Destination destinations[] = {
        {1, IMG_PALETTE_KIND_CUSTOM, 1},    {1, IMG_PALETTE_KIND_CUSTOM, 2},
        {4, IMG_PALETTE_KIND_CUSTOM4, 1},   {4, IMG_PALETTE_KIND_CUSTOM4, 3},
        {4, IMG_PALETTE_KIND_CUSTOM4, 16},  {4, IMG_PALETTE_KIND_VGA, 16},
        {8, IMG_PALETTE_KIND_CUSTOM, 2},    {8, IMG_PALETTE_KIND_CUSTOM, 256},
        {8, IMG_PALETTE_KIND_UNIFORM, 236}, {8, IMG_PALETTE_KIND_GREY, 256},
        {8, IMG_PALETTE_KIND_VGA, 16},
    };
    std::vector<PalettePtr> held;
    std::vector<RowCase> cases;
    for (const Destination& d : destinations) {
        auto palette = MakePalette(d.kind, d.count, 60 + d.count);
        IMGPalette* p = palette.get();
        // A copy, so the lambdas capture a plain number and not a reference to the table row.
        int bits = d.bits;
        std::string n = " to " + std::to_string(bits) + " bits kind " + std::to_string(d.kind) + " of " +
                        std::to_string(d.count);
        cases.push_back({"IMGRGBRowsToPalette" + n, 24, bits, true,
                         [p, bits](IMGOpContext* c, Rows& dst, const Rows& s) {
                             return IMGRGBRowsToPalette(c, dst.Row(0) + dst.offset / 8, dst.offset % 8,
                                                        dst.stride, s.Row(0), s.stride, s.width, s.height, p,
                                                        bits);
                         },
                         [p, bits](Rows& out, const Rows& s, int r, int i) {
                             // At 1 bit no rule applies, so this is the search over one or two
                             // entries, and its index 0 or 1 is the bit itself.
                             out.Set(r, i, NearestOfKind(p, s.At(r, i), bits));
                         }});
        cases.push_back({"IMGGrayRowsToPalette" + n, 8, bits, true,
                         [p, bits](IMGOpContext* c, Rows& dst, const Rows& s) {
                             return IMGGrayRowsToPalette(c, dst.Row(0) + dst.offset / 8, dst.offset % 8,
                                                         dst.stride, s.Row(0), s.stride, s.width, s.height, p,
                                                         bits);
                         },
                         [p, bits](Rows& out, const Rows& s, int r, int i) {
                             // Uses the plain search even for the VGA and uniform palettes, unlike
                             // the RGB model above. A grey may therefore get another index here
                             // than the same colour gets from an RGB row.
                             int g = s.Get(r, i), index = Nearest(p, g, g, g);
                             out.Set(r, i, bits == 1 ? index != 0 : index);
                         }});
        held.push_back(std::move(palette));
    }
    CheckCases(cases);
}

// A 1-bit destination whose palette has no entry is left as it was with
// success; one of more than two entries is refused and left as it was.
TEST(DirectRows, OneBitPalettesWithoutEntriesOrWithTooMany) {
    std::mt19937 random(3);
    // Built by hand with all fields zero, so its count is 0 and it has no inverse lookup.
    IMGPalette empty = {};
    empty.kind = IMG_PALETTE_KIND_CUSTOM;
    auto three = MakePalette(IMG_PALETTE_KIND_CUSTOM, 3, 5);
    for (int offset : OffsetsOf(1)) {
        Rows src = MakeRows(24, 11, 2, 0, random);
        Rows grey = MakeRows(8, 11, 2, 0, random);
        Rows dst = MakeRows(1, 11, 2, offset, random);
        Rows start = dst;
        uint8_t* at = dst.Row(0) + offset / 8;
        // An empty palette counts as success with nothing to do, in contrast to the three-entry
        // one below, which gives 0.
        EXPECT_EQ(
            IMGRGBRowsToPalette(nullptr, at, offset, dst.stride, src.Row(0), src.stride, 11, 2, &empty, 1),
            1);
        EXPECT_EQ(
            IMGGrayRowsToPalette(nullptr, at, offset, dst.stride, grey.Row(0), grey.stride, 11, 2, &empty, 1),
            1);
        EXPECT_EQ(IMGRGBRowsToPalette(nullptr, at, offset, dst.stride, src.Row(0), src.stride, 11, 2,
                                      three.get(), 1),
                  0);
        // One comparison after all three calls is enough, because none of them may change a single
        // bit.
        EXPECT_EQ(dst.bytes, start.bytes);
    }
}

// A pixel exactly between the two entries gives bit 0, one step nearer to
// entry 1 gives 1.
TEST(DirectRows, NearestOfTwoBreaksTiesTowardEntryZero) {
    const uint8_t black[3] = {0, 0, 0}, grey[3] = {100, 100, 100};
    // Each pixel is three bytes. 50, 50, 50 is 7500 from both entries. 51, 50, 50 is 7601 from
    // black and 7401 from grey, and 49, 50, 50 has these two distances the other way round.
    const uint8_t pixels[] = {50, 50, 50, 51, 50, 50, 49, 50, 50};
    // All bits start set, so the two 0 results must be cleared actively and the five bits after
    // the run must survive.
    uint8_t bits = 0xFF;
    ASSERT_EQ(IMGNearestOfTwoToBits(nullptr, &bits, 0, 1, pixels, 9, 3, 1, black, grey), 1);
    EXPECT_EQ(bits, 0x5F);  // 0 1 0, then the five bits past the run kept
}

// The search builds the palette's inverse lookup for the call and frees it;
// a palette that had one keeps it.
TEST(DirectRows, NearestSearchLeavesThePalettesLookupAsItFoundIt) {
    std::mt19937 random(8);
    Rows src = MakeRows(24, 20, 2, 0, random);
    for (int bits : {4, 8}) {
        SCOPED_TRACE(bits);
        auto palette = MakePalette(bits == 4 ? IMG_PALETTE_KIND_CUSTOM4 : IMG_PALETTE_KIND_CUSTOM, 16, 9);
        Rows dst = MakeRows(bits, 20, 2, 4 % bits, random);
        // Fixes the starting point: a palette fresh from creation has no lookup, so what is found
        // after the call was left by the call.
        ASSERT_EQ(palette->inverse, nullptr);
        ASSERT_EQ(IMGRGBRowsToPalette(nullptr, dst.Row(0), dst.offset, dst.stride, src.Row(0), src.stride, 20,
                                      2, palette.get(), bits),
                  1);
        // Pointer and state are both checked, since a freed lookup with the state still set would
        // leave the palette inconsistent.
        EXPECT_EQ(palette->inverse, nullptr);
        EXPECT_EQ(palette->inverseState, 0);
        ASSERT_EQ(IMGBuildInverseLookup(palette.get(), 1), 1);
        // Remembered as an address, so a converter that freed the lookup and built another one
        // would normally be noticed too.
        IMGInverseLookup* lookup = palette->inverse;
        ASSERT_EQ(IMGRGBRowsToPalette(nullptr, dst.Row(0), dst.offset, dst.stride, src.Row(0), src.stride, 20,
                                      2, palette.get(), bits),
                  1);
        EXPECT_EQ(palette->inverse, lookup);
    }
}

// ---------------------------------------------------------------------------
// Widening, narrowing and grey
// ---------------------------------------------------------------------------

TEST(DirectRows, WideningNarrowingAndGrey) {
    // These converters return nothing and take no context, so the wrapper drops the context and
    // answers 1 to fit RowCase. Their width counts samples, which is why the pixel width is
    // multiplied by per.
    auto call = [](void (*proc)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t), int per) {
        return [proc, per](IMGOpContext*, Rows& d, const Rows& s) {
            proc(d.Row(0), d.stride, s.Row(0), s.stride, per * s.width, s.height);
            return 1;
        };
    };
    // Same wrapper for converters whose width counts pixels; passing samples to them would make
    // them run three times too far.
    auto callPixels = [](void (*proc)(uint8_t*, int32_t, const uint8_t*, int32_t, int32_t, int32_t)) {
        return [proc](IMGOpContext*, Rows& d, const Rows& s) {
            proc(d.Row(0), d.stride, s.Row(0), s.stride, s.width, s.height);
            return 1;
        };
    };
    // The four void converters are marked as not reporting; only the last one takes a context and
    // gets the progress check.
    std::vector<RowCase> cases = {
        {"IMGWidenSamples8To16", 8, 16, false, call(IMGWidenSamples8To16, 1),
         [](Rows& out, const Rows& s, int r, int i) { out.Set(r, i, s.Get(r, i) * 257); }},
        {"IMGNarrowSamples16To8", 16, 8, false, call(IMGNarrowSamples16To8, 1),
         [](Rows& out, const Rows& s, int r, int i) { out.Set(r, i, s.Get(r, i) >> 8); }},
        {"IMGWidenRGB24To48", 24, 48, false, callPixels(IMGWidenRGB24To48),
         [](Rows& out, const Rows& s, int r, int i) {
             for (int k = 0; k < 3; ++k) out.At(r, i)[2 * k] = out.At(r, i)[2 * k + 1] = s.At(r, i)[k];
         }},
        {"IMGNarrowRGB48To24", 48, 24, false, callPixels(IMGNarrowRGB48To24),
         [](Rows& out, const Rows& s, int r, int i) {
             // Channels are little-endian words, so the high byte of channel k lies at 2k + 1. The
             // low byte is dropped without rounding.
             for (int k = 0; k < 3; ++k) out.At(r, i)[k] = s.At(r, i)[2 * k + 1];
         }},
        {"IMGRGB24RowsToGray16", 24, 16, true,
         [](IMGOpContext* c, Rows& d, const Rows& s) {
             // The grey is first worked out in 8 bits, division included, and then widened, so the
             // result is a multiple of 257.
             return IMGRGB24RowsToGray16(c, d.Row(0), d.stride, s.Row(0), s.stride, s.width, s.height);
         },
         [](Rows& out, const Rows& s, int r, int i) { out.Set(r, i, Grey(s.At(r, i)) * 257); }},
    };
    CheckCases(cases);
}

TEST(DirectRows, EdgeValuesOfGreyWideningAndNarrowing) {
    const uint8_t rgb[3] = {10, 20, 30};
    uint8_t grey16[2] = {};
    ASSERT_EQ(IMGRGB24RowsToGray16(nullptr, grey16, 2, rgb, 3, 1, 1), 1);
    // (10 + 6 x 20 + 3 x 30) / 10 = 220 / 10 = 22, stored as 22 x 257 = 5654. With red and blue
    // swapped it would be 18.
    EXPECT_EQ(grey16[0] | grey16[1] << 8, 22 * 257);
    // The word is 171 x 256 + 205 = 43981. Its low byte is above one half, so a converter that
    // rounded would give 172 and one that took the wrong byte 205.
    const uint8_t word[2] = {205, 171};  // high byte 171, low byte 205
    uint8_t narrow = 0;
    IMGNarrowSamples16To8(&narrow, 1, word, 2, 1, 1);
    EXPECT_EQ(narrow, 171);
    const uint8_t byte = 171;
    uint8_t wide[2] = {};
    IMGWidenSamples8To16(wide, 2, &byte, 1, 1, 1);
    // Both bytes must be 171; this also holds the converter to filling the low byte and not
    // leaving it 0.
    EXPECT_EQ(wide[0] | wide[1] << 8, 171 * 257);
}

// ---------------------------------------------------------------------------
// Tile converters over every storage
// ---------------------------------------------------------------------------

// A packed image (rows from y = 0 as ReadPixels gives them).
struct View {
    // Holds only a pointer to the bytes, so Set can be const and still write. Views are cheap to
    // pass around, and the vector must outlive them.
    int bits, width;
    std::vector<uint8_t>* bytes;
    // Rows are rounded up to whole bytes without further padding: 300 pixels take 38 bytes at 1
    // bit, 150 at 4 bits and 900 at 24 bits.
    size_t RowBytes() const { return (static_cast<size_t>(width) * bits + 7) / 8; }
    uint8_t* At(int x, int y) const {
        return bytes->data() + y * RowBytes() + static_cast<size_t>(x) * bits / 8;
    }
    int Get(int x, int y) const {
        const uint8_t* b = At(x, y);
        // Counted from the start of the row. As every row begins on a whole byte, bit % 8 still
        // gives the right place inside the byte.
        int64_t bit = static_cast<int64_t>(x) * bits;
        return SampleAt(b, bit, bits);
    }
    void Set(int x, int y, int v) const {
        uint8_t* b = At(x, y);
        int64_t bit = static_cast<int64_t>(x) * bits;
        PutSample(b, bit, bits, v);
    }
};

// What a tile converter makes of the source pixel (sx, sy) at (dx, dy).
typedef std::function<void(const View& s, int sx, int sy, const View& d, int dx, int dy)> TileModel;

struct Side {
    // The bits must agree with the type, because the views and the random pixels are laid out from
    // them. Only paletted images pass them on at creation.
    int type, bits;
    IMGPalette* palette;  // paletted images only
};

struct TileCase {
    std::string name;
    // Called through ConvertByTiles for whole areas and directly on a single tile pair for
    // progress.
    IMGTileConvertProc convert;
    Side source, dest;
    bool rowProgress;  // a step a row, else the tile in one step
    TileModel model;
};

// Every image of the storage checks has this size, so one set of areas and one packed pixel layout
// fit all of them.
enum { kWidth = 300, kHeight = 170 };

// The four ways MakeImage can back an image. A solid image takes no pixels, so it serves as a
// destination only.
enum class Kind { Heap, Cached, Solid, Shared };
const char* KindName(Kind k) {
    return k == Kind::Heap ? "heap" : k == Kind::Cached ? "cached" : k == Kind::Solid ? "solid" : "shared";
}

struct Made {
    // Null when a step of the making failed; callers check this before they use it.
    ImagePtr image;
    ImagePtr sharedSource;  // kept for shared images
};

// A null fill creates the image without a given colour. Non-paletted images ignore the palette and
// the bits of the side.
IMGImage* Create(const Side& side, int storage, const CLRColor* fill) {
    if (side.type == IMG_TYPE_PALETTE)
        return IMGCreatePalettedImage(side.palette, kWidth, kHeight, side.bits, 1, 0, 0, storage, fill,
                                      nullptr);
    return IMGCreateImage(side.type, kWidth, kHeight, 0, 0, storage, fill, nullptr);
}

// The image in the storage: written with the pixels, or (solid) created with
// one colour.
Made MakeImage(const Side& side, Kind kind, const std::vector<uint8_t>& pixels) {
    Made m;
    // Index 1 is within all palettes that the tile tests use as destinations. The colour has three
    // different channels, so a mixed-up channel order would show.
    CLRColor fill = side.type == IMG_TYPE_PALETTE ? imgtest::Index(1) : imgtest::Rgb(90, 40, 200);
    switch (kind) {
        case Kind::Heap:
        case Kind::Cached:
            m.image.reset(Create(side, kind == Kind::Heap ? IMG_STORAGE_HEAP : IMG_STORAGE_CACHE, nullptr));
            // A failed write drops the image, so callers see one kind of failure, a null image,
            // and never one with undefined pixels.
            if (m.image && !WritePixels(m.image.get(), pixels)) m.image.reset();
            break;
        case Kind::Solid:
            m.image.reset(Create(side, IMG_STORAGE_CACHE, &fill));
            break;
        case Kind::Shared:
            m.sharedSource.reset(Create(side, IMG_STORAGE_CACHE, nullptr));
            // Leaving here with m.image still null reports the failure. Otherwise the pixels are
            // written to one image and brought to the second by a copy, and both are kept so that
            // a test can see whether writing to the copy changes the first.
            if (!m.sharedSource || !WritePixels(m.sharedSource.get(), pixels)) break;
            m.image.reset(Create(side, IMG_STORAGE_CACHE, nullptr));
            if (m.image && !IMGCopyImage(nullptr, m.image.get(), m.sharedSource.get())) m.image.reset();
            break;
    }
    return m;
}

// Converts the rectangle tile pair by tile pair, as the conversion driver
// hands them over: each destination tile locked for writing, the source
// tiles meeting its part locked for reading, coordinates relative to each
// tile's left and bottom edges.
int32_t ConvertByTiles(IMGOpContext* context, IMGTileConvertProc convert, IMGImage* dst, int dx, int dy,
                       IMGImage* src, int sx, int sy, int width, int height) {
    // The order is left, top, right, bottom with inclusive edges, and y grows upwards, so top is
    // the larger value. A single pixel at 5, 3 gives 5, 3, 5, 3.
    IMGRect rect = {dx, dy + height - 1, dx + width - 1, dy};
    int32_t ok = 1;
    IMGTileIter di;
    // The loop stops at the first failed conversion, because ok is part of the condition. The
    // iterator is still ended afterwards in every case.
    for (IMGTile* dt = IMGTileIterBegin(&di, dst, &rect, IMGLockTileWrite); dt && ok;
         dt = IMGTileIterNext(&di)) {
        IMGRect part = di.part;
        // Moves the destination part by (sx - dx, sy - dy) into source coordinates. The tile edges
        // of the two images need not line up, so this part can meet several source tiles.
        IMGRect sourcePart = {part.left + sx - dx, part.top + sy - dy, part.right + sx - dx,
                              part.bottom + sy - dy};
        IMGTileIter si;
        for (IMGTile* st = IMGTileIterBegin(&si, src, &sourcePart, IMGLockTileRead); st && ok;
             st = IMGTileIterNext(&si)) {
            const IMGRect& sp = si.part;
            // Moves the source part back into destination coordinates. For the area that takes x
            // 141 from x 255, a source part starting at 256 lands at 256 - 255 + 141 = 142.
            int px = sp.left - sx + dx, py = sp.bottom - sy + dy;
            // Both corners are made relative to their tiles here, and the inclusive edges become
            // sizes by adding 1.
            ok = convert(context, dst, dt, px - dt->rect.left, py - dt->rect.bottom, src, st,
                         sp.left - st->rect.left, sp.bottom - st->rect.bottom, sp.right - sp.left + 1,
                         sp.top - sp.bottom + 1);
        }
        // Ending the iterator can fail by itself, so its result counts even when every conversion
        // went well. The inner iterator is ended before the outer one moves on to the next tile.
        if (!IMGTileIterEnd(&si)) ok = 0;
    }
    if (!IMGTileIterEnd(&di)) ok = 0;
    return ok;
}

struct Area {
    // Destination corner first, then source corner, then the size in pixels; the corners are the
    // lower left ones.
    int dx, dy, sx, sy, width, height;
};
// Whole images; areas at odd and sub-byte x on both sides across tile
// edges; a single pixel.
const Area kAreas[] = {
    {0, 0, 0, 0, kWidth, kHeight},
    {3, 5, 1, 2, kWidth - 9, kHeight - 20},
    {7, 150, 6, 1, 250, 19},
    {141, 60, 255, 100, 40, 60},
    {5, 3, 2, 7, 1, 1},
};

// The layout matches View: packed rows of the common image size at the side's depth. The same seed
// gives the same pixels, so a test can compare against them later.
std::vector<uint8_t> RandomFor(const Side& side, uint32_t seed) {
    return imgtest::RandomPixels({side.type, side.bits, kWidth, kHeight}, seed);
}

void CheckTileCase(const TileCase& c) {
    SCOPED_TRACE(c.name);
    // Source and destination get different seeds, so a pixel that was skipped will hardly hold the
    // right value by chance.
    std::vector<uint8_t> sourcePixels = RandomFor(c.source, 101);
    std::vector<uint8_t> destPixels = RandomFor(c.dest, 202);
    // Solid is missing here because such an image doesn't hold sourcePixels, from which the model
    // reads.
    for (Kind sk : {Kind::Heap, Kind::Cached, Kind::Shared}) {
        Made source = MakeImage(c.source, sk, sourcePixels);
        ASSERT_TRUE(source.image) << KindName(sk) << " source not made";
        for (Kind dk : {Kind::Heap, Kind::Cached, Kind::Solid, Kind::Shared}) {
            for (const Area& a : kAreas) {
                SCOPED_TRACE(std::string("source ") + KindName(sk) + ", destination " + KindName(dk) +
                             ", area at " + std::to_string(a.dx) + "," + std::to_string(a.dy) + " from " +
                             std::to_string(a.sx) + "," + std::to_string(a.sy) + " size " +
                             std::to_string(a.width) + "x" + std::to_string(a.height));
                // Made anew for each area, since the conversion before has changed it and may have
                // changed how its tiles are stored.
                Made dest = MakeImage(c.dest, dk, destPixels);
                ASSERT_TRUE(dest.image) << KindName(dk) << " destination not made";
                // Read from the image instead of taken from destPixels, because a solid
                // destination holds its fill colour. The model then overwrites the area in this
                // copy.
                std::vector<uint8_t> want = ReadPixels(dest.image.get());
                ASSERT_FALSE(want.empty());
                // The model reads the pixels that were written to the source, not the source
                // image, so the conversion can't influence its own expectation.
                View s{c.source.bits, kWidth, &sourcePixels}, d{c.dest.bits, kWidth, &want};
                for (int j = 0; j < a.height; ++j)
                    for (int i = 0; i < a.width; ++i) c.model(s, a.sx + i, a.sy + j, d, a.dx + i, a.dy + j);
                ASSERT_EQ(ConvertByTiles(nullptr, c.convert, dest.image.get(), a.dx, a.dy, source.image.get(),
                                         a.sx, a.sy, a.width, a.height),
                          1);
                std::vector<uint8_t> got = ReadPixels(dest.image.get());
                if (got != want) {
                    // Finds the first differing byte and reports that alone. Dividing by the row
                    // size gives the row counted from y = 0.
                    size_t at = 0;
                    while (at < got.size() && got[at] == want[at]) ++at;
                    FAIL() << "first difference at byte " << at << " (row " << at / d.RowBytes() << "): got "
                           << int(got[at]) << ", want " << int(want[at]);
                }
                // Set for shared destinations only. Writing into the copy must leave the image it
                // was copied from with its own pixels.
                if (dest.sharedSource) {
                    ASSERT_EQ(ReadPixels(dest.sharedSource.get()), destPixels)
                        << "the shared tiles' source changed";
                }
            }
        }
        // Checked once after all destinations and areas, which is enough as any change to the
        // source would persist.
        ASSERT_EQ(ReadPixels(source.image.get()), sourcePixels) << "the source changed";
    }
}

// Reports for one tile pair: a step a row for the converters over a row
// converter that reports, else (0, 1) and (1, 1); a cancel at the first
// report fails the conversion.
void CheckTileProgress(const TileCase& c) {
    SCOPED_TRACE(c.name + " progress");
    std::vector<uint8_t> sourcePixels = RandomFor(c.source, 5), destPixels = RandomFor(c.dest, 6);
    Made source = MakeImage(c.source, Kind::Heap, sourcePixels),
         dest = MakeImage(c.dest, Kind::Heap, destPixels);
    ASSERT_TRUE(source.image && dest.image);
    // The converter is called on the first tiles directly, without the iterator and its locks, so
    // that exactly one tile pair produces the reports.
    IMGTile* st = &source.image->tileRows[0][0];
    IMGTile* dt = &dest.image->tileRows[0][0];
    const int height = 6;
    Recorder all;
    ContextPtr context = ContextWith(&all);
    ASSERT_EQ(c.convert(context.get(), dest.image.get(), dt, 3, 2, source.image.get(), st, 1, 4, 17, height),
              1);
    std::vector<std::pair<uint32_t, uint32_t>> want;
    // Either 6 steps, giving seven reports from (0, 6) to (6, 6), or a single step with the two
    // reports (0, 1) and (1, 1).
    uint32_t steps = c.rowProgress ? height : 1;
    for (uint32_t done = 0; done <= steps; ++done) want.emplace_back(done, steps);
    EXPECT_EQ(all.calls, want);

    // For a one-step converter report 1 is the last one, made when the tile is already done; a 0
    // answer must still turn the result into 0.
    for (int at : {0, 1}) {
        Recorder cancel;
        cancel.cancelAt = at;
        context = ContextWith(&cancel);
        EXPECT_EQ(
            c.convert(context.get(), dest.image.get(), dt, 3, 2, source.image.get(), st, 1, 4, 17, height), 0)
            << "a cancel at report " << at;
    }
}

class DirectTiles : public imgtest::EngineFixture {
protected:
    void SetUp() override { Start(256); }
    void Run(const std::vector<TileCase>& cases) {
        for (const TileCase& c : cases) {
            CheckTileCase(c);
            // A case that failed fatally ends the run before its progress check, so the reports
            // are only judged for converters whose pixels were right.
            if (HasFatalFailure()) return;
            CheckTileProgress(c);
        }
    }
};

// Sets the RGB24 bytes of an entry or colour.
void Put24(uint8_t* at, const uint8_t* bgr) { memcpy(at, bgr, 3); }
// Doubles each byte into both halves of its word, the 48-bit counterpart of Put24.
void Put48(uint8_t* at, const uint8_t* bgr) {
    for (int k = 0; k < 3; ++k) at[2 * k] = at[2 * k + 1] = bgr[k];
}
// Put together from bytes, so neither alignment nor the host's byte order matters; PutWord is its
// inverse.
int Word(const uint8_t* at) { return at[0] | at[1] << 8; }
void PutWord(uint8_t* at, int v) {
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

TEST_F(DirectTiles, PaletteImagesToDirectColour) {
    // (white, black) at 1 bit; one entry at 1 bit and three at 4 bits, so
    // that indices pass the counts; 16 entries at 8 bits.
    PalettePtr whiteBlack = MakePalette(IMG_PALETTE_KIND_CUSTOM, 2, 0);
    // Replaces the random entries, so the seed given above has no effect on the test.
    memset(whiteBlack->entries[0], 255, 3);
    memset(whiteBlack->entries[1], 0, 3);
    PalettePtr one = MakePalette(IMG_PALETTE_KIND_CUSTOM, 1, 71);
    PalettePtr three = MakePalette(IMG_PALETTE_KIND_CUSTOM4, 3, 72);
    PalettePtr sixteen = MakePalette(IMG_PALETTE_KIND_CUSTOM, 16, 73);
    struct Source {
        int bits;
        IMGPalette* palette;
    };
    // The random sources use every value of their depth, so all but the first palette also receive
    // indices past their count.
    const Source sources[] = {{1, whiteBlack.get()}, {1, one.get()}, {4, three.get()}, {8, sixteen.get()}};
    std::vector<TileCase> cases;
    for (const Source& s : sources) {
        // The lambdas capture this pointer by value. The palettes are locals of the test and
        // outlive the call of Run.
        const IMGPalette* p = s.palette;
        Side side = {IMG_TYPE_PALETTE, s.bits, s.palette};
        std::string n = " from " + std::to_string(s.bits) + " bits of " + std::to_string(p->count);
        cases.push_back({"IMGConvertPaletteTileToRGB24" + n,
                         IMGConvertPaletteTileToRGB24,
                         side,
                         {IMG_TYPE_RGB24, 24, nullptr},
                         true,
                         [p](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             Put24(dv.At(dx, dy), EntryOf(p, sv.Get(sx, sy)));
                         }});
        cases.push_back({"IMGConvertPaletteTileToRGB48" + n,
                         IMGConvertPaletteTileToRGB48,
                         side,
                         {IMG_TYPE_RGB48, 48, nullptr},
                         true,
                         [p](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             Put48(dv.At(dx, dy), EntryOf(p, sv.Get(sx, sy)));
                         }});
        cases.push_back({"IMGConvertPaletteTileToGray8" + n,
                         IMGConvertPaletteTileToGray8,
                         side,
                         {IMG_TYPE_GRAY8, 8, nullptr},
                         true,
                         [p](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             // The weighting is applied to the palette entry and not to the index,
                             // so the result doesn't depend on the order of the entries.
                             dv.Set(dx, dy, Grey(EntryOf(p, sv.Get(sx, sy))));
                         }});
        cases.push_back({"IMGConvertPaletteTileToGray16" + n,
                         IMGConvertPaletteTileToGray16,
                         side,
                         {IMG_TYPE_GRAY16, 16, nullptr},
                         true,
                         [p](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             // The grey is rounded down to 8 bits before it is widened, as in the
                             // row converter from RGB24 to 16-bit grey.
                             dv.Set(dx, dy, Grey(EntryOf(p, sv.Get(sx, sy))) * 257);
                         }});
    }
    Run(cases);
}

// A 1-bit image of (white, black) gives white for its 0 bits.
TEST_F(DirectTiles, WhiteBlackBitmapGivesWhiteForZeroBits) {
    PalettePtr whiteBlack = MakePalette(IMG_PALETTE_KIND_CUSTOM, 2, 0);
    memset(whiteBlack->entries[0], 255, 3);
    memset(whiteBlack->entries[1], 0, 3);
    ImagePtr source(
        IMGCreatePalettedImage(whiteBlack.get(), 8, 1, 1, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ImagePtr dest(IMGCreateImage(IMG_TYPE_RGB24, 8, 1, 0, 0, IMG_STORAGE_HEAP, nullptr, nullptr));
    ASSERT_TRUE(source && dest);
    // The one byte has four 0 bits on the left and four 1 bits on the right, so swapped colours
    // and a reversed bit order would both show.
    ASSERT_TRUE(WritePixels(source.get(), {0x0F}));
    ASSERT_EQ(IMGConvertPaletteTileToRGB24(nullptr, dest.get(), &dest->tileRows[0][0], 0, 0, source.get(),
                                           &source->tileRows[0][0], 0, 0, 8, 1),
              1);
    std::vector<uint8_t> rgb = ReadPixels(dest.get());
    // Looks at the first byte of each pixel only, which is enough as both entries have three equal
    // channels.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(rgb[3 * i], i < 4 ? 255 : 0) << "pixel " << i;
}

// Nearest colour into 1-, 4- and 8-bit palette images from RGB24, RGB48
// (its high bytes), GRAY8, MASK8 and GRAY16 (its high bytes).
class DirectNearestTiles : public DirectTiles {
protected:
    void SetUp() override {
        DirectTiles::SetUp();
        palettes_.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM, 2, 81));
        palettes_.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM4, 16, 82));
        palettes_.push_back(MakePalette(IMG_PALETTE_KIND_VGA, 16, 0));
        palettes_.push_back(MakePalette(IMG_PALETTE_KIND_CUSTOM, 40, 83));
        palettes_.push_back(MakePalette(IMG_PALETTE_KIND_UNIFORM, 236, 0));
        // Matched with palettes_ by position: a palette added above needs its depth here in the
        // same place, or the loop below would read past the array.
        const int bits[] = {1, 4, 4, 8, 8};
        for (size_t k = 0; k < palettes_.size(); ++k)
            destinations_.push_back({IMG_TYPE_PALETTE, bits[k], palettes_[k].get()});
    }
    static std::string Name(const Side& d) {
        return " to " + std::to_string(d.bits) + " bits kind " + std::to_string(d.palette->kind);
    }
    // The grey's value in the destination, every grey worked out once.
    static std::function<void(int, const View&, int, int)> GreyModel(const Side& d) {
        // The brute-force search costs a pass over the palette, and the checks ask for a grey at
        // every pixel of many images, so all 256 answers are prepared once and carried along in
        // the returned function.
        std::vector<int> greys(256);
        for (int g = 0; g < 256; ++g) {
            // The nearest entry by distance for every kind of palette; the VGA and uniform rules
            // are not used for greys.
            int index = Nearest(d.palette, g, g, g);
            greys[g] = d.bits == 1 ? index != 0 : index;
        }
        return [greys](int g, const View& dv, int dx, int dy) { dv.Set(dx, dy, greys[g]); };
    }
    // Owns the palettes that destinations_ points to, so the two must be filled and dropped
    // together.
    std::vector<PalettePtr> palettes_;
    std::vector<Side> destinations_;
};

TEST_F(DirectNearestTiles, FromRgb24) {
    std::vector<TileCase> cases;
    for (const Side& d : destinations_) {
        const IMGPalette* p = d.palette;
        int bits = d.bits;
        cases.push_back({"IMGConvertRGBTileToPalette" + Name(d),
                         IMGConvertRGBTileToPalette,
                         {IMG_TYPE_RGB24, 24, nullptr},
                         d,
                         true,
                         [p, bits](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             dv.Set(dx, dy, NearestOfKind(p, sv.At(sx, sy), bits));
                         }});
    }
    Run(cases);
}

TEST_F(DirectNearestTiles, FromRgb48) {
    std::vector<TileCase> cases;
    for (const Side& d : destinations_) {
        const IMGPalette* p = d.palette;
        int bits = d.bits;
        cases.push_back({"IMGConvertRGB48TileToPalette" + Name(d),
                         IMGConvertRGB48TileToPalette,
                         {IMG_TYPE_RGB48, 48, nullptr},
                         d,
                         true,
                         [p, bits](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             const uint8_t* w = sv.At(sx, sy);
                             // The channels are words with the high byte second. Taking bytes 1, 3
                             // and 5 gives an RGB24 pixel, after which the RGB24 rules apply
                             // unchanged.
                             const uint8_t high[3] = {w[1], w[3], w[5]};
                             dv.Set(dx, dy, NearestOfKind(p, high, bits));
                         }});
    }
    Run(cases);
}

TEST_F(DirectNearestTiles, FromGrey) {
    std::vector<TileCase> cases;
    for (const Side& d : destinations_) {
        auto grey = GreyModel(d);
        // The same converter must treat both 8-bit types alike; the type number in the name tells
        // the two cases apart in a failure.
        for (int type : {IMG_TYPE_GRAY8, IMG_TYPE_MASK8})
            cases.push_back({"IMGConvertGrayTileToPalette from " + std::to_string(type) + Name(d),
                             IMGConvertGrayTileToPalette,
                             {type, 8, nullptr},
                             d,
                             true,
                             [grey](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                                 grey(sv.Get(sx, sy), dv, dx, dy);
                             }});
        cases.push_back({"IMGConvertGray16TileToPalette" + Name(d),
                         IMGConvertGray16TileToPalette,
                         {IMG_TYPE_GRAY16, 16, nullptr},
                         d,
                         true,
                         [grey](const View& sv, int sx, int sy, const View& dv, int dx, int dy) {
                             // Cuts the word to its high byte, so the 256 prepared answers are
                             // enough for 16-bit sources too.
                             grey(sv.Get(sx, sy) >> 8, dv, dx, dy);
                         }});
    }
    Run(cases);
}

// A custom 4-bit palette without inverse lookup has none after a tile was
// converted into it.
TEST_F(DirectTiles, RgbToCustomFourBitPaletteLeavesNoInverseLookup) {
    PalettePtr palette = MakePalette(IMG_PALETTE_KIND_CUSTOM4, 16, 91);
    Side rgb = {IMG_TYPE_RGB24, 24, nullptr}, four = {IMG_TYPE_PALETTE, 4, palette.get()};
    Made source = MakeImage(rgb, Kind::Cached, RandomFor(rgb, 1));
    Made dest = MakeImage(four, Kind::Cached, RandomFor(four, 2));
    ASSERT_TRUE(source.image && dest.image);
    ASSERT_EQ(palette->inverse, nullptr);
    // The destination starts at x 1 and the source at x 0, so the first nibble written is the low
    // half of a byte.
    ASSERT_EQ(ConvertByTiles(nullptr, IMGConvertRGBTileToPalette, dest.image.get(), 1, 0, source.image.get(),
                             0, 0, kWidth - 1, kHeight),
              1);
    EXPECT_EQ(palette->inverse, nullptr);
    EXPECT_EQ(palette->inverseState, 0);
}

TEST_F(DirectTiles, WideningNarrowingAndGreyBetweenDepths) {
    // None of these sides has a palette, so the models work from the pixel values alone.
    const Side rgb24 = {IMG_TYPE_RGB24, 24, nullptr}, rgb48 = {IMG_TYPE_RGB48, 48, nullptr},
               gray8 = {IMG_TYPE_GRAY8, 8, nullptr}, gray16 = {IMG_TYPE_GRAY16, 16, nullptr};
    std::vector<TileCase> cases = {
        {"IMGConvertRGB24TileToRGB48", IMGConvertRGB24TileToRGB48, rgb24, rgb48, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             Put48(d.At(dx, dy), s.At(sx, sy));
         }},
        {"IMGConvertRGB48TileToRGB24", IMGConvertRGB48TileToRGB24, rgb48, rgb24, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             for (int k = 0; k < 3; ++k) d.At(dx, dy)[k] = s.At(sx, sy)[2 * k + 1];
         }},
        {"IMGConvertRGB24TileToGray16", IMGConvertRGB24TileToGray16, rgb24, gray16, true,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             d.Set(dx, dy, Grey(s.At(sx, sy)) * 257);
         }},
        {"IMGConvertGray16TileToRGB24", IMGConvertGray16TileToRGB24, gray16, rgb24, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             // Grey has equal channels, so one byte value fills all three.
             memset(d.At(dx, dy), s.Get(sx, sy) >> 8, 3);
         }},
        {"IMGConvertGray8TileToGray16", IMGConvertGray8TileToGray16, gray8, gray16, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             d.Set(dx, dy, s.Get(sx, sy) * 257);
         }},
        {"IMGConvertGray16TileToGray8", IMGConvertGray16TileToGray8, gray16, gray8, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             d.Set(dx, dy, s.Get(sx, sy) >> 8);
         }},
        {"IMGConvertRGB48TileToGray16", IMGConvertRGB48TileToGray16, rgb48, gray16, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             const uint8_t* w = s.At(sx, sy);
             // Weighs the full 16-bit channels, unlike the conversion from RGB24. Three channels
             // of 300 give 3000 / 10 = 300, where going through the high bytes would give 1 x 257
             // = 257. The largest sum, 655350, fits int.
             d.Set(dx, dy, (Word(w) + 6 * Word(w + 2) + 3 * Word(w + 4)) / 10);
         }},
        {"IMGConvertGray16TileToRGB48", IMGConvertGray16TileToRGB48, gray16, rgb48, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             // Copies the whole word into each channel, so no precision is lost on this way.
             for (int k = 0; k < 3; ++k) PutWord(d.At(dx, dy) + 2 * k, s.Get(sx, sy));
         }},
        {"IMGConvertRGB48TileToGray8", IMGConvertRGB48TileToGray8, rgb48, gray8, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             const uint8_t* w = s.At(sx, sy);
             // The channels are narrowed first and weighted afterwards. For three channels of 300
             // the high bytes are 1 and the grey is 1.
             const uint8_t high[3] = {w[1], w[3], w[5]};
             d.Set(dx, dy, Grey(high));
         }},
        {"IMGConvertGray8TileToRGB48", IMGConvertGray8TileToRGB48, gray8, rgb48, false,
         [](const View& s, int sx, int sy, const View& d, int dx, int dy) {
             // The byte is widened by 257 before it goes into each channel, so 255 becomes the
             // full 65535.
             for (int k = 0; k < 3; ++k) PutWord(d.At(dx, dy) + 2 * k, s.Get(sx, sy) * 257);
         }},
    };
    Run(cases);
}

// An area that does not fit its tile, or a tile without memory, is refused
// and nothing is written.
TEST_F(DirectTiles, AreasOutsideTheirTilesAreRefused) {
    Side gray8 = {IMG_TYPE_GRAY8, 8, nullptr}, gray16 = {IMG_TYPE_GRAY16, 16, nullptr};
    Made source = MakeImage(gray8, Kind::Heap, RandomFor(gray8, 1));
    Made dest = MakeImage(gray16, Kind::Heap, RandomFor(gray16, 2));
    ASSERT_TRUE(source.image && dest.image);
    // Read before the first call and compared after the last, so none of the refused calls may
    // have written even a part of its area.
    std::vector<uint8_t> before = ReadPixels(dest.image.get());
    IMGTile* st = &source.image->tileRows[0][0];
    IMGTile* dt = &dest.image->tileRows[0][0];
    IMGImage* s = source.image.get();
    IMGImage* d = dest.image.get();
    // Three columns from x 298 would end at x 300, one past the image's last column; the source
    // area itself fits.
    EXPECT_EQ(IMGConvertGray8TileToGray16(nullptr, d, dt, kWidth - 2, 0, s, st, 0, 0, 3, 1), 0);
    // The same at the top: two rows from y 169 would reach y 170, while the last row is 169.
    EXPECT_EQ(IMGConvertGray8TileToGray16(nullptr, d, dt, 0, kHeight - 1, s, st, 0, 0, 1, 2), 0);
    // A negative source x must be caught although the destination area is valid.
    EXPECT_EQ(IMGConvertGray8TileToGray16(nullptr, d, dt, 0, 0, s, st, -1, 0, 1, 1), 0);
    // The source starts at y 170, the first row past the image, so not a single pixel of the area
    // exists.
    EXPECT_EQ(IMGConvertGray8TileToGray16(nullptr, d, dt, 0, 0, s, st, 0, kHeight, 1, 1), 0);
    // A null tile pointer must be refused by the converter itself; the area is valid, so nothing
    // else could cause the 0.
    EXPECT_EQ(IMGConvertGray8TileToGray16(nullptr, d, nullptr, 0, 0, s, st, 0, 0, 1, 1), 0);
    EXPECT_EQ(ReadPixels(d), before);
}

}  // namespace
