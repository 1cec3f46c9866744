// The engine's core natively: loading, texts, links against Little CMS as
// the oracle, joining, buffer layouts, precomputed transforms, hostile input.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/sprof/core/iccprofile.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/tests/lattice.h"
#include "platform/sprof/tests/testprofiles.h"

using namespace sprof;

namespace {

// Gives the whole file as bytes. The directory macro and the name are joined with nothing between
// them, so the macro has to end in a separator. A file that can't be opened gives an empty vector,
// not an error, so callers that would accept a refusal check for emptiness themselves.
std::vector<uint8_t> ReadFixture(const std::string& name) {
    std::ifstream f(std::string(SPROF_FIXTURES_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Reads and parses one fixture. A refusal is recorded with the parser's reason but does not stop
// the test; the null pointer comes back, which is why callers follow with ASSERT_TRUE(p) before
// they use it.
std::unique_ptr<Profile> Load(const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFixture(name);
    std::string error;
    auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
    EXPECT_TRUE(p) << name << ": " << error;
    return p;
}

// L*, a* and b* in their natural units, not in a 0 to 1 encoding; the helpers below do the scaling
// on the way in and out.
struct Lab {
    double L, a, b;
};
// The plain Euclidean distance (CIE 1976), in which the oracle limits further down are given.
double DeltaE(const Lab& x, const Lab& y) {
    return std::sqrt((x.L - y.L) * (x.L - y.L) + (x.a - y.a) * (x.a - y.a) + (x.b - y.b) * (x.b - y.b));
}

// What the 8- and 16-bit Lab encodings can hold.
Lab Encodable(Lab v) {
    auto clamp = [](double x, double lo, double hi) { return x < lo ? lo : (x > hi ? hi : x); };
    // The a* and b* ends are lopsided because the encodings put zero at 128 of 255: code 0 is -128
    // and code 255 is 127. The oracle's unbounded results are clamped to this box before they are
    // compared with decoded samples.
    return {clamp(v.L, 0, 100), clamp(v.a, -128, 127), clamp(v.b, -128, 127)};
}

using testlattice::Interleaved;

// Lays samples out low byte first whatever the host does: 0x1234 becomes 0x34, 0x12. Get16 is its
// inverse, and results of the engine are read back through it.
std::vector<uint8_t> Pack16(const std::vector<uint16_t>& v) {
    std::vector<uint8_t> b(v.size() * 2);
    for (size_t i = 0; i < v.size(); ++i) b[2 * i] = v[i] & 0xFF, b[2 * i + 1] = v[i] >> 8;
    return b;
}
// The index counts samples, not bytes: sample 3 sits in bytes 6 and 7.
uint16_t Get16(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
}

// Byte 255 is L* 100, and byte 128 is a* or b* zero. One step is 0.39 in L* but a whole unit in a*
// and b*, so the colour axes dominate the rounding error at 8 bits.
Lab LabOf8(const uint8_t* p) { return {p[0] * 100.0 / 255.0, p[1] - 128.0, p[2] - 128.0}; }
// The same scales at 16 bits, where 255/65535 is 1/257: the sample 128 * 257 = 32896 decodes to
// exactly zero in a* and b*. The pixel index is multiplied by three here, so callers pass pixels,
// not samples.
Lab LabOf16(const std::vector<uint8_t>& b, size_t pixel) {
    return {Get16(b, 3 * pixel) * 100.0 / 65535.0, Get16(b, 3 * pixel + 1) * 255.0 / 65535.0 - 128.0,
            Get16(b, 3 * pixel + 2) * 255.0 / 65535.0 - 128.0};
}

// Device samples: a lattice over every channel.
std::vector<uint16_t> DeviceLattice(int channels) {
    // Fewer points an axis as the channels grow keep the pixel count moderate: 6^4 = 1296 for four
    // channels, 9^3 = 729 for three, 52 for one. With 6 and 52 steps the spacing is whole (13107
    // and 1285); with 9 it is 8191.875 and the values are cut down to integers.
    const int steps = channels == 4 ? 6 : (channels == 1 ? 52 : 9);
    std::vector<uint16_t> v;
    int total = 1;
    for (int c = 0; c < channels; ++c) total *= steps;
    // Counts through all the combinations by reading n as a number in base steps, the first
    // channel being the lowest digit. With three channels n = 10 has the digits 1, 1, 0 and gives
    // the pixel (8191, 8191, 0). Digit steps - 1 gives exactly 65535, so both ends of each axis
    // are in the lattice.
    for (int n = 0; n < total; ++n) {
        int rest = n;
        for (int c = 0; c < channels; ++c) {
            v.push_back(static_cast<uint16_t>((rest % steps) * 65535 / (steps - 1)));
            rest /= steps;
        }
    }
    return v;
}

// The integer layout Little CMS needs to read device samples of this space. A space not listed
// gives 0, which describes no layout, so a fixture in a new colour space needs a case here and in
// LcmsDouble.
cmsUInt32Number LcmsFormat(uint32_t space, bool sixteen) {
    switch (space) {
        case kSpaceRGB:
            return sixteen ? TYPE_RGB_16 : TYPE_RGB_8;
        case kSpaceCMYK:
            return sixteen ? TYPE_CMYK_16 : TYPE_CMYK_8;
        case kSpaceGray:
            return sixteen ? TYPE_GRAY_16 : TYPE_GRAY_8;
        default:
            return 0;
    }
}
// Floating-point layouts. Little CMS counts RGB and grey doubles from 0 to 1 but CMYK doubles as
// ink percentages from 0 to 100, hence the factors of 100 in CheckAgainstOracle. Anything that is
// neither RGB nor CMYK is taken as grey.
cmsUInt32Number LcmsDouble(uint32_t space) {
    return space == kSpaceRGB ? TYPE_RGB_DBL : (space == kSpaceCMYK ? TYPE_CMYK_DBL : TYPE_GRAY_DBL);
}

// Owns a Little CMS profile handle and closes it at the end of the scope. The handle is null when
// the library refuses the bytes, which the destructor allows for.
struct LcmsProfile {
    explicit LcmsProfile(const std::vector<uint8_t>& bytes)
        : h(cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()))) {}
    // Takes over a handle made elsewhere, such as the built-in Lab profile; the caller must not
    // close it as well.
    explicit LcmsProfile(cmsHPROFILE owned) : h(owned) {}
    ~LcmsProfile() {
        if (h) cmsCloseProfile(h);
    }
    cmsHPROFILE h;
};
// Owns a Little CMS transform. A null handle is a meaningful result here: it says the oracle has
// no link for this pair and intent, and CheckAgainstOracle compares that with the engine's answer.
struct LcmsTransform {
    LcmsTransform(cmsHPROFILE a, cmsUInt32Number fa, cmsHPROFILE b, cmsUInt32Number fb, int intent)
        : h(cmsCreateTransform(a, fa, b, fb, intent, cmsFLAGS_NOCACHE)) {}
    ~LcmsTransform() {
        if (h) cmsDeleteTransform(h);
    }
    // Declared after the profiles it is made from wherever it is used, so it is destroyed before
    // them.
    cmsHTRANSFORM h;
};

}  // namespace

// ---- loading and texts --------------------------------------------------

struct FixtureCase {
    // One fixture with the header fields it must show. The three signatures are four characters
    // long, padding blanks included, as SigText gives them back: "RGB ", not "RGB".
    const char* file;
    const char* deviceClass;
    const char* space;
    const char* pcs;
};

// Drives the header and text test and, through OracleRows, the comparison with Little CMS. A new
// line here therefore adds sixteen oracle rows as well: four intents, two directions and two
// sample depths.
const FixtureCase kFixtures[] = {
    {"sRGB2014.icc", "mntr", "RGB ", "XYZ "},
    {"sRGB_lcms.icc", "mntr", "RGB ", "XYZ "},
    {"sRGB_LUT.icc", "mntr", "RGB ", "XYZ "},
    {"AdobeRGB.icc", "mntr", "RGB ", "XYZ "},
    {"Display_P3_parametric.icc", "mntr", "RGB ", "XYZ "},
    {"Gray_Gamma_22.icc", "mntr", "GRAY", "XYZ "},
    {"Dot_Gain_20_Grayscale.icc", "prtr", "GRAY", "XYZ "},
    {"US_Web_Coated_SWOP_CMYK.icc", "prtr", "CMYK", "Lab "},
    {"ColorGATE_Sihl_PhotoPaper.icc", "prtr", "RGB ", "Lab "},
    {"Lexmark_X110.icc", "scnr", "RGB ", "Lab "},
    {"Upper_Right.icc", "scnr", "RGB ", "XYZ "},
};

// Spells a signature from its highest byte down: 0x52474220 becomes "RGB ". The braces build a
// string of exactly four characters, so a zero byte would be kept and not end it.
std::string SigText(uint32_t s) {
    return {static_cast<char>(s >> 24), static_cast<char>(s >> 16), static_cast<char>(s >> 8),
            static_cast<char>(s)};
}

// Uses Little CMS as the reference for what it reads too, and the table above for the rest. Each
// fixture is traced by name, so a failure tells which file it belongs to.
TEST(SprofProfile, EveryFixtureLoadsWithItsHeaderAndTheTextsTheOracleReads) {
    for (const FixtureCase& fc : kFixtures) {
        SCOPED_TRACE(fc.file);
        const auto bytes = ReadFixture(fc.file);
        auto p = Load(fc.file);
        ASSERT_TRUE(p);
        EXPECT_EQ(SigText(p->header().deviceClass), fc.deviceClass);
        EXPECT_EQ(SigText(p->header().colourSpace), fc.space);
        EXPECT_EQ(SigText(p->header().pcs), fc.pcs);
        LcmsProfile lp(bytes);
        ASSERT_TRUE(lp.h);
        EXPECT_EQ(p->header().manufacturer, cmsGetHeaderManufacturer(lp.h));
        EXPECT_EQ(p->header().model, cmsGetHeaderModel(lp.h));
        // Pairs each text tag with the selector by which Little CMS reads the same tag.
        const struct {
            uint32_t sig;
            cmsInfoType info;
        } texts[] = {{FourCC("desc"), cmsInfoDescription},
                     {FourCC("dmnd"), cmsInfoManufacturer},
                     {FourCC("dmdd"), cmsInfoModel}};
        for (const auto& t : texts) {
            // Both sides start out empty, and the result of Text is left unchecked on purpose of
            // the comparison: where a profile has no such tag, the two must agree on an empty
            // string.
            char expected[512] = "";
            cmsGetProfileInfoASCII(lp.h, t.info, "en", "US", expected, sizeof expected);
            std::string ours;
            p->Text(t.sig, &ours);
            EXPECT_EQ(ours, expected) << SigText(t.sig);
        }
    }
}

// Complements the comparison above, which would also hold if both sides found nothing: here the
// two device texts must be present and non-empty.
TEST(SprofProfile, DeviceTextsOfTheScannerProfileAreItsOwn) {
    auto p = Load("Lexmark_X110.icc");
    ASSERT_TRUE(p);
    std::string mfg, model, desc;
    EXPECT_TRUE(p->Text(FourCC("dmnd"), &mfg));
    EXPECT_TRUE(p->Text(FourCC("dmdd"), &model));
    EXPECT_FALSE(mfg.empty());
    EXPECT_FALSE(model.empty());
    // Adding 1 turns the last letter of the signature from d to e, which names a tag this profile
    // does not have.
    EXPECT_FALSE(p->Text(FourCC("dmnd") + 1, &desc)) << "an absent tag gives no text";
}

// ---- against the oracle -------------------------------------------------

struct OracleRow {
    // One comparison with the oracle. The intent number goes unchanged to BuildLink and, save for
    // the black mapping case below, to Little CMS, so it relies on both numbering the intents 0 to
    // 3 alike.
    std::string file;
    int intent;
    bool toDevice;  // false: device to Lab; true: Lab to device
    bool sixteen;
};

// Names a row in failure traces and, once its punctuation is replaced, as a test case. All four
// fields take part, because two rows with the same text would give two tests of one name.
std::string RowName(const OracleRow& r) {
    return r.file + " intent " + std::to_string(r.intent) + (r.toDevice ? " Lab->device " : " device->Lab ") +
           (r.sixteen ? "16-bit" : "8-bit");
}

// A transform of Little CMS maps the perceptual and saturation black of a
// version 4 profile (the reference medium's, L* about 3) onto the black of
// the other profile; the profile's table does not say so and this engine
// keeps the table's values. For those intents the oracle reads a copy of
// the profile whose colorimetric device-to-connection tag is the intent's
// own table, and converts it colorimetrically. The intent to give it.
int OracleIntentWithoutBlackMapping(std::vector<uint8_t>* bytes, int intent) {
    // The view lies over the caller's bytes, which stay untouched until the single copy at the
    // end. On each early return the profile is therefore unchanged and the intent is the one
    // passed in.
    const ByteView v(bytes->data(), bytes->size());
    uint32_t version = 0, count = 0;
    // Byte 8 of an ICC header holds the version and byte 128 the number of tags, both big-endian.
    // Profiles before version 4 and the two colorimetric intents (1 and 3) need no rewriting.
    if (!v.Be32(8, &version) || version < 0x4000000 || (intent != 0 && intent != 2) || !v.Be32(128, &count))
        return intent;
    // Positions of tag table entries, with 0 for not found. Zero cannot be a real position, since
    // the table starts at byte 132.
    size_t colorimetric = 0, own = 0, first = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // An entry is 12 bytes: signature, offset and size, four bytes each. Entry 2, for example,
        // starts at 132 + 24 = 156.
        const size_t entry = 132 + 12 * size_t{i};
        uint32_t sig = 0;
        if (!v.Be32(entry, &sig)) return intent;
        if (sig == FourCC("A2B1")) colorimetric = entry;
        if (sig == FourCC("A2B0")) first = entry;
        // The intent is added to the last character of the signature, so intent 2 looks for A2B2.
        // For intent 0 this is the same entry as the one kept as the first.
        if (sig == FourCC("A2B0") + static_cast<uint32_t>(intent)) own = entry;
    }
    // Mirrors the fallback the engine is tested for: an intent without a table of its own uses
    // A2B0. Without this the oracle would read another table than the engine does.
    const size_t table = own ? own : first;
    if (!colorimetric || !table) return intent;
    // Copies the eight bytes of offset and size over those of A2B1 and leaves its signature alone,
    // so two entries now point at the same table data. The caller has to open the profile from
    // these changed bytes and use the intent returned with them.
    std::copy_n(bytes->begin() + table + 4, 8, bytes->begin() + colorimetric + 4);
    return INTENT_RELATIVE_COLORIMETRIC;
}

// Device to Lab is compared in Lab; Lab to device through the profile's own
// device-to-Lab (the oracle's, in doubles), so that device values that make
// the same colour count as equal.
void CheckAgainstOracle(const OracleRow& row) {
    // Runs one row: build the engine's link, build the oracle's transform, agree on whether either
    // exists, then send the same lattice through both and judge the worst pixel. Only the worst is
    // reported, so a failing row gives one message and not hundreds.
    SCOPED_TRACE(RowName(row));
    const auto bytes = ReadFixture(row.file);
    auto p = Load(row.file);
    ASSERT_TRUE(p);
    const uint32_t space = p->header().colourSpace;
    const int channels = SpaceChannels(space);
    LcmsProfile lp(bytes);
    LcmsProfile labProfile(cmsCreateLab4Profile(nullptr));
    cmsHPROFILE lab = labProfile.h;
    std::string error;
    // A null link is not yet a failure here. It is held against the oracle's own answer in each
    // branch, and a row for which neither side has a link passes without comparing colours.
    auto link = BuildLink(*p, row.intent, row.toDevice ? kOutputLink : kInputLink, &error);
    // At 8 bits rounding alone can cost about 0.73: half a step is 0.196 in L* and 0.5 in each of
    // a* and b*. The limit of 1.0 leaves a little over that. At 16 bits half a step is at most
    // 0.002, so 0.1 is nearly all allowance for differences in evaluation.
    const double limit = row.sixteen ? 0.1 : 1.0;
    const std::vector<uint16_t> lattice = DeviceLattice(channels);
    // Pixels, not samples; the buffers below are sized from it times the channels and the bytes a
    // sample.
    const size_t n = lattice.size() / channels;
    if (!row.toDevice) {
        // Works on a copy because the tag table may be redirected; the engine's profile was parsed
        // from the untouched file.
        std::vector<uint8_t> oracleBytes = bytes;
        const int oracleIntent = OracleIntentWithoutBlackMapping(&oracleBytes, row.intent);
        LcmsProfile olp(oracleBytes);
        LcmsTransform oracle(olp.h, LcmsDouble(space), lab, TYPE_Lab_DBL, oracleIntent);
        ASSERT_EQ(link != nullptr, oracle.h != nullptr)
            << "the engine and the oracle must agree whether there is a link: " << error;
        if (!link) return;
        // The link ends in the profile's own connection space, which is XYZ for many of the
        // fixtures. Joining the Lab identity makes the output L*a*b* in either case, which the
        // decoding below depends on.
        auto chain = Join(*link, *PcsIdentity(kSpaceLab), &error);
        ASSERT_TRUE(chain) << error;
        std::vector<uint8_t> in;
        std::vector<double> din(lattice.size());
        if (row.sixteen) {
            in = Pack16(lattice);
            for (size_t i = 0; i < lattice.size(); ++i) din[i] = lattice[i] / 65535.0;
        } else {
            // The 8-bit samples are the high bytes, and the oracle gets those same bytes over 255,
            // not the original 16-bit values. Lattice value 8191 becomes 31 for the engine and
            // 31/255 = 0.1216 for the oracle; otherwise the cut would be counted as a colour
            // difference.
            for (uint16_t v : lattice) in.push_back(static_cast<uint8_t>(v >> 8));
            for (size_t i = 0; i < lattice.size(); ++i) din[i] = (lattice[i] >> 8) / 255.0;
        }
        // Little CMS expects CMYK doubles in percent, so 1.0 becomes 100.
        if (space == kSpaceCMYK)
            for (double& v : din) v *= 100.0;
        std::vector<double> ref(3 * n);
        cmsDoTransform(oracle.h, din.data(), ref.data(), static_cast<cmsUInt32Number>(n));
        std::vector<uint8_t> out(3 * n * (row.sixteen ? 2 : 1));
        ASSERT_TRUE(Evaluate(*chain, Interleaved(in.data(), channels, row.sixteen, static_cast<uint32_t>(n)),
                             Interleaved(out.data(), 3, row.sixteen, static_cast<uint32_t>(n)), &error))
            << error;
        double worst = 0;
        Lab worstOurs{}, worstRef{};
        size_t worstAt = 0;
        // The oracle runs unbounded in floating point, as the engine does
        // inside a transform; both meet in what the encoding holds (a
        // matrix's negative XYZ comes out at the edge of L*a*b*).
        for (size_t i = 0; i < n; ++i) {
            // An 8-bit pixel is read from its three bytes at 3 * i, while the 16-bit reader takes
            // the pixel number and finds the bytes itself.
            const Lab ours = row.sixteen ? LabOf16(out, i) : LabOf8(&out[3 * i]);
            const Lab expected = Encodable({ref[3 * i], ref[3 * i + 1], ref[3 * i + 2]});
            const double e = DeltaE(ours, expected);
            if (e > worst) worst = e, worstOurs = ours, worstRef = expected, worstAt = i;
        }
        // Lists the device values of the worst pixel as the oracle received them, which for CMYK
        // means percentages.
        std::string at;
        for (int c = 0; c < channels; ++c) at += std::to_string(din[worstAt * channels + c]) + " ";
        EXPECT_LE(worst, limit) << "worst at " << at << ": ours " << worstOurs.L << " " << worstOurs.a << " "
                                << worstOurs.b << ", the oracle's " << worstRef.L << " " << worstRef.a << " "
                                << worstRef.b;
    } else {
        // The input format must match what the engine is given, so it is an integer Lab layout of
        // the row's depth. The device side is in doubles, so the oracle adds no rounding of its
        // own on output.
        LcmsTransform oracle(lab, row.sixteen ? TYPE_Lab_16 : TYPE_Lab_8, lp.h, LcmsDouble(space),
                             row.intent);
        ASSERT_EQ(link != nullptr, oracle.h != nullptr)
            << "the engine and the oracle must agree whether there is a link: " << error;
        if (!link) return;
        // Colours the device makes, by the oracle, as Lab samples.
        LcmsTransform make(lp.h, LcmsFormat(space, true), lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(make.h);
        std::vector<double> labs(3 * n);
        cmsDoTransform(make.h, lattice.data(), labs.data(), static_cast<cmsUInt32Number>(n));
        std::vector<uint8_t> in;
        std::vector<uint16_t> in16;
        for (size_t i = 0; i < n; ++i) {
            // Clamps to what the encoding holds before the conversions to integers below; a value
            // outside would not fit the unsigned sample it is cast to.
            const double L = std::min(100.0, std::max(0.0, labs[3 * i]));
            const double a = std::min(127.0, std::max(-128.0, labs[3 * i + 1]));
            const double b = std::min(127.0, std::max(-128.0, labs[3 * i + 2]));
            if (row.sixteen) {
                // Encodes by rounding to nearest: L* 100 gives 65535.5 and is cut to 65535, and a*
                // 127 gives 255 * 257 = 65535. The 8-bit branch does the same with 2.55 and an
                // offset of 128.5, the half being included in it.
                in16.push_back(static_cast<uint16_t>(L * 655.35 + 0.5));
                in16.push_back(static_cast<uint16_t>((a + 128) * 257 + 0.5));
                in16.push_back(static_cast<uint16_t>((b + 128) * 257 + 0.5));
            } else {
                in.push_back(static_cast<uint8_t>(L * 2.55 + 0.5));
                in.push_back(static_cast<uint8_t>(a + 128.5));
                in.push_back(static_cast<uint8_t>(b + 128.5));
            }
        }
        // The engine reads the packed bytes while the oracle reads in16 itself; both hold the same
        // samples. At 8 bits the two share one buffer.
        if (row.sixteen) in = Pack16(in16);
        std::vector<double> refDevice(channels * n);
        cmsDoTransform(oracle.h, row.sixteen ? static_cast<const void*>(in16.data()) : in.data(),
                       refDevice.data(), static_cast<cmsUInt32Number>(n));
        // The oracle's doubles are not held to the device's range; ours are.
        const double top = space == kSpaceCMYK ? 100.0 : 1.0;
        for (double& v : refDevice) v = std::min(top, std::max(0.0, v));
        auto chain = Join(*PcsIdentity(kSpaceLab), *link, &error);
        ASSERT_TRUE(chain) << error;
        std::vector<uint8_t> out(channels * n * (row.sixteen ? 2 : 1));
        ASSERT_TRUE(Evaluate(*chain, Interleaved(in.data(), 3, row.sixteen, static_cast<uint32_t>(n)),
                             Interleaved(out.data(), channels, row.sixteen, static_cast<uint32_t>(n)),
                             &error))
            << error;
        std::vector<double> oursDevice(channels * n);
        // Brings the engine's samples to the units of the oracle's doubles, percent for CMYK,
        // because both sets go through the same measuring transform next.
        const double scale = space == kSpaceCMYK ? 100.0 : 1.0;
        for (size_t i = 0; i < channels * n; ++i)
            oursDevice[i] = (row.sixteen ? Get16(out, i) / 65535.0 : out[i] / 255.0) * scale;
        // Measures both device results with one and the same transform, so what is left is the
        // difference between the device values, expressed as a colour difference. Two CMYK
        // mixtures that print the same colour come out equal here though their inks differ.
        LcmsTransform measure(lp.h, LcmsDouble(space), lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC);
        ASSERT_TRUE(measure.h);
        std::vector<double> labOurs(3 * n), labRefs(3 * n);
        cmsDoTransform(measure.h, oursDevice.data(), labOurs.data(), static_cast<cmsUInt32Number>(n));
        cmsDoTransform(measure.h, refDevice.data(), labRefs.data(), static_cast<cmsUInt32Number>(n));
        double worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < n; ++i) {
            const double e = DeltaE({labOurs[3 * i], labOurs[3 * i + 1], labOurs[3 * i + 2]},
                                    {labRefs[3 * i], labRefs[3 * i + 1], labRefs[3 * i + 2]});
            if (e > worst) worst = e, worstAt = i;
        }
        EXPECT_LE(worst, limit) << "worst at pixel " << worstAt;
    }
}

// Carries no state of its own; it exists so that each row becomes a separate test that can be run
// and can fail alone.
class SprofOracle : public ::testing::TestWithParam<OracleRow> {};

TEST_P(SprofOracle, AgreesWithLittleCms) { CheckAgainstOracle(GetParam()); }

// Upper_Right.icc's perceptual table (its saturation table too) at 16
// bits: near black the oracle's own evaluation of the table (its curves in
// 16 bits) is 1.2e-5 off in Y, ΔE 0.12 at L* 6. The engine's values there
// are the ones worked out by hand from the tag (SprofValues).
bool Compared(const std::string& file, int intent, bool toDevice, bool sixteen) {
    // Leaves out two rows in all. The 8-bit rows of the file, its Lab to device rows and its
    // colorimetric intents are still compared.
    return !(file == "Upper_Right.icc" && !toDevice && sixteen && (intent == 0 || intent == 2));
}

// Eleven fixtures with sixteen combinations each make 176 rows, of which Compared removes two,
// leaving 174.
std::vector<OracleRow> OracleRows() {
    std::vector<OracleRow> rows;
    for (const FixtureCase& fc : kFixtures)
        for (int intent = 0; intent <= 3; ++intent)
            for (bool toDevice : {false, true})
                for (bool sixteen : {false, true})
                    if (Compared(fc.file, intent, toDevice, sixteen))
                        rows.push_back({fc.file, intent, toDevice, sixteen});
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, SprofOracle, ::testing::ValuesIn(OracleRows()),
                         [](const ::testing::TestParamInfo<OracleRow>& row) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names. A row thus becomes, for example,
                             // sRGB2014_icc_intent_0_device__Lab_8_bit, the two underscores
                             // standing for the arrow.
                             std::string name = RowName(row.param);
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// ---- values worked out by hand ------------------------------------------

namespace {
// One colour through a link and on to Lab, in doubles.
Lab ToLab(const Profile& p, int intent, std::initializer_list<double> device) {
    // Takes one value from 0 to 1 for each channel of the profile. Working through Eval and not
    // through a buffer keeps sample rounding out of the result, so the tests below can use tight
    // tolerances.
    std::string error;
    auto link = BuildLink(p, intent, kInputLink, &error);
    // Join is reached with a real link or not at all, so the error text still holds BuildLink's
    // reason if that was the step that failed.
    auto chain = link ? Join(*link, *PcsIdentity(kSpaceLab), &error) : nullptr;
    EXPECT_TRUE(chain) << error;
    // After the failure is recorded an all-zero colour goes back, and the calling test carries on
    // with its other checks.
    if (!chain) return {};
    double out[3];
    chain->Eval(std::vector<double>(device).data(), out);
    // Undoes the Lab encoding scaled to 0 to 1: 128/255 in the second or third place is zero, not
    // 0.5, which would be -0.5.
    return {out[0] * 100, out[1] * 255 - 128, out[2] * 255 - 128};
}
}  // namespace

TEST(SprofValues, WhiteBlackAndGreyOfDisplaysAreWhereTheirDefinitionsPutThem) {
    auto srgb = Load("sRGB_lcms.icc");
    ASSERT_TRUE(srgb);
    const Lab white = ToLab(*srgb, kRelative, {1, 1, 1});
    EXPECT_NEAR(white.L, 100, 0.02);
    EXPECT_NEAR(white.a, 0, 0.02);
    EXPECT_NEAR(white.b, 0, 0.02);
    EXPECT_NEAR(ToLab(*srgb, kRelative, {0, 0, 0}).L, 0, 0.01);
    // Grey 2.2: Y = (128/255)^(563/256) with the gamma as stored (u8.8),
    // L* = 116 Y^(1/3) - 16.
    auto grey = Load("Gray_Gamma_22.icc");
    ASSERT_TRUE(grey);
    // 563/256 is 2.19921875, the nearest that eight fractional bits come to 2.2. The expected L*
    // is about 53.99; with a tolerance of 0.001 the exact stored exponent matters.
    const double y = std::pow(128.0 / 255.0, 563.0 / 256.0);
    EXPECT_NEAR(ToLab(*grey, kPerceptual, {128.0 / 255.0}).L, 116 * std::cbrt(y) - 16, 0.001);
}

TEST(SprofValues, AMatrixDisplaysPrimaryIsItsColorant) {
    auto adobe = Load("AdobeRGB.icc");
    ASSERT_TRUE(adobe);
    std::string error;
    auto link = BuildLink(*adobe, kRelative, kInputLink, &error);
    ASSERT_TRUE(link) << error;
    // The link is evaluated without the Lab identity, so the three outputs stay in the connection
    // space of this profile, XYZ.
    double out[3];
    const double red[3] = {1, 0, 0};
    link->Eval(red, out);
    // Adobe RGB (1998)'s red adapted to D50, as published: 0.6097 0.3111 0.0195.
    const double scale = 65535.0 / 32768.0;
    EXPECT_NEAR(out[0] * scale, 0.6097, 0.0005);
    EXPECT_NEAR(out[1] * scale, 0.3111, 0.0005);
    EXPECT_NEAR(out[2] * scale, 0.0195, 0.0005);
}

TEST(SprofValues, ALutAtoBWithMatrixOffsetsGivesTheValueWorkedOutFromItsTag) {
    // Upper_Right.icc's A2B0 by hand: identity A curves, a 2 x 2 x 2 table
    // (tetrahedral), 256-entry M curves, the matrix with its negative
    // offsets, identity B curves; the result in XYZ of 1.0 at 0x8000.
    // Worked out from the tag's bytes: for (0, 0.874998, 0.624994) the
    // table gives (0.383109, 0.242880, 0.559339), the M curves (0.156262,
    // 0.143721, 0.229136); near black, for (0, 0.499992, 0.749996), the
    // table gives (0.446332, 0.257227, 0.319618), the M curves (0.170868,
    // 0.146113, 0.151240).
    const struct {
        double in[3];
        double xyz[3];
    } cases[] = {
        {{0, 0.874998, 0.624994}, {0.055821, 0.005471, 0.280156}},
        {{0, 0.499992, 0.749996}, {0.036351, 0.006691, 0.001496}},
    };
    auto p = Load("Upper_Right.icc");
    ASSERT_TRUE(p);
    std::string error;
    auto link = BuildLink(*p, kPerceptual, kInputLink, &error);
    ASSERT_TRUE(link) << error;
    const double scale = 65535.0 / 32768.0;
    for (const auto& c : cases) {
        double out[3];
        link->Eval(c.in, out);
        // One step of the 16-bit XYZ encoding is about 0.00003, fifteen times this tolerance.
        // Rounding to 16 bits between two of the stages would therefore show as a failure.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i] * scale, c.xyz[i], 2e-6) << c.in[1] << " " << i;
    }
}

TEST(SprofValues, ALutAtoBMatrixHandsNegativeValuesOnUnclipped) {
    // For (0.1, 0.1, 0.1) Upper_Right.icc's A2B0 matrix gives (-0.015853,
    // 0.056645, -0.106801): the identity B curves pass X and Z below zero
    // on to the connection space, so b* comes from the negative Z (and lies
    // beyond what the encoding holds), not from a Z clipped to 0, which
    // would give b* = 200 (fy - 4/29), about 69.
    auto p = Load("Upper_Right.icc");
    ASSERT_TRUE(p);
    // In natural units X is about -0.0317 and Z about -0.2136. Carried on with the straight part
    // of the L*a*b* formula, they give a* near -301 and b* near 472. Both end at the edges of the
    // encoding, which is what the checks below expect.
    const Lab lab = ToLab(*p, kPerceptual, {0.1, 0.1, 0.1});
    // Doubles Y from its encoded form to about 0.1133; the cube root is about 0.484 and L* about
    // 40.1. L* depends on Y alone, so it is untouched by the negative X and Z.
    const double fy = std::cbrt(0.056645 * 65535.0 / 32768.0);
    EXPECT_NEAR(lab.L, 116 * fy - 16, 0.001);
    EXPECT_NEAR(lab.b, 127, 0.001);
    EXPECT_NEAR(lab.a, -128, 0.001);
}

TEST(SprofValues, IntentsChooseTheirOwnTablesAndFallBackToTheFirst) {
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(swop);
    // Keeps the largest difference over six mixtures, since two tables may well agree on some of
    // them. One mixture more than a unit apart is enough to show that the intents do not share a
    // table.
    double apart = 0;
    for (double k : {0.0, 0.5, 1.0})
        for (double c : {0.0, 1.0})
            apart = std::max(apart, DeltaE(ToLab(*swop, kPerceptual, {c, c, 0, k}),
                                           ToLab(*swop, kRelative, {c, c, 0, k})));
    EXPECT_GT(apart, 1) << "the perceptual and colorimetric tables differ";
    // No ink at all, which is bare paper. Relative colorimetry takes that as white, so the
    // absolute result is the one that differs.
    const Lab relative = ToLab(*swop, kRelative, {0, 0, 0, 0});
    const Lab absolute = ToLab(*swop, kAbsolute, {0, 0, 0, 0});
    EXPECT_GT(DeltaE(absolute, relative), 1) << "absolute colorimetry keeps the paper's own white";
    EXPECT_NEAR(relative.L, 100, 0.5) << "relative colorimetry maps paper to white";
}

// ---- values carried unclipped between elements ---------------------------

namespace {

using namespace sprof::testprofiles;

// The counterpart of Load for profiles put together in memory: it records a refusal and hands back
// null for the caller to check.
std::unique_ptr<Profile> ParseBytes(const sprof::write::Bytes& bytes) {
    std::string error;
    auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
    EXPECT_TRUE(p) << error;
    return p;
}

}  // namespace

TEST(SprofUnclipped, OutOfGamutLabThroughAVersion4TableKeepsItsHue) {
    // As the checks below show, this profile's device values follow from the Lab sample bytes: the
    // first channel is the a* byte, the second 255 minus it, the third the b* byte, and L* plays
    // no part. The bytes (255, 255, 191) must give (255, 0, 191), and any clipping on the way
    // would move them.
    auto p = ParseBytes(SpreadLabOutputProfile());
    ASSERT_TRUE(p);
    std::string error;
    auto link = BuildLink(*p, kPerceptual, kOutputLink, &error);
    ASSERT_TRUE(link) << error;
    auto chain = Join(*PcsIdentity(kSpaceLab), *link, &error);
    ASSERT_TRUE(chain) << error;
    // L*, a* + 128, b* + 128 in 8 bits; the first is the red of the
    // issue's example, L* 100, a* 127, b* 63.
    const uint8_t labs[][3] = {{255, 255, 191}, {128, 0, 0},    {128, 128, 128}, {77, 228, 28},
                               {191, 28, 255},  {255, 64, 192}, {0, 200, 10}};
    for (const auto& lab : labs) {
        uint8_t in[3] = {lab[0], lab[1], lab[2]}, out[3];
        ASSERT_TRUE(Evaluate(*chain, Interleaved(in, 3, false, 1), Interleaved(out, 3, false, 1), &error));
        EXPECT_EQ(out[0], lab[1]) << int(lab[1]) << " " << int(lab[2]);
        EXPECT_EQ(out[1], 255 - lab[1]) << int(lab[1]) << " " << int(lab[2]);
        EXPECT_EQ(out[2], lab[2]) << int(lab[1]) << " " << int(lab[2]);
    }
    // And as the oracle evaluates the same tag over the whole L*a*b* range,
    // colorimetrically (its perceptual transforms of version 4 profiles
    // move black, which the tag does not say).
    const auto bytes = SpreadLabOutputProfile();
    LcmsProfile lp(bytes);
    LcmsProfile labProfile(cmsCreateLab4Profile(nullptr));
    LcmsTransform oracle(labProfile.h, TYPE_Lab_16, lp.h, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC);
    ASSERT_TRUE(oracle.h);
    auto relative = Join(*PcsIdentity(kSpaceLab), *BuildLink(*p, kRelative, kOutputLink, &error), &error);
    ASSERT_TRUE(relative) << error;
    std::vector<uint16_t> grid;
    // Eleven values of L* by eighteen each of a* and b* give 3564 colours. A step of 15 reaches
    // both -128 and 127 exactly, so the extremes of the encoding are tested.
    for (int L = 0; L <= 100; L += 10)
        for (int a = -128; a <= 127; a += 15)
            for (int b = -128; b <= 127; b += 15)
                grid.insert(grid.end(),
                            {static_cast<uint16_t>(L * 655.35 + 0.5), static_cast<uint16_t>((a + 128) * 257),
                             static_cast<uint16_t>((b + 128) * 257)});
    const uint32_t n = static_cast<uint32_t>(grid.size() / 3);
    std::vector<uint16_t> ref(3 * n);
    cmsDoTransform(oracle.h, grid.data(), ref.data(), n);
    std::vector<uint8_t> in = Pack16(grid), out(6 * n);
    ASSERT_TRUE(
        Evaluate(*relative, Interleaved(in.data(), 3, true, n), Interleaved(out.data(), 3, true, n), &error));
    // Worst difference in 16-bit units over all channels; two units out of 65535 leave room for
    // the rounding of two separate implementations.
    int worst = 0;
    for (size_t i = 0; i < 3 * n; ++i) worst = std::max(worst, std::abs(Get16(out, i) - ref[i]));
    EXPECT_LE(worst, 2) << "out of 65535";
}

TEST(SprofUnclipped, AWideGamutRoundTripThroughLabKeepsColoursBeyondTheLabEncoding) {
    // The same gamut written in two ways must survive the trip, since matrix profiles and table
    // profiles are evaluated by different elements.
    for (bool asTables : {false, true}) {
        SCOPED_TRACE(asTables ? "as version 4 tables" : "as matrix and tone curves");
        auto p = ParseBytes(WideGamutProfile(asTables));
        ASSERT_TRUE(p);
        std::string error;
        auto in = BuildLink(*p, kPerceptual, kInputLink, &error);
        auto out = BuildLink(*p, kPerceptual, kOutputLink, &error);
        ASSERT_TRUE(in && out) << error;
        // Device to L*a*b* and back, the connection space in between.
        auto trip = Join(*Join(*in, *PcsIdentity(kSpaceLab), &error), *out, &error);
        ASSERT_TRUE(trip) << error;
        // Six colours: the three primaries, cyan and magenta at full strength, and one mixed green
        // with a small blue part.
        const std::vector<uint16_t> colours = {0, 65535, 0,     65535, 0, 0,     0,     0,     65535,
                                               0, 65535, 65535, 65535, 0, 65535, 30000, 65535, 1000};
        const uint32_t n = static_cast<uint32_t>(colours.size() / 3);
        std::vector<uint8_t> src = Pack16(colours), dst(6 * n);
        ASSERT_TRUE(Evaluate(*trip, Interleaved(src.data(), 3, true, n), Interleaved(dst.data(), 3, true, n),
                             &error));
        // The tables hold the matrix and the gamma in s15Fixed16 numbers,
        // whose rounding the gamma of 1/1.8 lifts near black.
        const int tolerance = asTables ? 256 : 2;
        for (size_t i = 0; i < colours.size(); ++i) EXPECT_NEAR(Get16(dst, i), colours[i], tolerance) << i;
    }
}

// ---- gamut and simulation links -----------------------------------------

namespace {
// Gives the gamut link's single output for one colour; the larger it is, the further the colour
// counts as outside. The colour is encoded to 0 to 1 by hand because Eval takes doubles, not
// samples.
double Mask(const Transform& gamut, const Lab& c) {
    // The identity in front lets the caller give L*a*b* even where the gamut link of the profile
    // starts from XYZ.
    auto chain = Join(*PcsIdentity(kSpaceLab), gamut, nullptr);
    const double in[3] = {c.L / 100, (c.a + 128) / 255, (c.b + 128) / 255};
    double out[1];
    chain->Eval(in, out);
    return out[0];
}
}  // namespace

TEST(SprofLinks, GamutLinksMarkColoursOutsideTheDevice) {
    // One printer whose connection space is Lab and one display whose connection space is XYZ, so
    // the link is tried over both kinds of profile.
    for (const char* file : {"US_Web_Coated_SWOP_CMYK.icc", "sRGB2014.icc"}) {
        SCOPED_TRACE(file);
        auto p = Load(file);
        ASSERT_TRUE(p);
        std::string error;
        auto gamut = BuildLink(*p, kPerceptual, kGamutLink, &error);
        ASSERT_TRUE(gamut) << error;
        EXPECT_EQ(gamut->outputs(), 1);
        EXPECT_LT(Mask(*gamut, {50, 0, 0}), 0.1) << "mid grey is inside";
        EXPECT_GT(Mask(*gamut, {60, -120, 100}), 0.1) << "a green brighter than any device is outside";
    }
}

TEST(SprofLinks, ASimulationLinkKeepsColoursTheDeviceMakesAndMovesOthers) {
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(swop);
    std::string error;
    auto sim = BuildLink(*swop, kRelative, kSimulationLink, &error);
    ASSERT_TRUE(sim) << error;
    EXPECT_EQ(sim->inSpace(), kSpaceLab);
    EXPECT_EQ(sim->outSpace(), kSpaceLab);
    // Encodes, evaluates and decodes again. No identity is joined because the link has just been
    // checked to run from Lab to Lab.
    auto through = [&](const Lab& c) {
        const double in[3] = {c.L / 100, (c.a + 128) / 255, (c.b + 128) / 255};
        double out[3];
        sim->Eval(in, out);
        return Lab{out[0] * 100, out[1] * 255 - 128, out[2] * 255 - 128};
    };
    // Made from an ink mixture, so the press can certainly reach it. The trip to ink and back goes
    // through two tables that are not exact inverses, for which 2.0 is allowed.
    const Lab press = ToLab(*swop, kRelative, {0.2, 0.4, 0.1, 0.1});
    EXPECT_LT(DeltaE(through(press), press), 2.0);
    const Lab vivid{60, -120, 100};
    EXPECT_GT(DeltaE(through(vivid), vivid), 20.0);
}

TEST(SprofLinks, JoinedLinksEqualTheTwoEvaluatedOneAfterTheOther) {
    auto srgb = Load("sRGB2014.icc");
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(srgb && swop);
    std::string error;
    auto in = BuildLink(*srgb, kPerceptual, kInputLink, &error);
    auto out = BuildLink(*swop, kPerceptual, kOutputLink, &error);
    ASSERT_TRUE(in && out) << error;
    auto joined = Join(*in, *out, &error);
    ASSERT_TRUE(joined) << error;
    EXPECT_EQ(joined->inSpace(), kSpaceRGB);
    EXPECT_EQ(joined->outSpace(), kSpaceCMYK);
    // Step by step through 16-bit Lab rows, as a caller would.
    auto toLab = Join(*in, *PcsIdentity(kSpaceLab), &error);
    auto fromLab = Join(*PcsIdentity(kSpaceLab), *out, &error);
    std::vector<uint16_t> rgb = DeviceLattice(3);
    const uint32_t n = static_cast<uint32_t>(rgb.size() / 3);
    // Two bytes a sample: 6 * n for three channels and 8 * n for four.
    std::vector<uint8_t> src = Pack16(rgb), lab(6 * n), step(8 * n), direct(8 * n);
    ASSERT_TRUE(
        Evaluate(*toLab, Interleaved(src.data(), 3, true, n), Interleaved(lab.data(), 3, true, n), &error));
    ASSERT_TRUE(Evaluate(*fromLab, Interleaved(lab.data(), 3, true, n), Interleaved(step.data(), 4, true, n),
                         &error));
    ASSERT_TRUE(Evaluate(*joined, Interleaved(src.data(), 3, true, n), Interleaved(direct.data(), 4, true, n),
                         &error));
    int worst = 0;
    for (size_t i = 0; i < 4 * n; ++i) worst = std::max(worst, std::abs(Get16(step, i) - Get16(direct, i)));
    // 64 of 65535 is just under 0.001.
    EXPECT_LE(worst, 64) << "only the 16-bit rounding of the Lab in between may differ (1/1000 of full ink)";
}

TEST(SprofLinks, JoiningRefusesMismatchedSpacesAndConvertsBetweenConnectionSpaces) {
    auto srgb = Load("sRGB2014.icc");
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(srgb && swop);
    std::string error;
    // An input link runs from device to connection space and an output link the other way. The
    // refusals below put a device space against a different space; the one accepted case differs
    // in connection space alone.
    auto srgbIn = BuildLink(*srgb, kPerceptual, kInputLink, &error);
    auto srgbOut = BuildLink(*srgb, kPerceptual, kOutputLink, &error);
    auto swopIn = BuildLink(*swop, kPerceptual, kInputLink, &error);
    auto swopOut = BuildLink(*swop, kPerceptual, kOutputLink, &error);
    EXPECT_FALSE(Join(*srgbIn, *swopIn, &error)) << "XYZ into CMYK";
    EXPECT_FALSE(Join(*srgbOut, *swopOut, &error)) << "RGB into Lab";
    EXPECT_FALSE(Join(*swopOut, *srgbIn, &error)) << "CMYK into RGB";
    EXPECT_FALSE(error.empty());
    // Runs CMYK to Lab, converts to XYZ, goes to RGB and from there to XYZ again, so one chain
    // meets both a conversion and a direct match of spaces.
    auto proof = Join(*Join(*swopIn, *srgbOut, &error), *srgbIn, &error);
    ASSERT_TRUE(proof) << "Lab into XYZ converts: " << error;
    EXPECT_EQ(proof->inSpace(), kSpaceCMYK);
    EXPECT_EQ(proof->outSpace(), kSpaceXYZ);
}

// ---- buffers ------------------------------------------------------------

class SprofBuffers : public ::testing::Test {
protected:
    // Makes the reference results with the engine itself, from one tightly packed row of 8-bit
    // pixels. The tests that follow are thus about buffer layouts and not about colour accuracy. A
    // failed assertion here keeps the test body from running on null transforms.
    void SetUp() override {
        auto p = Load("sRGB2014.icc");
        auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
        ASSERT_TRUE(p && swop);
        std::string error;
        auto link = BuildLink(*p, kPerceptual, kInputLink, &error);
        toLab = Join(*link, *PcsIdentity(kSpaceLab), &error);
        toCmyk = Join(*link, *BuildLink(*swop, kPerceptual, kOutputLink, &error), &error);
        ASSERT_TRUE(toLab && toCmyk) << error;
        // A fixed seed gives the same pixels on each run, so the failures can be repeated.
        std::mt19937 rng(17);
        for (auto& v : rgb) v = static_cast<uint8_t>(rng());
        ASSERT_TRUE(Evaluate(*toLab, Interleaved(rgb, 3, false, kPixels),
                             Interleaved(labRef, 3, false, kPixels), &error));
        ASSERT_TRUE(Evaluate(*toCmyk, Interleaved(rgb, 3, false, kPixels),
                             Interleaved(cmykRef, 4, false, kPixels), &error));
    }
    // The layout tests cut this same row into 8 rows of 8 or 4 rows of 16 pixels, with those
    // numbers written out, so the count has to stay 64 unless they change too.
    static constexpr uint32_t kPixels = 64;
    std::unique_ptr<Transform> toLab, toCmyk;
    // Random input that tests must copy before they convert in place; the two arrays after it hold
    // its Lab and CMYK results.
    uint8_t rgb[3 * kPixels];
    uint8_t labRef[3 * kPixels];
    uint8_t cmykRef[4 * kPixels];
};

TEST_F(SprofBuffers, PlanarAndReorderedChannelsGiveTheSameColours) {
    // Planes of blue, green and red, the pointers naming red, green, blue.
    uint8_t planes[3][kPixels];
    // Channel c goes to plane 2 - c, so red lies in the last plane. The pointers set below reverse
    // this again, and the result must equal that of the interleaved pixels.
    for (uint32_t i = 0; i < kPixels; ++i)
        for (int c = 0; c < 3; ++c) planes[2 - c][i] = rgb[3 * i + c];
    PixelBuffer in;
    in.sampleType = kSample8;
    in.width = 8;
    in.rows = 8;
    // A pixel stride of 1 is what makes the buffer planar: the next sample of a channel is the
    // next byte.
    in.pixelStride = 1;
    in.rowStride = 8;
    in.channels = 3;
    for (int c = 0; c < 3; ++c) in.channel[c] = planes[2 - c];
    // Output as b*, a*, L* in four-byte pixels.
    uint8_t out[4 * kPixels];
    std::memset(out, 0xEE, sizeof out);
    // The row stride of 32 is eight pixels of four bytes. The pixel stride is then widened to 4,
    // so the helper's packing for three channels no longer holds.
    PixelBuffer o = Interleaved(out, 3, false, 8, 8, 32);
    o.pixelStride = 4;
    // The engine's first channel, L*, goes to byte 2 of each pixel and b* to byte 0. No pointer
    // names byte 3, which has to keep its fill value.
    o.channel[0] = out + 2, o.channel[1] = out + 1, o.channel[2] = out;
    std::string error;
    ASSERT_TRUE(Evaluate(*toLab, in, o, &error)) << error;
    for (uint32_t i = 0; i < kPixels; ++i) {
        EXPECT_EQ(out[4 * i + 2], labRef[3 * i]);
        EXPECT_EQ(out[4 * i + 1], labRef[3 * i + 1]);
        EXPECT_EQ(out[4 * i], labRef[3 * i + 2]);
        EXPECT_EQ(out[4 * i + 3], 0xEE) << "the fourth byte of each pixel is not the engine's";
    }
}

TEST_F(SprofBuffers, RowStridesLeaveThePaddingAndMayRunBottomUp) {
    // Four rows of 16 pixels, 52 bytes a row, given last row first.
    uint8_t in[4 * 52], out[4 * 52];
    std::memset(in, 0, sizeof in);
    std::memset(out, 0xAB, sizeof out);
    // Picture row y is stored in memory row 3 - y. Its 48 bytes of pixels are followed by four
    // bytes that belong to no pixel.
    for (int y = 0; y < 4; ++y) std::memcpy(in + (3 - y) * 52, rgb + 48 * y, 48);
    // The buffer starts at its last memory row and a stride of -52 walks upwards: picture row 0 is
    // at byte 156 and row 3 at byte 0. Both buffers run this way, so the order of rows is kept.
    PixelBuffer i = Interleaved(in + 3 * 52, 3, false, 16, 4, -52);
    PixelBuffer o = Interleaved(out + 3 * 52, 3, false, 16, 4, -52);
    std::string error;
    ASSERT_TRUE(Evaluate(*toLab, i, o, &error)) << error;
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(0, std::memcmp(out + (3 - y) * 52, labRef + 48 * y, 48)) << "row " << y;
        for (int pad = 48; pad < 52; ++pad)
            EXPECT_EQ(out[(3 - y) * 52 + pad], 0xAB) << "padding of row " << y;
    }
}

TEST_F(SprofBuffers, InPlaceGivesWhatSeparateBuffersGive) {
    uint8_t buf[3 * kPixels];
    std::memcpy(buf, rgb, sizeof buf);
    std::string error;
    ASSERT_TRUE(
        Evaluate(*toLab, Interleaved(buf, 3, false, kPixels), Interleaved(buf, 3, false, kPixels), &error));
    EXPECT_EQ(0, std::memcmp(buf, labRef, sizeof buf));
    // Three-byte pixels in, four-byte pixels out over the same bytes: the
    // output runs ahead of the input still to be read.
    uint8_t wide[4 * kPixels];
    std::memcpy(wide, rgb, sizeof rgb);
    ASSERT_TRUE(Evaluate(*toCmyk, Interleaved(wide, 3, false, kPixels), Interleaved(wide, 4, false, kPixels),
                         &error));
    EXPECT_EQ(0, std::memcmp(wide, cmykRef, sizeof wide));
}

TEST_F(SprofBuffers, PlanesInSeparateBlocksConvertInPlace) {
    // Red, green and blue planes in blocks of their own; L*, a*, b* go
    // back into them. Only the planes may be read or written: the heap
    // between them is not the caller's (the sanitizers watch it).
    std::vector<std::unique_ptr<uint8_t[]>> planes;
    for (int c = 0; c < 3; ++c) {
        // Separate allocations, so no single span of memory covers the three planes. Code that
        // saved or copied everything from the lowest to the highest pointer would touch foreign
        // heap.
        planes.emplace_back(new uint8_t[kPixels]);
        for (uint32_t i = 0; i < kPixels; ++i) planes[c][i] = rgb[3 * i + c];
    }
    PixelBuffer b;
    b.sampleType = kSample8;
    b.width = kPixels;
    b.rows = 1;
    b.pixelStride = 1;
    b.rowStride = kPixels;
    b.channels = 3;
    for (int c = 0; c < 3; ++c) b.channel[c] = planes[c].get();
    std::string error;
    // The same description serves as input and output, so each plane is overwritten by the Lab
    // channel of the same number.
    ASSERT_TRUE(Evaluate(*toLab, b, b, &error)) << error;
    for (uint32_t i = 0; i < kPixels; ++i)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(planes[c][i], labRef[3 * i + c]) << i << " " << c;
}

TEST_F(SprofBuffers, EightBitsInSixteenOut) {
    std::vector<uint8_t> out(8 * kPixels);
    std::string error;
    ASSERT_TRUE(Evaluate(*toCmyk, Interleaved(rgb, 3, false, kPixels),
                         Interleaved(out.data(), 4, true, kPixels), &error));
    for (uint32_t i = 0; i < 4 * kPixels; ++i)
        EXPECT_NEAR(Get16(out, i) / 257.0, cmykRef[i], 0.5 + 1e-9) << i;
}

TEST_F(SprofBuffers, BuffersThatDoNotFitAreRefused) {
    uint8_t out[4 * kPixels];
    std::string error;
    PixelBuffer in = Interleaved(rgb, 3, false, kPixels);
    // The output description is built anew before each case, so each refusal has a single cause.
    PixelBuffer o = Interleaved(out, 3, false, kPixels);
    EXPECT_FALSE(Evaluate(*toCmyk, in, o, &error)) << "three channels out of a CMYK transform";
    o = Interleaved(out, 4, false, kPixels - 1);
    EXPECT_FALSE(Evaluate(*toCmyk, in, o, &error)) << "widths differ";
    o = Interleaved(out, 4, false, kPixels);
    o.channel[3] = nullptr;
    EXPECT_FALSE(Evaluate(*toCmyk, in, o, &error)) << "a null channel";
    o = Interleaved(out, 4, false, kPixels);
    o.sampleType = 2;
    EXPECT_FALSE(Evaluate(*toCmyk, in, o, &error)) << "an unknown sample type";
    // Comes last because it changes the input for good. Both widths are 0, so the buffers still
    // match each other and the empty job must succeed.
    in.width = 0;
    o = Interleaved(out, 4, false, 0);
    EXPECT_TRUE(Evaluate(*toCmyk, in, o, &error)) << "nothing to do is no failure";
}

// ---- precomputed transforms ---------------------------------------------

TEST(SprofPrecomputed, AWrittenTransformReadsBackWithItsNodesExact) {
    auto srgb = Load("sRGB2014.icc");
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(srgb && swop);
    std::string error;
    // Both links are used directly inside Join; the finished transform is the reference for the
    // two files written below.
    auto t = Join(*BuildLink(*srgb, kPerceptual, kInputLink, &error),
                  *BuildLink(*swop, kPerceptual, kOutputLink, &error), &error);
    ASSERT_TRUE(t) << error;
    for (int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const std::vector<uint8_t> file = WritePrecomputed(*t, 9, bits);
        // A header of 24 bytes, then 9^3 nodes of four inks: 2916 samples, which make 2940 bytes
        // at 8 bits and 5856 at 16.
        ASSERT_EQ(file.size(), 24u + 9 * 9 * 9 * 4 * (bits / 8));
        auto back = ReadPrecomputed(file.data(), file.size(), &error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->inSpace(), kSpaceRGB);
        EXPECT_EQ(back->outSpace(), kSpaceCMYK);
        // Half a step of the stored depth, the most that rounding a node can cost, plus a little
        // for floating point.
        const double tolerance = bits == 8 ? 0.5 / 255 + 1e-6 : 0.5 / 65535 + 1e-6;
        // All inputs are multiples of 1/8 and so fall on nodes of a nine-point axis: 0.125 is node
        // 1, 0.25 node 2 and 0.75 node 6. Off the nodes interpolation would add an error that this
        // tolerance does not allow for.
        for (double r : {0.0, 0.25, 0.5, 1.0})
            for (double b : {0.0, 0.75, 1.0}) {
                const double in[3] = {r, 0.125, b};
                double want[4], got[4];
                t->Eval(in, want);
                back->Eval(in, got);
                for (int c = 0; c < 4; ++c)
                    EXPECT_NEAR(got[c], want[c], tolerance) << r << " " << b << " ink " << c;
            }
    }
}

TEST(SprofPrecomputed, SixChannelsFromAHandMadeFile) {
    // Two points an axis, 8 bits: each corner's six inks are its index
    // times 10 plus the channel.
    std::vector<uint8_t> f = {'S', 'P', 'P', 'T', 1, 0, 2, 0, 'R', 'G', 'B', ' ',
                              '6', 'C', 'L', 'R', 3, 0, 6, 0, 8,   0,   0,   0};
    // Eight corners of six bytes each follow the header, so the whole file is 24 + 48 = 72 bytes.
    for (int corner = 0; corner < 8; ++corner)
        for (int c = 0; c < 6; ++c) f.push_back(static_cast<uint8_t>(corner * 10 + c));
    std::string error;
    auto t = ReadPrecomputed(f.data(), f.size(), &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->outputs(), 6);
    uint8_t in[3] = {255, 0, 255};  // corner (1, 0, 1) = 5
    uint8_t out[6];
    ASSERT_TRUE(Evaluate(*t, Interleaved(in, 3, false, 1), Interleaved(out, 6, false, 1), &error)) << error;
    // An input of 0s and 255s lands exactly on a corner, so the bytes come back as they were
    // stored, 50 to 55, without interpolation.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(out[c], 50 + c);
    // Damaged forms are refused.
    auto refused = [&](std::vector<uint8_t> bad, const char* what) {
        EXPECT_FALSE(ReadPrecomputed(bad.data(), bad.size(), &error)) << what;
    };
    // The length has to agree exactly with what the header announces; too much is refused as well
    // as too little.
    refused(std::vector<uint8_t>(f.begin(), f.end() - 1), "one byte short");
    auto longer = f;
    longer.push_back(0);
    refused(longer, "one byte over");
    auto magic = f;
    magic[0] = 'X';
    refused(magic, "another signature");
    auto points = f;
    // With one point an axis there would be no interval to interpolate in.
    points[6] = 1;
    refused(points, "one point an axis");
    auto inputs = f;
    inputs[16] = 4;
    refused(inputs, "four inputs");
    auto space = f;
    // Changes the space to one of five channels while the header still counts six outputs; the two
    // must agree.
    space[12] = '5';
    refused(space, "an output space of other channels");
}

// ---- hostile input ------------------------------------------------------

namespace {
// True if the profile is refused outright or if it loads but gives no link of any kind for any
// intent. The first link that does get built ends the search with false and is named in why, which
// stays untouched otherwise.
bool FailsCleanly(const std::vector<uint8_t>& bytes, std::string* why) {
    std::string error;
    auto p = Profile::Parse(bytes.data(), bytes.size(), &error);
    if (!p) return true;
    for (int intent = 0; intent <= 3; ++intent)
        for (LinkKind kind : {kInputLink, kOutputLink, kGamutLink, kSimulationLink}) {
            auto t = BuildLink(*p, intent, kind, &error);
            if (t) {
                *why = "a link of kind " + std::to_string(kind) + " was built";
                // Whatever was built must still evaluate safely.
                std::vector<uint8_t> in(t->inputs() * 16, 0x80), out(t->outputs() * 16);
                // The result is ignored: the point is that the call returns without touching
                // memory beyond these 16 pixels.
                Evaluate(*t, Interleaved(in.data(), t->inputs(), false, 16),
                         Interleaved(out.data(), t->outputs(), false, 16), &error);
                return false;
            }
        }
    return true;
}
}  // namespace

TEST(SprofHostile, EveryHostileFixtureFailsCleanly) {
    for (const char* file : {"a2b_too_many_input_channels.icc", "clut_overflow.icc", "curv_size_overflow.icc",
                             "last_tag_too_small.icc", "mangled_trc_tags.icc", "named_tag_too_small.icc",
                             "truncated_curv_tag.icc"}) {
        const auto bytes = ReadFixture(std::string("hostile/") + file);
        // A missing fixture reads as an empty vector, which the parser refuses. Without this check
        // such a file would seem to fail cleanly and the test would prove nothing.
        ASSERT_FALSE(bytes.empty()) << file;
        std::string why;
        EXPECT_TRUE(FailsCleanly(bytes, &why)) << file << ": " << why;
    }
}

TEST(SprofHostile, TruncationAtEveryTagBoundaryFails) {
    for (const char* file :
         {"sRGB2014.icc", "Lexmark_X110.icc", "US_Web_Coated_SWOP_CMYK.icc", "Upper_Right.icc"}) {
        SCOPED_TRACE(file);
        const auto bytes = ReadFixture(file);
        auto p = Load(file);
        ASSERT_TRUE(p);
        // Fixed cuts around the header: nothing at all, inside its 128 bytes, right behind it, and
        // within the four-byte tag count that follows. The loop adds the start and the middle of
        // each tag's data.
        std::vector<size_t> cuts = {0, 100, 128, 131};
        for (const TagEntry& t : p->tags()) cuts.push_back(t.offset), cuts.push_back(t.offset + t.size / 2);
        for (size_t cut : cuts) {
            if (cut >= bytes.size()) continue;
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
            std::string error;
            // The header still states the full length here, so the parser can tell from that
            // alone.
            EXPECT_FALSE(Profile::Parse(part.data(), part.size(), &error)) << "cut at " << cut;
            // Claiming the cut length in the header as well must not let a
            // tag that runs past the end through.
            if (cut >= 4) {
                // The first four bytes of an ICC profile hold its size, high byte first. Writing
                // the cut there takes away the easy clue and leaves the tag bounds as the thing to
                // be checked.
                part[0] = static_cast<uint8_t>(cut >> 24), part[1] = static_cast<uint8_t>(cut >> 16);
                part[2] = static_cast<uint8_t>(cut >> 8), part[3] = static_cast<uint8_t>(cut);
                bool tagPastEnd = false;
                // The tag list comes from the whole file. Where no tag reaches past the cut there
                // is nothing wrong to find, and no refusal is demanded.
                for (const TagEntry& t : p->tags()) tagPastEnd |= t.offset + t.size > cut;
                if (tagPastEnd) {
                    EXPECT_FALSE(Profile::Parse(part.data(), part.size(), &error)) << "cut at " << cut;
                }
            }
        }
    }
}

TEST(SprofHostile, ATagWithTheWrongTypeIsPassedOverAndABrokenTableRefusesItsLinks) {
    // The printer profile's tables other than A2B0 are of unknown types,
    // and A2B0 itself does not add up: it loads, with its texts, and gives
    // no link.
    auto p = Load("ColorGATE_Sihl_PhotoPaper.icc");
    // This file is also among the oracle's fixtures, so those rows check that Little CMS has no
    // link wherever the engine finds none.
    ASSERT_TRUE(p);
    std::string desc;
    EXPECT_TRUE(p->Text(FourCC("desc"), &desc));
    EXPECT_FALSE(desc.empty());
    std::string error;
    EXPECT_FALSE(BuildLink(*p, kPerceptual, kInputLink, &error));
    EXPECT_FALSE(BuildLink(*p, kRelative, kOutputLink, &error));
}

// ---- profile kinds read by their tags -----------------------------------

namespace {
// L*a*b* in 16 bits through a transform from and to L*a*b*.
std::vector<Lab> LabThrough(const Transform& t, const std::vector<Lab>& colours) {
    // Needs a transform from Lab to Lab, since source and destination are both laid out as three
    // channels. Colours are rounded to 16 bits on the way in and out, so callers must allow for
    // steps of 0.0015 in L* and 0.0039 in a* and b*.
    std::vector<uint16_t> in;
    for (const Lab& c : colours)
        in.insert(in.end(),
                  {static_cast<uint16_t>(c.L * 655.35 + 0.5), static_cast<uint16_t>((c.a + 128) * 257 + 0.5),
                   static_cast<uint16_t>((c.b + 128) * 257 + 0.5)});
    const uint32_t n = static_cast<uint32_t>(colours.size());
    std::vector<uint8_t> src = Pack16(in), dst(6 * n);
    std::string error;
    EXPECT_TRUE(Evaluate(t, Interleaved(src.data(), 3, true, n), Interleaved(dst.data(), 3, true, n), &error))
        << error;
    std::vector<Lab> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(LabOf16(dst, i));
    return out;
}
}  // namespace

TEST(SprofKinds, VersionFieldsZeroAndFiveAreReadByTheirTags) {
    // The same display with an explicit version 4.3 in its header is the yardstick for the two
    // unusual version fields.
    auto v4 = ParseBytes(MatrixDisplay(0x04300000));
    ASSERT_TRUE(v4);
    for (uint32_t version : {0x05000000u, 0x00000000u}) {
        SCOPED_TRACE(version);
        auto p = ParseBytes(MatrixDisplay(version));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->tagVersion(), 4) << "parametric curves and multi-localised texts are of version 4";
        std::string desc;
        EXPECT_TRUE(p->Text(FourCC("desc"), &desc));
        EXPECT_EQ(desc, "Matrix display");
        // Absolute colorimetry keeps a version 4 display's own white, which
        // a version 2 display's would not: the result tells how it was read.
        for (int intent : {kRelative, kAbsolute})
            for (auto rgb : {std::initializer_list<double>{1, 1, 1}, {0.8, 0.2, 0.1}}) {
                const Lab ours = ToLab(*p, intent, rgb), want = ToLab(*v4, intent, rgb);
                // Equal to within floating-point noise, because the same tags read in the same way
                // should run through the same arithmetic. The absolute white is the telling case.
                EXPECT_NEAR(DeltaE(ours, want), 0, 1e-9) << intent;
            }
    }
    auto old = ParseBytes(MatrixDisplay(0x00000000, true));
    ASSERT_TRUE(old);
    EXPECT_EQ(old->tagVersion(), 2) << "a gamma curve and a text description are of version 2";
    // These two lines show that the comparison above can tell the versions apart: the white is
    // bluish when kept and neutral when taken as D50.
    EXPECT_LT(ToLab(*v4, kAbsolute, {1, 1, 1}).b, -10) << "a version 4 display keeps its own (D65) white";
    EXPECT_NEAR(ToLab(*old, kAbsolute, {1, 1, 1}).b, 0, 0.05) << "read as version 2, its white counts as D50";
    // Other versions are still refused, saying why.
    for (uint32_t version : {0x01000000u, 0x06000000u}) {
        auto bytes = MatrixDisplay(version);
        std::string error;
        EXPECT_FALSE(Profile::Parse(bytes.data(), bytes.size(), &error)) << version;
        EXPECT_EQ(error, "an unknown profile version");
    }
}

TEST(SprofKinds, AnAbstractLabProfileWithA2B0OnlyIsOneLinkBothWays) {
    // Besides a neutral grey and black, the list has colours at the edges of the encoding, such as
    // a* 127 and the pair -128 and 127, where clipping would show.
    const std::vector<Lab> colours = {{50, 0, 0}, {100, 127, 63}, {20, -128, 127}, {75, 40, -90}, {0, 0, 0}};
    for (bool halve : {false, true}) {
        SCOPED_TRACE(halve ? "halving chroma" : "identity");
        auto p = ParseBytes(AbstractLab(halve));
        ASSERT_TRUE(p);
        EXPECT_TRUE(p->isAbstract());
        std::string error;
        // The profile has Lab on both sides, so asking for the input or the output link must give
        // the same effect. No inverse is expected of the output link: chroma is halved both times.
        for (LinkKind kind : {kInputLink, kOutputLink}) {
            auto link = BuildLink(*p, kPerceptual, kind, &error);
            ASSERT_TRUE(link) << kind << ": " << error;
            EXPECT_EQ(link->inSpace(), kSpaceLab);
            EXPECT_EQ(link->outSpace(), kSpaceLab);
            const std::vector<Lab> got = LabThrough(*link, colours);
            for (size_t i = 0; i < colours.size(); ++i) {
                const double f = halve ? 0.5 : 1.0;
                EXPECT_NEAR(got[i].L, colours[i].L, 0.002) << i;
                // A step of a* at 16 bits is 0.0039, so the tolerance is about one and a half
                // steps. When halving, a* 127 is expected at 63.502 and not at 63.5, the small
                // offset being part of the expected value.
                EXPECT_NEAR(got[i].a, colours[i].a * f + (halve ? 0.002 : 0), 0.006) << i;
                EXPECT_NEAR(got[i].b, colours[i].b * f + (halve ? 0.002 : 0), 0.006) << i;
            }
        }
        EXPECT_FALSE(BuildLink(*p, kPerceptual, kSimulationLink, &error));
        EXPECT_EQ(error, "an abstract profile has no device to simulate");
    }
    // An abstract profile between two displays: the identity changes nothing.
    auto srgb = Load("sRGB2014.icc");
    auto abst = ParseBytes(AbstractLab());
    ASSERT_TRUE(srgb && abst);
    std::string error;
    // The display's links speak XYZ and the abstract one Lab, so Join has to convert on both sides
    // of the identity. The colour must still return to within 0.0001 of where it started.
    auto chain = Join(*Join(*BuildLink(*srgb, kRelative, kInputLink, &error),
                            *BuildLink(*abst, kRelative, kInputLink, &error), &error),
                      *BuildLink(*srgb, kRelative, kOutputLink, &error), &error);
    ASSERT_TRUE(chain) << error;
    const double rgb[3] = {0.9, 0.3, 0.05};
    double back[3];
    chain->Eval(rgb, back);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(back[c], rgb[c], 1e-4);
    // Its data space must be a connection space.
    const auto rgbAbstract = AbstractLab(false, FourCC("RGB "));
    EXPECT_FALSE(Profile::Parse(rgbAbstract.data(), rgbAbstract.size(), &error));
    EXPECT_EQ(error, "an abstract profile whose data space is not a connection space");
}

TEST(SprofKinds, ADeviceLinkIsATransformOfItsOwnFromItsDataSpaceToItsOutputSpace) {
    auto p = ParseBytes(RgbToCmykLink());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->isDeviceLink());
    std::string error;
    // Steps through the four intents as consecutive numbers. The expected inks below are the same
    // each time, because the link's own table serves them all.
    for (int intent = kPerceptual; intent <= kAbsolute; ++intent) {
        auto link = BuildLink(*p, intent, kInputLink, &error);
        ASSERT_TRUE(link) << error;
        EXPECT_EQ(link->inSpace(), kSpaceRGB);
        EXPECT_EQ(link->outSpace(), kSpaceCMYK);
        const uint8_t rgb[] = {255, 255, 255, 0, 0, 0, 255, 0, 0, 51, 204, 102};
        // The expected inks are 255 minus red, green and blue, with black the smallest of the
        // three. For (51, 204, 102) that gives 204, 51, 153 and a black of 51.
        const uint8_t cmyk[] = {0, 0, 0, 0, 255, 255, 255, 255, 0, 255, 255, 0, 204, 51, 153, 51};
        uint8_t out[16];
        // The cast is needed because Interleaved takes a pointer to writable bytes; this buffer
        // serves as input and is not written.
        ASSERT_TRUE(Evaluate(*link, Interleaved(const_cast<uint8_t*>(rgb), 3, false, 4),
                             Interleaved(out, 4, false, 4), &error))
            << error;
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(out[i], cmyk[i], 1) << intent << " " << i;
    }
    // The link's CMYK goes on into a CMYK profile like any other CMYK.
    auto swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(swop);
    auto proof = Join(*BuildLink(*p, kPerceptual, kInputLink, &error),
                      *BuildLink(*swop, kRelative, kInputLink, &error), &error);
    ASSERT_TRUE(proof) << error;
    EXPECT_EQ(proof->outSpace(), kSpaceLab);
    // The link goes one way and has no connection space to start from, so each of the other kinds
    // must be refused with a reason.
    for (LinkKind kind : {kOutputLink, kGamutLink, kSimulationLink}) {
        EXPECT_FALSE(BuildLink(*p, kPerceptual, kind, &error)) << kind;
        EXPECT_FALSE(error.empty());
    }
    // Its output space must be one the engine knows.
    auto bytes = RgbToCmykLink();
    // Byte 20 starts the header field for the connection space, which in a device link names the
    // output space. The change turns CMYK into QMYK.
    bytes[20] = 'Q';
    EXPECT_FALSE(Profile::Parse(bytes.data(), bytes.size(), &error));
    EXPECT_EQ(error, "an unknown output colour space");
}
