// 'CNTL' resource bytes read into a control, which is made in a window, drawn
// into an offscreen world, hit tested over a grid and disposed: no crash, no
// leak, no sanitizer report.
#include "platform/controls.h"
#include "platform/quickdraw.h"
#include "tests/support/headlessdesktop.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

struct World {
    std::unique_ptr<velhost::HeadlessHost> host = testsupport::opendesktop();
    WindowRef window = 0;
    GWorldPtr offscreen = nullptr;
    World() {
        Rect content{40, 40, 240, 340};
        if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window) != noErr)
            std::abort();
        Rect bounds{0, 0, 200, 300};
        (void)NewGWorld(&offscreen, 32, &bounds, 0, 0, 0);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    ControlTemplate t;
    if (!velcontrols::parsecntl(std::span<const UInt8>(data, size), t)) return 0;
    Str255 title;
    title[0] = UInt8(std::min<std::size_t>(t.title.size(), 255));
    std::copy(t.title.begin(), t.title.begin() + title[0], title + 1);
    ControlRef control = NewControl(world.window, &t.bounds, title, t.visible, t.value, t.minimum, t.maximum, t.procID,
                                    t.refcon);
    if (!control) return 0;
    CGrafPtr savedport;
    GDHandle saveddevice;
    GetGWorld(&savedport, &saveddevice);
    SetGWorld(world.offscreen, nullptr);
    ShowControl(control);
    Draw1Control(control);
    for (int v = -10; v < 210; v += 23)
        for (int h = -10; h < 310; h += 31) TestControl(control, Point{SInt16(v), SInt16(h)});
    SetGWorld(savedport, saveddevice);
    DisposeControl(control);
    return 0;
}
