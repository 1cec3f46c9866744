// Capability containers as a data source hands them over: any container
// type, item type, count and index in a global memory block of any size.
// The containers and crackers read only inside the block (the shim's blocks
// are exact, so the address sanitizer sees a byte past it), free the handle
// they were given exactly once, and give values that agree with the item
// readers: a cracked one value is the item read by TwReadNumber, a list has
// NumItems values, a range at most TW_MAX_RANGE_VALUES.
//
// Input: the container type (low 3 bits: array, enumeration, one value,
// range, or another number), a selector byte (bit 0: the default value, else
// the current one), a byte that cuts the block short by that many bytes,
// then the block's bytes.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "scanner/twain/twcontainer.h"
#include "tools/fuzz/fuzzcheck.h"
#include "tools/fuzz/shim/shimctl.h"

namespace {

const TW_UINT16 kConTypes[] = {TWON_ARRAY, TWON_ENUMERATION, TWON_ONEVALUE, TWON_RANGE, 0, 7, TWON_DONTCARE16,
                               2};

HGLOBAL Block(const uint8_t* bytes, size_t size) {
    HGLOBAL h = GlobalAlloc(GHND, size);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (p && size) memcpy(p, bytes, size);
    GlobalUnlock(h);
    return h;
}

void CheckOneValue(CTwainOneValue& one, TW_UINT16 selector) {
    CContainerLong asLong(selector);
    CContainerFloat asFloat(selector);
    int gotLong = asLong.Crack(&one);
    int gotFloat = asFloat.Crack(&one);
    double v;
    TW_UINT16 type = one.GetItemType();
    bool numeric = one.ItemBytes() >= TwItemSize(type) && TwItemSize(type) <= 4 &&
                   TwReadNumber(type, one.ItemAddress(), &v);
    if (numeric) {
        if (!gotLong || !gotFloat) FuzzFail("a one value of item type %u was not cracked", type);
        long expected = static_cast<long>(static_cast<long long>(type == TWTY_FIX32 ? floor(v) : v));
        if (asLong.Value() != expected)
            FuzzFail("a one value of type %u cracked to %ld, the item reads %.17g", type, asLong.Value(), v);
        if (!(asFloat.Value() == static_cast<float>(v)))
            FuzzFail("a one value of type %u cracked to %g, the item reads %.17g", type, asFloat.Value(), v);
    }
}

void CheckLists(CTwainContainer* c) {
    CContainerFloatArray floats;
    floats.Crack(c);
    if (floats.GetSize() > TW_MAX_RANGE_VALUES && c->GetContainerType() == TWON_RANGE)
        FuzzFail("a range expanded to %d values", floats.GetSize());
    CContainerLongArray longs;
    int ok = longs.Crack(c);
    if (c->GetContainerType() == TWON_ARRAY || c->GetContainerType() == TWON_ENUMERATION) {
        CTwainMultiContainer* list = static_cast<CTwainMultiContainer*>(c);
        if (ok && static_cast<TW_UINT32>(longs.GetSize()) != list->NumItems())
            FuzzFail("a list of %lu items cracked to %d values", static_cast<unsigned long>(list->NumItems()),
                     longs.GetSize());
        if (!ok && longs.GetSize() != 0) FuzzFail("a failed crack left %d values", longs.GetSize());
        for (TW_UINT32 i = 0; ok && i < list->NumItems(); ++i)
            if (!list->ItemAddress(i))
                FuzzFail("item %lu of a well-formed list has no address", (unsigned long)i);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    TW_UINT16 conType = kConTypes[data[0] & 7];
    TW_UINT16 selector = data[1] & 1 ? MSG_GETDEFAULT : MSG_GETCURRENT;
    std::vector<uint8_t> bytes(data + 3, data + size);
    if (data[2] < bytes.size()) bytes.resize(bytes.size() - data[2]);
    int blocksBefore = ShimGlobalBlocks();

    TW_CAPABILITY record;
    record.Cap = CAP_XFERCOUNT;
    record.ConType = conType;
    record.hContainer = Block(bytes.data(), bytes.size());
    {
        CTwCapability cap;
        if (!cap.Attach(&record)) {
            // Another container type: the handle is freed and forgotten.
            if (record.hContainer) FuzzFail("a refused container of type %u kept its handle", conType);
        } else {
            CTwainContainer* c = cap.Container();
            if (c->GetSize() != bytes.size())
                FuzzFail("a container of %zu bytes says %lu", bytes.size(),
                         static_cast<unsigned long>(c->GetSize()));
            if (conType == TWON_ONEVALUE) CheckOneValue(*static_cast<CTwainOneValue*>(c), selector);
            CContainerLong value(selector);
            value.Crack(c);
            CContainerFloat real(selector);
            real.Crack(c);
            CheckLists(c);
            if (conType == TWON_ENUMERATION) {
                CTwainEnumeration* en = static_cast<CTwainEnumeration*>(c);
                en->CurrentIndex();
                en->DefaultIndex();
            }
        }
    }
    if (ShimGlobalBlocks() != blocksBefore) FuzzFail("a container's handle was not freed");

    // The item readers on their own, and the fixed-point conversion, which
    // gives back every non-negative TW_FIX32.
    if (bytes.size() >= 6) {
        TW_UINT16 type = static_cast<TW_UINT16>(bytes[0] | bytes[1] << 8);
        long l;
        float f;
        TwItemToLong(type, bytes.data() + 2, static_cast<TW_UINT32>(bytes.size() - 2), &l);
        TwItemToFloat(type, bytes.data() + 2, static_cast<TW_UINT32>(bytes.size() - 2), &f);
        TW_FIX32 fix;
        memcpy(&fix, bytes.data() + 2, sizeof fix);
        double d = TwFromFix32(fix);
        TW_FIX32 back = TwToFix32(d);
        if (d >= 0 && (back.Whole != fix.Whole || back.Frac != fix.Frac))
            FuzzFail("the TW_FIX32 %d + %u/65536 converts back to %d + %u/65536", fix.Whole, fix.Frac,
                     back.Whole, back.Frac);
        unsigned char item[4] = {0, 0, 0, 0};
        double v;
        if (TwItemSize(type) && TwItemSize(type) <= 4 && TwReadNumber(type, bytes.data() + 2, &v)) {
            TwWriteNumber(type, v, item);
            if (memcmp(item, bytes.data() + 2, TwItemSize(type)) != 0 && type != TWTY_FIX32)
                FuzzFail("an item of type %u does not write back as it was read", type);
        }
    }
    return 0;
}
