// The roads of evaluation, as one ordered table of optimisers. Each
// optimiser makes a road of a transform at the transform's first use, or
// refuses it (its own test, in its own file); Evaluate converts buffers
// with the first road made that takes them and otherwise with the stages
// exactly in doubles. In order:
//   kDirectRoad  iccdirect.h  matrix displays, L*a*b* and sampled CMYK ends
//   kTableRoad   icctable.h   8-bit L*a*b* into a lookup table on its nodes
//   kGridRoad    iccgrid.h    8-bit device input through a sampled table
//
// Every road can be switched off, process-wide, by one test switch
// (SwitchRoad): evaluations then pass over it, made or not, so that a test
// forces the road it means by switching off those before it, or compares a
// road with the exact evaluation by switching off all of them.
#pragma once

#include "platform/sprof/core/iccxform.h"

namespace sprof {

enum RoadKind { kDirectRoad, kTableRoad, kGridRoad, kRoadKinds };

// The name of a road, for messages ("direct", "table", "grid").
const char* RoadName(RoadKind road);

// The test switch of a road: on, as every road starts, or off.
void SwitchRoad(RoadKind road, bool on);
bool RoadIsOn(RoadKind road);

// Whether the road's optimiser makes a road of t (made now when it has not
// been asked yet), whether switched on or not.
bool HasRoad(const Transform& t, RoadKind road);

}  // namespace sprof
