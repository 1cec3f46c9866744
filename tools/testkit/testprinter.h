// Printers of the tests and the demo in the build's own Wine prefix: Wine's
// PostScript driver with a small PPD of ours ("halvotest.ppd", beside the
// program), each printer on a port of its own ("HALVO:" and its name) whose
// jobs the spooler pipes into a shell command. The usual command is the print
// sink ("printsink.sh", beside the program), which keeps each job as
// PostScript and renders its pages to PNG and its text with positions.
// Wine must not import other print servers' queues: the scripts pin
// CUPS_SERVER to a server that does not exist.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testkit {

// Wine's Unix path of a Windows path; empty when there is none.
std::string UnixPath(const std::string& winPath);

// The driver of our printers; installed once per prefix.
bool InstallPrinterDriver(std::string* error);
// A printer whose jobs go to the shell command, with the job on its input.
bool AddCommandPrinter(const std::string& name, const std::string& command, std::string* error);
// One word of such a command, whatever the text holds: the text in single
// quotes, each of its own single quotes closed, escaped and reopened.
std::string ShellQuote(const std::string& text);
// A printer whose jobs the print sink keeps in outDir (a Windows path).
bool AddSinkPrinter(const std::string& name, const std::string& outDir, std::string* error);
// The printer's default orientation (DMORIENT_PORTRAIT or DMORIENT_LANDSCAPE).
bool SetDefaultOrientation(const std::string& name, short orientation);
// Removes the printer and its port's command.
bool RemovePrinter(const std::string& name);
// Every printer of the prefix by name, or only those on one of our ports.
std::vector<std::string> InstalledPrinters(bool oursOnly = false);
// The key names of WIN.INI section "Devices", in their order.
std::vector<std::string> DeviceNames();

struct PrintedChar {
    char c;
    int x0, x1, y;  // points from the page's top left; y is the baseline
};

struct PrintedJob {
    std::string dir;                             // the job's folder, ending in a backslash
    std::string postscript;                      // the job as the spooler gave it
    std::vector<std::string> pages;              // PNG files, page 1 first
    std::vector<std::vector<PrintedChar>> text;  // per page, in drawing order
};
// The finished jobs in outDir, oldest first.
std::vector<PrintedJob> PrintedJobs(const std::string& outDir);
// The characters of txtwrite's XML, per page.
std::vector<std::vector<PrintedChar>> ParsePrintedText(const std::string& xml);

// For a test: exactly these printers exist while the object lives (every
// other printer of the prefix is removed first), each printing through the
// sink into a directory of its own. Tests that use it share the ctest
// resource lock halvo_printers: the prefix's printer list is one.
class TestPrinters {
public:
    explicit TestPrinters(const std::vector<std::string>& names);
    ~TestPrinters();
    TestPrinters(const TestPrinters&) = delete;
    TestPrinters& operator=(const TestPrinters&) = delete;

    // Empty when every printer was set up.
    const std::string& error() const { return error_; }
    std::string OutDir(const std::string& name) const;
    std::vector<PrintedJob> Jobs(const std::string& name) const;
    // Waits until the printer has printed count jobs.
    bool WaitForJobs(const std::string& name, size_t count, DWORD ms) const;

private:
    std::vector<std::pair<std::string, std::string>> printers_;  // name, output directory
    std::string error_;
};

// A PNG file's pixels as 0x00RRGGBB, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    unsigned At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
bool ReadPng(const std::string& path, Image* out);

}  // namespace testkit
