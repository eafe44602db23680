#include "render/fieldimport.h"

#include "foundation/errors.h"
#include "platform/memory.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/rtftext.h"
#include "render/spot.h"
#include "richtext/conversions.h"
#include "richtext/rtf.h"
#include "richtext/rtfengine.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

void droplive(spot* part) {
    const UInt32 live = part->textrec;
    if (!live) return;
    const WEReference we(live);
    if (mainglobals.fieldwe == we) mainglobals.fieldwe = WEReference();
    WEDispose(we);
    part->textrec = 0;
}

// Packs the record into the part: memFullErr, the part's text as it was,
// when memory runs short.
OSErr pack(spot* part, WEReference we) {
    SetWERecDirtyFlag(we, 1);
    part->textrec = 0;
    return wepackpart(part, we, false);
}

// The text with each CR LF and each lone LF as one CR.
template <class Unit> std::vector<Unit> withreturns(const Unit* p, std::size_t n) {
    std::vector<Unit> out(n);
    Unit* w = out.data();
    for (std::size_t i = 0; i < n; ++i) {
        const Unit c = p[i];
        if (c == Unit('\n')) {
            *w++ = Unit('\r');
        } else {
            *w++ = c;
            if (c == Unit('\r') && i + 1 < n && p[i + 1] == Unit('\n')) ++i;
        }
    }
    out.resize(std::size_t(w - out.data()));
    return out;
}

// True when the text holds a CR LF pair.
template <class Unit> bool haspairs(const Unit* p, std::size_t n) {
    for (std::size_t i = 0; i + 1 < n; ++i)
        if (p[i] == Unit('\r') && p[i + 1] == Unit('\n')) return true;
    return false;
}

// Every linefeed of the record's text becomes a return, in place and with
// no layout (a linefeed is one byte in the record whatever it came from).
void lonelinefeeds(WEReference we) {
    Handle text = WEGetText(we);
    Size n = 0;
    const UInt8* p = text ? derefreadsize(text, &n) : nullptr;
    const void* first = p && n ? std::memchr(p, '\n', std::size_t(n)) : nullptr;
    if (!first) return;
    UInt8* w = deref(text);
    for (Size i = static_cast<const UInt8*>(first) - p; i < n; ++i)
        if (w[i] == '\n') w[i] = '\r';
}

} // namespace

// Every linefeed of the record's text becomes a return (same width, so the
// runs stay where they are).
void linefeedstoreturns(WEReference we) {
    Handle text = WEGetText(we);
    if (!text) return;
    Size n = 0;
    const UInt8* p = derefreadsize(text, &n);
    bool any = false;
    for (Size i = 0; i < n && !any; ++i) any = p[i] == '\n';
    if (!any) return;
    UInt8* w = deref(text);
    for (Size i = 0; i < n; ++i)
        if (w[i] == '\n') w[i] = '\r';
    touchhandle(text);
    (void)WECalText(we); // layout only; the packed text does not depend on it
}

WEReference newscratchrecord() {
    const LongRect frame{0, 0, 768, 1024};
    WEReference we;
    if (WENew(&frame, &frame, UInt32(1) << weFInhibitRedraw, &we) != noErr) return WEReference();
    return we;
}

void disposescratchrecord(WEReference we) {
    if (we) WEDispose(we);
}

SInt16 importplaintext(spot* part, const void* text, SInt32 length, bool utf16) {
    // The record is only packed into the part: the field lays its text out
    // when it opens, so none is done here.
    textonly unlaid;
    WEReference we;
    if (makeWE(part, &we) || !we) return errnomemory;
    WEFeatureFlag(weFUndo, weBitClear, we);
    WEFeatureFlag(weFReadOnly, weBitClear, we);
    WEFeatureFlag(weFInhibitRecal, weBitSet, we);
    OSErr err = noErr;
    if (utf16) {
        const auto* units = static_cast<const UInt16*>(text);
        const std::size_t n = std::size_t(length) / 2;
        if (haspairs(units, n)) {
            const auto lines = withreturns(units, n);
            err = WEPut(0, WEGetTextLength(we), lines.data(), SInt32(lines.size() * 2), 0x100, 0, 0, nullptr, nullptr, we);
        } else {
            // Without CR LF pairs every line end keeps its place: the text
            // goes in as it is, its linefeeds made returns in place.
            err = WEPut(0, WEGetTextLength(we), text, SInt32(n * 2), 0x100, 0, 0, nullptr, nullptr, we);
            if (!err) lonelinefeeds(we);
        }
    } else {
        const auto* bytes = static_cast<const UInt8*>(text);
        const std::size_t n = std::size_t(length);
        if (haspairs(bytes, n)) {
            const auto lines = withreturns(bytes, n);
            err = WEPut(0, WEGetTextLength(we), lines.data(), SInt32(lines.size()), 0xFFF, 0, 0, nullptr, nullptr, we);
        } else {
            err = WEPut(0, WEGetTextLength(we), text, SInt32(n), 0xFFF, 0, 0, nullptr, nullptr, we);
            if (!err) lonelinefeeds(we);
        }
    }
    if (err) {
        WEDispose(we);
        return errnomemory;
    }
    droplive(part);
    const OSErr packed = pack(part, we);
    WEDispose(we);
    return packed ? errnomemory : 0;
}

SInt16 importpackedtext(spot* part, Handle packed) {
    WEReference we;
    if (makeWE(part, &we) || !we) return errnomemory;
    WEFeatureFlag(weFUndo, weBitClear, we);
    Handle noprops = Handle();  // the decoded text names its fonts by number
    // Only the whole decoded text replaces the part's.
    const OSErr err = weunpacktext(packed, &noprops, we);
    if (!err) droplive(part);
    const bool stored = !err && pack(part, we) == noErr;
    WEDispose(we);
    return stored ? 0 : errnomemory;
}

SInt16 importrtf(spot* part, Handle data, SInt16 refnum, const FSSpec* package, bool returns) {
    const bool fromfile = !data;
    // The owner words of a file's objects are cleared on every way out.
    struct ownercleared {
        bool armed;
        ~ownercleared() {
            if (!armed) return;
            mainglobals.newobjdata = Handle();
            mainglobals.newobjkind = 0;
            mainglobals.newobjextra = 0;
        }
    } cleared{fromfile};
    LongRect dest, view;
    longdestview(part, &dest, &view);
    // The record is packed into the part and disposed, whether or not the
    // field has a live record: the field lays the text out when it shows it,
    // so the read lays none out.
    UInt32 features = (UInt32(1) << weFInhibitRedraw) | (UInt32(1) << weFInhibitRecal);
    if (!part->textrec) features |= UInt32(1) << weFUseTempMem;
    WEReference we;
    if (WENew(&dest, &view, features, &we) || !we) return errnomemory;
    const bool objects = allowsobjects(part);
    weconfigure((part->flags & 0x800) != 0, part->style == 301, objects, false, fieldismonostyle(part), we);
    WEInstallScrollCallbackHook(we);
    if (objects) WEInstallObjectHandlers(we);
    long err = 0;
    {
        EngineTextTarget target(we);
        if (fromfile) {
            // The caller has named the field in the owner words, so the
            // object handlers announce each picture of the document to it.
            err = RTFReadFileCrutch(0, 0, target, refnum, package);
        } else {
            err = RTFReadHandleCrutch(0, 0, target, data);
        }
    }
    if (err) {
        WEDispose(we);
        return err == -108 || err == -117 ? errnomemory : errrichtext;
    }
    WEFeatureFlag(weFInhibitRecal, weBitClear, we);
    if (fromfile || returns) linefeedstoreturns(we);
    // The document's default tab width (the new record has one only when the
    // document gave it) becomes the field's own, which the records made from
    // the part take again.
    if (SInt32 tabs = 0; WEGetUserInfo(FOUR_CHAR_CODE("tbsz"), &tabs, we) == noErr)
        setspotbyte(*part, spotfield::tabsize, UInt8(std::clamp<SInt32>(tabs, 0, 255)));
    droplive(part);
    const OSErr packed = pack(part, we);
    WEDispose(we);
    return packed ? errnomemory : 0;
}

void dropliverecord(spot* part) { droplive(part); }

void renewliverecord(spot* part) {
    droplive(part);
    LongRect dest, view;
    longdestview(part, &dest, &view);
    if (const WEReference we = westupidertext(&dest, &view, part, fieldisreadonly(part), fieldismonostyle(part)))
        SetWERecDirtyFlag(we, 1);
}

long readrtfatselection(WEReference we, Handle data, SInt16 refnum, const FSSpec* package) {
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    EngineTextTarget target(we);
    return data ? RTFReadHandleCrutch(start, end, target, data) : RTFReadFileCrutch(start, end, target, refnum, package);
}

SInt16 documenttortfd(SInt16 kind, Handle data) {
    switch (kind) {
    case 13: return converthtmltortfd(data);
    case 18: return convertwordtortfd(data);
    case 19: return convertwordxmltortfd(data);
    case 20: return convertwebarchivedatatortfd(data);
    case 21: return convertwebarchivetortfd(data);
    default: return -1;
    }
}

SInt16 htmlandbasetortfd(Handle html, Handle base) { return converthtmlandbasetortfd(html, base); }

bool pdftortf(Handle data) { return convertpdftortf(data); }
