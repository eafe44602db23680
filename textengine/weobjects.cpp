// Embedded objects: the descriptor chain, the handler tables, and creating,
// finding, measuring, drawing, clicking, streaming and freeing objects.
//
// An object is one character (the byte 1) whose one-character style run holds
// its descriptor. The engine knows nothing of kinds: handlers registered per
// record or for the whole program do everything kind-specific.
#include "foundation/callbacks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace {

// Ties the text to its objects: inserting writes this character, makes a descriptor, links it into
// the record's chain in offset order and hangs it on the character's style run. Later calls reach
// an object through that run or by walking the chain, which ends in a sentinel whose next link is
// null. Kind-specific work goes through the handler table and row stored in the descriptor.
// Handlers and engine calls can change a descriptor, so it is read again after them.
constexpr UInt8 objectchar = 1;

// The program-wide handler table.
Handle globalhandlers;

// Each selector maps to a byte offset in a handler row, so one pair of generic field routines can
// read or write whichever procedure the selector names.
#define WEHANDLER(f) SInt32(offsetof(WEObjectHandlerEntry, f))
// The row with tag 0 ends the table and is what a failed lookup yields, so it has to stay last.
// 'refc' is not a procedure: its value is copied into new objects of the kind as their reference
// constant.
const WESelectorRow handlerselectors[] = {
    {FOUR_CHAR_CODE("clik"), WEHANDLER(clickHandler)}, {FOUR_CHAR_CODE("draw"), WEHANDLER(drawHandler)},
    {FOUR_CHAR_CODE("free"), WEHANDLER(freeHandler)},  {FOUR_CHAR_CODE("new "), WEHANDLER(newHandler)},
    {FOUR_CHAR_CODE("strm"), WEHANDLER(streamHandler)}, {FOUR_CHAR_CODE("hovr"), WEHANDLER(hoverHandler)},
    {FOUR_CHAR_CODE("refc"), WEHANDLER(refCon)},        {0, weNoSelectorField},
};
#undef WEHANDLER

// Gives a pointer into the live block, for writing. Fetch it again after a call that may move
// memory or free the object instead of keeping it across the call.
WEObjectDesc* desc(Handle object) { return object ? derefas<WEObjectDesc>(object) : nullptr; }

// Gives a copy, which stays readable across calls but does not follow later changes. A null handle
// gives a cleared copy, so callers that must tell the two apart also test desc().
WEObjectDesc loaddesc(Handle object) { return weloaddesc(object); }

Size rowcount(Handle table) { return table ? GetHandleSize(table) / Size(sizeof(WEObjectHandlerEntry)) : 0; }

// An index outside the table, -1 included, gives a zeroed row: kind 0 and no procedures. Callers
// can therefore pass a failed lookup straight in.
WEObjectHandlerEntry row(Handle table, SInt32 index) {
    WEObjectHandlerEntry e{};
    if (index >= 0 && index < rowcount(table))
        std::memcpy(&e, derefread(table) + index * Size(sizeof e), sizeof e);
    return e;
}

// The row of the object's kind, or false when it has no handlers.
bool handlersof(Handle object, WEObjectHandlerEntry* out) {
    const WEObjectDesc d = loaddesc(object);
    // The row number was stored when the object got its kind, so it is checked against the table's
    // present length before use.
    if (!d.objectHandlers || d.objectHandlerRow < 0 || d.objectHandlerRow >= rowcount(d.objectHandlers)) return false;
    *out = row(d.objectHandlers, d.objectHandlerRow);
    return true;
}

// Returns the address of the field rather than the table, so that the installer can put a new
// table there. A null reference selects the program-wide table; a reference without a record gives
// null.
Handle* tablefield(WEReference we) {
    if (!we) return &globalhandlers;
    WERec* r = werec(we);
    return r ? &r->objectHandlers : nullptr;
}

using propheader = wepropertyheader;

// Gives the byte position of the property's header in the block, negative when absent, and sets
// size to the length of the data after that header.
SInt32 findprop(Handle block, OSType creator, OSType tag, UInt32* size) {
    return wefindproperty(block, creator, tag, size);
}

// Undo and redraw around a change of the object's measures.
OSErr changeplacement(Handle object, const WEObjectPlacement& next) {
    // The copy is taken before the null test, which works because loading a null handle yields a
    // cleared descriptor.
    WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    const WEReference we = d.objectOwner;
    WERec* r = werec(we);
    if (!r) return weObjectNotFoundErr;
    // This test comes before the comparison below, so a read-only record refuses even a change to
    // the values the object already has.
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    if (d.objectSize.v == next.height && d.objectSize.h == next.width && d.objectBaseline == next.baseline) return noErr;
    WEStopInlineSession(we);
    // Ending the inline session may have edited the text and shifted the object, so its offset is
    // read again before it is used as a range.
    d = loaddesc(object);
    // Must run before the new measures are written, so that the undo record saves the old ones.
    // The range is the single object character.
    if (OSErr err = _WEModify(d.objectOffset, d.objectOffset + 1, 1, weAKObjectChange, weSaveObject, we)) return err;
    // The pointer is fetched only now, after the calls that could have moved or removed the
    // descriptor.
    if (WEObjectDesc* p = desc(object)) {
        p->objectSize = Point{next.height, next.width};
        p->objectBaseline = next.baseline;
    }
    // The object's height and width take part in line layout, so its character is laid out and
    // drawn again.
    return _WERedraw(d.objectOffset, d.objectOffset + 1, we);
}

} // namespace

// --- accessors ---------------------------------------------------------------------------------

FlavorType WEGetObjectType(Handle object) { return loaddesc(object).objectType; }
// For a null handle these accessors read a cleared descriptor and answer zero, so a zero result
// does not prove that the object exists.
Handle WEGetObjectDataHandle(Handle object) { return loaddesc(object).objectDataHandle; }
WEReference WEGetObjectOwner(Handle object) { return loaddesc(object).objectOwner; }
SInt32 WEGetObjectRefCon(Handle object) { return loaddesc(object).objectRefCon; }
SInt32 WEGetObjectOffset(Handle object) { return loaddesc(object).objectOffset; }
Point WEGetObjectSize(Handle object) { return loaddesc(object).objectSize; }
SInt16 WEGetObjectBaseline(Handle object) { return loaddesc(object).objectBaseline; }

void WESetObjectRefCon(Handle object, SInt32 refCon) {
    if (WEObjectDesc* d = desc(object)) d->objectRefCon = refCon;
}

void WESetObjectDataHandle(Handle object, Handle data) {
    WEObjectDesc* d = desc(object);
    if (!d) return;
    d->objectDataHandle = data;
    // New data may name another id.
    if (WERec* r = werec(d->objectOwner)) r->objectIdsKnown = 0;
}

// Passes the present baseline along, so only height and width change. The baseline setter below
// does the reverse.
OSErr WESetObjectSize(Handle object, Point size) {
    const WEObjectDesc d = loaddesc(object);
    return changeplacement(object, WEObjectPlacement{size.v, size.h, d.objectBaseline});
}

OSErr WESetObjectBaseline(Handle object, SInt16 baseline) {
    const WEObjectDesc d = loaddesc(object);
    return changeplacement(object, WEObjectPlacement{d.objectSize.v, d.objectSize.h, baseline});
}

OSErr WESetObjectPlacement(Handle object, const WEObjectPlacement* placement) {
    if (!placement) return paramErr;
    return changeplacement(object, *placement);
}

OSErr WEGetObjectFrame(Handle object, LongRect* frame) {
    const WEObjectDesc d = loaddesc(object);
    WERec* r = werec(d.objectOwner);
    if (!desc(object) || !r || !frame) return weObjectNotFoundErr;
    const WEReference we = d.objectOwner;
    WERunAttributes run;
    _WEGetExtRunInfo(d.objectOffset, &run, we);
    // The descriptor's offset alone is not trusted: the run at that offset must name this same
    // object, or the frame would belong to some other character.
    if (run.runAttrs.tsObject != object) return weObjectNotFoundErr;
    LongPoint point{};
    SInt16 height = 0;
    WEGetPoint(d.objectOffset, 1, &point, &height, we);
    r = werec(we);
    const SInt32 line = WEOffsetToLine(d.objectOffset, we);
    // The top bit of the stored ascent is masked off, leaving the low 15 bits as the height used
    // here.
    const SInt32 ascent = welines(r)[line].lineAscent & 0x7FFF;
    // With the point at v 100, ascent 12, shift 0, baseline -3 and height 20, the bottom is 100 +
    // 12 - 0 + 3 = 115 and the top 95. A negative baseline thus sets the object below the text's
    // baseline.
    frame->bottom = point.v + ascent - run.runAttrs.tsShift - d.objectBaseline;
    frame->top = frame->bottom - d.objectSize.v;
    frame->left = point.h;
    frame->right = point.h + d.objectSize.h;
    return noErr;
}

// --- properties --------------------------------------------------------------------------------

OSErr WESetObjectProperty(Handle object, OSType creator, OSType tag, Size size, const void* data) {
    // Properties lie end to end in one block, each a header followed by its data. Setting one that
    // exists removes the old entry and appends the new one, so its place in the block changes.
    WEObjectDesc* d = desc(object);
    if (!d) return nilHandleErr;
    // A null data pointer is accepted only with size 0, which stores a header with no data after
    // it.
    if (size < 0 || (size > 0 && !data)) return paramErr;
    Handle list = d->objectProperties;
    if (!list) {
        list = NewHandle(0);
        if (!list) return memFullErr;
        // The allocation may have moved the descriptor, so the pointer is fetched again. If the
        // object is gone, the new list has no owner and is released here.
        if (!(d = desc(object))) {
            DisposeHandle(list);
            return nilHandleErr;
        }
        d->objectProperties = list;
    }
    UInt32 oldsize = 0;
    const SInt32 at = findprop(list, creator, tag, &oldsize);
    // Header and data are cut out together: replacing a 5-byte value removes the header's size
    // plus 5 bytes. Leaving either part behind would put later searches out of step with the
    // headers.
    if (at >= 0)
        if (OSErr err = _WESplice(list, nullptr, -SInt32(sizeof(propheader) + oldsize), at)) return err;
    const propheader header{creator, tag, UInt32(size)};
    if (OSErr err = _WESplice(list, &header, SInt32(sizeof header), -1)) return err;
    return size ? _WESplice(list, data, SInt32(size), -1) : OSErr(noErr);
}

OSErr WEGetObjectProperty(Handle object, OSType creator, OSType tag, Size size, Size* actualSize, void* data) {
    const WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    if (!d.objectProperties) return wePropertyNotFoundErr;
    UInt32 itemsize = 0;
    const SInt32 at = findprop(d.objectProperties, creator, tag, &itemsize);
    if (at < 0) return wePropertyNotFoundErr;
    // Copies no more than the smaller of the buffer and the stored value. With 10 bytes stored and
    // a buffer of 4, four bytes are copied and actualSize still reports 10, so the caller can see
    // that the value was cut.
    if (data && size > 0)
        std::memcpy(data, derefread(d.objectProperties) + at + sizeof(propheader),
                    std::size_t(std::min<Size>(size, Size(itemsize))));
    if (actualSize) *actualSize = Size(itemsize);
    return noErr;
}

OSErr WEGetObjectPropertySize(Handle object, OSType creator, OSType tag, Size* size) {
    // A null buffer of size 0 skips the copy and leaves just the size report.
    return WEGetObjectProperty(object, creator, tag, 0, size, nullptr);
}

OSErr WERemoveObjectProperty(Handle object, OSType creator, OSType tag) {
    const WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    if (!d.objectProperties) return wePropertyNotFoundErr;
    UInt32 itemsize = 0;
    const SInt32 at = findprop(d.objectProperties, creator, tag, &itemsize);
    if (at < 0) return wePropertyNotFoundErr;
    return _WESplice(d.objectProperties, nullptr, -SInt32(sizeof(propheader) + itemsize), at);
}

// --- lookups -----------------------------------------------------------------------------------

OSErr WEGetObjectAtOffset(SInt32 offset, Handle* object, WEReference we) {
    // Cleared first, so that the caller holds no old handle on a failure. The object pointer may
    // be null when only the result code matters.
    if (object) *object = Handle();
    if (!werec(we)) return weObjectNotFoundErr;
    WERunAttributes run;
    _WEGetExtRunInfo(offset, &run, we);
    if (!run.runAttrs.tsObject) return weObjectNotFoundErr;
    if (object) *object = run.runAttrs.tsObject;
    return noErr;
}

OSErr WEGetSelectedObject(Handle* object, WEReference we) {
    if (object) *object = Handle();
    WERec* r = werec(we);
    // Exactly one selected character passes: a selection from 4 to 5 does, but a caret at 4 or a
    // range from 4 to 6 does not.
    if (!r || r->selEnd - 1 != r->selStart) return weObjectNotFoundErr;
    return WEGetObjectAtOffset(r->selStart, object, we);
}

SInt32 WEFindNextObject(SInt32 offset, Handle* object, WEReference we) {
    if (object) *object = Handle();
    WERec* r = werec(we);
    if (!r) return -1;
    for (Handle h = r->hObjectChain; h;) {
        const WEObjectDesc d = loaddesc(h);
        if (!d.objectNext) break;  // the sentinel
        // Strictly after, so the returned offset can be passed back in to step through the
        // objects. With objects at 0 and 7, starting from -1 gives 0, then 7, then -1.
        if (d.objectOffset > offset) {
            if (object) *object = h;
            return d.objectOffset;
        }
        h = d.objectNext;
    }
    return -1;
}

SInt32 WEFindPreviousObject(SInt32 offset, Handle* object, WEReference we) {
    if (object) *object = Handle();
    WERec* r = werec(we);
    if (!r) return -1;
    if (offset == -1) offset = r->textLength;
    SInt32 found = -1;
    for (Handle h = r->hObjectChain; h;) {
        const WEObjectDesc d = loaddesc(h);
        // The chain is sorted by offset, so the walk can stop at the first object at or past the
        // limit. The last one noted before that is the nearest.
        if (!d.objectNext || d.objectOffset >= offset) break;
        found = d.objectOffset;
        if (object) *object = h;
        h = d.objectNext;
    }
    return found;
}

// Compares handles, not contents: equal data held in another handle does not match.
SInt32 WEGetObjectIndex(Handle data, WEReference we) {
    WERec* r = werec(we);
    if (!r || !data) return 0;
    SInt32 index = 1;
    for (Handle h = r->hObjectChain; h; ++index) {
        const WEObjectDesc d = loaddesc(h);
        if (!d.objectNext) break;
        if (d.objectDataHandle == data) return index;
        h = d.objectNext;
    }
    return 0;
}

Boolean WEGetObjectByIndex(WEReference we, SInt32 index, Handle* object) {
    if (object) *object = Handle();
    WERec* r = werec(we);
    if (!r || index < 1) return false;
    Handle h = r->hObjectChain;
    for (SInt32 i = 1; h; ++i) {
        const WEObjectDesc d = loaddesc(h);
        // Reaching the sentinel means the index is past the last object; the sentinel itself is
        // not handed out.
        if (!d.objectNext) return false;
        if (i == index) {
            if (object) *object = h;
            return true;
        }
        h = d.objectNext;
    }
    return false;
}

SInt32 WECountObjectUpToOffset(WEReference we, SInt32 offset) {
    WERec* r = werec(we);
    if (!r) return 0;
    SInt32 index = 1;
    for (Handle h = r->hObjectChain; h; ++index) {
        const WEObjectDesc d = loaddesc(h);
        // The sentinel is tested like any other descriptor here. With objects at 3 and 10, offset
        // 5 gives 2, and offset 11 gives 3, the sentinel's position.
        if (d.objectOffset >= offset) return index;
        h = d.objectNext;
    }
    return 0;
}

SInt32 WECountObjects(WEReference we) {
    WERec* r = werec(we);
    if (!r) return 0;
    SInt32 n = 0;
    for (Handle h = r->hObjectChain; h;) {
        const WEObjectDesc d = loaddesc(h);
        if (!d.objectNext) break;
        ++n;
        h = d.objectNext;
    }
    return n;
}

OSErr WEGetObjectAt(SInt32 index, UInt32* kind, Handle* data, WEReference we) {
    Handle object;
    // Callers count from 0 and the chain from 1, hence the added one. A negative index becomes 0
    // or less and is refused by the lookup.
    if (!WEGetObjectByIndex(we, index + 1, &object)) return paramErr;
    const WEObjectDesc d = loaddesc(object);
    if (kind) *kind = d.objectType;
    if (data) *data = d.objectDataHandle;
    return noErr;
}

// --- handler tables ----------------------------------------------------------------------------

SInt32 _WELookupObjectType(FlavorType kind, Handle table) {
    const Size n = rowcount(table);
    for (Size i = 0; i < n; ++i)
        if (row(table, SInt32(i)).kind == kind) return SInt32(i);
    return -1;
}

OSErr _WEGetIndObjectType(SInt32 index, FlavorType* kind, WEReference we) {
    if (index < 0) return weBadObjectKindErr;
    WERec* r = werec(we);
    const Handle own = r ? r->objectHandlers : Handle();
    const Size mine = rowcount(own);
    if (index < mine) {
        *kind = row(own, index).kind;
        return noErr;
    }
    // Past the record's own rows, the index goes on in the global table: with 2 own rows, index 3
    // is global row 1. A kind registered in both tables is listed twice.
    index -= SInt32(mine);
    if (index < rowcount(globalhandlers)) {
        *kind = row(globalhandlers, index).kind;
        return noErr;
    }
    return weBadObjectKindErr;
}

OSErr weinstallobjecthandlers(FlavorType kind, const WEObjectHandlers& h, WEReference we) {
    // Covers five selectors; a hover procedure or reference constant has to be installed through
    // WEInstallObjectHandler directly.
    const std::pair<OSType, UInt32> rows[5] = {
        {FOUR_CHAR_CODE("new "), h.make ? weprocref(h.make) : 0},
        {FOUR_CHAR_CODE("free"), h.dispose ? weprocref(h.dispose) : 0},
        {FOUR_CHAR_CODE("draw"), h.draw ? weprocref(h.draw) : 0},
        {FOUR_CHAR_CODE("clik"), h.click ? weprocref(h.click) : 0},
        {FOUR_CHAR_CODE("strm"), h.stream ? weprocref(h.stream) : 0},
    };
    // Handlers installed before a failure stay in place; nothing is rolled back.
    for (const auto& [selector, ref] : rows)
        if (ref)
            if (OSErr err = WEInstallObjectHandler(kind, selector, ref, we)) return err;
    return noErr;
}

OSErr WEInstallObjectHandler(FlavorType kind, OSType selector, UInt32 procedure, WEReference we) {
    Handle* field = tablefield(we);
    if (!field) return nilHandleErr;
    SInt32 ignored;
    // An unknown selector is refused before anything is allocated, so a bad call leaves no empty
    // table or row behind.
    if (_WELookupSelector(handlerselectors, selector, &ignored)->tag == 0) return paramErr;
    if (!*field) {
        const Handle made = NewHandle(0);
        if (!made) return memFullErr;
        // The field's address was taken before the allocation, which may move the record that
        // holds it, so it is looked up again.
        field = tablefield(we);
        *field = made;
    }
    const Handle table = *field;
    // One row serves all selectors of a kind: the first install appends it, and later ones fill in
    // further fields of the same row.
    SInt32 index = _WELookupObjectType(kind, table);
    if (index < 0) {
        WEObjectHandlerEntry fresh{};
        fresh.kind = kind;
        if (OSErr err = _WESplice(table, &fresh, SInt32(sizeof fresh), -1)) return err;
        index = SInt32(rowcount(table) - 1);
    }
    // The row is edited in a copy and then written back whole, so the fields for other selectors
    // keep their values.
    WEObjectHandlerEntry e = row(table, index);
    if (OSErr err = _WESetField(handlerselectors, selector, &procedure, &e)) return err;
    std::memcpy(deref(table) + index * Size(sizeof e), &e, sizeof e);
    return noErr;
}

// A zero procedure removes whatever is installed; any other value must match the present one. Only
// the field is cleared and the row stays, because descriptors store row numbers that removing a
// row would shift.
OSErr WERemoveObjectHandler(FlavorType kind, OSType selector, UInt32 procedure, WEReference we) {
    Handle* field = tablefield(we);
    const Handle table = field ? *field : Handle();
    const SInt32 index = table ? _WELookupObjectType(kind, table) : -1;
    if (index < 0) return weBadObjectKindErr;
    WEObjectHandlerEntry e = row(table, index);
    UInt32 current = 0;
    if (OSErr err = _WEGetField(handlerselectors, selector, &current, &e)) return err;
    if (procedure && current != procedure) return weHandlerNotFoundErr;
    const UInt32 zero = 0;
    (void)_WESetField(handlerselectors, selector, &zero, &e);  // the selector was found above
    std::memcpy(deref(table) + index * Size(sizeof e), &e, sizeof e);
    return noErr;
}

OSErr WEGetObjectHandler(FlavorType kind, OSType selector, UInt32* procedure, WEReference we) {
    *procedure = 0;
    // Looks in the one table named by the reference. A record without the kind gives an error
    // here, with no fallback to the global table.
    Handle* field = tablefield(we);
    const Handle table = field ? *field : Handle();
    const SInt32 index = table ? _WELookupObjectType(kind, table) : -1;
    if (index < 0) return weBadObjectKindErr;
    const WEObjectHandlerEntry e = row(table, index);
    UInt32 value = 0;
    if (OSErr err = _WEGetField(handlerselectors, selector, &value, &e)) return err;
    if (!value) return weHandlerNotFoundErr;
    *procedure = value;
    return noErr;
}

void weforgetglobalobjecthandlers() { _WEForgetHandle(&globalhandlers); }

// --- life --------------------------------------------------------------------------------------

OSErr _WENewObject(FlavorType kind, Handle data, SInt32 offset, WEReference we, Handle* object) {
    *object = Handle();
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    Handle table = r->objectHandlers;
    // The record's own table wins over the global one, even when its row for the kind has no
    // procedure for some selector: the two rows are not merged.
    SInt32 index = _WELookupObjectType(kind, table);
    if (index < 0) {
        table = globalhandlers;
        index = _WELookupObjectType(kind, table);
    }
    // Without a row in either table the object is still made, with no handlers, a size of 32 by 32
    // and baseline 0.
    if (index < 0) table = Handle();
    const WEObjectHandlerEntry e = row(table, index);
    Handle h;
    if (OSErr err = _WEAllocate(sizeof(WEObjectDesc), 1, &h)) return err;
    WEObjectDesc d{};
    d.objectType = kind;
    d.objectDataHandle = data;
    d.objectOwner = we;
    d.objectOffset = offset;
    d.objectSize = Point{32, 32};
    d.objectHandlers = table;
    d.objectHandlerRow = index;
    d.objectRefCon = table ? e.refCon : 0;
    // The descriptor is filled in before the new handler runs, since the handler receives the
    // object and may read its kind, data or owner.
    std::memcpy(deref(h), &d, sizeof d);
    if (table && e.newHandler) {
        WEObjectPlacement size{32, 32, 0};
        // A failing handler ends the creation before the object is linked, so only the descriptor
        // is released. The data handle is not disposed here.
        if (OSErr err = weprocas<WENewObjectProcPtr>(e.newHandler)(&size, h)) {
            DisposeHandle(h);
            return err;
        }
        if (WEObjectDesc* p = desc(h)) {
            p->objectSize = Point{size.height, size.width};
            p->objectBaseline = size.baseline;
        }
    }
    // Link it before the first descriptor past its offset (the sentinel is
    // past every offset), found from the sentinel backwards: after the last
    // one at or before its offset.
    r = werec(we);
    // For a new object at 5 among objects at 2 and 7, the search starts at the sentinel, steps
    // over 7 and stops at 2, so the object goes between them. One at 7 would follow the existing
    // 7.
    Handle next = _WEObjectSentinel(r);
    Handle previous = loaddesc(next).objectPrevious;
    while (previous) {
        const WEObjectDesc earlier = loaddesc(previous);
        if (earlier.objectOffset <= offset) break;
        next = previous;
        previous = earlier.objectPrevious;
    }
    WEObjectDesc* p = desc(h);
    p->objectNext = next;
    p->objectPrevious = previous;
    if (WEObjectDesc* n = desc(next)) n->objectPrevious = h;
    // Without an earlier object, the new one becomes the head of the chain.
    if (WEObjectDesc* before = desc(previous))
        before->objectNext = h;
    else
        werec(we)->hObjectChain = h;
    _WENoteObjectId(h);
    *object = h;
    return noErr;
}

// Finds the end of the chain once and remembers it. New objects are linked in before the sentinel,
// so the remembered handle stays the last one.
Handle _WEObjectSentinel(WERec* r) {
    if (!r->objectSentinel) {
        Handle last = r->hObjectChain;
        while (last) {
            const Handle next = loaddesc(last).objectNext;
            if (!next) break;
            last = next;
        }
        r->objectSentinel = last;
    }
    return r->objectSentinel;
}

OSErr _WEInsertObjectAtOffset(SInt32 offset, FlavorType kind, Handle data, Point size, WEReference we) {
    const recordhold hold(we);  // the new object's handler may delete the field
    // The character has to be in the text first, because the style that carries the object is
    // applied to the range it occupies.
    if (OSErr err = _WEInsertText(offset, &objectchar, 1, we)) return err;
    Handle object;
    if (OSErr err = _WENewObject(kind, data, offset, we, &object)) return err;
    // One nonzero side is enough to replace the handler's whole size. The baseline the handler
    // chose is kept.
    if (size.v || size.h) desc(object)->objectSize = size;
    WEStyle style{};
    style.tsObject = object;
    return _WESetStyleRange(offset, offset + 1, weDoObject | weDoUnderlineStyle, &style, we);
}

OSErr _WEFreeObject(Handle object) {
    if (!object) return nilHandleErr;
    const WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    // The object leaves the chain and the hover field before its handler runs, so a lookup made by
    // the handler no longer finds it.
    if (WERec* r = werec(d.objectOwner)) {
        if (r->hoverObject == object) r->hoverObject = Handle();
        r->objectIdsKnown = 0;  // the highest id may have gone with it
        if (WEObjectDesc* n = desc(d.objectNext)) n->objectPrevious = d.objectPrevious;
        if (WEObjectDesc* p = desc(d.objectPrevious))
            p->objectNext = d.objectNext;
        else if (werec(d.objectOwner)->hObjectChain == object)
            werec(d.objectOwner)->hObjectChain = d.objectNext;
    }
    OSErr err = noErr;
    WEObjectHandlerEntry e;
    if (handlersof(object, &e) && e.freeHandler) {
        err = weprocas<WEDisposeObjectProcPtr>(e.freeHandler)(object);
        // The free handler is responsible for the data. Clearing the field keeps the general
        // cleanup below from disposing the same handle again.
        if (WEObjectDesc* p = desc(object)) p->objectDataHandle = Handle();
    }
    // Read again, since the handler may have changed the data or the properties. The descriptor
    // goes last, and the handler's error is returned even though the object is freed.
    const WEObjectDesc after = loaddesc(object);
    if (after.objectDataHandle) DisposeHandle(after.objectDataHandle);
    if (after.objectProperties) DisposeHandle(after.objectProperties);
    DisposeHandle(object);
    return err;
}

OSErr _WEDrawObject(Handle object) {
    const WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    Point pen;
    GetPen(&pen);
    // The pen stands at the object's left edge on the text baseline. With the pen at v 100 and h
    // 20, baseline -3, height 32 and width 40, the rectangle runs from 71 to 103 down and from 20
    // to 60 across.
    const Rect rect{SInt16(pen.v - d.objectBaseline - d.objectSize.v), pen.h, SInt16(pen.v - d.objectBaseline),
                    SInt16(pen.h + d.objectSize.h)};
    PenState saved;
    GetPenState(&saved);
    OSErr err = noErr;
    WEObjectHandlerEntry e;
    // A kind with a row but no draw handler draws nothing; the plain frame is for objects with no
    // row at all.
    if (handlersof(object, &e)) {
        if (e.drawHandler) err = weprocas<WEDrawObjectProcPtr>(e.drawHandler)(&rect, object);
    } else {
        PenNormal();
        FrameRect(&rect);
    }
    // The pen gets its old state back but is moved right by the object's width, from 20 to 60 in
    // that case, so that what follows on the line starts after the object. This happens even when
    // the handler fails.
    saved.pnLoc = Point{pen.v, SInt16(pen.h + d.objectSize.h)};
    SetPenState(&saved);
    return err;
}

Boolean _WEClickObject(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object) {
    WEObjectHandlerEntry e;
    if (!handlersof(object, &e) || !e.clickHandler) return false;
    return weprocas<WEClickObjectProcPtr>(e.clickHandler)(hitPoint, modifiers, clickTime, object);
}

Boolean _WEHoverObject(SInt16 code, Point mouse, RgnHandle region, Handle object) {
    WEObjectHandlerEntry e;
    if (!handlersof(object, &e) || !e.hoverHandler) return false;
    // The handler answers with a result code, so noErr becomes true and an error counts as not
    // handled.
    return weprocas<WEHoverObjectProcPtr>(e.hoverHandler)(code, mouse, region, object) == noErr;
}

OSErr _WEStreamObject(SInt16 purpose, FlavorType* flavor, Handle* data, Boolean* disposeData, Handle object) {
    *disposeData = true;
    const WEObjectDesc d = loaddesc(object);
    if (!desc(object)) return nilHandleErr;
    *flavor = d.objectType;
    WEObjectHandlerEntry e;
    if (handlersof(object, &e) && e.streamHandler) {
        const OSErr err = weprocas<WEStreamObjectProcPtr>(e.streamHandler)(purpose, flavor, data, object);
        // Any other result, success included, is the handler's final answer. Only weNotHandledErr
        // goes on to the default, which first restores the flavor the handler may have changed.
        if (err != weNotHandledErr) return err;
        *flavor = d.objectType;
    }
    // By default the object's own data is lent out: the handle the caller passed in is disposed
    // and disposeData turns false. An object without data leaves the caller's handle in place,
    // still the caller's to dispose.
    const Handle own = loaddesc(object).objectDataHandle;
    if (own) {
        if (*data) DisposeHandle(*data);
        *data = own;
        *disposeData = false;
    }
    return noErr;
}

WEObjectDesc weloaddesc(Handle object) {
    WEObjectDesc d{};
    Size size = 0;
    const UInt8* p = object ? derefreadsize(object, &size) : nullptr;
    // A block smaller than a descriptor is not read; the result stays cleared, as for a null
    // handle.
    if (p && size >= Size(sizeof d)) std::memcpy(&d, p, sizeof d);
    return d;
}

// Searches the tables in the same order as creation does. Only the kind and its handlers change:
// the new handler is not run, and data, size, baseline and reference constant stay as they were.
void wesetobjectkind(Handle object, FlavorType kind) {
    WEObjectDesc* d = desc(object);
    if (!d) return;
    WERec* r = werec(d->objectOwner);
    Handle table = r ? r->objectHandlers : Handle();
    SInt32 index = _WELookupObjectType(kind, table);
    if (index < 0) {
        table = globalhandlers;
        index = _WELookupObjectType(kind, table);
    }
    d = desc(object);
    d->objectType = kind;
    d->objectHandlers = index < 0 ? Handle() : table;
    d->objectHandlerRow = index;
}

void DisposePictureObject() {}
void DisposeHyperLinkObject() {}
void DisposeIotaObject() {}
