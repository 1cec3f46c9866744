// A transform host for the colour tests over the engine core itself: the
// chain profiles are fixture bytes by name, device copies and flags are
// what the test sets, and every engine call is counted. Installing one
// makes it the library's host until it goes.
#pragma once

#include "colour/clrxform.h"

#include <map>
#include <string>
#include <vector>

struct CoreHost {
    // Chain profile file name ("ThMon.CC", "PrnCMYK.cc", ...) -> bytes.
    std::map<std::string, std::vector<uint8_t> > profiles;
    std::map<std::string, std::string> iniValues;  // "Color.ini" keys
    bool engineStarts = true;
    bool systemProfileRead = true;
    int deviceOn[4] = {1, 1, 1, 1};
    int compositeViaCMYK = 0;
    int compositeProfileCMYK = 0;
    bool copiesFail = false;
    std::vector<int> copies;         // devices copied, in order
    std::vector<std::string> loads;  // profiles loaded, in order
    std::vector<int> linkKinds;      // kinds asked of SpXformGet, in order
    int starts = 0, evaluations = 0, begun = 0, reset = 0, enginesEnded = 0, stateEnded = 0;
    int liveTransforms = 0, liveProfiles = 0;
    // Order of the teardown steps ("engine", "state").
    std::vector<std::string> teardown;

    CoreHost();
    ~CoreHost();
    // The fixture of the engine's tests by file name.
    static std::vector<uint8_t> Fixture(const char* name);
    // The usual chain profiles: working sRGB, monitor Display P3, composite
    // printer the LUT sRGB, separations the SWOP CMYK profile, the
    // project's own Lab identity as "Lab.CC".
    void PutStandardProfiles();

    static CoreHost* current;

private:
    CLRXformHost table_;
    const CLRXformHost* before_;
};

// The engine core's own evaluation of a chain of (file, render mode, kind)
// links from in to out, for comparing with the library; false when the
// chain cannot be built or the buffers do not fit.
struct CoreLink {
    const char* profile;
    int renderMode;
    int kind;
};
bool CoreEvaluate(const CoreHost& host, const std::vector<CoreLink>& links, const SpBuffer& in,
                  const SpBuffer& out);
