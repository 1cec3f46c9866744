// The standard profile "Lab.CC": a Lab identity profile as the ICC
// specification defines its pieces, written by the project itself for the
// demo configuration and the tests. An abstract profile (class 'abst')
// from CIE L*a*b* to the L*a*b* connection space (D50), version 4, with
// both directions: A2B0 (lutAtoBType) and B2A0 (lutBtoAType), each of
// three B curves that are the identity (curveType with no entries) and
// nothing else, so that every L*a*b* value passes as it is.
#pragma once

#include <stdint.h>
#include <vector>

namespace labccgen {

std::vector<uint8_t> LabIdentityProfile();

}  // namespace labccgen
