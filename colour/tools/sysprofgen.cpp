#include "colour/tools/sysprofgen.h"

#include <string.h>

namespace sysprofgen {
namespace {

void Put32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>* out, const char* id, const std::vector<uint8_t>& body) {
    out->insert(out->end(), id, id + 4);
    Put32(out, uint32_t(body.size()));
    out->insert(out->end(), body.begin(), body.end());
    if (body.size() & 1) out->push_back(0);
}

void PutName(std::vector<uint8_t>* head, size_t at, const std::string& name) {
    memcpy(head->data() + at, name.c_str(), name.size() + 1);
}

// Where the "head" chunk's body starts in a file this module writes.
const size_t kHeadBody = 12 + (8 + 16) + 8 + 588 + 8;

}  // namespace

std::vector<uint8_t> SystemProfileFile(const SystemProfile& p) {
    std::vector<uint8_t> comh(p.comhSize, 0);
    if (p.comhSize >= 588) {
        memcpy(comh.data() + 548, &p.compositeViaCmyk, 4);
        memcpy(comh.data() + 552, p.flags, 4);
        memcpy(comh.data() + 560, &p.compositeTakes, 4);
    }
    std::vector<uint8_t> head(3800, 0);
    PutName(&head, kMonitorNameAt, p.monitor);
    PutName(&head, kCompositeNameAt, p.composite);
    PutName(&head, kSeparationsNameAt, p.separations);
    PutName(&head, kScannerNameAt, p.scanner.substr(0, 127));
    std::vector<uint8_t> body(p.form.begin(), p.form.end());
    body.resize(4, ' ');
    PutChunk(&body, "vers", std::vector<uint8_t>(16, 7));  // a chunk the library skips
    PutChunk(&body, "comh", comh);
    PutChunk(&body, "head", head);
    std::vector<uint8_t> file;
    PutChunk(&file, "RIFF", body);
    return file;
}

void PatchHead(std::vector<uint8_t>* file, size_t offset, const std::vector<uint8_t>& bytes) {
    memcpy(file->data() + kHeadBody + offset, bytes.data(), bytes.size());
}

}  // namespace sysprofgen
