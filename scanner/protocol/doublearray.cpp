#include "scanner/protocol/doublearray.h"
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

BOOL CDoubleArray::SetSize(int size, int growBy) {
    if (size < 0) return FALSE;
    if (growBy >= 0) m_growBy = growBy;
    if (size == 0) {
        m_data.reset();
        m_size = m_capacity = 0;
        return TRUE;
    }
    if (size > m_capacity) {
        int grow = m_growBy;
        if (grow == 0) {
            grow = m_size / 8;
            if (grow < 4) grow = 4;
            if (grow > 1024) grow = 1024;
        }
        long long wanted = (long long)m_capacity + grow;
        if (wanted < size) wanted = size;
        if (wanted > INT_MAX / (int)sizeof(double)) return FALSE;
        std::unique_ptr<double[]> block(new (std::nothrow) double[(size_t)wanted]);
        if (!block) return FALSE;
        if (m_size) memcpy(block.get(), m_data.get(), sizeof(double) * (size_t)m_size);
        m_data = std::move(block);
        m_capacity = (int)wanted;
    }
    for (int i = m_size; i < size; ++i) m_data[i] = 0.0;
    m_size = size;
    return TRUE;
}

BOOL CDoubleArray::SetAtGrow(int index, double value) {
    if (index < 0) return FALSE;
    if (index >= m_size && (index == INT_MAX || !SetSize(index + 1))) return FALSE;
    m_data[index] = value;
    return TRUE;
}

int CDoubleArray::Add(double value) {
    int index = m_size;
    return SetAtGrow(index, value) ? index : -1;
}

namespace {
void PutLE(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back((char)(v >> (8 * i) & 0xFF));
}
bool GetLE(const std::string& in, size_t* pos, int bytes, uint64_t* v) {
    if (in.size() < *pos || in.size() - *pos < (size_t)bytes) return false;
    *v = 0;
    for (int i = 0; i < bytes; ++i) *v |= (uint64_t)(unsigned char)in[*pos + i] << (8 * i);
    *pos += bytes;
    return true;
}
}  // namespace

void CDoubleArray::Store(std::string& out) const {
    if (m_size < 0xFFFF) {
        PutLE(out, (uint64_t)m_size, 2);
    } else {
        PutLE(out, 0xFFFF, 2);
        PutLE(out, (uint64_t)m_size, 4);
    }
    for (int i = 0; i < m_size; ++i) {
        uint64_t bits;
        memcpy(&bits, &m_data[i], sizeof bits);
        PutLE(out, bits, 8);
    }
}

BOOL CDoubleArray::Load(const std::string& in, size_t* pos) {
    size_t at = *pos;
    uint64_t count = 0;
    if (!GetLE(in, &at, 2, &count)) return FALSE;
    if (count == 0xFFFF && !GetLE(in, &at, 4, &count)) return FALSE;
    // Every element must be there before anything is taken.
    if (count > (uint64_t)INT_MAX || (in.size() - at) / 8 < count) return FALSE;
    CDoubleArray read;
    if (count && !read.SetSize((int)count)) return FALSE;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t bits = 0;
        GetLE(in, &at, 8, &bits);
        memcpy(&read.m_data[i], &bits, sizeof bits);
    }
    // The old elements go with read.
    std::swap(m_data, read.m_data);
    std::swap(m_size, read.m_size);
    std::swap(m_capacity, read.m_capacity);
    *pos = at;
    return TRUE;
}
