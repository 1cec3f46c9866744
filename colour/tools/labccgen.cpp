#include "colour/tools/labccgen.h"

#include "platform/sprof/core/bytes.h"
#include "platform/sprof/tools/iccwrite.h"

namespace labccgen {

std::vector<uint8_t> LabIdentityProfile() {
    namespace w = sprof::write;
    using sprof::Sig;
    w::Lut identity;
    identity.b = {w::Curve(), w::Curve(), w::Curve()};
    w::Header h;
    h.version = 0x04300000;
    h.deviceClass = Sig("abst");
    h.colourSpace = Sig("Lab ");
    h.pcs = Sig("Lab ");
    return w::Profile(h, {{Sig("desc"), w::Text("Lab identity (CIE L*a*b*, D50)")},
                          {Sig("cprt"), w::Text("No copyright, use freely")},
                          {Sig("wtpt"), w::Xyz(0.9642, 1.0, 0.8249)},
                          {Sig("A2B0"), w::LutAtoB(identity)},
                          {Sig("B2A0"), w::LutBtoA(identity)}});
}

}  // namespace labccgen
