/*
 * Sets up printers whose jobs Wine's spooler pipes into shell commands, and reads back what the
 * print sink leaves on disk. A printer consists of two things kept in step: a registry value that
 * ties a port to a command, and a printer record that names the port and the driver, so the driver
 * has to be installed first. TestPrinters joins these steps for a list of names and gives each its
 * own temporary folder. Jobs are later found by scanning that folder for finished ones, whose XML
 * becomes characters with positions. ReadPng separately turns a page image into pixels.
 */
#include "tools/testkit/testprinter.h"
#include "tools/testkit/testkit.h"
#include <initguid.h>
#include <wincodec.h>
#include <winspool.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace testkit {

namespace {

const char kDriverName[] = "Halvo Test PostScript";
const char kPpdName[] = "halvotest.ppd";
const char kSinkName[] = "printsink.sh";
const char kPortPrefix[] = "HALVO:";
// Wine's spooler looks up a port here: "|command" pipes the job into a shell.
const char kSpoolerKey[] = "Software\\Wine\\Printing\\Spooler";

// The port name is derived from the printer name alone, so removal can find the registry value
// without asking the spooler: "A" gives "HALVO:A". InstalledPrinters recognises our printers by
// the same prefix.
std::string PortOf(const std::string& printer) { return kPortPrefix + printer; }

// Reads GetLastError itself, so call it right after the failing call, before any clean-up that
// could change the code. A null error pointer means the caller wants no text.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + " (error " + std::to_string(GetLastError()) + ")";
}

bool SetPortCommand(const std::string& port, const std::string& command) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSpoolerKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    std::string value = "|" + command;
    // The size of a REG_SZ value counts the terminating zero, hence the + 1.
    LONG rc = RegSetValueExA(key, port.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             (DWORD)value.size() + 1);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

void RemovePortCommand(const std::string& port) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSpoolerKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    RegDeleteValueA(key, port.c_str());
    RegCloseKey(key);
}

// Turns the five named XML entities back into characters in a single pass. Output is not scanned
// again, so "&amp;lt;" becomes "&lt;" and not "<". Anything else after an ampersand, such as a
// numeric reference, is copied unchanged.
std::string Unescape(const std::string& s) {
    static const std::pair<const char*, char> entities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool done = false;
        for (const auto& e : entities) {
            size_t n = strlen(e.first);
            if (s.compare(i, n, e.first) == 0) {
                out += e.second;
                i += n;
                done = true;
                break;
            }
        }
        if (!done) out += s[i++];
    }
    return out;
}

// The value of attribute name in the tag text, or "" without it.
std::string Attribute(const std::string& tag, const char* name) {
    // The leading space makes the whole attribute name match: looking for "c" must not stop at the
    // end of a longer name such as "src".
    std::string key = std::string(" ") + name + "=\"";
    size_t at = tag.find(key);
    if (at == std::string::npos) return std::string();
    at += key.size();
    size_t end = tag.find('"', at);
    return end == std::string::npos ? std::string() : tag.substr(at, end - at);
}

}  // namespace

// For example, it's becomes 'it'\''s'. Empty text gives '', which the shell still counts as a
// word.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string UnixPath(const std::string& winPath) {
    typedef char*(CDECL * ToUnix)(const WCHAR*);
    // This export exists only in Wine's kernel32. On real Windows the pointer stays null and each
    // call returns an empty string, which AddSinkPrinter reports as an error.
    static ToUnix toUnix =
        reinterpret_cast<ToUnix>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    if (!toUnix || winPath.empty()) return std::string();
    // With a length of -1 the count includes the terminating zero, so the converted buffer is a
    // complete string.
    int n = MultiByteToWideChar(CP_ACP, 0, winPath.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> wide(n > 0 ? n : 1);
    MultiByteToWideChar(CP_ACP, 0, winPath.c_str(), -1, wide.data(), n);
    char* unix = toUnix(wide.data());
    if (!unix) return std::string();
    std::string out(unix);
    // Wine allocates the returned path on the process heap and leaves it to the caller to free, so
    // it is copied first.
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

bool InstallPrinterDriver(std::string* error) {
    std::string ppd = ProgramDir() + kPpdName;
    char dir[MAX_PATH];
    DWORD need = 0;
    if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(dir), sizeof dir, &need)) {
        SetError(error, "no printer driver directory");
        return false;
    }
    // The PostScript driver reads the PPD from the driver directory of its
    // version, under the file name that the driver record gives.
    std::string target = std::string(dir) + "\\3\\";
    // The result is not checked: the directory usually exists already, and if it really cannot be
    // made, the copy below fails and reports it.
    CreateDirectoryA(target.c_str(), nullptr);
    target += kPpdName;
    // FALSE lets the copy replace a PPD from an earlier run, so a changed PPD takes effect.
    if (!CopyFileA(ppd.c_str(), target.c_str(), FALSE)) {
        SetError(error, "cannot copy " + ppd + " to " + target);
        return false;
    }
    DRIVER_INFO_3A di = {};
    di.cVersion = 3;
    di.pName = const_cast<char*>(kDriverName);
    di.pDriverPath = const_cast<char*>("wineps.drv");
    di.pDataFile = const_cast<char*>(target.c_str());
    di.pConfigFile = const_cast<char*>("wineps.drv");
    // A driver that is already there counts as success, which lets every test program call this in
    // the same prefix.
    if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&di), APD_COPY_NEW_FILES) &&
        GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        SetError(error, "AddPrinterDriverExA failed");
        return false;
    }
    return true;
}

// Replaces any printer of the same name. The port's command is written before the printer is
// added, so the printer never exists without a place for its jobs to go, and the command is taken
// back if adding fails.
bool AddCommandPrinter(const std::string& name, const std::string& command, std::string* error) {
    RemovePrinter(name);
    std::string port = PortOf(name);
    if (!SetPortCommand(port, command)) {
        SetError(error, "cannot set the command of port " + port);
        return false;
    }
    PRINTER_INFO_2A pi = {};
    pi.pPrinterName = const_cast<char*>(name.c_str());
    pi.pPortName = const_cast<char*>(port.c_str());
    pi.pDriverName = const_cast<char*>(kDriverName);
    pi.pPrintProcessor = const_cast<char*>("WinPrint");
    // RAW makes the print processor pass the job's data through as it is, so the command receives
    // the driver's PostScript.
    pi.pDatatype = const_cast<char*>("RAW");
    HANDLE h = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&pi));
    if (!h) {
        // The error text is made before the port's command is removed, as the registry calls might
        // change the last error.
        SetError(error, "AddPrinterA failed for " + name);
        RemovePortCommand(port);
        return false;
    }
    ClosePrinter(h);
    return true;
}

bool AddSinkPrinter(const std::string& name, const std::string& outDir, std::string* error) {
    std::string sink = UnixPath(ProgramDir() + kSinkName), out = UnixPath(outDir);
    if (sink.empty() || out.empty()) {
        if (error) *error = "no Unix path for the sink or " + outDir;
        return false;
    }
    // Both paths are quoted since they end up in a shell command line and may hold spaces. The
    // result has the form /bin/sh '<sink>' '<folder>'.
    return AddCommandPrinter(name, "/bin/sh " + ShellQuote(sink) + " " + ShellQuote(out), error);
}

bool SetDefaultOrientation(const std::string& name, short orientation) {
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h;
    if (!OpenPrinterA(const_cast<char*>(name.c_str()), &h, &access)) return false;
    bool ok = false;
    // The first call, without a buffer, only asks for the size. A DEVMODE carries private driver
    // data behind its public part, so sizeof(DEVMODEA) would not be enough.
    LONG size = DocumentPropertiesA(nullptr, h, const_cast<char*>(name.c_str()), nullptr, nullptr, 0);
    if (size > 0) {
        std::vector<BYTE> buf((size_t)size);
        DEVMODEA* dm = reinterpret_cast<DEVMODEA*>(buf.data());
        if (DocumentPropertiesA(nullptr, h, const_cast<char*>(name.c_str()), dm, nullptr, DM_OUT_BUFFER) ==
            IDOK) {
            // A DEVMODE member counts only when its bit in dmFields is set. The rest of the
            // settings stay as the driver gave them.
            dm->dmFields |= DM_ORIENTATION;
            dm->dmOrientation = orientation;
            // Both the printer's and the user's default: either may be read.
            PRINTER_INFO_8A global = {dm};
            PRINTER_INFO_9A user = {dm};
            // Level 8 sets the default for all users and level 9 the one of the current user.
            // Success needs both, and the second is not tried when the first fails.
            ok = SetPrinterA(h, 8, reinterpret_cast<BYTE*>(&global), 0) &&
                 SetPrinterA(h, 9, reinterpret_cast<BYTE*>(&user), 0);
        }
    }
    ClosePrinter(h);
    return ok;
}

bool RemovePrinter(const std::string& name) {
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE h;
    bool removed = false;
    if (OpenPrinterA(const_cast<char*>(name.c_str()), &h, &access)) {
        removed = DeletePrinter(h);
        ClosePrinter(h);
    }
    // Runs even when the printer could not be opened, so a command left without its printer is
    // cleared too. The return value speaks of the printer only.
    RemovePortCommand(PortOf(name));
    return removed;
}

std::vector<std::string> InstalledPrinters(bool oursOnly) {
    std::vector<std::string> names;
    DWORD need = 0, count = 0;
    // This call is expected to fail: it only fills in the number of bytes needed. No printers
    // means zero bytes and an empty result.
    EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &need, &count);
    if (need == 0) return names;
    std::vector<BYTE> buf(need);
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), need, &need, &count)) return names;
    // The strings of these records lie in the same buffer, so names are copied out before it goes
    // away.
    const PRINTER_INFO_2A* info = reinterpret_cast<const PRINTER_INFO_2A*>(buf.data());
    for (DWORD i = 0; i < count; ++i) {
        bool ours = info[i].pPortName && strncmp(info[i].pPortName, kPortPrefix, strlen(kPortPrefix)) == 0;
        if (!oursOnly || ours) names.push_back(info[i].pPrinterName);
    }
    return names;
}

std::vector<std::string> DeviceNames() {
    std::vector<char> buf(32768);
    // A null key asks for all key names of the section, each ended by a zero and the list by one
    // more. The loop below therefore stops at the first empty string.
    GetProfileStringA("Devices", nullptr, "", buf.data(), (DWORD)buf.size());
    std::vector<std::string> names;
    for (const char* p = buf.data(); *p; p += strlen(p) + 1) names.push_back(p);
    return names;
}

// Walks the XML by searching for tags rather than parsing it fully. Each page gives one entry,
// even an empty one, so that indexes match page numbers less one. For example, a char tag with
// bbox="72 90 80 102" and c="A" yields 'A' with x0 72, x1 80 and y 102.
std::vector<std::vector<PrintedChar>> ParsePrintedText(const std::string& xml) {
    std::vector<std::vector<PrintedChar>> pages;
    size_t at = 0;
    for (;;) {
        size_t page = xml.find("<page", at);
        if (page == std::string::npos) break;
        size_t end = xml.find("</page>", page);
        // A page without its closing tag runs to the end of the text, which also ends the outer
        // loop.
        if (end == std::string::npos) end = xml.size();
        std::vector<PrintedChar> chars;
        for (size_t c = xml.find("<char ", page); c != std::string::npos && c < end;
             c = xml.find("<char ", c + 1)) {
            size_t close = xml.find("/>", c);
            if (close == std::string::npos) break;
            std::string tag = xml.substr(c, close - c);
            std::string text = Unescape(Attribute(tag, "c"));
            int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            // Skips characters that are not exactly one byte after unescaping, such as UTF-8
            // sequences or a missing attribute, and boxes without four integers. The top edge y0
            // is read only to reach the later numbers.
            if (text.size() != 1 ||
                sscanf(Attribute(tag, "bbox").c_str(), "%d %d %d %d", &x0, &y0, &x1, &y1) != 4)
                continue;
            chars.push_back({text[0], x0, x1, y1});
        }
        pages.push_back(chars);
        at = end;
    }
    return pages;
}

// The pattern and the paths are appended directly, so outDir must end in a backslash. A missing
// folder or one without jobs gives an empty list.
std::vector<PrintedJob> PrintedJobs(const std::string& outDir) {
    std::vector<std::pair<int, PrintedJob>> found;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((outDir + "job-*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return {};
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        // Skips the four characters of "job-": "job-12" gives 12. A name without a number gives 0
        // and is passed over below.
        int number = atoi(fd.cFileName + 4);
        PrintedJob job;
        job.dir = outDir + fd.cFileName + "\\";
        // The "done" file marks a job whose output is complete. Without this check a waiting test
        // could read half-written pages or text.
        if (number <= 0 || !FileExists(job.dir + "done")) continue;
        job.postscript = ReadTextFile(job.dir + "job.ps");
        // Pages are counted up from 1 until a file is missing, so a gap in the numbers ends the
        // list.
        for (int page = 1; FileExists(job.dir + "page-" + std::to_string(page) + ".png"); ++page)
            job.pages.push_back(job.dir + "page-" + std::to_string(page) + ".png");
        job.text = ParsePrintedText(ReadTextFile(job.dir + "text.xml"));
        found.emplace_back(number, job);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    // Sorted by number, since the file system's order may put job-10 before job-9.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PrintedJob> jobs;
    for (auto& f : found) jobs.push_back(f.second);
    return jobs;
}

TestPrinters::TestPrinters(const std::vector<std::string>& names) {
    if (!InstallPrinterDriver(&error_)) return;
    // Removes all local printers, not just those on our ports, so tests see exactly the list they
    // asked for.
    for (const std::string& other : InstalledPrinters()) RemovePrinter(other);
    for (const std::string& name : names) {
        std::string dir = MakeTempDir("halvoprn");
        // Recorded before the printer is added: if that fails, the destructor still removes the
        // folder. Setup stops at the first failure, and error() tells which.
        printers_.emplace_back(name, dir);
        if (!AddSinkPrinter(name, dir, &error_)) return;
    }
}

TestPrinters::~TestPrinters() {
    for (const auto& p : printers_) {
        // The printer goes first, so no new job is sent to a folder that is being deleted.
        RemovePrinter(p.first);
        RemoveTree(p.second);
    }
}

std::string TestPrinters::OutDir(const std::string& name) const {
    for (const auto& p : printers_)
        if (p.first == name) return p.second;
    return std::string();
}

std::vector<PrintedJob> TestPrinters::Jobs(const std::string& name) const {
    std::string dir = OutDir(name);
    return dir.empty() ? std::vector<PrintedJob>() : PrintedJobs(dir);
}

// Each check reads all finished jobs anew from disk. More jobs than count also satisfy it, and an
// unknown name never does unless count is 0.
bool TestPrinters::WaitForJobs(const std::string& name, size_t count, DWORD ms) const {
    return WaitUntil([&] { return Jobs(name).size() >= count; }, ms);
}

bool ReadPng(const std::string& path, Image* out) {
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICBitmapSource* converted = nullptr;
    std::wstring wide(path.begin(), path.end());
    UINT w = 0, h = 0;
    // Each step runs only if the one before succeeded. Pointers not reached stay null, so the
    // releases below work after a failure at any point.
    if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
        SUCCEEDED(factory->CreateDecoderFromFilename(wide.c_str(), nullptr, GENERIC_READ,
                                                     WICDecodeMetadataCacheOnDemand, &decoder)) &&
        SUCCEEDED(decoder->GetFrame(0, &frame)) &&
        SUCCEEDED(WICConvertBitmapSource(GUID_WICPixelFormat32bppBGR, frame, &converted)) &&
        SUCCEEDED(converted->GetSize(&w, &h)) && w > 0 && h > 0) {
        std::vector<unsigned> pixels((size_t)w * h);
        // One row is w * 4 bytes without padding, which matches the vector of 32-bit pixels.
        if (SUCCEEDED(converted->CopyPixels(nullptr, w * 4, (UINT)(pixels.size() * 4),
                                            reinterpret_cast<BYTE*>(pixels.data())))) {
            // The fourth byte of this format is unused and may hold anything. Clearing it leaves
            // 0x00RRGGBB, so pixels can be compared directly.
            for (unsigned& p : pixels) p &= 0xFFFFFF;
            // The caller's image is changed only here, after all steps have succeeded.
            out->width = (int)w;
            out->height = (int)h;
            out->pixels.swap(pixels);
            ok = true;
        }
    }
    if (converted) converted->Release();
    if (frame) frame->Release();
    if (decoder) decoder->Release();
    if (factory) factory->Release();
    // Balances only a successful CoInitializeEx, which includes S_FALSE on a thread already
    // initialised. If the thread has another apartment model, the call fails and must not be
    // undone.
    if (SUCCEEDED(init)) CoUninitialize();
    return ok;
}

}  // namespace testkit
