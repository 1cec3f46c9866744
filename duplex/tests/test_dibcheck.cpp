// The picture checks over the bytes of the fixtures (written by
// duplex/mkpictures.py): the good pictures fit and no shorter block does;
// each hostile one promises bits that its file does not hold; headers that
// the wizard cannot draw safely are refused whatever their sizes.
#include <gtest/gtest.h>
#include "duplex/dibcheck.h"
#include "base/bytes.h"
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A fixture without its file header: the block the loader checks.
std::vector<unsigned char> Dib(const char* name) {
    std::ifstream in(std::string(DUPLEX_FIXTURES_DIR) + name, std::ios::binary);
    std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(file.size(), dibfmt::kFileHeaderSize) << name;
    if (file.size() <= dibfmt::kFileHeaderSize) return {};
    return std::vector<unsigned char>(file.begin() + dibfmt::kFileHeaderSize, file.end());
}

// Checked on a copy of exactly size bytes, so that the sanitizer sees any
// read past the block.
bool Fits(const std::vector<unsigned char>& dib, size_t size) {
    std::vector<unsigned char> block(dib.begin(), dib.begin() + size);
    return DibFitsIn(block.data(), block.size());
}

void PutLe32(std::vector<unsigned char>& dib, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + i] = (unsigned char)(v >> (8 * i));
}

void PutLe16(std::vector<unsigned char>& dib, size_t at, uint16_t v) {
    dib[at] = (unsigned char)v;
    dib[at + 1] = (unsigned char)(v >> 8);
}

const char* const kGood[] = {"eightbit.bmp", "topdown.bmp", "truecolour.bmp", "core.bmp",
                             "rle8.bmp",     "rle4.bmp",    "bitfields.bmp"};

TEST(DibFitsIn, AGoodPictureFitsAndNoShorterBlockDoes) {
    for (const char* name : kGood) {
        std::vector<unsigned char> dib = Dib(name);
        ASSERT_FALSE(dib.empty()) << name;
        EXPECT_TRUE(Fits(dib, dib.size())) << name;
        // The fixtures end where their bits end: every byte less is one that
        // drawing would read past the block.
        for (size_t size = 0; size < dib.size(); ++size)
            EXPECT_FALSE(Fits(dib, size)) << name << " cut to " << size << " bytes";
    }
}

TEST(DibFitsIn, HostilePicturesAreRefused) {
    struct Case {
        const char* name;
        const char* why;
    } cases[] = {
        {"truncated.bmp", "colour table and rows beyond the file"},
        {"rle8_oversize.bmp", "a compressed size larger than the bits that follow"},
        {"rle8_nosize.bmp", "a compressed picture without its compressed size"},
        {"rle4_eightbit.bmp", "4-bit compression of an 8-bit picture"},
        {"bitfields_nomasks.bmp", "a bit-field picture that ends inside its masks"},
        {"bitfields_cut.bmp", "a bit-field picture one byte short of its rows"},
        {"huge.bmp", "rows times height beyond 64 bits, wrapping to a small size"},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> dib = Dib(c.name);
        ASSERT_FALSE(dib.empty()) << c.name;
        EXPECT_FALSE(Fits(dib, dib.size())) << c.name << ": " << c.why;
    }
}

TEST(DibFitsIn, HeadersThatCannotBeDrawnSafelyAreRefused) {
    const std::vector<unsigned char> good = Dib("eightbit.bmp");  // 4 x 3 at 8 bits, 4 colours
    ASSERT_EQ(good.size(), 40u + 16u + 12u);
    struct Case {
        const char* what;
        size_t at;
        int width;  // 2 or 4 bytes
        uint32_t value;
    } cases[] = {
        {"a header of another size (108 bytes)", 0, 4, 108},
        {"a header size of 0", 0, 4, 0},
        {"more than 256 colours", 32, 4, 257},
        {"all colours of a 32-bit field", 32, 4, 0xFFFFFFFF},
        {"a colour count whose table size wraps 32 bits to 4 bytes", 32, 4, 0x40000001},
        {"a bit count of 7", 14, 2, 7},
        {"a bit count of 0", 14, 2, 0},
        {"a compression the wizard does not know (JPEG)", 16, 4, 4},
        {"bit fields at 8 bits", 16, 4, dibfmt::kBitFields},
        {"a width whose rows do not fit", 4, 4, 0x7FFFFFFF},
        {"a height whose rows do not fit", 8, 4, 0x7FFFFFFF},
        {"the most negative height", 8, 4, 0x80000000},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> dib = good;
        if (c.width == 4)
            PutLe32(dib, c.at, c.value);
        else
            PutLe16(dib, c.at, (uint16_t)c.value);
        EXPECT_FALSE(Fits(dib, dib.size())) << c.what;
    }

    std::vector<unsigned char> core = Dib("core.bmp");
    PutLe16(core, 10, 32);
    EXPECT_FALSE(Fits(core, core.size())) << "a core header has no 32-bit pictures";
    EXPECT_FALSE(DibFitsIn(nullptr, 100)) << "no block";
}

TEST(DibFitsIn, FieldsAreReadLittleEndianFromTheirOffsets) {
    std::vector<unsigned char> info = Dib("bitfields.bmp");
    ASSERT_TRUE(DibFitsIn(info.data(), info.size()));
    EXPECT_EQ(dibfmt::Width(info.data()), 2);
    EXPECT_EQ(dibfmt::Height(info.data()), 2);
    EXPECT_EQ(dibfmt::BitCount(info.data()), 16u);
    EXPECT_EQ(dibfmt::Compression(info.data()), (uint32_t)dibfmt::kBitFields);
    EXPECT_EQ(dibfmt::TableOffset(info.data()), 52u) << "the three masks follow the header";
    EXPECT_EQ(dibfmt::BitsOffset(info.data()), 52u) << "no colour table at 16 bits";

    std::vector<unsigned char> top = Dib("topdown.bmp");
    EXPECT_EQ(dibfmt::Height(top.data()), -3) << "a negative height is kept as such";
    EXPECT_EQ(dibfmt::ColorCount(top.data()), 4u) << "biClrUsed when it is set";
    EXPECT_EQ(dibfmt::BitsOffset(top.data()), 40u + 16u);

    std::vector<unsigned char> core = Dib("core.bmp");
    EXPECT_EQ(dibfmt::Width(core.data()), 2) << "16-bit fields of a core header";
    EXPECT_EQ(dibfmt::Compression(core.data()), (uint32_t)dibfmt::kRgb);
    EXPECT_EQ(dibfmt::ColorCount(core.data()), 256u);
    EXPECT_EQ(dibfmt::TableSize(core.data()), 768u) << "3 bytes an entry after a core header";

    const unsigned char bytes[] = {0x78, 0x56, 0x34, 0x12};
    const halvo::ByteView view(bytes, sizeof bytes);
    EXPECT_EQ(view.Le32Or(0, 0), 0x12345678u);
    EXPECT_EQ(view.Le16Or(2, 0), 0x1234u);
}

}  // namespace
