#include "colour/tests/colourtree.h"
#include "colour/tools/clrbooks.h"
#include "colour/tools/labccgen.h"
#include "colour/win/clrcatalog.h"
#include "colour/clrengine.h"
#include "colour/clrsysprof.h"
#include "shared/dialogs/sharedcfg.h"

#include <gtest/gtest.h>

#include <windows.h>

std::string IccFixture(const char* name) { return std::string(COLOUR_ICC_FIXTURES) + name; }

ColourTree::ColourTree(const std::string& programsDir, bool noProgramsKey) {
    ResetSharedConfigForTesting();
    SetProductKey(cfg.productKey().c_str());
    std::string ini = "[Config]\r\nColorDir=.\\color\\\r\n";
    if (!noProgramsKey)
        ini += "ProgramsDir=" + (programsDir.empty() ? testkit::ProgramDir() : programsDir) + "\r\n";
    cfg.MakeStandard(ini);
    CreateDirectoryA(cfg.path("color").c_str(), nullptr);
    EXPECT_EQ(LoadSharedConfig(0), 1);
    CLRForgetSystemProfileForTesting();
    CLRForgetProfileEngineForTesting();
    CLRForgetCatalogFirstCallForTesting();
}

ColourTree::~ColourTree() {
    CLRForgetSystemProfileForTesting();
    CLRForgetProfileEngineForTesting();
    SetProductKey("");
    ResetSharedConfigForTesting();
}

std::string ColourTree::Color(const std::string& name) const { return cfg.path("color\\" + name); }

void ColourTree::WriteSystemProfile(const sysprofgen::SystemProfile& p, const std::string& name) {
    WriteBytes(name, sysprofgen::SystemProfileFile(p));
}

void ColourTree::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(Color(name).c_str(), "wb");
    ASSERT_TRUE(f) << name;
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
}

std::vector<uint8_t> ColourTree::ReadBytes(const std::string& name) const {
    std::vector<uint8_t> bytes;
    if (FILE* f = fopen(Color(name).c_str(), "rb")) {
        int c;
        while ((c = fgetc(f)) != EOF) bytes.push_back(uint8_t(c));
        fclose(f);
    }
    return bytes;
}

void ColourTree::CopyFixture(const char* fixture, const std::string& as) {
    ASSERT_TRUE(CopyFileA(IccFixture(fixture).c_str(), Color(as).c_str(), FALSE)) << fixture;
}

void ColourTree::MakeStandardProfiles() {
    CopyFixture("Lexmark_X110.icc", "Lexmark.icm");
    CopyFixture("Upper_Right.icc", "UpperRight.icm");
    CopyFixture("sRGB2014.icc", "sRGB.icm");
    CopyFixture("US_Web_Coated_SWOP_CMYK.icc", "SWOP.icm");
    CopyFixture("ColorGATE_Sihl_PhotoPaper.icc", "Sihl.icm");
    sysprofgen::SystemProfile p;
    p.scanner = "Lexmark.icm";
    p.monitor = "sRGB.icm";
    p.composite = "Sihl.icm";
    p.separations = "SWOP.icm";
    WriteSystemProfile(p);
    WriteBytes("Lab.CC", labccgen::LabIdentityProfile());
}

void ColourTree::MakeBooks() {
    auto write = [this](const std::string& name, const std::vector<uint8_t>& bytes) {
        FILE* f = fopen(cfg.path(name).c_str(), "wb");
        ASSERT_TRUE(f) << name;
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    };
    const std::string ink = clrbooks::InkFile();
    write("quelmark.ink", std::vector<uint8_t>(ink.begin(), ink.end()));
    write("pantone.hex", clrbooks::HexFile());
    write("quelmark.cpl", clrbooks::UserPaletteFile());
    CreateDirectoryA(cfg.path("palettes").c_str(), nullptr);
    write("palettes\\userinks.cpl", clrbooks::UserInksFile());
}

bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }
