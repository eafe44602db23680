// A text pane filled from random 'STUP' bytes (the first eight or fewer, as
// the reader takes them) and random 'TEXT' bytes (the rest), then drawn,
// scrolled by every part of its bar, typed into and disposed: no crash, no
// leak, no sanitizer report.
#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "tests/support/headlessdesktop.h"
#include "textengine/textpane.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

struct World {
    std::unique_ptr<velhost::HeadlessHost> host;
    WindowRef window = 0;
    World() {
        fonts::settestmode(true);
        host = testsupport::opendesktop();
        Rect content{40, 40, 240, 340};
        if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &window) != noErr)
            std::abort();
        SetPortWindowPort(window);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    // The first byte says how many of the next bytes are the 'STUP' resource.
    if (!size) return 0;
    const std::size_t stupsize = std::min<std::size_t>(data[0] % 12, size - 1);
    const std::span<const UInt8> stup(data + 1, stupsize);
    const std::span<const UInt8> text(data + 1 + stupsize, size - 1 - stupsize);
    STUPResource settings;
    (void)stupparse(stup, settings);
    const Rect bounds{10, 10, 114, 210};
    ControlRef pane;
    if (STUPCreateControl(world.window, &bounds, &pane) != noErr) return 0;
    (void)stupfill(pane, stup, text);
    SetKeyboardFocus(world.window, pane, kTPTakeFocusPart);
    Draw1Control(pane);
    TPPaneVars vars;
    if (tppanevars(pane, &vars)) {
        for (ControlPartCode part : {kControlDownButtonPart, kControlPageDownPart, kControlPageDownPart,
                                     kControlUpButtonPart, kControlPageUpPart, kControlIndicatorPart})
            TPScrollActionProc(vars.scrollBar, part);
    }
    for (SInt16 ch : {97, 13, 8, 28, 31, 30, 127}) HandleControlKey(pane, 0, ch, 0);
    STUPDisposeControl(pane);
    return 0;
}
