/*
 * Answers small questions about keys, clicks, points and the clipboard, and sets up the current
 * port or device for drawing. Clipboard seeds, the last click's time and the drawing table are
 * shared through mainglobals, while the last click's place and the search device stay private
 * here. addsearch and delsearch form a bracket: the first makes another device current and the
 * second puts the old one back. modeup and modedown each replace the origin and clip the other
 * set, and both act on whatever port is current.
 */
#include "shell/utilities.h"

#include "clipboard/clipboardservices.h"
#include "media/mediaservices.h"
#include "media/moviewindows.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/scrap.h"
#include "platform/textedit.h"
#include "state/mainglobals.h"
#include "shell/offscreen.h"
#include "appshell/startup.h"
#include "state/statrec.h"
#include "shell/windowlist.h"
#include "storage/fieldtext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Reads the modifiers as they are at the time of the call, not as they were at an event being
// handled.
int held(UInt16 bit) { return (GetCurrentKeyModifiers() & bit) ? 1 : 0; }

// A card window's scroll bar: its value (0 without one) and whether it shows.
SInt16 controlvalue(ControlRef control) { return control ? GetControlValue(control) : 0; }
bool controlvisible(ControlRef control) { return control && IsControlVisible(control); }

} // namespace

int command() { return held(cmdKey); }
int shift() { return held(shiftKey); }
int option() { return held(optionKey); }
int control() { return held(controlKey); }

void copypat(const Pattern* source, Pattern* destination) { *destination = *source; }

// The shifts run 24, 16, 8, 0, so a first half of 0x11223344 gives rows 0x11, 0x22, 0x33, 0x44.
void initpat(UInt32 first, UInt32 second, Pattern* destination) {
    for (int i = 0; i < 4; ++i) {
        destination->pat[i] = UInt8(first >> (24 - 8 * i));
        destination->pat[4 + i] = UInt8(second >> (24 - 8 * i));
    }
}

int compat(const Pattern* a, const Pattern* b) { return std::memcmp(a->pat, b->pat, 8) == 0 ? 1 : 0; }

void setRTFSizeScaleFactor(float factor) { mainglobals.rtfscale = factor; }
float rtfSizeScaleFactor() { return mainglobals.rtfscale; }

// Stays 1 on every call until SaveScrapSeed records the current scrap; asking does not record it.
int ScrapSeedHasChanged() { return currentscrap() != mainglobals.scrapseed ? 1 : 0; }
void SaveScrapSeed() { mainglobals.scrapseed = currentscrap(); }
// A separate seed: saving it does not change what ScrapSeedHasChanged answers.
void SaveDeskScrapSeed() { mainglobals.pastepictseed = currentscrap(); }
void textoscrap() {
    // The text scrap replaces the clipboard's contents ('TEXT' also reaches
    // the host clipboard).
    Size length = 0;
    const UInt8* text = derefreadsize(TEScrapHandle(), &length);
    (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
    ScrapRef scrap{};
    if (GetCurrentScrap(&scrap) == noErr)
        (void)PutScrapFlavor(scrap, FOUR_CHAR_CODE("TEXT"), 0, length, text ? text : reinterpret_cast<const UInt8*>(""));
    // Records the program's own write, so that checkscrap does not take it for a change made
    // elsewhere and drop the object clipboard.
    SaveScrapSeed();
}

void checkscrap() {
    if (!ScrapSeedHasChanged()) return;
    killall();
    readesk();
    SaveScrapSeed();
}

// The block is the text without its length byte, then the trailer: a 10-character template gives
// 34 bytes with the trailer at offset 10. Kind 0 leaves the text empty, so the trailer starts at
// 0.
Handle newscript(SInt16 kind) {
    Str255 text{};
    if (kind == 1 || kind == 2) GetIndString(text, 1000, SInt16(kind == 1 ? 7 : 8));
    Handle h = NewHandle(Size(text[0]) + Size(sizeof(scripttrailer)));
    if (!h) return Handle();
    scripttrailer t{};
    t.ret = 13;
    t.font = settingsword(statScriptFont);
    t.size = settingsword(statScriptSize);
    t.setting = settingsword(statScriptSetting);
    t.insertion = kind == 1 ? 11 : kind == 2 ? 14 : 0;
    t.editor = Rect{60, 20, 322, 492};
    UInt8* bytes = deref(h);
    std::memcpy(bytes, text + 1, text[0]);
    // The trailer can start at an odd offset, so it is copied as bytes rather than written through
    // a struct pointer.
    std::memcpy(bytes + text[0], &t, sizeof t);
    return h;
}

// Contents are exchanged by copying, so both handles keep their identity for whoever else holds
// them. The temporary keeps a's old bytes until b has received them, and the guard then releases
// it.
void swaphandle(Handle a, Handle b) {
    if (!a || !b || a == b) return;
    Handle temp;
    if (PtrToHand(deref(a), &temp, GetHandleSize(a)) != noErr) return;
    HandleGuard guard(temp);
    Size bsize = GetHandleSize(b);
    SetHandleSize(a, bsize);
    // Nothing has been overwritten yet, so returning here leaves both contents as they were.
    if (MemError() != noErr) return;
    if (bsize) std::memcpy(deref(a), deref(b), std::size_t(bsize));
    Size asize = GetHandleSize(temp);
    SetHandleSize(b, asize);
    if (asize) std::memcpy(deref(b), deref(temp), std::size_t(asize));
}

// PtInRect leaves out the right and bottom edges: around 10 with slop 2 the square runs from 8 to
// 12 and accepts 8 to 11. Slop 0 accepts no point.
int localpt(Point p1, Point p2, SInt16 slop) {
    Rect r{p1.v, p1.h, p1.v, p1.h};
    InsetRect(&r, SInt16(-slop), SInt16(-slop));
    return PtInRect(p2, &r) ? 1 : 0;
}

int ptinline(Point a, Point b, Point p, SInt16 slop) {
    Rect r;
    Pt2Rect(a, b, &r);
    // Every point up to slop away counts, on the right and below as on the
    // left and above: the box's far edges are inside.
    if (p.h < r.left - slop || p.h > r.right + slop || p.v < r.top - slop || p.v > r.bottom + slop) return 0;
    // The box test is enough for level and upright lines. This also catches a equal to b, where
    // the division below would be by zero.
    if (a.h == b.h || a.v == b.v) return 1;
    // The foot of the perpendicular from p on the line through a and b.
    double dx = double(b.h) - a.h, dy = double(b.v) - a.v;
    // t is 0 at a and 1 at b. For a line from 0,0 to 10,10 and p at h 6, v 4, t is 100 / 200 = 0.5
    // and the foot is 5,5; the squared distance 2 is below 4, a hit with slop 2.
    double t = ((double(p.h) - a.h) * dx + (double(p.v) - a.v) * dy) / (dx * dx + dy * dy);
    long fh = std::lround(a.h + t * dx), fv = std::lround(a.v + t * dy);
    long eh = p.h - fh, ev = p.v - fv;
    return eh * eh + ev * ev < long(slop) * slop ? 1 : 0;
}

// The buffer needs room for a whole Str255, since the default is written into it.
void checkname(StringPtr name) {
    if (name[0] == 0) GetIndString(name, 1000, 4);
}

void restcolor() {
    ForeColor(blackColor);
    BackColor(whiteColor);
}

void showthemecursor(ThemeCursor kind) { SetThemeCursor(kind); }

namespace {

// The click dclick saw last; none at start and after forgetclicks, so that
// the first click is never the second of a double click, even on a clock that
// starts at 0 (the headless one).
struct lastclick {
    bool seen = false;
    Point where{0, 0};
};
lastclick previousclick;

} // namespace

int dclick(Point point, UInt32 time) {
    const bool near = previousclick.seen && localpt(point, previousclick.where, 2);
    // The unsigned difference stays right when the clock wraps: 5 after 0xFFFFFFFB is 10 ticks.
    int result = near && time - mainglobals.lastclicktime <= GetDblTime() ? 1 : 0;
    mainglobals.dblclicked = SInt16(result);
    // Stored whatever the result, so a quick third click counts as a double click with the second.
    previousclick = {true, point};
    mainglobals.lastclicktime = time;
    return result;
}

void forgetclicks() {
    previousclick = {};
    mainglobals.lastclicktime = 0;
}

// Follows the current device, so while addsearch's device is in place the answer is 8. Without a
// device it is 32.
SInt16 getdepth() {
    GDevice* device = derefas<GDevice>(GetGDevice());
    return device ? GetPixDepth(device->gdPMap) : 32;
}

SInt16 defclutid() {
    switch (getdepth()) {
    case 2: return 1002;
    case 4: return 1001;
    default: return 1000;
    }
}

// Rows of 8 bits are padded to 4 bytes (width 10 gives 12); the default case counts one bit per
// pixel, padded to 16 pixels (width 17 gives 4 bytes).
void calcsizewidth(const Rect* rect, SInt32* size, SInt32* rowbytes, SInt16 depth) {
    SInt32 width = SInt32(rect->right) - rect->left;
    SInt32 height = SInt32(rect->bottom) - rect->top;
    switch (depth) {
    case 8: *rowbytes = (width + 3) & ~3; break;
    case 16: *rowbytes = width * 2; break;
    case 32: *rowbytes = width * 4; break;
    default: *rowbytes = ((width + 15) & ~15) / 8; break;
    }
    // A size past what 32 bits hold asks for more memory than there can be.
    *size = SInt32(std::min<std::int64_t>(std::int64_t(*rowbytes) * height, INT32_MAX));
}

void hilitemoovs(WindowRef window) {
    // A window losing its highlight stops its movies, except those that play
    // in the background; the controllers are then drawn in the new state.
    const bool hilited = IsWindowHilited(window);
    for (SInt16 i = 0; i < moviecount(); ++i) {
        const movierec r = getmovierec(i);
        // Records of other windows and dead ones are passed over, as are movies that findmovie no
        // longer knows.
        if (r.window != window || r.dead) continue;
        moviestate* m = findmovie(r.movie);
        if (!m) continue;
        if (!hilited && !r.playsinbackground) setmovierate(m, 0);
    }
    updatemovies(window);
}

namespace {
// Set together by addsearch and nulled together by delsearch; a non-null searchdevice means the
// swap is in effect.
GDHandle previousdevice;
GDHandle searchdevice;
} // namespace

void addsearch(SInt16 flag) {
    if (!flag || !mainglobals.colorworld) return;
    // A repeated call must not swap again, or the search device would be saved as the previous one
    // and the real one lost.
    if (!searchdevice) {
        // An 8-bit device over the current port's pixels with a copy of the
        // drawing table: colours resolve to indexes of that table.
        GDHandle device = NewGDevice(0, -1);
        if (device) {
            Handle table = mainglobals.curclut;
            // HandToHand puts a copy in the variable, so the device gets a table of its own and
            // curclut stays apart from it.
            if (table && HandToHand(&table) == noErr) {
                PixMap* pm = derefas<PixMap>(derefas<GDevice>(device)->gdPMap);
                DisposeCTable(pm->pmTable);
                pm->pmTable = CTabHandle(table);
            }
            PixMap* pm = derefas<PixMap>(derefas<GDevice>(device)->gdPMap);
            if (const BitMap* bits = GetPortBitMapForCopyBits(GetQDPort())) {
                pm->baseAddr = bits->baseAddr;
                // The high bit marks a pixel map and the low 14 bits hold the row length: 640
                // (0x0280) becomes 0x8280.
                pm->rowBytes = SInt16(0x8000 | (bits->rowBytes & 0x3FFF));
                pm->bounds = bits->bounds;
            }
            pm->pixelType = 0;
            pm->pixelSize = 8;
            pm->cmpCount = 1;
            pm->cmpSize = 8;
            pm->pixelFormat = 8;
            previousdevice = GetGDevice();
            searchdevice = device;
            SetGDevice(device);
        }
    }
    // Runs even when no device could be made: copies tint their pixels with the port's colours
    // unless these are black and white.
    restcolor();
}

void delsearch(SInt16 flag) {
    if (!flag || !mainglobals.colorworld) return;
    if (searchdevice) {
        // The old device becomes current first, so the one being disposed is no longer in use.
        SetGDevice(previousdevice);
        DisposeGDevice(searchdevice);
    }
    searchdevice = previousdevice = GDHandle();
    restcolor();
}

void getportbits(BitMap* bits) {
    const BitMap* source = GetPortBitMapForCopyBits(GetQDPort());
    if (!source) {
        *bits = BitMap{};
        return;
    }
    bits->baseAddr = source->baseAddr;
    // Drops the two flag bits, so 0x8280 reads as 640.
    bits->rowBytes = SInt16(source->rowBytes & 0x3FFF);
    bits->bounds = source->bounds;
}

void setportbits(const BitMap* bits, SInt16 colour) {
    GrafPtr port = GetQDPort();
    SInt16 width = SInt16(bits->bounds.right - bits->bounds.left);
    SInt16 height = SInt16(bits->bounds.bottom - bits->bounds.top);
    (void)colour;
    if (QDSetPortPixels(port, bits->baseAddr, bits->rowBytes & 0x3FFF, width, height) != noErr) return;
    SetPortBounds(port, &bits->bounds);
    // The visible region is widened to the whole bit map; the port's former one could cut off
    // drawing.
    RgnHandle visible = NewRgn();
    RectRgn(visible, &bits->bounds);
    SetPortVisibleRegion(port, visible);
    DisposeRgn(visible);
}

void fixpixmap(SInt16 flag) {
    if (!flag || !mainglobals.colorworld) return;
    PixMap* pm = derefas<PixMap>(GetPortPixMap(GetQDPort()));
    if (!pm || pm->pixelSize != 8 || !mainglobals.curclut) return;
    pm->pixelType = 0;
    pm->cmpCount = 1;
    pm->cmpSize = 8;
    pm->packType = 0;
    pm->packSize = 0;
    pm->hRes = pm->vRes = Fixed(72 << 16);
    // curclut itself is spared, since it is copied just below and used elsewhere.
    if (pm->pmTable && pm->pmTable != mainglobals.curclut) DisposeHandle(pm->pmTable);
    Handle table = mainglobals.curclut;
    if (HandToHand(&table) == noErr) pm->pmTable = CTabHandle(table);
}

void modeup(WindowRef window) {
    if (mainglobals.pluginhost) return;
    windloc w{};
    if (!getwind(window, &w)) return;
    // The origin is set before the bounds are read, so the clip is in card coordinates: scrolled
    // by 100, a port 500 wide spans 100 to 600, and a 15-pixel bar brings the right edge to 585.
    SetOrigin(controlvalue(w.hscroll), controlvalue(w.vscroll));
    Rect r;
    GetPortBounds(GetQDPort(), &r);
    if (controlvisible(w.hscroll)) {
        r.bottom = SInt16(r.bottom - mainglobals.sbarwidth);
        r.right = SInt16(r.right - mainglobals.sbarwidth);
    }
    ClipRect(&r);
}

void modedown(WindowRef) {
    if (mainglobals.pluginhost) return;
    // SetOrigin does not shift the clip region, so the clip has to be set again after it.
    SetOrigin(0, 0);
    Rect bounds = GetOffScreenBounds();
    ClipRect(&bounds);
}
