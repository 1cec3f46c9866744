// The height-balanced search tree in which each bucket of a block store
// keeps its free blocks. Items are pointers; their order is the owner's
// comparison. Platform-free.
#pragma once

#include <stdint.h>

// Receives each visited item: non-zero goes on, 0 stops the walk.
class IMGAvlVisitor {
public:
    virtual int Visit(void* item) = 0;

protected:
    ~IMGAvlVisitor() = default;
};

struct IMGAvlNode {
    void* item;
    uint32_t height;  // a leaf has 1, an empty subtree counts 0
    IMGAvlNode* left;
    IMGAvlNode* right;
};

class IMGAvlTree {
public:
    IMGAvlTree() = default;
    // Frees the nodes, not the items.
    virtual ~IMGAvlTree();
    IMGAvlTree(const IMGAvlTree&) = delete;
    IMGAvlTree& operator=(const IMGAvlTree&) = delete;

    // (item in the tree, key): above 0 the item is greater than the key
    // (the key lies to the left), below 0 the key lies to the right, 0 found.
    virtual int Compare(const void* item, const void* key) const = 0;

    // Adds item; false (and nothing changes) when an item comparing equal
    // is already there, or no node could be made.
    bool Insert(void* item);
    // The removed item, or null when no item compares equal.
    void* Remove(const void* key);
    // The item comparing equal to key, or null.
    void* Find(const void* key) const;
    // 1 when every item was visited, 0 when the visitor stopped the walk.
    // No flags: in-order ascending; backward: in-order descending; order:
    // pre-order (item, left, right); both: reverse post-order (right, left,
    // item).
    int Visit(IMGAvlVisitor* visitor, int backward, int order) const;

    bool IsEmpty() const { return root_ == nullptr; }
    const IMGAvlNode* Root() const { return root_; }

private:
    void* RemoveAt(IMGAvlNode** link, const void* key);
    void* RemoveSmallest(IMGAvlNode** link);
    void* RemoveLargest(IMGAvlNode** link);
    static void Rebalance(IMGAvlNode** link);
    static void FreeNodes(IMGAvlNode* node);

    IMGAvlNode* root_ = nullptr;
    int32_t alternate_ = 0;  // flipped by each removal of a node whose subtrees are of equal height
};
