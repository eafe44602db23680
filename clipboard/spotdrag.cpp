// Parts dragged out of a card with "pick": the drag of one part or of the
// selected parts, its image, and the flavours it promises ('PICT', 'TEXT',
// 'styl'), which the send procedure makes when a receiver asks for them.
//
// The drag carries the reference of what is dragged in the private flavour
// 'MDOX' (sender-only: it holds handles of this process); the same bytes
// stay in gDrag.dragread while the drag lasts, and the send procedure reads
// them there.
#include "clipboard/spotdrag.h"

#include "card/cardwindow.h"
#include "clipboard/draghandlers.h"
#include "clipboard/dragreceive.h"
#include "clipboard/dragstate.h"
#include "clipboard/gather.h"
#include "commands/clipservices.h"
#include "externals/pictures.h"
#include "platform/cursors.h"
#include "platform/drag.h"
#include "platform/fonts.h"
#include "platform/icons.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/icons.h"
#include "render/outline.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "script/objtext.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"

#include <cstring>
#include <vector>

namespace {

// Part index of the list; false when there is none.
bool partat(Handle list, SInt32 index, spot* out) {
    if (!list || index < 0 || index >= spotcount(list)) return false;
    *out = getspot(list, index);
    return true;
}

constexpr UInt32 allowdragflag = 0x10000;
// The one item of an object drag.
constexpr DragItemRef objectitem{1};
constexpr FlavorType objectflavor = FOUR_CHAR_CODE("MDOX");
constexpr FlavorType pictflavor = FOUR_CHAR_CODE("PICT");
constexpr FlavorType textflavor = FOUR_CHAR_CODE("TEXT");
constexpr FlavorType stylflavor = FOUR_CHAR_CODE("styl");

bool textpart(const spot& part) { return part.style == 106 || part.style == 300 || part.style == 301; }

// Promised flavours reach other programs only while drag export is on.
FlavorFlags promiseflags() { return mainglobals.allowdragexport ? FlavorFlags(0) : FlavorFlags(flavorSenderOnly); }

// The offset from card coordinates of the window to global ones.
Point cardtoglobal(const windloc& w) {
    Point origin{0, 0};
    if (w.window) {
        PortGuard guard(GetWindowPort(w.window));
        SetOrigin(0, 0);
        LocalToGlobal(&origin);
    }
    const SInt16 h = w.hscroll ? SInt16(GetControl32BitValue(w.hscroll)) : 0;
    const SInt16 v = w.vscroll ? SInt16(GetControl32BitValue(w.vscroll)) : 0;
    return Point{SInt16(origin.v - v), SInt16(origin.h - h)};
}

// The outline reduced to its 1-pixel frame.
void frameonly(RgnHandle region) {
    RgnHandle inner = NewRgn();
    if (!inner) return;
    CopyRgn(region, inner);
    InsetRgn(inner, 1, 1);
    DiffRgn(region, inner, region);
    DisposeRgn(inner);
}

// The single style run of a text without runs, made from its tail: a
// style scrap of one element, in host order like the scrap's.
std::vector<UInt8> tailrun(const fieldtail& tail) {
    FontInfo info{};
    {
        GrafPtr port;
        GetPort(&port);
        const SInt16 oldfont = GetPortTextFont(port), oldsize = GetPortTextSize(port);
        const Style oldface = GetPortTextFace(port);
        TextFont(tail.font);
        TextSize(tail.size);
        TextFace(Style(tail.style));
        GetFontInfo(&info);
        TextFont(oldfont);
        TextSize(oldsize);
        TextFace(oldface);
    }
    ScrpSTElement run{};
    run.scrpStartChar = 0;
    run.scrpHeight = tail.lineheight > 0 ? tail.lineheight : SInt16(info.ascent + info.descent + info.leading);
    run.scrpAscent = info.ascent;
    run.scrpFont = tail.font;
    run.scrpFace = Style(tail.style);
    run.scrpSize = tail.size;
    RGBColor colour{0, 0, 0};
    if (mainglobals.colorworld) unpackreserve(tail.colour, &colour);
    run.scrpColor = colour;
    std::vector<UInt8> out(2 + sizeof run);
    const SInt16 count = 1;
    std::memcpy(out.data(), &count, 2);
    std::memcpy(out.data() + 2, &run, sizeof run);
    return out;
}

// A picture of a colour icon plotted in a 32 x 32 world (smaller for a
// smaller button).
PicHandle iconpicture(const spot& button, CIconHandle colour, const UInt8* mono) {
    const SInt16 w = std::min<SInt16>(32, SInt16(button.rect.right - button.rect.left));
    const SInt16 h = std::min<SInt16>(32, SInt16(button.rect.bottom - button.rect.top));
    Rect frame{0, 0, SInt16(h > 0 ? h : 32), SInt16(w > 0 ? w : 32)};
    GWorldPtr world = nullptr;
    const SInt16 depth = mainglobals.buffermode > 0 ? mainglobals.buffermode : 32;
    if (NewGWorld(&world, depth, &frame, CTabHandle{}, GDHandle{}, 0) != noErr || !world) return PicHandle();
    PicHandle picture;
    {
        PortGuard guard(world);
        EraseRect(&frame);
        const Rect box{0, 0, 32, 32};
        const IconTransformType transform = (button.flags & spotdisabled) ? kTransformDisabled : kTransformNone;
        if (colour) {
            (void)PlotCIconHandle(&box, kAlignNone, transform, colour);
        } else {
            Handle icon = NewHandle(128);
            if (icon) {
                std::memcpy(deref(icon), mono, 128);
                PlotIcon(&box, icon);
                DisposeHandle(icon);
            }
        }
        // The pixels recorded onto themselves.
        picture = OpenPicture(&frame);
        const BitMap* bits = GetPortBitMapForCopyBits(world);
        CopyBits(bits, bits, &frame, &frame, srcCopy, RgnHandle());
        ClosePicture();
    }
    DisposeGWorld(world);
    return picture;
}

// The picture of a button's icon: its colour icon, else its black-and-white one.
PicHandle buttonpicture(const spot& button) {
    const UInt32 id = spoticonid(button);
    if (!id) return PicHandle();
    CIconHandle colour{};
    if (getcicon(id, &colour) && colour) {
        PicHandle p = iconpicture(button, colour, nullptr);
        DisposeCIcon(colour);
        return p;
    }
    UInt8 mono[128];
    if (geticon(id, mono)) return iconpicture(button, CIconHandle(), mono);
    return PicHandle();
}

// The picture of a graphic: its picture data, or the file its info names.
PicHandle graphicpicture(const spot& graphic) {
    Handle alts = graphic.alts;
    if (!alts) return PicHandle();
    Handle info = getaltdata(alts, 1);
    Handle data = getaltdata(alts, 2);
    SInt16 mode = 0;
    if (info && GetHandleSize(info) >= 2) {
        const UInt8* p = derefread(info);
        mode = SInt16((p[0] << 8) | p[1]);
    }
    if (!data) return PicHandle();
    PicHandle picture{};
    if (mode) {
        if (getpicturepath(data, &picture) != 0) return PicHandle();
        return picture;
    }
    Handle copy = data;
    if (HandToHand(&copy) != noErr) return PicHandle();
    return PicHandle(copy.id);
}

// The picture of the selected draggable parts of the list.
PicHandle selectionpicture(Handle list) {
    Handle copies = NewHandle(0);
    if (!copies) return PicHandle();
    PicHandle picture{};
    if (copyspot(list, copies, 1) == noErr) picture = spotopic(copies);
    (void)dumpspot(copies, 2);
    DisposeHandle(copies);
    return picture;
}

OSErr setpicture(DragRef drag, DragItemRef item, PicHandle picture) {
    if (!picture) return noErr;
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    OSErr err = noErr;
    if (!EmptyRect(&frame)) err = SetDragItemFlavorData(drag, item, pictflavor, derefread(picture), GetHandleSize(picture), 0);
    KillPicture(picture);
    return err;
}

void longname(const objread& ref, Handle out) {
    if (!out) return;
    SetHandleSize(out, 0);
    buildspotid(&ref, 9002, out);
}

struct dragcleanup {
    DragRef drag{};
    RgnHandle outline{}, imageregion{};
    GWorldPtr image{};
    ~dragcleanup() {
        if (drag) DisposeDrag(drag);
        if (image) DisposeGWorld(image);
        if (imageregion) DisposeRgn(imageregion);
        if (outline) DisposeRgn(outline);
        if (mainglobals.dragobject) SetHandleSize(mainglobals.dragobject, 0);
        clearDragVars();
    }
};

// Runs the drag made so far; 1 when the drop was taken.
int run(dragcleanup& d, const objread& ref, const EventRecord* event) {
    if (!mainglobals.dragobject) mainglobals.dragobject = NewHandle(0);
    // A drag of the selected parts names the part its reference holds, the
    // one pressed on, as a drag of that part alone would.
    objread named = ref;
    named.kind = objpart;
    longname(named, mainglobals.dragobject);
    // The drag's state was cleared when it began; the drop clears it again,
    // so the reference is put back for the send procedure before tracking.
    gDrag.dragread = ref;
    return TrackDrag(d.drag, event, d.outline) == noErr ? 1 : 0;
}

// Makes the drag and its 'MDOX' flavour; false when it cannot be made.
bool newobjectdrag(dragcleanup& d, const objread& ref) {
    if (NewDrag(&d.drag) != noErr) return false;
    gDrag.dragread = ref;
    if (AddDragItemFlavor(d.drag, objectitem, objectflavor, &gDrag.dragread, Size(sizeof(objread)), flavorSenderOnly)) return false;
    return SetDragSendProc(d.drag, MySendSpotDataProc, &gDrag.dragread) == noErr;
}

void startcursor() {
    if (!mainglobals.lockcursor) SetThemeCursor(kThemeArrowCursor);
    clearDragVars();
}

} // namespace

OSErr MakeSpotDragImage(GWorldPtr* world, RgnHandle* region, Handle list, SInt16 index) {
    *world = GWorldPtr();
    *region = RgnHandle();
    spot part;
    if (!partat(list, index, &part)) return noErr;
    Rect r = part.rect;
    switch (part.style) {
    case 201: case 206: case 207: case 210: case 212: case 214: case 215: r.bottom = SInt16(r.bottom + 1); break;
    default: break;
    }
    *region = NewRgn();
    if (!*region) return noErr;
    RectRgn(*region, &r);
    const windloc& w = mainglobals.curwind;
    const Point offset = cardtoglobal(w);
    const std::int64_t area = std::int64_t(r.right - r.left) * (r.bottom - r.top);
    if (area <= 0 || area > mainglobals.translucentdraglimit) {
        OffsetRgn(*region, offset.h, offset.v);
        return noErr;
    }
    GWorldPtr image = nullptr;
    if (NewGWorld(&image, 32, &r, CTabHandle{}, GDHandle{}, 0) == noErr && image) {
        PortGuard guard(image);
        EraseRect(&r);
        ClipRect(&r);
        // Hidden parts are imaged too: the window shows invisible parts for
        // the moment.
        Handle wind = w.wind;
        windrec record{};
        const bool haswind = wind && GetHandleSize(wind) >= Size(sizeof(windrec));
        bool shown = false;
        if (haswind) {
            record = loadrec<windrec>(deref(wind));
            shown = record.flags & windshowinvisibles;
            windrec on = record;
            on.flags |= windshowinvisibles;
            storerec(deref(wind), on);
        }
        const SInt16 scrap = mainglobals.scrapdrawing;
        mainglobals.scrapdrawing = 1;
        lowdrawspots(outlinenone, list, index, RgnHandle(), 0);
        mainglobals.scrapdrawing = scrap;
        if (haswind) {
            windrec now = loadrec<windrec>(deref(wind));
            if (!shown) now.flags &= ~UInt32(windshowinvisibles);
            storerec(deref(wind), now);
        }
        spot drawn;
        if (!(part.flags & spotvisible) && !shown && partat(list, index, &drawn) && isversion4button(drawn)) {
            dumpspotcontrol(&drawn);
            putspot(list, index, drawn);
        }
    }
    // The drag layer places the image where the region lies.
    *world = image;
    OffsetRgn(*region, offset.h, offset.v);
    return noErr;
}

int PickSpot(const EventRecord* event, const objread* source) {
    const objread ref = *source;
    spot part;
    if (!ref.partlist || !partat(ref.partlist, ref.partindex, &part) || !(part.flags & allowdragflag)) return 0;
    startcursor();
    dragcleanup d;
    if (getrgnfromspot(&part, &d.outline) || !d.outline) return 0;
    const Point offset = cardtoglobal(ref.location);
    OffsetRgn(d.outline, offset.h, offset.v);
    if (!WaitMouseMoved(event->where)) return 0;
    if (!newobjectdrag(d, ref)) return 0;
    const FlavorFlags flags = promiseflags();
    if (part.cls == classgraphic && part.alts &&
        (part.style == 100 || part.style == 101 || part.style == 102 || part.style == 104 || part.style == 106 ||
         part.style == 107))
        (void)AddDragItemFlavor(d.drag, objectitem, pictflavor, nullptr, 0, flags);
    if (part.cls == classfield || (part.cls == classgraphic && part.style == 106)) {
        (void)AddDragItemFlavor(d.drag, objectitem, textflavor, nullptr, 0, flags);
        (void)AddDragItemFlavor(d.drag, objectitem, stylflavor, nullptr, 0, flags);
    } else if (part.cls == classbutton && part.style >= 200 && part.style <= 202 && spoticonid(part)) {
        (void)AddDragItemFlavor(d.drag, objectitem, pictflavor, nullptr, 0, flags);
    }
    Rect bounds;
    GetRegionBounds(d.outline, &bounds);
    (void)SetDragItemBounds(d.drag, objectitem, &bounds);
    (void)MakeSpotDragImage(&d.image, &d.imageregion, ref.partlist, ref.partindex);
    if (d.image && d.imageregion) {
        (void)SetDragImage(d.drag, d.image, d.imageregion, Point{0, 0},
                           DragImageFlags(mainglobals.translucentdragopacity));
    } else {
        frameonly(d.outline);
    }
    return run(d, ref, event);
}

int PickSelectedSpots(const EventRecord* event, const objread* source) {
    objread ref = *source;
    if (!ref.partlist) return 0;
    startcursor();
    dragcleanup d;
    d.outline = NewRgn();
    if (!d.outline) return 0;
    bool any = false;
    const SInt32 n = spotcount(ref.partlist);
    for (SInt32 i = 0; i < n; ++i) {
        spot part;
        if (!partat(ref.partlist, i, &part) || !part.select || !(part.flags & allowdragflag)) continue;
        RgnHandle one{};
        if (getrgnfromspot(&part, &one) || !one) continue;
        UnionRgn(d.outline, one, d.outline);
        DisposeRgn(one);
        any = true;
    }
    if (!any) return 0;
    const Point offset = cardtoglobal(ref.location);
    OffsetRgn(d.outline, offset.h, offset.v);
    frameonly(d.outline);
    if (!WaitMouseMoved(event->where)) return 0;
    ref.kind = objwind;
    if (!newobjectdrag(d, ref)) return 0;
    (void)AddDragItemFlavor(d.drag, objectitem, pictflavor, nullptr, 0, promiseflags());
    Rect bounds;
    GetRegionBounds(d.outline, &bounds);
    (void)SetDragItemBounds(d.drag, objectitem, &bounds);
    return run(d, ref, event);
}

OSErr MySendSpotDataProc(FlavorType type, void* refcon, DragItemRef item, DragRef drag) {
    objread ref;
    std::memcpy(&ref, refcon ? refcon : &gDrag.dragread, sizeof ref);
    if (type == objectflavor) return SetDragItemFlavorData(drag, item, type, &ref, Size(sizeof ref), 0);
    if (type != pictflavor && type != textflavor && type != stylflavor) return badDragFlavorErr;
    if (type == pictflavor && ref.kind == objwind) return setpicture(drag, item, selectionpicture(ref.partlist));
    spot part;
    if (!ref.partlist || !partat(ref.partlist, ref.partindex, &part)) return noErr;
    if (type == pictflavor) {
        if (part.cls == classgraphic) return setpicture(drag, item, graphicpicture(part));
        if (part.cls == classbutton) return setpicture(drag, item, buttonpicture(part));
        return noErr;
    }
    packedview text;
    if (!textpart(part) || !readpacked(part.contents, &text)) return noErr;
    if (type == textflavor) return SetDragItemFlavorData(drag, item, type, text.text, text.length, 0);
    if (text.runs >= 1)
        return SetDragItemFlavorData(drag, item, type, derefread(part.contents), 2 + fieldrunsize * text.runs, 0);
    const std::vector<UInt8> run = tailrun(text.tail);
    return SetDragItemFlavorData(drag, item, type, run.data(), Size(run.size()), 0);
}
