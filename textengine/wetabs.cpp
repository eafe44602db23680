// Uniform tab stops and the underline styles.
//
// Four hooks replace the record's draw, pixel-to-character, character-to-
// pixel and line-break procedures: each cuts its segment at the tabs, hands
// the pieces to the platform's text routines and adds the tab advances
// between them. A tab advances the pen to the next multiple of the record's
// tab width, measured from the left edge of the destination rectangle.
#include "foundation/callbacks.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "state/windloc.h"
#include "textengine/wehooks.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <vector>

namespace {

// The scaling ratio for the justified text calls, 1 to 1 in both directions: text is drawn and
// measured at its own size.
constexpr Point one{1, 1};
// Owner tag of the property that marks a record as having tab hooks; installing and removing must
// use the same one.
constexpr OSType zizi = FOUR_CHAR_CODE("ZIZI");
constexpr OSType tbsz = FOUR_CHAR_CODE("tbsz");
// In pixels. It serves when a record has no stored width and when the width is 0 or less.
constexpr SInt32 defaulttab = 36;
constexpr UInt8 tabchar = 9;

// Rounds a 16.16 value to the nearest whole pixel, halves upward: 2.5 gives 3 and -2.5 gives -2.
// The sum is made in 64 bits so that adding the half can't overflow.
SInt32 roundpixels(Fixed f) { return SInt32((SInt64(f) + 0x8000) >> 16); }

// The width the hooks step by: a width of 0 or less (the global setting may
// be 0) would divide by zero, so it lays out as the default.
SInt32 tabstop(WEReference we) {
    const SInt32 w = WEGetTabSize(we);
    return w > 0 ? w : defaulttab;
}

struct tabprocs {
    UInt32 draw, p2c, c2p, lbrk;
};

// The four procedures, fetched from the callback table once (our own when
// the table has not been filled).
const tabprocs& procs() {
    // Filled at the first call and kept from then on, so callback table entries set later are not
    // seen. The values must stay the same while the program runs, since WEIsTabHooks recognises a
    // record by comparing with them.
    static const tabprocs p = [] {
        auto pick = [](auto entered, decltype(entered) own) {
            return weprocref(entered ? entered : own);
        };
        return tabprocs{pick(procof<callbacks::tabdrawtext>(), &WETabDrawText),
                        pick(procof<callbacks::tabpixeltochar>(), &WETabPixelToChar),
                        pick(procof<callbacks::tabchartopixel>(), &WETabCharToPixel),
                        pick(procof<callbacks::tablinebreak>(), &WETabLineBreak)};
    }();
    return p;
}

// Valid just for a pointer into this record's text block; the hooks use it to get back from the
// bytes they are handed to an offset in the text.
SInt32 textoffset(WERec* r, const void* text) {
    return SInt32(static_cast<const UInt8*>(text) - wetext(r));
}

SInt16 piecewidth(const UInt8* text, SInt32 length) {
    // The count passed to TextWidth is 16 bits, so it is capped at 32767 instead of wrapping to a
    // negative number.
    return length > 0 ? TextWidth(text, 0, SInt16(std::min<SInt32>(length, 32767))) : 0;
}

void drawpiece(const UInt8* text, SInt32 length) {
    // DrawText moves the pen by the width drawn. WETabDrawText reads the pen afterwards to learn
    // where a piece ended.
    if (length > 0) DrawText(text, 0, SInt16(std::min<SInt32>(length, 32767)));
}

const RGBColor red{56797, 0, 0};
const RGBColor green{0, 43690, 0};
const RGBColor black{0, 0, 0};
const RGBColor grey{40960, 40960, 40960};

// Saves the pen and, with a colour, the foreground colour.
class paintguard {
public:
    // The saved pen state includes its position, so a painter that holds a guard leaves the pen
    // where it found it. A null colour keeps the current foreground.
    explicit paintguard(const RGBColor* colour) : coloured_(colour != nullptr) {
        GetPenState(&pen_);
        if (coloured_) {
            GetForeColor(&fore_);
            RGBForeColor(colour);
        }
    }
    ~paintguard() {
        // fore_ was filled only if a colour was given, so it must not be used otherwise.
        if (coloured_) RGBForeColor(&fore_);
        SetPenState(&pen_);
    }
    paintguard(const paintguard&) = delete;
    paintguard& operator=(const paintguard&) = delete;

private:
    bool coloured_;
    PenState pen_;
    RGBColor fore_;
};

// QuickDraw coordinates are 16 bits. A plain cast would turn 40000 into -25536 and draw on the
// wrong side; clamping gives 32767.
SInt16 s16(SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32767, 32767)); }

// A line to its own starting point paints one mark the size of the pen.
void dot(SInt32 h, SInt32 v) {
    MoveTo(s16(h), s16(v));
    LineTo(s16(h), s16(v));
}

// These bytes end a word for DrawWordUnderline, so blanks and tabs get no line under them.
bool iswhite(UInt8 c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

// --- tab width and installation -------------------------------------------------------------

SInt32 WEGetTabSize(WEReference we) {
    SInt32 width = 0;
    // A record without a stored width reports 36, but a stored 0 comes back as 0.
    // WEInstallTabHooks tests for that 0, and tabstop replaces it before any division.
    if (WEGetUserInfo(tbsz, &width, we) != noErr) return defaulttab;
    return width;
}

OSErr WESetTabSize(SInt32 width, WEReference we) {
    // During a paste the request is dropped and still counts as a success.
    if (mainglobals.pasting) return noErr;
    // A width of 0 asks for the global setting, which may itself be 0.
    return WESetUserInfo(tbsz, width ? width : mainglobals.tabsize, we);
}

OSErr WEInstallTabHooks(WEReference we, SInt16 tabWidth) {
    if (!werec(we)) return paramErr;
    const tabprocs& p = procs();
    // A field that breaks at returns alone must not get the wrapping line breaker, so it is given
    // its return-only hook in place of lbrk.
    const bool wraps = !WEIsCrOnly(we);
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("draw"), &p.draw, we)) return err;
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("p2c "), &p.p2c, we)) return err;
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("c2p "), &p.c2p, we)) return err;
    if (wraps) {
        if (OSErr err = WESetInfo(FOUR_CHAR_CODE("lbrk"), &p.lbrk, we)) return err;
    } else if (OSErr err = WEInstallCrOnlyHook(we)) {
        return err;
    }
    const SInt32 on = 1;
    if (OSErr err = WESetProperty(zizi, FOUR_CHAR_CODE("tabs"), sizeof on, &on, we)) return err;
    // During a paste the hooks and the property are set, but the width the record has is left
    // alone.
    if (mainglobals.pasting) return noErr;
    if (OSErr err = WESetUserInfo(tbsz, tabWidth ? tabWidth : mainglobals.tabsize, we)) return err;
    // Reached with 0 when both tabWidth and the global setting are 0; 36 is then stored.
    // Recalculation is held off around this second write, and the flag goes back to its earlier
    // state, so a caller that had already set it keeps it set.
    if (WEGetTabSize(we) == 0) {
        const SInt16 held = WEFeatureFlag(weFInhibitRecal, weBitSet, we);
        const OSErr err = WESetUserInfo(tbsz, defaulttab, we);
        WEFeatureFlag(weFInhibitRecal, held ? weBitSet : weBitClear, we);
        return err;
    }
    return noErr;
}

OSErr WERemoveTabHooks(WEReference we) {
    if (!werec(we)) return paramErr;
    // A missing property is no error, so a record without tab hooks can be passed here.
    if (OSErr err = WERemoveProperty(zizi, FOUR_CHAR_CODE("tabs"), we); err && err != wePropertyNotFoundErr) return err;
    const UInt32 zero = 0;
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("draw"), &zero, we)) return err;
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("p2c "), &zero, we)) return err;
    if (OSErr err = WESetInfo(FOUR_CHAR_CODE("c2p "), &zero, we)) return err;
    // A field that does not wrap keeps its return-only breaks.
    if (!WEIsCrOnly(we))
        if (OSErr err = WESetInfo(FOUR_CHAR_CODE("lbrk"), &zero, we)) return err;
    (void)WERemoveUserInfo(tbsz, we);  // a record that never had a width has none to remove
    return noErr;
}

Boolean WEIsTabHooks(WEReference we) {
    WERec* r = werec(we);
    // The pixel-to-character hook stands for the whole set: the other hooks and the property are
    // not looked at.
    return r && r->p2cHook == procs().p2c;
}

// Gives the current global width to the text records of the listed windows, through both spot
// lists of each. Widths set for single records are overwritten. Nothing happens during a paste.
void resetglobaltabs() {
    if (mainglobals.pasting || !mainglobals.windlist) return;
    for (SInt16 i = SInt16(mainglobals.windcount - 1); i >= 0; --i) {
        // The count is read again on each turn, so an index that no longer exists is passed over
        // if the list has become shorter.
        if (i >= mainglobals.windcount) continue;
        // A copy of the entry, not a pointer into the handle's block, which may move while widths
        // are being set.
        const windloc w = derefas<windloc>(mainglobals.windlist)[i];
        for (Handle list : {w.backspots, w.cardspots}) {
            if (!list) continue;
            const Size n = spotcount(list);
            for (Size k = 0; k < n; ++k) {
                const spot s = getspot(list, k);
                if (s.cls != 2 || (s.style != 300 && s.style != 301) || !s.textrec) continue;
                const WEReference we(s.textrec);
                if (werec(we)) (void)WESetUserInfo(tbsz, mainglobals.tabsize, we);  // a live record takes it
            }
        }
    }
}

Boolean parsingRTF() { return mainglobals.parsingrtf != 0; }

void setParsingRTF(Boolean flag) { mainglobals.parsingrtf = flag ? 1 : 0; }

// A position already on a stop goes on to the next one, so a tab is never of zero width from
// position 0 onward. With width 36, position 50 gives 22 and lands on 72; position 72 gives 36.
SInt32 wetabadvance(SInt32 position, SInt32 width) {
    if (width <= 0) width = defaulttab;
    return width - position % width;
}

// --- the hooks ----------------------------------------------------------------------------------

void WETabDrawText(const void* textptr, SInt32 length, Fixed slop, JustStyleCode position, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    const UInt8* text = static_cast<const UInt8*>(textptr);
    const SInt32 w = tabstop(we);
    const SInt32 left = r->destRect.left;
    Point p0;
    GetPen(&p0);
    GrafPtr port = GetQDPort();
    const Style face = GetPortTextFace(port);
    // Bit 0x80 of the face marks group text and is not a drawing style, so it is taken off while
    // the text is drawn and put back before the mark is painted.
    const bool group = face & 0x80;
    SInt16 tabwidth = 0;
    if (group) {
        TextFace(Style(face & 0x7F));
        tabwidth = CharWidth(tabchar);
    }
    // The tag is read at the first byte and applied to the whole piece of text handed in.
    const FourCharCode tag = weunderlinetag(textoffset(r, text), we);
    // Words are underlined piece by piece: the painter's measure does not
    // know the tab advances.
    const bool words = tag == FOUR_CHAR_CODE("word");
    // start is the first byte not yet drawn. extra gathers what the tabs add beyond the font's own
    // width for a tab, for the group mark.
    SInt32 start = 0, extra = 0;
    for (SInt32 i = 0; i < length; ++i) {
        if (text[i] != tabchar) continue;
        Point from;
        GetPen(&from);
        drawpiece(text + start, i - start);
        Point pen;
        GetPen(&pen);
        // The painter restores the pen, so the Move below still starts from the end of the piece.
        if (words) DrawWordUnderline(from, pen, nullptr, 1, text + start, i - start, 0, position);
        // Measured from the real pen position. With the left edge at 10 and the pen at 60, the
        // position is 50 and the advance 22, so the next piece starts at 82, which is 10 + 72.
        const SInt32 advance = wetabadvance(pen.h - left, w);
        Move(s16(advance), 0);
        // The width given to the group mark measures the whole text at once, counting each tab as
        // the font's tab character. An advance of 22 with a font width of 6 therefore adds 16.
        if (group) extra += advance - tabwidth;
        start = i + 1;
    }
    // The text after the last tab takes the line's slop, as the measuring
    // hooks give it.
    Point from;
    GetPen(&from);
    if (start == 0)
        DrawJustified(text, length, slop, position, one, one);
    else
        drawpiece(text + start, length - start);
    Point p1;
    GetPen(&p1);
    if (words) {
        DrawWordUnderline(from, p1, nullptr, 1, text + start, length - start, 0, position);
        MoveTo(p1.h, p1.v);
    } else if (tag) {
        // The other styles are one stroke from first to last pen position, running under the tabs
        // as well.
        wedrawunderline(tag, p0, p1, text, length, position);
        MoveTo(p1.h, p1.v);
    }
    if (group) {
        // The group bit has to be back in the port's face before the mark is painted, and the
        // caller finds the face as it was.
        TextFace(face);
        wedrawgroupmark(p0, p1, piecewidth(text, length) + extra, text, length);
    }
}

SInt16 WETabCharToPixel(const void* textptr, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                        JustStyleCode position, SInt32 hpos, WEReference we) {
    WERec* r = werec(we);
    if (!r) return 0;
    const UInt8* text = static_cast<const UInt8*>(textptr);
    const SInt32 w = tabstop(we);
    // An offset outside the segment is brought to its nearer end. Tabs at or after the offset
    // don't count towards the result.
    const SInt32 n = std::clamp<SInt32>(offset, 0, length);
    // sum is the width from the segment's start; x is the same point as a horizontal position
    // beginning at hpos. The tab stops need x, the result needs sum.
    SInt32 sum = 0, start = 0, x = hpos;
    for (SInt32 i = 0; i < n; ++i) {
        if (text[i] != tabchar) continue;
        const SInt32 wpiece = piecewidth(text + start, i - start);
        // hpos is in the same coordinates as the destination rectangle. With hpos and left both 10
        // and a piece 50 wide, the position is 50 and the advance 22, so sum becomes 72.
        const SInt32 advance = wetabadvance(x + wpiece - r->destRect.left, w);
        sum += wpiece + advance;
        x += wpiece + advance;
        start = i + 1;
    }
    // The text from the last counted tab up to the offset goes to the standard routine along with
    // the slop; the pieces before tabs were measured without any.
    const SInt32 rest = start == 0 ? _WEStdCharToPixel(text, length, slop, n, direction, position, x, we)
                                   : _WEStdCharToPixel(text + start, length - start, slop, n - start, direction,
                                                       position, x, we);
    return s16(sum + rest);
}

SInt32 WETabPixelToChar(const void* textptr, SInt32 length, Fixed slop, Fixed* width, SInt8* edge,
                        JustStyleCode position, Fixed hpos, WEReference we) {
    WERec* r = werec(we);
    // With nothing to search the answer is the first position, and the width is still handed back
    // rounded to whole pixels.
    if (!r || length < 1) {
        *width = Fixed((SInt64(*width) + 0x8000) & ~SInt64(0xFFFF));
        return 0;
    }
    const UInt8* text = static_cast<const UInt8*>(textptr);
    const SInt32 w = tabstop(we);
    // The line and its paragraph are looked up because the tab stops count from the destination's
    // edge, while hpos does not include the line's indent.
    const SInt32 offset = textoffset(r, text);
    const SInt32 line = WEOffsetToLine(std::clamp<SInt32>(offset, 0, r->textLength), we);
    WEParaInfo para;
    _WEGetExtParaInfo(std::clamp<SInt32>(offset, 0, r->textLength), &para, we);
    const SInt32 indent = _WECalcPenIndent(line, para.paraRuler, we);
    // The distance still to cover. Each piece and tab takes its width from it, and a negative
    // value means the point has been found.
    Fixed remaining = *width;
    Fixed x = hpos;
    SInt32 result = 0, start = 0;
    for (SInt32 i = 0; i < length && remaining > 0; ++i) {
        if (text[i] != tabchar) continue;
        if (i > start) {
            const Fixed before = remaining;
            result = start + _WEStdPixelToChar(text + start, i - start, 0, &remaining, edge, position, x, we);
            if (remaining < 0) break;  // the point lies in the text before the tab
            // The drop in remaining is the width of the piece just passed, so it does not have to
            // be measured again.
            x += before - remaining;
        }
        start = i + 1;
        const SInt32 advance = wetabadvance(indent + roundpixels(x), w);
        // Multiplied in 64 bits, since an advance of 32768 pixels or more would overflow a 32-bit
        // product.
        const Fixed step = Fixed(advance * 65536LL);
        x += step;
        if (remaining < step) {
            // The point lies within the tab, and the nearer side wins. For an advance of 22, 15
            // pixels left gives the position after the tab with edge 0; 8 pixels left gives the
            // tab itself with edge 1.
            if (remaining > step / 2) {
                result = i + 1;
                *edge = 0;
            } else {
                result = i;
                *edge = 1;
            }
            // Minus one pixel marks the point as found. It skips the last search below and
            // survives the rounding at the end unchanged.
            remaining = -0x10000;
            break;
        }
        remaining -= step;
        // Holds the answer for a text that ends with this tab, where no further piece is searched.
        result = i + 1;
    }
    // Skipped once the point has been found. The slop goes to this last piece alone; pieces before
    // tabs were searched with 0.
    if (remaining >= 0 && start < length)
        result = start + _WEStdPixelToChar(text + start, length - start, slop, &remaining, edge, position, x, we);
    *width = Fixed((SInt64(remaining) + 0x8000) & ~SInt64(0xFFFF));
    return result;
}

StyledLineBreakCode WETabLineBreak(const void* textptr, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                   SInt32* offset, WEReference we) {
    WERec* r = werec(we);
    const UInt8* text = static_cast<const UInt8*>(textptr);
    const SInt32 w = tabstop(we);
    const SInt32 d = r ? r->destRect.right - r->destRect.left : 0;
    // Runs the standard breaker on one tab-free piece. An empty one, as between two tabs, takes no
    // width and reports overflow, the code for a piece that fits whole.
    auto piece = [&](SInt32 from, SInt32 to) -> StyledLineBreakCode {
        if (from >= to) {
            *offset = from;
            return smBreakOverflow;
        }
        return _WERomanLineBreak(textptr, length, from, to, width, offset, we);
    };
    SInt32 from = start, i = start;
    for (; i < end; ++i) {
        // The scan stops at a return, so tabs belonging to the next line are not measured.
        if (text[i] == 13) break;
        if (text[i] != tabchar) continue;
        const StyledLineBreakCode code = piece(from, i);
        // Any other code means the line ends within this piece, with the offset already set by the
        // breaker.
        if (code != smBreakOverflow) return code;
        // width holds what is left of the line, so the position is the full width less that. With
        // 300 in all and 250 left, the position is 50, the advance 22, and 228 remains.
        const SInt32 advance = wetabadvance(d - roundpixels(*width), w);
        const Fixed step = Fixed(advance * 65536LL);
        // A tab that does not fit ends the line but stays on it: the next line starts with the
        // byte after the tab. A tab that fits exactly does not break.
        if (*width < step) {
            *offset = i + 1;
            return smBreakWord;
        }
        *width -= step;
        from = i + 1;
    }
    // The last piece takes in the return that stopped the scan, so the standard breaker sees it
    // and can end the line there.
    return piece(from, i < end ? i + 1 : end);
}

// --- underlines -------------------------------------------------------------------------------

FourCharCode weunderlinetag(SInt32 offset, WEReference we) {
    FourCharCode tag = 0;
    // Text without the attribute and text tagged deft both give 0, which WETabDrawText takes as no
    // underline.
    if (WEGetOneAttribute(offset, FOUR_CHAR_CODE("unds"), &tag, sizeof tag, we) != noErr) return 0;
    return tag == FOUR_CHAR_CODE("deft") ? 0 : tag;
}

void DrawUnderline(Point p0, Point p1, SInt16 thickness, const RGBColor* colour) {
    paintguard guard(colour);
    // The pen hangs below its point, so thickness 2 fills the first and second rows under the
    // baseline.
    PenSize(1, thickness);
    MoveTo(p0.h, s16(p0.v + 1));
    LineTo(p1.h, s16(p1.v + 1));
}

void DrawDoubleUnderline(Point p0, Point p1, const RGBColor* colour) {
    paintguard guard(colour);
    PenSize(1, 1);
    // The lines lie one and three rows under the baseline with a clear row between. Both take
    // their height from p0.
    MoveTo(p0.h, s16(p0.v + 1));
    LineTo(p1.h, s16(p0.v + 1));
    MoveTo(p0.h, s16(p0.v + 3));
    LineTo(p1.h, s16(p0.v + 3));
}

void DrawDashedUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, SInt16 period, SInt16 dash) {
    paintguard guard(colour);
    PenSize(1, thickness);
    const SInt16 y = s16(p0.v + 1);
    // A stretch no longer than one period gets a solid line, since a single dash would hardly show
    // as an underline.
    if (p1.h - p0.h <= period) {
        MoveTo(p0.h, y);
        LineTo(p1.h, s16(p1.v + 1));
        return;
    }
    // A dash is begun where a whole period still fits. From 0 to 12 with period 5, dashes start at
    // 0 and 5. The pen is one pixel wide, so a dash of 2 covers three pixels and leaves two clear.
    for (SInt32 x = p0.h; x <= p1.h - period; x += period) {
        MoveTo(s16(x), y);
        LineTo(s16(x + dash), y);
    }
}

void DrawDotDashUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, SInt16 dash, SInt16 dots) {
    paintguard guard(colour);
    PenSize(1, thickness);
    const SInt16 y = s16(p0.v + 1);
    // One dash, then dots two pixels apart, then a gap. With dash 3 and one dot the period is 7:
    // the dash covers 0 to 3, the dot is at 5 and the next dash starts at 7.
    const SInt32 period = dash + 2 * dots + 2;
    if (p1.h - p0.h <= period) {
        MoveTo(p0.h, y);
        LineTo(p1.h, s16(p1.v + 1));
        return;
    }
    MoveTo(p0.h, y);
    for (SInt32 x = p0.h; x <= p1.h - dash; x += period) {
        MoveTo(s16(x), y);
        LineTo(s16(x + dash), y);
        for (SInt32 k = 1; k <= dots; ++k) {
            const SInt32 at = x + dash + 2 * k;
            // The same as at > p1.h: dots beyond the end of the text are left out.
            if (at - 2 > p1.h - 2) break;
            dot(at, y);
        }
    }
    LineTo(p1.h, s16(p1.v + 1));
}

void DrawWave(Point p0, Point p1, const RGBColor* colour) {
    paintguard guard(colour);
    PenSize(1, 2);
    MoveTo(p0.h, p0.v);
    if (p1.h - p0.h < 5) {
        LineTo(p1.h, p1.v);
        return;
    }
    // Each turn draws one dip, two pixels down and back up over four pixels, and stops short of
    // the end. From 0 to 12 there are two dips, ending at 8.
    for (SInt32 x = p0.h; x + 4 <= p1.h - 2; x += 4) {
        LineTo(s16(x + 2), s16(p0.v + 2));
        LineTo(s16(x + 4), p0.v);
    }
}

void DrawDottedUnderline(Point p0, Point p1, const RGBColor* colour) {
    // Without a colour this painter uses black, where the others keep the current foreground.
    paintguard guard(colour ? colour : &black);
    PenSize(1, 1);
    if (p1.h - p0.h <= 2) return;
    // A dot on every second pixel, stopping before the last two: from 0 to 10 they stand at 0, 2,
    // 4 and 6.
    for (SInt32 x = p0.h; x < p1.h - 2; x += 2) dot(x, p0.v + 1);
}

void DrawWordUnderline(Point p0, Point p1, const RGBColor* colour, SInt16 thickness, const void* textptr,
                       SInt32 length, Fixed, JustStyleCode position) {
    if (length < 0) return;
    std::vector<SInt16> locs;
    try {
        // One more than the length, because the measure also gives the position after the last
        // character. If memory runs out the underline is left off and no exception leaves the
        // painter.
        locs.resize(std::size_t(length) + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    // Measured with slop 0. locs[i] is the distance from the start to the left edge of character
    // i, so tabs inside the text would be measured at the font's width; WETabDrawText passes
    // pieces without them.
    MeasureJustified(textptr, length, 0, locs.data(), position, one, one);
    const UInt8* text = static_cast<const UInt8*>(textptr);
    paintguard guard(colour);
    PenSize(1, thickness);
    const SInt16 y = s16(p0.v + 1);
    // wordstart is -1 between words, otherwise the left edge of the current word.
    SInt32 wordstart = -1, lastend = p0.h;
    for (SInt32 i = 0; i < length; ++i) {
        const bool space = iswhite(text[i]);
        if (!space && wordstart < 0) {
            wordstart = p0.h + locs[std::size_t(i)];
        } else if (space && wordstart >= 0) {
            // The line ends one pixel before the blank. A word that leaves no length after that
            // gets no line.
            const SInt32 wordend = p0.h + locs[std::size_t(i)] - 1;
            if (wordend - wordstart > 0) {
                MoveTo(s16(wordstart), y);
                LineTo(s16(wordend), y);
            }
            lastend = wordend;
            wordstart = -1;
        }
    }
    // A word that runs to the end of the text has no blank to close it. It is underlined up to p1,
    // the real pen position, not the measured one.
    if (wordstart >= 0 && p1.h > lastend) {
        MoveTo(s16(wordstart), y);
        LineTo(p1.h, y);
    }
}

// Tags not listed draw nothing. WETabDrawText does not come here for word, because it underlines
// each piece between tabs itself.
void wedrawunderline(FourCharCode tag, Point p0, Point p1, const void* text, SInt32 length, JustStyleCode position) {
    switch (tag) {
    case FOUR_CHAR_CODE("sngl"): DrawUnderline(p0, p1, 1, nullptr); break;
    case FOUR_CHAR_CODE("thck"): DrawUnderline(p0, p1, 2, nullptr); break;
    case FOUR_CHAR_CODE("rsng"): DrawUnderline(p0, p1, 1, &red); break;
    case FOUR_CHAR_CODE("rthk"): DrawUnderline(p0, p1, 2, &red); break;
    case FOUR_CHAR_CODE("dubl"): DrawDoubleUnderline(p0, p1, nullptr); break;
    case FOUR_CHAR_CODE("word"): DrawWordUnderline(p0, p1, nullptr, 1, text, length, 0, position); break;
    case FOUR_CHAR_CODE(".   "): DrawDottedUnderline(p0, p1, &black); break;
    case FOUR_CHAR_CODE("-   "): DrawDashedUnderline(p0, p1, nullptr, 1, 5, 2); break;
    case FOUR_CHAR_CODE("hdsh"): DrawDashedUnderline(p0, p1, nullptr, 1, 5, 3); break;
    case FOUR_CHAR_CODE("rdsh"): DrawDashedUnderline(p0, p1, &red, 1, 5, 2); break;
    case FOUR_CHAR_CODE("hdrd"): DrawDashedUnderline(p0, p1, &red, 1, 5, 3); break;
    case FOUR_CHAR_CODE("rthd"): DrawDashedUnderline(p0, p1, &red, 2, 5, 2); break;
    case FOUR_CHAR_CODE("thdr"): DrawDashedUnderline(p0, p1, &red, 2, 5, 3); break;
    case FOUR_CHAR_CODE(".-  "): DrawDotDashUnderline(p0, p1, nullptr, 1, 3, 1); break;
    case FOUR_CHAR_CODE("..- "): DrawDotDashUnderline(p0, p1, nullptr, 1, 3, 2); break;
    case FOUR_CHAR_CODE("wave"): DrawWave(p0, p1, nullptr); break;
    case FOUR_CHAR_CODE("blkw"): DrawWave(p0, p1, &black); break;
    case FOUR_CHAR_CODE("redw"): DrawWave(p0, p1, &red); break;
    case FOUR_CHAR_CODE("grnw"): DrawWave(p0, p1, &green); break;
    case FOUR_CHAR_CODE("gryw"): DrawWave(p0, p1, &grey); break;
    default: break;
    }
}
