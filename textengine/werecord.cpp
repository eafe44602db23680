// Records: creation, new text, disposal, selectors, feature bits, user info,
// properties, procedure references and the small utilities of the engine.
#include "foundation/callbacks.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/textservices.h"
#include "state/mainglobals.h"
#include "storage/swap.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// A record is a relocatable block of fields and handles to tables, made by WENew, refilled by
// WEUseText and taken apart by WEDispose. Its hooks are stored as small numbers that index a
// shared procedure table, so the selector tables can read and write them as plain four-byte
// fields. User info and properties are byte lists kept in handles, grown and shrunk through
// _WESplice. A call that may run a handler counts itself in the record, and a disposal asked for
// meanwhile waits until that count is back at zero. Since allocations may move the block, pointers
// into it are fetched again after them.
SInt32 livecount = 0;

// Entries are appended and not removed, so a number handed out by weprocref stays good for the
// rest of the run.
std::vector<WEProcPtr>& procs() {
    static std::vector<WEProcPtr> table;
    return table;
}

// The twelve standard procedures, fetched once.
struct standardprocs {
    // Each is a number from weprocref, not an address, ready to be stored in a hook field as it
    // is.
    UInt32 draw, p2c, c2p, lbrk, wbrk, cbyt, ctyp, clik, hidr, eras, dtsm;
};


const standardprocs& standard() {
    // The choice is made on the first call and kept, so the callback table has to be filled before
    // the first record is made if its entries are to be used.
    static const standardprocs s = [] {
        // The callback table holds the same procedures once it is filled; a
        // table not filled yet gives the engine's own.
        auto pick = [](auto entered, decltype(entered) own) {
            return weprocref(entered ? entered : own);
        };
        standardprocs out{};
        out.draw = pick(procof<callbacks::stddrawtext>(), &_WEStdDrawText);
        out.p2c = pick(procof<callbacks::stdpixeltochar>(), &_WEStdPixelToChar);
        out.c2p = pick(procof<callbacks::stdchartopixel>(), &_WEStdCharToPixel);
        out.lbrk = pick(procof<callbacks::romanlinebreak>(),
                        &_WERomanLineBreak); // one script: the Roman break
        out.wbrk = pick(procof<callbacks::stdwordbreak>(), &_WEStdWordBreak);
        out.cbyt = pick(procof<callbacks::stdcharbyte>(), &_WEStdCharByte);
        out.ctyp = pick(procof<callbacks::stdchartype>(), &_WEStdCharType);
        out.clik = pick(procof<callbacks::stdclickloop>(), &_WEStdClickLoop);
        out.hidr = pick(procof<callbacks::stdhilitedroparea>(), &_WEStdHiliteDropArea);
        out.eras = pick(procof<callbacks::stderase>(), &_WEStdErase);
        out.dtsm = pick(procof<callbacks::stddrawtsmhilite>(), &_WEStdDrawTSMHilite);
        return out;
    }();
    return s;
}

// The selector table: tag and the field's offset in the record, ended by a
// row that names no field.
#define WEFIELD(f) SInt32(offsetof(WERec, f))
// The fields named here must be four bytes wide, because _WEGetField and _WESetField copy just
// that much. The end row has to stay last: the lookup has no other bound.
const WESelectorRow mainselectors[] = {
    {FOUR_CHAR_CODE("refc"), WEFIELD(refCon)},     {FOUR_CHAR_CODE("text"), WEFIELD(hText)},
    {FOUR_CHAR_CODE("ausd"), WEFIELD(ausdValue)},  {FOUR_CHAR_CODE("c2p "), WEFIELD(c2pHook)},
    {FOUR_CHAR_CODE("cbyt"), WEFIELD(cbytHook)},   {FOUR_CHAR_CODE("ctyp"), WEFIELD(ctypHook)},
    {FOUR_CHAR_CODE("clik"), WEFIELD(clikHook)},   {FOUR_CHAR_CODE("draw"), WEFIELD(drawHook)},
    {FOUR_CHAR_CODE("dtsm"), WEFIELD(dtsmHook)},   {FOUR_CHAR_CODE("eras"), WEFIELD(erasHook)},
    {FOUR_CHAR_CODE("ff2n"), WEFIELD(ff2nHook)},   {FOUR_CHAR_CODE("fn2f"), WEFIELD(fn2fHook)},
    {FOUR_CHAR_CODE("flux"), WEFIELD(fluxHook)},   {FOUR_CHAR_CODE("hidn"), WEFIELD(hidnHook)},
    {FOUR_CHAR_CODE("lbrk"), WEFIELD(lbrkHook)},   {FOUR_CHAR_CODE("p2c "), WEFIELD(p2cHook)},
    {FOUR_CHAR_CODE("scrl"), WEFIELD(scrlHook)},   {FOUR_CHAR_CODE("wbrk"), WEFIELD(wbrkHook)},
    {FOUR_CHAR_CODE("post"), WEFIELD(postHook)},   {FOUR_CHAR_CODE("pre "), WEFIELD(preHook)},
    {FOUR_CHAR_CODE("tsmd"), WEFIELD(tsmDocument)}, {FOUR_CHAR_CODE("undo"), WEFIELD(undoHook)},
    {FOUR_CHAR_CODE("prep"), WEFIELD(prepHook)},   {FOUR_CHAR_CODE("prop"), WEFIELD(properties)},
    {FOUR_CHAR_CODE("drag"), WEFIELD(currentDrag)}, {FOUR_CHAR_CODE("ptrk"), WEFIELD(ptrkHook)},
    {FOUR_CHAR_CODE("hidr"), WEFIELD(hidrHook)},   {FOUR_CHAR_CODE("xdrg"), WEFIELD(xdrgHook)},
    {FOUR_CHAR_CODE("tluc"), WEFIELD(tlucValue)},  {0, weNoSelectorField},
};
#undef WEFIELD
// 29 selectors and the end row; a row added or dropped has to be matched here.
static_assert(sizeof mainselectors / sizeof mainselectors[0] == 30);

using propertyheader = wepropertyheader;

SInt32 findproperty(Handle block, OSType creator, OSType tag, UInt32* size) { return wefindproperty(block, creator, tag, size); }

void freeobjects(WERec* r) {
    for (SInt32 i = 0; i < r->nStyles; ++i) {
        WEStyleEntry* e = westyles(r) + i;
        const SInt32 count = e->refCount;
        const Handle object = e->style.tsObject;
        if (count > 0 && object) {
            // The entry lets go of the object before it is freed, so the table does not name a
            // freed object while _WEFreeObject runs.
            e->style.tsObject = Handle();
            _WEFreeObject(object);
        }
        // The entry is looked up again rather than through e, since freeing an object may have
        // moved the table. With the counts at 0 the caller must give back a count to the entries
        // it goes on using.
        westyles(r)[i].refCount = 0;
    }
}

void releaseall(WERec* r) {
    // Null fields are passed over, which lets WENew call this on a record only partly built.
    // objectSentinel is not listed because WENew makes it name the same block as hObjectChain.
    Handle* handles[] = {&r->hText, &r->hLines, &r->hStyles, &r->hStyleRuns, &r->hRulers, &r->hParaRuns,
                         &r->hUserInfo, &r->hObjectChain, &r->properties, &r->objectHandlers};
    for (Handle* h : handles) {
        Handle copy = *h;
        _WEForgetHandle(&copy);
        *h = copy;
    }
    RgnHandle region = r->viewRgn;
    _WEForgetRgn(&region);
    r->viewRgn = region;
    // The field is cleared after the disposal so that a second pass finds nothing to release.
    if (r->offscreen) {
        DisposeGWorld(r->offscreen);
        r->offscreen = GrafPtr();
    }
}

} // namespace

// --- procedure references ---------------------------------------------------------

UInt32 weprocref(WEProcPtr proc) {
    // Zero is kept for no procedure, so a cleared record has empty hooks. Numbers begin at 1, and
    // asking again for a known procedure gives its old number.
    if (!proc) return 0;
    auto& table = procs();
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i] == proc) return UInt32(i + 1);
    table.push_back(proc);
    return UInt32(table.size());
}

WEProcPtr weproc(UInt32 ref) {
    auto& table = procs();
    // Zero and numbers beyond the table give null, so a caller can test the result before calling
    // it.
    return ref >= 1 && ref <= table.size() ? table[ref - 1] : nullptr;
}

// --- utilities ------------------------------------------------------------------------

OSErr _WEAllocate(Size size, SInt16 options, Handle* h) {
    *h = (options & 1) ? NewHandleClear(size) : NewHandle(size);
    // A null handle is always matched by an error: when MemError reports nothing, memFullErr
    // stands in. Of the options only bit 1, clearing, is acted on here.
    if (!*h) {
        const OSErr err = MemError();
        return err ? err : OSErr(memFullErr);
    }
    return noErr;
}

void _WEForgetHandle(Handle* h) {
    // Disposes only a handle that is there and then leaves null behind, so that forgetting the
    // same variable twice does no harm.
    if (*h) DisposeHandle(*h);
    *h = Handle();
}

OSErr _WECreateNewRgn(RgnHandle* rgn) {
    *rgn = NewRgn();
    return *rgn ? noErr : memFullErr;
}

void _WEForgetRgn(RgnHandle* rgn) {
    if (*rgn) DisposeRgn(*rgn);
    *rgn = RgnHandle();
}

OSErr _WESplice(Handle h, const void* data, SInt32 delta, SInt32 offset) {
    if (!h) return nilHandleErr;
    // A splice of nothing still checks its offset, where -1 stands for the end.
    if (delta == 0) {
        const Size size = GetHandleSize(h);
        return offset < -1 || offset > size ? paramErr : noErr;
    }
    // The size from the lookup that reads it; a stale handle's 0 is refused
    // below, or by the resize that follows.
    Size size = 0;
    (void)derefreadsize(h, &size);
    if (delta > 0) {
        // Insertion: -1 appends. With 10 bytes, a delta of 4 and offset 6, bytes 6 to 9 move to 10
        // to 13 and the new data fills 6 to 9.
        if (offset == -1) offset = SInt32(size);
        if (offset < 0 || offset > size) return paramErr;
        SetHandleSize(h, size + delta);
        if (OSErr err = MemError()) return err;
        // Taken only after the resize, which may move the block. For the same reason data must not
        // point into h.
        UInt8* p = deref(h);
        // Bytes put at the end move nothing.
        if (offset < size) std::memmove(p + offset + delta, p + offset, std::size_t(size - offset));
        // Without data the gap is opened and keeps whatever bytes were there; the caller has to
        // fill it.
        if (data) std::memcpy(p + offset, data, std::size_t(delta));
        return noErr;
    }
    // Deletion: -1 means the last -delta bytes, so a delta of -4 on 10 bytes starts at 6.
    if (offset == -1) offset = SInt32(size + delta);
    // The end of the removed part is offset - delta: on 10 bytes with a delta of -4, offset 6 is
    // the last one accepted.
    if (offset < 0 || offset - delta > size) return paramErr;
    UInt8* p = deref(h);
    // The tail is moved down before the block shrinks; the other way round its bytes would already
    // be cut off.
    std::memmove(p + offset, p + offset - delta, std::size_t(size - (offset - delta)));
    SetHandleSize(h, size + delta);
    return MemError();
}

Boolean _WEBlockCmp(const void* a, const void* b, SInt32 count) {
    // True means equal, the reverse of memcmp's zero, and blocks of no length are equal.
    return count < 1 || std::memcmp(a, b, std::size_t(count)) == 0;
}

void _WEBlockClr(void* p, SInt32 count) {
    if (count > 0) std::memset(p, 0, std::size_t(count));
}

void _WEReorder(SInt32* a, SInt32* b) {
    if (*a > *b) std::swap(*a, *b);
}

SInt32 _WEPinInRange(SInt32 value, SInt32 low, SInt32 high) {
    return value < low ? low : value > high ? high : value;
}

void _WESetStandardHooks(WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    const standardprocs& s = standard();
    // Only an empty slot is filled, so a hook set by the caller survives. Running this again is
    // harmless, and WESetInfo relies on that.
    auto fill = [](UInt32& slot, UInt32 proc) {
        if (!slot) slot = proc;
    };
    UInt32 v;
#define WEFILL(field, proc) (v = r->field, fill(v, s.proc), r->field = v)
    WEFILL(drawHook, draw);
    WEFILL(p2cHook, p2c);
    WEFILL(c2pHook, c2p);
    WEFILL(lbrkHook, lbrk);
    WEFILL(wbrkHook, wbrk);
    WEFILL(cbytHook, cbyt);
    WEFILL(ctypHook, ctyp);
    WEFILL(clikHook, clik);
    WEFILL(hidrHook, hidr);
    WEFILL(erasHook, eras);
    WEFILL(dtsmHook, dtsm);
#undef WEFILL
}

void _WEResetStyleTable(WEReference we) {
    // The style counts are all 0 after this, so the caller must count again the entries its runs
    // use.
    if (WERec* r = werec(we)) freeobjects(r);
}

// --- long coordinates -------------------------------------------------------------------

void WEPointToLongPoint(Point p, LongPoint* lp) { *lp = LongPoint{p.v, p.h}; }

void WESetLongRect(LongRect* r, SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    *r = LongRect{top, left, bottom, right};
}

void WERectToLongRect(const Rect* rect, LongRect* longRect) {
    *longRect = LongRect{rect->top, rect->left, rect->bottom, rect->right};
}

// The result stays within -32767 and 32767, so its negative fits 16 bits as well: 40000 gives
// 32767 and -32768 gives -32767.
static SInt16 narrow(SInt32 v) { return SInt16(v > 32767 ? 32767 : v <= -32768 ? -32767 : v); }

void WELongRectToRect(const LongRect* l, Rect* rect) {
    *rect = Rect{narrow(l->top), narrow(l->left), narrow(l->bottom), narrow(l->right)};
}

void WELongPointToPoint(const LongPoint* lp, Point* p) { *p = Point{narrow(lp->v), narrow(lp->h)}; }

void WEOffsetLongRect(LongRect* rect, SInt32 h, SInt32 v) {
    rect->left += h;
    rect->right += h;
    rect->top += v;
    rect->bottom += v;
}

void WEInsetLongRect(LongRect* rect, SInt32 h, SInt32 v) {
    // Positive amounts shrink the rectangle from both sides, negative ones widen it; a width of 10
    // inset by 3 becomes 4.
    rect->left += h;
    rect->right -= h;
    rect->top += v;
    rect->bottom -= v;
}

Boolean WELongPointInLongRect(const LongPoint* p, const LongRect* r) {
    // Top and left belong to the rectangle, bottom and right do not, so a point on the edge shared
    // by two rectangles is in only one of them.
    return p->v >= r->top && p->v < r->bottom && p->h >= r->left && p->h < r->right;
}

// --- life ---------------------------------------------------------------------------------

OSErr WENew(const LongRect* destRect, const LongRect* viewRect, UInt32 features, WEReference* we) {
    *we = WEReference();
    Handle h;
    // The block comes cleared, so fields not set below are zero or null, which the cleanup after a
    // failure depends on.
    if (OSErr err = _WEAllocate(sizeof(WERec), 1, &h)) return err;
    // Value 1 asks for cleared blocks and 2 is added for temporary memory when that feature is on.
    const SInt16 options = (features & (1u << weFUseTempMem)) ? 3 : 1;
    WERec* r = werec(h);
    r->port = GetQDPort();
    struct table {
        Handle WERec::*field;
        Size size;
    };
    // The sizes are those of an empty text: lines and runs need one entry and a closing one,
    // styles and rulers one entry, and user info the eight zero bytes that end its list.
    const table tables[] = {{&WERec::hText, 0},
                            {&WERec::hLines, 2 * sizeof(WELine)},
                            {&WERec::hStyles, sizeof(WEStyleEntry)},
                            {&WERec::hStyleRuns, 2 * sizeof(WERunEntry)},
                            {&WERec::hRulers, sizeof(WERulerEntry)},
                            {&WERec::hParaRuns, 2 * sizeof(WERunEntry)},
                            {&WERec::hUserInfo, 8},
                            {&WERec::hObjectChain, sizeof(WEObjectDesc)}};
    OSErr err = noErr;
    for (const table& t : tables) {
        Handle made;
        err = _WEAllocate(t.size, t.field == &WERec::hUserInfo || t.field == &WERec::hObjectChain ? 1 : options,
                          &made);
        // Fetched again after each allocation, before the error is tested, since the allocation
        // may have moved the record.
        r = werec(h);
        if (err) break;
        r->*t.field = made;
    }
    if (!err) {
        RgnHandle region;
        err = _WECreateNewRgn(&region);
        r = werec(h);
        if (!err) r->viewRgn = region;
    }
    if (err) {
        // Releases the tables made so far, the rest being null. The caller's reference was set to
        // null at the start and stays so.
        releaseall(werec(h));
        DisposeHandle(h);
        return err;
    }
    r->flags = weFColorQD | weFFastFontInfo | wecapabilities();
    r->nLines = r->nStyles = r->nRuns = r->nRulers = r->nParas = 1;
    if (viewRect) r->viewRect = *viewRect;
    if (destRect) r->destRect = *destRect;
    // Offsets begin at 0, so -1 is the value that says there is no inline input area and no drag
    // caret.
    r->inputAreaStart = r->inputAreaEnd = r->dragCaretOffset = -1;
    // No click yet: the first one cannot repeat it, however early the clock.
    r->clickOffset = r->objectClickOffset = -1;
    r->features = features;
    // The hooks are in place before the font metrics and the first layout are worked out below.
    _WESetStandardHooks(h);
    r = werec(h);
    {
        Rect view;
        LongRect lv = r->viewRect;
        WELongRectToRect(&lv, &view);
        RectRgn(r->viewRgn, &view);
    }
    // One run starts at 0 with table entry 0, and the closing run stands one past the text length,
    // which is 1 for empty text. WEUseText keeps the same rule with length + 1.
    const WERunEntry initial[2] = {{0, 0}, {1, -1}};
    std::memcpy(westyleruns(r), initial, sizeof initial);
    std::memcpy(weparruns(r), initial, sizeof initial);
    westyles(r)[0].refCount = 1;
    WERulerEntry* ruler = werulers(r);
    ruler->refCount = 1;
    ruler->ruler.direction = weDirDefault;
    WEObjectDesc* sentinel = derefas<WEObjectDesc>(r->hObjectChain);
    sentinel->objectOffset = 1;
    // The chain starts out holding just the closing entry, at length + 1 like the closing runs, so
    // both fields name one block.
    r->objectSentinel = r->hObjectChain;

    WENullStyle first{};
    first.style.tsBackColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
    first.style.tsTransferMode = 1;
    WEStyle port{};
    // The first style takes its font, face, size and color from the current port; without a port
    // those values stay zero.
    if (GrafPtr current = GetQDPort()) {
        port.tsFont = GetPortTextFont(current);
        port.tsFace = UInt8(GetPortTextFace(current));
        port.tsSize = GetPortTextSize(current);
        GetForeColor(&port.tsColor);
    }
    _WECopyStyle(&port, &first.style, 0, weDoFont | weDoFace | weDoSize | weDoColor | weDoReplaceFace);
    err = _WECalcFontMetrics(&first, h);
    r = werec(h);
    if (!err) {
        WEStyleEntry* entry = westyles(r);
        entry->lineHeight = first.lineHeight;
        entry->ascent = first.ascent;
        entry->style = first.style;
        // The typing style begins equal to the only style entry, metrics included.
        r->nullStyle = first;
        err = WECalText(h);
    }
    if (!err && mainglobals.allowtsm) err = _WERegisterWithTSM(h);
    if (err) {
        releaseall(werec(h));
        DisposeHandle(h);
        return err;
    }
    // Counted only when nothing can fail any more, so that the single decrement in WEDispose
    // matches it.
    ++livecount;
    *we = h;
    return noErr;
}

void WEDispose(WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    // A handler run from inside a call on the record (its field deleted by
    // a click's or a new object's handler, or by a drop's): the call goes on
    // with the record, which goes when the last such call ends.
    if (r->holds) {
        r->disposelater = 1;
        // No longer the field's: it draws where nothing is seen.
        r->port = weprivateport();
        return;
    }
    // The undo and redo actions go while the record is still whole, and the record is looked up
    // again between the two.
    _WEForgetAction(&r->undoStack);
    _WEForgetAction(&werec(we)->redoStack);
    r = werec(we);
    // The field's scroll bar goes with its record.
    ControlRef bar = 0;
    Size size = 0;
    // The bar is the field's property, so it must be read before releaseall frees the property
    // list. The size and owner tests pass over a missing, odd-sized or ownerless entry.
    if (WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scrl"), sizeof bar, &size, &bar,
                      we) == noErr &&
        size == sizeof bar && bar && GetControlOwner(bar)) {
        MoveControl(bar, 0, 0);
        SizeControl(bar, 0, 0);
        HideControl(bar);
        DisposeControl(bar);
    }
    r = werec(we);
    if (const TSMDocumentID document = r->tsmDocument) {
        // The record forgets the document before it is deleted, so code running during the
        // deletion does not find a document that is going away.
        r->tsmDocument = 0;
        DeleteTSMDocument(document);
        r = werec(we);
    }
    // Objects go first, because they are found through the style table that releaseall frees.
    freeobjects(r);
    releaseall(r);
    DisposeHandle(we);
    --livecount;
}

SInt32 wecount() { return livecount; }

recordhold::recordhold(WEReference we) : we_(we) {
    // Holds nest by counting. A null reference leaves we_ null, and the destructor then has
    // nothing to release.
    if (WERec* r = werec(we)) ++r->holds;
    else we_ = WEReference();
}

recordhold::~recordhold() {
    WERec* r = werec(we_);
    if (!r || !r->holds) return;
    // The count is at 0 before WEDispose runs, so the disposal is not put off again. If a handler
    // deletes the field during WEPut inside another held call, WEPut's end leaves 1 hold and the
    // outer call's end disposes the record.
    if (--r->holds == 0 && r->disposelater) WEDispose(we_);
}

OSErr _WERegisterWithTSM(WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    // The answer that no application registered with the text services
    // leaves a working document all the same.
    constexpr OSErr neverregistered = -2504;
    const OSType interfaces[1] = {FOUR_CHAR_CODE("tsvc")};
    TSMDocumentID document = 0;
    // The document carries the record's handle number as its reference value, which lets a text
    // services handler get back to the record.
    const OSErr err = NewTSMDocument(1, interfaces, &document, SInt32(we.id));
    if (err != noErr && err != neverregistered) return err;
    werec(we)->tsmDocument = document;
    return noErr;
}

void WEStopInlineSession(WEReference we) {
    // Nothing happens unless an input area is open, which an inputAreaStart of 0 or more tells.
    // Callers fetch the selection after this call, since fixing the text may change it.
    WERec* r = werec(we);
    // The session ends either way; short of memory its text goes in as far as it fits.
    if (r && r->inputAreaStart >= 0 && r->tsmDocument) (void)FixTSMDocument(r->tsmDocument);
}

OSErr WEUseText(Handle text, WEReference we) {
    WERec* r = werec(we);
    if (!r || !text) return nilHandleErr;
    // The tables are sized first, while nothing has changed: a table that
    // must grow may find no memory, and one that shrinks keeps its block.
    for (Handle table : {r->hStyleRuns, r->hParaRuns, r->hLines}) {
        const Size size = table == r->hLines ? Size(2 * sizeof(WELine)) : Size(2 * sizeof(WERunEntry));
        // A table that is large enough already is left for the shrink further down. This keeps the
        // possible failures ahead of the first change, and until then the text handle still
        // belongs to the caller.
        if (GetHandleSize(table) >= size) continue;
        SetHandleSize(table, size);
        if (MemError() != noErr) return memFullErr;
        r = werec(we);
    }
    // Saved actions hold offsets into the old text and would mean nothing in the new one.
    WEClearUndo(we);
    r = werec(we);
    r->modCount = 0;
    freeobjects(r);
    for (SInt32 i = 0; i < r->nRulers; ++i) werulers(r)[i].refCount = 0;
    // From here the record owns the handle it was given. Passing the text it already has is
    // allowed, hence the test before disposing.
    if (r->hText != text) DisposeHandle(r->hText);
    r->hText = text;
    r->textLength = SInt32(GetHandleSize(text));
    const SInt32 length = r->textLength;

    // The arrays down to one run and the sentinel: a shrink cannot fail.
    SetHandleSize(r->hStyleRuns, 2 * sizeof(WERunEntry));
    SetHandleSize(r->hParaRuns, 2 * sizeof(WERunEntry));
    SetHandleSize(r->hLines, 2 * sizeof(WELine));
    r = werec(we);
    WERunEntry* runs = westyleruns(r);
    // runIndex is left alone, so the whole new text takes the style of the old first run. For 12
    // bytes the closing run stands at 13.
    runs[0].runStart = 0;
    runs[1] = WERunEntry{length + 1, -1};
    r->nRuns = 1;
    // freeobjects set the counts to 0; the one style still in use gets its count back, and the
    // ruler below likewise.
    westyles(r)[runs[0].runIndex].refCount = 1;
    WERunEntry* paras = weparruns(r);
    paras[0].runStart = 0;
    paras[1] = WERunEntry{length + 1, -1};
    r->nParas = 1;
    werulers(r)[paras[0].runIndex].refCount = 1;
    derefas<WEObjectDesc>(r->hObjectChain)->objectOffset = length + 1;
    WELine* lines = welines(r);
    lines[0] = WELine{};
    lines[1] = WELine{};
    // One line spanning the whole text. Line breaks are not worked out here, so a layout has to
    // follow before the lines are relied on.
    lines[1].lineStart = length;
    r->nLines = 1;
    r->selStart = r->selEnd = 0;
    r->pendingByte = 0;
    r->clickCount = 0;
    r->inputAreaStart = r->inputAreaEnd = r->dragCaretOffset = -1;
    r->flags &= ~weFNullStyleValid;
    return noErr;
}

SInt32 WEVersion() { return 0x02006003; }

// The buffer must have room for 32 bytes; the number 7 gives picture7.tiff.
void maketiffname(char* buffer, unsigned long number) { std::snprintf(buffer, 32, "picture%lu.tiff", number); }

OSErr WEGetInfo(OSType selector, void* info, WEReference we) {
    WERec* r = werec(we);
    if (!r || !info) return paramErr;
    // Writes four bytes to info, whatever the selector, so the caller's variable must be at least
    // that large.
    return _WEGetField(mainselectors, selector, info, r);
}

OSErr WESetInfo(OSType selector, const void* info, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    const OSErr err = info ? _WESetField(mainselectors, selector, info, r) : OSErr(paramErr);
    // Brings back the standard procedure for a hook just set to 0: setting 'draw' to 0 restores
    // the standard drawing. Hooks without a standard procedure stay empty.
    _WESetStandardHooks(we);
    return err;
}

const WESelectorRow* _WEMainSelectorTable() { return mainselectors; }

// --- selector tables ---------------------------------------------------------------------------

const WESelectorRow* _WELookupSelector(const WESelectorRow* table, OSType tag, SInt32* field) {
    // An unknown tag stops at the end row, whose field is weNoSelectorField, so the result is
    // never null and callers test the field.
    const WESelectorRow* row = table;
    while (row->tag != 0 && row->tag != tag) ++row;
    if (field) *field = row->field;
    return row;
}

OSErr _WEGetField(const WESelectorRow* table, OSType tag, void* value, const void* base) {
    SInt32 field = weNoSelectorField;
    _WELookupSelector(table, tag, &field);
    if (field == weNoSelectorField || !value || !base) return paramErr;
    std::memcpy(value, static_cast<const UInt8*>(base) + field, 4);
    return noErr;
}

OSErr _WESetField(const WESelectorRow* table, OSType tag, const void* value, void* base) {
    SInt32 field = weNoSelectorField;
    _WELookupSelector(table, tag, &field);
    if (field == weNoSelectorField || !value || !base) return paramErr;
    // Copied as raw bytes without regard to the field's type, which is why each row must name a
    // four-byte field. A handle stored this way is not duplicated, nor is the old one disposed.
    std::memcpy(static_cast<UInt8*>(base) + field, value, 4);
    return noErr;
}

OSErr _WECopyAEDescData(const AEDesc* desc, Handle h) {
    if (!h) return nilHandleErr;
    const Handle data = desc ? desc->dataHandle : Handle();
    const Size size = data ? GetHandleSize(data) : 0;
    // A missing descriptor or data handle gives size 0, so h is emptied rather than left with old
    // contents. Both pointers are taken only after this resize.
    SetHandleSize(h, size);
    if (OSErr err = MemError()) return err;
    if (size > 0) std::memcpy(deref(h), derefread(data), std::size_t(size));
    return noErr;
}

SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we) {
    WERec* r = werec(we);
    // The range keeps the shift below within 32 bits. An answer of 0 therefore means either a
    // clear bit or a refused call.
    if (!r || feature < 0 || feature > 31) return 0;
    const UInt32 bit = 1u << feature;
    // Read before the change, so the caller can put the old setting back. An action that is none
    // of the three only reads.
    const SInt16 previous = (r->features & bit) ? 1 : 0;
    if (action == weBitSet) r->features |= bit;
    else if (action == weBitClear) r->features &= ~bit;
    else if (action == weBitToggle) r->features ^= bit;
    return previous;
}

// --- user info -------------------------------------------------------------------------------

namespace {
// Index of the pair with the tag in the list, or of the terminator (found false).
SInt32 findpair(Handle list, FourCharCode tag, bool* found) {
    Size size = 0;
    const UInt8* p = derefreadsize(list, &size);
    SInt32 i = 0;
    // The list is made of eight-byte pairs, tag then value, closed by a pair with tag 0. A fresh
    // record has just that closing pair, so a search there answers index 0, not found.
    for (; p && (i + 1) * 8 <= size; ++i) {
        UInt32 t;
        std::memcpy(&t, p + i * 8, 4);
        // A tag of 0 must not match, or the closing pair would pass for an entry.
        if (t == tag && tag != 0) {
            *found = true;
            return i;
        }
        if (t == 0) break;
    }
    *found = false;
    return i;
}
} // namespace

OSErr WEGetUserInfo(FourCharCode tag, SInt32* value, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    bool found;
    const SInt32 i = findpair(r->hUserInfo, tag, &found);
    if (!found) return weUndefinedSelectorErr;
    if (value) std::memcpy(value, derefread(r->hUserInfo) + i * 8 + 4, 4);
    return noErr;
}

OSErr WESetUserInfo(FourCharCode tag, SInt32 value, WEReference we) {
    WERec* r = werec(we);
    if (!r || tag == 0) return paramErr;
    bool found;
    const SInt32 i = findpair(r->hUserInfo, tag, &found);
    if (found) {
        std::memcpy(deref(r->hUserInfo) + i * 8 + 4, &value, 4);
        return noErr;
    }
    UInt8 pair[8];
    std::memcpy(pair, &tag, 4);
    std::memcpy(pair + 4, &value, 4);
    // The index found is that of the closing pair, so the new pair goes in before it and the list
    // stays closed: the first tag lands at 0 and the end moves to byte 8.
    return _WESplice(r->hUserInfo, pair, 8, i * 8);
}

OSErr WERemoveUserInfo(FourCharCode tag, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    bool found;
    const SInt32 i = findpair(r->hUserInfo, tag, &found);
    if (!found) return weUndefinedSelectorErr;
    // The pairs behind it move down by eight bytes, so indexes from an earlier findpair no longer
    // hold.
    return _WESplice(r->hUserInfo, nullptr, -8, i * 8);
}

// --- properties -------------------------------------------------------------------------------

OSErr WESetProperty(OSType creator, OSType tag, Size size, const void* value, WEReference we) {
    WERec* r = werec(we);
    if (!r || size < 0 || (size > 0 && !value)) return paramErr;
    // The list is made on the first property set, so a null handle elsewhere simply means that
    // there are none.
    if (!r->properties) {
        Handle made = NewHandle(0);
        if (!made) return memFullErr;
        werec(we)->properties = made;
        r = werec(we);
    }
    UInt32 oldsize = 0;
    const SInt32 at = findproperty(r->properties, creator, tag, &oldsize);
    if (at >= 0 && oldsize == UInt32(size)) {
        // A value of the same size is written over the old one: nothing to
        // grow, nothing that can fail.
        if (size) std::memcpy(deref(r->properties) + at + sizeof(propertyheader), value, std::size_t(size));
        return noErr;
    }
    if (at >= 0)
        if (OSErr err = _WESplice(r->properties, nullptr, -SInt32(sizeof(propertyheader) + oldsize), at)) return err;
    const propertyheader header{creator, tag, UInt32(size)};
    // Header and value are joined first so that one splice adds the item, and a failure there
    // cannot leave a header without its value.
    std::vector<UInt8> item(sizeof header + std::size_t(size));
    std::memcpy(item.data(), &header, sizeof header);
    if (size) std::memcpy(item.data() + sizeof header, value, std::size_t(size));
    // The item goes at the end of the list, so a value that changes its size also changes its
    // place, and offsets found before are out of date.
    return _WESplice(r->properties, item.data(), SInt32(item.size()), -1);
}

OSErr WEGetProperty(OSType creator, OSType tag, Size size, Size* actualSize, void* value,
                    WEReference we) {
    WERec* r = werec(we);
    if (!r || size < 0) return paramErr;
    if (!r->properties) return wePropertyNotFoundErr;
    UInt32 itemsize = 0;
    const SInt32 at = findproperty(r->properties, creator, tag, &itemsize);
    if (at < 0) return wePropertyNotFoundErr;
    // Reported before the fit is tested. A caller can pass a null value to learn the size, then
    // ask again with a buffer that is large enough.
    if (actualSize) *actualSize = Size(itemsize);
    if (!value) return noErr;
    // The caller's buffer holds size bytes: an item that does not fit is
    // refused whole, never cut short nor written past the buffer.
    if (Size(itemsize) > size) return paramErr;
    std::memcpy(value, derefread(r->properties) + at + sizeof(propertyheader), itemsize);
    return noErr;
}

OSErr WERemoveProperty(OSType creator, OSType tag, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    if (!r->properties) return wePropertyNotFoundErr;
    UInt32 itemsize = 0;
    const SInt32 at = findproperty(r->properties, creator, tag, &itemsize);
    if (at < 0) return wePropertyNotFoundErr;
    // Header and value go together, so the next item's header closes up to where this one began.
    return _WESplice(r->properties, nullptr, -SInt32(sizeof(propertyheader) + itemsize), at);
}

OSErr wecopyproperties(OSType creator, Handle out, WEReference we) {
    WERec* r = werec(we);
    if (!r || !out) return paramErr;
    std::vector<UInt8> flat;
    Size total = 0;
    const UInt8* p = r->properties ? derefreadsize(r->properties, &total) : nullptr;
    for (Size at = 0; p && at + Size(sizeof(wepropertyheader)) <= total;) {
        wepropertyheader h;
        std::memcpy(&h, p + at, sizeof h);
        if (Size(h.size) > total - at - Size(sizeof h)) break;  // a damaged list ends here
        if (h.creator == creator) {
            // In the flat form an item is its tag and size, four bytes each with the high byte
            // first, then the value; a 4-byte value takes 12 bytes. The creator is left out, and
            // wesetproperties is given it again.
            UInt8 head[8];
            byteswap::putbe32(head, h.tag);
            byteswap::putbe32(head + 4, h.size);
            flat.insert(flat.end(), head, head + 8);
            flat.insert(flat.end(), p + at + sizeof h, p + at + sizeof h + h.size);
        }
        at += Size(sizeof h) + Size(h.size);
    }
    // PtrAndHand appends, so what out already holds stays in front. With nothing to copy out is
    // left as it is.
    return flat.empty() ? OSErr(noErr) : PtrAndHand(flat.data(), out, Size(flat.size()));
}

OSErr wesetproperties(OSType creator, const UInt8* flat, Size size, WEReference we) {
    if (!werec(we) || size < 0 || (size > 0 && !flat)) return paramErr;
    // The whole list is walked once before a property is set, so a list cut short is refused with
    // the record unchanged. Testing for 8 bytes first keeps the size from being read past the end.
    for (Size at = 0; at < size;) {
        if (size - at < 8 || Size(byteswap::be32(flat + at + 4)) > size - at - 8) return paramErr;
        at += 8 + Size(byteswap::be32(flat + at + 4));
    }
    for (Size at = 0; at < size;) {
        const Size length = Size(byteswap::be32(flat + at + 4));
        // A failure here stops the walk, and the properties set before it keep their new values.
        if (OSErr err = WESetProperty(creator, byteswap::be32(flat + at), length, flat + at + 8, we)) return err;
        at += 8 + length;
    }
    return noErr;
}

// --- small fields -----------------------------------------------------------------------------

SInt32 WEGetModCount(WEReference we) {
    WERec* r = werec(we);
    return r ? SInt32(r->modCount) : 0;
}

void WEResetModCount(WEReference we) {
    if (WERec* r = werec(we)) {
        r->modCount = 0;
        // Undo goes with the count, so no action remains that could lead back to a state before
        // the reset.
        WEClearUndo(we);
    }
}

SInt32 WEGetReference(WEReference we) {
    WERec* r = werec(we);
    return r ? r->refCon : 0;
}

void WESetReference(SInt32 reference, WEReference we) {
    if (WERec* r = werec(we)) r->refCon = reference;
}

GrafPtr WEGetPort(WEReference we) {
    WERec* r = werec(we);
    return r ? GrafPtr(r->port) : GrafPtr();
}

void WESetPort(GrafPtr port, WEReference we) {
    if (WERec* r = werec(we)) r->port = port;
}

// --- the standard click loop and drop hilite ----------------------------------------------------

Boolean _WEStdClickLoop(WEReference we) {
    WERec* r = werec(we);
    // Each way out returns true; the result says nothing about whether the text scrolled.
    if (!r || !wefeature(r, weFAutoScroll)) return true;
    Point mouse;
    GetMouse(&mouse);
    const LongRect view = r->viewRect, dest = r->destRect;
    // The field's margins: the text is scrolled to its end when its last line
    // stands on the bottom margin.
    Rect margins{};
    Size size = 0;
    if (WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("marg"), sizeof margins, &size,
                      &margins, we) != noErr ||
        size != sizeof margins)
        margins = Rect{};
    // How far the text has moved up from its top margin, and below how far it can go. With no
    // margins, a view of 0 to 100 and text of -30 to 270, scrolled is 30 and limit is 300 - 100 =
    // 200.
    const SInt32 scrolled = view.top - dest.top + margins.top;
    const SInt32 limit = (dest.bottom - dest.top) - (view.bottom - view.top) + margins.top + margins.bottom;
    // The step grows with the mouse's distance from the view, held to 50 and to what is left to
    // scroll. With the mouse 40 above the view and 30 scrolled, the step is 40 / 2 + 1 = 21.
    SInt32 dv = 0, dh = 0;
    if (mouse.v > view.bottom && scrolled < limit)
        dv = std::max<SInt32>(std::max<SInt32>((view.bottom - mouse.v) / 2 + 1, scrolled - limit), -50);
    else if (mouse.v < view.top && scrolled > 0)
        dv = std::min<SInt32>(std::min<SInt32>(scrolled, (view.top - mouse.v) / 2 + 1), 50);
    // The horizontal case works the same way but leaves the margins out.
    const SInt32 hscrolled = view.left - dest.left;
    const SInt32 hlimit = (dest.right - dest.left) - (view.right - view.left);
    if (mouse.h > view.right && hscrolled < hlimit)
        dh = std::max<SInt32>(std::max<SInt32>((view.right - mouse.h) / 2 + 1, hscrolled - hlimit), -50);
    else if (mouse.h < view.left && hscrolled > 0)
        dh = std::min<SInt32>(std::min<SInt32>(hscrolled, (view.left - mouse.h) / 2 + 1), 50);
    if (dh == 0 && dv == 0) return true;
    WEScroll(dh, dv, we);
    // Fetched again because the scroll may have moved the record. The hook is called only after a
    // real scroll, since a zero step has returned already.
    r = werec(we);
    if (r && r->scrlHook) weprocas<WEScrolledProcPtr>(r->scrlHook)(we);
    return true;
}

OSErr _WEStdHiliteDropArea(UInt32, Boolean show, WEReference we) {
    const UInt8 one = 1;
    if (show) return WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("trak"), 1, &one, we);
    // The mark is a one-byte property that is either there or not. Hiding when nothing is shown
    // finds no property, and that result is dropped.
    WERemoveProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("trak"), we);
    return noErr;
}

SInt32 wefindproperty(Handle block, OSType creator, OSType tag, UInt32* size) {
    Size total = 0;
    const UInt8* p = block ? derefreadsize(block, &total) : nullptr;
    // Items follow one another without padding, so a header may stand at an odd offset and is
    // copied out before it is read. The loop ends when no whole header is left.
    for (Size at = 0; p && at + Size(sizeof(wepropertyheader)) <= total;) {
        wepropertyheader h;
        std::memcpy(&h, p + at, sizeof h);
        if (Size(h.size) > total - at - Size(sizeof h)) return -1;  // a damaged list ends here
        if (h.creator == creator && h.tag == tag) {
            // Written only on a match; otherwise the caller's variable keeps its value. The
            // returned offset is that of the header, and the value starts one header further on.
            if (size) *size = h.size;
            return SInt32(at);
        }
        at += Size(sizeof h) + Size(h.size);
    }
    return -1;
}
