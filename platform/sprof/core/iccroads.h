// The roads of evaluation (the fast ways of converting 8-bit samples), as
// one ordered table of roads. Each road's maker makes it of a transform at
// the transform's first use, or refuses it (its own test, in its own
// file); Evaluate converts buffers with the first road made that takes
// them and otherwise with the stages exactly in doubles. In order, each
// with its tolerance against the stages for every input:
//   kDirectRoad  iccdirect.h  matrix displays, L*a*b* and device tables'
//                             ends: one level
//   kTableRoad   icctable.h   one lookup table between curves, on its own
//                             nodes: one level
//   kGridRoad    iccgrid.h    a sampled table: one input exact, three into
//                             separations the table's own 16-bit results
//
// Every road can be switched off, process-wide, by one test switch
// (SwitchRoad): evaluations then pass over it, made or not, so that a test
// forces the road it means by switching off those before it, or compares a
// road with the exact evaluation by switching off all of them.
#pragma once

#include <memory>

#include "platform/sprof/core/iccxform.h"

namespace sprof {

// A fast road of 8-bit evaluation, made of a transform by its maker in the
// table of roads: it converts buffers that Evaluate has checked (channels,
// sizes, input copied away from overlapping output), or says false and
// leaves them to the next road.
class Road {
public:
    virtual ~Road() = default;
    virtual bool Run(const PixelBuffer& in, const PixelBuffer& out) const = 0;
};

enum RoadKind { kDirectRoad, kTableRoad, kGridRoad, kRoadKinds };

// The name of a road, for messages ("direct", "table", "grid").
const char* RoadName(RoadKind road);

// The test switch of a road: on, as every road starts, or off.
void SwitchRoad(RoadKind road, bool on);
bool RoadIsOn(RoadKind road);

// Whether the road's maker makes a road of t (made now when it has not
// been asked yet), whether switched on or not.
bool HasRoad(const Transform& t, RoadKind road);

}  // namespace sprof
