#include "colour/tools/labccgen.h"

#include "base/bytes.h"
#include "platform/sprof/tools/iccwrite.h"

namespace labccgen {

std::vector<uint8_t> LabIdentityProfile() {
    namespace w = sprof::write;
    using halvo::FourCC;
    w::Lut identity;
    identity.b = {w::Curve(), w::Curve(), w::Curve()};
    w::Header h;
    h.version = 0x04300000;
    h.deviceClass = FourCC("abst");
    h.colourSpace = FourCC("Lab ");
    h.pcs = FourCC("Lab ");
    return w::Profile(h, {{FourCC("desc"), w::Text("Lab identity (CIE L*a*b*, D50)")},
                          {FourCC("cprt"), w::Text("No copyright, use freely")},
                          {FourCC("wtpt"), w::Xyz(0.9642, 1.0, 0.8249)},
                          {FourCC("A2B0"), w::LutAtoB(identity)},
                          {FourCC("B2A0"), w::LutBtoA(identity)}});
}

}  // namespace labccgen
