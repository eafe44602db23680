// Stand-in: the native controls, list fields and borrowed scroll bars replace this file. Until then
// each control style is drawn in a plain classic look from the part's settings, enough to see and test
// a card, and no control is live.

#include "card/fieldgeometry.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"
#include "render/buttons.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/pens.h"
#include "render/spot.h"
#include "shell/utilities.h"
#include "render/fields.h"

#include <algorithm>

namespace {

RGBColor grey(UInt16 v) { return RGBColor{v, v, v}; }

void fillrect(const Rect& r, UInt16 level) {
    RGBColor saved, c = grey(level);
    GetForeColor(&saved);
    RGBForeColor(&c);
    PaintRect(&r);
    RGBForeColor(&saved);
}

// The name in the button's font, centred vertically, from h (or centred
// horizontally when h is below 0); grey when disabled.
void label(const spot& s, const Rect& r, int h) {
    Str255 name;
    spotname(s, name);
    if (!name[0]) return;
    SInt16 font = GetPortTextFont(GetQDPort()), size = GetPortTextSize(GetQDPort());
    Style face = GetPortTextFace(GetQDPort());
    TextFont(spottextfont(s)), TextSize(spottextsize(s)), TextFace(spottextstyle(s));
    FontInfo info;
    GetFontInfo(&info);
    if (h < 0) h = (r.left + r.right) / 2 - StringWidth(name) / 2;
    int baseline = (r.top + r.bottom) / 2 - 1 + info.ascent - (info.ascent + info.descent) / 2;
    if (s.flags & spotdisabled) disabledforecolor();
    MoveTo(SInt16(h), SInt16(baseline));
    DrawString(name);
    ForeColor(blackColor);
    TextFont(font), TextSize(size), TextFace(face);
}

void triangle(int h, int v, int w) {
    PolyHandle poly = OpenPoly();
    MoveTo(SInt16(h), SInt16(v));
    LineTo(SInt16(h + w), SInt16(v));
    LineTo(SInt16(h + w / 2), SInt16(v + w / 2));
    LineTo(SInt16(h), SInt16(v));
    ClosePoly();
    PaintPoly(poly);
    KillPoly(poly);
}

SInt16 controlword(const spot& s, int i) { return loadrec<SInt16>(s.fillpat + 2 * i); }

} // namespace

void drawnativespot(spot* part, Handle, SInt16) {
    VELMORA_STANDIN();
    const spot& s = *part;
    Rect r = s.rect;
    if (EmptyRect(&r)) return;
    DrawStateGuard state;
    PenNormal();
    bool hilite = s.flags & spothilite;
    int cv = (r.top + r.bottom) / 2;
    switch (s.style) {
        case stylepushbutton:
        case styleroundbutton: {
            int corner = s.style == stylepushbutton ? std::min(16, r.bottom - r.top) : 0;
            if (s.style == stylepushbutton) {
                EraseRoundRect(&r, SInt16(corner), SInt16(corner));
                FrameRoundRect(&r, SInt16(corner), SInt16(corner));
                if (s.flags & spotdefault) {
                    Rect outer = r;
                    InsetRect(&outer, -3, -3);
                    PenSize(2, 2);
                    FrameRoundRect(&outer, SInt16(corner + 6), SInt16(corner + 6));
                    PenNormal();
                }
            } else {
                EraseOval(&r);
                FrameOval(&r);
            }
            label(s, r, -1);
            if (hilite) {
                Rect in = r;
                InsetRect(&in, 1, 1);
                if (s.style == stylepushbutton)
                    InvertRoundRect(&in, SInt16(corner), SInt16(corner));
                else
                    InvertOval(&in);
            }
            break;
        }
        case styleradio:
        case stylecheckbox: {
            if (r.right - r.left < 15 || r.bottom - r.top < 12) return;
            Rect box{SInt16(cv - 6), SInt16(r.left + 2), SInt16(cv + 6), SInt16(r.left + 14)};
            EraseRect(&box);
            if (s.style == styleradio) {
                FrameOval(&box);
                if (hilite) {
                    Rect dot = box;
                    InsetRect(&dot, 3, 3);
                    PaintOval(&dot);
                }
            } else {
                FrameRect(&box);
                if (s.flags & spotmixed) {
                    MoveTo(SInt16(box.left + 3), SInt16(cv));
                    LineTo(SInt16(box.right - 4), SInt16(cv));
                } else if (hilite) {
                    MoveTo(box.left, box.top), LineTo(SInt16(box.right - 1), SInt16(box.bottom - 1));
                    MoveTo(SInt16(box.right - 1), box.top), LineTo(box.left, SInt16(box.bottom - 1));
                }
            }
            label(s, r, r.left + 19);
            break;
        }
        case stylepopup: {
            Rect box = r;
            box.right -= 1, box.bottom -= 1;
            EraseRect(&box);
            FrameRect(&box);
            MoveTo(SInt16(box.left + 1), box.bottom), LineTo(box.right, box.bottom), LineTo(box.right, SInt16(box.top + 1));
            label(s, box, box.left + 8);
            triangle(box.right - 18, cv - 3, 11);
            break;
        }
        case 209: {  // slider
            SInt16 value = controlword(s, 0), minimum = controlword(s, 1), maximum = controlword(s, 2);
            Rect track{SInt16(cv - 2), SInt16(r.left + 6), SInt16(cv + 2), SInt16(r.right - 6)};
            fillrect(track, 0xBBBB);
            FrameRect(&track);
            int span = track.right - track.left;
            int at = track.left + (maximum > minimum ? span * (std::clamp(value, minimum, maximum) - minimum) /
                                                           (maximum - minimum)
                                                     : 0);
            Rect thumb{SInt16(cv - 7), SInt16(at - 5), SInt16(cv + 7), SInt16(at + 5)};
            EraseRect(&thumb);
            FrameRect(&thumb);
            break;
        }
        case styletabs: {
            Rect body{SInt16(r.top + 20), r.left, r.bottom, r.right};
            EraseRect(&body);
            FrameRect(&body);
            Rect tab{r.top, SInt16(r.left + 8), SInt16(r.top + 21), SInt16(std::min<int>(r.right - 8, r.left + 88))};
            EraseRoundRect(&tab, 8, 8);
            FrameRoundRect(&tab, 8, 8);
            label(s, tab, -1);
            break;
        }
        case 213: {  // scroll bar
            SInt16 value = controlword(s, 0), minimum = controlword(s, 1), maximum = controlword(s, 2);
            drawclassicscrollbar(r, value - minimum, maximum - minimum, !(s.flags & spotdisabled));
            break;
        }
        case 214:  // progress bar
        case 216: {  // relevance bar
            SInt16 value = controlword(s, 0), minimum = controlword(s, 1), maximum = controlword(s, 2);
            EraseRect(&r);
            FrameRect(&r);
            Rect done = r;
            InsetRect(&done, 1, 1);
            if (maximum > minimum)
                done.right = SInt16(done.left + (done.right - done.left) * (std::clamp(value, minimum, maximum) - minimum) /
                                                     (maximum - minimum));
            fillrect(done, 0x6666);
            break;
        }
        case 228: {  // separator
            fillrect(Rect{SInt16(cv), r.left, SInt16(cv + 1), r.right}, 0x8888);
            break;
        }
        default: {  // bevel and every other style: a bevelled panel with the name
            fillrect(r, hilite ? 0x9999 : 0xDDDD);
            FrameRect(&r);
            label(s, r, -1);
            break;
        }
    }
}

void setlistmode(spot*, bool) { VELMORA_STANDIN(); }

void forcelistload(spot*, SInt16) { VELMORA_STANDIN(); }

void drawthelist(spot* part, Handle, SInt16) {
    VELMORA_STANDIN();
    Rect dest, view;
    ldestview(part, &dest, &view);
    DrawStateGuard state;
    SInt32 scroll = part->style == stylescrolllist ? spotlistscroll(*part) : 0;
    parttextlayout lines;
    if (!layoutparttext(*part, dest, view, false, false, &lines)) return;
    dest.top = SInt16(dest.top - scroll * lines.lineheight);
    layoutparttext(*part, dest, view, false, true);
    if (part->style == stylescrolllist) {
        Rect bar;
        controlrect(part, &bar);
        SInt32 visible = lines.lineheight ? (view.bottom - view.top) / lines.lineheight : 0;
        SInt32 maximum = std::max<SInt32>(0, lines.lines - visible + 1);
        drawclassicscrollbar(bar, std::min<SInt32>(scroll, maximum), maximum, true);
    }
}

bool bgShouldBeGrayed(const spot*) { VELMORA_STANDIN(); return false; }

void disposespotcontrol(spot* part) { VELMORA_STANDIN(); setspotcontrol(*part, 0); }

void setspotcontrolstate(const spot*, SInt16, SInt16) { VELMORA_STANDIN(); }
