// Applying formatting flavors to inserted text: 'WEcf' with the parsed
// 'WEst', 'WEpf' with the parsed 'WEru', the 'styl' scrap and the object
// soup. Nothing here records undo or redraws. Every count, index and offset
// of a flavor is checked against its handle.
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <vector>

namespace {

struct segmentrun {
    SInt32 offset;
    UInt32 index;
};

std::vector<segmentrun> runsof(Handle h) {
    std::vector<segmentrun> out;
    Size size = 0;
    const UInt8* p = derefreadsize(h, &size);
    out.reserve(std::size_t(size / 8));
    for (Size i = 0; p && i + 8 <= size; i += 8) out.push_back({loadrec<SInt32>(p + i), loadrec<UInt32>(p + i + 4)});
    return out;
}

// The segment of run k: [start + offset, start + next offset), the last one
// up to end; cut back to end.
void segment(const std::vector<segmentrun>& runs, std::size_t k, SInt32 start, SInt32 end, SInt32* s, SInt32* e) {
    *s = SInt32(std::clamp<SInt64>(SInt64(start) + runs[k].offset, start, end));
    *e = k + 1 < runs.size() ? SInt32(std::clamp<SInt64>(SInt64(start) + runs[k + 1].offset, start, end)) : end;
}

// The segments of a flavor styled one after another; a flavor over the
// whole text of a record of one run (text just put in) in one pass.
OSErr applysegments(const std::vector<WEStyleSegment>& segments, SInt32 start, SInt32 end, UInt32 mode, WEReference we) {
    OSErr err = noErr;
    if (start == 0 && end == werec(we)->textLength && wesetstylesegments(segments, mode, we, &err)) return err;
    for (const WEStyleSegment& g : segments)
        if ((err = _WESetStyleRange(g.start, g.end, mode, &g.style, we))) return err;
    return noErr;
}

} // namespace

OSErr _WEApplyCharacterFormatting(SInt32 start, SInt32 end, Handle runs, Handle styles, WEReference we) {
    WERec* r = werec(we);
    if (!r || !runs || !styles) return nilHandleErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    const std::vector<segmentrun> list = runsof(runs);
    const UInt32 count = UInt32(GetHandleSize(styles) / Size(sizeof(WEStyle)));
    std::vector<WEStyleSegment> segments;
    segments.reserve(list.size());
    std::vector<std::pair<SInt32, UInt32>> objects;  // the offset and style of each object's character
    const UInt8* table = derefread(styles);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].index >= count) continue;
        SInt32 s, e;
        segment(list, k, start, end, &s, &e);
        if (e < s) continue;
        WEStyle style = loadrec<WEStyle>(table + list[k].index * sizeof(WEStyle));
        // An object holds one character, so only a one-character run can take it.
        if (style.tsObject && e == s + 1) objects.emplace_back(s, list[k].index);
        style.tsObject = Handle();
        segments.push_back({s, e, style});
    }
    if (OSErr err = applysegments(segments, start, end, weDoAllStyle, we)) return err;
    if (!weallowsobjects(werec(we))) return noErr;
    for (const auto& [offset, index] : objects) {
        // The parsed descriptor gives its kind and data; the new object is
        // measured by its own handlers, but for a picture, which keeps the
        // size and baseline it was stored with.
        WEStyle style = loadrec<WEStyle>(derefread(styles) + index * sizeof(WEStyle));
        if (!style.tsObject) continue;  // an earlier run of the same style took it
        // Only an object character takes an object (the array keeps the others).
        if (wetext(werec(we))[offset] != 1) continue;
        WEObjectDesc parsed = loadrec<WEObjectDesc>(derefread(style.tsObject));
        const Handle data = parsed.objectDataHandle;
        parsed.objectDataHandle = Handle();
        storerec(deref(style.tsObject), parsed);
        DisposeHandle(style.tsObject);
        style.tsObject = Handle();
        storerec(deref(styles) + index * sizeof(WEStyle), style);
        Handle object;
        if (OSErr err = _WENewObject(parsed.objectType, data, offset, we, &object)) {
            if (data) DisposeHandle(data);
            return err;
        }
        if (wekeepsstoredplacement(object))
            if (WEObjectDesc* d = derefas<WEObjectDesc>(object)) {
                d->objectSize = parsed.objectSize;
                d->objectBaseline = parsed.objectBaseline;
            }
        WEStyle attach{};
        attach.tsObject = object;
        if (OSErr err = _WESetStyleRange(offset, offset + 1, weDoObject, &attach, we)) {
            _WEFreeObject(object);
            return err;
        }
    }
    return noErr;
}

OSErr _WEApplyParagraphFormatting(SInt32 start, SInt32 end, Handle runs, Handle rulers, WEReference we) {
    WERec* r = werec(we);
    if (!r || !runs || !rulers) return nilHandleErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    const UInt8* t = wetext(r);
    SInt32 ps = start;
    while (ps > 0 && t[ps - 1] != 13) --ps;
    SInt32 pe = end;
    if (pe == ps && pe < r->textLength) ++pe;
    if (!(pe >= r->textLength || (pe > 0 && t[pe - 1] == 13))) {
        while (pe < r->textLength && t[pe] != 13) ++pe;
        if (pe < r->textLength) ++pe;
    }
    const std::vector<segmentrun> list = runsof(runs);
    const UInt32 count = UInt32(GetHandleSize(rulers) / Size(sizeof(WERuler)));
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].index >= count) continue;
        if (k == 0 && start > ps) continue;
        if (k + 1 == list.size() && end < pe) continue;
        SInt32 s, e;
        segment(list, k, start, end, &s, &e);
        if (e < s) continue;
        const WERuler ruler = loadrec<WERuler>(derefread(rulers) + list[k].index * sizeof(WERuler));
        if (OSErr err = _WESetRulerRange(s, e, weDoAllRuler, &ruler, we)) return err;
    }
    return noErr;
}

OSErr _WEApplyTextEditStyleScrap(SInt32 start, SInt32 end, Handle scrap, WEReference we) {
    WERec* r = werec(we);
    if (!r || !scrap) return nilHandleErr;
    const Size size = GetHandleSize(scrap);
    if (size < 2 || (size - 2) % 20) return weMalformedErr;
    const Size n = (size - 2) / 20;
    if (n <= 32766 && loadrec<UInt16>(derefread(scrap)) != n) return weMalformedErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    std::vector<WEStyleSegment> segments;
    segments.reserve(std::size_t(n));
    for (Size k = 0; k < n; ++k) {
        const ScrpSTElement el = loadrec<ScrpSTElement>(derefread(scrap) + 2 + 20 * k);
        const SInt32 s = SInt32(std::clamp<SInt64>(SInt64(start) + el.scrpStartChar, start, end));
        SInt32 e = end;
        if (k + 1 < n)
            e = SInt32(std::clamp<SInt64>(SInt64(start) + loadrec<SInt32>(derefread(scrap) + 2 + 20 * (k + 1)), start, end));
        if (e <= s) continue;
        WEStyle style{};
        style.tsFont = el.scrpFont;
        style.tsFace = el.scrpFace;
        style.tsSize = el.scrpSize;
        style.tsColor = el.scrpColor;
        segments.push_back({s, e, style});
    }
    return applysegments(segments, start, end, weDoAll | weDoReplaceFace, we);
}

OSErr _WEApplyEncodingScrap(SInt32 start, SInt32 end, Handle runs, WEReference we) {
    WERec* r = werec(we);
    if (!r || !runs) return nilHandleErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    WERunAttributes first;
    _WEGetExtRunInfo(start, &first, we);
    UInt32 own = 0;
    if (OSErr err = _WEFontFamilyToTextEncoding(first.runAttrs.tsFont, &own)) return err;
    const std::vector<segmentrun> list = runsof(runs);
    for (std::size_t k = 0; k < list.size(); ++k) {
        if (list[k].index == own) continue;
        WEStyle style{};
        if (OSErr err = _WETextEncodingToFontFamily(list[k].index, &style.tsFont)) return err;
        SInt32 s, e;
        segment(list, k, start, end, &s, &e);
        if (e <= s) continue;
        if (OSErr err = _WESetStyleRange(s, e, weDoFont, &style, we)) return err;
    }
    return noErr;
}

OSErr _WEApplySoup(SInt32 start, Handle soup, WEReference we) {
    WERec* r = werec(we);
    if (!r || !soup) return nilHandleErr;
    const SInt16 options = wefeature(r, weFUseTempMem) ? 2 : 0;
    const Size size = GetHandleSize(soup);
    for (Size at = 0; at + 24 <= size;) {
        const UInt8* entry = derefread(soup) + at;
        const SInt32 offset = loadrec<SInt32>(entry);
        const FlavorType kind = loadrec<UInt32>(entry + 4);
        const SInt32 n = loadrec<SInt32>(entry + 12);
        const SInt16 height = loadrec<SInt16>(entry + 16), width = loadrec<SInt16>(entry + 18);
        const SInt16 baseline = loadrec<SInt16>(entry + 20);
        // A negative size ends the walk, and so does one past the end.
        if (n < 0 || n > size - at - 24) break;
        // A link record names handles of the process that made it: it never
        // comes from a soup.
        if (kind == FOUR_CHAR_CODE("TLnk") || kind == FOUR_CHAR_CODE("ILnk") || kind == FOUR_CHAR_CODE("ALnk")) {
            at += 24 + n;
            continue;
        }
        Handle data;
        if (OSErr err = _WEAllocate(n, options, &data)) return err;
        if (n) std::memcpy(deref(data), derefread(soup) + at + 24, std::size_t(n));
        const SInt64 target = SInt64(start) + offset;
        r = werec(we);
        // Only an object character takes an object.
        if (target < 0 || target >= r->textLength || wetext(r)[target] != 1) {
            DisposeHandle(data);
            at += 24 + n;
            continue;
        }
        Handle object;
        if (OSErr err = _WENewObject(kind, data, SInt32(target), we, &object)) {
            DisposeHandle(data);
            // Data that its kind does not take makes no object; the entries
            // after it still make theirs.
            if (err != weBadObjectKindErr) return err;
            at += 24 + n;
            continue;
        }
        if (!parsingRTF()) {
            if (WEObjectDesc* d = derefas<WEObjectDesc>(object)) {
                d->objectSize = Point{height, width};
                d->objectBaseline = baseline;
            }
        }
        WEStyle style{};
        style.tsObject = object;
        if (OSErr err = _WESetStyleRange(SInt32(target), SInt32(target) + 1, weDoObject, &style, we)) {
            _WEFreeObject(object);
            return err;
        }
        at += 24 + n;
    }
    return noErr;
}
