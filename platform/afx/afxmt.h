// The class library's synchronisation objects, as far as the programs use
// them: the critical section.
#pragma once
#include <windows.h>

// A Windows critical section owned by the object: re-entrant for the owning
// thread. m_sect is public, as callers enter it with EnterCriticalSection
// directly and leave it through Unlock.
class CCriticalSection {
public:
    CCriticalSection() { InitializeCriticalSection(&m_sect); }
    ~CCriticalSection() { DeleteCriticalSection(&m_sect); }
    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

    BOOL Lock() {
        EnterCriticalSection(&m_sect);
        return TRUE;
    }
    // The time-out of the class library's signature is ignored: a critical
    // section waits until it is free.
    BOOL Lock(DWORD /*timeout*/) { return Lock(); }
    BOOL Unlock() {
        LeaveCriticalSection(&m_sect);
        return TRUE;
    }
    operator CRITICAL_SECTION*() { return &m_sect; }

    CRITICAL_SECTION m_sect;
};
