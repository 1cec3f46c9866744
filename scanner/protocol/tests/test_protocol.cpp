// The scanner protocols, their glue to the TWAIN layer and the list type
// inside the test process: the TWAIN protocol against virtual scanners of
// the test's own, the glue's mappings and image checks with a recording
// error sink and image sink.
#include "platform/twain/tests/twfixture.h"
#include "scanner/protocol/doublearray.h"
#include "scanner/protocol/scanerrorsink.h"
#include "scanner/protocol/scantest.h"
#include "scanner/tests/storefixture.h"
#include "scanner/twain/twdsm.h"
#include "scanner/protocol/twainglue.h"
#include "scanner/protocol/twainprotocol.h"
#include <gmock/gmock.h>
#include <functional>
#include <memory>
#include <vector>

using namespace testkit;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

std::vector<double> Values(const CDoubleArray& a) {
    return std::vector<double>(a.GetData(), a.GetData() + a.GetSize());
}

class Errors : public CProtocolErrorObject {
public:
    int ReportError(int code, int) override {
        codes.push_back(code);
        return 1;
    }
    std::vector<int> codes;
};

// Records what an acquisition hands it; rows land in one image buffer.
class Sink : public CScanImageSink {
public:
    void Lock() override { ++locks; }
    void Unlock() override { ++unlocks; }
    int BeginImage(const ScanImageDesc& d, const ScanPalette* p) override {
        desc = d;
        palette.clear();
        if (p) palette.assign(p->entries, p->entries + 4 * p->count);
        rowBytesAtBegin = rowBytes;
        rowBufferAtBegin = rowBuffer != nullptr;
        ++images;
        return 1;
    }
    int WriteRows(const ScanStrip& s) override {
        rows += s.rows;
        invertedSeen = inverted;
        return 1;
    }
    void EndImage() override { ++ends; }
    int GetBuffer(ScanMemDesc& m) override {
        buffer.assign(m.requested, 0);
        m.length = m.requested;
        m.memory = buffer.data();
        return 1;
    }
    int locks = 0, unlocks = 0, images = 0, ends = 0;
    DWORD rows = 0;
    LONG rowBytesAtBegin = 0;
    bool rowBufferAtBegin = false;
    ScanImageDesc desc;
    std::vector<BYTE> palette;  // 4 bytes an entry
    int invertedSeen = -1;
    std::vector<BYTE> buffer;
};

const char kScanner[] =
    "[Identity]\r\nProductName=Proto Flatbed\r\n[Device]\r\nFlatbed=1\r\nFeeder=0\r\n"
    "[Flatbed]\r\nWidth=8.5\r\nHeight=11\r\nXNative=600\r\nYNative=600\r\nPixelTypes=1,2\r\n"
    "Resolutions=enum:100,300,600\r\n";

// The scanner of kScanner with more keys in its [Device] section and a
// [Faults] section.
std::string Faulty(const std::string& device, const std::string& faults) {
    return "[Identity]\r\nProductName=Proto Flatbed\r\n[Device]\r\nFlatbed=1\r\nFeeder=0\r\n" + device +
           strstr(kScanner, "[Flatbed]") + "[Faults]\r\n" + faults;
}

// A window whose WM_APP makes a call of the test's, as a client's window
// would from a message that a wait for a source dispatches.
class CallWindow {
public:
    explicit CallWindow(std::function<void()> call) : call_(std::move(call)) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ProtocolTestCall";
        RegisterClassA(&wc);
        wnd_ =
            CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(wnd_, GWLP_USERDATA, (LONG_PTR)this);
    }
    ~CallWindow() { DestroyWindow(wnd_); }
    bool Post() const { return PostMessageA(wnd_, WM_APP, 0, 0) != 0; }

private:
    static LRESULT CALLBACK Proc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<CallWindow*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
        if (message != WM_APP || !self) return DefWindowProcA(wnd, message, wParam, lParam);
        self->call_();
        return 0;
    }
    std::function<void()> call_;
    HWND wnd_;
};

class Protocols : public storetest::StoreTest {
protected:
    std::unique_ptr<CScanProtocol> Open() {
        std::unique_ptr<CScanProtocol> p(CreateProtocol(1, &errors, parent.hwnd(), nullptr));
        EXPECT_TRUE(p && p->Open());
        return p;
    }
    // Profiles the current source as the program's Test does.
    void Profile(CScanProtocol& p) {
        MsgBoxWatcher boxes(GetCurrentProcessId(), IDYES);
        ScanSettingValues setting;
        setting.Name = "tested";
        std::unique_ptr<CScanTest> test(CreateTest(1));
        ASSERT_TRUE(test);
        ASSERT_NE(test->Start(&p, &setting), 0);
        ASSERT_EQ(setting.EntryValid, 1);
        p.SelectSource(p.GetCurrentSourceName());
    }

    Errors errors;
    twtest::SourceDir sources;
    twtest::ParentWindow parent;
};

}  // namespace

TEST(DoubleArray, GrowsByTheRulesAndNewElementsAreNought) {
    CDoubleArray a;
    ASSERT_TRUE(a.SetSize(3));
    EXPECT_EQ(a.GetCapacity(), 4) << "an automatic grow-by is at least 4";
    EXPECT_THAT(Values(a), ElementsAre(0.0, 0.0, 0.0));
    ASSERT_TRUE(a.SetAtGrow(9, 2.5));
    EXPECT_EQ(a.GetSize(), 10);
    EXPECT_EQ(a[9], 2.5);
    EXPECT_EQ(a[5], 0.0);
    ASSERT_TRUE(a.SetSize(100, 0));
    ASSERT_TRUE(a.SetSize(101));
    EXPECT_EQ(a.GetCapacity(), 112) << "an eighth of the size";
    ASSERT_TRUE(a.SetSize(3, 50));
    ASSERT_TRUE(a.SetSize(200));
    EXPECT_EQ(a.GetCapacity(), 200) << "the larger of the new size and capacity plus grow-by";
    a.RemoveAll();
    EXPECT_EQ(a.GetSize(), 0);
    EXPECT_EQ(a.GetData(), nullptr);
}

TEST(DoubleArray, TheArchiveFormIsTheCountAndLittleEndianDoubles) {
    CDoubleArray a;
    a.Add(1.0);
    a.Add(-2.5);
    std::string bytes;
    a.Store(bytes);
    EXPECT_EQ(bytes, std::string("\x02\x00", 2) + std::string("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8) +
                         std::string("\x00\x00\x00\x00\x00\x00\x04\xc0", 8));
    CDoubleArray b;
    b.Add(7);
    size_t pos = 0;
    ASSERT_TRUE(b.Load(bytes, &pos));
    EXPECT_EQ(pos, bytes.size());
    EXPECT_THAT(Values(b), ElementsAre(1.0, -2.5));

    // 65535 elements and more: 0xFFFF, then a 32-bit count.
    CDoubleArray big;
    ASSERT_TRUE(big.SetSize(0xFFFF));
    std::string large;
    big.Store(large);
    EXPECT_EQ(large.substr(0, 6), std::string("\xff\xff\xff\xff\x00\x00", 6));
    EXPECT_EQ(large.size(), 6u + 8u * 0xFFFF);
    pos = 0;
    ASSERT_TRUE(b.Load(large, &pos));
    EXPECT_EQ(b.GetSize(), 0xFFFF);

    // Short input is refused whole.
    pos = 0;
    CDoubleArray c;
    c.Add(3);
    EXPECT_FALSE(c.Load(bytes.substr(0, bytes.size() - 1), &pos));
    EXPECT_EQ(pos, 0u);
    EXPECT_THAT(Values(c), ElementsAre(3.0));
}

TEST(ProtocolGlue, LayerErrorsMapToTheErrorSinksCodes) {
    const int layer[][2] = {{0, 0}, {1, 1},  {2, -1}, {3, -1}, {4, 4},
                            {5, 4}, {6, -1}, {7, 6},  {8, 0},  {99, 0}};
    for (auto& c : layer) EXPECT_EQ(CTWAINGlueApp::ErrorSinkCode(c[0]), c[1]) << c[0];
    const int image[][2] = {{0, 0},  {1, 7},   {2, 8},   {7, 13},  {8, 0},
                            {11, 0}, {12, 14}, {13, 15}, {14, 16}, {15, 0}};
    for (auto& c : image) EXPECT_EQ(CTWAINGlueImage::ErrorSinkCode(c[0]), c[1]) << c[0];
}

TEST(ProtocolGlue, ImagesAreCheckedBeforeAnyBlockComes) {
    struct Case {
        int bpp, type;
        DWORD freeBytes;  // of the sink's memory query; 0: no check
        int accepted, code;
    } cases[] = {
        {24, TWPT_RGB, 0, 1, -1},
        {4, TWPT_GRAY, 0, 0, 14},  // the layer lets 4 through; the glue does not
        {12, TWPT_GRAY, 0, 0, 14},
        {8, TWPT_CMYK, 0, 0, 16},
        {24, TWPT_RGB, 1000, 0, 7},        // 90 % of 1000 bytes is too little
        {24, TWPT_RGB, 100000000, 1, -1},  // 2 x 300 KB and a row buffer fit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, type " << c.type << ", free " << c.freeBytes);
        Errors e;
        Sink sink;
        static DWORD answer;
        answer = c.freeBytes;
        sink.memoryCheck = c.freeBytes != 0;
        sink.freeMemory = [](CScanImageSink*) { return answer; };
        CTWAINGlueImage image(&e);
        image.AttachSink(&sink);
        TW_IMAGEINFO info = {};
        info.ImageWidth = 320;
        info.ImageLength = 320;
        info.BitsPerPixel = (TW_INT16)c.bpp;
        info.PixelType = (TW_INT16)c.type;
        EXPECT_EQ(image.ValidateImage(info, 32768), c.accepted);
        EXPECT_EQ(image.HasError(), !c.accepted);
        if (c.code < 0) {
            EXPECT_THAT(e.codes, IsEmpty());
        } else {
            EXPECT_THAT(e.codes, ElementsAre(c.code));
        }
    }
}

TEST_F(Protocols, CreateProtocolGivesTwainAnIsisThatNeverOpensAndNothingElse) {
    std::unique_ptr<CScanProtocol> isis(CreateProtocol(2, &errors, nullptr, nullptr));
    ASSERT_TRUE(isis);
    EXPECT_EQ(isis->GetKind(), 2);
    EXPECT_EQ(isis->Open(), 0);
    EXPECT_EQ(isis->Close(), 0);
    EXPECT_EQ(CreateProtocol(0, &errors, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateProtocol(3, &errors, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateTest(3), nullptr);
    std::unique_ptr<CScanTest> isisTest(CreateTest(2));
    ASSERT_TRUE(isisTest);
    EXPECT_EQ(isisTest->Run(isis.get(), nullptr), 0);
}

// The sources in the manager's order, the default one selected; a name
// listed twice keeps its first identity; a selection must match exactly.
TEST_F(Protocols, OpenListsTheSourcesAndSelectsTheDefault) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    ASSERT_TRUE(sources.Add("b", "[Identity]\r\nProductName=Proto Other\r\nManufacturer=Second\r\n"));
    ASSERT_TRUE(sources.Add("c", "[Identity]\r\nProductName=Proto Other\r\nManufacturer=Third\r\n"));
    SetEnvironmentVariableA("HALVO_TWAIN_DEFAULT", "Proto Other");
    std::unique_ptr<CScanProtocol> p = Open();
    SetEnvironmentVariableA("HALVO_TWAIN_DEFAULT", nullptr);
    ASSERT_TRUE(p);
    EXPECT_THAT(storetest::Names(p->GetSourceNameList()), ElementsAre("Proto Flatbed", "Proto Other"));
    EXPECT_EQ(p->GetCurrentSourceName(), "Proto Other");
    CString maker, product;
    EXPECT_EQ(p->GetSourceNames(maker, product), 1);
    EXPECT_EQ(maker, "Second") << "the first of the two keeps the name";
    EXPECT_EQ(p->SelectSource("proto flatbed"), 0);
    EXPECT_EQ(p->GetCurrentSourceName(), "Proto Other");
    EXPECT_EQ(p->SelectSource("Proto Flatbed"), 1);
    EXPECT_EQ(CTwDsm::GetState(), 2) << "the manager is closed again";
    EXPECT_THAT(errors.codes, IsEmpty());
    EXPECT_EQ(p->Close(), 1);
    EXPECT_THAT(storetest::Names(p->GetSourceNameList()), IsEmpty());
    EXPECT_EQ(p->FindIdentity("Proto Flatbed"), nullptr);
}

// Before a profile every query says no; after one the queries answer, all
// of them with 1 on success, and the pixel types are all listed.
TEST_F(Protocols, QueriesAnswerOnlyForAProfiledScanner) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    CDoubleArray kinds, depths, units, x, y;
    double w = 0, h = 0;
    int type = -5;
    EXPECT_EQ(p->GetPhysicalSize(w, h), 0);
    EXPECT_EQ(p->GetPixelTypes(kinds), 0);
    EXPECT_EQ(p->GetBitDepths(3, depths), 0);
    EXPECT_EQ(p->GetScanType(type), 0);
    EXPECT_EQ(type, -5) << "nothing changed";

    Profile(*p);
    EXPECT_EQ(p->GetPhysicalSize(w, h), 1);
    EXPECT_EQ(w, 8.5);
    EXPECT_EQ(h, 11);
    EXPECT_EQ(p->GetPixelTypes(kinds), 1);
    EXPECT_THAT(Values(kinds), ElementsAre(3.0, 4.0)) << "grey and RGB, every type listed";
    EXPECT_EQ(p->GetBitDepths(3, depths), 1);
    EXPECT_THAT(Values(depths), ElementsAre(8.0, 16.0));
    EXPECT_EQ(p->GetScanType(type), 1);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(p->GetUnitsList(units), 1);
    EXPECT_THAT(Values(units), ElementsAre(1.0));
    EXPECT_EQ(p->GetResolutionList(x, y), 1);
    EXPECT_THAT(Values(x), ElementsAre(100.0, 300.0, 600.0));
    EXPECT_THAT(Values(y), ElementsAreArray(Values(x)));
    EXPECT_EQ(p->SetPixelType(4, 48), 0);
    EXPECT_EQ(p->SetPixelType(4, 24), 1);
    int kind = 0, bits = 0;
    EXPECT_EQ(p->GetPixelType(kind, bits), 1);
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(bits, 24);
    EXPECT_EQ(p->SetUnits(2), 0);
    EXPECT_EQ(p->SetUnits(1), 1);
    EXPECT_EQ(CTwDsm::GetState(), 2) << "the queries open the source and the manager only while they read";
}

// An acquisition into a sink: locked for its length, the image described,
// the row bytes and the row buffer as the sink needs them, every row given.
TEST_F(Protocols, AcquireHandsTheImageToTheSink) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    Profile(*p);
    ASSERT_EQ(p->SetPixelType(4, 24), 1);
    ASSERT_EQ(p->SetResolution(300), 1);
    ASSERT_EQ(p->SetFrame(0, 0, 8.5, 0.1), 1);
    Sink sink;
    EXPECT_EQ(p->Acquire(&sink, FALSE), 1);
    EXPECT_EQ(sink.locks, 1);
    EXPECT_EQ(sink.unlocks, 1);
    EXPECT_EQ(sink.images, 1);
    EXPECT_EQ(sink.ends, 1);
    EXPECT_EQ(sink.desc.kind, SCAN_KIND_RGB);
    EXPECT_EQ(sink.desc.width, 2550);
    EXPECT_EQ(sink.desc.xResolution, 300);
    EXPECT_EQ(sink.rowBytesAtBegin, 7652) << "300 dpi RGB, 2550 pixels";
    EXPECT_TRUE(sink.rowBufferAtBegin);
    EXPECT_EQ(sink.rows, (DWORD)sink.desc.length);
    EXPECT_EQ(sink.rowBuffer, nullptr) << "freed at the end of the image";
    EXPECT_LT(CTwDsm::GetState(), 4) << "closed after the transfer";
    EXPECT_THAT(errors.codes, IsEmpty());
}

// An image of undefined size is a failure of the acquisition, told to the
// error sink as an image error, and the sink gets no image.
TEST_F(Protocols, AnImageOfUndefinedSizeFailsTheAcquisition) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    Profile(*p);
    for (const char* size : {"width", "length", "both"}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(sources.Configure("a", Faulty("", std::string("UndefinedSize=") + size + "\r\n")));
        errors.codes.clear();
        Sink sink;
        EXPECT_EQ(p->Acquire(&sink, FALSE), 0);
        EXPECT_THAT(errors.codes, ElementsAre(CTWAINGlueImage::ErrorSinkCode(TWACQ_BAD_SIZE)));
        EXPECT_EQ(sink.images, 0);
        EXPECT_LT(CTwDsm::GetState(), 4) << "closed after the failure";
    }
}

// A source that never becomes ready: WM_QUIT ends the wait, the source is
// closed down, the parent is enabled again and the quit is posted again.
TEST_F(Protocols, QuitEndsTheWaitForASourceThatNeverBecomesReady) {
    ASSERT_TRUE(sources.Add("a", std::string(kScanner) + "[Device]\r\n"));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    Profile(*p);
    ASSERT_TRUE(sources.Configure("a",
                                  "[Identity]\r\nProductName=Proto Flatbed\r\n[Device]\r\nFlatbed=1\r\n"
                                  "Feeder=0\r\nEvent=none\r\nSafetyTimeout=0\r\n" +
                                      std::string(strstr(kScanner, "[Flatbed]"))));
    Sink sink;
    PostQuitMessage(7);
    EXPECT_EQ(p->Acquire(&sink, FALSE), 0);
    EXPECT_LT(CTwDsm::GetState(), 4);
    EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
    EXPECT_EQ(sink.unlocks, 1);
    MSG quit;
    ASSERT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "posted again";
    EXPECT_EQ(quit.wParam, 7u);
}

// A source that is not enabled (it refuses, or a setting before it fails)
// leaves neither itself nor the manager open.
TEST_F(Protocols, AFailedEnableClosesTheSourceAndTheManager) {
    struct Case {
        const char* device;
        const char* faults;
    } cases[] = {
        {"EnableAnswer=failure\r\n", ""},
        {"", "Fail=CONTROL/CAPABILITY/SET/ICAP_XRESOLUTION\r\n"},
    };
    ASSERT_TRUE(sources.Add("a", kScanner));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    Profile(*p);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + c.faults);
        ASSERT_TRUE(sources.Configure("a", Faulty(c.device, c.faults)));
        Sink sink;
        EXPECT_EQ(p->Acquire(&sink, FALSE), 0);
        EXPECT_EQ(CTwDsm::GetState(), 2);
        EXPECT_EQ(sink.images, 0);
        EXPECT_EQ(sink.unlocks, 1);
        EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
    }
}

// A source that refuses to be disabled when the wait for it ends (here by
// WM_QUIT) stays enabled, but the parent and the second window are enabled
// again.
TEST_F(Protocols, TheParentIsEnabledAgainWhenTheSourceRefusesToBeDisabled) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    twtest::ParentWindow second;
    std::unique_ptr<CScanProtocol> p(CreateProtocol(1, &errors, parent.hwnd(), second.hwnd()));
    ASSERT_TRUE(p && p->Open());
    ASSERT_TRUE(p->SelectSource("Proto Flatbed"));
    Profile(*p);
    ASSERT_TRUE(sources.Configure(
        "a", Faulty("Event=none\r\nSafetyTimeout=0\r\n", "Fail=CONTROL/USERINTERFACE/DISABLEDS\r\n")));
    Sink sink;
    PostQuitMessage(3);
    EXPECT_EQ(p->Acquire(&sink, FALSE), 0);
    EXPECT_EQ(CTwDsm::GetState(), 5) << "the source would not let go";
    EXPECT_TRUE(IsWindowEnabled(parent.hwnd()));
    EXPECT_TRUE(IsWindowEnabled(second.hwnd()));
    MSG quit;
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// A test or an acquisition that a message starts while another one is
// under way is refused, and the one under way ends as it would alone.
TEST_F(Protocols, ATestOrAnAcquisitionDuringAnotherIsRefused) {
    ASSERT_TRUE(sources.Add("a", kScanner));
    std::unique_ptr<CScanProtocol> p = Open();
    ASSERT_TRUE(p && p->SelectSource("Proto Flatbed"));
    {
        // Dispatched by the start question's box.
        ScanSettingValues inner;
        inner.Name = "inner";
        std::unique_ptr<CScanTest> innerTest(CreateTest(1));
        int innerResult = -1;
        CallWindow call([&] { innerResult = innerTest->Start(p.get(), &inner); });
        ASSERT_TRUE(call.Post());
        Profile(*p);
        EXPECT_EQ(innerResult, 0);
        EXPECT_TRUE(innerTest->GetCreatedSettings().empty());
    }
    ASSERT_EQ(p->SetFrame(0, 0, 1, 0.5), 1);
    Sink inner, outer;
    int innerResult = -1;
    // Behind the call: should it have taken the transfer away, the outer
    // wait is ended.
    CallWindow watchdog([] {
        if (CTwDsm::GetState() >= 5 && !CTwDsm::Shared().acquisition) PostQuitMessage(0);
    });
    CallWindow call([&] {
        innerResult = p->Acquire(&inner, FALSE);
        watchdog.Post();
    });
    ASSERT_TRUE(call.Post());
    EXPECT_EQ(p->Acquire(&outer, FALSE), 1);
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(outer.images, 1);
    EXPECT_EQ(inner.images, 0);
    EXPECT_EQ(inner.locks, inner.unlocks);
    EXPECT_LT(CTwDsm::GetState(), 4);
    EXPECT_THAT(errors.codes, IsEmpty());
}

// Each pixel type reaches the sink as its kind, palette images with the
// source's palette as blue, green, red, 0, black-and-white images whose 0 is
// white marked inverted.
TEST_F(Protocols, EachPixelTypeReachesTheSinkAsItsKind) {
    struct Case {
        int kind, bits;
        int flavor;
        size_t paletteEntries;
        int inverted;
    } cases[] = {
        {SCAN_KIND_RGB, 24, 0, 0, 0},
        {SCAN_KIND_PALETTE, 8, 0, 256, 0},
        {SCAN_KIND_BW, 1, 0, 0, 0},
        {SCAN_KIND_BW, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", flavour " << c.flavor);
        std::string ini = "[Identity]\r\nProductName=Proto Kinds\r\n[Device]\r\nFlatbed=1\r\nPixelFlavor=" +
                          std::to_string(c.flavor) +
                          "\r\n[Flatbed]\r\nWidth=2\r\nHeight=2\r\nPixelTypes=0,1,2,3\r\n"
                          "Resolutions=enum:100\r\n";
        ASSERT_TRUE(&c == cases ? sources.Add("k", ini) : sources.Configure("k", ini));
        DeleteFileA(cfg_.path("twntest.cfg").c_str());
        std::unique_ptr<CScanProtocol> p = Open();
        ASSERT_TRUE(p && p->SelectSource("Proto Kinds"));
        Profile(*p);
        ASSERT_EQ(p->SetPixelType(c.kind, c.bits), 1);
        ASSERT_EQ(p->SetFrame(0, 0, 1, 0.5), 1);
        Sink sink;
        ASSERT_EQ(p->Acquire(&sink, FALSE), 1);
        EXPECT_EQ(sink.desc.kind, c.kind);
        EXPECT_EQ(sink.desc.bitsPerPixel, c.bits);
        EXPECT_EQ(sink.desc.width, 100);
        EXPECT_EQ(sink.desc.length, 50);
        EXPECT_EQ(sink.rgb, c.kind == SCAN_KIND_RGB);
        ASSERT_EQ(sink.palette.size(), 4 * c.paletteEntries);
        if (c.paletteEntries) {
            // Entry 10 of the virtual scanner's palette: red 10, green 245, blue 70.
            EXPECT_THAT(std::vector<BYTE>(sink.palette.begin() + 40, sink.palette.begin() + 44),
                        ElementsAre(70, 245, 10, 0));
        }
        EXPECT_EQ(sink.invertedSeen, c.inverted);
        EXPECT_THAT(errors.codes, IsEmpty());
    }
}
