#include "scanner/tests/storefixture.h"
#include "scanner/resource.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/dialogs/sharedcfg.h"

using namespace testkit;

namespace storetest {

namespace {

FakeScanners g_fakes;

class FakeProtocol : public CScanProtocol {
public:
    FakeProtocol(int kind, CProtocolErrorObject* sink) : CScanProtocol(kind, sink) {}

    int Acquire(CScanImageSink*, BOOL) override { return 0; }
    int GetSourceNames(CString&, CString&) override { return 0; }
    int OpenProtocol() override {
        bool opens = m_kind == 1 ? g_fakes.twainOpens : g_fakes.isisOpens;
        if (!opens) return 0;
        for (const std::string& s : m_kind == 1 ? g_fakes.twainSources : g_fakes.isisSources)
            AddSource(s.c_str(), new TW_IDENTITY());
        return 1;
    }
    int CloseProtocol() override { return 1; }
    void FreeIdentity(TW_IDENTITY* identity) override { delete identity; }
    int OpenSource() override { return 1; }
    int CloseSource() override { return 1; }
};

class FakeTest : public CScanTest {
public:
    FakeTest() { ++g_fakes.testsCreated; }
    ~FakeTest() override { ++g_fakes.testsDeleted; }
    int IsProfiled(CScanProtocol*) override { return 0; }
    int Run(CScanProtocol* protocol, ScanSettingValues* setting) override {
        ++g_fakes.runs;
        g_fakes.sourceAtRun = protocol->GetCurrentSourceName().str();
        if (g_fakes.onRun) g_fakes.onRun(*setting, m_createdSettings);
        return g_fakes.testResult;
    }
};

CScanProtocol* MakeProtocol(int kind, CProtocolErrorObject* sink, HWND, HWND) {
    return kind == 1 || kind == 2 ? new FakeProtocol(kind, sink) : nullptr;
}

CScanTest* MakeTest(int kind) { return kind == 1 || kind == 2 ? new FakeTest : nullptr; }

// The unsaved-settings dialog: a dialog with the setting's name and the save button.
HWND FindUnsavedDialog() {
    for (HWND h : TopWindows(GetCurrentProcessId()))
        if (ClassName(h) == "#32770" && GetDlgItem(h, IDC_UNSAVED_NAME) && GetDlgItem(h, IDC_UNSAVED_SAVE))
            return h;
    return nullptr;
}

}  // namespace

FakeScanners& Fakes() { return g_fakes; }

ScanSettingValues NewSetting(const char* name) {
    ScanSettingValues made;
    made.Name = name;
    return made;
}

CScanSetting& Working(const char* name) {
    CScanSetting* s = theApp.GetWorkingSetting(name);
    if (!s) throw std::runtime_error(std::string("no working setting ") + name);
    return *s;
}

void ExpectSameValues(const CScanSetting& a, const CScanSetting& b) {
    EXPECT_EQ(a.CoverColor, b.CoverColor);
    EXPECT_EQ(a.ADFState, b.ADFState);
    EXPECT_EQ(a.UIState, b.UIState);
    EXPECT_EQ(a.BedHeight, b.BedHeight);
    EXPECT_EQ(a.BedWidth, b.BedWidth);
    EXPECT_EQ(a.OpticalRes, b.OpticalRes);
    EXPECT_EQ(a.Protocol, b.Protocol);
    EXPECT_EQ(a.ScannerType, b.ScannerType);
    EXPECT_EQ(a.DriverName, b.DriverName);
    EXPECT_EQ(a.EntryValid, b.EntryValid);
    EXPECT_EQ(a.BaseSetting, b.BaseSetting);
    EXPECT_EQ(a.CurrColorPofile, b.CurrColorPofile);
    EXPECT_EQ(a.ProfileIsGeneric, b.ProfileIsGeneric);
}

std::string Str(UINT id) { return testkit::ModuleString(hResourceInstance, id); }

std::vector<std::string> FileLines(const std::string& path) { return TextLines(ReadTextFile(path)); }

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : text + "\n") {
        if (c == '\r') continue;
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
    }
    return lines;
}

std::vector<std::string> SectionLines(const std::string& path, const std::string& section) {
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string& line : FileLines(path)) {
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside) out.push_back(line);
    }
    return out;
}

std::vector<std::string> SectionNames(const std::string& path) {
    std::vector<std::string> out;
    for (const std::string& line : FileLines(path)) {
        if (line.size() >= 2 && line[0] == '[' && line.back() == ']')
            out.push_back(line.substr(1, line.size() - 2));
    }
    return out;
}

std::vector<std::string> Names(const CStringArray& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetSize(); ++i) out.push_back(list[i].str());
    return out;
}

FileLock::FileLock(const std::string& path)
    : handle_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}

void FileLock::Release() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
}

UnsavedDialogAnswerer::UnsavedDialogAnswerer(std::vector<int> commands, DWORD ms)
    : commands_(std::move(commands)), wait_(ms) {
    thread_ = std::thread([this] { Run(); });
}

UnsavedDialogAnswerer::~UnsavedDialogAnswerer() {
    if (thread_.joinable()) thread_.join();
}

void UnsavedDialogAnswerer::Run() {
    for (int command : commands_) {
        HWND dialog = nullptr;
        if (!WaitUntil([&] { return stop_ || (dialog = FindUnsavedDialog()) != nullptr; }, wait_) || !dialog)
            return;
        shown_.push_back(ControlText(dialog, IDC_UNSAVED_NAME));
        if (command == IDOK || command == IDCANCEL)
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        else
            ClickButton(dialog, command);
        WaitUntil([&] { return !IsWindow(dialog); }, 5000);
    }
}

std::vector<std::string> UnsavedDialogAnswerer::Finish() {
    if (thread_.joinable()) thread_.join();
    return shown_;
}

std::vector<std::string> UnsavedDialogAnswerer::Stop() {
    stop_ = true;
    return Finish();
}

void StoreTest::SetUp() {
    res_ = LoadLibraryA((ProgramDir() + "sorvres.dll").c_str());
    ASSERT_TRUE(res_);
    hResourceInstance = res_;
    AfxSetResourceHandle(res_);
    cfg_.MakeStandard();
    ResetSharedConfigForTesting();
    SetProductKey(cfg_.productKey().c_str());
    ASSERT_EQ(InitSharedConfig(), 1);
    ASSERT_EQ(ConfigFilePath("sorvane.cfg").str(), File())
        << "the settings file lies in the test's own directory";
    g_fakes = FakeScanners();
    SetStoreFactoriesForTesting(MakeProtocol, MakeTest);
    // The main dialog's numeric boxes; the class stays for the process.
    static const ATOM numbox = RegisterNumboxClass();
    ASSERT_NE(numbox, 0);
}

void StoreTest::TearDown() {
    theApp.DeleteProtocols();
    theApp.FreeSettings();
    SetStoreFactoriesForTesting(nullptr, nullptr);
    SetProductKey("");
    ResetSharedConfigForTesting();
    AfxSetResourceHandle(GetModuleHandleA(nullptr));
    hResourceInstance = nullptr;
    if (res_) FreeLibrary(res_);
}

void StoreTest::LoadFile(const std::string& text) {
    ASSERT_TRUE(WriteTextFile(File(), text));
    theApp.LoadSettings();
}

}  // namespace storetest
