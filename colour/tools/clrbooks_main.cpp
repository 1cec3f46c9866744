// Writes the invented colour books where the programs look for them:
//   clrbooks DATADIR CUSTOMDIR
// DATADIR gets "quelmark.ink" and "pantone.hex", CUSTOMDIR "quelmark.cpl" and
// "palettes/userinks.cpl" (the folder must exist). Files already there are
// kept.
#include "colour/tools/clrbooks.h"
#include "colour/tools/newfile.h"

#include <stdio.h>
#include <string>

namespace {
bool Write(const std::string& path, const void* data, size_t size) {
    return WriteNewFile("clrbooks", path, data, size);
}
std::string Join(std::string dir, const char* name) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir + name;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: clrbooks DATADIR CUSTOMDIR\n");
        return 2;
    }
    std::string ink = clrbooks::InkFile();
    std::vector<uint8_t> hex = clrbooks::HexFile(), user = clrbooks::UserPaletteFile(),
                         inks = clrbooks::UserInksFile();
    bool ok = Write(Join(argv[1], "quelmark.ink"), ink.data(), ink.size());
    ok = Write(Join(argv[1], "pantone.hex"), hex.data(), hex.size()) && ok;
    ok = Write(Join(argv[2], "quelmark.cpl"), user.data(), user.size()) && ok;
    ok = Write(Join(Join(argv[2], "palettes"), "userinks.cpl"), inks.data(), inks.size()) && ok;
    return ok ? 0 : 1;
}
