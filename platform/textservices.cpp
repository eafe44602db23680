// Text services of the desktop. Documents are made for an application's
// texts; the one that is active receives what the host's input method
// composes as 'tsvc' 'updt' events, dispatched at once to the handlers the
// application installed, as the input method's answers would be.
#include "platform/textservices.h"

#include "platform/appleevents.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

namespace {

constexpr AEEventClass classtsvc = FOUR_CHAR_CODE("tsvc");
constexpr AEEventID eventupdate = FOUR_CHAR_CODE("updt");
// Highlight styles of a composition: raw text, and the caret.
constexpr SInt16 rawtext = 2, caretposition = 1;

struct document {
    SInt32 refcon = 0;
    bool composing = false;
    std::string text;  // what the input method shows unconfirmed
};

struct services {
    std::map<TSMDocumentID, document> live;
    TSMDocumentID next{1};
    TSMDocumentID active{};
};

services& state() {
    static services s;
    return s;
}

void put10(std::string& out, SInt32 start, SInt32 end, SInt16 style) {
    char b[10];
    std::memcpy(b, &start, 4);
    std::memcpy(b + 4, &end, 4);
    std::memcpy(b + 8, &style, 2);
    out.append(b, 10);
}

// Sends an update of the document's input area: the whole text, the
// confirmed bytes at its front (-1 all), and for unconfirmed text its raw
// highlight and the caret.
OSErr sendupdate(const document& d, const std::string& text, SInt32 fixed, SInt32 caret) {
    AppleEvent event{}, reply{};
    const AEAddressDesc self{typeNull, Handle()};
    OSErr err = AECreateAppleEvent(classtsvc, eventupdate, &self, -1, 0, &event);
    if (err) return err;
    const AEAddressDesc none{typeNull, Handle()};
    err = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), &none, -1, 0, &reply);
    if (!err) err = AEPutParamPtr(&event, FOUR_CHAR_CODE("refc"), typeSInt32, &d.refcon, sizeof d.refcon);
    if (!err) err = AEPutParamPtr(&event, FOUR_CHAR_CODE("kdat"), typeChar, text.data(), Size(text.size()));
    if (!err) err = AEPutParamPtr(&event, FOUR_CHAR_CODE("fixl"), typeSInt32, &fixed, sizeof fixed);
    if (!err && fixed >= 0 && fixed < SInt32(text.size())) {
        std::string ranges;
        const SInt16 count = 2;
        ranges.append(reinterpret_cast<const char*>(&count), 2);
        put10(ranges, fixed, SInt32(text.size()), rawtext);
        put10(ranges, caret, caret, caretposition);
        err = AEPutParamPtr(&event, FOUR_CHAR_CODE("hrng"), FOUR_CHAR_CODE("tray"), ranges.data(), Size(ranges.size()));
    }
    if (!err) err = AEDispatchEvent(&event, &reply);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    return err;
}

document* activeone() {
    services& s = state();
    auto it = s.live.find(s.active);
    return it == s.live.end() ? nullptr : &it->second;
}

} // namespace

OSErr NewTSMDocument(SInt16 interfaceCount, const OSType* interfaceTypes, TSMDocumentID* document,
                     SInt32 refcon) {
    if (!document || interfaceCount < 1 || !interfaceTypes) return paramErr;
    services& s = state();
    TSMDocumentID id;
    do {
        id = issueid(s.next);
    } while (s.live.count(id));
    s.live[id].refcon = refcon;
    *document = id;
    return noErr;
}

OSErr DeleteTSMDocument(TSMDocumentID document) {
    services& s = state();
    if (!s.live.erase(document)) return paramErr;
    if (s.active == document) s.active = 0;
    return noErr;
}

OSErr ActivateTSMDocument(TSMDocumentID document) {
    services& s = state();
    if (!s.live.count(document)) return paramErr;
    s.active = document;
    return noErr;
}

OSErr DeactivateTSMDocument(TSMDocumentID document) {
    services& s = state();
    if (!s.live.count(document)) return paramErr;
    if (s.active == document) s.active = 0;
    return noErr;
}

OSErr FixTSMDocument(TSMDocumentID document) {
    services& s = state();
    auto it = s.live.find(document);
    if (it == s.live.end()) return paramErr;
    ::document& d = it->second;
    if (!d.composing) return noErr;
    // The input method confirms what it shows: one update confirming it all.
    const std::string text = std::move(d.text);
    d.text.clear();
    d.composing = false;
    return sendupdate(d, text, -1, 0);
}

namespace veltextservices {

bool compose(std::string_view text, SInt32 caret) {
    document* d = activeone();
    if (!d) return false;
    if (text.empty() && !d->composing) return true;
    d->text.assign(text);
    d->composing = !text.empty();
    caret = std::clamp<SInt32>(caret, 0, SInt32(text.size()));
    // An empty composition is one with nothing left: the area closes.
    (void)sendupdate(*d, d->text, text.empty() ? -1 : 0, caret);  // a handler's refusal leaves nothing to undo here
    return true;
}

bool commit(std::string_view text) {
    document* d = activeone();
    if (!d || !d->composing) return false;
    d->text.clear();
    d->composing = false;
    (void)sendupdate(*d, std::string(text), -1, 0);  // as in compose
    return true;
}

bool composing() {
    const document* d = activeone();
    return d && d->composing;
}

TSMDocumentID activedocument() { return state().active; }

void reset() { state() = services{}; }

} // namespace veltextservices
