// Text graphics: free-standing styled text edited in place with the draw
// text tool. The open one's record is mainglobals.graphte; its height follows
// its text while its width and top-left stay.
#include "card/textgraphics.h"

#include "card/cardwindow.h"
#include "card/creation.h"
#include "card/fieldactivation.h"
#include "card/textediting.h"
#include "card/tools.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/fieldconfig.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/selection.h"
#include "render/spot.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 nothingmade = -993;

LongRect longrect(const Rect& r) { return LongRect{r.top, r.left, r.bottom, r.right}; }

// The text area of a text graphic: inside its frame when it shows one.
Rect textrect(const spot& s) {
    Rect r = s.rect;
    if (spotframed(s)) InsetRect(&r, spotpenwidth(s), spotpenheight(s));
    return r;
}

void clicktext(Point where) {
    const WEReference we(mainglobals.graphte);
    dclick(where, mainglobals.event.when);
    if (we) WEClick(where, mainglobals.event.modifiers, mainglobals.event.when, we);
}

} // namespace

SInt16 createdrawtext(Handle parts, Point where) {
    if (mainglobals.graphidx >= 0) {
        if (mainglobals.graphspots == parts && ptinspot(parts, mainglobals.graphidx, where)) {
            clicktext(where);
            return nothingmade;
        }
        putdowngraph();
    }
    for (SInt16 i = SInt16(spotcount(parts) - 1); i >= 0; --i) {
        if (getspot(parts, i).style != styletextgraphic || !ptinspot(parts, i, where)) continue;
        putupgraph(parts, i);
        clicktext(where);
        FlushEvents(everyEvent, 0);
        return nothingmade;
    }
    if (nomemory(1000)) return errnomemory;
    TextFont(mainglobals.textfont);
    TextSize(mainglobals.textsize);
    TextFace(Style(mainglobals.textstyle));
    FontInfo font{};
    GetFontInfo(&font);
    auto line = [&](Point m) {
        return Rect{SInt16(m.v - font.ascent), std::min(where.h, m.h), SInt16(m.v + font.descent + font.leading),
                    std::max(where.h, m.h)};
    };
    Rect last = line(where);
    last.right = last.left;
    Point mouse = where;
    bool drawn = false;
    while (stilldown()) {
        getmouse(&mouse);
        const Rect now = line(mouse);
        if (std::memcmp(&now, &last, sizeof now) == 0) continue;
        if (drawn) FrameRect(&last);
        FrameRect(&now);
        drawn = true;
        if (WindowRef w = mainglobals.curwind.window; IsValidWindowPtr(w)) QDFlushPortBuffer(GetWindowPort(w), nullptr);
        Delay(2, nullptr);
        last = now;
    }
    if (drawn) FrameRect(&last);
    if (localpt(where, mouse, 10)) return nothingmade;
    if (last.right - last.left < font.widMax) last.right = SInt16(last.left + font.widMax);
    spot s = newgraphicrecord(parts, styletextgraphic, last);
    s.flags = 0x08100001;
    s.contents = newfieldtext();
    if (!s.contents) return errnomemory;
    if (SInt16 status = lastcreate(parts, &s)) return status;
    putupgraph(parts, SInt16(spotcount(parts) - 1));
    return 0;
}

void putupgraph(Handle parts, SInt16 index) {
    {
        PortGuard port(GetQDPort());
        (void)putdownfield();  // a handler's status does not stop the text graphic from opening
    }
    if (mainglobals.graphidx >= 0) return;
    if (!parts || index < 0 || index >= spotcount(parts)) return;
    mainglobals.msgselect = 1;
    if (!mainglobals.pluginhost && mainglobals.msgte) TEDeactivate(mainglobals.msgte);
    hilitespot(parts, hiliteunselect, 1);
    spot s = getspot(parts, index);
    const LongRect r = longrect(textrect(s));
    if (s.contents) fixtext(s.contents);
    WEReference we{};
    if (WENew(&r, &r, 4096, &we) != noErr || !we) return;
    weconfigure(s.flags & spotdontwrap, false, false, false, false, we);
    Handle uprops = s.uprops;
    // A record short of part of the text would pack only that part back when
    // the graphic closes: short of memory it does not open.
    if (weunpacktext(s.contents, &uprops, we) != noErr) {
        WEDispose(we);
        return;
    }
    if (uprops != Handle(s.uprops)) {
        s.uprops = uprops;
        putspot(parts, index, s);
    }
    WEActivate(we);
    mainglobals.graphte = we;
    mainglobals.graphidx = index;
    mainglobals.graphspots = parts;
    mainglobals.graphwind = mainglobals.curwind.window;
    const windloc& w = mainglobals.curwind;
    if (w.proj) noteerr(changevir(w.proj, parts == w.backspots ? w.backrec : w.cardrec));
    drawgraph();
}

void calgraphrect() {
    const WEReference we(mainglobals.graphte);
    Handle parts = mainglobals.graphspots;
    const SInt16 index = mainglobals.graphidx;
    if (!we || index < 0 || !parts || index >= spotcount(parts)) return;
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    if (start == end) {
        // A space typed and taken back lays the lines out again; short of
        // memory the lines stay as they were laid. Only a space that went in
        // is taken back.
        const SInt32 length = WEGetTextLength(we);
        (void)WEKey(' ', mainglobals.event.modifiers, we);
        if (WEGetTextLength(we) > length) (void)WEKey(8, 0, we);
    }
    fitgraphrect();
}

void fitgraphrect() {
    const WEReference we(mainglobals.graphte);
    Handle parts = mainglobals.graphspots;
    const SInt16 index = mainglobals.graphidx;
    if (!we || index < 0 || !parts || index >= spotcount(parts)) return;
    LongRect dest{};
    WEGetDestRect(&dest, we);
    spot s = getspot(parts, index);
    const bool framed = spotframed(s);
    const SInt32 bottom = s.rect.top + (dest.bottom - dest.top) + (framed ? spotpenwidth(s) + spotpenheight(s) : 0);
    if (bottom == s.rect.bottom) return;
    invalspot(parts, index);
    s.rect.bottom = SInt16(bottom);
    putspot(parts, index, s);
    if (framed)
        if (WindowRef w = mainglobals.graphwind; IsValidWindowPtr(w)) InvalWindowRect(w, &s.rect);
    const LongRect text = longrect(textrect(s));
    WESetDestRect(&text, we);
    WESetViewRect(&text, we);
    (void)WECalText(we);  // a layout failure leaves the old lines; the text is unchanged
    invalspot(parts, index);
    drawgraph();
}

void graphkey(SInt16 character) {
    const WEReference we(mainglobals.graphte);
    if (mainglobals.graphidx < 0 || !we) return;
    wekey(character, we);
    calgraphrect();
}
