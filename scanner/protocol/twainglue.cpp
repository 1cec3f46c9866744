#include "scanner/protocol/twainglue.h"
#include "scanner/protocol/scanerrorsink.h"
#include "scanner/protocol/twainprotocol.h"
#include "scanner/twain/twdsm.h"
#include <cstring>
#include <new>
#include <vector>

// ---- CTWAINGlueApp ---------------------------------------------------------------

CTWAINGlueApp::CTWAINGlueApp(CProtocolErrorObject* errorSink, HWND parent, HWND second)
    : CHalvoScanner(true), m_errorSink(errorSink), m_parent(parent), m_second(second) {
    m_plainProfiler = new (std::nothrow) CTwProfiler;
    m_profiler = m_plainProfiler;
}

CTWAINGlueApp::~CTWAINGlueApp() {
    // The base ends with this object's profiler: it is deleted once, here.
    m_profiler = nullptr;
    delete m_plainProfiler;
    m_plainProfiler = nullptr;
}

void CTWAINGlueApp::DeleteProfiler(CTwProfiler* profiler) {
    if (profiler != m_plainProfiler) delete profiler;
}

CTwainImageAcquire* CTWAINGlueApp::GetImageAcquire() {
    if (m_image) m_image->ClearError();
    return m_image;
}

void CTWAINGlueApp::OnImagesDone(CTwainImageAcquire*) {
    m_result = !(m_image && m_image->HasError()) && !m_cancelled ? 1 : 0;
    bool close = !GetShowUserInterface() || (!m_cancelled && m_closeAfterTransfer);
    if (close && CTwDsm::GetState() > 4 && m_dataSource) m_dataSource->CloseAll();
    m_cancelled = 0;
}

void CTWAINGlueApp::OnSourceEnabled() {
    if (IsWindow(m_parent) && IsWindowEnabled(m_parent)) {
        EnableWindow(m_parent, FALSE);
        m_parentDisabled = 1;
    }
    HWND second = GetSecondWindow();
    if (second && IsWindowEnabled(second)) {
        EnableWindow(second, FALSE);
        m_secondDisabled = 1;
    }
    m_result = 0;
    m_done = 0;
    m_cancelled = 0;
}

void CTWAINGlueApp::EnableWindowsAgain() {
    if (m_parentDisabled && IsWindow(m_parent)) EnableWindow(m_parent, TRUE);
    if (m_secondDisabled && IsWindow(m_second)) EnableWindow(m_second, TRUE);
    m_parentDisabled = m_secondDisabled = 0;
}

void CTWAINGlueApp::OnSourceDisabled() {
    EnableWindowsAgain();
    m_cancelled = 0;
    m_done = 1;
}

int CTWAINGlueApp::ErrorSinkCode(int layerCode) {
    switch (layerCode) {
        case TWERR_MANAGER_NOT_OPENED:
            return 1;
        case TWERR_SOURCE_NOT_OPENED:
        case TWERR_SOURCE_NOT_ENABLED:
            return 4;
        case TWERR_FEEDER_REFUSED:
            return 6;
        case 2:
        case 3:
        case 6:
            return -1;  // not reported
        default:
            return 0;
    }
}

void CTWAINGlueApp::OnError(int code) {
    int sinkCode = ErrorSinkCode(code);
    if (sinkCode >= 0 && m_errorSink) m_errorSink->ReportError(sinkCode, 0);
}

// ---- CTWAINGlueImage -------------------------------------------------------------

CTWAINGlueImage::CTWAINGlueImage(CProtocolErrorObject* errorSink) : m_errorSink(errorSink) {}

CTWAINGlueImage::~CTWAINGlueImage() {
    if (m_sink && m_ownsSink) m_sink->Unlock();
}

void CTWAINGlueImage::AttachSink(CScanImageSink* sink) {
    if (m_sink && m_ownsSink) m_sink->Unlock();
    m_sink = sink;
    m_ownsSink = 0;
    if (sink) {
        sink->Lock();
        m_ownsSink = 1;
    }
}

void CTWAINGlueImage::Fail(int sinkCode) {
    if (m_errorSink) m_errorSink->ReportError(sinkCode, 0);
    m_error = 1;
}

int CTWAINGlueImage::ErrorSinkCode(int imageCode) {
    if (imageCode >= 1 && imageCode <= 7) return imageCode + 6;
    switch (imageCode) {
        case 12:
            return 14;
        case 13:
            return 15;
        case 14:
            return 16;
        default:
            return 0;
    }
}

void CTWAINGlueImage::ReportError(int code) { Fail(ErrorSinkCode(code)); }

void CTWAINGlueImage::OnFileImage(const char* path) {
    if (path) DeleteFileA(path);
}

void CTWAINGlueImage::OnNativeImage(HGLOBAL dib) {
    // Only memory transfers reach the sink: a native image is dropped.
    CGlobalMemory dropped(dib);
}

void CTWAINGlueImage::OnMemoryTransferDone() {
    if (m_sink) m_sink->EndTransfer();
}

void CTWAINGlueImage::SetProgress(int percent) {
    if (m_sink) m_sink->Progress((int)(short)percent, "");
}

CString CTWAINGlueImage::GetTempDirectory() {
    char dir[256] = "";
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return CString("\\");
    return CString(dir);
}

int CTWAINGlueImage::ValidateImage(const TW_IMAGEINFO& info, TW_UINT32 bufferSize) {
    const int bpp = info.BitsPerPixel;
    if (bpp != 1 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 48) {
        Fail(14);
        return 0;
    }
    if (info.PixelType < TWPT_BW || info.PixelType > TWPT_PALETTE) {
        Fail(16);
        return 0;
    }
    // In 64 bits: the layer has bounded the sizes, this keeps the sums whole.
    const unsigned long long rowLength =
        ((unsigned long long)bpp * (unsigned long long)(info.ImageWidth > 0 ? info.ImageWidth : 0) + 31) /
        32 * 4;
    const unsigned long long imageBytes =
        (unsigned long long)(info.ImageLength > 0 ? info.ImageLength : 0) * rowLength;
    m_imageBytes = (DWORD)imageBytes;
    m_secondBytes = 0;
    if (m_sink && m_sink->memoryCheck && m_sink->freeMemory) {
        unsigned long long needed = 2 * imageBytes + rowLength - rowLength % 1024 + 1024 + bufferSize;
        unsigned long long available = 0;
        if (DWORD free = m_sink->freeMemory(m_sink)) {
            available = (unsigned long long)(free * 0.9);
        } else {
            MEMORYSTATUS status = {};
            status.dwLength = sizeof status;
            GlobalMemoryStatus(&status);
            available = (unsigned long long)status.dwAvailPhys + status.dwAvailPageFile;
        }
        if (needed > available) {
            Fail(7);
            return 0;
        }
    }
    return 1;
}

int CTWAINGlueImage::BeginMemoryImage(TW_IMAGEMEMXFER& xfer) {
    if (!m_sink) return 0;
    int answer = 0;
    if (m_firstBlock) {
        const TW_IMAGEINFO& info = ImageInfo();
        m_image = ScanImageDesc();
        m_image.xResolution = TwFromFix32(info.XResolution);
        m_image.yResolution = TwFromFix32(info.YResolution);
        m_image.width = info.ImageWidth;
        m_image.length = info.ImageLength;
        m_image.samplesPerPixel = (WORD)info.SamplesPerPixel;
        for (int i = 0; i < 4; ++i) m_image.bitsPerSample[i] = (WORD)info.BitsPerSample[i];
        m_image.bitsPerPixel = (WORD)info.BitsPerPixel;
        m_image.planar = info.Planar;
        m_image.kind = (WORD)SinkKindOfPixelType(info.PixelType);

        std::vector<BYTE> entries;
        ScanPalette palette;
        bool withPalette = false;
        if ((info.PixelType == TWPT_GRAY || info.PixelType == TWPT_PALETTE) && GetDataSource()) {
            TW_PALETTE8 table = {};
            if (GetDataSource()->GetPalette8(&table) &&
                (info.PixelType == TWPT_PALETTE || table.PaletteType == TWPA_GRAY)) {
                DWORD n = table.NumColors > 256 ? 256 : table.NumColors;
                entries.resize(n * 4);
                for (DWORD i = 0; i < n; ++i) {
                    entries[i * 4] = table.Colors[i].Channel3;
                    entries[i * 4 + 1] = table.Colors[i].Channel2;
                    entries[i * 4 + 2] = table.Colors[i].Channel1;
                    entries[i * 4 + 3] = 0;
                }
                palette.count = n;
                palette.entries = entries.data();
                withPalette = true;
            }
        }
        m_sink->rgb = m_image.kind == SCAN_KIND_RGB ? 1 : 0;
        m_sink->width = info.ImageWidth;
        const LONG rowBytes = (LONG)(((long long)info.ImageWidth * info.BitsPerPixel + 31) / 32 * 4);
        m_sink->rowBytes = rowBytes;
        const size_t bufferBytes = (size_t)(rowBytes - rowBytes % 1024 + 1024);
        m_sink->rowBuffer.reset(new (std::nothrow) BYTE[bufferBytes]);
        if (!m_sink->rowBuffer) return 0;
        if (m_sink->BeginImage(m_image, withPalette ? &palette : nullptr)) {
            m_memory.requested = xfer.Memory.Length;
            answer = m_sink->GetBuffer(m_memory);
            m_firstBlock = 0;
        }
    } else {
        answer = m_sink->GetBuffer(m_memory);
    }
    if (answer && m_memory.memory) {
        xfer.Memory.TheMem = m_memory.memory;
        xfer.Memory.Length = m_memory.length;
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    }
    return answer;
}

int CTWAINGlueImage::OnMemoryStrip(TW_IMAGEMEMXFER& xfer) {
    if (!m_sink) return 0;
    m_strip.top = xfer.YOffset;
    m_strip.bytesPerRow = xfer.BytesPerRow;
    m_strip.rows = xfer.Rows;
    m_strip.bytesWritten = xfer.BytesWritten;
    m_strip.memoryLength = xfer.Memory.Length;
    m_strip.memory = xfer.Memory.TheMem;
    m_strip.reserved = 0;
    m_sink->inverted = m_image.kind == SCAN_KIND_BW && GetPixelFlavor() == TWPF_VANILLA ? 1 : 0;
    return m_sink->WriteRows(m_strip);
}

void CTWAINGlueImage::OnStripDone(TW_IMAGEMEMXFER&) {
    if (m_sink) m_sink->BufferFilled(m_memory);
}

void CTWAINGlueImage::FreeMemoryImage() {
    if (m_sink) {
        if (m_sink->globalBlock) {
            m_sink->globalBlock.Reset();
            m_sink->globalBlockSize = 0;
        }
        m_sink->rowBuffer.reset();
        m_sink->EndImage();
    }
    m_memory = ScanMemDesc();
    m_strip = ScanStrip();
    m_firstBlock = 1;
}
