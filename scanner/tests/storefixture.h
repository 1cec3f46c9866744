// The settings store under test: the program's own application object and
// records against a configuration of the test's own, with fake scanner
// protocols and a fake scanner test in place of the TWAIN ones.
#pragma once
#include <gtest/gtest.h>
#include "scanner/protocol/scanprotocol.h"
#include "scanner/scansetting.h"
#include "scanner/protocol/scantest.h"
#include "scanner/settingstore.h"
#include "scanner/sorvane.h"
#include "tools/testkit/testkit.h"
#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace storetest {

// What the fake protocols and the fake test do; reset for every test.
struct FakeScanners {
    bool twainOpens = true;
    bool isisOpens = false;
    std::vector<std::string> twainSources;
    std::vector<std::string> isisSources;

    // The test run: its result, and what it does to the setting and the
    // list of settings it creates.
    int testResult = 1;
    std::function<void(ScanSettingValues& setting, std::vector<ScanSettingValues>& created)> onRun;
    int testsCreated = 0, testsDeleted = 0, runs = 0;
    std::string sourceAtRun;  // the protocol's current source when the test ran
};
FakeScanners& Fakes();

// A setting made as a scanner test makes one.
ScanSettingValues NewSetting(const char* name);

// The store's working setting of the name; a test that expects one and finds
// none fails with an exception that names it.
CScanSetting& Working(const char* name);

// Every value of the two settings is the same (names aside).
void ExpectSameValues(const CScanSetting& a, const CScanSetting& b);

// Text of the resource library.
std::string Str(UINT id);
// The lines of a file without their line ends; blank lines dropped.
std::vector<std::string> FileLines(const std::string& path);
std::vector<std::string> TextLines(const std::string& text);
// The section's "key=value" lines in file order (the header not included).
std::vector<std::string> SectionLines(const std::string& path, const std::string& section);
std::vector<std::string> SectionNames(const std::string& path);
std::vector<std::string> Names(const CStringArray& list);

// Holds a file open with no sharing, so that the profile functions can
// neither read nor write it (a read-only attribute does not stop a process
// that runs as root, as the tests may).
class FileLock {
public:
    explicit FileLock(const std::string& path);
    ~FileLock() { Release(); }
    void Release();
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Answers the unsaved-settings dialogs of this process one after another
// with the given commands (button ids, or IDOK and IDCANCEL as the keyboard
// gives them) and records the setting name each one showed.
class UnsavedDialogAnswerer {
public:
    // Waits at most ms for each dialog.
    explicit UnsavedDialogAnswerer(std::vector<int> commands, DWORD ms = 5000);
    ~UnsavedDialogAnswerer();
    // Waits for the thread; the names shown, in order.
    std::vector<std::string> Finish();
    // Stops waiting for dialogs still to come; the names shown, in order.
    // After a call that would have run a dialog modally, the dialog would
    // have been answered (and named) before the call returned.
    std::vector<std::string> Stop();

private:
    void Run();
    std::vector<int> commands_;
    DWORD wait_;
    std::atomic<bool> stop_{false};
    std::vector<std::string> shown_;
    std::thread thread_;
};

// Every store test: the resource library, a configuration directory and key
// of its own, the fakes, and an empty store.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes "sorvane.cfg" and loads it into the store.
    void LoadFile(const std::string& text);
    // Opens the fake protocols (the main dialog's start).
    void Start() { theApp.StartProtocols(); }
    std::string File() const { return cfg_.path("sorvane.cfg"); }

    testkit::ConfigFixture cfg_;
    HMODULE res_ = nullptr;
};

}  // namespace storetest
