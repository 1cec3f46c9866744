// The table road of 8-bit samples through one lookup table: a chain whose
// stages are curves (or scales) per channel, one table of three inputs
// over L*a*b* or of three or four device inputs, and curves per channel
// again, as the output link of a printer profile is when L*a*b* itself
// comes in, or a printer's or scanner's input link to L*a*b* or XYZ. Each
// input byte goes through the curves before the table exactly, which gives
// its node and fraction on the table's own grid; the table's own node
// values are interpolated as the table interpolates them (over L*a*b*
// trilinearly, three device inputs tetrahedrally, four linearly over the
// first between tetrahedral slices); the curves after it are read from a
// table of every 16-bit value per channel, which also narrows to 8 bits as
// the general evaluation does.
#pragma once

#include <memory>

#include "platform/sprof/core/iccxform.h"

namespace sprof {

// The road, null for a chain of any other shape, with more than four
// results, or to a gamut mask (read as zero or not, so kept exact). Its
// results are within one 8-bit level of the stages' for every input: where
// the curves after the table do not bound a 16-bit value's results within
// that (Stage::Range), pixels whose results fall there are evaluated
// exactly. It takes 8-bit samples in and out.
std::shared_ptr<const Road> MakeTableRoad(const Transform& t);

// The share of the 16-bit values of the results (all channels) whose
// pixels the table road evaluates exactly; -1 for a road of another kind.
double TableRoadExactShare(const Road* road);

}  // namespace sprof
