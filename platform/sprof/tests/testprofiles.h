// Small profiles that the engine's tests write because no real fixture
// shows what they test: tables that spread values beyond 0..1, very wide
// primaries, headers of other versions, abstract profiles and device
// links. Each is built with the profile writer, byte for byte as the ICC
// specification lays the tags out.
#pragma once

#include "platform/sprof/tools/iccwrite.h"

namespace sprof {
namespace testprofiles {

using write::Bytes;

// A version 4 display's output table over L*a*b* (B2A0 only): the RGB of
// a colour is (a* + 128, 127 - a*, b* + 128) in 8 bits, for every a* and b*.
Bytes SpreadLabOutputProfile();
// A display of very wide primaries, as matrix and tone curves or as the
// same in version 4 tables.
Bytes WideGamutProfile(bool asTables);
// An sRGB-like display of matrix and parametric curves whose media white is
// not D50, its texts and curves of version 4 types (or, with v2Tags, of
// version 2 types), under the header version given.
Bytes MatrixDisplay(uint32_t version, bool v2Tags = false);
// A version 4 display of sRGB's colorants whose three tone curves are the
// curve tag given (curveType or parametricCurveType), with the media white
// given (D50 when none).
Bytes DisplayOfCurve(const Bytes& trc, const double* white = nullptr);
// An abstract profile over L*a*b* with A2B0 only, as most tools write one:
// the identity (no table, identity curves), or with halve the effect that
// halves a* and b* (a matrix around the neutral axis).
Bytes AbstractLab(bool halve = false, uint32_t dataSpace = 0x4C616220 /* 'Lab ' */);
// A device link from RGB to CMYK (A2B0 only): cyan, magenta and yellow the
// complements of red, green and blue, black the smallest of them, through
// a 2 x 2 x 2 table.
Bytes RgbToCmykLink();
// A CMYK press of heavy grey component replacement and a sharp black
// generation (33 nodes on black), perceptual and relative tables both ways.
Bytes PressProfile();

}  // namespace testprofiles
}  // namespace sprof
