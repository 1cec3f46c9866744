#include "shared/base/codepage.h"

namespace {
struct CodePageCharset {
    unsigned codePage;
    int charset;
};
const CodePageCharset kCharsets[] = {
    {874, 222},   // Thai
    {932, 128},   // Shift-JIS
    {936, 134},   // GB2312
    {949, 129},   // Hangul
    {950, 136},   // Big5
    {1250, 238},  // East European
    {1251, 204},  // Russian
    {1253, 161},  // Greek
    {1254, 162},  // Turkish
    {1255, 177},  // Hebrew
    {1256, 178},  // Arabic
    {1257, 186},  // Baltic
};

#ifdef _WIN32
unsigned g_codePage = 0;
#endif
}  // namespace

int CharsetOfCodePage(unsigned codePage) {
    for (const CodePageCharset& c : kCharsets) {
        if (c.codePage == codePage) return c.charset;
    }
    return 0;
}

#ifdef _WIN32
int InitDbcsFont() {
    g_codePage = GetACP();
    return 1;
}

unsigned GetLibraryCodePage() { return g_codePage; }

int IsDbcsEnabled() { return GetSystemMetrics(SM_DBCSENABLED); }

int CharsetFromCodePage() { return CharsetOfCodePage(GetACP()); }
#endif
