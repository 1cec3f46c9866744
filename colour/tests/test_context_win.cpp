// Colour contexts over a real configuration: the global state built by the
// first open and torn down by the last in any order and number, a failed
// open undone, "Color.ini" read, and the row transforms through the engine
// of the programs directory against that engine's own evaluation.
#include "colour/win/clrcontext.h"
#include "colour/clrengine.h"
#include "colour/clrpalette.h"
#include "colour/clrrows.h"
#include "colour/clrsysprof.h"
#include "colour/clrxform.h"
#include "colour/resource.h"
#include "colour/tests/colourtree.h"
#include "shared/base/loadstr.h"
#include "base/memhandle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <random>
#include <string>
#include <string.h>
#include <vector>

using testing::ElementsAre;

namespace {

void WriteColorIni(ColourTree& tree, const std::string& body) {
    const std::string path = tree.cfg.path("Color.ini");
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    const std::string text = "[Color Calibration]\r\n" + body;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// A tree whose chains all build: working space sRGB, monitor sRGB, the LUT
// sRGB as composite printer and SWOP as separations printer.
void MakeBuildingTree(ColourTree& tree) {
    tree.MakeBooks();
    tree.CopyFixture("sRGB2014.icc", "sRGB.icm");
    tree.CopyFixture("sRGB_LUT.icc", "sRGBLUT.icm");
    tree.CopyFixture("US_Web_Coated_SWOP_CMYK.icc", "SWOP.icm");
    tree.CopyFixture("Lexmark_X110.icc", "Lexmark.icm");
    tree.CopyFixture("sRGB2014.icc", "ThMon.CC");
    sysprofgen::SystemProfile p;
    p.scanner = "Lexmark.icm";
    p.monitor = "sRGB.icm";
    p.composite = "sRGBLUT.icm";
    p.separations = "SWOP.icm";
    tree.WriteSystemProfile(p);
}

void ExpectNoState() {
    EXPECT_EQ(CLROpenContextCount(), 0);
    EXPECT_EQ(CLRGlobalTablesBuilt(), 0);
    EXPECT_EQ(CLRModeTableCount(), 0);
    EXPECT_EQ(CLREngineLockExists(), 0);
    EXPECT_EQ(CLREngineHandle(), nullptr);
    for (int t = 0; t < 3; ++t) EXPECT_EQ(CLRGlobalModeTable(t), nullptr);
}

TEST(ColourContexts, OpenAndCloseInAnyOrderAndNumberBuildTheGlobalStateOnce) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    MakeBuildingTree(tree);
    const std::string ini = tree.cfg.path("");
    const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
    for (const auto& order : orders) {
        CLRColorContext* ctx[3] = {};
        CLRModeTable* docs = nullptr;
        for (int i = 0; i < 3; ++i) {
            ctx[i] = CLROpenColorContext(ini.c_str(), nullptr, 5);
            ASSERT_NE(ctx[i], nullptr);
            if (i == 0) docs = CLRGlobalModeTable(CLR_TABLE_DOCUMENTS);
            EXPECT_EQ(CLRGlobalModeTable(CLR_TABLE_DOCUMENTS), docs) << "built once";
            EXPECT_EQ(CLRModeTableCount(), 3 + i + 1);
            EXPECT_EQ(CLRContextKind(ctx[i]), 5);
        }
        ASSERT_NE(docs, nullptr);
        // The proofing table takes the engine for the printer types, the
        // monitor table for type 1; the documents table for none but 23.
        EXPECT_EQ(CLRGetTransformMode(CLRGlobalModeTable(CLR_TABLE_PROOFING), 14), CLR_MODE_ENGINE);
        EXPECT_EQ(CLRGetTransformMode(CLRGlobalModeTable(CLR_TABLE_PROOFING), 1), CLR_MODE_FORMULA);
        EXPECT_EQ(CLRGetTransformMode(CLRGlobalModeTable(CLR_TABLE_MONITOR), 1), CLR_MODE_ENGINE);
        EXPECT_EQ(CLRGetTransformMode(docs, 14), CLR_MODE_FORMULA);
        // Something built, so that the teardown has transforms to free.
        EXPECT_EQ(CLREnsureTransform(3), 1);
        EXPECT_EQ(CLRContextProofTable(ctx[0]), 2);
        for (int i : order) {
            EXPECT_EQ(CLRGlobalTablesBuilt(), 1);
            CLRCloseColorContext(ctx[i]);
        }
        ExpectNoState();
    }
    CLRCloseColorContext(nullptr);
}

TEST(ColourContexts, AnOpenThatFailsAnywhereLeavesNothingBehind) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    MakeBuildingTree(tree);
    const std::string ini = tree.cfg.path("");
    CLRColorContext* kept = nullptr;
    for (int second = 0; second < 2; ++second) {
        if (second) kept = CLROpenColorContext(ini.c_str(), nullptr, 5);
        int failures = 0;
        for (int n = 0; n < 40; ++n) {
            MemHandleFailAfter(n);
            CLRColorContext* ctx = CLROpenColorContext(ini.c_str(), nullptr, 5);
            MemHandleFailAfter(-1);
            if (ctx) {
                // A failure the open can live with (a book that does not
                // load), never memory that ran out for the user palette or
                // the user inks.
                const CLRPaletteSlot& user = CLRContextPalettes(ctx)->slots[0];
                EXPECT_NE(user.entries, nullptr) << n;
                EXPECT_EQ(user.count, 12) << n;
                CLRPaletteSlot* inks = nullptr;
                EXPECT_TRUE(CLRGetUserInks(&inks)) << n;
                if (inks) {
                    EXPECT_EQ(inks->count, 7) << n;
                }
                CLRCloseColorContext(ctx);
                continue;
            }
            ++failures;
            EXPECT_EQ(CLROpenContextCount(), second) << n;
            if (!second)
                ExpectNoState();
            else
                EXPECT_EQ(CLRModeTableCount(), 4) << n;
        }
        EXPECT_GE(failures, 1) << "the context's own block fails at least";
    }
    CLRCloseColorContext(kept);
    ExpectNoState();
}

TEST(ColourContexts, ColorIniIsReadWithTheStateAndCMYKDisplayPercentByTheFirstOpen) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    tree.MakeBooks();
    WriteColorIni(tree,
                  "CMYKDisplayPercent=7\r\nPrnIllustRenderMode=0\r\nCompSimsSeps=1\r\nProfileMatchMode=1\r\n"
                  "GamutAlarmColor=CMYK,0,0,0,0\r\nGamutAlarmTransparency=64\r\nToyoAsSpot=0\r\n");
    const std::string ini = tree.cfg.path("");
    CLRColorContext* a = CLROpenColorContext(ini.c_str(), nullptr, 5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(CLRContextCMYKDisplayPercent(a), 7);
    const CLRXformSettings* s = CLRGetXformSettings();
    EXPECT_EQ(s->prnIllustRenderMode, 0);
    EXPECT_EQ(s->prnPhotoRenderMode, 1);
    EXPECT_EQ(s->gamutAlarmTransparency, 64);
    EXPECT_THAT(std::vector<int>(s->gamutAlarmRGB, s->gamutAlarmRGB + 3), ElementsAre(255, 255, 255));
    EXPECT_EQ(CLRGetCompSimsSeps(), 1);
    EXPECT_EQ(CLRGetToyoAsSpot(), 0);
    EXPECT_EQ(CLRGetProfileMatchMode(), 1);
    EXPECT_EQ(CLRIsPhoto(CLRContextModeTable(a)), 0);
    EXPECT_EQ(CLRSetToyoAsSpot(1), 0);
    EXPECT_EQ(CLRSetProfileMatchMode(0), 1);
    WriteColorIni(tree, "CMYKDisplayPercent=9\r\n");
    CLRColorContext* b = CLROpenColorContext(ini.c_str(), nullptr, 5);
    EXPECT_EQ(CLRContextCMYKDisplayPercent(b), 7) << "read by the first open only";
    CLRCloseColorContext(a);
    CLRCloseColorContext(b);
    // A fresh state reads the file again, missing keys at their defaults.
    CLRColorContext* c = CLROpenColorContext(ini.c_str(), nullptr, 5);
    EXPECT_EQ(CLRContextCMYKDisplayPercent(c), 9);
    EXPECT_EQ(CLRGetCompSimsSeps(), 0);
    EXPECT_EQ(s->prnIllustRenderMode, 3);
    EXPECT_THAT(std::vector<int>(s->gamutAlarmRGB, s->gamutAlarmRGB + 3), ElementsAre(0, 255, 0));
    CLRCloseColorContext(c);
}

// Every context's own table starts with its photo flag clear; the match
// mode still decides what the flag means.
TEST(ColourContexts, AContextsPhotoFlagStartsClearWhateverTheMatchMode) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    tree.MakeBooks();
    const std::string ini = tree.cfg.path("");
    for (int mode : {2, 1, 0}) {
        SCOPED_TRACE(mode);
        WriteColorIni(tree, "ProfileMatchMode=" + std::to_string(mode) + "\r\n");
        CLRColorContext* ctx = CLROpenColorContext(ini.c_str(), nullptr, 5);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(CLRContextModeTable(ctx)->entry[CLR_MT_PHOTO], 0);
        EXPECT_EQ(CLRIsPhoto(CLRContextModeTable(ctx)), mode == 2 ? 1 : 0);
        CLRCloseColorContext(ctx);
    }
}

SpBuffer Describe(uint8_t* p, int width, int channels, std::initializer_list<int> offsets) {
    SpBuffer b;
    memset(&b, 0, sizeof b);
    b.sampleType = SP_SAMPLE_8;
    b.width = static_cast<uint32_t>(width);
    b.rows = 1;
    b.pixelStride = channels;
    b.rowStride = channels * width;
    for (int o : offsets) b.channel[b.channels++] = p + o;
    return b;
}

// The engine's own chain of two profiles of the colour directory.
bool Direct(ColourTree& tree, const char* in, int inMode, const char* out, int outMode, const SpBuffer& src,
            const SpBuffer& dst) {
    const CLREngineApi* api = CLREngine();
    SpProfile p1 = nullptr, p2 = nullptr;
    SpXform l1 = nullptr, l2 = nullptr, chain = nullptr;
    if (api->SpProfileLoadProfile(CLREngineHandle(), tree.Color(in).c_str(), 0, &p1) ||
        api->SpProfileLoadProfile(CLREngineHandle(), tree.Color(out).c_str(), 0, &p2))
        return false;
    bool ok = !api->SpXformGet(p1, inMode, SP_LINK_INPUT, &l1) &&
              !api->SpXformGet(p2, outMode, SP_LINK_OUTPUT, &l2);
    SpXform pair[2] = {l1, l2};
    uint32_t failed = 0;
    ok = ok && !api->SpCombineXforms(2, pair, &chain, &failed, 0, 0) &&
         !api->SpEvaluate(chain, &src, &dst, 0, 0);
    api->SpXformFree(&chain);
    api->SpXformFree(&l1);
    api->SpXformFree(&l2);
    api->SpProfileFree(&p1);
    api->SpProfileFree(&p2);
    return ok;
}

TEST(ColourContexts, RowTransformsGoThroughTheProgramsDirectorysEngine) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    MakeBuildingTree(tree);
    DeleteFileA(tree.Color("PrnCMYK.cc").c_str());
    CLRColorContext* ctx = CLROpenColorContext(tree.cfg.path("").c_str(), nullptr, 5);
    ASSERT_NE(ctx, nullptr);
    const int n = 256;
    std::vector<uint8_t> rgb(3 * n), cmyk(4 * n), want(4 * n), back(3 * n), wantBack(3 * n);
    std::mt19937 rng(5);
    for (auto& b : rgb) b = static_cast<uint8_t>(rng());
    // No table: the engine, the photo type 10 (printer photo mode 1).
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk.data(), rgb.data(), n, 1), 0);
    EXPECT_TRUE(testkit::FileExists(tree.Color("PrnCMYK.cc"))) << "the separations printer's copy";
    ASSERT_TRUE(Direct(tree, "ThMon.CC", 1, "PrnCMYK.cc", 1, Describe(rgb.data(), n, 3, {2, 1, 0}),
                       Describe(want.data(), n, 4, {0, 1, 2, 3})));
    EXPECT_EQ(cmyk, want);
    ASSERT_NE(CLRTransformCMYKToRGB(nullptr, back.data(), cmyk.data(), n, 1), 0);
    ASSERT_TRUE(Direct(tree, "PrnCMYK.cc", 1, "ThMon.CC", 2, Describe(cmyk.data(), n, 4, {0, 1, 2, 3}),
                       Describe(wantBack.data(), n, 3, {2, 1, 0})));
    EXPECT_EQ(back, wantBack);
    CLRCloseColorContext(ctx);
    ExpectNoState();
}

TEST(ColourContexts, CompSimsSepsCopiesTheSeparationsPrinterForTheCompositeChains) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    MakeBuildingTree(tree);
    WriteColorIni(tree, "CompSimsSeps=1\r\n");
    // A copy an earlier run left is replaced by this run's profile.
    tree.CopyFixture("sRGB_LUT.icc", "PrnCMYK.cc");
    CLRColorContext* ctx = CLROpenColorContext(tree.cfg.path("").c_str(), nullptr, 5);
    ASSERT_NE(ctx, nullptr);
    ASSERT_EQ(CLREnsureTransform(2), 1);
    EXPECT_EQ(tree.ReadBytes("PrnCMYK.cc"), tree.ReadBytes("SWOP.icm"));
    CLRCloseColorContext(ctx);
}

TEST(ColourContexts, AnEngineThatCannotStartGivesOneBoxAndFormulas) {
    const std::string dir = testkit::ProgramDir() + "failengine_start\\";
    ColourTree tree(dir);
    MakeBuildingTree(tree);
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // also the palette reader's warnings
    CLRColorContext* ctx = CLROpenColorContext(tree.cfg.path("").c_str(), nullptr, 5);
    ASSERT_NE(ctx, nullptr);
    const uint8_t bgr[8] = {0, 128, 255, 10, 20, 30, 0, 0};
    uint8_t cmyk[8], hex[12];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 2, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0, 0, 10, 20, 225));
    EXPECT_EQ(CLRTransformRGBToHexachrome(nullptr, hex, bgr, 2, 1), 0);
    EXPECT_THAT(hex, ElementsAre(255, 0, 127, 0, 0, 0, 20, 0, 10, 0, 0, 225));
    // Boxes are shown on this thread, so every one has been answered by now.
    int engineBoxes = 0;
    for (const testkit::SeenBox& b : boxes.Boxes()) engineBoxes += b.text == LoadStr(IDS_CLR_ENGINE_FAILED);
    EXPECT_EQ(engineBoxes, 1);
    CLRCloseColorContext(ctx);
    ExpectNoState();
}

TEST(ColourContexts, ConvertingBeforeAnyStateExistsUsesTheFormulas) {
    ColourTree tree;
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());  // a failed allocation's warnings
    MakeBuildingTree(tree);
    ASSERT_EQ(CLROpenContextCount(), 0);
    const uint8_t bgr[4] = {0, 128, 255, 0};
    uint8_t cmyk[4];
    ASSERT_NE(CLRTransformRGBToCMYK(nullptr, cmyk, bgr, 1, 1), 0);
    EXPECT_THAT(cmyk, ElementsAre(0, 127, 255, 0));
    EXPECT_EQ(CLREngineHandle(), nullptr);
    EXPECT_EQ(CLREngineLockExists(), 0);
}

}  // namespace
