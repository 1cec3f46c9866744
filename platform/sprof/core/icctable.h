// The table road of 8-bit L*a*b* into a lookup table: a chain whose stages
// are curves (or scales) per channel, one table of three inputs over
// L*a*b*, and curves per channel again, as the output link of a printer
// profile is when L*a*b* itself comes in. Each input byte goes through the
// curves before the table exactly, which gives its node and fraction on the
// table's own grid; the table's own node values are interpolated
// trilinearly, as the table is; the curves after it are read from a table
// of every 16-bit value per channel, which also narrows to 8 bits as the
// general evaluation does.
#pragma once

#include <memory>

#include "platform/sprof/core/iccxform.h"

namespace sprof {

// The road, null for a chain of any other shape, with more than four
// results, to a gamut mask (read as zero or not, so kept exact), or one
// that misses the stages by more than one 8-bit level in the middle of a
// cell of the table (measured when the road is made). It takes 8-bit
// samples in and out.
std::shared_ptr<const Road> MakeTableRoad(const Transform& t);

}  // namespace sprof
