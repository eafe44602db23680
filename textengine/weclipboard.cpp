// Copying to and pasting from the scrap: WECopy puts the selection as the
// engine's flavors, WEPaste takes the richest flavor there, WECut and the
// script paste that strips indentation.
#include "platform/scrap.h"
#include "platform/sound.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"
#include "textengine/werichtext.h"

#include <cstring>
#include <vector>

namespace {

constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

SInt16 preferutxt = 0;


constexpr FourCharCode standardflavors[] = {tag("RTF "), tag("TEXT"), tag("styl"), tag("FISH"), tag("WEpf"),
                                            tag("WEru"), tag("WEcf"), tag("WEst"), tag("SOUP")};

void settopkind(SInt16 kind, WEReference we) {
    WERec* r = werec(we);
    if (!r || !r->undoStack) return;
    WEAction a;
    std::memcpy(&a, derefread(r->undoStack), sizeof a);
    a.kind = kind;
    std::memcpy(deref(r->undoStack), &a, sizeof a);
}

// The members of the sequence on top of the undo stack.
UInt32 sequencemembers(WEReference we) {
    WERec* r = werec(we);
    if (!r->undoStack) return 0;
    const WEAction top = loadrec<WEAction>(derefread(r->undoStack));
    UInt32 n = 0;
    for (Handle m = top.savedText; m; m = loadrec<WEAction>(derefread(m)).next) ++n;
    return n;
}

struct fetched {
    std::vector<FourCharCode> types;
    std::vector<Handle> handles;
    ~fetched() {
        for (Handle h : handles) DisposeHandle(h);
    }
};

// A clipboard without text: the first flavor named like a registered object
// kind (in the order of the handler tables) becomes an object at the
// selection. -102 when there is none.
OSErr pasteobject(SInt16 temp, WEReference we) {
    FlavorType kind;
    for (SInt32 i = 0; _WEGetIndObjectType(i, &kind, we) == noErr; ++i) {
        Handle data;
        const OSErr err = _WEGetScrapHandle(kind, temp, &data);
        if (err == -102) continue;
        if (err) return err;
        const OSErr inserted = WEInsertObject(kind, data, Point{0, 0}, we);
        // Data that no object took is still the clipboard's copy.
        if (inserted && !WEGetObjectIndex(data, we)) DisposeHandle(data);
        return inserted;
    }
    return -102;
}

// A selection of exactly one object character: the object streamed for the
// clipboard, under the kind its stream handler reports, and nothing else.
OSErr copyobject(Handle object) {
    Handle data = NewHandle(0);
    if (!data) return memFullErr;
    FlavorType kind = 0;
    Boolean dispose = true;
    OSErr err = _WEStreamObject(0, &kind, &data, &dispose, object);
    if (!err) err = _WEPutScrapHandle(kind, data);
    if (dispose && data) DisposeHandle(data);
    return err;
}

} // namespace

const WEPasteLookup _wePasteLookupTable[] = {{tag("WEcf"), 1, 2}, {tag("WEst"), 4, 2}, {tag("styl"), 3, 4},
                                             {tag("FISH"), 4, 4}, {tag("WEpf"), 5, 6}, {tag("WEru"), 6, 6},
                                             {tag("SOUP"), 7, 7}, {0, 0, 0}};

OSErr _WEGetScrapHandle(FourCharCode flavor, SInt16 options, Handle* out) {
    *out = Handle();
    ScrapRef scrap;
    if (OSStatus err = GetCurrentScrap(&scrap)) return OSErr(err);
    Size size = 0;
    if (OSStatus err = GetScrapFlavorSize(scrap, flavor, &size)) return OSErr(err);
    if (OSErr err = _WEAllocate(size, options, out)) return err;
    if (OSStatus err = GetScrapFlavorData(scrap, flavor, &size, deref(*out))) {
        _WEForgetHandle(out);
        return OSErr(err);
    }
    return noErr;
}

Boolean _WEHasScrapFlavor(FourCharCode flavor) {
    ScrapRef scrap;
    Size size;
    return GetCurrentScrap(&scrap) == noErr && GetScrapFlavorSize(scrap, flavor, &size) == noErr;
}

OSErr _WEPutScrapHandle(FourCharCode flavor, Handle h) {
    ScrapRef scrap;
    if (OSStatus err = GetCurrentScrap(&scrap)) return OSErr(err);
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    return OSErr(PutScrapFlavor(scrap, flavor, 0, size, p));
}

OSErr WECopy(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (r->selStart == r->selEnd) return weEmptySelectionErr;
    if (OSStatus err = ClearCurrentScrap()) return OSErr(err);
    if (Handle object; WEGetSelectedObject(&object, we) == noErr) return copyobject(object);
    static Handle temphand;
    if (!temphand) temphand = NewHandle(0);
    if (!temphand) return memFullErr;
    const bool mono = wefeature(werec(we), weFMonoStyled);
    for (FourCharCode flavor : standardflavors) {
        if (flavor == tag("RTF ")) continue;
        if (mono && flavor != tag("TEXT")) continue;
        r = werec(we);
        OSErr err = WEStreamRange(r->selStart, r->selEnd, flavor, 0, temphand, we);
        if (!err) err = _WEPutScrapHandle(flavor, temphand);
        SetHandleSize(temphand, 0);
        if (err) return err;
    }
    return noErr;
}

OSErr WECut(WEReference we) {
    if (OSErr err = WECopy(we)) return err;
    if (OSErr err = WEDelete(we)) return err;
    settopkind(weAKCut, we);
    return noErr;
}

void WESetPreferUTXTFlag(SInt16 flag) { preferutxt = flag; }

namespace {

// Whether the clipboard's Unicode text holds characters its 'TEXT' turned
// into "?" that text of several encodings keeps.
bool unicodekeepsmore(SInt16 temp) {
    Handle u;
    if (_WEGetScrapHandle(FOUR_CHAR_CODE("utxt"), temp, &u) != noErr) return false;
    Size n = 0;
    const UInt8* p = derefreadsize(u, &n);
    const bool more = weunicodeneedsruns(p, n);
    DisposeHandle(u);
    return more;
}

} // namespace

OSErr WEPaste(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const recordhold hold(we);  // a new object's handler may delete the field
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    WEStopInlineSession(we);
    const SInt16 temp = wefeature(r, weFUseTempMem) ? 2 : 0;
    const UInt32 smart = wefeature(r, weFIntCutAndPaste) ? 1 : 0;
    fetched f;
    OSErr err = -102;
    auto unicode = [&]() -> OSErr {
        Handle u;
        OSErr e = _WEGetScrapHandle(tag("utxt"), temp, &u);
        if (e) return e;
        f.handles.push_back(u);
        Size n = 0;
        const UInt8* p = derefreadsize(u, &n);
        std::vector<UInt8> bytes(p, p + n);
        return WEPut(-1, -1, bytes.data(), SInt32(bytes.size()), 0x100, 0x200 | smart, 0, nullptr, nullptr, we);
    };
    // The paste command's switch: "paste text without style" takes the
    // text alone, in the style at the selection.
    const bool styled = mainglobals.flag2428 != 0;
    Handle rtf;
    if (styled && _WEGetScrapHandle(tag("RTF "), temp, &rtf) == noErr) {
        f.handles.push_back(rtf);
        // The reader puts its text and sets its attributes run by run:
        // one sequence undoes them together.
        // The reader sets attributes with undo off, which counts changes
        // that undo cannot take back: the paste counts one change for each
        // member of its sequence, so that undo brings the count back.
        const UInt32 modCount = werec(we)->modCount;
        const bool sequence = wefeature(werec(we), weFUndo) && WEBeginAction(we) == noErr;
        r = werec(we);
        const SInt32 result = wereadrtf(r->selStart, r->selEnd, rtf, we);
        UInt32 changes = 1;
        if (sequence && WEEndAction(weAKPaste, we) == noErr) changes = sequencemembers(we);
        werec(we)->modCount = modCount + changes;
        WEUpdate(RgnHandle(), we);
        err = result >= -32768 && result <= 32767 ? OSErr(result) : OSErr(-1);
    } else if (preferutxt && _WEHasScrapFlavor(tag("utxt"))) {
        err = unicode();
    } else {
        Handle text;
        err = _WEGetScrapHandle(tag("TEXT"), temp, &text);
        if (!err) {
            f.handles.push_back(text);
            if (styled && !wefeature(werec(we), weFMonoStyled)) {
                for (int row = 0; _wePasteLookupTable[row].flavor;) {
                    Handle h;
                    if (_WEGetScrapHandle(_wePasteLookupTable[row].flavor, temp, &h) == noErr) {
                        f.types.push_back(_wePasteLookupTable[row].flavor);
                        f.handles.push_back(h);
                        row = _wePasteLookupTable[row].found;
                    } else {
                        row = _wePasteLookupTable[row].missing;
                    }
                }
            }
            if (f.types.empty() && !wefeature(werec(we), weFMonoStyled) && unicodekeepsmore(temp)) {
                // Text of no style that the Unicode text holds whole.
                err = unicode();
            } else {
                Size n = 0;
                const UInt8* p = derefreadsize(text, &n);
                std::vector<UInt8> bytes(p, p + n);
                err = WEPut(-1, -1, bytes.data(), SInt32(n), 0xFFF, smart, SInt32(f.types.size()), f.types.data(),
                            f.handles.data() + 1, we);
            }
        } else if (err == -102) {
            err = unicode();
        }
    }
    if (err == -102 && weallowsobjects(werec(we))) err = pasteobject(temp, we);
    if (!err) settopkind(weAKPaste, we);
    preferutxt = 0;
    return err;
}

Boolean WECanPaste(WEReference we) {
    WERec* r = werec(we);
    if (!r || wefeature(r, weFReadOnly)) return false;
    if (_WEHasScrapFlavor(tag("TEXT")) || _WEHasScrapFlavor(tag("utxt"))) return true;
    if (!weallowsobjects(r)) return false;
    FlavorType kind;
    for (SInt32 i = 0; _WEGetIndObjectType(i, &kind, we) == noErr; ++i)
        if (_WEHasScrapFlavor(kind)) return true;
    return false;
}

SInt16 inquote(Handle text, SInt32 limit) {
    Size size = 0;
    const UInt8* p = text ? derefreadsize(text, &size) : nullptr;
    int quotes = 0;
    for (Size i = 0; p && i < std::min<Size>(size, limit); ++i) quotes += p[i] == 34;
    return quotes & 1;
}

OSErr WEPasteTextMinusIndenting(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    WEStopInlineSession(we);
    Handle text;
    // Without 'TEXT' nothing changes: -102.
    if (OSErr err = _WEGetScrapHandle(tag("TEXT"), 2, &text)) return err;
    Size n = 0;
    const UInt8* p = derefreadsize(text, &n);
    std::vector<UInt8> in(p, p + n), out;
    DisposeHandle(text);
    r = werec(we);
    if (!inquote(r->hText, r->selStart)) {
        std::size_t i = 0;
        while (i < in.size()) {
            std::size_t e = i;
            while (e < in.size() && in[e] != 13) ++e;
            std::size_t s = i;
            while (s < e && (in[s] == ' ' || in[s] == 9 || in[s] == 10 || in[s] == 11 || in[s] == 12 || in[s] == 0xCA))
                ++s;
            out.insert(out.end(), in.begin() + std::ptrdiff_t(s), in.begin() + std::ptrdiff_t(e));
            if (e < in.size()) out.push_back(13);
            i = e + 1;
        }
    } else {
        out = in;
    }
    bool quoted = false;
    for (UInt8& c : out) {
        if (c == 34) quoted = !quoted;
        else if (!quoted && (c == 9 || c == 10 || c == 0 || c == 0xCA)) c = ' ';
    }
    const UInt32 smart = wefeature(werec(we), weFIntCutAndPaste) ? 1 : 0;
    OSErr err = WEPut(-1, -1, out.data(), SInt32(out.size()), 0xFFF, smart, 0, nullptr, nullptr, we);
    if (!err) settopkind(weAKPaste, we);
    return err;
}
