#include "colour/tests/icctags.h"

#include <stdio.h>
#include <string.h>

namespace icctags {

namespace {

uint32_t TagCount(const std::vector<uint8_t>& p) {
    if (p.size() < 132) return 0;
    const uint32_t count = uint32_t(p[128]) << 24 | p[129] << 16 | p[130] << 8 | p[131];
    return (p.size() - 132) / 12 < count ? uint32_t((p.size() - 132) / 12) : count;
}

}  // namespace

std::vector<uint8_t> ReadFixture(const std::string& dir, const char* fixture) {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen((dir + fixture).c_str(), "rb")) {
        for (int c; (c = fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        fclose(f);
    }
    return bytes;
}

std::vector<uint8_t> WithoutTags(std::vector<uint8_t> profile, const std::vector<std::string>& tags) {
    for (uint32_t i = 0, count = TagCount(profile); i < count; ++i) {
        uint8_t* sig = &profile[132 + 12 * i];
        for (const std::string& t : tags)
            if (memcmp(sig, t.data(), 4) == 0) sig[0] = 'z';
    }
    return profile;
}

std::vector<uint8_t> WithTextTags(std::vector<uint8_t> profile,
                                  const std::vector<std::pair<std::string, std::string>>& texts) {
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) profile[at + i] = uint8_t(v >> (24 - 8 * i));
    };
    const uint32_t count = TagCount(profile);
    if (profile.size() < 132) return profile;
    for (const auto& t : texts) {
        while (profile.size() % 4) profile.push_back(0);
        const size_t at = profile.size();
        for (char c : std::string("text\0\0\0\0", 8) + t.second) profile.push_back(uint8_t(c));
        profile.push_back(0);
        for (uint32_t i = 0; i < count; ++i)
            if (memcmp(&profile[132 + 12 * i], t.first.data(), 4) == 0) {
                put32(132 + 12 * i + 4, uint32_t(at));
                put32(132 + 12 * i + 8, uint32_t(profile.size() - at));
            }
    }
    put32(0, uint32_t(profile.size()));
    return profile;
}

}  // namespace icctags
