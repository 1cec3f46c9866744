// The direct path of 8-bit samples through chains whose ends are matrix
// displays or a connection space itself: device RGB through its curves and
// colorant matrix, the other end's inverse matrix and inverse curves, with
// no sampled grid and no per-pixel pass through the stages. It gives the
// stages' results within one 8-bit level and costs next to nothing to set
// up (a few hundred curve values).
//
// The links record what their ends are (DirectEnd); Join keeps the two outer
// ends when the chain meets in the connection space, and any other stage
// appended forgets them, so a chain carries a direct path only while its
// stages are exactly those of its ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sprof/core/iccprofile.h"

namespace sprof {

struct PixelBuffer;

// One end of a chain.
struct DirectEnd {
    enum Kind {
        kShaper,  // three device curves and the colorant matrix
        kLab,     // the connection space L*a*b* as it is
        kXyz,     // the connection space XYZ as it is
    };
    Kind kind = kLab;
    // kShaper: device value to linear light for each channel, and the XYZ
    // of each colorant in column c (D50 white of Y 1.0).
    std::vector<Curve> curves;
    double colorants[9] = {};
};

// The matrix-shaper end of a profile: its curves and colorants.
std::shared_ptr<const DirectEnd> ShaperEnd(const Profile& p);
// A connection space's own end (Lab or XYZ), null for any other space.
std::shared_ptr<const DirectEnd> PcsEnd(uint32_t space);

class DirectPath;

// The path from head (the input end) to tail (the output end), null when
// none is written for that pair: device RGB to device RGB, device RGB to
// L*a*b*, L*a*b* to device RGB.
std::shared_ptr<const DirectPath> MakeDirectPath(const DirectEnd& head, const DirectEnd& tail);

// Converts 8-bit buffers that fit the path (checked by the caller: channel
// counts, equal sizes, no overlap but pixel for pixel); false when a buffer
// is not 8-bit in and out, which leaves it to the stages.
bool EvaluateDirect(const DirectPath& path, const PixelBuffer& in, const PixelBuffer& out);

}  // namespace sprof
