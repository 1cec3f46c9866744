#include "colour/clrplatform.h"
#include "colour/resource.h"

#include <string.h>

namespace {
const CLRSystem* g_system = nullptr;
}

const CLRSystem* CLRGetSystem() { return g_system ? g_system : CLRDefaultSystem(); }

const CLRSystem* CLRSetSystem(const CLRSystem* system) {
    const CLRSystem* before = CLRGetSystem();
    g_system = system;
    return before;
}

void CLRBeginBusy() {
    if (CLRGetSystem()->beginBusy) CLRGetSystem()->beginBusy();
}
void CLRStepBusy() {
    if (CLRGetSystem()->stepBusy) CLRGetSystem()->stepBusy();
}
void CLREndBusy() {
    if (CLRGetSystem()->endBusy) CLRGetSystem()->endBusy();
}

const char* CLRString(unsigned id) {
    const CLRSystem* s = CLRGetSystem();
    const char* text = s->loadString ? s->loadString(id) : nullptr;
    if (text && *text) return text;
    switch (id) {
        case IDS_CLR_INK_UNKNOWN:
            return "Unknown colour %d";
        case IDS_CLR_NO_INK:
            return "No ink";
        case IDS_CLR_USERINKS_NAME:
            return "User inks";
        case IDS_CLR_USER_PALETTE:
            return "quelmark.cpl";
        case IDS_CLR_HEX_BUILTIN:
            return "Hexachrome Yellow";
        case IDS_CLR_USERINK_BLACK:
            return "Black";
        case IDS_CLR_USERINK_RED:
            return "Red";
        case IDS_CLR_USERINK_GREEN:
            return "Green";
        case IDS_CLR_USERINK_BLUE:
            return "Blue";
        case IDS_CLR_USERINK_WHITE:
            return "White";
        case IDS_CLR_WARN_OPEN:
            return "cannot be opened";
        case IDS_CLR_WARN_CREATE:
            return "cannot be created";
        case IDS_CLR_WARN_OTHER:
            return "cannot be used";
        case IDS_CLR_WARN_CAPTION:
            return "Colour Management";
        case IDS_CLR_WARN_FORMAT:
            return "This file %s:\n%s";
        default:
            return "";
    }
}

int CLRJoinPath(char* out, int size, const char* dir, const char* name) {
    if (!out || size <= 0 || !dir || !name) return 0;
    size_t d = strlen(dir), n = strlen(name);
    bool slash = d > 0 && dir[d - 1] != '\\' && dir[d - 1] != '/';
    size_t total = d + (slash ? 1 : 0) + n;
    if (total + 1 > static_cast<size_t>(size)) return 0;
    memcpy(out, dir, d);
    if (slash) out[d++] = '\\';
    memcpy(out + d, name, n + 1);
    return 1;
}
