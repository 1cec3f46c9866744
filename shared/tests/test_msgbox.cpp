// The fatal error box: its caption names module, code, source and line.
#include <gtest/gtest.h>
#include "shared/loadstr.h"
#include "shared/msgbox.h"
#include "tools/testkit/testkit.h"
#include <cstdio>

namespace {

std::string Str(HMODULE m, UINT id) {
    char buf[300] = "";
    int n = LoadStringA(m, id, buf, sizeof buf);
    return std::string(buf, n > 0 ? n : 0);
}

std::string Caption(const std::string& module, int code, const char* source, int line) {
    HMODULE res = hResourceInstance;
    char buf[300];
    snprintf(buf, sizeof buf, Str(res, 20848).c_str(), module.c_str(), code, source, line);
    return buf;
}

} // namespace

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
        {5002, "units.cpp", 42, "", 0, "UNITS", 20850},
        {1000, "listman.cpp", 7, nullptr, 0, "LISTMAN", 20850},
        {1001, "clrpal", 310, "Colour", 1, "CLRPAL", 20849},
        {1002, "a.b.c", 1, "x", 0, "A", 20850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
        int answer = FatalErrorBox(c.code, c.source, c.line, c.module, c.flag);
        EXPECT_EQ(answer, IDOK) << "the box's answer comes back";
        ASSERT_TRUE(boxes.WaitForBoxes(1, 5000));
        testkit::SeenBox box = boxes.Boxes()[0];
        std::string module = c.module ? c.module : Str(res, 20851);
        EXPECT_EQ(box.caption, Caption(module, c.code, c.shownSource, c.line))
            << "the source loses everything from its first dot and is upper-cased";
        EXPECT_EQ(box.text, Str(res, c.textId)) << "the flag chooses the text";
        EXPECT_EQ(box.icon, testkit::IconKind::Stop);
    }
    hResourceInstance = nullptr;
    FreeLibrary(res);
}
