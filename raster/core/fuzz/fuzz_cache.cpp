// The tile cache with a memory store of three blocks, so that nearly every
// lock evicts, under swap-file faults. Eight handles stand for the tiles of
// images; handles may share an entry (copy on write). Rules checked: a lock
// shows the pixels last written through that handle; a write through one
// handle never shows through another; a lock that fails leaves every
// handle's pixels as they were, and only a fault can make a lock fail.
//
// The first byte's low bit turns compression on. Steps of four bytes:
// [what | handle << 3 | faults << 6] [type or other handle] [pattern]
// [seed]; what: 0 a new tile (written whole at once) in an empty handle,
// 1 share the handle's entry into the other handle (if empty), 2 write part
// of the tile (the second byte chooses which), 3 read,
// 4 lock for reading without expanding a solid tile, 5 release, 6 and 7
// read every handle; faults as fuzzops::FaultMask.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "raster/core/fuzz/fuzzops.h"
#include "raster/core/imgblock.h"
#include "raster/core/imgcache.h"
#include "raster/core/imgtile.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

using fuzzops::Bytes;
using fuzzops::kBlock;
using fuzzops::SameRows;

struct Handle {
    IMGCacheTile* entry = nullptr;
    Bytes pixels;
    fuzzops::TileType type = {};
};

// Writes bytes [from, from + count) of the pixels through a write lock, as
// an image writes part of a tile; false (the handle as it was) when the lock
// failed.
bool Write(IMGTileCache& cache, Handle& h, const Bytes& pixels, uint32_t from = 0, uint32_t count = kBlock) {
    IMGCacheTile* use = cache.LockTile(h.entry, IMG_LOCK_WRITE);
    if (!use) return false;
    if (!use->data) FuzzFail("a write lock without tile memory");
    Bytes after = h.pixels.empty() ? pixels : h.pixels;
    memcpy(after.data() + from, pixels.data() + from, count);
    memcpy(use->data + from, pixels.data() + from, count);
    if (!cache.UnlockTile(use)) FuzzFail("a write lock did not unlock");
    h.entry = use;
    h.pixels = after;
    return true;
}

// Reads through a lock of the kind and compares; false when the lock failed.
bool Check(IMGTileCache& cache, const Handle& h, int index, int32_t kind) {
    IMGCacheTile* use = cache.LockTile(h.entry, kind);
    if (!use) return false;
    if (use != h.entry) FuzzFail("handle %d: a read lock gave another entry", index);
    if (use->data && !SameRows(use->data, h.pixels.data(), h.type.rowBytes))
        FuzzFail("handle %d: a lock shows other pixels than were last written through it (type %d)", index,
                 h.type.type);
    if (!use->data && !(kind == IMG_LOCK_READ_SOLID && (use->flags & IMG_TILE_SOLID)))
        FuzzFail("handle %d: a lock without tile memory", index);
    if (!cache.UnlockTile(use)) FuzzFail("handle %d: a read lock did not unlock", index);
    return true;
}

void CheckAll(IMGTileCache& cache, Handle* handles) {
    for (int i = 0; i < 8; ++i)
        if (handles[i].entry && !Check(cache, handles[i], i, IMG_LOCK_READ))
            FuzzFail("handle %d: a read lock failed with no fault injected", i);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzops::Stream in(data, size);
    IMGMemoryStore memory(kBlock, 1, kBlock, 3);
    IMGDiskStore disk(kBlock, in.Next() & 1, 2 * kBlock);
    IMGTileCache cache(&memory, &disk, nullptr);
    fuzzops::Faults faults;
    Handle handles[8];
    for (int step = 0; in.More() && step < 48; ++step) {
        uint8_t op = in.Next(), arg = in.Next(), pattern = in.Next(), seed = in.Next();
        int what = op & 7, index = (op >> 3) & 7;
        Handle& h = handles[index];
        faults.Set(fuzzops::FaultMask(static_cast<uint8_t>(op >> 6)));
        bool failed = false;
        if (what == 0 && !h.entry) {
            h.type = fuzzops::kTileTypes[arg % fuzzops::kTileTypeCount];
            h.entry = cache.NewTile(h.type.rowBytes, h.type.type, 1);
            if (!h.entry) FuzzFail("no new tile entry");
            if (!Write(cache, h, fuzzops::MakeTile(pattern, seed, h.type.rowBytes))) {
                failed = true;
                cache.ReleaseTile(h.entry, 1);
                h = Handle();
            }
        } else if (what == 1 && h.entry) {
            Handle& other = handles[arg & 7];
            if (!other.entry) {
                other = h;
                other.entry = cache.ShareTile(h.entry, 1);
            }
        } else if (what == 2 && h.entry) {
            // An eighth of the tile or more, from one of its eighths.
            uint32_t from = (arg & 7) * (kBlock / 8), count = (1 + ((arg >> 3) & 7)) * (kBlock / 8);
            if (count > kBlock - from) count = kBlock - from;
            failed = !Write(cache, h, fuzzops::MakeTile(pattern, seed, h.type.rowBytes), from, count);
        } else if ((what == 3 || what == 4) && h.entry) {
            failed = !Check(cache, h, index, what == 3 ? IMG_LOCK_READ : IMG_LOCK_READ_SOLID);
        } else if (what == 5 && h.entry) {
            cache.ReleaseTile(h.entry, 1);
            h = Handle();
        }
        if (failed && !faults.Failed()) FuzzFail("step %d: a lock failed with no fault injected", step);
        faults.Set(0);
        if (what >= 6 || failed) CheckAll(cache, handles);
    }
    faults.Set(0);
    CheckAll(cache, handles);
    for (Handle& h : handles)
        if (h.entry) cache.ReleaseTile(h.entry, 1);
    if (cache.LruCount() != 0) FuzzFail("%d tiles left in the cache after every release", cache.LruCount());
    return 0;
}
