#include "platform/twain/tests/twfixture.h"
#include "tools/testkit/testkit.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

namespace twtest {

const char kSmallScanner[] =
    "[Identity]\r\nProductName=Small\r\n"
    "[Flatbed]\r\nWidth=1\r\nHeight=0.5\r\nPixelTypes=1,0,2\r\nResolutions=enum:100,50,200\r\nResolution="
    "100\r\n";

std::string SmallScanner(const std::string& more) { return std::string(kSmallScanner) + more; }

SourceDir::SourceDir() : dir_(testkit::MakeTempDir("twsrc")) {
    log_ = dir_ + "triplets.log";
    SetEnvironmentVariableA("HALVO_TWAIN_DIR", dir_.c_str());
    SetEnvironmentVariableA("HALVO_TWAIN_LOG", log_.c_str());
}

SourceDir::~SourceDir() {
    SetEnvironmentVariableA("HALVO_TWAIN_DIR", nullptr);
    SetEnvironmentVariableA("HALVO_TWAIN_LOG", nullptr);
    testkit::RemoveTree(dir_);
}

bool SourceDir::Add(const std::string& name, const std::string& ini) {
    std::string from = testkit::ProgramDir() + "virtscan.ds";
    std::string to = dir_ + name + ".ds";
    if (!testkit::FileExists(to) && !CopyFileA(from.c_str(), to.c_str(), TRUE)) return false;
    return Configure(name, ini);
}

bool SourceDir::Configure(const std::string& name, const std::string& ini) {
    return testkit::WriteTextFile(dir_ + name + ".ini", ini);
}

std::vector<std::string> SourceDir::Log() const { return LogFrom(0); }

std::vector<std::string> SourceDir::LogFrom(size_t from) const {
    std::string text = testkit::ReadTextFile(log_);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (from >= lines.size()) return {};
    return std::vector<std::string>(lines.begin() + (long)from, lines.end());
}

void SourceDir::ClearLog() const { DeleteFileA(log_.c_str()); }

std::vector<std::pair<std::string, std::string>> SourceDir::Environment() const {
    return {{"HALVO_TWAIN_DIR", dir_}, {"HALVO_TWAIN_LOG", log_}};
}

ParentWindow::ParentWindow()
    : wnd_(CreateWindowExA(0, "STATIC", "TWAIN parent", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr)) {}

ParentWindow::~ParentWindow() {
    if (wnd_) DestroyWindow(wnd_);
}

bool IsChild() {
    char buf[8];
    return GetEnvironmentVariableA("HALVO_TWAIN_CHILD", buf, sizeof buf) > 0;
}

void FinishChild() {
    char buf[16] = "";
    GetEnvironmentVariableA("HALVO_TWAIN_CHILD", buf, sizeof buf);
    if (strcmp(buf, "report") != 0) return;
    fflush(stdout);
    ExitProcess(::testing::Test::HasFailure() ? 1 : 42);
}

std::string CurrentTestName() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? std::string(info->test_suite_name()) + "." + info->name() : std::string();
}

bool RunChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& env, DWORD ms,
              DWORD* exitCode, bool alone) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string exe = path, home;
    if (alone) {
        home = testkit::MakeTempDir("twalone");
        std::string copy = home + exe.substr(exe.find_last_of("\\/") + 1);
        if (!CopyFileA(exe.c_str(), copy.c_str(), FALSE)) return false;
        exe = copy;
    }
    std::vector<std::pair<std::string, std::string>> all = env;
    all.emplace_back("HALVO_TWAIN_CHILD", "report");
    bool ended = false;
    {
        testkit::ChildProcess child;
        if (child.Start(exe, "\"" + exe + "\" --gtest_filter=" + test, all)) {
            ended = child.Wait(ms, exitCode);
            if (!ended) child.Kill();
        }
    }
    if (alone) testkit::RemoveTree(home);
    return ended;
}

}  // namespace twtest
