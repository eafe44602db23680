// The control gallery: every kind of control drawn into its window's port,
// then the screen brought up to date (frames per second), and into an
// offscreen world the size of the window.
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Times the drawing of one window full of controls along two paths: through the window's port and
// on to the composed screen, or into an offscreen world with no screen update. Both benchmarks
// configure the screen and install a host before gallery builds the window, and both rely on the
// port it leaves current. This helper takes left, top, right, bottom, while Rect itself stores
// top, left, bottom, right.
Rect rect(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}

// Fifty-odd controls of every kind over a 560 by 400 window (one that
// cannot be made is left out).
WindowRef gallery() {
    // Screen coordinates: 560 by 400 inside the 640 by 480 screen that both benchmarks configure.
    // The controls' rectangles below are local to the window.
    Rect content = rect(20, 60, 580, 460);
    WindowRef w = 0;
    (void)CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w);
    ShowWindow(w);
    SetPortWindowPort(w);
    // Pascal strings with the length in the first byte: hex 12 is 18, the length of the items
    // text. AppendMenu splits that text at the semicolons into three items.
    unsigned char title[] = "\x05Sizes", items[] = "\x12Small;Medium;Large";
    MenuRef sizes = NewMenu(200, title);
    AppendMenu(sizes, items);
    // The bevel and popup buttons refer to this menu by its ID, 200, so it is in the menu list
    // before they are made. As a hierMenu it gets no title in the menu bar.
    InsertMenu(sizes, hierMenu);
    ControlRef root = 0, c = 0;
    (void)CreateRootControl(w, &root);
    for (int row = 0; row < 2; ++row) {
        // The second pass repeats the set 200 pixels lower; its lowest edge is 200 + 196 = 396,
        // just within the window's height of 400.
        const int v = row * 200;
        // Assigning to r inside each call gives an object whose address can be passed, which the
        // result of rect alone would not.
        Rect r;
        (void)CreatePushButtonControl(w, &(r = rect(10, v + 10, 90, v + 30)), "OK", &c);
        Boolean yes = true;
        // Has to follow the OK button directly, while c still refers to it: the next call
        // overwrites c.
        SetControlData(c, 0, kControlPushButtonDefaultTag, 1, &yes);
        (void)CreatePushButtonControl(w, &(r = rect(100, v + 10, 180, v + 30)), "Cancel", &c);
        (void)CreateCheckBoxControl(w, &(r = rect(190, v + 10, 270, v + 28)), "Check", 2, true, &c);
        (void)CreateRadioButtonControl(w, &(r = rect(280, v + 10, 360, v + 28)), "Radio", 1, true, &c);
        (void)CreateBevelButtonControl(w, &(r = rect(370, v + 8, 450, v + 32)), "Bevel", 1, 0, nullptr, 200, 0, 0, &c);
        (void)CreatePopupButtonControl(w, &(r = rect(460, v + 10, 550, v + 30)), "", 200, false, -1, 0, 0, &c);
        (void)CreateScrollBarControl(w, &(r = rect(10, v + 40, 270, v + 56)), 30, 0, 100, 20, true, nullptr, &c);
        (void)CreateSliderControl(w, &(r = rect(280, v + 40, 450, v + 60)), 50, 0, 100, 0, 5, true, nullptr, &c);
        (void)CreateLittleArrowsControl(w, &(r = rect(460, v + 38, 473, v + 60)), 5, 0, 10, 1, &c);
        (void)CreateChasingArrowsControl(w, &(r = rect(480, v + 40, 496, v + 56)), &c);
        ControlTabInfoRec tabs[3] = {};
        // Each name is a length byte of 3 followed by its three letters.
        for (auto& t : tabs) t.name[0] = 3, std::memcpy(t.name + 1, "Tab", 3);
        (void)CreateTabsControl(w, &(r = rect(10, v + 66, 270, v + 140)), 0, 0, 3, tabs, &c);
        (void)CreateGroupBoxControl(w, &(r = rect(280, v + 66, 400, v + 140)), "Group", true, &c);
        (void)CreateCheckGroupBoxControl(w, &(r = rect(410, v + 66, 550, v + 140)), "Checked", 1, false, true, &c);
        (void)CreateProgressBarControl(w, &(r = rect(10, v + 150, 150, v + 164)), 40, 0, 100, false, &c);
        (void)CreateProgressBarControl(w, &(r = rect(160, v + 150, 300, v + 164)), 0, 0, 100, true, &c);
        (void)CreateRelevanceBarControl(w, &(r = rect(310, v + 152, 400, v + 164)), 70, 0, 100, &c);
        (void)CreateDisclosureTriangleControl(w, &(r = rect(410, v + 150, 490, v + 166)), 0, "More", 0, true, true, &c);
        (void)CreateSegmentedViewControl(w, &(r = rect(10, v + 172, 200, v + 194)), 3, &c);
        (void)CreateEditTextControl(w, &(r = rect(210, v + 174, 330, v + 190)), "Text", false, nullptr, &c);
        (void)CreateStaticTextControl(w, &(r = rect(340, v + 170, 550, v + 196)), "Static text that wraps.", nullptr, &c);
    }
    return w;
}

void BM_GalleryInAWindow(benchmark::State& state) {
    velscreen::configure(640, 480);
    velhost::HeadlessHost host;
    velhost::install(&host);
    WindowRef w = gallery();
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    for (auto _ : state) {
        // Erases the window, whose port gallery left current.
        EraseRect(&port);
        DrawControls(w);
        // The flush hands the drawing on from the port's buffer, so it has to precede the update
        // that composes the screen.
        QDFlushPortBuffer(GetWindowPort(w), nullptr);
        velscreen::update();
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    DisposeWindow(w);
    // The host is a local object, so it is uninstalled before it goes out of scope, and only after
    // the window is gone.
    velhost::install(nullptr);
}
BENCHMARK(BM_GalleryInAWindow)->Unit(benchmark::kMillisecond);

void BM_GalleryOffscreen(benchmark::State& state) {
    velscreen::configure(640, 480);
    velhost::HeadlessHost host;
    velhost::install(&host);
    WindowRef w = gallery();
    Rect port;
    GetPortBounds(GetWindowPort(w), &port);
    GWorldPtr world = nullptr;
    (void)NewGWorld(&world, 32, &port, 0, 0, 0);
    // From here the erase goes to the world instead of the window. The loop needs no flush or
    // screen update, so its time leaves out composing.
    SetGWorld(world, nullptr);
    for (auto _ : state) {
        EraseRect(&port);
        DrawControls(w);
    }
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Makes the window's port current again, so that the world is not in use when it is disposed
    // of.
    SetPortWindowPort(w);
    DisposeGWorld(world);
    DisposeWindow(w);
    velhost::install(nullptr);
}
BENCHMARK(BM_GalleryOffscreen)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
