// Writes the standard profile "Lab.CC", a Lab identity profile:
//   labccgen FILE
// A file already there is kept.
#include "colour/tools/labccgen.h"
#include "colour/tools/newfile.h"

#include <stdio.h>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: labccgen FILE\n");
        return 2;
    }
    const std::vector<uint8_t> bytes = labccgen::LabIdentityProfile();
    return WriteNewFile("labccgen", argv[1], bytes.data(), bytes.size()) ? 0 : 1;
}
