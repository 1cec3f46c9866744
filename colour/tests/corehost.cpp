#include "colour/tests/corehost.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string.h>

#include "colour/tools/labccgen.h"
#include "platform/sprof/core/iccxform.h"

CoreHost* CoreHost::current = nullptr;

namespace {

struct Prof {
    std::unique_ptr<sprof::Profile> p;
};
struct Xf {
    std::unique_ptr<sprof::Transform> t;
};

CoreHost& C() { return *CoreHost::current; }

std::string Base(const char* path) {
    std::string s(path);
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

sprof::PixelBuffer ToCore(const SpBuffer* b) {
    sprof::PixelBuffer p;
    p.sampleType = static_cast<int>(b->sampleType);
    p.width = b->width;
    p.rows = b->rows;
    p.pixelStride = b->pixelStride;
    p.rowStride = b->rowStride;
    p.channels = b->channels;
    for (int c = 0; c < 10; ++c) p.channel[c] = b->channel[c];
    return p;
}

void Begin() { ++C().begun; }
void Reset() { ++C().reset; }
void EndEngine() {
    ++C().enginesEnded;
    C().teardown.push_back("engine");
}
void EndState() {
    ++C().stateEnded;
    C().teardown.push_back("state");
}
int Start() {
    ++C().starts;
    return C().engineStarts ? 1 : 0;
}
int SystemRead() { return C().systemProfileRead ? 1 : 0; }
int Copy(int device) {
    C().copies.push_back(device);
    return C().copiesFail ? -2 : 0;
}
int DeviceOn(int device) { return device >= 0 && device < 4 && C().deviceOn[device] ? 1 : 0; }
int ViaCMYK() { return C().compositeViaCMYK; }
int ProfileCMYK() { return C().compositeProfileCMYK; }
int DirPath(const char* name, char* out, int size) {
    std::string s = std::string("C:\\colour\\") + name;
    if (static_cast<int>(s.size()) + 1 > size) return 0;
    memcpy(out, s.c_str(), s.size() + 1);
    return 1;
}
int Load(const char* path, SpProfile* out) {
    const std::string name = Base(path);
    C().loads.push_back(name);
    auto it = C().profiles.find(name);
    if (it == C().profiles.end()) return SP_ERR_FILE;
    std::string error;
    auto p = sprof::Profile::Parse(it->second.data(), it->second.size(), &error);
    if (!p) return SP_ERR_PROFILE;
    *out = reinterpret_cast<SpProfile>(new Prof{std::move(p)});
    ++C().liveProfiles;
    return 0;
}
void FreeProfile(SpProfile* p) {
    if (!*p) return;
    delete reinterpret_cast<Prof*>(*p);
    *p = nullptr;
    --C().liveProfiles;
}
SpXform Wrap(std::unique_ptr<sprof::Transform> t) {
    ++C().liveTransforms;
    return reinterpret_cast<SpXform>(new Xf{std::move(t)});
}
int GetLink(SpProfile p, int mode, int kind, SpXform* out) {
    C().linkKinds.push_back(kind);
    std::string error;
    auto t =
        sprof::BuildLink(*reinterpret_cast<Prof*>(p)->p, mode, static_cast<sprof::LinkKind>(kind), &error);
    if (!t) return SP_ERR_NO_LINK;
    *out = Wrap(std::move(t));
    return 0;
}
int Combine(SpXform a, SpXform b, SpXform* out) {
    std::string error;
    auto t = sprof::Join(*reinterpret_cast<Xf*>(a)->t, *reinterpret_cast<Xf*>(b)->t, &error);
    if (!t) return SP_ERR_SPACES;
    *out = Wrap(std::move(t));
    return 0;
}
int FromData(const void* data, uint32_t size, SpXform* out) {
    std::string error;
    auto t = sprof::ReadPrecomputed(static_cast<const uint8_t*>(data), size, &error);
    if (!t) return SP_ERR_PROFILE;
    *out = Wrap(std::move(t));
    return 0;
}
void FreeXform(SpXform* x) {
    if (!*x) return;
    delete reinterpret_cast<Xf*>(*x);
    *x = nullptr;
    --C().liveTransforms;
}
int Evaluate(SpXform x, const SpBuffer* in, const SpBuffer* out) {
    ++C().evaluations;
    std::string error;
    return sprof::Evaluate(*reinterpret_cast<Xf*>(x)->t, ToCore(in), ToCore(out), &error) ? 0 : SP_ERR_BUFFER;
}
int IniInt(const char* key, int fallback) {
    auto it = C().iniValues.find(key);
    return it == C().iniValues.end() ? fallback : atoi(it->second.c_str());
}
void IniString(const char* key, const char* fallback, char* out, int size) {
    auto it = C().iniValues.find(key);
    std::string v = it == C().iniValues.end() ? fallback : it->second;
    snprintf(out, static_cast<size_t>(size), "%s", v.c_str());
}

}  // namespace

CoreHost::CoreHost() {
    memset(&table_, 0, sizeof table_);
    table_.beginState = Begin;
    table_.resetState = Reset;
    table_.endEngine = EndEngine;
    table_.endState = EndState;
    table_.startEngine = Start;
    table_.systemProfileRead = SystemRead;
    table_.ensureDeviceCopy = Copy;
    table_.deviceOn = DeviceOn;
    table_.compositeViaCMYK = ViaCMYK;
    table_.compositeProfileCMYK = ProfileCMYK;
    table_.colorDirPath = DirPath;
    table_.loadProfile = Load;
    table_.freeProfile = FreeProfile;
    table_.getLink = GetLink;
    table_.combine = Combine;
    table_.createFromData = FromData;
    table_.freeXform = FreeXform;
    table_.evaluate = Evaluate;
    table_.iniInt = IniInt;
    table_.iniString = IniString;
    current = this;
    before_ = CLRSetXformHost(&table_);
}

CoreHost::~CoreHost() {
    CLRSetXformHost(before_ == CLRDefaultXformHost() ? nullptr : before_);
    current = nullptr;
}

std::vector<uint8_t> CoreHost::Fixture(const char* name) {
    std::ifstream f(std::string(SPROF_FIXTURES_DIR) + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

void CoreHost::PutStandardProfiles() {
    profiles["ThMon.CC"] = Fixture("sRGB2014.icc");
    profiles["Monitor.cc"] = Fixture("Display_P3_parametric.icc");
    profiles["PrnRGB.cc"] = Fixture("sRGB_LUT.icc");
    profiles["PrnCMYK.cc"] = Fixture("US_Web_Coated_SWOP_CMYK.icc");
    profiles["Scanner.cc"] = Fixture("Lexmark_X110.icc");
    profiles["Lab.CC"] = labccgen::LabIdentityProfile();
}

bool CoreEvaluate(const CoreHost& host, const std::vector<CoreLink>& links, const SpBuffer& in,
                  const SpBuffer& out) {
    std::unique_ptr<sprof::Transform> chain;
    std::string error;
    for (const CoreLink& l : links) {
        const auto& bytes = host.profiles.at(l.profile);
        auto p = sprof::Profile::Parse(bytes.data(), bytes.size(), &error);
        if (!p) return false;
        auto link = sprof::BuildLink(*p, l.renderMode, static_cast<sprof::LinkKind>(l.kind), &error);
        if (!link) return false;
        chain = chain ? sprof::Join(*chain, *link, &error) : std::move(link);
        if (!chain) return false;
    }
    return chain && sprof::Evaluate(*chain, ToCore(&in), ToCore(&out), &error);
}
