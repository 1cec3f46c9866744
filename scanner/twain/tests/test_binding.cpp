// The binding to the source manager and the shared TWAIN state: loading by
// reference count, the state rules of every operation, the condition codes,
// and the source manager's operations.
#include "scanner/twain/tests/layerkit.h"
#include "tools/testkit/testkit.h"
#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>

using namespace twtest;

// Allocations of one TW_IDENTITY that are made to fail, for the road where
// the copy of an opened identity cannot be had.
static std::atomic<int> g_failIdentityCopies{0};

// This replaces the nothrow operator new for the whole program, so it picks what to fail by size
// alone: a request of exactly sizeof(TW_IDENTITY) bytes while the counter is above zero. Each
// failure uses up one count, so with the counter at 1 the next such request gets a null and the
// one after it succeeds. Throwing allocations do not come through here.
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    if (n == sizeof(TW_IDENTITY) && g_failIdentityCopies > 0) {
        --g_failIdentityCopies;
        return nullptr;
    }
    // malloc may answer a request for 0 bytes with null, which the caller would take for a
    // failure, so 1 byte is asked for instead.
    return malloc(n ? n : 1);
}

namespace {

// The triplet of a log line, without its destination: "CONTROL PARENT OPENDSM".
std::string Triplet(const std::string& line) {
    // a ends on the first space and b on the fourth. In "DSM CONTROL PARENT OPENDSM - - ..." these
    // are at 3 and 26, so 22 characters are taken from position 4. A line without a space comes
    // back whole.
    size_t a = line.find(' ');
    size_t b = line.find(' ', a + 1);
    b = line.find(' ', b + 1);
    b = line.find(' ', b + 1);
    return a == std::string::npos ? line : line.substr(a + 1, b - a - 1);
}

}  // namespace

TEST(Binding, TheFirstHolderLoadsTheManagerAndTheLastUnloadsIt) {
    SourceDir dir;
    ASSERT_FALSE(GetModuleHandleA("twain_32.dll"));
    CTwDsm* first = new CTwDsm;
    const TwSharedState& tw = CTwDsm::Shared();
    EXPECT_EQ(CTwDsm::GetState(), 2) << "a bound manager is state 2";
    EXPECT_EQ(tw.refCount, 1);
    ASSERT_TRUE(tw.module);
    ASSERT_TRUE(tw.entry);
    ASSERT_TRUE(tw.appIdentity);
    const TW_IDENTITY& id = *tw.appIdentity;
    EXPECT_EQ(id.Id, 0u);
    EXPECT_EQ(id.Version.MajorNum, 1);
    EXPECT_EQ(id.Version.MinorNum, 0);
    EXPECT_EQ(id.Version.Language, TWLG_USA);
    EXPECT_EQ(id.Version.Country, TWCY_USA);
    EXPECT_STREQ(id.Version.Info, "");
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 6);
    EXPECT_EQ(id.SupportedGroups, DG_CONTROL | DG_IMAGE);
    EXPECT_STREQ(id.Manufacturer, "Halvo Corporation");
    EXPECT_STREQ(id.ProductFamily, "Lorantix");
    EXPECT_STREQ(id.ProductName, "Pravix");

    CTwDsm* second = new CTwDsm;
    EXPECT_EQ(tw.refCount, 2) << "a second holder only counts";
    EXPECT_EQ(tw.appIdentity.get(), &id) << "and shares the one identity";
    // Release and the delete after it together give back one count, not two: the count goes from 2
    // to 1, and the second holder keeps its manager.
    first->Release();
    delete first;
    EXPECT_EQ(tw.refCount, 1);
    EXPECT_TRUE(GetModuleHandleA("twain_32.dll")) << "the manager stays while a holder lives";
    second->Release();
    delete second;
    EXPECT_EQ(CTwDsm::GetState(), 1);
    EXPECT_EQ(tw.refCount, 0);
    EXPECT_FALSE(tw.module);
    EXPECT_FALSE(tw.entry);
    EXPECT_FALSE(tw.appIdentity);
    EXPECT_FALSE(GetModuleHandleA("twain_32.dll")) << "the last release unloads the manager";
}

TEST(Binding, EveryHolderReleasesItsBindingWhenItEnds) {
    // The holders end without a word of release: ending is releasing, and a
    // holder that kept its binding would keep the manager loaded.
    SourceDir dir;
    ParentWindow parent;
    const TwSharedState& tw = CTwDsm::Shared();
    {
        // These two bring the count to 2. The rig's own manager and source make it 4, and the rig
        // ends first, so the count must fall back to 2 with the outer pair still bound.
        auto manager = std::make_unique<CTwSourceManager>();
        auto source = std::make_unique<CTwDataSource>();
        {
            Rig rig;
            ASSERT_TRUE(rig.Reach(4));
            EXPECT_EQ(tw.refCount, 4);
            ASSERT_TRUE(tw.sourceIdentity);
        }
        EXPECT_EQ(tw.refCount, 2) << "the rig's manager and data source let go of theirs";
        EXPECT_TRUE(tw.module) << "the manager stays while a holder lives";
        source.reset();
        EXPECT_EQ(tw.refCount, 1);
    }
    EXPECT_EQ(tw.refCount, 0);
    EXPECT_EQ(CTwDsm::GetState(), 1);
    EXPECT_FALSE(tw.module);
    EXPECT_FALSE(tw.appIdentity);
    EXPECT_FALSE(tw.sourceIdentity);
    EXPECT_FALSE(GetModuleHandleA("twain_32.dll"));
}

TEST(Binding, IdentitySettersKeepTheDefaultsForEmptyValuesAndCutLongTexts) {
    SourceDir dir;
    CTwDsm dsm;
    const TW_IDENTITY& id = *CTwDsm::Shared().appIdentity;
    // The returned 1 says that there was an identity to write to, not that the value changed;
    // without a manager the same setters return 0.
    EXPECT_EQ(dsm.SetVersionMajor(0), 1);
    EXPECT_EQ(id.Version.MajorNum, 1) << "a zero major leaves the default";
    EXPECT_EQ(dsm.SetVersionMinor(0), 1);
    EXPECT_EQ(id.Version.MinorNum, 0);
    dsm.SetVersionMajor(8);
    dsm.SetVersionMinor(3);
    EXPECT_EQ(id.Version.MajorNum, 8);
    EXPECT_EQ(id.Version.MinorNum, 3);
    // The two protocol numbers differ in how they treat 0: the major keeps its 1, while the minor
    // takes the 0, so the default 1.6 becomes 1.0.
    dsm.SetProtocolMajor(0);
    dsm.SetProtocolMinor(0);
    EXPECT_EQ(id.ProtocolMajor, 1);
    EXPECT_EQ(id.ProtocolMinor, 0) << "the minor is set always";
    EXPECT_EQ(dsm.SetManufacturer(""), 1);
    EXPECT_STREQ(id.Manufacturer, "Halvo Corporation") << "an empty text leaves the default";
    const char* longText = "An Uncommonly Long Company Name Incorporated";
    dsm.SetManufacturer(longText);
    // The field is compared over all of its 34 bytes, so the terminator must stand in the last
    // one. The text has 44 characters, of which the first 33 are kept.
    EXPECT_EQ(std::string(id.Manufacturer, sizeof id.Manufacturer), std::string(longText, 33) + '\0')
        << "33 characters and the terminator";
    dsm.SetProductFamily("Family");
    dsm.SetProductName("Product");
    EXPECT_STREQ(id.ProductFamily, "Family");
    EXPECT_STREQ(id.ProductName, "Product");
}

// In the parent this test only starts itself again as a child process and looks at the exit code;
// everything after the branch runs in the child, where no manager is found.
TEST(Binding, WithoutTheManagerNothingIsSent) {
    if (!IsChild()) {
        // Run where no manager can be found. The same checks also run with
        // the manager switched off (twain_32=d), as a test of its own.
        DWORD code = 1;
        ASSERT_TRUE(RunChild(CurrentTestName(), {}, 30000, &code, true));
        EXPECT_EQ(code, 42u) << "the child ran the checks and they held";
        return;
    }
    CTwSourceManager manager;
    EXPECT_EQ(CTwDsm::GetState(), 1) << "no manager: state 1";
    EXPECT_FALSE(CTwDsm::Shared().appIdentity);
    CTwDsm dsm;
    EXPECT_EQ(CTwDsm::Shared().refCount, 2) << "holders count also without a manager";
    EXPECT_EQ(dsm.SetManufacturer("X"), 0) << "no identity to set";
    EXPECT_EQ(dsm.SetVersionMajor(2), 0);
    ParentWindow parent;
    TW_IDENTITY id = {};
    struct Op {
        const char* name;
        std::function<int()> run;
    } ops[] = {
        {"OpenManager", [&] { return manager.OpenManager(parent.hwnd()); }},
        {"CloseManager", [&] { return manager.CloseManager(); }},
        {"GetFirstSource", [&] { return manager.GetFirstSource(&id); }},
        {"GetNextSource", [&] { return manager.GetNextSource(&id); }},
        {"GetDefaultSource", [&] { return manager.GetDefaultSource(&id); }},
        {"OpenSource", [&] { return manager.OpenSource(&id); }},
        {"CloseSource", [&] { return manager.CloseSource(); }},
    };
    for (const Op& op : ops) {
        // The code is cleared before each operation, so TWCC_SEQERROR must come from this one and
        // cannot be left over from the one before.
        CTwDsm::SetConditionCode(0);
        EXPECT_EQ(op.run(), 0) << op.name;
        EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_SEQERROR) << op.name << " is refused for the state";
    }
    // Call does not refuse for the state: it gets as far as the missing entry point and reports
    // TWCC_BUMMER, where the operations above stop earlier with TWCC_SEQERROR.
    EXPECT_EQ(dsm.Call(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_BUMMER) << "a call without an entry point fails with code 1";
    CTwDataSource source;
    CTwainOneValue value(TWTY_BOOL);
    EXPECT_EQ(source.SetCapability(CAP_INDICATORS, value), 0);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_SEQERROR) << "no source is open to set";
    EXPECT_EQ(CTwDsm::GetState(), 1);
    dsm.Release();
    FinishChild();
}

// Each operation is tried in each state from 2 to 7. In an allowed state only the first triplet
// sent is checked, not the result, so the operation may still fail there; in another state it must
// return 0, set TWCC_SEQERROR, send nothing and leave the state. A new operation belongs in this
// table together with the states that allow it.
TEST(Binding, EveryOperationIsSentOnlyInTheStatesThatAllowIt) {
    struct Op {
        const char* name;
        const char* triplet;
        std::vector<int> allowed;
        std::function<int(Rig&)> run;
    };
    // Static, so that the lambdas can use it without a capture. The rows share it, and its content
    // carries over from one run to the next.
    static TW_IDENTITY scratch;
    std::vector<Op> ops = {
        {"OpenManager",
         "CONTROL PARENT OPENDSM",
         {2},
         [](Rig& r) { return r.manager->OpenManager(r.parent.hwnd()); }},
        {"CloseManager", "CONTROL PARENT CLOSEDSM", {3}, [](Rig& r) { return r.manager->CloseManager(); }},
        {"GetDefaultSource",
         "CONTROL IDENTITY GETDEFAULT",
         {3, 4, 5, 6, 7},
         [](Rig& r) { return r.manager->GetDefaultSource(&scratch); }},
        {"GetFirstSource",
         "CONTROL IDENTITY GETFIRST",
         {3, 4, 5, 6, 7},
         [](Rig& r) { return r.manager->GetFirstSource(&scratch); }},
        {"GetNextSource",
         "CONTROL IDENTITY GETNEXT",
         {3, 4, 5, 6, 7},
         [](Rig& r) { return r.manager->GetNextSource(&scratch); }},
        {"OpenSource",
         "CONTROL IDENTITY OPENDS",
         {3},
         [](Rig& r) {
             TwSetText(scratch.ProductName, "Small");
             return r.manager->OpenSource(&scratch);
         }},
        {"CloseSource", "CONTROL IDENTITY CLOSEDS", {4}, [](Rig& r) { return r.manager->CloseSource(); }},
        {"ProcessEvent",
         "CONTROL EVENT PROCESSEVENT",
         {5, 6, 7},
         [](Rig& r) { return r.source->ProcessEvent(r.parent.hwnd(), WM_NULL, 0, 0); }},
        {"Enable", "CONTROL USERINTERFACE ENABLEDS", {4}, [](Rig& r) { return r.source->Enable(0); }},
        {"Disable", "CONTROL USERINTERFACE DISABLEDS", {5, 6}, [](Rig& r) { return r.source->Disable(); }},
        {"EndXfer", "CONTROL PENDINGXFERS ENDXFER", {6, 7}, [](Rig& r) { return (int)r.source->EndXfer(); }},
        {"ResetXfers", "CONTROL PENDINGXFERS RESET", {6}, [](Rig& r) { return r.source->ResetXfers(); }},
        {"SetupFileXfer",
         "CONTROL SETUPFILEXFER SET",
         {4, 5, 6},
         [](Rig& r) {
             TW_SETUPFILEXFER f = {};
             strcpy(f.FileName, (r.dir.dir() + "x.bmp").c_str());
             f.Format = TWFF_BMP;
             return r.source->SetupFileXfer(&f);
         }},
        {"GetSetupMemXfer",
         "CONTROL SETUPMEMXFER GET",
         {4, 5, 6},
         [](Rig& r) {
             TW_SETUPMEMXFER s = {};
             return r.source->GetSetupMemXfer(&s);
         }},
        {"GetImageInfo",
         "IMAGE IMAGEINFO GET",
         {6},
         [](Rig& r) {
             TW_IMAGEINFO i = {};
             return r.source->GetImageInfo(&i);
         }},
        {"GetImageLayout",
         "IMAGE IMAGELAYOUT GET",
         {4, 5, 6},
         [](Rig& r) {
             TW_IMAGELAYOUT l = {};
             return r.source->GetImageLayout(&l);
         }},
        {"SetImageLayout",
         "IMAGE IMAGELAYOUT SET",
         {4},
         [](Rig& r) {
             TW_IMAGELAYOUT l = {};
             l.Frame.Right.Whole = 1;
             l.Frame.Bottom.Frac = 0x8000;
             return r.source->SetImageLayout(&l);
         }},
        {"GetPalette8",
         "IMAGE PALETTE8 GET",
         {4, 5, 6},
         [](Rig& r) {
             TW_PALETTE8 p = {};
             return r.source->GetPalette8(&p);
         }},
        {"MemXfer",
         "IMAGE IMAGEMEMXFER GET",
         {6, 7},
         [](Rig& r) {
             PrepareStrip(r.xfer, r.strip, 1000);
             return r.source->MemXfer(&r.xfer);
         }},
        {"NativeXfer",
         "IMAGE IMAGENATIVEXFER GET",
         {6},
         [](Rig& r) {
             // NativeXfer hands the memory of the image to its caller, who must free it. A null
             // handle is the failure, turned into the 0 of the other operations.
             HGLOBAL dib = r.source->NativeXfer();
             if (dib) GlobalFree(dib);
             return dib ? 1 : 0;
         }},
        {"FileXfer", "IMAGE IMAGEFILEXFER GET", {6}, [](Rig& r) { return r.source->FileXfer(); }},
        // Only to an open source: below state 4 the triplet would go to the
        // manager (or, after a close under the caller, to a closed one).
        {"SetCapability",
         "CONTROL CAPABILITY SET",
         {4, 5, 6, 7},
         [](Rig& r) {
             CTwainOneValue v(TWTY_BOOL);
             v.Set(TRUE);
             return r.source->SetCapability(CAP_INDICATORS, v);
         }},
    };
    // The queries and their triplets go together by position. MSG_SET is in the list to show that
    // GetCapability refuses it in every state; its triplet is empty because it has no allowed
    // state in which it would be compared.
    const TW_UINT16 queries[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET, MSG_SET};
    static const char* const queryTriplets[] = {"CONTROL CAPABILITY GET", "CONTROL CAPABILITY GETCURRENT",
                                                "CONTROL CAPABILITY GETDEFAULT", "CONTROL CAPABILITY RESET",
                                                ""};
    for (int q = 0; q < 5; ++q) {
        TW_UINT16 msg = queries[q];
        std::vector<int> allowed = msg == MSG_SET     ? std::vector<int>{}
                                   : msg == MSG_RESET ? std::vector<int>{4}
                                                      : std::vector<int>{4, 5, 6, 7};
        // msg is captured by value, because the lambda runs after this loop has ended.
        ops.push_back({"GetCapability", queryTriplets[q], allowed, [msg](Rig& r) {
                           CTwCapability cap;
                           return r.source->GetCapability(cap, ICAP_UNITS, msg);
                       }});
    }

    for (int state = 2; state <= 7; ++state) {
        for (const Op& op : ops) {
            SCOPED_TRACE(std::string(op.name) + " " + op.triplet + " in state " + std::to_string(state));
            // A fresh rig for each pair: an operation that succeeds can change the state, as
            // OpenManager takes 2 to 3, and would spoil the start of the next one.
            Rig rig;
            ASSERT_TRUE(rig.Reach(state));
            size_t mark = rig.LogSize();
            // 0xBEEF is not a condition code, so a refusal has to be seen writing TWCC_SEQERROR
            // over it.
            CTwDsm::SetConditionCode(0xBEEF);
            bool allowed = std::find(op.allowed.begin(), op.allowed.end(), state) != op.allowed.end();
            int result = op.run(rig);
            std::vector<std::string> sent = rig.LogFrom(mark);
            if (allowed) {
                ASSERT_FALSE(sent.empty()) << "an allowed operation sends its triplet";
                // Only the first line is compared, because a call that fails is followed by a
                // status query in the log.
                EXPECT_EQ(Triplet(sent[0]), op.triplet);
            } else {
                EXPECT_EQ(result, 0) << "a refused operation fails";
                EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_SEQERROR) << "with condition code 11";
                EXPECT_TRUE(sent.empty()) << "and sends nothing, not even a status query";
                EXPECT_EQ(CTwDsm::GetState(), state) << "and leaves the state";
            }
        }
    }
}

// The status query must go where the failed triplet went. The first half fails a triplet of the
// source and expects the query at DS1; the second fails one of the manager while that source is
// still open and expects it at DSM.
TEST(Binding, AFailureBringsTheConditionCodeOfItsDestination) {
    Rig rig(
        "[Identity]\r\nProductName=Small\r\n[Faults]\r\nFail=IMAGE/IMAGELAYOUT/GET\r\n"
        "FailCondition=BADVALUE\r\n");
    ASSERT_TRUE(rig.Reach(4));
    size_t mark = rig.LogSize();
    TW_IMAGELAYOUT l = {};
    EXPECT_EQ(rig.source->GetImageLayout(&l), 0);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_BADVALUE) << "the source's own condition code";
    EXPECT_EQ(rig.LogFrom(mark), (std::vector<std::string>{
                                     "DS1 IMAGE IMAGELAYOUT GET - - FAILURE BADVALUE 4>4",
                                     "DS1 CONTROL STATUS GET - - SUCCESS SUCCESS 4>4",
                                 }));
    EXPECT_EQ(rig.source->GetImageLayout(&l), 0);
    TW_SETUPMEMXFER setup = {};
    EXPECT_TRUE(rig.source->GetSetupMemXfer(&setup));
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_SUCCESS) << "a call that reaches the manager starts at 0";

    // A manager triplet that fails while a source is open: the manager's
    // code, not the source's.
    TW_IDENTITY unknown = {};
    TwSetText(unknown.ProductName, "Nobody");
    mark = rig.LogSize();
    // OpenSource would refuse in state 4 with TWCC_SEQERROR and send nothing. Call does not apply
    // that rule, so the triplet reaches the manager and fails there.
    EXPECT_EQ(rig.source->GetDsm()->Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &unknown), TWRC_FAILURE);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_NODS);
    EXPECT_EQ(rig.LogFrom(mark), (std::vector<std::string>{
                                     "DSM CONTROL IDENTITY OPENDS - - FAILURE NODS 3>3",
                                     "DSM CONTROL STATUS GET - - SUCCESS SUCCESS 3>3",
                                 }));
}

// Both the operation and the query for its reason fail, so there is no code to be had from the
// source. The layer then reports TWCC_BADDEST of its own.
TEST(Binding, ConditionCode12WhenTheStatusQueryFails) {
    Rig rig(
        "[Identity]\r\nProductName=Small\r\n[Faults]\r\nFail=IMAGE/IMAGELAYOUT/GET, CONTROL/STATUS/GET\r\n");
    ASSERT_TRUE(rig.Reach(4));
    TW_IMAGELAYOUT l = {};
    EXPECT_EQ(rig.source->GetImageLayout(&l), 0);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_BADDEST);
    // The failed query is the last line of the log: it is not followed by a query about itself,
    // which would fail in the same way.
    EXPECT_EQ(rig.dir.Log().back(), "DS1 CONTROL STATUS GET - - FAILURE - 4>4");
}

TEST(Binding, AReturnCodeBeyondTheStandardsCountsAsFailure) {
    Rig rig(
        "[Identity]\r\nProductName=Small\r\n[Faults]\r\nBadReturn=IMAGE/IMAGELAYOUT/"
        "GET\r\nBadReturnCode=12\r\n");
    ASSERT_TRUE(rig.Reach(4));
    size_t mark = rig.LogSize();
    TW_IMAGELAYOUT l = {};
    // Call is used instead of GetImageLayout, whose plain 0 would hide the return code: the
    // source's 12 must arrive as TWRC_FAILURE.
    EXPECT_EQ(rig.source->GetDsm()->Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &l), TWRC_FAILURE);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_BUMMER) << "and brings the source's condition code";
    EXPECT_EQ(rig.LogFrom(mark).size(), 2u) << "the triplet and the status query";
}

TEST(Binding, AFailedManagerOpeningStaysInState2WithTheManagersCode) {
    Rig rig;
    ASSERT_TRUE(rig.Reach(2));
    HWND gone = (HWND)(UINT_PTR)0x7FFF0;
    EXPECT_EQ(rig.manager->OpenManager(gone), 0);
    EXPECT_EQ(CTwDsm::GetState(), 2);
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_BADVALUE);
    // The whole log is compared, not the part from a mark, so this also shows that reaching state
    // 2 sends nothing.
    EXPECT_EQ(rig.dir.Log(), (std::vector<std::string>{
                                 "DSM CONTROL PARENT OPENDSM - - FAILURE BADVALUE 2>2",
                                 "DSM CONTROL STATUS GET - - SUCCESS SUCCESS 2>2",
                             }));
}

TEST(Binding, TheListOfSourcesEndsWithoutAFailure) {
    Rig rig;
    ASSERT_TRUE(rig.dir.Add("zeta", "[Identity]\r\nProductName=Zeta\r\n"));
    ASSERT_TRUE(rig.Reach(3));
    TW_IDENTITY id = {};
    ASSERT_TRUE(rig.manager->GetFirstSource(&id));
    EXPECT_STREQ(id.ProductName, "Small");
    ASSERT_TRUE(rig.manager->GetNextSource(&id));
    EXPECT_STREQ(id.ProductName, "Zeta");
    size_t mark = rig.LogSize();
    CTwDsm::SetConditionCode(0xBEEF);
    // The end of the list and a failure both return 0. The condition code tells them apart:
    // TWCC_SUCCESS at the end, another code after a failure, so a caller that needs the difference
    // has to look at it.
    EXPECT_EQ(rig.manager->GetNextSource(&id), 0) << "the end of the list ends the walk";
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_SUCCESS);
    EXPECT_EQ(CTwDsm::GetState(), 3);
    EXPECT_EQ(rig.LogFrom(mark),
              (std::vector<std::string>{"DSM CONTROL IDENTITY GETNEXT - - ENDOFLIST SUCCESS 3>3"}))
        << "no status query after TWRC_ENDOFLIST";
}

TEST(Binding, OpeningAndClosingASourceKeepsItsIdentity) {
    Rig rig("[Identity]\r\nProductName=Small\r\nManufacturer=Acme\r\n");
    ASSERT_TRUE(rig.Reach(3));
    TW_IDENTITY id = {};
    id.Id = 77;
    TwSetText(id.ProductName, "Small");
    ASSERT_TRUE(rig.manager->OpenSource(&id));
    EXPECT_EQ(CTwDsm::GetState(), 4);
    EXPECT_EQ(id.Id, 1u) << "the caller's record gets what the manager filled in";
    EXPECT_STREQ(id.Manufacturer, "Acme");
    const TW_IDENTITY* current = CTwDsm::Shared().sourceIdentity.get();
    ASSERT_TRUE(current);
    EXPECT_EQ(memcmp(current, &id, sizeof id), 0) << "the current source identity is a copy of it";
    ASSERT_TRUE(rig.manager->CloseSource());
    EXPECT_EQ(CTwDsm::GetState(), 3);
    EXPECT_FALSE(CTwDsm::Shared().sourceIdentity);
}

// The refused name is matched exactly, by case and whole length, up to its terminator. The second
// row has other bytes after the terminator, which must not matter; the last three differ by case,
// by an addition and by a missing letter, and they open.
TEST(Binding, EpsonScannersAreNotOpened) {
    struct Case {
        // As wide as the ProductName field, so the copy of the whole field below stays inside the
        // array and takes the bytes after the terminator along.
        const char name[34];
        bool opens;
    } cases[] = {
        {"EPSON Scanners", false},
        {{'E', 'P', 'S', 'O', 'N', ' ', 'S', 'c', 'a', 'n', 'n', 'e', 'r', 's', 0, 'x', 'y'}, false},
        {"epson scanners", true},
        {"EPSON Scanners 2", true},
        {"EPSON Scanner", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A source of that name is really installed, so a refusal comes from the layer and not
        // from a manager that finds nothing.
        Rig rig(std::string("[Identity]\r\nProductName=") + k.name + "\r\n");
        ASSERT_TRUE(rig.Reach(3));
        TW_IDENTITY id = {};
        memcpy(id.ProductName, k.name, sizeof id.ProductName);
        // This refusal differs from one for the state, which writes TWCC_SEQERROR: here 0xBEEF
        // must survive.
        CTwDsm::SetConditionCode(0xBEEF);
        size_t mark = rig.LogSize();
        EXPECT_EQ(rig.manager->OpenSource(&id), k.opens ? 1 : 0);
        if (!k.opens) {
            EXPECT_EQ(CTwDsm::GetConditionCode(), 0xBEEF) << "the refusal leaves the condition code";
            EXPECT_TRUE(rig.LogFrom(mark).empty()) << "and sends nothing";
        }
    }
}

TEST(Binding, ASourceIsNotOpenedWhenItsIdentityCannotBeKept) {
    Rig rig;
    ASSERT_TRUE(rig.Reach(3));
    TW_IDENTITY id = {};
    TwSetText(id.ProductName, "Small");
    size_t mark = rig.LogSize();
    // Set only after the rig stands, so that the one failure falls on the copy made in OpenSource.
    // The empty log then shows that the copy is made before MSG_OPENDS is sent.
    g_failIdentityCopies = 1;
    EXPECT_EQ(rig.manager->OpenSource(&id), 0);
    g_failIdentityCopies = 0;
    EXPECT_EQ(CTwDsm::GetConditionCode(), TWCC_LOWMEMORY);
    EXPECT_EQ(CTwDsm::GetState(), 3);
    EXPECT_TRUE(rig.LogFrom(mark).empty()) << "no source is opened that the layer could not address";
    EXPECT_EQ(rig.manager->OpenSource(&id), 1) << "with memory it opens";
}

namespace {

// An acquisition that notes how long the log was when negotiation ended and keeps no images. It
// holds a reference to the rig, which must therefore outlive it.
class RecordingAcquire : public CSimpleImageAcquire {
public:
    explicit RecordingAcquire(Rig& rig) : rig_(rig) {}
    void OnFileImage(const char*) override {}
    void OnNativeImage(HGLOBAL dib) override { GlobalFree(dib); }
    void OnNegotiated() override { logAtNegotiation = rig_.LogSize(); }
    size_t logAtNegotiation = 0;

private:
    Rig& rig_;
};

}  // namespace

TEST(Binding, TheRegisteredAcquisitionNegotiatesJustBeforeEnabling) {
    Rig rig;
    ASSERT_TRUE(rig.Reach(4));
    RecordingAcquire acquire(rig);
    acquire.SetDataSource(rig.source.get());
    // The shared state now points at a local object. It is made after the rig and so ends before
    // it; the holders are therefore released by hand below, while acquire is still alive.
    CTwDsm::SetCurrentAcquisition(&acquire);
    size_t mark = rig.LogSize();
    ASSERT_TRUE(rig.source->Enable(0));
    std::vector<std::string> lines = rig.LogFrom(mark);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines.back().find(" USERINTERFACE ENABLEDS "), std::string::npos) << lines.back();
    // OnNegotiated noted the length of the log, which is also the position of the next line. With
    // a mark of 10 and 4 new lines the last one is at 13, so a noted 13 means that only
    // MSG_ENABLEDS followed.
    EXPECT_EQ(acquire.logAtNegotiation, mark + lines.size() - 1)
        << "negotiation ends just before MSG_ENABLEDS";
    ASSERT_TRUE(rig.source->Disable());
    ASSERT_TRUE(rig.manager->CloseSource());
    rig.source.reset();
    rig.manager.reset();
    EXPECT_FALSE(CTwDsm::Shared().acquisition) << "the last release forgets the acquisition";
}

TEST(Binding, IdentitiesFromTheManagerKeepTheirTextsBounded) {
    // Sources whose texts fill all 34 bytes of their fields.
    SourceDir dir;
    ASSERT_TRUE(dir.Add("alpha", "[Identity]\r\nProductName=Alpha\r\n[Faults]\r\nUnterminatedTexts=1\r\n"));
    ASSERT_TRUE(dir.Add("beta", "[Identity]\r\nProductName=Beta\r\n[Faults]\r\nUnterminatedTexts=1\r\n"));
    ParentWindow parent;
    CTwSourceManager manager;
    ASSERT_TRUE(manager.OpenManager(parent.hwnd()));
    auto bounded = [](const TW_IDENTITY& id, const std::string& product) {
        // A text is filled up with '#' and cut at 33: "Alpha" becomes itself and 28 '#', which
        // leaves the last byte of the field for the terminator.
        auto field = [](const std::string& text) { return (text + std::string(34, '#')).substr(0, 33); };
        EXPECT_EQ(std::string(id.ProductName), field(product));
        EXPECT_EQ(std::string(id.Manufacturer), field("Halvo Test"));
        EXPECT_EQ(std::string(id.ProductFamily), field("Virtual Scanner"));
        EXPECT_EQ(strnlen(id.Version.Info, sizeof id.Version.Info), 33u);
    };
    struct Road {
        const char* name;
        std::function<int(TW_IDENTITY*)> call;
        const char* product;
    } roads[] = {
        {"GetFirstSource", [&](TW_IDENTITY* id) { return manager.GetFirstSource(id); }, "Alpha"},
        {"GetNextSource", [&](TW_IDENTITY* id) { return manager.GetNextSource(id); }, "Beta"},
        {"GetDefaultSource", [&](TW_IDENTITY* id) { return manager.GetDefaultSource(id); }, "Alpha"},
    };
    for (const Road& r : roads) {
        SCOPED_TRACE(r.name);
        TW_IDENTITY id;
        // With no zero byte left in the record, a terminator found afterwards must have come from
        // the call.
        memset(&id, 'x', sizeof id);
        ASSERT_TRUE(r.call(&id));
        bounded(id, r.product);
    }
    TW_IDENTITY open = {};  // no name: the default source
    ASSERT_TRUE(manager.OpenSource(&open));
    bounded(open, "Alpha");
    bounded(*CTwDsm::Shared().sourceIdentity, "Alpha");
    ASSERT_TRUE(manager.CloseSource());
    ASSERT_TRUE(manager.CloseManager());
}
