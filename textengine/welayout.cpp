// Line layout: line breaks, line heights, slop and justification, and the
// segment loop that layout, drawing and hit testing walk lines with.
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr Point one{1, 1};

inline SInt32 roundfix(Fixed f) { return SInt32((SInt64(f) + 0x8000) >> 16); }

bool parastart(WERec* r, SInt32 offset) { return offset <= 0 || wetext(r)[offset - 1] == 13; }

bool paraend(WERec* r, SInt32 end) { return end >= r->textLength || (end > 0 && wetext(r)[end - 1] == 13); }

// Program-wide running width of measureWidest.
SInt32 linewidth = 0;

// The style run of an offset, as WEOffsetToRun finds it. Layout asks for
// the runs of its lines in order, so the search walks on a few runs from the
// run it found last (any record's: the walk checks the runs it reads) before
// it bisects.
SInt32 runat(SInt32 offset, WEReference we) {
    static SInt32 last = 0;
    WERec* r = werec(we);
    if (r && r->nRuns > 0 && last >= 0 && last < r->nRuns) {
        const WERunEntry* runs = westyleruns(r);
        SInt32 i = last;
        if (runs[i].runStart <= offset) {
            for (int step = 0; step < 8; ++step, ++i) {
                if (i == r->nRuns - 1 || runs[i + 1].runStart > offset) return last = i;
            }
        }
    }
    return last = WEOffsetToRun(offset, we);
}

} // namespace

// --- line breaks -------------------------------------------------------------------------

StyledLineBreakCode _WERomanLineBreak(const void* textptr, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                      SInt32* offset, WEReference) {
    const UInt8* text = static_cast<const UInt8*>(textptr);
    if (length == 0) {
        *offset = 0;
        return smBreakOverflow;
    }
    // The segment is measured in stretches a little longer than the width in
    // pixels, so that a long paragraph costs each line only what it holds.
    Fixed available = *width;
    SInt32 pos = start;
    for (;;) {
        const SInt32 chunk = std::max<SInt32>(64, (available >> 16) + 2);
        const SInt32 stretch = std::min(end, pos + chunk);
        const void* cr = pos < stretch ? std::memchr(text + pos, 13, std::size_t(stretch - pos)) : nullptr;
        const SInt32 limit = cr ? SInt32(static_cast<const UInt8*>(cr) - text) + 1 : stretch;
        Boolean leading = false;
        Fixed remaining = 0;
        const SInt16 hit = PixelToChar(text + pos, limit - pos, 0, available, &leading, &remaining, onlyStyleRun, one, one);
        if (remaining >= 0) {
            if (cr || limit >= end) {
                *width = remaining;
                *offset = limit;
                return cr ? smBreakWord : smBreakOverflow;
            }
            available = remaining;
            pos = limit;
            continue;
        }
        *width = remaining;
        const SInt32 overflow = pos + hit - (leading ? 0 : 1);
        if (overflow < 1) {
            *offset = overflow;
            return smBreakChar;
        }
        for (SInt32 p = overflow; p >= 1; --p) {
            if (text[p] < 33) {
                while (p < limit && text[p] < 33) ++p;
                *offset = p;
                return smBreakWord;
            }
        }
        *offset = overflow;
        return smBreakChar;
    }
}

StyledLineBreakCode _WEStdLineBreak(const void* text, SInt32 length, SInt32 start, SInt32 end, Fixed* width,
                                    SInt32* offset, WEReference) {
    return StyledLineBreak(text, length, start, end, 0, width, offset);
}

StyledLineBreakCode _WENoWrapLineBreak(const void* textptr, SInt32, SInt32 start, SInt32 end, Fixed*,
                                       SInt32* offset, WEReference) {
    const UInt8* text = static_cast<const UInt8*>(textptr);
    if (start >= end) {
        *offset = start;
        return smBreakOverflow;
    }
    for (SInt32 i = start; i < end; ++i)
        if (text[i] == 13) {
            *offset = i + 1;
            return smBreakWord;
        }
    *offset = end;
    return smBreakOverflow;
}

void _WEStdWordBreak(const void* text, SInt16 length, SInt16 offset, SInt8 edge, OffsetTable offsets,
                     ScriptCode script, WEReference) {
    FindWordBreaks(text, length, offset, edge != 0, nullptr, offsets, script);
}

SInt16 _WEStdCharByte(const void* text, SInt16 offset, ScriptCode script, WEReference) {
    if (const wescriptlayer* layer = wescripts())
        return layer->bytetype(static_cast<const UInt8*>(text), offset, script);
    return CharacterByteType(text, offset, script);
}

SInt16 _WEStdCharType(const void* text, SInt16 offset, ScriptCode script, WEReference we) {
    SInt16 type = CharacterType(text, offset, script);
    // The first byte of a two-byte character marks the character two bytes long.
    if (wescripts() && _WEStdCharByte(text, offset, script, we) != smSingleByte) type = SInt16(type | smcDoubleMask);
    return type;
}

OSErr WEInstallCrOnlyHook(WEReference we) {
    const UInt32 proc = weprocref(&_WENoWrapLineBreak);
    return WESetInfo(FOUR_CHAR_CODE("lbrk"), &proc, we);
}

OSErr WERemoveCrOnlyHook(WEReference we) {
    const UInt32 zero = 0;
    return WESetInfo(FOUR_CHAR_CODE("lbrk"), &zero, we);
}

Boolean WEIsCrOnly(WEReference we) {
    WERec* r = werec(we);
    return r && r->lbrkHook == weprocref(&_WENoWrapLineBreak);
}

// --- one line ----------------------------------------------------------------------------

namespace {

// What breaking a line learned that its slop needs again: the paragraph's
// ruler, and the width of every segment the break measured whole (to the
// end of its run, with the Roman break, which measures exact sums of whole
// advances). The slop takes a segment's kept width only for the very same
// bytes, so the line's values are those of a fresh measure.
struct linebreakfacts {
    struct kept {
        SInt32 start, end, width;
    };
    WEParaInfo para;
    bool record = false;  // keep the widths
    SInt32 firstrun = 0;  // the run of the line's start
    SInt32 count = 0;
    kept widths[16];
    SInt32 styled = -1;  // the run whose style the port holds
};

SInt32 findlinebreak(SInt32 lineStart, WEReference we, linebreakfacts* facts) {
    WERec* r = werec(we);
    WEParaInfo local;
    WEParaInfo& para = facts ? facts->para : local;
    _WEGetExtParaInfo(lineStart, &para, we);
    const bool keep = facts && facts->record && r->lbrkHook == weprocref(&_WERomanLineBreak);
    if (facts) facts->count = 0;
    Fixed width = Fixed((r->destRect.right - r->destRect.left) * 65536LL - para.paraRuler.rightIndent -
                        para.paraRuler.leftIndent);
    if (parastart(r, lineStart)) width -= para.paraRuler.firstLineIndent;
    const auto lbrk = weprocas<WELineBreakProcPtr>(r->lbrkHook);
    SInt32 base = lineStart;
    SInt32 length = std::clamp<SInt32>(r->textLength - base, 0, 32767);
    SInt32 offset = 0;
    ScriptCode previous = -1;
    const SInt32 firstrun = runat(lineStart, we);
    if (facts) facts->firstrun = firstrun;
    for (SInt32 i = firstrun; i < r->nRuns; ++i) {
        const WERunEntry run = westyleruns(r)[i];
        const SInt32 runEnd = westyleruns(r)[i + 1].runStart;
        const WEStyle style = westylesread(r)[run.runIndex].style;
        wesettextstyle(style);
        if (facts) facts->styled = i;
        if (r->flags & weFMultiScript) {
            // Each script's text is broken on its own.
            const ScriptCode script = wefontscript(style.tsFont);
            if (previous >= 0 && script != previous && run.runStart > base) {
                base = run.runStart;
                length = std::clamp<SInt32>(r->textLength - base, 0, 32767);
            }
            previous = script;
        }
        const SInt32 segStart = std::clamp<SInt32>(run.runStart - base, 0, length);
        const SInt32 segEnd = std::clamp<SInt32>(runEnd - base, 0, length);
        offset = base == lineStart ? 1 : 0;
        bool stop = segEnd >= length || i == r->nRuns - 1;
        if (style.tsObject) {
            const WEObjectDesc* object = derefas<WEObjectDesc>(style.tsObject);
            // A damaged object can be wider than the line can count: the
            // width left is worked out wide and held to what a Fixed holds.
            const SInt64 left = SInt64(width) - SInt64(object ? object->objectSize.h : 0) * 65536;
            width = Fixed(std::clamp<SInt64>(left, INT32_MIN, INT32_MAX));
            offset = width < 0 ? segStart : segEnd;
            stop = stop || width < 0;
        } else {
            const Fixed before = width;
            const StyledLineBreakCode code = lbrk(wetext(r) + base, length, segStart, segEnd, &width, &offset, we);
            stop = stop || code != smBreakOverflow;
            if (keep) {
                // A segment that fits holds at most the width the line had
                // left, so the sum is never clamped.
                const SInt64 measured = SInt64(before) - width;
                if (code == smBreakOverflow && segEnd > segStart && facts->count < SInt32(std::size(facts->widths)) &&
                    measured >= 0 && (measured & 0xFFFF) == 0)
                    facts->widths[facts->count++] = {base + segStart, base + segEnd, SInt32(measured >> 16)};
            }
        }
        if (stop) break;
    }
    if (facts && !keep) facts->styled = -1;
    return offset;
}

} // namespace

SInt32 _WEFindLineBreak(SInt32 lineStart, WEReference we) { return findlinebreak(lineStart, we, nullptr); }

namespace {

// The ascent and descent of the line [start, end), whose first run is
// firstrun, under its paragraph's ruler.
void calcheights(SInt32 start, SInt32 end, SInt32 firstrun, const WERuler& ruler, SInt16* ascentOut,
                 SInt16* descentOut, WEReference we) {
    WERec* r = werec(we);
    SInt16 ascent = 1, descent = 0;
    for (SInt32 i = firstrun; i < r->nRuns; ++i) {
        const WEStyleEntry& e = westylesread(r)[westyleruns(r)[i].runIndex];
        const SInt16 shift = e.style.tsShift;
        SInt16 a, d;
        if (e.style.tsObject) {
            const WEObjectDesc* object = derefas<WEObjectDesc>(e.style.tsObject);
            const SInt16 height = object ? object->objectSize.v : 0, baseline = object ? object->objectBaseline : 0;
            a = SInt16(height + baseline + shift);
            d = SInt16(-baseline - shift);
        } else {
            a = SInt16(e.ascent + shift);
            d = SInt16(e.lineHeight - e.ascent - shift);
        }
        ascent = std::max(ascent, a);
        descent = std::max(descent, d);
        if (westyleruns(r)[i + 1].runStart >= end) break;
    }
    if (ruler.lineSpacing > 0)
        descent = SInt16(descent + roundfix(Fixed((SInt64(ascent) + descent) * ruler.lineSpacing)));
    if (parastart(r, start)) ascent = SInt16(ascent + roundfix(ruler.spaceBefore));
    if (paraend(r, end)) descent = SInt16(descent + roundfix(ruler.spaceAfter));
    *ascentOut = ascent;
    *descentOut = descent;
}

} // namespace

void _WECalcHeights(SInt32 start, SInt32 end, SInt16* ascentOut, SInt16* descentOut, WEReference we) {
    WEParaInfo para;
    _WEGetExtParaInfo(start, &para, we);
    calcheights(start, end, runat(start, we), para.paraRuler, ascentOut, descentOut, we);
}

// --- re-breaking ---------------------------------------------------------------------------

namespace {

void layslop(SInt32 lineIndex, const linebreakfacts& facts, WEReference we);

// Breaks the lines from the one before startLine until the breaks meet the
// old ones again, and with withslops lays each changed line's slop as soon
// as it is broken.
OSErr recalbreaks(SInt32* startLine, SInt32* endLine, WEReference we, bool withslops) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    linebreakfacts facts;
    facts.record = withslops;
    SInt32 slopped = -1;  // the first line laid with its slop
    WEQDEnvironment env;
    _WESaveQDEnvironment(wemeasureport(r), &env);
    const SInt32 endIn = _WEPinInRange(*endLine, 0, r->nLines - 1);
    const SInt32 oldEnd = welines(r)[endIn + 1].lineStart;
    SInt32 k = _WEPinInRange(*startLine - 1, 0, r->nLines - 1);
    SInt32 firstChanged = *startLine;
    const WELine templ = welines(r)[k];
    SInt32 pos = templ.lineStart, top = templ.lineOrigin;
    bool met = false;
    SInt32 newTop = top, oldTopK = 0;
    OSErr err = noErr;
    for (;;) {
        SInt32 len = findlinebreak(pos, we, &facts);
        r = werec(we);
        if (len < 1 && pos < r->textLength) len = 1;
        SInt16 ascent, descent;
        calcheights(pos, pos + len, facts.firstrun, facts.para.paraRuler, &ascent, &descent, we);
        WELine* lines = welines(r);
        lines[k].lineAscent = UInt16((lines[k].lineAscent & weFirstLineBit) | (ascent & 0x7FFF));
        const SInt32 newEnd = pos + len;
        newTop = top + ascent + descent;
        const SInt32 laid = k;
        ++k;
        bool moved;
        if (k > r->nLines || lines[k].lineStart > newEnd) {
            WELine line = templ;
            line.lineStart = newEnd;
            line.lineOrigin = newTop;
            err = _WESplice(r->hLines, &line, sizeof line, k * SInt32(sizeof(WELine)));
            if (err) break;
            ++r->nLines;
            moved = true;
        } else {
            const SInt32 oldStart = lines[k].lineStart;
            oldTopK = lines[k].lineOrigin;
            lines[k].lineStart = newEnd;
            lines[k].lineOrigin = newTop;
            SInt32 remove = 0;
            while (k + remove < r->nLines && lines[k + remove + 1].lineStart <= newEnd) ++remove;
            if (remove) {
                err = _WESplice(r->hLines, nullptr, -remove * SInt32(sizeof(WELine)), (k + 1) * SInt32(sizeof(WELine)));
                if (err) break;
                r->nLines -= remove;
            }
            moved = oldStart != newEnd;
            met = oldStart == newEnd && oldEnd <= newEnd;
        }
        if (laid == *startLine - 1 && moved) firstChanged = laid;
        if (withslops && laid >= firstChanged) {
            layslop(laid, facts, we);
            if (slopped < 0) slopped = laid;
        }
        if (met) break;
        pos = newEnd;
        top = newTop;
        if (pos >= r->textLength) break;
    }
    r = werec(we);
    WELine* lines = welines(r);
    if (met && !err) {
        const SInt32 shift = newTop - oldTopK;
        if (shift)
            for (SInt32 i = k + 1; i <= r->nLines; ++i) lines[i].lineOrigin += shift;
    }
    lines[r->nLines].lineAscent |= weFirstLineBit;
    SInt32 height = lines[r->nLines].lineOrigin;
    if (r->textLength > 0 && wetext(r)[r->textLength - 1] == 13)
        height += lines[r->nLines].lineOrigin - lines[r->nLines - 1].lineOrigin;
    if (height != r->destRect.bottom - r->destRect.top) r->flags |= weFHeightChanged;
    r->destRect.bottom = r->destRect.top + height;
    _WERestoreQDEnvironment(&env);
    SInt32 notify = 0;
    if (WEGetUserInfo(FOUR_CHAR_CODE("NDNT"), &notify, we) == noErr && notify)
        if (auto proc = weprocas<WENotifyProcPtr>(UInt32(notify))) proc(firstChanged, *endLine, we);
    r = werec(we);
    *endLine = std::min(k - 1, r->nLines - 1);
    *startLine = std::min(firstChanged, *endLine);
    if (withslops && !err) {
        // Lines of the range that were not broken anew still want their slops.
        const SInt32 unlaid = slopped < 0 ? *endLine : slopped - 1;
        if (*startLine <= unlaid) _WERecalSlops(*startLine, unlaid, we);
    }
    return err;
}

} // namespace

OSErr _WERecalBreaks(SInt32* startLine, SInt32* endLine, WEReference we) {
    return recalbreaks(startLine, endLine, we, false);
}

// --- slop --------------------------------------------------------------------------------------

namespace {

struct slopstate {
    Fixed portion;
    SInt16 slop;
    // The record's widest-line property, read once for the whole pass (only
    // this pass writes it): a record that has it keeps no slop.
    bool haswidest;
    UInt32 widest;
};

// A line's slop before its segments: the width it has, less the first line's
// indent (which also marks the line a paragraph's first).
SInt16 slopstart(WERec* r, WELine& line, const WERuler& ruler) {
    Fixed available = Fixed((r->destRect.right - r->destRect.left) * 65536LL - ruler.rightIndent - ruler.leftIndent);
    if (parastart(r, line.lineStart)) {
        available -= ruler.firstLineIndent;
        line.lineAscent |= weFirstLineBit;
    } else {
        line.lineAscent &= UInt16(~weFirstLineBit);
    }
    return SInt16(std::clamp<SInt32>(roundfix(available), -32767, 32767));
}

// The bytes of a segment that take room: the line's last segment leaves out
// its trailing blanks.
SInt32 measuredlength(const UInt8* text, SInt32 length, JustStyleCode position) {
    length = std::min<SInt32>(length, 32767);
    if ((position == onlyStyleRun || position == rightStyleRun) && length > 0) length = VisibleLength(text, length);
    return length;
}

SInt32 objectwidth(Handle object) {
    const WEObjectDesc* desc = derefas<WEObjectDesc>(object);
    return desc ? desc->objectSize.h : 0;
}

// Writes the slop left after the line's last segment and the share of it
// each blank takes (none on a paragraph's last line).
void slopfinish(WELine& line, SInt16 slop, Fixed portion, bool atparaend) {
    if (slop < 0) slop = 0;
    line.lineSlop = slop;
    line.lineJustAmount = atparaend || portion <= 0 ? 0 : Fixed((SInt64(slop) << 32) / portion);
}

bool slcalcslop(const WESegment& seg, WEReference we, void* statep) {
    auto* state = static_cast<slopstate*>(statep);
    WERec* r = werec(we);
    WELine* line = welines(r) + seg.line;
    const WERuler& ruler = *seg.ruler;
    if (state->haswidest) {
        SInt32 width = TextWidth(seg.text, 0, SInt16(std::min<SInt32>(seg.length, 32767)));
        SInt32 tsiz = 0, emsp = 0;
        if ((r->refCon & (1 << 20)) && WEGetUserInfo(FOUR_CHAR_CODE("TSIZ"), &tsiz, we) == noErr && tsiz) {
            (void)WEGetUserInfo(FOUR_CHAR_CODE("EMSP"), &emsp, we);  // a record without the setting reads 0
            width += line->lineIndent * tsiz * emsp;
        }
        state->portion = 0;
        state->slop = 0;
        r = werec(we);
        welines(r)[seg.line].lineJustAmount = 0;
        if (UInt32(width) > state->widest && width > 0) {
            state->widest = UInt32(width);
            // Short of memory the record keeps the widest line noted before.
            (void)WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), sizeof state->widest, &state->widest, we);
        }
        return false;
    }
    const bool atparaend = seg.start + seg.length >= r->textLength || (seg.length > 0 && seg.text[seg.length - 1] == 13);
    if (r->flags & weFMeasureWidest) {
        if (seg.start == 0) r->widestLine = linewidth = 0;
        linewidth += TextWidth(seg.text, 0, SInt16(std::min<SInt32>(seg.length, 32767)));
        if (atparaend) {
            r->widestLine = std::max(r->widestLine, linewidth);
            linewidth = 0;
        }
    }
    if (seg.position == onlyStyleRun || seg.position == leftStyleRun) {
        state->portion = 0;
        state->slop = slopstart(r, *line, ruler);
    }
    SInt32 width = 0;
    if (seg.run->runAttrs.tsObject) {
        width = objectwidth(seg.run->runAttrs.tsObject);
    } else {
        const SInt32 length = measuredlength(seg.text, seg.length, seg.position);
        width = TextWidth(seg.text, 0, SInt16(length));
        state->portion += PortionLine(seg.text, length, seg.position, one, one);
    }
    state->slop = SInt16(std::clamp<SInt32>(state->slop - width, -32768, 32767));
    if (seg.position & 1) return false;
    slopfinish(*line, state->slop, state->portion, atparaend);
    return false;
}

// The slop of a line just broken, walked over its runs in storage order as
// the segment loop walks them; the widths the break kept stand for fresh
// measures of the same bytes.
void layslop(SInt32 lineIndex, const linebreakfacts& facts, WEReference we) {
    WERec* r = werec(we);
    WELine* line = welines(r) + lineIndex;
    const SInt32 lineStart = line[0].lineStart, lineEnd = line[1].lineStart;
    const WERunEntry* runs = westyleruns(r);
    // The line's runs: from the break's first on to the one holding its last byte.
    const SInt32 first = facts.firstrun;
    SInt32 last = first;
    while (last + 1 < r->nRuns && runs[last + 1].runStart < lineEnd) ++last;
    const UInt8* text = wetext(r);
    const bool atparaend = lineEnd >= r->textLength || (lineEnd > lineStart && text[lineEnd - 1] == 13);
    SInt16 slop = slopstart(r, *line, facts.para.paraRuler);
    Fixed portion = 0;
    SInt32 styled = facts.styled, kept = 0;
    for (SInt32 run = first; run <= last; ++run) {
        const SInt32 start = std::max(lineStart, runs[run].runStart);
        const SInt32 length = std::min(lineEnd, runs[run + 1].runStart) - start;
        const auto position = JustStyleCode((run < last ? 1 : 0) + (run > first ? 2 : 0));
        const WEStyle& style = westylesread(r)[runs[run].runIndex].style;
        SInt32 width = 0;
        if (style.tsObject) {
            width = objectwidth(style.tsObject);
        } else {
            const SInt32 measured = measuredlength(text + start, length, position);
            while (kept < facts.count && facts.widths[kept].start < start) ++kept;
            if (kept < facts.count && facts.widths[kept].start == start && facts.widths[kept].end == start + measured) {
                width = facts.widths[kept].width;
            } else {
                if (styled != run) {
                    wesettextstyle(style);
                    styled = run;
                }
                width = TextWidth(text + start, 0, SInt16(measured));
            }
            // A paragraph's last line is not stretched: its blanks need no count.
            if (!atparaend) portion += PortionLine(text + start, measured, position, one, one);
        }
        slop = SInt16(std::clamp<SInt32>(slop - width, -32768, 32767));
    }
    slopfinish(*line, slop, portion, atparaend);
}

} // namespace

void _WERecalSlops(SInt32 startLine, SInt32 endLine, WEReference we) {
    slopstate state{};
    state.haswidest = WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"),
                                    sizeof state.widest, nullptr, &state.widest, we) == noErr;
    _WESegmentLoop(startLine, endLine, &slcalcslop, &state, we);
}

OSErr _WERelayLines(SInt32* startLine, SInt32* endLine, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    // A line's slop is laid with its break where nothing looks between the
    // two passes and the slop of a line depends on that line alone: runs in
    // storage order, the Roman break, no widest-line measure, no property
    // of the widest line and no hook told of the changed lines in between.
    SInt32 notify = 0;
    const bool together = r->nRuns > 0 && !(r->flags & (weFBidiScript | weFMeasureWidest)) &&
                          r->lbrkHook == weprocref(&_WERomanLineBreak) &&
                          WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), 0, nullptr,
                                        nullptr, we) != noErr &&
                          !(WEGetUserInfo(FOUR_CHAR_CODE("NDNT"), &notify, we) == noErr && notify);
    if (OSErr err = recalbreaks(startLine, endLine, we, together)) return err;
    if (!together) _WERecalSlops(*startLine, *endLine, we);
    return noErr;
}

OSErr WECalText(WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    SetHandleSize(r->hLines, 2 * sizeof(WELine));
    if (OSErr err = MemError()) return err;
    r = werec(we);
    WELine* lines = welines(r);
    lines[0] = WELine{};
    lines[1] = WELine{};
    lines[1].lineStart = r->textLength;
    r->nLines = 1;
    UInt32 widest = 0;
    if (WEGetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), 0, nullptr, nullptr, we) ==
        noErr) {
        if (OSErr err = WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("scri"), sizeof widest, &widest, we))
            return err;
    }
    SInt32 startLine = 0, endLine = 0x7FFFFFFF;
    return _WERelayLines(&startLine, &endLine, we);
}

// --- the segment loop --------------------------------------------------------------------------

void _WESegmentLoop(SInt32 startLine, SInt32 endLine, WESegmentProc proc, void* state, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    WEQDEnvironment env;
    _WESaveQDEnvironment(wemeasureport(r), &env);
    startLine = _WEPinInRange(startLine, 0, r->nLines - 1);
    endLine = _WEPinInRange(endLine, 0, r->nLines - 1);
    SInt32 loaded = -1;
    WERunAttributes attrs{};
    SInt32 local[32];
    std::vector<SInt32> big;
    for (SInt32 line = startLine; line <= endLine; ++line) {
        r = werec(we);
        const SInt32 lineStart = welines(r)[line].lineStart, lineEnd = welines(r)[line + 1].lineStart;
        WEParaInfo para;
        _WEGetExtParaInfo(lineStart, &para, we);
        const SInt32 first = runat(lineStart, we);
        const SInt32 last = lineEnd > lineStart ? runat(lineEnd - 1, we) : first;
        const SInt32 n = last - first + 1;
        SInt32* order = local;
        if (n > 32) {
            big.resize(std::size_t(n));
            order = big.data();
        }
        if ((r->flags & weFBidiScript) && n >= 2) {
            if (!weformatorder(first, n, werulerrtl(para.paraRuler), order, we)) break;
        } else {
            for (SInt32 i = 0; i < n; ++i) order[i] = i;
        }
        for (SInt32 i = 0; i < n; ++i) {
            const SInt32 run = first + order[i];
            if (run != loaded) {
                _WEGetIndStyle(run, &attrs, we);
                wesettextstyle(attrs.runAttrs);
                loaded = run;
            }
            r = werec(we);
            WESegment seg;
            seg.line = line;
            seg.run = &attrs;
            seg.ruler = &para.paraRuler;
            seg.start = std::max(lineStart, attrs.runStart);
            seg.length = std::min(lineEnd, attrs.runEnd) - seg.start;
            seg.text = wetext(r) + seg.start;
            seg.position = JustStyleCode((i < n - 1 ? 1 : 0) + (i >= 1 ? 2 : 0));
            seg.runIndex = run;
            if (proc(seg, we, state)) break;
        }
    }
    _WERestoreQDEnvironment(&env);
}
