// The ink database and the Hexachrome palette: every line form of the ink
// file, the block limits, missing and foreign files, names and tints.
#include "colour/clrconvert.h"
#include "colour/clrinks.h"
#include "colour/tests/fakesystem.h"
#include "colour/tools/clrbooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Byte order matters to the callers: CLR_MODEL_RGB255 keeps blue, green, red, so 3 bytes are
// compared there and 4 for CMYK.
std::vector<int> Values(const CLRColor& c, int n = 4) {
    return std::vector<int>(c.value.bytes, c.value.bytes + n);
}

std::string InkName(int number) {
    char name[512];
    CLRGetInkName(number, name, sizeof name);
    return name;
}

// One line of the ink file and what it must load. The screen values are blue, green, red; process
// has four values when processModel is CMYK, else the same three as screen.
struct InkLineCase {
    const char* line;
    int number;  // -1: the line loads no ink
    int processModel;
    std::vector<int> screen, process;
    const char* name;
};

class InkLines : public ::testing::TestWithParam<InkLineCase> {};

// The fake file holds this one line, and the first query loads it. A line that is refused leaves a
// count of 0, not 1: the built-in ink stands in for a missing file, not for a file without usable
// lines.
TEST_P(InkLines, LoadAsTheirForm) {
    FakeSystem sys;
    const InkLineCase& c = GetParam();
    sys.Put(sys.Data("quelmark.ink"), std::string(c.line));
    if (c.number < 0) {
        EXPECT_EQ(CLRInkCount(), 0) << c.line;
        return;
    }
    ASSERT_TRUE(CLRInkExists(c.number)) << c.line;
    CLRColor screen, process;
    CLRGetInkColor(CLR_MODEL_RGB255, c.number, &screen);
    CLRGetInkColor(CLR_MODEL_CMYK, c.number, &process);
    EXPECT_EQ(screen.model, CLR_MODEL_RGB255);
    EXPECT_THAT(Values(screen, 3), ElementsAreArray(c.screen)) << c.line;
    EXPECT_EQ(process.model, c.processModel) << c.line;
    EXPECT_THAT(Values(process, c.processModel == CLR_MODEL_CMYK ? 4 : 3), ElementsAreArray(c.process))
        << c.line;
    EXPECT_EQ(InkName(c.number), c.name) << c.line;
}

// A plain line gives red, green, blue, so 10 20 30 is stored as 30, 20, 10. P gives four
// percentages and the screen colour is worked out: 10 20 30 40 leaves blue 255 * (100 - 30 - 40) /
// 100 = 76, green 102, red 127. S gives both, process first. Amounts above their range saturate,
// but a number above 1049 drops the line, as do too few values. Bytes of 0xFF are left out of
// names, and a name left empty falls back to the number. Without process values, asking for CMYK
// returns the screen colour.
INSTANTIATE_TEST_SUITE_P(
    Forms, InkLines,
    ::testing::Values(
        InkLineCase{"12 10 20 30", 12, 5, {30, 20, 10}, {30, 20, 10}, "PANTONE 12 CV"},
        InkLineCase{"  \t12,10;20/30 \"Warm Red\"", 12, 5, {30, 20, 10}, {30, 20, 10}, "PANTONE Warm Red CV"},
        InkLineCase{"12 10 20 30 \"185\"", 12, 5, {30, 20, 10}, {30, 20, 10}, "PANTONE 185 CV"},
        InkLineCase{"12 300 20 99999999999", 12, 5, {255, 20, 255}, {255, 20, 255}, "PANTONE 12 CV"},
        InkLineCase{"P 7 0 0 0 100", 7, 2, {0, 0, 0}, {0, 0, 0, 100}, "PANTONE 7 CV"},
        InkLineCase{"P7 10 20 30 40 \"Dusk", 7, 2, {76, 102, 127}, {10, 20, 30, 40}, "PANTONE Dusk CV"},
        InkLineCase{
            "P 7 150 0 255 0", 7, 2, {0, 255, 0}, {100, 0, 100, 0}, "PANTONE 7 CV"},  // percent saturates
        InkLineCase{"S 9 1 2 3 4 50 60 70 \"Sea\"", 9, 2, {70, 60, 50}, {1, 2, 3, 4}, "PANTONE Sea CV"},
        InkLineCase{"12 10 20 30 \"\xff\xffHigh\"", 12, 5, {30, 20, 10}, {30, 20, 10}, "PANTONE High CV"},
        InkLineCase{"12 10 20 30 \"\xff\"", 12, 5, {30, 20, 10}, {30, 20, 10}, "PANTONE 12 CV"},
        InkLineCase{"0 1 2 3", 0, 5, {3, 2, 1}, {3, 2, 1}, "No ink"},
        InkLineCase{"1049 1 2 3", 1049, 5, {3, 2, 1}, {3, 2, 1}, "PANTONE 1049 CV"},
        InkLineCase{"1050 1 2 3", -1, 0, {}, {}, ""}, InkLineCase{"99999999999 1 2 3", -1, 0, {}, {}, ""},
        InkLineCase{"12 10 20", -1, 0, {}, {}, ""}, InkLineCase{"P 12 10 20 30", -1, 0, {}, {}, ""},
        InkLineCase{"S 12 10 20 30 40 1 2", -1, 0, {}, {}, ""},
        InkLineCase{"; 12 10 20 30", -1, 0, {}, {}, ""}, InkLineCase{"   ; 12 10 20 30", -1, 0, {}, {}, ""},
        InkLineCase{"\"12 10 20 30\"", -1, 0, {}, {}, ""}));

// Line ends of both kinds are mixed here on purpose. The count of 3 covers inks 5, 6 and 7; ink 0
// exists without being in the file and is not counted.
TEST(InkDatabase, CommentsBlankLinesAndDuplicates) {
    FakeSystem sys;
    sys.Put(sys.Data("quelmark.ink"),
            std::string("; book\r\n\r\n5 1 1 1 \"First\"\r\n  \r\n5 2 2 2 \"Again\"\r\n"
                        "6 3 3 3\n7 4 4 4"));
    EXPECT_EQ(CLRInkCount(), 3);
    EXPECT_EQ(InkName(5), "PANTONE First CV");  // a number seen before keeps its first line
    EXPECT_TRUE(CLRInkExists(7));               // the last line needs no line end
    EXPECT_FALSE(CLRInkExists(8));
    EXPECT_FALSE(CLRInkExists(-1));
    EXPECT_TRUE(CLRInkExists(0));  // ink 0 is the colour of no ink
    CLRColor c;
    // Positions count from 0 over the loaded inks, not by ink number: position 1 of 5, 6, 7 is ink
    // 6, and position 3 is past the end. The tint starts at 100.
    ASSERT_TRUE(CLRGetSpotInkColor(1, &c));
    EXPECT_EQ(c.model, CLR_MODEL_PANTONE);
    EXPECT_EQ(c.kind, CLR_KIND_PAN_SPOT);
    EXPECT_EQ(c.value.spot.number, 6);
    EXPECT_EQ(c.value.spot.tint, 100);
    EXPECT_FALSE(CLRGetSpotInkColor(3, &c));
    EXPECT_EQ(InkName(77), "Unknown colour 77");
    CLRGetInkColor(CLR_MODEL_RGB255, 8, &c);
    EXPECT_THAT(Values(c, 3), ElementsAre(0, 0, 0));  // an absent ink is black
    EXPECT_THAT(sys.warnings, IsEmpty());
}

TEST(InkDatabase, LongNamesAreCutToTheBlock) {
    // Every ink with a name far longer than the block's share of it: the
    // names are cut, the loading stops when the block is full, and nothing
    // is written past it.
    std::string text;
    // The letter follows the number, so a name can be traced to its ink: ink 1 is all "b", which
    // the check through the database below relies on.
    for (int n = 0; n < CLR_INK_LIMIT; ++n)
        text += std::to_string(n) + " 1 2 3 \"" + std::string(250, 'a' + n % 26) + "\"\n";
    // The builder is called directly to see the block's size; the block then belongs to the caller
    // and must be freed here.
    MemHandle* block = nullptr;
    int count = CLRBuildInkBlock(text.data(), text.size(), &block);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(count, 200);
    EXPECT_LT(count, CLR_INK_LIMIT);
    EXPECT_LE(block->size, static_cast<uint32_t>(CLR_INK_BLOCK_SIZE));
    MemHandleFree(block);

    FakeSystem sys;
    sys.Put(sys.Data("quelmark.ink"), text);
    EXPECT_EQ(InkName(1), "PANTONE " + std::string(250, 'b') + " CV");
    // The numbers run from 0 without a gap, so the last ink loaded has the number count - 1.
    int last = CLRInkCount() - 1;
    std::string name = InkName(last);
    // "PANTONE " and " CV" add 8 + 3 = 11 characters to the 250 of an uncut name.
    EXPECT_LT(name.size(), 250u + 11u);  // the last ink's name was cut
    EXPECT_FALSE(CLRInkExists(CLR_INK_LIMIT - 1));
}

TEST(InkDatabase, AFullBookStopsAtTheInkLimit) {
    FakeSystem sys;
    // With 0 added, each number from 0 to 1049 is used once, which makes 1050 inks.
    sys.Put(sys.Data("quelmark.ink"), clrbooks::InkFile(1049) + "0 9 9 9\n");
    EXPECT_EQ(CLRInkCount(), 1050);
    EXPECT_TRUE(CLRInkExists(1049));
}

TEST(InkDatabase, AMissingFileGivesTheOneBuiltInInk) {
    FakeSystem sys;
    // The built-in ink stays loaded after the failed read, so the many lookups below give one
    // warning in all and not one each.
    EXPECT_EQ(CLRInkCount(), 1);
    CLRColor c;
    CLRGetInkColor(CLR_MODEL_RGB255, 1, &c);
    EXPECT_THAT(Values(c, 3), ElementsAre(131, 245, 249));
    for (int n = 2; n < CLR_INK_LIMIT; ++n) ASSERT_FALSE(CLRInkExists(n)) << n;
    EXPECT_THAT(sys.warnings, ElementsAre("1:" + sys.Data("quelmark.ink")));
}

TEST(InkDatabase, APathLongerThanTheInkPathCountsAsMissing) {
    // The file is there, but under a path the ink path cannot hold: it is
    // not opened under a cut name.
    FakeSystem sys;
    sys.dataDir = "C:\\" + std::string(112, 'd') + "\\";  // 116 characters, 128 with the name
    sys.Put(sys.Data("quelmark.ink"), std::string("5 1 2 3\n"));
    // The first 127 characters are what a 128-byte buffer would keep of the path. A loader that
    // cut the path would open this file and find ink 6.
    sys.Put(sys.Data("quelmark.ink").substr(0, 127), std::string("6 1 2 3\n"));
    EXPECT_FALSE(CLRInkExists(5));
    EXPECT_FALSE(CLRInkExists(6));
    EXPECT_TRUE(CLRInkExists(1));  // the built-in ink
    EXPECT_THAT(sys.warnings, ElementsAre("1:" + sys.Data("quelmark.ink")));
}

// Unlike a missing file, a missing directory does not bring in the built-in ink, though it still
// warns.
TEST(InkDatabase, NoDataDirectoryLoadsNoInks) {
    FakeSystem sys;
    sys.dataDir.clear();
    EXPECT_FALSE(CLRInkExists(1));
    EXPECT_EQ(sys.warnings.size(), 1u);
    CLRColor nearest, black;
    memset(&black, 0, sizeof black);
    CLRSetConvertedHeader(&black, CLR_MODEL_RGB255);
    // With no inks loaded the search must still return a number that CLRInkExists accepts.
    CLRFindNearestSpotInk(&nearest, &black);
    EXPECT_TRUE(CLRInkExists(nearest.value.spot.number));
}

// Two loads count 2, and the first release leaves 1, so the changed file is not read yet. The
// second release reaches 0 and frees the inks, and the next lookup reads the new file.
TEST(InkDatabase, CountedLoadsAndReleases) {
    FakeSystem sys;
    sys.Put(sys.Data("quelmark.ink"), std::string("5 1 2 3\n"));
    ASSERT_TRUE(CLRLoadInks());
    ASSERT_TRUE(CLRLoadInks());
    CLRReleaseInks();
    sys.Put(sys.Data("quelmark.ink"), std::string("6 1 2 3\n"));
    EXPECT_TRUE(CLRInkExists(5));  // still the first load
    CLRReleaseInks();
    EXPECT_TRUE(CLRInkExists(6));  // loaded again on use
}

// Only some old numbers have a new one. Gaps such as 15 and numbers outside the table return
// false, so callers must test the result before using n.
TEST(InkDatabase, OldInkNumbers) {
    int n = -1;
    EXPECT_TRUE(CLRMapOldInkNumber(1, &n));
    EXPECT_EQ(n, 11);
    EXPECT_TRUE(CLRMapOldInkNumber(22, &n));
    EXPECT_EQ(n, 542);
    EXPECT_FALSE(CLRMapOldInkNumber(15, &n));
    EXPECT_FALSE(CLRMapOldInkNumber(-1, &n));
    EXPECT_FALSE(CLRMapOldInkNumber(800, &n));
}

// --- Hexachrome ---

std::vector<uint8_t> HexRecord(int number, std::vector<int> values, const std::string& name) {
    // A record is the number in two bytes, low byte first, two zero bytes, the values in four
    // bytes each, then a length byte and the name without a terminator. The length byte limits a
    // name to 255 characters.
    std::vector<uint8_t> r = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), 0, 0};
    for (int v : values)
        for (int i = 0; i < 4; ++i) r.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    r.push_back(static_cast<uint8_t>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    return r;
}

// A file of 2,023 records, record i numbered numberOf(i).
template <typename F>
std::vector<uint8_t> HexWith(F numberOf, const std::string& name = "N") {
    // Two signature bytes, then the record count, low byte first: 0x07E7 is 2,023.
    std::vector<uint8_t> f = {0xCC, 0xDD, 0xE7, 0x07};
    for (int i = 0; i < CLR_HEX_COUNT; ++i) {
        // Six ink amounts, then L*a*b*. 0x1FF is too big for a byte on purpose, to show that it is
        // read as 255.
        std::vector<uint8_t> r = HexRecord(numberOf(i), {200, 10, 20, 30, 40, 0x1FF, 233, -20, 30}, name);
        f.insert(f.end(), r.begin(), r.end());
    }
    return f;
}

std::string HexName(int number) {
    // Room for the longest name: 8 + 255 + 3 characters and the terminator.
    char name[300];
    CLRGetHexName(number, name, sizeof name);
    return name;
}

TEST(HexPalette, TheGeneratorsFileLoadsWhole) {
    FakeSystem sys;
    sys.Put(sys.Data("pantone.hex"), clrbooks::HexFile());
    ASSERT_TRUE(CLRLoadHexPalette());
    EXPECT_EQ(CLRHexCount(), CLR_HEX_COUNT);
    EXPECT_EQ(HexName(1), "PANTONE Hexa Maren 1 CV");
    EXPECT_EQ(HexName(97), "PANTONE 97 CV");  // no name
    EXPECT_EQ(HexName(0), "No ink");
    EXPECT_EQ(HexName(2024), "Unknown colour 2024");
    CLRColor c;
    // Positions start at 0 and numbers at 1, so the last position, 2022, holds number 2023.
    ASSERT_TRUE(CLRGetHexColor(2022, &c));
    EXPECT_EQ(c.model, CLR_MODEL_PAN_HEX);
    EXPECT_EQ(c.kind, CLR_KIND_PAN_HEX);
    EXPECT_EQ(c.value.spot.number, 2023);
    EXPECT_FALSE(CLRGetHexColor(2023, &c));
    EXPECT_THAT(sys.warnings, IsEmpty());
    CLRReleaseHexPalette();
}

// A use before any load reads the file but takes no reference: the last
// release of a load frees the palette, and the next use reads it again.
TEST(HexPalette, AUseBeforeALoadTakesNoReference) {
    auto byName = [] { return HexName(1); };
    auto byPosition = [] {
        CLRColor c;
        return CLRGetHexColor(0, &c) ? HexName(c.value.spot.number) : std::string();
    };
    // The unary plus turns each lambda into a plain function pointer; without it the two have
    // different types and cannot share one list.
    for (auto use : {+byName, +byPosition}) {
        FakeSystem sys;
        sys.Put(sys.Data("pantone.hex"), clrbooks::HexFile());
        EXPECT_EQ(use(), "PANTONE Hexa Maren 1 CV");
        ASSERT_TRUE(CLRLoadHexPalette());
        CLRReleaseHexPalette();
        // With the file gone, a second read can only give the built-in colour. Had the first use
        // kept a reference, the old name would still come back.
        sys.files.erase(sys.Data("pantone.hex"));
        EXPECT_EQ(use(), "PANTONE Hexachrome Yellow CV");  // read again: now the built-in colour
        EXPECT_EQ(sys.warnings.size(), 1u);
    }
}

// A block that cannot be shrunk after loading shows that fault alone.
TEST(HexPalette, ABlockThatCannotBeShrunkIsNotLoaded) {
    FakeSystem sys;
    sys.Put(sys.Data("pantone.hex"), clrbooks::HexFile());
    MemHandleFailAfter(2);  // the handle and its block, then the shrink
    EXPECT_FALSE(CLRLoadHexPalette());
    // Ends the forced failures; left on, they would reach the allocations of later tests.
    MemHandleFailAfter(-1);
    EXPECT_THAT(sys.fatals, ElementsAre(1002));
}

TEST(HexPalette, InksAtATintAndTheirLab) {
    FakeSystem sys;
    sys.Put(sys.Data("pantone.hex"), HexWith([](int i) { return i + 1; }));
    CLRColor c;
    // Each amount is scaled by the tint and rounded down. The sixth is limited to 255 first, so it
    // gives 127; 0x1FF halved before the limit would give 255.
    CLRHexToHexachrome(5, 50, &c);
    EXPECT_EQ(c.model, CLR_MODEL_HEXACHROME);
    EXPECT_THAT(std::vector<int>(CLRColorBytes(&c) + 6, CLRColorBytes(&c) + 12),
                ElementsAre(100, 5, 10, 15, 20, 127));
    CLRHexToHexachrome(5, 100, &c);
    EXPECT_THAT(std::vector<int>(CLRColorBytes(&c) + 6, CLRColorBytes(&c) + 12),
                ElementsAre(200, 10, 20, 30, 40, 255));
    // An unknown number gives the sixth ink in full and nothing else, which is black here as it is
    // in RGB below.
    CLRHexToHexachrome(3000, 100, &c);
    EXPECT_THAT(std::vector<int>(CLRColorBytes(&c) + 6, CLRColorBytes(&c) + 12),
                ElementsAre(0, 0, 0, 0, 0, 255));
    // L*a*b* 233, -20, 30 as a model-12 colour, then toward paper by the tint.
    CLRColor lab, rgb, tinted;
    memset(&lab, 0, sizeof lab);
    CLRSetConvertedHeader(&lab, CLR_MODEL_LAB);
    lab.value.bytes[0] = 233;
    lab.value.bytes[1] = static_cast<uint8_t>(-20);
    lab.value.bytes[2] = 30;
    CLRConvertColor(&rgb, CLR_MODEL_RGB255, &lab);
    CLRHexToRGB(5, 100, &c);
    EXPECT_THAT(Values(c, 3), ElementsAreArray(Values(rgb, 3)));
    CLRHexToRGB(5, 40, &tinted);
    // The tint scales the distance from white: a level of 105 at 40 percent is 255 - 150 * 40 /
    // 100 = 195.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tinted.value.bytes[i], 255 - (255 - rgb.value.bytes[i]) * 40 / 100);
    CLRHexToRGB(4000, 100, &c);
    EXPECT_THAT(Values(c, 3), ElementsAre(0, 0, 0));
}

TEST(HexPalette, NumbersPastTheTableAndDuplicatesAreSkipped) {
    FakeSystem sys;
    // Records 0 to 9 have numbers past the table and are all dropped. Records 10 to 19 all say 7,
    // so the first stays and nine are dropped. The rest use their index, which ends at 2022, so
    // 2023 stays unknown.
    sys.Put(sys.Data("pantone.hex"), HexWith([](int i) { return i < 10 ? 60000 + i : i < 20 ? 7 : i; }));
    EXPECT_EQ(CLRHexCount(), CLR_HEX_COUNT - 10 - 9);
    EXPECT_EQ(HexName(7), "PANTONE N CV");
    EXPECT_EQ(HexName(2023), "Unknown colour 2023");
}

TEST(HexPalette, LongNamesAreCutToTheBlock) {
    MemHandle* block = nullptr;
    std::vector<uint8_t> f = HexWith([](int i) { return i + 1; }, std::string(255, 'x'));
    int count = CLRBuildHexBlock(f.data(), f.size(), &block);
    ASSERT_NE(block, nullptr);
    EXPECT_GT(count, 300);
    EXPECT_LE(block->size, static_cast<uint32_t>(CLR_HEX_BLOCK_SIZE));
    MemHandleFree(block);
}

// One fault is enough to refuse the whole file: a last byte missing, a wrong signature, a count of
// 2,022, or no bytes at all. No records are kept from it.
TEST(HexPalette, AForeignOrShortFileGivesTheBuiltInColour) {
    std::vector<uint8_t> good = clrbooks::HexFile();
    std::vector<uint8_t> shortFile(good.begin(), good.end() - 1), badMagic = good, badCount = good;
    badMagic[0] = 0xCD;
    badCount[2] = 0xE6;
    for (const auto& bytes : {shortFile, badMagic, badCount, std::vector<uint8_t>()}) {
        FakeSystem sys;
        sys.Put(sys.Data("pantone.hex"), bytes);
        EXPECT_EQ(CLRHexCount(), 1);
        EXPECT_EQ(HexName(1), "PANTONE Hexachrome Yellow CV");
        CLRColor c;
        CLRHexToHexachrome(1, 100, &c);
        EXPECT_THAT(std::vector<int>(CLRColorBytes(&c) + 6, CLRColorBytes(&c) + 12),
                    ElementsAre(100, 0, 0, 0, 0, 0));
        EXPECT_EQ(sys.warnings.size(), 1u);
        EXPECT_THAT(sys.warnings, ElementsAre("3:" + sys.Data("pantone.hex")));  // not a valid colour file
    }
    FakeSystem none;
    EXPECT_EQ(CLRHexCount(), 1);  // a missing file likewise
    // The path is taken before the directory is cleared, since it is built from it.
    const std::string missing = none.Data("pantone.hex");
    none.dataDir.clear();
    // Drops the built-in colour loaded above; otherwise the next count would still be 1 and the
    // directory would not be asked for.
    CLRFreeBooks();
    EXPECT_EQ(CLRHexCount(), 0);  // no data directory: not loaded, no message
    EXPECT_EQ(none.warnings.size(), 1u);
    // A missing file cannot be opened: it is not called foreign.
    EXPECT_THAT(none.warnings, ElementsAre("1:" + missing));
}

}  // namespace
