// The profile catalogue over real profiles: the lists by class, the texts,
// "icmprof.cat" written, read back and kept in step with the directory.
#include "colour/win/clrcatalog.h"
#include "colour/clrengine.h"
#include "colour/clrsysprof.h"
#include "colour/resource.h"
#include "colour/tests/colourtree.h"
#include "colour/tests/icctags.h"
#include "shared/base/loadstr.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;
using testing::UnorderedElementsAreArray;
using Records = std::vector<CLRProfileCatalogRecord>;

// The count of the records written.
constexpr int32_t kRecordsCount = INT32_MIN;

// A tree whose system profile reads, so that the engine is ready.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.MakeStandardProfiles();
        ASSERT_TRUE(CLRReadSystemProfileState());
    }
    void TearDown() override { CLRFreeProfileCatalog(&cat_); }

    int Update(int writeFile = 1) {
        CLRFreeProfileCatalog(&cat_);
        return CLRUpdateProfileCatalog(&cat_, nullptr, writeFile);
    }
    // "manufacturer - model" of every model of a class.
    std::vector<std::string> Entries(int deviceClass) const {
        std::vector<std::string> out;
        for (int m = 0;; ++m) {
            const CLRProfileMfg* mfg = CLRGetProfileMfg(cat_, deviceClass, m);
            if (!mfg) break;
            for (int i = 0; i < mfg->modelCount; ++i)
                out.push_back(std::string(mfg->manufacturer) + " - " + mfg->models[i].model);
        }
        return out;
    }
    const CLRProfileModel* Model(int deviceClass, const char* file) const {
        for (int m = 0;; ++m) {
            const CLRProfileMfg* mfg = CLRGetProfileMfg(cat_, deviceClass, m);
            if (!mfg) return nullptr;
            for (int i = 0; i < mfg->modelCount; ++i)
                if (lstrcmpiA(mfg->models[i].fileName, file) == 0) return &mfg->models[i];
        }
    }
    Records ReadCatalogFile() const {
        std::vector<uint8_t> bytes = tree_.ReadBytes("icmprof.cat");
        Records out;
        if (bytes.size() < 8) return out;
        int32_t head[2];
        memcpy(head, bytes.data(), 8);
        EXPECT_EQ(head[0], CLR_CAT_RECORD_SIZE);
        EXPECT_EQ(bytes.size(), 8 + size_t(head[1]) * CLR_CAT_RECORD_SIZE);
        out.resize(head[1]);
        memcpy(out.data(), bytes.data() + 8, out.size() * CLR_CAT_RECORD_SIZE);
        return out;
    }
    void WriteCatalogFile(const Records& records, int32_t count = kRecordsCount,
                          int32_t size = CLR_CAT_RECORD_SIZE) {
        std::vector<uint8_t> bytes(8 + records.size() * CLR_CAT_RECORD_SIZE);
        int32_t head[2] = {size, count == kRecordsCount ? int32_t(records.size()) : count};
        memcpy(bytes.data(), head, 8);
        if (!records.empty()) memcpy(bytes.data() + 8, records.data(), records.size() * CLR_CAT_RECORD_SIZE);
        tree_.WriteBytes("icmprof.cat", bytes);
    }
    static std::string FileOf(const CLRProfileCatalogRecord& r) {
        return reinterpret_cast<const WIN32_FIND_DATAA*>(r.findData)->cFileName;
    }
    static CLRProfileCatalogRecord* Find(Records& records, const char* file) {
        for (CLRProfileCatalogRecord& r : records)
            if (lstrcmpiA(FileOf(r).c_str(), file) == 0) return &r;
        return nullptr;
    }
    void Touch(const char* file) {
        HANDLE h = CreateFileA(tree_.Color(file).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME t;
        ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &t));
        t.dwHighDateTime += 1;
        ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &t));
        CloseHandle(h);
    }

    ColourTree tree_;
    CLRProfileCatalog* cat_ = nullptr;
};

const char kLexmark[] = "Lexmark - X1100 Series";
const char kUpperRight[] = "sYCC - 8-bit";

TEST_F(Catalogue, ListsEveryClassWithItsTextsAndWritesTheFile) {
    tree_.CopyFixture("Gray_Gamma_22.icc", "GrayMon.icm");
    tree_.CopyFixture("Dot_Gain_20_Grayscale.icc", "GrayPrn.icm");
    tree_.CopyFixture("sRGB2014.icc", "sRGB.icc");  // not an ".ICM" file
    ASSERT_EQ(Update(), CLR_CAT_OK);
    ASSERT_TRUE(cat_);
    EXPECT_TRUE(SamePath(cat_->directory, tree_.Color("")));
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, kUpperRight));
    // Model from "dmdd", manufacturer from "desc" up to its first blank.
    EXPECT_THAT(Entries(CLR_CLASS_MONITOR),
                ElementsAre("sRGB2014 - IEC 61966-2-1 Default RGB Colour Space - sRGB"));
    const std::string noModel = LoadStr(IDS_CLR_CAT_UNKNOWN);
    EXPECT_THAT(Entries(CLR_CLASS_COMPOSITE),
                UnorderedElementsAre("U.S. - Web Coated (SWOP) v2",
                                     "Sihl_MetallicPearlHighGlossPhotoPaper290g_Epson.icc - " + noModel));
    EXPECT_THAT(Entries(CLR_CLASS_SEPARATIONS), ElementsAre("U.S. - Web Coated (SWOP) v2"));
    // The CMYK printer is listed under both printer classes as CMYK.
    ASSERT_TRUE(Model(CLR_CLASS_COMPOSITE, "SWOP.icm"));
    EXPECT_EQ(Model(CLR_CLASS_COMPOSITE, "SWOP.icm")->cmyk, 1);
    EXPECT_EQ(Model(CLR_CLASS_SEPARATIONS, "SWOP.icm")->cmyk, 1);
    EXPECT_EQ(Model(CLR_CLASS_COMPOSITE, "Sihl.icm")->cmyk, 0);
    EXPECT_EQ(CLRGetScannerMfgCount(cat_), 2);
    EXPECT_EQ(CLRGetMonitorMfgCount(cat_), 1);
    EXPECT_EQ(CLRGetPrinterMfgCount(cat_, CLR_CLASS_COMPOSITE), 2);
    EXPECT_EQ(CLRGetPrinterMfgCount(cat_, CLR_CLASS_SEPARATIONS), 1);

    // Every readable ".ICM" profile has its record, the grey ones too.
    Records records = ReadCatalogFile();
    ASSERT_EQ(records.size(), 7u);
    const CLRProfileCatalogRecord* lexmark = Find(records, "Lexmark.icm");
    ASSERT_TRUE(lexmark);
    EXPECT_STREQ(lexmark->manufacturer, "Lexmark");
    EXPECT_STREQ(lexmark->model, "X1100 Series");
    EXPECT_EQ(lexmark->found, 1);
    EXPECT_EQ(0, memcmp(lexmark->header + 8, "rncs", 4)) << "the class as a number, little-endian";
    EXPECT_EQ(0, memcmp(lexmark->header + 40, "MXEL", 4));
}

TEST_F(Catalogue, IsReadBackAndFollowsProfilesTouchedDeletedAndAdded) {
    ASSERT_EQ(Update(), CLR_CAT_OK);
    Records records = ReadCatalogFile();
    // What the file says stands for an unchanged profile.
    strcpy(Find(records, "Lexmark.icm")->manufacturer, "Kept");
    strcpy(Find(records, "UpperRight.icm")->model, "From the file");
    WriteCatalogFile(records);
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER),
                UnorderedElementsAre("Kept - X1100 Series", "sYCC - From the file"));

    // A touched profile is read again, the other one is not.
    Touch("Lexmark.icm");
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, "sYCC - From the file"));

    // A deleted one is dropped from the lists and the file.
    ASSERT_TRUE(DeleteFileA(tree_.Color("UpperRight.icm").c_str()));
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), ElementsAre(kLexmark));
    EXPECT_EQ(ReadCatalogFile().size(), 4u);
    EXPECT_FALSE(Find(records = ReadCatalogFile(), "UpperRight.icm"));

    // An added one is read and listed.
    tree_.CopyFixture("Upper_Right.icc", "Another.icm");
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, kUpperRight));
    EXPECT_EQ(ReadCatalogFile().size(), 5u);
}

TEST_F(Catalogue, ACatalogueOfMoreProfilesThanTheDirectoryHoldsIsCutToTheDirectory) {
    ASSERT_EQ(Update(), CLR_CAT_OK);
    Records records = ReadCatalogFile();
    // Far more records than files: every file's, then many of files long gone.
    Records big = records;
    for (int i = 0; i < 100; ++i) {
        CLRProfileCatalogRecord gone = records[i % records.size()];
        snprintf(reinterpret_cast<WIN32_FIND_DATAA*>(gone.findData)->cFileName, MAX_PATH, "gone%03d.icm", i);
        strcpy(gone.manufacturer, "Gone");
        big.push_back(gone);
    }
    strcpy(Find(big, "Lexmark.icm")->manufacturer, "From the file");
    WriteCatalogFile(big);
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER),
                UnorderedElementsAre("From the file - X1100 Series", kUpperRight));
    EXPECT_EQ(ReadCatalogFile().size(), records.size());
}

TEST_F(Catalogue, AForeignOrTruncatedFileIsRebuiltFromTheProfiles) {
    ASSERT_EQ(Update(), CLR_CAT_OK);
    Records records = ReadCatalogFile();
    strcpy(Find(records, "Lexmark.icm")->manufacturer, "Stale");
    const struct {
        const char* what;
        int32_t size, count;
        size_t keep;  // records written
    } cases[] = {
        {"another record size", 963, kRecordsCount, records.size()},
        {"more records than the file holds", CLR_CAT_RECORD_SIZE, int32_t(records.size() + 1),
         records.size()},
        {"a count that cannot be", CLR_CAT_RECORD_SIZE, -5, records.size()},
        {"a huge count", CLR_CAT_RECORD_SIZE, 0x7fffffff, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteCatalogFile(Records(records.begin(), records.begin() + c.keep), c.count, c.size);
        ASSERT_EQ(Update(), CLR_CAT_OK);
        EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, kUpperRight));
        EXPECT_EQ(ReadCatalogFile().size(), records.size());
    }
    tree_.WriteBytes("icmprof.cat", {1, 2, 3});
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, kUpperRight));
}

TEST_F(Catalogue, TextsOfTheFileAreBoundedWhateverItHolds) {
    ASSERT_EQ(Update(), CLR_CAT_OK);
    Records records = ReadCatalogFile();
    CLRProfileCatalogRecord* r = Find(records, "Lexmark.icm");
    memset(r->manufacturer, 'M', sizeof r->manufacturer);
    memset(r->model, 'N', sizeof r->model);
    WriteCatalogFile(records);
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER),
                UnorderedElementsAre(std::string(67, 'M') + " - " + std::string(67, 'N'), kUpperRight));
}

TEST_F(Catalogue, EqualModelTextsOfOneManufacturerAreNumbered) {
    tree_.CopyFixture("Lexmark_X110.icc", "Lexmark2.icm");
    tree_.CopyFixture("Lexmark_X110.icc", "Lexmark3.icm");
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, "Lexmark - X1100 Series (2)",
                                                                 "Lexmark - X1100 Series (3)", kUpperRight));
    std::vector<int> numbers;
    for (const char* f : {"Lexmark.icm", "Lexmark2.icm", "Lexmark3.icm"})
        numbers.push_back(Model(CLR_CLASS_SCANNER, f)->duplicate);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_THAT(numbers, ElementsAre(0, 1, 2));
    // Read back from the file, the numbering comes out the same.
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_EQ(Entries(CLR_CLASS_SCANNER).size(), 4u);
}

std::vector<uint8_t> ReadFixture(const char* fixture) {
    return icctags::ReadFixture(IccFixture(""), fixture);
}

// A copy of a fixture whose text tags of the given signatures are renamed,
// so that the profile lacks them.
void CopyWithoutTags(ColourTree& tree, const char* fixture, const std::string& as,
                     const std::vector<std::string>& tags) {
    std::vector<uint8_t> bytes = ReadFixture(fixture);
    ASSERT_GT(bytes.size(), 132u);
    tree.WriteBytes(as, icctags::WithoutTags(bytes, tags));
}

// A copy of a fixture whose tags of the given signatures become text tags
// (appended at the end) holding the given texts.
void CopyWithTextTags(ColourTree& tree, const char* fixture, const std::string& as,
                      const std::vector<std::pair<std::string, std::string>>& texts) {
    std::vector<uint8_t> bytes = ReadFixture(fixture);
    ASSERT_GT(bytes.size(), 132u);
    tree.WriteBytes(as, icctags::WithTextTags(bytes, texts));
}

TEST_F(Catalogue, TextsOfTheEngineAreCutToTheCataloguesLength) {
    ASSERT_TRUE(DeleteFileA(tree_.Color("UpperRight.icm").c_str()));
    CopyWithTextTags(tree_, "Lexmark_X110.icc", "Long.icm",
                     {{"dmnd", std::string(100, 'M')}, {"dmdd", std::string(300, 'N')}});
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER),
                UnorderedElementsAre(kLexmark, std::string(67, 'M') + " - " + std::string(67, 'N')));
}

// Every entry of one manufacturer names one file: numbers are kept whole in
// the catalogue's length and go on past a model whose own text is numbered,
// in whatever order the directory gives the files.
TEST_F(Catalogue, NumberedTextsStayUniqueWithinTheTextLength) {
    const std::string long67(67, 'N'), long63(63, 'N');
    struct Case {
        const char* name;
        std::vector<std::string> models;   // one file each
        std::vector<std::string> entries;  // their texts; empty: only that they differ
    } const cases[] = {
        {"a long model keeps its number",
         {long67, long67, long67},
         {long67, long63 + " (2)", long63 + " (3)"}},
        {"a model named like a numbered one", {"Model (2)", "Model", "Model"}, {}},
        {"and in other case", {"MODEL (2)", "Model", "model", "Model (3)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 8; ++i) DeleteFileA(tree_.Color("Clash" + std::to_string(i) + ".icm").c_str());
        for (size_t i = 0; i < c.models.size(); ++i)
            CopyWithTextTags(tree_, "Lexmark_X110.icc", "Clash" + std::to_string(i) + ".icm",
                             {{"dmnd", "Clash"}, {"dmdd", c.models[i]}});
        ASSERT_EQ(Update(), CLR_CAT_OK);
        std::vector<std::string> texts;
        for (const std::string& entry : Entries(CLR_CLASS_SCANNER))
            if (entry.compare(0, 8, "Clash - ") == 0) texts.push_back(entry.substr(8));
        ASSERT_EQ(texts.size(), c.models.size()) << "one entry a file";
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_LE(texts[i].size(), 67u);
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(lstrcmpiA(texts[i].c_str(), texts[j].c_str()), 0)
                    << "\"" << texts[i] << "\" and \"" << texts[j] << "\" name two files";
        }
        if (!c.entries.empty()) {
            EXPECT_THAT(texts, UnorderedElementsAreArray(c.entries));
        }
        // Each file's entry begins with its own model's text.
        for (size_t i = 0; i < c.models.size(); ++i) {
            const CLRProfileModel* m =
                Model(CLR_CLASS_SCANNER, ("Clash" + std::to_string(i) + ".icm").c_str());
            ASSERT_TRUE(m);
            const std::string own = c.models[i].substr(0, 40);
            EXPECT_EQ(_strnicmp(m->model, own.c_str(), own.size()), 0) << m->model;
        }
    }
}

TEST_F(Catalogue, TextsFallBackToTheSignaturesAndThenTheFileName) {
    ASSERT_TRUE(DeleteFileA(tree_.Color("Lexmark.icm").c_str()));
    ASSERT_TRUE(DeleteFileA(tree_.Color("UpperRight.icm").c_str()));
    // Only the description: the manufacturer is its first word.
    CopyWithoutTags(tree_, "Lexmark_X110.icc", "DescOnly.icm", {"dmnd", "dmdd"});
    // No text at all: the signatures' texts of "ICCCODES.dll".
    CopyWithoutTags(tree_, "Lexmark_X110.icc", "Signatures.icm", {"desc", "dmnd", "dmdd"});
    // No text and signatures nobody knows: the file name, and no model text.
    CopyWithoutTags(tree_, "Upper_Right.icc", "Nameless.icm", {"desc"});
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER),
                UnorderedElementsAre("Lexmark - X1100 Series", "Lexmark International - X110 Flatbed",
                                     "Nameless - " + std::string(LoadStr(IDS_CLR_CAT_UNKNOWN))));
}

TEST_F(Catalogue, ProfilesTheEngineCannotReadAreLeftOut) {
    tree_.WriteBytes("junk.icm", std::vector<uint8_t>(300, 'j'));
    tree_.CopyFixture("hostile/truncated_curv_tag.icc", "hostile.icm");
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), UnorderedElementsAre(kLexmark, kUpperRight));
    Records records = ReadCatalogFile();
    EXPECT_FALSE(Find(records, "junk.icm"));
    EXPECT_FALSE(Find(records, "hostile.icm"));
    // A listed profile that changes into one the engine cannot read loses
    // its record too.
    ASSERT_TRUE(Find(records, "Lexmark.icm"));
    tree_.WriteBytes("Lexmark.icm", std::vector<uint8_t>(300, 'j'));
    ASSERT_EQ(Update(), CLR_CAT_OK);
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), ElementsAre(kUpperRight));
    EXPECT_FALSE(Find(records = ReadCatalogFile(), "Lexmark.icm"));
    EXPECT_TRUE(Find(records, "UpperRight.icm"));
}

TEST_F(Catalogue, TheFileIsWrittenOnTheFirstCallOrWhenAsked) {
    ASSERT_EQ(Update(0), CLR_CAT_OK);
    EXPECT_TRUE(testkit::FileExists(tree_.Color("icmprof.cat"))) << "the first call writes";
    ASSERT_TRUE(DeleteFileA(tree_.Color("icmprof.cat").c_str()));
    ASSERT_EQ(Update(0), CLR_CAT_OK);
    EXPECT_FALSE(testkit::FileExists(tree_.Color("icmprof.cat")));
    ASSERT_EQ(Update(1), CLR_CAT_OK);
    EXPECT_TRUE(testkit::FileExists(tree_.Color("icmprof.cat")));
    // Another directory, named without its trailing backslash.
    std::string other = testkit::MakeTempDir("profiles");
    ASSERT_TRUE(CopyFileA(IccFixture("Lexmark_X110.icc").c_str(), (other + "scan.icm").c_str(), FALSE));
    CLRFreeProfileCatalog(&cat_);
    ASSERT_EQ(CLRUpdateProfileCatalog(&cat_, other.substr(0, other.size() - 1).c_str(), 1), CLR_CAT_OK);
    EXPECT_TRUE(SamePath(cat_->directory, other));
    EXPECT_THAT(Entries(CLR_CLASS_SCANNER), ElementsAre(kLexmark));
    EXPECT_TRUE(testkit::FileExists(other + "icmprof.cat"));
    CLRFreeProfileCatalog(&cat_);
    testkit::RemoveTree(other);
}

// Fills the stack below the caller with a pattern, so that whatever a later
// call leaves unset shows as that pattern.
__attribute__((noinline)) void SoilStack(uint8_t pattern) {
    volatile uint8_t soil[64 * 1024];
    for (size_t i = 0; i < sizeof soil; ++i) soil[i] = pattern;
}

// Every profile of the colour directory gets the same last-access time.
void SetAccessTimes(const ColourTree& tree) {
    WIN32_FIND_DATAA f;
    HANDLE find = FindFirstFileA(tree.Color("*.icm").c_str(), &f);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do {
        HANDLE h = CreateFileA(tree.Color(f.cFileName).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ,
                               nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << f.cFileName;
        const FILETIME when = {0x12345600, 0x01D00000};
        EXPECT_TRUE(SetFileTime(h, nullptr, &when, nullptr)) << f.cFileName;
        CloseHandle(h);
    } while (FindNextFileA(find, &f));
    FindClose(find);
}

TEST_F(Catalogue, TheFileWrittenTwiceFromTheSameProfilesIsTheSameByteForByte) {
    // A long name and a short one, so that a name's tail could carry another's.
    tree_.CopyFixture("Lexmark_X110.icc", "A scanner profile with a long file name.icm");
    std::vector<uint8_t> written[2];
    for (int run = 0; run < 2; ++run) {
        DeleteFileA(tree_.Color("icmprof.cat").c_str());
        CLRFreeProfileCatalog(&cat_);
        // The same input: reading a profile sets its last-access time.
        ASSERT_NO_FATAL_FAILURE(SetAccessTimes(tree_));
        SoilStack(run ? 0x5A : 0xA5);
        ASSERT_EQ(CLRUpdateProfileCatalog(&cat_, nullptr, 1), CLR_CAT_OK);
        written[run] = tree_.ReadBytes("icmprof.cat");
    }
    ASSERT_GT(written[0].size(), 8u + CLR_CAT_RECORD_SIZE);
    EXPECT_TRUE(written[0] == written[1]) << "nothing of the memory of the moment reaches the file";
    for (const CLRProfileCatalogRecord& r : ReadCatalogFile()) {
        SCOPED_TRACE(FileOf(r));
        const WIN32_FIND_DATAA* f = reinterpret_cast<const WIN32_FIND_DATAA*>(r.findData);
        for (size_t i = strlen(f->cFileName); i < sizeof f->cFileName; ++i)
            ASSERT_EQ(f->cFileName[i], 0) << "the name's tail is zero, at " << i;
        for (size_t i = strlen(f->cAlternateFileName); i < sizeof f->cAlternateFileName; ++i)
            ASSERT_EQ(f->cAlternateFileName[i], 0) << "the short name's tail is zero, at " << i;
        // The structure's padding: record bytes 438 and 439.
        EXPECT_EQ(r.findData[318], 0);
        EXPECT_EQ(r.findData[319], 0);
    }
}

TEST_F(Catalogue, ScannerTextsByIndex) {
    ASSERT_EQ(Update(), CLR_CAT_OK);
    const int count = CLRGetScannerMfgCount(cat_);
    ASSERT_EQ(count, 2);
    const std::string lexName = CLRGetProfileMfg(cat_, CLR_CLASS_SCANNER, 0)->manufacturer;
    const std::string lexModel = CLRGetProfileMfg(cat_, CLR_CLASS_SCANNER, 0)->models[0].model;
    const std::string unknown = LoadStr(IDS_CLR_CAT_UNKNOWN);
    const struct {
        int mfg, model;
        std::string mfgText, modelText;
    } cases[] = {
        {0, 0, lexName, lexModel},
        {0, -1, lexName, ""},
        {0, 1, lexName, ""},
        {count, 0, LoadStr(IDS_CLR_CAT_OTHER), ""},
        {count + 1, 0, LoadStr(IDS_CLR_CAT_CUSTOM), ""},
        {count + 2, 0, "", ""},
        {-1, 0, "", ""},
        {-2, -2, LoadStr(IDS_CLR_CLASS_DEVICE), unknown},
        {CLR_CAT_NO_PROFILE_INDEX, 0, unknown, LoadStr(IDS_CLR_CAT_UNCALIBRATED)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mfg << ", " << c.model);
        char mfg[CLR_PATH_SIZE] = "x", model[CLR_PATH_SIZE] = "y";
        CLRGetScannerProfileText(cat_, c.mfg, c.model, mfg, model);
        EXPECT_EQ(mfg, c.mfgText);
        EXPECT_EQ(model, c.modelText);
    }
    int n = -7;
    EXPECT_EQ(CLRGetProfileModelCount(cat_, CLR_CLASS_SCANNER, 0, &n), CLR_CAT_OK);
    EXPECT_EQ(n, 1);
    for (int bad : {-1, count, 99999})
        EXPECT_EQ(CLRGetProfileModelCount(cat_, CLR_CLASS_SCANNER, bad, &n), CLR_CAT_NONE) << bad;
    EXPECT_EQ(CLRGetProfileModelCount(cat_, 4, 0, &n), CLR_CAT_NONE);
    EXPECT_EQ(CLRGetProfileModelCount(nullptr, CLR_CLASS_SCANNER, 0, &n), CLR_CAT_NONE);
    EXPECT_STREQ(CLRGetDeviceClassName(CLR_CLASS_COMPOSITE), LoadStr(IDS_CLR_CLASS_COMPOSITE));
    EXPECT_STREQ(CLRGetDeviceClassName(CLR_CLASS_SEPARATIONS), LoadStr(IDS_CLR_CLASS_SEPARATIONS));
    EXPECT_STREQ(CLRGetDeviceClassName(CLR_CLASS_MONITOR), LoadStr(IDS_CLR_CLASS_DEVICE));
    EXPECT_EQ(CLRFreeProfileCatalog(&cat_), CLR_CAT_OK);
    EXPECT_FALSE(cat_);
    EXPECT_EQ(CLRFreeProfileCatalog(&cat_), CLR_CAT_NONE);
}

TEST(CatalogueWithoutEngine, GivesNoCatalogue) {
    {
        ColourTree tree;  // no system profile
        tree.CopyFixture("Lexmark_X110.icc", "Lexmark.icm");
        CLRProfileCatalog* cat = reinterpret_cast<CLRProfileCatalog*>(1);
        EXPECT_EQ(CLRUpdateProfileCatalog(&cat, nullptr, 1), CLR_CAT_NO_ENGINE);
        EXPECT_FALSE(cat);
        EXPECT_FALSE(testkit::FileExists(tree.Color("icmprof.cat")));
    }
    std::string empty = testkit::MakeTempDir("noengine");
    ColourTree tree(empty);  // a system profile, no engine
    tree.MakeStandardProfiles();
    testkit::MsgBoxWatcher boxes(GetCurrentProcessId());
    ASSERT_TRUE(CLRReadSystemProfileState());
    CLRProfileCatalog* cat = nullptr;
    EXPECT_EQ(CLRUpdateProfileCatalog(&cat, nullptr, 1), CLR_CAT_NO_ENGINE);
    EXPECT_FALSE(cat);
    EXPECT_EQ(CLRUpdateProfileCatalog(&cat, nullptr, 1), CLR_CAT_NO_ENGINE);
    ASSERT_TRUE(boxes.WaitForBoxes(1, 10000));
    EXPECT_EQ(boxes.Boxes().size(), 1u) << "the engine's box, once";
    testkit::RemoveTree(empty);
}

}  // namespace
