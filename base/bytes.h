// A bounded reader over bytes: the one reader of on-disk and in-memory
// layouts (colour records, ink and palette files, pictures, dialog
// templates, drag records, colour profiles and precomputed transforms, the
// tile store's block headers). Every read checks its offset and length against
// the view first and fails instead of reading past it; views of parts are
// made only from ranges that lie wholly inside their parent. Both byte
// orders, so that a format of either kind reads through the same checks.
// Platform-free and header-only: the class-library layer and the picture
// check use it without linking the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvo {

// The little-endian words at p, for loops whose room was checked once for
// the whole run (a tile's samples, a pixel row, a fixed header the caller
// owns); a layout read from outside goes through ByteView instead.
inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadLe32(const uint8_t* p) {
    return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

class ByteView {
public:
    ByteView() = default;
    // A null pointer makes an empty view whatever size says.
    ByteView(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(data ? size : 0) {}

    size_t size() const { return size_; }
    const uint8_t* data() const { return data_; }

    // True when [offset, offset + count) lies inside the view; written so
    // that no sum can wrap.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

    bool Sub(size_t offset, size_t count, ByteView* out) const {
        if (!Has(offset, count)) return false;
        *out = ByteView(data_ + offset, count);
        return true;
    }
    // The bytes from offset to the end; false when offset lies past it.
    bool From(size_t offset, ByteView* out) const {
        return offset <= size_ && Sub(offset, size_ - offset, out);
    }

    bool U8(size_t offset, uint8_t* v) const {
        if (!Has(offset, 1)) return false;
        *v = data_[offset];
        return true;
    }
    bool Le16(size_t offset, uint16_t* v) const {
        if (!Has(offset, 2)) return false;
        *v = LoadLe16(data_ + offset);
        return true;
    }
    bool Le32(size_t offset, uint32_t* v) const {
        if (!Has(offset, 4)) return false;
        *v = LoadLe32(data_ + offset);
        return true;
    }
    bool Be16(size_t offset, uint16_t* v) const {
        if (!Has(offset, 2)) return false;
        *v = static_cast<uint16_t>(data_[offset] << 8 | data_[offset + 1]);
        return true;
    }
    bool Be32(size_t offset, uint32_t* v) const {
        if (!Has(offset, 4)) return false;
        *v = static_cast<uint32_t>(data_[offset]) << 24 | static_cast<uint32_t>(data_[offset + 1]) << 16 |
             static_cast<uint32_t>(data_[offset + 2]) << 8 | data_[offset + 3];
        return true;
    }
    // A four-character code as it is stored: its first character in the
    // high byte, so that it compares equal to FourCC("....") of the same
    // characters.
    bool Code(size_t offset, uint32_t* v) const { return Be32(offset, v); }

    // The same reads for layouts whose size is fixed and checked once
    // (a 12-byte record, a header the caller measured): the value, or
    // fallback when it does not lie inside the view.
    uint8_t U8Or(size_t offset, uint8_t fallback) const {
        uint8_t v;
        return U8(offset, &v) ? v : fallback;
    }
    uint16_t Le16Or(size_t offset, uint16_t fallback) const {
        uint16_t v;
        return Le16(offset, &v) ? v : fallback;
    }
    uint32_t Le32Or(size_t offset, uint32_t fallback) const {
        uint32_t v;
        return Le32(offset, &v) ? v : fallback;
    }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// A reader that keeps its place in a view, for layouts read front to back
// (a file's header, then its records). Each read takes its bytes at the
// position and moves past them; one that does not fit answers false and
// leaves both its value and the position as they were, so that a parser
// stops at the first short read.
class ByteCursor {
public:
    explicit ByteCursor(const ByteView& view) : view_(view) {}

    size_t pos() const { return pos_; }
    // The bytes after the position.
    size_t left() const { return view_.size() - pos_; }
    bool Has(size_t count) const { return view_.Has(pos_, count); }

    // The next count bytes as a view of their own.
    bool Take(size_t count, ByteView* out) {
        if (!view_.Sub(pos_, count, out)) return false;
        pos_ += count;
        return true;
    }
    bool Skip(size_t count) {
        if (!Has(count)) return false;
        pos_ += count;
        return true;
    }
    bool U8(uint8_t* v) { return Read(&ByteView::U8, 1, v); }
    bool Le16(uint16_t* v) { return Read(&ByteView::Le16, 2, v); }
    bool Le32(uint32_t* v) { return Read(&ByteView::Le32, 4, v); }
    bool Be16(uint16_t* v) { return Read(&ByteView::Be16, 2, v); }
    bool Be32(uint32_t* v) { return Read(&ByteView::Be32, 4, v); }

private:
    template <class T>
    bool Read(bool (ByteView::*read)(size_t, T*) const, size_t count, T* v) {
        if (!(view_.*read)(pos_, v)) return false;
        pos_ += count;
        return true;
    }

    ByteView view_;
    size_t pos_ = 0;
};

// A four-character code (an ICC signature, a tag type) as a number: the
// first character in the high byte, the order in which the big-endian
// formats store it.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 8 | static_cast<uint8_t>(s[3]);
}

// The writers beside the reader. They write where the caller has made room:
// p must hold the value's bytes.
inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void AppendLe16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
inline void AppendBe16(std::vector<uint8_t>* out, uint16_t v) {
    out->push_back(static_cast<uint8_t>(v >> 8));
    out->push_back(static_cast<uint8_t>(v));
}
inline void AppendBe32(std::vector<uint8_t>* out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out->push_back(static_cast<uint8_t>(v >> s));
}

}  // namespace halvo
