// Writes a system colour profile naming four device profiles:
//   sysprofgen FILE SCANNER MONITOR COMPOSITE SEPARATIONS
// The names are relative to the colour directory; "-" marks a device
// without a profile. A file already there is kept.
#include "colour/tools/newfile.h"
#include "colour/tools/sysprofgen.h"

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc != 6) {
        fprintf(stderr, "usage: sysprofgen FILE SCANNER MONITOR COMPOSITE SEPARATIONS\n");
        return 2;
    }
    sysprofgen::SystemProfile p;
    std::string* names[4] = {&p.scanner, &p.monitor, &p.composite, &p.separations};
    for (int i = 0; i < 4; ++i) {
        if (strcmp(argv[2 + i], "-") == 0) {
            p.flags[i] = 3;
        } else {
            *names[i] = argv[2 + i];
        }
    }
    const std::vector<uint8_t> bytes = sysprofgen::SystemProfileFile(p);
    return WriteNewFile("sysprofgen", argv[1], bytes.data(), bytes.size()) ? 0 : 1;
}
