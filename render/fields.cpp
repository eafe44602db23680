#include "render/fields.h"

#include "card/cardwindow.h"
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/fontchanges.h"
#include "platform/memory.h"
#include "platform/quickdraw/modes.h"
#include "platform/windows.h"
#include "render/compose.h"
#include "render/controls.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/lists.h"
#include "render/pens.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool islist(const spot& s) {
    return (s.style == stylelistfield || s.style == stylescrolllist) && mainglobals.curwind.tool != tooltext;
}

void paintshadow(const spot& s) {
    if (SInt16 d = spotshadow(s)) {
        shadowpat(spotink(s));
        Rect shade = s.rect;
        OffsetRect(&shade, d, d);
        PaintRect(&shade);
        PenNormal();
        restcolor();
    }
}

void framefield(const spot& s) {
    partframepen(s);
    FrameRect(&s.rect);
}

// The visible text height of a field: its view less the text margins.
SInt32 visibleheight(const spot& s, const Rect& view) {
    Rect margins;
    fldmargins(&s, &margins);
    return (view.bottom - view.top) - margins.top - margins.bottom;
}

// Keeps a scrolling field's scroll within its text: 0 when the text fits.
// Answers the largest scroll. The text is the record's when one is given
// (the open field's holds what is being typed), else the stored text.
SInt32 clampscroll(spot& s, WEReference we = {}) {
    if (s.style != stylescrollfield) return 0;
    Rect dest, view;
    ldestview(&s, &dest, &view);
    SInt32 text = 0;
    if (we) {
        LongRect laid;
        WEGetDestRect(&laid, we);
        text = laid.bottom - laid.top;
    } else {
        parttextlayout layout;
        layoutparttext(s, dest, dest, !(s.flags & spotdontwrap), false, &layout);
        text = layout.height;
    }
    SInt32 maximum = std::max<SInt32>(0, text - visibleheight(s, view));
    setspotfieldscroll(s, std::clamp<SInt32>(spotfieldscroll(s), 0, maximum));
    return maximum;
}

// Dotted rules under the text lines, down to the view's bottom.
void drawlines(const spot& s, const Rect& view, WEReference we) {
    static constexpr Pattern dots{{0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}};
    PenNormal();
    PenMode(patOr);
    PenPat(&dots);
    const int m = (s.flags & spotwidemargins) ? 4 : 0;
    auto rule = [&](SInt32 y) {
        if (y > view.top + m) {
            MoveTo(view.left, SInt16(y));
            LineTo(view.right, SInt16(y));
        }
    };
    const LongPoint corner{view.top - 3 + m, view.left};
    SInt8 edge;
    const SInt32 o = WEGetOffset(&corner, &edge, we);
    const SInt32 count = WECountLines(we);
    SInt32 first = 1;
    for (; first < count; ++first) {
        SInt32 start;
        WEGetLineRange(first, &start, nullptr, we);
        if (start > o) break;
    }
    LongPoint p;
    WEGetPoint(0, 1, &p, nullptr, we);
    SInt32 y = p.v;
    for (SInt32 line = first; line < count; ++line) {
        SInt32 start;
        WEGetLineRange(line, &start, nullptr, we);
        WEGetPoint(start, 1, &p, nullptr, we);
        y = p.v;
        if (y >= view.bottom) break;
        rule(y);
    }
    const SInt32 h = WEGetHeight(count - 1, count, we);
    if (h <= 0) return;
    for (y += h; y < view.bottom; y += h) rule(y);
    PenNormal();
}

// The text of a field in its destination, clipped to its view. Answers the
// record that drew it (the caller disposes of it), or none when the text
// cannot be read.
WEReference drawfieldtext(spot& s) {
    Rect dest, view;
    ldestview(&s, &dest, &view);
    parttextlayout layout;
    // The ruler shows the paragraph of the record's selection, which lies
    // at the end of the whole text; it is drawn from the record after the
    // rest of the field.
    layout.keep = fieldhasruler(&s);
    layout.visibleonly = !fieldhasruler(&s);
    if (s.flags & spotshowlines) {
        layout.whiledrawn = [&](WEReference we) {
            DrawStateGuard state;
            drawlines(s, view, we);
        };
    }
    if (!layoutparttext(s, dest, view, !(s.flags & spotdontwrap), true, &layout))
        return WEReference();
    return layout.keep ? layout.record : WEReference();
}

// The ruler after the rest of the field, then the record goes.
void drawruler(spot& s, WEReference we) {
    if (!we) return;
    wefakerulercontrol(&s, we);
    WEDispose(we);
}

} // namespace

WEReference westupidtext(const LongRect* dest, const LongRect* view, Handle text, Handle* uprops, bool dontwrap,
                         bool scrollbar, bool readonly, bool monostyle) {
    WEReference we;
    if (WENew(dest, view, UInt32(1) << weFInhibitRedraw, &we) != noErr) return WEReference();
    WEFeatureFlag(weFOutlineHilite, weBitClear, we);
    WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    WEFeatureFlag(weFUseTempMem, weBitSet, we);
    weconfigure(dontwrap, scrollbar, false, readonly, monostyle, we);
    if (scrollbar) WEInstallScrollCallbackHook(we);
    (void)weunpacktext(text, uprops, we);  // a record to draw: short of memory it shows what fitted
    return we;
}

WEReference weoldstupidtext(const LongRect* dest, const LongRect* view, Handle text, Handle* uprops, bool dontwrap,
                            bool scrollbar) {
    return westupidtext(dest, view, text, uprops, dontwrap, scrollbar, false, false);
}

WEReference westupidertext(const LongRect* dest, const LongRect* view, spot* part, bool readonly, bool monostyle) {
    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    WEReference we = createwerec(part, dest, view);
    mainglobals.lockmessages = locked;
    if (!we) return we;
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    if (monostyle) WEFeatureFlag(weFMonoStyled, weBitSet, we);
    if (part->style != stylelistfield && part->style != stylescrolllist) part->textrec = we.id;
    return we;
}

WEReference weoldstupidertext(const LongRect* dest, const LongRect* view, spot* part) {
    return westupidertext(dest, view, part, false, false);
}

void weopentextcom(WEReference we) {
    FourCharCode pjst = 0;
    (void)WEGetOneAttribute(0, FOUR_CHAR_CODE("pjst"), &pjst, sizeof pjst, we);  // no justification reads as left
    const UInt8 justification = pjst == FOUR_CHAR_CODE("cent") ? 2 : pjst == FOUR_CHAR_CODE("rght") ? 3 : 1;
    const UInt8 data[6] = {justification, 0, 0, 0, 1, 0};
    Handle comment;
    if (PtrToHand(data, &comment, sizeof data) != noErr) return;
    PicComment(130, 0, Handle{});
    PicComment(150, sizeof data, comment);
    DisposeHandle(comment);
}

namespace {

// The end of the last paragraph that can reach the bottom of the view (each
// paragraph is at least a pixel high): line breaks depend only on the text
// before them in their paragraph, so the lines in view are those of the
// whole text.
SInt32 visibleend(const UInt8* p, SInt32 length, const Rect& dest, const Rect& view) {
    const SInt32 lines = std::max<SInt32>(1, SInt32(view.bottom) - dest.top + 1);
    SInt32 seen = 0;
    for (const UInt8* at = p; p && at < p + length;) {
        const void* found = std::memchr(at, '\r', std::size_t(p + length - at));
        if (!found) break;
        at = static_cast<const UInt8*>(found) + 1;
        if (++seen == lines) return SInt32(at - p);
    }
    return length;
}

// Drops the text after the last paragraph that can reach the bottom of the
// view. The record was filled with its recalculation held back; it is let
// go here.
void keepvisible(WEReference we, const Rect& dest, const Rect& view) {
    const Handle text = WEGetText(we);
    const SInt32 length = WEGetTextLength(we);
    const SInt32 cut = text ? visibleend(derefread(text), length, dest, view) : length;
    if (cut < length) {
        const bool readonly = WEFeatureFlag(weFReadOnly, weBitTest, we) != 0;
        WEFeatureFlag(weFReadOnly, weBitClear, we);
        WEFeatureFlag(weFUndo, weBitClear, we);
        WESetSelection(cut, length, we);
        (void)WEDelete(we);  // short of memory the record keeps all of its text, laid out whole
        WESetSelection(cut, cut, we);
        if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    }
    WEFeatureFlag(weFInhibitRecal, weBitClear, we);
}

} // namespace

namespace {

// What a part's laid-out text was made from: the part's bytes, what its
// handles hold (by their change counts, which never go back, also across
// the reuse of a table slot), the rectangles and wrapping, the port the
// record draws into with its text state and colours, the faces, and the
// player's tab size (a field without one of its own takes it).
struct layoutkey {
    spot part{};
    Rect dest{}, view{};
    bool wrap = false, visibleonly = false;
    GrafPtr port{};
    SInt16 font = 0, size = 0, mode = 0, tabs = 0;
    Style face = 0;
    RGBColor fore{}, back{};
    std::uint64_t faces = 0;
    std::uint64_t contents = 0, uprops = 0, alts = 0;
    std::vector<std::pair<std::uint32_t, std::uint64_t>> altdata;  // each alternate datum's handle and count

    bool operator==(const layoutkey& o) const {
        return std::memcmp(&part, &o.part, sizeof part) == 0 && std::memcmp(&dest, &o.dest, sizeof dest) == 0 &&
               std::memcmp(&view, &o.view, sizeof view) == 0 && wrap == o.wrap && visibleonly == o.visibleonly &&
               port == o.port && font == o.font && size == o.size && mode == o.mode && tabs == o.tabs &&
               face == o.face &&
               std::memcmp(&fore, &o.fore, sizeof fore) == 0 && std::memcmp(&back, &o.back, sizeof back) == 0 &&
               faces == o.faces && contents == o.contents && uprops == o.uprops && alts == o.alts &&
               altdata == o.altdata;
    }
};

layoutkey keyof(const spot& s, const Rect& dest, const Rect& view, bool wrap, bool visibleonly) {
    layoutkey k;
    k.part = s;
    k.dest = dest;
    k.view = view;
    k.wrap = wrap;
    k.visibleonly = visibleonly;
    k.port = GetQDPort();
    k.font = GetPortTextFont(k.port);
    k.size = GetPortTextSize(k.port);
    k.mode = GetPortTextMode(k.port);
    k.face = GetPortTextFace(k.port);
    k.tabs = mainglobals.tabsize;
    GetForeColor(&k.fore);
    GetBackColor(&k.back);
    k.faces = fonts::generation();
    k.contents = handlechanges(s.contents);
    k.uprops = handlechanges(s.uprops);
    k.alts = handlechanges(s.alts);
    Size size = 0;
    const UInt8* alts = s.alts ? derefreadsize(s.alts, &size) : nullptr;
    for (Size at = 0; alts && at + Size(sizeof(altentry)) <= size; at += Size(sizeof(altentry))) {
        const Handle data(loadrec<altentry>(alts + at).data);
        k.altdata.emplace_back(data.id, handlechanges(data));
    }
    return k;
}

// The laid-out texts of the parts drawn last.
// A record is drawn again as it is; it is never handed to a caller.
struct keptlayout {
    layoutkey key;
    WEReference record;
    SInt32 height = 0, lines = 0;
    SInt16 lineheight = 0;
    Size bytes = 0;
    std::uint64_t used = 0;
};

class layoutcache {
public:
    static constexpr std::size_t maxlayouts = 512;
    static constexpr Size maxbytes = Size(16) << 20;  // of kept text

    // The kept layout made from key, noted as used; null when none.
    keptlayout* find(const layoutkey& key) {
        for (keptlayout& k : kept_) {
            if (k.key.part.contents.id != key.part.contents.id || !(k.key == key)) continue;
            k.used = ++clock_;
            return &k;
        }
        return nullptr;
    }
    // Keeps a layout, letting the least recently used go past the limits.
    void keep(keptlayout layout) {
        bytes_ += layout.bytes;
        layout.used = ++clock_;
        kept_.push_back(std::move(layout));
        while (!kept_.empty() && (kept_.size() > maxlayouts || bytes_ > maxbytes)) {
            auto oldest = std::min_element(kept_.begin(), kept_.end(),
                                           [](const keptlayout& a, const keptlayout& b) { return a.used < b.used; });
            bytes_ -= oldest->bytes;
            WEDispose(oldest->record);
            *oldest = std::move(kept_.back());
            kept_.pop_back();
        }
    }
    void clear() {
        for (keptlayout& k : kept_) WEDispose(k.record);
        kept_.clear();
        bytes_ = 0;
    }

private:
    std::vector<keptlayout> kept_;
    Size bytes_ = 0;
    std::uint64_t clock_ = 0;
};

// Never destroyed: the records belong to the memory manager, which may be
// gone when static objects are.
layoutcache& keptlayouts() {
    static layoutcache* cache = new layoutcache;
    return *cache;
}

// Whether a layout may be kept: not while a picture is recorded (the
// record writes comments around its text), not for a field of objects
// (placed by offsets of their own), not when the caller takes the record.
bool keepable(const spot& s, const parttextlayout* out) {
    return !(out && out->keep) && !mainglobals.capturing && !QDIsPortPictureBeingDefined(GetQDPort()) &&
           !(s.flags & spotobjects);
}

void drawlaidout(WEReference we, const Rect& view) {
    if (RgnHandle area = NewRgn()) {
        weopentextcom(we);
        // The text draws over the fill without erasing it.
        const UInt32 noerase = weprocref(&_WEDontErase);
        WESetInfo(FOUR_CHAR_CODE("eras"), &noerase, we);
        WEFeatureFlag(weFInhibitRedraw, weBitClear, we);
        RectRgn(area, &view);
        WEUpdate(area, we);
        DisposeRgn(area);
        if (mainglobals.capturing) PicComment(151, 0, Handle{}), PicComment(131, 0, Handle{});
    }
}

} // namespace

void forgetpartlayouts() { keptlayouts().clear(); }

bool layoutparttext(const spot& s, const Rect& dest, const Rect& view, bool wrap, bool draw, parttextlayout* out) {
    if (!s.contents || GetHandleSize(s.contents) < emptyfieldtext) return false;
    const bool cached = keepable(s, out);
    std::optional<layoutkey> key;
    if (cached) {
        key.emplace(keyof(s, dest, view, wrap, out && out->visibleonly));
        if (keptlayout* kept = keptlayouts().find(*key)) {
            if (out) {
                out->height = kept->height;
                out->lines = kept->lines;
                out->lineheight = kept->lineheight;
            }
            if (draw) drawlaidout(kept->record, view);
            if (out && out->whiledrawn) out->whiledrawn(kept->record);
            return true;
        }
    }
    LongRect ldest, lview;
    WERectToLongRect(&dest, &ldest);
    WERectToLongRect(&view, &lview);
    const bool visibleonly = out && out->visibleonly;
    std::optional<textonly> unlaid;
    if (visibleonly) unlaid.emplace();
    WEReference we;
    if (usesnewtext(&s)) {
        const SInt16 locked = mainglobals.lockmessages;
        mainglobals.lockmessages = 1;
        packedview stored{};
        if (visibleonly && readpacked(s.contents, &stored))
            we = createwerecupto(&s, &ldest, &lview, visibleend(stored.text, SInt32(stored.length), dest, view));
        else
            we = createwerec(&s, &ldest, &lview);
        mainglobals.lockmessages = locked;
        if (we && !wrap) WEInstallCrOnlyHook(we);
    } else {
        Handle uprops = s.uprops;
        we = westupidtext(&ldest, &lview, s.contents, &uprops, !wrap, false, fieldisreadonly(&s), fieldismonostyle(&s));
    }
    unlaid.reset();
    if (!we) return false;
    if (visibleonly) keepvisible(we, dest, view);
    (void)WECalText(we);  // a failed layout keeps the lines laid so far
    if (out) {
        LongRect laid;
        WEGetDestRect(&laid, we);
        out->height = laid.bottom - laid.top;
        out->lines = WECountLines(we);
        out->lineheight = SInt16(WEGetHeight(0, 1, we));
    }
    if (draw) drawlaidout(we, view);
    if (out && out->whiledrawn) out->whiledrawn(we);
    if (out && out->keep) {
        out->record = we;
    } else if (cached) {
        // Noted after the layout: making it may have counted as a change.
        keptlayout kept;
        kept.key = keyof(s, dest, view, wrap, out && out->visibleonly);
        kept.record = we;
        LongRect laid;
        WEGetDestRect(&laid, we);
        kept.height = laid.bottom - laid.top;
        kept.lines = WECountLines(we);
        kept.lineheight = SInt16(WEGetHeight(0, 1, we));
        kept.bytes = WEGetTextLength(we) + 64 * kept.lines;
        keptlayouts().keep(std::move(kept));
    } else {
        WEDispose(we);
    }
    return true;
}

bool textchangeshows(const spot& s, SInt32 offset) {
    if (s.cls != classfield || islist(s) || s.style == stylescrollfield || fieldcanscroll(&s) || fieldhasruler(&s))
        return true;
    packedview stored{};
    if (!readpacked(s.contents, &stored)) return true;
    Rect dest, view;
    ldestview(&s, &dest, &view);
    return offset < visibleend(stored.text, SInt32(stored.length), dest, view);
}

void wefakecontrol(spot* part, WEReference we) {
    spot& s = *part;
    if (s.style != stylescrollfield && s.style != stylescrolllist) return;
    SInt32 maximum = clampscroll(s, we);
    Rect bar;
    controlrect(&s, &bar);
    SInt32 value = s.style == stylescrollfield ? spotfieldscroll(s) : spotlistscroll(s);
    Rect dest, view;
    ldestview(&s, &dest, &view);
    drawclassicscrollbar(bar, value, maximum, visibleheight(s, view), IsWindowHilited(mainglobals.curwind.window));
}

rulercontroldata rulerdatafor(const spot* part, WEReference we) {
    rulercontroldata data{};
    data.format = rulerdataformat;
    data.textrecord = we.id;
    data.units = rulerdataunits;
    const UInt8 unit = spotbyte(*part, spotfield::rulerunit);
    data.rulerunit = unit ? SInt16(unit - 1) : SInt16(0);
    return data;
}

OSStatus CreateRulerControl(WindowRef window, const Rect* bounds, const rulercontroldata* data,
                            ControlRef* out) {
    if (out) *out = ControlRef();
    const GrafPtr port = GetWindowPort(window);
    if (!port || !bounds || !out) return paramErr;
    PortGuard guard(port);
    ControlRef ruler;
    if (OSStatus err = CreateCustomControl(window, bounds, &RulerControlDefProc, 0, &ruler))
        return err;
    // Made hidden without drawing: its owner draws it where it wants it.
    SetControlVisibility(ruler, false, false);
    if (data) {
        if (OSErr err = SetControlData(ruler, kControlEntireControl, kRulerControlDataTag,
                                       sizeof *data, data)) {
            DisposeControl(ruler);
            return err;
        }
    }
    *out = ruler;
    return noErr;
}

void refreshruler(ControlRef ruler, WindowRef window) {
    if (Handle record = GetRulerDataRec(ruler)) {
        UpdateRulerIndents(record);
        UpdateRulerTabs(record);
    }
    const bool active = IsWindowHilited(window);
    HiliteControl(ruler, active ? kControlNoPart : kControlInactivePart);
    ActivateRuler(ruler, active);
}

void wefakerulercontrol(spot* part, WEReference we) {
    if (!we || !fieldhasruler(part)) return;
    Rect bounds;
    rulercontrolrect(part, &bounds);
    const WindowRef window = mainglobals.curwind.window;
    const rulercontroldata data = rulerdatafor(part, we);
    ControlRef ruler;
    if (CreateRulerControl(window, &bounds, &data, &ruler) != noErr) return;
    Rect clip;
    SectRect(&bounds, &part->rect, &clip);
    if (!mainglobals.capturing) {
        Rect interior;
        getinterior(&interior);
        SectRect(&clip, &interior, &clip);
    }
    {
        ClipGuard clipped(clip);
        refreshruler(ruler, window);
        // Shown and hidden without drawing in the window: it is drawn into the current port alone.
        SetControlVisibility(ruler, true, false);
        Draw1Control(ruler);
        SetControlVisibility(ruler, false, false);
    }
    DisposeControl(ruler);
}

void LowDrawField(spot* part, SInt16 mode, Handle, SInt16, SInt16) {
    spot& s = *part;
    SInt16 drawing = mainglobals.drawingfield;
    mainglobals.drawingfield = 1;
    bool filled = spotfilled(s) && !spotbyte(s, spotfield::themefill);
    if (spotbyte(s, spotfield::themefill)) {
        SetThemeBackground(kThemeBrushDocumentWindowBackground, 32, true);
        StdRect(kQDGrafVerbErase, &s.rect);
        restcolor();
    } else if (filled) {
        paintshadow(s);
        Pattern p = spotfillpat(s);
        PenPat(&p);
        if (!islist(s)) partfillcolors(s);
        PaintRect(&s.rect);
    }
    PenNormal();
    restcolor();
    if (spotframed(s)) {
        framefield(s);
        PenNormal();
        restcolor();
        if (islist(s)) parttextcolors(s);
    } else if (!filled && outlines(mode, classfield)) {
        Rect outline = s.rect;
        InsetRect(&outline, -1, -1);
        PenPat(&mainglobals.graypat);
        FrameRect(&outline);
        PenNormal();
    }
    if (islist(s)) {
        drawthelist(&s, Handle{}, 0);
    } else {
        parttextcolors(s);
        clampscroll(s);
        WEReference we = drawfieldtext(s);
        restcolor();
        if (s.flags & spotshowframe) {
            Rect frame = s.rect;
            if (spotframed(s)) InsetRect(&frame, 1, 1);
            myDrawThemeEditTextFrame(&frame, IsWindowHilited(mainglobals.curwind.window), &s);
        }
        wefakecontrol(&s);
        drawruler(s, we);
    }
    mainglobals.drawingfield = drawing;
}

void drawfieldchrome(Handle list, SInt16 index) {
    spot s = getspot(list, index);
    DrawStateGuard state;
    PenNormal();
    restcolor();
    const bool open = list == mainglobals.fieldspots && index == mainglobals.fieldidx;
    wefakecontrol(&s, open ? mainglobals.fieldwe : WEReference());
    if (!islist(&s) && fieldhasruler(&s)) {
        Rect dest, view;
        ldestview(&s, &dest, &view);
        parttextlayout layout;
        layout.keep = true;
        if (layoutparttext(s, dest, view, !(s.flags & spotdontwrap), false, &layout)) drawruler(s, layout.record);
    }
    if (s.flags & spotshowframe) {
        Rect frame = s.rect;
        if (spotframed(s)) InsetRect(&frame, 1, 1);
        myDrawThemeEditTextFrame(&frame, IsWindowHilited(mainglobals.curwind.window), &s);
    }
}

namespace {

// The erase behind the open field's text. The engine erases what it draws
// again without the rest of the field (a line typed into, the whole view
// after a key, what a scroll uncovers): a field that shows its lines gets the
// rules of the erased rows back there, so that an edited field looks as it
// does when it is drawn whole.
void eraseopenfield(const Rect* area, WEReference we) {
    _WEStdErase(area, we);
    if (we != mainglobals.fieldwe || mainglobals.fieldidx < 0 || !mainglobals.fieldspots ||
        mainglobals.fieldidx >= spotcount(mainglobals.fieldspots))
        return;
    const spot s = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    if (!(s.flags & spotshowlines) || islist(s)) return;
    Rect dest, view;
    ldestview(&s, &dest, &view);
    // The erase takes the view's whole width: the rules of its rows only.
    ClipGuard rows(Rect{area->top, -32767, area->bottom, 32767});
    DrawStateGuard state;
    drawlines(s, view, we);
}

// The open field's text from its text record, which holds what is being
// typed (the part's stored text is written only when the field closes): the
// record draws into the current port (a window, an offscreen world or a
// capture) and goes back to its own port afterwards.
void drawopenrecord(const spot& s, WEReference we) {
    const GrafPtr own = WEGetPort(we);
    WESetPort(GetQDPort(), we);
    static const UInt32 erase = weprocref(&eraseopenfield);
    WESetInfo(FOUR_CHAR_CODE("eras"), &erase, we);
    weopentextcom(we);
    {
        ThemeDrawingStateGuard theme;
        NormalizeThemeDrawingState();
        WEUpdate(RgnHandle(), we);
    }
    if (mainglobals.capturing) PicComment(151, 0, Handle{}), PicComment(131, 0, Handle{});
    if (s.flags & spotshowlines) {
        Rect dest, view;
        ldestview(&s, &dest, &view);
        DrawStateGuard state;
        drawlines(s, view, we);
    }
    WESetPort(own, we);
}

} // namespace

void drawopenfield(Handle list, SInt16 index) {
    spot s = getspot(list, index);
    const WEReference we = mainglobals.fieldwe;
    DrawStateGuard state;
    PenNormal();
    if (spotfilled(s)) paintshadow(s);
    Rect inside = s.rect;
    if (spotframed(s)) {
        framefield(s);
        InsetRect(&inside, spotpenwidth(s), spotpenheight(s));
        PenNormal();
    }
    restcolor();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    StdRect(kQDGrafVerbErase, &inside);
    Handle previousspot = mainglobals.drawnspot;
    SInt16 previousidx = mainglobals.drawnidx;
    mainglobals.drawnspot = list;
    mainglobals.drawnidx = index;
    parttextcolors(s);
    clampscroll(s, we);
    if (we) drawopenrecord(s, we);
    restcolor();
    mainglobals.drawnspot = previousspot;
    mainglobals.drawnidx = previousidx;
    if (s.flags & spotshowframe) {
        Rect frame = s.rect;
        if (spotframed(s)) InsetRect(&frame, 1, 1);
        myDrawThemeEditTextFrame(&frame, IsWindowHilited(mainglobals.curwind.window), &s);
    }
    wefakecontrol(&s, we);
    wefakerulercontrol(&s, we);
    if (mainglobals.showfocusrects && !mainglobals.scrollingfield)
        DrawThemeFocusRect(&inside, IsWindowHilited(mainglobals.curwind.window));
    putspot(list, index, s);
}
