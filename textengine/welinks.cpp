// Links among a field's objects: their kind and image type, the size of a
// text link in the style of the run that holds them, its drawing, and the
// tracking of a click on a link.
#include "foundation/flush.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "render/pens.h"
#include "storage/partlists.h"
#include "appshell/eventloop.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "textengine/wehooks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>

// Link records are copied out of their handles into a local iotarec before their fields are read,
// and a missing or short handle ends the lookup early. The kind and image type come from the
// record's alternate data and feed the object info. For text links the kind also decides whether
// the size is measured again, and the result goes into the object's descriptor, which line layout
// reads. The two trackers poll the mouse until the button comes up, share the small service object
// that keeps media running, and return whether the last sample lay in the object's frame.
UInt32 GetLinkType(Handle iota) {
    Size size = 0;
    const UInt8* p = iota ? derefreadsize(iota, &size) : nullptr;
    if (!p || size < Size(sizeof(iotarec))) return 0;
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    if (!rec.alts) return 0;
    const Handle kind = getaltdata(rec.alts, 301);
    Size length = 0;
    const UInt8* k = kind ? derefreadsize(kind, &length) : nullptr;
    if (!k || length < 4) return 0;
    // The kind is kept as its four characters in reading order.
    return (UInt32(k[0]) << 24) | (UInt32(k[1]) << 16) | (UInt32(k[2]) << 8) | UInt32(k[3]);
}

// Demands a record of exactly iotarec's size, where GetLinkType also takes a longer one. On false,
// info is left untouched. The data and name handles are the record's own, not duplicates.
bool WEGetFieldObjectInfo(Handle iota, WEFieldObjectInfo* info) {
    Size size = 0;
    const UInt8* p = iota ? derefreadsize(iota, &size) : nullptr;
    if (!p || size != Size(sizeof(iotarec))) return false;
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    const UInt32 link = GetLinkType(iota);
    // GetLinkType gives 0 when the record has no alternate data or its kind is under four bytes;
    // the kind stored in the record then stands in.
    info->linkkind = link ? link : rec.kind;
    info->data = rec.data;
    info->name = rec.text;
    info->address = rec.alts ? getaltdata(rec.alts, 300) : Handle();
    info->imagetype = GetLinkImageType(iota);
    return true;
}

Boolean WEAllowsObjects(WEReference we) {
    const WERec* r = werec(we);
    return r && weallowsobjects(r);
}

// Acts only on an Iota object whose kind is TLnk, and returns with the descriptor unchanged if the
// metrics fail.
void weremeasurelink(const WEStyle& style, WEReference we) {
    const Handle object = style.tsObject;
    const WEObjectDesc* d = object ? derefas<WEObjectDesc>(object) : nullptr;
    if (!d || d->objectType != FOUR_CHAR_CODE("Iota")) return;
    const Handle data = d->objectDataHandle;
    if (!data || GetHandleSize(data) != Size(sizeof(iotarec)) ||
        GetLinkType(data) != FOUR_CHAR_CODE("TLnk"))
        return;
    iotarec rec;
    std::memcpy(&rec, derefread(data), sizeof rec);
    WENullStyle metrics{};
    metrics.style = style;
    if (_WECalcFontMetrics(&metrics, we) != noErr) return;
    SInt16 width = 0;
    {
        PortGuard guard(wemeasureport(werec(we)));
        GrafPtr port = GetQDPort();
        const SInt16 font = GetPortTextFont(port), size = GetPortTextSize(port);
        const Style face = GetPortTextFace(port);
        TextFont(metrics.style.tsFont);
        TextSize(metrics.style.tsSize);
        // TrackTextLink draws with underline added too, so the width is measured in the same face.
        TextFace(Style(metrics.style.tsFace | underline));
        const Handle text = rec.data;
        Size length = 0;
        const UInt8* bytes = text ? derefreadsize(text, &length) : nullptr;
        // TextWidth takes a 16-bit count, hence the cap. Missing or empty text leaves the width 0.
        if (bytes && length > 0) width = TextWidth(bytes, 0, SInt16(std::min<Size>(length, 32767)));
        TextFont(font);
        TextSize(size);
        TextFace(face);
    }
    // The descriptor is fetched anew after the font calls rather than written through the earlier
    // pointer.
    WEObjectDesc* out = derefas<WEObjectDesc>(object);
    if (!out) return;
    out->objectSize = Point{metrics.lineHeight, width};
    // The baseline is minus the descent. With ascent 12 and line height 16 it is -4, and
    // calcheights turns that back into ascent 16 - 4 = 12 and descent 4, before any shift.
    out->objectBaseline = SInt16(metrics.ascent - metrics.lineHeight);
}

// Tests the kind field in the record itself, not the alternate kind that GetLinkType reads.
bool wekeepsstoredplacement(Handle object) {
    const WEObjectDesc d = weloaddesc(object);
    if (d.objectType != FOUR_CHAR_CODE("Iota") && d.objectType != FOUR_CHAR_CODE("iota")) return false;
    Size size = 0;
    const UInt8* p = d.objectDataHandle ? derefreadsize(d.objectDataHandle, &size) : nullptr;
    if (!p || size != Size(sizeof(iotarec))) return false;
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    return rec.kind == FOUR_CHAR_CODE("PICT");
}

// Where GetLinkType answers 0 on failure, this falls back to PICT, so callers get a usable type in
// each case.
OSType GetLinkImageType(Handle iota) {
    Size size = 0;
    const UInt8* p = iota ? derefreadsize(iota, &size) : nullptr;
    if (!p || size < Size(sizeof(iotarec))) return FOUR_CHAR_CODE("PICT");
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    const Handle type = rec.alts ? getaltdata(rec.alts, 302) : Handle();
    Size length = 0;
    const UInt8* k = type ? derefreadsize(type, &length) : nullptr;
    if (!k || length < 4) return FOUR_CHAR_CODE("PICT");
    return (UInt32(k[0]) << 24) | (UInt32(k[1]) << 16) | (UInt32(k[2]) << 8) | UInt32(k[3]);
}

void DrawLinkText(const void* text, SInt32 length, Fixed slop, JustStyleCode position, FourCharCode underlineTag) {
    if (!text || length <= 0) return;
    wedrawrun(text, length, slop, position, underlineTag);
}

namespace {

// Keeps the window, sounds and movies going while a link follows the mouse:
// a pending flush when the highlight changes, the media every 5 ticks.
struct linkservice {
    UInt32 last = TickCount();
    void changed() {
        if (mainglobals.flushpending) checkflush(TickCount());
    }
    void tick() {
        const UInt32 now = TickCount();
        // The unsigned difference survives the tick count wrapping: from 0xFFFFFFFE to 4 is 6. A
        // difference of 5 still returns, so 6 is the first that services the media.
        if (now - last <= 5) return;
        servicemedia(now);
        last = now;
    }
};

bool objectframe(Handle object, Rect* frame) {
    LongRect f;
    if (WEGetObjectFrame(object, &f) != noErr) return false;
    WELongRectToRect(&f, frame);
    return true;
}

} // namespace

// Draws nothing itself. The mouse is sampled at least once, even if the button is already up.
Boolean TrackImageLink(Handle, Handle object) {
    Rect frame;
    if (!objectframe(object, &frame)) return false;
    linkservice service;
    bool inside = false, first = true;
    do {
        Point mouse;
        GetMouse(&mouse);
        const bool now = PtInRect(mouse, &frame);
        if (now != inside || first) {
            // The first sample only sets the starting state; a flush is due once the mouse crosses
            // the frame's edge.
            if (!first) service.changed();
            inside = now;
            first = false;
        }
        service.tick();
    } while (StillDown());
    return inside;
}

// The text comes from iotaCopy, the place and style from object. The checks, including that the
// run at the object's offset still holds this object, come before any port setting changes, so an
// early return has nothing to restore.
Boolean TrackTextLink(Handle iotaCopy, Handle object) {
    const WEObjectDesc d = weloaddesc(object);
    const WEReference we = d.objectOwner;
    if (!werec(we)) return false;
    WERunAttributes run;
    _WEGetExtRunInfo(d.objectOffset, &run, we);
    if (run.runAttrs.tsObject != object) return false;
    Rect frame;
    if (!objectframe(object, &frame)) return false;
    Size size = 0;
    const UInt8* p = iotaCopy ? derefreadsize(iotaCopy, &size) : nullptr;
    if (!p || size < Size(sizeof(iotarec))) return false;
    iotarec rec;
    std::memcpy(&rec, p, sizeof rec);
    const Handle text = rec.data;
    const FourCharCode tag = weunderlinetag(d.objectOffset, we);
    GrafPtr port = GetQDPort();
    const SInt16 font = GetPortTextFont(port), textsize = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    RGBColor fore, back;
    GetForeColor(&fore);
    GetBackColor(&back);
    TextFont(run.runAttrs.tsFont);
    TextSize(run.runAttrs.tsSize);
    TextFace(Style(run.runAttrs.tsFace | underline));
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    if (textShouldBeGrayed()) {
        grayTextRGB(&red);
        grayTextRGB(&blue);
    }
    // EraseRect fills with the background colour, so white must be set before the first draw.
    RGBBackColor(&white);
    // Erases the whole frame before drawing in the new colour, and dereferences the text handle on
    // each call instead of keeping a pointer through the tracking loop.
    auto draw = [&](const RGBColor& colour) {
        EraseRect(&frame);
        RGBForeColor(&colour);
        MoveTo(frame.left, SInt16(frame.top + run.runAscent));
        Size length = 0;
        const UInt8* bytes = text ? derefreadsize(text, &length) : nullptr;
        if (bytes) DrawLinkText(bytes, SInt32(std::min<Size>(length, 32767)), 0, onlyStyleRun, tag);
    };
    linkservice service;
    // Starting outside makes a press within the frame draw red on the first pass.
    bool inside = false;
    do {
        Point mouse;
        GetMouse(&mouse);
        const bool now = PtInRect(mouse, &frame);
        if (now != inside) {
            inside = now;
            (void)lockscreen();
            draw(inside ? red : blue);
            (void)unlockscreen();  // the flush below shows the change whatever the lock's depth
            EconomyFlush(CGrafPtr(port), RgnHandle());
            service.changed();
        }
        service.tick();
    } while (StillDown());
    // The link ends blue even when released inside. This draw comes after the loop's own flushes,
    // so it needs the one below to be shown.
    draw(blue);
    TextFont(font);
    TextSize(textsize);
    TextFace(face);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    EconomyFlush(CGrafPtr(port), RgnHandle());
    return inside;
}
