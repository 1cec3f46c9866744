// The engine binding: loading "Sprof32.dll" by absolute path only, the one
// failure box, the released half-made handle, the lock and foreign threads.
#include "colour/clrengine.h"
#include "colour/clrrows.h"
#include "colour/clrxform.h"
#include "colour/clrsysprof.h"
#include "colour/resource.h"
#include "colour/tests/cielab.h"
#include "colour/tests/colourtree.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/testprofiles.h"
#include "shared/base/loadstr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

using testkit::MsgBoxWatcher;
using testkit::ProgramDir;

// The one box of a failed start.
void ExpectOneFailureBox(MsgBoxWatcher& boxes) {
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
    std::vector<testkit::SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Tintory");
    EXPECT_EQ(seen[0].text, LoadStr(IDS_CLR_ENGINE_FAILED));
    EXPECT_EQ(seen[0].icon, testkit::IconKind::None);
}

TEST(EngineBinding, TheProgramsDirectorysEngineStartsOnceAndEvaluates) {
    ColourTree tree;
    MsgBoxWatcher boxes(GetCurrentProcessId());
    ASSERT_TRUE(CLRInitProfileEngine());
    SpEngine engine = CLREngineHandle();
    ASSERT_TRUE(engine);
    ASSERT_TRUE(CLRInitProfileEngine());
    EXPECT_EQ(CLREngineHandle(), engine) << "one handle for the process";
    HMODULE loaded = GetModuleHandleA((ProgramDir() + "Sprof32.dll").c_str());
    EXPECT_TRUE(loaded);

    const CLREngineApi* api = CLREngine();
    ASSERT_TRUE(api);
    SpProfile profile = nullptr;
    ASSERT_EQ(api->SpProfileLoadProfile(engine, IccFixture("sRGB2014.icc").c_str(), 0, &profile), SP_OK);
    SpXform xform = nullptr;
    ASSERT_EQ(api->SpXformGet(profile, 1, SP_LINK_INPUT, &xform), SP_OK);
    api->SpProfileFree(&profile);
    uint8_t rgb[3 * 4] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 128, 128, 128};
    uint8_t viaBinding[12] = {}, direct[12] = {};
    auto describe = [](uint8_t* p) {
        SpBuffer b = {SP_SAMPLE_8, 4, 1, 3, 12, 3, {p, p + 1, p + 2}};
        return b;
    };
    SpBuffer in = describe(rgb), out1 = describe(viaBinding), out2 = describe(direct);
    EXPECT_FALSE(CLREvaluate(xform, &in, &out1)) << "no lock, no library state: no engine";
    CLRCreateEngineLock();
    ASSERT_TRUE(CLREvaluate(xform, &in, &out1));
    ASSERT_EQ(api->SpEvaluate(xform, &in, &out2, 0, 0), SP_OK);
    EXPECT_EQ(0, memcmp(viaBinding, direct, sizeof direct));
    EXPECT_FALSE(CLREvaluate(nullptr, &in, &out1));

    // A foreign thread is attached for its call; the starting one never is.
    EXPECT_EQ(CLRAttachEngineThread(), 0);
    int attached = -1, evaluated = -1;
    uint8_t fromThread[12] = {};
    std::thread([&] {
        attached = CLRAttachEngineThread();
        CLRDetachEngineThread(attached);
        SpBuffer out3 = describe(fromThread);
        evaluated = CLREvaluate(xform, &in, &out3);
    }).join();
    EXPECT_EQ(attached, 1);
    EXPECT_EQ(evaluated, 1);
    EXPECT_EQ(0, memcmp(fromThread, direct, sizeof direct));
    api->SpXformFree(&xform);

    CLRFreeProfileEngine();
    CLRDeleteEngineLock();
    EXPECT_FALSE(CLREngineHandle());
    EXPECT_FALSE(CLREngine());
    EXPECT_FALSE(GetModuleHandleA((ProgramDir() + "Sprof32.dll").c_str())) << "unloaded";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST(EngineBinding, AMissingEngineGivesOneBoxUntilTheNextReset) {
    std::string empty = testkit::MakeTempDir("noengine");
    ColourTree tree(empty);
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(CLRInitProfileEngine());
    EXPECT_TRUE(CLRProfileEngineFailed());
    EXPECT_FALSE(CLRInitProfileEngine());
    EXPECT_FALSE(CLREngine());
    CLRCreateEngineLock();
    uint8_t px[3] = {};
    SpBuffer b = {SP_SAMPLE_8, 1, 1, 3, 3, 3, {px, px + 1, px + 2}};
    EXPECT_FALSE(CLREvaluate(reinterpret_cast<SpXform>(px), &b, &b));
    CLRDeleteEngineLock();
    ExpectOneFailureBox(boxes);
    // A reset clears the flag: the next start tries again and says so again.
    CLRClearProfileEngineFailed();
    EXPECT_FALSE(CLRInitProfileEngine());
    EXPECT_TRUE(boxes.WaitForBoxes(2, 10000));
    testkit::RemoveTree(empty);
}

TEST(EngineBinding, EnginesThatCannotStartAreReleasedAndReportedOnce) {
    const struct {
        const char* dir;
        bool halfMade;  // its SpInitializeEx leaves a handle to release
    } cases[] = {{"failengine_start\\", true}, {"failengine_noeval\\", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dir);
        const std::string dir = ProgramDir() + c.dir;
        ASSERT_TRUE(testkit::FileExists(dir + "Sprof32.dll"));
        ColourTree tree(dir);
        MsgBoxWatcher boxes(GetCurrentProcessId());
        // The library stays loaded while we ask it what it saw.
        HMODULE probe = LoadLibraryA((dir + "Sprof32.dll").c_str());
        ASSERT_TRUE(probe);
        auto terminated = reinterpret_cast<int (*)()>(GetProcAddress(probe, "FailEngineTerminated"));
        ASSERT_TRUE(terminated);
        EXPECT_FALSE(CLRInitProfileEngine());
        EXPECT_FALSE(CLREngineHandle());
        EXPECT_TRUE(CLRProfileEngineFailed());
        EXPECT_EQ(terminated(), c.halfMade ? 1 : 0);
        EXPECT_FALSE(CLRInitProfileEngine());
        ExpectOneFailureBox(boxes);
        FreeLibrary(probe);
    }
}

TEST(EngineBinding, TheEngineIsLoadedByAnAbsolutePathOnly) {
    // An empty programs directory (the key's value is too long for a path)
    // must not turn the load into a search of the current directory, which
    // here holds the real engine.
    ASSERT_TRUE(SetCurrentDirectoryA(ProgramDir().c_str()));
    {
        ColourTree tree(std::string(300, 'p') + "\\");
        char path[MAX_PATH] = "x";
        EXPECT_FALSE(CLRProgramsDirPath("Sprof32.dll", path, sizeof path));
        EXPECT_STREQ(path, "");
        EXPECT_FALSE(CLRLoadProfileEngine());
        EXPECT_FALSE(GetModuleHandleA("Sprof32.dll"));
    }
    ColourTree tree;
    char path[MAX_PATH];
    ASSERT_TRUE(CLRProgramsDirPath("Sprof32.dll", path, sizeof path));
    EXPECT_EQ(std::string(path), ProgramDir() + "Sprof32.dll");
    EXPECT_TRUE(CLRLoadProfileEngine());
}

TEST(EngineBinding, TheCataloguesReadinessNeedsTheSystemProfile) {
    ColourTree tree;
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(CLRProfileEngineReady()) << "no profiles.ccm";
    EXPECT_FALSE(CLREngineHandle()) << "so the engine is not started";
    tree.MakeStandardProfiles();
    EXPECT_TRUE(CLRReadSystemProfileState());
    EXPECT_TRUE(CLRProfileEngineReady());
    EXPECT_TRUE(CLREngineHandle());
    EXPECT_TRUE(boxes.Boxes().empty()) << "the readiness reads the system profile without a box";
}

}  // namespace

// The usual tree carries the standard profile "Lab.CC" as the demo does:
// with the working space "ThMon.CC" beside it, the L*a*b* rows run through
// the build's engine and give what CIE L*a*b* and sRGB define, within
// 8-bit rounding.
TEST(StandardProfiles, TheLabTypesRunThroughTheEngineOverTheTreesLabCC) {
    ColourTree tree;
    tree.MakeStandardProfiles();
    tree.CopyFixture("sRGB2014.icc", "ThMon.CC");
    MsgBoxWatcher boxes(GetCurrentProcessId());
    CLRModeTable* table = CLRCreateModeTable();
    ASSERT_TRUE(table);
    const uint8_t lab[] = {255, 128, 128, 0,  128, 128, 128, 128, 128, 138, 209, 198,
                           224, 49,  209, 75, 196, 16,  153, 160, 90,  60,  100, 170};
    const int n = sizeof lab / 3;
    uint8_t bgr[sizeof lab], back[sizeof lab];
    ASSERT_TRUE(CLRTransformLABToRGBEx(nullptr, bgr, 3 * n, lab, 3 * n, n, 1));
    ASSERT_TRUE(CLRTransformRGBToLABEx(nullptr, back, 3 * n, bgr, 3 * n, n, 1));
    EXPECT_TRUE(CLREngineHandle()) << "the engine ran";
    for (int i = 0; i < n; ++i) {
        uint8_t want[3], wantLab[3];
        cielab::LabToSrgb(&lab[3 * i], want);
        cielab::SrgbToLab(&bgr[3 * i], wantLab);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(bgr[3 * i + c], want[c], 1) << "L*a*b* to RGB, pixel " << i << " channel " << c;
            EXPECT_NEAR(back[3 * i + c], wantLab[c], 1) << "RGB to L*a*b*, pixel " << i << " channel " << c;
        }
    }
    CLRFreeModeTable(table);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A working space whose tone curves leave 0..1 (a function of type 1 with
// a above 1, a negative gamma, one with its sign bit set, huge parameters),
// as the writer makes them: RGB rows to L*a*b* run through the build's
// engine without a fault and give the engine's own stages' results (the
// core's, fed 16-bit samples) within one level.
TEST(StandardProfiles, RgbToLabOverAWorkingSpaceWhoseCurvesLeaveZeroToOne) {
    const sprof::write::Bytes curves[] = {
        sprof::write::Parametric(1, {1.0, 1.5, 0.0}),
        sprof::write::Parametric(1, {2.2, 1.5, 0.0}),
        sprof::write::Parametric(0, {-2.2}),
        sprof::write::Parametric(0, {-32765.8}),
        sprof::write::Parametric(4, {30000.0, 30000.0, 30000.0, 30000.0, 0.5, 30000.0, 30000.0}),
    };
    // Every eighth level and the top on each channel, blue, green, red.
    std::vector<uint8_t> bgr;
    for (int r = 0; r <= 256; r += 8)
        for (int g = 0; g <= 256; g += 8)
            for (int b = 0; b <= 256; b += 8)
                bgr.insert(bgr.end(),
                           {static_cast<uint8_t>(std::min(b, 255)), static_cast<uint8_t>(std::min(g, 255)),
                            static_cast<uint8_t>(std::min(r, 255))});
    const int n = static_cast<int>(bgr.size() / 3);
    for (const auto& trc : curves) {
        ColourTree tree;
        tree.MakeStandardProfiles();
        const sprof::write::Bytes display = sprof::testprofiles::DisplayOfCurve(trc);
        tree.WriteBytes("ThMon.CC", display);
        MsgBoxWatcher boxes(GetCurrentProcessId());
        CLRModeTable* table = CLRCreateModeTable();
        ASSERT_TRUE(table);
        std::vector<uint8_t> lab(bgr.size());
        ASSERT_TRUE(CLRTransformRGBToLABEx(nullptr, lab.data(), 3 * n, bgr.data(), 3 * n, n, 1));
        EXPECT_TRUE(CLREngineHandle()) << "the engine ran";
        CLRFreeModeTable(table);
        EXPECT_TRUE(boxes.Boxes().empty());

        // The same chain in the core: red, green, blue in 16 bits.
        std::string error;
        const std::vector<uint8_t> labcc = tree.ReadBytes("Lab.CC");
        auto p = sprof::Profile::Parse(display.data(), display.size(), &error);
        auto l = sprof::Profile::Parse(labcc.data(), labcc.size(), &error);
        ASSERT_TRUE(p && l) << error;
        auto in = sprof::BuildLink(*p, sprof::kPerceptual, sprof::kInputLink, &error);
        auto out = sprof::BuildLink(*l, sprof::kPerceptual, sprof::kOutputLink, &error);
        ASSERT_TRUE(in && out) << error;
        auto chain = sprof::Join(*in, *out, &error);
        ASSERT_TRUE(chain) << error;
        for (int i = 0; i < n; ++i) {
            double rgb[3], want[3];
            for (int c = 0; c < 3; ++c) rgb[c] = bgr[3 * i + 2 - c] / 255.0;
            chain->Eval(rgb, want);
            for (int c = 0; c < 3; ++c) {
                const uint32_t v16 = static_cast<uint32_t>(want[c] * 65535.0 + 0.5);
                const int level = static_cast<int>((v16 * 255u + 32767u) / 65535u);
                ASSERT_NEAR(lab[3 * i + c], level, 1)
                    << "pixel " << i << " (red " << int(bgr[3 * i + 2]) << ", green " << int(bgr[3 * i + 1])
                    << ", blue " << int(bgr[3 * i]) << "), channel " << c;
            }
        }
    }
}
