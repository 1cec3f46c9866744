// The direct road of 8-bit samples through chains whose ends are matrix
// displays or a connection space itself: device RGB through its curves and
// colorant matrix, the other end's inverse matrix and inverse curves, with
// no sampled grid and no per-pixel pass through the stages. It gives the
// stages' results within one 8-bit level and costs next to nothing to set
// up (a few hundred curve values).
// A device table's input (CMYK, RGB tables) is read as the table road
// reads it (TableHead, icctable.h), and the other end goes on exactly as
// from L*a*b*; a pixel whose linear value lies too near a level's edge for
// the head's bounded error is evaluated through the stages.
//
// The links record what their ends are (DirectEnd); Join keeps the two outer
// ends when the chain meets in the connection space, and any other stage
// appended forgets them, so a chain carries a direct road only while its
// stages are exactly those of its ends.
#pragma once

#include <memory>

#include "platform/sprof/core/iccroads.h"

namespace sprof {

// The direct road of a chain whose two ends (Transform::directHead and
// directTail) make one, null when none is written for that pair: device
// RGB to device RGB, device RGB to L*a*b*, L*a*b* to device RGB, a device
// table (CMYK, RGB) to device RGB. It takes 8-bit samples in and out, and
// gives the stages' results within one level for every input.
std::shared_ptr<const Road> MakeDirectRoad(const Transform& t);

}  // namespace sprof
