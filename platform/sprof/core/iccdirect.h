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

#include <memory>

#include "platform/sprof/core/iccxform.h"

namespace sprof {

// The direct road of a chain whose two ends (Transform::directHead and
// directTail) make a path, null when none is written for that pair: device
// RGB to device RGB, device RGB to L*a*b*, L*a*b* to device RGB, sampled
// CMYK to device RGB and to L*a*b*. It takes 8-bit samples in and out. A
// sampled CMYK head is measured when the road is made: the path must give
// the stages' results within one 8-bit level in the middle of every cell of
// its grid, else the chain gets no direct road.
std::shared_ptr<const Road> MakeDirectRoad(const Transform& t);

}  // namespace sprof
