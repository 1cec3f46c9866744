// System colour profiles ("profiles.ccm") for the tests and the demo
// configuration: a RIFF file of form "sp71" with the "comh" and "head"
// chunks the colour library reads, and one chunk it skips.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace sysprofgen {

struct SystemProfile {
    // Profile file names relative to the colour directory.
    std::string scanner, monitor, composite, separations;
    // Device flags of scanner, monitor, composite and separations printer:
    // 2 the named profile is used, 3 no profile.
    uint8_t flags[4] = {2, 2, 2, 2};
    int32_t compositeViaCmyk = 0;  // comh word 548
    int32_t compositeTakes = 1;    // comh word 560: 0 when the composite profile takes CMYK
    std::string form = "sp71";     // the RIFF form type
    size_t comhSize = 588;         // a shorter chunk is one the library cannot read
};

std::vector<uint8_t> SystemProfileFile(const SystemProfile& p);
// Offsets of the names in "head".
enum { kMonitorNameAt = 136, kCompositeNameAt = 1196, kSeparationsNameAt = 2416, kScannerNameAt = 3672 };
// Writes bytes at offset into a file's "head" chunk image (for names that
// the plain fields cannot hold: unterminated ones).
void PatchHead(std::vector<uint8_t>* file, size_t offset, const std::vector<uint8_t>& bytes);

}  // namespace sysprofgen
