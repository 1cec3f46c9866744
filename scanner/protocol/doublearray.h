// A growable array of doubles, in which the scanner protocols hand out their
// lists (resolutions, pixel kinds, bit depths, units), with an archive form:
// the element count in the class library's count encoding (a 16-bit count,
// or 0xFFFF and a 32-bit count) and the elements as 8-byte little-endian
// doubles.
#pragma once
#include "platform/afx/afxwin.h"
#include <cstddef>
#include <memory>
#include <string>

class CDoubleArray : public CObject {
public:
    CDoubleArray() = default;
    CDoubleArray(const CDoubleArray&) = delete;
    CDoubleArray& operator=(const CDoubleArray&) = delete;

    int GetSize() const { return m_size; }
    int GetCapacity() const { return m_capacity; }
    bool IsEmpty() const { return m_size == 0; }
    // growBy -1 keeps the grow-by; 0 grows automatically (an eighth of the
    // size, at least 4 and at most 1024). New elements are 0.0; size 0 frees
    // the block. FALSE, with nothing changed, when memory cannot be had.
    BOOL SetSize(int size, int growBy = -1);
    void RemoveAll() { SetSize(0); }
    double GetAt(int index) const { return m_data[index]; }
    void SetAt(int index, double value) { m_data[index] = value; }
    double operator[](int index) const { return m_data[index]; }
    double& operator[](int index) { return m_data[index]; }
    // Grows the array to index + 1 when the index lies beyond its end.
    BOOL SetAtGrow(int index, double value);
    // The new element's index, or -1 when memory cannot be had.
    int Add(double value);
    const double* GetData() const { return m_data.get(); }

    // The archive form, appended to out.
    void Store(std::string& out) const;
    // Reads the archive form at *pos, moving *pos past it; FALSE (the array
    // unchanged) when the bytes are short or memory cannot be had.
    BOOL Load(const std::string& in, size_t* pos);

private:
    // m_capacity elements, of which the first m_size are in use; null when
    // both are 0.
    std::unique_ptr<double[]> m_data;
    int m_size = 0;
    int m_capacity = 0;
    int m_growBy = 0;
};
