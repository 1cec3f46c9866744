// The TWAIN layer's binding to the source manager "twain_32.dll" and its one
// process-wide TWAIN state. Every object of the layer that sends triplets
// holds a CTwDsm; the first one loads the manager, the last one unloads it.
// The binding only keeps the parent window given to MSG_OPENDSM; the layer's
// window code (the parent disabled while a source is enabled and brought
// forward again, the messages offered to the enabled source) lives in the
// data-source and application objects.
#pragma once
#include "platform/twain/twain.h"
#include <memory>
#include <type_traits>

class CTwainImageAcquire;

// Unloads a module that the layer loaded.
struct TwModuleRelease {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
using TwModule = std::unique_ptr<std::remove_pointer<HMODULE>::type, TwModuleRelease>;

// The one TWAIN state of the process (UI thread only, no lock). It owns the
// identities and the manager's module; the last CTwDsm releases them.
struct TwSharedState {
    TW_STATUS status = {0, 0};                    // condition code of the last call
    std::unique_ptr<TW_IDENTITY> appIdentity;     // origin of every triplet
    std::unique_ptr<TW_IDENTITY> sourceIdentity;  // copy of the open source's identity; null when none
    DSMENTRYPROC entry = nullptr;                 // null when the manager is not bound
    TwModule module;                              // "twain_32.dll", null when not loaded
    int refCount = 0;                             // live CTwDsm instances
    TW_UINT16 state = 1;                          // the standard's states 1 to 7
    CTwainImageAcquire* acquisition = nullptr;    // registered when a source is enabled; not owned
    HWND parent = nullptr;                        // the window given to MSG_OPENDSM
    int callDepth = 0;                            // triplets under way (a source that pumps nests them)
};

class CTwDsm {
public:
    // Attaches to the shared state; loads and binds the manager when it is
    // not loaded yet.
    CTwDsm();
    // Releases when the holder did not: a holder keeps its CTwDsm as a
    // member, and its end is the release.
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

    // Frees the current source identity and keeps the given copy (or none).
    void SetSourceIdentity(std::unique_ptr<TW_IDENTITY> identity);
    void SetXferReadyState();
    void SetEnabledState();

    static const TwSharedState& Shared();
    static TW_UINT16 GetState();
    // A triplet is under way below the caller: a message handled inside it
    // (a source that pumps) must not close the source, whose code would be
    // unloaded under itself.
    static bool InTriplet();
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
    CTwSourceManager() = default;
    virtual ~CTwSourceManager() = default;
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

    CTwDsm m_dsm;
};
