// The virtual scanner's device as an application negotiates it: units that
// every length and resolution follows, the largest frame, the feeder and
// its paper, the containers a real driver answers with, the item types a
// MSG_SET must carry, and the manager's default source.
#include "platform/twain/tests/direct.h"
#include "tools/testkit/testkit.h"
#include <cmath>

using namespace twtest;

namespace {

// Each call fetches a fresh container through Get and lets Read decode it, so callers compare
// plain doubles. A one value yields a single item, an enumeration its whole list, and a range its
// five fields in the order min, max, step, default, current.
std::vector<double> Items(Session& s, TW_UINT16 cap, TW_UINT16 msg = MSG_GET) {
    TW_CAPABILITY c;
    EXPECT_EQ(s.Get(cap, msg, &c), TWRC_SUCCESS) << TwCapName(cap) << " " << TwMsgName(msg);
    return Read(c).items;
}

// Coordinates are in whatever ICAP_UNITS is current when the frame is sent, and go in as left,
// top, right, bottom. TW_FIX32 holds sixteenths-of-bits fractions in steps of 1/65536, so a value
// such as 2.54 comes back slightly rounded.
TW_FRAME FrameOf(double l, double t, double r, double b) {
    return {TwToFix32(l), TwToFix32(t), TwToFix32(r), TwToFix32(b)};
}

std::vector<double> Floats(const TW_FRAME& f) {
    return {TwFromFix32(f.Left), TwFromFix32(f.Top), TwFromFix32(f.Right), TwFromFix32(f.Bottom)};
}

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want, double tol = 1e-4) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "item " << i;
}

// A capability record with a container of the caller's bytes.
struct SetRecord {
    HGLOBAL h;
    TW_CAPABILITY c;
    SetRecord(TW_UINT16 cap, TW_UINT16 con, const std::vector<uint8_t>& bytes) {
        // The block is as long as the bytes given, so a test can hand over a container shorter
        // than its header promises. GHND memory is movable, hence the lock to get a pointer for
        // the copy.
        h = GlobalAlloc(GHND, bytes.size());
        memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        c = {cap, con, h};
    }
    // The application keeps ownership of a container it passes to MSG_SET, so it is freed here.
    // The record must outlive the call that uses it, and must not be copied, since both copies
    // would free the one handle.
    ~SetRecord() { GlobalFree(h); }
};

// Little-endian words, then double words.
std::vector<uint8_t> Bytes16(std::initializer_list<uint32_t> words, std::initializer_list<uint32_t> dwords) {
    std::vector<uint8_t> out;
    // Words come before double words, as in a packed TWAIN container, where a 16-bit item type is
    // followed at once by 32-bit fields. One word and the dwords {2, 5, 0} make 2 + 12 = 14 bytes
    // with no padding.
    for (uint32_t w : words)
        for (int i = 0; i < 2; ++i) out.push_back((uint8_t)(w >> (8 * i)));
    for (uint32_t d : dwords)
        for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(d >> (8 * i)));
    return out;
}

}  // namespace

TEST(VsDevice, LengthsAndResolutionsFollowTheUnits) {
    // The directory is declared before the session, so it is destroyed after it and the
    // configuration is there for as long as the source is open.
    SourceDir dir;
    ASSERT_TRUE(dir.Add("units",
                        "[Device]\r\nUnits=0,1,3\r\n[Flatbed]\r\nWidth=2\r\nHeight=1\r\nXNative=1200\r\n"
                        "Resolutions=enum:100,254\r\nResolutions0=range:50,600,50\r\n"));
    Session s("units");
    ASSERT_TRUE(s.opened);
    // Grey takes the general list of 100 and 254 dpi. Resolutions0 applies to pixel type 0,
    // TWPT_BW, which the end of the test switches to for the range.
    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    TW_CAPABILITY c;
    ASSERT_EQ(s.Get(ICAP_UNITS, MSG_GET, &c), TWRC_SUCCESS);
    Answer units = Read(c);
    EXPECT_EQ(units.items, (std::vector<double>{0, 1, 3}));
    EXPECT_EQ(units.currentIndex, 0u) << "inches at opening";
    EXPECT_EQ(s.Set(ICAP_UNITS, TWTY_UINT16, TWUN_TWIPS), TWRC_FAILURE) << "a unit the device lacks";
    // The condition code belongs to the last operation, so it is read straight after the refused
    // set, before another call can replace it.
    EXPECT_EQ(s.Status(), TWCC_BADVALUE);

    struct Case {
        int unit;
        double perInch;
    } cases[] = {{TWUN_CENTIMETERS, 2.54}, {TWUN_POINTS, 72}, {TWUN_INCHES, 1}};
    // Lengths are multiplied by perInch and resolutions divided by it. In centimetres the 2 inch
    // bed reads 5.08, and 1200, 100 and 254 dpi read 472.44, 39.37 and 100; in points they read
    // 144, 16.667, 1.389 and 3.528.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unit);
        ASSERT_EQ(s.Set(ICAP_UNITS, TWTY_UINT16, k.unit), TWRC_SUCCESS);
        ExpectNear(Items(s, ICAP_PHYSICALWIDTH), {2 * k.perInch});
        ExpectNear(Items(s, ICAP_XNATIVERESOLUTION), {1200 / k.perInch}, 1e-3);
        ExpectNear(Items(s, ICAP_XRESOLUTION), {100 / k.perInch, 254 / k.perInch}, 1e-3);
        ExpectNear(Items(s, ICAP_XRESOLUTION, MSG_GETCURRENT), {100 / k.perInch}, 1e-3);
        // 254 dpi as the unit's TW_FIX32 is taken as that resolution.
        EXPECT_EQ(s.Set(ICAP_XRESOLUTION, TWTY_FIX32, 254 / k.perInch), TWRC_SUCCESS);
        ExpectNear(Items(s, ICAP_XRESOLUTION, MSG_GETCURRENT), {254 / k.perInch}, 1e-3);
        // Back to 100 dpi, because the next pass expects that as its current resolution and the
        // image width checked after the loop is counted at it.
        EXPECT_EQ(s.Set(ICAP_XRESOLUTION, TWTY_FIX32, 100 / k.perInch), TWRC_SUCCESS);
        TW_IMAGELAYOUT l = {};
        // Half the bed each way, so the frame read back cannot be mistaken for the full one. The
        // last pass leaves 1 by 0.5 inch set, which gives the 100 pixel width below.
        l.Frame = FrameOf(0, 0, 1 * k.perInch, 0.5 * k.perInch);
        EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &l), TWRC_SUCCESS);
        TW_IMAGELAYOUT got = {};
        ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &got), TWRC_SUCCESS);
        ExpectNear(Floats(got.Frame), {0, 0, 1 * k.perInch, 0.5 * k.perInch}, 1e-3);
    }
    // The image information tells its resolution in the unit too.
    ASSERT_EQ(s.Set(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
    ASSERT_TRUE(s.Ready(TWSX_NATIVE));
    TW_IMAGEINFO info = {};
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_NEAR(TwFromFix32(info.XResolution), 100 / 2.54, 1e-3);
    EXPECT_EQ(info.ImageWidth, 100) << "one inch at 100 dpi, whatever the unit";
    TW_PENDINGXFERS p = {};
    // MSG_RESET drops the pending images and takes the source from transfer ready back to enabled;
    // MSG_DISABLEDS then returns it to the state in which capabilities may be negotiated. The sets
    // that follow need both steps, in this order.
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &p), TWRC_SUCCESS);
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &s.ui), TWRC_SUCCESS);
    // A range in centimetres: its fields all follow.
    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW), TWRC_SUCCESS);
    ASSERT_EQ(s.Set(ICAP_UNITS, TWTY_UINT16, TWUN_CENTIMETERS), TWRC_SUCCESS);
    ASSERT_EQ(s.Get(ICAP_XRESOLUTION, MSG_GET, &c), TWRC_SUCCESS);
    Answer range = Read(c);
    EXPECT_EQ(range.con, TWON_RANGE);
    // min, max, step, default, current (100 dpi stays: the range has it)
    ExpectNear(range.items, {50 / 2.54, 600 / 2.54, 50 / 2.54, 50 / 2.54, 100 / 2.54}, 1e-3);
}

TEST(VsDevice, TheLargestFrameNeedNotBeThePhysicalSize) {
    SourceDir dir;
    ASSERT_TRUE(
        dir.Add("frame", "[Flatbed]\r\nWidth=8.5\r\nHeight=14\r\nFrameWidth=8.25\r\nFrameHeight=11.5\r\n"));
    Session s("frame");
    ASSERT_TRUE(s.opened);
    ExpectNear(Items(s, ICAP_PHYSICALWIDTH), {8.5});
    ExpectNear(Items(s, ICAP_PHYSICALHEIGHT), {14});
    TW_IMAGELAYOUT l = {};
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &l), TWRC_SUCCESS);
    {
        SCOPED_TRACE("the largest frame at opening");
        ExpectNear(Floats(l.Frame), {0, 0, 8.25, 11.5});
    }
    l.Frame = FrameOf(0, 0, 8.5, 14);
    // TWRC_CHECKSTATUS means the set was accepted with changes: 8.5 by 14 becomes 8.25 by 11.5.
    // The layout therefore has to be read again to learn what took effect.
    EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &l), TWRC_CHECKSTATUS);
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &l), TWRC_SUCCESS);
    {
        SCOPED_TRACE("the physical size is clipped to the largest frame");
        ExpectNear(Floats(l.Frame), {0, 0, 8.25, 11.5});
    }
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, &l), TWRC_SUCCESS);
    ExpectNear(Floats(l.Frame), {0, 0, 8.25, 11.5});

    // ICAP_FRAMES is the same frame as a TWTY_FRAME one value.
    TW_CAPABILITY c;
    ASSERT_EQ(s.Get(ICAP_FRAMES, MSG_GETCURRENT, &c), TWRC_SUCCESS);
    // The container is decoded by hand from here on, so its kind must be certain before any byte
    // is read as a one value.
    ASSERT_EQ(c.ConType, TWON_ONEVALUE);
    const TW_UINT8* p = (const TW_UINT8*)GlobalLock(c.hContainer);
    EXPECT_EQ(TwRead16(p), TWTY_FRAME);
    TW_FRAME f;
    // The item starts right after the 2-byte item type, at an offset not aligned for a TW_FRAME's
    // fields, so it is copied out rather than read through a cast pointer.
    memcpy(&f, p + 2, sizeof f);
    GlobalUnlock(c.hContainer);
    // A container returned by a capability get belongs to the application, which has to free it.
    GlobalFree(c.hContainer);
    ExpectNear(Floats(f), {0, 0, 8.25, 11.5});
    // Four different edges, so that a swapped pair would show in the layout. The container is the
    // 2-byte type followed by the 16 bytes of the frame.
    TW_FRAME want = FrameOf(1, 2, 3, 4);
    std::vector<uint8_t> bytes = Bytes16({TWTY_FRAME}, {});
    bytes.insert(bytes.end(), (const uint8_t*)&want, (const uint8_t*)&want + sizeof want);
    SetRecord set(ICAP_FRAMES, TWON_ONEVALUE, bytes);
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &set.c), TWRC_SUCCESS);
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &l), TWRC_SUCCESS);
    {
        SCOPED_TRACE("a frame set through ICAP_FRAMES is the layout's");
        ExpectNear(Floats(l.Frame), {1, 2, 3, 4});
    }
}

TEST(VsDevice, TheFeederRunsOutOfPaper) {
    SourceDir dir;
    ASSERT_TRUE(
        dir.Add("adf",
                "[Device]\r\nFlatbed=0\r\nFeeder=1\r\nImages=5\r\n[Feeder]\r\nWidth=1\r\nHeight=0.5\r\n"
                "Resolutions=enum:50\r\nPages=3\r\n"));
    Session s("adf");
    ASSERT_TRUE(s.opened);
    EXPECT_EQ(Items(s, CAP_FEEDERLOADED), (std::vector<double>{1}));
    // Runs one whole batch: enable, wait for the ready event, check the count, transfer, disable.
    // Images=5 exceeds Pages=3, so the count is the least of the images, the sheets left and
    // CAP_XFERCOUNT. The sheets used stay used for the next batch.
    auto batch = [&](int expectPending) {
        EXPECT_EQ(s.Enable(), TWRC_SUCCESS);
        EXPECT_EQ(s.WaitForEvent(5000), MSG_XFERREADY);
        TW_PENDINGXFERS p = {};
        EXPECT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, &p), TWRC_SUCCESS);
        EXPECT_EQ(p.Count, expectPending) << "no more images than sheets";
        for (int i = 0; i < expectPending; ++i) {
            TW_UINT32 handle = 0;
            EXPECT_EQ(s.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle), TWRC_XFERDONE);
            // A native transfer hands its memory to the application, which frees it. The handle
            // arrives as 32 bits and is widened through UINT_PTR to fit an HGLOBAL.
            GlobalFree((HGLOBAL)(UINT_PTR)handle);
            // MSG_ENDXFER writes the number of images still pending into p, which is how the count
            // has reached 0 by the check after the loop.
            EXPECT_EQ(s.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &p), TWRC_SUCCESS);
        }
        EXPECT_EQ(p.Count, 0);
        EXPECT_EQ(s.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &s.ui), TWRC_SUCCESS);
    };
    // Two of three sheets, then the last one.
    ASSERT_EQ(s.Set(CAP_XFERCOUNT, TWTY_INT16, 2), TWRC_SUCCESS);
    batch(2);
    EXPECT_EQ(Items(s, CAP_FEEDERLOADED), (std::vector<double>{1}));
    // A count of -1 asks for as many images as there are. Three sheets less the two already taken
    // leave one, so the next batch expects 1.
    ASSERT_EQ(s.Set(CAP_XFERCOUNT, TWTY_INT16, -1), TWRC_SUCCESS);
    batch(1);
    EXPECT_EQ(Items(s, CAP_FEEDERLOADED), (std::vector<double>{0})) << "the feeder is empty";
    EXPECT_EQ(s.Set(CAP_FEEDERLOADED, TWTY_BOOL, 1), TWRC_FAILURE) << "the paper is not the application's";
    // Enabling succeeds even without paper; the emptiness is told by the event, which is
    // MSG_CLOSEDSREQ in place of MSG_XFERREADY.
    ASSERT_EQ(s.Enable(), TWRC_SUCCESS);
    EXPECT_EQ(s.WaitForEvent(5000), MSG_CLOSEDSREQ) << "an empty feeder asks to be closed";
}

TEST(VsDevice, AFeederOnlyScannerAnswersSwitchingItsFeederOffAsConfigured) {
    struct Case {
        const char* answer;
        TW_UINT16 rc;
    } cases[] = {{"", TWRC_CHECKSTATUS}, {"success", TWRC_SUCCESS}, {"failure", TWRC_FAILURE}};
    SourceDir dir;
    ASSERT_TRUE(dir.Add("adf", ""));
    for (const Case& k : cases) {
        SCOPED_TRACE(k.answer);
        ASSERT_TRUE(dir.Configure(
            "adf",
            std::string("[Device]\r\nFlatbed=0\r\nFeeder=1\r\n[Faults]\r\nFeederOff=") + k.answer + "\r\n"));
        // Opened inside the loop, after Configure, so that each pass negotiates with a source
        // started on the answer just written.
        Session s("adf");
        EXPECT_EQ(s.Set(CAP_FEEDERENABLED, TWTY_BOOL, 0), k.rc);
        // Read back even after TWRC_SUCCESS, since here the return code alone does not tell
        // whether the feeder was switched off.
        EXPECT_EQ(Items(s, CAP_FEEDERENABLED, MSG_GETCURRENT), (std::vector<double>{1}))
            << "the feeder stays on whatever the answer";
    }
}

TEST(VsDevice, GetCurrentAnswersWithTheListWhenToldTo) {
    SourceDir dir;
    ASSERT_TRUE(
        dir.Add("list", "[Flatbed]\r\nPixelTypes=0,1,2\r\n[Faults]\r\nListCurrent=ICAP_PIXELTYPE\r\n"));
    Session s("list");
    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_GRAY), TWRC_SUCCESS);
    TW_CAPABILITY c;
    ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GETCURRENT, &c), TWRC_SUCCESS);
    EXPECT_EQ(c.ConType, TWON_ENUMERATION);
    // The same container set back sets its current item.
    ASSERT_EQ(s.Set(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &c), TWRC_SUCCESS);
    Answer a = Read(c);
    EXPECT_EQ(a.items, (std::vector<double>{0, 1, 2}));
    EXPECT_EQ(a.currentIndex, 1u);
    ASSERT_EQ(s.Get(ICAP_PIXELTYPE, MSG_GETCURRENT, &c), TWRC_SUCCESS);
    EXPECT_EQ(Read(c).currentIndex, 1u) << "grey again";
    EXPECT_EQ(Items(s, ICAP_UNITS, MSG_GETCURRENT), (std::vector<double>{0})) << "others answer one values";
}

TEST(VsDevice, ASetMustCarryTheCapabilitysItemType) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("small", kSmallScanner));
    Session s("Small");
    // Pairs of the same capability and value differ only in item type, so a refusal can come from
    // nothing but the type. TWPT_BW is 0, a value every numeric type can carry.
    struct Case {
        TW_UINT16 cap, type;
        double value;
        TW_UINT16 rc;
    } cases[] = {
        {ICAP_PIXELTYPE, TWTY_UINT16, TWPT_BW, TWRC_SUCCESS},
        {ICAP_PIXELTYPE, TWTY_UINT32, TWPT_BW, TWRC_FAILURE},
        {ICAP_PIXELTYPE, TWTY_FIX32, TWPT_BW, TWRC_FAILURE},
        {CAP_INDICATORS, TWTY_BOOL, 0, TWRC_SUCCESS},
        {CAP_INDICATORS, TWTY_UINT16, 0, TWRC_FAILURE},
        {ICAP_XRESOLUTION, TWTY_FIX32, 200, TWRC_SUCCESS},
        {ICAP_XRESOLUTION, TWTY_UINT16, 200, TWRC_FAILURE},
        {CAP_XFERCOUNT, TWTY_INT16, 1, TWRC_SUCCESS},
        {CAP_XFERCOUNT, TWTY_UINT16, 1, TWRC_FAILURE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(TwCapName(k.cap)) + " as type " + std::to_string(k.type));
        EXPECT_EQ(s.Set(k.cap, k.type, k.value), k.rc);
        if (k.rc == TWRC_FAILURE) {
            EXPECT_EQ(s.Status(), TWCC_BADVALUE);
        }
    }
    // Containers that say more than they hold.
    SetRecord shortOne(ICAP_PIXELTYPE, TWON_ONEVALUE, Bytes16({TWTY_UINT16}, {}));
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &shortOne.c), TWRC_FAILURE);
    // The header claims 2 items with current index 5 and default index 0, and no item bytes follow
    // it.
    SetRecord pastEnd(ICAP_PIXELTYPE, TWON_ENUMERATION, Bytes16({TWTY_UINT16}, {2, 5, 0}));
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &pastEnd.c), TWRC_FAILURE)
        << "a current index past the items";
    // The fields are min 0, max 2, step 1, default 0 and current 0. They are consistent in
    // themselves, yet a range is refused for the pixel type.
    SetRecord range(ICAP_PIXELTYPE, TWON_RANGE, Bytes16({TWTY_UINT16}, {0, 2, 1, 0, 0}));
    EXPECT_EQ(s.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &range.c), TWRC_FAILURE);
}

TEST(VsDevice, OffersThePlanarAndFileFormatCapabilitiesItIsConfiguredFor) {
    SourceDir dir;
    ASSERT_TRUE(
        dir.Add("caps", "[Device]\r\nPlanarChunky=1,0\r\nFileFormats=0\r\nFrames=0\r\nUIControllable=0\r\n"));
    Session s("caps");
    EXPECT_EQ(Items(s, ICAP_PLANARCHUNKY), (std::vector<double>{1, 0}));
    // The first value configured is the current one at opening: the list 1,0 starts with
    // TWPC_PLANAR.
    EXPECT_EQ(Items(s, ICAP_PLANARCHUNKY, MSG_GETCURRENT), (std::vector<double>{TWPC_PLANAR}));
    EXPECT_EQ(s.Set(ICAP_PLANARCHUNKY, TWTY_UINT16, TWPC_CHUNKY), TWRC_SUCCESS);
    EXPECT_EQ(Items(s, ICAP_IMAGEFILEFORMAT), (std::vector<double>{TWFF_TIFF}));
    EXPECT_EQ(s.Set(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, TWFF_BMP), TWRC_FAILURE);
    EXPECT_EQ(Items(s, CAP_UICONTROLLABLE), (std::vector<double>{0}));
    TW_CAPABILITY c;
    EXPECT_EQ(s.Get(ICAP_FRAMES, MSG_GET, &c), TWRC_FAILURE);
    // TWCC_BADCAP tells that Frames=0 removes the capability altogether, unlike the TWCC_BADVALUE
    // given for an offered capability with a wrong value.
    EXPECT_EQ(s.Status(), TWCC_BADCAP);
    TW_SETUPFILEXFER f = {};
    ASSERT_EQ(s.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &f), TWRC_SUCCESS);
    EXPECT_EQ(f.Format, TWFF_TIFF) << "the file set-up starts in the current format";
}

TEST(Manager, TheDefaultSourceIsTheNamedOne) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("alpha", "[Identity]\r\nProductName=Alpha\r\n"));
    ASSERT_TRUE(dir.Add("beta", "[Identity]\r\nProductName=Beta\r\n"));
    struct Case {
        const char* named;
        const char* got;
    } cases[] = {{"Beta", "Beta"}, {"Gamma", "Alpha"}, {nullptr, "Alpha"}};
    // The variable is matched against the product name. "Gamma" names no source present, so it
    // ends at Alpha just as having no variable does.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.named ? k.named : "none");
        // A null value deletes the variable. It is changed before the manager is created and
        // opened, so each pass gets a new manager that starts with the new setting.
        SetEnvironmentVariableA("HALVO_TWAIN_DEFAULT", k.named);
        Manager dsm;
        ParentWindow parent;
        ASSERT_EQ(dsm.Open(parent.hwnd()), TWRC_SUCCESS);
        TW_IDENTITY id = {};
        ASSERT_EQ(dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &id), TWRC_SUCCESS);
        EXPECT_STREQ(id.ProductName, k.got);
        TW_IDENTITY open = {};
        ASSERT_EQ(dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
        EXPECT_STREQ(open.ProductName, k.got) << "an empty name opens the default source";
        // The source is closed before the manager, as TWAIN's states require.
        EXPECT_EQ(dsm.Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &open), TWRC_SUCCESS);
        EXPECT_EQ(dsm.Close(parent.hwnd()), TWRC_SUCCESS);
    }
    // The environment is shared by the whole process, so the last name must not be left for later
    // tests.
    SetEnvironmentVariableA("HALVO_TWAIN_DEFAULT", nullptr);
}

// A driver that does not know its bed answers 0 for its sizes and native
// resolutions; the frame it scans stays the configured one.
TEST(VsDevice, ZeroSizesAnswersNoughtForTheBedButKeepsItsFrame) {
    SourceDir dir;
    ASSERT_TRUE(dir.Add("zero", "[Flatbed]\r\nWidth=8.5\r\nHeight=14\r\n[Faults]\r\nZeroSizes=1\r\n"));
    Session s("zero");
    ASSERT_TRUE(s.opened);
    for (TW_UINT16 cap :
         {ICAP_PHYSICALWIDTH, ICAP_PHYSICALHEIGHT, ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION})
        ExpectNear(Items(s, cap), {0});
    TW_IMAGELAYOUT l = {};
    ASSERT_EQ(s.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &l), TWRC_SUCCESS);
    // With no FrameWidth or FrameHeight configured the largest frame is the bed itself, so 8.5 by
    // 14 shows that the zeros reported above do not reach the layout.
    ExpectNear(Floats(l.Frame), {0, 0, 8.5, 14});
}
