// The group windows' geometry, stored words and drag record, apart from any
// window.
#include <gtest/gtest.h>

#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "shared/panels/grouplayout.h"
#include "shared/panels/rollupstore.h"

namespace {

LayoutRect R(int l, int t, int r, int b) {
    LayoutRect o;
    o.left = l;
    o.top = t;
    o.right = r;
    o.bottom = b;
    return o;
}

std::string Show(const LayoutRect& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

TEST(GroupLayout, TheGroupSizesItselfAroundTheActiveRollup) {
    struct Case {
        const char* what;
        GroupLayoutInput in;
        LayoutRect window;
        int rollupTop, rollupWidth, rollupHeight;
        bool showTree, sizingFrame;
    } cases[] = {
        {"one fixed roll-up: caption + 8 + its height, width + 12",
         {24, 1, 1, false, 100, 50, {}, false, 0, R(10, 20, 30, 40), false},
         R(10, 20, 122, 102),
         4,
         100,
         50,
         false,
         false},
        {"a resizable roll-up alone adds a border and gets the sizing frame",
         {24, 1, 1, true, 100, 50, {}, false, 0, R(10, 20, 30, 40), false},
         R(10, 20, 122, 103),
         4,
         100,
         50,
         false,
         true},
        {"a resizable roll-up among others: no border, no sizing frame",
         {24, 1, 2, true, 100, 50, {}, false, 0, R(10, 20, 30, 40), false},
         R(10, 20, 122, 102),
         4,
         100,
         50,
         false,
         false},
        {"the saved rectangle's size wins over the window's",
         {24, 1, 1, false, 100, 50, R(5, 5, 85, 65), false, 0, R(0, 0, 1, 1), false},
         R(0, 0, 92, 92),
         4,
         80,
         60,
         false,
         false},
        {"a saved rectangle without a size is ignored",
         {24, 1, 1, false, 100, 50, R(5, 5, 5, 65), false, 0, R(0, 0, 1, 1), false},
         R(0, 0, 112, 82),
         4,
         100,
         50,
         false,
         false},
        {"tree mode with two roll-ups puts the roll-up below the tree",
         {24, 1, 2, false, 100, 50, {}, true, 60, R(0, 0, 1, 1), false},
         R(0, 0, 112, 24 + 8 + 60 + 50),
         64,
         100,
         50,
         true,
         false},
        {"tree mode with one roll-up shows no tree",
         {24, 1, 1, false, 100, 50, {}, true, 60, R(0, 0, 1, 1), false},
         R(0, 0, 112, 82),
         4,
         100,
         50,
         false,
         false},
        {"a docked group of side 2 keeps its right edge",
         {24, 1, 1, false, 100, 50, {}, false, 0, R(500, 20, 600, 44), true},
         R(488, 20, 600, 102),
         4,
         100,
         50,
         false,
         false},
    };
    for (const Case& c : cases) {
        GroupLayoutResult r = ComputeGroupLayout(c.in);
        EXPECT_EQ(Show(c.window), Show(r.window)) << c.what;
        EXPECT_EQ(4, r.rollupLeft) << c.what;
        EXPECT_EQ(c.rollupTop, r.rollupTop) << c.what;
        EXPECT_EQ(c.rollupWidth, r.rollupWidth) << c.what;
        EXPECT_EQ(c.rollupHeight, r.rollupHeight) << c.what;
        EXPECT_EQ(c.showTree, r.showTree) << c.what;
        if (r.showTree) {
            EXPECT_EQ(r.window.Width() - 10, r.treeWidth) << c.what;
        }
        EXPECT_EQ(c.sizingFrame, r.sizingFrame) << c.what;
    }
}

TEST(GroupLayout, RollingUpTakesTheCaptionWidthKeepingTheDockedEdge) {
    EXPECT_EQ(Show(R(10, 20, 90, 120)), Show(RolledUpWidth(R(10, 20, 200, 120), 80, false)));
    EXPECT_EQ(Show(R(120, 20, 200, 120)), Show(RolledUpWidth(R(10, 20, 200, 120), 80, true)))
        << "a docked group of side 2 keeps its right edge";
}

// Every animation moves strictly toward the target, never past it, and its
// steps do not get smaller.
TEST(GroupLayout, TheHeightAnimationAcceleratesTowardTheTargetFromEitherSide) {
    struct Case {
        int from, to;
    } cases[] = {{300, 24}, {24, 300}, {27, 24}, {26, 24}, {24, 27}, {100, 99}, {24, 24}, {400, 0}};
    for (const Case& c : cases) {
        std::vector<int> h = AnimationHeights(c.from, c.to);
        const std::string what = std::to_string(c.from) + " to " + std::to_string(c.to);
        if (c.from == c.to || c.from == c.to + 1) {
            EXPECT_TRUE(h.empty()) << what << ": set at once";
            continue;
        }
        ASSERT_FALSE(h.empty()) << what;
        EXPECT_EQ(c.from, h.front()) << what << ": the first move is to the current height";
        for (size_t i = 0; i < h.size(); ++i) {
            if (c.to > c.from) {
                EXPECT_LT(h[i], c.to) << what;
            } else {
                EXPECT_GT(h[i], c.to) << what;
            }
            if (i >= 2) {
                int a = h[i - 1] - h[i - 2], b = h[i] - h[i - 1];
                EXPECT_GE(b < 0 ? -b : b, a < 0 ? -a : a) << what << ": the steps speed up";
            }
        }
    }
    EXPECT_EQ((std::vector<int>{300, 230, 142, 36}), AnimationHeights(300, 24))
        << "a first step of (24 - 300) / 4 - 1 = -70 growing by (24 - 300) / 16 - 1 = -18";
}

TEST(GroupArrange, DockedGroupsFormAColumnOfCaptionsOnEitherSide) {
    const LayoutRect area = R(0, 50, 800, 600);
    const LayoutRect caption = R(0, 0, 120, 24);
    std::vector<ArrangeEntry> groups = {
        {true, true, true, true, R(300, 300, 420, 324)},   // rolled up
        {true, true, false, true, R(500, 500, 620, 524)},  // not docked: stays
        {false, true, true, true, R(1, 2, 3, 4)},          // closed: stays
        {true, true, true, false, R(300, 300, 450, 500)},  // unrolled: keeps its size
    };
    std::vector<LayoutRect> one = ArrangeSide(area, 1, caption, groups);
    ASSERT_EQ(4u, one.size());
    EXPECT_EQ(Show(R(0, 50, 120, 74)), Show(one[0]));
    EXPECT_EQ(Show(groups[1].window), Show(one[1]));
    EXPECT_EQ(Show(groups[2].window), Show(one[2]));
    EXPECT_EQ(Show(R(0, 74, 150, 274)), Show(one[3])) << "the unrolled group hangs below the captions";

    std::vector<LayoutRect> two = ArrangeSide(area, 2, caption, groups);
    EXPECT_EQ(Show(R(680, 50, 800, 74)), Show(two[0])) << "side 2 meets the area's right edge";
    EXPECT_EQ(Show(R(650, 74, 800, 274)), Show(two[3]));
    EXPECT_EQ(Show(two[0]), Show(ArrangeSide(area, 7, caption, groups)[0])) << "any side but 1 is side 2";
}

TEST(GroupArrange, TheOverrideAreaReplacesTheDockAreaWhenAnyValueIsSet) {
    EXPECT_EQ(Show(R(1, 2, 3, 4)), Show(StackingOrigin(R(1, 2, 3, 4), R(0, 0, 0, 0))));
    EXPECT_EQ(Show(R(0, 0, 0, 9)), Show(StackingOrigin(R(1, 2, 3, 4), R(0, 0, 0, 9))));
}

TEST(GroupArrange, DockingMovesToTheAreasEdgeAndSmallMovesSnapBack) {
    EXPECT_EQ(Show(R(0, 70, 100, 90)), Show(DockedRect(R(300, 70, 400, 90), R(0, 50, 800, 600), 1)));
    EXPECT_EQ(Show(R(700, 70, 800, 90)), Show(DockedRect(R(300, 70, 400, 90), R(0, 50, 800, 600), 2)));
    struct Case {
        int dx, dy;
        bool snaps;
    } cases[] = {{5, 0, true},  {-10, 0, true}, {11, 0, false}, {50, 0, false},
                 {0, 24, true}, {0, -24, true}, {0, 25, false}, {10, 24, true}};
    const LayoutRect before = R(100, 100, 200, 124);
    for (const Case& c : cases) {
        LayoutRect after = R(100 + c.dx, 100 + c.dy, 200 + c.dx, 124 + c.dy);
        EXPECT_EQ(c.snaps, DockedMoveSnapsBack(before, after, 24)) << c.dx << "," << c.dy;
    }
    EXPECT_EQ(120, SplitStartPosition(R(100, 50, 200, 80), 20, false).left);
    EXPECT_EQ(80, SplitStartPosition(R(100, 50, 200, 80), 20, true).left);
    EXPECT_EQ(70, SplitStartPosition(R(100, 50, 200, 80), 20, true).top);
}

TEST(GroupArrange, KeepingOnScreenMovesWithoutResizing) {
    struct Case {
        LayoutRect in, out;
    } cases[] = {
        {R(10, 10, 110, 60), R(10, 10, 110, 60)},     {R(-5, -7, 95, 43), R(0, 0, 100, 50)},
        {R(950, 10, 1050, 60), R(900, 10, 1000, 60)}, {R(10, 790, 110, 840), R(10, 750, 110, 800)},
        {R(-50, 10, 1100, 60), R(0, 10, 1150, 60)},  // wider than the screen: the left edge wins
    };
    for (const Case& c : cases) EXPECT_EQ(Show(c.out), Show(KeepWithinScreen(c.in, 1000, 800))) << Show(c.in);
}

GroupFrameMetrics Metrics(bool sizing, bool rolledUp = false, bool captionOnly = false) {
    GroupFrameMetrics m{};
    m.cxBorder = m.cyBorder = 1;
    m.cxFrame = m.cyFrame = 4;
    m.captionHeight = 20;
    m.buttonWidth = 12;
    m.sizingFrame = sizing;
    m.hasCaption = true;
    m.captionOnly = captionOnly;
    m.rolledUp = rolledUp;
    return m;
}

TEST(GroupFrame, TheClientAreaIsInsetByTheFrameAndTheCaption) {
    EXPECT_EQ(Show(R(2, 22, 198, 98)), Show(GroupClientRect(Metrics(false), R(0, 0, 200, 100))));
    EXPECT_EQ(Show(R(2, 22, 198, 98)), Show(GroupClientRect(Metrics(true), R(0, 0, 200, 100))))
        << "a sizing frame of 4 less 2";
    GroupFrameMetrics thin = Metrics(true);
    thin.cxFrame = thin.cyFrame = 3;
    EXPECT_EQ(Show(R(2, 22, 198, 98)), Show(GroupClientRect(thin, R(0, 0, 200, 100)))) << "at least 2";
    GroupFrameMetrics bare = Metrics(false);
    bare.hasCaption = false;
    EXPECT_EQ(Show(R(2, 2, 198, 98)), Show(GroupClientRect(bare, R(0, 0, 200, 100))));
}

TEST(GroupFrame, TheHitTestFindsButtonsCaptionAndSizingBands) {
    const LayoutRect w = R(0, 0, 200, 100);  // r = 200, w = 12
    struct Case {
        bool sizing, rolledUp, captionOnly;
        int x, y, code;
    } cases[] = {
        {false, false, false, -1, 5, GROUP_HT_NOWHERE},
        {false, false, false, 200, 5, GROUP_HT_NOWHERE},
        {false, false, false, 50, 50, GROUP_HT_CLIENT},
        {false, false, false, 50, 5, GROUP_HT_CAPTION},
        {false, false, false, 0, 50, GROUP_HT_ERROR},  // the side border below the caption
        {false, false, false, 200 - 3 * 12 - 8, 5, GROUP_HT_PIN},
        {false, false, false, 200 - 3 * 12 - 9, 5, GROUP_HT_CAPTION},  // the ends are excluded
        {false, false, false, 200 - 2 * 12 - 10, 5, GROUP_HT_PIN},
        {false, false, false, 200 - 2 * 12 - 7, 5, GROUP_HT_REDUCE},
        {false, true, false, 200 - 2 * 12 - 7, 5, GROUP_HT_ZOOM},
        {false, false, false, 200 - 12 - 3, 5, GROUP_HT_CLOSE},
        {false, false, false, 200 - 5, 5, GROUP_HT_CLOSE},
        {false, false, false, 200 - 4, 5, GROUP_HT_CAPTION},
        {true, false, false, 50, 50, GROUP_HT_CLIENT},
        {true, false, false, 50, 1, GROUP_HT_TOP},
        {true, false, false, 1, 1, GROUP_HT_TOPLEFT},
        {true, false, false, 21, 1, GROUP_HT_TOPLEFT},  // c = 20 + 4 - 3 = 21
        {true, false, false, 22, 1, GROUP_HT_TOP},
        {true, false, false, 179, 1, GROUP_HT_TOPRIGHT},
        {true, false, false, 50, 98, GROUP_HT_BOTTOM},
        {true, false, false, 198, 98, GROUP_HT_BOTTOMRIGHT},
        {true, false, false, 1, 50, GROUP_HT_LEFT},
        {true, false, false, 1, 22, GROUP_HT_TOPLEFT},  // h = 20 + 4 - 2 = 22
        {true, false, false, 1, 23, GROUP_HT_LEFT},
        {true, false, false, 198, 80, GROUP_HT_BOTTOMRIGHT},
        {true, false, false, 198, 50, GROUP_HT_RIGHT},
        {true, false, true, 198, 50, GROUP_HT_CAPTION},
        {true, false, false, 50, 10, GROUP_HT_CAPTION},
        {true, false, false, 196 - 12 - 3, 10, GROUP_HT_CLOSE},  // r is the inset right edge, 196
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, GroupHitTest(Metrics(c.sizing, c.rolledUp, c.captionOnly), w, c.x, c.y))
            << "sizing " << c.sizing << " at " << c.x << "," << c.y;
    }
}

TEST(GroupFrame, PressedButtonsInvertTheirInnerRectangles) {
    // W 200, w 12, border 1, caption bottom 24.
    EXPECT_EQ(Show(R(154, 7, 164, 17)), Show(CaptionButtonRect(GROUP_BUTTON_PIN, 200, 12, 1, 24)));
    EXPECT_EQ(Show(R(167, 7, 177, 17)), Show(CaptionButtonRect(GROUP_BUTTON_MIDDLE, 200, 12, 1, 24)));
    EXPECT_EQ(Show(R(183, 7, 193, 17)), Show(CaptionButtonRect(GROUP_BUTTON_CLOSE, 200, 12, 1, 24)));
    EXPECT_EQ(GROUP_HT_ZOOM, CaptionButtonHitCode(GROUP_BUTTON_MIDDLE, true));
    EXPECT_EQ(GROUP_HT_REDUCE, CaptionButtonHitCode(GROUP_BUTTON_MIDDLE, false));
}

TEST(GroupNames, NewNamesTakeTheFirstFreeNumberUpTo200) {
    std::set<std::string> taken = {"Group 1", "Group 3"};
    auto isTaken = [&](const std::string& n) { return taken.count(n) != 0; };
    EXPECT_EQ("Group 2", NewGroupNameFrom("Group", isTaken));
    for (int n = 1; n <= 200; ++n) taken.insert(NumberedGroupName("Group", n));
    EXPECT_EQ("", NewGroupNameFrom("Group", isTaken)) << "all 200 names taken";
    taken.erase("Group 200");
    EXPECT_EQ("Group 200", NewGroupNameFrom("Group", isTaken));
}

TEST(RollupDrag, OnlyThisProcesssOwnRunningDragIsAccepted) {
    const RollupDragRecord own{0x1000, 0x2000, 0x3000};
    unsigned char bytes[16] = {};
    EncodeRollupDragRecord(own, bytes);
    EXPECT_EQ(0x00, bytes[0]);
    EXPECT_EQ(0x10, bytes[1]);
    EXPECT_EQ(0x20, bytes[5]);
    EXPECT_EQ(0x30, bytes[9]) << "three little-endian words";

    RollupDragState drag;
    EXPECT_FALSE(drag.Accepts(bytes, 12, 0x1000, 0x2000)) << "no drag of ours runs: another process's data";
    drag.Begin(own);
    RollupDragRecord got;
    EXPECT_TRUE(drag.Accepts(bytes, 12, 0x1000, 0x2000, &got));
    EXPECT_EQ(own, got);
    EXPECT_TRUE(drag.Accepts(bytes, 16, 0x1000, 0x2000)) << "memory rounded up holds the record first";
    EXPECT_FALSE(drag.Accepts(bytes, 11, 0x1000, 0x2000)) << "short data";
    EXPECT_FALSE(drag.Accepts(nullptr, 12, 0x1000, 0x2000));
    EXPECT_FALSE(drag.Accepts(bytes, 12, 0x1000, 0x2004)) << "another manager";
    EXPECT_FALSE(drag.Accepts(bytes, 12, 0x1004, 0x2000)) << "another application";

    unsigned char forged[12];
    memcpy(forged, bytes, 12);
    forged[8] ^= 4;  // same application and manager, another object
    EXPECT_FALSE(drag.Accepts(forged, 12, 0x1000, 0x2000)) << "a forged record is not the cached one";
    drag.End();
    EXPECT_FALSE(drag.Accepts(bytes, 12, 0x1000, 0x2000)) << "the drag has ended";
}

// A word archive of the tests: the words as they would go to the file.
struct WordArchive {
    std::vector<uint16_t> words;
    size_t at = 0;
    WordArchive& operator<<(uint16_t w) {
        words.push_back(w);
        return *this;
    }
    WordArchive& operator>>(uint16_t& w) {
        w = at < words.size() ? words[at++] : 0;
        return *this;
    }
};

TEST(RollupStore, GroupWordsGoInTheirOrderAndComeBackSigned) {
    GroupStoredWords g;
    g.firstWord = 7;
    g.groupId = -1;
    g.open = 1;
    g.spareFlag = 0;
    g.rolledUp = 0;
    g.spareWord = 9;
    g.docked = 1;
    g.treeMode = 1;
    g.pinned = 0;
    g.dockSide = 2;
    g.deleteRollups = 1;
    g.saved = R(-20, 30, 100, 130);
    g.activeId = 40000;
    WordArchive ar;
    StoreGroupWords(ar, g);
    EXPECT_EQ((std::vector<uint16_t>{7, 0xFFFF, 1, 0, 0, 9, 1, 1, 0, 2, 1, 0xFFEC, 30, 100, 130, 40000}),
              ar.words);
    GroupStoredWords back = LoadGroupWords(ar);
    EXPECT_EQ(-1, back.groupId);
    EXPECT_EQ(Show(g.saved), Show(back.saved));
    EXPECT_EQ(40000, back.activeId) << "roll-up ids are unsigned words";
    EXPECT_EQ(2, back.dockSide);
    EXPECT_EQ(9, back.spareWord);
}

TEST(RollupStore, AFixedSizeRollupRestoresAnEmptySavedSize) {
    for (int resizable : {0, 1}) {
        RollupStoredWords r;
        r.id = 5;
        r.templateId = 30000;
        r.commandId = 33000;
        r.created = 1;
        r.extraWord = 3;
        r.resizable = resizable;
        r.keepsFocus = 0;
        r.helpId = 77;
        r.markedTitle = 1;
        r.destroyOnClose = 0;
        r.rect = R(1, 2, 51, 42);
        r.saved = R(10, 20, 110, 80);
        WordArchive ar;
        StoreRollupWords(ar, r);
        ASSERT_EQ(19u, ar.words.size());
        EXPECT_EQ(0, ar.words[6]);
        EXPECT_EQ(0, ar.words[8]) << "keeps focus is written twice";
        RollupStoredWords back = LoadRollupWords(ar);
        EXPECT_EQ(0, back.created) << "a loaded roll-up has no window";
        EXPECT_EQ(30000, back.templateId);
        EXPECT_EQ(33000, back.commandId);
        EXPECT_EQ(77, back.helpId);
        EXPECT_EQ(0, back.keepsFocus);
        EXPECT_EQ(Show(r.rect), Show(back.rect));
        if (resizable) {
            EXPECT_EQ(Show(r.saved), Show(back.saved));
        } else {
            EXPECT_EQ(Show(R(10, 20, 10, 20)), Show(back.saved)) << "a fixed-size roll-up keeps no size";
        }
    }
}

TEST(RollupStore, TheSecondKeepsFocusWordWins) {
    WordArchive ar;
    ar.words = {1, 2, 3, 1, 0, 0, /*keeps focus*/ 0, 9, /*again*/ 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(1, LoadRollupWords(ar).keepsFocus);
    WordArchive m;
    StoreManagerWords(m, ManagerStoredWords{1, -3, 4});
    EXPECT_EQ((std::vector<uint16_t>{1, 0xFFFD, 4}), m.words);
    ManagerStoredWords back = LoadManagerWords(m);
    EXPECT_EQ(-3, back.optionA);
}

}  // namespace
