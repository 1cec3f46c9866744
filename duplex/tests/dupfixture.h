// Helpers of the wizard's tests: reading what landed in the settings file,
// the wizard's own texts, and for the in-process tests a suite
// configuration of the test's own, loaded afresh.
#pragma once
#include <gtest/gtest.h>
#include "shared/dialogs/sharedcfg.h"
#include "tools/testkit/testkit.h"
#include <windows.h>
#include <string>

// The value of key in section of an INI file; "" when there is none.
inline std::string ReadIni(const std::string& path, const char* section, const char* key) {
    char buf[256] = "";
    GetPrivateProfileStringA(section, key, "", buf, sizeof buf, path.c_str());
    return buf;
}

// A string of dupwizard.exe's own resources (beside the test program).
inline std::string WizardString(UINT id) {
    static HMODULE module =
        LoadLibraryExA((testkit::ProgramDir() + "dupwizard.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return module ? testkit::ModuleString(module, id) : std::string();
}

// Each test reads a configuration of its own: the product key names the
// fixture's registry key, and nothing loaded before is remembered.
class InProcessConfig : public ::testing::Test {
protected:
    void SetUp() override {
        SetProductKey(cfg.productKey().c_str());
        ResetSharedConfigForTesting();
    }
    void TearDown() override {
        ResetSharedConfigForTesting();
        SetProductKey("");
    }
    std::string Value(const char* section, const char* key) const {
        return ReadIni(cfg.path("halvoprn.ini"), section, key);
    }
    testkit::ConfigFixture cfg;
};
