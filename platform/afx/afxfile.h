// The class library's file and its exception, as far as the programs use
// them: binary files over a Windows handle, every failure thrown as a
// CFileException pointer that the catcher deletes with Delete().
#pragma once
#include <windows.h>
#include "platform/afx/afxobj.h"
#include "platform/afx/afxstr.h"

class CFileException : public CException {
public:
    enum {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };
    explicit CFileException(int cause = none, LONG osError = -1, const char* fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}

    // The cause that a Windows error code stands for (genericException when
    // none is closer).
    static int OsErrorToException(LONG osError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

// Throws a new CFileException (the catcher deletes it).
[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, const char* fileName = nullptr);

class CFile {
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile() : m_hFile(INVALID_HANDLE_VALUE) {}
    // Takes over an open handle; the object closes it.
    explicit CFile(HANDLE file) : m_hFile(file) {}
    // Opens or throws.
    CFile(const char* fileName, UINT openFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE on failure, with the cause in *error when given.
    virtual BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr);
    // The bytes read (fewer at the end of the file); throws on an error.
    virtual UINT Read(void* buffer, UINT count);
    // Writes all count bytes or throws (diskFull when fewer were written).
    virtual void Write(const void* buffer, UINT count);
    // The new position from the start; throws on an error.
    virtual ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG GetLength() const;
    virtual void SetLength(ULONGLONG length);
    virtual void Flush();
    // Closes or throws; the object is closed either way.
    virtual void Close();
    // Closes without throwing.
    virtual void Abort();
    const CString& GetFilePath() const { return m_strFileName; }

    static void Remove(const char* fileName);
    static void Rename(const char* oldName, const char* newName);

    HANDLE m_hFile;

protected:
    CString m_strFileName;
};
