#include "raster/core/imgavl.h"

#include <new>

namespace {

uint32_t HeightOf(const IMGAvlNode* n) { return n ? n->height : 0; }

void UpdateHeight(IMGAvlNode* n) {
    uint32_t hl = HeightOf(n->left), hr = HeightOf(n->right);
    n->height = (hl > hr ? hl : hr) + 1;
}

// The left child takes the node's place; the node becomes its right child.
void RotateRight(IMGAvlNode** link) {
    IMGAvlNode* n = *link;
    IMGAvlNode* l = n->left;
    n->left = l->right;
    l->right = n;
    UpdateHeight(n);  // the lower node first
    UpdateHeight(l);
    *link = l;
}

void RotateLeft(IMGAvlNode** link) {
    IMGAvlNode* n = *link;
    IMGAvlNode* r = n->right;
    n->right = r->left;
    r->left = n;
    UpdateHeight(n);
    UpdateHeight(r);
    *link = r;
}

// The four orders: ascending, descending, pre-order, reverse post-order.
int Walk(const IMGAvlNode* n, IMGAvlVisitor* visitor, int backward, int order) {
    if (!n) return 1;
    const IMGAvlNode* first = backward ? n->right : n->left;
    const IMGAvlNode* second = backward ? n->left : n->right;
    if (!order) {
        return Walk(first, visitor, backward, order) && visitor->Visit(n->item) &&
               Walk(second, visitor, backward, order);
    }
    if (!backward) {
        return visitor->Visit(n->item) && Walk(n->left, visitor, backward, order) &&
               Walk(n->right, visitor, backward, order);
    }
    return Walk(n->right, visitor, backward, order) && Walk(n->left, visitor, backward, order) &&
           visitor->Visit(n->item);
}

}  // namespace

IMGAvlTree::~IMGAvlTree() { FreeNodes(root_); }

void IMGAvlTree::FreeNodes(IMGAvlNode* node) {
    // Down the right spine iteratively, so that only the left side recurses
    // (at most the height deep).
    while (node) {
        FreeNodes(node->left);
        IMGAvlNode* right = node->right;
        delete node;
        node = right;
    }
}

void IMGAvlTree::Rebalance(IMGAvlNode** link) {
    IMGAvlNode* n = *link;
    uint32_t hl = HeightOf(n->left), hr = HeightOf(n->right);
    if (hl > hr + 1) {
        if (HeightOf(n->left->right) > HeightOf(n->left->left)) RotateLeft(&n->left);
        RotateRight(link);
    } else if (hr > hl + 1) {
        if (HeightOf(n->right->left) > HeightOf(n->right->right)) RotateRight(&n->right);
        RotateLeft(link);
    } else {
        n->height = (hl > hr ? hl : hr) + 1;
    }
}

bool IMGAvlTree::Insert(void* item) {
    // The path from the root, to rebalance on the way back; the height is
    // below 64 for any number of nodes that fits in memory.
    IMGAvlNode** path[64];
    int depth = 0;
    IMGAvlNode** link = &root_;
    while (*link) {
        int c = Compare((*link)->item, item);
        if (c == 0) return false;
        path[depth++] = link;
        link = c > 0 ? &(*link)->left : &(*link)->right;
    }
    IMGAvlNode* n = new (std::nothrow) IMGAvlNode{item, 1, nullptr, nullptr};
    if (!n) return false;
    *link = n;
    while (depth > 0) Rebalance(path[--depth]);
    return true;
}

void* IMGAvlTree::Find(const void* key) const {
    const IMGAvlNode* n = root_;
    while (n) {
        int c = Compare(n->item, key);
        if (c == 0) return n->item;
        n = c > 0 ? n->left : n->right;
    }
    return nullptr;
}

void* IMGAvlTree::Remove(const void* key) { return RemoveAt(&root_, key); }

void* IMGAvlTree::RemoveAt(IMGAvlNode** link, const void* key) {
    IMGAvlNode* n = *link;
    if (!n) return nullptr;
    int c = Compare(n->item, key);
    void* found;
    if (c > 0) {
        found = RemoveAt(&n->left, key);
    } else if (c < 0) {
        found = RemoveAt(&n->right, key);
    } else {
        found = n->item;
        if (!n->left || !n->right) {
            *link = n->left ? n->left : n->right;
            delete n;
            return found;
        }
        uint32_t hl = HeightOf(n->left), hr = HeightOf(n->right);
        bool fromLeft;
        if (hl != hr) {
            fromLeft = hl > hr;
        } else {
            alternate_ ^= 1;
            fromLeft = alternate_ == 1;
        }
        n->item = fromLeft ? RemoveLargest(&n->left) : RemoveSmallest(&n->right);
    }
    if (found) Rebalance(link);
    return found;
}

void* IMGAvlTree::RemoveSmallest(IMGAvlNode** link) {
    IMGAvlNode* n = *link;
    if (!n->left) {
        *link = n->right;
        void* item = n->item;
        delete n;
        return item;
    }
    void* item = RemoveSmallest(&n->left);
    Rebalance(link);
    return item;
}

void* IMGAvlTree::RemoveLargest(IMGAvlNode** link) {
    IMGAvlNode* n = *link;
    if (!n->right) {
        *link = n->left;
        void* item = n->item;
        delete n;
        return item;
    }
    void* item = RemoveLargest(&n->right);
    Rebalance(link);
    return item;
}

int IMGAvlTree::Visit(IMGAvlVisitor* visitor, int backward, int order) const {
    return Walk(root_, visitor, backward, order);
}
