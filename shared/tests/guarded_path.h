// A path buffer for the path tests, with guard bytes behind it.
#pragma once
#include <string.h>

#include "shared/base/utils.h"

// A path buffer followed by guard bytes that no function may touch.
struct GuardedPath {
    enum { kGuard = 32 };
    char text[MAX_PATH_LEN + kGuard];
    GuardedPath() { memset(text, '#', sizeof text); }
    bool GuardIntact() const {
        for (int i = MAX_PATH_LEN; i < MAX_PATH_LEN + kGuard; ++i) {
            if (text[i] != '#') return false;
        }
        return true;
    }
};
