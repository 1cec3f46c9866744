// The image acquisition against the virtual scanner: memory, native and file
// transfers of the test pattern checked row by row, the colour tables, the
// bounds on what a source says, cancels, WM_QUIT, and the temporary names.
#include "platform/twain/virtscan/vspattern.h"
#include "scanner/twain/tests/acquirekit.h"
#include "tools/testkit/testkit.h"
#include <gmock/gmock.h>

using namespace twtest;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A bed of 1 x 0.5 inch at 100 dpi: 100 x 50 pixels, one pixel type.
std::string OneType(int type, int depth, const std::string& device = "") {
    return Device(
        "[Device]\r\n" + device +
        "[Flatbed]\r\nWidth=1\r\nHeight=0.5\r\nResolutions=enum:100\r\nPixelTypes=" + std::to_string(type) +
        "\r\nBitDepths" + std::to_string(type) + "=" + std::to_string(depth) + "\r\n");
}

BITMAPINFOHEADER HeaderOf(const std::string& dib) {
    BITMAPINFOHEADER h = {};
    if (dib.size() >= sizeof h) memcpy(&h, dib.data(), sizeof h);
    return h;
}

RGBQUAD Entry(const std::string& dib, size_t offset, uint32_t i) {
    RGBQUAD q = {};
    memcpy(&q, dib.data() + offset + 4 * i, sizeof q);
    return q;
}

// The colour table the bitmap of the type and depth must carry.
std::vector<RGBQUAD> ExpectedTable(int type, int depth) {
    std::vector<RGBQUAD> t;
    if (type == TWPT_BW) return {{0, 0, 0, 0}, {255, 255, 255, 0}};  // chocolate: 0 is black
    if (type == TWPT_RGB) return t;
    uint32_t n = 1u << depth;
    for (uint32_t i = 0; i < n; ++i) {
        uint8_t rgb[3];
        if (type == TWPT_GRAY) {
            BYTE v = (BYTE)(i * 255 / (n - 1));
            rgb[0] = rgb[1] = rgb[2] = v;
        } else {
            VsPaletteEntry(i, false, rgb);
        }
        t.push_back({rgb[2], rgb[1], rgb[0], 0});
    }
    return t;
}

struct PatternCase {
    const char* name;
    int mechanism;  // -1 memory, 0 native, 1 file
    int type, depth;
    uint32_t samples, bitsPerSample;
};

void CheckBitmap(const std::string& dib, const PatternCase& k) {
    BITMAPINFOHEADER h = HeaderOf(dib);
    ASSERT_EQ(h.biSize, sizeof h);
    EXPECT_EQ(h.biWidth, 100);
    EXPECT_EQ(h.biHeight, 50) << "bottom-up";
    EXPECT_EQ(h.biBitCount, k.depth);
    EXPECT_EQ(h.biXPelsPerMeter, 3937) << "100 dpi";
    std::vector<RGBQUAD> table = ExpectedTable(k.type, k.depth);
    uint32_t colours = h.biClrUsed ? h.biClrUsed : (k.depth <= 8 ? 1u << k.depth : 0);
    ASSERT_EQ(colours, table.size());
    // The acquisition's own bitmaps count the entries of a grey or palette table.
    if (k.mechanism == -1 && (k.type == TWPT_GRAY || k.type == TWPT_PALETTE)) {
        EXPECT_EQ(h.biClrUsed, table.size());
    }
    for (uint32_t i = 0; i < colours; ++i) {
        RGBQUAD q = Entry(dib, sizeof h, i);
        EXPECT_TRUE(q.rgbRed == table[i].rgbRed && q.rgbGreen == table[i].rgbGreen &&
                    q.rgbBlue == table[i].rgbBlue)
            << "entry " << i;
    }
    EXPECT_THAT(RowsOffPattern(dib, sizeof h + 4 * colours, 100, 50, k.samples, k.bitsPerSample), IsEmpty());
}

}  // namespace

TEST(Acquire, EveryTransferDeliversTheTestPatternRowByRow) {
    const PatternCase cases[] = {
        {"memory BW", -1, TWPT_BW, 1, 1, 1},        {"memory grey 4", -1, TWPT_GRAY, 4, 1, 4},
        {"memory grey 8", -1, TWPT_GRAY, 8, 1, 8},  {"memory RGB 24", -1, TWPT_RGB, 24, 3, 8},
        {"memory RGB 48", -1, TWPT_RGB, 48, 3, 16}, {"memory palette", -1, TWPT_PALETTE, 8, 1, 8},
        {"native BW", 0, TWPT_BW, 1, 1, 1},         {"native grey 8", 0, TWPT_GRAY, 8, 1, 8},
        {"native RGB 24", 0, TWPT_RGB, 24, 3, 8},   {"native palette", 0, TWPT_PALETTE, 8, 1, 8},
        {"native grey 4", 0, TWPT_GRAY, 4, 1, 4},   {"native RGB 48", 0, TWPT_RGB, 48, 3, 16},
        {"file RGB 48", 1, TWPT_RGB, 48, 3, 16},    {"file RGB 24", 1, TWPT_RGB, 24, 3, 8},
        {"file grey 8", 1, TWPT_GRAY, 8, 1, 8},
    };
    std::string temp = testkit::MakeTempDir("acqpat");
    for (const PatternCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Small strips: many of them for every image.
        AcquireSession s(OneType(k.type, k.depth, "Preferred=1000\r\n"));
        ASSERT_TRUE(s.Open());
        Catcher c;
        c.mechanism = k.mechanism;
        c.tempDir = temp;
        ASSERT_TRUE(s.Run(c));
        EXPECT_THAT(c.errors, IsEmpty());
        EXPECT_EQ(CTwDsm::GetState(), 5) << "every transfer ended";
        if (k.mechanism == 1) {
            ASSERT_EQ(c.files.size(), 1u);
            EXPECT_EQ(c.files[0].compare(0, 2, "BM"), 0);
            CheckBitmap(c.files[0].substr(sizeof(BITMAPFILEHEADER)), k);
            DeleteFileA(c.paths[0].c_str());
        } else {
            ASSERT_EQ(c.dibs.size(), 1u);
            CheckBitmap(c.dibs[0], k);
        }
        if (k.mechanism == -1) {
            EXPECT_GE(c.strips, (int)(VsRowBytes(100, k.depth) * 50 / 1000)) << "the image came in strips";
        }
    }
    testkit::RemoveTree(temp);
}

TEST(Acquire, EveryPendingImageComesWhole) {
    for (int mechanism : {-1, 0}) {
        SCOPED_TRACE(mechanism);
        AcquireSession s(OneType(TWPT_GRAY, 8, "Images=3\r\nPreferred=1000\r\n"));
        ASSERT_TRUE(s.Open());
        Catcher c;
        c.mechanism = mechanism;
        ASSERT_TRUE(s.Run(c));
        EXPECT_THAT(c.errors, IsEmpty());
        ASSERT_EQ(c.dibs.size(), 3u) << "the done flag of one image is not the next one's";
        for (const std::string& dib : c.dibs) CheckBitmap(dib, {"grey", mechanism, TWPT_GRAY, 8, 1, 8});
        EXPECT_EQ(CTwDsm::GetState(), 5);
    }
}

// An acquisition that cannot have the DIB's memory.
class FileCatcher : public Catcher {
protected:
    HGLOBAL AllocateImageMemory(SIZE_T) override { return nullptr; }
};

TEST(Acquire, WithoutMemoryForTheBitmapTheImageGoesToAFile) {
    std::string temp = testkit::MakeTempDir("acqfile");
    struct Case {
        int type, depth;
        uint32_t samples, bits, offset;
    } cases[] = {{TWPT_GRAY, 8, 1, 8, 1078}, {TWPT_RGB, 24, 3, 8, 54}, {TWPT_BW, 1, 1, 1, 62}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.depth);
        AcquireSession s(OneType(k.type, k.depth, "Preferred=1000\r\n"));
        ASSERT_TRUE(s.Open());
        FileCatcher c;
        c.tempDir = temp;
        ASSERT_TRUE(s.Run(c));
        EXPECT_THAT(c.errors, IsEmpty());
        EXPECT_THAT(c.dibs, IsEmpty());
        ASSERT_EQ(c.files.size(), 1u);
        EXPECT_EQ(c.paths[0], temp + "halvo0.bmp");
        const std::string& f = c.files[0];
        ASSERT_GT(f.size(), 54u);
        BITMAPFILEHEADER fh;
        memcpy(&fh, f.data(), sizeof fh);
        EXPECT_EQ(fh.bfType, 0x4D42);
        EXPECT_EQ(fh.bfOffBits, k.offset) << "the bits follow the headers and the colour table";
        EXPECT_EQ(fh.bfSize, f.size());
        CheckBitmap(f.substr(sizeof fh), {"file", -1, k.type, k.depth, k.samples, k.bits});
        DeleteFileA(c.paths[0].c_str());
    }
    // A cancelled image leaves no file.
    AcquireSession s(OneType(TWPT_GRAY, 8, "Preferred=1000\r\n[Faults]\r\nCancelAfterStrips=2\r\n"));
    ASSERT_TRUE(s.Open());
    FileCatcher c;
    c.tempDir = temp;
    ASSERT_TRUE(s.Run(c));
    EXPECT_EQ(c.cancelled, 1);
    EXPECT_THAT(c.files, IsEmpty());
    EXPECT_FALSE(testkit::FileExists(temp + "halvo0.bmp")) << "the partial file is gone";
    testkit::RemoveTree(temp);
}

// Notes whether the image was announced planar; sends it to a file when asked.
class PlanarCatcher : public Catcher {
public:
    int ValidateImage(const TW_IMAGEINFO& info, TW_UINT32 bufferSize) override {
        planar = info.Planar;
        return Catcher::ValidateImage(info, bufferSize);
    }
    bool toFile = false;
    int planar = -1;

protected:
    HGLOBAL AllocateImageMemory(SIZE_T bytes) override {
        return toFile ? nullptr : Catcher::AllocateImageMemory(bytes);
    }
};

TEST(Acquire, PlanarStripsAreBuiltIntoPixelsPlaneByPlane) {
    struct Case {
        const char* name;
        int depth;
        uint32_t bitsPerSample;
        const char* inches;  // the bed's width at 100 dpi
        uint32_t width;
        bool toFile;
    } cases[] = {
        {"24 bits", 24, 8, "1", 100, false},
        {"48 bits", 48, 16, "1", 100, false},
        // Plane rows padded apart: three of 104 bytes for a bitmap row of 304.
        {"24 bits, 101 wide", 24, 8, "1.01", 101, false},
        {"48 bits, 101 wide", 48, 16, "1.01", 101, false},
        {"24 bits to a file, 101 wide", 24, 8, "1.01", 101, true},
        {"48 bits to a file", 48, 16, "1", 100, true},
    };
    std::string temp = testkit::MakeTempDir("acqplanar");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AcquireSession s(Device(
            "[Device]\r\nPlanarChunky=1\r\nPreferred=1000\r\n[Flatbed]\r\nWidth=" + std::string(k.inches) +
            "\r\nHeight=0.5\r\nResolutions=enum:100\r\nPixelTypes=2\r\nBitDepths2=" +
            std::to_string(k.depth) + "\r\n"));
        ASSERT_TRUE(s.Open());
        PlanarCatcher c;
        c.toFile = k.toFile;
        c.tempDir = temp;
        ASSERT_TRUE(s.Run(c));
        EXPECT_EQ(c.planar, 1) << "the source sent planes";
        EXPECT_THAT(c.errors, IsEmpty());
        EXPECT_EQ(CTwDsm::GetState(), 5);
        std::string bitmap;
        if (k.toFile) {
            ASSERT_EQ(c.files.size(), 1u);
            bitmap = c.files[0].substr(sizeof(BITMAPFILEHEADER));
            DeleteFileA(c.paths[0].c_str());
        } else {
            ASSERT_EQ(c.dibs.size(), 1u);
            bitmap = c.dibs[0];
        }
        BITMAPINFOHEADER h = HeaderOf(bitmap);
        EXPECT_EQ(h.biWidth, (LONG)k.width);
        EXPECT_EQ(h.biHeight, 50);
        EXPECT_EQ(h.biBitCount, k.depth);
        // Every row of every plane, in blue, green, red order.
        EXPECT_THAT(RowsOffPattern(bitmap, sizeof h, k.width, 50, 3, k.bitsPerSample), IsEmpty());
    }
    testkit::RemoveTree(temp);
}

// An acquisition fed strips by hand: a grey image of 8 bits, 100 x 4, with a
// buffer of 1000 bytes.
class HandFed : public Catcher {
public:
    bool Begin(TW_IMAGEMEMXFER& xfer) {
        m_info = {};
        m_info.ImageWidth = 100;
        m_info.ImageLength = 4;
        m_info.SamplesPerPixel = 1;
        m_info.BitsPerPixel = 8;
        m_info.PixelType = TWPT_GRAY;
        TwImageSizes sizes;
        if (!TwComputeImageSizes(m_info, &sizes)) return false;
        m_rowBytes = sizes.rowBytes;
        m_rowBytesUnpadded = sizes.rowBytesUnpadded;
        m_imageBytes = sizes.imageBytes;
        m_bufferSize = 1000;
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = m_bufferSize;
        return BeginMemoryImage(xfer) != 0;
    }
    // A strip from row y of rows of one value each.
    bool Strip(TW_IMAGEMEMXFER& xfer, TW_UINT32 y, TW_UINT32 bytesPerRow,
               const std::vector<uint8_t>& values) {
        xfer.YOffset = y;
        xfer.BytesPerRow = bytesPerRow;
        xfer.Rows = (TW_UINT32)values.size();
        xfer.BytesWritten = bytesPerRow * xfer.Rows;
        for (size_t i = 0; i < values.size(); ++i)
            memset((uint8_t*)xfer.Memory.TheMem + i * bytesPerRow, values[i], bytesPerRow);
        return OnMemoryStrip(xfer) != 0;
    }
    bool toFile = false;

protected:
    HGLOBAL AllocateImageMemory(SIZE_T bytes) override {
        return toFile ? nullptr : Catcher::AllocateImageMemory(bytes);
    }
};

TEST(Acquire, RowsShorterThanTheImageRowsEndInZeros) {
    std::string temp = testkit::MakeTempDir("acqtail");
    for (bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "file" : "bitmap");
        HandFed h;
        h.toFile = toFile;
        h.tempDir = temp;
        TW_IMAGEMEMXFER xfer = {};
        ASSERT_TRUE(h.Begin(xfer));
        ASSERT_EQ(h.IsWritingFile(), toFile ? 1 : 0);
        ASSERT_TRUE(h.Strip(xfer, 0, 100, {0xAA, 0xBB}));
        // BytesPerRow drops between strips: rows 2 and 3 bring 60 bytes.
        ASSERT_TRUE(h.Strip(xfer, 2, 60, {0xCC, 0xDD}));
        h.OnMemoryTransferDone();
        h.FreeMemoryImage();
        std::string bitmap;
        if (toFile) {
            ASSERT_EQ(h.files.size(), 1u);
            bitmap = h.files[0].substr(sizeof(BITMAPFILEHEADER));
            DeleteFileA(h.paths[0].c_str());
        } else {
            ASSERT_EQ(h.dibs.size(), 1u);
            bitmap = h.dibs[0];
        }
        const size_t bits = sizeof(BITMAPINFOHEADER) + 4 * 256;
        ASSERT_GE(bitmap.size(), bits + 400);
        const uint8_t values[] = {0xAA, 0xBB, 0xCC, 0xDD};
        const size_t sent[] = {100, 100, 60, 60};
        for (uint32_t y = 0; y < 4; ++y) {
            std::string want = std::string(sent[y], (char)values[y]) + std::string(100 - sent[y], '\0');
            EXPECT_EQ(bitmap.substr(bits + (3 - y) * 100, 100), want) << "row " << y;
        }
    }
    testkit::RemoveTree(temp);
}

TEST(Acquire, TheNegotiatedMechanismIsTheOneSentBeforeEnabling) {
    struct Case {
        int mechanism;
        const char* transfer;
    } cases[] = {{-1, "IMAGEMEMXFER GET"}, {0, "IMAGENATIVEXFER GET"}, {1, "IMAGEFILEXFER GET"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mechanism);
        AcquireSession s(OneType(TWPT_GRAY, 8));
        ASSERT_TRUE(s.Open());
        size_t mark = s.dir.Log().size();
        Catcher c;
        c.mechanism = k.mechanism;
        c.tempDir = s.dir.dir();
        ASSERT_TRUE(s.Run(c));
        std::vector<std::string> t = Triplets(s.dir.LogFrom(mark));
        ASSERT_GE(t.size(), 5u);
        EXPECT_THAT(std::vector<std::string>(t.begin(), t.begin() + 5),
                    ElementsAre("CAPABILITY GETCURRENT ICAP_UNITS", "CAPABILITY GETCURRENT ICAP_PIXELFLAVOR",
                                "CAPABILITY GET ICAP_XFERMECH", "CAPABILITY SET ICAP_XFERMECH",
                                "USERINTERFACE ENABLEDS"));
        EXPECT_NE(std::find(t.begin(), t.end(), k.transfer), t.end());
        EXPECT_EQ(t.back(), "PENDINGXFERS ENDXFER");
        for (const std::string& p : c.paths) DeleteFileA(p.c_str());
    }
}

TEST(Acquire, ABufferIsTheSmallerOfPreferredAndMaxBufSize) {
    AcquireSession s(OneType(TWPT_GRAY, 8, "Preferred=65536\r\nMaxBufSize=32768\r\n"));
    ASSERT_TRUE(s.Open());
    Catcher c;
    ASSERT_TRUE(s.Run(c));
    EXPECT_THAT(c.buffers, ElementsAre(32768u));
}

TEST(Acquire, StripsPastTheAnnouncedImageAreClippedToIt) {
    for (const char* fault :
         {"extra-rows", "overstated-rows", "past-end", "zero-bytes-per-row", "wide-rows"}) {
        SCOPED_TRACE(fault);
        AcquireSession s(OneType(
            TWPT_GRAY, 8, std::string("Preferred=1000\r\n[Faults]\r\nMalformedStrips=") + fault + "\r\n"));
        ASSERT_TRUE(s.Open());
        Catcher c;
        ASSERT_TRUE(s.Run(c));
        EXPECT_EQ(CTwDsm::GetState(), 5);
        ASSERT_EQ(c.dibs.size(), 1u);
        BITMAPINFOHEADER h = HeaderOf(c.dibs[0]);
        EXPECT_EQ(h.biHeight, 50);
        // The header and colour table are whole: no row ran towards them.
        EXPECT_EQ(h.biSize, sizeof h);
        EXPECT_EQ(h.biClrUsed, 256u);
        for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(Entry(c.dibs[0], sizeof h, i).rgbRed, i);
    }
}

TEST(Acquire, SizesTheSourceAnnouncesAreCheckedBeforeAnyTransfer) {
    struct Case {
        const char* faults;
        std::vector<int> errors;
        int images;
    } cases[] = {
        {"InfoWidth=0", {TWACQ_BAD_SIZE}, 0},
        {"InfoLength=-5", {TWACQ_BAD_SIZE}, 0},
        {"InfoWidth=2000000000\r\nInfoLength=2000000000", {TWACQ_BAD_SIZE}, 0},
        // An undefined size is no image to take: a failure, not a quiet end.
        {"UndefinedSize=length", {TWACQ_BAD_SIZE}, 0},
        {"UndefinedSize=width", {TWACQ_BAD_SIZE}, 0},
        {"UndefinedSize=both", {TWACQ_BAD_SIZE}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        AcquireSession s(OneType(TWPT_GRAY, 8, std::string("[Faults]\r\n") + k.faults + "\r\n"));
        ASSERT_TRUE(s.Open());
        size_t mark = s.dir.Log().size();
        Catcher c;
        ASSERT_TRUE(s.Run(c));
        EXPECT_EQ(c.errors, k.errors);
        EXPECT_EQ((int)c.dibs.size(), k.images);
        EXPECT_EQ(CTwDsm::GetState(), 5);
        std::vector<std::string> t = Triplets(s.dir.LogFrom(mark));
        EXPECT_EQ(std::count(t.begin(), t.end(), "IMAGEMEMXFER GET"), 0);
    }
}

TEST(Acquire, APaletteKeepsTheColoursItsDepthCanName) {
    struct Case {
        int claimed;
        uint32_t used;
    } cases[] = {{65535, 256}, {300, 256}, {16, 16}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.claimed);
        AcquireSession s(
            OneType(TWPT_PALETTE, 8, "[Faults]\r\nPaletteColors=" + std::to_string(k.claimed) + "\r\n"));
        ASSERT_TRUE(s.Open());
        Catcher c;
        ASSERT_TRUE(s.Run(c));
        ASSERT_EQ(c.dibs.size(), 1u);
        BITMAPINFOHEADER h = HeaderOf(c.dibs[0]);
        EXPECT_EQ(h.biClrUsed, k.used);
        // The bits follow the entries the header counts.
        EXPECT_THAT(RowsOffPattern(c.dibs[0], sizeof h + 4 * k.used, 100, 50, 1, 8), IsEmpty());
    }
}

TEST(Acquire, AnImageTheAcquisitionCannotTakeEndsThePendingTransfers) {
    struct Case {
        int type, depth;
        int error;
    } cases[] = {{4 /* TWPT_CMY */, 24, TWACQ_BAD_PIXEL_TYPE}};
    for (const Case& k : cases) {
        AcquireSession s(OneType(k.type, k.depth, "Images=2\r\n"));
        ASSERT_TRUE(s.Open());
        size_t mark = s.dir.Log().size();
        Catcher c;
        ASSERT_TRUE(s.Run(c));
        EXPECT_THAT(c.errors, ElementsAre(k.error));
        EXPECT_THAT(c.dibs, IsEmpty());
        EXPECT_EQ(CTwDsm::GetState(), 5) << "the source can be disabled";
        std::vector<std::string> t = Triplets(s.dir.LogFrom(mark));
        EXPECT_EQ(std::count(t.begin(), t.end(), "IMAGEMEMXFER GET"), 0) << "nothing was transferred";
        EXPECT_EQ(t.back(), "PENDINGXFERS RESET") << "both pending images were given up";
    }
}

// A memory transfer that the source ends (TWRC_XFERDONE) before the image's
// last row has come is a failed transfer: no image with rows missing, the
// pending images given up, the source ready to be disabled.
TEST(Acquire, AMemoryTransferEndedBeforeItsLastRowFailsWithoutAnImage) {
    struct Case {
        const char* faults;
        int errors;
        size_t images;
    } cases[] = {
        // 100 x 50 grey, strips of ten rows: five strips make the image.
        {"DoneAfterStrips=2", 1, 0},
        {"DoneAfterStrips=4", 1, 0},
        {"DoneAfterStrips=5", 0, 2},  // the last strip: the image is whole
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.faults);
        AcquireSession s(OneType(
            TWPT_GRAY, 8, std::string("Preferred=1000\r\nImages=2\r\n[Faults]\r\n") + k.faults + "\r\n"));
        ASSERT_TRUE(s.Open());
        size_t mark = s.dir.Log().size();
        Catcher c;
        ASSERT_TRUE(s.Run(c));
        EXPECT_EQ(c.errors, std::vector<int>(k.errors, TWACQ_MEMORY_FAILED));
        EXPECT_EQ(c.dibs.size(), k.images);
        EXPECT_EQ(c.cancelled, 0);
        EXPECT_EQ(CTwDsm::GetState(), 5);
        if (k.errors) {
            std::vector<std::string> t = Triplets(s.dir.LogFrom(mark));
            EXPECT_EQ(t.back(), "PENDINGXFERS RESET") << "the second image was given up";
        }
    }
}

TEST(Acquire, ACancelEndsTheTransfersWithoutAnImage) {
    struct Case {
        const char* name;
        std::string faults;
        int ownCancel;
    } cases[] = {
        {"the source cancels", "[Faults]\r\nCancelAfterStrips=2\r\n", -1},
        {"the acquisition cancels", "", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AcquireSession s(OneType(TWPT_GRAY, 8, "Preferred=1000\r\n" + k.faults));
        ASSERT_TRUE(s.Open());
        Catcher c;
        c.cancelAfterStrips = k.ownCancel;
        ASSERT_TRUE(s.Run(c));
        EXPECT_EQ(c.cancelled, 1);
        EXPECT_THAT(c.errors, IsEmpty()) << "a cancel is no error";
        EXPECT_THAT(c.dibs, IsEmpty());
        EXPECT_TRUE(c.IsSourceCancelled());
        EXPECT_EQ(CTwDsm::GetState(), 5);
    }
}

TEST(Acquire, WmQuitDuringAMemoryTransferCancelsItAndStaysForItsLoop) {
    AcquireSession s(OneType(TWPT_GRAY, 8, "Preferred=1000\r\n"));
    ASSERT_TRUE(s.Open());
    Catcher c;
    c.quitAfterStrips = 1;
    int quits = 0;
    WPARAM code = 0;
    ASSERT_TRUE(s.Run(c, [&](const MSG& m) {
        if (m.message == WM_QUIT) {
            ++quits;
            code = m.wParam;
        }
    }));
    EXPECT_EQ(c.cancelled, 1);
    EXPECT_THAT(c.dibs, IsEmpty());
    EXPECT_EQ(CTwDsm::GetState(), 5);
    if (quits == 0) {
        // The transfer ended inside the pump's last message: the quit waits.
        MSG m;
        ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        code = m.wParam;
        ++quits;
    }
    EXPECT_EQ(quits, 1) << "the quit was posted again, once";
    EXPECT_EQ(code, 7u);
}

TEST(Acquire, ImageSizesAreBoundedAndZeroSizesRefused) {
    struct Case {
        TW_INT32 width, length;
        TW_INT16 bits;
        bool ok;
        uint32_t row, unpadded, image;
    } cases[] = {
        {100, 50, 8, true, 100, 100, 5000},
        {10, 1, 1, true, 4, 1, 4},
        {3, 2, 48, true, 20, 18, 40},
        {0, 50, 8, false, 0, 0, 0},
        {100, 0, 8, false, 0, 0, 0},
        {-1, 50, 8, false, 0, 0, 0},
        {100, 50, 0, false, 0, 0, 0},
        // 4 GB and more would wrap in 32 bits.
        {65536, 65536, 8, false, 0, 0, 0},
        {2000000000, 2000000000, 48, false, 0, 0, 0},
    };
    for (const Case& k : cases) {
        TW_IMAGEINFO info = {};
        info.ImageWidth = k.width;
        info.ImageLength = k.length;
        info.BitsPerPixel = k.bits;
        TwImageSizes sizes;
        EXPECT_EQ(TwComputeImageSizes(info, &sizes), k.ok) << k.width << " x " << k.length << " x " << k.bits;
        EXPECT_EQ(sizes.rowBytes, k.row);
        EXPECT_EQ(sizes.rowBytesUnpadded, k.unpadded);
        EXPECT_EQ(sizes.imageBytes, k.image);
    }
}

TEST(Acquire, RedAndBlueSwapByWholeSamples) {
    struct Case {
        int bits;
        std::vector<uint8_t> in, out;
    } cases[] = {
        {24, {1, 2, 3, 4, 5, 6, 7}, {3, 2, 1, 6, 5, 4, 7}},
        {48, {1, 2, 3, 4, 5, 6, 7, 8}, {5, 6, 3, 4, 1, 2, 7, 8}},
        {8, {1, 2, 3}, {1, 2, 3}},
    };
    for (Case& k : cases) {
        TwSwapRedBlue(k.in.data(), (uint32_t)k.in.size(), k.bits);
        EXPECT_EQ(k.in, k.out) << k.bits;
    }
}

TEST(Acquire, TemporaryNamesNeverTakeAnExistingFile) {
    struct Case {
        TW_UINT16 format;
        const char* ext;
    } cases[] = {{TWFF_BMP, ".bmp"}, {TWFF_TIFF, ".tif"}};
    for (const Case& k : cases) {
        std::string dir = testkit::MakeTempDir("acqname");
        class Namer : public Catcher {
        public:
            TW_UINT16 format = TWFF_BMP;
            TW_UINT16 GetFileFormat() override { return format; }
        } namer;
        namer.format = k.format;
        namer.tempDir = dir.substr(0, dir.size() - 1);  // the backslash is added
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(testkit::WriteTextFile(dir + "halvo" + std::to_string(i) + k.ext, "kept"));
        EXPECT_EQ(namer.NextTempFileName(), dir + "halvo5" + k.ext);
        EXPECT_TRUE(testkit::FileExists(dir + "halvo5" + k.ext)) << "the name is taken at once";
        EXPECT_EQ(namer.NextTempFileName(), dir + "halvo6" + k.ext);
        EXPECT_EQ(testkit::ReadTextFile(dir + "halvo4" + k.ext), "kept");
        testkit::RemoveTree(dir);
    }
    std::string dir = testkit::MakeTempDir("acqfull");
    Catcher full;
    full.tempDir = dir;
    for (int i = 0; i <= 999; ++i) testkit::WriteTextFile(dir + "halvo" + std::to_string(i) + ".bmp", "kept");
    EXPECT_EQ(full.NextTempFileName(), "") << "no name is left";
    EXPECT_EQ(testkit::ReadTextFile(dir + "halvo999.bmp"), "kept") << "the last one is not overwritten";
    testkit::RemoveTree(dir);
}
