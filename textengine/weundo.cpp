// Undo and redo: every change made through the editing operations is
// recorded first as an action that keeps what the change destroys (text,
// styles, objects, paragraph formats). Doing an action puts that back and
// records the inverse action on the other stack.
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace {

// Records edits as actions on two stacks and plays them back. _WEModify runs before an edit: it
// has _WENewAction copy the range about to change and _WEPushAction file the copy under undo or
// redo, as weSaveRedo tells. WEUndo and WERedo unlink the top action and hand it to _WEDoAction,
// which captures the inverse, with weSaveRedo flipped, before it alters the text. Between
// WEBeginAction and WEEndAction new actions join one sequence, whose savedText heads a list of
// members instead of holding text. Actions are copied out of their handles, changed, and stored
// back.
WEAction* action(Handle h) { return h ? derefas<WEAction>(h) : nullptr; }


// A scrap is a 32-bit count followed by packed entries. A nil scrap, or one too short for the
// count, reads as having no entries.
SInt32 scrapcount(Handle scrap) {
    const Size size = scrap ? GetHandleSize(scrap) : 0;
    return size >= 4 ? loadrec<SInt32>(derefread(scrap)) : 0;
}

// A private scrap of entries {offset, value} of the runs over [start, end).
template <class Entry, class Value>
OSErr buildscrap(SInt32 start, SInt32 end, bool paragraphs, Handle* out, SInt16 options, WEReference we) {
    *out = Handle();
    WERec* r = werec(we);
    std::vector<Entry> entries;
    const SInt32 count = paragraphs ? r->nParas : r->nRuns;
    SInt32 first = paragraphs ? WEOffsetToParaRun(start, we) : WEOffsetToRun(start, we);
    for (SInt32 i = std::max<SInt32>(first, 0); i < count; ++i) {
        const WERunEntry run = (paragraphs ? weparruns(r) : westyleruns(r))[i];
        // The first run is kept even if it starts at end, so an empty range still yields one
        // entry, the format at that point.
        if (i > first && run.runStart >= end) break;
        Entry e{};
        // Offsets are relative to start, and a run that begins before it is cut to 0. With runs at
        // 0, 8 and 20, the range [10, 25) gives offsets 0 (from 8) and 10 (from 20).
        e.offset = std::max<SInt32>(run.runStart - start, 0);
        if constexpr (std::is_same_v<Value, WEStyle>)
            e.value = westylesread(r)[run.runIndex].style;
        else
            e.value = werulers(r)[run.runIndex].ruler;
        entries.push_back(e);
        if (run.runStart >= end) break;
    }
    const Size size = 4 + Size(entries.size() * sizeof(Entry));
    if (OSErr err = _WEAllocate(size, options, out)) return err;
    UInt8* p = deref(*out);
    storerec(p, SInt32(entries.size()));
    if (!entries.empty()) std::memcpy(p + 4, entries.data(), entries.size() * sizeof(Entry));
    return noErr;
}

// Extends the scrap to cover n more bytes at its front. With entries {0,A} {5,B} and n = 3,
// prepending C gives {0,C} {3,A} {8,B}; prepending A adds no entry and gives {0,A} {8,B}.
template <class Entry, class Value>
OSErr prependscrap(Handle scrap, const Value& value, SInt32 n) {
    if (!scrap) return nilHandleErr;
    SInt32 count = scrapcount(scrap);
    bool same = false;
    if (count > 0) {
        const Entry first = loadrec<Entry>(derefread(scrap) + 4);
        same = _WEBlockCmp(&first.value, &value, sizeof value);
    }
    if (!same) {
        Entry e{};
        e.offset = 0;
        e.value = value;
        // The entry goes in at byte 4, right behind the count. The count is raised only once this
        // has worked, so a failure leaves the scrap as it was.
        if (OSErr err = _WESplice(scrap, &e, sizeof e, 4)) return err;
        ++count;
        storerec(deref(scrap), count);
    }
    UInt8* p = deref(scrap);
    // Starts at 1 because the entry at the front, new or merged, has to stay at offset 0.
    for (SInt32 i = 1; i < count; ++i) {
        Entry e = loadrec<Entry>(p + 4 + i * sizeof(Entry));
        e.offset += n;
        storerec(p + 4 + i * sizeof(Entry), e);
    }
    return noErr;
}

template <class Entry, class Value>
OSErr appendscrap(Handle scrap, const Value& value, SInt32 offset) {
    if (!scrap) return nilHandleErr;
    const SInt32 count = scrapcount(scrap);
    if (count > 0) {
        const Entry last = loadrec<Entry>(derefread(scrap) + 4 + (count - 1) * sizeof(Entry));
        // An entry has no length of its own: the last one reaches to the end of the range, so an
        // equal value is already covered by it.
        if (_WEBlockCmp(&last.value, &value, sizeof value)) return noErr;
    }
    Entry e{};
    e.offset = offset;
    e.value = value;
    if (OSErr err = PtrAndHand(&e, scrap, sizeof e)) return err;
    storerec(deref(scrap), count + 1);
    return noErr;
}

// Lays each entry's value over its range: [start + offset, start + next
// offset), the last up to end.
template <class Entry>
OSErr applyscrap(SInt32 start, SInt32 end, Handle scrap, bool rulers, WEReference we) {
    const Size size = scrap ? GetHandleSize(scrap) : 0;
    // The stored count is held to what the handle has room for, so a count too large cannot lead
    // the loop past the end.
    const SInt32 count = std::min<SInt32>(scrapcount(scrap), SInt32((size - 4) / Size(sizeof(Entry))));
    for (SInt32 i = 0; i < count; ++i) {
        const Entry e = loadrec<Entry>(derefread(scrap) + 4 + i * sizeof(Entry));
        // For start 100, end 120 and offsets 0 and 8 the ranges are [100, 108) and [108, 120). The
        // clamps keep each range inside [start, end] and never let it end before it begins, even
        // if the offsets are out of order.
        const SInt32 s = std::min(start + std::max<SInt32>(e.offset, 0), end);
        SInt32 t = end;
        if (i + 1 < count)
            t = std::clamp(start + loadrec<Entry>(derefread(scrap) + 4 + (i + 1) * sizeof(Entry)).offset, s, end);
        OSErr err;
        // Ruler ranges are passed on even when empty: _WENewAction also saves a paragraph that
        // starts exactly at the end, and its range here is empty.
        if constexpr (std::is_same_v<Entry, WEPrivateRuler>)
            err = _WESetRulerRange(s, t, weDoAllRuler, &e.value, we);
        else {
            // Empty style ranges are skipped, except that when the whole range is empty the first
            // entry is still applied.
            if (s == t && !(start == end && i == 0)) continue;
            err = _WESetStyleRange(s, t, weDoAllStyle, &e.value, we);
        }
        (void)rulers;
        if (err) return err;
    }
    return noErr;
}

// Releases what an action keeps, but not its own handle. The flags decide what savedText is: the
// first member of a sequence, saved text, or an object. They must be tested before it is released.
void disposekept(WEAction& a) {
    if (a.saveFlags & weSaveSequence) {
        Handle m = a.savedText;
        while (m) m = _WEDisposeAction(m);
        a.savedText = Handle();
        return;
    }
    if (a.saveFlags & weSaveText) _WEForgetHandle(&a.savedText);
    if (a.saveFlags & weSaveObject) {
        a.savedText = Handle();  // the object belongs to the text
        // For an object action these two fields hold its size and baseline, not a style scrap and
        // a soup.
        _WEForgetHandle(&a.styleScrap);
        _WEForgetHandle(&a.soup);
    }
    if (a.saveFlags & weSaveStyles) _WEForgetHandle(&a.styleScrap);
    if (a.saveFlags & weSaveSoup) _WEForgetHandle(&a.soup);
    if (a.saveFlags & weSaveRulers) _WEForgetHandle(&a.rulerScrap);
}

// The action that new actions join: the open sequence on top of the stack.
Handle target(Handle top) {
    const WEAction* a = action(top);
    // Kind -1 marks a sequence as open. Once it is given its real kind it stops taking members,
    // and later actions are stacked above it.
    return a && a->kind == -1 && (a->saveFlags & weSaveSequence) ? top : Handle();
}

} // namespace

OSErr _WEBuildPrivateStyleScrap(SInt32 start, SInt32 end, Handle* scrap, WEReference we) {
    return buildscrap<WEPrivateStyle, WEStyle>(start, end, false, scrap, 0, we);
}
OSErr _WEBuildPrivateRulerScrap(SInt32 start, SInt32 end, Handle* scrap, WEReference we) {
    return buildscrap<WEPrivateRuler, WERuler>(start, end, true, scrap, 0, we);
}
OSErr _WEPrependStyleToPrivateStyleScrap(Handle scrap, const WEStyle* style, SInt32 n) {
    return prependscrap<WEPrivateStyle>(scrap, *style, n);
}
OSErr _WEAppendStyleToPrivateStyleScrap(Handle scrap, const WEStyle* style, SInt32 offset) {
    return appendscrap<WEPrivateStyle>(scrap, *style, offset);
}
OSErr _WEPrependRulerToPrivateRulerScrap(Handle scrap, const WERuler* ruler, SInt32 n) {
    return prependscrap<WEPrivateRuler>(scrap, *ruler, n);
}
OSErr _WEAppendRulerToPrivateRulerScrap(Handle scrap, const WERuler* ruler, SInt32 offset) {
    return appendscrap<WEPrivateRuler>(scrap, *ruler, offset);
}
OSErr _WEApplyPrivateStyleScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we) {
    return applyscrap<WEPrivateStyle>(start, end, scrap, false, we);
}
OSErr _WEApplyPrivateRulerScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we) {
    return applyscrap<WEPrivateRuler>(start, end, scrap, true, we);
}

// Must run before the change, since it copies [start, end) as it stands now. The insertedLength is
// how long that stretch will be after the change. On failure everything gathered is released and
// *out stays nil.
OSErr _WENewAction(SInt32 start, SInt32 end, SInt32 insertedLength, SInt16 kind, UInt16 saveFlags, WEReference we,
                   Handle* out) {
    *out = Handle();
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const SInt16 options = wefeature(r, weFUseTempMem) ? 2 : 0;
    Handle h;
    if (OSErr err = _WEAllocate(sizeof(WEAction), 1, &h)) return err;
    WEAction a{};
    a.kind = kind;
    a.saveFlags = saveFlags;
    a.owner = we;
    a.start = start;
    a.insertedLength = insertedLength;
    a.savedLength = end - start;
    r = werec(we);
    // The selection before the change is kept too, so that doing the action can put it back.
    a.savedSelStart = r->selStart;
    a.savedSelEnd = r->selEnd;
    OSErr err = noErr;
    if (saveFlags & weSaveText) {
        // An empty range still gets a handle, of size 0, which later means that nothing is to be
        // inserted.
        err = _WEAllocate(end - start, options, &a.savedText);
        if (!err && end > start) std::memcpy(deref(a.savedText), wetext(werec(we)) + start, std::size_t(end - start));
    }
    if (!err && (saveFlags & weSaveStyles)) err = _WEBuildPrivateStyleScrap(start, end, &a.styleScrap, we);
    if (!err && (saveFlags & weSaveSoup)) {
        err = _WEAllocate(0, options, &a.soup);
        if (!err) err = _WEBuildSoup(start, end, 2, a.soup, we);
    }
    if (!err && (saveFlags & weSaveObject)) {
        // The object at start, its size and its baseline.
        Handle object;
        err = WEGetObjectAtOffset(start, &object, we);
        if (!err) {
            const Point size = WEGetObjectSize(object);
            const SInt16 baseline = WEGetObjectBaseline(object);
            // This is the text's own object handle, not a copy, which is why disposekept drops it
            // without disposing of it.
            a.savedText = object;
            err = PtrToHand(&size, &a.styleScrap, sizeof size);
            if (!err) err = PtrToHand(&baseline, &a.soup, sizeof baseline);
        }
    }
    // The extra 1 takes in a paragraph that starts exactly at end. With paragraphs at 0 and 10,
    // the range [4, 10) gives entries at offsets 0 and 6; without it the second would be lost.
    if (!err && (saveFlags & weSaveRulers)) err = _WEBuildPrivateRulerScrap(start, end + 1, &a.rulerScrap, we);
    if (err) {
        disposekept(a);
        DisposeHandle(h);
        return err;
    }
    // Until here the kept handles are known only to the local copy, so the failure path above
    // releases them through it.
    storerec(deref(h), a);
    *out = h;
    return noErr;
}

void _WEPushAction(Handle h) {
    WEAction a = loadrec<WEAction>(derefread(h));
    WERec* r = werec(a.owner);
    if (!r) return;
    Handle* stack = (a.saveFlags & weSaveRedo) ? &r->redoStack : &r->undoStack;
    // Members are added at the head, so a sequence lists its newest first, the order in which they
    // must be undone.
    if (Handle seq = target(*stack)) {
        WEAction s = loadrec<WEAction>(derefread(seq));
        a.next = s.savedText;
        s.savedText = h;
        storerec(deref(seq), s);
    } else {
        a.next = *stack;
        *stack = h;
    }
    storerec(deref(h), a);
}

// Returns the next action, so a caller can walk and free a whole list. For a sequence the members
// go first, through disposekept.
Handle _WEDisposeAction(Handle h) {
    if (!h) return Handle();
    WEAction a = loadrec<WEAction>(derefread(h));
    disposekept(a);
    DisposeHandle(h);
    return a.next;
}

void _WEForgetAction(Handle* stack) {
    Handle h = *stack;
    while (h) h = _WEDisposeAction(h);
    *stack = Handle();
}

// Call this before altering the text. The modification count goes up even when undo is turned off.
OSErr _WEModify(SInt32 start, SInt32 end, SInt32 insertedLength, SInt16 kind, UInt16 saveFlags, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    ++r->modCount;
    if (!wefeature(r, weFUndo)) return noErr;
    // A new change makes the undone actions obsolete: their offsets fit the text as it was before
    // this change.
    _WEForgetAction(&r->redoStack);
    r = werec(we);
    // Single-level undo keeps just the latest action. Inside an open group the stack must stay,
    // because the sequence being filled is on it.
    if (!wefeature(r, weFMultipleUndo) && !(r->flags & weFActionOpen)) _WEForgetAction(&r->undoStack);
    Handle h;
    if (_WENewAction(start, end, insertedLength, kind, saveFlags, we, &h) == noErr) _WEPushAction(h);
    return noErr;
}

// Carries out h but neither unlinks nor disposes of it; doandpop does both.
OSErr _WEDoAction(Handle h, WEReference we) {
    if (!h) return nilHandleErr;
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    // Done first, while selStart and selEnd still describe the selection from before the edits.
    _WEHiliteRange(r->selStart, r->selEnd, we);
    r = werec(we);
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    r = werec(we);
    const bool undo = wefeature(r, weFUndo);
    const WEAction top = loadrec<WEAction>(derefread(h));
    const bool sequence = top.saveFlags & weSaveSequence;
    Handle inverseSeq;
    if (sequence && undo) {
        OSErr err = _WENewAction(0, 0, 0, -1, UInt16(top.saveFlags ^ weSaveRedo), we, &inverseSeq);
        if (err) return err;
        // Pushed while its kind is -1, so the inverses of the members, pushed in the loop below,
        // land inside it.
        _WEPushAction(inverseSeq);
    }
    SInt32 areaStart = 0x7FFFFFFF, areaEnd = -1;
    SInt32 selStart = top.savedSelStart, selEnd = top.savedSelEnd;
    OSErr err = noErr;
    // Each member's offsets fit the text as it was when that member was recorded, so the list must
    // be followed from its head. A lone action goes round once.
    for (Handle m = sequence ? top.savedText : h; m && !err;) {
        const WEAction a = loadrec<WEAction>(derefread(m));
        const SInt32 s = a.start;
        r = werec(we);
        // Redoing counts as a change and undoing takes one back: after 4 edits an undo gives 3,
        // and a redo gives 4 again.
        if (a.saveFlags & weSaveRedo)
            ++r->modCount;
        else
            --r->modCount;
        if (undo) {
            Handle inverse;
            const UInt16 flags = UInt16((a.saveFlags ^ weSaveRedo) & ~weSaveSequence);
            // Must come before the text is touched. The two lengths trade places: typing 3 bytes
            // over 5 at offset 10 saved 5 and inserted 3, so the inverse saves [10, 13) and
            // expects 5 back. As inverses are added at the head, a redo meets the members in their
            // original order.
            if (_WENewAction(s, s + a.insertedLength, a.savedLength, a.kind, flags, we, &inverse) == noErr)
                _WEPushAction(inverse);
        }
        if (a.saveFlags & weSaveText) {
            err = _WEDeleteRange(s, s + a.insertedLength, we);
            if (!err) {
                const Size n = GetHandleSize(a.savedText);
                // The text is copied out first, so the insertion does not read through a pointer
                // into the handle.
                std::vector<UInt8> bytes(derefread(a.savedText), derefread(a.savedText) + n);
                err = _WEInsertText(s, bytes.data(), SInt32(n), we);
            }
        }
        // Styles, soup and rulers follow the text because their ranges cover the restored length,
        // savedLength, not the one just deleted.
        if (!err && (a.saveFlags & weSaveStyles)) err = _WEApplyPrivateStyleScrap(s, s + a.savedLength, a.styleScrap, we);
        if (!err && (a.saveFlags & weSaveSoup) && a.soup) err = _WEApplySoup(s, a.soup, we);
        if (!err && (a.saveFlags & weSaveObject)) {
            Handle object;
            // The object is changed only if the very same handle still sits at this offset and
            // belongs to this record.
            if (WEGetObjectAtOffset(s, &object, we) != noErr || object != a.savedText ||
                WEGetObjectOwner(object) != we || WEGetObjectOffset(object) != s) {
                err = weObjectNotFoundErr;
            } else if (WEObjectDesc* d = derefas<WEObjectDesc>(object)) {
                d->objectSize = loadrec<Point>(derefread(a.styleScrap));
                d->objectBaseline = loadrec<SInt16>(derefread(a.soup));
            }
        }
        if (!err && (a.saveFlags & weSaveRulers)) err = _WEApplyPrivateRulerScrap(s, s + a.savedLength, a.rulerScrap, we);
        // Gathers one range spanning all members, so there is a single redraw at the end.
        areaStart = std::min(areaStart, s);
        areaEnd = std::max(areaEnd, s + a.savedLength);
        if (sequence) {
            selStart = a.savedSelStart;  // the oldest member's comes last
            selEnd = a.savedSelEnd;
        }
        m = sequence ? a.next : Handle();
    }
    if (err) return err;
    r = werec(we);
    r->selStart = _WEPinInRange(selStart, 0, r->textLength);
    // Pinned from selStart upwards, so the selection cannot end before it begins.
    r->selEnd = _WEPinInRange(selEnd, r->selStart, r->textLength);
    r->clickCount = 0;
    r->flags &= ~weFNullStyleValid;
    if (sequence && undo) {
        // The inverse sequence is on the stack opposite to the one the action came from. Giving it
        // the real kind closes it; left at -1 it would swallow later actions.
        Handle other = (top.saveFlags & weSaveRedo) ? r->undoStack : r->redoStack;
        if (other) {
            WEAction inv = loadrec<WEAction>(derefread(other));
            inv.kind = top.kind;
            storerec(deref(other), inv);
        }
    }
    // A sequence without members leaves areaEnd at -1, and the redraw then shrinks to the
    // selection start.
    if (areaEnd < 0) areaStart = areaEnd = r->selStart;
    return _WERedraw(areaStart, areaEnd, we);
}

namespace {

OSErr doandpop(Handle* stack, WEReference we) {
    const Handle h = *stack;
    const UInt8* p = derefread(h);
    if (!p) return nilHandleErr;
    WEAction a = loadrec<WEAction>(p);
    *stack = a.next;
    a.next = Handle();
    storerec(deref(h), a);
    const OSErr err = _WEDoAction(h, we);
    // The action is spent whether or not it succeeded, so a failed one is not tried again.
    _WEDisposeAction(h);
    return err;
}

} // namespace

OSErr WEUndo(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (r->flags & weFActionOpen) return -603;
    WEStopInlineSession(we);
    if (r->undoStack) return doandpop(&r->undoStack, we);
    // With single-level undo the command toggles: when there is nothing to undo, it redoes what
    // was last undone.
    if (!wefeature(r, weFMultipleUndo) && r->redoStack) return doandpop(&r->redoStack, we);
    return weCantUndoErr;
}

OSErr WERedo(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (r->flags & weFActionOpen) return -603;
    WEStopInlineSession(we);
    if (r->redoStack) return doandpop(&r->redoStack, we);
    return weCantUndoErr;
}

OSErr WEBeginAction(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (r->flags & weFActionOpen) return -603;
    r->flags |= weFActionOpen;
    // The stacks are cleared here as in _WEModify, but once for the whole group, since _WEModify
    // leaves the undo stack alone while the group is open.
    _WEForgetAction(&r->redoStack);
    r = werec(we);
    if (!wefeature(r, weFMultipleUndo)) _WEForgetAction(&r->undoStack);
    Handle h;
    if (OSErr err = _WENewAction(0, 0, 0, -1, weSaveSequence, we, &h)) {
        // Without its sequence the record is not left half open.
        werec(we)->flags &= ~weFActionOpen;
        return err;
    }
    _WEPushAction(h);
    return noErr;
}

OSErr WEEndAction(SInt16 kind, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (!(r->flags & weFActionOpen)) return -603;
    // Kinds below 1 are refused because -1 marks an open sequence and 0 is the answer for no
    // action. The group stays open in that case.
    if (kind < 1) return paramErr;
    r->flags &= ~weFActionOpen;
    if (Handle seq = target(r->undoStack)) {
        WEAction a = loadrec<WEAction>(derefread(seq));
        a.kind = kind;
        storerec(deref(seq), a);
    }
    return noErr;
}

void WEClearUndo(WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    _WEForgetAction(&r->undoStack);
    _WEForgetAction(&werec(we)->redoStack);
}

// The redo stack is looked at first, so right after an undo this reports the undone action and
// sets redoFlag. The result is 0 when both stacks are empty.
SInt16 WEGetUndoInfo(Boolean* redoFlag, WEReference we) {
    WERec* r = werec(we);
    if (redoFlag) *redoFlag = false;
    if (!r) return 0;
    if (r->redoStack) {
        if (redoFlag) *redoFlag = true;
        return action(r->redoStack)->kind;
    }
    return r->undoStack ? action(r->undoStack)->kind : SInt16(0);
}

// Positive indexes count down the undo stack and negative ones the redo stack, 1 and -1 being the
// tops. An index of 0 or beyond the last action gives 0.
SInt16 WEGetIndUndoInfo(SInt32 index, WEReference we) {
    WERec* r = werec(we);
    if (!r || index == 0) return 0;
    Handle h = index > 0 ? r->undoStack : r->redoStack;
    for (SInt32 n = index > 0 ? index : -index; h && n > 1; --n) h = action(h)->next;
    return h ? action(h)->kind : SInt16(0);
}

SInt16 _WEGetTypingActionKind(WEReference we) {
    WERec* r = werec(we);
    if (!r || !r->undoStack) return 0;
    const WEAction* a = action(r->undoStack);
    if (a->kind != weAKTyping && a->kind != weAKBackspace && a->kind != weAKFwdDelete) return 0;
    if (a->saveFlags & weSaveRedo) return 0;
    // Typing goes on only while the caret stands right behind the inserted text: for start 10 and
    // insertedLength 3 it must be at 13, with nothing selected.
    if (r->selStart != r->selEnd || r->selStart != a->start + a->insertedLength) return 0;
    return a->kind;
}

Boolean WEIsTyping(WEReference we) { return _WEGetTypingActionKind(we) != 0; }

void _WEAdjustUndoRange(SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    if (!r || !r->undoStack) return;
    Handle h = r->undoStack;
    // For a sequence the range belongs to its newest member, the head of the list; an empty
    // sequence has nothing to adjust.
    if (action(h)->saveFlags & weSaveSequence) h = action(h)->savedText;
    if (!h) return;
    WEAction a = loadrec<WEAction>(derefread(h));
    a.insertedLength += delta;
    storerec(deref(h), a);
}
