#include "scanner/sorvane.h"
#include "scanner/protocol/scanerrorsink.h"
#include "scanner/protocol/scanprotocol.h"
#include "scanner/protocol/scantest.h"
#include "scanner/scansetting.h"
#include "scanner/settingstore.h"
#include "scanner/warnunsaveddlg.h"
#include "scanner/launchtoken.h"
#include "scanner/resource.h"
#include "scanner/sorvanedlg.h"
#include "scanner/statusdlg.h"
#include "colour/win/clrcontext.h"
#include "colour/win/clrwinhost.h"
#include "platform/afx/afxhandle.h"
#include "shared/dialogs/libinit.h"
#include "shared/base/loadstr.h"
#include "shared/controls/numbox.h"
#include "shared/panels/rollupmgr.h"
#include "shared/dialogs/sharedcfg.h"
#include "shared/base/utils.h"
#include <cstring>
#include <new>
#include <string>
#include <unordered_set>

namespace {
// Held from the start until ExitInstance.
CKernelHandle g_mutex;
char g_configDir[MAX_PATH_LEN];

// The exit code of a start whose main dialog could not be shown.
const int kExitNoMainWindow = 1;

// For a resource library that lacks the text too.
const char kMainDialogMissing[] =
    "The scanner configuration cannot show its main window: dialog %d of the resource library\n%s\nis "
    "missing or damaged.";

// A start-up box, owned by the desktop window as no window of ours exists;
// the program's own title stands in for a caption the library lacks.
void StartupBox(const std::string& text, UINT icon) {
    const char* caption = LoadStr(IDS_SORVANE_CAPTION);
    if (!*caption) caption = LoadStr(IDS_SORVANE_TITLE);
    MessageBoxA(GetDesktopWindow(), text.c_str(), caption, icon | MB_OK);
}
}  // namespace

CSorvaneApp theApp;

// Registered after the application object is built.
static const UINT g_doneMessage = RegisterWindowMessageA("ScannerConfigurationDone");

void PostDoneMessage() { ::PostMessageA(HWND_BROADCAST, g_doneMessage, 0, 0); }
const char* GetProgramConfigDir() { return g_configDir; }

BEGIN_MESSAGE_MAP(CSorvaneApp, WHalvoWinApp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CSorvaneApp::CSorvaneApp()
    : WHalvoWinApp(nullptr),
      m_numboxRegistered(0),
      m_errorSink(new (std::nothrow) CfgErrorObject),
      m_protocolKind(0),
      m_statusDialog(nullptr),
      m_twain(nullptr),
      m_isis(nullptr),
      m_colorContext(nullptr) {}

CSorvaneApp::~CSorvaneApp() { delete m_errorSink; }

BOOL CSorvaneApp::InitInstance() {
    hAppInstance = m_hInstance;
    // The colour library on the system: the configuration's files, its boxes
    // and strings, the busy cursor and the colour-profile engine.
    CLRInstallWindowsHost();

    HINSTANCE resources = LoadResourceLibrary("sorvres.dll");
    if (!resources) return FALSE;
    hResourceInstance = resources;
    AfxSetResourceHandle(resources);

    // One instance at a time.
    g_mutex.Reset(CreateMutexA(nullptr, TRUE, "Sorvane8"));
    if (g_mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        StartupBox(LoadStr(IDS_SORVANE_RUNNING), MB_ICONSTOP);
        ReleaseMutex(g_mutex.Get());
        g_mutex.Reset();
        return FALSE;
    }

    // Started by the suite: the whole command line is the token.
    if (strcmp(GetCommandLineA(), SORVANE_LAUNCH_TOKEN) != 0) {
        StartupBox(LoadStr(IDS_SORVANE_NOT_LAUNCHED), MB_ICONINFORMATION);
        return FALSE;
    }

    WHalvoWinApp::InitInstance();
    EnableFlatLook(TRUE);

    if (!InitSharedConfig()) return FALSE;
    if (GetConfigDir(g_configDir, sizeof g_configDir) == 0) return FALSE;

    m_colorContext = CLROpenColorContext(g_configDir, nullptr, 5);
    if (!m_colorContext) return FALSE;

    if (!InitUtilityLibrary()) return FALSE;

    // The panels' drag format and the classes their archives load; the
    // program makes no panels itself.
    RegisterRollupClasses();

    m_numboxRegistered = RegisterNumboxClass();
    if (!m_numboxRegistered) return FALSE;

    // The help file beside the program, never one found in the current directory.
    char help[MAX_PATH];
    AfxReplaceString(m_pszHelpFilePath,
                     GetPathBesideProgram("sorvane.hlp", help, sizeof help) ? help : "sorvane.hlp");
    Enable3dControls();

    LoadSettings();
    if (!RunMainDialog()) m_noMainWindow = true;
    return FALSE;
}

BOOL CSorvaneApp::RunMainDialog() {
    CSorvaneDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    if (dlg.WasShown()) return TRUE;
    // A main window destroyed while it was being created has asked for the
    // end of the program; the box would end at once on that request.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    char library[MAX_PATH] = "sorvres.dll";
    GetModuleFileNameA(hResourceInstance, library, sizeof library);
    std::string text = FormatResource<IDS_MAIN_DIALOG_MISSING>(IDD_SORVANE, library);
    if (text.empty())
        text = FormatResourceText<IDS_MAIN_DIALOG_MISSING>(kMainDialogMissing, IDD_SORVANE, library);
    StartupBox(text, MB_ICONSTOP);
    // The suite's scanning program waits for the end of the configuration,
    // also of one that never showed its window.
    PostDoneMessage();
    return FALSE;
}

int CSorvaneApp::ExitInstance() {
    if (g_mutex) {
        ReleaseMutex(g_mutex.Get());
        g_mutex.Reset();
    }
    EnableFlatLook(FALSE);
    int code = WHalvoWinApp::ExitInstance();
    if (IsUtilityLibraryInitialized()) TermUtilityLibrary();
    if (m_numboxRegistered) {
        UnregisterNumboxClass();
        m_numboxRegistered = 0;
    }
    if (m_colorContext) {
        CLRCloseColorContext(m_colorContext);
        m_colorContext = nullptr;
    }
    FreeSettings();
    return m_noMainWindow && code == 0 ? kExitNoMainWindow : code;
}

void CSorvaneApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    WHalvoWinApp::WinHelp(dwData, nCmd == HELP_CONTEXT ? HELP_CONTEXTPOPUP : nCmd);
}

void CSorvaneApp::CreateStatusDialog() {
    CloseStatusDialog();
    CStatusDialog* dialog = new (std::nothrow) CStatusDialog(m_pMainWnd);
    if (dialog && !dialog->Create()) {
        delete dialog;
        dialog = nullptr;
    }
    m_statusDialog = dialog;
}

void CSorvaneApp::SetStatus(int percent, const char* text) {
    if (!m_statusDialog) return;
    m_statusDialog->SetStatusText(text);
    m_statusDialog->SetPercent(percent);
}

void CSorvaneApp::CloseStatusDialog() {
    if (!m_statusDialog) return;
    m_statusDialog->DestroyWindow();
    delete m_statusDialog;
    m_statusDialog = nullptr;
}

// ---------------------------------------------------------------------------
// The settings store.

namespace {

// This scanner is never tested.
const char kRefusedScanner[] = "SprintScan 35 (16-bit)";

ProtocolFactory g_createProtocol = CreateProtocol;
ScanTestFactory g_createTest = CreateTest;

// A setting belongs to a scanner by its DriverName, which comes back from the
// file as the profile functions give values back.
bool IsSameScanner(const char* driverName, const char* scanner) {
    return CleanProfileValue(driverName) == CleanProfileValue(scanner);
}

void RemoveName(CStringArray& list, const char* name) {
    for (int i = 0; i < list.GetSize(); ++i) {
        if (list[i] == name) {
            list.RemoveAt(i);
            return;
        }
    }
}

// Tells the user once per operation that a setting did not reach the file,
// however many did not: the text names the setting and the file.
template <unsigned TextId>
class FileFailureReport {
public:
    BOOL Note(const CCfgEntry& entry, BOOL ok) {
        if (!ok && !m_failed) {
            m_failed = true;
            m_name = entry.GetSectionName();
            m_path = entry.GetFilePath();
        }
        return ok;
    }
    void Show() const {
        if (!m_failed) return;
        AfxMessageBox(FormatResource<TextId>(m_name.GetString(), m_path.GetString()).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
    }

private:
    bool m_failed = false;
    CString m_name, m_path;
};

// The copy is unsaved.
BOOL CopyValues(CScanSetting* to, const CScanSetting* from) {
    if (!to || !from) return FALSE;
    to->CopyFrom(*from);
    return TRUE;
}

// A name that would be longer than a section name can be was refused.
void ReportNameTooLong() {
    AfxMessageBox(FormatResource<IDS_NAME_TOO_LONG>(kLongestSectionName).c_str(), MB_OK | MB_ICONEXCLAMATION);
}

std::unique_ptr<CScanSetting> NewSetting(const char* path, const char* name) {
    return std::unique_ptr<CScanSetting>(new (std::nothrow) CScanSetting(path, name));
}

}  // namespace

void SetStoreFactoriesForTesting(ProtocolFactory protocols, ScanTestFactory tests) {
    g_createProtocol = protocols ? protocols : CreateProtocol;
    g_createTest = tests ? tests : CreateTest;
}

// ---------------------------------------------------------------------------

CScanSetting* CSorvaneApp::GetWorkingSetting(const char* name) const { return m_settings.Find(name); }
CScanSetting* CSorvaneApp::GetUndoSetting(const char* name) const { return m_undoSettings.Find(name); }

void CSorvaneApp::LoadSettings() {
    CString path = ConfigFilePath(kSettingsFile);
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return;
    CStringArray sections;
    if (!ReadSectionNames(path, sections)) return;
    // "Protocols" is the file's own section, not a setting; a name that
    // differs from an earlier one only in case is that same section. Each
    // name is folded once, not compared with every earlier one.
    std::unordered_set<std::string> taken = {FoldProfileName(kProtocolsSection)};
    for (int i = 0; i < m_settingNames.GetSize(); ++i) taken.insert(FoldProfileName(m_settingNames[i]));
    for (int i = 0; i < sections.GetSize(); ++i) {
        const CString& name = sections[i];
        // A name the profile functions cannot take whole would read and write
        // another section: its own stays in the file untouched.
        if (name.IsEmpty() || !IsStorableSettingName(name)) continue;
        if (!taken.insert(FoldProfileName(name)).second) continue;
        std::unique_ptr<CScanSetting> setting = NewSetting(path, name);
        if (!setting) continue;
        setting->Load();
        AdoptSetting(std::move(setting), false);
    }
}

void CSorvaneApp::FreeSettings() {
    m_settings.Clear();
    m_undoSettings.Clear();
    m_settingNames.RemoveAll();
    m_scannerSettings.RemoveAll();
    // The names would name what is gone.
    m_currentSetting.Empty();
    m_currentScanner.Empty();
}

CScanProtocol* CSorvaneApp::CreateAndOpenProtocol(int kind) {
    HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    CScanProtocol* protocol = g_createProtocol(kind, m_errorSink, main, nullptr);
    if (protocol && !protocol->Open()) {
        delete protocol;
        protocol = nullptr;
    }
    if (protocol) m_protocolKind = kind;
    return protocol;
}

void CSorvaneApp::StartProtocols() {
    DeleteProtocols();
    m_protocolKind = 0;
    m_unsavedAsked = false;
    // With both open, TWAIN wins.
    m_isis = CreateAndOpenProtocol(kScanIsis);
    m_twain = CreateAndOpenProtocol(kScanTwain);

    // Every scanner found gets a setting in the file at once.
    FileFailureReport<IDS_SAVE_FAILED> report;
    bool tooLong = false;
    for (CScanProtocol* protocol : {m_twain, m_isis}) {
        if (!protocol) continue;
        int kind = protocol == m_twain ? 1 : 2;
        const CStringArray& sources = protocol->GetSourceNameList();
        for (int i = 0; i < sources.GetSize(); ++i) {
            if (HasSettingForScanner(sources[i])) continue;
            if (CScanSetting* setting = AddDefaultSetting(sources[i], kind, false, &tooLong))
                report.Note(*setting, setting->Save());
        }
    }
    if (tooLong) ReportNameTooLong();
    report.Show();
}

void CSorvaneApp::DeleteProtocols() {
    for (CScanProtocol** protocol : {&m_twain, &m_isis}) {
        if (!*protocol) continue;
        (*protocol)->Close();
        delete *protocol;
        *protocol = nullptr;
    }
}

bool CSorvaneApp::HasSettingForScanner(const char* scanner) const {
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (setting && IsSameScanner(setting->DriverName, scanner)) return true;
    }
    return false;
}

CString CSorvaneApp::UniqueSettingName(const char* name, const CScanSetting* self) const {
    CStringArray taken;
    taken.Add(kProtocolsSection);
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        const CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (setting && setting == self) continue;
        taken.Add(m_settingNames[i]);
        // A setting renamed since its last save removes its old section when
        // it is saved: a setting given that name meanwhile would lose its own.
        if (setting && !IsSameSettingName(setting->GetSavedSectionName(), m_settingNames[i]))
            taken.Add(setting->GetSavedSectionName());
    }
    return MakeUniqueName(name, taken);
}

CScanSetting* CSorvaneApp::AdoptSetting(std::unique_ptr<CScanSetting> setting, bool inScannerList) {
    const CString name = setting->GetSectionName();
    if (std::unique_ptr<CScanSetting> undo = NewSetting(setting->GetFilePath(), name)) {
        undo->CopyFrom(*setting);
        m_undoSettings.Put(name, std::move(undo));
    }
    m_settingNames.Add(name);
    if (inScannerList) m_scannerSettings.Add(name);
    return m_settings.Put(name, std::move(setting));
}

CScanSetting* CSorvaneApp::AddDefaultSetting(const char* scanner, int kind, bool inScannerList,
                                             bool* tooLong) {
    CString name;
    name.Format("%s (%s)", CleanProfileValue(scanner).GetString(), LoadStr(IDS_DEFAULT_SUFFIX));
    name = UniqueSettingName(CleanSectionName(name), nullptr);
    if (!IsStorableSettingName(name)) {
        *tooLong = true;
        return nullptr;
    }
    std::unique_ptr<CScanSetting> setting = NewSetting(ConfigFilePath(kSettingsFile), name);
    if (!setting) return nullptr;
    setting->EntryValid = 0;
    setting->UIState = 1;
    setting->BaseSetting = 1;
    setting->CurrColorPofile = LoadStr(IDS_GENERIC_PROFILE);
    setting->ProfileIsGeneric = 1;
    setting->Protocol = kind;
    setting->DriverName = CleanProfileValue(scanner);
    return AdoptSetting(std::move(setting), inScannerList);
}

CScanProtocol* CSorvaneApp::CurrentProtocol() const {
    return m_protocolKind == kScanTwain ? m_twain : m_protocolKind == kScanIsis ? m_isis : nullptr;
}

const CStringArray& CSorvaneApp::GetSourceNames() const {
    CScanProtocol* protocol = CurrentProtocol();
    return protocol ? protocol->GetSourceNameList() : m_noSources;
}

void CSorvaneApp::SetCurrentScanner(const char* name) {
    m_currentScanner = name;
    BuildScannerSettingList();
}

void CSorvaneApp::BuildScannerSettingList() {
    m_scannerSettings.RemoveAll();
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (setting && IsSameScanner(setting->DriverName, m_currentScanner) &&
            setting->Protocol == m_protocolKind)
            m_scannerSettings.Add(m_settingNames[i]);
    }
    if (!m_scannerSettings.IsEmpty()) SelectSetting(m_scannerSettings[0]);
}

void CSorvaneApp::SelectSetting(const char* name) {
    if (name && *name && IsNameInList(m_scannerSettings, name)) m_currentSetting = name;
}

void CSorvaneApp::RenameSetting(const char* newName) {
    CString wanted = CleanSectionName(newName);
    if (wanted.IsEmpty() || wanted == m_currentSetting) return;
    const CString old = m_currentSetting;
    CString unique = UniqueSettingName(wanted, GetWorkingSetting(old));
    if (!IsStorableSettingName(unique)) {
        ReportNameTooLong();
        return;
    }
    if (IsNameInList(m_scannerSettings, old)) {
        std::unique_ptr<CScanSetting> working = m_settings.Take(old);
        std::unique_ptr<CScanSetting> undo = m_undoSettings.Take(old);
        if (working) {
            working->SetDirty();
            working->SetSectionName(unique);
            m_settings.Put(unique, std::move(working));
            RemoveName(m_scannerSettings, old);
            m_scannerSettings.Add(unique);
            RemoveName(m_settingNames, old);
            m_settingNames.Add(unique);
        }
        if (undo) {
            undo->SetDirty();
            undo->SetSectionName(unique);
            m_undoSettings.Put(unique, std::move(undo));
        }
    }
    m_currentSetting = unique;
}

BOOL CSorvaneApp::CopySetting() {
    CScanSetting* current = GetCurrentSetting();
    if (!current) return FALSE;
    CString name = UniqueSettingName(m_currentSetting, nullptr);
    if (!IsStorableSettingName(name)) {
        ReportNameTooLong();
        return FALSE;
    }
    std::unique_ptr<CScanSetting> copy = NewSetting(ConfigFilePath(kSettingsFile), name);
    if (!copy) return FALSE;
    copy->CopyFrom(*current);
    AdoptSetting(std::move(copy), true);
    m_currentSetting = name;
    return TRUE;
}

BOOL CSorvaneApp::DeleteSetting(const char* name) {
    if (!name || !IsNameInList(m_settingNames, name)) return FALSE;
    // The name may be an entry of a list that changes below.
    const CString key = name;
    CScanSetting* working = GetWorkingSetting(key);
    // A section that stays in the file would come back at the next start.
    if (working && !working->Erase()) {
        FileFailureReport<IDS_ERASE_FAILED> report;
        report.Note(*working, FALSE);
        report.Show();
        return FALSE;
    }
    RemoveName(m_settingNames, key);
    RemoveName(m_scannerSettings, key);
    m_settings.Remove(key);
    m_undoSettings.Remove(key);
    // The scanner keeps a setting; with no scanner chosen there is none to keep one for.
    if (m_scannerSettings.IsEmpty() && !m_currentScanner.IsEmpty()) {
        bool tooLong = false;
        if (CScanSetting* setting = AddDefaultSetting(m_currentScanner, m_protocolKind, true, &tooLong))
            SaveSettingOrReport(setting);
        if (tooLong) ReportNameTooLong();
    }
    m_currentSetting = m_scannerSettings.IsEmpty() ? CString() : m_scannerSettings[0];
    return TRUE;
}

BOOL CSorvaneApp::RevertSetting() {
    return CopyValues(GetWorkingSetting(m_currentSetting), GetUndoSetting(m_currentSetting));
}

BOOL CSorvaneApp::UpdateUndoCopy() {
    return CopyValues(GetUndoSetting(m_currentSetting), GetWorkingSetting(m_currentSetting));
}

BOOL CSorvaneApp::AnySettingDirty() const {
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (setting && setting->IsDirty()) return TRUE;
    }
    return FALSE;
}

BOOL CSorvaneApp::SaveSettingOrReport(CScanSetting* setting) {
    FileFailureReport<IDS_SAVE_FAILED> report;
    BOOL ok = report.Note(*setting, setting->Save());
    report.Show();
    return ok;
}

BOOL CSorvaneApp::SaveAllSettings() {
    FileFailureReport<IDS_SAVE_FAILED> report;
    BOOL all = TRUE;
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (setting && setting->IsDirty() && !report.Note(*setting, setting->Save())) all = FALSE;
    }
    report.Show();
    return all;
}

void CSorvaneApp::StopTest() {
    if (m_runningTest) m_runningTest->Stop();
}

void CSorvaneApp::AbandonTest() {
    if (m_runningTest) m_runningTest->Abandon();
}

void CSorvaneApp::PromptUnsaved() {
    if (m_unsavedAsked) return;
    CWarnUnsavedDlg dialog(m_pMainWnd);
    FileFailureReport<IDS_SAVE_FAILED> report;
    bool saveAll = false;
    for (int i = 0; i < m_settingNames.GetSize(); ++i) {
        CScanSetting* setting = GetWorkingSetting(m_settingNames[i]);
        if (!setting || !setting->IsDirty()) continue;
        if (!saveAll) {
            dialog.m_settingName = m_settingNames[i];
            INT_PTR answer = dialog.DoModal();
            if (answer == -1 && !dialog.WasShown()) {
                // Without the dialog the changes would go without a word:
                // one plain question stands for all of them.
                m_unsavedAsked = true;
                if (AfxMessageBox(LoadStr(IDS_SAVE_UNSAVED), MB_YESNO | MB_ICONQUESTION) != IDYES) break;
                saveAll = true;
            } else if (answer == CWarnUnsavedDlg::kStop) {
                break;
            } else if (answer == CWarnUnsavedDlg::kSaveAll) {
                saveAll = true;
            } else if (answer != CWarnUnsavedDlg::kSaveThis) {
                continue;  // left unsaved, also when the question ended unanswered
            }
        }
        report.Note(*setting, setting->Save());
    }
    report.Show();
}

namespace {

// A setting's values as the scanner test takes them, and back.
ScanSettingValues ValuesOf(const CScanSetting& s) {
    ScanSettingValues v;
    v.Name = s.GetSectionName();
    v.CoverColor = s.CoverColor;
    v.ADFState = s.ADFState;
    v.UIState = s.UIState;
    v.EntryValid = s.EntryValid;
    v.BedHeight = s.BedHeight;
    v.BedWidth = s.BedWidth;
    v.OpticalRes = s.OpticalRes;
    v.Protocol = s.Protocol;
    v.ScannerType = s.ScannerType;
    v.DriverName = s.DriverName;
    v.CurrColorPofile = s.CurrColorPofile;
    v.ProfileIsGeneric = s.ProfileIsGeneric;
    v.Dirty = s.IsDirty();
    return v;
}

void TakeValues(CScanSetting& s, const ScanSettingValues& v) {
    s.CoverColor = v.CoverColor;
    s.ADFState = v.ADFState;
    s.UIState = v.UIState;
    s.EntryValid = v.EntryValid;
    s.BedHeight = v.BedHeight;
    s.BedWidth = v.BedWidth;
    s.OpticalRes = v.OpticalRes;
    s.Protocol = v.Protocol;
    s.ScannerType = v.ScannerType;
    s.DriverName = v.DriverName;
    s.CurrColorPofile = v.CurrColorPofile;
    s.ProfileIsGeneric = v.ProfileIsGeneric;
    s.SetDirty(v.Dirty);
}

}  // namespace

BOOL CSorvaneApp::TestCurrentScanner(const char* settingName) {
    if (m_protocolKind == 0) return FALSE;
    std::unique_ptr<CScanTest> test(g_createTest(m_protocolKind));
    if (!test) return FALSE;
    BOOL result = FALSE;
    // The run's boxes and waits dispatch messages: the test works on the
    // values under a name of its own, and the working setting is looked up
    // again afterwards (a command handled meanwhile may have freed it).
    const CString name = settingName ? settingName : "";
    CScanProtocol* protocol = CurrentProtocol();
    const CScanSetting* tested = GetWorkingSetting(name);
    ScanSettingValues values;
    CString path;
    if (tested) {
        values = ValuesOf(*tested);
        path = tested->GetFilePath();
    }
    if (!protocol) {
        // nothing to test with
    } else if (m_currentScanner.CompareNoCase(kRefusedScanner) == 0) {
        const CString what = LoadStr(IDS_TEST_GET_FAILED);
        const CString step = LoadStr(IDS_TEST_SCAN);
        AfxMessageBox(FormatResource<IDS_TEST_FAILED>(what.GetString(), step.GetString()).c_str(), MB_OK);
    } else if (protocol->SelectSource(m_currentScanner) && tested) {
        CStatusProgress progress;
        test->SetProgressSink(&progress);
        m_runningTest = test.get();
        result = test->Start(protocol, &values) != 0;
        m_runningTest = nullptr;
        test->SetProgressSink(nullptr);
        if (CScanSetting* working = GetWorkingSetting(name)) TakeValues(*working, values);
    }
    // The settings a run made are the store's now; only a successful run adds them.
    bool tooLong = false;
    for (const ScanSettingValues& madeValues : test->GetCreatedSettings()) {
        std::unique_ptr<CScanSetting> made = NewSetting(path, madeValues.Name);
        if (made) TakeValues(*made, madeValues);
        // A setting without a name would have no section of its own.
        const CString wanted = made ? CleanSectionName(made->GetSectionName()) : CString();
        if (!result || wanted.IsEmpty()) continue;
        CString madeName = UniqueSettingName(wanted, nullptr);
        if (!IsStorableSettingName(madeName)) {
            tooLong = true;
            continue;
        }
        made->SetSectionName(madeName);
        made->SetDirty();
        AdoptSetting(std::move(made), true);
    }
    if (tooLong) ReportNameTooLong();
    return result;
}
