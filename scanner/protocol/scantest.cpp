#include "scanner/protocol/scantest.h"
#include "scanner/protocol/scankinds.h"
#include <new>

int CScanTest::Start(CScanProtocol* protocol, ScanSettingValues* setting) {
    m_settingName = setting ? setting->Name : CString();
    return Run(protocol, setting);
}

namespace {

CScanTest* MakeIsisTest() { return new (std::nothrow) CISISTest; }

struct TestMaker {
    ScanProtocolKind kind;
    CScanTest* (*make)();
};
const TestMaker kTestMakers[] = {{kScanTwain, MakeTwainTest}, {kScanIsis, MakeIsisTest}};

}  // namespace

CScanTest* CreateTest(int kind) {
    for (const TestMaker& maker : kTestMakers)
        if (maker.kind == kind) return maker.make();
    return nullptr;
}
