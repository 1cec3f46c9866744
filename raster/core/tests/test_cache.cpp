// The tile cache with a memory store of a few blocks: eviction to the disk
// store and reload byte for byte, uniform tiles turning solid, clean tiles
// evicted without a write, failed evictions, every block locked, the tile
// source and its drop notices.
#include <gtest/gtest.h>

#include "raster/core/imgblock.h"
#include "raster/core/tests/filefaults.h"
#include "raster/core/tests/imageharness.h"

namespace {

using imgtest::EngineFixture;
using imgtest::ImagePtr;
using imgtest::Shape;

class Cache : public EngineFixture {
protected:
    void SetUp() override {}

    // Writes the tile's pixels (one tile of a row of tiles) through a write lock.
    static bool WriteTile(IMGImage* image, int column, const std::vector<uint8_t>& bytes) {
        IMGTile* t = &image->tileRows[0][column];
        if (!IMGLockTileWrite(t)) return false;
        memcpy(t->data, bytes.data(), bytes.size());
        return IMGUnlockTile(t) == 1;
    }
    static std::vector<uint8_t> ReadTile(IMGImage* image, int column, size_t bytes) {
        IMGTile* t = &image->tileRows[0][column];
        if (!IMGLockTileRead(t)) return {};
        std::vector<uint8_t> out(t->data, t->data + bytes);
        IMGUnlockTile(t);
        return out;
    }
};

std::vector<uint8_t> TileBytes(const Shape& s, uint32_t seed, bool smooth) {
    IMGTileGeometry g = IMGTileGeometryOf(s.type);
    std::vector<uint8_t> out(static_cast<size_t>(g.rowBytes) * g.height);
    std::mt19937 random(seed);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = smooth ? static_cast<uint8_t>((i % g.rowBytes) / 7 + (i / g.rowBytes) / 5 + (random() & 1))
                        : static_cast<uint8_t>(random());
    return out;
}

TEST_F(Cache, ATinyCacheEvictsAndReloadsEveryTileByteForByte) {
    struct Case {
        int32_t type, bits;
        int32_t compress;
        bool smooth;
    } cases[] = {{IMG_TYPE_GRAY8, 8, 1, false},  {IMG_TYPE_GRAY8, 8, 1, true},
                 {IMG_TYPE_RGB24, 24, 1, true},  {IMG_TYPE_RGB48, 48, 1, true},
                 {IMG_TYPE_GRAY16, 16, 1, true}, {IMG_TYPE_BITMAP1, 1, 1, true},
                 {IMG_TYPE_CMYK32, 32, 0, true}, {IMG_TYPE_HEXACHROME48, 48, 1, true},
                 {IMG_TYPE_PALETTE, 8, 1, false}};
    for (const Case& c : cases) {
        Start(2, c.compress);
        IMGTileGeometry g = IMGTileGeometryOf(c.type);
        Shape shape = {c.type, c.bits, g.width * 4, g.height};
        ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        ASSERT_TRUE(image);
        std::vector<std::vector<uint8_t>> tiles;
        for (int i = 0; i < 4; ++i) {
            tiles.push_back(TileBytes(shape, 10 + i, c.smooth));
            ASSERT_TRUE(WriteTile(image.get(), i, tiles[i])) << "type " << c.type << " tile " << i;
        }
        IMGCacheTile* first = image->tileRows[0][0].entry;
        EXPECT_EQ(first->memoryBlock, nullptr) << "the oldest tile left the memory store";
        EXPECT_NE(first->diskBlock, nullptr);
        EXPECT_EQ(IMGTheTileCache->LruCount(), 2);
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(ReadTile(image.get(), i, tiles[i].size()), tiles[i])
                    << "type " << c.type << " compress " << c.compress << " tile " << i << " round " << round;
            }
        }
        image.reset();
        IMGShutdown();
    }
}

TEST_F(Cache, AUniformTileTurnsSolidOnEvictionAndExpandsToItsColour) {
    Start(2, 1);
    Shape shape = {IMG_TYPE_RGB24, 24, 144 * 3, 151};
    ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> uniform(432 * 151);
    for (size_t i = 0; i < uniform.size(); ++i) uniform[i] = static_cast<uint8_t>(10 + i % 3);
    ASSERT_TRUE(WriteTile(image.get(), 0, uniform));
    ASSERT_TRUE(WriteTile(image.get(), 1, TileBytes(shape, 1, false)));
    ASSERT_TRUE(WriteTile(image.get(), 2, TileBytes(shape, 2, false)));
    IMGTile* t = &image->tileRows[0][0];
    const CLRColor* color = IMGTileSolidColor(t);
    ASSERT_NE(color, nullptr) << "one colour throughout: evicted as a colour";
    EXPECT_EQ(t->entry->diskBlock, nullptr) << "no disk space for a solid tile";
    EXPECT_EQ(color->model, CLR_MODEL_RGB255);
    EXPECT_EQ(color->value.bytes[0], 10);
    EXPECT_EQ(color->value.bytes[2], 12);
    EXPECT_EQ(ReadTile(image.get(), 0, uniform.size()), uniform);
}

TEST_F(Cache, ATileOnlyReadSinceItsWriteBackIsEvictedWithoutWriting) {
    Start(2, 1);
    FileFaults faults;
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256};
    ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> tiles[3] = {TileBytes(shape, 1, false), TileBytes(shape, 2, false),
                                     TileBytes(shape, 3, false)};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteTile(image.get(), i, tiles[i]));  // evicts 0
    ASSERT_EQ(ReadTile(image.get(), 0, tiles[0].size()), tiles[0]);                // evicts 1
    ASSERT_EQ(ReadTile(image.get(), 1, tiles[1].size()), tiles[1]);                // evicts 2
    int before = faults.Seen(IMG_FILE_WRITE);
    ASSERT_EQ(ReadTile(image.get(), 2, tiles[2].size()), tiles[2]);  // evicts 0, clean
    EXPECT_EQ(faults.Seen(IMG_FILE_WRITE), before) << "tile 0 has its copy on disk already";
    EXPECT_GT(before, 0);
    ASSERT_EQ(ReadTile(image.get(), 0, tiles[0].size()), tiles[0]);
}

TEST_F(Cache, AFailedEvictionLeavesTheVictimInTheListAndItsPixelsWhole) {
    for (int32_t compress : {0, 1}) {
        Start(2, compress);
        FileFaults faults;
        Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256};
        ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
        std::vector<uint8_t> a = TileBytes(shape, 1, true), b = TileBytes(shape, 2, false);
        ASSERT_TRUE(WriteTile(image.get(), 0, a));
        ASSERT_TRUE(WriteTile(image.get(), 1, b));
        faults.FailAll(IMG_FILE_CREATE);
        faults.FailAll(IMG_FILE_WRITE);
        IMGTile* third = &image->tileRows[0][2];
        IMGCacheTile* entry = third->entry;
        EXPECT_FALSE(IMGLockTileWrite(third)) << "compress " << compress;
        EXPECT_EQ(third->entry, entry);
        EXPECT_EQ(third->lockCount, 0);
        EXPECT_EQ(entry->lockCount, 0);
        EXPECT_EQ(IMGTheTileCache->LruCount(), 2) << "the victim is back in the list";
        EXPECT_NE(image->tileRows[0][0].entry->memoryBlock, nullptr) << "and keeps its memory";
        faults.Clear(IMG_FILE_CREATE);
        faults.Clear(IMG_FILE_WRITE);
        ASSERT_TRUE(IMGLockTileWrite(third)) << "the next try evicts it";
        EXPECT_TRUE(IMGUnlockTile(third));
        EXPECT_EQ(ReadTile(image.get(), 0, a.size()), a) << "its pixels came through unpredicted";
        EXPECT_EQ(ReadTile(image.get(), 1, b.size()), b);
        image.reset();
        IMGShutdown();
    }
}

TEST_F(Cache, WhenEveryBlockIsLockedAFurtherLockFailsAndChangesNothing) {
    Start(2, 1);
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256};
    ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    IMGTile* row = image->tileRows[0];
    ASSERT_TRUE(IMGLockTileWrite(&row[0]));
    ASSERT_TRUE(IMGLockTileRead(&row[1]));
    for (IMGLockTileProc lock : {IMGLockTileWrite, IMGLockTileRead}) {
        EXPECT_FALSE(lock(&row[2]));
        EXPECT_EQ(row[2].lockCount, 0);
        EXPECT_EQ(row[2].entry->lockCount, 0);
        EXPECT_EQ(row[2].data, nullptr);
    }
    EXPECT_TRUE(IMGUnlockTile(&row[1]));
    EXPECT_TRUE(IMGLockTileRead(&row[2]));
    EXPECT_TRUE(IMGUnlockTile(&row[2]));
    EXPECT_TRUE(IMGUnlockTile(&row[0]));
}

struct SourceLog {
    std::vector<int> modes;
    std::vector<bool> nullData;
    bool refuseDrop = false;
    int solidAt = -1;  // left of a tile the source reports as one colour
};

int32_t LoggingSource(void* data, int32_t left, int32_t bottom, int32_t* solid, int32_t mode, void* value) {
    SourceLog* log = static_cast<SourceLog*>(value);
    log->modes.push_back(mode);
    log->nullData.push_back(data == nullptr);
    if (mode == 1) return log->refuseDrop ? 0 : 1;
    if (left == log->solidAt) {
        CLRColor c = {};
        c.model = CLR_MODEL_GRAY255;
        c.value.bytes[0] = 77;
        memcpy(data, &c, sizeof c);
        *solid = 1;
        return 1;
    }
    for (int i = 0; i < 65536; ++i) static_cast<uint8_t*>(data)[i] = static_cast<uint8_t>(i + left / 256);
    return 1;
}

TEST_F(Cache, ATileSourceIsReadOnFirstUseAndToldOfTilesNeverAskedFor) {
    Start(8, 1, LoggingSource);
    SourceLog log;
    log.solidAt = 256;
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256};
    ImagePtr image(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr, &log));
    ASSERT_TRUE(image);
    std::vector<uint8_t> t0 = ReadTile(image.get(), 0, 65536);
    ASSERT_EQ(t0.size(), 65536u);
    EXPECT_EQ(t0[1], 1);
    ASSERT_TRUE(IMGLockTileReadSolid(&image->tileRows[0][1]));
    EXPECT_EQ(image->tileRows[0][1].data, nullptr);
    const CLRColor* c = IMGTileSolidColor(&image->tileRows[0][1]);
    ASSERT_NE(c, nullptr) << "the source reported one colour";
    EXPECT_EQ(c->value.bytes[0], 77);
    EXPECT_EQ(image->tileRows[0][1].entry->memoryBlock, nullptr);
    EXPECT_TRUE(IMGUnlockTile(&image->tileRows[0][1]));
    EXPECT_EQ(log.modes, (std::vector<int>{0, 0}));
    image.reset();
    ASSERT_EQ(log.modes, (std::vector<int>{0, 0, 1})) << "only the tile never read gets a drop notice";
    EXPECT_TRUE(log.nullData.back());
}

TEST_F(Cache, ARefusedDropNoticeIsReportedAndTheEntryStillFreed) {
    Start(8, 1, LoggingSource);
    SourceLog log;
    log.refuseDrop = true;
    IMGRect rect = {0, 255, 255, 0};
    IMGCacheTile* entry = IMGTheTileCache->NewSourceTile(256, IMG_TYPE_GRAY8, &rect, &log, 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(IMGTheTileCache->ReleaseTile(entry, 1), 0);
    EXPECT_EQ(log.modes, std::vector<int>{1});
    // The sanitizers' leak check finds the entry if it was kept.
}

TEST_F(Cache, ASharedTileWrittenThroughOneImageKeepsTheOthersPixelsAfterEviction) {
    Start(2, 1);
    Shape shape = {IMG_TYPE_GRAY8, 8, 256 * 3, 256};
    ImagePtr a(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    ImagePtr b(imgtest::NewImage(shape, IMG_STORAGE_CACHE, nullptr));
    std::vector<uint8_t> pixels = imgtest::RandomPixels(shape, 5);
    ASSERT_TRUE(imgtest::WritePixels(a.get(), pixels));  // tile 0 is on disk only now
    ASSERT_TRUE(IMGCopyImage(nullptr, b.get(), a.get()));
    std::vector<uint8_t> other = imgtest::RandomPixels(shape, 6);
    ASSERT_TRUE(imgtest::WritePixels(b.get(), other));
    EXPECT_EQ(imgtest::ReadPixels(a.get()), pixels);
    EXPECT_EQ(imgtest::ReadPixels(b.get()), other);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(a->tileRows[0][c].entry->shareCount, 0);
}

}  // namespace
