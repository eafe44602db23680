// Pictures and effects. Drawing a 400 x 300 picture graphic from the picture
// cache against rendering it first (every pass a cache miss), and one frame of
// a dissolve at 1024 x 768. Aim: a dissolve frame under 4 ms (the 1/240 s
// frame interval); a cached picture many times faster than its first render.
#include "platform/memory.h"
#include "platform/movies/effects.h"
#include "platform/quickdraw.h"
#include "render/pictinfo.h"
#include "render/picturecache.h"
#include "render/renderservices.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// A picture of one 32-bit image with a colour gradient.
PicHandle gradientpicture(int width, int height) {
    std::vector<UInt32> pixels(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[size_t(y * width + x)] = 0xFF000000 | UInt32(x & 0xFF) << 16 | UInt32(y & 0xFF) << 8 | 0x80;
    const Rect frame{0, 0, SInt16(height), SInt16(width)};
    GWorldPtr world = nullptr;
    (void)NewGWorldFromPtr(&world, 32, &frame, CTabHandle{}, GDHandle{}, kNativeEndianPixMap,
                     Ptr(reinterpret_cast<UInt8*>(pixels.data())), width * 4);
    PicHandle picture;
    {
        PortGuard guard(world);
        picture = OpenPicture(&frame);
        const BitMap* bits = GetPortBitMapForCopyBits(world);
        CopyBits(bits, bits, &frame, &frame, srcCopy, RgnHandle{});
        ClosePicture();
    }
    DisposeGWorld(world);
    return picture;
}

struct Scene {
    GWorldPtr world = nullptr;
    spot s{};
    Scene() {
        mainglobals.buffermode = 32;
        mainglobals.pictcache = 20;
        const Rect bounds{0, 0, 400, 600};
        (void)NewGWorld(&world, 32, &bounds, CTabHandle{}, GDHandle{}, 0);
        SetPort(world);
        s.style = 100;
        s.id = 1;
        defaultspot(&s);
        s.draw[spotfield::showfill] = 0;
        s.draw[spotfield::showpen] = 0;
        s.rect = Rect{10, 10, 310, 410};
        (void)New_PictInfoHandle(&s);  // as the world above: a scene without memory only measures less
        SetPictInfoHandle(&s, gradientpicture(400, 300), 1);
    }
    ~Scene() {
        DeletePictInfo(&s);
        purgepictbuffer();
        DisposeGWorld(world);
    }
};

// Whether the picture landed: the gradient's pixel at (200, 100) of the picture.
bool drawn() {
    RGBColor c;
    GetCPixel(210, 110, &c);
    return (c.red >> 8) == 200 && (c.green >> 8) == 100;
}

void CachedPicture(benchmark::State& state) {
    Scene scene;
    DrawPictureInfo(&scene.s);
    if (!drawn()) state.SkipWithError("the picture was not drawn");
    for (auto _ : state) DrawPictureInfo(&scene.s);
}
BENCHMARK(CachedPicture)->Unit(benchmark::kMillisecond);

void FirstRender(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        purgepictbuffer();
        DrawPictureInfo(&scene.s);
    }
}
BENCHMARK(FirstRender)->Unit(benchmark::kMillisecond);

void DissolveFrame(benchmark::State& state) {
    const SInt32 w = 1024, h = 768;
    std::vector<UInt32> a(size_t(w) * h, 0xFF336699), b(size_t(w) * h, 0xFFCC8844), out(size_t(w) * h);
    velfx::ImageRef ra{a.data(), w, h, w * 4}, rb{b.data(), w, h, w * 4}, ro{out.data(), w, h, w * 4};
    velfx::Transition t;
    (void)velfx::preparetransition(velfx::dissolve, {}, &t);
    SInt32 frame = 0;
    for (auto _ : state) {
        velfx::transitionframe(t, ra, rb, ro, frame % 6 + 1, 6);
        benchmark::DoNotOptimize(out.data());
        ++frame;
    }
}
BENCHMARK(DissolveFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
