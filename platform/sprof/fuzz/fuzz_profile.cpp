// Profile loading on any bytes: a profile either fails to load or loads and
// gives every link it has, each of which evaluates a row safely.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sprof/core/iccxform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto p = sprof::Profile::Parse(data, size, &error);
    if (!p) return 0;
    for (uint32_t sig : {halvo::FourCC("desc"), halvo::FourCC("dmnd"), halvo::FourCC("dmdd")})
        p->Text(sig, &error);
    for (int intent = 0; intent <= 3; ++intent)
        for (auto kind : {sprof::kInputLink, sprof::kOutputLink, sprof::kGamutLink}) {
            auto t = sprof::BuildLink(*p, intent, kind, &error);
            if (!t || t->inputs() > 10 || t->outputs() > 10) continue;
            // Eight pixels in 16 bits (the exact path every stage runs in)
            // and, for one-channel links, 8 bits (the sampled table; for
            // three channels it samples 35,937 colours per link, which
            // would keep the inputs per second low, and its walk does not
            // depend on the profile).
            std::vector<uint8_t> in(static_cast<size_t>(t->inputs()) * 16),
                out(static_cast<size_t>(t->outputs()) * 16);
            for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 37);
            for (int bits : {16, 8}) {
                if (bits == 8 && t->inputs() != 1) continue;
                sprof::PixelBuffer a, b;
                a.sampleType = b.sampleType = bits == 16 ? sprof::kSample16 : sprof::kSample8;
                a.width = b.width = bits == 16 ? 8 : 16;
                a.rows = b.rows = 1;
                a.channels = t->inputs();
                b.channels = t->outputs();
                a.pixelStride = t->inputs() * (bits / 8);
                b.pixelStride = t->outputs() * (bits / 8);
                a.rowStride = b.rowStride = 0;
                for (int c = 0; c < t->inputs(); ++c) a.channel[c] = in.data() + c * (bits / 8);
                for (int c = 0; c < t->outputs(); ++c) b.channel[c] = out.data() + c * (bits / 8);
                sprof::Evaluate(*t, a, b, &error);
            }
        }
    return 0;
}
