// The scanner test: profiles the scanner of a setting and fills the setting
// from what the scanner reports, with one further setting for its flatbed
// and one for its document feeder when it has them.
#pragma once
#include "platform/afx/afxwin.h"
#include "scanner/protocol/scansettingvalues.h"
#include <vector>

class CScanProgressSink;
class CScanProtocol;

class CScanTest {
public:
    CScanTest() = default;
    virtual ~CScanTest() = default;
    CScanTest(const CScanTest&) = delete;
    CScanTest& operator=(const CScanTest&) = delete;

    virtual int IsProfiled(CScanProtocol* protocol) = 0;
    // Nonzero when the profile ran; the setting is filled in place.
    virtual int Run(CScanProtocol* protocol, ScanSettingValues* setting) = 0;

    // Remembers the setting's name, then runs the test.
    int Start(CScanProtocol* protocol, ScanSettingValues* setting);
    // Where the run shows its progress (not owned); none: no status window.
    void SetProgressSink(CScanProgressSink* sink) { m_progress = sink; }
    // Asks a run under way (one of its messages led here) to end at its next
    // step as a cancel: nothing written, the setting left as it was.
    virtual void Stop() {}
    // The process ends during the run and the run cannot finish below the
    // caller: stops it and ends its work at once (the scanner closed down,
    // the profile file as it was).
    virtual void Abandon() { Stop(); }

    const CString& GetSettingName() const { return m_settingName; }
    // Settings made by a run, for whoever ran the test to take over.
    const std::vector<ScanSettingValues>& GetCreatedSettings() const { return m_createdSettings; }

protected:
    CString m_settingName;
    std::vector<ScanSettingValues> m_createdSettings;
    CScanProgressSink* m_progress = nullptr;
};

class CISISTest : public CScanTest {
public:
    int IsProfiled(CScanProtocol*) override { return 0; }
    int Run(CScanProtocol*, ScanSettingValues*) override { return 0; }
};

// The test of a ScanProtocolKind; null for any other kind or when memory
// cannot be had.
CScanTest* CreateTest(int kind);

// Deletes a test or a protocol through its virtual destructor; null is ignored.
template <class T>
void DeleteViaVirtualDestructor(T* object) {
    delete object;
}
