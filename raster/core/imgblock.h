// The block stores of the tile cache: fixed-size blocks of tile memory from
// memory pages (the memory store) and blocks of swapped tiles in private swap
// files (the disk store), each kept in nine size classes (buckets) whose
// freed blocks wait in a tree for reuse, lowest position first.
//
// The stores have no lock of their own: the tile cache calls them only
// under its critical section. Platform-free; the files go through the seam.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "raster/core/imgavl.h"
#include "raster/core/imgcodec.h"
#include "raster/core/imgseam.h"

struct IMGCacheTile;

enum {
    IMG_BUCKET_COUNT = 9,
    IMG_MIN_BLOCK_SIZE = 65536,  // the largest tile
    IMG_BLOCK_HEADER = 4,        // codec and predictor ids in front of an encoded block
};

// Block flags.
enum {
    IMG_BLOCK_PINNED = 1,  // memory block of a locked tile
    IMG_BLOCK_HELD = 2,    // memory store: in use; disk store: the tile's only copy is here
    IMG_BLOCK_FREE = 4,    // in its bucket's free-slot tree
};

// One block; made zeroed, kept until the store goes (or DropLast).
struct IMGBlockRef {
    uint32_t bucket;     // 0 to 8
    uint32_t container;  // index of the memory page or file in the bucket
    uint32_t offset;     // byte offset in the container
    uint32_t length;     // bytes stored: the block size for bucket 0, else the encoded length
    uint32_t flags;
    IMGCacheTile* owner;  // disk store: the tile whose swapped copy this is
};

// Orders free blocks by container, then offset.
class IMGFreeSlotTree : public IMGAvlTree {
public:
    int Compare(const void* item, const void* key) const override;
};

// Receives each block of an ascending visit and keeps the first.
class IMGFreeSlotVisitor : public IMGAvlVisitor {
public:
    int Visit(void* item) override;
    IMGBlockRef* found = nullptr;
};

struct IMGBucket {
    uint64_t bytesInUse;  // slot size times the blocks placed (free ones included)
    uint32_t slotSize;
    IMGFreeSlotTree freeSlots;
    IMGPtrList blocks;  // every block of the bucket, in the order they were placed
    uint32_t containerCount;
    void** containers;           // memory store: page bases; disk store: IMGSwapFile*
    uint32_t containerCapacity;  // bytes of blocks one container holds (whole slots)
    uint32_t lastFill;           // bytes of blocks placed in the last container
};

// The slot sizes of the nine buckets of both stores: the block size, then
// seven eighths of it, then halving down to a 128th.
void IMGBucketSlotSizes(uint32_t blockSize, uint32_t sizes[IMG_BUCKET_COUNT]);

class IMGBlockStore {
public:
    virtual ~IMGBlockStore();
    IMGBlockStore(const IMGBlockStore&) = delete;
    IMGBlockStore& operator=(const IMGBlockStore&) = delete;

    // A free block of the bucket, lowest position first, or a new one placed
    // after the last; null when no container has or can get room.
    IMGBlockRef* TakeSlot(int bucket);
    // Removes the block placed last in the bucket, lowers the bytes in use by
    // one slot and deletes the record.
    void DropLast(int bucket);
    // Gives the block back to the free slots of its bucket (free flag set,
    // other flags and the owner cleared). Null is ignored.
    virtual void FreeBlock(IMGBlockRef* block);

    uint32_t BlockSize() const { return buckets_[0].slotSize; }
    const IMGBucket& Bucket(int b) const { return buckets_[b]; }

protected:
    IMGBlockStore() = default;
    // Sets each bucket's slot size and the bytes of whole slots one
    // container holds (at least one slot).
    void InitBuckets(const uint32_t* slotSizes, uint32_t containerBytes);
    // Non-zero when a container was added to the bucket.
    virtual int AddContainer(int bucket) = 0;
    // Non-zero when the last container of the bucket has room after its
    // last block; sets the block's container and offset.
    virtual int FindSpace(IMGBlockRef* block);
    // Frees the containers' memory or closes their files.
    virtual void FreeContainer(int bucket, uint32_t index) = 0;
    int AppendContainer(int bucket, void* container);

    IMGBucket buckets_[IMG_BUCKET_COUNT] = {};
    IMGFreeSlotVisitor visitor_;
};

// Blocks of tile memory, all of the block size (bucket 0), in pages of
// pageBlocks blocks. The page limit bounds the pages; heap images lower it
// through AddUsage and SubUsage.
class IMGMemoryStore : public IMGBlockStore {
public:
    // pageUnit: the bytes of heap images that cost one page; pageMaximum:
    // the page limit without heap images.
    IMGMemoryStore(uint32_t blockSize, uint32_t pageBlocks, uint32_t pageUnit, uint32_t pageMaximum);
    ~IMGMemoryStore() override;

    // The tile memory of a block of this store.
    uint8_t* BlockAddress(const IMGBlockRef* block) const {
        return static_cast<uint8_t*>(buckets_[block->bucket].containers[block->container]) + block->offset;
    }
    // Heap-image bytes charged to and released from the page budget. The
    // charged bytes saturate at the top of their range and never fall below
    // 0; the limit stays between the pages in use and the maximum.
    void AddUsage(uint32_t bytes);
    void SubUsage(uint32_t bytes);

    uint32_t PageLimit() const { return pageLimit_; }
    uint32_t PageMaximum() const { return pageMaximum_; }
    uint32_t ChargedBytes() const { return charged_; }

protected:
    int AddContainer(int bucket) override;
    void FreeContainer(int bucket, uint32_t index) override;

private:
    uint32_t pageUnit_;
    uint32_t pageLimit_;
    uint32_t pageMaximum_;
    uint32_t charged_ = 0;
};

// Swapped-out tiles in swap files. With compression on each tile is
// predicted and, when that pays, encoded into the smallest bucket that holds
// it; uniform tiles cost no block at all.
class IMGDiskStore : public IMGBlockStore {
public:
    // fileBytes: the most bytes of blocks one swap file of a bucket holds.
    IMGDiskStore(uint32_t blockSize, int compress, uint32_t fileBytes = 256u << 20);
    ~IMGDiskStore() override;

    // Writes the tile (its pixels of rowBytes rows, blockSize bytes) as one
    // block. oldBlock (or null) is the tile's block from an earlier write; it
    // is reused when the new data fits its bucket. Returns the block written,
    // or null on failure. *solid is set (compression on only) when the tile
    // is one colour: nothing is written, oldBlock comes back untouched and the
    // tile memory holds its first pixel unchanged (the rest predicted).
    //
    // After a success (not solid) the tile memory may hold predicted data:
    // the caller hands the memory on or rereads it. After a failure the tile
    // memory holds the pixels it had, oldBlock is no longer the caller's (it
    // went back to the free slots), and a block this call placed is dropped;
    // no other block is touched.
    IMGBlockRef* WriteBlock(IMGBlockRef* oldBlock, uint8_t* tile, int32_t rowBytes, int type, int* solid);
    // Reads the block back into tile memory (blockSize bytes); 1, or 0 when
    // the file or the decoding fails.
    int ReadBlock(const IMGBlockRef* block, uint8_t* tile, int32_t rowBytes, int type);

    int Compressing() const { return compress_; }
    // The bucket of a block of encodedLength bytes: the highest whose slot
    // is greater than the length and its header, else 0 (raw).
    int BucketFor(uint32_t encodedLength) const;

protected:
    int AddContainer(int bucket) override;
    void FreeContainer(int bucket, uint32_t index) override;

private:
    IMGLzwState* lzw_;
    int compress_;
    uint8_t* scratch_;  // the 4-byte header, then the encoded bytes
    uint32_t scratchSize_;
};
