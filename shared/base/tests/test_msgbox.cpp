// The fatal error box: its caption names module, code, source and line.
#include <gtest/gtest.h>
#include "shared/base/loadstr.h"
#include "shared/base/msgbox.h"
#include "shared/base/resource.h"
#include "tools/testkit/testkit.h"

namespace {

std::string Str(HMODULE m, UINT id) { return testkit::ModuleString(m, id); }

std::string Caption(const std::string& module, int code, const char* source, int line) {
    return FormatResourceText<IDS_FATAL_CAPTION>(Str(hResourceInstance, IDS_FATAL_CAPTION).c_str(),
                                                 module.c_str(), code, source, line);
}

}  // namespace

TEST(FatalErrorBox, CaptionAndTextFollowTheCallersArguments) {
    HMODULE res = LoadLibraryA((testkit::ProgramDir() + "sorvres.dll").c_str());
    ASSERT_TRUE(res);
    hResourceInstance = res;
    InitErrorStrings();

    struct Case {
        int code;
        const char* source;
        int line;
        const char* module;  // null: the default name
        int flag;
        const char* shownSource;
        UINT textId;
    } cases[] = {
        {FATAL_UNKNOWN_UNIT, "units.cpp", 42, "", 0, "UNITS", IDS_FATAL_TEXT},
        {FATAL_NO_MEMORY, "listman.cpp", 7, nullptr, 0, "LISTMAN", IDS_FATAL_TEXT},
        {FATAL_NO_DATA, "clrpal", 310, "Colour", 1, "CLRPAL", IDS_FATAL_TEXT_COLOUR},
        {FATAL_RESIZE, "a.b.c", 1, "x", 0, "A", IDS_FATAL_TEXT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
        int answer = FatalErrorBox(c.code, c.source, c.line, c.module, c.flag);
        EXPECT_EQ(answer, IDOK) << "the box's answer comes back";
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        testkit::SeenBox box = boxes.Boxes()[0];
        std::string module = c.module ? c.module : Str(res, IDS_FATAL_DEFAULT_MODULE);
        EXPECT_EQ(box.caption, Caption(module, c.code, c.shownSource, c.line))
            << "the source loses everything from its first dot and is upper-cased";
        EXPECT_EQ(box.text, Str(res, c.textId)) << "the flag chooses the text";
        EXPECT_EQ(box.icon, testkit::IconKind::Stop);
    }
    hResourceInstance = nullptr;
    FreeLibrary(res);
}
