// Random "ToolTip" texts on the topmost part of the test world's card: the
// mouse enters the part, the tooltip shows 30 ticks later and goes 420 ticks
// after that. A tooltip is made exactly when the text's first 255
// characters are not empty; it is 18 pixels high and at least 6 wide, and
// nothing of it is left afterwards.
#include "fuzz/objectworld.h"

#include "card/cardwindow.h"
#include "card/mouse.h"
#include "foundation/namekey.h"
#include "platform/clock.h"
#include "platform/windows.h"
#include "render/hittest.h"
#include "render/spot.h"
#include "appshell/eventloop.h"
#include "storage/records.h"

namespace {

constexpr Point over{10, 10};
SInt16 topmost = -1;

// Gives the topmost part under the point a user-property list holding
// "ToolTip" (empty).
void prepare() {
    fuzzworld::open();
    velclock::setmode(velclock::Mode::manual);
    velclock::set(1000);
    mainglobals.allowtooltips = 1;
    mainglobals.allowmousemessages = 1;
    Handle parts = mainglobals.curwind.cardspots;
    topmost = topmostspot(parts, over);
    if (topmost < 0) std::abort();
    spot part = getspot(parts, topmost);
    static const char name[] = "ToolTip";
    Handle list = NewHandle(Size(sizeof(upropentry)));
    Handle namehandle = NewHandle(7), value = NewHandle(0);
    if (!list || !namehandle || !value) std::abort();
    std::memcpy(deref(namehandle), name, 7);
    upropentry entry{};
    entry.key = namekey(reinterpret_cast<const UInt8*>(name), 7);
    entry.name = namehandle;
    entry.value = value;
    storeentry(list, 0, entry);
    if (part.uprops) DisposeHandle(Handle(part.uprops));
    part.uprops = list;
    putspot(parts, topmost, part);
}

Handle tooltipvalue() {
    const spot part = getspot(mainglobals.curwind.cardspots, topmost);
    return loadentry<upropentry>(Handle(part.uprops), 0).value;
}

void mouse(Point where) {
    velclock::advance(40);
    cardnavigation::mouseover(where);
    runedit(actionmouse, UInt32((UInt32(UInt16(where.v)) << 16) | UInt16(where.h)), mainglobals.curwind.window);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (prepare(), true);
    (void)ready;
    if (size > 2048) return 0;
    SetHandleSize(tooltipvalue(), Size(size));
    if (MemError() != noErr) return 0;
    if (size) std::memcpy(deref(tooltipvalue()), data, size);
    mouse(Point{400, 600});  // away from every part
    mouse(over);
    const bool expected = size > 0;
    WindowRef tip = tooltipwindow();
    if (bool(tip) != expected) std::abort();
    const UInt32 entered = TickCount();
    checktooltip(entered + 30);
    if (tip) {
        if (!IsWindowVisible(tip)) std::abort();
        Rect content;
        GetWindowBounds(tip, kWindowContentRgn, &content);
        if (content.bottom - content.top != 18 || content.right - content.left < 6) std::abort();
    }
    checktooltip(entered + 30 + 421);
    if (tooltipwindow() || (tip && IsValidWindowPtr(tip))) std::abort();
    mouse(Point{400, 600});
    return 0;
}
