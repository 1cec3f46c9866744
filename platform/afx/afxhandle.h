// Owners of the kernel's handles and of global memory blocks: each frees
// what it holds at its end (or at Reset), Release hands the handle on
// without freeing it, and a move leaves the source empty, so that it frees
// nothing. None of them can be copied.
#pragma once
#include <windows.h>
#include <utility>

// One owner for every kind: Traits gives the handle type, the value that
// means "none" and the function that frees.
template <class Traits>
class CHandleOwner {
public:
    using Handle = typename Traits::Handle;

    CHandleOwner() = default;
    // Takes h (the kind's empty value: nothing).
    explicit CHandleOwner(Handle h) : m_handle(h) {}
    ~CHandleOwner() { Reset(); }
    CHandleOwner(CHandleOwner&& other) noexcept : m_handle(other.Release()) {}
    CHandleOwner& operator=(CHandleOwner&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    CHandleOwner(const CHandleOwner&) = delete;
    CHandleOwner& operator=(const CHandleOwner&) = delete;

    Handle Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != Traits::Empty(); }
    // The handle, no longer owned; the owner is empty.
    [[nodiscard]] Handle Release() { return std::exchange(m_handle, Traits::Empty()); }
    // Frees the handle held (unless it is the one given) and takes h.
    void Reset(Handle h = Traits::Empty()) {
        Handle old = std::exchange(m_handle, h);
        if (old != Traits::Empty() && old != h) Traits::Free(old);
    }

private:
    Handle m_handle = Traits::Empty();
};

// A global memory block, freed with GlobalFree. Take the data through a
// CGlobalLock, or hold the block as a CLockedGlobal.
struct CGlobalMemoryTraits {
    using Handle = HGLOBAL;
    static HGLOBAL Empty() { return nullptr; }
    static void Free(HGLOBAL h) { ::GlobalFree(h); }
};
using CGlobalMemory = CHandleOwner<CGlobalMemoryTraits>;

// Kernel handles, closed with CloseHandle. Only the kind's own empty value
// counts as no handle: hold a handle in the owner of the kind its maker
// gives (a CKernelHandle would close INVALID_HANDLE_VALUE, a CFileHandle a
// null handle).
struct CKernelHandleTraits {
    using Handle = HANDLE;
    // Mutexes, events, threads, processes fail with null.
    static HANDLE Empty() { return nullptr; }
    static void Free(HANDLE h) { ::CloseHandle(h); }
};
struct CFileHandleTraits {
    using Handle = HANDLE;
    // CreateFile fails with INVALID_HANDLE_VALUE.
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static void Free(HANDLE h) { ::CloseHandle(h); }
};
using CKernelHandle = CHandleOwner<CKernelHandleTraits>;
using CFileHandle = CHandleOwner<CFileHandleTraits>;

// A lock on a global block for the guard's life: GlobalLock when made,
// GlobalUnlock at its end. The block belongs to someone else and must
// outlive the guard. A guard whose lock failed (or of a null block) holds
// no data and unlocks nothing.
class CGlobalLock {
public:
    CGlobalLock() = default;
    explicit CGlobalLock(HGLOBAL block) : m_block(block), m_data(block ? ::GlobalLock(block) : nullptr) {}
    ~CGlobalLock() { Unlock(); }
    CGlobalLock(CGlobalLock&& other) noexcept
        : m_block(std::exchange(other.m_block, nullptr)), m_data(std::exchange(other.m_data, nullptr)) {}
    CGlobalLock& operator=(CGlobalLock&& other) noexcept {
        if (this != &other) {
            Unlock();
            m_block = std::exchange(other.m_block, nullptr);
            m_data = std::exchange(other.m_data, nullptr);
        }
        return *this;
    }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    // The locked data; null when the lock failed.
    void* Data() const { return m_data; }
    template <class T>
    T* As() const {
        return static_cast<T*>(m_data);
    }
    explicit operator bool() const { return m_data != nullptr; }
    // Ends the lock early.
    void Unlock() {
        if (m_data) ::GlobalUnlock(m_block);
        m_data = nullptr;
        m_block = nullptr;
    }

private:
    HGLOBAL m_block = nullptr;
    void* m_data = nullptr;
};

// A global block owned and locked: locked when taken, and at the owner's
// end unlocked first and then freed. The block is owned even when its lock
// failed (no data). Release ends the lock and hands the block on.
class CLockedGlobal {
public:
    CLockedGlobal() = default;
    explicit CLockedGlobal(CGlobalMemory block) : m_block(std::move(block)), m_lock(m_block.Get()) {}
    // Members end in reverse order: the lock before the block.
    ~CLockedGlobal() = default;
    CLockedGlobal(CLockedGlobal&& other) noexcept = default;
    CLockedGlobal& operator=(CLockedGlobal&& other) noexcept {
        if (this != &other) {
            Reset();
            m_block = std::move(other.m_block);
            m_lock = std::move(other.m_lock);
        }
        return *this;
    }
    CLockedGlobal(const CLockedGlobal&) = delete;
    CLockedGlobal& operator=(const CLockedGlobal&) = delete;

    HGLOBAL Get() const { return m_block.Get(); }
    // The locked data; null without a block or when the lock failed.
    void* Data() const { return m_lock.Data(); }
    template <class T>
    T* As() const {
        return m_lock.As<T>();
    }
    // Whether a block is held (locked or not).
    explicit operator bool() const { return static_cast<bool>(m_block); }
    // Unlocked, no longer owned.
    [[nodiscard]] HGLOBAL Release() {
        m_lock.Unlock();
        return m_block.Release();
    }
    // Unlocks and frees the block held.
    void Reset() {
        m_lock.Unlock();
        m_block.Reset();
    }

private:
    CGlobalMemory m_block;
    CGlobalLock m_lock;
};
