// The TWAIN layer's binding to the source manager "twain_32.dll" and its one
// process-wide TWAIN state. Every object of the layer that sends triplets
// holds a CTwDsm; the first one loads the manager, the last one unloads it.
// No window code lives here: the parent window is a handle handed in.
#pragma once
#include "platform/twain/twain.h"

class CTwainImageAcquire;

// The one TWAIN state of the process (UI thread only, no lock).
struct TwSharedState {
    TW_STATUS status;                 // condition code of the last call
    TW_IDENTITY* appIdentity;         // origin of every triplet; owned
    TW_IDENTITY* sourceIdentity;      // copy of the open source's identity; owned, null when none
    DSMENTRYPROC entry;               // null when the manager is not bound
    HMODULE module;                   // "twain_32.dll", null when not loaded
    int refCount;                     // live CTwDsm instances
    TW_UINT16 state;                  // the standard's states 1 to 7
    CTwainImageAcquire* acquisition;  // registered when a source is enabled; not owned
    HWND parent;                      // the window given to MSG_OPENDSM
};

class CTwDsm {
public:
    // Attaches to the shared state; loads and binds the manager when it is
    // not loaded yet.
    CTwDsm();
    // Releases when the holder did not.
    ~CTwDsm();
    CTwDsm(const CTwDsm&) = delete;
    CTwDsm& operator=(const CTwDsm&) = delete;

    // Detaches; the last detach unloads the manager and frees the identities.
    void Release();

    // Fields of the application identity. Each returns 0 when no identity
    // exists (the manager never loaded). Zero majors and empty texts leave
    // the field as it is; texts are cut to 33 characters.
    int SetVersionMajor(TW_UINT16 v);
    int SetVersionMinor(TW_UINT16 v);
    int SetProtocolMajor(TW_UINT16 v);
    int SetProtocolMinor(TW_UINT16 v);
    int SetManufacturer(const char* text);
    int SetProductFamily(const char* text);
    int SetProductName(const char* text);

    // The one way the layer calls DSM_Entry: moves the shared state and
    // fetches the condition code after a failure.
    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

    // Frees the current source identity and keeps the given heap copy (or none).
    void SetSourceIdentity(TW_IDENTITY* identity);
    void SetXferReadyState();
    void SetEnabledState();

    static const TwSharedState& Shared();
    static TW_UINT16 GetState();
    static TW_UINT16 GetConditionCode();
    // A refusal of the layer: the condition code without a call.
    static void SetConditionCode(TW_UINT16 cc);
    static void SetParentWindow(HWND parent);
    static void SetCurrentAcquisition(CTwainImageAcquire* acquisition);

private:
    void BeginCall(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg);
    void EndCall(TW_UINT16 msg, TW_UINT16 rc);

    TW_UINT16 m_target = 0;
    int m_hasTarget = 0;
    bool m_released = false;
};

// The source manager's operations. Each returns 1 on success and 0 on
// failure; a refusal for the wrong state sets condition code 11 and sends
// nothing.
class CTwSourceManager {
public:
    CTwSourceManager();
    virtual ~CTwSourceManager();
    CTwSourceManager(const CTwSourceManager&) = delete;
    CTwSourceManager& operator=(const CTwSourceManager&) = delete;

    int OpenManager(HWND parent);
    int CloseManager();
    int GetDefaultSource(TW_IDENTITY* identity);
    int GetFirstSource(TW_IDENTITY* identity);
    // The end of the list (TWRC_ENDOFLIST) counts as failure.
    int GetNextSource(TW_IDENTITY* identity);
    // Opens the source of that identity and copies what the manager filled
    // in back into it.
    int OpenSource(TW_IDENTITY* identity);
    int CloseSource();

private:
    int Refuse();
    int Identity(TW_UINT16 msg, TW_IDENTITY* identity);

    CTwDsm* m_dsm;
};
