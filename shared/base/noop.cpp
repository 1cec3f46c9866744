#include "shared/noop.h"

void NoOperation(...) {}
