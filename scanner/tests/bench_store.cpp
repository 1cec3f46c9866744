// Figures of the settings store with many settings: how long loading the
// settings file takes (the start) and how long saving every setting takes
// after each has changed. Not a test: it prints its figures.
//     bench_store [COUNT...]      (10 500 5000 when none are given)
#include "scanner/scansetting.h"
#include "scanner/sorvane.h"
#include "shared/base/loadstr.h"
#include "shared/dialogs/sharedcfg.h"
#include "tools/testkit/testkit.h"
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A file of count settings as the program writes them, spread over ten scanners.
std::string SettingsFile(int count) {
    std::string text = "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Setting 0\r\n";
    char section[512];
    for (int i = 0; i < count; ++i) {
        snprintf(section, sizeof section,
                 "[Setting %d]\r\nCoverColor=1\r\nADFState=%d\r\nUIState=0\r\nBedHeight=11.000000\r\n"
                 "BedWidth=8.500000\r\nOpticalRes=%d.000000\r\nProtocol=1\r\nScannerType=%d\r\n"
                 "DriverName=Scanner %d\r\nEntryValid=1\r\nBaseSetting=0\r\n"
                 "CurrColorPofile=Generic scanner profile\r\nProfileIsGeneric=1\r\n",
                 i, i % 2, 300 + i % 7 * 100, i % 4, i % 10);
        text += section;
    }
    return text;
}

// Under Wine every profile call reads a file written within the last moments
// anew; a program starts on a settings file written long before.
bool AgeFile(const std::string& path) {
    HANDLE file =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart -= 3600ull * 10000000ull;  // an hour
    FILETIME before = {t.LowPart, t.HighPart};
    BOOL ok = SetFileTime(file, nullptr, nullptr, &before);
    CloseHandle(file);
    return ok != 0;
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) counts.push_back(atoi(argv[i]));
    if (counts.empty()) counts = {10, 500, 5000};

    HMODULE res = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
    hResourceInstance = res;
    AfxSetResourceHandle(res);
    testkit::ConfigFixture cfg;
    cfg.MakeStandard();
    SetProductKey(cfg.productKey().c_str());
    if (!InitSharedConfig()) {
        fprintf(stderr, "no configuration\n");
        return 1;
    }
    const std::string path = cfg.path("sorvane.cfg");

    for (int count : counts) {
        if (!testkit::WriteTextFile(path, SettingsFile(count)) || !AgeFile(path)) return 1;
        LARGE_INTEGER t0, t1, t2;
        QueryPerformanceCounter(&t0);
        theApp.LoadSettings();
        QueryPerformanceCounter(&t1);
        const CStringArray& names = theApp.GetSettingNameList();
        for (int i = 0; i < names.GetSize(); ++i) {
            CScanSetting* setting = theApp.GetWorkingSetting(names[i]);
            setting->OpticalRes += 1;
            setting->SetDirty();
        }
        BOOL saved = theApp.SaveAllSettings();
        QueryPerformanceCounter(&t2);
        printf("%6d settings: start (load) %10.1f ms, save all %10.1f ms%s\n", count, Milliseconds(t0, t1),
               Milliseconds(t1, t2), names.GetSize() == count && saved ? "" : "  (INCOMPLETE)");
        fflush(stdout);
        theApp.FreeSettings();
    }
    return 0;
}
