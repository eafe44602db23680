// Window properties: opacity, theme background, title bar, sizes, tool,
// background editing, highlight colour, screen lock and recent-card lock;
// the sizes of backgrounds, projects and the owner of a card.
#include "card/anchoring.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "files/dialogs.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/backdrop.h"
#include "properties/heldref.h"
#include "properties/locations.h"
#include "properties/properties.h"
#include "properties/valuewords.h"
#include "render/controls.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/prefvalues.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace props {
namespace {

// Reads and sets the script properties of windows, and the sizes of backgrounds and projects and
// the owner of a card. A getter resolves the object and formats a value from its record or from
// the open window. A setter parses reference and value, loads a copy of the record, changes it,
// stores it, marks it changed and then brings an open window into line. What lasts only while a
// window is open sits in its windloc entry, which goes back through putwind and is also copied to
// mainglobals.curwind when that is the same window.
constexpr const char* themewords[] = {"default",      "documentWindow", "dialogWindow",   "alertWindow",
                                      "utilityWindow", "finderWindow",  "listBackground", "listSortColumn",
                                      "modelessDialogWindow"};

SInt16 give(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// A reference can name a closed window, whose record may still be read and changed; the window
// itself is touched only after this test.
bool isopen(const windloc& w) { return w.window && IsValidWindowPtr(w.window); }

// The window's entry while it is open, else the reference's copy.
windloc entryof(const objread& ref) {
    // The reference's copy may be older than the entry, whose tool or background editing can have
    // changed since, so an open window is asked again.
    windloc now = ref.location;
    if (isopen(ref.location)) getwind(ref.location.window, &now);
    return now;
}

void markchanged(const windloc& w) {
    // Storing into the handle does not tell the project that the record differs; this does. A
    // location without project or record is passed over.
    if (w.proj && w.windrec) noteerr(changevir(w.proj, w.windrec));
}

std::string textof(fred* value) {
    Handle h{};
    // A value that does not convert gives empty text, which the callers then fail to match with
    // their words.
    if (fredtonewh(value, &h)) return {};
    std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    // Blanks are trimmed from both ends, so " left " still compares equal to left.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.back())) t.pop_back();
    std::size_t a = 0;
    while (a < t.size() && blank(t[a])) ++a;
    return t.substr(a);
}

SInt16 windowvalue(const objread& ref, UInt16 word, fred* value) {
    const windloc w = entryof(ref);
    if (!w.wind) return errnowindow;
    const windrec r = loadrec<windrec>(derefread(w.wind));
    // These five come from the open window or its entry; the other words come from the record and
    // can be answered for a closed window.
    const bool needsopen = word == tklockscreen || word == tkeditbackground || word == tkhilitecolor ||
                           word == tkmaximumrect || word == tktool;
    if (needsopen && !isopen(w)) return errnowindow;
    switch (word) {
    // The record holds the opposite measure: a transparency of 30 reads as an opacity of 70.
    case tkopacity: return longtonewfred(100 - r.transparency, value);
    case tklockrecent: return booltonewfred((r.flags & windlockrecent) ? 1 : 0, value);
    case tkthemebackground: {
        // A filled high byte is a theme given as a number, read with its sign: 0xFE00 gives -2.
        // With an empty high byte the low byte is a position in themewords.
        if (r.themebg >> 8) return longtonewfred(SInt8(r.themebg >> 8), value);
        const UInt16 code = r.themebg & 0xFF;
        return give(code < std::size(themewords) ? themewords[code] : "unknown", value);
    }
    // The lock is the port's pen level: HidePen takes it below 0, and QuickDraw draws nothing in
    // the port while it is negative.
    case tklockscreen: return booltonewfred(GetPortPenVisibility(GrafPtr(GetWindowPort(w.window))) < 0 ? 1 : 0, value);
    case tkeditbackground: return booltonewfred(w.editback ? 1 : 0, value);
    case tkhilitecolor: return longtonewfred(w.hilitecolor, value);
    case tkmaximumrect: {
        // The largest content rectangle the window may take on its screen.
        Rect most{};
        GetMaxRect(w.window, &most);
        return rectoresult(tkrect, &most, value);
    }
    case tktool: {
        Str255 name;
        lowtooltotext(w.tool, name);
        return stringtonewfred(name, value);
    }
    default: return errnoproperty;
    }
}

// Sends the message to the window's card: its status.
OSErr sendmessage(const std::string& message, SInt16 mode, WindowRef window) {
    Str255 m;
    // The length byte allows 255 characters; a longer message is cut.
    m[0] = UInt8(std::min<std::size_t>(message.size(), 255));
    std::memcpy(m + 1, message.data(), m[0]);
    return cardsend(m, mode, window);
}

std::string toolname(SInt16 tool) {
    Str255 name;
    lowtooltotext(tool, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

// What follows a change of tool or of background editing.
SInt16 afterediting(windloc& w, SInt16 oldtool, SInt16 newtool) {
    // The entry is written back before anything is drawn or put down, so code that asks for it by
    // window finds the new tool and state.
    putwind(w.window, &w);
    // curwind is a separate copy of the entry, so the fields that may have changed here are
    // carried over by hand.
    if (w.window == mainglobals.curwind.window) {
        mainglobals.curwind.editback = w.editback;
        mainglobals.curwind.tool = w.tool;
        mainglobals.curwind.plugin = w.plugin;
    }
    // When background editing changes, the tool stays as it is and is passed as oldtool, so this
    // also runs while browse remains the tool.
    if (oldtool == toolbrowse) {
        if (w.cardspots) hilitespot(w.cardspots, 1, 0);
        if (w.backspots) hilitespot(w.backspots, 1, 0);
    }
    drawedit(&w, nullptr);
    // Work in progress is put down unless the new tool goes on with it: 300 to 314 are the paint
    // tools, 200 is the text tool of draw. Background editing passes 0, so bitmap, graphic and
    // field are all put down.
    if (newtool < 300 || newtool > 314)
        if (SInt16 err = putdownbmap()) return err;
    if (newtool != 200) putdowngraph();
    return putdownfield();
}

SInt16 setwindowword(objread& ref, UInt16 word, fred* value) {
    windloc w = entryof(ref);
    if (!w.wind) return errnowindow;
    windrec r = loadrec<windrec>(derefread(w.wind));
    // The words in this switch live in the record, so they can be set while the window is closed.
    switch (word) {
    case tklockrecent: {
        UInt16 on = 0;
        if (SInt16 err = fredtobool(value, &on)) return err;
        r.flags = on ? (r.flags | windlockrecent) : (r.flags & ~UInt32(windlockrecent));
        storerec(deref(w.wind), r);
        markchanged(w);
        return 0;
    }
    case tkthemebackground: {
        SInt32 n = 0;
        const std::string t = textof(value);
        // A number is tried first and goes into the high byte, of which eight bits remain: 5 is
        // stored as 0x0500 and -2 as 0xFE00. A 0 is stored as 0 and so reads back as default.
        if (fredtolong(value, &n) == 0) {
            r.themebg = UInt16((n & 0xFF) << 8);
        } else {
            // Only the first word counts; what follows a blank or comma is ignored.
            const std::string first = t.substr(0, t.find_first_of(" ,\t"));
            // The table's size stands for "not found". The position found is what the record
            // stores, so reordering themewords would change the meaning of stored windows.
            std::size_t code = std::size(themewords);
            for (std::size_t i = 0; i < std::size(themewords); ++i)
                if (sameword(first, themewords[i])) code = i;
            if (code == std::size(themewords)) return errrange;
            r.themebg = UInt16(code);
        }
        storerec(deref(w.wind), r);
        markchanged(w);
        if (isopen(w)) drawedit(&w, nullptr);
        return 0;
    }
    case tkopacity: {
        SInt32 n = 0;
        if (SInt16 err = fredtolong(value, &n)) return err;
        // Values out of range are pulled in, not refused: 130 becomes 100. An opacity of 25 is
        // stored as a transparency of 75 and shown with an alpha of 0.25.
        n = std::clamp<SInt32>(n, 0, 100);
        r.transparency = UInt16(100 - n);
        storerec(deref(w.wind), r);
        markchanged(w);
        if (isopen(w)) SetWindowAlpha(w.window, float(n) / 100.0f);
        return 0;
    }
    default: break;
    }
    // The remaining words change the open window or its entry and not the record, so none of them
    // marks it changed.
    if (!isopen(w)) return errnowindow;
    switch (word) {
    case tkhilitecolor: {
        SInt32 n = 0;
        if (SInt16 err = fredtolong(value, &n)) return err;
        // Values outside 0 to 256 are moved to the nearer end.
        w.hilitecolor = SInt16(std::clamp<SInt32>(n, 0, 256));
        putwind(w.window, &w);
        if (w.window == mainglobals.curwind.window) mainglobals.curwind.hilitecolor = w.hilitecolor;
        return 0;
    }
    case tklockscreen: {
        UInt16 on = 0;
        if (SInt16 err = fredtobool(value, &on)) return err;
        const GrafPtr port = GrafPtr(GetWindowPort(w.window));
        // HidePen and ShowPen work on the current port, so the window's port is made current for
        // them and the earlier one is put back on both paths.
        GrafPtr saved = GetQDPort();
        SetPort(port);
        if (on) {
            HidePen();
        } else {
            // HidePen calls add up, so ShowPen repeats until the level is back at 0: one unlock
            // ends any number of locks. What was not drawn meanwhile is made up by a redraw, which
            // is needed only if the pen was hidden.
            const bool hidden = GetPortPenVisibility(port) < 0;
            while (GetPortPenVisibility(port) < 0) ShowPen();
            SetPort(saved);
            if (hidden) drawedit(&w, nullptr);
            return 0;
        }
        SetPort(saved);
        return 0;
    }
    case tkeditbackground: {
        UInt16 on = 0;
        if (SInt16 err = fredtobool(value, &on)) return err;
        w.editback = SInt16(on);
        SquashControls(&w);
        UnsquashDefaults(&w, 1);
        // The new state is stored before the card hears of it. The status of the message is
        // dropped, so unlike toolChange it cannot prevent the change.
        putwind(w.window, &w);
        if (w.window == mainglobals.curwind.window) mainglobals.curwind.editback = w.editback;
        (void)sendmessage(std::string("editBackgroundChange ") + (on ? "true" : "false"), 2, mainglobals.curwind.window);
        return afterediting(w, w.tool, 0);
    }
    default: return errnoproperty;
    }
}

// Declared ahead because setwind calls it before its definition.
SInt16 settool(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, const windloc& window);

} // namespace

SInt16 currentwindowvalue(UInt16 word, fred* value) {
    // Without a window named, lockRecent is a setting of the whole program and not the flag in the
    // window's record.
    if (word == tklockrecent) return booltonewfred(mainglobals.lockrecent ? 1 : 0, value);
    // A reference made up from the current window lets windowvalue serve both forms of the
    // property.
    objread current{};
    current.kind = objwind;
    current.location = mainglobals.curwind;
    return windowvalue(current, word, value);
}

SInt16 propwind(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const bool the = tokens[0].token == tkthe;
    const UInt16 word = tokens[the ? 1 : 0].token;
    heldref held;
    const SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr);
    // No "of" follows, so no object is named. The form then has exactly two tokens, "the" and the
    // property word, which is the count given back.
    if (err == errnoof) {
        // The current window.
        *count = 2;
        if (!the) return errneedthe;
        return currentwindowvalue(word, value);
    }
    if (err) return err;
    // Set only after getfront has succeeded, so the returns above leave held unmarked.
    held.held = true;
    const objread& ref = held.ref;
    // Parts have an opacity too. propspot parses the same tokens for itself, so the reference is
    // given back first.
    if (ref.kind == objpart && word == tkopacity) {
        held.release();
        return propspot(h, tokens, text, vars, count, value);
    }
    if (ref.kind != objwind) return errsyntax;
    return windowvalue(ref, word, value);
}

SInt16 setwind(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    const SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    if (word == tkopacity && tokens[at + 1].token == tkof) {
        // set the opacity of [the] backDrop to n: the backdrop is no object.
        SInt32 i = at + 2;
        if (tokens[i].token == tkthe) ++i;
        // With a different word here nothing has been evaluated yet, and the code below parses the
        // line from its start.
        if (tokens[i].token == tkbackdrop) {
            if (tokens[i + 1].token != tkto) return errnoto;
            heldvalue value;
            if (SInt16 e = setvalue(h, tokens, text, vars, i + 2, &value.value)) return e;
            SInt32 n = 0;
            if (SInt16 e = fredtolong(&value.value, &n)) return e;
            setbackdropopacity(n);
            return 0;
        }
    }
    {
        // A first pass to learn the form of the line and, in first, where the value starts. Its
        // reference is not held; the pass that yields one to hold has 1 as its last argument.
        SInt32 first = 0;
        objread trial{};
        const SInt16 err = dofront(h, tokens, text, vars, &first, &trial, 0);
        if (err == errnoof) {
            // The current window.
            if (tokens[at + 1].token != tkto) return errnoto;
            // Tool words are a vocabulary and not an expression, so their tokens go to settool
            // without passing through setvalue.
            if (word == tktool) return settool(h, tokens, text, vars, at + 2, mainglobals.curwind);
            heldvalue value;
            if (SInt16 e = setvalue(h, tokens, text, vars, at + 2, &value.value)) return e;
            if (word == tklockrecent) {
                UInt16 on = 0;
                if (SInt16 e = fredtobool(&value.value, &on)) return e;
                mainglobals.lockrecent = SInt16(on);
                return 0;
            }
            objread current{};
            current.kind = objwind;
            current.location = mainglobals.curwind;
            return setwindowword(current, word, &value.value);
        }
        if (err) return err;
        if (word == tktool) {
            heldref held;
            SInt32 again = 0;
            if (SInt16 e = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return e;
            held.held = true;
            if (held.ref.kind != objwind) return errsyntax;
            // w is a copy, so it stays usable after the reference is given back, and settool sends
            // its message with nothing held here.
            const windloc w = entryof(held.ref);
            held.release();
            return settool(h, tokens, text, vars, first, w);
        }
    }
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    // spotgrcproc gets the whole line and finds the part again, so this reference is given back
    // before the call.
    if (held.ref.kind == objpart) {
        held.release();
        return spotgrcproc(h, tokens, text, vars, word);
    }
    if (held.ref.kind != objwind) return errsyntax;
    return setwindowword(held.ref, word, &value.value);
}

namespace {

// The tool words after "to": the window's card hears toolChange with the old
// and the new tool's names first, and may keep the old tool.
SInt16 settool(hier*, atom* tokens, const UInt8* text, Handle, SInt32 at, const windloc& window) {
    windloc w = window;
    if (!isopen(w)) return errnowindow;
    SInt16 tool = 0;
    SInt32 used = 0;
    if (SInt16 err = textotool(tokens + at, text, &used, &tool)) return err;
    if (tokens[at + used].token == tktool) ++used;  // "button tool" names the button tool
    // After the tool words and the optional word tool, the line must end.
    if (tokens[at + used].token != tkendofline) return errextrawords;
    const SInt16 old = w.tool;
    const std::string message = "toolChange \"" + toolname(old) + "\", \"" + toolname(tool) + "\"";
    const OSErr answer = sendmessage(message, 0, w.window);
    // The card is asked before anything changes. -998 keeps the old tool and counts as success,
    // another status that is not 0 is returned as the error, and 0 lets the change go on.
    if (answer == -998) return 0;
    if (answer) return SInt16(answer);
    // Handling the message may have changed the entry. It is read again so that putwind in
    // afterediting does not write older values over it.
    getwind(w.window, &w);
    w.tool = tool;
    if (tool == toolbrowse) w.plugin = 0;
    return afterediting(w, old, tool);
}

} // namespace

SInt16 proptitle(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    if (held.ref.kind != objwind || !held.ref.location.wind) return errsyntax;
    const UInt32 fl = loadrec<windrec>(derefread(held.ref.location.wind)).flags;
    // Two flags give four answers: neither is top, the side flag alone left, the other alone none,
    // both together invisible.
    const bool side = fl & windsidetitle, none = fl & windnotitle;
    return give(side && none ? "invisible" : none ? "none" : side ? "left" : "top", value);
}

SInt16 setitle(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    if (held.ref.kind != objwind || !held.ref.location.wind) return errsyntax;
    const std::string t = textof(&value.value);
    UInt32 bits = 0;
    if (sameword(t, "top")) bits = 0;
    else if (sameword(t, "left")) bits = windsidetitle;
    else if (sameword(t, "none")) bits = windnotitle;
    else if (sameword(t, "inv") || sameword(t, "invisible")) bits = windsidetitle | windnotitle;
    else return errsyntax;
    const windloc& w = held.ref.location;
    windrec r = loadrec<windrec>(derefread(w.wind));
    // Both flags are cleared first. Otherwise going from left to none would leave both set, which
    // means invisible.
    r.flags = (r.flags & ~UInt32(windsidetitle | windnotitle)) | bits;
    storerec(deref(w.wind), r);
    markchanged(w);
    if (isopen(w)) {
        WindowAttributes add = 0;
        // Invisible carries both flags but gets the same attribute as none, since windnotitle is
        // tested first. Whichever attribute is not added is removed in the call below.
        if (bits & windnotitle) add |= kWindowNoTitleBarAttribute;
        else if (bits & windsidetitle) add |= kWindowSideTitlebarAttribute;
        ChangeWindowAttributes(w.window, add, (kWindowSideTitlebarAttribute | kWindowNoTitleBarAttribute) & ~add);
        drawframe(w.window);
    }
    return 0;
}

SInt16 propsize(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const UInt16 word = tokens[tokens[0].token == tkthe ? 1 : 0].token;
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const objread& ref = held.ref;
    const windloc& w = ref.location;
    switch (word) {
    case tkbacksize: {
        if (ref.kind != objback || !w.back) return errnobackground;
        const backrec b = loadrec<backrec>(derefread(w.back));
        return give(std::to_string(b.width) + "," + std::to_string(b.height), value);
    }
    case tksize:
    case tkfreesize: {
        // The kinds are tested as a range, so this depends on their order from objcard to objproj.
        // The figures are those of the project that holds the object.
        if (ref.kind < objcard || ref.kind > objproj || !w.proj) return errsyntax;
        const starhead& head = w.proj->head;
        const long n = word == tksize ? long(head.baseoffset) + long(head.filelength) : long(head.freebytes);
        return longtonewfred(SInt32(n), value);
    }
    case tkowner: {
        if (ref.kind != objcard) return errnocard;
        Handle out = NewHandle(0);
        if (!out) return errnomemory;
        buildbackid(&ref, tklong, out);
        return givehandtofred(out, value) ? errnomemory : 0;
    }
    case tkwindowsize: {
        if (ref.kind != objwind || !w.wind) return errnowindow;
        // While a plugin is set in this window or the current one, the size can be neither read
        // nor set; sethesize makes the same test.
        if (w.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
        const Rect r = loadrec<windrec>(derefread(w.wind)).rect;
        return give(std::to_string(r.right - r.left) + "," + std::to_string(r.bottom - r.top), value);
    }
    default: return errnoproperty;
    }
}

SInt16 sethesize(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    SInt32 at = 0;
    {
        // The first pass finds where the two numbers start. The reference to hold is fetched after
        // getloc, so none is held while their expressions are evaluated.
        objread trial{};
        if (SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 0)) return err;
    }
    SInt32 width = 0, height = 0, used = 0;
    if (SInt16 err = getloc(h, tokens + at, text, vars, &used, &width, &height)) return err;
    heldref held;
    SInt32 again = 0;
    if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    held.held = true;
    if (width == 0 || height == 0) return erremptyrect;
    // The corners of a Rect are signed 16-bit numbers, so a larger side cannot be kept.
    if (width > 32767 || height > 32767) return errrange;
    if (tokens[at + used].token != tkendofline) return errextrawords;
    objread& ref = held.ref;
    windloc& w = ref.location;
    if (word == tkbacksize) {
        if (ref.kind != objback || !w.back) return errnobackground;
        backrec b = loadrec<backrec>(derefread(w.back));
        b.width = UInt16(width), b.height = UInt16(height);
        storerec(deref(w.back), b);
        if (w.proj && w.backrec) noteerr(changevir(w.proj, w.backrec));
        // The window's stored rectangle is fitted to the changed background, and its record is
        // marked as well as the background's.
        if (w.wind) {
            windrec r = loadrec<windrec>(derefread(w.wind));
            Rect rc = r.rect;
            limitrectoback(&rc, &w);
            r.rect = rc;
            storerec(deref(w.wind), r);
            markchanged(w);
        }
        if (isopen(w)) drawframe(w.window);
        return 0;
    }
    if (ref.kind != objwind || !w.wind) return errnowindow;
    if (w.plugin || mainglobals.curwind.plugin) return errrestrictedproperty;
    windrec r = loadrec<windrec>(derefread(w.wind));
    Rect rc = r.rect;
    // The top left corner stays: with left at 40, a width of 500 puts right at 540. The two limits
    // that follow may alter this, and the limited rectangle is the one stored.
    rc.right = SInt16(rc.left + width);
    rc.bottom = SInt16(rc.top + height);
    limitrect(&rc);
    limitrectoback(&rc, &w);
    r.rect = rc;
    storerec(deref(w.wind), r);
    markchanged(w);
    if (isopen(w)) {
        // The window takes its new rectangle before its parts are resized, and the frame is drawn
        // last, when both are in place.
        rectowind(&rc, w.window);
        resizespots(&w, 0, 0, 0);
        drawframe(w.window);
    }
    return 0;
}

} // namespace props
