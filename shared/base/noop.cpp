#include "shared/base/noop.h"

void NoOperation(...) {}
