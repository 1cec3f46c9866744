#include "raster/core/imgnoop.h"

void NoOperation(...) {}
