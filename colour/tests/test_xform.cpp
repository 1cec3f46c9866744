// Mode tables, the chains of the transform types, the transform builder and
// the library state from the first mode table to the last, over the engine
// core.
#include "colour/clrconvert.h"
#include "colour/clrformula.h"
#include "colour/clrxform.h"
#include "colour/tests/corehost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

using testing::ElementsAre;

namespace {

struct Table {
    CLRModeTable* t = CLRCreateModeTable();
    ~Table() { CLRFreeModeTable(t); }
};

TEST(ModeTable, NewTablesAndTheRulesOfSettingAMode) {
    CoreHost host;
    Table table;
    ASSERT_NE(table.t, nullptr);
    for (int type = 0; type < CLR_XFORM_SLOTS; ++type)
        EXPECT_EQ(CLRGetTransformMode(table.t, type), type == 23 ? 1 : 0) << type;
    EXPECT_EQ(table.t->entry[CLR_MT_PHOTO], 0);
    EXPECT_EQ(table.t->entry[CLR_MT_DISPLAY], 0);
    const struct {
        int type, mode, expected;
    } cases[] = {{23, 0, 1}, {3, 2, 1}, {1, 2, 2},  {0, 2, 1}, {24, 2, 1}, {17, 2, 1},
                 {20, 2, 1}, {7, 2, 2}, {22, 2, 2}, {5, 1, 1}, {5, 0, 0}};
    for (const auto& c : cases) {
        CLRSetTransformMode(table.t, c.type, c.mode);
        EXPECT_EQ(CLRGetTransformMode(table.t, c.type), c.expected) << c.type << " " << c.mode;
    }
    CLRSetTransformMode(table.t, 1, 7);
    CLRSetTransformMode(table.t, 1, -1);
    EXPECT_EQ(CLRGetTransformMode(table.t, 1), 2);
}

TEST(ModeTable, ProfileMatchModeOverridesThePhotoFlag) {
    const struct {
        const char* match;
        int stored, isPhoto, nullPhoto;
    } cases[] = {{"0", 1, 1, 1}, {"1", 0, 0, 0}, {"2", 1, 1, 1}};
    for (const auto& c : cases) {
        CoreHost host;
        host.iniValues["ProfileMatchMode"] = c.match;
        Table table;
        EXPECT_EQ(CLRSetPhotoFlag(table.t, 1), 0) << c.match;
        EXPECT_EQ(table.t->entry[CLR_MT_PHOTO], c.stored) << c.match;
        EXPECT_EQ(CLRIsPhoto(table.t), c.isPhoto) << c.match;
        EXPECT_EQ(CLRIsPhoto(nullptr), c.nullPhoto) << c.match;
        EXPECT_EQ(CLRSetPhotoFlag(table.t, 0), c.stored) << c.match;
        EXPECT_EQ(CLRIsPhoto(table.t), c.match[0] == '2' ? 1 : 0) << c.match;
    }
}

std::vector<std::string> Describe(int type) {
    CLRChainLink links[CLR_MAX_LINKS];
    const int n = CLRChainOf(type, links);
    static const char* const kKinds[] = {"", "in", "out", "gamut"};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::string(kKinds[links[i].kind]) + " " + CLRChainProfileName(links[i].profile) + " " +
                      std::to_string(links[i].renderMode));
    return out;
}

TEST(Chains, LinksAndRenderModesFollowTheSettings) {
    CoreHost host;
    host.iniValues = {{"ScnRenderMode", "0"},
                      {"MonRenderMode", "2"},
                      {"PrnPhotoRenderMode", "1"},
                      {"PrnIllustRenderMode", "3"}};
    Table table;
    EXPECT_THAT(Describe(0), ElementsAre("in Scanner.cc 0", "out ThMon.CC 2"));
    EXPECT_THAT(Describe(2), ElementsAre("in ThMon.CC 3", "out PrnRGB.cc 3"));
    EXPECT_THAT(Describe(9), ElementsAre("in ThMon.CC 1", "out PrnRGB.cc 1"));
    EXPECT_THAT(Describe(12),
                ElementsAre("in ThMon.CC 2", "out PrnCMYK.cc 1", "in PrnCMYK.cc 1", "out Monitor.cc 2"));
    EXPECT_THAT(Describe(16), ElementsAre("in ThMon.CC 1", "gamut PrnRGB.cc 1"));
    EXPECT_THAT(Describe(25), ElementsAre("in Quencand.CC 1"));
    EXPECT_THAT(Describe(26), ElementsAre());
    EXPECT_THAT(Describe(44), ElementsAre("in Lab.CC 1", "gamut PrnRGB.cc 0"));
    host.compositeProfileCMYK = 1;
    EXPECT_THAT(Describe(16), ElementsAre("in ThMon.CC 1", "gamut PrnCMYK.cc 1"));
    host.compositeProfileCMYK = 0;
    CLRGetConvertSettings()->compSimsSeps = 1;
    EXPECT_THAT(Describe(6),
                ElementsAre("in PrnRGB.cc 3", "out PrnCMYK.cc 3", "in PrnCMYK.cc 3", "out ThMon.CC 2"));
    EXPECT_THAT(Describe(16), ElementsAre("in ThMon.CC 1", "gamut PrnCMYK.cc 1"));
    CLRGetConvertSettings()->compSimsSeps = 0;
}

TEST(Chains, DeviceCopiesAreTheDevicesTheChainReads) {
    CoreHost host;
    Table table;
    enum { S = 1, M = 2, C = 4, K = 8 };
    const struct {
        int type;
        unsigned off, sims;
    } cases[] = {{0, S, S},
                 {1, M, M},
                 {27, M, M},
                 {4, M | C, M | C | K},
                 {21, M | C, M | C | K},
                 {5, M | K, M | K},
                 {15, M | K, M | K},
                 {3, K, K},
                 {43, K, K},
                 {23, 0, 0},
                 {24, 0, 0},
                 {25, 0, 0},
                 {2, C, C | K},
                 {6, C, C | K},
                 {17, C, C | K},
                 {40, C, C | K},
                 {16, C, K},
                 {44, C, K},
                 {26, 0, 0}};
    for (const auto& c : cases) EXPECT_EQ(CLRChainDevices(c.type), c.off) << c.type;
    // With CompSimsSeps the separations printer's copy is made for every
    // chain that reads it.
    CLRGetConvertSettings()->compSimsSeps = 1;
    for (const auto& c : cases) EXPECT_EQ(CLRChainDevices(c.type), c.sims) << c.type;
    CLRGetConvertSettings()->compSimsSeps = 0;
}

TEST(Builder, BuildsAChainOnceCopyingItsDevicesAndFreesEverythingWithTheLastTable) {
    CoreHost host;
    host.PutStandardProfiles();
    {
        Table first, second;
        EXPECT_EQ(host.begun, 1);
        EXPECT_EQ(host.reset, 1);
        ASSERT_EQ(CLREnsureTransform(5), 1);
        EXPECT_THAT(host.copies, ElementsAre(CLR_DEV_MONITOR, CLR_DEV_SEPARATIONS));
        EXPECT_THAT(host.loads, ElementsAre("ThMon.CC", "PrnCMYK.cc", "PrnCMYK.cc", "Monitor.cc"));
        EXPECT_THAT(host.linkKinds, ElementsAre(1, 2, 1, 2));
        EXPECT_EQ(host.liveProfiles, 0);
        EXPECT_EQ(host.liveTransforms, 1);  // the chain alone, its links joined and freed
        EXPECT_EQ(CLREnsureTransform(5), 1);
        EXPECT_EQ(host.loads.size(), 4u);
        ASSERT_EQ(CLREnsureTransform(1), 1);
        EXPECT_EQ(host.liveTransforms, 2);
        CLRFreeModeTable(first.t);
        first.t = nullptr;
        EXPECT_EQ(host.liveTransforms, 2);
        EXPECT_TRUE(host.teardown.empty());
    }
    EXPECT_EQ(host.liveTransforms, 0);
    // The engine ends before the lock goes.
    EXPECT_THAT(host.teardown, ElementsAre("engine", "state"));
    EXPECT_EQ(CLRCachedTransform(5), nullptr);
    // A new state builds afresh.
    Table again;
    EXPECT_EQ(host.begun, 2);
    EXPECT_EQ(CLREnsureTransform(5), 1);
    EXPECT_EQ(host.loads.size(), 10u);  // 4 and 2 before, 4 now
}

TEST(Builder, AFailedBuildIsNotRetriedUntilTheStateIsRebuilt) {
    const struct {
        const char* what;
        void (*spoil)(CoreHost&);
    } cases[] = {
        {"no system profile", [](CoreHost& h) { h.systemProfileRead = false; }},
        {"copy fails", [](CoreHost& h) { h.copiesFail = true; }},
        {"engine fails", [](CoreHost& h) { h.engineStarts = false; }},
        {"profile missing", [](CoreHost& h) { h.profiles.erase("Monitor.cc"); }},
        {"not a profile", [](CoreHost& h) { h.profiles["Monitor.cc"].resize(100); }},
        {"no output link",
         [](CoreHost& h) { h.profiles["Monitor.cc"] = CoreHost::Fixture("Lexmark_X110.icc"); }},
    };
    for (const auto& c : cases) {
        CoreHost host;
        host.PutStandardProfiles();
        c.spoil(host);
        {
            Table table;
            EXPECT_EQ(CLREnsureTransform(1), 0) << c.what;
            const size_t loads = host.loads.size();
            const int starts = host.starts;
            EXPECT_EQ(CLREnsureTransform(1), 0) << c.what;
            EXPECT_EQ(host.loads.size(), loads) << c.what;
            EXPECT_EQ(host.starts, starts) << c.what;
            EXPECT_EQ(host.liveTransforms, 0) << c.what;
            EXPECT_EQ(host.liveProfiles, 0) << c.what;
        }
        host.PutStandardProfiles();
        host.systemProfileRead = true, host.copiesFail = false, host.engineStarts = true;
        Table rebuilt;
        EXPECT_EQ(CLREnsureTransform(1), 1) << c.what;
    }
}

TEST(Builder, WithoutAnyStateNothingIsBuiltAndTheEngineIsNotStarted) {
    CoreHost host;
    host.PutStandardProfiles();
    ASSERT_EQ(CLRModeTableCount(), 0);
    EXPECT_EQ(CLREnsureTransform(1), 0);
    EXPECT_EQ(CLRBuildTransform(1), 0);
    EXPECT_EQ(CLREngineAvailable(), 0);
    EXPECT_EQ(host.starts, 0);
    EXPECT_EQ(host.begun, 0);
}

TEST(Settings, ResetReadsTheGamutAlarmAndTheFlags) {
    const struct {
        const char* color;
        uint8_t b, g, r;
    } cases[] = {{"", 0, 255, 0}, {"CMYK,0,0,0,0", 255, 255, 255}, {"RGB255,1,2,3", 3, 2, 1}};
    for (const auto& c : cases) {
        CoreHost host;
        host.iniValues["GamutAlarmColor"] = c.color;
        host.iniValues["GamutAlarmTransparency"] = "300";
        host.iniValues["CompSimsSeps"] = "1";
        host.iniValues["DICAsSpot"] = "0";
        Table table;
        const CLRXformSettings* s = CLRGetXformSettings();
        EXPECT_EQ(s->gamutAlarmRGB[0], c.b) << c.color;
        EXPECT_EQ(s->gamutAlarmRGB[1], c.g) << c.color;
        EXPECT_EQ(s->gamutAlarmRGB[2], c.r) << c.color;
        EXPECT_EQ(s->gamutAlarmTransparency, 300 & 255);
        EXPECT_EQ(s->gamutAlarm, 0);
        EXPECT_EQ(CLRGetConvertSettings()->compSimsSeps, 1);
        EXPECT_EQ(CLRGetConvertSettings()->dicAsSpot, 0);
        EXPECT_EQ(CLRGetConvertSettings()->focoltoneAsSpot, 1);
        host.iniValues.clear();
        CLRReadColorSettings();
    }
}

// The alarm colour of another model is converted while the state is being
// reset, before any mode table holds it: by formula, with the engine never
// started nor asked, even though every profile is there. Once the table
// exists the same conversion is the engine's.
TEST(Settings, TheResetConvertsTheAlarmColourWithoutTheEngine) {
    CoreHost host;
    host.PutStandardProfiles();
    host.iniValues["GamutAlarmColor"] = "CMYK,10,60,0,20";
    const uint8_t percent[4] = {10, 60, 0, 20};
    uint8_t ink[4], formula[3];
    for (int i = 0; i < 4; ++i) ink[i] = static_cast<uint8_t>((percent[i] * 255 + 50) / 100);
    CLRFormulaCMYKToRGB(ink, formula);
    {
        Table table;
        EXPECT_EQ(host.starts, 0);
        EXPECT_EQ(host.evaluations, 0);
        EXPECT_THAT(std::vector<uint8_t>(CLRGetXformSettings()->gamutAlarmRGB,
                                         CLRGetXformSettings()->gamutAlarmRGB + 3),
                    ElementsAre(formula[0], formula[1], formula[2]));
        CLRColor cmyk, rgb;
        memset(&cmyk, 0, sizeof cmyk);
        CLRSetConvertedHeader(&cmyk, CLR_MODEL_CMYK);
        memcpy(cmyk.value.bytes, percent, 4);
        ASSERT_NE(CLRConvertColor(&rgb, CLR_MODEL_RGB255, &cmyk), nullptr);
        EXPECT_GT(host.evaluations, 0);
        EXPECT_NE(0, memcmp(rgb.value.bytes, formula, 3)) << "the engine's colour is not the formula's";
        host.iniValues.clear();
    }
    // After the last table the conversion is the formula's again.
    const int evaluations = host.evaluations;
    CLRColor cmyk, rgb;
    memset(&cmyk, 0, sizeof cmyk);
    CLRSetConvertedHeader(&cmyk, CLR_MODEL_CMYK);
    memcpy(cmyk.value.bytes, percent, 4);
    ASSERT_NE(CLRConvertColor(&rgb, CLR_MODEL_RGB255, &cmyk), nullptr);
    EXPECT_EQ(0, memcmp(rgb.value.bytes, formula, 3));
    EXPECT_EQ(host.evaluations, evaluations);
    CLRReadColorSettings();
}

}  // namespace
