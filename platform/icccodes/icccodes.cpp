// The signature table of "ICCCODES.dll". The texts are our own; callers
// rely only on a zero-ended text that fits their buffer.
#include "platform/icccodes/icccodes.h"
#include "base/bytes.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

using halvo::FourCC;

struct Maker {
    uint32_t signature;
    const char* text;
};

// Kind, manufacturer and signature together form the key.
struct Model {
    uint32_t kind;
    uint32_t manufacturer;
    uint32_t signature;
    const char* text;
};

// Searched from the top, and the first match wins. Signatures are four characters long; the two
// spaces in "HP  " are part of the value.
const Maker kMakers[] = {
    {FourCC("ADBE"), "Adobe Systems"},
    {FourCC("APPL"), "Apple Computer"},
    {FourCC("EPSO"), "Epson"},
    {FourCC("GOOG"), "Google"},
    {FourCC("HALV"), "Halvo Imaging"},
    {FourCC("HP  "), "Hewlett-Packard"},
    {FourCC("LEXM"), "Lexmark International"},
    {FourCC("QLMK"), "Quelmark Devices"},
};

const Model kModels[] = {
    {KP_DEVICE_SCANNER, FourCC("LEXM"), FourCC("X110"), "X110 Flatbed"},
    {KP_DEVICE_SCANNER, FourCC("HALV"), FourCC("HS24"), "HalvoScan 24"},
    {KP_DEVICE_SCANNER, FourCC("HALV"), FourCC("HS36"), "HalvoScan 36 Duplex"},
    {KP_DEVICE_MONITOR, FourCC("QLMK"), FourCC("Q17C"), "Q17 Colour Display"},
    {KP_DEVICE_MONITOR, FourCC("APPL"), FourCC("STUD"), "Studio Display"},
    {KP_DEVICE_PRINTER, FourCC("EPSO"), FourCC("SP12"), "Stylus Photo 1200"},
    {KP_DEVICE_PRINTER, FourCC("QLMK"), FourCC("QP40"), "QuelPress 40 Proof"},
};

// Copies a text, cut to fit, and tells whether there was one. Null stands for no match and gives
// an empty string and 0.
int Give(const char* text, char* buffer, uint32_t size) {
    // Without room for even the ending zero nothing is written, but the result still tells whether
    // the text exists.
    if (!buffer || size == 0) return text ? 1 : 0;
    // One byte is kept for the zero: "Epson" with size 4 becomes "Eps", and the result is still 1,
    // so the caller is not told of the cut.
    const size_t n = text ? std::min<size_t>(std::strlen(text), size - 1) : 0;
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return text ? 1 : 0;
}

}  // namespace

// The first argument is ignored; a maker is found by its signature alone.
extern "C" int KPAPI KpIccGetDescFromMfg(uint32_t, uint32_t manufacturer, char* buffer, uint32_t size) {
    for (const Maker& m : kMakers)
        if (m.signature == manufacturer) return Give(m.text, buffer, size);
    return Give(nullptr, buffer, size);
}

// A known model under another maker or device kind counts as not found.
extern "C" int KPAPI KpIccGetDescFromMdl(uint32_t deviceKind, uint32_t manufacturer, uint32_t model,
                                         char* buffer, uint32_t size) {
    for (const Model& m : kModels)
        if (m.kind == deviceKind && m.manufacturer == manufacturer && m.signature == model)
            return Give(m.text, buffer, size);
    return Give(nullptr, buffer, size);
}

// The lookups change no shared state, so there is nothing to set up or release.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
