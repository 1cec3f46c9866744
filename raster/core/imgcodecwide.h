// The wide (SSE2) section of the tile codecs, built in imgcodec_sse2.cpp
// with its own flags (the scalar headers stay out of that file). Internal to
// the codecs.
#pragma once

#include <stdint.h>

// The sum over bytes i from `from` to `to` - 1 of the tile of the difference
// between byte i and byte i - back: |a - b| of the unsigned bytes, or with
// `wrapped` the magnitude of the difference byte a - b (mod 256) read as
// signed, the predictor's table measure. Reads the tile only.
uint64_t IMGWideDiffCost(const uint8_t* tile, int32_t from, int32_t to, int32_t back, int wrapped);
