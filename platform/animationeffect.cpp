// The poof: a cloud of seven puffs (one in the middle, six around it) that
// spread out, grow and fade over five frames. Its pixels are worked out where
// the screen composes them, so a cloud of any size costs no buffer.
#include "platform/animationeffect.h"

#include "platform/screeneffects.h"
#include "platform/timemanager.h"

#include <algorithm>
#include <cmath>

namespace {

// The cloud as the screen's effect layer.
struct poofcloud final : velscreen::Layer {
    Rect box{};  // global, top-down
    int frame = -1;
    void paint(const Rect& area, velscreen::Canvas& out) const override {
        const int width = box.right - box.left, height = box.bottom - box.top;
        for (int v = area.top; v < area.bottom; ++v)
            for (int h = area.left; h < area.right; ++h) {
                const UInt32 p = velanimation::poofpixel(frame, h - box.left, v - box.top, width, height);
                const unsigned alpha = p >> 24;
                if (!alpha) continue;
                UInt32& to = out.at(h, v);
                auto mix = [&](int shift) {
                    const unsigned a = (p >> shift) & 0xFF, b = (to >> shift) & 0xFF;
                    return ((a * alpha + b * (255 - alpha) + 127) / 255) << shift;
                };
                to = 0xFF000000u | mix(16) | mix(8) | mix(0);
            }
    }
    Rect extent() const override { return box; }
};

struct poofstate {
    poofcloud cloud;
    veltimers::Id timer = 0;
};

poofstate& state() {
    static poofstate s;
    return s;
}

constexpr AbsoluteTime tick = 1'000'000'000ull / 60;

void show(int frame) {
    poofstate& s = state();
    s.cloud.frame = frame;
    velscreen::seteffect(frame < 0 ? nullptr : &s.cloud);
}

// Shows the next frame when its time has come; after the last, nothing. The
// screen shows it at once: a timer also fires while a handler waits, when
// nothing else brings the screen up to date.
void step() {
    poofstate& s = state();
    s.timer = 0;
    const int next = s.cloud.frame + 1;
    if (s.cloud.frame < 0 || next >= velanimation::poofframes) {
        show(-1);
        velscreen::update();
        return;
    }
    show(next);
    velscreen::update();
    s.timer = veltimers::schedule(UpTime() + velanimation::poofticks * tick, step);
}

} // namespace

void NSShowAnimationEffect(UInt32 effect, SInt32 centerh, SInt32 centerv, SInt32 width, SInt32 height) {
    if (effect != kAnimationEffectDisappearingItemDefault && effect != kAnimationEffectPoof) return;
    poofstate& s = state();
    veltimers::cancel(s.timer);
    s.timer = 0;
    show(-1);
    if (width <= 0 && height <= 0) width = height = 64;
    // No cloud is larger than the largest screen.
    width = std::clamp<SInt32>(width, 1, 4094);
    height = std::clamp<SInt32>(height, 1, 4094);
    const SInt32 top = velscreen::height() - centerv - height / 2;
    const SInt32 left = centerh - width / 2;
    auto clamp16 = [](SInt32 n) { return SInt16(std::clamp<SInt32>(n, -32768, 32767)); };
    s.cloud.box = Rect{clamp16(top), clamp16(left), clamp16(top + height), clamp16(left + width)};
    show(0);
    velscreen::update();
    s.timer = veltimers::schedule(UpTime() + velanimation::poofticks * tick, step);
}

namespace velanimation {

UInt32 poofpixel(int frame, int h, int v, int width, int height) {
    if (frame < 0 || frame >= poofframes || width <= 0 || height <= 0 || h < 0 || v < 0 || h >= width ||
        v >= height)
        return 0;
    const double t = double(frame) / (poofframes - 1);
    // The point in the cloud's own square: -1 to 1 across, the middle at 0.
    const double x = (h + 0.5) * 2 / width - 1, y = (v + 0.5) * 2 / height - 1;
    const double spread = 0.22 + 0.36 * t, radius = 0.30 + 0.12 * t, edge = 0.08;
    double cover = 0, shade = 0;
    for (int k = 0; k < 7; ++k) {
        double cx = 0, cy = 0;
        if (k) {
            const double angle = (k - 1) * M_PI / 3 + M_PI / 6 + 0.3 * t;
            cx = spread * std::cos(angle);
            cy = spread * std::sin(angle);
        }
        const double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
        const double c = std::clamp((radius - d) / edge, 0.0, 1.0);
        if (c > cover) {
            cover = c;
            // Lit from the top left, dark at the rim.
            shade = std::clamp(0.55 - (dx + dy) / (2.4 * radius), 0.0, 1.0) * (0.55 + 0.45 * c);
        }
    }
    if (cover <= 0) return 0;
    const double opacity = 0.96 - 0.70 * t;
    const unsigned alpha = unsigned(std::lround(255 * opacity * cover));
    const unsigned grey = unsigned(std::lround(120 + 135 * shade));
    return (alpha << 24) | (grey << 16) | (grey << 8) | grey;
}

int showingframe() { return state().cloud.frame; }

Rect showingbox() { return state().cloud.box; }

} // namespace velanimation
