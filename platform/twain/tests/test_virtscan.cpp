// The virtual scanner through the source manager: its configuration, its
// capabilities and layout, its events, its three transfers of the test
// pattern, and the faults it injects.
#include "platform/twain/tests/direct.h"
#include "platform/twain/virtscan/vspattern.h"
#include "tools/testkit/testkit.h"
#include <atomic>
#include <cmath>
#include <thread>

using namespace twtest;

namespace {

TW_IMAGEINFO Info(Session& s) {
    TW_IMAGEINFO info = {};
    EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    return info;
}

std::vector<uint8_t> PatternRow(const TW_IMAGEINFO& info, uint32_t y) {
    std::vector<uint8_t> row(VsRowBytes(info.ImageWidth, info.BitsPerPixel));
    VsFillRow(row.data(), y, info.ImageWidth, info.SamplesPerPixel, info.BitsPerSample[0]);
    return row;
}

TW_UINT16 EndXfer(Session& s, TW_UINT16* count) {
    TW_PENDINGXFERS p = {};
    TW_UINT16 rc = s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p);
    *count = p.Count;
    return rc;
}

}  // namespace

TEST(VirtScan, TellsTheIdentityOfItsConfiguration) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("unnamed", ""));
    ASSERT_TRUE(dir.Add("named",
                        "[Identity]\r\nManufacturer=Acme\r\nProductFamily=Scan\r\nProductName=X1\r\n"
                        "Info=test build\r\nVersionMajor=2\r\nVersionMinor=1\r\n"));
    Session s("X1");
    ASSERT_TRUE(s.opened);
    EXPECT_STREQ(s.source.Manufacturer, "Acme");
    EXPECT_STREQ(s.source.ProductFamily, "Scan");
    EXPECT_STREQ(s.source.Version.Info, "test build");
    EXPECT_EQ(s.source.Version.MajorNum, 2);
    EXPECT_EQ(s.source.Version.MinorNum, 1);
    EXPECT_EQ(s.source.SupportedGroups, DG_CONTROL | DG_IMAGE);
    TW_IDENTITY other = {};
    ASSERT_EQ(s.dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &other), TWRC_SUCCESS);
    EXPECT_STREQ(other.ProductName, "X1");
    ASSERT_EQ(s.dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &other), TWRC_SUCCESS);
    EXPECT_STREQ(other.ProductName, "unnamed") << "without a name of its own a source takes its file's";
    EXPECT_STREQ(other.Manufacturer, "Halvo Test");
}

TEST(VirtScan, AnswersItsCapabilitiesInTheConfiguredContainers) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("cap",
                        "[Identity]\r\nProductName=Caps\r\n[Flatbed]\r\nWidth=8.5\r\nHeight=14\r\n"
                        "XNative=1200\r\nYNative=600\r\nPixelTypes=2,0,1\r\nBitDepths1=8,4\r\n"
                        "Resolutions=enum:600,75,300\r\nResolution=300\r\n"
                        "Resolutions0=range:50,1200,50\r\nResolutions2=array:100,200\r\n"));
    Session s("Caps");
    ASSERT_TRUE(s.opened);
    TW_CAPABILITY c;

    ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GET, &c), TWRC_SUCCESS);
    Answer a = Read(c);
    EXPECT_EQ(a.con, TWON_ENUMERATION);
    EXPECT_EQ(a.itemType, TWTY_UINT16);
    EXPECT_EQ(a.items, (std::vector<double>{2, 0, 1})) << "the pixel types in the configured order";
    EXPECT_EQ(a.currentIndex, 0u);

    ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GET, &c), TWRC_SUCCESS);
    a = Read(c);
    EXPECT_EQ(a.con, TWON_ARRAY) << "RGB has its own resolution list, as an array";
    EXPECT_EQ(a.itemType, TWTY_FIX32);
    EXPECT_EQ(a.items, (std::vector<double>{100, 200}));

    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GET, &c), TWRC_SUCCESS);
    a = Read(c);
    EXPECT_EQ(a.con, TWON_ENUMERATION);
    EXPECT_EQ(a.items, (std::vector<double>{600, 75, 300})) << "the values in any order";
    EXPECT_EQ(a.currentIndex, 2u) << "the configured resolution is current";
    EXPECT_EQ(a.defaultIndex, 2u);
    ASSERT_EQ(s.Get(ICAP_BITDEPTH, MSG_GET, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).items, (std::vector<double>{8, 4})) << "bit depths per pixel type";

    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GET, &c), TWRC_SUCCESS);
    a = Read(c);
    EXPECT_EQ(a.con, TWON_RANGE);
    EXPECT_EQ(a.items, (std::vector<double>{50, 1200, 50, 300, 300})) << "min, max, step, default, current";
    EXPECT_EQ(s.Set(ICAP_XRESOLUTION, TWTY_FIX32, 333), TWRC_CHECKSTATUS)
        << "a value between the steps is rounded to one";
    ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GETCURRENT, &c), TWRC_SUCCESS);
    a = Read(c);
    EXPECT_EQ(a.con, TWON_ONEVALUE);
    EXPECT_EQ(a.items, (std::vector<double>{350}));
    EXPECT_EQ(s.Set(ICAP_XRESOLUTION, TWTY_FIX32, 600), TWRC_SUCCESS);

    ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GETCURRENT, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).items, (std::vector<double>{0}));
    ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GETDEFAULT, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).items, (std::vector<double>{2}));
    EXPECT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE), TWRC_FAILURE);
    EXPECT_EQ(s.Status(), TWCC_BADVALUE) << "a pixel type the bed does not offer";

    ASSERT_EQ(s.Get(ICAP_XNATIVERESOLUTION, MSG_GET, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).items, (std::vector<double>{1200}));
    ASSERT_EQ(s.Get(ICAP_PHYSICALWIDTH, MSG_GET, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).items, (std::vector<double>{8.5}));
    ASSERT_EQ(s.Set(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
    ASSERT_EQ(s.Get(ICAP_PHYSICALHEIGHT, MSG_GET, &c), TWRC_SUCCESS);
    EXPECT_NEAR(Read(c).items.at(0), 14 * 2.54, 1e-4) << "sizes follow ICAP_UNITS";
    EXPECT_EQ(s.Set(ICAP_PHYSICALHEIGHT, TWTY_FIX32, 3), TWRC_FAILURE) << "sizes are read-only";
}

TEST(VirtScan, EachBedHasItsOwnSizesAndPixelTypes) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("both",
                        "[Identity]\r\nProductName=Both\r\n[Device]\r\nFeeder=1\r\n"
                        "[Flatbed]\r\nWidth=8.5\r\nHeight=11.5\r\n"
                        "[Feeder]\r\nWidth=8\r\nHeight=14\r\nPixelTypes=0\r\n"));
    ASSERT_TRUE(
        dir.Add("feeder", "[Identity]\r\nProductName=FeederOnly\r\n[Device]\r\nFlatbed=0\r\nFeeder=1\r\n"));
    ASSERT_TRUE(dir.Add("flat", "[Identity]\r\nProductName=Flat\r\n"));
    ASSERT_TRUE(dir.Add("flatcap", "[Identity]\r\nProductName=FlatCap\r\n[Device]\r\nFeederCap=1\r\n"));
    TW_CAPABILITY c;
    {
        Session s("Both");
        ASSERT_TRUE(s.opened);
        ASSERT_EQ(s.Get(CAP_FEEDERENABLED, MSG_GETCURRENT, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, (std::vector<double>{0})) << "a flatbed scanner starts on its flatbed";
        ASSERT_EQ(s.Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_SUCCESS);
        ASSERT_EQ(s.Get(ICAP_PHYSICALHEIGHT, MSG_GET, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, (std::vector<double>{14}));
        ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GET, &c), TWRC_SUCCESS);
        Answer a = Read(c);
        EXPECT_EQ(a.items, (std::vector<double>{0}));
        EXPECT_EQ(a.currentIndex, 0u) << "the pixel type moves into what the feeder offers";
        ASSERT_EQ(s.Set(CAP_FEEDERENABLED, TWTY_BOOL, 0), TWRC_SUCCESS);
        ASSERT_EQ(s.Get(ICAP_PHYSICALHEIGHT, MSG_GET, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, (std::vector<double>{11.5}));
    }
    {
        Session s("FeederOnly");
        ASSERT_EQ(s.Get(CAP_FEEDERENABLED, MSG_GETCURRENT, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, (std::vector<double>{1}));
        EXPECT_EQ(s.Set(CAP_FEEDERENABLED, TWTY_BOOL, 0), TWRC_CHECKSTATUS)
            << "a feeder-only scanner cannot switch its feeder off";
        ASSERT_EQ(s.Get(CAP_FEEDERENABLED, MSG_GETCURRENT, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, (std::vector<double>{1}));
    }
    {
        Session s("Flat");
        EXPECT_EQ(s.Get(CAP_FEEDERENABLED, MSG_GET, &c), TWRC_FAILURE);
        EXPECT_EQ(s.Status(), TWCC_BADCAP) << "a flatbed scanner has no CAP_FEEDERENABLED at all";
    }
    {
        Session s("FlatCap");
        EXPECT_EQ(s.Set(CAP_FEEDERENABLED, TWTY_BOOL, 1), TWRC_FAILURE);
        EXPECT_EQ(s.Status(), TWCC_BADVALUE) << "the capability offered, the feeder still missing";
    }
}

TEST(VirtScan, OffersOnlyTheCapabilitiesItIsConfiguredFor) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("quiet",
                        "[Identity]\r\nProductName=Quiet\r\n[Device]\r\nIndicators=0\r\n"
                        "[Faults]\r\nRefuseCaps=ICAP_XNATIVERESOLUTION, 0x1117\r\n"));
    Session s("Quiet");
    TW_CAPABILITY c;
    for (TW_UINT16 cap : {CAP_INDICATORS, ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION}) {
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET}) {
            EXPECT_EQ(s.Get(cap, msg, &c), TWRC_FAILURE) << TwCapName(cap) << " " << TwMsgName(msg);
            EXPECT_EQ(s.Status(), TWCC_BADCAP);
        }
        EXPECT_EQ(s.Set(cap, TWTY_BOOL, 1), TWRC_FAILURE);
    }
    ASSERT_EQ(s.Get(CAP_SUPPORTEDCAPS, MSG_GET, &c), TWRC_SUCCESS);
    Answer a = Read(c);
    EXPECT_EQ(a.con, TWON_ARRAY);
    for (double cap : a.items) {
        EXPECT_NE(cap, CAP_INDICATORS);
        EXPECT_NE(cap, ICAP_XNATIVERESOLUTION) << "a refused capability is not listed either";
    }
    EXPECT_NE(std::find(a.items.begin(), a.items.end(), (double)ICAP_XRESOLUTION), a.items.end());
}

TEST(VirtScan, CapabilitiesAreSetOnlyBeforeTheSourceIsEnabled) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    Session s("Small");
    ASSERT_EQ(s.Set(CAP_INDICATORS, TWTY_BOOL, 0), TWRC_SUCCESS);
    ASSERT_EQ(s.Enable(), TWRC_SUCCESS);
    EXPECT_EQ(s.Set(CAP_INDICATORS, TWTY_BOOL, 1), TWRC_FAILURE);
    EXPECT_EQ(s.Status(), TWCC_SEQERROR);
    TW_CAPABILITY c;
    ASSERT_EQ(s.Get(CAP_INDICATORS, MSG_GETCURRENT, &c), TWRC_SUCCESS) << "queries go on in state 5";
    EXPECT_EQ(Read(c).items, (std::vector<double>{0}));
    EXPECT_EQ(s.Get(CAP_INDICATORS, MSG_RESET, &c), TWRC_FAILURE);
}

TEST(VirtScan, KeepsTheFrameInsideTheBedByItsLayoutRules) {
    struct Case {
        const char* layout;
        double set[4];
        TW_UINT16 rc;
        double got[4];
    } cases[] = {
        {"", {0.1, 0.1, 0.6, 0.4}, TWRC_SUCCESS, {0.1, 0.1, 0.6, 0.4}},
        {"", {0, 0, 2, 2}, TWRC_CHECKSTATUS, {0, 0, 1, 0.5}},
        {"Shift=0.25,0\r\n", {0, 0, 1, 0.5}, TWRC_CHECKSTATUS, {0.25, 0, 1, 0.5}},
        {"Fixed=1\r\n", {0.1, 0.1, 0.2, 0.2}, TWRC_CHECKSTATUS, {0, 0, 1, 0.5}},
        {"", {0.5, 0.1, 0.2, 0.4}, TWRC_FAILURE, {0, 0, 1, 0.5}},
    };
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("layout rules: ") + k.layout);
        ASSERT_TRUE(dir.Configure("small", SmallScanner(std::string("[Layout]\r\n") + k.layout)));
        Session s("Small");
        ASSERT_TRUE(s.opened);
        TW_IMAGELAYOUT l = {};
        l.Frame = {TwToFix32(k.set[0]), TwToFix32(k.set[1]), TwToFix32(k.set[2]), TwToFix32(k.set[3])};
        EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &l), k.rc);
        TW_IMAGELAYOUT got = {};
        ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
        EXPECT_NEAR(TwFromFix32(got.Frame.Left), k.got[0], 1e-4);
        EXPECT_NEAR(TwFromFix32(got.Frame.Top), k.got[1], 1e-4);
        EXPECT_NEAR(TwFromFix32(got.Frame.Right), k.got[2], 1e-4);
        EXPECT_NEAR(TwFromFix32(got.Frame.Bottom), k.got[3], 1e-4);
    }
}

TEST(VirtScan, ARangeRoundsToItsNearestStepWithoutPassingItsMax) {
    // Steps 100, 400, 700; the max of 900 lies between steps.
    SourceDir dir;
    ASSERT_TRUE(dir.Add("steps", "[Flatbed]\r\nResolutions=range:100,900,300\r\n"));
    Session s("steps");
    ASSERT_TRUE(s.opened);
    struct Case {
        double asked, got;
        TW_UINT16 rc;
    } cases[] = {
        {400, 400, TWRC_SUCCESS},     {200, 100, TWRC_CHECKSTATUS},   {560, 700, TWRC_CHECKSTATUS},
        {850, 700, TWRC_CHECKSTATUS}, {20000, 700, TWRC_CHECKSTATUS}, {50, 100, TWRC_CHECKSTATUS},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.asked);
        EXPECT_EQ(s.Set(ICAP_XRESOLUTION, TWTY_FIX32, k.asked), k.rc);
        TW_CAPABILITY c;
        ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GETCURRENT, &c), TWRC_SUCCESS);
        EXPECT_EQ(Read(c).items, std::vector<double>{k.got}) << "a value the range offers";
    }
}

TEST(VirtScan, AnswersEnablingAsConfigured) {
    struct Case {
        const char* answer;
        TW_UINT16 rc, cc;
        const char* logLine;
    } cases[] = {
        {"success", TWRC_SUCCESS, TWCC_SUCCESS, "DS1 CONTROL USERINTERFACE ENABLEDS - - SUCCESS SUCCESS 4>5"},
        {"checkstatus", TWRC_CHECKSTATUS, TWCC_BADVALUE,
         "DS1 CONTROL USERINTERFACE ENABLEDS - - CHECKSTATUS BADVALUE 4>5"},
        {"failure", TWRC_FAILURE, TWCC_OPERATIONERROR,
         "DS1 CONTROL USERINTERFACE ENABLEDS - - FAILURE OPERATIONERROR 4>4"},
    };
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        ASSERT_TRUE(dir.Configure(
            "small", SmallScanner(std::string("[Device]\r\nEnableAnswer=") + k.answer + "\r\n")));
        dir.ClearLog();
        Session s("Small");
        EXPECT_EQ(s.Enable(), k.rc);
        std::vector<std::string> log = dir.Log();
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[2], k.logLine);
        if (k.rc != TWRC_SUCCESS) {
            EXPECT_EQ(s.Status(), k.cc);
        }
        EXPECT_EQ(s.EventsSoFar(),
                  k.rc == TWRC_FAILURE ? std::vector<TW_UINT16>{} : std::vector<TW_UINT16>{MSG_XFERREADY})
            << "an enabled source posts its event at once, also after TWRC_CHECKSTATUS; a refusing one "
               "posts none";
    }
}

TEST(VirtScan, PostsItsEventsToItsOwnWindowAfterTheConfiguredDelay) {
    struct Case {
        const char* device;
        TW_UINT16 event;
        DWORD notBefore, within;
    } cases[] = {
        {"Event=xferready\r\n", MSG_XFERREADY, 0, 5000},
        {"Event=closedsreq\r\n", MSG_CLOSEDSREQ, 0, 5000},
        {"Event=xferready\r\nEventDelay=300\r\n", MSG_XFERREADY, 250, 5000},
        {"Event=none\r\nSafetyTimeout=300\r\n", MSG_CLOSEDSREQ, 250, 5000},
    };
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.device);
        ASSERT_TRUE(dir.Configure("small", SmallScanner(std::string("[Device]\r\n") + k.device)));
        Session s("Small");
        DWORD start = GetTickCount();
        ASSERT_EQ(s.Enable(), TWRC_SUCCESS);
        EXPECT_EQ(s.WaitForEvent(k.within), k.event);
        EXPECT_GE(GetTickCount() - start, k.notBefore);
    }
}

TEST(VirtScan, ASafetyTimeoutOfZeroNeverAsksToBeClosed) {
    // A second source with a short safety timeout is the clock: by the time
    // it asks to be closed, a source whose timeout is 0 must have posted
    // nothing.
    SourceDir dir;
    ASSERT_TRUE(dir.Add("clock",
                        "[Identity]\r\nProductName=Clock\r\n[Device]\r\nEvent=none\r\n"
                        "SafetyTimeout=300\r\n"));
    ASSERT_TRUE(dir.Add("small", SmallScanner("[Device]\r\nEvent=none\r\nSafetyTimeout=0\r\n")));
    Session s("Small");
    ASSERT_TRUE(s.opened);
    TW_IDENTITY clock = {};
    TwSetText(clock.ProductName, "Clock");
    ASSERT_EQ(s.dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &clock), TWRC_SUCCESS);
    TW_USERINTERFACE clockUi = {FALSE, FALSE, s.parent.hwnd()};
    ASSERT_EQ(s.Enable(), TWRC_SUCCESS);
    ASSERT_EQ(s.dsm.Call(&clock, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &clockUi), TWRC_SUCCESS);
    std::vector<TW_UINT16> never, clockEvents;
    EXPECT_TRUE(Pump(
        [&](MSG& m) {
            if (s.Offer(m, &never)) return true;
            TW_EVENT ev = {&m, MSG_NULL};
            if (s.dsm.Call(&clock, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &ev) != TWRC_DSEVENT)
                return false;
            if (ev.TWMessage != MSG_NULL) clockEvents.push_back(ev.TWMessage);
            return true;
        },
        [&] { return !clockEvents.empty(); }, 5000));
    EXPECT_EQ(clockEvents, std::vector<TW_UINT16>{MSG_CLOSEDSREQ}) << "the clock ran out";
    EXPECT_EQ(never, std::vector<TW_UINT16>{}) << "a timeout of 0 is none";
    EXPECT_EQ(s.EventsSoFar(), std::vector<TW_UINT16>{});
    EXPECT_EQ(s.dsm.Call(&clock, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &clockUi), TWRC_SUCCESS);
    EXPECT_EQ(s.dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &clock), TWRC_SUCCESS);
}

TEST(VirtScan, MemoryTransferSendsThePatternInStrips) {
    struct Case {
        int pixelType;
        int bits, samples;
    } cases[] = {{TWPT_GRAY, 8, 1}, {TWPT_RGB, 24, 3}, {TWPT_BW, 1, 1}};
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pixelType);
        dir.ClearLog();
        Session s("Small");
        ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, k.pixelType), TWRC_SUCCESS);
        ASSERT_TRUE(s.Ready(TWSX_MEMORY));
        TW_IMAGEINFO info = Info(s);
        EXPECT_EQ(info.ImageWidth, 100);
        EXPECT_EQ(info.ImageLength, 50);
        EXPECT_EQ(info.BitsPerPixel, k.bits);
        EXPECT_EQ(info.SamplesPerPixel, k.samples);
        EXPECT_EQ(info.PixelType, k.pixelType);
        TW_SETUPMEMXFER setup = {};
        ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
        uint32_t rowBytes = VsRowBytes(100, k.bits);
        EXPECT_EQ(setup.MinBufSize, rowBytes);

        // Strips of three rows, the last one shorter.
        uint32_t y = 0;
        int strips = 0;
        for (;;) {
            Strip st = MemStrip(s, rowBytes * 3 + 5);
            ASSERT_TRUE(st.rc == TWRC_SUCCESS || st.rc == TWRC_XFERDONE) << st.rc;
            EXPECT_EQ(st.x.BytesPerRow, rowBytes);
            EXPECT_EQ(st.x.YOffset, y) << "strips follow each other down the image";
            EXPECT_EQ(st.x.Columns, 100u);
            EXPECT_EQ(st.x.BytesWritten, st.x.Rows * rowBytes);
            for (uint32_t r = 0; r < st.x.Rows; ++r) {
                std::vector<uint8_t> want = PatternRow(info, y + r);
                ASSERT_EQ(std::vector<uint8_t>(st.data.begin() + r * rowBytes,
                                               st.data.begin() + (r + 1) * rowBytes),
                          want)
                    << "row " << y + r << " is the pattern's";
            }
            y += st.x.Rows;
            ++strips;
            if (st.rc == TWRC_XFERDONE) break;
            ASSERT_LT(strips, 100);
        }
        EXPECT_EQ(y, 50u) << "the strips cover the image exactly";
        EXPECT_EQ(strips, 17);
        TW_UINT16 count = 99;
        ASSERT_EQ(EndXfer(s, &count), TWRC_SUCCESS);
        EXPECT_EQ(count, 0);
        std::vector<std::string> log = dir.Log();
        ASSERT_GE(log.size(), 6u);
        EXPECT_EQ(log[log.size() - 1], "DS1 CONTROL PENDINGXFERS ENDXFER - - SUCCESS SUCCESS 7>5");
        EXPECT_EQ(log[log.size() - 2], "DS1 IMAGE IMAGEMEMXFER GET - - XFERDONE SUCCESS 7>7");
    }
}

TEST(VirtScan, NativeAndFileTransfersGiveBitmapsOfThePattern) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (int type : {TWPT_GRAY, TWPT_RGB}) {
        SCOPED_TRACE(type);
        Session s("Small");
        ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, type), TWRC_SUCCESS);
        ASSERT_EQ(s.Set(ICAP_XFERMECH, TWTY_UINT16, TWSX_NATIVE), TWRC_SUCCESS);
        ASSERT_TRUE(s.Ready());
        TW_IMAGEINFO info = Info(s);
        TW_UINT32 handle = 0;
        ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
        ASSERT_TRUE(handle);
        HGLOBAL dib = (HGLOBAL)(UINT_PTR)handle;
        const BYTE* p = (const BYTE*)GlobalLock(dib);
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)p;
        EXPECT_EQ(bih->biWidth, 100);
        EXPECT_EQ(bih->biHeight, 50) << "bottom-up rows";
        EXPECT_EQ(bih->biBitCount, info.BitsPerPixel);
        EXPECT_EQ(bih->biXPelsPerMeter, 3937);
        DWORD colours = type == TWPT_GRAY ? 256 : 0;
        const RGBQUAD* table = (const RGBQUAD*)(p + bih->biSize);
        if (colours) {
            EXPECT_EQ(table[77].rgbRed, 77) << "grey images carry the grey ramp";
        }
        const BYTE* bits = (const BYTE*)(table + colours);
        uint32_t rowBytes = VsRowBytes(100, info.BitsPerPixel);
        for (uint32_t y = 0; y < 50; ++y) {
            std::vector<uint8_t> want = PatternRow(info, y);
            if (type == TWPT_RGB)
                for (int x = 0; x < 100; ++x) std::swap(want[3 * x], want[3 * x + 2]);
            ASSERT_EQ(std::vector<uint8_t>(bits + (49 - y) * rowBytes, bits + (50 - y) * rowBytes), want)
                << "image row " << y << ", blue first in the bitmap";
        }
        std::string dibBytes((const char*)p, GlobalSize(dib));
        GlobalUnlock(dib);
        GlobalFree(dib);
        TW_UINT16 count = 9;
        ASSERT_EQ(EndXfer(s, &count), TWRC_SUCCESS);

        // The file transfer writes the same bitmap behind a file header.
        ASSERT_EQ(s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &s.ui), TWRC_SUCCESS);
        std::string path = dir.dir() + "scan.bmp";
        ASSERT_EQ(s.SetFile(path, TWFF_BMP), TWRC_SUCCESS);
        ASSERT_TRUE(s.Ready(TWSX_FILE));
        ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr), TWRC_XFERDONE);
        std::string bmp = testkit::ReadTextFile(path);
        ASSERT_EQ(bmp.size(), sizeof(BITMAPFILEHEADER) + dibBytes.size());
        EXPECT_EQ(bmp.substr(0, 2), "BM");
        EXPECT_EQ(bmp.substr(sizeof(BITMAPFILEHEADER)), dibBytes);
        EXPECT_EQ(s.SetFile(path, TWFF_JFIF), TWRC_FAILURE) << "a format ICAP_IMAGEFILEFORMAT does not offer";
    }
}

TEST(VirtScan, GivesThePaletteOfItsPixelType) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("pal", "[Identity]\r\nProductName=Pal\r\n[Flatbed]\r\nPixelTypes=3,1\r\n"));
    Session s("Pal");
    TW_PALETTE8 pal = {};
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &pal), TWRC_SUCCESS);
    EXPECT_EQ(pal.NumColors, 256);
    EXPECT_EQ(pal.PaletteType, TWPA_RGB);
    uint8_t rgb[3];
    VsPaletteEntry(10, false, rgb);
    EXPECT_EQ(pal.Colors[10].Channel1, rgb[0]);
    EXPECT_EQ(pal.Colors[10].Channel2, rgb[1]);
    EXPECT_EQ(pal.Colors[10].Channel3, rgb[2]);
    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &pal), TWRC_SUCCESS);
    EXPECT_EQ(pal.PaletteType, TWPA_GRAY);
    EXPECT_EQ(pal.Colors[200].Channel2, 200);
}

TEST(VirtScan, CountsItsPendingTransfers) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", SmallScanner("[Device]\r\nImages=2\r\nAfterTransfer=closedsreq\r\n")));
    Session s("Small");
    ASSERT_TRUE(s.Ready());
    TW_PENDINGXFERS p = {};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 2);
    TW_UINT32 handle = 0;
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
    GlobalFree((HGLOBAL)(UINT_PTR)handle);
    TW_UINT16 count = 0;
    ASSERT_EQ(EndXfer(s, &count), TWRC_SUCCESS);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(dir.Log().back(), "DS1 CONTROL PENDINGXFERS ENDXFER - - SUCCESS SUCCESS 7>6")
        << "with a transfer pending the source stays ready";
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    EXPECT_EQ(p.Count, 0);
    EXPECT_EQ(dir.Log().back(), "DS1 CONTROL PENDINGXFERS RESET - - SUCCESS SUCCESS 6>5");
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_FAILURE);
    EXPECT_EQ(s.Status(), TWCC_SEQERROR);
    EXPECT_EQ(s.WaitForEvent(5000), MSG_CLOSEDSREQ) << "the configured event after the last transfer";
}

TEST(VirtScan, FailsTheConfiguredTriplets) {
    SourceDir dir;
    ASSERT_TRUE(
        dir.Add("small", SmallScanner("[Faults]\r\nFail=CONTROL/CAPABILITY/GET/ICAP_PIXELTYPE, "
                                      "IMAGE/IMAGELAYOUT/SET\r\nFailCondition=BADVALUE\r\n"
                                      "BadReturn=CONTROL/CAPABILITY/GETCURRENT\r\nBadReturnCode=9\r\n")));
    {
        Session s("Small");
        TW_CAPABILITY c;
        EXPECT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GET, &c), TWRC_FAILURE);
        EXPECT_EQ(s.Status(), TWCC_BADVALUE);
        ASSERT_EQ(s.Get(ICAP_UNITS, MSG_GET, &c), TWRC_SUCCESS) << "a fault names its capability";
        Read(c);
        TW_IMAGELAYOUT l = {};
        EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &l), TWRC_FAILURE);
        EXPECT_EQ(s.Get(ICAP_UNITS, MSG_GETCURRENT, &c), 9)
            << "the manager passes the source's code on as it is";
        std::vector<std::string> log = dir.Log();
        EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
                  (std::vector<std::string>{
                      "DS1 CONTROL CAPABILITY GET ICAP_UNITS ENUMERATION SUCCESS SUCCESS 4>4",
                      "DS1 IMAGE IMAGELAYOUT SET - - FAILURE BADVALUE 4>4",
                      "DS1 CONTROL CAPABILITY GETCURRENT ICAP_UNITS DONTCARE16 0x0009 BUMMER 4>4",
                  }));
    }

    ASSERT_TRUE(dir.Configure("small", SmallScanner("[Faults]\r\nFail=CONTROL/STATUS/GET\r\n")));
    Session t("Small");
    EXPECT_EQ(t.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_PALETTE), TWRC_FAILURE);
    EXPECT_EQ(t.Status(), 0xFFFF) << "the status query itself fails";
    std::vector<std::string> log = dir.Log();
    EXPECT_EQ(log[log.size() - 2],
              "DS1 CONTROL CAPABILITY SET ICAP_PIXELTYPE ONEVALUE:UINT16=3 FAILURE - 4>4")
        << "an unreadable condition code is logged as -";
}

TEST(VirtScan, CancelsFailsOrEndsTransfersAfterTheConfiguredStrips) {
    struct Case {
        const char* faults;
        int goodStrips;
        TW_UINT16 rc;
        const char* logLine;
    } cases[] = {
        {"CancelAfterStrips=2", 2, TWRC_CANCEL, "DS1 IMAGE IMAGEMEMXFER GET - - CANCEL SUCCESS 7>7"},
        {"FailAfterStrips=1", 1, TWRC_FAILURE, "DS1 IMAGE IMAGEMEMXFER GET - - FAILURE OPERATIONERROR 7>7"},
        {"CancelAfterStrips=0", 0, TWRC_CANCEL, "DS1 IMAGE IMAGEMEMXFER GET - - CANCEL SUCCESS 6>7"},
        // The image of 5000 bytes would take ten strips of 500.
        {"DoneAfterStrips=3", 2, TWRC_XFERDONE, "DS1 IMAGE IMAGEMEMXFER GET - - XFERDONE SUCCESS 7>7"},
    };
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        ASSERT_TRUE(dir.Configure("small", SmallScanner(std::string("[Faults]\r\n") + k.faults + "\r\n")));
        dir.ClearLog();
        Session s("Small");
        ASSERT_TRUE(s.Ready(TWSX_MEMORY));
        for (int i = 0; i < k.goodStrips; ++i) EXPECT_EQ(MemStrip(s, 500).rc, TWRC_SUCCESS);
        EXPECT_EQ(MemStrip(s, 500).rc, k.rc);
        EXPECT_EQ(dir.Log().back(), k.logLine);
    }
    // A native transfer takes the fault of the first strip.
    ASSERT_TRUE(dir.Configure("small", SmallScanner("[Faults]\r\nCancelAfterStrips=0\r\n")));
    Session s("Small");
    ASSERT_TRUE(s.Ready());
    TW_UINT32 handle = 0;
    EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_CANCEL);
    EXPECT_EQ(handle, 0u);
}

namespace {
// A window of this thread that counts what it is sent and posted.
struct Counter {
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_APP + 7) ++*reinterpret_cast<int*>(GetWindowLongPtrA(h, GWLP_USERDATA));
        return DefWindowProcA(h, m, w, l);
    }
    Counter() {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "VsSlowCounter";
        RegisterClassA(&wc);
        wnd = CreateWindowA("VsSlowCounter", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(wnd, GWLP_USERDATA, (LONG_PTR)&count);
    }
    ~Counter() { DestroyWindow(wnd); }
    HWND wnd;
    int count = 0;
};
}  // namespace

// A slow triplet holds the caller's thread (its messages wait), or with
// SlowPumps runs its message loop meanwhile: a message posted to a window of
// the thread and one sent from another thread are handled inside it.
TEST(VirtScan, ASlowTripletHoldsTheThreadOrPumpsItsMessages) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    for (bool pumps : {false, true}) {
        SCOPED_TRACE(pumps ? "pumps" : "holds");
        ASSERT_TRUE(dir.Configure(
            "small", SmallScanner(std::string("[Faults]\r\nSlow=CONTROL/CAPABILITY/GET/ICAP_UNITS\r\n"
                                              "SlowMs=600\r\n") +
                                  (pumps ? "SlowPumps=1\r\n" : ""))));
        Session s("Small");
        Counter counter;
        PostMessageA(counter.wnd, WM_APP + 7, 0, 0);
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            Sleep(100);
            DWORD_PTR r = 0;
            SendMessageTimeoutA(counter.wnd, WM_APP + 7, 0, 0, SMTO_NORMAL, 5000, &r);
            sent = true;
        });
        TW_CAPABILITY c = {};
        DWORD start = GetTickCount();
        EXPECT_EQ(s.Get(ICAP_UNITS, MSG_GET, &c), TWRC_SUCCESS);
        EXPECT_GE(GetTickCount() - start, 500u) << "the triplet waits";
        EXPECT_EQ(counter.count, pumps ? 2 : 0) << "handled inside the triplet";
        if (c.hContainer) GlobalFree(c.hContainer);
        Pump([](MSG&) { return false; }, [&] { return sent.load(); }, 5000);
        sender.join();
        PumpPostedSoFar([](MSG&) { return false; });
        EXPECT_EQ(counter.count, 2) << "and otherwise afterwards";
    }
}

TEST(VirtScan, SendsMalformedStripsWhenToldTo) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", SmallScanner("[Faults]\r\nMalformedStrips=extra-rows\r\n")));
    {
        Session s("Small");
        ASSERT_TRUE(s.Ready(TWSX_MEMORY));
        uint32_t rows = 0;
        for (int i = 0; i < 100; ++i) {
            Strip st = MemStrip(s, 1000);
            ASSERT_TRUE(st.rc == TWRC_SUCCESS || st.rc == TWRC_XFERDONE);
            rows += st.x.Rows;
            if (st.rc == TWRC_XFERDONE) break;
        }
        EXPECT_EQ(rows, 62u) << "twelve rows more than the image information announced";
    }
    ASSERT_TRUE(dir.Configure("small", SmallScanner("[Faults]\r\nMalformedStrips=overstated-rows\r\n")));
    Session s("Small");
    ASSERT_TRUE(s.Ready(TWSX_MEMORY));
    Strip st = MemStrip(s, 1000);
    EXPECT_EQ(st.x.BytesWritten, 1000u);
    EXPECT_EQ(st.x.Rows, 13u) << "Rows claims three rows more than the buffer holds";
}

TEST(VirtScan, DiesAtTheNamedOccurrenceOfTheCrashTriplet) {
    if (IsChild()) {
        Session s("Small");
        ASSERT_TRUE(s.Ready(TWSX_MEMORY));
        for (int i = 0; i < 10; ++i) MemStrip(s, 1000);
        ADD_FAILURE() << "the source should have ended the process";
        return;
    }
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", SmallScanner("[Faults]\r\nCrash=IMAGE/IMAGEMEMXFER/GET\r\nCrashAt=2\r\n")));
    DWORD code = 0;
    ASSERT_TRUE(RunChild(CurrentTestName(), {}, 30000, &code)) << "the child ends";
    EXPECT_EQ(code, (DWORD)EXCEPTION_ACCESS_VIOLATION) << "the process died of the source's fault";
    std::vector<std::string> log = dir.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "DS1 IMAGE IMAGEMEMXFER GET - - SUCCESS SUCCESS 6>7")
        << "the first strip came, the second never returned";
}
