// The direct path of 8-bit samples through chains whose ends are matrix
// displays or a connection space itself: device RGB through its curves and
// colorant matrix, the other end's inverse matrix and inverse curves, with
// no sampled grid and no per-pixel pass through the stages. It gives the
// stages' results within one 8-bit level and costs next to nothing to set
// up (a few hundred curve values).
// CMYK input is read from a grid of its input link alone, so that the
// other end stays exact.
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
class Transform;

// One end of a chain.
struct DirectEnd {
    enum Kind {
        kShaper,   // three device curves and the colorant matrix
        kLab,      // the connection space L*a*b* as it is
        kXyz,      // the connection space XYZ as it is
        kSampled,  // a device input whose stages are sampled on a grid
    };
    Kind kind = kLab;
    // kShaper: device value to linear light for each channel, and the XYZ
    // of each colorant in column c (D50 white of Y 1.0).
    std::vector<Curve> curves;
    double colorants[9] = {};
    // kSampled: the link's own stages, device to connection space.
    std::shared_ptr<const Transform> stages;
};

// The matrix-shaper end of a profile: its curves and colorants.
std::shared_ptr<const DirectEnd> ShaperEnd(const Profile& p);
// The end of an input link of four device channels (CMYK): its stages,
// sampled at first use on a grid of 17 nodes an axis, which is how the
// direct path reads them.
std::shared_ptr<const DirectEnd> SampledEnd(const Transform& link);
// A connection space's own end (Lab or XYZ), null for any other space.
std::shared_ptr<const DirectEnd> PcsEnd(uint32_t space);

class DirectPath;

// The path from head (the input end) to tail (the output end), null when
// none is written for that pair: device RGB to device RGB, device RGB to
// L*a*b*, L*a*b* to device RGB, sampled CMYK to device RGB and to L*a*b*.
std::shared_ptr<const DirectPath> MakeDirectPath(const DirectEnd& head, const DirectEnd& tail);

// Converts 8-bit buffers that fit the path (checked by the caller: channel
// counts, equal sizes, no overlap but pixel for pixel); false when a buffer
// is not 8-bit in and out, which leaves it to the stages.
bool EvaluateDirect(const DirectPath& path, const PixelBuffer& in, const PixelBuffer& out);

}  // namespace sprof
