// Window transitions: a window zooms, rolls, slides or fades in and out over
// a few frames on the screen, one tick apart (on the manual clock of the
// headless host the same every time).
#include "platform/clock.h"
#include "platform/windows/internal.h"

#include <algorithm>

namespace wm {

namespace {

constexpr int frames = 8;

int between(int a, int b, int f) { return a + (b - a) * f / frames; }

Rect between(const Rect& a, const Rect& b, int f) {
    return qd::makerect(between(a.top, b.top, f), between(a.left, b.left, f), between(a.bottom, b.bottom, f),
                        between(a.right, b.right, f));
}

// Changes how the window shows and marks what it covered and covers.
template <class Change> void relook(Window& w, Change&& change) {
    velscreen::invalidate(w.extent());
    change();
    velscreen::invalidate(w.extent());
}

// Shows the frames of an animation: look(f) places the window for frame f,
// 1 to frames. While screen updates are on hold nobody would see them: only
// the last is placed.
template <class Look> void run(Window& w, Look&& look) {
    for (int f = velscreen::held() ? frames : 1; f <= frames; ++f) {
        relook(w, [&] { look(f); });
        if (velscreen::held()) break;
        velscreen::update();
        Delay(1, nullptr);
    }
}

void stop(Window& w) {
    relook(w, [&] { w.animation.reset(); });
}

Rect structure(Window& w) {
    reshape(w);
    return w.shape.empty() ? w.content : w.shape.bounds();
}

} // namespace

void animateroll(Window& w, const qd::Region& from, const qd::Region& to) {
    if (!shown(w) || from.empty() || to.empty()) return;
    const qd::Region& full = from.bounds().bottom > to.bounds().bottom ? from : to;
    Rect box = full.bounds();
    int top = from.bounds().bottom, bottom = to.bounds().bottom;
    relook(w, [&] { w.animation = Window::Animation{false, box, from}; });
    run(w, [&](int f) {
        box.bottom = SInt16(between(top, bottom, f));
        w.animation->cut = qd::sect(full, qd::Region(box));
    });
    stop(w);
}

} // namespace wm

using namespace wm;

OSStatus TransitionWindow(WindowRef window, UInt32 effect, UInt32 action, const Rect* bounds) {
    Window* w = find(window);
    if (!w) return errInvalidWindowPtr;
    if (effect < kWindowZoomTransitionEffect || effect > kWindowFadeTransitionEffect) return paramErr;
    bool show = action == kWindowShowTransitionAction, hide = action == kWindowHideTransitionAction;
    if (!show && !hide) {
        // Moving and resizing: the image goes to the new place, then the window.
        if (action != kWindowMoveTransitionAction && action != kWindowResizeTransitionAction) return paramErr;
        if (!bounds) return paramErr;
        Rect from = structure(*w), to = *bounds;
        if (shown(*w)) {
            relook(*w, [&] { w->animation = Window::Animation{true, from, {}}; });
            run(*w, [&](int f) { w->animation->box = between(from, to, f); });
            stop(*w);
        }
        return SetWindowBounds(window, kWindowStructureRgn, bounds);
    }
    if (show == w->visible) return noErr;
    Rect place = structure(*w);
    // Where the window comes from or goes to, in frame 0 of a show.
    Rect away = place;
    switch (effect) {
    case kWindowZoomTransitionEffect: {
        int h = (place.left + place.right) / 2, v = (place.top + place.bottom) / 2;
        away = bounds ? *bounds : qd::makerect(v, h, v, h);
        break;
    }
    case kWindowSheetTransitionEffect: away.bottom = away.top; break;
    case kWindowSlideTransitionEffect:
        if (bounds) OffsetRect(&away, SInt16(bounds->left - place.left), SInt16(bounds->top - place.top));
        break;
    default: break;
    }
    float alpha = w->alpha;
    auto look = [&](int f) {
        int step = show ? f : frames - f;  // 0 away, frames in place
        if (effect == kWindowFadeTransitionEffect) {
            w->alpha = alpha * float(step) / float(frames);
        } else if (effect == kWindowSheetTransitionEffect) {
            w->animation->cut = qd::sect(w->shape, qd::Region(between(away, place, step)));
        } else {
            w->animation->box = between(away, place, step);
        }
    };
    relook(*w, [&] {
        if (effect == kWindowFadeTransitionEffect) {
            if (show) w->alpha = 0;
        } else {
            // Frame 0: away for a show, in place for a hide.
            w->animation = Window::Animation{effect != kWindowSheetTransitionEffect, show ? away : place, {}};
            if (!w->animation->scaled) w->animation->cut = show ? qd::Region() : w->shape;
        }
    });
    if (show) ShowWindow(window);
    run(*w, look);
    w->alpha = alpha;
    if (hide) HideWindow(window);
    stop(*w);
    return noErr;
}
