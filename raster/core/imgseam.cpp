// The part of the seam that both sides share: the tests' fault hook and the
// block list.
#include "raster/core/imgseam.h"

#include <atomic>

namespace {
std::atomic<IMGFileFaultHook> faultHook{nullptr};
std::atomic<void*> faultContext{nullptr};
}  // namespace

void IMGSetFileFaultHook(IMGFileFaultHook hook, void* context) {
    faultContext.store(context);
    faultHook.store(hook);
}

bool IMGFileFaultRequested(IMGFileOp op) {
    IMGFileFaultHook hook = faultHook.load();
    return hook && hook(faultContext.load(), op);
}

// A doubly linked list of nodes; a position is a node's address.
struct IMGPtrList::Impl {
    struct Node {
        void* item;
        Node* prev;
        Node* next;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int count = 0;
};

IMGPtrList::IMGPtrList() : impl_(new Impl) {}
IMGPtrList::~IMGPtrList() {
    RemoveAll();
    delete impl_;
}
int IMGPtrList::GetCount() const { return impl_->count; }
void IMGPtrList::AddTail(void* item) {
    Impl::Node* n = new Impl::Node{item, impl_->tail, nullptr};
    (impl_->tail ? impl_->tail->next : impl_->head) = n;
    impl_->tail = n;
    ++impl_->count;
}
void* IMGPtrList::GetTail() const { return impl_->tail->item; }
void* IMGPtrList::RemoveTail() {
    Impl::Node* n = impl_->tail;
    impl_->tail = n->prev;
    (impl_->tail ? impl_->tail->next : impl_->head) = nullptr;
    --impl_->count;
    void* item = n->item;
    delete n;
    return item;
}
void IMGPtrList::RemoveAll() {
    while (impl_->tail) RemoveTail();
}
IMGPtrList::Position IMGPtrList::GetHeadPosition() const { return impl_->head; }
void* IMGPtrList::GetNext(Position& pos) const {
    Impl::Node* n = static_cast<Impl::Node*>(pos);
    pos = n->next;
    return n->item;
}
