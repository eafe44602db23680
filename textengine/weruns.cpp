// Style and paragraph run editing: finding or making table entries, laying a
// style or ruler over a range, removing the runs of a deleted range, and the
// single-run primitives that keep reference counts equal to the runs using
// each entry.
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>

namespace {

bool samestyle(const WEStyle& a, const WEStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize && a.tsObject == b.tsObject &&
           a.tsColor == b.tsColor && a.tsBackColor == b.tsBackColor && a.tsTransferMode == b.tsTransferMode &&
           a.tsShift == b.tsShift && a.tsTSMHilite == b.tsTSMHilite && a.tsExtraFace == b.tsExtraFace &&
           a.tsUnderlineStyle == b.tsUnderlineStyle && a.tsLanguage == b.tsLanguage;
}

// Disposes an embedded object unless a used style entry still holds it.
void releaseobject(WERec* r, Handle object) {
    if (!object) return;
    for (SInt32 i = 0; i < r->nStyles; ++i) {
        const WEStyleEntry& e = westyles(r)[i];
        if (e.refCount > 0 && e.style.tsObject == object) return;
    }
    _WEFreeObject(object);
}

OSErr insertrun(Handle runs, SInt32* count, SInt32 index, SInt32 start, SInt32 tableIndex) {
    const WERunEntry entry{start, tableIndex};
    if (OSErr err = _WESplice(runs, &entry, sizeof entry, (index + 1) * SInt32(sizeof entry))) return err;
    ++*count;
    return noErr;
}

void removerun(Handle runs, SInt32* count, SInt32 index) {
    _WESplice(runs, nullptr, -SInt32(sizeof(WERunEntry)), index * SInt32(sizeof(WERunEntry)));
    --*count;
}

// Merges equal neighbours among runs first .. last + 1.
void mergestyleruns(SInt32 first, SInt32 last, WEReference we) {
    WERec* r = werec(we);
    first = std::max<SInt32>(first, 0);
    for (SInt32 k = first; k < r->nRuns - 1 && k <= last + 1;) {
        if (westyleruns(r)[k].runIndex == westyleruns(r)[k + 1].runIndex) {
            _WERemoveStyleRun(k + 1, we);
            r = werec(we);
            --last;
        } else {
            ++k;
        }
    }
}

void mergeparaneighbours(SInt32 first, SInt32 last, WEReference we) {
    WERec* r = werec(we);
    first = std::max<SInt32>(first, 0);
    for (SInt32 k = first; k < r->nParas - 1 && k <= last + 1;) {
        if (weparruns(r)[k].runIndex == weparruns(r)[k + 1].runIndex) {
            _WERemoveParaRun(k + 1, we);
            r = werec(we);
            --last;
        } else {
            ++k;
        }
    }
}

} // namespace

// --- table entries ---------------------------------------------------------------------------

OSErr _WENewStyle(const WEStyle* style, SInt32* index, WEReference we) {
    WERec* r = werec(we);
    SInt32 lastFree = -1;
    bool haveMetrics = false, haveEncoding = false;
    SInt16 height = 0, ascent = 0;
    UInt32 encoding = 0;
    for (SInt32 i = 0; i < r->nStyles; ++i) {
        const WEStyleEntry& e = westyles(r)[i];
        if (e.refCount <= 0) {
            lastFree = i;
            continue;
        }
        if (e.style.tsFont != style->tsFont) continue;
        encoding = e.style.tsEncoding;
        haveEncoding = true;
        if (e.style.tsFace != style->tsFace || e.style.tsSize != style->tsSize) continue;
        height = e.lineHeight;
        ascent = e.ascent;
        haveMetrics = true;
        if (samestyle(e.style, *style)) {
            *index = i;
            return noErr;
        }
    }
    WENullStyle made{0, 0, *style};
    if (!haveEncoding) _WEFontFamilyToTextEncoding(style->tsFont, &encoding);
    made.style.tsEncoding = encoding;
    if (haveMetrics) {
        made.lineHeight = height;
        made.ascent = ascent;
    } else if (OSErr err = _WECalcFontMetrics(&made, we)) {
        return err;
    }
    r = werec(we);
    SInt32 slot = lastFree;
    if (slot < 0) {
        const WEStyleEntry blank{};
        if (OSErr err = _WESplice(r->hStyles, &blank, sizeof blank, -1)) return err;
        r = werec(we);
        slot = r->nStyles++;
    }
    WEStyleEntry* e = westyles(r) + slot;
    e->refCount = 0;
    e->lineHeight = made.lineHeight;
    e->ascent = made.ascent;
    e->style = made.style;
    *index = slot;
    return noErr;
}

OSErr _WENewRuler(const WERuler* ruler, SInt32* index, WEReference we) {
    WERec* r = werec(we);
    SInt32 lastFree = -1;
    for (SInt32 i = 0; i < r->nRulers; ++i) {
        const WERulerEntry& e = werulers(r)[i];
        if (e.refCount <= 0) {
            lastFree = i;
            continue;
        }
        if (std::memcmp(&e.ruler, ruler, sizeof(WERuler)) == 0) {
            *index = i;
            return noErr;
        }
    }
    SInt32 slot = lastFree;
    if (slot < 0) {
        WERulerEntry blank;
        std::memset(&blank, 0, sizeof blank);
        if (OSErr err = _WESplice(r->hRulers, &blank, sizeof blank, -1)) return err;
        r = werec(we);
        slot = r->nRulers++;
    }
    WERulerEntry* e = werulers(r) + slot;
    e->refCount = 0;
    std::memcpy(&e->ruler, ruler, sizeof(WERuler));
    *index = slot;
    return noErr;
}

// --- single runs ------------------------------------------------------------------------------

void _WEBumpStyleRunStart(SInt32 index, SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    if (index > r->nRuns) return;
    WERunEntry* runs = westyleruns(r);
    for (SInt32 i = std::max<SInt32>(index, 0); i <= r->nRuns; ++i) runs[i].runStart += delta;
}

void _WEBumpParaRunStart(SInt32 index, SInt32 delta, WEReference we) {
    WERec* r = werec(we);
    if (index > r->nParas) return;
    WERunEntry* runs = weparruns(r);
    for (SInt32 i = std::max<SInt32>(index, 0); i <= r->nParas; ++i) runs[i].runStart += delta;
}

OSErr _WEInsertStyleRun(SInt32 index, SInt32 start, SInt32 styleIndex, WEReference we) {
    WERec* r = werec(we);
    SInt32 count = r->nRuns;
    if (OSErr err = insertrun(r->hStyleRuns, &count, index, start, styleIndex)) return err;
    r = werec(we);
    r->nRuns = count;
    ++westyles(r)[styleIndex].refCount;
    return noErr;
}

OSErr _WEInsertParaRun(SInt32 index, SInt32 start, SInt32 rulerIndex, WEReference we) {
    WERec* r = werec(we);
    SInt32 count = r->nParas;
    if (OSErr err = insertrun(r->hParaRuns, &count, index, start, rulerIndex)) return err;
    r = werec(we);
    r->nParas = count;
    ++werulers(r)[rulerIndex].refCount;
    return noErr;
}

void _WERemoveStyleRun(SInt32 index, WEReference we) {
    WERec* r = werec(we);
    const SInt32 entry = westyleruns(r)[index].runIndex;
    SInt32 count = r->nRuns;
    removerun(r->hStyleRuns, &count, index);
    r->nRuns = count;
    WEStyleEntry* e = westyles(r) + entry;
    --e->refCount;
    if (e->refCount <= 0) releaseobject(r, e->style.tsObject);
}

void _WERemoveParaRun(SInt32 index, WEReference we) {
    WERec* r = werec(we);
    const SInt32 entry = weparruns(r)[index].runIndex;
    SInt32 count = r->nParas;
    removerun(r->hParaRuns, &count, index);
    r->nParas = count;
    --werulers(r)[entry].refCount;
}

void _WEChangeStyleRun(SInt32 index, SInt32 styleIndex, Boolean keepObject, WEReference we) {
    WERec* r = werec(we);
    WERunEntry* run = westyleruns(r) + index;
    const SInt32 old = run->runIndex;
    run->runIndex = styleIndex;
    ++westyles(r)[styleIndex].refCount;
    WEStyleEntry* e = westyles(r) + old;
    --e->refCount;
    const Handle object = e->style.tsObject;
    if (!keepObject && object && object != westyles(r)[styleIndex].style.tsObject) releaseobject(r, object);
}

void _WEChangeParaRun(SInt32 index, SInt32 rulerIndex, WEReference we) {
    WERec* r = werec(we);
    WERunEntry* run = weparruns(r) + index;
    const SInt32 old = run->runIndex;
    run->runIndex = rulerIndex;
    ++werulers(r)[rulerIndex].refCount;
    --werulers(r)[old].refCount;
}

// --- ranges --------------------------------------------------------------------------------------

OSErr _WESetStyleRange(SInt32 start, SInt32 end, UInt32 mode, const WEStyle* style, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    UInt8 common = 0;
    if (mode & weDoToggleFace) {
        UInt32 m = weDoFace;
        WEStyle continuous;
        _WEContinuousStyleRange(start, end, &m, &continuous, we);
        common = continuous.tsFace;
    }
    auto restyled = [&](SInt32 entry, SInt32* index) {
        WEStyle s = werec(we) ? westyles(werec(we))[entry].style : WEStyle{};
        _WECopyStyle(style, &s, common, mode);
        if (s.tsObject) weremeasurelink(s, we);
        WERec* rr = werec(we);
        if ((rr->flags & weFBidiScript) && wefontrtl(s.tsFont)) s.tsFlags |= 0x80;
        return _WENewStyle(&s, index, we);
    };
    if (start == end) {
        if (r->textLength != 0) return noErr;
        SInt32 index;
        if (OSErr err = restyled(westyleruns(r)[0].runIndex, &index)) return err;
        r = werec(we);
        if (index != westyleruns(r)[0].runIndex) _WEChangeStyleRun(0, index, false, we);
        return noErr;
    }
    SInt32 i = WEOffsetToRun(start, we);
    const SInt32 first = i;
    SInt32 seg = start;
    OSErr err = noErr;
    while (seg < end) {
        r = werec(we);
        const WERunEntry run = westyleruns(r)[i];
        const SInt32 runEnd = std::min(westyleruns(r)[i + 1].runStart, r->textLength);
        SInt32 index;
        if ((err = restyled(run.runIndex, &index))) break;
        if (index != run.runIndex) {
            if (seg > run.runStart) {
                if ((err = _WEInsertStyleRun(i, seg, index, we))) break;
                ++i;
            } else {
                _WEChangeStyleRun(i, index, end < runEnd, we);
            }
            if (end < runEnd) {
                err = _WEInsertStyleRun(i, end, run.runIndex, we);
                break;
            }
        }
        seg = runEnd;
        ++i;
    }
    mergestyleruns(first - 1, i + 1, we);
    return err;
}

bool wesetstylesegments(const std::vector<WEStyleSegment>& segments, UInt32 mode, WEReference we, OSErr* err) {
    *err = noErr;
    WERec* r = werec(we);
    if (!r || r->nRuns != 1 || r->textLength <= 0 || (mode & weDoToggleFace)) return false;
    const SInt32 base = westyleruns(r)[0].runIndex;
    const WEStyle plain = westyles(r)[base].style;
    if (plain.tsObject) return false;
    SInt32 at = 0;
    for (const WEStyleSegment& g : segments) {
        if (g.style.tsObject) return false;
        if (g.end <= g.start) continue;
        if (g.start < at || g.end > r->textLength) return false;
        at = g.end;
    }
    // Each segment is restyled from the one run's style, as the run it falls
    // in always has that style when it is reached; a style made for a segment
    // is held at once, so that a later segment finds it rather than taking
    // its slot.
    std::vector<WERunEntry> table;
    std::vector<SInt32> held;
    auto add = [&](SInt32 start, SInt32 index) {
        if (table.empty() || table.back().runIndex != index) table.push_back({start, index});
    };
    auto giveback = [&] {
        WERec* rr = werec(we);
        for (SInt32 x : held) --westyles(rr)[x].refCount;
    };
    struct asked {
        WEStyle style;
        SInt32 index;
    };
    asked recent[2];
    std::memset(static_cast<void*>(recent), 0, sizeof recent);
    recent[0].index = recent[1].index = -1;
    at = 0;
    for (const WEStyleSegment& g : segments) {
        if (g.end <= g.start) continue;
        if (g.start > at) add(at, base);
        WEStyle style = plain;
        _WECopyStyle(&g.style, &style, 0, mode);
        if ((werec(we)->flags & weFBidiScript) && wefontrtl(style.tsFont)) style.tsFlags |= 0x80;
        // A style asked for again (alternating segments) gets the entry it
        // got before: entries are only taken during the pass, never freed.
        SInt32 index = base;
        if (std::memcmp(&style, &recent[0].style, sizeof style) == 0 && recent[0].index >= 0) {
            index = recent[0].index;
        } else if (std::memcmp(&style, &recent[1].style, sizeof style) == 0 && recent[1].index >= 0) {
            index = recent[1].index;
        } else {
            if ((*err = _WENewStyle(&style, &index, we))) {
                giveback();
                return true;
            }
            recent[1] = recent[0];
            recent[0] = {style, index};
        }
        WEStyleEntry& entry = westyles(werec(we))[index];
        if (index != base && entry.refCount <= 0) {
            ++entry.refCount;
            held.push_back(index);
        }
        add(g.start, index);
        at = g.end;
    }
    r = werec(we);
    if (at < r->textLength) add(at, base);
    const WERunEntry sentinel = westyleruns(r)[1];
    SetHandleSize(r->hStyleRuns, Size((table.size() + 1) * sizeof(WERunEntry)));
    if ((*err = MemError())) {
        giveback();
        return true;
    }
    giveback();
    r = werec(we);
    WERunEntry* runs = westyleruns(r);
    std::copy(table.begin(), table.end(), runs);
    runs[table.size()] = sentinel;
    r->nRuns = SInt32(table.size());
    --westyles(r)[base].refCount;
    for (const WERunEntry& run : table) ++westyles(r)[run.runIndex].refCount;
    return true;
}

void _WEExtendToParaBoundaries(SInt32* start, SInt32* end, WEReference we) {
    WERec* r = werec(we);
    const UInt8* text = wetext(r);
    SInt32 s = _WEPinInRange(*start, 0, r->textLength), e = _WEPinInRange(*end, 0, r->textLength);
    while (s > 0 && text[s - 1] != 13) --s;
    if (!(e > s && (e >= r->textLength || text[e - 1] == 13))) {
        while (e < r->textLength && text[e] != 13) ++e;
        if (e < r->textLength) ++e;
    }
    *start = s;
    *end = e;
}

void _WEExtendToLineBoundaries(SInt32* start, SInt32* end, WEReference we) {
    WERec* r = werec(we);
    *start = welines(r)[WEOffsetToLine(*start, we)].lineStart;
    *end = welines(r)[WEOffsetToLine(*end, we) + 1].lineStart - 1;
}

OSErr _WESetRulerRange(SInt32 start, SInt32 end, UInt32 mode, const WERuler* ruler, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const UInt8* text = wetext(r);
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    while (start > 0 && text[start - 1] != 13) --start;
    if (end == start && start + 1 <= r->textLength) end = start + 1;
    if (!(end >= r->textLength || text[end - 1] == 13)) {
        while (end < r->textLength && text[end] != 13) ++end;
        if (end < r->textLength) ++end;
    }
    SInt32 i = WEOffsetToParaRun(start, we);
    const SInt32 first = i;
    SInt32 seg = start;
    OSErr err = noErr;
    do {
        r = werec(we);
        const WERunEntry run = weparruns(r)[i];
        const SInt32 runEnd = std::min(weparruns(r)[i + 1].runStart, r->textLength);
        WERuler changed;
        std::memcpy(&changed, &werulers(r)[run.runIndex].ruler, sizeof changed);
        _WECopyRuler(ruler, &changed, mode);
        SInt32 index;
        if ((err = _WENewRuler(&changed, &index, we))) break;
        if (index != run.runIndex) {
            if (seg > run.runStart) {
                if ((err = _WEInsertParaRun(i, seg, index, we))) break;
                ++i;
            } else {
                _WEChangeParaRun(i, index, we);
            }
            if (end < runEnd) {
                err = _WEInsertParaRun(i, end, run.runIndex, we);
                break;
            }
        }
        seg = runEnd;
        ++i;
    } while (seg < end && i < werec(we)->nParas);
    mergeparaneighbours(first - 1, i + 1, we);
    return err;
}

// --- removing the runs of a deleted range ------------------------------------------------------------

void _WERemoveStyleRunRange(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    SInt32 i = wefindrun(westyleruns(r), r->nRuns, start);
    SInt32 j = wefindrun(westyleruns(r), r->nRuns, end);
    for (SInt32 k = j - 1; k > i; --k) {
        _WERemoveStyleRun(k, we);
        --j;
    }
    _WEBumpStyleRunStart(i + 1, start - end, we);
    r = werec(we);
    if (j > i && i + 1 < r->nRuns) westyleruns(r)[i + 1].runStart = start;
    if (i + 1 <= r->nRuns && westyleruns(r)[i].runStart == westyleruns(r)[i + 1].runStart && r->nRuns > 1) {
        _WERemoveStyleRun(i, we);
        --i;
    }
    r = werec(we);
    if (i >= 0 && i + 1 < r->nRuns && westyleruns(r)[i].runIndex == westyleruns(r)[i + 1].runIndex)
        _WERemoveStyleRun(i + 1, we);
    // A run left at the very end of the text holds nothing.
    r = werec(we);
    const SInt32 length = westyleruns(r)[r->nRuns].runStart - 1;
    while (r->nRuns > 1 && westyleruns(r)[r->nRuns - 1].runStart >= length) {
        _WERemoveStyleRun(r->nRuns - 1, we);
        r = werec(we);
    }
    if (r->nRuns == 1) westyleruns(r)[0].runStart = 0;
}

void _WERemoveParaRunRange(SInt32 start, SInt32 end, WEReference we) {
    WERec* r = werec(we);
    SInt32 i = wefindrun(weparruns(r), r->nParas, start);
    const SInt32 j = wefindrun(weparruns(r), r->nParas, end);
    for (SInt32 k = j - 1; k > i; --k) _WERemoveParaRun(k, we);
    _WEBumpParaRunStart(i + 1, start - end, we);
    r = werec(we);
    const SInt32 length = r->textLength;
    const UInt8* text = wetext(r);
    if (i < j && i + 1 < r->nParas) {
        SInt32 p = start;
        if (!(start == 0 || start >= length || text[start - 1] == 13)) {
            p = start;
            while (p < length && text[p] != 13) ++p;
            if (p < length) ++p;
        }
        if (p == weparruns(r)[i + 2].runStart) _WERemoveParaRun(i + 1, we);
        else weparruns(r)[i + 1].runStart = p;
    }
    r = werec(we);
    if (r->nParas > 1 && weparruns(r)[i].runStart == weparruns(r)[i + 1].runStart) {
        _WERemoveParaRun(i, we);
        --i;
    }
    r = werec(we);
    if (i >= 0 && i + 1 < r->nParas && weparruns(r)[i].runIndex == weparruns(r)[i + 1].runIndex) _WERemoveParaRun(i + 1, we);
    r = werec(we);
    while (r->textLength > 0 && r->nParas > 1 && weparruns(r)[r->nParas - 1].runStart >= r->textLength &&
           wetext(r)[r->textLength - 1] != 13) {
        _WERemoveParaRun(r->nParas - 1, we);
        r = werec(we);
    }
    if (r->textLength == 0)
        while (r->nParas > 1) {
            _WERemoveParaRun(r->nParas - 1, we);
            r = werec(we);
        }
    if (r->nParas == 1) weparruns(r)[0].runStart = 0;
}

// --- public styling ---------------------------------------------------------------------------------

OSErr _WESmartSetFont(SInt32 start, SInt32 end, Boolean lookInside, const WEStyle* style, WEReference we) {
    const ScriptCode target = wefontscript(style->tsFont);
    SInt32 i = WEOffsetToRun(start, we);
    for (;;) {
        WERec* r = werec(we);
        if (i >= r->nRuns) break;
        const WERunEntry run = westyleruns(r)[i];
        const SInt32 runEnd = westyleruns(r)[i + 1].runStart;
        const SInt32 s = std::max(start, run.runStart), e = std::min(end, runEnd);
        const ScriptCode script = wefontscript(westyles(r)[run.runIndex].style.tsFont);
        if (s < e && script == target) {
            if (OSErr err = _WESetStyleRange(s, e, weDoFont, style, we)) return err;
        } else if (s < e && lookInside) {
            // Inside a run of another script, the seven-bit characters are
            // a stretch of the Roman script.
            if (target == smRoman) {
                SInt32 k = s;
                while (k < e) {
                    const bool roman = wetext(werec(we))[k] < 0x80;
                    SInt32 j = k + 1;
                    while (j < e && (wetext(werec(we))[j] < 0x80) == roman) ++j;
                    if (roman)
                        if (OSErr err = _WESetStyleRange(k, j, weDoFont, style, we)) return err;
                    k = j;
                }
            }
        }
        if (end <= runEnd) break;
        // Runs may have merged: go on with the run that holds the old end.
        i = WEOffsetToRun(runEnd, we);
    }
    return noErr;
}

void _WESetNullStyle(UInt32 mode, const WEStyle* style, WEReference we) {
    _WESynchNullStyle(we);
    WERec* r = werec(we);
    WEStyle typing = r->nullStyle.style;
    _WECopyStyle(style, &typing, typing.tsFace, mode);
    WENullStyle entry{0, 0, typing};
    _WECalcFontMetrics(&entry, we);
    r = werec(we);
    r->nullStyle = entry;
    r->flags |= weFNullStyleValid;
    if (r->textLength == 0 && _WESetStyleRange(0, 0, weDoAllStyle, &typing, we) == noErr) WECalText(we);
}

OSErr WESetStyle(UInt32 mode, const TextStyle* textStyle, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    if (!textStyle) return paramErr;
    if (wefeature(r, weFReadOnly)) return weReadOnlyErr;
    WEStopInlineSession(we);
    WEStyle style{};
    wetextstyletostyle(*textStyle, &style);
    style.tsFlags = textStyle->tsPad;
    // 0x80 and 0x100 steer the font by script; the rest is the style mode.
    constexpr UInt32 bymask = 0x80, lookinside = 0x100;
    UInt32 runmode = mode & ~(bymask | lookinside);
    r = werec(we);
    if (wefeature(r, weFMonoStyled)) {
        OSErr err = _WESetStyleRange(0, r->textLength, runmode, &style, we);
        r = werec(we);
        r->flags &= ~weFNullStyleValid;
        if (!err) err = _WERedraw(0, r->textLength, we);
        return err;
    }
    if (r->selStart == r->selEnd) {
        // Errors of the typing style do not reach the caller.
        _WESetNullStyle(runmode, &style, we);
        return noErr;
    }
    const SInt32 s = r->selStart, e = r->selEnd;
    _WEModify(s, e, e - s, weAKSetStyle, weSaveStyles, we);
    r = werec(we);
    if ((r->flags & weFMultiScript) && (mode & weDoFont) && (mode & bymask)) {
        if (OSErr err = _WESmartSetFont(s, e, (mode & lookinside) != 0, &style, we)) return err;
        runmode &= ~weDoFont;
    }
    if (OSErr err = _WESetStyleRange(s, e, runmode, &style, we)) return err;
    return _WERedraw(s, e, we);
}

OSErr WESetRuler(UInt32 mode, const WERuler* ruler, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    WEStopInlineSession(we);
    // Read-only records take rulers too: stored fields set their alignment
    // while they are still read-only.
    SInt32 ps = r->selStart, pe = r->selEnd;
    _WEExtendToParaBoundaries(&ps, &pe, we);
    _WEModify(ps, pe, pe - ps, weAKSetRuler, weSaveRulers, we);
    if (OSErr err = _WESetRulerRange(ps, pe, mode, ruler, we)) return err;
    return _WERedraw(ps, pe, we);
}

OSErr WESetAlignment(SInt8 alignment, WEReference we) {
    WERuler ruler;
    std::memset(&ruler, 0, sizeof ruler);
    ruler.alignment = alignment;
    return WESetRuler(weDoAlignment, &ruler, we);
}

OSErr WESetDirection(SInt8 direction, WEReference we) {
    WERuler ruler;
    std::memset(&ruler, 0, sizeof ruler);
    ruler.direction = direction;
    return WESetRuler(weDoDirection, &ruler, we);
}
