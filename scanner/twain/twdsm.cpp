/*
 * Binds the process to the source manager and keeps the one TWAIN state that the triplets read and
 * move. All CTwDsm objects share g_tw and are counted in it. Call is the central path: BeginCall
 * works out the state that a success would lead to, the entry point runs, the condition code is
 * fetched after a failure, and EndCall makes the move. CTwSourceManager builds the session's outer
 * steps on it, OpenManager (2 to 3), OpenSource (3 to 4), CloseSource (4 to 3) and CloseManager (3
 * to 2), and refuses a step from the wrong state.
 */
#include "scanner/twain/twdsm.h"
#include "platform/twain/twitem.h"
#include "scanner/twain/twacquire.h"
#include <cstring>
#include <new>

namespace {

// Constant-initialised: ready before any static constructor of the program.
TwSharedState g_tw;

const char kEpson[] = "EPSON Scanners";

// The record is zeroed first, so Id is 0 until the manager assigns one.
void ApplyIdentityDefaults(TW_IDENTITY* id) {
    memset(id, 0, sizeof *id);
    id->Version.MajorNum = 1;
    id->Version.MinorNum = 0;
    id->Version.Language = TWLG_USA;
    id->Version.Country = TWCY_USA;
    id->ProtocolMajor = 1;
    id->ProtocolMinor = 6;
    id->SupportedGroups = DG_CONTROL | DG_IMAGE;
    TwSetText(id->Manufacturer, "Halvo Corporation");
    TwSetText(id->ProductFamily, "Lorantix");
    TwSetText(id->ProductName, "Pravix");
}

// An identity that the manager filled in is outside input: each text keeps
// at most 33 characters and its terminator.
void BoundIdentityTexts(TW_IDENTITY* id) {
    id->Version.Info[sizeof id->Version.Info - 1] = 0;
    id->Manufacturer[sizeof id->Manufacturer - 1] = 0;
    id->ProductFamily[sizeof id->ProductFamily - 1] = 0;
    id->ProductName[sizeof id->ProductName - 1] = 0;
}

// These three raise state 6 to 7 as they are sent, and fall back to 6 when they finish, are
// cancelled or fail.
bool IsTransferDat(TW_UINT16 dat) {
    return dat == DAT_IMAGEMEMXFER || dat == DAT_IMAGENATIVEXFER || dat == DAT_IMAGEFILEXFER;
}

}  // namespace

// The module pointer doubles as the loaded flag. The constructor ends either in state 2 with
// module, entry and identity all set, or in state 1 with all three null; after a failure the next
// constructor tries the load again.
CTwDsm::CTwDsm() {
    if (!g_tw.module) {
        g_tw.status.ConditionCode = TWCC_SUCCESS;
        g_tw.state = 1;
        // Keeps Windows from showing its own error box when the library is missing. The mode is
        // process-wide, so the old one is put back right after the load.
        UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        g_tw.module.reset(LoadLibraryA("twain_32.dll"));
        SetErrorMode(mode);
        if (g_tw.module) {
            g_tw.entry = (DSMENTRYPROC)GetProcAddress(g_tw.module.get(), "DSM_Entry");
            if (g_tw.entry) g_tw.appIdentity.reset(new (std::nothrow) TW_IDENTITY);
            if (g_tw.appIdentity) {
                ApplyIdentityDefaults(g_tw.appIdentity.get());
                g_tw.state = 2;
            } else {
                // No entry point, or no identity to call it with.
                g_tw.module.reset();
                g_tw.entry = nullptr;
            }
        }
    }
    // Counted also after a failed load: every holder releases the same way.
    ++g_tw.refCount;
}

CTwDsm::~CTwDsm() { Release(); }

void CTwDsm::Release() {
    // Each object gives up its count once: an explicit Release followed by the destructor must not
    // take the count of another holder.
    if (m_released) return;
    m_released = true;
    if (--g_tw.refCount > 0) return;
    g_tw.refCount = 0;
    if (g_tw.module) {
        g_tw.module.reset();
        g_tw.state = 1;
    }
    g_tw.appIdentity.reset();
    g_tw.sourceIdentity.reset();
    g_tw.entry = nullptr;
    g_tw.acquisition = nullptr;
}

int CTwDsm::SetVersionMajor(TW_UINT16 v) {
    if (!g_tw.appIdentity) return 0;
    if (v) g_tw.appIdentity->Version.MajorNum = v;
    return 1;
}

int CTwDsm::SetVersionMinor(TW_UINT16 v) {
    if (!g_tw.appIdentity) return 0;
    // Unlike a zero major, a zero minor is stored, as in version 1.0.
    g_tw.appIdentity->Version.MinorNum = v;
    return 1;
}

int CTwDsm::SetProtocolMajor(TW_UINT16 v) {
    if (!g_tw.appIdentity) return 0;
    if (v) g_tw.appIdentity->ProtocolMajor = v;
    return 1;
}

int CTwDsm::SetProtocolMinor(TW_UINT16 v) {
    if (!g_tw.appIdentity) return 0;
    g_tw.appIdentity->ProtocolMinor = v;
    return 1;
}

int CTwDsm::SetManufacturer(const char* text) {
    if (!g_tw.appIdentity) return 0;
    if (text && *text) TwSetText(g_tw.appIdentity->Manufacturer, text);
    return 1;
}

int CTwDsm::SetProductFamily(const char* text) {
    if (!g_tw.appIdentity) return 0;
    if (text && *text) TwSetText(g_tw.appIdentity->ProductFamily, text);
    return 1;
}

int CTwDsm::SetProductName(const char* text) {
    if (!g_tw.appIdentity) return 0;
    if (text && *text) TwSetText(g_tw.appIdentity->ProductName, text);
    return 1;
}

// Only proposes the next state: m_target takes effect when EndCall sees that the triplet
// succeeded. A transfer is the exception and moves the state here, before it is sent.
void CTwDsm::BeginCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
    m_hasTarget = 0;
    if (dg == DG_CONTROL) {
        TW_UINT16 target = 0;
        switch (msg) {
            case MSG_OPENDSM:
                target = 3;
                break;
            case MSG_CLOSEDSM:
                target = 2;
                break;
            case MSG_OPENDS:
                target = 4;
                break;
            case MSG_CLOSEDS:
                target = 3;
                break;
            case MSG_DISABLEDS:
                target = 4;
                break;
            case MSG_ENABLEDS:
                target = 5;
                // Runs while the state is still 4, before the source is enabled. The target is a
                // local variable until the end of this method, so triplets sent during the
                // negotiation cannot disturb it, even through this object.
                if (g_tw.acquisition) g_tw.acquisition->NegotiateTransfer();
                break;
            default:
                break;
        }
        // The second test overrides the first: a reset in state 7 leads to 6, a reset in state 6
        // leads to 5. MSG_ENDXFER in state 6 proposes nothing; Call decides by the pending count.
        if (dat == DAT_PENDINGXFERS) {
            if (msg == MSG_RESET) target = 5;
            if (g_tw.state == 7) target = 6;
        }
        if (target) {
            m_target = target;
            m_hasTarget = 1;
        }
    } else if (dg == DG_IMAGE && IsTransferDat(dat) && g_tw.state == 6) {
        g_tw.state = 7;
    }
}

void CTwDsm::EndCall(TW_UINT16 msg, TW_UINT16 rc) {
    // A source enabled with TWRC_CHECKSTATUS is enabled all the same: it will
    // post its events, and they must be passed on in state 5.
    bool moved = rc == TWRC_SUCCESS || (rc == TWRC_CHECKSTATUS && msg == MSG_ENABLEDS);
    if (m_hasTarget && moved) g_tw.state = m_target;
    // A finished or cancelled image leads to 6 and no lower, because MSG_ENDXFER still has to
    // close it.
    if ((rc == TWRC_XFERDONE || rc == TWRC_CANCEL) && g_tw.state > 6) g_tw.state = 6;
}

TW_UINT16 CTwDsm::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    // An event skips BeginCall, EndCall and the status query: offering a message to the source
    // neither moves the state by its return code nor touches m_target.
    bool event = msg == MSG_PROCESSEVENT;
    if (!event) BeginCall(dg, dat, msg);
    // This code stands when no manager is bound; the call then fails without sending anything.
    g_tw.status.ConditionCode = TWCC_BUMMER;
    TW_UINT16 rc = TWRC_FAILURE;
    if (g_tw.entry) {
        g_tw.status.ConditionCode = TWCC_SUCCESS;
        // A null destination addresses the manager itself, which answers identity and parent
        // triplets. Everything else goes to the open source.
        pTW_IDENTITY dest = (dat == DAT_IDENTITY || dat == DAT_PARENT) ? nullptr : g_tw.sourceIdentity.get();
        ++g_tw.callDepth;
        rc = g_tw.entry(g_tw.appIdentity.get(), dest, dg, dat, msg, data);
        --g_tw.callDepth;
        // A return code above the last one known here is treated as a plain failure, so callers
        // and EndCall see known codes only.
        if (rc > TWRC_ENDOFLIST) rc = TWRC_FAILURE;
        if (!event && (rc == TWRC_FAILURE || rc == TWRC_CHECKSTATUS)) {
            // Ask the destination that failed: the manager's code for its
            // own triplets, the source's for the source's. The manager or
            // the source may have gone while the call ran (a nested call
            // that closed or released them): then nobody can tell.
            bool gone = !g_tw.entry || (dest && dest != g_tw.sourceIdentity.get());
            if (gone || g_tw.entry(g_tw.appIdentity.get(), dest, DG_CONTROL, DAT_STATUS, MSG_GET,
                                   &g_tw.status) != TWRC_SUCCESS)
                g_tw.status.ConditionCode = TWCC_BADDEST;
        }
    }
    if (!event) EndCall(msg, rc);
    // EndCall does not lower the state on a failure, so the rise to 7 made for the transfer is
    // undone here.
    if (rc == TWRC_FAILURE && dg == DG_IMAGE && IsTransferDat(dat) && g_tw.state > 6) g_tw.state = 6;
    // A failed MSG_ENDXFER changes no state: the source still holds its
    // transfers, and MSG_RESET (state 6) is what ends them then.
    if (g_tw.state == 6 && msg == MSG_ENDXFER && rc == TWRC_SUCCESS) {
        if (!data || ((TW_PENDINGXFERS*)data)->Count == 0) g_tw.state = 5;
    }
    return rc;
}

void CTwDsm::SetSourceIdentity(std::unique_ptr<TW_IDENTITY> identity) {
    g_tw.sourceIdentity = std::move(identity);
}

void CTwDsm::SetXferReadyState() { g_tw.state = 6; }
void CTwDsm::SetEnabledState() { g_tw.state = 5; }

const TwSharedState& CTwDsm::Shared() { return g_tw; }
TW_UINT16 CTwDsm::GetState() { return g_tw.state; }
bool CTwDsm::InTriplet() { return g_tw.callDepth > 0; }
TW_UINT16 CTwDsm::GetConditionCode() { return g_tw.status.ConditionCode; }
void CTwDsm::SetConditionCode(TW_UINT16 cc) { g_tw.status.ConditionCode = cc; }
void CTwDsm::SetParentWindow(HWND parent) { g_tw.parent = parent; }
void CTwDsm::SetCurrentAcquisition(CTwainImageAcquire* acquisition) { g_tw.acquisition = acquisition; }

// ---- CTwSourceManager ----------------------------------------------------------

int CTwSourceManager::Refuse() {
    CTwDsm::SetConditionCode(TWCC_SEQERROR);
    return 0;
}

int CTwSourceManager::OpenManager(HWND parent) {
    if (CTwDsm::GetState() != 2) return Refuse();
    if (m_dsm.Call(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) return 0;
    // Kept only on success; CloseManager passes the same window again.
    CTwDsm::SetParentWindow(parent);
    return 1;
}

int CTwSourceManager::CloseManager() {
    if (CTwDsm::GetState() != 3) return Refuse();
    HWND parent = CTwDsm::Shared().parent;
    return m_dsm.Call(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS;
}

// identity must not be null: after a success its texts are bounded in place.
int CTwSourceManager::Identity(TW_UINT16 msg, TW_IDENTITY* identity) {
    if (CTwDsm::GetState() < 3) return Refuse();
    if (m_dsm.Call(DG_CONTROL, DAT_IDENTITY, msg, identity) != TWRC_SUCCESS) return 0;
    BoundIdentityTexts(identity);
    return 1;
}

int CTwSourceManager::GetDefaultSource(TW_IDENTITY* identity) { return Identity(MSG_GETDEFAULT, identity); }
int CTwSourceManager::GetFirstSource(TW_IDENTITY* identity) { return Identity(MSG_GETFIRST, identity); }
int CTwSourceManager::GetNextSource(TW_IDENTITY* identity) { return Identity(MSG_GETNEXT, identity); }

int CTwSourceManager::OpenSource(TW_IDENTITY* identity) {
    if (CTwDsm::GetState() != 3) return Refuse();
    // A source of this name is refused before anything is sent, and the condition code stays that
    // of the last call. The length limit keeps the comparison inside the field even when it has no
    // terminator.
    if (strncmp(identity->ProductName, kEpson, sizeof identity->ProductName) == 0) return 0;
    // The copy that names the open source is made before anything is sent:
    // a source opened without it would be unreachable.
    std::unique_ptr<TW_IDENTITY> current(new (std::nothrow) TW_IDENTITY);
    if (!current) {
        CTwDsm::SetConditionCode(TWCC_LOWMEMORY);
        return 0;
    }
    // The manager works on a copy, so the caller's record stays unchanged when the open fails. Id
    // is cleared because the manager assigns it.
    TW_IDENTITY copy = *identity;
    copy.Id = 0;
    if (m_dsm.Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &copy) != TWRC_SUCCESS) return 0;
    BoundIdentityTexts(&copy);
    *current = copy;
    m_dsm.SetSourceIdentity(std::move(current));
    *identity = copy;
    return 1;
}

int CTwSourceManager::CloseSource() {
    if (CTwDsm::GetState() != 4) return Refuse();
    const TwSharedState& tw = CTwDsm::Shared();
    if (!tw.sourceIdentity) return Refuse();
    // The identity is dropped only after a success: a source that stays open must still be
    // addressable by later triplets.
    if (m_dsm.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, tw.sourceIdentity.get()) != TWRC_SUCCESS) return 0;
    m_dsm.SetSourceIdentity(nullptr);
    return 1;
}
