#include "scanner/tests/colourconfig.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <vector>

#include "colour/tools/clrbooks.h"
#include "colour/tools/sysprofgen.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f) << path;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

void MakeStandardWithColour(testkit::ConfigFixture& cfg) {
    cfg.MakeStandard("[Config]\r\nProgramsDir=" + testkit::ProgramDir() + "\r\n");
    const std::string ink = clrbooks::InkFile();
    WriteBytes(cfg.path("quelmark.ink"), std::vector<uint8_t>(ink.begin(), ink.end()));
    WriteBytes(cfg.path("pantone.hex"), clrbooks::HexFile());
    WriteBytes(cfg.path("quelmark.cpl"), clrbooks::UserPaletteFile());
    CreateDirectoryA(cfg.path("palettes").c_str(), nullptr);
    WriteBytes(cfg.path("palettes\\userinks.cpl"), clrbooks::UserInksFile());
    sysprofgen::SystemProfile none;
    for (uint8_t& flag : none.flags) flag = 3;
    WriteBytes(cfg.path("profiles.ccm"), sysprofgen::SystemProfileFile(none));
}
