// Initialisation and teardown of the library: counted, the control classes
// for the resource and the program module, a failed registration, and
// nothing left behind by init, teardown and init again.
#include <gmock/gmock.h>

#include "shared/dialogs/busycursor.h"
#include "shared/base/codepage.h"
#include "shared/dialogs/libinit.h"
#include "shared/draw/ownermenu.h"
#include "shared/base/resource.h"
#include "shared/tests/canvas.h"
#include "shared/draw/uifont.h"

namespace {

// Bytes in use in every heap of the process.
size_t HeapBytesInUse() {
    HANDLE heaps[64];
    DWORD count = GetProcessHeaps(64, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < count && i < 64; ++i) {
        if (!HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
        HeapUnlock(heaps[i]);
    }
    return total;
}

const char* const kClasses[] = {"LTX60_MoreBtn", "LTX60_Slider", "LTX60_Circle"};

bool Registered(HINSTANCE module, const char* name) {
    WNDCLASSA wc;
    return GetClassInfoA(module, name, &wc) && wc.hInstance == module;
}

TEST(LibraryInit, IsCountedAndTheLastTeardownReleases) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    ASSERT_TRUE(sorvres.get());
    EXPECT_EQ(IsUtilityLibraryInitialized(), 0);
    ASSERT_EQ(InitUtilityLibrary(), 1);
    GdiKit kit = GetLibraryGdiKit();
    ASSERT_TRUE(kit);
    EXPECT_EQ(GetGdiKitModule(kit), sorvres.get()) << "the kit loads from the resource module";
    EXPECT_EQ(GetLibraryCodePage(), GetACP());
    EXPECT_EQ(InitUtilityLibrary(), 1);
    EXPECT_EQ(GetLibraryGdiKit(), kit) << "a second call creates nothing";

    TermUtilityLibrary();
    EXPECT_EQ(IsUtilityLibraryInitialized(), 1) << "one reference is left";
    EXPECT_EQ(GetLibraryGdiKit(), kit);
    for (const char* name : kClasses) EXPECT_TRUE(Registered(sorvres.get(), name)) << name;

    TermUtilityLibrary();
    EXPECT_EQ(IsUtilityLibraryInitialized(), 0);
    EXPECT_EQ(GetLibraryGdiKit(), nullptr);
    for (const char* name : kClasses) {
        EXPECT_FALSE(Registered(sorvres.get(), name)) << name;
        EXPECT_FALSE(Registered(GetModuleHandleA(nullptr), name)) << name;
    }
    EXPECT_TRUE(GetUIFont() && GetBtnFaceBrush()) << "the fonts and brushes stay until the process ends";
    TermUtilityLibrary();
    EXPECT_EQ(IsUtilityLibraryInitialized(), 0) << "a stray teardown keeps the count at 0";
}

TEST(LibraryInit, RegistersEachClassForTheResourceAndTheProgramModule) {
    drawtest::ResourceModule testres("testres.dll");
    ASSERT_TRUE(testres.get());
    ASSERT_EQ(InitUtilityLibrary(), 1);
    for (const char* name : kClasses) {
        EXPECT_TRUE(Registered(testres.get(), name)) << name;
        EXPECT_TRUE(Registered(GetModuleHandleA(nullptr), name)) << name;
    }
    // A dialog of the resource module finds them.
    HWND control =
        CreateWindowA("LTX60_Circle", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, testres.get(), nullptr);
    EXPECT_TRUE(control);
    DestroyWindow(control);
    TermUtilityLibrary();
    for (const char* name : kClasses) EXPECT_FALSE(Registered(testres.get(), name)) << name;
}

TEST(LibraryInit, WithoutAResourceLibraryEachClassRegistersOnce) {
    // Resource module and program module are the same: a second
    // registration for it would fail the initialisation.
    ASSERT_EQ(InitUtilityLibrary(), 1);
    for (const char* name : kClasses) EXPECT_TRUE(Registered(GetModuleHandleA(nullptr), name)) << name;
    TermUtilityLibrary();
    for (const char* name : kClasses) EXPECT_FALSE(Registered(GetModuleHandleA(nullptr), name)) << name;
}

TEST(LibraryInit, AFailedRegistrationStopsThereAndLeavesTheCountAtZero) {
    WNDCLASSA taken = {};
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = "LTX60_Slider";
    ASSERT_TRUE(RegisterClassA(&taken));
    EXPECT_EQ(InitUtilityLibrary(), 0);
    EXPECT_EQ(IsUtilityLibraryInitialized(), 0);
    EXPECT_TRUE(Registered(GetModuleHandleA(nullptr), "LTX60_MoreBtn")) << "the class before stays";
    EXPECT_FALSE(Registered(GetModuleHandleA(nullptr), "LTX60_Circle")) << "the class after is not tried";
    UnregisterClassA("LTX60_Slider", GetModuleHandleA(nullptr));
    UnregisterClassA("LTX60_MoreBtn", GetModuleHandleA(nullptr));
    EXPECT_EQ(InitUtilityLibrary(), 1) << "a later start succeeds";
    TermUtilityLibrary();
}

TEST(LibraryInit, InitTeardownAndInitAgainLeaveNoObjectBehind) {
    drawtest::ResourceModule sorvres("sorvres.dll");
    ASSERT_EQ(InitUtilityLibrary(), 1);
    HBRUSH face = GetBtnFaceBrush();
    HFONT font = GetUIFont();
    TermUtilityLibrary();
    ASSERT_EQ(InitUtilityLibrary(), 1);
    EXPECT_EQ(GetBtnFaceBrush(), face) << "the second start keeps the first brushes";
    EXPECT_EQ(GetUIFont(), font) << "and the first font";
    EXPECT_NE(GetObjectType(face), 0u);
    TermUtilityLibrary();

    auto cycle = [] {
        ASSERT_EQ(InitUtilityLibrary(), 1);
        // Use what the start made, so that its cached objects exist.
        drawtest::Canvas canvas(40, 40);
        DrawBitmapFace(GetLibraryGdiKit(), canvas.dc(), RECT{0, 0, 40, 40}, IDB_MENU_CHECK, 0, 0, 0, 0, 0x1);
        TermUtilityLibrary();
    };
    cycle();  // warm-up: the system's own first-use objects
    int before = testkit::GdiObjectCount(GetCurrentProcess());
    ASSERT_GT(before, 0) << "the test kit counts this process's objects";
    size_t heapBefore = HeapBytesInUse();
    ASSERT_GT(heapBefore, 0u);
    for (int i = 0; i < 5; ++i) cycle();
    EXPECT_LE(testkit::GdiObjectCount(GetCurrentProcess()), before);
    EXPECT_LE(HeapBytesInUse(), heapBefore) << "no memory left behind";
}

// -------------------------------------------------------- the busy cursor

TEST(BusyCursor, TheFirstBeginRemembersAndTheLastEndRestores) {
    InitBusyCursor();
    HCURSOR wait = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT));
    HCURSOR before = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_CROSS));
    SetCursor(before);
    for (int i = 1; i <= 3; ++i) {
        BeginBusyCursor();
        EXPECT_EQ(GetBusyCursorDepth(), i);
        EXPECT_EQ(GetCursor(), wait);
        SetCursor(
            LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_IBEAM)));  // someone else's cursor meanwhile
    }
    EndBusyCursor();
    EndBusyCursor();
    EXPECT_EQ(GetBusyCursorDepth(), 1);
    EXPECT_NE(GetCursor(), before) << "not before the last end";
    StepBusyCursor();
    EndBusyCursor();
    EXPECT_EQ(GetBusyCursorDepth(), 0);
    EXPECT_EQ(GetCursor(), before);

    HCURSOR other = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_SIZEALL));
    SetCursor(other);
    EndBusyCursor();
    EXPECT_EQ(GetBusyCursorDepth(), 0) << "a stray end";
    EXPECT_EQ(GetCursor(), other);
    TermBusyCursor();
}

}  // namespace
