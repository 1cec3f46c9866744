/*
 * Hands out fixed-size slots for tile data from memory pages or swap files. The base class does
 * the bookkeeping for both: a request is met from the bucket's freed slots first, then from the
 * room at the end of its last container, then from a new container that the derived class
 * supplies. The memory store also narrows its page limit as heap images are charged to it. The
 * disk store predicts and encodes a tile, picks the bucket by the encoded length and writes the
 * result, and reading runs the same steps backwards. Its scratch buffer and coder state serve both
 * directions, so calls must not overlap.
 */
#include "raster/core/imgblock.h"

#include <string.h>

#include <new>

#include "base/bytes.h"

// For a block size of 65536 the slots are 65536, 57344, 32768, 16384, 8192, 4096, 2048, 1024 and
// 512 bytes.
void IMGBucketSlotSizes(uint32_t blockSize, uint32_t sizes[IMG_BUCKET_COUNT]) {
    sizes[0] = blockSize;
    sizes[1] = blockSize - blockSize / 8;
    for (int b = 2; b < IMG_BUCKET_COUNT; ++b) sizes[b] = blockSize >> (b - 1);
}

// Compares instead of subtracting, because the fields are unsigned and a difference could wrap. A
// block's container and offset must not change while it is in the tree, or Remove could no longer
// find it.
int IMGFreeSlotTree::Compare(const void* item, const void* key) const {
    const IMGBlockRef* a = static_cast<const IMGBlockRef*>(item);
    const IMGBlockRef* b = static_cast<const IMGBlockRef*>(key);
    if (a->container != b->container) return a->container > b->container ? 1 : -1;
    if (a->offset != b->offset) return a->offset > b->offset ? 1 : -1;
    return 0;
}

int IMGFreeSlotVisitor::Visit(void* item) {
    found = static_cast<IMGBlockRef*>(item);
    // Stopping at the first item of an ascending walk leaves the lowest free position in found.
    return 0;
}

// ---------------------------------------------------------------------------
// Both stores

IMGBlockStore::~IMGBlockStore() {
    // The derived store has closed its containers; the records go here.
    for (IMGBucket& bucket : buckets_) {
        // The list holds free and used blocks alike, so this deletes every record once; the
        // free-slot trees give up their nodes but not the items.
        IMGPtrList::Position pos = bucket.blocks.GetHeadPosition();
        while (pos) delete static_cast<IMGBlockRef*>(bucket.blocks.GetNext(pos));
        bucket.blocks.RemoveAll();
        delete[] bucket.containers;
    }
}

void IMGBlockStore::InitBuckets(const uint32_t* slotSizes, uint32_t containerBytes) {
    for (int b = 0; b < IMG_BUCKET_COUNT; ++b) {
        IMGBucket& bucket = buckets_[b];
        bucket.slotSize = slotSizes[b];
        // Rounds down to whole slots so that no block straddles two containers: 256 MB of
        // 57344-byte slots gives 4681 slots, and the last 8192 bytes go unused.
        uint32_t slots = containerBytes / slotSizes[b];
        bucket.containerCapacity = (slots ? slots : 1) * slotSizes[b];
    }
}

int IMGBlockStore::AppendContainer(int b, void* container) {
    IMGBucket& bucket = buckets_[b];
    void** grown = new (std::nothrow) void*[bucket.containerCount + 1];
    // On failure the old array stays in place and the container still belongs to the caller, who
    // must release it.
    if (!grown) return 0;
    if (bucket.containerCount) memcpy(grown, bucket.containers, bucket.containerCount * sizeof(void*));
    grown[bucket.containerCount++] = container;
    delete[] bucket.containers;
    bucket.containers = grown;
    // Placement goes on at the start of the new container. TakeSlot adds one only after FindSpace
    // has found no room in the last.
    bucket.lastFill = 0;
    return 1;
}

int IMGBlockStore::FindSpace(IMGBlockRef* block) {
    IMGBucket& bucket = buckets_[block->bucket];
    // Subtracting keeps the test free of overflow, since lastFill never passes the capacity. Only
    // the last container is looked at.
    if (bucket.containerCount == 0 || bucket.containerCapacity - bucket.lastFill < bucket.slotSize) return 0;
    block->container = bucket.containerCount - 1;
    block->offset = bucket.lastFill;
    return 1;
}

IMGBlockRef* IMGBlockStore::TakeSlot(int b) {
    IMGBucket& bucket = buckets_[b];
    if (!bucket.freeSlots.IsEmpty()) {
        visitor_.found = nullptr;
        bucket.freeSlots.Visit(&visitor_, 0, 0);
        IMGBlockRef* block = visitor_.found;
        // The block must leave the tree before it is handed out, or the next call would find it
        // again. bytesInUse stays as it is, because free blocks are already counted in it.
        bucket.freeSlots.Remove(block);
        block->flags &= ~static_cast<uint32_t>(IMG_BLOCK_FREE);
        return block;
    }
    // The parentheses zero the record, so a new block starts with no flags and no owner.
    IMGBlockRef* block = new (std::nothrow) IMGBlockRef();
    if (!block) return nullptr;
    block->bucket = static_cast<uint32_t>(b);
    block->length = bucket.slotSize;
    bool placed = bucket.containerCount > 0 && FindSpace(block);
    if (!placed && AddContainer(b)) {
        block->container = bucket.containerCount - 1;
        block->offset = 0;
        placed = true;
    }
    if (!placed) {
        delete block;
        return nullptr;
    }
    bucket.blocks.AddTail(block);
    bucket.bytesInUse += bucket.slotSize;
    // Covers both ways of placing the block: after the last one, or at offset 0 of a new
    // container.
    bucket.lastFill = block->offset + bucket.slotSize;
    return block;
}

void IMGBlockStore::DropLast(int b) {
    IMGBucket& bucket = buckets_[b];
    if (bucket.blocks.IsEmpty()) return;
    IMGBlockRef* block = static_cast<IMGBlockRef*>(bucket.blocks.RemoveTail());
    bucket.bytesInUse -= bucket.slotSize;
    // The last block placed sits at the end of the last container: its room
    // is the next one placed.
    if (block->container + 1 == bucket.containerCount && block->offset + bucket.slotSize == bucket.lastFill)
        bucket.lastFill = block->offset;
    // A free block must be taken out of the tree before its record is deleted, or the tree would
    // keep a dangling pointer.
    if (block->flags & IMG_BLOCK_FREE) bucket.freeSlots.Remove(block);
    delete block;
}

void IMGBlockStore::FreeBlock(IMGBlockRef* block) {
    // A block already free is left alone, so freeing it twice does no harm.
    if (!block || (block->flags & IMG_BLOCK_FREE)) return;
    block->flags = IMG_BLOCK_FREE;
    block->owner = nullptr;
    buckets_[block->bucket].freeSlots.Insert(block);
}

// ---------------------------------------------------------------------------
// Memory store

IMGMemoryStore::IMGMemoryStore(uint32_t blockSize, uint32_t pageBlocks, uint32_t pageUnit,
                               uint32_t pageMaximum)
    : pageUnit_(pageUnit ? pageUnit : 1), pageLimit_(pageMaximum), pageMaximum_(pageMaximum) {
    // A pageUnit or pageBlocks of 0 counts as 1, which keeps the divisions by the page unit and by
    // the slot size in step with at least one block per page.
    uint32_t sizes[IMG_BUCKET_COUNT];
    IMGBucketSlotSizes(blockSize, sizes);
    InitBuckets(sizes, (pageBlocks ? pageBlocks : 1) * blockSize);
}

IMGMemoryStore::~IMGMemoryStore() {
    for (int b = 0; b < IMG_BUCKET_COUNT; ++b)
        for (uint32_t i = 0; i < buckets_[b].containerCount; ++i) FreeContainer(b, i);
}

int IMGMemoryStore::AddContainer(int b) {
    if (buckets_[b].containerCount >= pageLimit_) return 0;
    void* page = ::operator new(buckets_[b].containerCapacity, std::nothrow);
    if (!page) return 0;
    // Until the append succeeds nothing else refers to the page, so it is released here on
    // failure.
    if (!AppendContainer(b, page)) {
        ::operator delete(page);
        return 0;
    }
    return 1;
}

void IMGMemoryStore::FreeContainer(int b, uint32_t index) {
    ::operator delete(buckets_[b].containers[index]);
    buckets_[b].containers[index] = nullptr;
}

void IMGMemoryStore::AddUsage(uint32_t bytes) {
    // Saturates: the charge of heap images can pass 4 GB in total only in
    // name, and must not wrap to a small one.
    charged_ = bytes > UINT32_MAX - charged_ ? UINT32_MAX : charged_ + bytes;
    // With a maximum of 64 pages and 10.5 units charged, the limit drops to 54. If 60 pages are in
    // use it becomes 60 instead: pages already made are not given back, but no more are added.
    uint32_t pages = buckets_[0].containerCount;
    uint32_t units = charged_ / pageUnit_;
    if (pages < pageLimit_ && units >= 1) {
        uint32_t room = units >= pageMaximum_ ? 0 : pageMaximum_ - units;
        pageLimit_ = room > pages ? room : pages;
    }
}

void IMGMemoryStore::SubUsage(uint32_t bytes) {
    uint32_t after = bytes >= charged_ ? 0 : charged_ - bytes;
    if (pageLimit_ != pageMaximum_) {
        // Only crossing a whole unit raises the limit: going from 10.5 to 9.8 units gives one page
        // back, from 10.5 to 10.1 none.
        uint32_t before = charged_ / pageUnit_, now = after / pageUnit_;
        if (before != now) {
            // Never past the maximum, whatever was charged before.
            uint64_t raised = static_cast<uint64_t>(pageLimit_) + (before - now);
            pageLimit_ = raised > pageMaximum_ ? pageMaximum_ : static_cast<uint32_t>(raised);
        }
    }
    charged_ = after;
}

// ---------------------------------------------------------------------------
// Disk store

IMGDiskStore::IMGDiskStore(uint32_t blockSize, int compress, uint32_t fileBytes)
    : lzw_(new IMGLzwState), compress_(compress) {
    uint32_t sizes[IMG_BUCKET_COUNT];
    IMGBucketSlotSizes(blockSize, sizes);
    InitBuckets(sizes, fileBytes);
    // Sized for the longest encoding of a block plus its header. The prediction steps use the same
    // buffer as work space.
    scratchSize_ = static_cast<uint32_t>(IMGCodecBound(blockSize)) + IMG_BLOCK_HEADER;
    scratch_ = new uint8_t[scratchSize_];
}

IMGDiskStore::~IMGDiskStore() {
    for (int b = 0; b < IMG_BUCKET_COUNT; ++b)
        for (uint32_t i = 0; i < buckets_[b].containerCount; ++i) FreeContainer(b, i);
    delete[] scratch_;
    delete lzw_;
}

int IMGDiskStore::AddContainer(int b) {
    IMGSwapFile* file = IMGSwapFile::Create();
    if (!file) return 0;
    if (!AppendContainer(b, file)) {
        delete file;
        return 0;
    }
    return 1;
}

void IMGDiskStore::FreeContainer(int b, uint32_t index) {
    delete static_cast<IMGSwapFile*>(buckets_[b].containers[index]);
    buckets_[b].containers[index] = nullptr;
}

// Searches from the smallest slot up. A length of 1000 makes 1004 with the header and fits bucket
// 7 (1024 bytes); 1020 makes exactly 1024, which is not less than the slot, and goes to bucket 6.
int IMGDiskStore::BucketFor(uint32_t encodedLength) const {
    for (int b = IMG_BUCKET_COUNT - 1; b >= 1; --b)
        if (buckets_[b].slotSize > encodedLength + IMG_BLOCK_HEADER) return b;
    return 0;
}

IMGBlockRef* IMGDiskStore::WriteBlock(IMGBlockRef* oldBlock, uint8_t* tile, int32_t rowBytes, int type,
                                      int* solid) {
    const uint32_t blockSize = BlockSize();
    *solid = 0;
    int codec = IMG_CODEC_RAW;
    int predictor = IMG_PREDICT_NONE;
    uint32_t length = blockSize;
    // A tile whose cost will pass the threshold goes raw at once: the
    // prediction would be undone before the write.
    if (compress_ && !IMGTileStoresRaw(tile, rowBytes, type, static_cast<int32_t>(blockSize))) {
        predictor = IMG_PREDICT_PLANE;
        codec = IMGPredictTile(tile, rowBytes, type, static_cast<int32_t>(blockSize), scratch_, &predictor);
        if (codec == IMG_CODEC_SOLID) {
            *solid = 1;
            return oldBlock;
        }
        if (codec == IMG_CODEC_NONE) {
            // Without a usable codec the tile is written raw and marked as not predicted, so
            // restore has nothing to undo.
            codec = IMG_CODEC_RAW;
            predictor = IMG_PREDICT_NONE;
        }
        if (codec != IMG_CODEC_RAW)
            length = static_cast<uint32_t>(IMGEncodeTile(lzw_, scratch_ + IMG_BLOCK_HEADER, tile,
                                                         static_cast<int32_t>(blockSize), codec, type));
    }
    // Puts the pixels back as they were, once, on whichever path needs them.
    bool predicted = predictor != IMG_PREDICT_NONE;
    auto restore = [&]() {
        if (predicted)
            IMGUnpredictTile(tile, rowBytes, type, static_cast<int32_t>(blockSize), scratch_, predictor);
        predicted = false;
    };

    // An encoding too long for buckets 1 to 8 also ends in bucket 0. That bucket means raw pixels
    // without a header, so the encoded bytes are then dropped and the prediction undone.
    int bucket = codec == IMG_CODEC_RAW ? 0 : BucketFor(length);

    IMGBlockRef* block = oldBlock;
    if (block && static_cast<int>(block->bucket) != bucket) {
        // The old block goes back before a new one is taken. If a later step fails, the tile has
        // no block on disk any more, and the caller must forget its pointer.
        FreeBlock(block);
        block = nullptr;
    }
    bool appended = false;
    if (!block) {
        // Must be asked before TakeSlot, which may take the last free slot and so change the
        // answer.
        appended = buckets_[bucket].freeSlots.IsEmpty();
        block = TakeSlot(bucket);
        if (!block) {
            restore();
            return nullptr;
        }
    }

    const uint8_t* data;
    uint32_t bytes;
    if (bucket > 0) {
        block->length = length;
        // The codec id goes to bytes 0 and 1 and the predictor id to bytes 2 and 3, in front of
        // the encoded data that already starts at byte 4.
        halvo::PutLe16(scratch_, static_cast<uint16_t>(codec));
        halvo::PutLe16(scratch_ + 2, static_cast<uint16_t>(predictor));
        data = scratch_;
        bytes = length + IMG_BLOCK_HEADER;
    } else {
        block->length = blockSize;
        // Has to run before the write, as the tile memory itself is the data. It may overwrite the
        // scratch buffer, whose contents are no longer needed on this path.
        restore();
        data = tile;
        bytes = blockSize;
    }
    IMGSwapFile* file = static_cast<IMGSwapFile*>(buckets_[bucket].containers[block->container]);
    if (!file->Write(block->offset, data, bytes)) {
        // Only a block placed by this call is dropped: the last block of the
        // bucket may be another tile's only copy. A reused one (the tile's
        // own or a free one) goes back to the free slots.
        if (appended)
            DropLast(bucket);
        else
            FreeBlock(block);
        restore();
        return nullptr;
    }
    return block;
}

int IMGDiskStore::ReadBlock(const IMGBlockRef* block, uint8_t* tile, int32_t rowBytes, int type) {
    const uint32_t blockSize = BlockSize();
    IMGSwapFile* file = static_cast<IMGSwapFile*>(buckets_[block->bucket].containers[block->container]);
    if (!compress_ || block->bucket == 0) return file->Read(block->offset, tile, blockSize) ? 1 : 0;
    // Checks the length against the buffer before the file is read into it.
    if (block->length > scratchSize_ - IMG_BLOCK_HEADER) return 0;
    if (!file->Read(block->offset, scratch_, block->length + IMG_BLOCK_HEADER)) return 0;
    int codec = halvo::LoadLe16(scratch_);
    // Both ids are copied out first, because the unpredict step gets the scratch buffer as its
    // work space.
    int predictor = halvo::LoadLe16(scratch_ + 2);
    if (!IMGDecodeTile(lzw_, tile, scratch_ + IMG_BLOCK_HEADER, static_cast<int32_t>(block->length),
                       static_cast<int32_t>(blockSize), type, rowBytes, codec))
        return 0;
    return IMGUnpredictTile(tile, rowBytes, type, static_cast<int32_t>(blockSize), scratch_, predictor);
}
