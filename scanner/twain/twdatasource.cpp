/*
 * Sends the triplets addressed to an open data source and keeps them in step with the shared TWAIN
 * state held by CTwDsm. Operations are gated on a state range by StateIn, and CTwDsm::Call moves
 * the state by the answer, so multi-step methods read the state again after a step instead of
 * assuming it. A session goes from Enable (4 to 5) through the transfers (6 and 7) back down by
 * EndXfer or ResetXfers, then Disable and the closes. ProcessEvent turns the source's messages
 * into OnXferReady and CloseAll. Enable fills m_ui, and the disabling calls send the same record
 * again.
 */
#include "scanner/twain/twdatasource.h"
#include "scanner/twain/twacquire.h"

// Both bounds are inclusive. The condition code is overwritten only on a refusal, so after a pass
// it still belongs to the last call.
bool CTwDataSource::StateIn(TW_UINT16 lo, TW_UINT16 hi) {
    TW_UINT16 state = CTwDsm::GetState();
    if (state >= lo && state <= hi) return true;
    CTwDsm::SetConditionCode(TWCC_SEQERROR);
    return false;
}

// Nothing is sent when the state is refused. Only TWRC_SUCCESS gives 1: a TWRC_CHECKSTATUS answer
// comes back as 0 like a failure.
int CTwDataSource::SendIn(TW_UINT16 lo, TW_UINT16 hi, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                          TW_MEMREF data) {
    return StateIn(lo, hi) && m_dsm.Call(dg, dat, msg, data) == TWRC_SUCCESS;
}

// Without a registered acquisition no transfer runs and OnImagesDone is not called.
void CTwDataSource::OnXferReady() {
    CTwainImageAcquire* acquisition = CTwDsm::Shared().acquisition;
    if (!acquisition) return;
    acquisition->Transfer();
    OnImagesDone(acquisition);
}

// From state 7, EndXfer leads to 6, or straight to 5 when no image is left. With 3 images still
// pending the state stays 6, and ResetXfers drops them all and leads to 5.
void CTwDataSource::EndTransfers() {
    // Each round moves the state down or gives up: a source that refuses
    // both the end and the reset stays where it is.
    for (int round = 0; round < kMostEndRounds && CTwDsm::GetState() >= 6; ++round) {
        TW_UINT16 before = CTwDsm::GetState();
        EndXfer();
        if (CTwDsm::GetState() == 6) ResetXfers();
        // A refused end in state 7 gets here unchanged, because ResetXfers is tried only in state
        // 6.
        if (CTwDsm::GetState() == before) break;
    }
}

void CTwDataSource::CloseAll() {
    CTwSourceManager manager;
    // MSG_DISABLEDS belongs to state 5: a transfer still under way (or one
    // whose end failed) is ended first.
    EndTransfers();
    if (CTwDsm::GetState() == 5) Disable();
    // TakeDownAnyway sends its own notifications. A close that it completes leaves a state below
    // the tests that follow, so nothing is notified twice.
    if (CTwDsm::GetState() >= 5) TakeDownAnyway();
    if (CTwDsm::GetState() >= 4) {
        manager.CloseSource();
        OnSourceClosed();
    }
    if (!m_keepManagerOpen && CTwDsm::GetState() >= 3) {
        manager.CloseManager();
        OnManagerClosed();
    }
}

void CTwDataSource::TakeDownAnyway() {
    // The layer's state names what the standard allows next; a source stuck
    // in its transfers or enabled may still take a later step, and the
    // manager may close it. The steps the ordinary close has just tried are
    // not sent again; each answer moves the state as usual.
    if (CTwDsm::GetState() == 7) {
        TW_PENDINGXFERS pending = {};
        m_dsm.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
    }
    // In state 5 CloseAll has already sent this through Disable. Success leads to state 4: the
    // remaining steps here are skipped and CloseAll closes the source and the manager in the
    // ordinary way.
    if (CTwDsm::GetState() >= 6 &&
        m_dsm.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui) == TWRC_SUCCESS) {
        if (m_parentDisabled) {
            EnableWindow((HWND)m_ui.hParent, TRUE);
            m_parentDisabled = 0;
        }
        OnDisabled();
    }
    const TwSharedState& tw = CTwDsm::Shared();
    if (CTwDsm::GetState() >= 5 && tw.sourceIdentity &&
        m_dsm.Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, tw.sourceIdentity.get()) == TWRC_SUCCESS) {
        m_dsm.SetSourceIdentity(nullptr);
        OnSourceClosed();
    }
    if (!m_keepManagerOpen && CTwDsm::GetState() >= 5) {
        // Shared() gives a const view, while the triplet takes a writable pointer to the handle.
        HWND parent = tw.parent;
        if (m_dsm.Call(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent) == TWRC_SUCCESS) {
            m_dsm.SetSourceIdentity(nullptr);
            OnManagerClosed();
        }
    }
    // A source left enabled must not keep the program's window disabled.
    if (CTwDsm::GetState() >= 5 && m_parentDisabled && IsWindow((HWND)m_ui.hParent)) {
        EnableWindow((HWND)m_ui.hParent, TRUE);
        m_parentDisabled = 0;
    }
}

int CTwDataSource::ProcessEvent(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!StateIn(5, 7)) return 0;
    MSG msg = {};
    msg.hwnd = wnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    TW_EVENT event = {};
    event.pEvent = &msg;
    // Preset so that a source which fills in nothing ends in the default case.
    event.TWMessage = MSG_NULL;
    if (m_dsm.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) != TWRC_DSEVENT) return 0;
    switch (event.TWMessage) {
        case MSG_XFERREADY:
            OnXferReady();
            break;
        // OnCloseRequest comes after the close, so an override finds the session already taken
        // down as far as it would go.
        case MSG_CLOSEDSREQ:
            CloseAll();
            OnCloseRequest();
            break;
        default:
            break;
    }
    return 1;
}

int CTwDataSource::Enable(TW_UINT16 showUI) {
    if (!StateIn(4, 4)) return 0;
    HWND parent = CTwDsm::Shared().parent;
    m_ui.ShowUI = showUI;
    m_ui.ModalUI = 0;
    m_ui.hParent = parent;
    TW_UINT16 rc = m_dsm.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui);
    if (rc != TWRC_SUCCESS && rc != TWRC_CHECKSTATUS) return 0;
    // Cleared only once the source is enabled: a failed enable keeps the refusal noted earlier.
    m_refusedToEnd = 0;
    // The flag is set only if this call disabled the window. One that was disabled already is not
    // enabled by Disable on this call's account.
    if (parent && IsWindowEnabled(parent)) {
        EnableWindow(parent, FALSE);
        m_parentDisabled = 1;
    }
    OnEnabled();
    return 1;
}

int CTwDataSource::Disable() {
    if (!StateIn(5, 6)) return 0;
    if (m_ui.hParent) SetForegroundWindow((HWND)m_ui.hParent);
    // On a refusal the parent stays disabled, since the source is still enabled. Within CloseAll,
    // TakeDownAnyway gives the window back.
    if (m_dsm.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui) != TWRC_SUCCESS) {
        m_refusedToEnd = 1;
        return 0;
    }
    if (m_parentDisabled) {
        EnableWindow((HWND)m_ui.hParent, TRUE);
        m_parentDisabled = 0;
    }
    OnDisabled();
    return 1;
}

// A 0 can mean that no image is left, that the state was wrong or that the source refused;
// m_refusedToEnd records the last case.
TW_UINT16 CTwDataSource::EndXfer() {
    if (!StateIn(6, 7)) return 0;
    TW_PENDINGXFERS pending = {};
    if (m_dsm.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
        m_refusedToEnd = 1;
        return 0;
    }
    return pending.Count;
}

int CTwDataSource::ResetXfers() {
    TW_PENDINGXFERS pending = {};
    return SendIn(6, 6, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
}

int CTwDataSource::SetupFileXfer(TW_SETUPFILEXFER* setup) {
    return SendIn(4, 6, DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, setup);
}

int CTwDataSource::GetSetupMemXfer(TW_SETUPMEMXFER* setup) {
    return SendIn(4, 6, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, setup);
}

int CTwDataSource::GetImageInfo(TW_IMAGEINFO* info) {
    return SendIn(6, 6, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, info);
}

int CTwDataSource::GetImageLayout(TW_IMAGELAYOUT* layout) {
    return SendIn(4, 6, DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, layout);
}

int CTwDataSource::SetImageLayout(TW_IMAGELAYOUT* layout) {
    return SendIn(4, 4, DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, layout);
}

int CTwDataSource::GetPalette8(TW_PALETTE8* palette) {
    return SendIn(4, 6, DG_IMAGE, DAT_PALETTE8, MSG_GET, palette);
}

// State 7 is allowed because the first strip raises the state from 6 to 7 and the following strips
// are fetched there.
int CTwDataSource::MemXfer(TW_IMAGEMEMXFER* xfer) {
    if (!StateIn(6, 7)) return 0;
    m_transferDone = 0;
    switch (m_dsm.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer)) {
        case TWRC_SUCCESS:
            m_cancelled = 0;
            return 1;
        case TWRC_XFERDONE:
            m_transferDone = 1;
            m_cancelled = 0;
            return 1;
        case TWRC_CANCEL:
            m_cancelled = 1;
            return 0;
        case TWRC_FAILURE:
            m_cancelled = 0;
            return 0;
        // Any other answer leaves m_cancelled as it was.
        default:
            return 0;
    }
}

// The callers have checked for state 6. Here only TWRC_XFERDONE means that the image came;
// TWRC_SUCCESS, which stands for one more strip in MemXfer, counts as not done.
bool CTwDataSource::TransferWhole(TW_UINT16 dat, TW_MEMREF data) {
    m_transferDone = 0;
    TW_UINT16 rc = m_dsm.Call(DG_IMAGE, dat, MSG_GET, data);
    m_cancelled = rc == TWRC_CANCEL;
    m_transferDone = rc == TWRC_XFERDONE;
    return m_transferDone != 0;
}

HGLOBAL CTwDataSource::NativeXfer() {
    if (!StateIn(6, 6)) return nullptr;
    TW_UINT32 handle = 0;
    return TransferWhole(DAT_IMAGENATIVEXFER, &handle) ? (HGLOBAL)(UINT_PTR)handle : nullptr;
}

int CTwDataSource::FileXfer() { return StateIn(6, 6) && TransferWhole(DAT_IMAGEFILEXFER, nullptr); }

int CTwDataSource::GetCapability(CTwCapability& target, TW_UINT16 cap, TW_UINT16 msg) {
    // A set needs a container to send, which only SetCapability takes.
    if (msg == MSG_SET) {
        CTwDsm::SetConditionCode(TWCC_SEQERROR);
        return 0;
    }
    if (!StateIn(4, msg == MSG_RESET ? 4 : 7)) return 0;
    TW_CAPABILITY record;
    TwMakeCapability(record, cap);
    TW_UINT16 rc = m_dsm.Call(DG_CONTROL, DAT_CAPABILITY, msg, &record);
    // The record is built afresh, since the failed query may have changed it. The MSG_GET answer
    // may be a whole list, so the caller has to pick the current item out of it.
    if (rc != TWRC_SUCCESS && msg == MSG_GETCURRENT) {
        TwMakeCapability(record, cap);
        rc = m_dsm.Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &record);
    }
    if (rc != TWRC_SUCCESS) return 0;
    return target.Attach(&record);
}

int CTwDataSource::SetCapability(TW_UINT16 cap, CTwainContainer& container) {
    // No source is open below state 4 (it may have been closed under the
    // caller, by a message handled inside a triplet).
    if (!StateIn(4, 7)) return 0;
    TW_CAPABILITY record;
    TwMakeCapability(record, cap, container);
    int ok = m_dsm.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record) == TWRC_SUCCESS;
    TwClearCapability(record);
    return ok;
}

int CTwDataSource::SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value) {
    CTwainOneValue one(itemType);
    one.SetRaw(value);
    return SetCapability(cap, one);
}

// value is written only on success; on failure the caller's preset stays.
int CTwDataSource::GetCurrentLong(TW_UINT16 cap, long* value) {
    CTwCapability answer;
    if (!GetCapability(answer, cap, MSG_GETCURRENT)) return 0;
    CContainerLong v(MSG_GETCURRENT);
    if (!v.Crack(answer.Container())) return 0;
    *value = v.Value();
    return 1;
}
