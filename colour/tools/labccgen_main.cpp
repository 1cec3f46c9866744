// Writes the standard profile "Lab.CC", a Lab identity profile:
//   labccgen FILE
// A file already there is kept.
#include "colour/tools/labccgen.h"

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: labccgen FILE\n");
        return 2;
    }
    if (FILE* existing = fopen(argv[1], "rb")) {
        fclose(existing);
        return 0;
    }
    const std::vector<uint8_t> bytes = labccgen::LabIdentityProfile();
    FILE* f = fopen(argv[1], "wb");
    if (!f) {
        fprintf(stderr, "labccgen: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok ? 0 : 1;
}
