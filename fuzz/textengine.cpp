// The styled text engine under random operations: a record is built from
// random text and a random 'styl' run table (as stored field text brings
// them), then driven by the rest of the input through styling, paragraph
// settings, insertions, deletions, selections, scrolls and hit tests. Every
// table invariant is checked after every operation.
#include "fuzz/textworld.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Once the input is used up, byte() answers 0 without moving on, so the setup and the operations
// below read bytes without a length check and simply take their zero case.
struct reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // Gives -1 to length + 1, so both ends are overshot by one. For length 10 the divisor is 13: v
    // = 0 gives -1, v = 12 gives 11 and v = 13 gives -1 again. A negative length gives 0 but still
    // uses up two bytes.
    SInt32 offset(SInt32 length) {
        const UInt32 v = UInt32(byte()) << 8 | byte();
        return length < 0 ? 0 : SInt32(v % UInt32(length + 3)) - 1;  // -1 and past the end too
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetPort(fuzztextworld());
    reader in{data, size};
    // Counted before WENew, so that the comparison at the end notices a record left behind.
    const SInt32 records = wecount();
    const SInt32 width = 20 + in.byte();
    // The text is asked for in steps of four bytes, up to 1020, and cut to what the input still
    // holds. The rest drives the style table and the operations.
    const size_t wanted = in.byte() * 4u;
    const size_t textsize = std::min<size_t>(wanted, in.n);
    LongRect dest{0, 0, 0, width}, view{0, 0, 150, 180};
    WEReference we;
    if (WENew(&dest, &view, 0, &we) != noErr) return 0;
    Handle text = NewHandle(Size(textsize));
    if (textsize) std::memcpy(deref(text), in.p, textsize);
    in.p += textsize;
    in.n -= textsize;
    if (WEUseText(text, we) != noErr) {
        DisposeHandle(text);
        WEDispose(we);
        return 0;
    }
    // A 'styl' run table from the input, as stored text brings it.
    const uint8_t runs = in.byte() % 8;
    // The scrap is a two-byte count and then 20 bytes for each run, so 3 runs take 62 bytes. With
    // at most 7 runs the count's high byte stays 0.
    Handle scrap = NewHandleClear(2 + 20 * Size(runs));
    UInt8* s = deref(scrap);
    s[0] = 0;
    s[1] = runs;
    for (uint8_t i = 0; i < runs; ++i) {
        ScrpSTElement e{};
        // The starts are neither sorted nor made distinct, and may lie outside the text.
        // WEUseStyleScrap may refuse such a table, and the record must still pass the check below.
        e.scrpStartChar = in.offset(SInt32(textsize));
        const SInt16 fonts[] = {0, 3, 20, 21, 22};
        e.scrpFont = fonts[in.byte() % 5];
        e.scrpFace = Style(in.byte());
        e.scrpSize = SInt16(in.byte() % 40);
        e.scrpColor = RGBColor{UInt16(in.byte() << 8), 0, 0};
        std::memcpy(s + 2 + 20 * i, &e, sizeof e);
    }
    (void)WEUseStyleScrap(scrap, we);
    DisposeHandle(scrap);
    (void)WECalText(we);
    fuzzchecktext(we);
    // Each pass takes at least the offset bytes while any are left, so the loop ends with the
    // input. The length is read afresh because the last operation may have changed it, and a may
    // be greater than b.
    while (in.n) {
        const SInt32 length = WEGetTextLength(we);
        const SInt32 a = in.offset(length);
        const SInt32 b = in.offset(length);
        switch (in.byte() % 10) {
        case 0: {
            WEStyle st = westyles(werec(we))[0].style;
            st.tsFace = in.byte();
            st.tsSize = SInt16(in.byte() % 30);
            st.tsShift = SInt16(SInt8(in.byte()));
            st.tsExtraFace = in.byte();
            (void)_WESetStyleRange(a, b, UInt32(in.byte()) << 24 | weDoFace | weDoSize | weDoBaselineShift, &st, we);
            break;
        }
        case 1: {
            WERuler r;
            std::memset(&r, 0, sizeof r);
            r.alignment = SInt8(in.byte() % 5) - 2;
            // Fixed has 16 fraction bits, so the indent moves in quarters (a byte of 6 is 1.5),
            // the line spacing in sixteenths and the space before in halves.
            r.leftIndent = Fixed(in.byte()) << 14;
            r.lineSpacing = Fixed(in.byte()) << 12;
            r.spaceBefore = Fixed(in.byte()) << 15;
            r.border = in.byte() % 4;
            (void)_WESetRulerRange(a, b, weDoAllRuler, &r, we);
            break;
        }
        case 2:
        case 3: {
            const char* inserts[] = {"x", "\r", "hello world ", "a\rb\r", "   "};
            const char* p = inserts[in.byte() % 5];
            (void)_WEInsertText(a, p, SInt32(std::strlen(p)), we);
            (void)_WERedraw(a, a + SInt32(std::strlen(p)), we);
            break;
        }
        case 4:
            (void)_WEDeleteRange(a, b, we);
            (void)_WERedraw(a, a, we);
            break;
        case 5: WESetSelection(a, b, we); break;
        case 6: {
            const SInt32 dh = SInt8(in.byte());
            const SInt32 dv = SInt8(in.byte()) * 4;
            WEScroll(dh, dv, we);
            break;
        }
        case 7: {
            // Points reach from -384 to 381 both ways, well outside the 150 by 180 view. The
            // offset found must still lie in the text, its end included.
            const SInt32 v = SInt32(SInt8(in.byte())) * 3;
            const SInt32 h = SInt32(SInt8(in.byte())) * 3;
            LongPoint pt{v, h};
            SInt8 edge;
            const SInt32 o = WEGetOffset(&pt, &edge, we);
            if (o < 0 || o > WEGetTextLength(we)) std::abort();
            WEGetPoint(a, 0, &pt, nullptr, we);
            break;
        }
        case 8:
            if (in.byte() & 1) WEActivate(we);
            else WEDeactivate(we);
            WEUpdate(RgnHandle(), we);
            break;
        default: {
            SInt32 s1, e1;
            WEFindWord(a, SInt8(in.byte() & 1 ? -1 : 0), &s1, &e1, we);
            WEFindParagraph(b, 0, &s1, &e1, we);
            if (RgnHandle r = WEGetHiliteRgn(a, b, we)) DisposeRgn(r);
            break;
        }
        }
        fuzzchecktext(we);
    }
    WEDispose(we);
    if (wecount() != records) std::abort();
    return 0;
}
