// The disk store under swap-file faults. The input is a stream of steps:
// each names a slot of eight, what to do with it and the faults to inject
// for that step. Rules checked after every step: a block written reads back
// the same rows; a failed write leaves the tile's pixels as they were and
// every other slot's block readable and unchanged; a failed read leaves the
// block readable once the fault is gone.
//
// The first byte's low bit turns compression on. Steps of four bytes:
// [what | slot << 3 | faults << 6] [type] [pattern] [seed]; what: 0-3 write
// the slot's tile anew (reusing its block), 4 free the slot's block, 5 read
// it back, 6 and 7 nothing; faults as fuzzops::FaultMask.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "raster/core/fuzz/fuzzops.h"
#include "raster/core/imgblock.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

using fuzzops::Bytes;
using fuzzops::kBlock;
using fuzzops::SameRows;

// A tile's state as its owner sees it: the block of its swapped copy (also
// kept while the tile is solid: a solid write leaves it the owner's).
struct Slot {
    IMGBlockRef* block = nullptr;
    bool solid = false;
    Bytes pixels;  // what the block (or the solid tile) holds
    fuzzops::TileType type = {};
};

void CheckSlot(IMGDiskStore& store, const Slot& s, int index) {
    if (!s.block || s.solid) return;
    Bytes back(kBlock, 0xEE);
    if (!store.ReadBlock(s.block, back.data(), s.type.rowBytes, s.type.type))
        FuzzFail("slot %d: a block written reads back with no fault injected", index);
    if (!SameRows(back.data(), s.pixels.data(), s.type.rowBytes))
        FuzzFail("slot %d: the block reads back other pixels (type %d)", index, s.type.type);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzops::Stream in(data, size);
    // Swap files of one block, so that every bucket soon needs more files.
    IMGDiskStore store(kBlock, in.Next() & 1, kBlock);
    fuzzops::Faults faults;
    Slot slots[8];
    for (int step = 0; in.More() && step < 64; ++step) {
        uint8_t op = in.Next();
        const fuzzops::TileType type = fuzzops::kTileTypes[in.Next() % fuzzops::kTileTypeCount];
        uint8_t pattern = in.Next(), seed = in.Next();
        int what = op & 7, index = (op >> 3) & 7;
        Slot& s = slots[index];
        faults.Set(fuzzops::FaultMask(static_cast<uint8_t>(op >> 6)));
        if (what <= 3) {
            Bytes tile = fuzzops::MakeTile(pattern, seed, type.rowBytes), original = tile;
            int solid = 0;
            IMGBlockRef* old = s.block;
            IMGBlockRef* written = store.WriteBlock(old, tile.data(), type.rowBytes, type.type, &solid);
            if (solid) {
                // Nothing written: the tile's block, if any, is still its own.
                if (written != old) FuzzFail("slot %d: a solid tile came back with another block", index);
                if (memcmp(tile.data(), original.data(), type.pixelBytes) != 0)
                    FuzzFail("slot %d: a solid tile's first pixel changed", index);
                s.solid = true;
                s.pixels = original;
                s.type = type;
            } else if (written) {
                // A block placed anew while the slot held one: the old one
                // is free now (reused or given back).
                s.block = written;
                s.solid = false;
                s.pixels = original;
                s.type = type;
            } else {
                if (!faults.Failed()) FuzzFail("slot %d: a write failed with no fault injected", index);
                if (!SameRows(tile.data(), original.data(), type.rowBytes))
                    FuzzFail("slot %d: a failed write left other pixels in the tile", index);
                // The old block went back to the free slots.
                s = Slot();
            }
        } else if (what == 4) {
            store.FreeBlock(s.block);
            s = Slot();
        } else if (what == 5 && s.block && !s.solid) {
            Bytes back(kBlock, 0xEE);
            int ok = store.ReadBlock(s.block, back.data(), s.type.rowBytes, s.type.type);
            if (ok && !SameRows(back.data(), s.pixels.data(), s.type.rowBytes))
                FuzzFail("slot %d: a read gave other pixels", index);
            if (!ok && !faults.Failed()) FuzzFail("slot %d: a read failed with no fault injected", index);
        }
        faults.Set(0);
        for (int i = 0; i < 8; ++i) CheckSlot(store, slots[i], i);
    }
    return 0;
}
