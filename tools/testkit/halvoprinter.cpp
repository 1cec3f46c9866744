// Sets up the printers of the demo and cleans up after the tests:
//   halvoprinter add NAME OUTDIR   a printer whose jobs the print sink keeps in OUTDIR
//   halvoprinter remove NAME
//   halvoprinter clear             removes every printer on one of our ports
//   halvoprinter list
// OUTDIR is a Windows path. The exit code is 0 on success.
#include "tools/testkit/testprinter.h"
#include <cstdio>

using namespace testkit;

namespace {

int Usage() {
    fprintf(stderr, "usage: halvoprinter add NAME OUTDIR | remove NAME | clear | list\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::string cmd = argv[1];
    if (cmd == "add" && argc == 4) {
        std::string error;
        std::string dir = argv[3];
        if (!dir.empty() && dir.back() != '\\') dir += '\\';
        CreateDirectoryA(dir.c_str(), nullptr);
        if (!InstallPrinterDriver(&error) || !AddSinkPrinter(argv[2], dir, &error)) {
            fprintf(stderr, "halvoprinter: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (cmd == "remove" && argc == 3) return RemovePrinter(argv[2]) ? 0 : 1;
    if (cmd == "clear" && argc == 2) {
        for (const std::string& name : InstalledPrinters(true)) RemovePrinter(name);
        return 0;
    }
    if (cmd == "list" && argc == 2) {
        for (const std::string& name : DeviceNames()) printf("%s\n", name.c_str());
        return 0;
    }
    return Usage();
}
