#include "shared/panels/grouplayout.h"
#include "base/bytes.h"

#include <stdio.h>
#include <string.h>

LayoutRect MakeLayoutRect(int left, int top, int width, int height) {
    LayoutRect r;
    r.left = left;
    r.top = top;
    r.right = left + width;
    r.bottom = top + height;
    return r;
}

// A rectangle of the new size at the old top, keeping the left edge or, for
// a docked group of side 2, the right edge.
static LayoutRect Resized(const LayoutRect& window, int width, int height, bool keepRightEdge) {
    int left = keepRightEdge ? window.right - width : window.left;
    return MakeLayoutRect(left, window.top, width, height);
}

GroupLayoutResult ComputeGroupLayout(const GroupLayoutInput& in) {
    GroupLayoutResult out{};
    const bool alone = in.rollupCount <= 1;
    int b = in.captionHeight + 8;
    if (alone && in.resizable) b += in.borderHeight;
    int rw = in.rollupWidth, rh = in.rollupHeight;
    if (in.saved.HasSize()) {
        rw = in.saved.Width();
        rh = in.saved.Height();
    }
    const int width = rw + 12;
    if (in.treeMode && in.rollupCount > 1) {
        out.showTree = true;
        out.treeWidth = width - 10;
        out.rollupTop = in.treeBottom + 4;
        b += in.treeBottom + rh;
    } else {
        out.rollupTop = 4;
        b += rh;
    }
    out.rollupLeft = 4;
    out.rollupWidth = rw;
    out.rollupHeight = rh;
    out.window = Resized(in.window, width, b, in.keepRightEdge);
    out.sizingFrame = in.resizable && in.rollupCount == 1;
    return out;
}

LayoutRect RolledUpWidth(const LayoutRect& window, int captionWidth, bool keepRightEdge) {
    return Resized(window, captionWidth, window.Height(), keepRightEdge);
}

std::vector<int> AnimationHeights(int height, int target) {
    std::vector<int> heights;
    if (height == target + 1) return heights;
    const int d = target > height ? 1 : -1;
    int step = (target - height) / 4 + d;
    const int growth = (target - height) / 16 + d;
    for (int h = height; d > 0 ? h < target : h > target; h += step, step += growth) heights.push_back(h);
    return heights;
}

LayoutRect StackingOrigin(const LayoutRect& dockArea, const LayoutRect& overrideArea) {
    return overrideArea.IsNull() ? dockArea : overrideArea;
}

std::vector<LayoutRect> ArrangeSide(const LayoutRect& origin, int side, const LayoutRect& caption,
                                    const std::vector<ArrangeEntry>& groups) {
    std::vector<LayoutRect> out;
    out.reserve(groups.size());
    int y = origin.top;
    for (const ArrangeEntry& g : groups) {
        if (!(g.open && g.hasWindow && g.docked)) {
            out.push_back(g.window);
            continue;
        }
        const int width = g.rolledUp ? caption.Width() : g.window.Width();
        const int height = g.rolledUp ? caption.Height() : g.window.Height();
        const int x = IsDockSideOne(side) ? origin.left : origin.right - width;
        out.push_back(MakeLayoutRect(x, y, width, height));
        // The caption rectangle of a group without a sizing frame starts at
        // 0, so its bottom is its height: the captions form a column.
        y += caption.bottom;
    }
    return out;
}

LayoutRect DockedRect(const LayoutRect& window, const LayoutRect& dockArea, int side) {
    const int left = IsDockSideOne(side) ? dockArea.left : dockArea.right - window.Width();
    return MakeLayoutRect(left, window.top, window.Width(), window.Height());
}

bool DockedMoveSnapsBack(const LayoutRect& before, const LayoutRect& after, int captionHeight) {
    const int dx = after.left - before.left, dy = after.top - before.top;
    return (dx < 0 ? -dx : dx) <= 10 && (dy < 0 ? -dy : dy) <= captionHeight;
}

LayoutRect SplitStartPosition(const LayoutRect& window, int offset, bool toTheLeft) {
    LayoutRect r;
    r.left = toTheLeft ? window.left - offset : window.left + offset;
    r.top = window.top + offset;
    return r;
}

LayoutRect KeepWithinScreen(const LayoutRect& window, int width, int height) {
    int left = window.left, top = window.top;
    if (window.right > width) left -= window.right - width;
    if (window.bottom > height) top -= window.bottom - height;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    return MakeLayoutRect(left, top, window.Width(), window.Height());
}

static LayoutRect Inset(const LayoutRect& r, int dx, int dy) {
    LayoutRect o = r;
    o.left += dx;
    o.right -= dx;
    o.top += dy;
    o.bottom -= dy;
    return o;
}

static bool Contains(const LayoutRect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

LayoutRect GroupClientRect(const GroupFrameMetrics& m, const LayoutRect& window) {
    int fx, fy;
    if (m.sizingFrame) {
        fx = m.cxFrame - 2 < 2 ? 2 : m.cxFrame - 2;
        fy = m.cyFrame - 2 < 2 ? 2 : m.cyFrame - 2;
    } else {
        fx = m.cxBorder + 1;
        fy = m.cyBorder + 1;
    }
    LayoutRect c = Inset(window, fx, fy);
    if (m.hasCaption) c.top += m.captionHeight;
    return c;
}

int CaptionButtonHitCode(GroupCaptionButton button, bool rolledUp) {
    switch (button) {
        case GROUP_BUTTON_PIN:
            return GROUP_HT_PIN;
        case GROUP_BUTTON_CLOSE:
            return GROUP_HT_CLOSE;
        default:
            return rolledUp ? GROUP_HT_ZOOM : GROUP_HT_REDUCE;
    }
}

// The sizing code of a point in one of the frame's bands; 0 outside them.
static int SizingCode(const GroupFrameMetrics& m, const LayoutRect& w, int x, int y) {
    const int c = m.captionHeight + m.cxFrame - 3 * m.cxBorder;
    const int h = m.captionHeight + m.cyFrame - 2 * m.cyBorder;
    if (y < w.top + m.cyFrame || y >= w.bottom - m.cyFrame) {
        const bool top = y < w.top + m.cyFrame;
        if (x - w.left <= c) return top ? GROUP_HT_TOPLEFT : GROUP_HT_BOTTOMLEFT;
        if (w.right - x <= c) return top ? GROUP_HT_TOPRIGHT : GROUP_HT_BOTTOMRIGHT;
        return top ? GROUP_HT_TOP : GROUP_HT_BOTTOM;
    }
    if (x < w.left + m.cxFrame || x >= w.right - m.cxFrame) {
        const bool left = x < w.left + m.cxFrame;
        if (y - w.top <= h) return left ? GROUP_HT_TOPLEFT : GROUP_HT_TOPRIGHT;
        if (w.bottom - y <= h) return left ? GROUP_HT_BOTTOMLEFT : GROUP_HT_BOTTOMRIGHT;
        return left ? GROUP_HT_LEFT : GROUP_HT_RIGHT;
    }
    return 0;
}

int GroupHitTest(const GroupFrameMetrics& m, const LayoutRect& window, int x, int y) {
    if (!Contains(window, x, y)) return GROUP_HT_NOWHERE;
    LayoutRect client;
    if (m.sizingFrame) {
        client = Inset(window, m.cxFrame, m.cyFrame);
        if (m.hasCaption) client.top += m.captionHeight;
    } else {
        client = GroupClientRect(m, window);
    }
    if (Contains(client, x, y)) return GROUP_HT_CLIENT;
    if (m.sizingFrame) {
        if (int code = SizingCode(m, window, x, y)) return m.captionOnly ? GROUP_HT_CAPTION : code;
    }
    const LayoutRect band = m.sizingFrame ? Inset(window, m.cxFrame, m.cyFrame) : window;
    if (y < band.top || y >= band.top + m.captionHeight + m.cyBorder || x < band.left || x >= band.right)
        return GROUP_HT_ERROR;
    const int r = band.right, w = m.buttonWidth;
    if (x > r - 3 * w - 9 && x < r - 2 * w - 9) return GROUP_HT_PIN;
    if (x > r - 2 * w - 8 && x < r - w - 8) return m.rolledUp ? GROUP_HT_ZOOM : GROUP_HT_REDUCE;
    if (x > r - w - 4 && x < r - 4) return GROUP_HT_CLOSE;
    return GROUP_HT_CAPTION;
}

LayoutRect CaptionButtonRect(GroupCaptionButton button, int windowWidth, int buttonWidth, int cyBorder,
                             int captionBottom) {
    const int W = windowWidth, w = buttonWidth;
    LayoutRect r;
    r.top = cyBorder + 6;
    r.bottom = captionBottom - 7;
    switch (button) {
        case GROUP_BUTTON_PIN:
            r.left = W - 3 * w - 10;
            r.right = W - 2 * w - 12;
            break;
        case GROUP_BUTTON_MIDDLE:
            r.left = W - 2 * w - 9;
            r.right = W - w - 11;
            break;
        case GROUP_BUTTON_CLOSE:
            r.left = W - w - 5;
            r.right = W - 7;
            break;
    }
    return r;
}

std::string NumberedGroupName(const std::string& base, int n) {
    char number[16];
    snprintf(number, sizeof number, " %d", n);
    return base + number;
}

void EncodeRollupDragRecord(const RollupDragRecord& record, unsigned char out[ROLLUP_DRAG_RECORD_SIZE]) {
    halvo::PutLe32(out, record.application);
    halvo::PutLe32(out + 4, record.manager);
    halvo::PutLe32(out + 8, record.item);
}

bool DecodeRollupDragRecord(const void* data, size_t size, RollupDragRecord* out) {
    // Global memory may come back rounded up to a larger size; the record is
    // its first twelve bytes.
    const halvo::ByteView in(data, size);
    RollupDragRecord r;
    if (!in.Le32(0, &r.application) || !in.Le32(4, &r.manager) || !in.Le32(8, &r.item)) return false;
    *out = r;
    return true;
}

void RollupDragState::Begin(const RollupDragRecord& record) {
    record_ = record;
    running_ = true;
}

void RollupDragState::End() {
    running_ = false;
    record_ = RollupDragRecord();
}

bool RollupDragState::Accepts(const void* data, size_t size, uint32_t application, uint32_t manager,
                              RollupDragRecord* out) const {
    RollupDragRecord offered;
    if (!running_ || !DecodeRollupDragRecord(data, size, &offered)) return false;
    if (!(offered == record_)) return false;
    if (offered.application != application || offered.manager != manager) return false;
    if (out) *out = offered;
    return true;
}

RollupDragState& CurrentRollupDrag() {
    static RollupDragState state;
    return state;
}
