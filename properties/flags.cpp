// Flag properties: the boolean words kept as bits of an object's flag words
// (parts, windows, menus, menu items, cards, backgrounds and the project),
// and what setting one changes on screen; the visibility of the menu bar
// and the message box.
#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldflags.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "commands/userprops.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/filterflags.h"
#include "properties/heldref.h"
#include "properties/partprops.h"
#include "properties/properties.h"
#include "properties/userprops.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cstdio>
#include <cstring>

namespace props {
namespace {

// A word's bit in a part's flags word, or in its field-options byte.
struct partbit {
    UInt16 word;
    UInt32 bit;
    bool options;  // the bit is one of the field-options byte
    bool inverse;  // set when the property is false
};

// The rows for cantModify and showRuler refer to the options byte, the others to the 32-bit flags.
// The sharedHilite row is the one inverse entry: a set bit 0x800000 reads as false.
constexpr partbit partbits[] = {
    {tkallowdrag, 0x10000, false, false},     {tkallowdrop, 0x20000, false, false},
    {tkautobackground, 0x1000000, false, false}, {tkautodim, 0x8000000, false, false},
    {tkautohilite, 0x4, false, false},        {tkautotab, 0x100, false, false},
    {tkautowidth, 0x400, false, false},       {tkcantmodify, optionreadonly, true, false},
    {tkdefault, 0x200, false, false},         {tkdisabled, 0x80, false, false},
    {tkdontsearch, 0x4000, false, false},     {tkdontwrap, 0x800, false, false},
    {tkfocushilite, 0x10000000, false, false}, {tkhighlight, 0x40, false, false},
    {tklocked, 0x1000, false, false},         {tklocktext, 0x8, false, false},
    {tkmixedvalue, 0x40000, false, false},    {tkpoparrow, 0x8000, false, false},
    {tkallowobjects, 0x4000000, false, false}, {tksharedhilite, 0x800000, false, true},
    {tkshowframe, 0x2000000, false, false},   {tkshowlines, 0x10, false, false},
    {tkshowname, 0x2, false, false},          {tkshowruler, optionruler, true, false},
    {tkallowtabs, 0x400000, false, false},    {tkvis, 0x1, false, false},
    {tkwidemargins, 0x20, false, false},
};

// A word's bit in a window record's flags word.
struct windbit {
    UInt16 word;
    UInt32 bit;
    bool inverse;
};

// An inverse row holds a bit that denies its word. A flags word of 0 therefore reads as true for
// autoDim, collapsible, inWindowMenu, localOpacity and shadow, and as false for the rest. Note
// that autoDim is inverse here but not in the table for parts.
constexpr windbit windbits[] = {
    {tkautocenter, windautocenter, false},    {tkautodim, 0x8000000, true},
    {tkclosebox, windclosebox, false},        {tkcollapsible, windnocollapse, true},
    {tkdolimitwd, windlimit, false},          {tkdontidlecontrols, windnoidlecontrols, false},
    {tkdraggable, 0x8, false},                {tkinwindowmenu, windinmenu, true},
    {tkliveresize, windliveresize, false},    {tklocalopacity, windnotownopacity, true},
    {tkresizable, windresizable, false},      {tkshowinvisibles, windshowinvisibles, false},
    {tkzoombox, windzoombox, false},          {tkshadow, windnoshadow, true},
    {tklockrecent, windlockrecent, false},
};

// A null result means the word is no flag of a part; the part reader and setter both turn it into
// errnoproperty.
const partbit* partbitof(UInt16 word) {
    for (const partbit& b : partbits)
        if (b.word == word) return &b;
    return nullptr;
}

// Also used by windflags, which lies outside this namespace at the end.
const windbit* windbitof(UInt16 word) {
    for (const windbit& b : windbits)
        if (b.word == word) return &b;
    return nullptr;
}

// With the bit set, a plain word gives true != false, so true, and an inverse word gives true !=
// true, so false.
bool bitstate(UInt32 flags, UInt32 bit, bool inverse) { return ((flags & bit) != 0) != inverse; }
// The counterpart of bitstate: what is stored here for on reads back there as on. Turning an
// inverse word on clears its bit, and other bits keep their state.
UInt32 withbit(UInt32 flags, UInt32 bit, bool inverse, bool on) {
    return on != inverse ? (flags | bit) : (flags & ~bit);
}

// Either mark is enough to refuse the window flags: the one on the referenced location or the one
// on the current window.
bool restricted(const objread& ref) { return ref.location.plugin || mainglobals.curwind.plugin; }

// [the] visible of [the] menuBar | msg [window|box] | balloon | help [balloon]
// at the tokens: which of them (0 none), and the count of tokens.
enum visform { visnone, vismenubar, vismessage, visballoon };

// On a match, count is the offset of the token after the form, where setflags expects "to". For
// "the visible of the menuBar", at goes 1, 3, 4 and ends at 5. On visnone the count must not be
// used: it is either untouched or stops at a token that was not recognized.
visform visibleform(const atom* tokens, SInt32* count) {
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (tokens[at].token != tkvis || tokens[at + 1].token != tkof) return visnone;
    at += 2;
    if (tokens[at].token == tkthe) ++at;
    visform form = visnone;
    switch (tokens[at].token) {
    case tkmenubar: form = vismenubar, ++at; break;
    case tkmessage:
        form = vismessage, ++at;
        if (tokens[at].token == tkwindow || tokens[at].token == tkbox) ++at;
        break;
    case tkballoon: form = visballoon, ++at; break;
    case tkhelp:
        form = visballoon, ++at;
        if (tokens[at].token == tkballoon) ++at;
        break;
    default: break;
    }
    *count = at;
    return form;
}

// The error of an object reference that cannot be resolved: visible knows
// no other object than its own forms and disabled no other form than the
// filter's, so for them it is 2 (a missing "of" or "to" stays itself).
SInt16 unresolved(UInt16 word, SInt16 err) {
    if ((word == tkvis || word == tkdisabled) && err != errnoof && err != errnoto) return errsyntax;
    return err;
}

// The pointer is checked for validity before the window is asked whether it shows.
bool messageboxshown() { return mainglobals.msgwind && IsValidWindowPtr(mainglobals.msgwind) && IsWindowVisible(mainglobals.msgwind); }

// ---- reading ---------------------------------------------------------------

SInt16 partflag(const objread& ref, UInt16 word, bool* on) {
    if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    // This word has no bit: it reads as true for a valid part, and setpartflag accepts it without
    // doing anything. The comma form stores through on and then returns 0 for no error; the
    // readers below use it too.
    if (word == tkusetextengine) return *on = true, 0;
    const partbit* b = partbitof(word);
    if (!b) return errnoproperty;
    // On a background button this tells whether cards share one hilite, so card parts and other
    // classes get an error, not false.
    if (word == tksharedhilite && (ref.partlist != ref.location.backspots || s.cls != classbutton))
        return errnotbackgroundbutton;
    *on = bitstate(b->options ? spotoptions(s) : s.flags, b->bit, b->inverse);
    return 0;
}

// The visible, modified and collapsed states are asked of the live window and read as false when
// there is none. Other words come from the window record, so they need the record but no open
// window.
SInt16 windowflag(const objread& ref, UInt16 word, bool* on) {
    if (restricted(ref)) return errrestrictedproperty;
    const WindowRef window = ref.location.window && IsValidWindowPtr(ref.location.window) ? ref.location.window : WindowRef();
    switch (word) {
    case tkvis: return *on = window && IsWindowVisible(window), 0;
    case tkmodified: return *on = window && IsWindowModified(window), 0;
    case tkcollapsed: return *on = window && IsWindowCollapsed(window), 0;
    default: break;
    }
    const windbit* b = windbitof(word);
    if (!b) return errnoproperty;
    if (!ref.location.wind) return errsyntax;
    *on = bitstate(loadrec<windrec>(derefread(ref.location.wind)).flags, b->bit, b->inverse);
    return 0;
}

// The kind of the resolved reference picks the reader. An unknown word gives errnoproperty for
// parts, windows and items but errsyntax for the other kinds.
SInt16 objectflag(const objread& ref, UInt16 word, bool* on) {
    const windloc& w = ref.location;
    switch (ref.kind) {
    case objpart: return partflag(ref, word, on);
    case objwind: return windowflag(ref, word, on);
    case objmenu: {
        if (!ref.menu.menu) return errnomenu;
        const UInt32 flags = loadrec<menurec>(derefread(ref.menu.menu)).long2;
        if (word == tkdisabled) return *on = flags & 0x1, 0;
        // Storing the masked value in a bool turns 0x2 into true, so the bits need no shifting.
        if (word == tkcantremove) return *on = flags & 0x2, 0;
        if (word == tkvis) return *on = ref.barflag && ref.menu.kind > 4, 0;
        return errsyntax;
    }
    case objitem: {
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        const UInt32 flags = loadentry<itemrec>(ref.menu.items, ref.itemindex).flags;
        if (word == tkdisabled) return *on = flags & 0x1, 0;
        if (word == tkdivideline) return *on = flags & 0x2, 0;
        if (word == tkcheckmark) return *on = flags & 0x4, 0;
        return errnoproperty;
    }
    case objcard:
        if (word != tkcantdelete) return errsyntax;
        if (!w.card) return errnocard;
        return *on = loadrec<cardrec>(derefread(w.card)).long2 & 0x1, 0;
    case objback: {
        // A bit of 0 marks a word that backgrounds do not have; it is tested first, so a wrong
        // word is reported ahead of a missing background.
        const UInt32 bit = word == tkcantdelete ? 0x1 : word == tkautoresize ? 0x2 : word == tkautobackgroundsize ? 0x4 : 0;
        if (!bit) return errsyntax;
        if (!w.back) return errnobackground;
        return *on = loadrec<backrec>(derefread(w.back)).long2 & bit, 0;
    }
    case objproj: {
        if (!w.proj) return errsyntax;
        // Reads true for a locked project as well as for the readonly field. Setting changes that
        // field alone, so the property can still read true after being set to false.
        if (word == tkcantmodify) return *on = w.proj->readonly || islocked(w.proj), 0;
        const UInt32 bit = word == tkdontindexfields ? 0x2 : word == tkdontindexscripts ? 0x4 : 0;
        if (!bit || !w.head) return errsyntax;
        return *on = loadrec<headrec>(derefread(w.head)).long10 & bit, 0;
    }
    default: return errsyntax;
    }
}

// ---- setting ---------------------------------------------------------------

void changed(starfile* project, SInt32 record) {
    // A null project or record number 0 means there is nothing to mark. A failure is passed to
    // noteerr and does not stop the caller, whose change is already stored.
    if (project && record) noteerr(changevir(project, record));
}

// The window's attributes that follow its flags while it is open.
void windowattributes(WindowRef window, UInt16 word, bool on) {
    // Words without a matching attribute return from the switch, leaving the window as it is.
    WindowAttributes attribute = 0;
    switch (word) {
    case tkclosebox: attribute = kWindowCloseBoxAttribute; break;
    case tkzoombox: attribute = kWindowFullZoomAttribute; break;
    case tkcollapsible: attribute = kWindowCollapseBoxAttribute; break;
    case tkresizable: attribute = kWindowResizableAttribute; break;
    case tkliveresize: attribute = kWindowLiveResizeAttribute; break;
    default: return;
    }
    // The first mask is set and the second cleared. The attribute goes into one of them and the
    // other is 0, so the window's other attributes are not touched.
    ChangeWindowAttributes(window, on ? attribute : 0, on ? 0 : attribute);
}

// Visibility acts on the open window and has no bit in the record, so it is handled before
// windflags. The other words go through windflags first, and what follows brings an open window
// into line with them.
SInt16 setwindowflag(objread& ref, UInt16 word, bool on) {
    if (restricted(ref)) return errrestrictedproperty;
    windloc& w = ref.location;
    const WindowRef window = w.window && IsValidWindowPtr(w.window) ? w.window : WindowRef();
    if (word == tkvis) {
        if (!window) return errnowindow;
        // Taken before ShowWindow, so the contents are drawn when the window goes from hidden to
        // visible and not when it was showing already.
        const bool was = IsWindowVisible(window);
        setwindowlatentvis(window, on ? 1 : 0);
        if (on) {
            ShowWindow(window);
            orderwindows();
        } else {
            HideWindow(window);
        }
        hilitewindows();
        if (on && !was) drawread(&ref);
        return 0;
    }
    // An unknown word fails here, before the record is marked as changed.
    if (SInt16 err = windflags(&ref, word, on)) return err;
    changed(w.proj, w.windrec);
    // With no open window the work is done: the new flag waits in the record.
    if (!window) return 0;
    switch (word) {
    case tkautocenter:
    case tkdraggable:
    case tkdolimitwd: return 0;
    case tkshowinvisibles:
        drawread(&ref);
        setcontrolidleall();
        return 0;
    case tkliveresize:
    case tkresizable:
    case tkclosebox:
    case tkcollapsible:
    case tkzoombox:
        // The emulated window manager changes a live window's frame in place.
        windowattributes(window, word, on);
        drawframe(window);
        return 0;
    default: {
        // The scroll positions are read before resetproc and put back after it, so the window
        // keeps its place in the card. A missing scroll bar counts as 0 and is not written to.
        const SInt32 h = w.hscroll ? GetControl32BitValue(w.hscroll) : 0;
        const SInt32 v = w.vscroll ? GetControl32BitValue(w.vscroll) : 0;
        resetproc(&w);
        modedown(window);
        if (w.hscroll) SetControl32BitValue(w.hscroll, h);
        if (w.vscroll) SetControl32BitValue(w.vscroll, v);
        modeup(window);
        drawframe(window);
        return 0;
    }
    }
}

SInt16 setmenuflag(objread& ref, UInt16 word, bool on) {
    if (!ref.menu.menu) return errnomenu;
    menurec m = loadrec<menurec>(derefread(ref.menu.menu));
    // A menu's visibility can be read by objectflag but not set here, hence an error of its own in
    // place of errsyntax.
    if (word == tkvis) return errcantset;
    const UInt32 bit = word == tkdisabled ? 0x1 : word == tkcantremove ? 0x2 : 0;
    if (!bit) return errsyntax;
    // The record m is a copy, so the change takes hold when storerec writes it back. The card,
    // background and item setters follow the same load, edit and store pattern.
    m.long2 = on ? (m.long2 | bit) : (m.long2 & ~bit);
    storerec(deref(ref.menu.menu), m);
    changed(ref.menu.project, SInt32(ref.menu.recid));
    // A disabled title looks different in the bar, so a menu that is in the bar has it rebuilt and
    // drawn again. The cantRemove bit has no such effect.
    if (word == tkdisabled && ref.barflag) {
        buildmenubar();
        drawmenubar();
    }
    return 0;
}

SInt16 setitemflag(objread& ref, UInt16 word, bool on) {
    if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
        return errnomenuitem;
    const UInt32 bit = word == tkdisabled ? 0x1 : word == tkdivideline ? 0x2 : word == tkcheckmark ? 0x4 : 0;
    if (!bit) return errnoproperty;
    itemrec item = loadentry<itemrec>(ref.menu.items, ref.itemindex);
    item.flags = on ? (item.flags | bit) : (item.flags & ~bit);
    storeentry(ref.menu.items, ref.itemindex, item);
    changed(ref.menu.project, SInt32(ref.menu.recid));
    // The items do not show in the bar itself, so it is rebuilt without being redrawn.
    if (ref.barflag) buildmenubar();
    return 0;
}

void setreferencesize(Handle list, ConstStr255Param name, const char* size, int length) {
    // A null list or a failed conversion returns quietly, leaving the property as lowdefineprop
    // left it; the flag is still set by the caller.
    if (!list) return;
    fred value{};
    if (charstonewfred(size, UInt32(length), &value)) return;
    (void)modproperty(list, name, &value);  // the property was just defined: it is found
    disposfred(&value);
}

SInt16 setbackflag(objread& ref, UInt16 word, bool on) {
    windloc& w = ref.location;
    if (!w.back) return errnobackground;
    // This copy collects both the flag and a possibly new property handle, and is stored once
    // after the switch. An unknown word returns before that, leaving the record alone.
    backrec b = loadrec<backrec>(derefread(w.back));
    switch (word) {
    case tkcantdelete: b.long2 = on ? (b.long2 | 0x1) : (b.long2 & ~0x1u); break;
    case tkautobackgroundsize: b.long2 = on ? (b.long2 | 0x4) : (b.long2 & ~0x4u); break;
    case tkautoresize:
        if (on) {
            // The size the parts were laid out for, kept on the background and the card.
            const Rect rc = w.wind ? loadrec<windrec>(derefread(w.wind)).rect : Rect{};
            char size[32];
            // A window rectangle of 10,20,522,362 (left, top, right, bottom) gives "512,342";
            // without a window record the empty rectangle gives "0,0". Each 16-bit difference
            // needs at most six characters, so the text fits the 32 bytes.
            const int n = std::snprintf(size, sizeof size, "%d,%d", rc.right - rc.left, rc.bottom - rc.top);
            static const UInt8 name[] = "\x0dreferenceSize";
            // The definition call takes the handle's address and may replace it, so the result has
            // to go back into the record before that is stored.
            Handle backprops = b.uprops;
            lowdefineprop(&backprops, name);
            b.uprops = backprops;
            setreferencesize(b.uprops, name, size, n);
            if (w.card) {
                // The card gets its own property and is stored and marked here; the background
                // follows after the switch.
                cardrec c = loadrec<cardrec>(derefread(w.card));
                Handle cardprops = c.uprops;
                lowdefineprop(&cardprops, name);
                c.uprops = cardprops;
                setreferencesize(c.uprops, name, size, n);
                storerec(deref(w.card), c);
                changed(w.proj, w.cardrec);
            }
            b.long2 |= 0x2;
        } else {
            // Turning the word off clears the bit alone: the referenceSize properties stay, and
            // turning it on again writes the size anew.
            b.long2 &= ~0x2u;
        }
        break;
    default: return errnoproperty;
    }
    storerec(deref(w.back), b);
    changed(w.proj, w.backrec);
    return 0;
}

// The card's per-card hilite record (alternate data 201): one entry for each
// background button whose hilite is kept per card, in layer order.
SInt16 writecardhilites(const windloc& w, Handle backspots, SInt16 changedindex, const spot& changedpart) {
    // The data is rebuilt from the whole background list, not patched: the old data 201 goes, each
    // button that qualifies adds 16 bytes, and the result takes its place.
    if (!w.card) return 0;
    cardrec c = loadrec<cardrec>(derefread(w.card));
    Handle alts = c.alts;
    if (alts) deletealt(alts, 201);
    Handle entries = NewHandle(0);
    if (!entries) return errnomemory;
    const Size count = entrycount<spot>(backspots);
    for (Size i = 0; i < count; ++i) {
        // The caller has not yet stored the changed part, so its new flags come from changedpart;
        // the list would still give the old hilite.
        const spot s = i == changedindex ? changedpart : loadentry<spot>(backspots, i);
        if (s.cls != classbutton || !(s.flags & spotownhilite)) continue;
        // The id lies at byte 0, the number 8 at 4, the hilite word at 8, the control value at 10,
        // and the last four bytes stay zero. A hilited button with id 12 and value 1 gives 12, 8,
        // 0x40, 1, 0. Buttons that fail isversion4button get value 0.
        UInt8 entry[16] = {};
        const UInt32 id = s.id, eight = 8;
        const UInt16 hilite = (s.flags & spothilite) ? 0x40 : 0;
        const UInt16 value = isversion4button(s) ? UInt16(spotctlvalue(s)) : 0;
        std::memcpy(entry, &id, 4);
        std::memcpy(entry + 4, &eight, 4);
        std::memcpy(entry + 8, &hilite, 2);
        std::memcpy(entry + 10, &value, 2);
        if (PtrAndHand(entry, entries, sizeof entry) != noErr) {
            DisposeHandle(entries);
            return errnomemory;
        }
    }
    // No button keeps its own hilite, so no empty data is written. The card is marked when it had
    // alternate data, since deletealt has worked on that.
    if (GetHandleSize(entries) == 0) {
        DisposeHandle(entries);
        if (alts) changed(w.proj, w.cardrec);
        return 0;
    }
    // A card without alternate data gets an empty handle first. It is stored in the card record at
    // once, so that the data added next belongs to the card.
    if (!alts) {
        alts = NewHandle(0);
        if (!alts) {
            DisposeHandle(entries);
            return errnomemory;
        }
        c.alts = alts;
        storerec(deref(w.card), c);
    }
    setaltdata(alts, entries, 201);
    changed(w.proj, w.cardrec);
    return 0;
}

// The width of a space and an "m" in the button's font: what a popup arrow
// adds to an auto-width button.
SInt16 arrowroom(const spot& s) {
    // CharWidth measures with the current port's font, so the port is switched to the button's
    // text settings and then restored; otherwise later drawing would use the wrong font. Without a
    // valid port the room is 0 and the button keeps its width.
    GrafPtr port = GetQDPort();
    if (!IsValidPort(port)) return 0;
    const SInt16 font = GetPortTextFont(port), size = GetPortTextSize(port), face = SInt16(GetPortTextFace(port));
    TextFont(spottextfont(s));
    TextSize(spottextsize(s));
    TextFace(spottextstyle(s));
    const SInt16 width = SInt16(CharWidth(' ') + CharWidth('m'));
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return width;
}

// A toggling or sticky bevel button's control takes the hilite as its value
// when it is built: its control goes, so that the drawing that follows
// builds it again with the flags as they are now.
void flushtogglingbevel(spot& s) {
    // The flush works on the caller's copy, so a change it makes there reaches the list when the
    // caller stores s.
    if (s.style != stylebevel) return;
    const SInt16 behaviour = getBevelBtnBehavior(&s);
    if (behaviour == 256 || behaviour == 512) lowflushpart(&s, true);
}

// Edits the copy s and keeps the old entry in before; the common end stores, marks and redraws if
// the two differ. Some cases store s early because the calls they make take the list. That does
// not hide the change, as the comparison is with before and not with the list.
SInt16 setpartflag(objread& ref, UInt16 word, bool on) {
    windloc& w = ref.location;
    Handle list = ref.partlist;
    if (!list || ref.partindex < 0 || ref.partindex >= entrycount<spot>(list)) return errnopart;
    const SInt16 index = ref.partindex;
    const spot before = loadentry<spot>(list, index);
    spot s = before;
    Rect oldbounds{};
    // Taken before anything changes, so that the area a shrinking or hidden part leaves is redrawn
    // too.
    calcspot(list, index, &oldbounds);
    if (word == tkusetextengine) return 0;
    const partbit* b = partbitof(word);
    if (!b) return errnoproperty;
    const bool background = list == w.backspots;
    if (word == tksharedhilite && (!background || s.cls != classbutton)) return errnotbackgroundbutton;
    const bool windowon = mainglobals.curwind.window != WindowRef();
    bool flush = false;
    switch (word) {
    case tkhighlight:
        if (s.style == styleradio || s.style == stylecheckbox) {
            // The control value follows the flag: false gives 0, true gives 1, and a checkbox set
            // to true while spotmixed is on gives 2. A radio button gets 1 whatever its mixed
            // flag.
            s.flags = withbit(s.flags, spothilite, false, on);
            // Only a native control keeps a value there; a classic button's
            // pattern lies in the same bytes.
            if (isversion4button(s))
                setspotctlvalue(s, !on ? 0 : (s.style == stylecheckbox && (s.flags & spotmixed)) ? 2 : 1);
            const ControlRef c = ControlRef(spotcontrol(s));
            // A control already on screen takes the value directly. The entry is stored first
            // because invalspot works from the list and not from s.
            if (showsref(ref) && c && IsValidControlHandle(c)) {
                SetControl32BitValue(c, spotctlvalue(s));
                storeentry(list, index, s);
                invalspot(list, index);
                drawread(&ref);
            }
            break;
        }
        s.flags = withbit(s.flags, b->bit, false, on);
        // A background button with its own hilite per card also has its state written to the card.
        // This comes before the part is stored, so an error here leaves the list entry as it was.
        if (background && (s.flags & spotownhilite))
            if (SInt16 err = writecardhilites(w, list, index, s)) return err;
        flushtogglingbevel(s);
        break;
    case tkcantmodify:
        // Setting the state it already has skips both the option byte and the text record.
        if (bitstate(spotoptions(s), optionreadonly, false) == on) break;
        setspotbyte(s, spotfield::options, UInt8(withbit(spotoptions(s), optionreadonly, false, on)));
        setfieldreadonly(getreadwerec(&ref), on);
        break;
    case tkdontwrap: {
        if (windowon) invalspot(list, index);
        // The bit in s still has its old state here, so the comparison tells a real change from a
        // repeat. The wrap call also gets the tab setting and tab size; the flag is updated after
        // it.
        if (bitstate(s.flags, spotdontwrap, false) != on)
            setfieldwrap(list, index, getreadwerec(&ref), on, s.flags & 0x400000, spotbyte(s, spotfield::tabsize));
        s.flags = withbit(s.flags, spotdontwrap, false, on);
        break;
    }
    case tkallowtabs:
        invalspot(list, index);
        // As with wrapping, the comparison has to come before the flag is changed below.
        if (windowon && bitstate(s.flags, 0x400000, false) != on)
            setfieldtabs(list, index, getreadwerec(&ref), on, spotbyte(s, spotfield::tabsize));
        s.flags = withbit(s.flags, 0x400000, false, on);
        break;
    case tkwidemargins:
        s.flags = withbit(s.flags, spotwidemargins, false, on);
        // With no text record there is nothing to lay out, and the store at the end is enough.
        // Otherwise the entry is stored first, so that list and copy agree during the resync.
        if (windowon && before.flags != s.flags && getreadwerec(&ref)) {
            storeentry(list, index, s);
            resyncwerects(&s);
            invalspot(list, index);
        }
        break;
    case tkallowobjects:
        if (s.style != stylerectfield && s.style != stylescrollfield) return errnotapplicable;
        if (bitstate(s.flags, spotobjects, false) == on) break;
        // If this field is the one being edited, it is put down first, and an error there leaves
        // the flag as it was.
        if (readisfield(&ref)) {
            if (SInt16 err = putdownfield()) return err;
        }
        dumpfield();
        // Closing the field may have rewritten the entry, so s is loaded again; storing the older
        // copy at the end would undo that.
        s = loadentry<spot>(list, index);
        (void)putdownspotwerec(&s, 1);  // the open field was closed above: only the packing is left, which cannot fail
        s.flags = withbit(s.flags, spotobjects, false, on);
        invalspot(list, index);
        break;
    case tkshowruler:
        if (s.style != stylerectfield && s.style != stylescrollfield) return errnotapplicable;
        if (bitstate(spotoptions(s), optionruler, false) == on) break;
        setspotbyte(s, spotfield::options, UInt8(withbit(spotoptions(s), optionruler, false, on)));
        storeentry(list, index, s);
        resyncwerects(&s);
        invalspot(list, index);
        break;
    case tksharedhilite:
        // The bit has the opposite sense: true clears spotownhilite and false sets it. A real
        // change also has the control flushed.
        s.flags = withbit(s.flags, spotownhilite, true, on);
        flush = s.flags != before.flags;
        break;
    case tkpoparrow: {
        s.flags = withbit(s.flags, spotpoparrow, false, on);
        static const UInt8 popupdata[] = "\x09popupData";
        if (s.style == stylebevel && on) {
            spotdefineprop(&s, popupdata);
        } else if (s.uprops) {
            (void)propkillifempty(s.uprops, popupdata);  // a missing property is nothing to remove
        }
        // An auto-width button without a text record grows or shrinks by the arrow's room. With a
        // space of 4 and an "m" of 11, a width of 60 becomes 75, and 60 again when the arrow goes.
        // Because the flags must differ, setting true twice does not widen it twice.
        if ((s.style == stylerectbutton || s.style == stylebevel) && (s.flags & spotautowidth) &&
            s.flags != before.flags && !s.textrec) {
            const SInt16 room = arrowroom(s);
            Rect r = s.rect;
            r.right = SInt16(r.right + (on ? room : -room));
            // Taking the room from a narrow button could leave an empty or inverted rectangle, so
            // the width is then set to 4.
            if (r.right <= r.left) r.right = SInt16(r.left + 4);
            // The new rectangle is applied to the list's entry, so s is stored before mapspot and
            // loaded after it. Without the reload the final store would bring back the old
            // rectangle.
            storeentry(list, index, s);
            mapspot(list, index, &r, 1);
            s = loadentry<spot>(list, index);
        }
        flush = true;
        break;
    }
    default: {
        s.flags = withbit(s.flags, b->bit, b->inverse, on);
        // These changes call for the part's control to be flushed, such as hiding a part that has
        // one or changing the default state of a push button. In other cases a toggling bevel
        // alone loses its control.
        const bool rebuild = (word == tkvis && !on && spotcontrol(s)) || (word == tkdefault && s.style == stylepushbutton) ||
                             (word == tkautohilite && s.style == stylecheckbox) ||
                             (word == tkautobackground && s.style == styleradio) ||
                             (word == tkshowname && (s.style == 220 || s.style == 221));
        if (rebuild) flush = true;
        else flushtogglingbevel(s);
        break;
    }
    }
    // Done before the comparison below, so that if the fitting alters s, the alteration is stored
    // with the flag.
    if (word == tkautowidth && s.flags != before.flags && showsref(ref) && isversion4button(s) &&
        (s.style == stylepushbutton || s.style == stylebevel || s.style == stylepopup))
        fitcontroltotitle(ref, s, on);
    // Whole entries are compared, so a setting that changes nothing causes no store, no change
    // mark and no redraw.
    const bool different = std::memcmp(&before, &s, sizeof s) != 0;
    if (different) {
        storeentry(list, index, s);
        changed(w.proj, SInt32(ref.partowner));
    }
    // The ruler is the exception: the open field stays open, and setflags likewise returns before
    // putdownfield for this word.
    if (havefield(&s) && word != tkshowruler) dumpfield();
    // The flush goes through the reference and so the list, which is why it follows the store.
    if (flush) lowflush(&ref, 1);
    // Being shown either before or after is enough: a part just hidden must be erased, and one
    // just shown must be drawn. The union covers both places if its bounds have moved.
    if (different && showsref(ref) && (spotshown(before) || spotshown(s))) {
        Rect after{}, both{};
        calcspot(list, index, &after);
        UnionRect(&oldbounds, &after, &both);
        drawedit(&w, &both);
    }
    return 0;
}

} // namespace

// The filter form and the fixed visible forms are recognized from their tokens first, and what is
// left goes to getfront as an object reference.
SInt16 propflags(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    if (filterform(tokens)) return getfilterflag(h, tokens, text, vars, count, value);
    SInt32 used = 0;
    switch (visibleform(tokens, &used)) {
    case vismenubar: *count = used; return booltonewfred(mainglobals.menubar ? 1 : 0, value);
    case vismessage: *count = used; return booltonewfred(messageboxshown() ? 1 : 0, value);
    case visballoon:
        *count = used;
        if (mainglobals.curwind.plugin) return errrestrictedproperty;
        // Balloons read as not visible in every case, and setflags answers an attempt to set them
        // with a syntax error.
        return booltonewfred(0, value);
    case visnone: break;
    }
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    const UInt16 word = tokens[at].token;
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return unresolved(word, err);
    held.held = true;
    bool on = false;
    if (SInt16 err = objectflag(held.ref, word, &on)) return err;
    held.release();
    return booltonewfred(on ? 1 : 0, value);
}

SInt16 setflags(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    if (filterform(tokens)) return setfilterflag(h, tokens, text, vars);
    SInt32 used = 0;
    const visform form = visibleform(tokens, &used);
    // These two have no object to resolve, so the value is read straight from after the "to" that
    // must follow the form.
    if (form == vismenubar || form == vismessage) {
        if (tokens[used].token != tkto) return errnoto;
        heldvalue value;
        if (SInt16 err = setvalue(h, tokens, text, vars, used + 1, &value.value)) return err;
        UInt16 on = 0;
        if (SInt16 err = fredtobool(&value.value, &on)) return err;
        if (form == vismenubar) {
            if (on) (void)showmenu();  // the bar's height is of no use here
            else hidemenu();
        } else {
            if (on) showmes();
            else hidemes();
        }
        return 0;
    }
    if (form == visballoon) return errsyntax;
    heldvalue value;
    heldref held;
    SInt16 front = 0;
    // A nonzero front means the object reference itself failed, and that error is mapped by
    // unresolved. Other errors, such as one in the value, are returned unchanged.
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref, false, &front))
        return front ? unresolved(word, front) : err;
    held.held = true;
    UInt16 flag = 0;
    if (SInt16 err = fredtobool(&value.value, &flag)) return err;
    const bool on = flag != 0;
    objread& ref = held.ref;
    SInt16 err = 0;
    switch (ref.kind) {
    // Parts alone leave the switch with break, to reach the steps at the end; the other kinds
    // return from their case.
    case objpart: err = setpartflag(ref, word, on); break;
    case objwind: return setwindowflag(ref, word, on);
    case objmenu: return setmenuflag(ref, word, on);
    case objitem: return setitemflag(ref, word, on);
    case objcard: {
        if (word != tkcantdelete) return errnoproperty;
        windloc& w = ref.location;
        if (!w.card) return errnocard;
        cardrec c = loadrec<cardrec>(derefread(w.card));
        c.long2 = on ? (c.long2 | 0x1) : (c.long2 & ~0x1u);
        storerec(deref(w.card), c);
        changed(w.proj, w.cardrec);
        return 0;
    }
    case objback: return setbackflag(ref, word, on);
    case objproj: {
        windloc& w = ref.location;
        if (!w.proj) return errsyntax;
        if (word == tkcantmodify) {
            // This lives in the open project's structure and not in a stored record, so nothing is
            // marked as changed.
            w.proj->readonly = on ? 1 : 0;
            return 0;
        }
        const UInt32 bit = word == tkdontindexfields ? 0x2 : word == tkdontindexscripts ? 0x4 : 0;
        if (!bit || !w.head) return errnoproperty;
        headrec head = loadrec<headrec>(derefread(w.head));
        head.long10 = on ? (head.long10 | bit) : (head.long10 & ~bit);
        storerec(deref(w.head), head);
        return 0;
    }
    default: return errsyntax;
    }
    if (err) return err;
    held.release();
    if (SInt16 put = putdownbmap()) return put;
    putdowngraph();
    // Putting the field down would close it, so after a ruler change this step is left out.
    if (word == tkshowruler) return 0;
    return putdownfield();
}

} // namespace props

// Changes the window record but does not mark it; that is left to the caller, as setwindowflag
// does.
SInt16 windflags(objread* ref, UInt16 word, bool on) {
    windloc& w = ref->location;
    const WindowRef window = w.window && IsValidWindowPtr(w.window) ? w.window : WindowRef();
    // These two are states of the open window with no bit in the record. Without a window they are
    // accepted and have no effect.
    if (word == tkmodified || word == tkcollapsed) {
        if (window && word == tkmodified) SetWindowModified(window, on);
        // The system's answer is made a bool before it is compared, and the call is made when the
        // state really differs.
        if (window && word == tkcollapsed && IsWindowCollapsable(window) && bool(IsWindowCollapsed(window)) != on)
            CollapseWindow(window, on);
        return 0;
    }
    const auto* b = props::windbitof(word);
    if (!b) return errnoproperty;
    if (!w.wind) return errsyntax;
    windrec r = loadrec<windrec>(derefread(w.wind));
    // Setting shadow to true clears windnoshadow, as that row is inverse.
    r.flags = props::withbit(r.flags, b->bit, b->inverse, on);
    storerec(deref(w.wind), r);
    if (window && word == tkshadow) {
        // The attribute also denies the shadow, so true puts it in the mask to clear and false in
        // the mask to set.
        const WindowAttributes noshadow = kWindowNoShadowAttribute;
        ChangeWindowAttributes(window, on ? 0 : noshadow, on ? noshadow : 0);
    }
    if (window && word == tkdontidlecontrols) setcontrolidleall();
    return 0;
}
