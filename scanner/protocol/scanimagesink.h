// The image sink of a protocol's client: what an acquisition hands the
// scanned image to, block by block. The client owns it; an acquisition locks
// it for its length.
#pragma once
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxwin.h"
#include <memory>

// The buffer of the next block: the length the transfer asks for, then the
// length and the address of the buffer the sink provides.
struct ScanMemDesc {
    DWORD requested = 0;
    DWORD length = 0;
    void* memory = nullptr;
};

// One block of rows as the source sent it.
struct ScanStrip {
    DWORD top = 0;  // the block's first row
    DWORD bytesPerRow = 0;
    DWORD rows = 0;
    DWORD bytesWritten = 0;
    DWORD memoryLength = 0;
    void* memory = nullptr;
    DWORD reserved = 0;
};

// Sink pixel kinds.
enum { SCAN_KIND_BW = 2, SCAN_KIND_GREY = 3, SCAN_KIND_RGB = 4, SCAN_KIND_PALETTE = 6 };

struct ScanImageDesc {
    double xResolution = 0, yResolution = 0;  // dots per inch
    LONG width = 0, length = 0;               // pixels
    WORD samplesPerPixel = 0;
    WORD bitsPerSample[8] = {};
    WORD bitsPerPixel = 0;
    LONG planar = 0;
    WORD kind = 0;  // SCAN_KIND_
};

// Entries blue, green, red, 0.
struct ScanPalette {
    DWORD count = 0;
    const BYTE* entries = nullptr;
};

class CScanImageSink {
public:
    virtual ~CScanImageSink() = default;
    virtual void Progress(int percent, const char* text) {}
    virtual void Lock() {}
    virtual void Unlock() {}
    virtual void Reserved() {}
    // Nonzero when the sink takes the image.
    virtual int BeginImage(const ScanImageDesc& image, const ScanPalette* palette) = 0;
    // Nonzero to go on.
    virtual int WriteRows(const ScanStrip& strip) = 0;
    // The sink's buffers have been freed.
    virtual void EndImage() {}
    virtual void EndTransfer() {}
    // Fills in length and memory of the next block's buffer; nonzero on success.
    virtual int GetBuffer(ScanMemDesc& memory) = 0;
    virtual void BufferFilled(ScanMemDesc& memory) {}

    LONG width = 0;
    LONG rowBytes = 0;
    int rgb = 0;
    int inverted = 0;
    // Allocated and freed by the acquisition around each image.
    std::unique_ptr<BYTE[]> rowBuffer;
    int memoryCheck = 0;
    // Free memory in bytes as the client sees it; 0 to ask the system.
    DWORD (*freeMemory)(CScanImageSink* sink) = nullptr;
    int cancelled = 0;
    // A block of the sink's, freed by the acquisition at the end of an image.
    CGlobalMemory globalBlock;
    DWORD globalBlockSize = 0;
};
