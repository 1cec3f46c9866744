// The geometry of the roll-up group windows, apart from any window: sizing a
// group around its active roll-up, stacking docked groups along the frame,
// keeping a group on screen, the rolling-up animation's heights, the
// non-client hit test of the group's own frame, and the drag record that
// groups exchange. The window classes (shared/wgroup.h, shared/rollup.h) feed
// these with the system's metrics and apply what they give.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// A rectangle of the system's form: right and bottom are exclusive.
struct LayoutRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool HasSize() const { return right != left && bottom != top; }
    bool operator==(const LayoutRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const LayoutRect& o) const { return !(*this == o); }
};
LayoutRect MakeLayoutRect(int left, int top, int width, int height);

#ifdef _WIN32
#include <windows.h>
// Between the system's rectangles and these.
inline LayoutRect FromRect(const RECT& r) {
    LayoutRect o;
    o.left = r.left;
    o.top = r.top;
    o.right = r.right;
    o.bottom = r.bottom;
    return o;
}
inline RECT ToRect(const LayoutRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
inline RECT WindowRectOf(HWND wnd) {
    RECT r{};
    ::GetWindowRect(wnd, &r);
    return r;
}
#endif

// Dock sides: 1, and 2 for every other value.
inline bool IsDockSideOne(int side) { return side == 1; }

// --- Sizing a group around its active roll-up -------------------------------

struct GroupLayoutInput {
    int captionHeight;  // height of the cached caption rectangle
    int borderHeight;   // SM_CYBORDER
    int rollupCount;    // roll-ups of the group
    bool resizable;     // the roll-up is resizable
    int rollupWidth;    // the roll-up's window size ...
    int rollupHeight;
    LayoutRect saved;    // ... unless its saved rectangle has a size
    bool treeMode;       // the group shows its tree
    int treeBottom;      // the tree's bottom in the group's client coordinates
    LayoutRect window;   // the group's window rectangle now
    bool keepRightEdge;  // a docked group of side 2
};

struct GroupLayoutResult {
    LayoutRect window;                                     // the group's new window rectangle
    int rollupLeft, rollupTop, rollupWidth, rollupHeight;  // client coordinates
    bool showTree;
    int treeWidth;     // when shown
    bool sizingFrame;  // WS_THICKFRAME: a resizable roll-up alone in its group
};
GroupLayoutResult ComputeGroupLayout(const GroupLayoutInput& in);

// The window of a rolled-up group: the caption rectangle's width and, at once
// or at the end of the animation, its height; left and top stay, except that
// a docked group of side 2 keeps its right edge.
LayoutRect RolledUpWidth(const LayoutRect& window, int captionWidth, bool keepRightEdge);

// The heights a window passes through when its height is animated from
// height to target, not counting the final move to the target itself: steps
// of (target - height) / 4 + d that grow by (target - height) / 16 + d, d
// being +1 growing and -1 shrinking, so that they speed up toward the target.
std::vector<int> AnimationHeights(int height, int target);

// --- Stacking docked groups --------------------------------------------------

struct ArrangeEntry {
    bool open, hasWindow, docked, rolledUp;
    LayoutRect window;  // screen coordinates
};
// The new window rectangles of a side's groups in list order: a docked, open
// group with a window is moved to the column at origin (its left edge on
// side 1, its right edge on side 2), a rolled-up one sized to the caption
// rectangle; y grows by the caption rectangle's bottom after each. The
// others keep their rectangle.
std::vector<LayoutRect> ArrangeSide(const LayoutRect& origin, int side, const LayoutRect& caption,
                                    const std::vector<ArrangeEntry>& groups);
// The origin of the stacking: the override area when any of its values is
// not 0, else the dock area.
LayoutRect StackingOrigin(const LayoutRect& dockArea, const LayoutRect& overrideArea);
// Where a docking group goes: side 1 at the area's left edge, side 2 with its
// right edge on the area's; the top stays.
LayoutRect DockedRect(const LayoutRect& window, const LayoutRect& dockArea, int side);
// A docked group moved by the system: true when the move is small enough
// (left by at most 10 pixels, top by at most the caption height) that the
// window goes back where it was; otherwise the group undocks.
bool DockedMoveSnapsBack(const LayoutRect& before, const LayoutRect& after, int captionHeight);
// The start position of a group split off a group: offset pixels below and
// to the right (to the left for a docked group of side 2) of its left top.
LayoutRect SplitStartPosition(const LayoutRect& window, int offset, bool toTheLeft);

// A window moved (size unchanged) into the area (0, 0, width, height): a
// negative left or top becomes 0, a right or bottom beyond the area pulls the
// window back.
LayoutRect KeepWithinScreen(const LayoutRect& window, int width, int height);

// --- The group's own frame ---------------------------------------------------

// Hit-test codes of the system (WM_NCHITTEST), and the group's pin button.
enum {
    GROUP_HT_ERROR = -2,
    GROUP_HT_NOWHERE = 0,
    GROUP_HT_CLIENT = 1,
    GROUP_HT_CAPTION = 2,
    GROUP_HT_REDUCE = 8,
    GROUP_HT_ZOOM = 9,
    GROUP_HT_LEFT = 10,
    GROUP_HT_RIGHT = 11,
    GROUP_HT_TOP = 12,
    GROUP_HT_TOPLEFT = 13,
    GROUP_HT_TOPRIGHT = 14,
    GROUP_HT_BOTTOM = 15,
    GROUP_HT_BOTTOMLEFT = 16,
    GROUP_HT_BOTTOMRIGHT = 17,
    GROUP_HT_CLOSE = 20,
    GROUP_HT_PIN = 26,
};

struct GroupFrameMetrics {
    int cxBorder, cyBorder;  // SM_CXBORDER, SM_CYBORDER
    int cxFrame, cyFrame;    // SM_CXFRAME, SM_CYFRAME
    int captionHeight;       // 20, 24 on double-byte systems
    int buttonWidth;         // w: half the width of the unroll bitmap
    bool sizingFrame;        // WS_THICKFRAME
    bool hasCaption;         // WS_CAPTION
    bool captionOnly;        // style bit 0x800: sizing codes answer HTCAPTION
    bool rolledUp;
};
// The client rectangle of a window rectangle (WM_NCCALCSIZE).
LayoutRect GroupClientRect(const GroupFrameMetrics& m, const LayoutRect& window);
// WM_NCHITTEST for a point in the window's coordinate space.
int GroupHitTest(const GroupFrameMetrics& m, const LayoutRect& window, int x, int y);

// The caption buttons, in the order in which a move while captured visits
// them.
enum GroupCaptionButton { GROUP_BUTTON_MIDDLE = 0, GROUP_BUTTON_PIN = 1, GROUP_BUTTON_CLOSE = 2 };
// The inner rectangle a pressed button inverts, in window coordinates of a
// window windowWidth wide.
LayoutRect CaptionButtonRect(GroupCaptionButton button, int windowWidth, int buttonWidth, int cyBorder,
                             int captionBottom);
// The hit-test code of a button (the middle one depends on rolled up).
int CaptionButtonHitCode(GroupCaptionButton button, bool rolledUp);

// --- Names and drag data ------------------------------------------------------

// "base n" for n from 1 to 200: the first that taken() refuses; empty when
// all are taken.
template <class Taken>
std::string NewGroupNameFrom(const std::string& base, Taken taken);
std::string NumberedGroupName(const std::string& base, int n);

template <class Taken>
std::string NewGroupNameFrom(const std::string& base, Taken taken) {
    for (int n = 1; n <= 200; ++n) {
        std::string name = NumberedGroupName(base, n);
        if (!taken(name)) return name;
    }
    return std::string();
}

// The drag data of the "Halvo Rollup" format: the application's identity,
// the manager and the dragged group or roll-up, three little-endian 32-bit
// words (the objects' addresses in the dragging process).
enum { ROLLUP_DRAG_RECORD_SIZE = 12 };
struct RollupDragRecord {
    uint32_t application = 0, manager = 0, item = 0;
    bool operator==(const RollupDragRecord& o) const {
        return application == o.application && manager == o.manager && item == o.item;
    }
};
void EncodeRollupDragRecord(const RollupDragRecord& record, unsigned char out[ROLLUP_DRAG_RECORD_SIZE]);
// False when the data are shorter than one record.
bool DecodeRollupDragRecord(const void* data, size_t size, RollupDragRecord* out);

// The drag this process has running. A second instance of the program has
// the same addresses, so the addresses alone prove nothing: offered data are
// taken only while this process's own drag runs and when they are the bytes
// it cached, and only for the receiving side's application and manager.
class RollupDragState {
public:
    void Begin(const RollupDragRecord& record);
    void End();
    bool Running() const { return running_; }
    const RollupDragRecord& Record() const { return record_; }
    // The record the data carry when they are this drag's and name this
    // application and manager; else false.
    bool Accepts(const void* data, size_t size, uint32_t application, uint32_t manager,
                 RollupDragRecord* out = nullptr) const;

private:
    bool running_ = false;
    RollupDragRecord record_;
};
// The process's one drag.
RollupDragState& CurrentRollupDrag();
