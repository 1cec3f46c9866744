// "Sprof32.dll" as the colour library uses it: loaded at run time, every
// entry bound by name, transforms built and evaluated through the exports;
// and the core's fast roads as the Windows build compiles them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/sprof/core/iccroads.h"
#include "platform/sprof/core/iccxform.h"
#include "platform/sprof/sprof.h"
#include "platform/sprof/tests/lattice.h"
#include "platform/sprof/tests/testprofiles.h"

namespace {

// Each entry of SP_ENTRIES comes with three arguments, and this expansion keeps the first as a
// string followed by a comma, so the whole list becomes the initialiser of kNames. The macro is
// undefined straight after, which leaves the name free for another expansion of the list.
#define SPROF_ENTRY_NAME(name, called, params) #name,
const char* const kNames[] = {SP_ENTRIES(SPROF_ENTRY_NAME)};
#undef SPROF_ENTRY_NAME
// An entry added to or dropped from SP_ENTRIES stops the build here, so the list cannot change
// length unnoticed.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == 27, "the engine has 27 entries");

// The name is appended with no separator, so SPROF_FIXTURES_DIR has to end in one.
std::string Fixture(const char* name) { return std::string(SPROF_FIXTURES_DIR) + name; }

// Binary mode keeps Windows from translating line ends inside a profile. A file that cannot be
// opened gives an empty vector and no error, so the caller learns of it only from what it then
// does with the bytes.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Every test gets its own load of the library and its own engine. The tests call through the
// function pointers held here, so what they exercise is the exports and not code linked into the
// test.
class SprofDll : public ::testing::Test {
protected:
    void SetUp() override {
        dll = LoadLibraryA("Sprof32.dll");
        ASSERT_TRUE(dll) << "Sprof32.dll beside the tests";
        // The chain stops at the first name that is not found. A fatal failure in SetUp skips the
        // test body, so no test runs with an unbound pointer, but TearDown still runs.
        ASSERT_TRUE(Bind(&init, "SpInitializeEx") && Bind(&term, "SpTerminate") &&
                    Bind(&load, "SpProfileLoadProfile") && Bind(&freeProfile, "SpProfileFree") &&
                    Bind(&header, "SpProfileGetHeader") && Bind(&tagGet, "SpTagGetById") &&
                    Bind(&tagFree, "SpTagFree") && Bind(&xformGet, "SpXformGet") &&
                    Bind(&combine, "SpCombineXforms") && Bind(&fromData, "SpXformCreateFromData") &&
                    Bind(&xformFree, "SpXformFree") && Bind(&evaluate, "SpEvaluate") &&
                    Bind(&initThread, "SpInitThread") && Bind(&termThread, "SpTermThread"));
        // GetModuleHandleA(nullptr) gives the handle of the running executable, here the test
        // program, not that of the DLL.
        const SpInitPair pair = {8, GetModuleHandleA(nullptr)};
        ASSERT_EQ(init(&engine, 0, 0, &pair), SP_OK);
        ASSERT_TRUE(engine);
    }
    void TearDown() override {
        // The engine is still null if SetUp stopped before creating it, in which case term may not
        // have been bound either. It must be terminated before FreeLibrary, because term points
        // into the library's code.
        if (engine) {
            EXPECT_EQ(term(&engine), SP_OK);
        }
        EXPECT_FALSE(engine) << "terminating clears the caller's handle";
        if (dll) FreeLibrary(dll);
    }
    // F is deduced from the member passed in, so the signature comes from the declaration in
    // sprof.h and a call with wrong arguments does not compile. The cast goes through void*
    // because GCC can warn about a direct cast between unrelated function pointer types.
    template <typename F>
    bool Bind(F* f, const char* name) {
        *f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
        return *f != nullptr;
    }
    // EXPECT is used because the ASSERT macros need a function that returns void. A failed load
    // therefore still returns, and p starts as null so that callers can test the result.
    SpProfile Load(const char* name) {
        SpProfile p = nullptr;
        EXPECT_EQ(load(engine, Fixture(name).c_str(), 0, &p), SP_OK) << name;
        return p;
    }

    // Both handles start as null so that TearDown can tell how far SetUp got.
    HMODULE dll = nullptr;
    SpEngine engine = nullptr;
    // decltype does not evaluate its operand, so naming the functions here takes their types
    // without needing them at link time. The pointers have no initial value and are valid only
    // after Bind has succeeded.
    decltype(&SpInitializeEx) init;
    decltype(&SpTerminate) term;
    decltype(&SpProfileLoadProfile) load;
    decltype(&SpProfileFree) freeProfile;
    decltype(&SpProfileGetHeader) header;
    decltype(&SpTagGetById) tagGet;
    decltype(&SpTagFree) tagFree;
    decltype(&SpXformGet) xformGet;
    decltype(&SpCombineXforms) combine;
    decltype(&SpXformCreateFromData) fromData;
    decltype(&SpXformFree) xformFree;
    decltype(&SpEvaluate) evaluate;
    decltype(&SpInitThread) initThread;
    decltype(&SpTermThread) termThread;
};

// Describes one row of interleaved 8-bit pixels. With 3 channels and a width of 256 the pixel
// stride is 3 and the row stride 768 bytes. The buffer points into data and owns nothing, so data
// must outlive it and hold channels * width bytes.
SpBuffer Rows(uint8_t* data, uint32_t channels, uint32_t width) {
    SpBuffer b = {};
    b.sampleType = SP_SAMPLE_8;
    b.width = width;
    b.rows = 1;
    b.pixelStride = static_cast<int32_t>(channels);
    b.rowStride = static_cast<int32_t>(channels * width);
    b.channels = channels;
    // Interleaved samples: the channels start one byte apart and share the same pixel stride.
    for (uint32_t c = 0; c < channels; ++c) b.channel[c] = data + c;
    return b;
}

}  // namespace

TEST_F(SprofDll, ExportsAllTwentySevenNamesAndTheOnesNotCarriedOutSaySo) {
    for (const char* name : kNames) EXPECT_TRUE(GetProcAddress(dll, name)) << name;
    decltype(&SpInitialize) initialize;
    decltype(&SpProfileSaveToDisk) save;
    decltype(&SpXformGetDesc) desc;
    ASSERT_TRUE(Bind(&initialize, "SpInitialize") && Bind(&save, "SpProfileSaveToDisk") &&
                Bind(&desc, "SpXformGetDesc"));
    // A value other than null, so that the check below shows the refused call clearing the handle.
    SpEngine other = reinterpret_cast<SpEngine>(1);
    EXPECT_EQ(initialize(&other, 0, 0), SP_ERR_UNSUPPORTED);
    EXPECT_FALSE(other);
    EXPECT_EQ(save(nullptr, "x.icc"), SP_ERR_UNSUPPORTED);
    // The text starts as "x" for the same reason: finding it empty afterwards proves the refused
    // call wrote to it.
    char text[8] = "x";
    EXPECT_EQ(desc(nullptr, text, sizeof text), SP_ERR_UNSUPPORTED);
    EXPECT_STREQ(text, "");
}

TEST_F(SprofDll, HeaderRecordAndDeviceTextsAsTheCatalogueReadsThem) {
    SpProfile p = Load("Lexmark_X110.icc");
    ASSERT_TRUE(p);
    uint8_t record[120];
    // The filler makes a field that was not written stand out, since it would read back as
    // 0xCDCDCDCD.
    std::memset(record, 0xCD, sizeof record);
    ASSERT_EQ(header(p, reinterpret_cast<SpHeader*>(record)), SP_OK);
    // The words are read by byte offset, which pins the record's layout and not just the names in
    // SpHeader. The offsets are the record's own: the device class is at 8 here but at byte 12 of
    // an ICC file header. memcpy avoids reading a byte array through a pointer of another type.
    auto word = [&](int at) {
        uint32_t v;
        std::memcpy(&v, record + at, 4);
        return v;
    };
    EXPECT_EQ(word(8), halvo::FourCC("scnr"));
    EXPECT_EQ(word(12), halvo::FourCC("RGB "));
    EXPECT_EQ(word(40), halvo::FourCC("LEXM"));
    EXPECT_EQ(word(44), halvo::FourCC("X110"));
    // Bytes 116 to 119 are the last of the 120, so a record cut short would leave the filler here.
    EXPECT_EQ(word(116), 0u) << "the reserved end is written too";
    SpTag* tag = nullptr;
    ASSERT_EQ(tagGet(p, halvo::FourCC("dmnd"), &tag), SP_OK);
    char* text;
    // Copies the pointer itself out of the tag, not the characters, and again by offset so that
    // the layout is what gets tested.
    std::memcpy(&text, reinterpret_cast<uint8_t*>(tag) + 8, sizeof text);
    ASSERT_TRUE(text) << "the text pointer is the tag's third word";
    EXPECT_STRNE(text, "");
    EXPECT_EQ(tagFree(&tag), SP_OK);
    EXPECT_FALSE(tag);
    // The tag pointer was cleared by the free above, so it can be passed again for the next
    // lookup.
    EXPECT_EQ(tagGet(p, halvo::FourCC("ZZZZ"), &tag), SP_ERR_NO_TAG);
    EXPECT_EQ(freeProfile(&p), SP_OK);
    EXPECT_FALSE(p);
}

TEST_F(SprofDll, AChainThroughTheExportsEqualsTheCore) {
    SpProfile srgb = Load("sRGB2014.icc");
    SpProfile swop = Load("US_Web_Coated_SWOP_CMYK.icc");
    ASSERT_TRUE(srgb && swop);
    SpXform links[2] = {};
    ASSERT_EQ(xformGet(srgb, 0, SP_LINK_INPUT, &links[0]), SP_OK);
    ASSERT_EQ(xformGet(swop, 0, SP_LINK_OUTPUT, &links[1]), SP_OK);
    // The profiles are released before their links are combined and evaluated, so a link must not
    // depend on its profile's handle staying open.
    freeProfile(&srgb);
    freeProfile(&swop);
    SpXform chain = nullptr;
    // Starts at a value that is no index of the two links, so the 0 expected below must have been
    // written by the call.
    uint32_t failed = 99;
    ASSERT_EQ(combine(2, links, &chain, &failed, 0, 0), SP_OK);
    EXPECT_EQ(failed, 0u);
    // A second thread attaches for its call, as the colour library does.
    ASSERT_EQ(initThread(engine, 0, 0), SP_OK);
    std::vector<uint8_t> rgb(3 * 256), cmyk(4 * 256);
    // A fixed seed gives the same 256 colours on every run, so a mismatch can be reproduced.
    std::mt19937 rng(5);
    for (auto& v : rgb) v = static_cast<uint8_t>(rng());
    SpBuffer in = Rows(rgb.data(), 3, 256), out = Rows(cmyk.data(), 4, 256);
    ASSERT_EQ(evaluate(chain, &in, &out, 0, 0), SP_OK);
    EXPECT_EQ(termThread(engine), SP_OK);

    // The same chain in the core, linked into this test.
    auto bytes = [](const char* n) { return ReadFile(Fixture(n)); };
    const auto a = bytes("sRGB2014.icc"), b = bytes("US_Web_Coated_SWOP_CMYK.icc");
    std::string error;
    auto pa = sprof::Profile::Parse(a.data(), a.size(), &error);
    auto pb = sprof::Profile::Parse(b.data(), b.size(), &error);
    auto t = sprof::Join(*sprof::BuildLink(*pa, 0, sprof::kInputLink, &error),
                         *sprof::BuildLink(*pb, 0, sprof::kOutputLink, &error), &error);
    ASSERT_TRUE(t) << error;
    std::vector<uint8_t> expected(4 * 256);
    sprof::PixelBuffer ci, co;
    ci.sampleType = co.sampleType = sprof::kSample8;
    ci.width = co.width = 256;
    ci.rows = co.rows = 1;
    ci.channels = 3, co.channels = 4;
    ci.pixelStride = 3, co.pixelStride = 4;
    ci.rowStride = 3 * 256, co.rowStride = 4 * 256;
    for (int c = 0; c < 3; ++c) ci.channel[c] = rgb.data() + c;
    for (int c = 0; c < 4; ++c) co.channel[c] = expected.data() + c;
    ASSERT_TRUE(sprof::Evaluate(*t, ci, co, &error)) << error;
    // The bytes must match exactly, with no tolerance, so even a rounding difference between the
    // DLL and the core linked here fails.
    EXPECT_EQ(cmyk, expected);

    // Joining a chain to an input link of another space is refused, with
    // the index of the link that did not fit.
    SpProfile srgb2 = Load("sRGB2014.icc");
    // The chain ends in CMYK while the sRGB input link takes RGB, so the link at index 1 is the
    // one that does not fit.
    SpXform wrong[2] = {chain, nullptr};
    ASSERT_EQ(xformGet(srgb2, 0, SP_LINK_INPUT, &wrong[1]), SP_OK);
    SpXform none = nullptr;
    EXPECT_EQ(combine(2, wrong, &none, &failed, 0, 0), SP_ERR_SPACES);
    EXPECT_EQ(failed, 1u);
    EXPECT_FALSE(none);
    // The links are still the caller's after both the successful and the refused combine, so all
    // four handles have to be freed here.
    for (SpXform* x : {&links[0], &links[1], &chain, &wrong[1]}) EXPECT_EQ(xformFree(x), SP_OK);
    freeProfile(&srgb2);
}

TEST_F(SprofDll, PrecomputedTransformsAndRefusals) {
    const auto a = ReadFile(Fixture("sRGB2014.icc"));
    std::string error;
    auto pa = sprof::Profile::Parse(a.data(), a.size(), &error);
    auto t = sprof::Join(*sprof::BuildLink(*pa, 0, sprof::kInputLink, &error),
                         *sprof::PcsIdentity(sprof::kSpaceLab), &error);
    // Serialises the joined sRGB to L*a*b* transform, so that the DLL can rebuild it from the
    // bytes alone.
    const std::vector<uint8_t> pt = sprof::WritePrecomputed(*t, 17, 16);
    SpXform x = nullptr;
    ASSERT_EQ(fromData(static_cast<uint32_t>(pt.size()), pt.data(), &x), SP_OK);
    uint8_t white[3] = {255, 255, 255}, lab[3] = {};
    SpBuffer in = Rows(white, 3, 1), out = Rows(lab, 3, 1);
    ASSERT_EQ(evaluate(x, &in, &out, 0, 0), SP_OK);
    // In 8-bit L*a*b* white is L* 100 at level 255, with a* and b* neutral at 128. The level of
    // tolerance on a* and b* allows for rounding.
    EXPECT_EQ(lab[0], 255);
    EXPECT_NEAR(lab[1], 128, 1);
    EXPECT_NEAR(lab[2], 128, 1);
    // The transform gives three channels, so a buffer that claims four must be refused before
    // anything is written past lab.
    out.channels = 4;
    EXPECT_EQ(evaluate(x, &in, &out, 0, 0), SP_ERR_BUFFER);
    EXPECT_EQ(xformFree(&x), SP_OK);
    EXPECT_EQ(xformFree(&x), SP_ERR_ARGUMENT) << "a freed handle is refused";
    // One byte short of the full data, which has to be refused and not read past its end.
    EXPECT_EQ(fromData(static_cast<uint32_t>(pt.size() - 1), pt.data(), &x), SP_ERR_PROFILE);

    SpProfile p = nullptr;
    EXPECT_EQ(load(engine, Fixture("missing.icc").c_str(), 0, &p), SP_ERR_FILE);
    EXPECT_EQ(load(engine, Fixture("hostile/truncated_curv_tag.icc").c_str(), 0, &p), SP_ERR_PROFILE);
    // Covers both failed loads above: neither may leave a handle behind.
    EXPECT_FALSE(p);
    EXPECT_EQ(load(nullptr, Fixture("sRGB2014.icc").c_str(), 0, &p), SP_ERR_ENGINE);
    p = Load("sRGB2014.icc");
    EXPECT_EQ(xformGet(p, 9, SP_LINK_INPUT, &x), SP_ERR_ARGUMENT) << "an unknown render mode";
    EXPECT_EQ(xformGet(p, 0, 5, &x), SP_ERR_ARGUMENT) << "an unknown link kind";
    freeProfile(&p);
}

// The profile kinds read by their tags, from files as the colour library
// names them: an abstract L*a*b* profile (A2B0 only) is a link both ways, a
// device link one transform of its own, a version 5 header over version 4
// tags an ordinary display.
TEST_F(SprofDll, AbstractProfilesDeviceLinksAndOtherVersionsThroughTheExports) {
    char dir[MAX_PATH], path[MAX_PATH];
    ASSERT_TRUE(GetTempPathA(sizeof dir, dir));
    // With 0 as its third argument the call picks a unique name and creates the file, which the
    // steps below overwrite one after another and the end of the test deletes.
    ASSERT_TRUE(GetTempFileNameA(dir, "spk", 0, path));
    auto loadBytes = [&](const std::vector<uint8_t>& bytes) {
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before load opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        SpProfile p = nullptr;
        EXPECT_EQ(load(engine, path, 0, &p), SP_OK);
        return p;
    };
    using namespace sprof::testprofiles;

    SpProfile abst = loadBytes(AbstractLab(true));
    ASSERT_TRUE(abst);
    SpHeader h;
    ASSERT_EQ(header(abst, &h), SP_OK);
    EXPECT_EQ(h.deviceClass, 0x61627374u);  // 'abst'
    for (uint32_t kind : {SP_LINK_INPUT, SP_LINK_OUTPUT}) {
        SpXform x = nullptr;
        ASSERT_EQ(xformGet(abst, 0, kind, &x), SP_OK) << kind;
        uint8_t lab[6] = {128, 228, 28, 200, 128, 128}, out[6];
        SpBuffer in = Rows(lab, 3, 2), o = Rows(out, 3, 2);
        ASSERT_EQ(evaluate(x, &in, &o, 0, 0), SP_OK);
        // The profile halves a* and b* around neutral and keeps L*. For the first pixel 228 is 100
        // above 128 and becomes 178, and 28 is 100 below and becomes 78. The second pixel is
        // neutral and stays as it is.
        const uint8_t halved[6] = {128, 178, 78, 200, 128, 128};
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i], halved[i], 1) << kind << " " << i;
        EXPECT_EQ(xformFree(&x), SP_OK);
    }
    SpXform none = nullptr;
    EXPECT_EQ(xformGet(abst, 0, SP_LINK_SIMULATION, &none), SP_ERR_NO_LINK);
    freeProfile(&abst);

    SpProfile link = loadBytes(RgbToCmykLink());
    ASSERT_TRUE(link);
    SpXform x = nullptr;
    ASSERT_EQ(xformGet(link, 1, SP_LINK_INPUT, &x), SP_OK);
    uint8_t rgb[3] = {255, 0, 51}, cmyk[4];
    SpBuffer in = Rows(rgb, 3, 1), o = Rows(cmyk, 4, 1);
    ASSERT_EQ(evaluate(x, &in, &o, 0, 0), SP_OK);
    // The link inverts each of the three inputs and leaves black at 0: 255 gives 0, 0 gives 255,
    // and 51 gives 255 - 51 = 204.
    const uint8_t want[4] = {0, 255, 204, 0};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cmyk[i], want[i], 1) << i;
    EXPECT_EQ(xformFree(&x), SP_OK);
    EXPECT_EQ(xformGet(link, 1, SP_LINK_OUTPUT, &none), SP_ERR_NO_LINK);
    freeProfile(&link);

    SpProfile v5 = loadBytes(MatrixDisplay(0x05000000));
    ASSERT_TRUE(v5);
    ASSERT_EQ(xformGet(v5, 1, SP_LINK_INPUT, &x), SP_OK);
    EXPECT_EQ(xformFree(&x), SP_OK);
    freeProfile(&v5);

    // A version the engine does not read stays refused.
    const auto six = MatrixDisplay(0x06000000);
    // Written directly because loadBytes expects its load to succeed, while this one must fail.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(six.data()), six.size());
    SpProfile refused = nullptr;
    EXPECT_EQ(load(engine, path, 0, &refused), SP_ERR_PROFILE);
    EXPECT_FALSE(refused);
    DeleteFileA(path);
}

// The direct road from device tables as this build compiles it (the i686
// engine has no SSE2: its vectors are plain floats), within one level of
// the stages, which the same colours in 16 bits (b x 257) take.
TEST(EngineBuild, DirectRoadFromDeviceTablesIsWithinOneLevelOfTheStages) {
    struct Ends {
        const char* from;
        const char* to;
    };
    // The sources cover both four and three channels. The destinations must all have three, since
    // the output buffers below are sized for that.
    const Ends chains[] = {{"US_Web_Coated_SWOP_CMYK.icc", "sRGB2014.icc"},
                           {"Lexmark_X110.icc", "sRGB2014.icc"},
                           {"Upper_Right.icc", "AdobeRGB.icc"}};
    for (const Ends& e : chains) {
        std::string error;
        const auto fromBytes = ReadFile(Fixture(e.from)), toBytes = ReadFile(Fixture(e.to));
        auto from = sprof::Profile::Parse(fromBytes.data(), fromBytes.size(), &error);
        auto to = sprof::Profile::Parse(toBytes.data(), toBytes.size(), &error);
        ASSERT_TRUE(from && to) << e.from << ": " << error;
        auto in = sprof::BuildLink(*from, sprof::kPerceptual, sprof::kInputLink, &error);
        auto out = sprof::BuildLink(*to, sprof::kPerceptual, sprof::kOutputLink, &error);
        ASSERT_TRUE(in && out) << error;
        auto t = sprof::Join(*in, *out, &error);
        ASSERT_TRUE(t) << error;
        // Without this check a transform lacking the direct road could be evaluated some other
        // way, and the comparison below would prove nothing about the road.
        EXPECT_TRUE(sprof::HasRoad(*t, sprof::kDirectRoad)) << e.from;
        const int ni = t->inputs();
        std::vector<int> levels = {0, 1, 2, 3, 254, 255};
        // Four inputs take a coarser step to limit the number of samples: 5, 30, up to 230 adds 10
        // levels for 16 in all, while a step of 10 adds 25 for 31. The levels next to 0 and 255
        // are listed above in both cases.
        for (int v = 5; v < 255; v += ni == 4 ? 25 : 10) levels.push_back(v);
        std::vector<uint8_t> samples = sprof::testlattice::Lattice(levels, ni);
        const uint32_t pixels = static_cast<uint32_t>(samples.size() / ni);
        std::vector<uint8_t> wide(samples.size() * 2), fast(size_t{pixels} * 3), stages(fast.size());
        // Multiplying a byte by 257 repeats it in both halves of the 16-bit value, so 51 becomes
        // 13107, or 0x3333. Writing the byte twice does the same and does not depend on byte
        // order.
        for (size_t i = 0; i < samples.size(); ++i) wide[2 * i] = wide[2 * i + 1] = samples[i];
        // The two evaluations differ only in the width of their input samples. Both write 8-bit
        // output, so their results can be compared byte by byte.
        ASSERT_TRUE(sprof::Evaluate(*t, sprof::testlattice::Interleaved(samples.data(), ni, false, pixels),
                                    sprof::testlattice::Interleaved(fast.data(), 3, false, pixels), &error));
        ASSERT_TRUE(sprof::Evaluate(*t, sprof::testlattice::Interleaved(wide.data(), ni, true, pixels),
                                    sprof::testlattice::Interleaved(stages.data(), 3, false, pixels),
                                    &error));
        int worst = 0;
        // The bytes are promoted to int before the subtraction, so a negative difference does not
        // wrap around.
        for (size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::abs(fast[i] - stages[i]));
        EXPECT_LE(worst, 1) << e.from << " to " << e.to;
    }
}
