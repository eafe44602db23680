// Creation of projects, windows, backgrounds, cards and menus, and the "new"
// and "compact" commands.
#include "commands/create.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "card/objectids.h"
#include "commands/syscom.h"
#include "files/dialogs.h"
#include "files/filelayer.h"
#include "files/forms.h"
#include "files/locate.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/byteorder.h"
#include "storage/directory.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Words of the command.

// Errors of the command.

constexpr SInt32 memoryneeded = 30000;
constexpr SInt32 diskneeded = 30000;
constexpr SInt32 maxparts = 32767;
constexpr UInt32 firstid = 100;
constexpr UInt32 newwindowflags = 15;
constexpr UInt32 spotvisible = 0x1;
constexpr UInt32 spotnewfield = 0x100000;

const UInt8 msgnewproject[] = "\x0AnewProject";
const UInt8 msgnewwindow[] = "\x09newWindow";
const UInt8 msgnewbackground[] = "\x0DnewBackground";
const UInt8 msgnewcard[] = "\x07newCard";
const UInt8 msgnewmenu[] = "\x07newMenu";

// The fixed part of a record in a handle, read and written by copy.
template <class T> T fixed(Handle h) { return loadrec<T>(deref(h)); }
template <class T> void setfixed(Handle h, const T& value) { storerec(deref(h), value); }

// A new record holding the fixed part, whose handles are the parts. Null
// when memory is short for it or for one of the parts (a null part); the
// parts are disposed of then.
template <class T> Handle newrecord(const T& value, std::initializer_list<Handle> parts) {
    Handle h;
    const bool complete = std::all_of(parts.begin(), parts.end(), [](Handle p) { return bool(p); });
    if (complete && PtrToHand(&value, &h, sizeof value) == noErr) return h;
    for (Handle part : parts)
        if (part) DisposeHandle(part);
    return Handle();
}

Handle emptyhandle() { return NewHandle(0); }

Handle emptyscript() { return newscript(0); }

Rect rect(SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) { return Rect{top, left, bottom, right}; }

// The rectangle of a new window: 400 x 300, or 540 x 360 on a screen 1024
// pixels wide or wider, centred on the main screen.
Rect windowrect() {
    Rect screen{0, 0, 768, 1024};
    if (GDHandle device = GetMainDevice()) screen = derefas<GDevice>(device)->gdRect;
    const SInt16 width = screen.right - screen.left >= 1024 ? 540 : 400;
    const SInt16 height = width == 540 ? 360 : 300;
    const SInt16 top = SInt16(screen.top + (screen.bottom - screen.top - height) / 2);
    const SInt16 left = SInt16(screen.left + (screen.right - screen.left - width) / 2);
    return rect(top, left, SInt16(top + height), SInt16(left + width));
}

UInt32 keyofname(Handle name) {
    const Size n = name ? std::min<Size>(GetHandleSize(name), 255) : 0;
    return namekey(n ? deref(name) : nullptr, int(n));
}

// A copy of an application resource; null when it is missing.
Handle resourcecopy(ResType type, SInt16 id) {
    Handle resource = GetResource(type, id);
    Handle copy;
    if (!resource || handtonewh(resource, &copy)) return Handle();
    return copy;
}

// The head record of a new project.
Handle newhead() {
    headrec h{};
    h.kind = kindhead;
    h.rect = rect(60, 40, 256, 290);
    Handle script = resourcecopy(FOUR_CHAR_CODE("BOOT"), 1);
    if (script && GetHandleSize(script) >= 24) {
        // The resource is big-endian; the tail of a script in memory is not.
        endianswapshorts(deref(script) + GetHandleSize(script) - 24, 12);
        const statrec* stat = derefas<statrec>(mainglobals.stat);
        const statrec settings =
            stat && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)) ? *stat : kStatDefaults;
        for (int i = 0; i < 3; ++i) storerec(deref(script) + 2 + 2 * i, settings.word[statScriptFont + i]);
    } else {
        if (script) DisposeHandle(script);
        script = emptyscript();
    }
    Handle patterns = resourcecopy(FOUR_CHAR_CODE("PAT#"), 1000);
    if (patterns && GetHandleSize(patterns) >= 2) {
        UInt16 count = loadrec<UInt16>(deref(patterns));
        if (Size(count) * 8 + 2 != GetHandleSize(patterns)) storerec(deref(patterns), UInt16(count << 8 | count >> 8));
    } else {
        if (patterns) DisposeHandle(patterns);
        // No patterns: a count of 0.
        patterns = NewHandleClear(2);
    }
    Handle brushes = resourcecopy(FOUR_CHAR_CODE("BRUS"), 1000);
    if (brushes && GetHandleSize(brushes) >= 32) endianswapshorts(deref(brushes), 16);
    if (!brushes) brushes = emptyhandle();
    h.script = script;
    h.patterns = patterns;
    h.brushes = brushes;
    return newrecord(h, {script, patterns, brushes});
}

Handle newlib() {
    librec l{};
    l.kind = kindlib;
    l.nextid = firstid;
    return newrecord(l, {});
}

// Stores a record (null: memory was short for it); its id in id.
OSErr store(starfile* sf, Handle record, SInt32* id) {
    *id = 0;
    if (!record) return errnomemory;
    return addvir(sf, id, record);
}

// A record stored by a builder that then failed leaves the file again; the
// builder's error is the one answered.
OSErr unstore(starfile* sf, SInt32 id, OSErr err) {
    (void)deletevir(sf, id);
    return err;
}

// Sends a message to the current card unless messages are locked; 0 for a
// message after which the current window was changed by a handler, or when
// stamp differs already.
SInt16 sendnew(ConstStr255Param message, UInt32 stamp) {
    if (mainglobals.lockmessages) return 0;
    if (mainglobals.curwind.windstamp != stamp) return 0;
    return cardsend(message, 0, mainglobals.curwind.window);
}

// Sends the messages in turn while the window keeps the stamp it had.
SInt16 sendsequence(std::initializer_list<const UInt8*> messages) {
    const UInt32 stamp = mainglobals.curwind.windstamp;
    for (const UInt8* m : messages) {
        if (mainglobals.curwind.windstamp != stamp) return 0;
        if (SInt16 err = sendnew(m, stamp)) return err;
    }
    return 0;
}

// The result of a go or open: -991 counts as done.
SInt16 wentto(SInt16 status) { return status == statmoved ? 0 : status; }

// Goes to the card after the current one.
SInt16 gotonext() {
    ownedform next(selnext, mainglobals.curwind.cardpos, selnone, 0);
    return gotowindow(&next.f);
}

// The current project, when it can take new objects.
bool writable(starfile* sf) {
    if (!sf || islocked(sf)) return false;
    UInt32 bytes = 0;
    if (totalstar(sf, 20, &bytes)) return false;
    return !nodiskspace(sf, bytes + diskneeded);
}

SInt16 newpart(int kind, bool hidden, hier*) {
    windloc& w = mainglobals.curwind;
    const bool back = w.editback;
    Handle list = back ? w.backspots : w.cardspots;
    if (entrycount<spot>(list) >= maxparts) return errtoomanyparts;
    spot s{};
    defaultspot(&s);
    s.id = uniqueid(list, 0);
    UInt8 messagebuffer[16];
    const UInt8* message;
    if (kind == tkbutton) {
        s.style = 201;
        s.cls = 1;
        s.rect = rect(0, 0, 20, 80);
        s.script = newscript(1);
        const SInt16 words[4] = {0, 12, 0, 1};
        std::memcpy(s.classwords, words, sizeof words);
        s.textrec = 0;
        message = reinterpret_cast<const UInt8*>("\x09newButton");
    } else if (kind == tkfield) {
        s.style = 300;
        s.cls = 2;
        s.rect = rect(0, 0, 100, 150);
        s.contents = newfieldtext();
        if (!s.contents) return errnomemory;
        s.flags |= spotnewfield;
        storerec(s.classwords + 2, UInt32(0));
        message = reinterpret_cast<const UInt8*>("\x08newField");
    } else {
        s.style = 100;
        s.cls = 0;
        s.rect = rect(0, 0, 100, 150);
        s.pen[2] = 0;
        storerec(s.classwords, SInt16(15));
        storerec(s.classwords + 2, SInt16(15));
        message = reinterpret_cast<const UInt8*>("\x0AnewGraphic");
    }
    if (hidden) s.flags &= ~spotvisible;
    std::memcpy(messagebuffer, message, std::size_t(message[0]) + 1);
    if (PtrAndHand(&s, list, sizeof s) != noErr) {
        Handle one = NewHandle(0);
        if (one && PtrAndHand(&s, one, sizeof s) == noErr) (void)dumpspot(one);  // the part is freed as far as it can be
        return errnomemory;
    }
    // The part is in the list: the record is marked changed whatever comes
    // of it, and a failure to mark it is noted.
    noteerr(changevir(w.proj, back ? w.backrec : w.cardrec));
    if (!hidden && w.window) drawedit(&w, 0);
    const SInt16 index = SInt16(entrycount<spot>(list) - 1);
    return spotsend(0, list, index, messagebuffer, w.window);
}

SInt16 newcardcommand() {
    windloc& w = mainglobals.curwind;
    putdownwerecs(w.cardspots, 0);
    putdownwerecs(w.backspots, 0);
    HandleGuard texts(emptyhandle());
    HandleGuard cleaned(emptyhandle());
    if (!texts || !cleaned) return errnomemory;
    if (OSErr err = getbacktext(w.backspots, texts.get())) return err;
    if (OSErr err = cleanbacktext(texts.get(), cleaned.get())) return err;
    // The current card keeps its texts; the new one starts with them emptied.
    cardrec c = fixed<cardrec>(w.card);
    if (c.backtext) DisposeHandle(c.backtext);
    c.backtext = texts.release();
    setfixed(w.card, c);
    if (OSErr err = changevir(w.proj, w.cardrec)) return err;
    if (OSErr err = newcard(w.proj, w.wind, w.windrec, w.cardpos, w.backrec, w.backid, cleaned.release(), Handle()))
        return err;
    if (OSErr err = savevir(w.proj, w.windrec)) return err;
    if (OSErr err = flushvir(w.proj)) return err;
    if (SInt16 err = wentto(gotonext())) return err;
    if (mainglobals.lockmessages) return 0;
    return cardsend(msgnewcard, 0, mainglobals.curwind.window);
}

SInt16 newbackcommand() {
    windloc& w = mainglobals.curwind;
    SInt32 id = 0;
    if (OSErr err = newback(w.proj, w.wind, w.windrec, w.cardpos, &id)) return err;
    if (OSErr err = savevir(w.proj, w.windrec)) return err;
    if (OSErr err = flushvir(w.proj)) return err;
    if (SInt16 err = wentto(gotonext())) return err;
    return sendsequence({msgnewbackground, msgnewcard});
}

SInt16 newwindowcommand(bool hidden) {
    windloc& w = mainglobals.curwind;
    starfile* sf = w.proj;
    const SInt32 n = SInt32(fixed<librec>(w.lib).count);
    SInt32 id = 0, backid = 0;
    if (OSErr err = newind(sf, w.lib, n, &id)) return err;
    {
        RecordRef wind;
        if (OSErr err = wind.take(sf, id)) return err;
        if (OSErr err = newback(sf, wind.get(), id, 0, &backid)) return err;
        if (OSErr err = wind.release()) return err;
    }
    if (OSErr err = savevir(sf, w.windrec)) return err;
    if (OSErr err = savevir(sf, 1)) return err;
    if (OSErr err = flushvir(sf)) return err;
    ownedform opened(selnumber, 1, selnumber, n + 1);
    if (SInt16 err = wentto(openwindow(&opened.f, 0, hidden))) return err;
    return sendsequence({msgnewwindow, msgnewbackground, msgnewcard});
}

SInt16 newmenucommand(hier* path, atom* tokens, const UInt8* text, Handle vars) {
    Str255 name{};
    if (!atend(tokens->token)) {
        SInt32 used = 0;
        HandleGuard h;
        if (SInt16 err = exprhandle(path, tokens, text, vars, &used, h.out())) return err;
        if (!atend(tokens[used].token)) return errextrawords;
        handtostring(h.get(), name);
    }
    SInt32 id = 0;
    if (OSErr err = newmenu(mainglobals.curwind.proj, name, &id)) return err;
    if (mainglobals.lockmessages) return 0;
    return cardsend(msgnewmenu, 0, mainglobals.curwind.window);
}

void setresulttext(const std::string& s) {
    if (!mainglobals.result) return;
    (void)PtrToXHand(s.data(), mainglobals.result, Size(s.size()));  // short of memory the result keeps its text
}

SInt16 newfoldercommand(hier* path, atom* tokens, const UInt8* text, Handle vars) {
    if (atend(tokens->token)) return errsyntax;
    SInt32 used = 0;
    HandleGuard h;
    if (SInt16 err = exprhandle(path, tokens, text, vars, &used, h.out())) return err;
    if (!atend(tokens[used].token)) return errextrawords;
    // The whole path goes to the file layer, so that a name too long for a
    // folder fails as a folder that cannot be made, not as a name the path
    // splitter cannot hold.
    std::string full;
    SInt16 err = scripthfspath(h.get(), &full);
    if (err == errnofolder) err = errfilesystem;
    // Any folder that cannot be made (a file of its name is there, the folder
    // to hold it is missing, its name is empty or too long) is the one result
    // text; the system's own code stays in lastsyserr.
    if (!err) err = fscreatedir(full.c_str());
    if (err == errfilesystem) {
        const UInt8* s = resultstr(resultnofolder);
        setresulttext(std::string(reinterpret_cast<const char*>(s + 1), s[0]));
    } else if (err) {
        setresulttext("err = " + std::to_string(err));
    }
    return 0;
}

// "show extension" or "hide extension" at the tokens: 1 show, 2 hide, 0 none.
int extensionwords(const atom* a) {
    if ((a[0].token == tkshow || a[0].token == tkhide) && a[1].token == tkextension) return a[0].token == tkshow ? 1 : 2;
    return 0;
}

SInt16 newprojectcommand(hier* path, atom* tokens, const UInt8* text, Handle vars, bool hidden) {
    extensionmode = 0;
    bool hide = false;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    Str255 name;
    if (int mode = extensionwords(tokens)) {
        if (!atend(tokens[2].token)) return errextrawords;
        extensionmode = SInt16(mode);
    }
    if (extensionmode || atend(tokens->token)) {
        // No name: the save dialog asks for one.
        NavDialogCreationOptions options;
        NavGetDefaultDialogCreationOptions(&options);
        options.optionFlags = kNavNoTypePopup | kNavDontAutoTranslate | kNavPreserveSaveFileExtension;
        Str255 message, untitled;
        GetIndString(message, 1000, 9);
        GetIndString(untitled, 1000, 4);
        options.message.assign(reinterpret_cast<const char*>(message + 1), message[0]);
        options.saveFileName.assign(reinterpret_cast<const char*>(untitled + 1), untitled[0]);
        options.saveFileName += ".vl45";
        mainglobals.saveextension = extensionmode;
        NavReplyRecord reply;
        const OSStatus status = myNavPutFile(&options, &reply, naveventproc, 0, 0);
        if (status == userCanceledErr || (status == noErr && !reply.validRecord)) {
            NavDisposeReply(&reply);
            const UInt8* s = resultstr(resultcancelled);
            setresulttext(std::string(reinterpret_cast<const char*>(s + 1), s[0]));
            return errcancelled;
        }
        if (status != noErr) {
            NavDisposeReply(&reply);
            return SInt16(status);
        }
        FSCatalogInfo info;
        const OSErr err = FSGetCatalogInfo(&reply.selection, kFSCatInfoVolume | kFSCatInfoNodeID, &info, nullptr,
                                           nullptr, nullptr);
        std::string macname;
        const bool converted = Utf8ToMacRoman(reply.saveFileName, macname);
        NavDisposeReply(&reply);
        if (err != noErr) return errfilesystem;
        if (!converted || macname.empty() || macname.size() > 255) return errnotmacroman;
        vref = info.volume;
        dirid = SInt32(info.nodeID);
        name[0] = UInt8(macname.size());
        std::memcpy(name + 1, macname.data(), macname.size());
        if (SInt16 err2 = createproject(vref, dirid, name, extensionmode == 2)) return err2;
        ownedform first(selnumber, 1, selnumber, 1);
        if (!first.file(vref, dirid, name).f.proj.name) return errnomemory;
        if (SInt16 err2 = wentto(openwindow(&first.f, 0, hidden))) return err2;
        return sendsequence({msgnewproject, msgnewwindow, msgnewbackground, msgnewcard});
    }
    SInt32 used = 0;
    HandleGuard h;
    if (SInt16 err = exprhandle(path, tokens, text, vars, &used, h.out())) return err;
    if (int mode = extensionwords(tokens + used)) {
        hide = mode == 2;
        used += 2;
    }
    if (!atend(tokens[used].token)) return errextrawords;
    const std::string where(reinterpret_cast<const char*>(deref(h.get())), std::size_t(GetHandleSize(h.get())));
    if (!where.empty() && where.back() == ':') return errfilesystem;
    if (where.find(':') != std::string::npos || where.find('/') != std::string::npos) {
        if (SInt16 err = decomposepath(h.get(), name, &vref, &dirid)) return err;
    } else {
        // A plain name: in the default folder.
        if (where.empty() || where.size() > 255) return errnofile;
        vref = mainglobals.defvol;
        dirid = mainglobals.defdir;
        name[0] = UInt8(where.size());
        std::memcpy(name + 1, where.data(), where.size());
    }
    if (SInt16 err = createproject(vref, dirid, name, hide)) return err;
    ownedform first(selnumber, 1, selnumber, 1);
    if (!first.file(vref, dirid, name).f.proj.name) return errnomemory;
    if (SInt16 err = wentto(openwindow(&first.f, 0, hidden))) return err;
    return sendsequence({msgnewproject, msgnewwindow, msgnewbackground, msgnewcard});
}

} // namespace

SInt16 extensionmode = 0;

OSErr newind(starfile* sf, Handle lib, SInt32 position, SInt32* id) {
    windrec wr{};
    wr.kind = kindwind;
    wr.flags = newwindowflags;
    wr.nextid = firstid;
    wr.rect = windowrect();
    wr.rect32 = rect(120, 100, 300, 350);
    wr.name = emptyhandle();
    wr.script = emptyscript();
    if (OSErr err = store(sf, newrecord(wr, {wr.name, wr.script}), id)) return err;
    // The window enters the index first: when it cannot, the index's count
    // and IDs stay as they were.
    const UInt32 windowid = fixed<librec>(lib).nextid;
    if (OSErr err = addutil(sf, lib, position, book{UInt32(*id), windowid, 0, 0})) return unstore(sf, *id, err);
    librec l = fixed<librec>(lib);
    ++l.count;
    l.nextid = windowid + 1;
    setfixed(lib, l);
    if (OSErr err = changevir(sf, 1)) return err;
    ++mainglobals.newserial;
    return bumprack(sf, lib);
}

OSErr newback(starfile* sf, Handle wind, SInt32 windrec_, SInt32 cardpos, SInt32* id) {
    const Rect r = fixed<windrec>(wind).rect;
    backrec b{};
    b.kind = kindback;
    b.height = UInt16(r.bottom - r.top);
    b.width = UInt16(r.right - r.left);
    b.name = emptyhandle();
    b.script = emptyscript();
    b.spots = emptyhandle();
    if (OSErr err = store(sf, newrecord(b, {b.name, b.script, b.spots}), id)) return err;
    // The background's ID is issued now (an ID left unused when its first
    // card cannot be made is harmless); it counts once its card is in.
    windrec wr = fixed<windrec>(wind);
    const UInt32 backid = wr.nextid++;
    const UInt32 cards = wr.cardcount;
    setfixed(wind, wr);
    if (OSErr err = newcard(sf, wind, windrec_, cardpos, *id, SInt32(backid), emptyhandle(), Handle())) {
        // A card that entered the directory keeps its background.
        if (fixed<windrec>(wind).cardcount != cards) return err;
        return unstore(sf, *id, err);
    }
    wr = fixed<windrec>(wind);
    ++wr.backcount;
    setfixed(wind, wr);
    ++mainglobals.newserial;
    return changevir(sf, windrec_);
}

OSErr newcard(starfile* sf, Handle wind, SInt32 windrec_, SInt32 cardpos, SInt32 backrec_, SInt32 backid,
              Handle backtext, Handle alts, SInt32* id) {
    // The background's name key goes into the card's directory entry.
    UInt32 backkey = 0;
    {
        RecordRef back;
        OSErr err = back.take(sf, backrec_);
        if (!err) {
            backkey = keyofname(fixed<backrec>(back.get()).name);
            err = back.release();
        }
        if (err) {
            if (backtext) DisposeHandle(backtext);
            if (alts) DisposeHandle(alts);
            return err;
        }
    }

    cardrec c{};
    c.kind = kindcard;
    c.rect = rect(44, 4, 337, 500);
    c.name = emptyhandle();
    c.script = emptyscript();
    c.spots = emptyhandle();
    c.backtext = backtext ? backtext : emptyhandle();
    c.alts = alts;
    Handle record = alts ? newrecord(c, {c.name, c.script, c.spots, c.backtext, alts})
                         : newrecord(c, {c.name, c.script, c.spots, c.backtext});
    SInt32 cardrecid = 0;
    if (OSErr err = store(sf, record, &cardrecid)) return err;
    if (id) *id = cardrecid;
    // The card enters the directory first: when it cannot, the window's
    // count and IDs stay as they were.
    const UInt32 cardid = fixed<windrec>(wind).nextid;
    word entry{};
    entry.card = UInt32(cardrecid);
    entry.back = UInt32(backrec_);
    entry.cardid = cardid;
    entry.backid = UInt32(backid);
    entry.cardkey = 0;
    entry.backkey = backkey;
    if (OSErr err = sumutil(sf, wind, windrec_, cardpos, entry)) return unstore(sf, cardrecid, err);
    windrec wr = fixed<windrec>(wind);
    ++wr.cardcount;
    wr.nextid = cardid + 1;
    setfixed(wind, wr);
    if (OSErr err = changevir(sf, windrec_)) return err;
    if (OSErr err = bumpage(sf, wind, windrec_)) return err;
    ++mainglobals.newserial;
    return noErr;
}

OSErr newmenu(starfile* sf, ConstStr255Param name, SInt32* id) {
    menurec m{};
    m.kind = kindmenu;
    m.rect = rect(60, 40, 256, 290);
    Handle title;
    if (PtrToHand(name + 1, &title, name[0]) != noErr) title = Handle();
    m.name = title;
    m.script = emptyscript();
    m.items = emptyhandle();
    SInt32 menuid = 0;
    if (OSErr err = store(sf, newrecord(m, {m.name, m.script, m.items}), &menuid)) return err;
    if (id) *id = menuid;
    RecordRef index;
    if (OSErr err = index.take(sf, 2)) return unstore(sf, menuid, err);
    // The menu enters the index first, as a window does (newind).
    const librec before = fixed<librec>(index.get());
    const UInt32 menunumber = before.nextid;
    UInt32 key = 0;
    getkey(name, &key);
    const book entry{UInt32(menuid), menunumber, name[0] ? key : 0, 0};
    if (OSErr err = addutil(sf, index.get(), SInt32(before.count), entry)) return unstore(sf, menuid, err);
    librec l = fixed<librec>(index.get());
    ++l.count;
    l.nextid = menunumber + 1;
    setfixed(index.get(), l);
    if (OSErr err = index.changed()) return err;
    if (OSErr err = bumprack(sf, index.get())) return err;
    if (OSErr err = savevir(sf, 2)) return err;
    if (OSErr err = index.release()) return err;
    return flushvir(sf);
}

SInt16 createproject(SInt16 vref, SInt32 dirid, ConstStr255Param name, bool hideextension) {
    bool locked = false;
    OSType type = 0, creator = 0;
    switch (fsiteminfo(vref, dirid, name, &locked, &type, &creator)) {
    case 0: break;
    case 1:
        if (locked || type != FOUR_CHAR_CODE("MDOx") || creator != mainglobals.creator) return errnofile;
        // A project file the player has open is not replaced under it.
        if (openbyidentity(vref, dirid, name)) return errnofile;
        if (deletestar(vref, dirid, name)) return errnofile;
        break;
    default: return errnofile;
    }
    if (createstar(vref, dirid, name)) return errnofile;
    // From here a failure removes the half-made file again.
    auto fail = [&](OSErr err) {
        (void)deletestar(vref, dirid, name);
        return err;
    };
    if (OSErr err = fssetfileinfo(vref, dirid, name, FOUR_CHAR_CODE("MDOx"), mainglobals.creator, hideextension))
        return fail(storeerror(err));
    addir(vref, UInt32(dirid));
    if (fsiteminfo(vref, dirid, name, &locked, &type, &creator) != 1) return fail(errnofile);
    if (fsfreebytes(vref, dirid) < diskneeded) return fail(errnofile);

    // The head and the four indexes, written as stored records: ids 0 to 4.
    {
        starfile file{};
        if (OSErr err = openstar(vref, dirid, name, &file)) return fail(storeerror(err));
        OSErr err = noErr;
        for (int i = 0; i < 5 && !err; ++i) {
            Handle record = i == 0 ? newhead() : newlib();
            if (!record) {
                err = errnomemory;
                break;
            }
            err = pack(record);
            if (!err) err = endianswapackedstarLtoB(record);
            SInt32 id = 0;
            if (!err) err = addstar(&file, &id, record);
            DisposeHandle(record);
        }
        file.changed = 1;
        if (!err) err = flushstar(&file);
        if (OSErr closing = closestar(&file); !err) err = closing;
        if (err) return fail(storeerror(err));
    }

    // The first window with its background and card.
    auto* sf = new starfile{};
    if (OSErr err = openvir(vref, dirid, name, sf)) {
        delete sf;
        return fail(err);
    }
    OSErr err = noErr;
    {
        RecordRef lib, wind;
        SInt32 windid = 0, backid = 0;
        err = lib.take(sf, 1);
        if (!err) err = newind(sf, lib.get(), 0, &windid);
        if (!err) err = wind.take(sf, windid);
        if (!err) err = newback(sf, wind.get(), windid, 0, &backid);
        for (RecordRef* taken : {&wind, &lib})
            if (OSErr giving = taken->release(); !err) err = giving;
    }
    if (OSErr closing = closevir(sf); !err) err = closing;
    return err ? fail(err) : OSErr(0);
}

SInt16 bumpcard() { return gotonext(); }

SInt16 comnew(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (nomemory(memoryneeded)) return errnomemory;
    atom* a = atoms + 1;
    bool invisible = false;
    if (a->token == tkinvisible) {
        invisible = !mainglobals.curwind.plugin;
        ++a;
    }
    const int kind = a->token;
    atom* rest = a + 1;
    if (kind != tkfolder && kind != tkproject) {
        const bool known = kind == tkbutton || kind == tkfield || kind == tkgraphic || kind == tkcard ||
                           kind == tkbackground || kind == tkwindow || kind == tkmenu;
        if (!known) return errsyntax;
        // A project that cannot be written, or whose disk is nearly full, takes nothing.
        if (!writable(mainglobals.curwind.proj)) return 0;
    }
    const bool noinvisible = kind == tkcard || kind == tkbackground || kind == tkmenu || kind == tkfolder;
    if (invisible && noinvisible) return errsyntax;
    switch (kind) {
    case tkbutton:
    case tkfield:
    case tkgraphic: return newpart(kind, invisible, path);
    case tkcard:
        if (!atend(rest->token)) return errextrawords;
        return newcardcommand();
    case tkbackground:
        if (!atend(rest->token)) return errextrawords;
        return newbackcommand();
    case tkwindow:
        if (!atend(rest->token)) return errextrawords;
        return newwindowcommand(invisible);
    case tkmenu: return newmenucommand(path, rest, text, vars);
    case tkfolder: return newfoldercommand(path, rest, text, vars);
    case tkproject: return newprojectcommand(path, rest, text, vars, invisible);
    default: return errsyntax;
    }
}

SInt16 compact(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend((atoms + 1)->token)) return errextrawords;
    starfile* sf = mainglobals.curwind.proj;
    if (!sf || islocked(sf)) return 0;
    if (OSErr err = compactstar(sf)) return storeerror(err);
    sf->changed = 1;
    return flushvir(sf);
}
