// The resource headers of the shared library and of its tests against the
// modules that hold their ids: every id is there, every format text takes
// the conversions declared for it.
#include <gmock/gmock.h>

#include <string>

#include "shared/tests/resource.h"
#include "tools/testkit/testkit.h"

using testing::IsEmpty;

namespace {

// A module of the build beside the test program, loaded for its resources.
class DataModule {
public:
    explicit DataModule(const char* name)
        : module_(LoadLibraryExA((testkit::ProgramDir() + name).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    }
    ~DataModule() {
        if (module_) FreeLibrary(module_);
    }
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

std::string Header(unsigned id) {
    std::string text = testkit::ModuleResourceText(nullptr, id);
    EXPECT_FALSE(text.empty()) << "the header is a raw-data resource of the test program";
    return text;
}

TEST(ResourceHeaders, TheSharedLibrarysIdsAreInTheResourceLibrary) {
    DataModule sorvres("sorvres.dll");
    ASSERT_TRUE(sorvres.get());
    EXPECT_THAT(testkit::CheckResourceHeader(Header(IDR_SHARED_HEADER),
                                             {{"", sorvres.get()}, {"sorvres.dll", sorvres.get()}}),
                IsEmpty());
}

TEST(ResourceHeaders, TheWizardCarriesTheConfigurationsTextsAsItsOwn) {
    DataModule wizard("dupwizard.exe");
    DataModule sorvres("sorvres.dll");
    ASSERT_TRUE(wizard.get() && sorvres.get());
    EXPECT_THAT(testkit::CheckResourceHeader(Header(IDR_SHARED_HEADER),
                                             {{"", wizard.get()}, {"sorvres.dll", sorvres.get()}}),
                IsEmpty())
        << "the ids before the first module line are the wizard's own";
}

TEST(ResourceHeaders, TheTestsIdsAreInTheTestModules) {
    DataModule testres("testres.dll");
    ASSERT_TRUE(testres.get());
    EXPECT_THAT(testkit::CheckResourceHeader(
                    Header(IDR_SHARED_TESTS_HEADER),
                    {{"testres.dll", testres.get()}, {"shared_tests.exe", GetModuleHandleA(nullptr)}}),
                IsEmpty());
}

}  // namespace
