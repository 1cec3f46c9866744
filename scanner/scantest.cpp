#include "scanner/scantest.h"
#include "scanner/scansetting.h"

int CScanTest::Start(CScanProtocol* protocol, CScanSetting* setting) {
    m_settingName = setting ? setting->GetSectionName() : CString();
    return Run(protocol, setting);
}

// No test is built into the program yet, as no protocol opens.
CScanTest* CreateTest(int kind) { return nullptr; }
