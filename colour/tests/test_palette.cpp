// Palette files of each version, the text palettes, loading by kind, the
// user inks and adding colours.
#include "colour/clrconvert.h"
#include "colour/clrinks.h"
#include "colour/clrpalette.h"
#include "colour/tests/fakesystem.h"
#include "colour/tools/clrbooks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a colour record for the tests. Value bytes that aren't given stay zero, and the number of
// values isn't checked against the field. Kind and sub-kind are stored after the header call, so
// they hold the arguments whatever that call sets.
CLRColor Rec(int model, std::vector<int> values, int kind = CLR_KIND_USER, int subKind = 0) {
    CLRColor c;
    memset(&c, 0, sizeof c);
    CLRSetConvertedHeader(&c, model);
    c.kind = static_cast<uint8_t>(kind);
    c.subKind = static_cast<uint8_t>(subKind);
    for (size_t i = 0; i < values.size(); ++i) c.value.bytes[i] = static_cast<uint8_t>(values[i]);
    return c;
}

// Appends the low 16 bits with the low byte first: 0x1234 becomes 0x34, 0x12.
void Add16(std::vector<uint8_t>* f, unsigned v) {
    f->push_back(static_cast<uint8_t>(v));
    f->push_back(static_cast<uint8_t>(v >> 8));
}

// Owns the entries of one palette slot and clears them at the end of the scope. Don't copy it:
// both copies would hold the same handle, and both destructors would clear it.
struct Slot {
    CLRPaletteSlot s;
    explicit Slot(int kind = CLR_KIND_USER) {
        memset(&s, 0, sizeof s);
        s.kind = kind;
    }
    ~Slot() { CLRClearSlot(&s); }
    // The address is taken from the handle on each access, so it stays right when a parse has put
    // another handle in the slot. The index isn't checked; tests look at the count first.
    CLRPaletteEntry& operator[](int i) { return static_cast<CLRPaletteEntry*>(MemHandleLock(s.entries))[i]; }
    std::string Name(int i) { return (*this)[i].name; }
};

// The three versions of one palette of colours and names.
std::vector<uint8_t> Named(const std::vector<CLRColor>& colours, const std::vector<std::string>& names,
                           const char* title = "Title") {
    std::vector<uint8_t> f;
    CLRWritePaletteHeader(&f, static_cast<int>(colours.size()), title);
    // Needs a name for each colour, as the two builders below do. This one goes through the
    // program's own writers, while the others lay out their bytes by hand.
    for (size_t i = 0; i < colours.size(); ++i) CLRWritePaletteEntry(&f, &colours[i], names[i].c_str());
    return f;
}
// The short version: version word, count word, then for each colour 12 bytes of record, a length
// byte and the name without a terminator. It has no palette title. A name over 255 characters
// would wrap its length byte.
std::vector<uint8_t> Short(const std::vector<CLRColor>& colours, const std::vector<std::string>& names) {
    std::vector<uint8_t> f;
    Add16(&f, CLR_CPL_SHORT);
    Add16(&f, static_cast<unsigned>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint8_t* b = CLRColorBytes(&colours[i]);
        f.insert(f.end(), b, b + 12);
        f.push_back(static_cast<uint8_t>(names[i].size()));
        f.insert(f.end(), names[i].begin(), names[i].end());
    }
    return f;
}
// The old version: version word, count word, then whole CLRPaletteEntry structures as they lie in
// memory. Names take a fixed field instead of a length byte.
std::vector<uint8_t> Old(const std::vector<CLRColor>& colours, const std::vector<std::string>& names) {
    std::vector<uint8_t> f;
    Add16(&f, CLR_CPL_OLD);
    Add16(&f, static_cast<unsigned>(colours.size()));
    for (size_t i = 0; i < colours.size(); ++i) {
        CLRPaletteEntry e;
        // Clearing the entry first ends a short name with zeros and gives any padding in the
        // structure a fixed value.
        memset(&e, 0, sizeof e);
        e.color = colours[i];
        // A name as long as the field or longer fills it and leaves no terminator, which the test
        // of over-long names relies on.
        memcpy(e.name, names[i].data(), std::min(names[i].size(), sizeof e.name));
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&e);
        f.insert(f.end(), b, b + sizeof e);
    }
    return f;
}

const std::vector<CLRColor> kColours = {Rec(5, {1, 2, 3}), Rec(2, {10, 20, 30, 40}),
                                        Rec(6, {0x2C, 1, 200, 100}), Rec(23, {1, 2, 3, 4})};
// The empty name checks that a zero length byte doesn't put the reader out of step with the colour
// that follows.
const std::vector<std::string> kNames = {"Red one", "Process", "", "Deep"};

TEST(PaletteFiles, EachVersionReadsItsColoursAndNames) {
    for (auto file : {Named(kColours, kNames), Short(kColours, kNames), Old(kColours, kNames)}) {
        Slot slot(CLR_KIND_RGBSTD);
        ASSERT_TRUE(CLRParsePaletteFile(file.data(), file.size(), &slot.s, 0));
        ASSERT_EQ(slot.s.count, 4);
        for (int i = 0; i < 4; ++i) {
            // Only the first 12 bytes are compared, the part of a colour that the short version
            // stores.
            EXPECT_EQ(memcmp(&slot[i].color, &kColours[i], 12), 0) << i;
            EXPECT_EQ(slot.Name(i), kNames[i]);
        }
        // Four colours need room for five: the slot keeps a spare entry beyond its count.
        EXPECT_GE(CLRSlotRoom(&slot.s), 5);
    }
    Slot named;
    std::vector<uint8_t> f = Named(kColours, kNames);
    CLRParsePaletteFile(f.data(), f.size(), &named.s, 0);
    EXPECT_STREQ(named.s.name, "Title");
}

TEST(PaletteFiles, TheNamedVersionRoundTrips) {
    std::vector<uint8_t> f = Named(kColours, kNames);
    Slot slot;
    CLRParsePaletteFile(f.data(), f.size(), &slot.s, 0);
    // The comparison covers the whole image byte for byte, so the title, the count and the name
    // lengths must come back as they were written, not just the colours.
    EXPECT_EQ(CLRPaletteFileImage(&slot.s, "Title"), f);
    // User inks are read under their own kind; the round trip shows that reading them changes
    // nothing that is written back.
    std::vector<uint8_t> inks = clrbooks::UserInksFile();
    Slot ink(CLR_KIND_USERINKS);
    CLRParsePaletteFile(inks.data(), inks.size(), &ink.s, 0);
    EXPECT_EQ(CLRPaletteFileImage(&ink.s, "User inks"), inks);
}

TEST(PaletteFiles, AHeaderOnlyReadGivesTheCount) {
    std::vector<uint8_t> f = Named(kColours, kNames);
    Slot slot;
    // The last argument asks for the header alone, which still fills in the count and the title.
    ASSERT_TRUE(CLRParsePaletteFile(f.data(), f.size(), &slot.s, 1));
    EXPECT_EQ(slot.s.count, 4);
    EXPECT_STREQ(slot.s.name, "Title");
}

TEST(PaletteFiles, AnUnknownVersionOrNothingIsAnEmptyPalette) {
    // In turn: an unknown version word that claims four colours, no bytes at all, half a version
    // word, and two bytes with no count after them. The parser reports success for all four and
    // leaves the slot empty, so callers can't tell them from a valid empty palette by the return
    // value.
    for (std::vector<uint8_t> f : {std::vector<uint8_t>{0xDD, 0xDC, 4, 0}, std::vector<uint8_t>{},
                                   std::vector<uint8_t>{0xDC}, std::vector<uint8_t>{0xDC, 0xDC}}) {
        Slot slot;
        ASSERT_TRUE(CLRParsePaletteFile(f.data(), f.size(), &slot.s, 0));
        EXPECT_EQ(slot.s.count, 0);
    }
}

TEST(PaletteFiles, ATruncatedFileKeepsTheColoursReadWhole) {
    for (const std::vector<uint8_t>& whole :
         {Named(kColours, kNames), Short(kColours, kNames), Old(kColours, kNames)}) {
        // The loop stops short of the full size, so the fourth colour always lacks at least its
        // last byte. A colour counts only when its record and its name are both complete, hence at
        // most three.
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            std::vector<uint8_t> f(whole.begin(), whole.begin() + cut);
            Slot slot;
            ASSERT_TRUE(CLRParsePaletteFile(f.data(), f.size(), &slot.s, 0));
            ASSERT_LE(slot.s.count, 3) << cut;
            for (int i = 0; i < slot.s.count; ++i) EXPECT_EQ(slot.Name(i), kNames[i]) << cut;
        }
    }
    // The named version's title cut by the end keeps what is there.
    const std::vector<uint8_t> named = Named(kColours, kNames);
    // The title starts after the two version bytes and its length byte. A cut at 3 leaves it
    // empty, 5 leaves "Ti" and 8 the whole "Title"; the count that follows is missing in each
    // case, so it reads as zero.
    for (size_t cut = 3; cut <= 8; ++cut) {
        Slot slot;
        ASSERT_TRUE(CLRParsePaletteFile(named.data(), cut, &slot.s, 0));
        EXPECT_EQ(std::string(slot.s.name), std::string("Title").substr(0, cut - 3)) << cut;
        EXPECT_EQ(slot.s.count, 0) << cut;
    }
}

TEST(PaletteFiles, TheCountIsCappedAndTrustedOnlyAsFarAsTheFileGoes) {
    std::vector<uint8_t> f = Short(kColours, kNames);
    // Bytes 2 and 3 hold the count, low byte first. Only four colours follow, so neither the count
    // nor the memory taken may rest on the claim.
    f[2] = 0xFF, f[3] = 0xFF;  // claims 65,535 colours
    Slot slot;
    ASSERT_TRUE(CLRParsePaletteFile(f.data(), f.size(), &slot.s, 0));
    EXPECT_EQ(slot.s.count, 4);
    // The one entry past the limit is the spare that a slot keeps.
    EXPECT_LE(CLRSlotRoom(&slot.s), CLR_PALETTE_LIMIT + 1);
    // Here the 4000 colours are really in the file, so it is the limit that stops the reading and
    // not the end of the data.
    std::vector<CLRColor> many(4000, Rec(5, {9, 9, 9}));
    std::vector<uint8_t> big = Short(many, std::vector<std::string>(4000, "c"));
    Slot capped;
    CLRParsePaletteFile(big.data(), big.size(), &capped.s, 0);
    EXPECT_EQ(capped.s.count, CLR_PALETTE_LIMIT);
}

TEST(PaletteFiles, NamesAlwaysEndWithinTheirFields) {
    // Old entries whose 32-byte name has no terminator, and a 100-character
    // palette name in the named version (79 kept, the colours still read).
    std::vector<uint8_t> old = Old(kColours, std::vector<std::string>(4, std::string(40, 'n')));
    Slot slot;
    CLRParsePaletteFile(old.data(), old.size(), &slot.s, 0);
    ASSERT_EQ(slot.s.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(slot.Name(i), std::string(31, 'n'));
    std::string title(100, 't');
    std::vector<uint8_t> named;
    // The named version by hand: version word, title length, title, count word, then for each
    // colour 12 bytes, a name length and the name.
    Add16(&named, CLR_CPL_NAMED);
    // The reader must step over all 100 characters even though it keeps 79; otherwise it would
    // take the count from the middle of the title.
    named.push_back(100);
    named.insert(named.end(), title.begin(), title.end());
    Add16(&named, 1);
    const uint8_t* b = CLRColorBytes(&kColours[0]);
    named.insert(named.end(), b, b + 12);
    // The same rule holds for a colour name: 50 characters are stored and 31 kept.
    named.push_back(50);
    named.insert(named.end(), 50, 'c');
    Slot n;
    CLRParsePaletteFile(named.data(), named.size(), &n.s, 0);
    EXPECT_EQ(std::string(n.s.name), std::string(79, 't'));
    ASSERT_EQ(n.s.count, 1);
    EXPECT_EQ(n.Name(0), std::string(31, 'c'));
}

TEST(PaletteFiles, FixUpsByKindAndVersion) {
    // Colours without a sub-kind get one on loading: the first two from their model, the next
    // seven from the start of their name. The last already has sub-kind 7 and keeps it, although
    // its name begins like a TOYO colour.
    std::vector<CLRColor> colours = {Rec(1, {5, 0, 100}), Rec(14, {5, 0, 100}), Rec(5, {}), Rec(5, {}),
                                     Rec(5, {}),          Rec(5, {}),           Rec(5, {}), Rec(5, {}),
                                     Rec(5, {}),          Rec(5, {}, 5, 7)};
    std::vector<std::string> names = {"a",           "b",        "PANTONE 12",      "TOYO 3",
                                      "FOCOLTONE 1", "DIC 9",    "SpectraMaster 2", "TRUMATCH 4",
                                      "L*a*b* 5",    "TOYO kept"};
    std::vector<uint8_t> f = Named(colours, names);
    Slot user;
    CLRParsePaletteFile(f.data(), f.size(), &user.s, 0);
    std::vector<int> sub;
    for (int i = 0; i < user.s.count; ++i) sub.push_back(user[i].color.subKind);
    EXPECT_THAT(sub, ElementsAre(3, 12, 2, 10, 8, 11, 9, 1, 13, 7));
    EXPECT_EQ(user[3].color.tint, 0);  // the named version keeps the tint
    std::vector<uint8_t> s = Short({Rec(5, {}, 5, 10)}, {"x"});
    Slot shortUser;
    CLRParsePaletteFile(s.data(), s.size(), &shortUser.s, 0);
    // The short version sets the tint to 100, where the named version above left a user colour at
    // 0.
    EXPECT_EQ(shortUser[0].color.tint, 100);
    std::vector<uint8_t> focol = Named({Rec(2, {1, 2, 3, 4})}, {"F"});
    Slot fixed(CLR_KIND_FOCTONE);
    CLRParsePaletteFile(focol.data(), focol.size(), &fixed.s, 0);
    // In a fixed palette even the named version gets full tint, so the kind of the slot matters as
    // well as the version of the file.
    EXPECT_EQ(fixed[0].color.tint, 100);
    // Under the TRUMATCH kind the leading brand word and the blanks after it are removed from the
    // name; a name without that word is kept whole.
    std::vector<uint8_t> old = Old({Rec(2, {}), Rec(2, {})}, {"TRUMATCH   12-a", "Other"});
    Slot tru(CLR_KIND_TRU);
    CLRParsePaletteFile(old.data(), old.size(), &tru.s, 0);
    EXPECT_EQ(tru.Name(0), "12-a");
    EXPECT_EQ(tru.Name(1), "Other");
}

// --- text palettes ---

TEST(TextPalettes, PalLinesAreNamedCmykPercentages) {
    // Seven lines that give four colours: the one with a blank name and the one without quotes are
    // dropped. Values may be parted by commas or spaces, and a line may end with or without a
    // carriage return.
    std::string text =
        "\"Sky\" 120, 5, 30, 0\r\n\"   \" 1 2 3 4\n\"Night\" -5 0 0 100\nno name 1 2 3 4\n\"Half\" 7\n\"" +
        std::string(40, 'L') + "\" 1 1 1 1\n";
    Slot slot;
    ASSERT_TRUE(CLRParsePalText(text.data(), text.size(), &slot.s));
    ASSERT_EQ(slot.s.count, 4);
    EXPECT_EQ(slot.Name(0), "Sky");
    // 120 is held at 100, and below the -5 of "Night" at 0.
    EXPECT_THAT(std::vector<int>(slot[0].color.value.bytes, slot[0].color.value.bytes + 4),
                ElementsAre(100, 5, 30, 0));
    EXPECT_EQ(slot[0].color.model, CLR_MODEL_CMYK);
    EXPECT_EQ(slot[0].color.kind, CLR_KIND_USER);
    EXPECT_EQ(slot[1].color.value.bytes[0], 0);
    // "Half" gives a single number and is still accepted.
    EXPECT_EQ(slot[2].color.value.bytes[0], 7);
    EXPECT_EQ(slot.Name(3), std::string(31, 'L'));
    // Text palettes are converted as they are read, so the slot is marked for saving.
    EXPECT_TRUE(slot.s.needsSaving);
}

TEST(TextPalettes, StopAtTheLimitAndCutLongLines) {
    std::string text;
    // 3100 lines are more than the limit allows; the surplus is left out.
    for (int i = 0; i < 3100; ++i) text += "\"c\" 1 2 3 4\n";
    Slot slot;
    CLRParsePalText(text.data(), text.size(), &slot.s);
    EXPECT_EQ(slot.s.count, CLR_PALETTE_LIMIT);
    // The numbers past the 79th character of a line are not read.
    std::string longLine = "\"c\"" + std::string(70, ' ') + "1 2 3 4 5 6";
    Slot cut;
    CLRParsePalText(longLine.data(), longLine.size(), &cut.s);
    ASSERT_EQ(cut.s.count, 1);
    EXPECT_THAT(std::vector<int>(cut[0].color.value.bytes, cut[0].color.value.bytes + 4),
                ElementsAre(1, 2, 3, 0));
}

TEST(TextPalettes, IplInksAndTintedProcessColours) {
    FakeSystem sys;
    // Gives ink 185 the name that the first line of the text looks up.
    sys.Put(sys.Data("quelmark.ink"), std::string("185 255 0 0 \"Flame\"\n"));
    // P takes an ink number and a tint, U four process values and a tint. P 0 becomes process
    // black, whereas the unknown ink 999 and the letter X are dropped. Leading blanks are allowed.
    std::string text = "P 185 50\n  P 0 150\nU 100 50 20 0 50\nU 300 10 10 10 200\nP 999 10\nX 1 2\n";
    Slot slot;
    ASSERT_TRUE(CLRParseIplText(text.data(), text.size(), &slot.s));
    ASSERT_EQ(slot.s.count, 4);
    EXPECT_EQ(slot[0].color.model, CLR_MODEL_PANTONE);
    EXPECT_EQ(slot[0].color.kind, CLR_KIND_PAN_SPOT);
    EXPECT_EQ(slot[0].color.value.spot.number, 185);
    EXPECT_EQ(slot[0].color.value.spot.tint, 50);
    EXPECT_EQ(slot.Name(0), "PANTONE Flame CV");
    EXPECT_EQ(slot[1].color.model, CLR_MODEL_CMYK);
    EXPECT_EQ(slot[1].color.value.bytes[3], 100);  // a tint past 100 saturates
    EXPECT_EQ(slot.Name(1), "No ink");
    // The tint is worked into the values: 100, 50, 20 and 0 at 50 percent.
    EXPECT_THAT(std::vector<int>(slot[2].color.value.bytes, slot[2].color.value.bytes + 4),
                ElementsAre(50, 25, 10, 0));
    // Both the value 300 and the tint 200 are held at 100, so the other three inks stay at 10.
    EXPECT_THAT(std::vector<int>(slot[3].color.value.bytes, slot[3].color.value.bytes + 4),
                ElementsAre(100, 10, 10, 10));
    EXPECT_EQ(slot.Name(2), "");
}

// --- loading by kind ---

struct Set {
    // A palette set with its notifications recorded. Slot 0 holds the user palette; the tests find
    // the other kinds in slot 1, whichever was loaded last.
    CLRPaletteSet set;
    std::vector<unsigned> messages;
    Set() {
        memset(&set, 0, sizeof set);
        set.slots[0].kind = CLR_KIND_USER;
        CLRInitPaletteSlots(&set);
        strcpy(set.iniPath, "C:\\cfg\\halvoapp.ini");
        set.notify = [](void* data, unsigned message, unsigned wParam, long) {
            // Packs message and parameter into one number, readable as long as the parameter is
            // below 10000: message 21123 with 1026 becomes 211231026.
            static_cast<Set*>(data)->messages.push_back(message * 10000 + wParam);
        };
        // The set keeps the address of this object, so a Set must stay where it was built; a copy
        // would still report to the original.
        set.notifyData = this;
    }
    ~Set() { CLRFreePaletteSet(&set); }
};

TEST(LoadPalette, FixedPalettesComeFromTheDataDirectoryOrTheBooks) {
    // Declared before the Set, so that the fake system outlives it: locals are destroyed in
    // reverse order.
    FakeSystem sys;
    sys.Put(sys.Data("trumatch.cpl"), Named(kColours, kNames));
    sys.Put(sys.Data("quelmark.ink"), std::string("3 1 2 3\n9 4 5 6 \"Nine\"\n"));
    sys.Put(sys.Data("pantone.hex"), clrbooks::HexFile());
    Set s;
    // Asking for the count is enough to load the palette; no load call comes before it.
    EXPECT_EQ(CLRGetPaletteCount(&s.set, CLR_KIND_TRU), 4);
    EXPECT_EQ(s.set.slots[1].kind, CLR_KIND_TRU);
    // Loading another fixed kind replaces what slot 1 held.
    EXPECT_EQ(CLRGetPaletteCount(&s.set, CLR_KIND_PAN_SPOT), 2);
    CLRPaletteEntry* e = CLRLockPalette(&s.set, CLR_KIND_PAN_SPOT);
    EXPECT_EQ(e[1].color.model, CLR_MODEL_PANTONE);
    EXPECT_EQ(e[1].color.tint, 100);
    EXPECT_STREQ(e[1].name, "PANTONE Nine CV");
    EXPECT_EQ(CLRGetPaletteCount(&s.set, CLR_KIND_PAN_HEX), CLR_HEX_COUNT);
    // This kind has no file to load without a path. It is refused without a warning, as the list
    // checked below shows.
    EXPECT_FALSE(CLRLoadPalette(&s.set, CLR_KIND_CUSFIXED, nullptr));
    EXPECT_FALSE(CLRLoadPalette(&s.set, CLR_KIND_DIC, nullptr));  // no such file: warned, empty
    EXPECT_EQ(s.set.slots[1].count, 0);
    // A warning is recorded as a number and the path: 1 for a file that can't be opened, 2 for one
    // that can't be created.
    EXPECT_THAT(sys.warnings, ElementsAre("1:" + sys.Data("dic.cpl")));
}

TEST(LoadPalette, TheUserPaletteByItsExtension) {
    FakeSystem sys;
    // The mixed case of the extension must not matter.
    sys.Put("C:\\p\\old.PaL", std::string("\"Sky\" 1 2 3 4\n"));
    sys.Put("C:\\p\\user.cpl", clrbooks::UserPaletteFile());
    Set s;
    // The user palette's path is remembered under the path of the ini file, and the load without a
    // path argument starts from there.
    sys.palettePaths[s.set.iniPath] = "C:\\p\\old.PaL";
    ASSERT_TRUE(CLRLoadUserPalette(&s.set));
    EXPECT_EQ(s.set.slots[0].count, 1);
    // A converted text palette has no ".cpl" file of its own yet, so it needs saving; the ".cpl"
    // palette loaded next comes in unchanged.
    EXPECT_TRUE(s.set.slots[0].needsSaving);
    ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\user.cpl"));
    EXPECT_EQ(s.set.slots[0].count, 12);
    EXPECT_FALSE(s.set.slots[0].changed);
    // A successful load also replaces the remembered path.
    EXPECT_EQ(sys.palettePaths[s.set.iniPath], "C:\\p\\user.cpl");
    EXPECT_FALSE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\noextension"));
}

TEST(LoadPalette, TheUserPaletteIsSavedUnderItsKey) {
    FakeSystem sys;
    sys.Put("C:\\p\\old.ipl", std::string("U 100 50 20 0 50\n"));
    Set s;
    ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\old.ipl"));
    CLRNewUserPalette(&s.set, &s.set.slots[0], 0);
    // The new palette must not keep the path of the ".ipl" file loaded before it, or saving would
    // write palette data over that text.
    EXPECT_EQ(std::string(s.set.slots[0].path), sys.customDir + "quelmark.cpl");
    CLRColor c = Rec(5, {1, 2, 3});
    CLRAddPaletteColor(&s.set, &c, "One");
    ASSERT_TRUE(CLRSaveUserPalette(&s.set));
    EXPECT_FALSE(s.set.slots[0].needsSaving);
    // Saving records where the palette went, so a later session can find it.
    EXPECT_EQ(sys.palettePaths[s.set.iniPath], sys.customDir + "quelmark.cpl");
    // The second Set has the same ini path and so picks up the path that the save recorded, which
    // checks the file and the setting together.
    Set again;
    ASSERT_TRUE(CLRLoadUserPalette(&again.set));
    ASSERT_EQ(again.set.slots[0].count, 1);
    EXPECT_STREQ(CLRLockPalette(&again.set, CLR_KIND_USER)[0].name, "One");
    // A failed save returns false and warns once.
    sys.unwritable.insert(sys.customDir + "quelmark.cpl");
    EXPECT_FALSE(CLRSaveUserPalette(&s.set));
    EXPECT_EQ(sys.warnings.size(), 1u);
}

TEST(LoadPalette, AnUnreadableUserPaletteIsEmptyAndNeedsSaving) {
    FakeSystem sys;
    Set s;
    EXPECT_FALSE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\gone.cpl"));
    EXPECT_EQ(s.set.slots[0].count, 0);
    // An empty user palette still gets its full starting room, so colours can be added at once.
    EXPECT_GE(CLRSlotRoom(&s.set.slots[0]), CLR_USER_PALETTE_ROOM);
    EXPECT_TRUE(s.set.slots[0].needsSaving);
}

// Only the file name has an extension: a dot in a folder name, or a
// trailing one, is none, and such a path is not read at all.
TEST(LoadPalette, TheExtensionIsTheFileNamesOwn) {
    struct Case {
        const char* path;
        const char* text;  // the file's text; null: a ".cpl" palette of 12 colours
        CLRLoadResult result;
        int count;
    } cases[] = {
        {"C:\\my.pal\\plain", nullptr, CLR_LOAD_NOT_READ, 0},
        {"C:\\my.cpl\\plain", nullptr, CLR_LOAD_NOT_READ, 0},
        {"C:\\old.pal/plain", nullptr, CLR_LOAD_NOT_READ, 0},
        {"C:plain", nullptr, CLR_LOAD_NOT_READ, 0},
        {"C:\\p\\plain.", nullptr, CLR_LOAD_NOT_READ, 0},
        {"C:\\my.cpl\\sky.PAL", "\"Sky\" 1 2 3 4\n", CLR_LOAD_READ, 1},
        {"C:\\my.cpl/sky.Ipl", "U 1 2 3 4 100\n", CLR_LOAD_READ, 1},
        {"C:\\my.pal\\user.cpl", nullptr, CLR_LOAD_READ, 12},
        {"C:\\my.pal\\user.other", nullptr, CLR_LOAD_READ, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FakeSystem sys;
        // The files without an extension hold a good palette too, so that
        // reading one by mistake shows.
        if (c.text)
            sys.Put(c.path, std::string(c.text));
        else
            sys.Put(c.path, clrbooks::UserPaletteFile());
        Set s;
        // The path is loaded twice, once for the detailed result and once for the plain one. The
        // count after both shows that a second load replaces the colours instead of adding to
        // them.
        EXPECT_EQ(CLRLoadPaletteResult(&s.set, CLR_KIND_USER, c.path), c.result);
        EXPECT_EQ(CLRLoadPalette(&s.set, CLR_KIND_USER, c.path), c.result == CLR_LOAD_READ);
        EXPECT_EQ(s.set.slots[0].count, c.count);
        // A path without an extension is turned down silently; it is no unreadable file.
        EXPECT_THAT(sys.warnings, IsEmpty());
    }
}

// The text palettes are read under the busy cursor, stepped every 25 lines;
// a file that cannot be read is warned of once the cursor is back. A ".cpl"
// palette is one read, without the cursor.
TEST(LoadPalette, TextPalettesAreReadUnderTheBusyCursor) {
    std::string pal, ipl;
    // 60 lines pass the marks at 25 and 50, hence two steps.
    for (int i = 0; i < 60; ++i) {
        pal += "\"c\" 1 2 3 4\n";
        ipl += "U 1 2 3 4 100\n";
    }
    const std::pair<const char*, std::string> files[] = {{"C:\\p\\long.pal", pal}, {"C:\\p\\long.ipl", ipl}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.first);
        FakeSystem sys;
        sys.Put(file.first, file.second);
        Set s;
        ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USER, file.first));
        EXPECT_EQ(s.set.slots[0].count, 60);
        EXPECT_THAT(sys.cursor, ElementsAre("begin", "read", "step", "step", "end"));
        sys.cursor.clear();
        // Takes the extension with its dot from the file just loaded, so that the missing file
        // goes through the same text reader.
        std::string gone = std::string("C:\\p\\gone") + strrchr(file.first, '.');
        EXPECT_FALSE(CLRLoadPalette(&s.set, CLR_KIND_USER, gone.c_str()));
        // The cursor must be given back on the failing path too, with no steps because no lines
        // were read.
        EXPECT_THAT(sys.cursor, ElementsAre("begin", "read", "end"));
        EXPECT_THAT(sys.warnings, ElementsAre("1:" + gone));
        EXPECT_TRUE(s.set.slots[0].needsSaving);
    }
    FakeSystem sys;
    sys.Put("C:\\p\\user.cpl", clrbooks::UserPaletteFile());
    Set s;
    ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\user.cpl"));
    EXPECT_THAT(sys.cursor, IsEmpty());
}

// Memory that runs out while a user palette loads is told apart from a file
// that cannot be read, and shown with the fatal box.
TEST(LoadPalette, MemoryThatRunsOutIsNoUnreadableFile) {
    // The two missing files belong here too: with no memory to be had they report that, and not a
    // file that can't be read.
    const char* paths[] = {"C:\\p\\user.cpl", "C:\\p\\sky.pal", "C:\\p\\sky.ipl", "C:\\p\\gone.cpl",
                           "C:\\p\\gone.pal"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        FakeSystem sys;
        sys.Put("C:\\p\\user.cpl", clrbooks::UserPaletteFile());
        sys.Put("C:\\p\\sky.pal", std::string("\"Sky\" 1 2 3 4\n"));
        sys.Put("C:\\p\\sky.ipl", std::string("U 1 2 3 4 100\n"));
        Set s;
        // Makes the next allocation fail until -1 restores normal service. The result is kept in a
        // variable because a fatal assertion in between would leave the test early and let the
        // failure spill into later tests.
        MemHandleFailAfter(0);
        CLRLoadResult result = CLRLoadPaletteResult(&s.set, CLR_KIND_USER, path);
        MemHandleFailAfter(-1);
        EXPECT_EQ(result, CLR_LOAD_NO_MEMORY);
        EXPECT_THAT(sys.fatals, ElementsAre(1000));
        EXPECT_EQ(sys.palettePaths.count(s.set.iniPath), 0u) << "nothing read, nothing written back";
    }
}

// --- user inks ---

TEST(UserInks, AMissingFileIsCreatedWithTheFiveDefaultInks) {
    FakeSystem sys;
    CLRPaletteSlot* inks = nullptr;
    // Asking for the inks creates the missing file, then reads it.
    ASSERT_TRUE(CLRGetUserInks(&inks));
    ASSERT_EQ(inks->count, 5);
    std::vector<std::string> names;
    CLRPaletteEntry* e = static_cast<CLRPaletteEntry*>(MemHandleLock(inks->entries));
    for (int i = 0; i < 5; ++i) names.push_back(e[i].name);
    EXPECT_THAT(names, ElementsAre("Black", "Red", "Green", "Blue", "White"));
    EXPECT_EQ(e[1].color.model, CLR_MODEL_USERINK);
    EXPECT_EQ(e[1].color.kind, CLR_KIND_USERINKS);
    EXPECT_EQ(e[1].color.tint, 100);
    // The third byte is the red one, and the fourth holds the full tint of 100.
    EXPECT_THAT(std::vector<int>(e[1].color.value.bytes, e[1].color.value.bytes + 4),
                ElementsAre(0, 0, 255, 100));
    EXPECT_THAT(sys.writes, ElementsAre(sys.UserInks()));
    // A reference past the last ink writes nothing.
    CLRColor ref = Rec(CLR_MODEL_USERINK_REF, {5, 0, 50}), out = Rec(9, {1, 2, 3, 4});
    EXPECT_FALSE(CLRResolveUserInkRef(&ref, &out));
    // The output still has model 9, the one it was built with.
    EXPECT_EQ(out.model, CLR_MODEL_GRAY255);
    ref.value.bytes[0] = 4;
    ASSERT_TRUE(CLRResolveUserInkRef(&ref, &out));
    // The reference's tint takes the place of the ink's own 100, both in the tint field and in the
    // fourth value byte.
    EXPECT_EQ(out.tint, 50);
    EXPECT_EQ(out.value.bytes[3], 50);
}

TEST(UserInks, AFileThatCannotBeReadIsNeverOverwritten) {
    FakeSystem sys;
    sys.Put(sys.UserInks(), clrbooks::UserInksFile());
    // The file exists but can't be opened, which must not be mistaken for a missing one: writing
    // the default inks here would destroy the user's own.
    sys.unreadable.insert(sys.UserInks());
    CLRPaletteSlot* inks = nullptr;
    ASSERT_TRUE(CLRGetUserInks(&inks));
    EXPECT_EQ(inks->count, 0);
    // Were the empty slot marked for saving, a later save would replace the good file with
    // nothing.
    EXPECT_FALSE(inks->needsSaving);
    // Asking again neither writes the file nor warns a second time.
    ASSERT_TRUE(CLRGetUserInks(&inks));
    EXPECT_THAT(sys.writes, IsEmpty());
    EXPECT_EQ(sys.files[sys.UserInks()], clrbooks::UserInksFile());
    EXPECT_EQ(sys.warnings.size(), 1u);
}

// A missing file that cannot be created: one box for the creation, one for
// the file that still cannot be opened.
TEST(UserInks, AMissingFileThatCannotBeCreatedWarnsOnce) {
    FakeSystem sys;
    sys.unwritable.insert(sys.UserInks());
    CLRPaletteSlot* inks = nullptr;
    ASSERT_TRUE(CLRGetUserInks(&inks));
    EXPECT_EQ(inks->count, 0);
    // The order follows the steps: creating fails first, then opening the file that still isn't
    // there.
    EXPECT_THAT(sys.warnings, ElementsAre("2:" + sys.UserInks(), "1:" + sys.UserInks()));
}

TEST(UserInks, AddedInksAreSavedBeforeTheyAreHandedOut) {
    FakeSystem sys;
    sys.Put(sys.UserInks(), clrbooks::UserInksFile());
    Set s;
    ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USERINKS, nullptr));
    EXPECT_EQ(s.set.slots[1].count, 7);
    CLRColor ink = Rec(CLR_MODEL_USERINK, {1, 2, 3, 100}, CLR_KIND_USERINKS);
    // The file holds seven inks, so the new one gets index 7, which is also what a reference to it
    // must store.
    EXPECT_EQ(CLRAddPaletteColor(&s.set, &ink, "Eighth"), 7);
    EXPECT_EQ(s.set.slots[1].count, 8);  // the context's slot sees the shared inks
    EXPECT_THAT(s.messages, ElementsAre(21123u * 10000 + 1026u));
    CLRColor ref = Rec(CLR_MODEL_USERINK_REF, {7, 0, 100}), out;
    ASSERT_TRUE(CLRResolveUserInkRef(&ref, &out));
    // By the time the reference resolves, the file has been written exactly once. A reference to
    // an ink that is not on disk would mean nothing to the next session.
    EXPECT_THAT(sys.writes, ElementsAre(sys.UserInks()));
    // Parses the written bytes afresh, so the check doesn't rest on the inks in memory.
    Slot reread(CLR_KIND_USERINKS);
    CLRParsePaletteFile(sys.files[sys.UserInks()].data(), sys.files[sys.UserInks()].size(), &reread.s, 0);
    EXPECT_EQ(reread.s.count, 8);
    EXPECT_EQ(reread.Name(7), "Eighth");
    // Only plain models join the user inks.
    CLRColor ref2 = Rec(CLR_MODEL_USERINK_REF, {0, 0, 100}, CLR_KIND_USERINKS);
    // A reference as an ink would point back into the same list, so it is refused with -1.
    EXPECT_EQ(CLRAddPaletteColor(&s.set, &ref2, "No"), -1);
}

TEST(AddPaletteColor, AFailedGrowthLeavesThePaletteAsItWas) {
    FakeSystem sys;
    Set s;
    CLRNewUserPalette(&s.set, &s.set.slots[0], 1);
    CLRColor c = Rec(5, {1, 2, 3});
    int added = 0;
    // One entry is always kept spare. The loop stops when the count is one below the room, so that
    // the next colour has to make the palette grow. The counter doubles as the index each call
    // should return.
    while (s.set.slots[0].count + 1 < CLRSlotRoom(&s.set.slots[0])) {
        ASSERT_EQ(CLRAddPaletteColor(&s.set, &c, "c"), added);
        ++added;
    }
    // Cleared so that a failed call which still marks the palette as changed would show.
    s.set.slots[0].changed = 0;
    MemHandleFailAfter(0);
    int result = CLRAddPaletteColor(&s.set, &c, "c");
    MemHandleFailAfter(-1);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(s.set.slots[0].count, added);
    EXPECT_FALSE(s.set.slots[0].changed);
    // With memory back, the same call succeeds at the same index, so the failure left the slot
    // usable.
    EXPECT_EQ(CLRAddPaletteColor(&s.set, &c, "c"), added);
}

TEST(AddPaletteColor, AFullUserPaletteReplacesItsLastColour) {
    FakeSystem sys;
    Set s;
    std::vector<CLRColor> many(CLR_PALETTE_LIMIT, Rec(5, {9, 9, 9}));
    std::vector<uint8_t> f = Named(many, std::vector<std::string>(CLR_PALETTE_LIMIT, "c"));
    sys.Put("C:\\p\\full.cpl", f);
    ASSERT_TRUE(CLRLoadPalette(&s.set, CLR_KIND_USER, "C:\\p\\full.cpl"));
    CLRColor c = Rec(5, {1, 2, 3});
    // At the limit the new colour takes the last index and overwrites what was there. The return
    // value is a valid index and not -1, so a caller can't see from it that a colour was lost.
    EXPECT_EQ(CLRAddPaletteColor(&s.set, &c, "last"), CLR_PALETTE_LIMIT - 1);
    EXPECT_EQ(s.set.slots[0].count, CLR_PALETTE_LIMIT);
    EXPECT_STREQ(CLRLockPalette(&s.set, CLR_KIND_USER)[CLR_PALETTE_LIMIT - 1].name, "last");
}

TEST(TintUserInk, ByModel) {
    struct Case {
        CLRColor src;
        std::vector<int> want;
    };
    auto ink = [](int model, std::vector<int> v) {
        CLRColor c = Rec(model, v, CLR_KIND_USERINKS);
        c.tint = 50;
        return c;
    };
    // All inks have a tint of 50. Amounts of ink go halfway to 0 and amounts of light halfway to
    // 255, so 100 becomes 50 in model 2 but 178 in model 5. Signed values move towards their zero:
    // 0xEC is -20 and becomes -10, 0xF6, in model 12, while in model 18 they centre on 128, so 28
    // becomes 78. Model 8 passes through unchanged.
    const Case cases[] = {
        {ink(2, {100, 50, 20, 0}), {50, 25, 10, 0}},  {ink(4, {200, 100, 0}), {100, 50, 0, 0}},
        {ink(5, {0, 100, 255}), {128, 178, 255, 0}},  {ink(6, {10, 0, 200, 0}), {10, 0, 100, 128}},
        {ink(7, {10, 0, 0, 200}), {10, 0, 128, 200}}, {ink(9, {0}), {128, 0, 0, 0}},
        {ink(12, {0, 0xEC, 30}), {128, 0xF6, 15, 0}}, {ink(18, {0, 28, 228}), {128, 78, 178, 0}},
        {ink(8, {1, 0, 0, 0}), {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CLRColor out;
        ASSERT_TRUE(CLRTintUserInk(&c.src, &out)) << c.src.model;
        EXPECT_EQ(out.model, c.src.model);
        EXPECT_THAT(std::vector<int>(out.value.bytes, out.value.bytes + 4),
                    ::testing::ElementsAreArray(c.want))
            << c.src.model;
    }
    CLRColor spot = ink(1, {10, 0, 80, 0}), out;
    CLRTintUserInk(&spot, &out);
    EXPECT_EQ(out.kind, CLR_KIND_PAN_SPOT);
    // A spot colour carries its own tint, 80 here, and the ink's 50 percent is taken of that.
    EXPECT_EQ(out.value.spot.tint, 40);
    // These models have no tinted form, and the call says so by returning false.
    for (int model : {0, 13, 16, 19, 20, 22}) {
        CLRColor none = ink(model, {});
        EXPECT_FALSE(CLRTintUserInk(&none, &out)) << model;
    }
    // Model 5 was tinted above as a user ink; a colour of the ordinary user kind is refused.
    CLRColor plain = Rec(5, {1, 2, 3});
    EXPECT_FALSE(CLRTintUserInk(&plain, &out));
}

}  // namespace
