// Range flavors: every flavor of a range of a record ('TEXT', 'styl', 'STXT',
// 'SOUP', 'FISH', the engine scraps, 'utxt', 'UTF8') comes from WEStreamRange.
#include "platform/textutils.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"
#include "textengine/werichtext.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Being constexpr, it can supply the case labels below; the array of 5 is four characters and the
// closing null.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

// Start -1 the selection start, end -1 the selection end, then pinned.
OSErr resolve(SInt32* start, SInt32* end, WERec* r) {
    // The -1 must be replaced before pinning, which would turn it into 0.
    if (*start == -1) *start = r->selStart;
    if (*end == -1) *end = r->selEnd;
    *start = _WEPinInRange(*start, 0, r->textLength);
    *end = _WEPinInRange(*end, 0, r->textLength);
    return *start > *end ? paramErr : noErr;
}

} // namespace

// The size is a 2-byte count and 20 bytes for each style run touched. The run of end - 1 is used
// because end itself may already lie in the next run: with runs at 0 and 5, [0, 5) takes 22 bytes
// and [0, 6) takes 42. An empty range still counts one run.
SInt32 _WECalcTextEditStyleScrapSize(SInt32 start, SInt32 end, WEReference we) {
    const SInt32 first = WEOffsetToRun(start, we);
    const SInt32 last = std::max(first, end > start ? WEOffsetToRun(end - 1, we) : first);
    return 2 + 20 * (last - first + 1);
}

// The scrap must already have the size that _WECalcTextEditStyleScrapSize gives for the same
// range, as the runs are chosen in the same way and nothing is checked here.
void _WEFillTextEditStyleScrap(SInt32 start, SInt32 end, UInt8* scrap, WEReference we) {
    WERec* r = werec(we);
    const SInt32 first = WEOffsetToRun(start, we);
    const SInt32 last = std::max(first, end > start ? WEOffsetToRun(end - 1, we) : first);
    storerec(scrap, UInt16(std::min<SInt32>(last - first + 1, 32767)));
    for (SInt32 i = first; i <= last; ++i) {
        const WERunEntry run = westyleruns(r)[i];
        const WEStyleEntry e = westylesread(r)[run.runIndex];
        ScrpSTElement el{};
        // Starts count from the range's start, and a run that began before it gets 0: for a range
        // from 5, runs at 3 and 9 become 0 and 4.
        el.scrpStartChar = std::max<SInt32>(run.runStart - start, 0);
        el.scrpHeight = e.lineHeight;
        el.scrpAscent = e.ascent;
        el.scrpFont = e.style.tsFont;
        el.scrpFace = e.style.tsFace;
        el.scrpSize = e.style.tsSize;
        el.scrpColor = e.style.tsColor;
        storerec(scrap + 2 + 20 * (i - first), el);
    }
}

OSErr _WEBuildSTXT(SInt32 start, SInt32 end, Handle h, WEReference we) {
    // The text is padded to an even length so that the style item after it starts at an even
    // offset: 5 characters take 6 bytes.
    const SInt32 length = end - start, padded = (length + 1) & ~1;
    const SInt32 styl = _WECalcTextEditStyleScrapSize(start, end, we);
    // The 32 extra bytes are the 20-byte head in front of the text and the 12-byte item header in
    // front of the styles.
    SetHandleSize(h, padded + styl + 32);
    if (OSErr err = MemError()) return err;
    UInt8* p = deref(h);
    // Clearing the block also sets the pad byte after a text of odd length; the head still records
    // the unpadded length.
    std::memset(p, 0, std::size_t(padded + styl + 32));
    const UInt32 head[5] = {2, 0, tag("ktxt"), tag("TEXT"), UInt32(length)};
    std::memcpy(p, head, sizeof head);
    if (length) std::memcpy(p + 20, wetext(werec(we)) + start, std::size_t(length));
    const UInt32 item[3] = {tag("ksty"), tag("styl"), UInt32(styl)};
    std::memcpy(p + 20 + padded, item, sizeof item);
    _WEFillTextEditStyleScrap(start, end, p + 32 + padded, we);
    return noErr;
}

namespace {

// The offset of the object after *object in its record's chain, which it
// becomes; -1 at the chain's end.
SInt32 nextinchain(Handle* object) {
    const Handle next = weloaddesc(*object).objectNext;
    if (!next) return -1;
    // The last descriptor in the chain only marks its end, so *object stays on the last real
    // object.
    const WEObjectDesc d = weloaddesc(next);
    if (!d.objectNext) return -1;  // the sentinel
    *object = next;
    return d.objectOffset;
}

} // namespace

namespace {

// The soup entry of one object streamed for a purpose: its 24-byte header
// {offset, kind, 0, data size, height, width, baseline, 0} and its data.
OSErr soupentry(Handle object, SInt16 purpose, SInt32 offset, std::vector<UInt8>* entry) {
    Handle data = NewHandle(0);
    if (!data) return memFullErr;
    FlavorType flavor = 0;
    // The handle is disposed of below, also after a failure, unless the streaming call clears this
    // flag. The call may also put another handle in data.
    Boolean dispose = true;
    const OSErr err = _WEStreamObject(purpose, &flavor, &data, &dispose, object);
    // On success the entry's former contents are replaced, so one vector can serve a whole loop;
    // on failure they stay. An object without data yields the header alone.
    if (!err) {
        Size size = 0;
        const UInt8* bytes = data ? derefreadsize(data, &size) : nullptr;
        const Point extent = WEGetObjectSize(object);
        UInt8 header[24] = {};
        const UInt32 n = UInt32(size);
        const SInt16 fields[4] = {extent.v, extent.h, WEGetObjectBaseline(object), 0};
        std::memcpy(header, &offset, 4);
        std::memcpy(header + 4, &flavor, 4);
        std::memcpy(header + 12, &n, 4);
        std::memcpy(header + 16, fields, 8);
        // The object's own data may be the handle: copied out here.
        entry->assign(header, header + sizeof header);
        if (size > 0) entry->insert(entry->end(), bytes, bytes + size);
    }
    if (dispose && data) DisposeHandle(data);
    return err;
}

} // namespace

// Replaces the contents of h with one entry for each object in [start, end). A failure part of the
// way leaves the entries already added.
OSErr _WEBuildSoup(SInt32 start, SInt32 end, SInt16 purpose, Handle h, WEReference we) {
    SetHandleSize(h, 0);
    if (OSErr err = MemError()) return err;
    // The chain is in the order of the text: found once, then followed.
    Handle object;
    std::vector<UInt8> entry;
    // The search begins at start - 1 so that an object exactly at start is included. Entries store
    // offsets relative to the range: an object at 12 in a range from 10 gets 2.
    for (SInt32 at = WEFindNextObject(start - 1, &object, we); at >= 0 && at < end;
         at = nextinchain(&object)) {
        if (OSErr err = soupentry(object, purpose, at - start, &entry)) return err;
        if (OSErr err = PtrAndHand(entry.data(), h, Size(entry.size()))) return err;
    }
    return noErr;
}

// n is the number of characters put in front. With n 3, entries at 0 and 4 move to 3 and 7, and
// the new object's entry goes in at 0. The shift comes first so that it does not touch the new
// entry.
OSErr _WEPrependObjectToSoup(Handle soup, Handle object, SInt32 n) {
    if (!soup) return nilHandleErr;
    // The entries already kept follow the characters now put in front.
    Size size = 0;
    UInt8* p = derefsize(soup, &size);
    for (Size at = 0; at + 24 <= size;) {
        const SInt32 offset = loadrec<SInt32>(p + at) + n;
        const SInt32 length = loadrec<SInt32>(p + at + 12);
        storerec(p + at, offset);
        // The walk depends on each stored length to find the next entry, so it stops at one that
        // is negative or runs past the end of the soup.
        if (length < 0 || length > size - at - 24) break;
        at += 24 + length;
    }
    // Without an object the characters in front are plain text, and shifting the offsets was all
    // there was to do.
    if (!object) return noErr;
    std::vector<UInt8> entry;
    // A failure from here on returns with the old offsets already shifted.
    if (OSErr err = soupentry(object, 2, 0, &entry)) return err;
    return _WESplice(soup, entry.data(), SInt32(entry.size()), 0);
}

// Unlike the prepending version, it leaves the kept entries alone and stores the offset as given,
// so the caller must pass one relative to the soup's own text.
OSErr _WEAppendObjectToSoup(Handle soup, Handle object, SInt16 purpose, SInt32 offset) {
    if (!soup) return nilHandleErr;
    if (!object) return noErr;
    std::vector<UInt8> entry;
    if (OSErr err = soupentry(object, purpose, offset, &entry)) return err;
    return PtrAndHand(entry.data(), soup, Size(entry.size()));
}

OSErr WEStreamRange(SInt32 start, SInt32 end, FourCharCode flavor, UInt32 flags, Handle out, WEReference we) {
    WERec* r = werec(we);
    if (!r || !out) return nilHandleErr;
    // The range is settled once here, so the builders below receive pinned offsets in order, and a
    // reversed range fails before the flavor is looked at.
    if (OSErr err = resolve(&start, &end, r)) return err;
    switch (flavor) {
    case tag("TEXT"): return PtrToXHand(wetext(r) + start, out, end - start);
    case tag("styl"): {
        const SInt32 size = _WECalcTextEditStyleScrapSize(start, end, we);
        SetHandleSize(out, size);
        if (OSErr err = MemError()) return err;
        _WEFillTextEditStyleScrap(start, end, deref(out), we);
        return noErr;
    }
    case tag("STXT"): return _WEBuildSTXT(start, end, out, we);
    // The low byte of the flags is the purpose for which the objects are streamed: 0x0102 gives 2.
    case tag("SOUP"): return _WEBuildSoup(start, end, SInt16(flags & 0xFF), out, we);
    case tag("FISH"): return _WEBuildFontTableForRange(start, end, out, r->ff2nHook, we);
    case tag("WEst"): return _WEBuildStyleScrap(start, end, flags, out, we);
    case tag("WEcf"): return _WEBuildCharFormatScrap(start, end, out, we);
    case tag("WEru"): return _WEBuildRulerScrap(start, end, out, we);
    case tag("WEpf"): return _WEBuildParaFormatScrap(start, end, out, we);
    case tag("utxt"): return WEGetTextRangeAsUnicode(start, end, out, Handle(), Handle(), 0, 0, 0, we);
    case tag("UTF8"): return WEGetTextRangeAsUnicode(start, end, out, Handle(), Handle(), 0, 2, 0, we);
    case tag("RTF "): {
        const SInt32 err = wewritertf(start, end, out, we);
        // The writer's result is wider than OSErr. One that does not fit becomes 118, since plain
        // narrowing could turn an error into success: 65536 would become 0.
        return err >= -32768 && err <= 32767 ? OSErr(err) : OSErr(118);
    }
    default: return weFlavorNotSupportedErr;
    }
}

// A null handle leaves out its flavor. The first error ends the copy, and handles filled before it
// keep their new contents. A -1 passes through and is resolved by each call.
OSErr WECopyRange(SInt32 start, SInt32 end, Handle text, Handle styles, Handle soup, WEReference we) {
    if (text)
        if (OSErr err = WEStreamRange(start, end, tag("TEXT"), 0, text, we)) return err;
    if (styles)
        if (OSErr err = WEStreamRange(start, end, tag("styl"), 0, styles, we)) return err;
    // Here the flags are the purpose, the same 2 that _WEPrependObjectToSoup uses.
    if (soup) return WEStreamRange(start, end, tag("SOUP"), 2, soup, we);
    return noErr;
}
