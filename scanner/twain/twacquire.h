// The image transfers of one MSG_XFERREADY. The binding lets the registered
// acquisition negotiate the transfer mechanism just before a source is
// enabled; the data source lets it run the native, file or memory transfer
// loop, image after image, until no transfer is pending. What becomes of an
// image is the subclass's business (the notification slots).
//
// Everything a source says about an image is outside input: sizes are
// computed in 64 bits and bounded, zero and negative sizes are refused, and
// every strip is clipped to the image before it is stored.
#pragma once
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxstr.h"
#include "scanner/twain/twcontainer.h"
#include "scanner/twain/twdatasource.h"
#include <cstdint>
#include <string>

// Error codes given to ReportError.
enum {
    TWACQ_NO_IMAGE_INFO = 0,  // no image information, or no transfer mechanism
    TWACQ_STRIP_NOT_STORED = 1,
    TWACQ_BAD_SIZE = 2,  // a width, length or size the acquisition does not take
    TWACQ_NO_MEMORY_SETUP = 5,
    TWACQ_NO_IMAGE_MEMORY = 6,
    TWACQ_MEMORY_FAILED = 7,
    TWACQ_FILE_SETUP_REFUSED = 8,
    TWACQ_FILE_FAILED = 9,
    TWACQ_NATIVE_FAILED = 11,
    TWACQ_BAD_DEPTH = 12,
    TWACQ_BAD_PIXEL_TYPE = 14,
    TWACQ_NO_FILE_MECHANISM = 15,
};

// The largest image (row bytes x length) the acquisition takes: 1 GB.
const uint64_t kTwMaxImageBytes = 1ull << 30;

// The sizes of an image by its information: rows padded to 4 bytes. False
// (with the sizes 0) for a width or length below 1, or an image past
// kTwMaxImageBytes.
struct TwImageSizes {
    uint32_t rowBytes = 0;
    uint32_t rowBytesUnpadded = 0;
    uint32_t imageBytes = 0;
};
bool TwComputeImageSizes(const TW_IMAGEINFO& info, TwImageSizes* sizes);

class CTwainImageAcquire {
public:
    CTwainImageAcquire();
    virtual ~CTwainImageAcquire();
    CTwainImageAcquire(const CTwainImageAcquire&) = delete;
    CTwainImageAcquire& operator=(const CTwainImageAcquire&) = delete;

    // 1 when an image was delivered by a native or memory transfer.
    virtual int Transfer();
    virtual void OnFileImage(const char* path) = 0;
    // Takes ownership of the DIB.
    virtual void OnNativeImage(HGLOBAL dib) = 0;
    virtual void OnMemoryTransferDone() = 0;
    virtual int BeginMemoryImage(TW_IMAGEMEMXFER& xfer) = 0;
    virtual int OnMemoryStrip(TW_IMAGEMEMXFER& xfer) = 0;
    virtual void OnStripDone(TW_IMAGEMEMXFER& xfer) = 0;
    virtual void FreeMemoryImage() {}
    virtual int AllowFileFallback() { return 1; }
    virtual void SetProgress(int percent) {}
    virtual void OnCancelled() = 0;
    virtual int CanAcceptImage() = 0;
    virtual int ValidateImage(const TW_IMAGEINFO& info, TW_UINT32 bufferSize) = 0;
    // A TWFF_ value.
    virtual TW_UINT16 GetFileFormat() = 0;
    virtual CString GetTempDirectory() = 0;
    virtual void ReportError(int code) {}
    // 0 native, 1 file, 2 or -1 memory.
    virtual int GetTransferMechanism() = 0;
    virtual int IsCancelled() { return 0; }
    virtual void OnNegotiated() {}

    // Just before MSG_ENABLEDS: units in inches, the pixel flavor, the
    // transfer mechanism.
    void NegotiateTransfer();
    // Null is ignored; an owned data source is deleted first; the given one
    // is used and not owned.
    void SetDataSource(CTwDataSource* source);
    CTwDataSource* GetDataSource();
    int SupportsMechanism(TW_UINT16 mechanism) const;
    // The data source's cancelled flag.
    int IsSourceCancelled() const;
    // MSG_ENDXFER, and MSG_RESET when the state is still 6.
    void EndAndReset();
    // Offers waiting messages to the source and dispatches the others; 0
    // when WM_QUIT came (it is posted again for the loop that owns it).
    int PumpMessages();
    // A new empty file "halvo<n>" (n from 0 to 999) with the format's
    // extension in the temporary directory, made so that no existing file
    // is ever taken; empty when every name is taken.
    std::string NextTempFileName();

    const TW_IMAGEINFO& ImageInfo() const { return m_info; }
    TW_UINT16 GetUnits() const { return m_units; }
    TW_UINT16 GetPixelFlavor() const { return m_pixelFlavor; }
    const CContainerLongArray& Mechanisms() const { return m_mechanisms; }

protected:
    // Pixels per metre of the image being transferred, by its information
    // and the units; 0 when unknown.
    void ImageResolution(LONG* x, LONG* y) const;
    // The values ImageResolution gives, or the DIB's own, or the screen's.
    void ResolveResolution(LONG ownX, LONG ownY, LONG* x, LONG* y) const;
    // Writes the resolution into a DIB's header.
    void SetDibResolution(HGLOBAL dib) const;
    // Writes the resolution into a BMP file where it holds 0.
    void SetFileResolution(const char* path) const;

    CTwDataSource* m_source = nullptr;
    TW_UINT16 m_pixelFlavor = 0xFFFF;
    TW_UINT16 m_units = 0xFFFF;
    TW_IMAGEINFO m_info = {};
    TW_SETUPMEMXFER m_setup = {};
    int m_swapRedBlue = 0;
    TW_UINT32 m_rowBytes = 0;
    TW_UINT32 m_bufferSize = 0;
    TW_UINT32 m_rowsPerBuffer = 0;
    TW_UINT32 m_bytesLeft = 0;
    TW_UINT32 m_stripBytes = 0;
    TW_UINT32 m_imageBytes = 0;
    TW_UINT32 m_rowBytesUnpadded = 0;
    // Planes of a planar image that are built into its pixels (3 for RGB); 1
    // for chunky data.
    TW_UINT32 m_planes = 1;
    // The bytes the source sends of the image: the image bytes, or every
    // plane's padded rows of a planar image.
    TW_UINT32 m_transferBytes = 0;
    CContainerLongArray m_mechanisms;
    int m_ownsSource = 0;

private:
    CTwDataSource* Source();
    // Every failure ends the pending transfers.
    bool CheckImageInfo();
    int NativeLoop();
    int FileLoop();
    int MemoryLoop();
    int MemoryImages();
    // The error of a failed transfer by the negotiated mechanism.
    int TransferError() const;
    // The cancel of a memory transfer (the user's, or WM_QUIT).
    void CancelMemory();
    // The planes of the image being transferred and the bytes the source
    // sends of it; false for a planar image no bitmap pixel can be built of.
    bool PlanSamples();
};

// The concrete acquisition: a memory transfer becomes a DIB in global
// memory, or a BMP file written strip by strip when that memory cannot be
// had; the subclass gets the DIB (OnNativeImage) or the file (OnFileImage).
class CSimpleImageAcquire : public CTwainImageAcquire {
public:
    CSimpleImageAcquire();
    ~CSimpleImageAcquire() override;

    void OnMemoryTransferDone() override;
    int BeginMemoryImage(TW_IMAGEMEMXFER& xfer) override;
    int OnMemoryStrip(TW_IMAGEMEMXFER& xfer) override;
    void OnStripDone(TW_IMAGEMEMXFER&) override {}
    void FreeMemoryImage() override;
    void OnCancelled() override {}
    int CanAcceptImage() override { return 1; }
    int ValidateImage(const TW_IMAGEINFO&, TW_UINT32) override { return 1; }
    TW_UINT16 GetFileFormat() override { return TWFF_BMP; }
    CString GetTempDirectory() override;
    int GetTransferMechanism() override { return -1; }

    int IsWritingFile() const { return m_toFile; }
    const std::string& FilePath() const { return m_path; }

protected:
    // The DIB's memory (zero-filled, movable); null sends the image to a
    // file when AllowFileFallback agrees.
    virtual HGLOBAL AllocateImageMemory(SIZE_T bytes) {
        return GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    }

private:
    // The bitmap header and colour table of the image being transferred.
    bool BuildHeader(std::string* header);
    bool BeginDib(TW_IMAGEMEMXFER& xfer, const std::string& header);
    bool BeginFile(TW_IMAGEMEMXFER& xfer, const std::string& header);
    bool AllocateStrip(TW_IMAGEMEMXFER& xfer);
    // One row of a strip's data into the row buffer, red and blue swapped
    // for RGB, the rest of the row zero; bytes is at most a row.
    void PrepareRow(const TW_UINT8* from, uint32_t bytes);
    // One plane row (bytes of the given sample plane) into its channel of
    // a bitmap row: samples the plane row lacks and the padding become 0.
    void PlacePlaneRow(TW_UINT8* row, const TW_UINT8* from, uint32_t bytes, uint32_t plane) const;
    // The bitmap row at a byte offset from the first: the DIB's own, or a
    // file's row read into the row buffer; null when it cannot be read.
    TW_UINT8* BitmapRow(uint64_t at);
    // Stores a row back at a byte offset (a file's; the DIB's is in place).
    bool StoreRow(uint64_t at, const TW_UINT8* row);

    std::string m_path;
    CFileHandle m_file;
    std::string m_rowBuffer;
    // Both locked from their allocation until they are freed or handed over.
    CLockedGlobal m_dib;
    CLockedGlobal m_strip;
    TW_UINT32 m_stripSize = 0;
    TW_UINT8* m_bits = nullptr;      // the DIB's first row of bits (its last image row)
    TW_UINT8* m_dibBegin = nullptr;  // the DIB's first byte
    TW_UINT8* m_dibEnd = nullptr;    // one past the DIB's last byte
    uint32_t m_bitsOffset = 0;       // of a file: where the bits begin
    int m_stripLocked = 0;
    int m_toFile = 1;
};

// Swaps red and blue in the first whole pixels of a row: bytes 0 and 2 of
// 3-byte groups for 24 bits, 16-bit words 0 and 2 of 6-byte groups for 48.
void TwSwapRedBlue(TW_UINT8* row, uint32_t bytes, int bitsPerPixel);
