// Keyboard editing and navigation: WEKey types, backspaces and forward
// deletes as growing undo actions, and moves the selection with the arrows.
#include "platform/events.h"
#include "platform/screen.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns each key into a caret move or a text change that undo can take back. WEKey hands arrows to
// _WEDoArrowKey, which picks an action number that _WEArrowOffset resolves into a new offset.
// Other keys start or continue an undo action before they reach _WETypeChar, _WEBackspace or
// _WEForwardDelete. That order matters, because the two deleting functions extend whatever action
// keyaction finds on the undo stack. All of them work on the one record behind the WEReference and
// fetch its pointer again after calls that may change it.
constexpr SInt16 arrowLeft = 28, arrowUp = 30, arrowDown = 31, keyBackspace = 8, keyDelete = 127;

// The action a key extends: the top undo action, or the newest member of an
// open sequence.
Handle keyaction(WERec* r) {
    // In a sequence savedText holds the newest member's handle instead of text. An empty undo
    // stack gives a null handle, and the callers then record nothing.
    Handle h = r->undoStack;
    if (h && (loadrec<WEAction>(derefread(h)).saveFlags & weSaveSequence)) h = loadrec<WEAction>(derefread(h)).savedText;
    return h;
}

// The offset hit at a point, without its edge.
SInt32 hit(SInt32 v, SInt32 h, WEReference we) {
    LongPoint p{v, h};
    SInt8 edge;
    return WEGetOffset(&p, &edge, we);
}

SInt32 lineof(SInt32 offset, WEReference we) { return WEOffsetToLine(offset, we); }

// The embedded object that the character at an offset stands for, or none.
Handle objectat(SInt32 offset, WEReference we) {
    Handle object;
    return WEGetObjectAtOffset(offset, &object, we) == noErr ? object : Handle();
}

SInt32 linetop(SInt32 line, WERec* r) { return r->destRect.top + welines(r)[line].lineOrigin; }
// A line ends where the next entry begins, so the line array must hold one entry beyond the last
// line.
SInt32 linebottom(SInt32 line, WERec* r) { return r->destRect.top + welines(r)[line + 1].lineOrigin; }

bool wordstop(SInt32 offset, WEReference we) {
    // Either a nonzero low nibble or a value of 1 in bits 8 to 11 is enough: 0x0100 and 0x0201
    // stop a word walk, 0x0200 does not.
    const SInt16 type = WECharType(offset, we);
    return (type & 15) != 0 || (type & 0x0F00) == 0x100;
}

} // namespace

SInt32 _WEArrowOffset(SInt16 action, SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r) return offset;
    switch (action) {
    case 0:
        // Moves over a whole character: from offset 5 the result is 3 when byte 4 belongs to a
        // two-byte character, otherwise 4.
        if (offset >= 1) offset -= WECharByte(offset - 1, we) ? 2 : 1;
        return std::max<SInt32>(offset, 0);
    case 1:
        if (offset < r->textLength) offset += WECharByte(offset, we) ? 2 : 1;
        return std::min(offset, werec(we)->textLength);
    case 2:
    case 3: {
        LongPoint p;
        SInt16 height;
        // Up aims one unit above the point found, down a line height below it. The horizontal
        // position is taken afresh from the offset, so no column is remembered between keys.
        WEGetPoint(offset, 1, &p, &height, we);
        return hit(action == 2 ? p.v - 1 : p.v + height, p.h, we);
    }
    case 4:
        for (;;) {
            SInt32 s, e;
            WEFindWord(offset, kTrailingEdge, &s, &e, we);
            // An empty word, or one that does not move the offset, ends the walk.
            if (s == e || s >= offset) return std::min(s, offset);
            offset = s;
            // A word that fails wordstop is walked over, and the search goes on from its start.
            if (wordstop(offset, we)) return offset;
        }
    case 5:
        for (;;) {
            SInt32 s, e;
            WEFindWord(offset, kLeadingEdge, &s, &e, we);
            if (s == e || e <= offset) return std::max(e, offset);
            offset = e;
            // The offset already stands behind the word, so its last byte is the one tested.
            if (wordstop(offset - 1, we)) return offset;
        }
    case 6:
    case 7: {
        const bool up = action == 6;
        const SInt32 viewEdge = up ? r->viewRect.top : r->viewRect.bottom;
        SInt32 x = hit(viewEdge, r->destRect.left, we);
        r = werec(we);
        SInt32 line = lineof(x, we);
        SInt32 height = linebottom(line, r) - linetop(line, r);
        // The line at the view's edge may be cut off. Up then takes the line below it and down the
        // line above, so that x starts a line that is wholly visible.
        if (up ? linetop(line, r) < viewEdge : linebottom(line, r) > viewEdge) {
            LongPoint p;
            SInt16 lh;
            WEGetPoint(x, 1, &p, &lh, we);
            x = hit(up ? p.v + height : p.v - 1, p.h, we);
        }
        // The first press only brings the caret to the edge line; a further page is turned when it
        // already stands there.
        if (x != offset) return x;
        r = werec(we);
        line = lineof(x, we);
        height = linebottom(line, r) - linetop(line, r);
        // A page is the view less one line, which keeps that line in sight. With a view from 100
        // to 300 and a line height of 20, d is 180 and the targets are -80 for up and 480 for
        // down.
        const SInt32 d = (r->viewRect.bottom - r->viewRect.top) - height;
        const SInt32 target = up ? r->viewRect.top - d : r->viewRect.bottom + d;
        const SInt32 y = hit(target, r->destRect.left, we);
        r = werec(we);
        const SInt32 yl = lineof(y, we);
        // The same rule holds at the far edge: a line cut by the target gives way to its neighbour
        // on the near side.
        if (up ? linetop(yl, r) >= target : linebottom(yl, r) <= target) return y;
        return up ? hit(linetop(yl, r) + (linebottom(yl, r) - linetop(yl, r)), r->destRect.left, we)
                  : hit(linetop(yl, r) - 1, r->destRect.left, we);
    }
    case 8: return welines(r)[lineof(offset, we)].lineStart;
    case 9: {
        // The next line's start would put the caret on that next line, so the result lies before
        // this line's last character. If the next line starts at 10, that is 9, or 8 when the
        // character has two bytes.
        const SInt32 e = welines(r)[lineof(offset, we) + 1].lineStart;
        if (e >= r->textLength) return r->textLength;
        return WECharByte(e - 1, we) == 1 ? e - 2 : e - 1;
    }
    case 10: return 0;
    case 11: return r->textLength;
    default: return offset;
    }
}

void _WEDoArrowKey(SInt16 key, UInt16 modifiers, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    // Plain arrows give 0 to 3, option 4 to 7 and command 8 to 11. Up (30) is 2 alone, 6 with
    // option and 10 with command. Both modifiers together give 12 to 15, which leave the offset
    // unchanged.
    const SInt16 action = SInt16(((modifiers & optionKey) ? key - 24 : key - 28) + ((modifiers & cmdKey) ? 8 : 0));
    if (modifiers & shiftKey) {
        // The anchor stays put and is passed first; the opposite end is the one that moves.
        if (!(r->flags & weFAnchorAtEnd))
            WESetSelection(r->selStart, _WEArrowOffset(action, r->selEnd, we), we);
        else
            WESetSelection(r->selEnd, _WEArrowOffset(action, r->selStart, we), we);
    } else if (r->selStart == r->selEnd) {
        const SInt32 o = _WEArrowOffset(action, r->selStart, we);
        WESetSelection(o, o, we);
    } else {
        // A selection collapses to one of its ends without a further step, whatever action the
        // modifiers chose.
        const SInt32 o = (key == arrowLeft || key == arrowUp) ? r->selStart : r->selEnd;
        WESetSelection(o, o, we);
    }
}

OSErr _WETypeChar(UInt8 c, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const SInt32 p = r->selStart;
    // The selection goes before the byte is examined, so even a first byte that must wait for its
    // second replaces it.
    if (OSErr err = _WEDeleteRange(p, r->selEnd, we)) return err;
    r = werec(we);
    r->selStart = r->selEnd = p;
    _WESynchNullStyle(we);
    r = werec(we);
    UInt8 bytes[2] = {c, 0};
    SInt32 n = 1;
    if (r->flags & weFDoubleByteScript) {
        // A first byte is held back and nothing is inserted until the next key completes the
        // character; both bytes then go in together with n at 2.
        if (r->pendingByte) {
            bytes[0] = r->pendingByte;
            bytes[1] = c;
            n = 2;
            r->pendingByte = 0;
        } else {
            const ScriptCode script = wefontscript(r->nullStyle.style.tsFont);
            if (weprocas<WECharByteProcPtr>(r->cbytHook)(bytes, 0, script, we) == -1) {
                werec(we)->pendingByte = c;
                return noErr;
            }
        }
    }
    if (OSErr err = _WEInsertText(p, bytes, n, we)) return err;
    // Runs only after the insertion has succeeded, so a failed one leaves the undo range alone.
    _WEAdjustUndoRange(n, we);
    r = werec(we);
    r->flags &= ~weFNullStyleValid;
    r->clickCount = 0;
    r->selStart = r->selEnd = p + n;
    return _WERedraw(p, p + n, we);
}

OSErr _WEBackspace(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    SInt32 s = r->selStart, e = r->selEnd;
    if (s == e) {
        if (s == 0) return noErr;
        const SInt32 n = WECharByte(s - 1, we) ? 2 : 1;
        s = std::max<SInt32>(e - n, 0);
        r = werec(we);
        if (Handle h = keyaction(r)) {
            WEAction a = loadrec<WEAction>(derefread(h));
            if (a.insertedLength >= 1) {
                // These characters came in with the action itself, so undo needs no copy of them:
                // the count just shrinks, say from 5 to 4, and stops at 0.
                a.insertedLength -= std::min(a.insertedLength, e - s);
                storerec(deref(h), a);
            } else {
                // The characters were there before the action: keep them.
                WERunAttributes run;
                _WEGetExtRunInfo(s, &run, we);
                WEParaInfo para;
                _WEGetExtParaInfo(s, &para, we);
                r = werec(we);
                // Backspacing runs leftwards, so text, style, ruler and object all go in front of
                // what is saved. This must precede _WEDeleteRange, which removes their source.
                OSErr err = _WESplice(a.savedText, wetext(r) + s, e - s, 0);
                if (!err) err = _WEPrependStyleToPrivateStyleScrap(a.styleScrap, &run.runAttrs, e - s);
                if (!err) err = _WEPrependRulerToPrivateRulerScrap(a.rulerScrap, &para.paraRuler, e - s);
                if (!err && a.soup) err = _WEPrependObjectToSoup(a.soup, objectat(s, we), e - s);
                if (err) return err;
                a.savedLength += e - s;
                // With start 10 and three bytes saved, deleting byte 9 gives start 9 and four
                // bytes saved.
                a.start -= e - s;
                storerec(deref(h), a);
            }
        }
    }
    if (OSErr err = _WEDeleteRange(s, e, we)) return err;
    r = werec(we);
    r->selStart = r->selEnd = s;
    r->clickCount = 0;
    return _WERedraw(s, s, we);
}

OSErr _WEForwardDelete(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    SInt32 s = r->selStart, e = r->selEnd;
    if (s == e) {
        if (s >= r->textLength) return noErr;
        const SInt32 n = WECharByte(s, we) ? 2 : 1;
        e = std::min(s + n, werec(we)->textLength);
        r = werec(we);
        if (Handle h = keyaction(r)) {
            WEAction a = loadrec<WEAction>(derefread(h));
            WERunAttributes run;
            _WEGetExtRunInfo(s, &run, we);
            r = werec(we);
            // Only a deleted return joins two paragraphs, so only then is a ruler saved: that of
            // the paragraph after it, placed behind the return in the saved text.
            const bool paragraph = wetext(r)[s] == 13;
            OSErr err = PtrAndHand(wetext(r) + s, a.savedText, e - s);
            // The old savedLength is the new character's place in the saved text, so it is raised
            // only after the appends. The action's start stays, since following text closes up to
            // the caret.
            if (!err) err = _WEAppendStyleToPrivateStyleScrap(a.styleScrap, &run.runAttrs, a.savedLength);
            if (!err && a.soup) err = _WEAppendObjectToSoup(a.soup, objectat(s, we), 2, a.savedLength);
            if (!err && paragraph) {
                WEParaInfo para;
                _WEGetExtParaInfo(e, &para, we);
                err = _WEAppendRulerToPrivateRulerScrap(a.rulerScrap, &para.paraRuler, a.savedLength + (e - s));
            }
            if (err) return err;
            a.savedLength += e - s;
            storerec(deref(h), a);
        }
    }
    if (OSErr err = _WEDeleteRange(s, e, we)) return err;
    r = werec(we);
    r->selStart = r->selEnd = s;
    r->clickCount = 0;
    return _WERedraw(s, s, we);
}

OSErr WEKey(SInt16 key, UInt16 modifiers, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (r->flags & weFCaretVisible) _WEBlinkCaret(we);
    // Arrows are served before the read-only test, so navigation works in a field that cannot be
    // edited.
    if (key >= arrowLeft && key <= arrowDown) {
        _WEDoArrowKey(key, modifiers, we);
        return noErr;
    }
    Point mouse;
    GetMouse(&mouse);
    r = werec(we);
    if (mouse.v >= r->destRect.top && mouse.v < r->destRect.bottom && mouse.h >= r->destRect.left &&
        mouse.h < r->destRect.right)
        ObscureCursor();
    r = werec(we);
    if (wefeature(r, weFReadOnly)) return noErr;
    SInt16 kind = weAKTyping;
    const bool caret = r->selStart == r->selEnd;
    if (key == keyBackspace) {
        kind = weAKBackspace;
        // Widening the selection lets the ordinary deletion remove a word or line. Option wins
        // when both modifiers are down, and an existing selection is left as it is.
        if (caret && (modifiers & (cmdKey | optionKey))) {
            SInt32 s, e;
            if (modifiers & optionKey)
                WEFindWord(r->selStart, kTrailingEdge, &s, &e, we);
            else
                WEFindLine(r->selStart, kLeadingEdge, &s, &e, we);
            r = werec(we);
            r->selStart = std::min(s, r->selStart);
        }
    } else if (key == keyDelete) {
        kind = weAKFwdDelete;
        if (caret && (modifiers & (cmdKey | optionKey))) {
            SInt32 s, e;
            if (modifiers & optionKey) {
                WEFindWord(r->selEnd, kLeadingEdge, &s, &e, we);
            } else {
                WEFindLine(r->selEnd, kLeadingEdge, &s, &e, we);
                // The line's return is spared so that the next line is not pulled up. If the caret
                // stands right before it, the selection stays empty and the key deletes the return
                // as a single character.
                if (e > s && wetext(werec(we))[e - 1] == 13) --e;
            }
            r = werec(we);
            r->selEnd = std::max(e, r->selEnd);
        }
    }
    // Nothing to delete: nothing is recorded either.
    r = werec(we);
    if (r->selStart == r->selEnd &&
        ((kind == weAKBackspace && r->selStart == 0) || (kind == weAKFwdDelete && r->selEnd >= r->textLength)))
        return noErr;
    // A change of kind opens a new action over the selection while its text is still there to be
    // saved.
    if (_WEGetTypingActionKind(we) != kind) {
        r = werec(we);
        _WEModify(r->selStart, r->selEnd, 0, kind, weSaveAll, we);
    } else if (wefeature(werec(we), weFUndo)) {
        _WEForgetAction(&werec(we)->redoStack);  // the running action takes this key
    }
    if (kind == weAKBackspace) return _WEBackspace(we);
    if (kind == weAKFwdDelete) return _WEForwardDelete(we);
    return _WETypeChar(UInt8(key), we);
}
