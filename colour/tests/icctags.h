// Profiles for the tests made from the shared ICC fixtures: their bytes, and
// copies whose text tags are renamed away or hold texts of the test's own.
#pragma once

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace icctags {

// The bytes of a fixture of dir (a path ending in a separator); empty when
// it cannot be read.
std::vector<uint8_t> ReadFixture(const std::string& dir, const char* fixture);

// The profile with its tags of the given signatures renamed, so that it
// lacks them.
std::vector<uint8_t> WithoutTags(std::vector<uint8_t> profile, const std::vector<std::string>& tags);

// The profile whose tags of the given signatures become text tags (appended
// at the end) holding the given texts.
std::vector<uint8_t> WithTextTags(std::vector<uint8_t> profile,
                                  const std::vector<std::pair<std::string, std::string>>& texts);

}  // namespace icctags
