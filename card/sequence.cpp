/*
 * Carries out the shared steps of opening a window and of changing its card in place. A card
 * change runs through changecardrecords, which takes the new records, has writeleaving store the
 * old ones, and then loads the new card and background into the windloc; putleftcard later gives
 * the old records back. checkarrival and firstarrival test beforehand whether a destination can be
 * read. Handlers called through sendcard may go elsewhere, which movedsince detects from the use
 * stamp that stamp sets. The rest applies size rules and puts editing modes and windows away.
 */
#include "card/sequence.h"

#include "card/cardwindow.h"
#include "card/navigation.h"
#include "card/painting.h"
#include "card/scrollbars.h"
#include "card/textgraphics.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/fred.h"
#include "foundation/geometry.h"
#include "foundation/nomemory.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "properties/windowprops.h"
#include "render/fields.h"
#include "render/renderservices.h"
#include "script/destination.h"
#include "script/path.h"
#include "shell/layering.h"
#include "shell/offscreen.h"
#include "shell/project.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// The two numbers of a "minimumSize" text: width and height.
bool parsesize(const UInt8* bytes, Size length, SInt32* width, SInt32* height) {
    // The shortest text with two numbers and a comma, such as "1,2", has three bytes.
    if (!bytes || length < 3) return false;
    std::string_view s(reinterpret_cast<const char*>(bytes), std::size_t(length));
    const std::size_t comma = s.find(',');
    if (comma == std::string_view::npos) return false;
    auto number = [](std::string_view part, SInt32* out) {
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        if (part.empty()) return false;
        // The number must use up its whole part. "300, 200" reads as 300 and 200, while
        // "300,200,1" fails because "200,1" is left over after the first comma.
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), *out);
        return ec == std::errc{} && end == part.data() + part.size();
    };
    return number(s.substr(0, comma), width) && number(s.substr(comma + 1), height);
}

Handle upropsof(Handle record) {
    if (!record) return Handle();
    if (recordkind(record) == kindback && GetHandleSize(record) >= Size(sizeof(backrec)))
        return loadrec<backrec>(deref(record)).uprops;
    if (recordkind(record) == kindwind && GetHandleSize(record) >= Size(sizeof(windrec)))
        return loadrec<windrec>(deref(record)).uprops;
    return Handle();
}

// Stores a new rectangle into the window record and moves the window to it.
void takerect(windloc& w, Rect r) {
    // The record is stored and marked as changed before the window moves. A failure to mark it is
    // noted but does not stop the move.
    windrec record = windowrecord(w);
    record.rect = r;
    storewindowrecord(w, record);
    noteerr(changevir(w.proj, w.windrec));
    rectowind(&r, w.window);
    drawframe(w.window);
}

} // namespace

SInt16 sendcard(const char* message, WindowRef window, SInt16 mode) {
    Str255 text;
    // A Str255 holds its length in its first byte, so a longer message is cut to 255 characters.
    const std::size_t n = std::min<std::size_t>(std::strlen(message), 255);
    text[0] = UInt8(n);
    std::memcpy(text + 1, message, n);
    return SInt16(cardsend(text, mode, window));
}

bool movedsince(UInt32 stamp) { return mainglobals.curwind.windstamp != stamp; }

// getvir comes first, so a failure leaves w untouched. The colour table handle is overwritten
// without being disposed of, so a caller replacing a card must call dropcardclut first, as
// changecardrecords does.
OSErr loadcard(windloc& w, const word& entry) {
    Handle card;
    if (OSErr err = getvir(w.proj, SInt32(entry.card), &card)) return err;
    forgetpartlayouts();  // the card left keeps no laid-out text
    w.cardrec = SInt32(entry.card);
    w.cardid = SInt32(entry.cardid);
    w.card = card;
    w.cardspots = usablepartlist(w.card);
    if (mainglobals.colorworld) getclut(w.proj, clutidof(w.card), &w.cardclut);
    return noErr;
}

// The same rules as loadcard: the record is fetched before w changes, and an earlier background
// colour table must already have been dropped.
OSErr loadback(windloc& w, const word& entry) {
    Handle back;
    if (OSErr err = getvir(w.proj, SInt32(entry.back), &back)) return err;
    w.backrec = SInt32(entry.back);
    w.backid = SInt32(entry.backid);
    w.back = back;
    w.backspots = usablepartlist(w.back);
    if (mainglobals.colorworld) getclut(w.proj, clutidof(w.back), &w.backclut);
    return noErr;
}

SInt16 checkarrival(starfile* project, SInt32 windnum, SInt32 cardpos) {
    const windloc& c = mainglobals.curwind;
    RecordRef lib, window, card, back;
    Handle wind = c.wind;
    // The current window's record is already in memory. For another window it is found through the
    // index in record 1, and the window reference must stay held while getword reads from it.
    if (project != c.proj || windnum != c.windid) {
        if (OSErr err = lib.take(project, 1)) return err;
        book b{};
        if (int err = getbook(project, lib.get(), windnum, &b)) return err == 1 ? 0 : SInt16(err);
        if (OSErr err = window.take(project, SInt32(b.record))) return err;
        wind = window.get();
    }
    word entry{};
    // A result of 1 from getword or getbook is answered with 0: it is not treated as a record that
    // cannot be read.
    if (int err = getword(project, wind, cardpos, &entry)) return err == 1 ? 0 : SInt16(err);
    if (OSErr err = card.take(project, SInt32(entry.card))) return err;
    if (OSErr err = back.take(project, SInt32(entry.back))) return err;
    return 0;
}

SInt16 firstarrival(starfile* project, SInt32 windnum, SInt32* cardpos) {
    SInt32 cards = 0;
    {
        // This scope gives the index and window records back before the loop, since checkarrival
        // takes what it needs itself.
        RecordRef lib, window;
        if (OSErr err = lib.take(project, 1)) return err;
        book b{};
        if (int err = getbook(project, lib.get(), windnum, &b)) return err == 1 ? SInt16(errnowindow) : SInt16(err);
        if (OSErr err = window.take(project, SInt32(b.record))) return err;
        if (GetHandleSize(window.get()) < Size(sizeof(windrec))) return errrecord;
        cards = SInt32(std::min<UInt32>(loadrec<windrec>(derefread(window.get())).cardcount, INT32_MAX));
    }
    SInt16 first = 0;
    for (SInt32 pos = 1; pos <= cards; ++pos) {
        const SInt16 err = checkarrival(project, windnum, pos);
        if (!err) {
            *cardpos = pos;
            return 0;
        }
        if (!first) first = err;
        // Passes over cards with unreadable records but stops at other errors. If cards 1 and 2
        // are damaged and 3 is good, the result is 0 with position 3; if none can be reached, the
        // first card's error is returned, not the last.
        if (err == errnomemory || !recordunreadable(err)) break;
    }
    return first ? first : SInt16(errnocards);
}

void dropcardclut(windloc& w) {
    if (w.cardclut) DisposeHandle(w.cardclut);
    w.cardclut = Handle();
}

void dropbackclut(windloc& w) {
    if (w.backclut) DisposeHandle(w.backclut);
    w.backclut = Handle();
}

void putbacktexts(const windloc& w) {
    if (!w.card || GetHandleSize(w.card) < Size(sizeof(cardrec))) return;
    const cardrec c = loadrec<cardrec>(deref(w.card));
    // The working window is replaced by w while the texts are put in, so w need not be the current
    // window. Whatever these calls change in the working copy is discarded when the saved one
    // returns.
    const windloc saved = mainglobals.curwind;
    mainglobals.curwind = w;
    putbacktext(w.backspots, c.backtext);
    putbacktextextras(w.backspots, c.alts);
    mainglobals.curwind = saved;
    resetbgfields(w.backspots);
}

void freshcard(windloc& w, bool browse) {
    w.editback = 0;
    if (browse) w.tool = 100;
    windrec record = windowrecord(w);
    if (record.flags & windshowinvisibles) {
        record.flags &= ~windshowinvisibles;
        storewindowrecord(w, record);
    }
}

void stamp(windloc& w, bool newcontents) {
    // The counter rises before it is used, so this stamp differs from the one given before it.
    // With usestamp at 41 the window gets 42, and movedsince(41) becomes true if it is the current
    // window.
    w.windstamp = ++mainglobals.usestamp;
    if (newcontents) w.cardstamp = w.windstamp;
}

// Widening to 64 bits before multiplying keeps a large size from overflowing: 800,000,000 times 3
// does not fit in 32 signed bits.
bool shortofmemory(const word& entry) { return nomemory(std::int64_t(entry.size) * 3) != 0; }

bool readsizetext(const UInt8* text, Size length, Point* size) {
    *size = Point{};
    SInt32 width = 0, height = 0;
    if (!parsesize(text, length, &width, &height)) return false;
    // Point's members are 16 bits wide, so the numbers are clamped instead of wrapping: "40000,-5"
    // gives 32767 and 0.
    size->h = SInt16(std::clamp<SInt32>(width, 0, 32767));
    size->v = SInt16(std::clamp<SInt32>(height, 0, 32767));
    return true;
}

bool windowsizeproperty(const windloc& w, ConstStr255Param name, Point* size) {
    *size = Point{};
    Str255 key;
    std::memcpy(key, name, std::size_t(name[0]) + 1);
    for (Handle record : {w.back, w.wind}) {
        fred value{};
        if (proputil(upropsof(record), key, &value) != 0) continue;
        Handle text;
        bool read = false;
        // The text handle and the property value are both owned here, and each is disposed of once
        // the numbers have been read.
        if (fredtonewh(&value, &text) == 0) {
            read = readsizetext(derefread(text), GetHandleSize(text), size);
            DisposeHandle(text);
        }
        disposfred(&value);
        // The background's property decides when it has one, even one that does not read.
        return read;
    }
    return false;
}

void applysizerules(windloc& w) {
    if (!IsValidWindowPtr(w.window)) return;
    Point least;
    // The result can be ignored: without a readable property, least is (0, 0) and the minimum test
    // below does not hold. The octal \013 is the name's length, 11.
    windowsizeproperty(w, reinterpret_cast<ConstStr255Param>("\013minimumSize"), &least);
    const SInt32 minwidth = least.h, minheight = least.v;
    Rect r = windowrecord(w).rect;
    if (minwidth > r.right - r.left || minheight > r.bottom - r.top) {
        // Each direction grows on its own: a 300 by 200 window with a minimum of 400 by 100
        // becomes 400 by 200. The limits applied next may make the rectangle smaller again.
        setrectsize(&r, std::max<SInt32>(minwidth, r.right - r.left), std::max<SInt32>(minheight, r.bottom - r.top));
        limitrect(&r);
        limitrectoback(&r, &w);
        takerect(w, r);
    }
    // Read again, because takerect may just have stored a new rectangle.
    r = windowrecord(w).rect;
    const UInt32 flags = windowrecord(w).flags;
    const Point size = backgroundsize(w);
    // A scrolling window may exceed the background by the width of its bars: with a 512-pixel
    // background and 15-pixel bars, up to 527 pixels are allowed. The windlimit flag applies the
    // limit even when dontlimitwds is set.
    const int extra = windowrecord(w).short2 == windstylescrolling ? mainglobals.sbarwidth : 0;
    if ((!mainglobals.dontlimitwds || (flags & windlimit)) &&
        (r.right - r.left > size.h + extra || r.bottom - r.top > size.v + extra)) {
        limitrectoback(&r, &w);
        takerect(w, r);
    }
}

void purgeproject(starfile* project) {
    purgeold(project);
    purgepictbuffer();
}

void disposecardwindow(windloc& w) {
    if (!IsValidWindowPtr(w.window)) return;
    HideWindow(w.window);
    GetRidOfThatSheetNow(&w);
    KillControls(w.window);
    DisposeWindow(w.window);
}

SInt32 thiscard(SInt32 cardpos, SInt32 current) { return cardpos == thisvalue ? current : cardpos; }

// An index of 0 or more means that the mode is open. If the paint session cannot be closed, its
// error is returned at once, with the graphic text still open and nothing redrawn.
SInt16 putawaymodes() {
    bool redraw = false;
    if (mainglobals.paintidx >= 0) {
        if (SInt16 err = putdownbmap()) return err;
        redraw = true;
    }
    if (mainglobals.graphidx >= 0) {
        putdowngraph();
        redraw = true;
    }
    if (redraw) drawedit(&mainglobals.curwind, nullptr);
    return 0;
}

// Leaves w.proj as it was; loadcard and loadback read from that project, so the caller must have
// set it before going on to them.
OSErr takewindow(windloc& w, starfile* project, SInt32 windnum, const book& entry, SInt32 cardpos) {
    Handle wind;
    if (OSErr err = getvir(project, SInt32(entry.record), &wind)) return err;
    w.windid = windnum;
    w.windrec = SInt32(entry.record);
    w.windidnum = SInt32(entry.id);
    w.wind = wind;
    w.cardpos = cardpos;
    return noErr;
}

SInt16 writeleaving(const windloc& location) {
    // Must come before the saves, since it changes the directory entry. The first failed save
    // returns before flushvir, so the project is not committed with part of the changes.
    updateword(&location);
    starfile* project = location.proj;
    if (!project) return 0;
    for (SInt32 id : {location.cardrec, location.backrec, location.windrec})
        if (OSErr err = savevir(project, id)) return err;
    return flushvir(project);
}

SInt16 changecardrecords(windloc& c, SInt32 cardpos, leftcard* left) {
    word entry{};
    if (int err = getword(c.proj, c.wind, cardpos, &entry)) return err == 1 ? SInt16(errrecord) : SInt16(err);
    if (shortofmemory(entry)) return errnomemory;
    // Backgrounds are compared by record number. When they match, the loaded background and its
    // colour table are kept.
    const bool sameback = SInt32(entry.back) == c.backrec;
    // The arrival's records are taken before anything changes, so that one
    // that cannot be read leaves the window on its card; loading them below
    // takes them from the cache.
    RecordRef card, back;
    if (OSErr err = card.take(c.proj, SInt32(entry.card))) return err;
    if (!sameback)
        if (OSErr err = back.take(c.proj, SInt32(entry.back))) return err;
    if (SInt16 err = writeleaving(c)) return err;
    *left = leftcard{c.proj, c.cardrec, c.backrec, sameback};
    // The old tables must go before loading, because loadcard and loadback overwrite their
    // handles.
    if (mainglobals.colorworld) {
        dropcardclut(c);
        if (!sameback) dropbackclut(c);
    }
    c.cardpos = cardpos;
    if (OSErr err = loadcard(c, entry)) return err;
    if (!sameback)
        if (OSErr err = loadback(c, entry)) return err;
    // Needed even when the background stays the same, because its parts still hold the texts of
    // the card just left.
    putbacktexts(c);
    return 0;
}

void putleftcard(const leftcard& left) {
    starfile* project = left.project;
    // With a shared background the window still uses that record, so it is saved but not given
    // back as the card is. Purging comes last, after the changes have been flushed.
    if (left.sameback) droplocked(project);
    noteerr(putvir(project, left.card));
    if (left.sameback)
        noteerr(savevir(project, left.back));
    else
        noteerr(putvir(project, left.back));
    noteerr(flushvir(project));
    purgeproject(project);
}
