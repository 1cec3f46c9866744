// The keyed record list driven by a byte script of operations, checked
// after each against a plain model (a map of keys to bytes): inserts,
// replacements (with data, or with none, which keeps the old bytes and
// zero-fills the new), deletions, look-ups with short and long buffers,
// walks (largest key first, the callback able to stop them), allocations
// that fail (the list stays as it was), and the caller's area, which
// nothing may touch.
//
// Script: a byte of caller-area size, then operations of three to five
// bytes: an opcode, a key byte (mapped onto few keys so that they meet,
// and onto the ends of the 32-bit range), and the operation's arguments.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <map>
#include <vector>

#include "shared/base/listman.h"
#include "tools/fuzz/fuzzcheck.h"

// Natively the linking program supplies the fault box.
int FatalErrorBox(int, const char*, int, const char*, int) { return 1; }

namespace {

typedef std::map<uint32_t, std::vector<uint8_t>> Model;

uint32_t KeyOf(uint8_t b) {
    switch (b >> 5) {
        case 0:
            return 0;
        case 1:
            return 0xFFFFFFFFu - (b & 3);
        case 2:
            return 0x80000000u + (b & 7);
        default:
            return b & 15;
    }
}

std::vector<uint8_t> Bytes(uint32_t key, int length, uint8_t seed) {
    std::vector<uint8_t> v(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + key * 7 + i * 13);
    return v;
}

struct Walk {
    std::vector<uint32_t> keys;
    std::vector<std::vector<uint8_t>> data;
    size_t stopAfter;
};

int Collect(const void* data, uint32_t key, int length, void* user) {
    Walk* w = static_cast<Walk*>(user);
    w->keys.push_back(key);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    w->data.emplace_back(p, p + length);
    return w->keys.size() < w->stopAfter;
}

void CheckAgainst(MemHandle* list, const Model& model, int callerBytes) {
    const uint8_t* block = static_cast<const uint8_t*>(MemHandleLock(list));
    for (int i = 0; i < callerBytes; ++i)
        if (block[LISTMAN_HEADER_SIZE + i] != 0xA5) FuzzFail("the caller's area changed at byte %d", i);
    MemHandleUnlock(list);

    Walk w{{}, {}, model.size() + 1};
    int count = ListManEnum(list, Collect, &w);
    if (count != static_cast<int>(model.size()))
        FuzzFail("%d records, the model has %zu", count, model.size());
    size_t i = 0;
    for (auto it = model.rbegin(); it != model.rend(); ++it, ++i) {
        if (i >= w.keys.size() || w.keys[i] != it->first || w.data[i] != it->second)
            FuzzFail("the walk differs from the model at record %zu (key %u)", i, it->first);
    }
    if (w.keys.size() != model.size())
        FuzzFail("the walk gave %zu records of %zu", w.keys.size(), model.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    int callerBytes = data[0] % 33;
    MemHandle* list = ListManCreate(callerBytes);
    if (!list) FuzzFail("ListManCreate(%d) failed", callerBytes);
    uint8_t* block = static_cast<uint8_t*>(MemHandleLock(list));
    for (int i = 0; i < callerBytes; ++i) {
        if (block[LISTMAN_HEADER_SIZE + i] != 0) FuzzFail("the caller's area is not zero at byte %d", i);
        block[LISTMAN_HEADER_SIZE + i] = 0xA5;
    }
    MemHandleUnlock(list);

    Model model;
    size_t at = 1;
    int steps = 0;
    while (at + 3 <= size && steps++ < 400) {
        uint8_t op = data[at], keyByte = data[at + 1], arg = data[at + 2];
        at += 3;
        uint32_t key = KeyOf(keyByte);
        int length = arg % 97;
        switch (op % 7) {
            case 0:  // put with data
            case 1: {
                std::vector<uint8_t> bytes = Bytes(key, length, op);
                bool fail = (op & 0x80) != 0;
                if (fail) MemHandleFailAfter(0);
                int rc = ListManPut(list, key, length ? bytes.data() : nullptr, length);
                MemHandleFailAfter(-1);
                if (rc == 0) {
                    if (length)
                        model[key] = bytes;
                    else
                        model.erase(key);
                } else if (!fail) {
                    FuzzFail("ListManPut(%u, %d) failed with memory to spare", key, length);
                }
                break;
            }
            case 2: {  // put without data
                if (length == 0) break;
                int rc = ListManPut(list, key, nullptr, length);
                if (rc != 0) FuzzFail("ListManPut(%u, null, %d) failed", key, length);
                std::vector<uint8_t>& v = model[key];
                v.resize(static_cast<size_t>(length), 0);
                break;
            }
            case 3: {  // delete
                if (ListManPut(list, key, nullptr, 0) != 0) FuzzFail("deleting %u failed", key);
                model.erase(key);
                break;
            }
            case 4: {  // look-up
                int max = arg % 130 - 2;
                std::vector<uint8_t> out(static_cast<size_t>(max > 0 ? max : 0) + 8, 0xEE);
                int n = ListManGet(list, key, out.data(), max);
                auto it = model.find(key);
                int expected = it == model.end() || max <= 0 ? 0 : std::min<int>(max, it->second.size());
                if (n != expected) FuzzFail("ListManGet(%u, %d) gave %d, not %d", key, max, n, expected);
                if (n > 0 && memcmp(out.data(), it->second.data(), static_cast<size_t>(n)) != 0)
                    FuzzFail("ListManGet(%u) gave other bytes", key);
                for (size_t i = static_cast<size_t>(n > 0 ? n : 0); i < out.size(); ++i)
                    if (out[i] != 0xEE) FuzzFail("ListManGet(%u, %d) wrote past what it gave", key, max);
                if (ListManExists(list, key) != (it != model.end()))
                    FuzzFail("ListManExists(%u) is wrong", key);
                break;
            }
            case 5: {  // a walk stopped early
                Walk w{{}, {}, static_cast<size_t>(arg % 5) + 1};
                ListManEnum(list, Collect, &w);
                if (w.keys.size() != std::min(w.stopAfter, model.size()))
                    FuzzFail("a walk to stop after %zu records gave %zu", w.stopAfter, w.keys.size());
                break;
            }
            default: {  // put data from the list's own block
                auto it = model.find(key);
                if (it == model.end() || length == 0) break;
                uint8_t* b = static_cast<uint8_t*>(MemHandleLock(list));
                // Find the record's bytes inside the block, as a caller that
                // kept a pointer from a walk would pass them.
                const uint8_t* inside = nullptr;
                uint32_t total;
                memcpy(&total, b, 4);
                for (uint32_t i = 0; i + it->second.size() <= total; ++i)
                    if (memcmp(b + i, it->second.data(), it->second.size()) == 0) inside = b + i;
                MemHandleUnlock(list);
                if (!inside) FuzzFail("the record of %u is not in the block", key);
                int n = std::min<int>(length, it->second.size());
                std::vector<uint8_t> expected(inside, inside + n);
                if (ListManPut(list, key ^ 1, inside, n) != 0) FuzzFail("a put from the block failed");
                model[key ^ 1] = expected;
                break;
            }
        }
        CheckAgainst(list, model, callerBytes);
    }
    ListManDestroy(list);
    return 0;
}
