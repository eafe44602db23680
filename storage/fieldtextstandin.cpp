// Stand-in: field text storage replaces this file.
#include "storage/fieldtextstandin.h"

#include "platform/memory.h"
#include "shell/mainglobals.h"
#include "storage/recfields.h"

#include <cstring>
#include <vector>

// Copies the texts of a background's fields into one card's handle and back again, while the calls
// for live text records do nothing. Both directions walk the part list for entries of class 2 and
// share one form, an ID and a length ahead of the bytes, so a change to one loop must be matched
// in the other.
void wenewpacktext(spot*, WEReference) {}

WEReference createwerec(const spot*, const LongRect*, const LongRect*) { return WEReference(); }

void getbacktext(Handle backspots, Handle backtext) {
    if (!backtext) return;
    std::vector<UInt8> out;
    const SInt32 n = spotcount(backspots);
    for (SInt32 i = 0; i < n; ++i) {
        spot s = loadentry<spot>(backspots, i);
        if (s.cls != 2) continue;
        // A field without contents still gets an entry, with length 0; a 16-byte text makes a
        // 24-byte one.
        const UInt32 length = s.contents ? UInt32(GetHandleSize(s.contents)) : 0;
        const UInt8* id = reinterpret_cast<const UInt8*>(&s.id);
        const UInt8* len = reinterpret_cast<const UInt8*>(&length);
        out.insert(out.end(), id, id + 4);
        out.insert(out.end(), len, len + 4);
        if (length) out.insert(out.end(), deref(s.contents), deref(s.contents) + length);
    }
    // With no fields the handle shrinks to 0 bytes and the copy is skipped.
    SetHandleSize(backtext, Size(out.size()));
    if (MemError() == noErr && !out.empty()) std::memcpy(deref(backtext), out.data(), out.size());
}

namespace {

// An empty field text in the default style.
Handle emptytext() {
    UInt8 b[16] = {};
    // These ten bytes follow the zero run count and the last four stay zero as the colour: 2 + 10
    // + 4 = 16.
    const SInt16 tail[5] = {-2, -1, mainglobals.textfont, mainglobals.textsize, mainglobals.textstyle};
    std::memcpy(b + 2, tail, sizeof tail);
    Handle h;
    return PtrToHand(b, &h, sizeof b) == noErr ? h : Handle();
}

} // namespace

void putbacktext(Handle backspots, Handle backtext) {
    const SInt32 n = spotcount(backspots);
    const Size size = backtext ? GetHandleSize(backtext) : 0;
    for (SInt32 i = 0; i < n; ++i) {
        spot s = loadentry<spot>(backspots, i);
        if (s.cls != 2) continue;
        Handle text;
        for (Size at = 0; at + 8 <= size;) {
            const UInt32 id = loadrec<UInt32>(deref(backtext) + at);
            const UInt32 length = loadrec<UInt32>(deref(backtext) + at + 4);
            // The loop condition keeps this subtraction from going negative. A length that runs
            // past the end stops the search, and the field then gets the empty text.
            if (length > UInt32(size - at - 8)) break;
            if (id == s.id) {
                PtrToHand(deref(backtext) + at + 8, &text, Size(length));
                break;
            }
            at += 8 + Size(length);
        }
        if (!text) text = emptytext();
        // s is a local copy, so the new handle reaches the part list only through storeentry,
        // after the old text is freed.
        if (s.contents) DisposeHandle(s.contents);
        s.contents = text;
        storeentry(backspots, i, s);
    }
}

SInt16 getbacktextextras(Handle, Handle*) { return 0; }

void putbacktextextras(Handle, Handle) {}

bool GetWERecDirtyFlag(WEReference) { return false; }
