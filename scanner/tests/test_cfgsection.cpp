// A section read and written whole must leave and give exactly what one
// profile call per value leaves and gives: the records used to work so, and
// files written that way are what users have. Each case runs both ways on a
// copy of the same file and compares the bytes.
#include "scanner/cfgsection.h"
#include "scanner/tests/storefixture.h"
#include <cstdio>

using namespace storetest;
using testkit::FileExists;
using testkit::ReadTextFile;
using testkit::WriteTextFile;

namespace {

// The values every case writes, in write order, as the file holds them.
const char* const kKeys[] = {"CoverColor",  "ADFState",        "UIState",         "BedHeight",  "BedWidth",
                             "OpticalRes",  "Protocol",        "ScannerType",     "DriverName", "EntryValid",
                             "BaseSetting", "CurrColorPofile", "ProfileIsGeneric"};
const char* const kTexts[] = {"0", "1",     "0", "14.000000", "8.500000",      "600.000000", "1",
                              "2", "Alpha", "1", "0",         "Maker - Model", "0"};

void Fill(CScanSetting& s) {
    s.CoverColor = 0;
    s.ADFState = 1;
    s.UIState = 0;
    s.BedHeight = 14.0;
    s.BedWidth = 8.5;
    s.OpticalRes = 600.0;
    s.Protocol = 1;
    s.ScannerType = 2;
    s.DriverName = "Alpha";
    s.EntryValid = 1;
    s.BaseSetting = 0;
    s.CurrColorPofile = "Maker - Model";
    s.ProfileIsGeneric = 0;
}

// Every key with its value, one line each.
std::string AllKeys(const std::string& spacing = "") {
    std::string text;
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i)
        text += std::string(kKeys[i]) + spacing + "=" + spacing + kTexts[i] + "\r\n";
    return text;
}

// A setting read as it was before: one call per value, in read order.
void ReadOneByOne(CScanSetting& s) {
    auto number = [&](const char* key) { return s.SetKey(key), s.ReadDouble(-1.0); };
    auto integer = [&](const char* key) { return s.SetKey(key), s.ReadInt(-1); };
    s.CoverColor = integer("CoverColor");
    s.ADFState = integer("ADFState");
    s.UIState = integer("UIState");
    s.BedHeight = number("BedHeight");
    s.BedWidth = number("BedWidth");
    s.OpticalRes = number("OpticalRes");
    s.Protocol = integer("Protocol");
    s.ScannerType = integer("ScannerType");
    s.EntryValid = integer("EntryValid");
    s.SetKey("DriverName");
    s.DriverName = s.ReadString("");
    s.BaseSetting = integer("BaseSetting");
    s.SetKey("CurrColorPofile");
    s.CurrColorPofile = s.ReadString("");
    s.ProfileIsGeneric = integer("ProfileIsGeneric");
}

// The way a setting reached the file before: one call per value, in write order.
void WriteOneByOne(const std::string& path, const char* section) {
    for (size_t i = 0; i < sizeof kKeys / sizeof *kKeys; ++i)
        WritePrivateProfileStringA(section, kKeys[i], kTexts[i], path.c_str());
}

class WholeSections : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        dir_ = cfg_.dir();
    }
    // The file before a case, or none.
    void Put(const std::string& path, const std::string* text) {
        DeleteFileA(path.c_str());
        if (text) {
            ASSERT_TRUE(WriteTextFile(path, *text));
        }
    }
    std::string dir_;
};

struct FileCase {
    const char* what;
    bool exists;
    std::string text;
};

// Line ends shown, for failure messages.
std::string Shown(const std::string& text) {
    std::string out;
    for (char c : text)
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n\n") : std::string(1, c);
    return out;
}

}  // namespace

TEST_F(WholeSections, AWholeWriteLeavesTheFileAsOneCallPerValueDid) {
    const std::string same = AllKeys();
    const FileCase cases[] = {
        {"no file", false, ""},
        {"an empty file", true, ""},
        {"every value in place, laid out by hand", true,
         "; by hand\r\n\r\n[Office]  \r\n\r\n" + AllKeys("  ") + "\r\n[Other]\r\nx=1\r\n"},
        {"one value differs", true,
         "[Office]\r\n\r\n" + same.substr(0, same.size() - 3) + "1\r\n\r\n[Other]\r\n"},
        {"keys in other case and order among unknown ones", true,
         "[Other]\r\nx=1\r\n[Office]\r\nopticalres=1\r\nComment=kept\r\nCOVERCOLOR=5\r\n[Third]\r\ny=2\r\n"},
        {"a comment in the section", true, "[Office]\r\n; note\r\nCoverColor=5\r\n[Other]\r\nx=1\r\n"},
        {"a comment after the section's keys", true,
         "[Office]\r\nCoverColor=5\r\n;trailing\r\n[Other]\r\nx=1\r\n"},
        {"a comment with = in it", true, "[Office]\r\n; old = 1\r\nCoverColor=5\r\n"},
        {"a comment after a no-break space", true, "[Office]\r\n\xA0;c\r\nCoverColor=5\r\n"},
        {"a line without = in the section", true, "[Office]\r\nCoverColor=5\r\nnot a key\r\n[Other]\r\n"},
        {"one of its own keys without =", true, "[Office]\r\nCoverColor\r\nADFState=1\r\n"},
        {"a second section of the name", true,
         "[Office]\r\nCoverColor=5\r\n[Other]\r\n[OFFICE]\r\nADFState=7\r\n"},
        {"the section missing among others, comments and blank lines", true,
         "; top\r\n\r\n[Other]\r\nx=1\r\n; c\r\n\r\n[Third]\r\ny=2\r\n"},
        {"quoted values", true, "[Office]\r\nDriverName=\"Alpha\"\r\nCurrColorPofile='Maker - Model'\r\n"},
        {"some keys missing", true, "[Office]\r\nADFState=1\r\nDriverName=Alpha\r\n"},
        {"empty values", true, "[Office]\r\nDriverName=\r\nCoverColor=\r\n"},
        {"a value with = in it", true, "[Office]\r\nDriverName=A=B\r\n"},
        {"semicolons in values and keys", true, "[Office]\r\nComment=a;b\r\nx;y=1\r\n"},
        {"a long unknown value", true,
         "[Office]\r\nComment=" + std::string(9000, 'x') + "\r\nCoverColor=5\r\n"},
        {"bare carriage returns", true, "[Other]\rx=1\r[Office]\rCoverColor=5\r"},
        {"a header with blanks in other case", true, "[  office ]\r\nCoverColor=5\r\n"},
        {"text after the header's bracket", true, "[Office] ; here\r\nCoverColor=5\r\n"},
        {"a name with a bracket in it", true, "[Office]]\r\nCoverColor=5\r\n[Office]\r\nADFState=3\r\n"},
        {"a broken header before the section", true, "[Offi\r\nk=1\r\n[Office]\r\nCoverColor=5\r\n"},
        {"keys before the first header", true, "CoverColor=5\r\n[Office]\r\nADFState=3\r\n"},
        {"a UTF-8 byte-order mark", true, "\xEF\xBB\xBF[Office]\r\nCoverColor=5\r\n"},
    };
    const std::string before = dir_ + "before.cfg", after = dir_ + "after.cfg";
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put(before, c.exists ? &c.text : nullptr);
        Put(after, c.exists ? &c.text : nullptr);
        WriteOneByOne(before, "Office");
        CScanSetting s(after.c_str(), "Office");
        Fill(s);
        ASSERT_TRUE(s.Save());
        EXPECT_EQ(Shown(ReadTextFile(after)), Shown(ReadTextFile(before)));

        // What was written reads back whole, and as one call per value reads it.
        CScanSetting whole(after.c_str(), "Office");
        whole.Load();
        ExpectSameValues(whole, s);
        CScanSetting each(after.c_str(), "Office");
        ReadOneByOne(each);
        ExpectSameValues(whole, each);
    }
}

TEST_F(WholeSections, TheSectionOfTheLastSettingChosenIsWrittenAsBefore) {
    const std::string cases[] = {
        "",
        "[Protocols]\r\nCurrProtocol=1\r\nCurrSetting=Office\r\n",
        "[Protocols]\r\n; last one\r\nCurrSetting=Old\r\n[Office]\r\nCoverColor=1\r\n",
        "[protocols]\r\nCurrSetting=Old\r\nCurrProtocol=7\r\nMore=1\r\n",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(WriteTextFile(File(), text));
        WritePrivateProfileStringA("Protocols", "CurrProtocol", "1", File().c_str());
        WritePrivateProfileStringA("Protocols", "CurrSetting", "Office (2)", File().c_str());
        const std::string oneByOne = ReadTextFile(File());
        ASSERT_TRUE(WriteTextFile(File(), text));
        ASSERT_TRUE(WriteCurrSetting("Office (2)"));
        EXPECT_EQ(Shown(ReadTextFile(File())), Shown(oneByOne));
        EXPECT_EQ(ReadCurrSetting(), "Office (2)");
    }
}

TEST_F(WholeSections, AValueReadFromTheWholeSectionIsTheOneTheSystemGivesForItsKey) {
    // Double-byte characters where the value is cut: one character of the
    // code page may take two bytes.
    std::string wide = "ww";
    for (int i = 0; i < 150; ++i) wide += "\x82\xA0";
    const std::string text =
        "[S]\r\n"
        "plain=value\r\n"
        "  blanks  =   around it   \r\n"
        "inner=a  b\r\n"
        "dq=\"quoted\"\r\nsq='single'\r\nmixed=\"a'\r\nlead=\"only\r\ntrail=only\"\r\none=\"\r\nempty="
        "\"\"\r\n"
        "inside=\"a\"b\"\r\nspaced=\" x \"\r\n"
        "nothing=\r\n"
        "eq=a=b\r\n"
        "stray\r\nstray=shadowed\r\n"
        "twice=first\r\nTWICE=second\r\n"
        "long=" +
        std::string(300, 'l') + "\r\nqlong=\"" + std::string(300, 'q') + "\"\r\nwide=" + wide +
        "\r\n"
        "big=" +
        std::string(10000, 'b') +
        "\r\n"
        "after=the big one\r\n"
        "tab\t=\ttabbed\t\r\n";
    ASSERT_TRUE(WriteTextFile(File(), text));
    const ProfileSection section = ProfileSection::Read(File().c_str(), "s");
    for (const char* key :
         {"plain", "PLAIN", "blanks", "inner",  "dq",      "sq",      "mixed", "lead",  "trail",
          "one",   "empty", "inside", "spaced", "nothing", "eq",      "stray", "twice", "long",
          "qlong", "wide",  "big",    "after",  "tab",     "missing", ""}) {
        char system[kProfileValueBufferSize] = "";
        GetPrivateProfileStringA("s", key, "", system, sizeof system, File().c_str());
        EXPECT_EQ(section.Value(key), system) << "key \"" << key << "\"";
    }
    EXPECT_EQ(ProfileSection::Read(File().c_str(), "Nowhere").Value("plain"), "");
    EXPECT_EQ(ProfileSection::Read((dir_ + "none.cfg").c_str(), "S").Value("plain"), "");
}
