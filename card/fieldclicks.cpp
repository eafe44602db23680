// Browse clicks in fields (list clicks, the scroll bar of a field that is not
// open, opening a field for editing, the click texts of locked fields) and
// the mouse functions.
#include "card/fieldclicks.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/mousechunk.h"
#include "card/sessionpart.h"
#include "foundation/variables.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/lists.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "script/textsearch.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "script/send.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

namespace {

OSErr sendto(Handle parts, SInt16 n, const char* message) {
    Str255 m;
    m[0] = UInt8(std::strlen(message));
    std::memcpy(m + 1, message, m[0]);
    return spotsend(0, parts, n, m, mainglobals.curwind.window);
}

bool textfield(const spot& s) { return s.style == stylerectfield || s.style == stylescrollfield; }

// Replaces a text handle's bytes (the handle made when there is none);
// a handle that cannot grow keeps its text.
void settext(Handle* h, const char* text, Size length) {
    if (!*h) {
        *h = NewHandle(0);
        if (!*h) return;
    }
    SetHandleSize(*h, length);
    if (MemError() != noErr || GetHandleSize(*h) != length) return;
    if (length) std::memcpy(deref(*h), text, std::size_t(length));
}

// "card field 2" or "bkgnd field 1": the field's number counts the fields
// of its list up to it.
std::string shortfield(Handle parts, SInt16 n, const windloc& w) {
    int number = 0;
    for (SInt16 i = 0; i <= n && i < spotcount(parts); ++i)
        if (getspot(parts, i).cls == classfield) ++number;
    return std::string(parts == w.backspots ? "bkgnd" : "card") + " field " + std::to_string(number);
}

// The part's long description ("card field "Name"" ...).
std::string longname(Handle parts, SInt16 n, const windloc& w) {
    objread ref = partobjread(w, parts, n);
    Handle name = NewHandle(0);
    if (!name) return std::string();
    buildspotid(&ref, 9002, name);
    std::string s(reinterpret_cast<const char*>(derefread(name)), std::size_t(GetHandleSize(name)));
    DisposeHandle(name);
    return s;
}

// Whether the character at offset starts a uniform run of grouped text.
bool grouped(SInt32 start, SInt32 end, WEReference we) {
    WESetSelection(start, end, we);
    UInt16 mode = weDoFace;
    TextStyle style{};
    return WEContinuousStyle(&mode, &style, we) && (style.tsFace & 0x80);
}

// The whole group run around [start, end) when it is grouped text.
bool grouprun(SInt32* start, SInt32* end, WEReference we) {
    if (!grouped(*start, *end, we)) return false;
    const SInt32 length = WEGetTextLength(we);
    while (*end < length && grouped(*end, *end + 1, we)) ++*end;
    while (*start > 0 && grouped(*start - 1, *start, we)) --*start;
    return true;
}

// A record built from the part's stored text at its rectangles, laid out
// at returns only when the part does not wrap.
WEReference buildrecord(const spot& part) {
    LongRect dest, view;
    longdestview(&part, &dest, &view);
    WEReference we = createwerec(&part, &dest, &view);
    if (we && (part.flags & spotdontwrap)) {
        WEInstallCrOnlyHook(we);
        (void)WECalText(we);  // a failed layout keeps the lines laid before
    }
    return we;
}

// The text offset nearest the point and its edge (kObjectEdge over an
// embedded object), redrawing held back (the previous setting in *inhibit).
SInt32 offsetat(Point where, WEReference we, SInt16* inhibit, SInt8* edge) {
    *inhibit = WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    LongPoint point;
    WEPointToLongPoint(where, &point);
    return WEGetOffset(&point, edge, we);
}

// The text record a locked field's click reads: the open field's, the
// part's cached one (its port made the current one for the while) or a
// temporary one.
struct clickrecord {
    WEReference we;
    bool temporary = false;
    GrafPtr savedport{};
    bool portchanged = false;

    clickrecord(Handle parts, SInt16 n, spot& part) {
        if (mainglobals.fieldidx == n && mainglobals.fieldspots == parts && mainglobals.fieldwe) {
            we = mainglobals.fieldwe;
        } else if (textfield(part) && part.textrec) {
            we = WEReference(part.textrec);
            savedport = WEGetPort(we);
            WESetPort(GetQDPort(), we);
            portchanged = true;
        } else {
            we = buildrecord(part);
            temporary = true;
        }
    }
    ~clickrecord() {
        if (!we) return;
        if (temporary) WEDispose(we);
        else if (portchanged) WESetPort(savedport, we);
    }
    clickrecord(const clickrecord&) = delete;
    clickrecord& operator=(const clickrecord&) = delete;
};

// The click texts of a click on a locked field.
void clicktexts(Handle parts, SInt16 n, Point where) {
    clearclicks();
    HiddenPen pen;
    spot part = getspot(parts, n);
    clickrecord record(parts, n, part);
    const WEReference we = record.we;
    if (!we) return;
    SInt16 inhibit;
    SInt8 edge = 0;
    const SInt32 offset = offsetat(where, we, &inhibit, &edge);
    Handle object;
    if (edge == kObjectEdge && WEGetObjectAtOffset(offset, &object, we) == noErr)
        mainglobals.clickobject = UInt32(WEGetObjectIndex(WEGetObjectDataHandle(object), we));
    const SInt32 length = WEGetTextLength(we);
    SInt32 start = offset, end = offset + 1;
    if (end > length) start = offset - 1, end = offset;
    start = std::max<SInt32>(start, 0);
    WESetSelection(start, end, we);
    Handle text = WEGetText(we);
    if (!grouprun(&start, &end, we) && start < length) {
        const UInt8 c = derefread(text)[start];
        if (c != '\r' && c != ' ') WEFindWord(start, kLeadingEdge, &start, &end, we);
    }
    const UInt8* chars = derefread(text);
    if (end > start && !(end - start == 1 && (chars[start] == ' ' || chars[start] == '\r')))
        settext(&mainglobals.clicktext, reinterpret_cast<const char*>(chars + start), std::min<Size>(end - start, 255));
    const std::string field = shortfield(parts, n, mainglobals.curwind);
    const UInt8 delimiter = UInt8(mainglobals.linedel ? mainglobals.linedel : '\r');
    const SInt32 line = 1 + SInt32(std::count(chars, chars + start, delimiter));
    const std::string clickline = "line " + std::to_string(line) + " of " + field;
    settext(&mainglobals.clickline, clickline.data(), Size(clickline.size()));
    SInt32 first = start, last = end;
    adjustclickchunk(&first, &last, text);
    const std::string chunk = "char " + std::to_string(first + 1) + " to " + std::to_string(last) + " of " + field;
    settext(&mainglobals.clickchunk, chunk.data(), Size(chunk.size()));
    WESetSelection(start, end, we);
    if (!record.temporary) WEFeatureFlag(weFInhibitRedraw, inhibit ? weBitSet : weBitClear, we);
}

} // namespace

bool fieldobjectclick(Handle parts, SInt16 n, SInt16* status) {
    if (!mainglobals.clickobject) return false;
    spot part = getspot(parts, n);
    const sessionpart held(mainglobals.curwind.window, parts, n);
    clickrecord record(parts, n, part);
    Handle object;
    if (!record.we || !WEGetObjectByIndex(record.we, SInt32(mainglobals.clickobject), &object)) return false;
    const UInt32 kind = WEGetObjectType(object);
    const Handle data = WEGetObjectDataHandle(object);
    if ((kind != FOUR_CHAR_CODE("Iota") && kind != FOUR_CHAR_CODE("iota")) || !data ||
        GetHandleSize(data) < Size(sizeof(iotarec)))
        return false;
    const iotarec iota = loadrec<iotarec>(derefread(data));
    *status = 0;
    if (iota.kind == FOUR_CHAR_CODE("PICT")) {
        mainglobals.objclickcount = 1;
        *status = SInt16(clickfieldobject(parts, n, mainglobals.clickobject, iota.id, iota.kind, Handle(), Handle()));
    } else if (iota.kind == FOUR_CHAR_CODE("HLnk")) {
        // Tracked first: a link let go of elsewhere sends nothing. A text
        // link's data is its display text.
        const bool released = WETrackLink(object);
        // While the link followed the mouse a handler (a movie's) may have
        // deleted the field, or a part before it, or taken its record away:
        // the click goes to the field where it is, and ends when it is gone.
        Handle list{};
        SInt16 index = -1;
        if (record.temporary ? !held.find(&list, &index) : !held.holds(record.we, &list, &index)) return true;
        const Handle target = iota.alts ? getaltdata(iota.alts, 300) : Handle();
        if (released && target) {
            ++mainglobals.objclickcount;
            *status = SInt16(clickfieldobject(list, index, mainglobals.clickobject, iota.id, iota.kind, target,
                                              GetLinkType(data) == FOUR_CHAR_CODE("TLnk") ? Handle(iota.data)
                                                                                          : Handle()));
        }
    }
    if (!mainglobals.objclickcount) return false;
    mainglobals.objclickcount = 0;
    return true;
}

namespace {

bool announcement(const WEFieldObjectMessage& m) { return std::strcmp(m.name, "newFieldObject") == 0; }

// The announcements held back while a text is read into a field, each with
// its field held by its ID and copies of its texts.
struct heldannouncement {
    sessionpart field;
    WEFieldObjectMessage message;
};
std::vector<heldannouncement> heldback;
int holdingback = 0;

void forget(heldannouncement& a) {
    for (Handle& h : a.message.texts)
        if (h) DisposeHandle(h), h = Handle();
}

// The insertion goes on into the field the owner words name: a handler
// that deleted a part below the field moves it, one that deleted the field
// or went elsewhere ends the announcements of the insertion.
void followowner(const WEFieldObjectMessage& m, const sessionpart& field) {
    if (mainglobals.newobjdata != m.parts || mainglobals.newobjkind != m.part ||
        mainglobals.newobjextra != m.window.id)
        return;
    Handle list{};
    SInt16 index = -1;
    if (field.find(&list, &index)) {
        mainglobals.newobjdata = list;
        mainglobals.newobjkind = index;
    } else {
        mainglobals.newobjdata = Handle();
        mainglobals.newobjkind = 0;
        mainglobals.newobjextra = 0;
    }
}

} // namespace

heldannouncements::heldannouncements() { ++holdingback; }

heldannouncements::~heldannouncements() {
    if (--holdingback > 0) return;
    std::vector<heldannouncement> due;
    due.swap(heldback);
    for (heldannouncement& a : due) {
        Handle list{};
        SInt16 index = -1;
        if (!dropped_ && a.field.find(&list, &index)) {
            a.message.parts = list;
            a.message.part = index;
            (void)sendfieldobject(a.message);  // a failed handler is reported as a script error
        }
        forget(a);
    }
}

void heldannouncements::drop() {
    dropped_ = true;
    for (heldannouncement& a : heldback) forget(a);
    heldback.clear();
}

OSErr sendfieldobject(const WEFieldObjectMessage& m) {
    if (mainglobals.lockmessages) return 0;
    const sessionpart field(m.window, m.parts, m.part);
    if (holdingback && announcement(m)) {
        heldannouncement a{field, m};
        a.message.texts[0] = a.message.texts[1] = Handle();
        for (int i = 0; i < 2; ++i)
            if (Handle h = m.texts[i]; h && HandToHand(&h) == noErr) a.message.texts[i] = h;
        heldback.push_back(a);
        return 0;
    }
    char head[128];
    if (m.kind)
        std::snprintf(head, sizeof head, "%s %lu, %lu, \"%c%c%c%c\"", m.name, static_cast<unsigned long>(m.index),
                      static_cast<unsigned long>(m.id), char(m.kind >> 24), char(m.kind >> 16), char(m.kind >> 8),
                      char(m.kind));
    else
        std::snprintf(head, sizeof head, "%s %lu", m.name, static_cast<unsigned long>(m.index));
    std::string message = head;
    // The texts go in as the values of variables of the message's own
    // table: nothing of them is read as script.
    Handle vars = NewHandle(0);
    if (!vars) return errnomemory;
    OSErr err = 0;
    auto addvalue = [&](const char* name, Handle value) {
        if (err) return;
        varentry entry;
        Str255 pname;
        pname[0] = UInt8(std::strlen(name));
        std::memcpy(pname + 1, name, pname[0]);
        if ((err = lowcreate(pname, &entry))) return;
        if ((err = addvars(vars, &entry))) {
            DisposeHandle(entry.name);
            killfred(entry.value);
            return;
        }
        if (fred* own = heldfred(entry.value)) err = handtofred(value, own);
        else err = errnomemory;
        message += std::string(", ") + name;
    };
    if (m.texts[0]) addvalue("objecttext1", m.texts[0]);
    if (m.texts[0] && m.texts[1]) addvalue("objecttext2", m.texts[1]);
    Handle stop = Handle(), atoms = Handle();
    if (!err) {
        Handle whole;
        err = ptrtonewh(message.data(), SInt32(message.size()), &whole);
        if (!err) {
            err = buildlongmess(whole, &stop, &atoms);
            DisposeHandle(whole);
        }
    }
    if (!err)
        err = spoteval(m.parts, m.part, derefas<atom>(atoms), deref(stop), vars, nullptr, m.window, sendwrapper);
    if (stop) DisposeHandle(stop);
    if (atoms) DisposeHandle(atoms);
    dumpvars(vars);
    if (announcement(m)) followowner(m, field);
    // A new object is announced from inside the engine, which has no one to
    // tell: its handler's error goes to the script error path.
    if (err > 0 && announcement(m)) {
        doerror(SInt16(err));
        return 0;
    }
    return err;
}

OSErr clickfieldobject(Handle parts, SInt16 n, UInt32 index, UInt32 id, UInt32 kind, Handle target, Handle text) {
    return sendfieldobject(
        WEFieldObjectMessage{"clickFieldObject", parts, n, mainglobals.curwind.window, index, id, kind, {target, text}});
}

void installfieldobjectsender() { WESetFieldObjectSender(&sendfieldobject); }

void clearclicks() {
    for (Handle* h : {&mainglobals.clicktext, &mainglobals.clickline, &mainglobals.clickchunk})
        if (*h) SetHandleSize(*h, 0);
    mainglobals.clickobject = 0;
}

SInt16 fieldclick(Handle parts, SInt16 n, Point where, SInt16 sender) {
    const UInt16 serial = mainglobals.layerserial;
    auto changed = [&] { return mainglobals.layerserial != serial; };
    windloc& w = mainglobals.curwind;
    spot part = getspot(parts, n);
    if (islist(&part)) {
        if (OSErr err = sendto(parts, n, "mouseDown")) return SInt16(err);
        if (changed()) return statmoved;
        part = getspot(parts, n);
        if (!islist(&part)) return 0;
        bool scrolled = false;
        const SInt16 twice = activatethelist(&part, where, &scrolled, sender);
        putspot(parts, n, part);
        Rect bar;
        controlrect(&part, &bar);
        if (part.style == stylescrolllist && PtInRect(where, &bar))
            return scrolled ? SInt16(sendto(parts, n, "scrollField")) : SInt16(0);
        if (OSErr err = sendto(parts, n, twice ? "doubleClickList" : "clickList")) return SInt16(err);
        if (changed()) return 0;
        part = getspot(parts, n);
        updateclicktime(&part);
        putspot(parts, n, part);
        return 0;
    }
    Rect bar;
    controlrect(&part, &bar);
    if (part.style == stylescrollfield && PtInRect(where, &bar)) {
        (void)putdownmodes();  // its status is that of closing a paint session, which a field click has no use for
        if (SInt16 err = putdownfield()) return err;
        if (changed()) return 0;
        mainglobals.scrollingfield = 1;
        mainglobals.fieldspots = parts;
        mainglobals.fieldidx = n;
        mainglobals.fieldwind = w.window;
        mainglobals.fieldproj = w.proj;
        mainglobals.fieldclut = parts == w.backspots ? w.backclut : w.cardclut;
        mainglobals.fieldflag1278 = 0;
        part = getspot(parts, n);
        loadfieldrecord(&part);
        putspot(parts, n, part);
        Rect area;
        calcspot(parts, n, &area);
        drawedit(&w, &area);
        const sessionpart held(w.window, parts, n);
        const SInt16 status = scrollclick(parts, where, nullptr);
        // The record goes unless the part keeps it; a handler of
        // "scrollField" may have deleted or changed the part, or closed it
        // (and opened another).
        if (mainglobals.fieldidx == n && mainglobals.fieldspots == parts) {
            const WEReference we = mainglobals.fieldwe;
            mainglobals.fieldidx = -1;
            Handle list{};
            SInt16 index = -1;
            if (we && !held.holds(we, &list, &index)) WEDispose(we);
            mainglobals.fieldwe = WEReference();
            mainglobals.fieldspots = Handle();
        }
        if (mainglobals.allowfieldredraw) drawedit(&w, nullptr);
        mainglobals.scrollingfield = 0;
        return status;
    }
    if (!(part.flags & spotlocktext)) {
        (void)putdownmodes();  // as above
        if (SInt16 err = putdownfield()) return err;
        if (changed()) return 0;
        if (SInt16 err = putupfield(w.window, parts, n)) return err;
        if (changed() || mainglobals.fieldidx < 0) return 0;
        SetPort(GetWindowPort(w.window));
        const SInt16 status = scrollclick(parts, where, nullptr);
        FlushEvents(everyEvent, 0);
        return status;
    }
    clicktexts(parts, n, where);
    return fieldtrack;
}

SInt16 mousechunk(SInt16 which, fred* result) {
    const Point mouse = velevents::mousenow();
    WindowRef window;
    windloc w{};
    if (FindWindow(mouse, &window) != inContent || !getwind(window, &w) || w.tool != toolbrowse)
        return textonewfred("", result);
    Point where = mouse;
    {
        PortGuard port(GetWindowPort(window));
        GlobalToLocal(&where);
    }
    Handle parts = Handle();
    SInt16 n = -1;
    if (!mainglobals.curwind.editback) {
        n = topmostspot(w.cardspots, where);
        parts = w.cardspots;
    }
    if (n < 0) {
        n = topmostspot(w.backspots, where);
        parts = w.backspots;
    }
    const bool open = mainglobals.fieldidx >= 0 && mainglobals.fieldwind == window && mainglobals.fieldwe &&
                      ptinspot(mainglobals.fieldspots, mainglobals.fieldidx, where);
    if (open) parts = mainglobals.fieldspots, n = mainglobals.fieldidx;
    if (n < 0) return textonewfred("", result);
    const std::string description = longname(parts, n, w);
    if (which == 2) return charstonewfred(description.data(), UInt32(description.size()), result);
    spot part = getspot(parts, n);
    Rect area;
    if (part.style == 106) {
        area = part.rect;
        if (spotframed(part)) InsetRect(&area, spotpenwidth(part), spotpenheight(part));
    } else if (textfield(part)) {
        Rect dest;
        destview(&part, &dest, &area);
    } else {
        return textonewfred("", result);
    }
    if (!PtInRect(where, &area)) return textonewfred("", result);
    WEReference we;
    bool temporary = false;
    if (open) {
        we = mainglobals.fieldwe;
    } else if (textfield(part) && part.textrec) {
        we = WEReference(part.textrec);
    } else {
        PortGuard port(GetWindowPort(window));
        we = buildrecord(part);
        if (!we) return errnomemory;
        if (textfield(part)) {
            part.textrec = we.id;
            putspot(parts, n, part);
        } else {
            // A text graphic's record serves this lookup alone: its own
            // editing and packed text never see it.
            temporary = true;
        }
    }
    SInt32 savedstart, savedend;
    WEGetSelection(&savedstart, &savedend, we);
    SInt16 inhibit;
    SInt8 edge = 0;
    const SInt32 offset = offsetat(where, we, &inhibit, &edge);
    const SInt32 length = WEGetTextLength(we);
    Handle text = WEGetText(we);
    SInt16 status = 0;
    if (which == 0) {
        status = offset < length ? charstonewfred(derefread(text) + offset, 1, result) : textonewfred("", result);
    } else {
        SInt32 start = offset, end = offset + 1;
        if (offset >= length) {
            start = end = length;
        } else if (!grouprun(&start, &end, we)) {
            const UInt8* chars = derefread(text);
            if (std::isspace(chars[offset])) {
                start = end = offset;
            } else {
                while (end < length && !std::isspace(chars[end])) ++end;
                while (start > 0 && !std::isspace(chars[start - 1])) --start;
            }
        }
        if (which == 1) {
            status = charstonewfred(derefread(text) + start, UInt32(std::min<SInt32>(end - start, 255)), result);
        } else if (end > start) {
            SInt32 first = start, last = end;
            adjustclickchunk(&first, &last, text);
            const std::string chunk =
                "char " + std::to_string(first + 1) + " to " + std::to_string(last) + " of " + description;
            status = charstonewfred(chunk.data(), UInt32(chunk.size()), result);
        } else {
            status = textonewfred("", result);
        }
    }
    WESetSelection(savedstart, savedend, we);
    WEFeatureFlag(weFInhibitRedraw, inhibit ? weBitSet : weBitClear, we);
    if (temporary) WEDispose(we);
    return status;
}
