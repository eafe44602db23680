// Lookups on the line, style run and paragraph run arrays, run and paragraph
// descriptions, plain accessors, and the invariant check.
#include "textengine/weprivate.h"
#include "textengine/westyleorder.h"

#include <algorithm>
#include <cstring>

// The bisecting search: the entry i with key(i) <= value < key(i + 1); before
// the first gives 0, at or past the last gives count - 1.
template <class Key> static SInt32 bisect(SInt32 count, SInt32 value, Key key) {
    // An empty array gives 0 without the key being called, so nothing is read. That 0 is not a
    // valid entry, which is why callers test their count before using it as a subscript.
    if (count < 1 || key(0) > value) return 0;
    SInt32 low = 0, high = count - 1;
    while (low < high) {
        // The middle is rounded up because the first branch keeps low at middle. With low 0 and
        // high 1, rounding down would give 0 again and the loop would not end.
        const SInt32 middle = low + (high - low + 1) / 2;
        // Throughout the loop key(low) <= value, and entries above high have keys greater than
        // value, so low is the answer when the two meet.
        if (key(middle) <= value) low = middle;
        else high = middle - 1;
    }
    return low;
}

SInt32 wefindline(const WELine* lines, SInt32 count, SInt32 offset) {
    const SInt32 i = bisect(count, offset, [&](SInt32 k) { return lines[k].lineStart; });
    return std::clamp<SInt32>(i, 0, std::max<SInt32>(count - 1, 0));
}

// Style runs and paragraph runs share this search, since both are WERunEntry arrays sorted by
// runStart.
SInt32 wefindrun(const WERunEntry* runs, SInt32 count, SInt32 offset) {
    const SInt32 i = bisect(count, offset, [&](SInt32 k) { return runs[k].runStart; });
    return std::clamp<SInt32>(i, 0, std::max<SInt32>(count - 1, 0));
}

// A ruler with the default direction follows the system at the time of the call; any other value
// but right-to-left counts as left-to-right.
bool werulerrtl(const WERuler& ruler) {
    return ruler.direction == weDirRightToLeft || (ruler.direction == weDirDefault && wesystemrtl());
}

SInt32 WEOffsetToLine(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || r->nLines < 1) return 0;
    // The offset at the very end of the text belongs to the last line, and this test answers it
    // without a search.
    if (offset >= welines(r)[r->nLines - 1].lineStart) return r->nLines - 1;
    return wefindline(welines(r), r->nLines, offset);
}

SInt32 _WEPixelToLine(SInt32 v, WEReference we) {
    WERec* r = werec(we);
    if (!r || r->nLines < 1) return 0;
    const WELine* lines = welines(r);
    if (v >= lines[r->nLines - 1].lineOrigin) return r->nLines - 1;
    const SInt32 i = bisect(r->nLines, v, [&](SInt32 k) { return lines[k].lineOrigin; });
    return std::clamp<SInt32>(i, 0, r->nLines - 1);
}

// Offsets past the text give the last run and negative ones give run 0. The -1 that other calls
// take as the selection start has no such meaning here, so they must replace it first.
SInt32 WEOffsetToRun(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || r->nRuns < 1) return 0;
    const WERunEntry* runs = westyleruns(r);
    if (offset >= runs[r->nRuns - 1].runStart) return r->nRuns - 1;
    return wefindrun(runs, r->nRuns, offset);
}

SInt32 WEOffsetToParaRun(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r || r->nParas < 1) return 0;
    const WERunEntry* runs = weparruns(r);
    if (offset >= runs[r->nParas - 1].runStart) return r->nParas - 1;
    return wefindrun(runs, r->nParas, offset);
}

SInt32 WECountLines(WEReference we) {
    WERec* r = werec(we);
    return r ? r->nLines : 0;
}

SInt32 WECountRuns(WEReference we) {
    WERec* r = werec(we);
    return r ? r->nRuns : 0;
}

SInt32 WECountParaRuns(WEReference we) {
    WERec* r = werec(we);
    return r ? r->nParas : 0;
}

void WEGetLineRange(SInt32 index, SInt32* start, SInt32* end, WEReference we) {
    WERec* r = werec(we);
    SInt32 s = 0, e = 0;
    if (r) {
        // An index out of range is brought to the nearest line, not refused; the subscripts below
        // rely on that.
        index = _WEPinInRange(index, 0, r->nLines - 1);
        s = welines(r)[index].lineStart;
        // Reading index + 1 is valid for the last line too, because the array has an end entry
        // whose lineStart is the text length.
        e = welines(r)[index + 1].lineStart;
    }
    if (start) *start = s;
    if (end) *end = e;
}

// The end entry of a run array starts at textLength + 1, so the last run's end is cut back to the
// text. With 20 characters the end entry holds 21 and the caller gets 20.
static void runrange(WERec* r, const WERunEntry* runs, SInt32 count, SInt32 index, SInt32* start, SInt32* end) {
    index = _WEPinInRange(index, 0, count - 1);
    if (start) *start = runs[index].runStart;
    if (end) *end = std::min(runs[index + 1].runStart, r->textLength);
}

void WEGetRunRange(SInt32 index, SInt32* start, SInt32* end, WEReference we) {
    if (WERec* r = werec(we)) runrange(r, westyleruns(r), r->nRuns, index, start, end);
}

void WEGetParaRunRange(SInt32 index, SInt32* start, SInt32* end, WEReference we) {
    if (WERec* r = werec(we)) runrange(r, weparruns(r), r->nParas, index, start, end);
}

// Unlike WEGetRunRange, this does not pin the index: a bad one leaves the cleared info. The end
// isn't cut back either, so the last run reports textLength + 1.
void _WEGetIndStyle(SInt32 index, WERunAttributes* info, WEReference we) {
    WERec* r = werec(we);
    *info = WERunAttributes{};
    if (!r || index < 0 || index >= r->nRuns) return;
    const WERunEntry* runs = westyleruns(r);
    info->runStart = runs[index].runStart;
    info->runEnd = runs[index + 1].runStart;
    // A run holds just an index into the shared style table; the line height, ascent and style
    // come from the entry there.
    const WEStyleEntry& e = westylesread(r)[runs[index].runIndex];
    info->runHeight = e.lineHeight;
    info->runAscent = e.ascent;
    info->runAttrs = e.style;
}

SInt32 WEGetStyleIndex(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r) return -1;
    const SInt32 run = WEOffsetToRun(offset, we);
    // With no runs the lookup above still returns 0, and this test turns it into -1.
    if (run < 0 || run >= r->nRuns) return -1;
    return westyleruns(r)[run].runIndex;
}

void _WEGetExtRunInfo(SInt32 offset, WERunAttributes* info, WEReference we) {
    _WEGetIndStyle(WEOffsetToRun(offset, we), info, we);
}

// tsPad stays clear because WEStyle's flags have no counterpart in TextStyle; WEGetIndRunInfo puts
// them there itself.
void westyletotextstyle(const WEStyle& s, TextStyle* out) {
    *out = TextStyle{};
    out->tsFont = s.tsFont;
    out->tsFace = Style(s.tsFace);
    out->tsSize = s.tsSize;
    out->tsColor = s.tsColor;
}

// Writes four fields and leaves tsFlags and tsObject as they were, so the caller must have set
// those beforehand.
void wetextstyletostyle(const TextStyle& t, WEStyle* out) {
    out->tsFont = t.tsFont;
    out->tsFace = UInt8(t.tsFace);
    out->tsSize = t.tsSize;
    out->tsColor = t.tsColor;
}

void WEGetIndRunInfo(SInt32 index, WERunInfo* info, WEReference we) {
    *info = WERunInfo{};
    WERec* r = werec(we);
    if (!r) return;
    WERunAttributes ext;
    // The index is pinned here because _WEGetIndStyle would answer a bad one with an empty
    // description.
    _WEGetIndStyle(_WEPinInRange(index, 0, r->nRuns - 1), &ext, we);
    info->runStart = ext.runStart;
    info->runEnd = ext.runEnd;
    info->runHeight = ext.runHeight;
    info->runAscent = ext.runAscent;
    westyletotextstyle(ext.runAttrs, &info->runStyle);
    // The flags travel in the pad field, so the direction bit 0x80 reaches the caller as well.
    info->runStyle.tsPad = ext.runAttrs.tsFlags;
    info->runObject = ext.runAttrs.tsObject;
}

void WEGetRunInfo(SInt32 offset, WERunInfo* info, WEReference we) {
    WERec* r = werec(we);
    // -1 stands for the start of the selection. It must be replaced before the lookup, which would
    // otherwise take it for an offset before the text and give run 0.
    if (r && offset == -1) offset = r->selStart;
    WEGetIndRunInfo(WEOffsetToRun(offset, we), info, we);
}

void _WEGetIndRuler(SInt32 index, WEParaInfo* info, WEReference we) {
    WERec* r = werec(we);
    // Cleared before any test, so without a record or with a bad index the caller reads zeros, not
    // leftovers.
    std::memset(static_cast<void*>(info), 0, sizeof *info);
    if (!r || index < 0 || index >= r->nParas) return;
    const WERunEntry* runs = weparruns(r);
    info->paraStart = runs[index].runStart;
    info->paraEnd = runs[index + 1].runStart;
    info->paraRuler = werulers(r)[runs[index].runIndex].ruler;
}

void _WEGetExtParaInfo(SInt32 offset, WEParaInfo* info, WEReference we) {
    _WEGetIndRuler(WEOffsetToParaRun(offset, we), info, we);
}

void WEGetParaInfo(SInt32 offset, WEParaInfo* info, WEReference we) {
    WERec* r = werec(we);
    if (r && offset == -1) offset = r->selStart;
    _WEGetExtParaInfo(offset, info, we);
}

void WEGetIndParaInfo(SInt32 index, WEParaInfo* info, WEReference we) {
    WERec* r = werec(we);
    // Without a record the index does not matter: _WEGetIndRuler clears info and returns.
    _WEGetIndRuler(r ? _WEPinInRange(index, 0, r->nParas - 1) : 0, info, we);
}

// Bit 0x80 of the style's flags is the run's direction, true for right-to-left. A bad index reads
// as left-to-right.
Boolean _WEGetIndDirection(SInt32 index, WEReference we) {
    WERec* r = werec(we);
    if (!r || index < 0 || index >= r->nRuns) return false;
    return (westylesread(r)[westyleruns(r)[index].runIndex].style.tsFlags & 0x80) != 0;
}

// Segments are numbered from the context's first run: with firstRun 4, segment 2 is run 6. The
// context must point to a WESegmentContext.
Boolean GetSegmentDirection(SInt32 segment, void* context) {
    const auto* c = static_cast<const WESegmentContext*>(context);
    return _WEGetIndDirection(c->firstRun + segment, c->we);
}

Boolean WEGetRunDirection(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    if (offset == -1) offset = r->selStart;
    // No character stands at the end of the text or outside it, so the system's direction answers
    // there, as it does for an empty text.
    if (offset < 0 || offset >= r->textLength) return wesystemrtl();
    return _WEGetIndDirection(WEOffsetToRun(offset, we), we);
}

// Reads the paragraph run at the selection start; other paragraphs in a longer selection are not
// looked at.
SInt8 WEGetAlignment(WEReference we) {
    WEParaInfo info;
    WEGetParaInfo(-1, &info, we);
    return info.paraRuler.alignment;
}

SInt8 WEGetDirection(WEReference we) {
    WEParaInfo info;
    WEGetParaInfo(-1, &info, we);
    return info.paraRuler.direction;
}

SInt32 WEGetHeight(SInt32 startLine, SInt32 endLine, WEReference we) {
    WERec* r = werec(we);
    if (!r) return 0;
    startLine = _WEPinInRange(startLine, 0, r->nLines);
    endLine = _WEPinInRange(endLine, 0, r->nLines);
    _WEReorder(&startLine, &endLine);
    const WELine* lines = welines(r);
    return lines[endLine].lineOrigin - lines[startLine].lineOrigin;
}

// A leadingEdge of 0 means the point lies on the character before the offset. For the range 5 to
// 10, offset 10 is inside with leadingEdge 0, as character 9, and outside otherwise; offset 5 is
// the reverse.
Boolean _WEOffsetInRange(SInt32 offset, SInt8 leadingEdge, SInt32 start, SInt32 end) {
    const SInt32 o = leadingEdge == 0 ? offset - 1 : offset;
    return start <= o && o < end;
}

// --- accessors ------------------------------------------------------------------------

Handle WEGetText(WEReference we) {
    // Hands out the record's own text handle, not a copy, so changes made through it change the
    // record and disposing of it would break the record.
    WERec* r = werec(we);
    return r ? Handle(r->hText) : Handle();
}

SInt32 WEGetTextLength(WEReference we) {
    WERec* r = werec(we);
    return r ? r->textLength : 0;
}

SInt16 WEGetChar(SInt32 offset, WEReference we) {
    WERec* r = werec(we);
    // The offset at the end of the text gives 0, the same answer as for a zero byte in the text.
    if (!r || offset < 0 || offset >= r->textLength) return 0;
    return wetext(r)[offset];
}

void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we) {
    WERec* r = werec(we);
    if (selStart) *selStart = r ? r->selStart : 0;
    if (selEnd) *selEnd = r ? r->selEnd : 0;
}

void WEGetViewRect(LongRect* rect, WEReference we) {
    WERec* r = werec(we);
    *rect = r ? r->viewRect : LongRect{};
}

void WEGetDestRect(LongRect* rect, WEReference we) {
    WERec* r = werec(we);
    *rect = r ? r->destRect : LongRect{};
}

// Just stores the rectangle. Line breaks and tab positions depend on it, and nothing here lays the
// text out again.
void WESetDestRect(const LongRect* rect, WEReference we) {
    if (WERec* r = werec(we)) r->destRect = *rect;
}

void WESetViewRect(const LongRect* rect, WEReference we) {
    WERec* r = werec(we);
    if (!r) return;
    r->viewRect = *rect;
    Rect view;
    WELongRectToRect(rect, &view);
    // The region is rebuilt from the rectangle, so a shape given earlier through WESetViewRgn is
    // lost. Set the rectangle first, then the region.
    RectRgn(r->viewRgn, &view);
}

RgnHandle WEGetViewRgn(WEReference we) {
    WERec* r = werec(we);
    // The caller owns the returned region and must dispose of it. Without a record it is empty; it
    // is null if NewRgn fails.
    RgnHandle copy = NewRgn();
    if (r && copy) CopyRgn(r->viewRgn, copy);
    return copy;
}

void WESetViewRgn(RgnHandle region, WEReference we) {
    // The shape is copied into the record's region, so the caller keeps its own handle. The view
    // rectangle does not change.
    if (WERec* r = werec(we)) CopyRgn(region, r->viewRgn);
}

SInt16 _WESetLineIndentLevel(SInt32 index, SInt16 level, WEReference we) {
    WERec* r = werec(we);
    // A bad index changes nothing and returns 0, which a caller can't tell from a previous level
    // of 0.
    if (!r || index < 0 || index >= r->nLines) return 0;
    WELine* line = welines(r) + index;
    const SInt16 previous = line->lineIndent;
    line->lineIndent = level;
    return previous;
}

// --- invariants ------------------------------------------------------------------------------

static bool checkruns(const WERunEntry* runs, SInt32 count, const SInt32* refs, SInt32 tablecount,
                      SInt32 textLength, const char* what, std::string* why) {
    auto fail = [&](const std::string& m) {
        if (why) *why = std::string(what) + ": " + m;
        return false;
    };
    if (count < 1) return fail("no runs");
    if (runs[0].runStart != 0) return fail("first run does not start at 0");
    // Run arrays end at textLength + 1 with index -1, one further than the line array, so the end
    // offset still falls inside the last run.
    if (runs[count].runStart != textLength + 1 || runs[count].runIndex != -1) return fail("bad sentinel");
    // Counts the runs that use each table entry, to be compared with the reference counts below.
    std::vector<SInt32> used(std::size_t(tablecount), 0);
    for (SInt32 i = 0; i < count; ++i) {
        if (i > 0 && runs[i].runStart <= runs[i - 1].runStart) return fail("starts not increasing at " + std::to_string(i));
        // A run may start exactly at the text length; it then covers just the end position.
        if (runs[i].runStart > textLength) return fail("run past the text");
        if (runs[i].runIndex < 0 || runs[i].runIndex >= tablecount) return fail("bad index");
        // Two neighbours with the same entry should have been one run.
        if (i > 0 && runs[i].runIndex == runs[i - 1].runIndex) return fail("equal neighbours at " + std::to_string(i));
        ++used[std::size_t(runs[i].runIndex)];
    }
    // An entry that no run uses passes here if its count is 0; WEStylesInTextOrder is stricter and
    // refuses such a table.
    for (SInt32 k = 0; k < tablecount; ++k)
        if (used[std::size_t(k)] != refs[k])
            return fail("count of entry " + std::to_string(k) + " is " + std::to_string(refs[k]) + ", used " +
                        std::to_string(used[std::size_t(k)]));
    return true;
}

// The checks go from the outside in: block sizes first, then the contents, as the later checks
// read the arrays up to their end entries. why may be null and is written on failure.
bool wecheckinvariants(WEReference we, std::string* why) {
    WERec* r = werec(we);
    if (!r) {
        if (why) *why = "no record";
        return false;
    }
    if (GetHandleSize(r->hText) != r->textLength) {
        if (why) *why = "text length";
        return false;
    }
    // Runs and lines need one entry more than their count, for the end entry; the style and ruler
    // tables have none. Larger blocks are accepted, whereas the text block must match exactly.
    if (GetHandleSize(r->hStyleRuns) < Size(sizeof(WERunEntry)) * (r->nRuns + 1) ||
        GetHandleSize(r->hParaRuns) < Size(sizeof(WERunEntry)) * (r->nParas + 1) ||
        GetHandleSize(r->hLines) < Size(sizeof(WELine)) * (r->nLines + 1) ||
        GetHandleSize(r->hStyles) < Size(sizeof(WEStyleEntry)) * r->nStyles ||
        GetHandleSize(r->hRulers) < Size(sizeof(WERulerEntry)) * r->nRulers) {
        if (why) *why = "table sizes";
        return false;
    }
    std::vector<SInt32> refs;
    for (SInt32 i = 0; i < r->nStyles; ++i) refs.push_back(westylesread(r)[i].refCount);
    if (!checkruns(westyleruns(r), r->nRuns, refs.data(), r->nStyles, r->textLength, "style runs", why)) return false;
    refs.clear();
    for (SInt32 i = 0; i < r->nRulers; ++i) refs.push_back(werulers(r)[i].refCount);
    if (!checkruns(weparruns(r), r->nParas, refs.data(), r->nRulers, r->textLength, "paragraph runs", why))
        return false;
    const WELine* lines = welines(r);
    // Even an empty text has one line. The line array ends at the text length itself, without the
    // extra 1 of the run arrays.
    if (r->nLines < 1 || lines[0].lineStart != 0 || lines[r->nLines].lineStart != r->textLength) {
        if (why) *why = "line array ends";
        return false;
    }
    // Starts must rise strictly, except that the last line may be empty. For a text of 6
    // characters, starts 0 and 6 with the end entry 6 pass; 0, 0 and 6 do not.
    for (SInt32 i = 1; i <= r->nLines; ++i)
        if (lines[i].lineStart < lines[i - 1].lineStart || (i < r->nLines && lines[i].lineStart == lines[i - 1].lineStart)) {
            if (why) *why = "line starts at " + std::to_string(i);
            return false;
        }
    if (r->selStart < 0 || r->selStart > r->selEnd || r->selEnd > r->textLength) {
        if (why) *why = "selection";
        return false;
    }
    return true;
}

bool WEStylesInTextOrder(WEReference we) {
    WERec* r = werec(we);
    if (!r) return false;
    const WERunEntry* runs = westyleruns(r);
    // Entries 0 to seen - 1 have been met so far, so a run may either reuse one of them or bring
    // in entry seen itself.
    SInt32 seen = 0;
    for (SInt32 i = 0; i < r->nRuns; ++i) {
        const SInt32 index = runs[i].runIndex;
        // Run indexes 0, 1, 0, 2 pass and leave seen at 3. Indexes 0, 2 fail, because 2 comes up
        // while 1 is still due.
        if (index == seen) ++seen;
        else if (index < 0 || index > seen) return false;
    }
    // If seen falls short, the table holds entries at its end that no run uses.
    if (seen != r->nStyles) return false;
    const WEStyleEntry* styles = westylesread(r);
    // A run was found for each entry above, so a count of 0 or less means the counts and the runs
    // disagree.
    for (SInt32 i = 0; i < r->nStyles; ++i)
        if (styles[i].refCount <= 0) return false;
    return true;
}
