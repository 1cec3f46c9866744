// What a process holds: its GDI objects and its kernel handles. The system's
// own counters answer on Windows; under Wine both give 0 whatever a process
// holds, so there the counts come from the tables they are kept in.
#include "tools/testkit/testkit.h"
#include <vector>

namespace testkit {

namespace {

typedef LONG(WINAPI* QueryProcessFn)(HANDLE, ULONG, void*, ULONG, ULONG*);
typedef BOOL(WINAPI* HandleCountFn)(HANDLE, DWORD*);

FARPROC NtdllProc(const char* name) { return GetProcAddress(GetModuleHandleA("ntdll.dll"), name); }

// The first fields of what ProcessBasicInformation (0) gives.
struct BasicProcessInfo {
    LONG exitStatus;
    void* pebBase;
    ULONG_PTR affinityMask;
    LONG basePriority;
    ULONG_PTR processId;
    ULONG_PTR parentProcessId;
};

// On 32-bit systems the process block holds the address of the GDI handle
// table at 0x94. As Wine keeps it, the table has 0x10000 entries of 24 bytes
// (the handle's low word is the index): the 8-byte address of the object, a
// 4-byte owner, a 2-byte reuse count, the 1-byte type of the object (0 for a
// free entry, whose address field then links free entries), 1 byte of flags
// and an 8-byte user pointer.
constexpr DWORD kPebGdiTable = 0x94;
constexpr size_t kGdiEntries = 0x10000;
constexpr size_t kGdiEntrySize = 24;
constexpr size_t kGdiEntryType = 14;

int CountGdiTable(HANDLE process) {
    auto query = reinterpret_cast<QueryProcessFn>(NtdllProc("NtQueryInformationProcess"));
    BasicProcessInfo info = {};
    if (!query || query(process, 0, &info, sizeof info, nullptr) < 0 || !info.pebBase) return -1;
    DWORD table = 0;
    SIZE_T got = 0;
    if (!ReadProcessMemory(process, static_cast<char*>(info.pebBase) + kPebGdiTable, &table, sizeof table,
                           &got) ||
        got != sizeof table || !table)
        return -1;
    // In one read, or where a part of the table is not readable page by
    // page, the unreadable pages counting as free entries.
    std::vector<unsigned char> entries(kGdiEntries * kGdiEntrySize);
    const void* from = reinterpret_cast<const void*>(static_cast<ULONG_PTR>(table));
    bool whole =
        ReadProcessMemory(process, from, entries.data(), entries.size(), &got) && got == entries.size();
    bool readAny = whole;
    const size_t kPage = 4096;
    for (size_t offset = 0; !whole && offset < entries.size(); offset += kPage) {
        size_t n = entries.size() - offset < kPage ? entries.size() - offset : kPage;
        readAny |=
            ReadProcessMemory(process, static_cast<const char*>(from) + offset, &entries[offset], n, &got) &&
            got == n;
    }
    if (!readAny) return -1;
    int used = 0;
    for (size_t e = 0; e < kGdiEntries; ++e) used += entries[e * kGdiEntrySize + kGdiEntryType] != 0;
    return used;
}

// The handles of a process, found by trying each handle value in turn: a
// process's handles are multiples of 4 from 4 on, each new one in the lowest
// free place, so a long enough run of values that are no handle ends the
// table. (The system's handle list, SystemHandleInformation, has the same
// count under Wine, but asking for it while other processes start and end
// brought this Wine's server down.)
constexpr ULONG_PTR kHandleStep = 4;
constexpr int kHandleGapEnd = 2048;

int CountHandleValues(HANDLE process, bool own) {
    int count = 0;
    for (ULONG_PTR value = kHandleStep, misses = 0; misses < kHandleGapEnd; value += kHandleStep) {
        HANDLE h = reinterpret_cast<HANDLE>(value);
        bool valid;
        if (own) {
            DWORD flags;
            valid = GetHandleInformation(h, &flags) != FALSE;
        } else {
            HANDLE copy = nullptr;
            valid = DuplicateHandle(process, h, GetCurrentProcess(), &copy, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS) != FALSE;
            if (valid) CloseHandle(copy);
        }
        if (valid) {
            ++count;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return count;
}

}  // namespace

int GdiObjectCount(HANDLE process) {
    if (!process) return -1;
    DWORD reported = GetGuiResources(process, GR_GDIOBJECTS);
    if (reported) return static_cast<int>(reported);
    return CountGdiTable(process);
}

int KernelHandleCount(DWORD pid) {
    if (!pid) return -1;
    bool own = pid == GetCurrentProcessId();
    HANDLE process =
        own ? GetCurrentProcess()
            : OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_DUP_HANDLE | SYNCHRONIZE, FALSE, pid);
    if (!process) return -1;
    int count = -1;
    if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        DWORD reported = 0;
        auto handleCount = reinterpret_cast<HandleCountFn>(
            GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetProcessHandleCount"));
        if (handleCount && handleCount(process, &reported) && reported)
            count = static_cast<int>(reported);
        else
            count = CountHandleValues(process, own);
    }
    if (!own) CloseHandle(process);
    return count;
}

}  // namespace testkit
