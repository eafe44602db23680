// The text calls over the current port: measuring with the port's strike and
// drawing through the coverage primitive of platform/quickdraw.
#include "platform/fonts.h"
#include "platform/fontmeasure.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace fonts {

std::shared_ptr<Strike> portstrike() {
    GrafPtr port = GetQDPort();
    if (!IsValidPort(port)) return strike(systemFont, 12, 0);
    return strike(GetPortTextFont(port), GetPortTextSize(port), GetPortTextFace(port));
}

const Strike& portmeasuringstrike() {
    // The port's record is found once for its font, size and face.
    const GrafPortRecord* rec = GetPortRecord(GetQDPort());
    if (!rec) return measuringstrike(systemFont, 12, 0);
    return measuringstrike(rec->txFont, rec->txSize, rec->txFace);
}

} // namespace fonts

namespace {

std::span<const UInt8> textspan(const void* text, SInt64 length) {
    if (!text || length <= 0) return {};
    return {static_cast<const UInt8*>(text), size_t(length)};
}

textlayout::Scale scaleof(Point numer, Point denom) { return {numer.h, denom.h}; }

SInt16 pinned(SInt64 v) { return SInt16(std::clamp<SInt64>(v, -32768, 32767)); }

// Records text drawn at the pen into the picture being recorded, if any, in
// pieces of at most 255 bytes (the most one text record holds).
void recordtext(std::span<const UInt8> text, const fonts::Strike& s) {
    if (text.size() <= 255) {
        QDRecordPictureText(text.data(), SInt16(text.size()));
        return;
    }
    Point pen;
    GetPen(&pen);
    SInt64 x = pen.h;
    for (size_t start = 0; start < text.size(); start += 255) {
        auto piece = text.subspan(start, std::min<size_t>(255, text.size() - start));
        MoveTo(pinned(x), pen.v);
        QDRecordPictureText(piece.data(), SInt16(piece.size()));
        x += textlayout::roundfixed(textlayout::textwidth(s.advances(), piece));
    }
    MoveTo(pen.h, pen.v);
}

// Draws a run justified by slop at the pen with a strike and moves the pen
// by its width.
void drawrun(std::span<const UInt8> text, Fixed slop, fonts::Strike& s) {
    if (!IsValidPort(GetQDPort()) || text.empty()) return;
    recordtext(text, s);
    static fonts::RunMask mask;  // kept between calls so its buffer is reused
    fonts::rendertext(s, text, slop, mask);
    Point pen;
    GetPen(&pen);
    if (!mask.coverage.empty())
        QDDrawCoverage(mask.coverage.data(), mask.width, mask.height, mask.width, pen.h + mask.left, pen.v - mask.top);
    MoveTo(pinned(SInt64(pen.h) + mask.advance), pen.v);
}

// Installs StdText as the text drawing of the standard procedures and of
// picture playback as soon as this module is part of the program.
const bool installed = [] {
    QDSetStandardTextProc(StdText);
    return true;
}();

} // namespace

// Draws text at the pen. Scaled (as picture playback scales), the text is
// drawn in the size scaled by numer.v / denom.v.
void StdText(SInt16 count, const void* textAddr, Point numer, Point denom) {
    (void)installed;
    GrafPtr port = GetQDPort();
    if (!IsValidPort(port)) return;
    std::shared_ptr<fonts::Strike> s;
    if (numer.v > 0 && denom.v > 0 && numer.v != denom.v) {
        SInt64 size = fonts::effectivesize(GetPortTextSize(port));
        s = fonts::strike(GetPortTextFont(port), pinned(std::max<SInt64>(1, size * numer.v / denom.v)),
                          GetPortTextFace(port));
    } else {
        s = fonts::portstrike();
    }
    drawrun(textspan(textAddr, count), 0, *s);
}

void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
    if (!textBuf || byteCount <= 0) return;
    // Through the port's text procedure when a caller replaced it.
    const QDProcs* procs = GetPortGrafProcs(GetQDPort());
    QDTextProcPtr proc = procs && procs->textProc ? procs->textProc : StdText;
    proc(byteCount, static_cast<const UInt8*>(textBuf) + firstByte, Point{1, 1}, Point{1, 1});
}

void DrawString(ConstStr255Param s) {
    if (s) DrawText(s + 1, 0, s[0]);
}

void DrawChar(SInt16 ch) {
    UInt8 c = UInt8(ch);
    DrawText(&c, 0, 1);
}

SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount) {
    if (!textBuf || byteCount <= 0) return 0;
    const auto& s = fonts::portmeasuringstrike();
    auto text = textspan(static_cast<const UInt8*>(textBuf) + firstByte, byteCount);
    return pinned(textlayout::roundfixed(textlayout::textwidth(s.advances(), text)));
}

SInt16 StringWidth(ConstStr255Param s) { return s ? TextWidth(s + 1, 0, s[0]) : 0; }

SInt16 TruncText(SInt16 width, void* textPtr, SInt16* length, TruncCode) {
    auto* text = static_cast<UInt8*>(textPtr);
    if (!text || !length || *length <= 0 || TextWidth(text, 0, *length) <= width) return notTruncated;
    // The longest beginning that fits with the ellipsis after it: the width
    // grows with the beginning, so a binary search finds it.
    const UInt8 ellipsis = 0xC9;
    auto fits = [&](SInt16 n) {
        const UInt8 was = text[n];
        text[n] = ellipsis;
        const bool ok = TextWidth(text, 0, SInt16(n + 1)) <= width;
        text[n] = was;
        return ok;
    };
    if (!fits(0)) {
        *length = 0;
        return truncErr;
    }
    SInt16 lo = 0, hi = SInt16(*length - 1);  // fits(lo) holds; the answer is at most hi
    while (lo < hi) {
        const SInt16 mid = SInt16(lo + (hi - lo + 1) / 2);
        if (fits(mid)) lo = mid;
        else hi = SInt16(mid - 1);
    }
    text[lo] = ellipsis;
    *length = SInt16(lo + 1);
    return truncated;
}

SInt16 CharWidth(SInt16 ch) { return fonts::portmeasuringstrike().advance(UInt8(ch)); }

void GetFontInfo(FontInfo* info) {
    if (info) *info = fonts::portmeasuringstrike().info();
}

SInt16 PixelToChar(const void* textBuf, SInt32 textLength, Fixed slop, Fixed pixelWidth, Boolean* leadingEdge,
                   Fixed* widthRemaining, JustStyleCode, Point numer, Point denom) {
    const auto& s = fonts::portmeasuringstrike();
    auto hit = textlayout::pixeltochar(s.advances(), textspan(textBuf, textLength), slop, pixelWidth,
                                       scaleof(numer, denom));
    if (leadingEdge) *leadingEdge = hit.leadingEdge;
    if (widthRemaining) *widthRemaining = hit.widthRemaining;
    return pinned(hit.offset);
}

SInt16 CharToPixel(const void* textBuf, SInt32 textLength, Fixed slop, SInt32 offset, SInt16, JustStyleCode,
                   Point numer, Point denom) {
    const auto& s = fonts::portmeasuringstrike();
    return textlayout::chartopixel(s.advances(), textspan(textBuf, textLength), slop, offset, scaleof(numer, denom));
}

SInt32 VisibleLength(const void* textPtr, SInt32 textLength) {
    return textlayout::visiblelength(textspan(textPtr, textLength));
}

Fixed PortionLine(const void* textPtr, SInt32 textLen, JustStyleCode, Point, Point) {
    return textlayout::portion(textspan(textPtr, textLen));
}

void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop, JustStyleCode, Point, Point) {
    // Unjustified text goes through the port's text procedure when a caller
    // replaced it, as DrawText does (a printing page notes its runs so).
    const QDProcs* procs = GetPortGrafProcs(GetQDPort());
    if (slop == 0 && procs && procs->textProc && procs->textProc != StdText && textPtr && textLength > 0) {
        const auto* bytes = static_cast<const UInt8*>(textPtr);
        for (SInt32 at = 0; at < textLength; at += 32767)
            procs->textProc(SInt16(std::min<SInt32>(32767, textLength - at)), bytes + at, Point{1, 1}, Point{1, 1});
        return;
    }
    // Justified text reaches a replaced text procedure too, in stretches of
    // characters that the slop does not pull apart, each started where the
    // justified layout puts it.
    if (procs && procs->textProc && procs->textProc != StdText && textPtr && textLength > 0) {
        const auto text = textspan(textPtr, textLength);
        const auto& advances = fonts::portmeasuringstrike().advances();
        std::vector<Fixed> spread(text.size() + 1), plain(text.size() + 1);
        textlayout::charlocations(advances, text, slop, {}, spread);
        textlayout::charlocations(advances, text, 0, {}, plain);
        Point origin;
        GetPen(&origin);
        const auto shift = [&](size_t i) { return spread[i] - plain[i]; };
        for (size_t start = 0; start < text.size();) {
            size_t end = start + 1;
            while (end < text.size() && end - start < 32767 && shift(end) == shift(start)) ++end;
            MoveTo(pinned(SInt64(origin.h) + textlayout::roundfixed(spread[start])), origin.v);
            procs->textProc(SInt16(end - start), text.data() + start, Point{1, 1}, Point{1, 1});
            start = end;
        }
        MoveTo(pinned(SInt64(origin.h) + textlayout::roundfixed(spread[text.size()])), origin.v);
        return;
    }
    drawrun(textspan(textPtr, textLength), slop, *fonts::portstrike());
}

void MeasureJustified(const void* textPtr, SInt32 textLength, Fixed slop, void* charLocs, JustStyleCode, Point numer,
                      Point denom) {
    if (!charLocs || textLength < 0) return;
    auto text = textspan(textPtr, textLength);
    std::vector<Fixed> locs(text.size() + 1);
    textlayout::charlocations(fonts::portmeasuringstrike().advances(), text, slop, scaleof(numer, denom), locs);
    auto* out = static_cast<UInt8*>(charLocs);
    for (size_t i = 0; i < locs.size(); ++i) {
        SInt16 v = pinned(textlayout::roundfixed(locs[i]));
        std::memcpy(out + i * sizeof v, &v, sizeof v);  // the caller's array may be unaligned
    }
}

StyledLineBreakCode StyledLineBreak(const void* textPtr, SInt32 textLen, SInt32 textStart, SInt32 textEnd, SInt32,
                                    Fixed* textWidth, SInt32* textOffset) {
    if (!textWidth || !textOffset) return smBreakOverflow;
    const auto& s = fonts::portmeasuringstrike();
    return StyledLineBreakCode(
        textlayout::styledlinebreak(s.advances(), textspan(textPtr, textLen), textStart, textEnd, *textWidth, *textOffset));
}

void FindWordBreaks(const void* textPtr, SInt16 textLength, SInt16 offset, Boolean leadingEdge, const void*,
                    OffsetTable offsets, ScriptCode) {
    if (!offsets) return;
    auto w = textlayout::findword(textspan(textPtr, textLength), offset, leadingEdge != 0);
    offsets[0] = {pinned(w.start), pinned(w.end)};
    offsets[1] = offsets[2] = {0, 0};
}

SInt16 CharacterType(const void* textBuf, SInt16 textOffset, ScriptCode) {
    if (!textBuf || textOffset < 0) return smCharPunct;
    return textlayout::charactertype(static_cast<const UInt8*>(textBuf)[textOffset]);
}

SInt16 CharacterByteType(const void* textBuf, SInt16 textOffset, ScriptCode script) {
    if (script != smJapanese || !textBuf || textOffset < 0) return smSingleByte;
    // Shift-JIS: a lead byte and the byte after it form one character. Walk
    // from the start, since a byte alone cannot tell which it is.
    const auto* t = static_cast<const UInt8*>(textBuf);
    auto islead = [](UInt8 b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); };
    SInt32 i = 0;
    while (i < textOffset) i += islead(t[i]) ? 2 : 1;
    if (i > textOffset) return smLastByte;
    return islead(t[i]) ? smFirstByte : smSingleByte;
}
