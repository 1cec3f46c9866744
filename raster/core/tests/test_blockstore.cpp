// The block stores: slots placed in order and reused lowest position first,
// the page budget of heap images, tiles of every type written to the swap
// files and read back with compression on and off, the bucket rules, and
// file faults injected through the seam (the failed write gives up only
// what it placed itself and leaves the tile's pixels as they were).
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "raster/core/imgblock.h"
#include "raster/core/tests/filefaults.h"

namespace {

typedef std::vector<uint8_t> Bytes;
const uint32_t kBlock = 65536;

// ---------------------------------------------------------------------------
// Memory store

TEST(MemoryStore, PlacesSlotsInOrderAndReusesTheLowestFreeOneFirst) {
    IMGMemoryStore store(kBlock, 2, kBlock, 3);
    std::vector<IMGBlockRef*> blocks;
    for (int i = 0; i < 6; ++i) {
        IMGBlockRef* b = store.TakeSlot(0);
        ASSERT_NE(nullptr, b) << "slot " << i;
        EXPECT_EQ(static_cast<uint32_t>(i / 2), b->container) << "slot " << i;
        EXPECT_EQ(static_cast<uint32_t>(i % 2) * kBlock, b->offset) << "slot " << i;
        EXPECT_EQ(kBlock, b->length);
        EXPECT_EQ(0u, b->flags);
        // The whole block is memory of the page (the sanitizers check).
        memset(store.BlockAddress(b), i, kBlock);
        blocks.push_back(b);
    }
    EXPECT_EQ(nullptr, store.TakeSlot(0)) << "the page limit is reached";
    EXPECT_EQ(3u, store.Bucket(0).containerCount);
    EXPECT_EQ(6u * kBlock, store.Bucket(0).bytesInUse);
    store.FreeBlock(blocks[3]);
    store.FreeBlock(blocks[1]);
    store.FreeBlock(blocks[1]);  // a second free changes nothing
    EXPECT_EQ(IMG_BLOCK_FREE, static_cast<int>(blocks[1]->flags));
    EXPECT_EQ(blocks[1], store.TakeSlot(0)) << "lowest position first";
    EXPECT_EQ(0u, blocks[1]->flags & IMG_BLOCK_FREE);
    EXPECT_EQ(blocks[3], store.TakeSlot(0));
    EXPECT_EQ(nullptr, store.TakeSlot(0));
    EXPECT_EQ(5, store.BlockAddress(blocks[5])[kBlock - 1]) << "blocks do not overlap";
}

TEST(MemoryStore, DropLastGivesBackTheRoomOfTheLastBlock) {
    IMGMemoryStore store(kBlock, 2, kBlock, 1);
    IMGBlockRef* first = store.TakeSlot(0);
    IMGBlockRef* second = store.TakeSlot(0);
    ASSERT_NE(nullptr, second);
    store.DropLast(0);
    EXPECT_EQ(kBlock, store.Bucket(0).bytesInUse);
    EXPECT_EQ(1, store.Bucket(0).blocks.GetCount());
    IMGBlockRef* again = store.TakeSlot(0);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(kBlock, again->offset) << "the dropped block's room is used again";
    EXPECT_NE(first, again);
}

// Budget rows: a store of pages of one block, `pages` of them in use, page
// maximum 10, one unit = one block; then charges (+) and releases (-) in
// units, and the limit and charged units expected after them.
TEST(MemoryStore, HeapImagesLowerThePageLimitWithinItsBounds) {
    const uint32_t kAll = UINT32_MAX;
    const struct {
        const char* what;
        uint32_t pages;
        std::vector<int64_t> steps;  // units; kAll as bytes for the saturation rows
        uint32_t limit;
        uint32_t charged;  // bytes
    } cases[] = {
        {"3 units off a maximum of 10", 4, {3}, 7, 3 * kBlock},
        {"never below the pages in use", 4, {8}, 4, 8 * kBlock},
        {"releasing a unit raises the limit by one", 4, {3, -1}, 8, 2 * kBlock},
        {"releasing more than was charged stops at 0 and at the maximum", 4, {3, -5}, 10, 0},
        {"more units than the maximum do not wrap", 2, {12}, 2, 12 * kBlock},
        {"a release never lifts the limit past the maximum", 4, {8, -8}, 10, 0},
        {"a charge below one unit changes nothing", 4, {0}, 10, 0},
    };
    for (const auto& c : cases) {
        IMGMemoryStore store(kBlock, 1, kBlock, 10);
        for (uint32_t i = 0; i < c.pages; ++i) ASSERT_NE(nullptr, store.TakeSlot(0));
        for (int64_t s : c.steps) {
            if (s >= 0)
                store.AddUsage(static_cast<uint32_t>(s) * kBlock);
            else
                store.SubUsage(static_cast<uint32_t>(-s) * kBlock);
        }
        EXPECT_EQ(c.limit, store.PageLimit()) << c.what;
        EXPECT_EQ(c.charged, store.ChargedBytes()) << c.what;
    }
    // Charges that pass the top of the range saturate instead of wrapping to
    // a small charge, and a release of everything restores the maximum.
    IMGMemoryStore store(kBlock, 1, kBlock, 10);
    for (int i = 0; i < 4; ++i) store.TakeSlot(0);
    store.AddUsage(kAll);
    store.AddUsage(kAll);
    EXPECT_EQ(kAll, store.ChargedBytes());
    EXPECT_EQ(4u, store.PageLimit());
    store.SubUsage(kAll);
    EXPECT_EQ(0u, store.ChargedBytes());
    EXPECT_EQ(10u, store.PageLimit()) << "never above the maximum";
    EXPECT_EQ(nullptr, IMGMemoryStore(kBlock, 1, kBlock, 0).TakeSlot(0)) << "a limit of 0 gives no page";
}

// ---------------------------------------------------------------------------
// Disk store

struct TypeCase {
    int type;
    int32_t rowBytes;
    const char* name;
};

const TypeCase kTypes[] = {
    {IMG_TYPE_RGB24, 384, "RGB24"},     {IMG_TYPE_LAB24, 300, "LAB24"},
    {IMG_TYPE_CMYK32, 512, "CMYK32"},   {IMG_TYPE_GRAY8, 256, "GRAY8"},
    {IMG_TYPE_MASK8, 100, "MASK8"},     {IMG_TYPE_RGB48, 768, "RGB48"},
    {IMG_TYPE_GRAY16, 512, "GRAY16"},   {IMG_TYPE_BITMAP1, 32, "BITMAP1"},
    {IMG_TYPE_PALETTE, 256, "PALETTE"}, {IMG_TYPE_HEXACHROME48, 768, "HEXACHROME48"},
};

Bytes RandomTile(std::mt19937& random) {
    Bytes t(kBlock);
    for (auto& b : t) b = static_cast<uint8_t>(random());
    return t;
}

// A tile with small differences: it packs well after prediction, and a
// 1-bit or palette tile of long runs packs well without.
Bytes SmoothTile(const TypeCase& c, int seed = 0) {
    Bytes t(kBlock);
    for (uint32_t i = 0; i < kBlock; ++i) {
        uint32_t x = i % c.rowBytes, y = i / c.rowBytes;
        t[i] = c.type == IMG_TYPE_BITMAP1 || c.type == IMG_TYPE_PALETTE
                   ? static_cast<uint8_t>(((x + seed) / 64) % 2 ? 0 : 0xFF)
                   : static_cast<uint8_t>(x / 9 + y / 7 + seed);
    }
    return t;
}

Bytes UniformTile() { return Bytes(kBlock, 0x5A); }

// The bytes a tile is compared on: the full rows (the predictor clears the rest).
bool SameRows(const Bytes& a, const Bytes& b, int32_t rowBytes) {
    size_t used = kBlock / rowBytes * rowBytes;
    return std::equal(a.begin(), a.begin() + used, b.begin());
}

Bytes ReadBack(IMGDiskStore& store, const IMGBlockRef* block, const TypeCase& c) {
    Bytes out(kBlock, 0xEE);
    EXPECT_EQ(1, store.ReadBlock(block, out.data(), c.rowBytes, c.type)) << c.name;
    return out;
}

TEST(DiskStore, WritesAndReadsBackTilesOfEveryTypeWithAndWithoutCompression) {
    std::mt19937 random(12);
    for (int compress : {0, 1}) {
        IMGDiskStore store(kBlock, compress);
        for (const TypeCase& c : kTypes) {
            for (bool smooth : {true, false}) {
                Bytes original = smooth ? SmoothTile(c) : RandomTile(random);
                Bytes tile = original;
                int solid = -1;
                IMGBlockRef* block = store.WriteBlock(nullptr, tile.data(), c.rowBytes, c.type, &solid);
                ASSERT_NE(nullptr, block) << c.name;
                EXPECT_EQ(0, solid);
                bool packs = compress && smooth && c.type != IMG_TYPE_HEXACHROME48;
                if (packs) {
                    EXPECT_GT(block->bucket, 0u) << c.name << ": a smooth tile takes a smaller slot";
                    EXPECT_LT(block->length + IMG_BLOCK_HEADER, store.Bucket(block->bucket).slotSize);
                } else {
                    EXPECT_EQ(0u, block->bucket) << c.name << (compress ? " random" : " uncompressed");
                    EXPECT_EQ(kBlock, block->length);
                }
                if (!packs) {
                    EXPECT_TRUE(SameRows(original, tile, c.rowBytes)) << c.name << ": raw tiles are restored";
                }
                EXPECT_TRUE(SameRows(original, ReadBack(store, block, c), c.rowBytes))
                    << c.name << (smooth ? " smooth" : " random") << ", compression " << compress;
            }
        }
    }
}

TEST(DiskStore, WithoutCompressionBlocksAreTheRawTileWithNoHeader) {
    std::mt19937 random(13);
    IMGDiskStore store(kBlock, 0);
    Bytes first = SmoothTile(kTypes[0]), second = RandomTile(random);
    int solid;
    IMGBlockRef* a = store.WriteBlock(nullptr, first.data(), 384, IMG_TYPE_RGB24, &solid);
    IMGBlockRef* b = store.WriteBlock(nullptr, second.data(), 384, IMG_TYPE_RGB24, &solid);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(0u, b->bucket);
    EXPECT_EQ(kBlock, b->offset) << "one block after the other";
    Bytes raw(kBlock);
    auto* file = static_cast<IMGSwapFile*>(store.Bucket(0).containers[b->container]);
    ASSERT_TRUE(file->Read(b->offset, raw.data(), kBlock));
    EXPECT_EQ(second, raw);
}

TEST(DiskStore, AUniformTileIsReportedSolidAndWritesNothing) {
    IMGDiskStore store(kBlock, 1);
    const TypeCase& gray = kTypes[3];
    Bytes earlier = SmoothTile(gray);
    int solid;
    IMGBlockRef* old = store.WriteBlock(nullptr, earlier.data(), gray.rowBytes, gray.type, &solid);
    ASSERT_NE(nullptr, old);
    IMGBlockRef copy = *old;
    Bytes uniform = UniformTile();
    EXPECT_EQ(old, store.WriteBlock(old, uniform.data(), gray.rowBytes, gray.type, &solid));
    EXPECT_EQ(1, solid);
    EXPECT_EQ(0, memcmp(&copy, old, sizeof(copy))) << "the old block comes back untouched";
    EXPECT_EQ(0x5A, uniform[0]) << "the first pixel holds the colour";
    EXPECT_TRUE(SameRows(SmoothTile(gray), ReadBack(store, old, gray), gray.rowBytes))
        << "nothing was written";
    Bytes again = UniformTile();
    EXPECT_EQ(nullptr, store.WriteBlock(nullptr, again.data(), gray.rowBytes, gray.type, &solid));
    EXPECT_EQ(1, solid);
    for (int b = 0; b < IMG_BUCKET_COUNT; ++b)
        EXPECT_EQ(b == static_cast<int>(old->bucket) ? 1 : 0, store.Bucket(b).blocks.GetCount());
}

TEST(DiskStore, AnEncodingFitsABucketOnlyWhenItsSlotIsGreaterThanTheLengthAndHeader) {
    IMGDiskStore store(kBlock, 1);
    uint32_t smallest = store.Bucket(8).slotSize;
    EXPECT_EQ(512u, smallest);
    EXPECT_EQ(7, store.BucketFor(smallest - IMG_BLOCK_HEADER)) << "exactly the slot does not fit";
    EXPECT_EQ(8, store.BucketFor(smallest - IMG_BLOCK_HEADER - 1));
    EXPECT_EQ(0, store.BucketFor(store.Bucket(1).slotSize - IMG_BLOCK_HEADER));
    EXPECT_EQ(1, store.BucketFor(store.Bucket(1).slotSize - IMG_BLOCK_HEADER - 1));
    for (int b = 1; b < IMG_BUCKET_COUNT; ++b)
        EXPECT_LT(store.Bucket(b).slotSize, store.Bucket(b - 1).slotSize);
}

TEST(DiskStore, ARewriteIntoAnotherBucketFreesTheOldBlock) {
    std::mt19937 random(14);
    IMGDiskStore store(kBlock, 1);
    const TypeCase& c = kTypes[0];
    Bytes smooth = SmoothTile(c);
    int solid;
    IMGBlockRef* packed = store.WriteBlock(nullptr, smooth.data(), c.rowBytes, c.type, &solid);
    ASSERT_NE(nullptr, packed);
    ASSERT_GT(packed->bucket, 0u);
    // The same bucket: the block is written again in place.
    Bytes similar = SmoothTile(c, 1);
    EXPECT_EQ(packed, store.WriteBlock(packed, similar.data(), c.rowBytes, c.type, &solid));
    EXPECT_TRUE(SameRows(SmoothTile(c, 1), ReadBack(store, packed, c), c.rowBytes));
    uint32_t oldBucket = packed->bucket;
    Bytes noise = RandomTile(random), original = noise;
    IMGBlockRef* raw = store.WriteBlock(packed, noise.data(), c.rowBytes, c.type, &solid);
    ASSERT_NE(nullptr, raw);
    EXPECT_NE(packed, raw);
    EXPECT_EQ(0u, raw->bucket);
    EXPECT_EQ(static_cast<uint32_t>(IMG_BLOCK_FREE), packed->flags) << "the old block is free";
    EXPECT_EQ(packed, store.TakeSlot(static_cast<int>(oldBucket))) << "and is taken next in its bucket";
    EXPECT_TRUE(SameRows(original, ReadBack(store, raw, c), c.rowBytes));
}

TEST(DiskStore, BucketsTakeAFurtherSwapFileWhenOneIsFull) {
    std::mt19937 random(15);
    IMGDiskStore store(kBlock, 0, 2 * kBlock);
    std::vector<Bytes> tiles;
    std::vector<IMGBlockRef*> blocks;
    for (int i = 0; i < 5; ++i) {
        tiles.push_back(RandomTile(random));
        Bytes copy = tiles.back();
        int solid;
        blocks.push_back(store.WriteBlock(nullptr, copy.data(), 256, IMG_TYPE_GRAY8, &solid));
        ASSERT_NE(nullptr, blocks.back());
        EXPECT_EQ(static_cast<uint32_t>(i / 2), blocks.back()->container);
    }
    EXPECT_EQ(3u, store.Bucket(0).containerCount);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(tiles[i], ReadBack(store, blocks[i], kTypes[3])) << "tile " << i;
}

// ---------------------------------------------------------------------------
// File faults

struct FaultCase {
    const char* what;
    bool smooth;  // compressed into a small bucket, else raw
};

TEST(DiskStoreFaults, AFailedWriteDropsOnlyTheBlockItPlacedAndRestoresThePixels) {
    const TypeCase& c = kTypes[0];
    std::mt19937 random(16);
    for (bool smooth : {true, false}) {
        IMGDiskStore store(kBlock, 1);
        // Another tile's only copy is the last block of the bucket.
        Bytes other = smooth ? SmoothTile(c, 3) : RandomTile(random), otherCopy = other;
        int solid;
        IMGBlockRef* kept = store.WriteBlock(nullptr, otherCopy.data(), c.rowBytes, c.type, &solid);
        ASSERT_NE(nullptr, kept);
        int bucket = static_cast<int>(kept->bucket);
        Bytes original = smooth ? SmoothTile(c) : RandomTile(random), tile = original;
        FileFaults faults;
        faults.Fail(IMG_FILE_WRITE);
        EXPECT_EQ(nullptr, store.WriteBlock(nullptr, tile.data(), c.rowBytes, c.type, &solid));
        EXPECT_EQ(1, faults.Failed(IMG_FILE_WRITE));
        EXPECT_TRUE(SameRows(original, tile, c.rowBytes))
            << (smooth ? "predicted" : "raw") << " pixels are put back";
        EXPECT_EQ(1, store.Bucket(bucket).blocks.GetCount()) << "the block placed for the write is dropped";
        EXPECT_TRUE(store.Bucket(bucket).freeSlots.IsEmpty());
        EXPECT_TRUE(SameRows(other, ReadBack(store, kept, c), c.rowBytes))
            << "the other tile's copy is intact";
        // The dropped block's room is the next one placed.
        Bytes retry = original;
        IMGBlockRef* placed = store.WriteBlock(nullptr, retry.data(), c.rowBytes, c.type, &solid);
        ASSERT_NE(nullptr, placed);
        EXPECT_EQ(kept->offset + store.Bucket(bucket).slotSize, placed->offset);
        EXPECT_TRUE(SameRows(original, ReadBack(store, placed, c), c.rowBytes));
    }
}

TEST(DiskStoreFaults, AFailedWriteIntoAReusedBlockReturnsItToTheFreeSlots) {
    const TypeCase& c = kTypes[0];
    for (bool own : {true, false}) {
        IMGDiskStore store(kBlock, 1);
        int solid;
        Bytes a = SmoothTile(c, 1), b = SmoothTile(c, 2), spare = SmoothTile(c, 3);
        Bytes aCopy = a, bCopy = b, spareCopy = spare;
        IMGBlockRef* first = store.WriteBlock(nullptr, aCopy.data(), c.rowBytes, c.type, &solid);
        IMGBlockRef* freed =
            own ? nullptr : store.WriteBlock(nullptr, spareCopy.data(), c.rowBytes, c.type, &solid);
        IMGBlockRef* last = store.WriteBlock(nullptr, bCopy.data(), c.rowBytes, c.type, &solid);
        ASSERT_TRUE(first && last && (own || freed));
        int bucket = static_cast<int>(first->bucket);
        ASSERT_EQ(static_cast<int>(last->bucket), bucket);
        if (!own) store.FreeBlock(freed);
        Bytes original = SmoothTile(c, 4), tile = original;
        FileFaults faults;
        faults.Fail(IMG_FILE_WRITE);
        // The tile's own block (first) or the free one is reused; the write fails.
        EXPECT_EQ(nullptr, store.WriteBlock(own ? first : nullptr, tile.data(), c.rowBytes, c.type, &solid));
        EXPECT_TRUE(SameRows(original, tile, c.rowBytes));
        IMGBlockRef* reused = own ? first : freed;
        EXPECT_EQ(static_cast<uint32_t>(IMG_BLOCK_FREE), reused->flags) << "the reused block is free again";
        EXPECT_EQ(own ? 2 : 3, store.Bucket(bucket).blocks.GetCount()) << "no block record is lost";
        EXPECT_TRUE(SameRows(b, ReadBack(store, last, c), c.rowBytes))
            << "the block placed last, another tile's only copy, survives";
        EXPECT_EQ(reused, store.TakeSlot(bucket));
    }
}

TEST(DiskStoreFaults, NoSwapFileOrAFailedReadFails) {
    const TypeCase& c = kTypes[0];
    IMGDiskStore store(kBlock, 1);
    Bytes original = SmoothTile(c), tile = original;
    int solid;
    {
        FileFaults faults;
        faults.Fail(IMG_FILE_CREATE);
        EXPECT_EQ(nullptr, store.WriteBlock(nullptr, tile.data(), c.rowBytes, c.type, &solid));
        EXPECT_TRUE(SameRows(original, tile, c.rowBytes)) << "the prediction is undone";
        for (int b = 0; b < IMG_BUCKET_COUNT; ++b) EXPECT_EQ(0, store.Bucket(b).blocks.GetCount());
    }
    IMGBlockRef* block = store.WriteBlock(nullptr, tile.data(), c.rowBytes, c.type, &solid);
    ASSERT_NE(nullptr, block);
    {
        FileFaults faults;
        faults.Fail(IMG_FILE_READ);
        Bytes out(kBlock);
        EXPECT_EQ(0, store.ReadBlock(block, out.data(), c.rowBytes, c.type));
    }
    EXPECT_TRUE(SameRows(original, ReadBack(store, block, c), c.rowBytes))
        << "the block reads once the fault is gone";
}

}  // namespace
