#include "card/textediting.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "card/sessionpart.h"
#include "foundation/system.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "storage/fieldtext.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/path.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/vir.h"
#include "textengine/we.h"

#include <iterator>

namespace {

// The most characters a classic text record takes.
constexpr SInt32 telimit = 32000;

SInt32 afterreplacing(TEHandle te, SInt32 added) {
    return TEGetLength(te) - (TEGetSelEnd(te) - TEGetSelStart(te)) + added;
}

// Keys that never add a character: backspace, the arrows, forward delete.
bool shrinks(UInt8 c) { return c == 8 || (c >= 28 && c <= 31) || c == 127; }

OSErr edittext(Handle parts, SInt16 n) {
    return spotsend(0, parts, n, reinterpret_cast<const UInt8*>("\x08" "editText"), mainglobals.curwind.window);
}

void redrawfield(Handle parts, SInt16 n) {
    Rect r;
    calcspot(parts, n, &r);
    drawedit(&mainglobals.curwind, &r);
}

// A click in a scrolling field's scroll bar: the field is open only for the
// click.
SInt16 scrollbarclick(Handle parts, SInt16 n, Point where, SInt16* textclick) {
    const windloc& w = mainglobals.curwind;
    mainglobals.fieldidx = n;
    mainglobals.fieldspots = parts;
    mainglobals.fieldwind = w.window;
    mainglobals.fieldclut = parts == w.cardspots ? w.cardclut : w.backclut;
    spot part = getspot(parts, n);
    loadfieldrecord(&part);
    const WEReference we = mainglobals.fieldwe;
    if (islist(&part)) {
        if (we) WEFeatureFlag(weFMonoStyled, weBitSet, we);
    } else {
        putspot(parts, n, part);
    }
    redrawfield(parts, n);
    // Handlers of "scrollField" and "editText" may delete or change the
    // part: it is found again after each.
    const sessionpart held(w.window, parts, n);
    Handle list = parts;
    SInt16 index = n;
    SInt16 status = we ? scrollclick(parts, where, textclick) : 0;
    if (!status && *textclick && held.find(&list, &index)) status = SInt16(edittext(list, index));
    // The record of a list field was made for the click alone. A handler
    // that closed the field has put it away, and may have opened another.
    if (mainglobals.fieldwe == we) {
        if (we && islist(&part) && part.textrec != we.id) WEDispose(we);
        mainglobals.fieldwe = WEReference();
        mainglobals.fieldspots = Handle();
        mainglobals.fieldidx = -1;
    }
    if (mainglobals.allowfieldredraw && held.find(&list, &index)) redrawfield(list, index);
    return status;
}

} // namespace

void putdowntextfieldutil() { putdownfieldutil(); }

SInt16 putdowntextfield() {
    if (mainglobals.fieldidx < 0) return 0;
    const bool changed = mainglobals.fieldchanged != 0;
    starfile* project = mainglobals.fieldproj;
    const SInt32 record = mainglobals.fieldrec;
    putdowntextfieldutil();
    if (changed && project) noteerr(changevir(project, record));
    return 0;
}

SInt16 textutil(Handle parts, SInt16 n, Point where, SInt16* textclick) {
    SInt16 ignored = 0;
    if (!textclick) textclick = &ignored;
    *textclick = 0;
    if (!parts || n < 0 || n >= spotcount(parts)) return 0;
    const spot s = getspot(parts, n);
    if (s.cls != classfield) return 0;
    const UInt16 serial = mainglobals.layerserial;
    Rect bar;
    controlrect(&s, &bar);
    const bool inbar = fieldcanscroll(&s) && PtInRect(where, &bar);
    (void)putdowntextfield();
    if (mainglobals.layerserial != serial) return 0;
    if (inbar) return scrollbarclick(parts, n, where, textclick);
    WindowRef window = mainglobals.curwind.window;
    if (!IsValidWindowPtr(window)) return 0;
    SetPort(GetWindowPort(window));
    // Opened quietly: no "openField", and a locked field edits as unlocked.
    putupfieldutil(window, parts, n);
    mainglobals.fieldflag1278 = 0;
    if (mainglobals.layerserial != serial || mainglobals.fieldidx < 0) return 0;
    const WEReference we = mainglobals.fieldwe;
    if (islist(&s) && we) {
        WEFeatureFlag(weFMonoStyled, weBitSet, we);
        if (fieldcanscroll(&s)) SetScrollBarFlag(we, true);
    }
    const SInt16 status = scrollclick(parts, where, textclick);
    FlushEvents(everyEvent, 0);
    if (status) return status;
    if (!*textclick || mainglobals.fieldidx < 0) return 0;
    return SInt16(edittext(mainglobals.fieldspots, mainglobals.fieldidx));
}

void tekey(UInt8 c, TEHandle te) {
    if (!IsValidTE(te)) return;
    if (!shrinks(c) && afterreplacing(te, 1) > telimit) {
        VLBeep();
        return;
    }
    TEKey(c, te);
}

void tepaste(TEHandle te) {
    if (!IsValidTE(te)) return;
    (void)TEFromScrap();  // without the clipboard's text the record's scrap stays
    if (afterreplacing(te, TEGetScrapLength()) > telimit) {
        VLBeep();
        return;
    }
    TEStylePaste(te);
}

void wekey(SInt16 character, WEReference we) {
    if (!we) return;
    // The key scrolls its insertion point into view even where auto-scroll is off.
    const bool scrolls = WEFeatureFlag(weFAutoScroll, weBitTest, we) == weBitSet;
    if (!scrolls) WEFeatureFlag(weFAutoScroll, weBitSet, we);
    (void)WEKey(character, mainglobals.event.modifiers, we);  // a key that finds no memory is not typed
    if (!scrolls) WEFeatureFlag(weFAutoScroll, weBitClear, we);
    SetWERecDirtyFlag(we, 1);
}

OSErr weinsert(const void* text, SInt32 length, WEReference we) {
    if (!we) return noErr;
    const bool readonly = WEFeatureFlag(weFReadOnly, weBitTest, we) == weBitSet;
    if (readonly) WEFeatureFlag(weFReadOnly, weBitClear, we);
    WEFeatureFlag(weFIntCutAndPaste, weBitClear, we);
    const OSErr err = WEInsert(text, length, Handle(), Handle(), we);
    WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    setfieldel(we, 1);
    return err;
}

namespace {

// A range of a record kept with its formats, to be put back where it was.
class keptrange {
public:
    // memFullErr when the range cannot all be kept.
    [[nodiscard]] OSErr keep(SInt32 start, SInt32 end, WEReference we) {
        if (start >= end) return noErr;
        for (HandleGuard& h : handles_) {
            h.reset(NewHandle(0));
            if (!h.get()) return memFullErr;
        }
        if (WECopyRange(start, end, handles_[0].get(), Handle(), handles_[1].get(), we) != noErr) return memFullErr;
        for (std::size_t i = 0; i < std::size(fieldstreams); ++i)
            if (const fieldstream& f = fieldstreams[i];
                WEStreamRange(start, end, f.code, f.options, handles_[i + 2].get(), we) != noErr)
                return memFullErr;
        return noErr;
    }
    // Puts the kept range back at start.
    [[nodiscard]] OSErr restore(SInt32 start, WEReference we) const {
        if (!handles_[0].get()) return noErr;
        FourCharCode types[std::size(fieldstreams) + 1];
        Handle data[std::size(fieldstreams) + 1];
        types[0] = FOUR_CHAR_CODE("SOUP");
        data[0] = handles_[1].get();
        for (std::size_t i = 0; i < std::size(fieldstreams); ++i) {
            types[i + 1] = fieldstreams[i].code;
            data[i + 1] = handles_[i + 2].get();
        }
        const Handle text = handles_[0].get();
        return WEPut(start, start, derefread(text), SInt32(GetHandleSize(text)), anyencoding, wePutParagraphs,
                     SInt32(std::size(types)), types, data, we);
    }

private:
    static constexpr UInt32 anyencoding = 0xFFF;  // each run in its own encoding
    // The text, its objects, then the streams.
    HandleGuard handles_[std::size(fieldstreams) + 2];
};

} // namespace

OSErr wereplace(SInt32 start, SInt32 end, const void* text, SInt32 length, WEReference we) {
    if (!we) return noErr;
    // A composition still open is confirmed before the range is selected:
    // the confirmation puts the insertion point after the composed text, and
    // would otherwise take the selection off the range the caller named. The
    // range is one of the text as the confirmation leaves it.
    WEStopInlineSession(we);
    const bool readonly = WEFeatureFlag(weFReadOnly, weBitTest, we) == weBitSet;
    const bool smart = WEFeatureFlag(weFIntCutAndPaste, weBitTest, we) == weBitSet;
    SInt32 oldstart, oldend;
    WEGetSelection(&oldstart, &oldend, we);
    WESetSelection(start, end, we);
    WEGetSelection(&start, &end, we);  // brought inside the text
    WEFeatureFlag(weFReadOnly, weBitClear, we);
    WEFeatureFlag(weFIntCutAndPaste, weBitClear, we);
    // The replaced text is kept first, so that an insertion short of memory
    // can put it back.
    keptrange kept;
    OSErr err = length > 0 ? kept.keep(start, end, we) : OSErr(noErr);
    if (!err) err = WEDelete(we);
    const SInt32 removed = WEGetTextLength(we);
    if (!err && length > 0) {
        err = WEInsert(text, length, Handle(), Handle(), we);
        if (err) {
            // What went in of the text goes, and the replaced text comes back.
            if (const SInt32 in = WEGetTextLength(we) - removed; in > 0) {
                WESetSelection(start, start + in, we);
                (void)WEDelete(we);  // a delete frees memory: it cannot fall short
            }
            // Short of memory even for that, what fitted of it stays: the answer is memFullErr either way.
            (void)kept.restore(start, we);
            WESetSelection(oldstart, oldend, we);
        }
    }
    if (smart) WEFeatureFlag(weFIntCutAndPaste, weBitSet, we);
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    setfieldel(we, 1);
    return err;
}

void wepaste(WEReference we) {
    if (!we) return;
    mainglobals.pasting = 1;
    (void)WEPaste(we);  // nothing pasted leaves the text as it was
    mainglobals.pasting = 0;
    setfieldel(we, 1);
}
