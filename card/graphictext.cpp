#include "card/graphictext.h"

#include "foundation/errors.h"
#include "foundation/fred.h"
#include "platform/memory.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"

#include <cstring>

namespace {

// Packs the record into the graphic's stored text (the older form):
// errnomemory, the text as it was, when memory runs short.
SInt16 packinto(spot* part, WEReference we) { return wepackolder(part, we) != noErr ? errnomemory : 0; }

} // namespace

SInt16 setgraphictext(spot* part, const UInt8* bytes, SInt32 length) {
    if (!part->contents) {
        part->contents = newfieldtext();
        if (!part->contents) return errnomemory;
    }
    LongRect r{};
    WESetLongRect(&r, part->rect.left, part->rect.top, part->rect.right, part->rect.bottom);
    WEReference we = createwerec(part, &r, &r);
    if (!we) return errnomemory;
    Handle text = NewHandle(length);
    if (!text) {
        WEDispose(we);
        return errnomemory;
    }
    if (length) std::memcpy(deref(text), bytes, std::size_t(length));
    // The record takes the handle: one style run and one paragraph, the first ones.
    if (WEUseText(text, we) != noErr) {
        DisposeHandle(text);
        WEDispose(we);
        return errnomemory;
    }
    (void)WECalText(we);  // the packed text does not depend on the lines
    WESetSelection(0, length, we);
    const SInt16 err = packinto(part, we);
    WEDispose(we);
    return err;
}

SInt16 graphictextfromopenfield(spot* part) { return graphictextfromrecord(part, mainglobals.fieldwe); }

SInt16 graphictextfromrecord(spot* part, WEReference we) {
    if (!we) return errnomemory;
    if (!part->contents) {
        part->contents = newfieldtext();
        if (!part->contents) return errnomemory;
    }
    return packinto(part, we);
}

SInt16 editedgraphictext(fred* value) {
    const WEReference we(mainglobals.graphte);
    if (mainglobals.graphidx < 0 || !we) return charstonewfred("", 0, value);
    return handtonewfred(WEGetText(we), value);
}
