// Hostile field texts, background texts and per-card extras: building a text
// record from them, putting them into background fields, gathering them back
// and emptying them never crash or overread, and leave no text record behind.
//
// The first byte picks the reader; the rest is its input.
#include "platform/fonts.h"
#include "platform/memory.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/we.h"

#include <cstdlib>
#include <cstring>

namespace {

Handle handleof(const uint8_t* data, size_t size) {
    Handle h = NewHandle(Size(size));
    if (h && size) std::memcpy(deref(h), data, size);
    return h;
}

spot fieldpart(UInt16 style, UInt32 id) {
    spot s{};
    defaultspot(&s);
    s.style = style;
    s.cls = 2;
    s.id = id;
    s.rect = Rect{0, 0, 100, 150};
    return s;
}

// A background of a styled field, a list field and a button that keeps its
// hilite per card.
Handle background() {
    spot parts[3] = {fieldpart(300, 1), fieldpart(302, 2), fieldpart(201, 3)};
    parts[2].cls = 1;
    parts[2].flags |= spotownhilite | spotversion4;
    Handle list = NewHandle(0);
    (void)PtrAndHand(parts, list, sizeof parts);
    return list;
}

// A field's stored text: a record is made from it and packed back.
void contents(const uint8_t* data, size_t size) {
    for (UInt16 style : {300, 301, 302}) {
        spot s = fieldpart(style, 1);
        s.contents = handleof(data, size);
        LongRect r{0, 0, 100, 150};
        WEReference we = createwerec(&s, &r, &r);
        if (we) {
            if (style == 302) (void)wepacktext(s.contents, nullptr, we, false);  // short of memory the text stays
            else wenewpacktext(&s, we);
            WEDispose(we);
        }
        Handle one = NewHandle(0);
        (void)PtrAndHand(&s, one, sizeof s);
        (void)dumpspot(one);
    }
}

// A card's background texts.
void backtext(const uint8_t* data, size_t size) {
    Handle list = background();
    Handle texts = handleof(data, size);
    putbacktext(list, texts);
    Handle cleaned = NewHandle(0);
    // Whatever the bytes, cleaning and reading back must not crash; their
    // statuses (damaged texts) are allowed.
    (void)cleanbacktext(texts, cleaned);
    putbacktext(list, cleaned);
    (void)getbacktext(list, texts);
    DisposeHandle(cleaned);
    DisposeHandle(texts);
    (void)dumpspot(list);
}

// A card's alternate data holding the extras, as stored.
void extras(const uint8_t* data, size_t size) {
    Handle list = background();
    Handle alts = handleof(data, size);
    if (unpackalt(alts) == noErr) {
        putbacktextextras(list, alts);
        getbacktextextras(list, &alts);
        dumpalt(alts);
    } else {
        DisposeHandle(alts);  // still the stored form
    }
    (void)dumpspot(list);
}

} // namespace

// The fixed fonts of the tests: metrics that do not depend on the machine.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fonts::settestmode(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const SInt32 records = wecount();
    switch (data[0] % 3) {
    case 0: contents(data + 1, size - 1); break;
    case 1: backtext(data + 1, size - 1); break;
    default: extras(data + 1, size - 1); break;
    }
    if (wecount() != records) std::abort();
    return 0;
}
