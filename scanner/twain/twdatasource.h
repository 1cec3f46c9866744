// The triplets addressed to the open data source: capabilities, enabling and
// disabling, events while the source is enabled, image information, layout
// and palette, transfer set-up, the three transfers and their end. Every
// operation checks the shared TWAIN state first; in a state that does not
// allow it, it sends nothing, sets condition code 11 and returns 0.
#pragma once
#include "scanner/twain/twcontainer.h"
#include "scanner/twain/twdsm.h"

class CTwainImageAcquire;

class CTwDataSource {
public:
    CTwDataSource() = default;
    virtual ~CTwDataSource() = default;
    CTwDataSource(const CTwDataSource&) = delete;
    CTwDataSource& operator=(const CTwDataSource&) = delete;

    // The source said MSG_XFERREADY: runs the registered acquisition's
    // transfers, then OnImagesDone.
    virtual void OnXferReady();
    // Disables, closes the source and (unless kept open) the manager, as far
    // as the state goes; the notifications come whether or not the close
    // triplets succeeded. A source that will not end its transfers or be
    // disabled is then taken down as far as the manager allows: the reset,
    // MSG_DISABLEDS, MSG_CLOSEDS and MSG_CLOSEDSM are each tried once,
    // whatever the state.
    virtual void CloseAll();
    // Ends the pending transfers (MSG_ENDXFER, and MSG_RESET when the state
    // stays 6) until the state is 5 or the source refuses to move.
    void EndTransfers();
    virtual void OnImagesDone(CTwainImageAcquire* acquisition) {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    virtual void OnSourceClosed() {}
    virtual void OnManagerClosed() {}
    virtual void OnCloseRequest() {}

    // 1 when the message was the source's event (TWRC_DSEVENT); the caller
    // dispatches the others itself.
    int ProcessEvent(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
    // TWRC_CHECKSTATUS counts as enabled too.
    int Enable(TW_UINT16 showUI);
    int Disable();
    // The number of transfers still pending; 0 on failure.
    TW_UINT16 EndXfer();
    int ResetXfers();
    int SetupFileXfer(TW_SETUPFILEXFER* setup);
    int GetSetupMemXfer(TW_SETUPMEMXFER* setup);
    int GetImageInfo(TW_IMAGEINFO* info);
    int GetImageLayout(TW_IMAGELAYOUT* layout);
    int SetImageLayout(TW_IMAGELAYOUT* layout);
    int GetPalette8(TW_PALETTE8* palette);
    // 1 for a strip (TWRC_SUCCESS) and for the last one (TWRC_XFERDONE).
    int MemXfer(TW_IMAGEMEMXFER* xfer);
    // The DIB when the transfer was done, else null.
    HGLOBAL NativeXfer();
    int FileXfer();
    // A query: MSG_GET, MSG_GETCURRENT (falling back to MSG_GET),
    // MSG_GETDEFAULT or MSG_RESET (state 4 only); the container goes to target.
    int GetCapability(CTwCapability& target, TW_UINT16 cap, TW_UINT16 msg);
    // Sent in any state; the container keeps its memory.
    int SetCapability(TW_UINT16 cap, CTwainContainer& container);
    // MSG_SET of a one value of the item type; value holds the item's bits
    // (all 32 of a TW_FIX32).
    int SetOneValue(TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
    // The MSG_GETCURRENT answer (falling back to MSG_GET) as one integer.
    int GetCurrentLong(TW_UINT16 cap, long* value);

    // The source refused MSG_ENDXFER or MSG_DISABLEDS since it was last
    // enabled: its session did not end as the standard has it.
    int RefusedToEnd() const { return m_refusedToEnd; }
    int IsTransferDone() const { return m_transferDone; }
    // Before the next pending image: the flag belongs to one image.
    void ClearTransferDone() { m_transferDone = 0; }
    int IsCancelled() const { return m_cancelled; }
    void SetCancelled(int cancelled) { m_cancelled = cancelled; }
    void SetKeepManagerOpen(int keep) { m_keepManagerOpen = keep; }
    int IsParentDisabled() const { return m_parentDisabled; }
    CTwDsm* GetDsm() { return &m_dsm; }

protected:
    // Whether the state lies in [lo, hi]; a refusal sets condition code 11.
    static bool StateIn(TW_UINT16 lo, TW_UINT16 hi);

    CTwDsm m_dsm;
    int m_transferDone = 0;
    int m_cancelled = 0;
    int m_keepManagerOpen = 0;
    int m_parentDisabled = 0;
    int m_refusedToEnd = 0;
    TW_USERINTERFACE m_ui = {};
    enum { kMostEndRounds = 64 };

private:
    // One triplet when the state lies in [lo, hi]: 1 when it succeeded.
    int SendIn(TW_UINT16 lo, TW_UINT16 hi, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
    // What the manager and the source still take of the session's end, sent
    // whatever the state (CloseAll, after the ordinary steps failed).
    void TakeDownAnyway();
    // A native or file transfer: sets the done and cancelled flags by its
    // result; true when the image came.
    bool TransferWhole(TW_UINT16 dat, TW_MEMREF data);
};
