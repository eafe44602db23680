// Style and paragraph run editing: finding or making table entries, laying a
// style or ruler over a range, removing the runs of a deleted range, and the
// single-run primitives that keep reference counts equal to the runs using
// each entry.
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

bool samestyle(const WEStyle& a, const WEStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize && a.tsObject == b.tsObject &&
           a.tsColor == b.tsColor && a.tsBackColor == b.tsBackColor && a.tsTransferMode == b.tsTransferMode &&
           a.tsShift == b.tsShift && a.tsTSMHilite == b.tsTSMHilite && a.tsExtraFace == b.tsExtraFace &&
           a.tsUnderlineStyle == b.tsUnderlineStyle && a.tsLanguage == b.tsLanguage;
}

// What finding an entry for a style asks of a table, kept by entry so that
// finding one does not walk the table: the entries of each style (by a hash
// of what samestyle compares), the free entries, and the used entries of each
// font and of each font, face and size. It follows the table while every
// change goes through the writers of this file, which note the handle's
// change count after theirs; any other change to the table shows in that
// count, and the index is made again from the table when next wanted.
std::uint64_t stylehash(const WEStyle& s) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    mix(UInt16(s.tsFont));
    mix(s.tsFace);
    mix(UInt16(s.tsSize));
    mix(s.tsObject.id);
    mix(std::uint64_t(s.tsColor.red) << 32 | std::uint64_t(s.tsColor.green) << 16 | s.tsColor.blue);
    mix(std::uint64_t(s.tsBackColor.red) << 32 | std::uint64_t(s.tsBackColor.green) << 16 | s.tsBackColor.blue);
    mix(UInt16(s.tsTransferMode));
    mix(UInt16(s.tsShift));
    mix(UInt16(s.tsTSMHilite));
    mix(s.tsExtraFace);
    mix(UInt16(s.tsUnderlineStyle));
    mix(s.tsLanguage);
    return h;
}

std::uint64_t metricskey(const WEStyle& s) {
    return std::uint64_t(UInt16(s.tsFont)) << 32 | std::uint64_t(s.tsFace) << 16 | UInt16(s.tsSize);
}

struct styleindex {
    Handle table = Handle();
    std::uint64_t noted = 0;
    SInt32 count = 0;
    SInt32 uses = 0;   // searches it answered in step since it was made
    SInt32 scans = 0;  // walks made since, while it was out of step
    std::unordered_map<std::uint64_t, std::vector<SInt32>> bystyle;  // ascending
    std::set<SInt32> free;
    std::map<SInt16, std::set<SInt32>> byfont;
    std::map<std::uint64_t, std::set<SInt32>> bymetrics;
    std::unordered_map<std::uint64_t, SInt32> objectuses;  // used entries holding each object

    bool insync(const WERec* r) const {
        return table && table == r->hStyles && count == r->nStyles && noted == handlechanges(r->hStyles);
    }
    void note(const WERec* r) {
        count = r->nStyles;
        noted = handlechanges(r->hStyles);
    }
    void used(SInt32 i, const WEStyle& s) {
        if (s.tsObject) ++objectuses[s.tsObject.id];
        free.erase(i);
        byfont[s.tsFont].insert(i);
        bymetrics[metricskey(s)].insert(i);
    }
    void unused(SInt32 i, const WEStyle& s) {
        if (s.tsObject)
            if (auto o = objectuses.find(s.tsObject.id); o != objectuses.end() && --o->second <= 0) objectuses.erase(o);
        free.insert(i);
        if (auto f = byfont.find(s.tsFont); f != byfont.end() && f->second.erase(i) && f->second.empty()) byfont.erase(f);
        if (auto m = bymetrics.find(metricskey(s)); m != bymetrics.end() && m->second.erase(i) && m->second.empty())
            bymetrics.erase(m);
    }
    void addstyle(SInt32 i, const WEStyle& s) {
        std::vector<SInt32>& v = bystyle[stylehash(s)];
        v.insert(std::lower_bound(v.begin(), v.end(), i), i);
    }
    void dropstyle(SInt32 i, const WEStyle& s) {
        auto b = bystyle.find(stylehash(s));
        if (b == bystyle.end()) return;
        std::vector<SInt32>& v = b->second;
        if (auto at = std::lower_bound(v.begin(), v.end(), i); at != v.end() && *at == i) v.erase(at);
        if (v.empty()) bystyle.erase(b);
    }
    void make(const WERec* r) {
        *this = styleindex{};
        table = r->hStyles;
        const WEStyleEntry* styles = westylesread(r);
        for (SInt32 i = 0; i < r->nStyles; ++i) {
            addstyle(i, styles[i].style);
            if (styles[i].refCount <= 0)
                free.insert(i);
            else
                used(i, styles[i].style);
        }
        note(r);
    }
};

styleindex tableindex;

// A small table is walked: the index pays for itself on large ones.
constexpr SInt32 indexedstyles = 32;

// The index when it is in step with r's table; else made again for it, unless
// the index was never of use since it was made (tables changed by other code
// between searches, or two tables searched in turn) and the tables were not
// yet walked often enough since: then null, and the caller walks.
styleindex* indexfor(const WERec* r) {
    if (r->nStyles < indexedstyles) return nullptr;
    if (tableindex.insync(r)) {
        ++tableindex.uses;
        return &tableindex;
    }
    if (tableindex.table && tableindex.uses == 0 && tableindex.scans < 8) {
        ++tableindex.scans;
        return nullptr;
    }
    tableindex.make(r);
    return &tableindex;
}

// The index when it is in step with r's table before a change; the change is
// then told to it.
styleindex* followingindex(const WERec* r) { return tableindex.insync(r) ? &tableindex : nullptr; }

// Adds delta to entry i's count, keeping the index in step.
void addref(WERec* r, SInt32 i, SInt32 delta) {
    styleindex* ix = followingindex(r);
    WEStyleEntry& e = westyles(r)[i];
    const bool was = e.refCount > 0;
    e.refCount += delta;
    if (!ix) return;
    if (!was && e.refCount > 0) ix->used(i, e.style);
    if (was && e.refCount <= 0) ix->unused(i, e.style);
    ix->note(r);
}

// Disposes an embedded object unless a used style entry still holds it. A
// large table answers from its index, so that deleting the many pictures of
// a document one after another does not walk the table for each.
void releaseobject(WERec* r, Handle object) {
    if (!object) return;
    if (const styleindex* ix = indexfor(r)) {
        if (ix->objectuses.count(object.id)) return;
    } else {
        const WEStyleEntry* styles = westylesread(r);
        for (SInt32 i = 0; i < r->nStyles; ++i) {
            const WEStyleEntry& e = styles[i];
            if (e.refCount > 0 && e.style.tsObject == object) return;
        }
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
    (void)_WESplice(runs, nullptr, -SInt32(sizeof(WERunEntry)), index * SInt32(sizeof(WERunEntry)));  // a block always shrinks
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

namespace {

// What the table holds for a style: the first used entry equal to it (or -1);
// else the last free entry, and the encoding of the last used entry of its
// font and the metrics of the last used entry of its font, face and size.
struct stylefind {
    SInt32 match = -1;
    SInt32 lastFree = -1;
    bool haveEncoding = false, haveMetrics = false;
    UInt32 encoding = 0;
    SInt16 height = 0, ascent = 0;
};

stylefind scanstyles(const WERec* r, const WEStyle& style) {
    stylefind f;
    const WEStyleEntry* styles = westylesread(r);
    for (SInt32 i = 0; i < r->nStyles; ++i) {
        const WEStyleEntry& e = styles[i];
        if (e.refCount <= 0) {
            f.lastFree = i;
            continue;
        }
        if (e.style.tsFont != style.tsFont) continue;
        f.encoding = e.style.tsEncoding;
        f.haveEncoding = true;
        if (e.style.tsFace != style.tsFace || e.style.tsSize != style.tsSize) continue;
        f.height = e.lineHeight;
        f.ascent = e.ascent;
        f.haveMetrics = true;
        if (samestyle(e.style, style)) {
            f.match = i;
            return f;
        }
    }
    return f;
}

stylefind lookupstyles(const styleindex& ix, const WERec* r, const WEStyle& style) {
    stylefind f;
    const WEStyleEntry* styles = westylesread(r);
    if (auto b = ix.bystyle.find(stylehash(style)); b != ix.bystyle.end()) {
        for (SInt32 i : b->second) {
            if (styles[i].refCount > 0 && samestyle(styles[i].style, style)) {
                f.match = i;
                return f;
            }
        }
    }
    if (!ix.free.empty()) f.lastFree = *ix.free.rbegin();
    if (auto font = ix.byfont.find(style.tsFont); font != ix.byfont.end()) {
        f.encoding = styles[*font->second.rbegin()].style.tsEncoding;
        f.haveEncoding = true;
    }
    if (auto m = ix.bymetrics.find(metricskey(style)); m != ix.bymetrics.end()) {
        const WEStyleEntry& e = styles[*m->second.rbegin()];
        f.height = e.lineHeight;
        f.ascent = e.ascent;
        f.haveMetrics = true;
    }
    return f;
}

} // namespace

OSErr _WENewStyle(const WEStyle* style, SInt32* index, WEReference we) {
    WERec* r = werec(we);
    stylefind found;
    if (styleindex* ix = indexfor(r)) {
        found = lookupstyles(*ix, r, *style);
    } else {
        found = scanstyles(r, *style);
    }
    if (found.match >= 0) {
        *index = found.match;
        return noErr;
    }
    UInt32 encoding = found.encoding;
    if (!found.haveEncoding) _WEFontFamilyToTextEncoding(style->tsFont, &encoding);
    WENullStyle made{0, 0, *style};
    made.style.tsEncoding = encoding;
    if (found.haveMetrics) {
        made.lineHeight = found.height;
        made.ascent = found.ascent;
    } else if (OSErr err = _WECalcFontMetrics(&made, we)) {
        return err;
    }
    r = werec(we);
    styleindex* ix = followingindex(r);
    SInt32 slot = found.lastFree;
    if (slot < 0) {
        const WEStyleEntry blank{};
        if (OSErr err = _WESplice(r->hStyles, &blank, sizeof blank, -1)) {
            if (ix) ix->table = Handle();
            return err;
        }
        r = werec(we);
        slot = r->nStyles++;
        if (ix) {
            ix->addstyle(slot, blank.style);
            ix->free.insert(slot);
        }
    }
    WEStyleEntry* e = westyles(r) + slot;
    if (ix) {
        ix->dropstyle(slot, e->style);
        ix->addstyle(slot, made.style);
        ix->note(r);
    }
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
    addref(r, styleIndex, 1);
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
    addref(r, entry, -1);
    const WEStyleEntry& e = westylesread(r)[entry];
    if (e.refCount <= 0) releaseobject(r, e.style.tsObject);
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
    addref(r, styleIndex, 1);
    addref(r, old, -1);
    const Handle object = westylesread(r)[old].style.tsObject;
    if (!keepObject && object && object != westylesread(r)[styleIndex].style.tsObject) releaseobject(r, object);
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
        WEStyle s = werec(we) ? westylesread(werec(we))[entry].style : WEStyle{};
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
    const WEStyle plain = westylesread(r)[base].style;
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
        if (index != base && westylesread(werec(we))[index].refCount <= 0) {
            addref(werec(we), index, 1);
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
    // A paragraph may be the whole text: the returns are looked for with the
    // library's byte searches.
    if (s > 0) {
        const void* cr = memrchr(text, 13, std::size_t(s));
        s = cr ? SInt32(static_cast<const UInt8*>(cr) - text) + 1 : 0;
    }
    if (!(e > s && (e >= r->textLength || text[e - 1] == 13))) {
        const void* cr = e < r->textLength ? std::memchr(text + e, 13, std::size_t(r->textLength - e)) : nullptr;
        e = cr ? SInt32(static_cast<const UInt8*>(cr) - text) + 1 : r->textLength;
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
    // Errors of the typing style do not reach the caller: a failed layout keeps the lines laid before.
    if (r->textLength == 0 && _WESetStyleRange(0, 0, weDoAllStyle, &typing, we) == noErr) (void)WECalText(we);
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
