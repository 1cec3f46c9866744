// Capability containers in global memory, the TW_CAPABILITY exchange, the
// crackers that turn any container into plain numbers, and the standard's
// fixed-point conversions.
//
// A container that comes from a data source is outside input: every item,
// count and index is checked against the size of its memory block before it
// is read, and texts are read within their item.
#pragma once
#include "platform/afx/afxhandle.h"
#include "platform/afx/afxwin.h"
#include "platform/twain/twitem.h"
#include <memory>
#include <vector>

// One item as an int or a float (see the crackers); false for a type
// without a conversion, with the value left as it was. avail is the number
// of bytes readable at item. An int is the item's 32 bits, as the items
// carry them: a TWTY_UINT32 above 2^31 - 1 comes out negative, in every
// cracker alike (a text's value is held to the 32-bit range first).
bool TwItemToLong(TW_UINT16 itemType, const void* item, TW_UINT32 avail, long* value);
bool TwItemToFloat(TW_UINT16 itemType, const void* item, TW_UINT32 avail, float* value);

class CTwainContainer {
public:
    virtual ~CTwainContainer();
    // The u16 at the start of the structure; TWON_DONTCARE16 without memory.
    virtual TW_UINT16 GetItemType() const;

    HGLOBAL GetHandle() const { return m_memory.Get(); }
    TW_UINT16 GetContainerType() const { return m_conType; }
    TW_UINT32 GetSize() const { return m_size; }
    // The locked memory, or null when it could not be had.
    const TW_UINT8* Data() const { return m_data; }

protected:
    explicit CTwainContainer(TW_UINT16 conType) : m_conType(conType) {}
    // Zero-filled memory of this object's own.
    int Allocate(TW_UINT32 bytes);
    // Takes over a handle (from a data source); frees a previous one.
    int Attach(HGLOBAL handle);
    TW_UINT8* MutableData() { return m_data; }
    // Whether bytes at offset lie inside the block.
    bool Holds(TW_UINT32 offset, TW_UINT32 bytes) const;

private:
    void Free();

    // Locked for as long as the container holds it.
    CLockedGlobal m_memory;
    TW_UINT16 m_conType;
    TW_UINT32 m_size = 0;
    TW_UINT8* m_data = nullptr;
};

class CTwainOneValue : public CTwainContainer {
public:
    explicit CTwainOneValue(HGLOBAL handle);
    // A new one value of the type: 2 + max(4, item size) bytes.
    explicit CTwainOneValue(TW_UINT16 itemType);
    // The value in the low 16 bits of Item, the high bits cleared.
    void Set(TW_UINT16 value);
    // All 32 bits of Item (a TW_FIX32, say).
    void SetRaw(TW_UINT32 value);
    // The address of Item; null without memory.
    const void* ItemAddress() const;
    // Bytes readable at ItemAddress.
    TW_UINT32 ItemBytes() const;
};

class CTwainMultiContainer : public CTwainContainer {
public:
    // The address of item index; null when the index is not below NumItems
    // or the item does not lie in the block.
    virtual const void* ItemAddress(TW_UINT32 index) const;
    virtual const TW_UINT8* ItemList() const;
    virtual TW_UINT32 NumItems() const;
    // NumItems items of a known type fit in the block.
    bool IsWellFormed() const;

protected:
    CTwainMultiContainer(TW_UINT16 conType, TW_UINT32 listOffset)
        : CTwainContainer(conType), m_listOffset(listOffset) {}
    TW_UINT32 m_listOffset;
};

class CTwainEnumeration : public CTwainMultiContainer {
public:
    explicit CTwainEnumeration(HGLOBAL handle);
    // 0xFFFFFFFF when the structure is cut short.
    TW_UINT32 CurrentIndex() const;
    TW_UINT32 DefaultIndex() const;
};

class CTwainArray : public CTwainMultiContainer {
public:
    explicit CTwainArray(HGLOBAL handle);
};

class CTwainRange : public CTwainContainer {
public:
    explicit CTwainRange(HGLOBAL handle);
    // The whole structure lies in the block.
    bool IsWellFormed() const;
    // Addresses of the 32-bit fields; null when the structure is cut short.
    const void* MinAddress() const { return Field(2); }
    const void* MaxAddress() const { return Field(6); }
    const void* StepAddress() const { return Field(10); }
    const void* DefaultAddress() const { return Field(14); }
    const void* CurrentAddress() const { return Field(18); }

private:
    const void* Field(TW_UINT32 offset) const;
};

// Owns at most one container, wrapped by the container type of a
// TW_CAPABILITY that a source filled in.
class CTwCapability {
public:
    CTwCapability() = default;
    virtual ~CTwCapability() = default;
    CTwCapability(const CTwCapability&) = delete;
    CTwCapability& operator=(const CTwCapability&) = delete;

    // 0 for null, a missing handle or another container type (whose
    // memory is freed: the application owns what a source returns).
    int Attach(TW_CAPABILITY* cap);
    CTwainContainer* Container() const { return m_container.get(); }

private:
    std::unique_ptr<CTwainContainer> m_container;
};

// A query record: Cap = cap, ConType = TWON_DONTCARE16, no container.
void TwMakeCapability(TW_CAPABILITY& record, TW_UINT16 cap);
// A set record from a container (its type and handle).
void TwMakeCapability(TW_CAPABILITY& record, TW_UINT16 cap, const CTwainContainer& container);
// Clears the record without freeing the handle (a container owns it).
void TwClearCapability(TW_CAPABILITY& record);

// Turns a container into values. The selector says which single value a
// range or an enumeration yields: MSG_GETDEFAULT (3) the default value, any
// other the current value.
class CContainerCracker {
public:
    virtual ~CContainerCracker() = default;
    // 1 when the container was of a known type and its values could be
    // read; a malformed container or a range too large to expand gives 0.
    int Crack(CTwainContainer* container);
    bool IsCracked() const { return m_cracked != 0; }
    CTwainContainer* LastCracked() const { return m_container; }

protected:
    explicit CContainerCracker(TW_UINT16 selector) : m_selector(selector) {}
    virtual int FromRange(CTwainRange& range) = 0;
    virtual int FromArray(CTwainArray& array) = 0;
    virtual int FromOneValue(CTwainOneValue& one) = 0;
    virtual int FromEnumeration(CTwainEnumeration& en) = 0;
    bool WantsDefault() const { return m_selector == MSG_GETDEFAULT; }

private:
    CTwainContainer* m_container = nullptr;
    int m_cracked = 0;
    TW_UINT16 m_selector;
};

// Crackers that yield one value.
class CContainerToValue : public CContainerCracker {
protected:
    explicit CContainerToValue(TW_UINT16 selector) : CContainerCracker(selector) {}
    // The address and readable bytes of the value a container yields.
    const void* RangeValue(CTwainRange& range, TW_UINT32* avail) const;
    const void* EnumerationValue(CTwainEnumeration& en, TW_UINT32* avail) const;
    int FromArray(CTwainArray&) override { return 0; }
};

// One value of a container as a T (an int or a float).
template <class T>
class CContainerValueOf : public CContainerToValue {
public:
    T Value() const { return m_value; }

protected:
    explicit CContainerValueOf(TW_UINT16 selector) : CContainerToValue(selector) {}
    int FromRange(CTwainRange& range) override;
    int FromOneValue(CTwainOneValue& one) override;
    int FromEnumeration(CTwainEnumeration& en) override;

private:
    T m_value = 0;
};

class CContainerLong : public CContainerValueOf<long> {
public:
    explicit CContainerLong(TW_UINT16 selector = MSG_GETCURRENT) : CContainerValueOf(selector) {}
};

class CContainerFloat : public CContainerValueOf<float> {
public:
    explicit CContainerFloat(TW_UINT16 selector = MSG_GETCURRENT) : CContainerValueOf(selector) {}
};

// Ranges expand to at most this many values; a larger one fails its crack.
enum { TW_MAX_RANGE_VALUES = 4096 };

// Expands a range: Min first, then n further steps, n = (Max - Min) / Step;
// a Step of 0 gives Min only. False for a malformed range (Max on the wrong
// side of Min), an item type without numbers or more values than
// TW_MAX_RANGE_VALUES. asLong makes every value an int as TwInt32Of does.
bool TwExpandRange(CTwainRange& range, bool asLong, std::vector<double>* values);

// The values of a container as a list of T (every item of a list, the one
// value, the expanded range), replaced on every crack; a container that
// cannot be read whole leaves the list empty.
template <class T>
class CContainerListOf : public CContainerCracker {
protected:
    CContainerListOf() : CContainerCracker(MSG_GETCURRENT) {}
    virtual void ClearValues() = 0;
    virtual void AppendValue(T value) = 0;
    int FromRange(CTwainRange& range) override;
    int FromArray(CTwainArray& array) override;
    int FromOneValue(CTwainOneValue& one) override;
    int FromEnumeration(CTwainEnumeration& en) override;

private:
    int FromList(CTwainMultiContainer& list);
    int Take(bool ok, const std::vector<T>& values);
};

// The list of ints.
class CContainerLongArray : public CContainerListOf<long> {
public:
    int GetSize() const { return (int)m_values.size(); }
    long GetAt(int i) const { return m_values.at((size_t)i); }
    long operator[](int i) const { return GetAt(i); }
    void RemoveAll() { m_values.clear(); }

protected:
    void ClearValues() override { m_values.clear(); }
    void AppendValue(long value) override { m_values.push_back(value); }

private:
    std::vector<long> m_values;
};

class CFloatObject : public CObject {
public:
    explicit CFloatObject(float value = 0) : m_value(value) {}
    float Get() const { return m_value; }
    void Set(float value) { m_value = value; }

private:
    float m_value;
};

// An array of CFloatObject that deletes its elements when it is emptied or
// destroyed.
class CFloatArray : public CObject {
public:
    CFloatArray() = default;
    ~CFloatArray() override { RemoveAll(); }
    CFloatArray(const CFloatArray&) = delete;
    CFloatArray& operator=(const CFloatArray&) = delete;
    int GetSize() const { return (int)m_items.size(); }
    CFloatObject* GetAt(int i) const { return m_items.at((size_t)i); }
    int Add(float value);
    void RemoveAll();

private:
    std::vector<CFloatObject*> m_items;
};

// The list of floats.
class CContainerFloatArray : public CContainerListOf<float> {
public:
    const CFloatArray& GetArray() const { return m_values; }
    int GetSize() const { return m_values.GetSize(); }
    float GetAt(int i) const { return m_values.GetAt(i)->Get(); }
    void RemoveAll() { m_values.RemoveAll(); }

protected:
    void ClearValues() override { m_values.RemoveAll(); }
    void AppendValue(float value) override { m_values.Add(value); }

private:
    CFloatArray m_values;
};

// One TW_FIX32 with the standard's conversions.
class CTwFix32 {
public:
    CTwFix32() {
        m_fix.Whole = 0;
        m_fix.Frac = 0;
    }
    explicit CTwFix32(float f) { Set(f); }
    explicit CTwFix32(TW_FIX32 fix) : m_fix(fix) {}
    // The standard's conversion (TwToFix32).
    void Set(float f) { m_fix = TwToFix32(f); }
    float Get() const { return (float)TwFromFix32(m_fix); }
    TW_FIX32 Fix() const { return m_fix; }
    TW_UINT32 Raw() const;

private:
    TW_FIX32 m_fix;
};

class CTwFrame {
public:
    CTwFrame(float left, float top, float right, float bottom);
    const TW_FRAME& Frame() const { return m_frame; }

private:
    TW_FRAME m_frame;
};
