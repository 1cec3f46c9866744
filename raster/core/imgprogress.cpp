/*
 * Carries progress from nested operations up to the outermost callback and decides how often row
 * loops report. Pushed nodes form a chain through the context, each one scaling its part into its
 * parent's range and passing on the parent's answer. Pops must run in the reverse order of the
 * pushes, and a node must outlive its time in the context.
 */
#include "raster/core/imgprogress.h"

namespace {

// A step of 1 in 4 under 20 reports gets 5. The minimum of 1 also keeps IMGRowProgressBegin from
// dividing by zero.
uint32_t Share(uint64_t steps, uint64_t span, uint64_t end) {
    uint64_t s = end ? steps * span / end : steps;
    if (s < 1) s = 1;
    return s > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(s);
}

}  // namespace

void IMGProgressPush(IMGProgressNode* node, IMGOpContext* context, uint32_t span, uint32_t end) {
    if (!node || !context || !context->progress) return;
    // Pushing the current node again would make it its own parent, and IMGProgressForward would
    // then call itself without end.
    if (context->progress == &IMGProgressForward && context->progressData == node) return;
    node->base = 0;
    // The product is 32-bit, so span and end must stay below 33,554,432.
    node->span = span * IMG_PROGRESS_UNIT;
    node->end = end * IMG_PROGRESS_UNIT;
    node->parentData = context->progressData;
    node->parentCallback = context->progress;
    if (context->progress == &IMGProgressForward) {
        const IMGProgressNode* parent = static_cast<const IMGProgressNode*>(context->progressData);
        node->steps = Share(parent->steps, parent->span, parent->end);
    } else {
        node->steps = IMG_PROGRESS_STEPS;
    }
    context->progress = &IMGProgressForward;
    context->progressData = node;
}

void IMGProgressPop(IMGProgressNode* node, IMGOpContext* context) {
    if (!node || !context || context->progress != &IMGProgressForward || context->progressData != node)
        return;
    context->progress = node->parentCallback;
    context->progressData = node->parentData;
}

void IMGProgressStep(IMGProgressNode* node, uint32_t span) {
    // The old width must be added before it is replaced: steps of 1, then 3, of 4 give base 0,
    // span 128, then base 128, span 384.
    node->base += node->span;
    node->span = span * IMG_PROGRESS_UNIT;
}

void IMGProgressFinish(IMGProgressNode* node) {
    node->base += node->span;
    // The test stops the unsigned subtraction from wrapping when the steps already reach past the
    // end.
    node->span = node->end > node->base ? node->end - node->base : 0;
}

int32_t IMGProgressForward(uint32_t done, uint32_t total, void* data) {
    const IMGProgressNode* node = static_cast<const IMGProgressNode*>(data);
    if (!node || !node->parentCallback) return 1;
    // With base 128, span 128 and end 512, 5 of 10 done adds 64, so the parent sees 192 of 512.
    uint64_t part = total ? static_cast<uint64_t>(node->span) * done / total : node->span;
    if (part > node->span) part = node->span;
    return node->parentCallback(static_cast<uint32_t>(node->base + part), node->end, node->parentData);
}

uint32_t IMGProgressStepCount(const IMGOpContext* context) {
    if (!context || !context->progress) return IMG_PROGRESS_STEPS;
    if (context->progress != &IMGProgressForward) return IMG_PROGRESS_STEPS;
    const IMGProgressNode* node = static_cast<const IMGProgressNode*>(context->progressData);
    return Share(node->steps, node->span, node->end);
}

int32_t IMGRowProgressBegin(IMGRowProgress* p, IMGOpContext* context, uint32_t total) {
    p->context = context && context->progress ? context : nullptr;
    p->total = total;
    p->done = 0;
    if (!p->context) return 1;
    uint32_t steps = IMGProgressStepCount(context);
    p->every = total / steps;
    if (p->every < 1) p->every = 1;
    // Putting the remainder first makes the last report fall on the total: for 50 units and 20
    // steps, every is 2, and reports come at 10, 12 and so on to 50.
    uint32_t first = total >= steps * static_cast<uint64_t>(p->every) ? total - steps * p->every : 0;
    p->next = first ? first : p->every;
    return context->progress(0, total, context->progressData) != 0;
}

// A large advance that passes several due points makes one report, and next ends beyond done.
int32_t IMGRowProgressAdvance(IMGRowProgress* p, uint32_t units) {
    p->done += units;
    if (!p->context || p->done < p->next) return 1;
    while (p->next <= p->done) p->next += p->every;
    return p->context->progress(p->done, p->total, p->context->progressData) != 0;
}
