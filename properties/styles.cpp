// The style of parts and windows: read as its word; set as a conversion of
// the part (graphics swap shapes, buttons move between plain drawing and
// native controls, fields between text and list form).
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldforms.h"
#include "card/navigation.h"
#include "commands/userprops.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/properties.h"
#include "properties/userprops.h"
#include "properties/valuewords.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "render/lists.h"
#include "render/spot.h"
#include "script/destination.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "shell/layering.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cstring>
#include <string>

namespace props {
namespace {

// Reads the style of a part or window as a word, and converts the part or window when a new word
// is set. propstyle answers from the style number. setstyle takes the first word of the value and,
// for a part, works on a copy of its entry: the old style number picks graphicstyle, buttonstyle
// or fieldstyle to change the copy, which is stored when they succeed. For a window the number
// goes into its record, and an open window is closed and opened again by rebuildwindow, which
// borrows global state for the time and restores it at the end.
const char* const windowstyles[] = {"standard", "scrolling",    "roundRect",     "dialog",       "plain",   "shadow",
                                    "palette",  "movable",      "customWindow",  "customPalette", "customDialog", "metal"};

bool same(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool restrictedwindow() { return mainglobals.curwind.plugin != 0; }

// The first word of the value as the tokenizer reads it.
SInt16 firstword(fred* value, std::string* word) {
    Handle atoms{};
    if (SInt16 err = tokenizefred(value, &atoms)) return err;
    HandleGuard ag(atoms);
    Handle t{};
    if (SInt16 err = fredtonewh(value, &t)) return err;
    HandleGuard tg(t);
    // The atom's offset is used on a second text made from the same value, which works because the
    // value has not changed in between. An empty value leaves the word empty and is no error here:
    // buttons and fields then refuse it, while graphics stay in their style.
    const atom a = derefas<atom>(atoms)[0];
    if (atend(a.token)) return 0;
    word->assign(reinterpret_cast<const char*>(derefread(t)) + a.offset, a.length);
    if (word->size() >= 2 && word->front() == '"') *word = word->substr(1, word->size() - 2);
    return 0;
}

// A closed polygon through the corners of the rectangle, as the contents.
void cornerpolygon(spot& s) {
    // The old contents are freed at once, while the stored entry still names them until setstyle
    // writes s back. A converter must therefore not fail after calling this or droppoints.
    if (s.contents) DisposeHandle(s.contents);
    HiddenPen hidden;
    PolyHandle poly = OpenPoly();
    const Rect r = s.rect;
    MoveTo(r.left, r.top);
    LineTo(r.right, r.top);
    LineTo(r.right, r.bottom);
    LineTo(r.left, r.bottom);
    LineTo(r.left, r.top);
    ClosePoly();
    s.contents = Handle(poly);
}

void droppoints(spot& s) {
    if (s.contents) DisposeHandle(s.contents);
    s.contents = Handle();
}

void whitefill(spot& s) {
    const Pattern white{};
    storerec(s.fillpat, white);
}

SInt16 graphicstyle(spot& s, const std::string& w) {
    // These styles have no conversion. For the other graphics a word that matches nothing below
    // leaves the style as it is and still returns 0.
    if (s.style == 103 || (s.style >= 105 && s.style <= 108)) return errunsupported;
    if (same(w, "rect") || same(w, "rectangle")) {
        if (s.style == 104) droppoints(s);
        s.style = 100;
    } else if (same(w, "oval")) {
        if (s.style == 104) droppoints(s);
        s.style = 102;
    } else if (same(w, "poly") || same(w, "polygon")) {
        // A part that is already a polygon keeps its points; another shape gets the corners of its
        // rectangle. The other branches drop the points on leaving 104, since the new shape is not
        // drawn from a polygon in contents.
        if (s.style != 104) cornerpolygon(s);
        s.style = 104;
    } else if (same(w, "roundRect")) {
        if (s.style == 104) droppoints(s);
        setspotarea<SInt16>(s, 0, 15);
        setspotarea<SInt16>(s, 2, 15);
        s.style = 101;
    }
    if (s.select > 1) s.select = 1;
    return 0;
}

struct buttonrow {
    const char* word;
    UInt16 code;
    bool native;
};
// Several words can share a code. rect, opaque and transparent are all 200 and differ in the fill
// and pen that buttonstyle sets. native decides whether the part is made into a control or drawn
// plainly.
constexpr buttonrow buttons[] = {
    {"rect", 200, false},          {"rectangle", 200, false},      {"opaque", 200, false},
    {"transparent", 200, false},   {"roundRect", 201, true},       {"poly", 202, false},
    {"polygon", 202, false},       {"radioButton", 203, true},     {"checkBox", 204, true},
    {"bevel", 205, true},          {"popupMenu", 206, true},       {"round", 207, true},
    {"slider", 209, true},         {"tabs", 210, true},            {"imageWell", 211, true},
    {"disclosure", 212, true},     {"scrollBar", 213, true},       {"progressBar", 214, true},
    {"indeterminateBar", 215, true}, {"relevanceBar", 216, true},  {"littleArrows", 217, true},
    {"chasingArrows", 218, true},  {"indeterminateRound", 218, true}, {"disclosureTriangle", 219, true},
    {"primaryGroup", 220, true},   {"secondaryGroup", 221, true},  {"popupArrow", 222, true},
    {"placard", 223, true},        {"separator", 228, true},       {"dataBrowser", 229, true},
    {"segmented", 230, true}};

// The names are Pascal strings with their length in the first byte: popupData has nine characters,
// hence \x09. A hex escape takes in all hex digits that follow it, so a name beginning with a
// digit or a letter from a to f would need its literal split.
const UInt8* magicname(UInt16 style) {
    switch (style) {
    case 205:
    case 206:
    case 222: return reinterpret_cast<const UInt8*>("\x09popupData");
    case 210: return reinterpret_cast<const UInt8*>("\x07tabData");
    case 203: return reinterpret_cast<const UInt8*>("\x09radioData");
    case 230: return reinterpret_cast<const UInt8*>("\x0bsegmentData");
    default: return nullptr;
    }
}

void defineprop(spot& s, ConstStr255Param name) {
    Handle list = s.uprops;
    Handle kept{};
    bool changed = false;
    (void)comodproperty(list, &kept, &changed, 2034, name); // an existing property only sets the result
    if (!list && kept) s.uprops = kept;
    else if (kept && kept != list) s.uprops = kept;
}

SInt16 buttonstyle(spot& s, const std::string& w) {
    const buttonrow* row = nullptr;
    for (const buttonrow& r : buttons)
        if (same(w, r.word)) row = &r;
    if (!row) return errbadliststyle;
    // The order matters from here to the new style number: the property name and the control both
    // belong to the old style, so they are dealt with while s.style still holds it.
    if (const UInt8* name = magicname(s.style); name && s.uprops) (void)propkillifempty(s.uprops, name);
    if (isversion4button(s)) dumpspotcontrol(&s);
    if (s.style == 202 && row->code != 202) droppoints(s);
    // Kept so that a polygon button set to poly again keeps its points instead of getting the
    // corners of its rectangle.
    const UInt16 old = s.style;
    s.style = row->code;
    if (!row->native) {
        if (isversion4button(s)) make3spot(&s);
        // rect and rectangle match none of these branches and keep the fill and pen the button
        // had.
        if (same(w, "opaque")) {
            setspotbyte(s, spotfield::showfill, 1);
            setspotbyte(s, spotfield::showpen, 0);
            whitefill(s);
        } else if (same(w, "transparent")) {
            setspotbyte(s, spotfield::showfill, 0);
            setspotbyte(s, spotfield::showpen, 0);
        } else if (row->code == 202 && old != 202) {
            cornerpolygon(s);
        }
        return 0;
    }
    if (!isversion4button(s)) make4spot(&s);
    // Changing to one of these discards the old value: the control starts at 0 in a range of 0 to
    // 2.
    if (row->code == 203 || row->code == 204 || row->code == 205) {
        setspotctlvalue(s, 0);
        setspotctlminimum(s, 0);
        setspotctlmaximum(s, 2);
        if (row->code == 205) setBevelBtnBehavior(&s, 0);
    }
    // Popup menus, tabs and segmented views start with the user property
    // their content is read from, empty; the other styles define none.
    if (row->code == 206 || row->code == 210 || row->code == 230) defineprop(s, magicname(row->code));
    return 0;
}

// A list field's column table removed: the text follows the count directly,
// the trailer takes the first column's style. False when the bytes do not
// hold what their count says.
bool dropcolumns(Handle contents) {
    // The layout is a two byte count, high byte first, then 20 bytes for each column, the text,
    // and a trailer of 14 bytes. With two columns in 100 bytes the table takes 40 and the text 44;
    // afterwards the size is 60 and the trailer starts at 46.
    if (!contents) return true;
    const Size n = GetHandleSize(contents);
    if (n < 2 + 14) return false;
    const UInt8* p = derefread(contents);
    SInt16 count = SInt16(UInt16(p[0] << 8 | p[1]));
    if (count < 0) count = 0;
    const Size table = Size(count) * 20;
    if (2 + table + 14 > n) return false;
    UInt8 first[6] = {};
    // The first column's style has to be saved now, because the move below overwrites the table.
    // Font and size are two bytes each; the face is a single byte widened with a leading zero.
    if (count > 0) {
        std::memcpy(first, p + 2 + 8, 2);      // font
        std::memcpy(first + 2, p + 2 + 12, 2); // size
        first[4] = 0;
        first[5] = p[2 + 10];                  // face
    }
    UInt8* w = deref(contents);
    std::memmove(w + 2, w + 2 + table, std::size_t(n - 2 - table));
    w[0] = w[1] = 0;
    SetHandleSize(contents, n - table);
    // Changing the size of a handle may move its block, so the pointer is fetched again.
    w = deref(contents);
    UInt8* tail = w + (n - table) - 14;
    tail[2] = tail[3] = 0xFF;
    if (count > 0) {
        std::memcpy(tail + 4, first, 2);
        std::memcpy(tail + 6, first + 2, 2);
        std::memcpy(tail + 8, first + 4, 2);
    }
    touchhandle(contents);
    return true;
}

SInt16 fieldstyle(spot& s, const std::string& w) {
    static const char* const words[] = {"rectangle", "shadow", "list", "opaque", "scrolling", "scrollingList", "transparent"};
    bool known = false;
    for (const char* k : words) known = known || same(w, k);
    if (!known) return errbadliststyle;
    const bool list = islist(&s) || s.style == 302 || s.style == 303;
    if (!list && s.textrec) {
        if (SInt16 err = putdownspotwerec(&s, 1)) return err;
    }
    const bool leaving = !(same(w, "list") || same(w, "scrollingList"));
    // The column table goes and alts is released with it. Contents that contradict their own count
    // end the conversion with errrecord before the list mode is changed.
    if (list && (same(w, "rectangle") || same(w, "scrolling"))) {
        if (!dropcolumns(s.contents)) return errrecord;
        if (s.alts) dumpalt(s.alts);
        s.alts = Handle();
    }
    if (mainglobals.fieldidx < 0) dumpfield();
    if (leaving) {
        if (list) setlistmode(&s, false);
        // shadow, opaque and transparent have no style number of their own here: they set fill and
        // pen, and the field becomes a 300 just as a rectangle does.
        if (same(w, "shadow")) {
            setspotbyte(s, spotfield::showfill, 1);
            setspotbyte(s, spotfield::showpen, 1);
            whitefill(s);
            Pattern black;
            std::memset(&black, 0xFF, sizeof black);
            storerec(s.penpat, black);
            s.pen[0] = s.pen[1] = 1;
            s.pen[3] = 2;
        } else if (same(w, "opaque")) {
            setspotbyte(s, spotfield::showfill, 1);
            setspotbyte(s, spotfield::showpen, 0);
            whitefill(s);
        } else if (same(w, "transparent")) {
            setspotbyte(s, spotfield::showfill, 0);
            setspotbyte(s, spotfield::showpen, 0);
        }
        s.style = same(w, "scrolling") ? 301 : 300;
        return 0;
    }
    // Only a text field needs its contents converted; going from list to scrollingList skips this
    // and changes 302 to 303.
    if (s.style == 300 || s.style == 301) {
        if (s.textrec) {
            if (SInt16 err = putdownspotwerec(&s, 1)) return err;
        }
        if (converttooldscraps(&s, true) != noErr) return errnomemory;
        if (s.alts) dumpalt(s.alts);
        s.alts = Handle();
    }
    setlistmode(&s, true, same(w, "list") ? 302 : 303);
    return 0;
}

// The window in front of the given one in the window list; -1 for the
// front window.
UInt32 windowinfront(WindowRef window) {
    // GetWindowList starts at the front: with windows A, B, C the answer for C is the id of B, and
    // for A, with nothing before it, 0xFFFFFFFF. A window that is not in the list gives the
    // rearmost one.
    WindowRef before{};
    for (WindowRef w = GetWindowList(); w && w != window; w = GetNextWindow(w)) before = w;
    return before ? before.id : UInt32(-1);
}

// The go destination of the current card of the current window.
SInt16 currentcardform(hier* h, Handle vars, form* destination) {
    // The card is written out as its name, and the name is tokenized and built into a destination.
    // rebuildwindow needs this done before the window closes, since the name comes from the
    // current window.
    objread card{};
    card.kind = objcard;
    card.location = mainglobals.curwind;
    HandleGuard name(NewHandle(0));
    if (!name.get()) return errnomemory;
    buildcardname(&card, namelong, name.get());
    HandleGuard atoms;
    if (SInt16 err = tokenize(name.get(), atoms.out())) return err;
    SInt32 count = 0;
    HandleLock lock(atoms.get());
    return buildform(h, derefas<atom>(atoms.get()), deref(name.get()), vars, &count, destination, 1);
}

// An open window made again in its new style, in the same place among the
// windows, on the same card, hidden when it was hidden; the close and open
// sequences send no messages.
SInt16 rebuildwindow(hier* h, Handle vars, WindowRef window) {
    mainglobalsrec& g = mainglobals;
    // What is saved here is put back on the way out whether or not the rebuild worked, so the
    // steps in between set err instead of returning.
    const windloc before = g.curwind;
    const SInt16 locked = g.lockmessages;
    GrafPtr port{};
    GetPort(&port);
    g.lockmessages = 1;
    // The place must be noted while the old window is still in the list.
    g.newattrs = windowinfront(window);
    windloc current{};
    SInt16 err = 0;
    if (!getwind(window, &current)) {
        err = errnowindow;
    } else {
        // currentcardform and closewindow are given no window and work on the current one, so the
        // window to rebuild has to become it first.
        g.curwind = current;
        SetPort(GetWindowPort(window));
        // The stamps and the tool are saved before the close so that they can be carried over to
        // the new window's entry.
        const UInt32 cardstamp = current.cardstamp, windstamp = current.windstamp;
        const SInt16 tool = current.tool;
        form destination{};
        err = currentcardform(h, vars, &destination);
        if (!err) {
            g.windstyled = 1;
            const bool visible = IsWindowVisible(window);
            HideWindow(window);
            err = closewindow();
            if (!err) {
                err = openwindow(&destination, 0, visible ? 0 : 1);
                const WindowRef made = g.curwind.window;
                if (made && made != window && IsValidWindowPtr(made) && g.curwind.wind) {
                    windrec record = windowrecord(g.curwind);
                    windtorect(made, &record.rect);
                    storewindowrecord(g.curwind, record);
                    g.curwind.cardstamp = cardstamp;
                    g.curwind.windstamp = windstamp;
                    g.curwind.tool = tool;
                    putwind(made, &g.curwind);
                }
                if (IsValidWindowPtr(window) && made != window) {
                    KillControls(window);
                    DisposeWindow(window);
                }
            }
        }
        // Also reached when building the destination, closing or opening failed, so the
        // destination is released on those paths too.
        disposeform(&destination);
    }
    g.windstyled = 0;
    g.newattrs = 0;
    orderwindows();
    // The window current before is current again before the windows are
    // highlighted: highlighting selects the current window, which would
    // take the new one out of its place to the front of its layer.
    windloc again{};
    // The entry is read afresh instead of being copied from before. When the rebuilt window was
    // itself the current one, the new window stays current.
    if (before.window && before.window != window && getwind(before.window, &again)) g.curwind = again;
    hilitewindows();
    if (port && IsValidPort(port)) SetPort(port);
    g.lockmessages = locked;
    return err == statmoved ? SInt16(0) : err;
}

} // namespace

SInt16 propstyle(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    if (ref.kind == objpart) {
        if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
        const spot s = loadentry<spot>(ref.partlist, ref.partindex);
        Str255 word{};
        if (s.style == 208 || s.style == 224 || s.style == 227 || spotstylestring(SInt16(s.style), word))
            return errnoproperty;
        return stringtonewfred(word, value);
    }
    if (ref.kind == objwind) {
        if (restrictedwindow()) return errrestrictedproperty;
        if (!ref.location.wind) return errsyntax;
        // The number is an index into windowstyles, and setstyle stores the same index, so
        // reordering that table would change what existing records mean. A number of 12 or more
        // reads as unknown.
        const UInt16 style = loadrec<windrec>(derefread(ref.location.wind)).short2;
        return textonewfred(style < 12 ? windowstyles[style] : "unknown", value);
    }
    return errsyntax;
}

SInt16 setstyle(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref, true)) return err;
    held.held = true;
    std::string word;
    if (SInt16 err = firstword(&value.value, &word)) return err;
    objread& ref = held.ref;
    if (ref.kind == objwind) {
        if (restrictedwindow()) return errrestrictedproperty;
        SInt16 style = -1;
        for (SInt16 i = 0; i < 12; ++i)
            if (same(word, windowstyles[i])) style = i;
        // selReset shares the number 4 with plain, so it reads back as plain.
        if (same(word, "selReset")) style = 4;
        if (style < 0) return errnoproperty;
        if (!ref.location.wind) return errsyntax;
        windrec w = loadrec<windrec>(derefread(ref.location.wind));
        w.short2 = UInt16(style);
        storerec(deref(ref.location.wind), w);
        if (ref.location.proj) noteerr(changevir(ref.location.proj, ref.location.windrec));
        const WindowRef window = ref.location.window;
        held.release();
        return window && IsValidWindowPtr(window) ? rebuildwindow(h, vars, window) : 0;
    }
    if (ref.kind != objpart) return errsyntax;
    if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
    spot s = loadentry<spot>(ref.partlist, ref.partindex);
    Rect before{};
    // Measured from the stored entry before any conversion; the area redrawn later is the union of
    // this and the new rectangle.
    calcspot(ref.partlist, ref.partindex, &before);
    SInt16 err = 0;
    const UInt16 code = s.style;
    // The old style picks the converter, so a part stays in its class and the word means what that
    // class makes of it: roundRect gives 101 for a graphic, 201 for a button and an error for a
    // field.
    if (code == 100 || code == 101 || code == 102 || code == 104 || code == 103 || (code >= 105 && code <= 108))
        err = graphicstyle(s, word);
    else if (code >= 200 && code <= 230 && code != 208 && code != 224 && code != 227)
        err = buttonstyle(s, word);
    else if (code >= 300 && code <= 303)
        err = fieldstyle(s, word);
    else
        err = errbadliststyle;
    if (err) return err;
    storeentry(ref.partlist, ref.partindex, s);
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    if (showsref(ref)) {
        Rect after{}, both{};
        calcspot(ref.partlist, ref.partindex, &after);
        UnionRect(&before, &after, &both);
        if (ref.location.window) InvalWindowRect(ref.location.window, &both);
        lowflush(&ref, 1);
    }
    // When the part is the open field, the reference is given up first and the result of
    // putdownfield becomes the result of the statement.
    if (readisfield(&ref)) {
        held.release();
        return putdownfield();
    }
    return 0;
}

} // namespace props
