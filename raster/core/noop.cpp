#include "raster/core/noop.h"

void NoOperation(...) {}
