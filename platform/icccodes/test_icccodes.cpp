// The look-ups through the import library, as the profile catalogue calls them.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/icccodes/icccodes.h"
#include "base/bytes.h"

namespace {
using halvo::FourCC;
}  // namespace

TEST(IccCodes, KnownSignaturesGiveTheirTextsForEveryKind) {
    char text[260];
    for (uint32_t kind : {KP_DEVICE_SCANNER, KP_DEVICE_PRINTER, KP_DEVICE_MONITOR}) {
        EXPECT_EQ(KpIccGetDescFromMfg(kind, FourCC("LEXM"), text, sizeof text), 1);
        EXPECT_STREQ(text, "Lexmark International");
    }
    EXPECT_EQ(KpIccGetDescFromMdl(KP_DEVICE_SCANNER, FourCC("LEXM"), FourCC("X110"), text, sizeof text), 1);
    EXPECT_STREQ(text, "X110 Flatbed");
}

TEST(IccCodes, UnknownSignaturesAndOtherKindsGiveAnEmptyText) {
    char text[260];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(KpIccGetDescFromMfg(KP_DEVICE_SCANNER, FourCC("ZZZZ"), text, sizeof text), 0);
    EXPECT_STREQ(text, "") << "the catalogue replaces an empty text, so it must be empty, not left as it was";
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(KpIccGetDescFromMdl(KP_DEVICE_MONITOR, FourCC("LEXM"), FourCC("X110"), text, sizeof text), 0)
        << "a model is known for its device kind only";
    EXPECT_STREQ(text, "");
}

TEST(IccCodes, TextsAreCutToTheBufferAndEndInZero) {
    char text[8];
    std::memset(text, 'x', sizeof text);
    EXPECT_EQ(KpIccGetDescFromMfg(KP_DEVICE_PRINTER, FourCC("HP  "), text, 8), 1);
    EXPECT_STREQ(text, "Hewlett");
    EXPECT_EQ(KpIccGetDescFromMfg(KP_DEVICE_PRINTER, FourCC("HP  "), nullptr, 0), 1)
        << "no buffer: nothing written";
}
