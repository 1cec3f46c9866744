// Transforms of the engine: links built from one profile, chains joined
// from links, precomputed transforms, and their evaluation over buffers of
// 8- and 16-bit samples addressed by channel pointers and strides.
//
// Between stages values are doubles on the scale of the 16-bit encodings,
// 0..1 for what the encodings hold: device values as they are, the
// connection spaces scaled (L* 0..100 and a*, b* -128..127 over 0..1; X, Y,
// Z with 1.0 at 32768/65535), so that buffers and stages meet without
// further scaling. Inside a transform values are not clipped to 0..1: an
// element clips only where its own encoding ends (a table's input, a
// curve table's domain), device values are clipped where one link hands
// them to the next, and a transform's result where it is written.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sprof/core/iccprofile.h"

namespace sprof {

constexpr int kMaxStageChannels = 16;

// The connection space's white (D50), and the scale of its XYZ values:
// X of 1.0 is 0x8000.
constexpr double kD50[3] = {0.9642, 1.0, 0.8249};
constexpr double kXyzToUnit = 32768.0 / 65535.0;

class Stage {
public:
    Stage(int in, int out) : inputs(in), outputs(out) {}
    virtual ~Stage() = default;
    virtual void Eval(const double* in, double* out) const = 0;
    // Whether each output depends on its own input alone (curves), so that
    // a grid may be laid over the stage's results instead of its inputs.
    virtual bool PerChannel() const { return false; }
    // For a stage that works on each channel alone: the least and the
    // greatest result of channel c for every input of that channel over
    // lo..hi (not samples: a bound); false when the stage cannot say or its
    // values blow up.
    virtual bool Range(int /*c*/, double /*lo*/, double /*hi*/, double* /*least*/, double* /*most*/) const {
        return false;
    }
    // A stage of a curve per channel, not inverted: channel c's curve; null
    // for every other stage.
    virtual const Curve* ChannelCurve(int /*c*/) const { return nullptr; }
    // A stage that scales each channel: channel c's factor in *factor;
    // false for every other stage.
    virtual bool ChannelScale(int /*c*/, double* /*factor*/) const { return false; }
    // A matrix stage's twelve numbers (3 x 3 in row order, then the three
    // offsets); null for every other stage.
    virtual const double* Affine() const { return nullptr; }
    // A lookup table's grid, and whether it is interpolated trilinearly
    // (tables over L*a*b*); null for every other stage.
    virtual const Clut* Table() const { return nullptr; }
    virtual bool Trilinear() const { return false; }
    const int inputs;
    const int outputs;
};

enum Intent { kPerceptual = 0, kRelative = 1, kSaturation = 2, kAbsolute = 3 };
enum LinkKind { kInputLink = 1, kOutputLink = 2, kGamutLink = 3, kSimulationLink = 4 };

struct PixelBuffer;
class Transform;

// One end of a chain, as the links record it for the direct road
// (iccdirect.h).
struct DirectEnd {
    enum Kind {
        kShaper,   // three device curves and the colorant matrix
        kLab,      // the connection space L*a*b* as it is
        kXyz,      // the connection space XYZ as it is
        kSampled,  // a device input whose stages are sampled on a grid
    };
    Kind kind = kLab;
    // kShaper: device value to linear light for each channel, and the XYZ
    // of each colorant in column c (D50 white of Y 1.0).
    std::vector<Curve> curves;
    double colorants[9] = {};
    // kSampled: the link's own stages, device to connection space.
    std::shared_ptr<const Transform> stages;
};

// The matrix-shaper end of a profile: its curves and colorants.
std::shared_ptr<const DirectEnd> ShaperEnd(const Profile& p);
// The end of an input link of a device table (CMYK, RGB): its stages,
// which the direct road reads as the table road does (icctable.h).
std::shared_ptr<const DirectEnd> SampledEnd(const Transform& link);
// A connection space's own end (Lab or XYZ), null for any other space.
std::shared_ptr<const DirectEnd> PcsEnd(uint32_t space);

// A fast road of evaluation (iccroads.h), which a transform keeps in a
// slot of its own once its maker has made it.
class Road;
using MakeRoad = std::shared_ptr<const Road> (*)(const Transform& t);
constexpr int kMaxRoads = 4;

class Transform {
public:
    Transform(uint32_t inSpace, uint32_t outSpace);
    ~Transform();

    uint32_t inSpace() const { return inSpace_; }
    uint32_t outSpace() const { return outSpace_; }
    int inputs() const { return inputs_; }
    int outputs() const { return outputs_; }

    void Append(std::shared_ptr<const Stage> stage);
    const std::vector<std::shared_ptr<const Stage>>& stages() const { return stages_; }
    void AppendAll(const Transform& other);
    // One colour through every stage, values 0..1 in and out (clamped at
    // both ends only).
    void Eval(const double* in, double* out) const;
    // The same with the results as the last stage leaves them (beyond 0..1,
    // or no number).
    void EvalUnclamped(const double* in, double* out) const;
    // The road in the given slot, made by make at first use (null when it
    // refuses this transform, asked once).
    const Road* road(int slot, MakeRoad make) const;
    // The ends a direct road can take (iccdirect.h), set by the links once
    // their stages are in and kept by Join; appending any stage forgets
    // them. The road exists when the two ends make one.
    void SetDirectEnds(std::shared_ptr<const DirectEnd> head, std::shared_ptr<const DirectEnd> tail);
    // A transform of no stages from a connection space to itself (the link
    // of an abstract identity such as Lab.CC) is that space at both ends.
    std::shared_ptr<const DirectEnd> directHead() const;
    std::shared_ptr<const DirectEnd> directTail() const;

private:
    uint32_t inSpace_, outSpace_;
    int inputs_, outputs_;
    std::vector<std::shared_ptr<const Stage>> stages_;
    mutable std::mutex roadLock_;
    mutable std::shared_ptr<const Road> roads_[kMaxRoads];
    mutable bool asked_[kMaxRoads] = {};
    std::shared_ptr<const DirectEnd> directHead_, directTail_;
};

// The link of one profile for an intent, null with a sentence when the
// profile has none of that kind.
std::unique_ptr<Transform> BuildLink(const Profile& profile, int intent, LinkKind kind, std::string* error);
// a then b; refused when a's output space is not b's input space (the two
// connection spaces convert into each other).
std::unique_ptr<Transform> Join(const Transform& a, const Transform& b, std::string* error);
// A connection space passed through as it is (the Lab or XYZ end of a chain).
std::unique_ptr<Transform> PcsIdentity(uint32_t space);

// A buffer as the engine's callers describe it.
struct PixelBuffer {
    int sampleType = 0;  // kSample8 or kSample16
    uint32_t width = 0;
    uint32_t rows = 0;
    int32_t pixelStride = 0;  // bytes from one pixel to the next
    int32_t rowStride = 0;    // bytes from one row to the next
    uint32_t channels = 0;
    uint8_t* channel[10] = {};  // the first sample of each channel
};
constexpr int kSample8 = 1;
constexpr int kSample16 = 5;
constexpr uint32_t kMaxBufferChannels = 10;

// Converts every pixel; false with a sentence when the buffers do not fit
// the transform. Input and output may be the same memory. The first road of
// the table in iccroads.h that takes the buffers converts them, else the
// stages exactly in doubles (iccroads.cpp).
bool Evaluate(const Transform& t, const PixelBuffer& in, const PixelBuffer& out, std::string* error);

// The precomputed transform file of our own (".PT"):
//   0  4  "SPPT"
//   4  2  format version, 1 (little-endian words from here on)
//   6  2  grid points per axis, 2..255
//   8  4  input colour space (ICC signature, big-endian as in profiles)
//   12 4  output colour space
//   16 2  input channels, 3
//   18 2  output channels, 1..10
//   20 2  bits per sample, 8 or 16
//   22 2  0
//   24 .. the grid: points^3 entries of the output channels, the third input
//         varying fastest; 16-bit samples little-endian
// nothing after the grid.
std::vector<uint8_t> WritePrecomputed(const Transform& t, int gridPoints, int bits);
std::unique_ptr<Transform> ReadPrecomputed(const uint8_t* data, size_t size, std::string* error);

}  // namespace sprof
