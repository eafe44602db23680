// Line drawing, the standard drawing and measuring hooks, font metrics of
// styles, style and ruler copying, the typing style and the continuity
// queries.
#include "platform/appearance.h"
#include "platform/quickdraw/modes.h"
#include "platform/quickdraw/porttext.h"
#include "render/pens.h"
#include "state/mainglobals.h"
#include "textengine/wehooks.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>

namespace {

// The scale of 1 to 1 that the text measuring and drawing calls take as numerator and denominator.
constexpr Point one{1, 1};

// Adds a half and rounds down, so halves go up: 1.5 gives 2 and -1.5 gives -1. The sum is made in
// 64 bits because a value near the top of Fixed would overflow.
inline SInt32 roundfix(Fixed f) { return SInt32((SInt64(f) + 0x8000) >> 16); }

// The product of two 16.16 numbers has 32 fraction bits, so it needs 64 bits before the shift:
// 0x18000 times 0x20000 gives 0x30000, which is 1.5 times 2 is 3.
inline Fixed fixmul(Fixed a, Fixed b) { return Fixed((SInt64(a) * b) >> 16); }

} // namespace

GrafPtr weprivateport() {
    static GWorldPtr world;
    // The world is kept between calls and made again when its port is no longer valid.
    if (!world || !IsValidPort(world)) {
        const Rect bounds{0, 0, 1, 1};
        (void)NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0);  // without memory the world is null and nothing is drawn
    }
    return world;
}

// --- text environment --------------------------------------------------------------------

GrafPtr wemeasureport(WERec* r) {
    // The order matters: the record's own port gives the measurements its text will be drawn with.
    // The other two serve for a record without a usable port.
    if (r && r->port && IsValidPort(r->port)) return r->port;
    if (GrafPtr current = GetQDPort(); current && IsValidPort(current)) return current;
    return weprivateport();
}

// Switches to the port and records its pen, text settings and colour, then leaves a normal pen and
// srcOr for the caller. The previous port has to be read before SetPort, and the pen and colour
// after it, because those calls work on the current port. Each save needs a matching
// _WERestoreQDEnvironment.
void _WESaveQDEnvironment(GrafPtr port, WEQDEnvironment* saved) {
    GetPort(&saved->savedPort);
    SetPort(port);
    saved->port = port;
    GetPenState(&saved->pen);
    saved->font = GetPortTextFont(port);
    saved->face = GetPortTextFace(port);
    saved->size = GetPortTextSize(port);
    saved->mode = GetPortTextMode(port);
    GetForeColor(&saved->fore);
    PenNormal();
    TextMode(srcOr);
}

void _WERestoreQDEnvironment(const WEQDEnvironment* saved) {
    // The settings go back into the port they came from, whatever port is current by now. The port
    // that was current before the save is set last.
    SetPort(saved->port);
    SetPenState(&saved->pen);
    TextFont(saved->font);
    TextFace(saved->face);
    TextSize(saved->size);
    TextMode(saved->mode);
    RGBForeColor(&saved->fore);
    SetPort(saved->savedPort);
}

void wesettextstyle(const WEStyle& s) {
    TextFontFaceSize(s.tsFont, Style(s.tsFace), s.tsSize);
}

// Two font numbers stand for whatever the system and application fonts are at the moment. They are
// replaced by the real number, so styles can be compared by font.
SInt16 _WEResolveFontDesignator(SInt16 font) {
    if (font == systemFont) return GetSysFont();
    if (font == applFont) return GetAppFont();
    return font;
}

OSErr _WECalcFontMetrics(WENullStyle* entry, WEReference) {
    // A size of 0 means the default of 12, and it is written into the entry, so the stored style
    // is changed as well.
    if (entry->style.tsSize == 0) entry->style.tsSize = 12;
    FontInfo info{};
    if (OSErr err = FetchFontInfo(entry->style.tsFont, entry->style.tsSize, entry->style.tsFace, &info)) return err;
    entry->ascent = info.ascent;
    // The line height is the sum of the three parts: 9 up, 2 down and 1 of leading make 12. When
    // the font cannot be measured, ascent and height keep their old values.
    entry->lineHeight = SInt16(info.ascent + info.descent + info.leading);
    return noErr;
}

// --- copying styles and rulers --------------------------------------------------------------

void _WECopyStyle(const WEStyle* src, WEStyle* dst, UInt8 toggleFace, UInt32 mode) {
    if (mode & weDoFont) dst->tsFont = _WEResolveFontDesignator(src->tsFont);
    if (mode & (weDoSize | weDoAddSize)) {
        // A plain copy reads size 0 as 12, while an addition uses the stored number. Adding 2 to
        // 10 gives 12; adding -20 to 10 gives -10, which is raised to the smallest size, 1.
        SInt32 size = src->tsSize == 0 ? 12 : src->tsSize;
        if (mode & weDoAddSize) size = src->tsSize + dst->tsSize;
        dst->tsSize = SInt16(std::clamp<SInt32>(size, 1, 32767));
    }
    if (mode & (weDoFace | weDoFaceMask)) {
        const UInt8 face = src->tsFace;
        // The mask is tested first, so a face of 0 clears just the masked bits; without a mask, 0
        // means plain and clears them all.
        if (mode & weDoFaceMask) {
            dst->tsFace = UInt8((face & src->tsFlags) | (dst->tsFace & ~src->tsFlags));
        } else if (face == 0) {
            dst->tsFace = 0;
        } else if (mode & weDoReplaceFace) {
            dst->tsFace = face;
        } else if (mode & weDoToggleFace) {
            // toggleFace tells which of the asked faces are already on. With bold as 1 and italic
            // as 2, a bold italic text (3) and toggleFace 1 gives 2, so bold goes off; with
            // toggleFace 0 it stays 3. toggleFace should hold no bits outside face, because those
            // would be switched on too.
            dst->tsFace = UInt8((toggleFace ^ face) | (dst->tsFace & ~face));
        } else {
            dst->tsFace = UInt8(dst->tsFace | face);
        }
        // Condensed and extended exclude each other, so setting one takes the other away. A face
        // that holds both ends with neither.
        if (face & condense) dst->tsFace &= UInt8(~extend);
        if (face & extend) dst->tsFace &= UInt8(~condense);
    }
    if (mode & weDoExtraFace) dst->tsExtraFace = src->tsExtraFace;
    else if (mode & weDoExtraFaceMask)
        dst->tsExtraFace = UInt8((src->tsExtraFace & src->tsExtraFaceMask) | (dst->tsExtraFace & ~src->tsExtraFaceMask));
    if (mode & weDoLanguage) dst->tsLanguage = src->tsLanguage;
    if (mode & weDoUnderlineStyle) dst->tsUnderlineStyle = src->tsUnderlineStyle;
    if (mode & (weDoBaselineShift | weDoAddShift)) {
        SInt32 shift = src->tsShift;
        if (mode & weDoAddShift) shift += dst->tsShift;
        // The sum is made in 32 bits and then kept within -8192 to 8191, so repeated additions
        // stop at the limit instead of wrapping.
        dst->tsShift = SInt16(std::clamp<SInt32>(shift, -8192, 8191));
    }
    if (mode & weDoColor) dst->tsColor = src->tsColor;
    if (mode & weDoObject) dst->tsObject = src->tsObject;
    // The input highlight is the exception: it is cleared unless mode asks for it, so it does not
    // survive an ordinary style change.
    dst->tsTSMHilite = 0;
    if (mode & weDoTSMHilite) dst->tsTSMHilite = src->tsTSMHilite;
    if (mode & weDoBackgroundColor) dst->tsBackColor = src->tsBackColor;
    if (mode & weDoTransferMode) dst->tsTransferMode = src->tsTransferMode;
}

void _WECopyRuler(const WERuler* src, WERuler* dst, UInt32 mode) {
    // Bits 0x10000 to 0x200000 add the value to the field instead of
    // replacing it.
    auto copy = [&](UInt32 bit, UInt32 addbit, Fixed from, Fixed* to) {
        // An add bit has no effect without the field's own bit. With both, a left indent of 36 and
        // a value of 18 give 54. The addition is unsigned because signed overflow is undefined in
        // C++.
        if (mode & bit) *to = (mode & addbit) ? Fixed(UInt32(*to) + UInt32(from)) : from;
    };
    if (mode & weDoDirection) dst->direction = src->direction;
    if (mode & weDoAlignment) dst->alignment = src->alignment;
    Fixed f;
    // Each measure passes through f, since the lambda writes through a pointer to Fixed. A field
    // whose bit is not set gets its own value back.
    f = dst->leftIndent, copy(weDoLeftIndent, 0x10000, src->leftIndent, &f), dst->leftIndent = f;
    f = dst->rightIndent, copy(weDoRightIndent, 0x20000, src->rightIndent, &f), dst->rightIndent = f;
    f = dst->firstLineIndent, copy(weDoFirstLineIndent, 0x40000, src->firstLineIndent, &f), dst->firstLineIndent = f;
    f = dst->lineSpacing, copy(weDoLineSpacing, 0x80000, src->lineSpacing, &f), dst->lineSpacing = f;
    f = dst->spaceBefore, copy(weDoSpaceBefore, 0x100000, src->spaceBefore, &f), dst->spaceBefore = f;
    f = dst->spaceAfter, copy(weDoSpaceAfter, 0x200000, src->spaceAfter, &f), dst->spaceAfter = f;
    if (mode & 0x800) dst->userValue = src->userValue;
    // Replaces just the flag bits named in the source's mask and keeps the rest.
    if (mode & 0x2000)
        dst->paraFlags = UInt16((src->paraFlags & src->paraFlagsMask) | (dst->paraFlags & ~src->paraFlagsMask));
    if (mode & weDoSpare) dst->spare = src->spare;
    if (mode & weDoBorder) dst->border = src->border;
}

// --- typing style and continuity --------------------------------------------------------------

void _WESynchNullStyle(WEReference we) {
    WERec* r = werec(we);
    if (!r || (r->flags & weFNullStyleValid)) return;
    WERunAttributes run;
    _WEGetExtRunInfo(r->selStart - 1, &run, we);
    r = werec(we);
    r->nullStyle.lineHeight = run.runHeight;
    r->nullStyle.ascent = run.runAscent;
    r->nullStyle.style = run.runAttrs;
    r->flags |= weFNullStyleValid;
    const wescriptlayer* layer = wescripts();
    // Matching the font to the keyboard applies only with a script layer, in a record with several
    // scripts, and when the feature does not turn it off.
    if (!layer || !(r->flags & weFMultiScript) || wefeature(r, weFNoKeyboardSync)) return;
    const ScriptCode keyboard = layer->keyboard;
    if (wefontscript(r->nullStyle.style.tsFont) == keyboard) return;
    // The typing style follows the keyboard: the nearest run before in its script.
    for (SInt32 i = WEOffsetToRun(r->selStart - 1, we); i >= 0; --i) {
        const SInt16 font = westylesread(r)[westyleruns(r)[i].runIndex].style.tsFont;
        if (wefontscript(font) == keyboard) {
            r->nullStyle.style.tsFont = font;
            return;
        }
    }
    // No earlier run used the keyboard's script, so the lowest font number below 256 in that
    // script is taken. If there is none, the font of the run before stays.
    for (SInt16 font = 0; font < 256; ++font)
        if (wefontscript(font) == keyboard) {
            r->nullStyle.style.tsFont = font;
            return;
        }
}

Boolean WEGetTypingStyle(TextStyle* style, WEReference we) {
    WERec* r = werec(we);
    // Does not work out the typing style itself: it answers false until _WESynchNullStyle or
    // another step has made it valid.
    if (!r || !(r->flags & weFNullStyleValid)) return false;
    const WEStyle s = r->nullStyle.style;
    westyletotextstyle(s, style);
    return true;
}

// Tells which of the asked attributes are the same over the whole range. The first run sets the
// values, and each run that differs clears its bit in mode; what remains in mode is continuous,
// with its value in style. The result is true when none of the four low bits was lost.
Boolean _WEContinuousStyleRange(SInt32 start, SInt32 end, UInt32* mode, WEStyle* style, WEReference we) {
    WERec* r = werec(we);
    const UInt32 asked = *mode;
    SInt32 i = WEOffsetToRun(start, we);
    WERunAttributes run;
    _WEGetIndStyle(i, &run, we);
    *style = WEStyle{};
    _WECopyStyle(&run.runAttrs, style, 0, (asked & 15) + weDoReplaceFace);
    if (asked & weDoFaceMask) style->tsFlags = 0;
    UInt32 m = asked;
    SInt32 previousEnd = start;
    for (; i < r->nRuns && m != 0 && previousEnd < end; ++i) {
        _WEGetIndStyle(i, &run, we);
        const WEStyle& s = run.runAttrs;
        if ((m & weDoFont) && s.tsFont != style->tsFont) m &= ~weDoFont;
        if (s.tsFace != style->tsFace) {
            // For the face the common part is kept. Bold italic (3) beside bold (1) gives 1 and
            // still counts as continuous; a plain run after that leaves 0 and clears the bit. Runs
            // that are all plain never differ, so their bit stays.
            style->tsFace &= s.tsFace;
            if (style->tsFace == 0) m &= ~weDoFace;
        }
        // Collects the faces found anywhere in the range, while tsFace holds those found
        // everywhere. It starts from 0 above, and the loop begins with the first run again, so
        // that run is counted too.
        if (asked & weDoFaceMask) style->tsFlags |= s.tsFace;
        if ((m & weDoSize) && s.tsSize != style->tsSize) m &= ~weDoSize;
        if ((m & weDoColor) && !(s.tsColor == style->tsColor)) m &= ~weDoColor;
        previousEnd = run.runEnd;
    }
    *mode = m;
    return (m & 15) == (asked & 15);
}

Boolean WEContinuousStyle(UInt16* mode, TextStyle* textStyle, WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    UInt32 m = *mode & 0x20F;
    WEStyle result{};
    Boolean all = true;
    // An insertion point has no range to compare, so the typing style answers and the result is
    // true.
    if (r->selStart == r->selEnd) {
        _WESynchNullStyle(we);
        r = werec(we);
        const WEStyle typing = r->nullStyle.style;
        _WECopyStyle(&typing, &result, 0, (m & 15) + weDoReplaceFace);
    } else {
        all = _WEContinuousStyleRange(r->selStart, r->selEnd, &m, &result, we);
    }
    *mode = UInt16(m);
    if (textStyle) {
        westyletotextstyle(result, textStyle);
        textStyle->tsPad = result.tsFlags;
    }
    return all;
}

Boolean WEContinuousRuler(UInt32* mode, WERuler* ruler, WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    const UInt32 asked = *mode & weDoAllRuler;
    UInt32 m = asked;
    WERuler local;
    // The comparison needs a ruler to work on, so a caller that wants just the mode may pass null.
    WERuler* out = ruler ? ruler : &local;
    SInt32 i = WEOffsetToParaRun(r->selStart, we);
    WEParaInfo para;
    _WEGetIndRuler(i, &para, we);
    _WECopyRuler(&para.paraRuler, out, m);
    SInt32 previousEnd = para.paraEnd;
    // The first paragraph run gave the values, so the loop starts with the next one. It stops at
    // the run that reaches the end of the selection, or as soon as no asked bit is left.
    for (++i; i < r->nParas && m != 0 && previousEnd < r->selEnd; ++i) {
        _WEGetIndRuler(i, &para, we);
        const WERuler& p = para.paraRuler;
        if (p.direction != out->direction) m &= ~weDoDirection;
        if (p.alignment != out->alignment) m &= ~weDoAlignment;
        if (p.leftIndent != out->leftIndent) m &= ~weDoLeftIndent;
        if (p.rightIndent != out->rightIndent) m &= ~weDoRightIndent;
        if (p.firstLineIndent != out->firstLineIndent) m &= ~weDoFirstLineIndent;
        if (p.lineSpacing != out->lineSpacing) m &= ~weDoLineSpacing;
        if (p.spaceBefore != out->spaceBefore) m &= ~weDoSpaceBefore;
        if (p.spaceAfter != out->spaceAfter) m &= ~weDoSpaceAfter;
        if (p.spare != out->spare) m &= ~weDoSpare;
        if (p.border != out->border) m &= ~weDoBorder;
        previousEnd = para.paraEnd;
    }
    *mode = m;
    return m == asked;
}

// --- standard hooks ----------------------------------------------------------------------------

void wedrawrun(const void* text, SInt32 length, Fixed slop, JustStyleCode position, FourCharCode underlineTag) {
    GrafPtr port = GetQDPort();
    const Style face = GetPortTextFace(port);
    // Bit 0x80 marks grouped text and is not a face to draw with. It is taken off for the drawing
    // and set again before the group mark is drawn.
    if (face & 0x80) TextFace(Style(face & 0x7F));
    Point p0;
    GetPen(&p0);
    DrawJustified(text, length, slop, position, one, one);
    Point p1;
    GetPen(&p1);
    if (underlineTag) {
        wedrawunderline(underlineTag, p0, p1, text, length, position);
        // The underline may have moved the pen, and the next run of the line starts from where it
        // stands.
        MoveTo(p1.h, p1.v);
    }
    if (face & 0x80) {
        TextFace(face);
        wedrawgroupmark(p0, p1, TextWidth(text, 0, SInt16(std::min<SInt32>(length, 32767))), text, length);
    }
}

void _WEStdDrawText(const void* text, SInt32 length, Fixed slop, JustStyleCode position, WEReference we) {
    FourCharCode tag = 0;
    if (WERec* r = werec(we)) {
        // The place in the record is found from the distance between the pointers, so text is
        // expected to point into the record's own text. A distance outside 0 to the text length
        // means no underline tag is looked up.
        const SInt32 offset = SInt32(static_cast<const UInt8*>(text) - wetext(r));
        if (offset >= 0 && offset <= r->textLength) tag = weunderlinetag(offset, we);
    }
    wedrawrun(text, length, slop, position, tag);
}

namespace {
// True when the port's font reads right to left (only under a script layer
// that has such scripts): positions inside the text are then mirrored.
bool portrtl() { return wescripts() && wefontrtl(GetPortTextFont(GetQDPort())); }
} // namespace

SInt32 _WEStdPixelToChar(const void* text, SInt32 length, Fixed slop, Fixed* width, SInt8* edge,
                         JustStyleCode position, Fixed, WEReference) {
    Boolean leading = false;
    Fixed remaining = 0;
    SInt16 offset;
    if (portrtl()) {
        // Right-to-left text starts at the right, so the distance is measured from that side:
        // pixel 70 of a run 100 wide is looked up at 30. At or beyond the full width the point
        // lies before the first character, and the excess goes back in width.
        const Fixed total = Fixed(CharToPixel(text, length, slop, length, 0, position, one, one)) << 16;
        if (*width >= total) {
            *width -= total;
            *edge = 0;
            return 0;
        }
        offset = PixelToChar(text, length, slop, total - *width, &leading, &remaining, position, one, one);
        // A remainder of -1 says the point fell inside the text. The rounding to whole pixels
        // below leaves it at -1, while 2.5 would become 3.
        remaining = -0x10000;
    } else {
        offset = PixelToChar(text, length, slop, *width, &leading, &remaining, position, one, one);
    }
    *width = Fixed((remaining + 0x8000) & ~0xFFFF);
    *edge = leading ? 1 : 0;
    return offset;
}

SInt16 _WEStdCharToPixel(const void* text, SInt32 length, Fixed slop, SInt32 offset, SInt16 direction,
                         JustStyleCode position, SInt32, WEReference) {
    // The mirror of the lookup above: an offset 30 pixels from the start of a run 100 wide lies at
    // 70 from its left edge.
    if (portrtl())
        return SInt16(CharToPixel(text, length, slop, length, direction, position, one, one) -
                      CharToPixel(text, length, slop, offset, direction, position, one, one));
    return CharToPixel(text, length, slop, offset, direction, position, one, one);
}

// Widens the rectangle to the view's edges, within 16-bit coordinates, and never makes it
// narrower. The theme state is set to normal first, so that the erase comes out white whatever
// pattern or colours were in use; the guard puts them back.
void _WEStdErase(const Rect* rect, WEReference we) {
    WERec* r = werec(we);
    Rect area = *rect;
    if (r && area.right < r->viewRect.right) area.right = SInt16(std::min<SInt32>(r->viewRect.right, 32767));
    // Ink that a glyph puts left of the destination is erased with its line.
    if (r && area.left > r->viewRect.left) area.left = SInt16(std::max<SInt32>(r->viewRect.left, -32767));
    ThemeDrawingStateGuard theme;
    NormalizeThemeDrawingState();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    EraseRect(&area);
}

void _WEDontErase(const Rect*, WEReference) {}

void _WEStdDrawTSMHilite(const Rect* rect, SInt16 kind, WEReference) {
    SInt16 thickness = 0;
    RGBColor colour{0, 0, 0};
    // Kinds 2 and 3 are grey and 4 and 5 black, thin and then thick within each pair; other kinds
    // draw nothing. With the bottom at 20 and thickness 2, the bar covers 18 to 20, one pixel in
    // from each side, so neighbouring bars stay apart.
    switch (kind) {
    case 2: thickness = 1, colour = RGBColor{0x8000, 0x8000, 0x8000}; break;
    case 3: thickness = 2, colour = RGBColor{0x8000, 0x8000, 0x8000}; break;
    case 4: thickness = 1; break;
    case 5: thickness = 2; break;
    default: return;
    }
    RGBColor saved;
    GetForeColor(&saved);
    RGBForeColor(&colour);
    const Rect bar{SInt16(rect->bottom - thickness), SInt16(rect->left + 1), rect->bottom, SInt16(rect->right - 1)};
    PaintRect(&bar);
    RGBForeColor(&saved);
}

// --- pen position of a line --------------------------------------------------------------------

SInt32 wepenindent(const WELine& line, const WERuler& ruler, WEReference we) {
    Fixed x = ruler.leftIndent;
    if (line.lineAscent & weFirstLineBit) x += ruler.firstLineIndent;
    const Fixed slop = Fixed(line.lineSlop) << 16;
    switch (ruler.alignment) {
    case weCenter: return roundfix(x + slop / 2);
    case weFlushRight: return roundfix(x + slop);
    case weJustify:
        // A stretched line fills the width and starts at the left. One that is not stretched, such
        // as the last of a paragraph, follows the writing direction like default alignment.
        if (line.lineJustAmount > 0) return roundfix(x);
        [[fallthrough]];
    case weFlushDefault:
        if (werulerrtl(ruler)) return roundfix(x + slop);
        break;
    default: break;
    }
    WERec* r = werec(we);
    SInt32 tsiz = 0, emsp = 0;
    // Records with this bit and a tab size push the line in by its own depth. A depth of 2, a tab
    // of 4 and a space width of 6 add 48 pixels. Centred, flush right and right-to-left default
    // lines have returned before this.
    if ((r->refCon & (1 << 20)) && WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &tsiz, we) == noErr && tsiz) {
        (void)WEGetUserInfo(FOUR_CHAR_CODE("EMSP"), &emsp, we);  // a record without the setting reads 0
        return roundfix(x) + line.lineIndent * tsiz * emsp;
    }
    return roundfix(x);
}

SInt32 _WECalcPenIndent(SInt32 lineIndex, const WERuler& ruler, WEReference we) {
    return wepenindent(welines(werec(we))[lineIndex], ruler, we);
}

// Draws a grey line two pixels below the baseline as wide as the text, when groups are shown and
// the text does not begin with a return. The pen ends at p1, so the run that follows is not
// displaced.
void wedrawgroupmark(Point p0, Point p1, SInt32 width, const void* text, SInt32 length) {
    const UInt8* bytes = static_cast<const UInt8*>(text);
    if (!mainglobals.showgroups || (length > 0 && bytes[0] == 13)) return;
    PenState pen;
    GetPenState(&pen);
    PenSize(2, 2);
    Pattern grey;
    PenPat(GetQDGlobalsGray(&grey));
    MoveTo(p0.h, SInt16(p0.v + 2));
    LineTo(SInt16(std::clamp<SInt32>(p0.h + width, -32767, 32767)), SInt16(p0.v + 2));
    SetPenState(&pen);
    MoveTo(p1.h, p1.v);
}

void _WEDrawBorder(SInt16 length, UInt8 style) {
    PenState saved;
    GetPenState(&saved);
    if (style == 2) {
        Pattern grey;
        PenPat(GetQDGlobalsGray(&grey));
    } else if (style == 3) {
        PenSize(1, 2);
    }
    // The line sets out from the current pen position, so the caller moves there first. A negative
    // length draws as 0.
    Line(SInt16(std::max<SInt16>(length, 0)), 0);
    SetPenState(&saved);
}

// --- drawing lines ------------------------------------------------------------------------------

namespace {

struct drawstate {
    bool colour;
    bool erase;
    Rect bounds;        // of the view region
    RgnHandle scratch;  // for the selection painted behind the text
    // Drawing through the record's offscreen buffer, a line at a time.
    bool offwanted;
    // True from the first segment of a line until its last one has been copied to the screen.
    bool offinuse;
    GrafPtr port;
    GDHandle device;
    Rect drawRect;
};

// Switches drawing to the offscreen buffer (its coordinates are the port's).
void tobuffer(WERec* r, const WEStyle& style) {
    SetGWorld(r->offscreen, GDHandle());
    // The buffer's port has text settings of its own, so the run's style must be set there again.
    wesettextstyle(style);
}

// The selection's highlight of the current drawing (painted behind the text
// when text is drawn the modern way), and its colour.
RgnHandle hiliteRgn;
// The colour goes with hiliteRgn: _WEDrawLines sets both before the segment loop, and sldraw reads
// them for each line.
RGBColor hiliteColor;

// Draws one segment. The leftmost one of a line first does the work for the whole line: buffer,
// erase, highlight, border and pen position. Later ones go on from where the pen stands, so
// segments must come in drawing order. Line data is copied, since hooks and objects may run in
// between.
bool sldraw(const WESegment& seg, WEReference we, void* statep) {
    auto* state = static_cast<drawstate*>(statep);
    WERec* r = werec(we);
    const LongRect dest = r->destRect;
    const WELine line = welines(r)[seg.line];
    const WELine next = welines(r)[seg.line + 1];
    const WERuler& ruler = *seg.ruler;
    const WEStyle& style = seg.run->runAttrs;
    // A line ends where the next one begins, so the line table needs an entry after the last line.
    const SInt32 lineTop = dest.top + line.lineOrigin, lineBottom = dest.top + next.lineOrigin;
    if (seg.position == onlyStyleRun || seg.position == leftStyleRun) {
        Rect lineRect, drawRect;
        const LongRect lr{lineTop, dest.left, lineBottom, dest.right};
        WELongRectToRect(&lr, &lineRect);
        SectRect(&lineRect, &state->bounds, &drawRect);
        // The buffer spans the view's width: glyph ink may reach past the
        // destination, and the line's erase takes it.
        state->drawRect = Rect{drawRect.top, state->bounds.left, drawRect.bottom, state->bounds.right};
        // Everything from here to the end of the line goes to the buffer if it can be sized and
        // locked; otherwise the line is drawn straight to the screen. UpdateGWorld may return
        // another world, so the record takes over whatever comes back.
        if (state->offwanted && !EmptyRect(&drawRect)) {
            GWorldPtr off = r->offscreen;
            const GWorldFlags result = UpdateGWorld(&off, 32, &state->drawRect, CTabHandle(), GDHandle(), 0);
            r = werec(we);
            r->offscreen = off;
            if (!(result & gwFlagErr) && off && LockPixels(GetGWorldPixMap(off))) {
                RGBColor back;
                GetBackColor(&back);
                tobuffer(r, style);
                state->offinuse = true;
                RGBBackColor(&back);
                ClipRect(&state->drawRect);
                Pattern white;
                BackPat(GetQDGlobalsWhite(&white));
            }
        }
        // Comes after the switch to the buffer, so the erase hook paints there and the screen does
        // not flicker.
        if (state->erase && !EmptyRect(&drawRect)) weprocas<WEEraseProcPtr>(r->erasHook)(&drawRect, we);
        if (hiliteRgn && state->scratch) {
            RectRgn(state->scratch, &drawRect);
            SectRgn(state->scratch, hiliteRgn, state->scratch);
            if (!EmptyRgn(state->scratch)) {
                // The highlight colour takes the place of the background the
                // erase left: what the record's erase hook drew there (the
                // rules of a field that shows its lines) stays.
                RGBColor hilited;
                GetHiliteColor(&hilited);
                HiliteColor(&hiliteColor);
                PenState pen;
                GetPenState(&pen);
                PenNormal();
                // This mode swaps the background colour with the highlight colour and leaves other
                // colours alone. It therefore has to run after the erase and before the text.
                PenMode(hilite);
                PaintRgn(state->scratch);
                SetPenState(&pen);
                HiliteColor(&hilited);
            }
        }
        // The next line opens a paragraph, so this one closes its own, and the border goes below
        // it. With a width of 400 and indents of 20 and 30, it is 349 long.
        if (next.lineAscent & weFirstLineBit && ruler.border) {
            if (state->colour) {
                const RGBColor black{0, 0, 0};
                RGBForeColor(&black);
            }
            const SInt32 left = roundfix(ruler.leftIndent), right = roundfix(ruler.rightIndent);
            MoveTo(SInt16(dest.left + left), SInt16(lineBottom - roundfix(ruler.spaceAfter)));
            _WEDrawBorder(SInt16(std::clamp<SInt32>((dest.right - dest.left) - (left + right) - 1, 0, 32767)),
                          ruler.border);
        }
        const SInt32 indent = _WECalcPenIndent(seg.line, ruler, we);
        MoveTo(SInt16(std::clamp<SInt32>(dest.left + indent, -32767, 32767)),
               SInt16(std::clamp<SInt32>(lineTop + (line.lineAscent & 0x7FFF), -32767, 32767)));
    } else if (state->offinuse) {
        // Each segment ends by returning to the screen's port, so the following ones must switch
        // to the buffer again.
        tobuffer(r, style);
    }
    r = werec(we);
    // A positive shift raises the text. The pen comes back down after drawing, so the next run
    // starts from the line's own baseline.
    if (style.tsShift) Move(0, SInt16(-style.tsShift));
    Point p0;
    GetPen(&p0);
    RGBColor savedBack{};
    const bool mode = style.tsTransferMode != 1;
    if (state->colour) {
        RGBForeColor(&style.tsColor);
        if (mode) {
            GetBackColor(&savedBack);
            RGBBackColor(&style.tsBackColor);
            TextMode(style.tsTransferMode);
        }
    }
    if (style.tsObject) {
        _WEDrawObject(style.tsObject);
    } else {
        SInt32 length = seg.length;
        Fixed slop = 0;
        if (ruler.alignment == weJustify) {
            // Blanks at the end of a justified line take no share of the extra width, or the
            // visible text would stop short of the margin. Each segment's slop is its portion
            // times the line's amount.
            if (seg.position == onlyStyleRun || seg.position == rightStyleRun) length = VisibleLength(seg.text, length);
            slop = fixmul(PortionLine(seg.text, length, seg.position, one, one), line.lineJustAmount);
        }
        weprocas<WEDrawTextProcPtr>(r->drawHook)(seg.text, length, slop, seg.position, we);
    }
    if (state->colour && mode) {
        RGBBackColor(&savedBack);
        TextMode(srcOr);
    }
    Point p1;
    GetPen(&p1);
    if ((style.tsExtraFace & 3) && p1.h > p0.h) {
        const SInt16 thickness = SInt16(style.tsSize <= 11 ? 1 : style.tsSize / 12);
        PenState pen;
        GetPenState(&pen);
        PenSize(1, thickness);
        MoveTo(p0.h, SInt16(p0.v - (2 * seg.run->runAscent) / 5));
        LineTo(p1.h, SInt16(p0.v - (2 * seg.run->runAscent) / 5));
        SetPenState(&pen);
        MoveTo(p1.h, p1.v);
    }
    if (style.tsShift) Move(0, style.tsShift);
    if (style.tsTSMHilite) {
        const Rect area{p0.v, p0.h, SInt16(std::clamp<SInt32>(lineBottom, -32767, 32767)), p1.h};
        r = werec(we);
        weprocas<WEDrawTSMHiliteProcPtr>(r->dtsmHook)(&area, style.tsTSMHilite, we);
    }
    // The pen position is read in the buffer and set again in the screen's port, since each port
    // has its own and the next segment continues from it.
    if (state->offinuse) {
        Point pen;
        GetPen(&pen);
        r = werec(we);
        SetGWorld(state->port, state->device);
        if (seg.position == onlyStyleRun || seg.position == rightStyleRun) {
            RGBColor back;
            GetBackColor(&back);
            // CopyBits tints the copy with the port's fore and back colours; black on white leaves
            // the pixels as they were drawn. Both rectangles are the same because the buffer uses
            // the port's coordinates.
            const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
            RGBBackColor(&white);
            RGBForeColor(&black);
            CopyBits(GetPortBitMapForCopyBits(r->offscreen), GetPortBitMapForCopyBits(state->port), &state->drawRect,
                     &state->drawRect, srcCopy, RgnHandle());
            RGBBackColor(&back);
            UnlockPixels(GetGWorldPixMap(r->offscreen));
            state->offinuse = false;
        }
        MoveTo(pen.h, pen.v);
    }
    return false;
}

} // namespace

// Prepares what sldraw shares across the lines, sets the port and its colours, and runs the
// segment loop. The guards put the port and the theme state back at the end of the block.
void _WEDrawLines(SInt32 startLine, SInt32 endLine, Boolean erase, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    drawstate state{};
    // Dimmed text keeps the port's (grey) colours.
    state.colour = (r->flags & weFColorQD) && !wefeature(r, weFInhibitColor) && !textShouldBeGrayed();
    GetRegionBounds(r->viewRgn, &state.bounds);
    if (mainglobals.quartztext) {
        // The region outlives the call and is released at the start of the next one. It stays null
        // without an active selection, and sldraw then paints no highlight.
        if (hiliteRgn) DisposeRgn(hiliteRgn);
        hiliteRgn = RgnHandle();
        if ((r->flags & weFActive) && r->selStart != r->selEnd) {
            hiliteRgn = WEGetHiliteRgn(r->selStart, r->selEnd, we);
            PortGuard guard(wemeasureport(werec(we)));
            GetHiliteColor(&hiliteColor);
        }
        state.scratch = NewRgn();
    }
    state.erase = erase;
    state.port = wemeasureport(r);
    state.device = GDHandle();
    // The buffer is used just together with erasing, because its whole strip replaces what is on
    // the screen. It starts as one pixel, and sldraw fits it to each line; if it cannot be made,
    // drawing is direct.
    if (erase && wefeature(r, weFDrawOffscreen)) {
        if (!r->offscreen) {
            GWorldPtr off;
            const Rect one{0, 0, 1, 1};
            if (NewGWorld(&off, 32, &one, CTabHandle(), GDHandle(), 0) == noErr) werec(we)->offscreen = off;
            r = werec(we);
        }
        state.offwanted = bool(r->offscreen);
    }
    {
        PortGuard guard(state.port);
        ThemeDrawingStateGuard theme;
        // Text drawn without colour keeps the port's colours (the grey of
        // dimmed text).
        RGBColor fore, back;
        GetForeColor(&fore);
        GetBackColor(&back);
        NormalizeThemeDrawingState();
        // Normalizing the drawing state also resets the colours, so those read before it are put
        // back when the text is not to be coloured.
        if (!state.colour) {
            RGBForeColor(&fore);
            RGBBackColor(&back);
        }
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
        _WESegmentLoop(startLine, endLine, &sldraw, &state, we);
    }
    if (state.scratch) DisposeRgn(state.scratch);
}
