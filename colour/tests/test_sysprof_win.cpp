// The system colour profile: finding and opening "profiles.ccm", its
// header and device flags, the device profile names and their copies.
#include "colour/clrsysprof.h"
#include "colour/resource.h"
#include "colour/tests/colourtree.h"
#include "shared/base/loadstr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

namespace {

using sysprofgen::SystemProfile;
using testkit::MsgBoxWatcher;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(seed + i * 7 + (i >> 8));
    return v;
}

SystemProfile Named(const std::string& scanner, const std::string& monitor = "mon.icm") {
    SystemProfile p;
    p.scanner = scanner;
    p.monitor = monitor;
    p.composite = "rgbprn.icm";
    p.separations = "cmyk.icm";
    return p;
}

TEST(SystemProfile, PathIsTheColourDirectorysNamedFile) {
    ColourTree tree;
    char path[CLR_PATH_SIZE];
    ASSERT_TRUE(CLRGetSystemProfilePath(path));
    EXPECT_TRUE(SamePath(path, tree.Color("profiles.ccm")));
    ASSERT_TRUE(testkit::WriteTextFile(tree.cfg.path("Color.ini"),
                                       "[Color Calibration]\r\nSystemColorProfile=studio.ccm\r\n"));
    ASSERT_TRUE(CLRGetSystemProfilePath(path));
    EXPECT_TRUE(SamePath(path, tree.Color("studio.ccm")));
    EXPECT_TRUE(SamePath(CLRColorDirPath("x.cc"), tree.Color("x.cc")));
    EXPECT_TRUE(SamePath(CLRColorDirPath(nullptr), tree.Color("")));
}

TEST(SystemProfile, OpenerTellsMissingForeignAndGoodFiles) {
    ColourTree tree;
    SystemProfile otherForm = Named("s.icm");
    otherForm.form = "sp70";
    std::vector<uint8_t> notRiff(600, 'x');
    tree.WriteBytes("good.ccm", sysprofgen::SystemProfileFile(Named("s.icm")));
    tree.WriteBytes("form.ccm", sysprofgen::SystemProfileFile(otherForm));
    tree.WriteBytes("text.ccm", notRiff);
    const struct {
        const char* name;
        int result;
    } cases[] = {{"none.ccm", CLR_SP_MISSING},
                 {"form.ccm", CLR_SP_FOREIGN},
                 {"text.ccm", CLR_SP_FOREIGN},
                 {"good.ccm", CLR_SP_OK}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLRSysProfFile file = nullptr;
        int readOnly = 7;
        EXPECT_EQ(CLROpenSystemProfile(tree.Color(c.name).c_str(), &file, &readOnly), c.result);
        EXPECT_EQ(file != nullptr, c.result == CLR_SP_OK);
        EXPECT_EQ(readOnly, 0);
        CLRCloseSystemProfile(file);
    }
    // A file that cannot be written (another handle shares it for reading
    // only) is opened read-only.
    HANDLE reader = CreateFileA(tree.Color("good.ccm").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    CLRSysProfFile file = nullptr;
    int readOnly = 0;
    EXPECT_EQ(CLROpenSystemProfile(tree.Color("good.ccm").c_str(), &file, &readOnly), CLR_SP_OK);
    EXPECT_EQ(readOnly, 1);
    CLRCloseSystemProfile(file);
    CloseHandle(reader);
}

TEST(SystemProfile, HeaderFlagsAndWordsComeFromComh) {
    ColourTree tree;
    SystemProfile p = Named("s.icm");
    p.flags[1] = 3;  // the monitor has no profile
    p.compositeViaCmyk = 1;
    p.compositeTakes = 0;
    tree.WriteSystemProfile(p);
    ASSERT_TRUE(CLRReadSystemProfileState());
    uint8_t comh[CLR_COMH_SIZE];
    ASSERT_TRUE(CLRGetSystemProfileHeader(comh));
    EXPECT_EQ(comh[552], 2);
    EXPECT_EQ(comh[553], 3);
    EXPECT_FALSE(CLRMonitorProfileOn());
    EXPECT_TRUE(CLRCompositeProfileOn());
    EXPECT_TRUE(CLRSeparationsProfileOn());
    EXPECT_TRUE(CLRPrinterProfileOn(1));
    EXPECT_TRUE(CLRCompositeViaCMYK());
    EXPECT_TRUE(CLRCompositeProfileCMYK());
    CLRSetAvailabilityFlags();
    EXPECT_FALSE(CLRMonitorAvailable());
    EXPECT_FALSE(CLRMonitorWithPrinterAvailable());
    EXPECT_TRUE(CLRCompositeAvailable());
    EXPECT_TRUE(CLRSeparationsAvailable());
    char name[CLR_PATH_SIZE];
    ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_MONITOR, name, 1));
    EXPECT_STREQ(name, "") << "a device without a profile names none";

    // Once cached, a system profile that went away gives the cached chunk.
    ASSERT_TRUE(DeleteFileA(tree.Color("profiles.ccm").c_str()));
    memset(comh, 0, sizeof comh);
    ASSERT_TRUE(CLRGetSystemProfileHeader(comh));
    EXPECT_EQ(comh[553], 3);
}

TEST(SystemProfile, WithoutAReadableProfileTheDevicesCountAsOnAndTheWordsAsUnread) {
    ColourTree tree;
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(CLRReadSystemProfileState());
    CLRReadDeviceFlags();
    EXPECT_TRUE(CLRMonitorProfileOn());
    EXPECT_FALSE(CLRCompositeViaCMYK());
    EXPECT_FALSE(CLRCompositeProfileCMYK());
    CLRSetAvailabilityFlags();
    EXPECT_FALSE(CLRMonitorAvailable());
    EXPECT_FALSE(CLRCompositeAvailable());
    char name[CLR_PATH_SIZE] = "x";
    EXPECT_FALSE(CLRGetDeviceProfileName(CLR_CLASS_SCANNER, name, 1));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_COPY_FAILED);
    // The first read that found no file said so, once.
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
    std::vector<testkit::SeenBox> seen = boxes.Boxes();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, LoadStr(IDS_CLR_SYSPROF_MISSING));
    EXPECT_EQ(seen[0].caption, LoadStr(IDS_CLR_SYSPROF_CAPTION));
    EXPECT_EQ(seen[0].icon, testkit::IconKind::Stop);
}

TEST(SystemProfile, ATruncatedComhIsUnreadableAndNotKept) {
    ColourTree tree;
    SystemProfile p = Named("s.icm");
    p.comhSize = 500;
    tree.WriteSystemProfile(p);
    MsgBoxWatcher boxes(GetCurrentProcessId());
    EXPECT_FALSE(CLRReadSystemProfileState());
    uint8_t comh[CLR_COMH_SIZE];
    EXPECT_FALSE(CLRGetSystemProfileHeader(comh));
    EXPECT_TRUE(boxes.Boxes().empty()) << "the file is there: no box";
}

TEST(SystemProfile, DeviceNamesStayInsideTheColourDirectory) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"scan.icm", true},
        {"sub\\scan.icm", true},
        {"C:\\scan.icm", false},
        {"..\\scan.icm", false},
        {"sub\\..\\..\\x.icm", false},
        {"\\scan.icm", false},
        {"\\\\host\\s\\x.icm", false},
        {"c:scan.icm", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ColourTree tree;
        tree.WriteSystemProfile(Named(c.name));
        ASSERT_TRUE(CLRReadSystemProfileState());
        char name[CLR_PATH_SIZE] = "x";
        ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_SCANNER, name, 0));
        EXPECT_STREQ(name, c.accepted ? c.name : "");
        ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_SCANNER, name, 1));
        if (c.accepted) {
            EXPECT_TRUE(SamePath(name, tree.Color(c.name)));
        } else {
            EXPECT_STREQ(name, "");
        }
    }
}

TEST(SystemProfile, AnUnterminatedNameIsNoName) {
    ColourTree tree;
    std::vector<uint8_t> file = sysprofgen::SystemProfileFile(Named("s.icm", "mon.icm"));
    // The scanner's name runs to the chunk's end; the monitor's fills its
    // whole room of 260 characters.
    sysprofgen::PatchHead(&file, sysprofgen::kScannerNameAt, std::vector<uint8_t>(3800 - 3672, 'a'));
    sysprofgen::PatchHead(&file, sysprofgen::kMonitorNameAt, std::vector<uint8_t>(CLR_PATH_SIZE, 'b'));
    tree.WriteBytes("profiles.ccm", file);
    ASSERT_TRUE(CLRReadSystemProfileState());
    char name[CLR_PATH_SIZE] = "x";
    ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_SCANNER, name, 0));
    EXPECT_STREQ(name, "");
    ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_MONITOR, name, 0));
    EXPECT_STREQ(name, "");
    ASSERT_TRUE(CLRGetDeviceProfileName(CLR_CLASS_COMPOSITE, name, 0));
    EXPECT_STREQ(name, "rgbprn.icm");
    EXPECT_FALSE(CLRGetDeviceProfileName(5, name, 0)) << "no such class";
}

TEST(SystemProfile, CopiesAreMadeOncePerProcessAndReplaceAnEarlierRunsCopy) {
    ColourTree tree;
    tree.WriteSystemProfile(Named("scan.icm"));
    const std::vector<uint8_t> scan = Bytes(5000, 1), cmyk = Bytes(2048, 9);
    tree.WriteBytes("scan.icm", scan);
    tree.WriteBytes("cmyk.icm", cmyk);
    tree.WriteBytes(CLR_PRNCMYK_COPY, Bytes(100, 77));  // left by an earlier run
    ASSERT_TRUE(CLRReadSystemProfileState());
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_OK);
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SEPARATIONS), CLR_SP_OK);
    EXPECT_EQ(tree.ReadBytes(CLR_SCANNER_COPY), scan) << "5000 bytes: four blocks and a partial one";
    EXPECT_EQ(tree.ReadBytes(CLR_PRNCMYK_COPY), cmyk);
    // The second time the copy is taken as made.
    ASSERT_TRUE(DeleteFileA(tree.Color(CLR_SCANNER_COPY).c_str()));
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_OK);
    EXPECT_FALSE(testkit::FileExists(tree.Color(CLR_SCANNER_COPY)));
    // A device whose profile is missing fails and leaves nothing.
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_MONITOR), CLR_SP_COPY_FAILED);
    EXPECT_FALSE(testkit::FileExists(tree.Color(CLR_MONITOR_COPY)));
    EXPECT_EQ(CLREnsureDeviceProfile(4), CLR_SP_COPY_FAILED);
    EXPECT_STREQ(CLRDeviceCopyName(CLR_CLASS_COMPOSITE), "PrnRGB.cc");
    EXPECT_STREQ(CLRDeviceKey(CLR_CLASS_SEPARATIONS), "4ICC");
}

TEST(SystemProfile, AFlagOfTwoWithAnEmptyNameFailsTheCopy) {
    ColourTree tree;
    tree.WriteSystemProfile(Named(""));
    ASSERT_TRUE(CLRReadSystemProfileState());
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_COPY_FAILED);
    EXPECT_FALSE(testkit::FileExists(tree.Color(CLR_SCANNER_COPY)));
}

TEST(SystemProfile, ACopyThatFailsPartWayLeavesNoPartialFile) {
    ColourTree tree;
    tree.WriteSystemProfile(Named("scan.icm"));
    tree.WriteBytes("scan.icm", Bytes(20000, 3));
    ASSERT_TRUE(CLRReadSystemProfileState());
    // The eighth block's write fails, as on a full disk.
    CLRFailCopyWriteForTesting(8);
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_COPY_FAILED);
    EXPECT_FALSE(testkit::FileExists(tree.Color(CLR_SCANNER_COPY)));
    CLRFailCopyWriteForTesting(0);
    // Not marked as copied: the next use copies.
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_OK);
    EXPECT_EQ(tree.ReadBytes(CLR_SCANNER_COPY), Bytes(20000, 3));
}

TEST(SystemProfile, AProfileThatNamesTheCopyItselfIsNotTruncated) {
    ColourTree tree;
    tree.WriteSystemProfile(Named(CLR_SCANNER_COPY));
    tree.WriteBytes(CLR_SCANNER_COPY, Bytes(3000, 5));
    ASSERT_TRUE(CLRReadSystemProfileState());
    EXPECT_EQ(CLREnsureDeviceProfile(CLR_CLASS_SCANNER), CLR_SP_OK);
    EXPECT_EQ(tree.ReadBytes(CLR_SCANNER_COPY), Bytes(3000, 5));
}

}  // namespace
