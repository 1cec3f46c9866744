// A suite configuration of the test's own with a colour directory
// ("color\"), a programs directory (the test program's by default, where
// the build puts "Sprof32.dll" and "ICCCODES.dll"), the shared ICC fixtures
// and system colour profiles written into it.
#pragma once

#include "colour/tools/sysprofgen.h"
#include "tools/testkit/testkit.h"

#include <string>
#include <vector>

class ColourTree {
public:
    // programsDir: the ProgramsDir value as written into "halvoapp.ini"
    // (empty: the test program's directory); noProgramsKey leaves the key
    // out.
    explicit ColourTree(const std::string& programsDir = "", bool noProgramsKey = false);
    ~ColourTree();
    ColourTree(const ColourTree&) = delete;
    ColourTree& operator=(const ColourTree&) = delete;

    // A path in the colour directory.
    std::string Color(const std::string& name) const;
    void WriteSystemProfile(const sysprofgen::SystemProfile& p, const std::string& name = "profiles.ccm");
    void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> ReadBytes(const std::string& name) const;
    // Copies a shared ICC fixture into the colour directory.
    void CopyFixture(const char* fixture, const std::string& as);
    // The system profile of the usual tree: the two fixture scanners, a
    // monitor, the CMYK and the RGB printer, copied as ".icm" files, and the
    // standard profile "Lab.CC" as the demo has it.
    void MakeStandardProfiles();
    // The colour library's books, user palette and user inks in the custom
    // and data directories (the configuration directory), which a colour
    // context reads when it opens.
    void MakeBooks();

    testkit::ConfigFixture cfg;
};

// The path of a shared ICC fixture.
std::string IccFixture(const char* name);
// Two paths name the same file (the configuration's directories come back
// in lower case).
bool SamePath(const std::string& a, const std::string& b);
