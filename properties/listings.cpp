// Property listings: "the properties of object", one line of a name, a
// comma and the value per property, in a fixed order per kind.
#include "card/cardwindow.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/listings.h"
#include "properties/properties.h"
#include "properties/valuewords.h"
#include "render/controlsettings.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "script/objtext.h"
#include "script/prefvalues.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <string>

namespace props {

namespace {

// Lines accumulate in call order, so the order of calls in each builder below is the order of the
// listing. Values are written as they are, without quoting, so a value with commas simply adds
// commas: pair("topLeft", 10, 20) gives "topLeft,10,20" and a return.
struct listing {
    std::string text;
    void line(const char* name, const std::string& value) {
        text += name;
        text += ',';
        text += value;
        text += '\r';
    }
    // Callers pass a masked bit such as fl & 0x10000 directly; whatever is nonzero becomes true,
    // whichever bit it was.
    void flag(const char* name, bool on) { line(name, on ? "true" : "false"); }
    void number(const char* name, long n) { line(name, std::to_string(n)); }
    void pair(const char* name, long a, long b) { line(name, std::to_string(a) + "," + std::to_string(b)); }
    void rect(const char* name, const Rect& r) {
        line(name, std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
                       std::to_string(r.bottom));
    }
    // The lines of a rectangle that every part and window listing shares.
    void edges(const Rect& r, bool withbottom) {
        pair("botRight", r.right, r.bottom);
        if (withbottom) number("bottom", r.bottom);
    }
    // Drops the final return of a listing that has none.
    std::string& last() {
        // The emptiness test must come first, because back() is undefined on an empty string. At
        // most one return is removed, and the reference handed back is the listing's own text, so
        // a caller can go on appending to it.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        return text;
    }
};

// The length is passed explicitly because the text can hold a NUL byte, as commandChar does for an
// item without a key; counting up to a terminator would cut the listing there.
SInt16 give(const std::string& text, fred* value) { return charstonewfred(text.data(), UInt32(text.size()), value); }

// Byte 0 of a Pascal string is its length and the characters start at byte 1, with no terminator
// to rely on.
std::string pstr(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

// The subtraction is done in int and then cut to 16 bits, so an extent above 32767 wraps: top
// -20000 and bottom 20000 give -25536, not 40000.
long height(const Rect& r) { return SInt16(r.bottom - r.top); }
long width(const Rect& r) { return SInt16(r.right - r.left); }
// The sums are formed in int, so two large 16-bit coordinates can't overflow. The shift rounds
// down: left 10 and right 15 give 12, left -3 and right 0 give -2.
std::string centre(const Rect& r) {
    return std::to_string((r.left + r.right) >> 1) + "," + std::to_string((r.top + r.bottom) >> 1);
}

// Yields the bytes of a handle as text, cut at 255. A null handle gives an empty string, so a
// record without a name still gets its name line, with nothing after the comma.
std::string handtext(Handle h) {
    if (!h) return {};
    const Size n = std::min<Size>(GetHandleSize(h), 255);
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(n));
}

// A menu item: its flags, command key and style; ends with a return.
SInt16 itemprops(const objread& ref, fred* value) {
    // The index is checked against the current entry count before the entry is loaded; a missing
    // item list counts as a missing item.
    if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
        return errnomenuitem;
    const itemrec item = loadentry<itemrec>(ref.menu.items, ref.itemindex);
    listing l;
    l.flag("checkMark", item.flags & 4);
    const UInt8 c = UInt8(item.cmdkey & 0xFF);
    // One character, a NUL for an item without a command key.
    l.line("commandChar", std::string(1, char(c)));
    std::string mods;
    // Words are joined in this fixed order, with a comma only before the second and later ones.
    // Flags 0x300 give "shiftKey,optionKey"; with none of the three bits set the line keeps an
    // empty value.
    for (auto [bit, word] : {std::pair{0x100u, "shiftKey"}, {0x200u, "optionKey"}, {0x400u, "controlKey"}})
        if (item.flags & bit) mods += (mods.empty() ? "" : ",") + std::string(word);
    l.line("commandModifiers", mods);
    l.flag("disabled", item.flags & 1);
    l.flag("divideLine", item.flags & 2);
    l.number("id", long(item.id));
    l.line("name", handtext(item.name));
    // itemindex counts from 0 while the listing counts from 1, so index 0 is listed as number 1.
    l.number("number", ref.itemindex + 1);
    Str255 style;
    // Bits 3 to 7 of the flags hold the style and are moved down to bits 0 to 4 before they are
    // turned into words: flags 0x18 become style 3. The lower three bits are the ones already
    // listed as disabled, divideLine and checkMark.
    stylelist(UInt16((item.flags >> 3) & 0x1F), style);
    l.line("textStyle", std::string(reinterpret_cast<const char*>(style + 1), style[0]));
    return charstonewfred(l.text.data(), UInt32(l.text.size()), value);
}


// ---- parts -------------------------------------------------------------

// What every part listing needs besides the part itself.
struct partfacts {
    // A copy of the list entry, not a pointer into the list, so the builders can read it without
    // going back to the list.
    spot s;
    long number = 0;      // among the parts of its class
    long index = 0;       // in the list
    SInt16 fillpat = 0;   // pattern numbers
    SInt16 penpat = 0;
    // True only when the part was reached through the background's own list; it decides whether a
    // button gets a sharedHilite line.
    bool background = false;
    std::string style;    // the style word
};

// A style that has no word is an error here, and partfactsof passes it on, so such a part gets no
// listing at all rather than one with an empty style.
SInt16 styleword(const spot& s, std::string* out) {
    Str255 word;
    if (spotstylestring(SInt16(s.style), word)) return errnoproperty;
    *out = pstr(word);
    return 0;
}

// Collects the facts shared by the three part listings, and has to succeed before any line is
// built. It checks list and index itself, since the part builders can also be reached without
// GetSpotProps.
SInt16 partfactsof(const objread& ref, partfacts* f) {
    if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
    f->s = loadentry<spot>(ref.partlist, ref.partindex);
    // The part is found again by its ID in its list.
    const Size count = entrycount<spot>(ref.partlist);
    bool found = false;
    for (Size i = 0; i < count; ++i) {
        const spot other = loadentry<spot>(ref.partlist, i);
        // The count goes up before the ID is compared, so the part counts itself and the number
        // starts at 1. With classes 1, 2, 1 and the third part wanted, number ends as 2 and index
        // as 2, which is listed as "part,3".
        if (other.cls == f->s.cls) ++f->number;
        if (other.id == f->s.id) {
            f->index = long(i);
            found = true;
            break;
        }
    }
    if (!found) return errnopart;
    const windloc& w = ref.location;
    // The patterns belong to the head record; without a head, patonum is given a null handle
    // instead of one read through a null pointer.
    const Handle patterns = w.head ? Handle(loadrec<headrec>(derefread(w.head)).patterns) : Handle();
    f->fillpat = patonum(patterns, f->s.fillpat);
    f->penpat = patonum(patterns, f->s.penpat);
    // All three must hold: the owner matches the background record, that record is not 0, and the
    // list is the background's. The test against 0 keeps an owner of 0 from matching a location
    // that has no background.
    f->background = ref.partowner == UInt32(w.backrec) && w.backrec != 0 && ref.partlist == w.backspots;
    return styleword(f->s, &f->style);
}

// The code is a position in the word list, starting at 0. A negative code or one past the end
// matches nothing and gives "unknown", so callers need not check the range first. A word may be
// repeated where two codes mean the same.
std::string unknown(long code, std::initializer_list<const char*> words) {
    long i = 0;
    for (const char* w : words)
        if (i++ == code) return w;
    return "unknown";
}

// Writes one half per call, fill or pen, because the listings put other lines between the two. The
// colour bytes are stored from 0 and listed from 1, so a stored 0 appears as 1; the pattern
// numbers come ready from partfactsof.
void colours(listing& l, const partfacts& f, bool pen) {
    if (!pen) {
        l.number("fillBack", long(spotbyte(f.s, spotfield::fillback)) + 1);
        l.number("fillFore", long(spotbyte(f.s, spotfield::fillfore)) + 1);
        l.number("fillPat", f.fillpat);
        return;
    }
    l.number("penBack", long(spotbyte(f.s, spotfield::penback)) + 1);
    l.number("penFore", long(spotbyte(f.s, spotfield::penfore)) + 1);
    l.number("penHeight", spotpenheight(f.s));
    l.number("penPat", f.penpat);
    l.number("penWidth", spotpenwidth(f.s));
}

// The only failure reported for the points is lack of memory. Callers return it at once, dropping
// the lines they have built so far.
SInt16 polygonpoints(const spot& s, std::string* out) {
    if (!pointstext(s, out)) return errnomemory;
    return 0;
}

std::string partname(const spot& s) { return handtext(s.name); }

// Builds the button listing in one pass. Which lines appear depends on whether it is a version 4
// button and on its style number, so a reader of the listing can't count on a line being at a
// fixed position. The final return is kept here, unlike in the graphic listing.
SInt16 buttonprops(const objread& ref, fred* value) {
    partfacts f;
    if (SInt16 err = partfactsof(ref, &f)) return err;
    const spot& s = f.s;
    const std::string& style = f.style;
    const bool v4 = isversion4button(s);
    const bool bevel = v4 && s.style == 205;
    const UInt32 fl = s.flags;
    // A version 4 button keeps 16-bit control values where other buttons keep their fill pattern:
    // word 0 is the current value, 1 the minimum, 2 the maximum and 3 the view size. Word 2 is
    // read at byte offset 4. This is why the colour and pattern lines are left out for these
    // buttons.
    auto v4word = [&](int i) { return long(loadrec<SInt16>(s.fillpat + 2 * i)); };
    listing l;
    l.flag("allowDrag", fl & 0x10000);
    l.flag("allowDrop", fl & 0x20000);
    if (v4 && s.style == 222) l.line("arrowSize", unknown(getTabOrArrowOrBtnSize(&s), {"large", "small"}));
    if (v4) l.flag("autoBackground", fl & 0x1000000);
    l.flag("autoDim", fl & 0x8000000);
    l.flag("autoHilite", fl & 0x4);
    l.flag("autoWidth", fl & 0x400);
    if (bevel) {
        const SInt16 b = getBevelBtnBehavior(&s);
        // The behaviours are 0, 256, 512 and 1024, not consecutive positions, so they are compared
        // one by one instead of going through the word list.
        l.line("behavior", b == 0     ? "pushButton"
                           : b == 256  ? "toggleButton"
                           : b == 512  ? "stickyButton"
                           : b == 1024 ? "popupButton"
                                       : "unknown");
        l.line("bevelStyle", unknown(getBevelStyle(&s), {"small", "medium", "large", "rounded"}));
    }
    l.edges(s.rect, true);
    if (v4 && hasize(&s)) {
        const SInt16 n = getTabOrArrowOrBtnSize(&s);
        // The same size code reads differently by style: code 0 is "small" for styles 214 and 215
        // but "large" for the others. Code 1 is "small" and code 2 "large" in both.
        if (s.style == 214 || s.style == 215) l.line("buttonSize", unknown(n, {"small", "small", "large"}));
        else l.line("buttonSize", unknown(n, {"large", "small", "large"}));
    }
    if (hascontentype(&s))
        l.line("contentType", unknown(getContentType(&s), {"typeNone", "typeIconSuite", "typeCICN", "typePICT",
                                                            "typeICON", "typeIconFamily"}));
    if (v4) l.number("currentValue", v4word(0));
    l.flag("default", fl & 0x200);
    l.flag("disabled", fl & 0x80);
    if (!v4) colours(l, f, false);
    l.flag("focusHilite", fl & 0x10000000);
    l.number("height", height(s.rect));
    l.flag("hilite", fl & 0x40);
    // Styles 203 and 204 have no icon line; they get mixedValue further down instead.
    if (s.style != 203 && s.style != 204) l.number("icon", long(SInt32(spoticonid(s))));
    l.number("id", long(s.id));
    l.line("kind", "button");
    l.number("left", s.rect.left);
    l.line("location", centre(s.rect));
    l.flag("locked", fl & 0x1000);
    if (v4) {
        l.number("maximumValue", v4word(2));
        l.number("minimumValue", v4word(1));
    }
    if (s.style == 203 || s.style == 204) l.flag("mixedValue", fl & 0x40000);
    l.line("name", partname(s));
    l.number("number", f.number);
    if (bevel) l.flag("offsetContents", getBevelButtonOffsetContent(&s) != 0);
    // Each style has its own order of words for the orientation code. Code 0 is "downRight" for
    // style 209, "north" for 210 and "east" for 222, so the three lists must not be merged.
    if (v4 && s.style == 209) l.line("orientation", unknown(getOrientation(&s), {"downRight", "upLeft", "neutral"}));
    if (v4 && s.style == 210) l.line("orientation", unknown(getOrientation(&s), {"north", "south", "east", "west"}));
    if (v4 && s.style == 222) l.line("orientation", unknown(getOrientation(&s), {"east", "west", "north", "south"}));
    l.number("part", f.index + 1);
    if (!v4) colours(l, f, true);
    if (v4 && s.style == 211) l.flag("pictureData", Handle(s.alts) != nullptr);
    if (s.style == stylepolybutton) {
        std::string pts;
        if (SInt16 err = polygonpoints(s, &pts)) return err;
        l.line("points", pts);
    }
    l.flag("popArrow", fl & 0x8000);
    l.rect("rect", s.rect);
    l.number("right", s.rect.right);
    l.number("shadow", spotshadow(s));
    // The flag is stored the other way round: a clear bit is listed as true. The line is left out
    // for a part that isn't on the background.
    if (f.background) l.flag("sharedHilite", !(fl & 0x800000));
    l.flag("showfill", spotfilled(s));
    l.flag("showName", fl & 0x2);
    l.line("style", style);
    l.flag("showpen", spotframed(s));
    if (v4 && s.style == 210) l.line("tabSize", unknown(getTabOrArrowOrBtnSize(&s), {"large", "small"}));
    // For style 209 the second byte of the pen pattern holds the number of tick marks, another
    // reuse of pattern space that a version 4 button doesn't list as a pattern.
    if (v4 && s.style == 209) l.number("tickMarks", s.penpat[1]);
    l.number("top", s.rect.top);
    l.pair("topLeft", s.rect.left, s.rect.top);
    if (v4 && s.style == 213) l.number("viewSize", v4word(3));
    l.flag("visible", fl & 0x1);
    l.number("width", width(s.rect));
    return give(l.text, value);
}

// One builder serves both text fields and list fields. The flags about text, such as dontWrap and
// wideMargins, appear only for text fields; fill, pen and listStyle only for lists. The shared
// lines stay in the same order for both.
SInt16 fieldprops(const objread& ref, fred* value) {
    partfacts f;
    if (SInt16 err = partfactsof(ref, &f)) return err;
    const spot& s = f.s;
    const std::string& style = f.style;
    const UInt32 fl = s.flags;
    const bool list = islist(&s);
    listing l;
    l.flag("allowDrag", fl & 0x10000);
    l.flag("allowDrop", fl & 0x20000);
    if (!list) {
        l.flag("allowObjects", fl & 0x4000000);
        l.flag("allowTabs", fl & 0x400000);
    }
    l.flag("autoDim", fl & 0x8000000);
    if (!list) l.flag("autoTab", fl & 0x100);
    l.edges(s.rect, true);
    if (!list) {
        l.flag("dontSearch", fl & 0x4000);
        l.flag("dontWrap", fl & 0x800);
    } else {
        colours(l, f, false);
    }
    l.flag("focusHilite", fl & 0x10000000);
    l.number("height", height(s.rect));
    l.number("id", long(s.id));
    l.line("kind", "field");
    l.number("left", s.rect.left);
    if (list) {
        Str255 words;
        liststylenames(getListStyle(&s), words);
        l.line("listStyle", pstr(words));
    }
    l.line("location", centre(s.rect));
    l.flag("locked", fl & 0x1000);
    if (!list) l.flag("lockText", fl & 0x8);
    l.line("name", partname(s));
    l.number("number", f.number);
    l.number("part", f.index + 1);
    if (list) colours(l, f, true);
    l.rect("rect", s.rect);
    l.number("right", s.rect.right);
    // Only styles 301 and 303 list a scroll bar size, whether or not the field is a list.
    if (s.style == 301 || s.style == 303)
        l.line("scrollBarSize", unknown(getScrollBarSize(&s), {"large", "small", "none"}));
    l.number("shadow", spotshadow(s));
    l.flag("showFill", spotfilled(s));
    l.flag("showFrame", fl & 0x2000000);
    if (!list) l.flag("showLines", fl & 0x10);
    l.flag("showPen", spotframed(s));
    if (!list) l.flag("showRuler", spotoptions(s) & optionruler);
    l.line("style", style);
    if (!list) l.number("tabSize", spotbyte(s, spotfield::tabsize));
    l.number("top", s.rect.top);
    l.pair("topLeft", s.rect.left, s.rect.top);
    l.flag("visible", fl & 0x1);
    if (!list) l.flag("wideMargins", fl & 0x20);
    l.number("width", width(s.rect));
    return give(l.text, value);
}

// Lists a graphic of any style, with extra lines for arcs, text graphics, pictures and polygons.
// The final return is dropped at the end, unlike in the button and field listings.
SInt16 graphicprops(const objread& ref, fred* value) {
    partfacts f;
    if (SInt16 err = partfactsof(ref, &f)) return err;
    const spot& s = f.s;
    const std::string& style = f.style;
    const UInt32 fl = s.flags;
    const Handle alts = s.alts;
    listing l;
    l.flag("allowDrag", fl & 0x10000);
    l.flag("allowDrop", fl & 0x20000);
    if (s.style == 107) l.number("arcAngle", spotarcangle(s));
    l.flag("autoDim", fl & 0x8000000);
    l.edges(s.rect, true);
    l.flag("clickThrough", GetClickThrough(alts) != 0);
    l.number("clickThroughLevel", GetClickThroughThreshold(alts));
    if (s.style == styletextgraphic) l.flag("dontWrap", fl & 0x800);
    colours(l, f, false);
    l.flag("focusHilite", fl & 0x10000000);
    l.number("height", height(s.rect));
    l.number("id", long(s.id));
    {
        fred ink{};
        // A nonzero result means no word could be made for the ink, and ink is then not disposed.
        // On success it is disposed as soon as its text has been copied into word, so nothing
        // later may use it.
        if (modetofred(spotink(s), 0, &ink)) {
            l.line("ink", "unknown");
        } else {
            Str255 word;
            fredtostring(&ink, word);
            disposfred(&ink);
            l.line("ink", pstr(word));
        }
    }
    l.line("kind", "graphic");
    l.number("left", s.rect.left);
    l.line("location", centre(s.rect));
    l.flag("locked", fl & 0x1000);
    l.line("name", partname(s));
    l.number("number", f.number);
    l.number("opacity", GetOpacity(alts));
    l.number("part", f.index + 1);
    colours(l, f, true);
    switch (s.style) {
    case 100: case 101: case 102: case 104: case 106: case 107: l.flag("pictureData", alts != nullptr); break;
    default: break;
    }
    if (s.style == 103 || s.style == stylepolygon) {
        std::string pts;
        if (SInt16 err = polygonpoints(s, &pts)) return err;
        l.line("points", pts);
    }
    l.rect("rect", s.rect);
    l.number("right", s.rect.right);
    l.flag("showfill", spotfilled(s));
    l.flag("showpen", spotframed(s));
    if (s.style == 107) l.number("startAngle", spotstartangle(s));
    l.line("style", style);
    // The byte is read as signed, so a stored 255 is listed as -1.
    l.number("themeFill", SInt8(spotbyte(s, spotfield::themefill)));
    l.number("themePen", SInt8(spotbyte(s, spotfield::themepen)));
    l.number("top", s.rect.top);
    l.pair("topLeft", s.rect.left, s.rect.top);
    l.flag("visible", fl & 0x1);
    l.number("width", width(s.rect));
    return give(l.last(), value);
}

// ---- records -----------------------------------------------------------

SInt16 menuprops(const objread& ref, fred* value) {
    if (!ref.menu.menu) return errnomenu;
    const menurec m = loadrec<menurec>(derefread(ref.menu.menu));
    listing l;
    l.flag("disabled", m.long2 & 1);
    l.number("id", long(ref.menu.idnum));
    l.line("name", handtext(m.name));
    l.number("number", ref.menu.number);
    // Both conditions are needed: the menu is in the bar, and its kind lies above menuPopUp.
    l.flag("visible", ref.barflag && ref.menu.kind > menuPopUp);
    return give(l.last(), value);
}

SInt16 cardprops(const objread& ref, fred* value) {
    const windloc& w = ref.location;
    if (!w.card) return errnocard;
    const cardrec c = loadrec<cardrec>(derefread(w.card));
    listing l;
    l.flag("cantDelete", c.long2 & 1);
    // The stored value is shown as signed, so a field with all bits set is listed as -1 rather
    // than as a large positive number.
    l.number("clut", long(SInt32(c.long16)));
    l.number("id", w.cardid);
    l.line("name", handtext(c.name));
    l.number("number", w.cardpos);
    // The card's background follows its number on the same line, after a
    // blank, in the long form of its reference.
    HandleGuard owner(NewHandle(0));
    // The guard owns this empty handle and frees it on every way out; buildbackid writes the
    // background's reference into it.
    if (!owner.get()) return errnomemory;
    // The reference is copied and only its kind changed, so the background is described from the
    // same location while the caller's reference goes on naming the card.
    objread back = ref;
    back.kind = objback;
    buildbackid(&back, namelong, owner.get());
    // Dropping the return after the number line is what lets the background join it: for card 3
    // the listing ends in "number,3", a blank and the reference. As text refers to the listing
    // itself, these additions need no copying back. The reference is cut at 255 bytes by handtext.
    std::string& text = l.last();
    text += ' ';
    text += handtext(owner.get());
    return give(text, value);
}

SInt16 backprops(objread& ref, fred* value) {
    const windloc& w = ref.location;
    if (!w.back) return errnobackground;
    const backrec b = loadrec<backrec>(derefread(w.back));
    SInt32 number = 0;
    // The location holds only the background's ID, so its number is looked up in the window. If
    // that fails, the error is returned before a line is built.
    if (SInt16 err = backidtobacknum(w.proj, w.wind, UInt32(w.backid), &number)) return err;
    listing l;
    l.flag("autoResize", b.long2 & 2);
    l.pair("backSize", b.width, b.height);
    l.flag("cantDelete", b.long2 & 1);
    l.number("clut", long(SInt32(b.long16)));
    l.number("height", b.height);
    l.number("id", w.backid);
    l.flag("autoBackSize", b.long2 & 4);
    l.line("name", handtext(b.name));
    l.number("number", number);
    l.number("width", b.width);
    return give(l.text, value);
}

SInt16 projprops(const objread& ref, fred* value) {
    starfile* project = ref.location.proj;
    // Both the open file and its head record are needed: the name and sizes come from the file,
    // the two indexing flags from the head.
    if (!project || !ref.location.head) return errnoproperty;
    const headrec head = loadrec<headrec>(derefread(ref.location.head));
    listing l;
    l.flag("cantModify", islocked(project) != 0);
    l.flag("dontIndexFields", head.long10 & 2);
    l.flag("dontIndexScripts", head.long10 & 4);
    l.number("freeSize", long(project->head.freebytes));
    l.line("name", pstr(project->name));
    // The size is where the project starts in its file plus its own length, so anything stored
    // ahead of it is counted too.
    l.number("size", long(project->head.baseoffset) + long(project->head.filelength));
    return give(l.last(), value);
}

std::string themeword(UInt16 theme) {
    // A nonzero high byte means a number and the low byte is ignored: 0xFF00 gives "-1". Otherwise
    // the low byte picks a word, so 5 gives "finderWindow" and 9 gives "unknown".
    if (theme >> 8) return std::to_string(SInt8(theme >> 8));
    return unknown(theme, {"default", "documentWindow", "dialogWindow", "alertWindow", "utilityWindow",
                           "finderWindow", "listBackground", "listSortColumn", "modelessDialogWindow"});
}

SInt16 windprops(const objread& ref, fred* value) {
    const windloc& w = ref.location;
    if (!w.wind) return errnowindow;
    const windrec r = loadrec<windrec>(derefread(w.wind));
    const UInt32 fl = r.flags;
    const Rect& rc = r.rect;
    // The record can be listed without a live window. Everything that has to ask the window tests
    // this first, so a null or stale pointer gives false for collapsed, lockScreen, modified and
    // visible, and 0,0 for scroll, with no system call on it.
    const WindowRef window = w.window && IsValidWindowPtr(w.window) ? w.window : WindowRef();
    listing l;
    l.flag("autoCenter", fl & windautocenter);
    l.edges(rc, true);
    l.flag("closeBox", fl & windclosebox);
    // This bit records the absence of the feature, so it is inverted for the listing; localOpacity
    // and shadow are handled the same way.
    l.flag("collapseBox", !(fl & windnocollapse));
    l.flag("collapsed", window && IsWindowCollapsed(window));
    l.flag("doLimitWindow", fl & windlimit);
    l.flag("dontIdleControls", fl & windnoidlecontrols);
    l.flag("draggable", fl & 0x8);
    l.flag("editBackground", w.editback != 0);
    l.number("height", height(rc));
    l.number("hiliteColor", w.hilitecolor);
    l.number("id", w.windidnum);
    l.flag("inWindowMenu", !(fl & windinmenu));
    l.number("left", rc.left);
    l.flag("liveResize", fl & windliveresize);
    l.flag("localOpacity", !(fl & windnotownopacity));
    l.line("location", centre(rc));
    l.flag("lockRecent", fl & windlockrecent);
    l.flag("lockScreen", window && GetPortPenVisibility(GrafPtr(GetWindowPort(window))) != 0);
    l.flag("modified", window && IsWindowModified(window));
    l.line("name", handtext(r.name));
    l.number("number", w.windid);
    // The record stores transparency and the listing gives its complement: 30 is listed as 70.
    l.number("opacity", long(UInt16(100 - r.transparency)));
    l.rect("rect", rc);
    l.flag("resizable", fl & windresizable);
    l.number("right", rc.right);
    // Both scroll bars are needed for a position; a window with only one of them lists 0,0.
    if (window && w.hscroll && w.vscroll)
        l.pair("scroll", SInt16(GetControlValue(w.hscroll)), SInt16(GetControlValue(w.vscroll)));
    else
        l.pair("scroll", 0, 0);
    l.flag("shadow", !(fl & windnoshadow));
    l.flag("showInvisibles", fl & windshowinvisibles);
    l.line("style", unknown(SInt16(r.short2), {"standard", "scrolling", "roundRect", "dialog", "plain", "shadow",
                                               "palette", "movable", "customWindow", "customPalette",
                                               "customDialog", "metal"}));
    l.line("themeBackground", themeword(r.themebg));
    const bool notitle = fl & windnotitle, side = fl & windsidetitle;
    // Two bits choose among four words. With a title the side bit gives "left" or "top"; without
    // one it gives "invisible" or "none".
    l.line("titleBar", notitle ? (side ? "invisible" : "none") : (side ? "left" : "top"));
    Str255 tool;
    lowtooltotext(w.tool, tool);
    l.line("tool", pstr(tool));
    l.number("top", rc.top);
    l.pair("topLeft", rc.left, rc.top);
    l.flag("visible", window && IsWindowVisible(window));
    l.number("width", width(rc));
    l.pair("windowSize", width(rc), height(rc));
    l.flag("zoomBox", fl & windzoombox);
    return give(l.last(), value);
}

} // namespace

// Resolves the tokens to an object and hands it to the builder for its kind. Menu items are
// handled here because recordprops has no case for them, and parts go through GetSpotProps, which
// picks the class.
SInt16 proprops(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    // Set only once getfront has succeeded; on an error the function leaves with held.held
    // untouched.
    held.held = true;
    switch (held.ref.kind) {
    case objitem: return itemprops(held.ref, value);
    case objwind:
        // This test is made only on this path: a direct call of recordprops for a window doesn't
        // make it.
        if (mainglobals.curwind.plugin) return errrestrictedproperty;
        return recordprops(&held.ref, value);
    case objpart: return GetSpotProps(&held.ref, value);
    case objmenu:
    case objcard:
    case objback:
    case objproj: return recordprops(&held.ref, value);
    default: return errnoproperty;
    }
}

} // namespace props

SInt16 GetButtonProps(const objread* ref, fred* value) { return props::buttonprops(*ref, value); }
SInt16 GetFieldProps(const objread* ref, fred* value) { return props::fieldprops(*ref, value); }
SInt16 GetGraphicProps(const objread* ref, fred* value) { return props::graphicprops(*ref, value); }

SInt16 GetSpotProps(const objread* ref, fred* value) {
    if (!ref->partlist || ref->partindex < 0 || ref->partindex >= entrycount<spot>(ref->partlist)) return errnopart;
    // Classes 1 and 2 are buttons and fields; every other class is listed as a graphic. The range
    // check above has to come first, since the class is read from the entry itself.
    switch (loadentry<spot>(ref->partlist, ref->partindex).cls) {
    case 1: return GetButtonProps(ref, value);
    case 2: return GetFieldProps(ref, value);
    default: return GetGraphicProps(ref, value);
    }
}

SInt16 recordprops(const objread* ref, fred* value) {
    // backprops takes a reference it may change, so the builders get a copy and the caller's
    // object keeps its own fields.
    objread copy = *ref;
    switch (ref->kind) {
    case objmenu: return props::menuprops(copy, value);
    case objcard: return props::cardprops(copy, value);
    case objback: return props::backprops(copy, value);
    case objwind: return props::windprops(copy, value);
    case objproj: return props::projprops(copy, value);
    default: return errnoproperty;
    }
}
