#include "scanner/twain/twacquire.h"
#include "platform/afx/afxwin.h"
#include "scanner/twain/twapp.h"
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const double kInchesPerMetre = 39.37;
const UINT kIdleMessage = 0x036A;  // the class library's idle message

bool DepthAllowed(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 48;
}

}  // namespace

bool TwComputeImageSizes(const TW_IMAGEINFO& info, TwImageSizes* sizes) {
    *sizes = TwImageSizes();
    if (info.ImageWidth < 1 || info.ImageLength < 1 || info.BitsPerPixel < 1) return false;
    uint64_t bits = static_cast<uint64_t>(info.ImageWidth) * static_cast<uint64_t>(info.BitsPerPixel);
    uint64_t row = ((bits + 31) / 32) * 4;
    uint64_t image = row * static_cast<uint64_t>(info.ImageLength);
    if (image > kTwMaxImageBytes) return false;
    sizes->rowBytes = static_cast<uint32_t>(row);
    sizes->rowBytesUnpadded = static_cast<uint32_t>(bits / 8);
    sizes->imageBytes = static_cast<uint32_t>(image);
    return true;
}

void TwSwapRedBlue(TW_UINT8* row, uint32_t bytes, int bitsPerPixel) {
    if (bitsPerPixel == 48) {
        for (uint32_t i = 0; i + 6 <= bytes; i += 6) {
            std::swap(row[i], row[i + 4]);
            std::swap(row[i + 1], row[i + 5]);
        }
    } else if (bitsPerPixel == 24) {
        for (uint32_t i = 0; i + 3 <= bytes; i += 3) std::swap(row[i], row[i + 2]);
    }
}

// ---- CTwainImageAcquire ------------------------------------------------------------

CTwainImageAcquire::CTwainImageAcquire() = default;

CTwainImageAcquire::~CTwainImageAcquire() {
    if (m_ownsSource) delete m_source;
}

CTwDataSource* CTwainImageAcquire::Source() {
    if (!m_source) {
        m_source = new CTwAppDS;
        m_ownsSource = 1;
    }
    return m_source;
}

CTwDataSource* CTwainImageAcquire::GetDataSource() { return Source(); }

void CTwainImageAcquire::SetDataSource(CTwDataSource* source) {
    if (!source) return;
    if (m_ownsSource) delete m_source;
    m_source = source;
    m_ownsSource = 0;
}

int CTwainImageAcquire::SupportsMechanism(TW_UINT16 mechanism) const {
    if (CTwDsm::GetState() <= 4) return 0;
    for (int i = 0; i < m_mechanisms.GetSize(); ++i)
        if (m_mechanisms[i] == mechanism) return 1;
    return 0;
}

int CTwainImageAcquire::IsSourceCancelled() const { return m_source ? m_source->IsCancelled() : 0; }

void CTwainImageAcquire::EndAndReset() {
    CTwDataSource* ds = Source();
    ds->EndXfer();
    if (CTwDsm::GetState() == 6) ds->ResetXfers();
}

void CTwainImageAcquire::NegotiateTransfer() {
    CTwDataSource& ds = *Source();
    long value = 0;
    if (ds.GetCurrentLong(ICAP_UNITS, &value)) {
        m_units = static_cast<TW_UINT16>(value);
        if (value != TWUN_INCHES && ds.SetOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES))
            m_units = TWUN_INCHES;
    } else {
        m_units = TWUN_INCHES;
    }
    m_pixelFlavor = ds.GetCurrentLong(ICAP_PIXELFLAVOR, &value) ? static_cast<TW_UINT16>(value) : 0;
    CTwCapability offered;
    if (ds.GetCapability(offered, ICAP_XFERMECH, MSG_GET)) {
        int wanted = GetTransferMechanism();
        TW_UINT16 mech = wanted == 0 ? TWSX_NATIVE : wanted == 1 ? TWSX_FILE : TWSX_MEMORY;
        ds.SetOneValue(ICAP_XFERMECH, TWTY_UINT16, mech);
        m_mechanisms.Crack(offered.Container());
    }
    OnNegotiated();
}

int CTwainImageAcquire::TransferError() const {
    switch (const_cast<CTwainImageAcquire*>(this)->GetTransferMechanism()) {
        case 0:
            return TWACQ_NATIVE_FAILED;
        case 1:
            return TWACQ_FILE_FAILED;
        default:
            return TWACQ_MEMORY_FAILED;
    }
}

int CTwainImageAcquire::Transfer() {
    CTwDataSource* ds = Source();
    switch (GetTransferMechanism()) {
        case 0:
            ds->GetDsm()->SetXferReadyState();
            return NativeLoop();
        case 1:
            if (SupportsMechanism(TWSX_FILE)) return FileLoop();
            ReportError(TWACQ_NO_FILE_MECHANISM);
            return 0;
        case 2:
        case -1:
            ds->GetDsm()->SetXferReadyState();
            return MemoryLoop();
        default:
            ReportError(TWACQ_NO_IMAGE_INFO);
            return 0;
    }
}

bool CTwainImageAcquire::CheckImageInfo() {
    bool ok = false;
    if (!CanAcceptImage()) {
    } else if (m_info.PixelType < 0 || m_info.PixelType > TWPT_PALETTE) {
        ReportError(TWACQ_BAD_PIXEL_TYPE);
    } else if (!DepthAllowed(m_info.BitsPerPixel)) {
        ReportError(TWACQ_BAD_DEPTH);
    } else {
        ok = ValidateImage(m_info, m_bufferSize) != 0;
    }
    if (!ok) EndAndReset();
    return ok;
}

int CTwainImageAcquire::NativeLoop() {
    CTwDataSource* ds = Source();
    int result = 0;
    SetProgress(0);
    for (;;) {
        m_info = {};
        if (!ds->GetImageInfo(&m_info)) {
            ReportError(TWACQ_NO_IMAGE_INFO);
            EndAndReset();
            return result;
        }
        if (!CheckImageInfo()) return result;
        HGLOBAL dib = ds->NativeXfer();
        if (dib) {
            SetProgress(100);
            SetDibResolution(dib);
            OnNativeImage(dib);
            result = 1;
        } else {
            if (ds->IsCancelled())
                OnCancelled();
            else
                ReportError(TransferError());
            EndAndReset();
            return result;
        }
        if (!ds->EndXfer()) return result;
        SetProgress(0);
    }
}

int CTwainImageAcquire::FileLoop() {
    CTwDataSource* ds = Source();
    ds->GetDsm()->SetXferReadyState();
    SetProgress(0);
    for (;;) {
        TW_SETUPFILEXFER setup = {};
        std::string path = NextTempFileName();
        m_info = {};
        if (!ds->GetImageInfo(&m_info)) {
            if (!path.empty()) DeleteFileA(path.c_str());
            ReportError(TWACQ_NO_IMAGE_INFO);
            EndAndReset();
            return 0;
        }
        if (path.empty() || path.size() >= sizeof setup.FileName) {
            // No name left, or one a source cannot take whole.
            if (!path.empty()) DeleteFileA(path.c_str());
            ReportError(TWACQ_FILE_SETUP_REFUSED);
            EndAndReset();
            return 0;
        }
        memcpy(setup.FileName, path.c_str(), path.size() + 1);
        setup.Format = GetFileFormat();
        if (!CheckImageInfo()) {
            DeleteFileA(path.c_str());
            return 0;
        }
        if (!ds->SetupFileXfer(&setup)) {
            DeleteFileA(path.c_str());
            ReportError(TWACQ_FILE_SETUP_REFUSED);
            EndAndReset();
            return 0;
        }
        if (ds->FileXfer()) {
            SetProgress(100);
            SetFileResolution(path.c_str());
            OnFileImage(path.c_str());
        } else {
            DeleteFileA(path.c_str());
            if (ds->IsCancelled())
                OnCancelled();
            else
                ReportError(TransferError());
            EndAndReset();
            return 0;
        }
        if (!ds->EndXfer()) return 0;
        SetProgress(0);
    }
}

bool CTwainImageAcquire::PlanSamples() {
    m_planes = 1;
    m_transferBytes = m_imageBytes;
    if (!m_info.Planar || m_info.SamplesPerPixel <= 1) return true;
    // Planes become the channels of the bitmap's pixels: RGB of whole 8- or
    // 16-bit samples is the only planar image a bitmap has a form for.
    int bits = m_info.BitsPerPixel / 3;
    if (m_info.PixelType != TWPT_RGB || m_info.SamplesPerPixel != 3 || 3 * bits != m_info.BitsPerPixel ||
        (bits != 8 && bits != 16))
        return false;
    uint64_t planeRow = ((static_cast<uint64_t>(m_info.ImageWidth) * bits + 31) / 32) * 4;
    uint64_t total = planeRow * 3 * static_cast<uint64_t>(m_info.ImageLength);
    if (total > 2 * kTwMaxImageBytes) return false;
    m_planes = 3;
    m_transferBytes = static_cast<TW_UINT32>(total);
    return true;
}

void CTwainImageAcquire::CancelMemory() {
    EndAndReset();
    Source()->SetCancelled(1);
    OnCancelled();
    FreeMemoryImage();
}

int CTwainImageAcquire::MemoryLoop() {
    HANDLE thread = GetCurrentThread();
    int priority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL);
    int result = MemoryImages();
    SetThreadPriority(thread, priority);
    return result;
}

int CTwainImageAcquire::MemoryImages() {
    CTwDataSource* ds = Source();
    for (;;) {
        SetProgress(0);
        ds->ClearTransferDone();
        TW_IMAGEMEMXFER xfer = {};
        m_swapRedBlue = 0;
        m_rowBytes = m_bufferSize = m_rowsPerBuffer = m_bytesLeft = m_stripBytes = m_imageBytes =
            m_rowBytesUnpadded = m_transferBytes = 0;
        m_planes = 1;
        if (!PumpMessages()) {
            CancelMemory();
            return 0;
        }
        m_info = {};
        if (!ds->GetImageInfo(&m_info)) {
            ReportError(TWACQ_NO_IMAGE_INFO);
            EndAndReset();
            return 0;
        }
        // An undefined size (-1) is an image the acquisition cannot take: it
        // must fail as one, or the caller takes the end for a scanned image.
        if (m_info.ImageWidth == -1 || m_info.ImageLength == -1) {
            ReportError(TWACQ_BAD_SIZE);
            EndAndReset();
            return 0;
        }
        if (!PumpMessages()) {
            CancelMemory();
            return 0;
        }
        m_setup = {};
        if (!ds->GetSetupMemXfer(&m_setup)) {
            ReportError(TWACQ_NO_MEMORY_SETUP);
            EndAndReset();
            return 0;
        }
        if (!PumpMessages()) {
            CancelMemory();
            return 0;
        }
        m_swapRedBlue = m_info.PixelType == TWPT_RGB;
        TwImageSizes sizes;
        bool sized = TwComputeImageSizes(m_info, &sizes);
        m_rowBytes = sizes.rowBytes;
        m_rowBytesUnpadded = sizes.rowBytesUnpadded;
        m_imageBytes = sizes.imageBytes;
        m_bufferSize = std::min(m_setup.Preferred, m_setup.MaxBufSize);
        if (!sized || m_bufferSize == 0) {
            ReportError(TWACQ_BAD_SIZE);
            EndAndReset();
            return 0;
        }
        if (!CheckImageInfo()) return 0;
        if (!PlanSamples()) {
            ReportError(TWACQ_BAD_DEPTH);
            EndAndReset();
            return 0;
        }
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = m_bufferSize;
        m_bytesLeft = m_transferBytes;
        int result = 1;
        while (!ds->IsTransferDone()) {
            if (!PumpMessages() || IsCancelled()) {
                CancelMemory();
                return 0;
            }
            if (!PumpMessages()) {
                CancelMemory();
                return 0;
            }
            if (!BeginMemoryImage(xfer)) {
                EndAndReset();
                ReportError(TWACQ_NO_IMAGE_MEMORY);
                FreeMemoryImage();
                return 0;
            }
            xfer.Compression = TWCP_NONE;
            if (!PumpMessages()) {
                CancelMemory();
                return 0;
            }
            if (!ds->MemXfer(&xfer)) {
                if (ds->IsCancelled())
                    OnCancelled();
                else
                    ReportError(TransferError());
                EndAndReset();
                FreeMemoryImage();
                return 0;
            }
            if (!PumpMessages()) {
                CancelMemory();
                return 0;
            }
            if (xfer.BytesWritten != 0) {
                // Planar strips are counted in their own rows (of one plane).
                uint64_t unit = m_info.Planar ? xfer.BytesPerRow : m_rowBytes;
                uint64_t strip = unit * xfer.Rows;
                if (m_bytesLeft < strip) {
                    xfer.Rows = unit ? static_cast<TW_UINT32>(m_bytesLeft / unit) : 0;
                    strip = unit * xfer.Rows;
                }
                m_stripBytes = static_cast<TW_UINT32>(strip);
                m_rowsPerBuffer =
                    xfer.BytesPerRow ? std::min(m_bufferSize, m_bytesLeft) / xfer.BytesPerRow : 0;
                SetProgress(static_cast<int>(static_cast<uint64_t>(m_transferBytes - m_bytesLeft) * 100 /
                                             m_transferBytes));
                if (!OnMemoryStrip(xfer)) {
                    ReportError(TWACQ_STRIP_NOT_STORED);
                    EndAndReset();
                    FreeMemoryImage();
                    return 0;
                }
            } else {
                m_stripBytes = 0;
            }
            // A transfer the source ends before the image's last row is a
            // failed one, not an image with its rows missing.
            const bool endedEarly = ds->IsTransferDone() && m_bytesLeft > m_stripBytes;
            if (m_bytesLeft >= m_stripBytes)
                m_bytesLeft -= m_stripBytes;
            else
                m_bytesLeft = 0;
            if (ds->IsTransferDone() && !endedEarly) m_bytesLeft = 0;
            if (endedEarly) {
                ReportError(TWACQ_MEMORY_FAILED);
                EndAndReset();
                FreeMemoryImage();
                return 0;
            }
            if (m_bytesLeft == 0) SetProgress(100);
            OnStripDone(xfer);
        }
        TW_UINT16 pending = ds->EndXfer();
        OnMemoryTransferDone();
        FreeMemoryImage();
        if (!pending) return result;
    }
}

int CTwainImageAcquire::PumpMessages() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // The quit belongs to the loop that owns this one.
            PostQuitMessage(static_cast<int>(msg.wParam));
            return 0;
        }
        if (msg.message == kIdleMessage) break;
        if (m_source && m_source->ProcessEvent(msg.hwnd, msg.message, msg.wParam, msg.lParam)) break;
        CWinApp* app = AfxGetApp();
        if (app && app->PreTranslateMessage(&msg)) break;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 1;
}

std::string CTwainImageAcquire::NextTempFileName() {
    std::string dir = GetTempDirectory().GetString();
    if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) dir += '\\';
    TW_UINT16 format = GetFileFormat();
    const char* ext = format == TWFF_BMP ? ".bmp" : format == TWFF_TIFF ? ".tif" : "";
    for (int n = 0; n <= 999; ++n) {
        char name[32];
        snprintf(name, sizeof name, "%s%d", "halvo", n);
        std::string path = dir + name + ext;
        // Made here, so that no other file of the name is ever overwritten.
        CFileHandle file(
            CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) return path;
        DWORD err = GetLastError();
        if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS) return std::string();
    }
    return std::string();
}

void CTwainImageAcquire::ImageResolution(LONG* x, LONG* y) const {
    double factor = m_units == TWUN_INCHES ? kInchesPerMetre : m_units == TWUN_CENTIMETERS ? 100.0 : 0.0;
    double fx = TwFromFix32(m_info.XResolution) * factor;
    double fy = TwFromFix32(m_info.YResolution) * factor;
    // Resolutions the header cannot hold count as unknown.
    *x = fx > 0 && fx < 2147483647.0 ? static_cast<LONG>(fx + 0.5) : 0;
    *y = fy > 0 && fy < 2147483647.0 ? static_cast<LONG>(fy + 0.5) : 0;
}

void CTwainImageAcquire::ResolveResolution(LONG ownX, LONG ownY, LONG* x, LONG* y) const {
    ImageResolution(x, y);
    if (*x != 0 && *y != 0) return;
    if (ownX != 0) {
        *x = ownX;
        *y = ownY;
        return;
    }
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    *x = *y = static_cast<LONG>(dpi * kInchesPerMetre);
}

void CTwainImageAcquire::SetDibResolution(HGLOBAL dib) const {
    if (!dib || GlobalSize(dib) < sizeof(BITMAPINFOHEADER)) return;
    CGlobalLock lock(dib);
    BITMAPINFOHEADER* h = lock.As<BITMAPINFOHEADER>();
    if (!h) return;
    LONG x = 0, y = 0;
    ResolveResolution(h->biXPelsPerMeter, h->biYPelsPerMeter, &x, &y);
    h->biXPelsPerMeter = x;
    h->biYPelsPerMeter = y;
}

void CTwainImageAcquire::SetFileResolution(const char* path) const {
    CFileHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return;
    BYTE head[14 + sizeof(BITMAPINFOHEADER)];
    DWORD got = 0;
    if (ReadFile(file.Get(), head, sizeof head, &got, nullptr) && got == sizeof head && head[0] == 'B' &&
        head[1] == 'M') {
        BITMAPINFOHEADER info;
        memcpy(&info, head + 14, sizeof info);
        LONG x = 0, y = 0;
        ResolveResolution(info.biXPelsPerMeter, info.biYPelsPerMeter, &x, &y);
        // Values the file holds already stay.
        if (info.biXPelsPerMeter == 0) info.biXPelsPerMeter = x;
        if (info.biYPelsPerMeter == 0) info.biYPelsPerMeter = y;
        DWORD put = 0;
        SetFilePointer(file.Get(), 14, nullptr, FILE_BEGIN);
        WriteFile(file.Get(), &info, sizeof info, &put, nullptr);
    }
}

// ---- CSimpleImageAcquire -----------------------------------------------------------

CSimpleImageAcquire::CSimpleImageAcquire() = default;

CSimpleImageAcquire::~CSimpleImageAcquire() { FreeMemoryImage(); }

CString CSimpleImageAcquire::GetTempDirectory() {
    char dir[256] = "";
    DWORD n = GetTempPathA(sizeof dir, dir);
    if (n == 0 || n >= sizeof dir) return CString("\\");
    return CString(dir);
}

bool CSimpleImageAcquire::BuildHeader(std::string* header) {
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = m_info.ImageWidth;
    h.biHeight = m_info.ImageLength;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(m_info.BitsPerPixel);
    h.biCompression = BI_RGB;
    h.biSizeImage = m_imageBytes;
    ImageResolution(&h.biXPelsPerMeter, &h.biYPelsPerMeter);
    std::string table;
    auto add = [&](BYTE r, BYTE g, BYTE b) {
        RGBQUAD q = {b, g, r, 0};
        table.append(reinterpret_cast<const char*>(&q), sizeof q);
    };
    // Entries a pixel of the depth can name.
    uint32_t most = m_info.BitsPerPixel >= 8 ? 256u : 1u << m_info.BitsPerPixel;
    switch (m_info.PixelType) {
        case TWPT_BW:
            if (m_pixelFlavor == TWPF_VANILLA) {
                add(255, 255, 255);
                add(0, 0, 0);
            } else {
                add(0, 0, 0);
                add(255, 255, 255);
            }
            break;
        case TWPT_GRAY: {
            if (m_info.BitsPerPixel > 8) break;
            // An even ramp from black to white over the entries of the depth.
            for (uint32_t i = 0; i < most; ++i) {
                BYTE v = static_cast<BYTE>(most > 1 ? i * 255 / (most - 1) : 0);
                add(v, v, v);
            }
            h.biClrUsed = most;
            break;
        }
        case TWPT_PALETTE: {
            TW_PALETTE8 palette = {};
            if (!GetDataSource()->GetPalette8(&palette)) return false;
            uint32_t n = std::min<uint32_t>(palette.NumColors, std::min<uint32_t>(most, 256));
            for (uint32_t i = 0; i < n; ++i)
                add(palette.Colors[i].Channel1, palette.Colors[i].Channel2, palette.Colors[i].Channel3);
            h.biClrUsed = n;
            break;
        }
        default:
            break;
    }
    header->assign(reinterpret_cast<const char*>(&h), sizeof h);
    *header += table;
    return true;
}

bool CSimpleImageAcquire::AllocateStrip(TW_IMAGEMEMXFER& xfer) {
    m_strip = CLockedGlobal(CGlobalMemory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, m_bufferSize)));
    if (!m_strip) return false;
    void* mem = m_strip.Data();
    if (!mem) return false;
    m_stripSize = m_bufferSize;
    xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
    xfer.Memory.Length = m_bufferSize;
    xfer.Memory.TheMem = mem;
    return true;
}

bool CSimpleImageAcquire::BeginDib(TW_IMAGEMEMXFER& xfer, const std::string& header) {
    uint64_t total = static_cast<uint64_t>(header.size()) + m_imageBytes + 10ull * m_rowBytes;
    if (total > 0xFFFFFFF0ull) return false;
    m_dib = CLockedGlobal(CGlobalMemory(AllocateImageMemory(static_cast<SIZE_T>(total))));
    if (!m_dib) return false;
    m_dibBegin = m_dib.As<TW_UINT8>();
    if (!m_dibBegin) {
        m_dib.Reset();
        return false;
    }
    memcpy(m_dibBegin, header.data(), header.size());
    m_bits = m_dibBegin + header.size();
    m_dibEnd = m_dibBegin + total;
    if (!AllocateStrip(xfer)) return false;
    m_rowBuffer.assign(2 * static_cast<size_t>(m_rowBytes) + 10, '\0');
    m_toFile = 0;
    return true;
}

bool CSimpleImageAcquire::BeginFile(TW_IMAGEMEMXFER& xfer, const std::string& header) {
    if (!AllocateStrip(xfer)) return false;
    m_toFile = 1;
    m_path = NextTempFileName();
    if (m_path.empty()) return false;
    m_file.Reset(CreateFileA(m_path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!m_file) {
        DeleteFileA(m_path.c_str());
        return false;
    }
    m_bitsOffset = 14 + static_cast<uint32_t>(header.size());
    uint64_t fileSize = static_cast<uint64_t>(m_bitsOffset) + m_imageBytes;
    LONG high = static_cast<LONG>(fileSize >> 32);
    // The whole file must be possible before any strip comes.
    if (SetFilePointer(m_file.Get(), static_cast<LONG>(fileSize & 0xFFFFFFFF), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    if (!SetEndOfFile(m_file.Get())) return false;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;  // "BM"
    fh.bfSize = static_cast<DWORD>(fileSize);
    fh.bfOffBits = m_bitsOffset;
    DWORD put = 0;
    SetFilePointer(m_file.Get(), 0, nullptr, FILE_BEGIN);
    if (!WriteFile(m_file.Get(), &fh, 14, &put, nullptr) || put != 14) return false;
    if (!WriteFile(m_file.Get(), header.data(), static_cast<DWORD>(header.size()), &put, nullptr) ||
        put != header.size())
        return false;
    m_rowBuffer.assign(static_cast<size_t>(m_rowBytes) + 10, '\0');
    m_stripLocked = VirtualLock(xfer.Memory.TheMem, m_stripSize) ? 1 : 0;
    return true;
}

int CSimpleImageAcquire::BeginMemoryImage(TW_IMAGEMEMXFER& xfer) {
    if (m_dib || m_file) return 1;
    std::string header;
    if (!BuildHeader(&header)) return 0;
    if (BeginDib(xfer, header)) return 1;
    if (m_dib) {
        m_dib.Reset();
        m_dibBegin = m_dibEnd = m_bits = nullptr;
    }
    m_strip.Reset();
    if (!AllowFileFallback()) return 0;
    if (BeginFile(xfer, header)) return 1;
    return 0;
}

void CSimpleImageAcquire::PrepareRow(const TW_UINT8* from, uint32_t bytes) {
    memcpy(&m_rowBuffer[0], from, bytes);
    // A strip with shorter rows than the image leaves nothing of an earlier row.
    memset(&m_rowBuffer[bytes], 0, m_rowBytes - bytes);
    if (m_swapRedBlue)
        TwSwapRedBlue(reinterpret_cast<TW_UINT8*>(&m_rowBuffer[0]), bytes, m_info.BitsPerPixel);
}

void CSimpleImageAcquire::PlacePlaneRow(TW_UINT8* row, const TW_UINT8* from, uint32_t bytes,
                                        uint32_t plane) const {
    uint32_t sample = static_cast<uint32_t>(m_info.BitsPerPixel) / 8 / m_planes;  // bytes of one sample
    uint32_t width = static_cast<uint32_t>(m_info.ImageWidth);
    // Bitmaps hold the channels in reverse: blue, green, red.
    uint32_t channel = m_planes - 1 - plane;
    for (uint32_t x = 0; x < width; ++x) {
        TW_UINT8* to = row + (static_cast<uint64_t>(x) * m_planes + channel) * sample;
        for (uint32_t b = 0; b < sample; ++b) {
            uint64_t src = static_cast<uint64_t>(x) * sample + b;
            to[b] = src < bytes ? from[src] : 0;
        }
    }
    uint64_t used = static_cast<uint64_t>(width) * m_planes * sample;
    if (used < m_rowBytes) memset(row + used, 0, m_rowBytes - used);
}

TW_UINT8* CSimpleImageAcquire::BitmapRow(uint64_t at) {
    if (!m_toFile) return m_bits + at + m_rowBytes <= m_dibEnd ? m_bits + at : nullptr;
    TW_UINT8* row = reinterpret_cast<TW_UINT8*>(&m_rowBuffer[0]);
    uint64_t pos = m_bitsOffset + at;
    LONG high = static_cast<LONG>(pos >> 32);
    DWORD got = 0;
    if (SetFilePointer(m_file.Get(), static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN) ==
            INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return nullptr;
    if (!ReadFile(m_file.Get(), row, m_rowBytes, &got, nullptr)) return nullptr;
    // The file was sized whole; a row not yet written reads as zeros.
    if (got < m_rowBytes) memset(row + got, 0, m_rowBytes - got);
    return row;
}

bool CSimpleImageAcquire::StoreRow(uint64_t at, const TW_UINT8* row) {
    if (!m_toFile) {
        if (m_bits + at + m_rowBytes > m_dibEnd) return true;  // clipped
        if (row != m_bits + at) memcpy(m_bits + at, row, m_rowBytes);
        return true;
    }
    uint64_t pos = m_bitsOffset + at;
    LONG high = static_cast<LONG>(pos >> 32);
    DWORD put = 0;
    return (SetFilePointer(m_file.Get(), static_cast<LONG>(pos & 0xFFFFFFFF), &high, FILE_BEGIN) !=
                INVALID_SET_FILE_POINTER ||
            GetLastError() == NO_ERROR) &&
           WriteFile(m_file.Get(), row, m_rowBytes, &put, nullptr) && put == m_rowBytes;
}

int CSimpleImageAcquire::OnMemoryStrip(TW_IMAGEMEMXFER& xfer) {
    const TW_UINT8* data = nullptr;
    uint64_t avail = 0;
    // The source's own block of a handle strip, locked while it is read.
    CGlobalLock sourceBlock;
    if (xfer.Memory.Flags & TWMF_POINTER) {
        data = static_cast<const TW_UINT8*>(xfer.Memory.TheMem);
        // Only the buffer this object gave can be read.
        avail = data == m_strip.Data() ? m_stripSize : 0;
    } else if (xfer.Memory.Flags & TWMF_HANDLE) {
        HGLOBAL block = static_cast<HGLOBAL>(xfer.Memory.TheMem);
        sourceBlock = CGlobalLock(block);
        data = sourceBlock.As<const TW_UINT8>();
        avail = data ? GlobalSize(block) : 0;
    }
    if (!data || !avail) return 0;
    // The strip as far as it lies in the buffer and in the image: rows of
    // the image, or of its planes one after the other.
    uint32_t perRow = xfer.BytesPerRow;
    uint32_t copy = std::min<uint32_t>(perRow, m_rowBytes);
    uint64_t rows = perRow ? std::min<uint64_t>(xfer.Rows, avail / perRow) : 0;
    uint32_t length = static_cast<uint32_t>(m_info.ImageLength);
    bool ok = true;
    for (uint64_t n = 0; n < rows && ok; ++n) {
        uint64_t y = static_cast<uint64_t>(xfer.YOffset) + n;
        uint64_t plane = y / length;
        if (plane >= m_planes) break;
        y %= length;
        uint64_t at = static_cast<uint64_t>(length - 1 - y) * m_rowBytes;
        const TW_UINT8* from = data + n * perRow;
        if (m_planes > 1) {
            TW_UINT8* row = BitmapRow(at);
            if (!row) {
                ok = false;
                break;
            }
            PlacePlaneRow(row, from, perRow, static_cast<uint32_t>(plane));
            ok = StoreRow(at, row);
        } else {
            PrepareRow(from, copy);
            ok = StoreRow(at, reinterpret_cast<const TW_UINT8*>(m_rowBuffer.data()));
        }
    }
    return ok ? 1 : 0;
}

void CSimpleImageAcquire::OnMemoryTransferDone() {
    if (m_toFile) {
        if (!m_file) return;
        m_file.Reset();
        if (IsSourceCancelled()) {
            DeleteFileA(m_path.c_str());
        } else {
            SetFileResolution(m_path.c_str());
            OnFileImage(m_path.c_str());
        }
        return;
    }
    if (!m_dib || IsSourceCancelled()) return;
    HGLOBAL dib = m_dib.Release();
    m_dibBegin = m_dibEnd = m_bits = nullptr;
    SetDibResolution(dib);
    OnNativeImage(dib);
}

void CSimpleImageAcquire::FreeMemoryImage() {
    if (m_stripLocked && m_strip.Data()) VirtualUnlock(m_strip.Data(), m_stripSize);
    m_strip.Reset();
    m_stripLocked = 0;
    m_stripSize = 0;
    m_rowBuffer.clear();
    m_dib.Reset();
    m_dibBegin = m_dibEnd = m_bits = nullptr;
    if (m_file) {
        // A file not handed over is a partial image.
        m_file.Reset();
        DeleteFileA(m_path.c_str());
    }
    m_toFile = 1;
}
