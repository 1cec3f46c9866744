#include "platform/sprof/tools/iccwrite.h"

#include <algorithm>
#include <cmath>

#include "base/bytes.h"

namespace sprof {
namespace write {

namespace {

// A wider value keeps its low 16 bits.
void Be16(Bytes* b, unsigned v) { halvo::AppendBe16(b, static_cast<uint16_t>(v)); }
void Be32(Bytes* b, uint32_t v) { halvo::AppendBe32(b, v); }
void PutBe32(Bytes* b, size_t at, uint32_t v) { halvo::PutBe32(b->data() + at, v); }
void S15F16(Bytes* b, double v) {
    Be32(b, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0))));
}
unsigned U16(double v) {
    return static_cast<unsigned>(std::lround(std::min(1.0, std::max(0.0, v)) * 65535.0));
}
// Byte by byte: gcc 12 takes a four-byte insert at the end of a vector that
// may be empty for an overflow (a false -Wstringop-overflow).
void Sig(Bytes* b, const char* s) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(s[i]));
}
void Pad4(Bytes* b) {
    while (b->size() % 4) b->push_back(0);
}

// The D50 white of the connection space as the header stores it.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};

// A lutAtoB or lutBtoA tag: the elements in the order of their offsets in
// the tag (B, matrix, M, CLUT, A), each on four bytes.
Bytes ModernLut(const Lut& lut, bool aToB) {
    Bytes t;
    Sig(&t, aToB ? "mAB " : "mBA ");
    Be32(&t, 0);
    t.push_back(static_cast<uint8_t>(lut.inputs));
    t.push_back(static_cast<uint8_t>(lut.outputs));
    Be16(&t, 0);
    const size_t offsets = t.size();
    t.resize(t.size() + 20, 0);
    auto curves = [&](const std::vector<Bytes>& set, int slot) {
        if (set.empty()) return;
        PutBe32(&t, offsets + 4 * slot, static_cast<uint32_t>(t.size()));
        for (const Bytes& c : set) {
            t.insert(t.end(), c.begin(), c.end());
            Pad4(&t);
        }
    };
    curves(lut.b, 0);
    if (!lut.matrix.empty()) {
        PutBe32(&t, offsets + 4, static_cast<uint32_t>(t.size()));
        for (double v : lut.matrix) S15F16(&t, v);
    }
    curves(lut.m, 2);
    if (!lut.grid.empty()) {
        PutBe32(&t, offsets + 12, static_cast<uint32_t>(t.size()));
        for (int i = 0; i < 16; ++i) t.push_back(i < static_cast<int>(lut.grid.size()) ? lut.grid[i] : 0);
        t.push_back(2);  // two bytes a value
        t.resize(t.size() + 3, 0);
        for (double v : lut.values) Be16(&t, U16(v));
        Pad4(&t);
    }
    curves(lut.a, 4);
    return t;
}

}  // namespace

Bytes Profile(const Header& h, const std::vector<Tag>& tags) {
    Bytes p(128, 0);
    auto at = [&p](size_t offset, uint32_t v) { PutBe32(&p, offset, v); };
    at(8, h.version);
    at(12, h.deviceClass);
    at(16, h.colourSpace);
    at(20, h.pcs);
    // 2024-01-01, the date the header records.
    const uint16_t date[6] = {2024, 1, 1, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        p[24 + 2 * i] = static_cast<uint8_t>(date[i] >> 8), p[25 + 2 * i] = static_cast<uint8_t>(date[i]);
    at(36, halvo::FourCC("acsp"));
    at(64, h.intent);
    for (int i = 0; i < 3; ++i) at(68 + 4 * i, static_cast<uint32_t>(std::lround(kD50[i] * 65536.0)));
    at(80, h.creator);
    Be32(&p, static_cast<uint32_t>(tags.size()));
    const size_t table = p.size();
    p.resize(table + 12 * tags.size(), 0);
    for (size_t i = 0; i < tags.size(); ++i) {
        Pad4(&p);
        size_t offset = p.size();
        if (i > 0 && tags[i].bytes == tags[i - 1].bytes) {
            uint32_t before = 0;
            halvo::ByteView(p.data(), p.size()).Be32(table + 12 * (i - 1) + 4, &before);
            offset = before;
        } else {
            p.insert(p.end(), tags[i].bytes.begin(), tags[i].bytes.end());
        }
        PutBe32(&p, table + 12 * i, tags[i].signature);
        PutBe32(&p, table + 12 * i + 4, static_cast<uint32_t>(offset));
        PutBe32(&p, table + 12 * i + 8, static_cast<uint32_t>(tags[i].bytes.size()));
    }
    Pad4(&p);
    at(0, static_cast<uint32_t>(p.size()));
    return p;
}

Bytes Xyz(double x, double y, double z) {
    Bytes t;
    Sig(&t, "XYZ ");
    Be32(&t, 0);
    for (double v : {x, y, z}) S15F16(&t, v);
    return t;
}

Bytes Text(const std::string& text) {
    Bytes t;
    Sig(&t, "mluc");
    Be32(&t, 0);
    Be32(&t, 1);   // records
    Be32(&t, 12);  // record size
    Sig(&t, "enUS");
    Be32(&t, static_cast<uint32_t>(2 * text.size()));
    Be32(&t, 28);
    for (char c : text) Be16(&t, static_cast<uint8_t>(c));
    return t;
}

Bytes Curve(const std::vector<double>& entries) {
    Bytes t;
    Sig(&t, "curv");
    Be32(&t, 0);
    Be32(&t, static_cast<uint32_t>(entries.size()));
    if (entries.size() == 1) {
        Be16(&t, static_cast<unsigned>(std::lround(entries[0] * 256.0)));  // u8Fixed8 gamma
    } else {
        for (double v : entries) Be16(&t, U16(v));
    }
    return t;
}

Bytes Parametric(int type, const std::vector<double>& params) {
    Bytes t;
    Sig(&t, "para");
    Be32(&t, 0);
    Be16(&t, static_cast<unsigned>(type));
    Be16(&t, 0);
    for (double v : params) S15F16(&t, v);
    return t;
}

Bytes LutAtoB(const Lut& lut) { return ModernLut(lut, true); }
Bytes LutBtoA(const Lut& lut) { return ModernLut(lut, false); }

Bytes Lut16Tag(const Lut16& lut) {
    Bytes t;
    Sig(&t, "mft2");
    Be32(&t, 0);
    t.push_back(static_cast<uint8_t>(lut.inputs));
    t.push_back(static_cast<uint8_t>(lut.outputs));
    t.push_back(static_cast<uint8_t>(lut.points));
    t.push_back(0);
    for (int i = 0; i < 9; ++i) S15F16(&t, i % 4 == 0 ? 1.0 : 0.0);
    Be16(&t, static_cast<unsigned>(lut.in.empty() ? 0 : lut.in[0].size()));
    Be16(&t, static_cast<unsigned>(lut.out.empty() ? 0 : lut.out[0].size()));
    for (const auto& table : lut.in)
        for (double v : table) Be16(&t, U16(v));
    for (double v : lut.values) Be16(&t, U16(v));
    for (const auto& table : lut.out)
        for (double v : table) Be16(&t, U16(v));
    return t;
}

}  // namespace write
}  // namespace sprof
