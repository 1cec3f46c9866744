#include "scanner/twain/twcontainer.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

bool IsText(TW_UINT16 type) { return type >= TWTY_STR32 && type <= TWTY_STR255; }

// A text item copied out within its item and its block, always terminated.
void ReadText(TW_UINT16 type, const void* item, TW_UINT32 avail, char* out, size_t outSize) {
    size_t n = TwItemSize(type);
    if (n > avail) n = avail;
    if (n > outSize - 1) n = outSize - 1;
    memcpy(out, item, n);
    out[n] = '\0';
}

// The decimal value of a text item, read as an int (held to 32 bits, as
// strtol holds it where long has them) or as a float.
double LongOfText(const char* text) {
    long long v = strtoll(text, nullptr, 10);
    return (double)std::min<long long>(std::max<long long>(v, INT32_MIN), INT32_MAX);
}
double FloatOfText(const char* text) { return strtod(text, nullptr); }

// One item that lies within avail bytes: a text as parse reads it, a number
// as it stands; false for a type without a conversion, with the value left.
bool ReadItem(TW_UINT16 type, const void* item, TW_UINT32 avail, double (*parse)(const char*),
              double* value) {
    if (!item) return false;
    if (IsText(type)) {
        if (avail == 0) return false;
        char text[257];
        ReadText(type, item, avail, text, sizeof text);
        *value = parse(text);
        return true;
    }
    return avail >= TwItemSize(type) && TwReadNumber(type, item, value);
}

}  // namespace

bool TwItemToLong(TW_UINT16 itemType, const void* item, TW_UINT32 avail, long* value) {
    double v;
    if (!ReadItem(itemType, item, avail, LongOfText, &v)) return false;
    // A TW_FIX32 counts by its Whole part, the floor of its value.
    *value = TwInt32Of(itemType == TWTY_FIX32 ? std::floor(v) : v);
    return true;
}

bool TwItemToFloat(TW_UINT16 itemType, const void* item, TW_UINT32 avail, float* value) {
    double v;
    if (!ReadItem(itemType, item, avail, FloatOfText, &v)) return false;
    *value = (float)v;
    return true;
}

// ---- containers ----------------------------------------------------------------

CTwainContainer::~CTwainContainer() { Free(); }

void CTwainContainer::Free() {
    m_memory.Reset();
    m_data = nullptr;
    m_size = 0;
}

TW_UINT16 CTwainContainer::GetItemType() const {
    return Holds(0, 2) ? TwRead16(m_data) : (TW_UINT16)TWON_DONTCARE16;
}

int CTwainContainer::Allocate(TW_UINT32 bytes) {
    Free();
    m_memory = CLockedGlobal(CGlobalMemory(GlobalAlloc(GHND, bytes)));
    if (!m_memory) return 0;
    m_size = bytes;
    m_data = m_memory.As<TW_UINT8>();
    return m_data != nullptr;
}

int CTwainContainer::Attach(HGLOBAL handle) {
    Free();
    m_size = handle ? (TW_UINT32)GlobalSize(handle) : 0;
    m_memory = CLockedGlobal(CGlobalMemory(handle));
    m_data = m_memory.As<TW_UINT8>();
    if (!m_data) m_size = 0;
    return m_data != nullptr;
}

bool CTwainContainer::Holds(TW_UINT32 offset, TW_UINT32 bytes) const {
    return m_data && offset <= m_size && bytes <= m_size - offset;
}

CTwainOneValue::CTwainOneValue(HGLOBAL handle) : CTwainContainer(TWON_ONEVALUE) { Attach(handle); }

CTwainOneValue::CTwainOneValue(TW_UINT16 itemType) : CTwainContainer(TWON_ONEVALUE) {
    TW_UINT32 size = TwItemSize(itemType);
    if (size < 4) size = 4;
    if (Allocate(2 + size)) memcpy(MutableData(), &itemType, sizeof itemType);
}

void CTwainOneValue::Set(TW_UINT16 value) { SetRaw(value); }

void CTwainOneValue::SetRaw(TW_UINT32 value) {
    if (Holds(2, 4)) memcpy(MutableData() + 2, &value, sizeof value);
}

const void* CTwainOneValue::ItemAddress() const { return Holds(2, 0) ? Data() + 2 : nullptr; }

TW_UINT32 CTwainOneValue::ItemBytes() const { return Holds(2, 0) ? GetSize() - 2 : 0; }

TW_UINT32 CTwainMultiContainer::NumItems() const { return Holds(2, 4) ? TwRead32(Data() + 2) : 0; }

const TW_UINT8* CTwainMultiContainer::ItemList() const {
    return Holds(m_listOffset, 0) ? Data() + m_listOffset : nullptr;
}

bool CTwainMultiContainer::IsWellFormed() const {
    TW_UINT32 size = TwItemSize(GetItemType());
    if (size == 0 || !Holds(0, m_listOffset)) return false;
    TW_UINT32 n = NumItems();
    return n <= (GetSize() - m_listOffset) / size;
}

const void* CTwainMultiContainer::ItemAddress(TW_UINT32 index) const {
    TW_UINT32 size = TwItemSize(GetItemType());
    if (size == 0 || index >= NumItems()) return nullptr;
    // In 64 bits: a huge index must not wrap round into the block.
    unsigned long long offset = m_listOffset + (unsigned long long)index * size;
    if (offset + size > GetSize()) return nullptr;
    return Data() + (size_t)offset;
}

CTwainEnumeration::CTwainEnumeration(HGLOBAL handle) : CTwainMultiContainer(TWON_ENUMERATION, 14) {
    Attach(handle);
}

TW_UINT32 CTwainEnumeration::CurrentIndex() const { return Holds(6, 4) ? TwRead32(Data() + 6) : 0xFFFFFFFF; }
TW_UINT32 CTwainEnumeration::DefaultIndex() const {
    return Holds(10, 4) ? TwRead32(Data() + 10) : 0xFFFFFFFF;
}

CTwainArray::CTwainArray(HGLOBAL handle) : CTwainMultiContainer(TWON_ARRAY, 6) { Attach(handle); }

CTwainRange::CTwainRange(HGLOBAL handle) : CTwainContainer(TWON_RANGE) { Attach(handle); }

bool CTwainRange::IsWellFormed() const { return Holds(0, sizeof(TW_RANGE)); }

const void* CTwainRange::Field(TW_UINT32 offset) const {
    return Holds(offset, 4) ? Data() + offset : nullptr;
}

// ---- TW_CAPABILITY ---------------------------------------------------------------

int CTwCapability::Attach(TW_CAPABILITY* cap) {
    m_container.reset();
    if (!cap || !cap->hContainer) return 0;
    switch (cap->ConType) {
        case TWON_ARRAY:
            m_container = std::make_unique<CTwainArray>(cap->hContainer);
            break;
        case TWON_ENUMERATION:
            m_container = std::make_unique<CTwainEnumeration>(cap->hContainer);
            break;
        case TWON_ONEVALUE:
            m_container = std::make_unique<CTwainOneValue>(cap->hContainer);
            break;
        case TWON_RANGE:
            m_container = std::make_unique<CTwainRange>(cap->hContainer);
            break;
        default: {
            // No container of the kind: the block goes all the same.
            CGlobalMemory unknown(cap->hContainer);
            cap->hContainer = nullptr;
            return 0;
        }
    }
    return 1;
}

void TwMakeCapability(TW_CAPABILITY& record, TW_UINT16 cap) {
    record.Cap = cap;
    record.ConType = TWON_DONTCARE16;
    record.hContainer = nullptr;
}

void TwMakeCapability(TW_CAPABILITY& record, TW_UINT16 cap, const CTwainContainer& container) {
    record.Cap = cap;
    record.ConType = container.GetContainerType();
    record.hContainer = container.GetHandle();
}

void TwClearCapability(TW_CAPABILITY& record) {
    record.Cap = 0;
    record.ConType = TWON_DONTCARE16;
    record.hContainer = nullptr;
}

// ---- crackers -------------------------------------------------------------------

int CContainerCracker::Crack(CTwainContainer* container) {
    m_container = container;
    if (!container) return 0;
    int ok = 0;
    switch (container->GetContainerType()) {
        case TWON_RANGE:
            ok = FromRange(*static_cast<CTwainRange*>(container));
            break;
        case TWON_ARRAY:
            ok = FromArray(*static_cast<CTwainArray*>(container));
            break;
        case TWON_ONEVALUE:
            ok = FromOneValue(*static_cast<CTwainOneValue*>(container));
            break;
        case TWON_ENUMERATION:
            ok = FromEnumeration(*static_cast<CTwainEnumeration*>(container));
            break;
        default:
            return 0;
    }
    m_cracked = 1;
    return ok;
}

const void* CContainerToValue::RangeValue(CTwainRange& range, TW_UINT32* avail) const {
    *avail = 4;
    return WantsDefault() ? range.DefaultAddress() : range.CurrentAddress();
}

const void* CContainerToValue::EnumerationValue(CTwainEnumeration& en, TW_UINT32* avail) const {
    const void* item = en.ItemAddress(WantsDefault() ? en.DefaultIndex() : en.CurrentIndex());
    *avail = item ? TwItemSize(en.GetItemType()) : 0;
    return item;
}

bool TwExpandRange(CTwainRange& range, bool asLong, std::vector<double>* values) {
    values->clear();
    if (!range.IsWellFormed()) return false;
    TW_UINT16 type = range.GetItemType();
    long long n = 0;
    double first = 0, step = 0;
    switch (type) {
        case TWTY_INT8:
        case TWTY_INT16:
        case TWTY_INT32:
        case TWTY_UINT8:
        case TWTY_UINT16:
        case TWTY_UINT32:
        case TWTY_BOOL: {
            // Each value read at its type's width, signed or not: the walk
            // runs over the values themselves, exact in 64 bits.
            double lo = 0, hi = 0, st = 0;
            TwReadNumber(type, range.MinAddress(), &lo);
            TwReadNumber(type, range.MaxAddress(), &hi);
            TwReadNumber(type, range.StepAddress(), &st);
            long long min = (long long)lo, max = (long long)hi, stp = (long long)st;
            first = lo;
            step = st;
            n = stp == 0 ? 0 : (max - min) / stp;
            break;
        }
        case TWTY_FIX32: {
            float lo = 0, hi = 0, st = 0;
            TwItemToFloat(type, range.MinAddress(), 4, &lo);
            TwItemToFloat(type, range.MaxAddress(), 4, &hi);
            TwItemToFloat(type, range.StepAddress(), 4, &st);
            first = lo;
            step = st;
            if (st != 0) {
                double q = ((double)hi - lo) / st;
                if (!std::isfinite(q) || q < 0 || q > TW_MAX_RANGE_VALUES) return false;
                n = (long long)q;
            }
            break;
        }
        default:
            return false;
    }
    // A negative count: Max lies on the wrong side of Min for the step.
    if (n < 0 || n >= TW_MAX_RANGE_VALUES) return false;
    for (long long i = 0; i <= n; ++i) {
        double v = first + (double)i * step;
        values->push_back(asLong ? (double)TwInt32Of(v) : v);
    }
    return true;
}

namespace {

bool ItemTo(TW_UINT16 type, const void* item, TW_UINT32 avail, long* v) {
    return TwItemToLong(type, item, avail, v);
}
bool ItemTo(TW_UINT16 type, const void* item, TW_UINT32 avail, float* v) {
    return TwItemToFloat(type, item, avail, v);
}

}  // namespace

template <class T>
int CContainerValueOf<T>::FromRange(CTwainRange& range) {
    TW_UINT32 avail;
    const void* item = RangeValue(range, &avail);
    return ItemTo(range.GetItemType(), item, avail, &m_value);
}

template <class T>
int CContainerValueOf<T>::FromOneValue(CTwainOneValue& one) {
    return ItemTo(one.GetItemType(), one.ItemAddress(), one.ItemBytes(), &m_value);
}

template <class T>
int CContainerValueOf<T>::FromEnumeration(CTwainEnumeration& en) {
    TW_UINT32 avail;
    const void* item = EnumerationValue(en, &avail);
    return ItemTo(en.GetItemType(), item, avail, &m_value);
}

template <class T>
int CContainerListOf<T>::Take(bool ok, const std::vector<T>& values) {
    ClearValues();
    if (!ok) return 0;
    for (T v : values) AppendValue(v);
    return 1;
}

template <class T>
int CContainerListOf<T>::FromRange(CTwainRange& range) {
    std::vector<double> expanded;
    bool ok = TwExpandRange(range, std::is_integral<T>::value, &expanded);
    return Take(ok, std::vector<T>(expanded.begin(), expanded.end()));
}

template <class T>
int CContainerListOf<T>::FromOneValue(CTwainOneValue& one) {
    T v = 0;
    bool ok = ItemTo(one.GetItemType(), one.ItemAddress(), one.ItemBytes(), &v);
    return Take(ok, {v});
}

template <class T>
int CContainerListOf<T>::FromList(CTwainMultiContainer& list) {
    std::vector<T> values;
    bool ok = list.IsWellFormed();
    TW_UINT16 type = list.GetItemType();
    for (TW_UINT32 i = 0; ok && i < list.NumItems(); ++i) {
        T v = 0;
        ok = ItemTo(type, list.ItemAddress(i), TwItemSize(type), &v);
        values.push_back(v);
    }
    return Take(ok, values);
}

template <class T>
int CContainerListOf<T>::FromArray(CTwainArray& array) {
    return FromList(array);
}

template <class T>
int CContainerListOf<T>::FromEnumeration(CTwainEnumeration& en) {
    return FromList(en);
}

template class CContainerValueOf<long>;
template class CContainerValueOf<float>;
template class CContainerListOf<long>;
template class CContainerListOf<float>;

int CFloatArray::Add(float value) {
    m_items.push_back(new CFloatObject(value));
    return (int)m_items.size() - 1;
}

void CFloatArray::RemoveAll() {
    for (CFloatObject* o : m_items) delete o;
    m_items.clear();
}

// ---- fixed point -------------------------------------------------------------------

TW_UINT32 CTwFix32::Raw() const {
    TW_UINT32 raw;
    memcpy(&raw, &m_fix, sizeof raw);
    return raw;
}

CTwFrame::CTwFrame(float left, float top, float right, float bottom) {
    m_frame.Left = CTwFix32(left).Fix();
    m_frame.Top = CTwFix32(top).Fix();
    m_frame.Right = CTwFix32(right).Fix();
    m_frame.Bottom = CTwFix32(bottom).Fix();
}
