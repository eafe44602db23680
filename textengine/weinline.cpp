// Inline input: the text-services events of a record. An input method
// composes text in the active input area; each update replaces the area's
// text, moves its confirmed front out of it, marks its highlights and places
// the caret; confirmed text joins the typing undo action.
#include "foundation/callbacks.h"
#include "platform/windows.h"
#include "textengine/wehooks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <cstring>
#include <vector>

namespace {

constexpr AEKeyword keyrefcon = FOUR_CHAR_CODE("refc");
// The first status answers an offset when no input area is active or the offset lies outside it;
// the second answers a position that falls outside the view rectangle.
constexpr OSErr offsetinvalid = -1800, offsetoutsideview = -1801;

// The descriptors and handles an update makes, disposed on every way out.
struct updateparts {
    AEDesc text{};
    // Runs on each return of the update handler, so its many early exits need no cleanup of their
    // own. The descriptor starts zeroed, which makes an exit before the text is fetched harmless.
    ~updateparts() { AEDisposeDesc(&text); }
};

OSErr getlong(const AppleEvent* event, AEKeyword key, SInt32* value) {
    DescType type;
    Size actual;
    return AEGetParamPtr(event, key, typeSInt32, &type, value, sizeof *value, &actual);
}

// Turns the 'refc' number back into a record reference. The step through UInt32 keeps a value with
// the top bit set from being sign-extended. A reference without a record gives paramErr, so the
// handlers may use werec(we) unchecked after success.
OSErr record(const AppleEvent* event, WEReference* we) {
    SInt32 id = 0;
    if (OSErr err = getlong(event, keyrefcon, &id)) return err;
    *we = WEReference(UInt32(id));
    return werec(*we) ? OSErr(noErr) : OSErr(paramErr);
}

// 10-byte ranges {start, end, highlight style}, host order.
struct hiliterange {
    SInt32 start, end;
    SInt16 style;
};

// Copies field by field because the ranges are packed at 10-byte steps: the struct may carry
// padding after style, and a range need not be aligned for a 32-bit read.
hiliterange rangeat(const UInt8* p) {
    hiliterange r;
    std::memcpy(&r.start, p, 4);
    std::memcpy(&r.end, p + 4, 4);
    std::memcpy(&r.style, p + 8, 2);
    return r;
}

} // namespace

OSErr _WEHiliteRangeArray(const void* ranges, Size size, WEReference we) {
    const UInt8* p = static_cast<const UInt8*>(ranges);
    if (!p || size < 2) return noErr;
    SInt16 count;
    std::memcpy(&count, p, 2);
    // Both the count and the byte size limit the loop, so a count larger than the data reads
    // nothing beyond it. With a count of 2, a size of 22 gives both ranges (2 + 2 * 10 = 22),
    // while 21 gives just the first.
    for (SInt32 i = 0; i < count && 2 + (i + 1) * 10 <= size; ++i) {
        const hiliterange h = rangeat(p + 2 + i * 10);
        WERec* r = werec(we);
        const SInt32 a = _WEPinInRange(r->inputAreaStart + h.start, 0, r->textLength);
        // The end is pinned to no less than the start, so a reversed range becomes empty. With the
        // area at 10 and 20 bytes of text, {4, 2} gives 14..14 and {5, 30} gives 15..20.
        const SInt32 b = _WEPinInRange(r->inputAreaStart + h.end, a, r->textLength);
        const SInt16 kind = SInt16(h.style < 0 ? -h.style : h.style);
        // Style 1 becomes the selection and sets no highlight; if several ranges carry it, the
        // last one wins.
        if (kind == 1) {
            r->selStart = a;
            r->selEnd = b;
            r->clickCount = 0;
            continue;
        }
        WEStyle style{};
        style.tsTSMHilite = kind;
        if (OSErr err = _WESetStyleRange(a, b, weDoTSMHilite, &style, we)) return err;
    }
    return noErr;
}

// Replaces the whole input area with the new text, then shrinks the area to its unconfirmed tail.
// The order matters: the area is set before the highlights, which are relative to it, and the
// selection is settled before the redraw and the scrolling.
OSErr WEHandleUpdateActiveInputArea(const AppleEvent* event, AppleEvent*, SInt32) {
    WEReference we;
    if (OSErr err = record(event, &we)) return err;
    WERec* r = werec(we);
    // Tested ahead of the hook, so a read-only record is left unchanged and its hook is not
    // called.
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    if (r->preHook) weprocas<WEScrolledProcPtr>(r->preHook)(we);
    updateparts parts;
    if (OSErr err = AEGetParamDesc(event, FOUR_CHAR_CODE("kdat"), typeChar, &parts.text)) return err;
    SInt32 fixed = 0;
    if (OSErr err = getlong(event, FOUR_CHAR_CODE("fixl"), &fixed)) return err;
    Size size = 0;
    const UInt8* bytes = parts.text.dataHandle ? derefreadsize(parts.text.dataHandle, &size) : nullptr;
    // The text is copied out of the descriptor's handle, so the edits below work from memory that
    // does not depend on it. A null handle gives an empty text.
    const std::vector<UInt8> text(bytes, bytes + (bytes ? size : 0));
    const SInt32 length = SInt32(text.size());
    // A confirmed length out of range counts as all of it: -1 with 5 bytes becomes 5, which ends
    // the composition.
    if (fixed < 0 || fixed > length) fixed = length;
    r = werec(we);
    // A negative start means no area is active. The first update takes the selection as the area,
    // so selected text is replaced by the composition, and saves for undo unless a typing action
    // is already under way.
    if (r->inputAreaStart < 0) {
        r->inputAreaStart = r->selStart;
        r->inputAreaEnd = r->selEnd;
        if (!WEIsTyping(we))
            if (OSErr err = _WEModify(r->selStart, r->selEnd, 0, weAKTyping, weSaveAll, we)) return err;
    }
    r = werec(we);
    // Both ends are kept from before the edits: p anchors the later offsets, and oldend is the
    // default end of the range to scroll to.
    const SInt32 p = r->inputAreaStart, oldend = r->inputAreaEnd;
    if (OSErr err = _WEDeleteRange(p, oldend, we)) return err;
    (void)WESetUserInfo(FOUR_CHAR_CODE("DIRT"), 1, we);  // a tag the selector table knows: cannot fail
    _WESynchNullStyle(we);
    if (length)
        if (OSErr err = _WEInsertText(p, text.data(), length, we)) return err;
    SInt32 pinstart = p, pinend = oldend;
    {
        UInt8 pin[10];
        DescType type;
        Size actual = 0;
        const OSErr err = AEGetParamPtr(event, FOUR_CHAR_CODE("pnrg"), typeWildCard, &type, pin, sizeof pin, &actual);
        // Eight bytes hold the start and end, which are all that is used here. The parameter is
        // optional: when it is absent the defaults stand, while another error ends the update.
        if (err == noErr && actual >= 8) {
            const hiliterange h = rangeat(pin);
            pinstart = p + h.start;
            pinend = p + h.end;
        } else if (err != errAEDescNotFound && err != noErr) {
            return err;
        }
    }
    r = werec(we);
    bool ranges = false;
    // Only unconfirmed text keeps an area. With p = 10, 6 bytes and 2 confirmed, the area is
    // 12..16, and a highlight starting at 0 begins at 12.
    if (fixed < length) {
        r->inputAreaStart = p + fixed;
        r->inputAreaEnd = p + length;
        AEDesc hrng{};
        const OSErr err = AEGetParamDesc(event, FOUR_CHAR_CODE("hrng"), typeWildCard, &hrng);
        if (err == noErr) {
            Size n = 0;
            const UInt8* data = hrng.dataHandle ? derefreadsize(hrng.dataHandle, &n) : nullptr;
            const std::vector<UInt8> copy(data, data + (data ? n : 0));
            ranges = !copy.empty();
            const OSErr e = _WEHiliteRangeArray(copy.data(), Size(copy.size()), we);
            // Disposed before the result is tested, so a failed highlight does not leak the
            // descriptor.
            AEDisposeDesc(&hrng);
            if (e) return e;
        } else if (err != errAEDescNotFound) {
            return err;
        }
    }
    r = werec(we);
    // Without highlight data the caret goes right after the confirmed bytes.
    if (!ranges) {
        r->selStart = r->selEnd = p + fixed;
        r->clickCount = 0;
    }
    // Automatic scrolling is off during the redraw, because the pin range decides the scrolling
    // afterwards. The flag is restored before the redraw's error is returned, so a failure cannot
    // leave it off.
    const SInt16 scrolls = WEFeatureFlag(weFAutoScroll, weBitClear, we);
    const OSErr redraw = _WERedraw(p, p + length, we);
    if (scrolls) WEFeatureFlag(weFAutoScroll, weBitSet, we);
    if (redraw) return redraw;
    // The end of the pin range is tried only if the call for its start returned false and the
    // range is not empty.
    if (scrolls && !_WEScrollIntoView(pinstart, we) && pinend > pinstart) _WEScrollIntoView(pinend, we);
    r = werec(we);
    if (fixed < length) {
        r->inputAreaStart = p + fixed;
        r->inputAreaEnd = p + length;
    } else {
        // Everything is confirmed: -1 marks the area as inactive, so the next update starts a new
        // one from the selection.
        r->inputAreaStart = r->inputAreaEnd = -1;
        _WEAdjustUndoRange(fixed, we);
    }
    r = werec(we);
    if (r->postHook) {
        using posthook = void (*)(WEReference, SInt32, SInt32, SInt32, SInt32, SInt32);
        weprocas<posthook>(r->postHook)(we, fixed, r->inputAreaStart, r->inputAreaEnd, pinstart, pinend);
    }
    return noErr;
}

OSErr WEHandlePositionToOffset(const AppleEvent* event, AppleEvent* reply, SInt32) {
    WEReference we;
    if (OSErr err = record(event, &we)) return err;
    Point where;
    DescType type;
    Size actual;
    if (OSErr err = AEGetParamPtr(event, FOUR_CHAR_CODE("cpos"), typeQDPoint, &type, &where, sizeof where, &actual))
        return err;
    {
        PortGuard guard(werec(we)->port ? werec(we)->port : GetQDPort());
        GlobalToLocal(&where);
    }
    LongPoint lp;
    WEPointToLongPoint(where, &lp);
    SInt8 edge = 0;
    SInt32 offset = WEGetOffset(&lp, &edge, we);
    WERec* r = werec(we);
    SInt16 region = 2;
    if (!WELongPointInLongRect(&lp, &r->viewRect)) {
        region = 1;
    } else {
        // At a trailing edge the offset lies after the character, so the byte before it is tested.
        // With the area 10..14, the trailing half of the last character gives 14, tested as 13 and
        // still inside.
        const SInt32 hit = edge == kTrailingEdge ? offset - 1 : offset;
        if (r->inputAreaStart >= 0 && hit >= r->inputAreaStart && hit < r->inputAreaEnd) {
            region = 3;
            // Only region 3, inside the input area, answers relative to the area; regions 1
            // (outside the view) and 2 (other text) keep the offset in the whole text.
            offset -= r->inputAreaStart;
        }
    }
    const Boolean leading = edge != kTrailingEdge;
    if (OSErr err = AEPutParamPtr(reply, FOUR_CHAR_CODE("rgnc"), typeSInt16, &region, sizeof region)) return err;
    if (OSErr err = AEPutParamPtr(reply, FOUR_CHAR_CODE("ofst"), typeSInt32, &offset, sizeof offset)) return err;
    return AEPutParamPtr(reply, FOUR_CHAR_CODE("klef"), typeBoolean, &leading, sizeof leading);
}

OSErr WEHandleOffsetToPosition(const AppleEvent* event, AppleEvent* reply, SInt32) {
    WEReference we;
    if (OSErr err = record(event, &we)) return err;
    WERec* r = werec(we);
    if (r->inputAreaStart < 0) return offsetinvalid;
    SInt32 offset = 0;
    if (OSErr err = getlong(event, FOUR_CHAR_CODE("ofst"), &offset)) return err;
    // Summed in 64 bits so that a huge offset cannot wrap into the area. The end is exclusive: an
    // area 10..14 accepts 0 to 3 and refuses 4.
    const SInt64 absolute = SInt64(r->inputAreaStart) + offset;
    if (absolute < r->inputAreaStart || absolute >= r->inputAreaEnd) return offsetinvalid;
    LongPoint lp{};
    SInt16 height = 0;
    WEGetPoint(SInt32(absolute), 0, &lp, &height, we);
    r = werec(we);
    const LongRect view = r->viewRect;
    // The vertical test uses the bottom of the line, so a line cut off at the top of the view
    // still passes.
    if (lp.v + height < view.top || lp.v + height > view.bottom || lp.h < view.left || lp.h > view.right)
        return offsetoutsideview;
    Point where;
    WELongPointToPoint(&lp, &where);
    {
        PortGuard guard(r->port ? r->port : GetQDPort());
        LocalToGlobal(&where);
    }
    if (OSErr err = AEPutParamPtr(reply, FOUR_CHAR_CODE("gpos"), typeQDPoint, &where, sizeof where)) return err;
    // The font, size and line metrics come from the record's null style, not from the text at the
    // offset.
    const WENullStyle typing = werec(we)->nullStyle;
    const SInt16 values[4] = {typing.style.tsFont, typing.style.tsSize, typing.ascent, typing.lineHeight};
    const AEKeyword keys[4] = {FOUR_CHAR_CODE("ktxf"), FOUR_CHAR_CODE("ktps"), FOUR_CHAR_CODE("ktas"),
                               FOUR_CHAR_CODE("ktlh")};
    for (int i = 0; i < 4; ++i)
        if (OSErr err = AEPutParamPtr(reply, keys[i], typeSInt16, &values[i], sizeof values[i])) return err;
    return noErr;
}

OSErr WEHandleGetSelectedText(const AppleEvent* event, AppleEvent* reply, SInt32) {
    WEReference we;
    if (OSErr err = record(event, &we)) return err;
    WERec* r = werec(we);
    // An empty selection gives an empty text parameter rather than an error.
    const std::vector<UInt8> bytes(wetext(r) + r->selStart, wetext(r) + r->selEnd);
    return AEPutParamPtr(reply, FOUR_CHAR_CODE("kdat"), typeChar, bytes.data(), Size(bytes.size()));
}

OSErr WEHandleTSMEvent(const AppleEvent* event, AppleEvent* reply) {
    DescType type;
    Size actual;
    AEEventClass eventClass = 0;
    AEEventID eventID = 0;
    if (OSErr err = AEGetAttributePtr(event, keyEventClassAttr, typeType, &type, &eventClass, 4, &actual)) return err;
    if (eventClass != FOUR_CHAR_CODE("tsvc")) return weNotHandledErr;
    if (OSErr err = AEGetAttributePtr(event, keyEventIDAttr, typeType, &type, &eventID, 4, &actual)) return err;
    switch (eventID) {
    // The refcon is passed as 0 because the handlers ignore it and find their record through
    // 'refc'.
    case FOUR_CHAR_CODE("updt"): return WEHandleUpdateActiveInputArea(event, reply, 0);
    case FOUR_CHAR_CODE("p2st"): return WEHandlePositionToOffset(event, reply, 0);
    case FOUR_CHAR_CODE("st2p"): return WEHandleOffsetToPosition(event, reply, 0);
    case FOUR_CHAR_CODE("gtxt"): return WEHandleGetSelectedText(event, reply, 0);
    default: return noErr;
    }
}

// --- the application's handlers ----------------------------------------------------------------

namespace {

using tsmhandler = callbacks::TSMHandlerProcPtr;

constexpr AEEventID tsmevents[4] = {FOUR_CHAR_CODE("updt"), FOUR_CHAR_CODE("p2st"), FOUR_CHAR_CODE("st2p"),
                                    FOUR_CHAR_CODE("gtxt")};
// The four procedures of callback slots 313-316, fetched on the first
// installation, and the entries installed for them (the platform's handler
// type carries a pointer-sized refcon).
tsmhandler tsmprocs[4];
bool tsmfetched = false;

// One entry per slot, as the index must be fixed at compile time to give each event its own
// function pointer. An empty slot answers that the event was not handled.
template <int i> OSErr tsmentry(const AppleEvent* event, AppleEvent* reply, SRefCon refcon) {
    return tsmprocs[i] ? tsmprocs[i](event, reply, SInt32(refcon)) : OSErr(weNotHandledErr);
}
constexpr AEEventHandlerProcPtr tsmentries[4] = {&tsmentry<0>, &tsmentry<1>, &tsmentry<2>, &tsmentry<3>};

} // namespace

OSStatus WEInstallTSMHandlers() {
    if (!tsmfetched) {
        // A table not filled yet (a program that did not start the player)
        // gives the engine's own procedures, which the slots hold.
        const tsmhandler entered[4] = {
            procof<callbacks::updateinputarea>(), procof<callbacks::positiontooffset>(),
            procof<callbacks::offsettoposition>(), procof<callbacks::selectedtext>()};
        static const tsmhandler own[4] = {&WEHandleUpdateActiveInputArea, &WEHandlePositionToOffset,
                                          &WEHandleOffsetToPosition, &WEHandleGetSelectedText};
        // The choice is made slot by slot, so a partly filled table still gets the engine's
        // procedure for each gap.
        for (int i = 0; i < 4; ++i) tsmprocs[i] = entered[i] ? entered[i] : own[i];
        tsmfetched = true;
    }
    OSStatus first = noErr;
    // A failure does not stop the loop: the remaining handlers are still installed, and the first
    // error is the one returned.
    for (int i = 0; i < 4; ++i) {
        const OSErr err = AEInstallEventHandler(FOUR_CHAR_CODE("tsvc"), tsmevents[i], tsmentries[i], 0, false);
        if (err && !first) first = err;
    }
    return first;
}

OSStatus WERemoveTSMHandlers() {
    // Before the first installation there is nothing to remove. The flag stays set after a
    // removal, so later calls do reach the platform.
    if (!tsmfetched) return weHandlerNotFoundErr;
    OSStatus first = noErr;
    for (int i = 0; i < 4; ++i) {
        const OSErr err = AERemoveEventHandler(FOUR_CHAR_CODE("tsvc"), tsmevents[i], tsmentries[i], false);
        if (err && !first) first = err;
    }
    return first;
}
