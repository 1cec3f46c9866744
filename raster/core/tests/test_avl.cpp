// The free-slot tree against a reference set under random inserts and
// removals, with its height and balance checked after every step, and its
// four visiting orders and its removal rules on small trees.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "raster/core/imgavl.h"

namespace {

// Items are pointers into a table of ints; the tree orders them by value.
class IntTree : public IMGAvlTree {
public:
    int Compare(const void* item, const void* key) const override {
        int a = *static_cast<const int*>(item), b = *static_cast<const int*>(key);
        return a > b ? 1 : a < b ? -1 : 0;
    }
};

struct Recorder : IMGAvlVisitor {
    int Visit(void* item) override {
        seen.push_back(*static_cast<int*>(item));
        return stopAfter < 0 || static_cast<int>(seen.size()) < stopAfter;
    }
    std::vector<int> seen;
    int stopAfter = -1;
};

int Value(const IMGAvlNode* n) { return *static_cast<int*>(n->item); }

// The height of the subtree, checking on the way that every stored height
// is right, every node balanced and the order strict; failures name the node.
uint32_t CheckedHeight(const IMGAvlNode* n, const int* low, const int* high) {
    if (!n) return 0;
    int v = Value(n);
    if (low) {
        EXPECT_GT(v, *low) << "order broken at " << v;
    }
    if (high) {
        EXPECT_LT(v, *high) << "order broken at " << v;
    }
    uint32_t hl = CheckedHeight(n->left, low, &v), hr = CheckedHeight(n->right, &v, high);
    EXPECT_LE(hl > hr ? hl - hr : hr - hl, 1u) << "node " << v << " is out of balance";
    uint32_t h = (hl > hr ? hl : hr) + 1;
    EXPECT_EQ(h, n->height) << "node " << v << " holds a wrong height";
    return h;
}

std::vector<int> InOrder(const IntTree& tree) {
    Recorder r;
    EXPECT_EQ(1, tree.Visit(&r, 0, 0));
    return r.seen;
}

// The four orders computed from the nodes themselves.
void Expected(const IMGAvlNode* n, int backward, int order, std::vector<int>* out) {
    if (!n) return;
    const IMGAvlNode* first = backward ? n->right : n->left;
    const IMGAvlNode* second = backward ? n->left : n->right;
    if (!order) {
        Expected(first, backward, order, out);
        out->push_back(Value(n));
        Expected(second, backward, order, out);
    } else if (!backward) {
        out->push_back(Value(n));
        Expected(n->left, backward, order, out);
        Expected(n->right, backward, order, out);
    } else {
        Expected(n->right, backward, order, out);
        Expected(n->left, backward, order, out);
        out->push_back(Value(n));
    }
}

TEST(AvlTree, MatchesAReferenceSetUnderRandomInsertsAndRemovals) {
    std::vector<int> values(512);
    for (int i = 0; i < 512; ++i) values[i] = i;
    std::mt19937 random(23);
    IntTree tree;
    std::set<int> reference;
    for (int step = 0; step < 6000; ++step) {
        int* item = &values[random() % values.size()];
        // Inserts win in the first half, removals in the second, so the tree
        // grows large and then empties again.
        bool insert = (random() % 100) < (step < 3000 ? 65u : 35u);
        if (insert) {
            bool added = reference.insert(*item).second;
            ASSERT_EQ(added, tree.Insert(item)) << "insert " << *item << " at step " << step;
        } else {
            void* removed = tree.Remove(item);
            bool present = reference.erase(*item) > 0;
            ASSERT_EQ(present ? item : nullptr, removed) << "remove " << *item << " at step " << step;
        }
        CheckedHeight(tree.Root(), nullptr, nullptr);
        if (HasFailure()) FAIL() << "tree broken at step " << step;
        ASSERT_EQ(std::vector<int>(reference.begin(), reference.end()), InOrder(tree)) << "step " << step;
    }
}

TEST(AvlTree, VisitsInEachOfItsFourOrdersAndStopsWhenTheVisitorSaysSo) {
    std::vector<int> values = {50, 30, 70, 20, 40, 60, 80, 10, 35, 65};
    IntTree tree;
    for (int& v : values) ASSERT_TRUE(tree.Insert(&v));
    const struct {
        int backward, order;
        const char* name;
    } orders[] = {
        {0, 0, "ascending"}, {1, 0, "descending"}, {0, 1, "pre-order"}, {1, 1, "reverse post-order"}};
    for (const auto& o : orders) {
        std::vector<int> expected;
        Expected(tree.Root(), o.backward, o.order, &expected);
        Recorder all;
        EXPECT_EQ(1, tree.Visit(&all, o.backward, o.order)) << o.name;
        EXPECT_EQ(expected, all.seen) << o.name;
        Recorder first;
        first.stopAfter = 1;
        EXPECT_EQ(0, tree.Visit(&first, o.backward, o.order)) << o.name;
        EXPECT_EQ(std::vector<int>{expected.front()}, first.seen) << o.name << ": nothing after the stop";
    }
    EXPECT_EQ(10, InOrder(tree).front());
    EXPECT_EQ(50, Value(tree.Root())) << "pre-order starts at the root";
}

TEST(AvlTree, RemovingAMissingKeyChangesNothing) {
    std::vector<int> values = {4, 2, 6, 1, 3};
    IntTree tree;
    for (int& v : values) tree.Insert(&v);
    std::vector<int> before;
    Expected(tree.Root(), 0, 1, &before);
    uint32_t height = tree.Root()->height;
    int missing = 5;
    EXPECT_EQ(nullptr, tree.Remove(&missing));
    std::vector<int> after;
    Expected(tree.Root(), 0, 1, &after);
    EXPECT_EQ(before, after);
    EXPECT_EQ(height, tree.Root()->height);
    CheckedHeight(tree.Root(), nullptr, nullptr);
    IntTree empty;
    EXPECT_EQ(nullptr, empty.Remove(&missing));
}

TEST(AvlTree, RootsWithEqualSubtreesAlternatelyTakeThePredecessorAndTheSuccessor) {
    int v0 = 0, v1 = 1, v2 = 2, v3 = 3;
    IntTree tree;
    tree.Insert(&v2);
    tree.Insert(&v1);
    tree.Insert(&v3);
    // Equal heights: the first such removal takes the left (predecessor).
    EXPECT_EQ(&v2, tree.Remove(&v2));
    EXPECT_EQ(1, Value(tree.Root()));
    EXPECT_EQ(2u, tree.Root()->height);
    ASSERT_NE(nullptr, tree.Root()->right);
    EXPECT_EQ(3, Value(tree.Root()->right));
    CheckedHeight(tree.Root(), nullptr, nullptr);
    // Equal again: the next one takes the right (successor).
    tree.Insert(&v0);
    EXPECT_EQ(&v1, tree.Remove(&v1));
    EXPECT_EQ(3, Value(tree.Root()));
    ASSERT_NE(nullptr, tree.Root()->left);
    EXPECT_EQ(0, Value(tree.Root()->left));
    CheckedHeight(tree.Root(), nullptr, nullptr);
}

TEST(AvlTree, ATwoChildRootTakesItsReplacementFromTheHigherSide) {
    std::vector<int> values = {10, 5, 15, 3, 7};  // the left side is higher
    IntTree tree;
    for (int& v : values) tree.Insert(&v);
    EXPECT_EQ(&values[0], tree.Remove(&values[0]));
    EXPECT_EQ(7, Value(tree.Root())) << "the largest item of the higher left side";
    CheckedHeight(tree.Root(), nullptr, nullptr);
    std::vector<int> right = {10, 5, 15, 13, 17};  // the right side is higher
    IntTree other;
    for (int& v : right) other.Insert(&v);
    other.Remove(&right[0]);
    EXPECT_EQ(13, Value(other.Root())) << "the smallest item of the higher right side";
    CheckedHeight(other.Root(), nullptr, nullptr);
}

}  // namespace
