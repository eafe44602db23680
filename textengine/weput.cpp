// Putting and deleting text: WEPut replaces a range with text in an encoding
// and its formatting flavors as one undoable step; WEDelete removes the
// selection.
#include "platform/textutils.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Text is put in one pass: the range is pinned, the wanted flavors are picked out and parsed,
// Unicode is converted to bytes, the undo state is saved, the old range goes and the new text
// comes in, and attributes are laid over it. Attributes come after the insertion because they
// address offsets of text that must already be there. The insert calls lead into WEPut, while
// deleting and object insertion run the same sequence themselves: save for undo, change, set the
// selection, redraw. The record pointer is fetched again after calls that may move the record's
// block.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

// The handles are borrowed from the caller, one slot for each flavor WEPut knows. A null slot
// means the flavor was not given, and when a type is listed twice the later handle stays.
struct flavors {
    Handle fish, soup, wecf, wepf, weru, west, styl;
};

} // namespace

OSErr WEPut(SInt32 start, SInt32 end, const void* text, SInt32 count, UInt32 encoding, UInt32 options,
            SInt32 flavorCount, const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const recordhold hold(we);  // a new object's handler may delete the field
    WEStopInlineSession(we);
    // Minus one stands for that end of the selection, each end on its own. It has to be replaced
    // before the pinning, which would turn it into 0.
    if (start == -1) start = r->selStart;
    if (end == -1) end = r->selEnd;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    if (start > end) return paramErr;
    // With no text the put is a plain deletion of the range, still undoable through the same path.
    if (!text || count < 0) count = 0;

    flavors f{};
    const bool objects = weallowsobjects(r);
    for (SInt32 i = 0; i < flavorCount; ++i) {
        switch (flavorTypes[i]) {
        case tag("FISH"): f.fish = flavorHandles[i]; break;
        // Where the record does not allow objects the flavor is passed over without an error, and
        // the text goes in alone.
        case tag("SOUP"): if (objects) f.soup = flavorHandles[i]; break;
        case tag("WEcf"): f.wecf = flavorHandles[i]; break;
        case tag("WEpf"): f.wepf = flavorHandles[i]; break;
        case tag("WEru"): f.weru = flavorHandles[i]; break;
        case tag("WEst"): f.west = flavorHandles[i]; break;
        case tag("styl"): f.styl = flavorHandles[i]; break;
        default: break;
        }
    }
    Handle styles, rulers, cf, pf;
    OSErr err = noErr;
    if (f.west) err = _WEParseStyleScrap(f.west, &styles, wefeature(r, weFUseTempMem) ? 2 : 0, r->fn2fHook);
    if (!err && f.weru) err = _WEParseRulerScrap(f.weru, &rulers);
    if (err) {
        _WEForgetStyleArray(&styles);
        return err;
    }
    cf = f.wecf;
    pf = f.wepf;
    // Tells release whether cf and pf are copies made here. While it is false they are the
    // caller's handles and must not be disposed.
    bool owncf = false;

    Handle converted{}, encodings{};
    const UInt8* bytes = static_cast<const UInt8*>(text);
    SInt32 n = count;
    if (encoding == 0x100) {
        // The count is in bytes and a character takes two, so an odd count is refused before
        // anything in the record changes.
        if (count & 1) err = -9469;
        else {
            bool swap = false;
            if ((options & 0x200) && count >= 2) {
                UInt16 mark;
                std::memcpy(&mark, bytes, 2);
                // The mark is read in the machine's own byte order: 0xFEFF means the text is
                // already in that order, 0xFFFE that the bytes of each pair must change places.
                if (mark == 0xFEFF || mark == 0xFFFE) {
                    // The mark is not text: the runs lose its two bytes.
                    swap = mark == 0xFFFE;
                    bytes += 2;
                    count -= 2;
                    // HandToHand replaces the handle in cf by one to a copy, so the runs are
                    // shifted in the copy and the caller's flavor keeps its offsets. If the copy
                    // fails the formatting is dropped and the text still goes in.
                    if (cf && HandToHand(&cf) == noErr) _WEBumpRunArray(cf, -2);
                    else cf = Handle();
                    if (pf && HandToHand(&pf) == noErr) _WEBumpRunArray(pf, -2);
                    else pf = Handle();
                    owncf = true;
                }
            }
            // The converters below are handed the runs too, so they also work on copies when there
            // was no mark to remove.
            if (!owncf) {
                if (cf && HandToHand(&cf)) cf = Handle();
                if (pf && HandToHand(&pf)) pf = Handle();
                owncf = true;
            }
            std::vector<UInt8> swapped;
            if (swap) {
                swapped.resize(std::size_t(count));
                _WEEndianSwap(bytes, swapped.data(), count / 2);
                bytes = swapped.data();
            }
            err = _WEAllocate(0, 0, &converted);
            // Text without styles of its own goes in as runs of the encodings
            // that hold its characters (one style allows only one).
            if (!err && !(cf && styles) && !wefeature(werec(we), weFMonoStyled)) {
                err = _WEAllocate(0, 0, &encodings);
                if (!err) err = _WEConvertUnicodeToMultiScriptText(bytes, count / 2, converted, encodings, pf);
            } else if (!err) {
                err = _WEConvertStyledUnicode(bytes, count, 0x100, cf ? &cf : nullptr, pf, cf ? styles : Handle(),
                                              converted);
            }
            if (!err) {
                // Read in place: the handle lives until the text is in.
                Size size = 0;
                bytes = derefreadsize(converted, &size);
                n = SInt32(size);
            }
        }
    } else if (encoding != 0xFFF) {
        err = -9473;
    }
    // Used on the failing way out and on the normal one. It must not run before the insertion,
    // since bytes may point into the converted block.
    auto release = [&] {
        _WEForgetHandle(&converted);
        _WEForgetHandle(&encodings);
        _WEForgetStyleArray(&styles);
        _WEForgetHandle(&rulers);
        if (owncf) {
            if (cf) DisposeHandle(cf);
            if (pf) DisposeHandle(pf);
        }
    };
    if (err) {
        release();
        return err;
    }

    // How the selection follows.
    enum { stays, caretafter, shifts } follow = stays;
    r = werec(we);
    // The put is compared with the selection before the text changes. Overlapping it leaves a
    // caret after the new text; lying wholly before it moves the selection along; a put at the
    // caret moves the caret. With a selection of 5 to 9, replacing 2 to 5 shifts it and replacing
    // 4 to 6 collapses it.
    if (start < r->selEnd && end > r->selStart) {
        if (!(start <= r->selStart && end >= r->selEnd)) _WEHiliteRange(r->selStart, r->selEnd, we);
        follow = caretafter;
    } else if (start < r->selEnd && end <= r->selStart) {
        follow = shifts;
    } else if (r->selStart == r->selEnd && start == r->selStart && end == r->selEnd) {
        follow = caretafter;
    }
    r = werec(we);
    if (start != r->selStart) r->flags &= ~weFNullStyleValid;
    // Typing that continues at the caret joins the undo action already open. No new action is
    // saved then, and the open one is widened by n after the insertion.
    const bool join = (options & 2) && start == end && start == r->selStart && _WEGetTypingActionKind(we) == weAKTyping;
    if (!join) {
        // The undo state is saved while the old text is still in place; after the deletion there
        // would be nothing left to save.
        _WEModify(start, end, n, weAKUnspecified, weSaveAll, we);
        if (start < end) err = _WEDeleteRange(start, end, we);
    }
    if (!err) err = _WEInsertText(start, bytes, n, we);
    if (!err && join) _WEAdjustUndoRange(n, we);
    if (!err) {
        // The three sources of character style exclude each other: 'WEcf' counts only together
        // with 'WEst', then comes 'styl', and the encoding runs serve text that brought neither.
        if (cf && styles) {
            err = _WEApplyCharacterFormatting(start, start + n, cf, styles, we);
        } else if (f.styl) {
            Boolean changed = false;
            if (f.fish && WEUpdateFontTable(f.fish, werec(we)->fn2fHook, &changed) == noErr && changed)
                (void)WEUpdateStyleScrap(f.styl, f.fish);  // the runs keep their old font numbers
            err = _WEApplyTextEditStyleScrap(start, start + n, f.styl, we);
        } else if (encodings) {
            err = _WEApplyEncodingScrap(start, start + n, encodings, we);
        }
    }
    if (!err && objects && f.soup) err = _WEApplySoup(start, f.soup, we);
    const bool paragraphs = objects || (options & wePutParagraphs);
    if (!err && paragraphs && pf && rulers) err = _WEApplyParagraphFormatting(start, start + n, pf, rulers, we);
    SInt32 added = 0;
    if (!err && (options & 1)) {
        // The sign tells the side that needs a space. With start 4, n 3 and a positive side the
        // space goes in at 7, total becomes 4 and the caret ends at 8.
        const SInt16 side = _WEIntelligentPaste(start, start + n, we);
        if (side) {
            const UInt8 space = ' ';
            err = _WEInsertText(side > 0 ? start + n : start, &space, 1, we);
            if (!err) {
                added = 1;
                _WEAdjustUndoRange(1, we);
            }
        }
    }
    release();
    if (err) return err;
    r = werec(we);
    r->flags &= ~weFNullStyleValid;
    const SInt32 total = n + added;
    if (follow == caretafter) {
        r->selStart = r->selEnd = start + total;
        r->clickCount = 0;
    } else if (follow == shifts) {
        // The selection moves by the change in length: replacing 2 to 5 with 4 bytes gives 2 - 5 +
        // 4 = 1, so 5 to 9 becomes 6 to 10. The anchor moves with it.
        const SInt32 delta = start - end + total;
        r->selStart += delta;
        r->selEnd += delta;
        r->anchorStart += delta;
        r->anchorEnd += delta;
    }
    return _WERedraw(start, start + total, we);
}

OSErr WEDelete(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    WEStopInlineSession(we);
    // A port that is no longer valid is replaced by the current one before the redraw at the end
    // needs it.
    if (r->port && !IsValidPort(r->port)) {
        GrafPtr current;
        GetPort(&current);
        r->port = current;
    }
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    if (r->selStart == r->selEnd) return noErr;
    SInt32 start = r->selStart, end = r->selEnd;
    // May change both ends, so the undo step, the deletion and the caret all use the adjusted
    // values and not the selection's own.
    _WEIntelligentCut(&start, &end, we);
    _WEModify(start, end, 0, weAKClear, weSaveAll, we);
    if (OSErr err = _WEDeleteRange(start, end, we)) return err;
    r = werec(we);
    r->selStart = r->selEnd = start;
    r->clickCount = 0;
    return _WERedraw(start, start, we);
}

OSErr WEUseStyleScrap(Handle scrap, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    const SInt32 s = r->selStart, e = r->selEnd;
    if (OSErr err = _WEApplyTextEditStyleScrap(s, e, scrap, we)) return err;
    return _WERedraw(s, e, we);
}

OSErr WEInsert(const void* text, SInt32 length, Handle styl, Handle soup, WEReference we) {
    return WEInsertFormattedText(text, length, styl, soup, Handle(), Handle(), we);
}

OSErr WEInsertFormattedText(const void* text, SInt32 length, Handle styl, Handle soup, Handle paraFormat,
                            Handle rulers, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    FourCharCode types[4];
    Handle handles[4];
    SInt32 n = 0;
    const std::pair<FourCharCode, Handle> given[4] = {
        {tag("styl"), styl}, {tag("SOUP"), soup}, {tag("WEpf"), paraFormat}, {tag("WEru"), rulers}};
    // Null handles are left out, so the arrays stay packed: with only styl and rulers given, n is
    // 2 and the rulers stand at index 1.
    for (const auto& g : given)
        if (g.second) {
            types[n] = g.first;
            handles[n++] = g.second;
        }
    const UInt32 smart = wefeature(r, weFIntCutAndPaste) ? 1 : 0;
    // Both ends of -1 mean the selection, and 0xFFF lets the bytes go in without conversion. The
    // read-only test is made above because WEPut makes none itself.
    return WEPut(-1, -1, text, length, 0xFFF, smart, n, types, handles, we);
}

OSErr WEInsertObject(FlavorType kind, Handle data, Point size, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const recordhold hold(we);  // the new object's handler may delete the field
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    // The redraw below may make the record's port current; the caller's
    // port is the record's again afterwards.
    const GrafPtr port = r->port;
    WEStopInlineSession(we);
    r = werec(we);
    const SInt32 start = r->selStart, end = r->selEnd;
    _WEModify(start, end, 1, weAKUnspecified, weSaveAll, we);
    if (OSErr err = _WEDeleteRange(start, end, we)) return err;
    // A new handler that refuses the object leaves its character in the
    // text, where undo finds it: the caret still goes after it.
    const OSErr err = _WEInsertObjectAtOffset(start, kind, data, size, we);
    r = werec(we);
    r->flags &= ~weFNullStyleValid;
    // The minimum keeps the caret inside the text when the insertion failed before its character
    // went in.
    r->selStart = r->selEnd = std::min(start + 1, r->textLength);
    r->clickCount = 0;
    r->port = port;
    const OSErr drawn = _WERedraw(start, start + 1, we);
    return err ? err : drawn;
}
