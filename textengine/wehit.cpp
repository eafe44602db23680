// Hit testing (point to offset and back), lines, paragraphs and words around
// an offset, the caret and the selection hilite.
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "state/mainglobals.h"
#include "textengine/weprivate.h"

#include <algorithm>

namespace {

// Converts points to text offsets and back by walking the style segments of a line, and builds the
// caret and the selection hilite on the result. The callbacks given to _WESegmentLoop add up
// widths in a state struct and return true once they have their answer. WEGetPoint is the base for
// both the caret rectangle and the hilite region. The caret and the hilite are drawn by inverting,
// so a second identical pass removes them, and weFCaretVisible has to follow each blink. The
// record is fetched again with werec after many calls instead of keeping an old pointer.
constexpr Point one{1, 1};

// The 64-bit product keeps the high bits before the shift: 2.0 times 0.5 is 0x20000 * 0x8000 >> 16
// = 0x10000, or 1.0.
inline Fixed fixmul(Fixed a, Fixed b) { return Fixed((SInt64(a) * b) >> 16); }

// The measuring length and slop of a segment, exactly as drawing uses them:
// on a fully justified line the last segment is measured without its
// trailing blanks and every segment with its share of the line's slop.
struct measure {
    SInt32 length;  // bytes measured with slop
    Fixed slop;
};

measure segmentmeasure(const WESegment& seg, WEReference we) {
    measure m{seg.length, 0};
    if (seg.ruler->alignment != weJustify || seg.run->runAttrs.tsObject) return m;
    WERec* r = werec(we);
    const Fixed just = welines(r)[seg.line].lineJustAmount;
    if (just == 0) return m;
    // Blanks are trimmed only in the segment displayed last; blanks at the end of an earlier
    // segment lie inside the line and keep their slop.
    if (seg.position == onlyStyleRun || seg.position == rightStyleRun) m.length = VisibleLength(seg.text, seg.length);
    m.slop = fixmul(PortionLine(seg.text, m.length, seg.position, one, one), just);
    return m;
}

// --- point to offset ----------------------------------------------------------------------

struct hitstate {
    // Width passed so far, handed to the pixel-to-char hook as the position of the text.
    Fixed total;
    // Distance still to go from the current position to the point; below 1 the point has been
    // reached.
    Fixed remaining;
    SInt32 offset;
    SInt8 edge;
};

// Each segment takes its width off the remaining distance, and the walk ends in the one where that
// runs out. If it never does, the offset left by the last segment stands, so a point beyond the
// text of a line gives the end of that line.
bool slpixeltochar(const WESegment& seg, WEReference we, void* statep) {
    auto* s = static_cast<hitstate*>(statep);
    WERec* r = werec(we);
    if (seg.position == onlyStyleRun || seg.position == leftStyleRun)
        s->remaining -= Fixed(wepenindent(welines(r)[seg.line], *seg.ruler, we) * 65536LL);
    if (s->remaining < 1) {
        s->offset = seg.start;
        s->edge = kTrailingEdge;
        return true;
    }
    if (const Handle object = seg.run->runAttrs.tsObject) {
        const WEObjectDesc* d = derefas<WEObjectDesc>(object);
        const Fixed w = Fixed((d ? d->objectSize.h : 0) * 65536LL);
        const Fixed before = s->remaining;
        s->remaining -= w;
        // These are Fixed units, so the tolerance is a tiny fraction of a pixel that absorbs
        // rounding at the object's borders.
        const Fixed tolerance = std::clamp<Fixed>(w >> 4, 8, 16);
        // The point is within the object. For one 32 pixels wide hit 10 pixels in, the remainder
        // is -22 pixels, and the answer is the object's own offset with kObjectEdge.
        if (s->remaining + tolerance < 0) {
            s->offset = seg.start;
            s->edge = before >= tolerance ? kObjectEdge : kLeadingEdge;
            return true;
        }
        // The point is at or past the right side, so the offset after the object is the answer
        // unless a later segment replaces it.
        s->offset = seg.start + 1;
        s->total += w;
        if (s->remaining >= 0) {
            s->edge = kLeadingEdge;
            return s->remaining == 0;
        }
        s->edge = kTrailingEdge;
        return true;
    }
    SInt32 length = seg.length;
    // The last character of a line is looked at separately, except at the end of a text without a
    // final return, where the offset after it is still on this line.
    if ((seg.position == onlyStyleRun || seg.position == rightStyleRun) && length > 0 &&
        (seg.start + length < r->textLength || seg.text[length - 1] == 13)) {
        const SInt16 type = weprocas<WECharTypeProcPtr>(r->ctypHook)(seg.text, SInt16(std::min<SInt32>(length - 1, 32767)),
                                                                     smRoman, we);
        // Taking off the line's last character keeps a point far to the right on this line. If the
        // line covers 0 to 12 and byte 11 passes the test, the largest offset is 11, since 12
        // would be the start of the next line.
        if ((type & 0xF0F) == 0x300) length -= (type & smcDoubleMask) ? 2 : 1;
    }
    measure m = segmentmeasure(seg, we);
    // The first measuring pass stops at the shorter length: m.length leaves out the blanks without
    // slop, length the character just taken off.
    const SInt32 measured = std::min(m.length, length);
    const Fixed before = s->remaining;
    r = werec(we);
    SInt32 result = weprocas<WEPixelToCharProcPtr>(r->p2cHook)(seg.text, measured, m.slop, &s->remaining, &s->edge,
                                                                seg.position, s->total, we);
    // Trailing blanks of a justified line carry no slop: measure them plainly.
    if (s->remaining >= 1 && measured < length) {
        // The position for the second pass includes what the first one used: with 100 pixels
        // before and 30 after, the blanks start 70 further on.
        const Fixed after = s->remaining;
        result = measured + weprocas<WEPixelToCharProcPtr>(r->p2cHook)(seg.text + measured, length - measured, 0,
                                                                      &s->remaining, &s->edge, seg.position,
                                                                      s->total + before - after, we);
    }
    s->offset = seg.start + result;
    // A negative remainder means the hook went past the point; it counts as zero, so the total
    // advances only as far as the point.
    s->total += before - std::max<Fixed>(s->remaining, 0);
    return s->remaining < 1;
}

// --- offset to point --------------------------------------------------------------------------

struct pointstate {
    // The caller's point; its h grows as segments are passed.
    LongPoint* point;
    SInt32 target;
    // 0 for left to right, -1 for right to left.
    SInt16 direction;
    bool paraRtl;
    // Set when the offset is at the closing end of its line in the paragraph's direction; no
    // segment then stops the walk.
    bool lineEnd;
};

// Segments ahead of the target add their whole width to h, and the one holding it adds the part up
// to the target. In bidirectional text, an offset between runs of opposite direction has two
// places on screen, and the direction asked for chooses between them.
bool slchartopixel(const WESegment& seg, WEReference we, void* statep) {
    auto* s = static_cast<pointstate*>(statep);
    WERec* r = werec(we);
    if (seg.position == onlyStyleRun || seg.position == leftStyleRun)
        s->point->h += wepenindent(welines(r)[seg.line], *seg.ruler, we);
    const SInt32 d = s->target - seg.start;
    const bool inside = d >= 0 && d < seg.length;
    if (const Handle object = seg.run->runAttrs.tsObject) {
        // A target at the object's character stays at its left side, so no width is added.
        if (inside) return true;
        const WEObjectDesc* desc = derefas<WEObjectDesc>(object);
        s->point->h += desc ? desc->objectSize.h : 0;
        return false;
    }
    const measure m = segmentmeasure(seg, we);
    const auto c2p = weprocas<WECharToPixelProcPtr>(r->c2pHook);
    // Width from the segment's start to an offset, in two parts when the offset lies in the
    // trailing blanks. With 8 of 10 bytes measured with slop, offset 9 is the full width of those
    // 8 plus one plain blank.
    auto at = [&](SInt32 offset, SInt16 direction) -> SInt32 {
        if (offset <= m.length)
            return c2p(seg.text, m.length, m.slop, std::max<SInt32>(offset, 0), direction, seg.position, s->point->h, we);
        return c2p(seg.text, m.length, m.slop, m.length, direction, seg.position, s->point->h, we) +
               c2p(seg.text + m.length, seg.length - m.length, 0, offset - m.length, direction, seg.position,
                   s->point->h, we);
    };
    if (!(r->flags & weFBidiScript)) {
        s->point->h += at(d, s->direction);
        return inside;
    }
    const bool rtl = seg.run->runAttrs.tsFlags & 0x80;
    SInt32 mo;
    SInt16 e;
    bool stop;
    // The target is elsewhere, so the full width is added. The right side of a left-to-right run
    // is its end; that of a right-to-left run is its offset 0.
    if (d < 0 || d > seg.length) {
        mo = rtl ? 0 : seg.length;
        e = rtl ? -1 : 0;
        stop = false;
    } else if (!s->lineEnd) {
        if (d > 0 && d < seg.length) {
            // The direction asked for is the run's own, so this segment and not its neighbour
            // takes the boundary.
            mo = d, e = s->direction, stop = true;
        } else if ((!rtl && s->direction == 0) || (rtl && s->direction == -1)) {
            mo = d, e = s->direction, stop = true;
        } else {
            // The direction asked for is opposite to the run's, so the neighbours decide. At the
            // start of the text the run before counts as left to right. If the neighbour at the
            // target differs in direction, the walk goes on to look for the better place.
            const bool before = seg.start > 0 && WEGetRunDirection(seg.start - 1, we);
            const bool after = WEGetRunDirection(seg.start + seg.length, we);
            if (d == 0 && rtl != before) {
                stop = false, mo = 0, e = s->direction;
                if (s->paraRtl) e = -1;
                if (!rtl) mo = seg.length, e = 0;
            } else if (d == seg.length && rtl != after) {
                stop = false;
                if (s->paraRtl) {
                    mo = d, e = s->direction;
                } else {
                    e = 0, mo = d;
                    if (rtl) e = -1, mo = 0;
                }
            } else {
                // No change of direction at this edge, so the offset has one place, found with the
                // run's own direction.
                mo = d, stop = true, e = rtl ? -1 : 0;
            }
        }
    } else {
        if (!rtl && s->paraRtl) {
            mo = seg.length, e = 0;
        } else {
            mo = d, e = s->direction;
            if (rtl && !s->paraRtl) mo = 0, e = -1;
        }
        // Segments displayed after this one still add their widths, which carries the caret to the
        // outer end of the line.
        stop = false;
    }
    s->point->h += at(mo, e);
    return stop;
}

// The other side of a direction boundary (the arrow keys).
struct crossstate {
    SInt32 target;
    SInt32 result;
    SInt16 direction;
    bool found;
};

// Looks for the segment ending at the target. With direction 0 the result is the end of the
// segment walked before it, or its own start if it comes first; otherwise it is the end of the
// segment walked after it. For segments ending at 5, 12 and 9 and a target of 12, that is 5 or 9.
bool slcrossdirectionboundary(const WESegment& seg, WEReference, void* statep) {
    auto* s = static_cast<crossstate*>(statep);
    if (seg.start + seg.length == s->target) {
        if (s->direction) {
            s->found = true;
            return false;
        }
        if (seg.position == onlyStyleRun || seg.position == leftStyleRun) s->result = seg.start;
        return true;
    }
    s->result = seg.start + seg.length;
    return s->found;
}

} // namespace

// A point above the text gives offset 0, and one below it the text length. With a null record the
// result is 0 and edge is not written.
SInt32 WEGetOffset(const LongPoint* point, SInt8* edge, WEReference we) {
    WERec* r = werec(we);
    if (!r) return 0;
    const SInt32 v = point->v - r->destRect.top;
    const SInt32 h = point->h - r->destRect.left;
    hitstate s{0, 0, 0, kTrailingEdge};
    if (v < 0) {
        s.offset = 0;
    } else if (v >= WEGetHeight(0, r->nLines, we)) {
        s.offset = r->textLength;
        s.edge = kLeadingEdge;
    } else {
        const SInt32 line = _WEPixelToLine(v, we);
        // Pinned to 32767 pixels either way, as a larger distance would overflow a Fixed: 40000
        // becomes 32767.
        s.remaining = Fixed(std::clamp<SInt64>(SInt64(h) * 65536, -0x7FFF0000LL, 0x7FFF0000LL));
        s.offset = welines(r)[line].lineStart;
        _WESegmentLoop(line, line, &slpixeltochar, &s, we);
    }
    if (edge) *edge = s.edge;
    return s.offset;
}

// Gives the top of the offset's line and the horizontal place of the offset. A direction other
// than 0 or -1, such as the 1 that callers here pass, means the paragraph's own.
void WEGetPoint(SInt32 offset, SInt16 direction, LongPoint* point, SInt16* lineHeight, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    offset = _WEPinInRange(offset, 0, r->textLength);
    WEParaInfo para;
    _WEGetExtParaInfo(offset, &para, we);
    const SInt32 line = WEOffsetToLine(offset, we);
    const WELine rec = welines(r)[line], next = welines(r)[line + 1];
    *point = LongPoint{r->destRect.top + rec.lineOrigin, r->destRect.left};
    const SInt16 height = SInt16(next.lineOrigin - rec.lineOrigin);
    const bool endsreturn = r->textLength > 0 && wetext(r)[r->textLength - 1] == 13;
    // The empty line after a final return has no record of its own. It is placed one line height
    // below the last line, and a made-up record marked as a first line supplies its indent.
    if (offset == r->textLength && endsreturn) {
        point->v += height;
        WELine empty{};
        empty.lineAscent = weFirstLineBit;
        empty.lineSlop = SInt16(std::clamp<SInt32>(r->destRect.right - r->destRect.left, -32767, 32767));
        point->h += wepenindent(empty, para.paraRuler, we);
    } else {
        const bool rtl = werulerrtl(para.paraRuler);
        if (direction != -1 && direction != 0) direction = rtl ? -1 : 0;
        SInt32 lineEnd = next.lineStart;
        // The start of the next line belongs to that line, so this line's last offset is one less:
        // 11 for a line from 0 to 12. A text that ends at 12 without a return keeps 12.
        if (!(next.lineStart == r->textLength && !endsreturn)) lineEnd -= 1;
        // At the line's start in the paragraph's direction the indent alone gives the place, with
        // no walk.
        if (offset == rec.lineStart && ((direction == 0 && !rtl) || (direction == -1 && rtl))) {
            point->h += wepenindent(rec, para.paraRuler, we);
        } else {
            const bool lineEndFlag = (!rtl && offset == lineEnd && direction == 0) ||
                                     (rtl && offset == rec.lineStart && direction == -1);
            pointstate s{point, offset, direction, rtl, lineEndFlag};
            _WESegmentLoop(line, line, &slchartopixel, &s, we);
        }
    }
    r = werec(we);
    point->h = std::clamp(point->h, r->destRect.left, r->destRect.right);
    if (lineHeight) *lineHeight = height;
}

// --- lines, paragraphs, words ----------------------------------------------------------------------

namespace {
SInt32 lineof(SInt32 offset, SInt8 edge, WEReference we) {
    WERec* r = werec(we);
    SInt32 line = WEOffsetToLine(offset, we);
    if (edge == 0 && offset > 0 && offset == welines(r)[line].lineStart && line > 0) --line;
    return line;
}
} // namespace

void WEFindLine(SInt32 offset, SInt8 edge, SInt32* lineStart, SInt32* lineEnd, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    offset = _WEPinInRange(offset, 0, r->textLength);
    const SInt32 line = lineof(offset, edge, we);
    if (lineStart) *lineStart = welines(r)[line].lineStart;
    if (lineEnd) *lineEnd = welines(r)[line + 1].lineStart;
}

// Whole lines are added on both sides until one is preceded by a return, since a paragraph starts
// only where a line does. The end is the next line's start, so the closing return is included.
void WEFindParagraph(SInt32 offset, SInt8 edge, SInt32* paraStart, SInt32* paraEnd, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    offset = _WEPinInRange(offset, 0, r->textLength);
    const SInt32 line = lineof(offset, edge, we);
    const WELine* lines = welines(r);
    const UInt8* text = wetext(r);
    SInt32 first = line, last = line;
    while (first > 0 && text[lines[first].lineStart - 1] != 13) --first;
    while (last < r->nLines - 1 && text[lines[last + 1].lineStart - 1] != 13) ++last;
    if (paraStart) *paraStart = lines[first].lineStart;
    if (paraEnd) *paraEnd = lines[last + 1].lineStart;
}

// Only the line of the offset is searched, and the offset itself is returned if the walk sets no
// other.
SInt32 _WECrossDirectionBoundary(SInt32 offset, SInt16 direction, WEReference we) {
    crossstate s{offset, offset, direction, false};
    const SInt32 line = WEOffsetToLine(offset, we);
    _WESegmentLoop(line, line, &slcrossdirectionboundary, &s, we);
    return s.result;
}

// Finds the stretch of text around an offset to give to the word-break hook. With several scripts
// it is the part of the paragraph in one script, otherwise the whole text as smRoman. It is then
// cut to 16383 bytes on each side, so its length, at most 32766, fits the SInt16 the hook takes.
ScriptCode _WEGetContext(SInt32 offset, SInt8 edge, SInt32* start, SInt32* end, WEReference we) {
    WERec* r = werec(we);
    *start = 0;
    *end = r->textLength;
    ScriptCode script = smRoman;
    if (r->flags & weFMultiScript) {
        WEFindParagraph(offset, edge, start, end, we);
        r = werec(we);
        // Edge 0 refers to the character before the offset, so at a border between runs the
        // earlier run gives the script.
        const SInt32 here = WEOffsetToRun(edge == 0 && offset > 0 ? offset - 1 : offset, we);
        auto scriptof = [&](SInt32 run) { return wefontscript(westylesread(r)[westyleruns(r)[run].runIndex].style.tsFont); };
        script = scriptof(here);
        // Stops at the nearest earlier run in another script; the context then starts with the run
        // after it.
        for (SInt32 i = here - 1; i >= 0 && westyleruns(r)[i + 1].runStart > *start; --i)
            if (scriptof(i) != script) {
                *start = std::max(*start, westyleruns(r)[i + 1].runStart);
                break;
            }
        for (SInt32 i = here + 1; i < r->nRuns && westyleruns(r)[i].runStart < *end; ++i)
            if (scriptof(i) != script) {
                *end = std::min(*end, westyleruns(r)[i].runStart);
                break;
            }
    }
    *start = _WEPinInRange(*start, offset - 16383, offset);
    *end = _WEPinInRange(*end, offset, offset + 16383);
    return script;
}

void WEFindWord(SInt32 offset, SInt8 edge, SInt32* wordStart, SInt32* wordEnd, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    offset = _WEPinInRange(offset, 0, r->textLength);
    SInt32 cs, ce;
    const ScriptCode script = _WEGetContext(offset, edge, &cs, &ce, we);
    // Starts as zeros, so a hook that writes nothing yields an empty word at the start of the
    // context.
    OffsetTable pairs{};
    // The hook works in offsets from the context's start, which are shifted back afterwards: with
    // cs at 100, a pair of 8 and 14 becomes 108 and 114.
    weprocas<WEWordBreakProcPtr>(r->wbrkHook)(wetext(r) + cs, SInt16(ce - cs), SInt16(offset - cs), edge, pairs,
                                              script, we);
    if (wordStart) *wordStart = cs + pairs[0].offFirst;
    if (wordEnd) *wordEnd = cs + pairs[0].offSecond;
}

// --- hilite region ------------------------------------------------------------------------------

namespace {

// Called while a region is open, so FrameRect adds the rectangle to the region instead of drawing
// it. Rectangles left empty after conversion to short coordinates are dropped.
void framelong(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
    LongRect l{top, left, bottom, right};
    Rect q;
    WELongRectToRect(&l, &q);
    if (q.right > q.left && q.bottom > q.top) FrameRect(&q);
}

// One line's hilite collected segment by segment (mixed directions).
struct hilitestate {
    SInt32 start, end;
    // Left side of the segment being walked, set by the first one and moved on by each width.
    SInt32 penH;
};

// With mixed directions a continuous range of text can be several separate pieces on screen, so
// each segment frames its own part. The result is false throughout, as the whole line has to be
// walked.
bool slcollecthiliterng(const WESegment& seg, WEReference we, void* statep) {
    auto* s = static_cast<hilitestate*>(statep);
    WERec* r = werec(we);
    const LongRect dest = r->destRect;
    const WELine line = welines(r)[seg.line], next = welines(r)[seg.line + 1];
    const SInt32 top = dest.top + line.lineOrigin, bottom = dest.top + next.lineOrigin;
    const bool lineRtl = werulerrtl(*seg.ruler);
    if (seg.position == onlyStyleRun || seg.position == leftStyleRun) {
        s->penH = dest.left + wepenindent(line, *seg.ruler, we);
        // The left margin is hilited when the selection goes on past that side of the line: to
        // earlier text if the line runs left to right, to later text if it runs right to left.
        if ((!lineRtl && s->start < line.lineStart) || (lineRtl && s->end > next.lineStart))
            framelong(top, dest.left, bottom, s->penH);
    }
    SInt32 width;
    if (const Handle object = seg.run->runAttrs.tsObject) {
        const WEObjectDesc* d = derefas<WEObjectDesc>(object);
        width = d ? d->objectSize.h : 0;
        if (s->start <= seg.start && s->end >= seg.start + 1) framelong(top, s->penH, bottom, s->penH + width);
    } else {
        const auto c2p = weprocas<WECharToPixelProcPtr>(r->c2pHook);
        const bool rtl = seg.run->runAttrs.tsFlags & 0x80;
        auto x = [&](SInt32 d) {
            return s->penH + c2p(seg.text, seg.length, 0, d, rtl ? -1 : 0, seg.position, s->penH, we);
        };
        // The part of the selection in this segment: a selection of 5 to 20 over a segment of 10
        // to 15 gives 10 to 15. An empty overlap frames nothing.
        const SInt32 a = std::max(s->start, seg.start), b = std::min(s->end, seg.start + seg.length);
        if (a < b) {
            const SInt32 x1 = x(a - seg.start), x2 = x(b - seg.start);
            // In a right-to-left run the later offset is further left, so the two places are put
            // in order first.
            framelong(top, std::min(x1, x2), bottom, std::max(x1, x2));
        }
        width = TextWidth(seg.text, 0, SInt16(std::min<SInt32>(seg.length, 32767)));
    }
    s->penH += width;
    if (seg.position == onlyStyleRun || seg.position == rightStyleRun) {
        // The right margin follows the opposite rule to the left one.
        if ((!lineRtl && s->end > next.lineStart) || (lineRtl && s->start < line.lineStart))
            framelong(top, s->penH, bottom, dest.right);
    }
    return false;
}

} // namespace

// A start or end of -1 stands for that end of the current selection, and ends in the wrong order
// are swapped. The caller owns the region returned and must dispose of it; it is null if there is
// no record or no memory.
RgnHandle WEGetHiliteRgn(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    if (!r) return RgnHandle();
    if (start == -1) start = r->selStart;
    if (end == -1) end = r->selEnd;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, 0, r->textLength);
    _WEReorder(&start, &end);
    RgnHandle rgn = NewRgn();
    if (!rgn) return rgn;
    LongPoint sp, ep;
    SInt16 sh, eh;
    WEGetPoint(start, 1, &sp, &sh, we);
    WEGetPoint(end, 1, &ep, &eh, we);
    r = werec(we);
    // Script text: a hilite from a line's start covers its indentation.
    SInt32 tsiz = 0;
    if (start != end && (r->refCon & (1 << 20)) && WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &tsiz, we) == noErr && tsiz) {
        for (auto [offset, point] : {std::pair<SInt32, LongPoint*>{start, &sp}, {end, &ep}}) {
            const SInt32 line = WEOffsetToLine(offset, we);
            // An end in the middle of a line keeps its place; only one at a line's start is moved
            // back over the indent.
            if (welines(werec(we))[line].lineStart != offset) continue;
            WEParaInfo para;
            _WEGetExtParaInfo(offset, &para, we);
            point->h -= wepenindent(welines(werec(we))[line], para.paraRuler, we);
        }
        r = werec(we);
    }
    const LongRect dest = r->destRect;
    PortGuard guard(wemeasureport(r));
    const bool hide = GetPortPenVisibility(GetQDPort()) >= 1;
    // OpenRgn lowers the pen level by one, which would still leave a pen at level 1 drawing. The
    // extra HidePen prevents that, and ShowPen must undo it.
    if (hide) HidePen();
    OpenRgn();
    auto frame = [](SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) {
        LongRect l{top, left, bottom, right};
        Rect q;
        WELongRectToRect(&l, &q);
        if (q.right > q.left && q.bottom > q.top) FrameRect(&q);
    };
    // Only the first and last lines can be partly selected, so only they are walked by segment;
    // the lines between are framed as one block.
    if (werec(we)->flags & weFBidiScript) {
        const SInt32 first = WEOffsetToLine(start, we);
        const SInt32 last = WEOffsetToLine(end, we);
        r = werec(we);
        const bool endsreturn = r->textLength > 0 && wetext(r)[r->textLength - 1] == 13;
        hilitestate state{start, end, 0};
        _WESegmentLoop(first, first, &slcollecthiliterng, &state, we);
        if (ep.v > sp.v + sh) frame(sp.v + sh, dest.left, ep.v, dest.right);
        // An end on the empty line after a final return has nothing to collect there.
        if (last != first && !(end == r->textLength && endsreturn))
            _WESegmentLoop(last, last, &slcollecthiliterng, &state, we);
    } else if (sp.v == ep.v) {
        frame(sp.v, sp.h, ep.v + eh, ep.h);
    } else {
        // Three pieces: the first line to the right margin, the full lines between, and the last
        // line from the left margin. With the first line at 0, 16 high, and the last at 48, the
        // middle piece is 16 to 48.
        frame(sp.v, sp.h, sp.v + sh, dest.right);
        if (ep.v > sp.v + sh) frame(sp.v + sh, dest.left, ep.v, dest.right);
        frame(ep.v, dest.left, ep.v + eh, ep.h);
    }
    CloseRgn(rgn);
    if (hide) ShowPen();
    // Parts of the selection scrolled out of view are cut off here.
    SectRgn(rgn, werec(we)->viewRgn, rgn);
    return rgn;
}

namespace {
// Clips the current port to its clip within the view region; puts the clip
// back when it goes.
class viewclip {
public:
    // If either region cannot be made, the port's clip stays as it was.
    explicit viewclip(WERec* r) : saved_(NewRgn()) {
        if (!saved_) return;
        GetClip(saved_);
        if (RgnHandle work = NewRgn()) {
            SectRgn(saved_, r->viewRgn, work);
            SetClip(work);
            DisposeRgn(work);
        }
    }
    ~viewclip() {
        if (saved_) {
            SetClip(saved_);
            DisposeRgn(saved_);
        }
    }
    // A copy would dispose of the same region a second time.
    viewclip(const viewclip&) = delete;
    viewclip& operator=(const viewclip&) = delete;

private:
    RgnHandle saved_;
};
} // namespace

// Draws nothing for an empty range or while quartztext is set. An inactive record shows its
// selection only with weFOutlineHilite, as a frame.
void _WEHiliteRange(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    if (!r || start == end || mainglobals.quartztext) return;
    const bool active = r->flags & weFActive;
    if (!active && !wefeature(r, weFOutlineHilite)) return;
    PortGuard guard(wemeasureport(r));
    ThemeDrawingStateGuard theme;
    NormalizeThemeDrawingState();
    Pattern white;
    BackPat(GetQDGlobalsWhite(&white));
    // Declared after the port guard and so destroyed before it, which puts the clip back while
    // this port is still current.
    viewclip clip(r);
    if (RgnHandle rgn = WEGetHiliteRgn(start, end, we)) {
        PenState pen;
        GetPenState(&pen);
        PenNormal();
        if (active) {
            // The hilite mode: the background colour and the highlight colour
            // trade places, so a second pass puts the pixels back.
            PenMode(hilite);
            PaintRgn(rgn);
        } else {
            // Exclusive-or drawing lets a second call over the same range erase the frame.
            PenMode(patXor);
            FrameRgn(rgn);
        }
        SetPenState(&pen);
        DisposeRgn(rgn);
    }
}

// --- caret ----------------------------------------------------------------------------------------

void _WEGetCaretRect(SInt32 offset, SInt16 direction, Rect* rect, WEReference we) {
    LongPoint p;
    SInt16 height = 0;
    WEGetPoint(offset, direction, &p, &height, we);
    WERec* r = werec(we);
    Point q;
    WELongPointToPoint(&p, &q);
    rect->top = q.v;
    // The caret covers the pixel to the left of the offset's place, 49 for a place at 50, except
    // at the left side of the text, where it would fall outside.
    rect->left = SInt16(p.h > r->destRect.left ? q.h - 1 : q.h);
    rect->bottom = SInt16(std::clamp<SInt32>(q.v + height, -32767, 32767));
    rect->right = SInt16(rect->left + 1);
    UInt8 block = 0;
    // This property turns the caret into a block as wide as the character it covers. A stored zero
    // counts as off: the property is removed and the thin caret stays.
    if (WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("blok"), sizeof block, nullptr, &block,
                      we) == noErr) {
        if (!block) {
            WERemoveProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("blok"), we);
            return;
        }
        WERunAttributes run;
        _WEGetExtRunInfo(offset, &run, we);
        r = werec(we);
        PortGuard guard(wemeasureport(r));
        const SInt16 font = GetPortTextFont(GetQDPort()), fontsize = GetPortTextSize(GetQDPort());
        TextFont(run.runAttrs.tsFont);
        TextSize(run.runAttrs.tsSize);
        // The end of the text and a return have no character to cover, so the width of 0xCA is
        // used in their place.
        UInt8 c = offset < r->textLength ? wetext(r)[offset] : 0xCA;
        if (c == 13) c = 0xCA;
        const SInt16 width = std::max<SInt16>(CharWidth(c), 1);
        rect->right = SInt16(rect->left + 1 + width);
        // The port is shared, so its font and size are put back after measuring.
        TextFont(font);
        TextSize(fontsize);
    }
}

// Inverts the caret's pixels, so the same call made again with the same arguments erases it. It
// does not touch weFCaretVisible, which is left to the caller.
void _WEDrawCaret(SInt32 offset, SInt16 direction, Boolean dual, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    PortGuard guard(wemeasureport(r));
    viewclip clip(r);
    Rect caret;
    _WEGetCaretRect(offset, direction, &caret, we);
    if (!dual) {
        InvertRect(&caret);
        return;
    }
    // The upper half for the direction asked, the lower half for the other.
    Rect other;
    _WEGetCaretRect(offset, direction == -1 ? 0 : -1, &other, we);
    // Both halves meet at the middle: for a caret from 10 to 26, the first covers 10 to 18 and the
    // other 18 to 26.
    caret.bottom = SInt16((caret.top + caret.bottom) / 2);
    other.top = SInt16((other.top + other.bottom) / 2);
    InvertRect(&caret);
    InvertRect(&other);
}

// Draws the caret if it is hidden and erases it if it is shown. It does nothing for an inactive
// record.
void _WEBlinkCaret(WEReference we) {
    WERec* r = werec(we);
    if (!r || !(r->flags & weFActive)) return;
    // A read-only record gets no new caret, but one still showing may be erased.
    if (wefeature(r, weFReadOnly) && !(r->flags & weFCaretVisible)) return;
    SInt16 direction = 1;
    bool dual = false;
    if ((r->flags & weFBidiScript) && wedualcaret()) {
        // Two half carets: the paragraph's direction above, the other below.
        WEParaInfo para;
        _WEGetExtParaInfo(r->selStart, &para, we);
        r = werec(we);
        direction = werulerrtl(para.paraRuler) ? -1 : 0;
        dual = true;
    } else if (r->flags & weFBidiScript) {
        // One caret, for the keyboard's direction.
        if (r->flags & weFCaretVisible) {
            // A caret on screen must be erased where it was drawn, so the direction remembered
            // then is used, even if the keyboard has changed since.
            direction = (r->flags & weFCaretRightToLeft) ? -1 : 0;
        } else {
            const wescriptlayer* layer = wescripts();
            const bool rtl = layer && wescriptrtl(layer->keyboard);
            direction = rtl ? -1 : 0;
            // Remembered for the later call that erases this caret.
            if (rtl) r->flags |= weFCaretRightToLeft;
            else r->flags &= ~weFCaretRightToLeft;
        }
    }
    _WEDrawCaret(r->selStart, direction, dual, we);
    r = werec(we);
    r->flags ^= weFCaretVisible;
    // WEIdle counts the next blink from this moment.
    r->caretTime = TickCount();
}

// Inverts the caret with the direction remembered from the last blink, leaving the visible flag
// and the blink time alone.
void weredrawcaret(WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    SInt16 direction = 1;
    bool dual = false;
    if ((r->flags & weFBidiScript) && wedualcaret()) {
        WEParaInfo para;
        _WEGetExtParaInfo(r->selStart, &para, we);
        direction = werulerrtl(para.paraRuler) ? -1 : 0;
        dual = true;
    } else if (r->flags & weFBidiScript) {
        direction = (r->flags & weFCaretRightToLeft) ? -1 : 0;
    }
    _WEDrawCaret(werec(we)->selStart, direction, dual, we);
}

// Blinks the caret when it is due and reports how many ticks may pass before the next call. After
// a blink at 1000 with a period of 32, a call at 1010 gives 22. Without an active insertion point
// there is nothing to blink, and the largest sleep is returned.
void WEIdle(UInt32* maxSleep, WEReference we) {
    WERec* r = werec(we);
    UInt32 sleep = 0x7FFFFFFF;
    if (r && (r->flags & weFActive) && r->selStart == r->selEnd) {
        const UInt32 now = TickCount(), period = GetCaretTime();
        const UInt32 due = r->caretTime + period;
        if (now >= due) {
            _WEBlinkCaret(we);
            sleep = period;
        } else {
            sleep = due - now;
        }
    }
    if (maxSleep) *maxSleep = sleep;
}

// A null record counts as inactive.
Boolean WEIsActive(WEReference we) {
    WERec* r = werec(we);
    return r && (r->flags & weFActive);
}
