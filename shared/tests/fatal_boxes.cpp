#include "shared/tests/fatal_boxes.h"
#include "shared/base/msgbox.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include "shared/base/loadstr.h"
#include "shared/base/resource.h"
#include "tools/testkit/testkit.h"

struct FatalBoxes::Watch {
    testkit::MsgBoxWatcher boxes{GetCurrentProcessId()};
};

ResourceLibraryScope::ResourceLibraryScope() {
    if (hResourceInstance) return;
    HMODULE library = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
    ok_ = library != nullptr;
    library_ = library;
    hResourceInstance = library;
    InitErrorStrings();
}

ResourceLibraryScope::~ResourceLibraryScope() {
    if (!library_) return;
    hResourceInstance = nullptr;
    InitErrorStrings();
    FreeLibrary(static_cast<HMODULE>(library_));
}

FatalBoxes::FatalBoxes() : watch_(new Watch) {}
FatalBoxes::~FatalBoxes() = default;

// The caption format is "module - Error code in SOURCE, line n".
std::vector<FatalCall> FatalBoxes::Calls(size_t count) {
    if (count) watch_->boxes.WaitForBoxes(count, 5000);
    char defaultModule[260] = "";
    LoadStringA(hResourceInstance, IDS_FATAL_DEFAULT_MODULE, defaultModule, sizeof defaultModule);
    std::vector<FatalCall> calls;
    for (const testkit::SeenBox& box : watch_->boxes.Boxes()) {
        FatalCall call{0, "", 0, ""};
        size_t at = box.caption.find(" - Error ");
        char source[260] = "";
        if (at != std::string::npos) {
            call.module = box.caption.substr(0, at);
            sscanf(box.caption.c_str() + at, " - Error %d in %259[^,], line %d", &call.code, source,
                   &call.line);
        }
        call.source = source;
        if (call.module == defaultModule) call.module = "(default)";
        calls.push_back(call);
    }
    return calls;
}

#else

namespace {
std::vector<FatalCall> g_calls;
}

int FatalErrorBox(int code, const char* sourceFile, int line, const char* moduleName, int flag) {
    std::string source = sourceFile ? sourceFile : "";
    source = source.substr(0, source.find('.'));
    for (char& c : source) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    g_calls.push_back({code, source, line, moduleName ? moduleName : "(default)"});
    return 1;
}

struct FatalBoxes::Watch {};

ResourceLibraryScope::ResourceLibraryScope() {}
ResourceLibraryScope::~ResourceLibraryScope() {}

FatalBoxes::FatalBoxes() { g_calls.clear(); }
FatalBoxes::~FatalBoxes() = default;

std::vector<FatalCall> FatalBoxes::Calls(size_t) { return g_calls; }

#endif
