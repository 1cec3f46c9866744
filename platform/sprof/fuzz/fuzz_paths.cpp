// Profiles built from fuzzed curves, colorants and tables with the profile
// writer (matrix displays, grey, CMYK tables), and chains of them to and
// from L*a*b* and a display: every fast road for 8-bit samples is either
// taken and within what it promises of the stages, evaluated exactly, or
// not taken.
//   - the direct road: within one level of the stages (CMYK and RGB
//     tables into a display too);
//   - the table road (L*a*b* into a printer's table, a device table into
//     the connection space): within one level of the stages;
//   - the sampled table (one input; three into a separation): its row loop
//     gives the table's own 16-bit results narrowed, exactly; the table of
//     one input holds every byte's answer; a table holds the stages'
//     results at its corners;
//   - the exact evaluation: 8-bit samples give what the same values in 16
//     bits give.
// The stages' own results come from the transform fed 16-bit samples of the
// same values (b x 257), which every fast road leaves to the stages.
//
// Input: byte 0 the kind (bits 0-1: display, grey, CMYK in lut16 tables,
// CMYK in lutAtoB/lutBtoA tables), bits 2-3 the intent, bit 4 an L*a*b*
// connection space (else XYZ), bit 5 a media white of its own (else D50),
// bit 6 the chains of three device inputs too (their sampled tables cost
// tens of thousands of evaluations each), bit 7 M curves and a matrix in a
// lutAtoB table (after its B curves: the curves, the matrix's twelve
// numbers as Small), for a display an RGB lutAtoB A2B0 of them too (after
// its colorants); then the profile's parts as
// ReadCurve, ReadTable and the kinds below read them (big-endian numbers;
// whatever runs out reads as zeros).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sprof/core/iccroads.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/lattice.h"
#include "platform/sprof/tools/iccwrite.h"
#include "tools/fuzz/fuzzcheck.h"

namespace {

using halvo::FourCC;
using sprof::write::Bytes;

class Input {
public:
    Input(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint8_t U8() {
        if (!n_) return 0;
        --n_;
        return *p_++;
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() << 8 | U8()); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) << 16 | U16(); }
    // An s15Fixed16Number as stored, so the writer stores it unchanged.
    double S15() { return static_cast<int32_t>(U32()) / 65536.0; }
    // A value of -2..2 in steps of 2^-14.
    double Small() { return static_cast<int16_t>(U16()) / 16384.0; }

private:
    const uint8_t* p_;
    size_t n_;
};

// One curve tag: byte k, then 0 the identity, 1 a gamma (u8Fixed8), 2 a
// table of 2 + byte entries of 16 bits, 3-7 a parametric function of type
// k - 3 with its parameters as s15Fixed16 numbers.
Bytes ReadCurve(Input* in) {
    static const int kCounts[5] = {1, 3, 4, 5, 7};
    const int kind = in->U8() % 8;
    if (kind == 0) return sprof::write::Curve();
    if (kind == 1) return sprof::write::Curve({in->U16() / 256.0});
    if (kind == 2) {
        std::vector<double> entries(2 + in->U8());
        for (double& e : entries) e = in->U16() / 65535.0;
        return sprof::write::Curve(entries);
    }
    std::vector<double> params(kCounts[kind - 3]);
    for (double& p : params) p = in->S15();
    return sprof::write::Parametric(kind - 3, params);
}

// A grid of 2 + byte % maxExtra points an axis over `inputs`, `outputs`
// values of 16 bits a node.
void ReadGrid(Input* in, int inputs, int outputs, int maxExtra, int* points, std::vector<double>* values) {
    *points = 2 + in->U8() % maxExtra;
    size_t nodes = 1;
    for (int i = 0; i < inputs; ++i) nodes *= *points;
    values->resize(nodes * outputs);
    for (double& v : *values) v = in->U16() / 65535.0;
}

// A lut16 table: its grid, then 2 + byte entries of each input and output
// table, the input tables' values, the output tables'.
Bytes ReadLut16(Input* in, int inputs, int outputs) {
    sprof::write::Lut16 lut;
    lut.inputs = inputs;
    lut.outputs = outputs;
    ReadGrid(in, inputs, outputs, inputs == 4 ? 4 : 8, &lut.points, &lut.values);
    const size_t inEntries = 2 + in->U8() % 64, outEntries = 2 + in->U8() % 64;
    lut.in.assign(inputs, std::vector<double>(inEntries));
    lut.out.assign(outputs, std::vector<double>(outEntries));
    for (auto& table : lut.in)
        for (double& v : table) v = in->U16() / 65535.0;
    for (auto& table : lut.out)
        for (double& v : table) v = in->U16() / 65535.0;
    return sprof::write::Lut16Tag(lut);
}

// A lutAtoB (device to connection space) or lutBtoA table: the device
// side's curves, the grid, the connection side's curves.
Bytes ReadModernLut(Input* in, int inputs, int outputs, bool aToB, bool matrix = false) {
    sprof::write::Lut lut;
    lut.inputs = inputs;
    lut.outputs = outputs;
    const int device = aToB ? inputs : outputs, pcs = aToB ? outputs : inputs;
    for (int i = 0; i < device; ++i) lut.a.push_back(ReadCurve(in));
    int points;
    ReadGrid(in, inputs, outputs, inputs == 4 ? 4 : 8, &points, &lut.values);
    lut.grid.assign(inputs, points);
    for (int i = 0; i < pcs; ++i) lut.b.push_back(ReadCurve(in));
    if (matrix) {
        for (int i = 0; i < pcs; ++i) lut.m.push_back(ReadCurve(in));
        for (int i = 0; i < 12; ++i) lut.matrix.push_back(in->Small());
    }
    return aToB ? sprof::write::LutAtoB(lut) : sprof::write::LutBtoA(lut);
}

// sRGB as a display of parametric curves, the other end of the chains.
Bytes Srgb() {
    const Bytes trc = sprof::write::Parametric(3, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045});
    sprof::write::Header h;
    h.deviceClass = FourCC("mntr");
    h.colourSpace = FourCC("RGB ");
    h.pcs = FourCC("XYZ ");
    return sprof::write::Profile(h, {{FourCC("wtpt"), sprof::write::Xyz(0.9642, 1.0, 0.8249)},
                                     {FourCC("rXYZ"), sprof::write::Xyz(0.4361, 0.2225, 0.0139)},
                                     {FourCC("gXYZ"), sprof::write::Xyz(0.3851, 0.7169, 0.0971)},
                                     {FourCC("bXYZ"), sprof::write::Xyz(0.1431, 0.0606, 0.7141)},
                                     {FourCC("rTRC"), trc},
                                     {FourCC("gTRC"), trc},
                                     {FourCC("bTRC"), trc}});
}

std::unique_ptr<sprof::Profile> Parse(const Bytes& bytes) {
    std::string error;
    return sprof::Profile::Parse(bytes.data(), bytes.size(), &error);
}

// 8-bit samples in, 8- or 16-bit results out (16-bit input when wideIn:
// each byte b as b x 257).
std::vector<uint8_t> Run(const sprof::Transform& t, const std::vector<uint8_t>& samples, bool wideIn,
                         bool wideOut) {
    const int ni = t.inputs(), no = t.outputs();
    const uint32_t pixels = static_cast<uint32_t>(samples.size() / ni);
    std::vector<uint8_t> in = samples;
    if (wideIn) {
        in.resize(samples.size() * 2);
        for (size_t i = 0; i < samples.size(); ++i) in[2 * i] = in[2 * i + 1] = samples[i];
    }
    std::vector<uint8_t> out(size_t{pixels} * no * (wideOut ? 2 : 1));
    std::string error;
    if (!sprof::Evaluate(t, sprof::testlattice::Interleaved(in.data(), ni, wideIn, pixels),
                         sprof::testlattice::Interleaved(out.data(), no, wideOut, pixels), &error))
        FuzzFail("a chain refused buffers that fit it: %s", error.c_str());
    return out;
}

uint8_t Narrow(const std::vector<uint8_t>& wide, size_t i) {
    const uint32_t v16 = wide[2 * i] | wide[2 * i + 1] << 8;
    return static_cast<uint8_t>((v16 * 255u + 32767u) / 65535u);
}

// A lattice of levels on every channel: both ends, their neighbours, steps
// between, and two levels of the input's choosing.
std::vector<uint8_t> Lattice(int channels, Input* in) {
    std::vector<int> levels;
    if (channels == 1) {
        for (int v = 0; v < 256; ++v) levels.push_back(v);
    } else if (channels == 3) {
        levels = {0, 1, 2, 3, 8, 32, 64, 100, 128, 160, 200, 240, 252, 253, 254, 255};
    } else {
        levels = {0, 1, 64, 128, 192, 254, 255};
    }
    if (channels > 1) levels.insert(levels.end(), {in->U8(), in->U8()});
    return sprof::testlattice::Lattice(levels, channels);
}

void Check(const sprof::Transform& t, const char* name, Input* in) {
    if (t.inputs() > 4 || t.outputs() > 4) return;
    const int ni = t.inputs(), no = t.outputs();
    const std::vector<uint8_t> samples = Lattice(ni, in);
    const std::vector<uint8_t> stages = Run(t, samples, true, false);
    const std::vector<uint8_t> fast = Run(t, samples, false, false);
    auto where = [&](size_t i) {
        std::string s;
        for (int c = 0; c < ni; ++c) s += " " + std::to_string(samples[i / no * ni + c]);
        return s + ", channel " + std::to_string(i % no);
    };
    if (sprof::HasRoad(t, sprof::kDirectRoad)) {
        for (size_t i = 0; i < fast.size(); ++i) {
            if (std::abs(fast[i] - stages[i]) <= 1) continue;
            FuzzFail("%s: the direct road gives %d where the stages give %d (input%s)", name, fast[i],
                     stages[i], where(i).c_str());
        }
        return;
    }
    if (sprof::HasRoad(t, sprof::kTableRoad)) {
        for (size_t i = 0; i < fast.size(); ++i)
            if (std::abs(fast[i] - stages[i]) > 1)
                FuzzFail("%s: the table road gives %d where the stages give %d (input%s)", name, fast[i],
                         stages[i], where(i).c_str());
        return;
    }
    if (sprof::HasRoad(t, sprof::kGridRoad)) {
        // The table's own 16-bit results for 8-bit samples (the general
        // evaluation through the table), narrowed.
        const std::vector<uint8_t> wide = Run(t, samples, false, true);
        for (size_t i = 0; i < fast.size(); ++i) {
            const uint8_t own = Narrow(wide, i);
            if (fast[i] != own)
                FuzzFail("%s: the table's row loop gives %d where the table gives %d (input%s)", name,
                         fast[i], own, where(i).c_str());
            // A table of one input holds every byte's answer, and every
            // table its corners'.
            bool node = true;
            for (int c = 0; c < ni && ni > 1; ++c) {
                const uint8_t v = samples[i / no * ni + c];
                node = node && (v == 0 || v == 255);
            }
            if (node && std::abs(fast[i] - stages[i]) > 1)
                FuzzFail("%s: the table gives %d at a node where the stages give %d (input%s)", name, fast[i],
                         stages[i], where(i).c_str());
        }
        return;
    }
    for (size_t i = 0; i < fast.size(); ++i)
        if (fast[i] != stages[i])
            FuzzFail("%s: 8-bit samples give %d where the same in 16 bits give %d (input%s)", name, fast[i],
                     stages[i], where(i).c_str());
}

std::unique_ptr<sprof::Transform> Chain(const std::unique_ptr<sprof::Transform>& a,
                                        const std::unique_ptr<sprof::Transform>& b) {
    std::string error;
    return a && b ? sprof::Join(*a, *b, &error) : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Input in(data + 1, size - 1);
    const uint8_t what = data[0];
    const int kind = what & 3, intent = (what >> 2) & 3;
    const bool labPcs = what & 0x10, ownWhite = what & 0x20, threeInputs = what & 0x40, matrix = what & 0x80;

    sprof::write::Header h;
    h.deviceClass = kind == 0 ? FourCC("mntr") : kind == 1 ? FourCC("scnr") : FourCC("prtr");
    h.colourSpace = kind == 0 ? FourCC("RGB ") : kind == 1 ? FourCC("GRAY") : FourCC("CMYK");
    h.pcs = labPcs ? FourCC("Lab ") : FourCC("XYZ ");
    std::vector<sprof::write::Tag> tags;
    if (kind == 0) {
        for (uint32_t sig : {FourCC("rTRC"), FourCC("gTRC"), FourCC("bTRC")})
            tags.push_back({sig, ReadCurve(&in)});
        for (uint32_t sig : {FourCC("rXYZ"), FourCC("gXYZ"), FourCC("bXYZ")}) {
            const double x = in.Small(), y = in.Small(), z = in.Small();
            tags.push_back({sig, sprof::write::Xyz(x, y, z)});
        }
        // An RGB device table to the connection space, which its input
        // link takes before the curves and colorants.
        if (matrix) tags.push_back({FourCC("A2B0"), ReadModernLut(&in, 3, 3, true, true)});
    } else if (kind == 1) {
        tags.push_back({FourCC("kTRC"), ReadCurve(&in)});
    } else {
        tags.push_back(
            {FourCC("A2B0"), kind == 2 ? ReadLut16(&in, 4, 3) : ReadModernLut(&in, 4, 3, true, matrix)});
        tags.push_back({FourCC("B2A0"), kind == 2 ? ReadLut16(&in, 3, 4) : ReadModernLut(&in, 3, 4, false)});
    }
    double white[3] = {0.9642, 1.0, 0.8249};
    if (ownWhite)
        for (double& w : white) w = in.S15();
    tags.push_back({FourCC("wtpt"), sprof::write::Xyz(white[0], white[1], white[2])});
    auto p = Parse(sprof::write::Profile(h, tags));

    static const auto srgb = Parse(Srgb());
    if (!p || !srgb) return 0;

    std::string error;
    auto input = sprof::BuildLink(*p, intent, sprof::kInputLink, &error);
    auto output = sprof::BuildLink(*p, intent, sprof::kOutputLink, &error);
    auto lab = sprof::PcsIdentity(sprof::kSpaceLab);
    auto srgbIn = sprof::BuildLink(*srgb, intent, sprof::kInputLink, &error);
    auto srgbOut = sprof::BuildLink(*srgb, intent, sprof::kOutputLink, &error);
    struct Road {
        const char* name;
        std::unique_ptr<sprof::Transform> t;
    };
    Road roads[] = {
        {"to L*a*b*", Chain(input, lab)},
        {"from L*a*b*", Chain(lab, output)},
        {"to sRGB", Chain(input, srgbOut)},
        {"from sRGB", Chain(srgbIn, output)},
    };
    for (Road& r : roads) {
        if (!r.t) continue;
        // Three device inputs through the sampled table only when asked.
        if (r.t->inputs() == 3 && !sprof::IsPcs(r.t->inSpace()) && !threeInputs &&
            !sprof::HasRoad(*r.t, sprof::kDirectRoad))
            continue;
        Check(*r.t, r.name, &in);
    }
    return 0;
}
