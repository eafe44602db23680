// Embedded objects made from any bytes: the first byte picks the kind ('Iota',
// 'iota', a link kind, 'PICT', 'TIFF' or another image type) and the rest is
// the object's data; or, with kind byte 6, the rest is an object soup laid
// over the text. The object may be refused with a code, but nothing crashes,
// reads out of bounds or leaves the record's tables inconsistent; whatever
// was made streams, draws, takes single and double clicks, copies through
// the soup and is freed.
#include "fuzz/textworld.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void install(WEReference we) {
    auto reg = [&](FlavorType kind, OSType selector, auto proc) {
        (void)WEInstallObjectHandler(kind, selector, weprocref(proc), we);
    };
    reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("new "), &HandleNewPicture);
    reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("free"), &HandleDisposePicture);
    reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("draw"), &HandleDrawPicture);
    reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("clik"), &HandleClickPicture);
    reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("new "), &HandleNewTIFF);
    reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("free"), &HandleDisposeTIFF);
    reg(FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("draw"), &HandleDrawTIFF);
    for (FlavorType kind : {FOUR_CHAR_CODE("TLnk"), FOUR_CHAR_CODE("ILnk"), FOUR_CHAR_CODE("ALnk"),
                            FOUR_CHAR_CODE("Iota")}) {
        reg(kind, FOUR_CHAR_CODE("new "), &HandleNewIota);
        reg(kind, FOUR_CHAR_CODE("free"), &HandleDisposeIota);
        reg(kind, FOUR_CHAR_CODE("draw"), &HandleDrawIota);
        reg(kind, FOUR_CHAR_CODE("clik"), &HandleClickIota);
    }
    reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("strm"), &HandleStreamIota);
    reg(FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("new "), &HandleNewLegacyIota);
    reg(FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("free"), &HandleDisposeLegacyIota);
    reg(FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("draw"), &HandleDrawLegacyIota);
    reg(FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("strm"), &HandleStreamLegacyIota);
    reg(FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("clik"), &HandleClickLegacyIota);
    WESetReference(1 << 18, we);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    SetPort(fuzztextworld());
    LongRect dest{0, 0, 0, 180}, view{0, 0, 200, 200};
    WEReference we;
    if (WENew(&dest, &view, 0, &we) != noErr) return 0;
    install(we);
    const char text[] = "ab\x01\x01\x01 cd";
    Handle t = NewHandle(sizeof text - 1);
    std::memcpy(deref(t), text, sizeof text - 1);
    if (WEUseText(t, we) != noErr) std::abort();
    Handle bytes = NewHandle(Size(size - 1));
    if (size > 1) std::memcpy(deref(bytes), data + 1, size - 1);
    static const FlavorType kinds[] = {FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("iota"), FOUR_CHAR_CODE("TLnk"),
                                       FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("TIFF"), FOUR_CHAR_CODE("PNGf")};
    const unsigned pick = data[0] % 7;
    if (pick == 2 && size >= 6) {
        // A link record names handles of this process: its kind comes from
        // the bytes, its handles are made here (present as the bits say).
        UInt8 record[20] = {};
        std::memcpy(record, data + 1, 4);
        for (int k = 0; k < 4; ++k) {
            if (!(data[5] & (1 << k))) continue;
            Handle h = NewHandle(Size(size - 6));
            if (size > 6) std::memcpy(deref(h), data + 6, size - 6);
            const UInt32 id = h.id;
            std::memcpy(record + 4 + 4 * k, &id, 4);
        }
        DisposeHandle(bytes);
        (void)PtrToHand(record, &bytes, sizeof record);
    }
    if (pick == 6) {
        (void)_WEApplySoup(0, bytes, we);  // refused entries make nothing
        DisposeHandle(bytes);
    } else if (_WEInsertObjectAtOffset(1, kinds[pick], bytes, Point{0, 0}, we) != noErr) {
        // Refused: the data stays ours (an object made before the refusal owns nothing of it).
        Handle object;
        if (WEGetObjectAtOffset(1, &object, we) != noErr || WEGetObjectDataHandle(object) != bytes)
            DisposeHandle(bytes);
    }
    (void)WECalText(we);
    fuzzchecktext(we);
    WEUpdate(RgnHandle(), we);
    // Clicks on every object, the record standing for the open field (no
    // message goes without a sender; the button is up, so tracking ends at once).
    mainglobals.fieldwe = we;
    Handle object;
    for (SInt32 offset = WEFindNextObject(-1, &object, we); offset >= 0; offset = WEFindNextObject(offset, &object, we))
        for (UInt16 modifiers : {0, 1}) (void)_WEClickObject(Point{5, 5}, modifiers, 0, object);
    mainglobals.fieldwe = WEReference();
    fuzzchecktext(we);
    for (SInt16 purpose = 0; purpose < 3; ++purpose) {
        Handle soup = NewHandle(0);
        if (WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("SOUP"), UInt32(purpose), soup, we) == noErr &&
            purpose == 2) {
            WEReference copy;
            if (WENew(&dest, &view, 0, &copy) == noErr) {
                install(copy);
                Handle plain = NewHandle(0);
                (void)WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("TEXT"), 0, plain, we);
                (void)WEInsert(derefread(plain), GetHandleSize(plain), Handle(), soup, copy);
                fuzzchecktext(copy);
                DisposeHandle(plain);
                WEDispose(copy);
            }
        }
        DisposeHandle(soup);
    }
    WEDispose(we);
    return 0;
}
