// Stand-in: the styled text engine replaces this file. Text and style runs
// only; records live in a table keyed by their reference.
#include "textengine/we_standin.h"

#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// A run reaches from its start to the next run's start, or to the end of the text for the last
// one, so no length is stored. Offsets are bytes.
struct run {
    SInt32 start;
    TextStyle style;
};

// The state behind one reference. It owns the text handle and the view region, which WEDispose
// frees; a plain erase from the table would leave both allocated.
struct record {
    Handle text;
    std::vector<run> runs;  // never empty; runs[0].start == 0
    // Byte offsets with selstart <= selend; equal values are a caret. A replacement moves both to
    // the end of what it inserted.
    SInt32 selstart = 0, selend = 0;
    UInt32 features = 0;
    std::map<FourCharCode, SInt32> userinfo;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    SInt32 modcount = 0;
    SInt32 reference = 0;
    LongRect dest{}, view{};
    RgnHandle viewrgn;
    SInt8 alignment = weFlushDefault;
    // The style the next insertion takes, meaningful while typingset is true. WESetStyle on a
    // caret and WEDelete set it; WEPut uses it up and WESetSelection drops it.
    TextStyle typing{};
    bool typingset = false;
    // May be shorter or longer than the current line count after an edit; WECalText resizes it and
    // _WESetLineIndentLevel grows it on demand.
    std::vector<SInt16> indents;  // per line
    GrafPtr port;
};

// The table is built on first use. Each record sits behind a unique_ptr, so a pointer from find
// stays good when the table grows and ends when that record is disposed.
std::unordered_map<UInt32, std::unique_ptr<record>>& records() {
    static std::unordered_map<UInt32, std::unique_ptr<record>> table;
    return table;
}

// Null for a reference that is not in the table, such as one already disposed; the callers turn
// that into an error, a zero or no action.
record* find(WEReference we) {
    auto it = records().find(we.id);
    return it == records().end() ? nullptr : it->second.get();
}

bool samestyle(const TextStyle& a, const TextStyle& b) {
    return a.tsFont == b.tsFont && a.tsFace == b.tsFace && a.tsSize == b.tsSize && a.tsColor == b.tsColor;
}

SInt32 length(const record& r) { return r.text ? SInt32(GetHandleSize(r.text)) : 0; }

// Index of the run holding the offset.
std::size_t runindex(const record& r, SInt32 offset) {
    // The last run whose start is not past the offset. With runs at 0, 5 and 9, offset 4 gives
    // index 0, offset 5 gives 1, and anything from 9 up, even beyond the text, gives 2.
    std::size_t i = 0;
    while (i + 1 < r.runs.size() && r.runs[i + 1].start <= offset) ++i;
    return i;
}

const TextStyle& styleat(const record& r, SInt32 offset) { return r.runs[runindex(r, offset)].style; }

// Appends a run while keeping the list minimal: neighbours differ in style and no two runs share a
// start. Callers must add runs in ascending order of start, since just the last entries are
// compared.
void addrun(std::vector<run>& out, SInt32 start, const TextStyle& style) {
    // A second run at the same start takes over from the first, which would cover no text. If the
    // new style then equals that of the run before, the entry goes altogether so that the two
    // merge.
    if (!out.empty() && out.back().start == start) {
        out.back().style = style;
        if (out.size() > 1 && samestyle(out[out.size() - 2].style, style)) out.pop_back();
        return;
    }
    if (!out.empty() && samestyle(out.back().style, style)) return;
    out.push_back({start, style});
}

// Runs that describe inserted text, relative to its start.
using runlist = std::vector<run>;

// Replaces [start, end) by count bytes styled by inserted (relative runs;
// empty: one run of the style given).
OSErr replace(record& r, SInt32 start, SInt32 end, const void* bytes, SInt32 count, const runlist& inserted,
              const TextStyle& fallback) {
    // The text changes first and the runs are rebuilt after it. Take six bytes with style A from 0
    // and B from 3: replacing [2, 4) by three bytes of style C gives A at 0, C at 2 and B at 5, a
    // length of 7 and the caret at 5.
    const SInt32 oldlength = length(r);
    start = std::clamp<SInt32>(start, 0, oldlength);
    end = std::clamp<SInt32>(end, start, oldlength);
    count = std::max<SInt32>(count, 0);
    // Read before anything moves. The run holding end may start inside the replaced range and be
    // dropped below, yet its style must go on for the text that follows.
    const TextStyle after = styleat(r, end);
    // A null search pointer makes Munger replace the given length without searching. The
    // replacement pointer must not be null even for a deletion, as Munger would then change
    // nothing, hence the empty string. On failure the runs and selection are still untouched.
    if (Munger(r.text, start, nullptr, end - start, bytes ? bytes : "", count) < 0) return memFullErr;
    const SInt32 delta = count - (end - start);
    std::vector<run> out;
    for (const run& x : r.runs)
        if (x.start < start) addrun(out, x.start, x.style);
    if (count > 0) {
        if (inserted.empty()) addrun(out, start, fallback);
        for (const run& x : inserted)
            if (x.start < count) addrun(out, start + std::max<SInt32>(x.start, 0), x.style);
    }
    // Restarts the style of the text behind the replacement. When the whole text is deleted, out
    // is still empty here and this run keeps the list from becoming empty. The loop below takes
    // starts strictly past end, because a run starting at end is already covered by this one.
    if (end < oldlength || out.empty()) addrun(out, start + count, after);
    for (const run& x : r.runs)
        if (x.start > end) addrun(out, x.start + delta, x.style);
    const SInt32 newlength = oldlength + delta;
    while (out.size() > 1 && out.back().start >= newlength) out.pop_back();
    // Inserted runs may begin past their own offset 0; the first run must still cover the text
    // from its start, or runindex would give that style to bytes no run claims.
    out.front().start = 0;
    r.runs = std::move(out);
    // The caret lands behind the inserted bytes, or at start after a deletion.
    r.selstart = r.selend = start + count;
    ++r.modcount;
    return noErr;
}

// The default style of a new record. Without a current port it is font 0, plain, 12 point and
// black.
TextStyle portstyle() {
    TextStyle s{};
    s.tsSize = 12;
    if (GrafPtr port = GetQDPort()) {
        s.tsFont = GetPortTextFont(port);
        s.tsFace = GetPortTextFace(port);
        s.tsSize = GetPortTextSize(port);
        GetForeColor(&s.tsColor);
    }
    return s;
}

// The height is the sum of ascent, descent and leading: 9, 3 and 1 give a height of 13 with an
// ascent of 9.
void metrics(const TextStyle& s, SInt16* height, SInt16* ascent) {
    FontInfo info{};
    FetchFontInfo(s.tsFont, s.tsSize, s.tsFace, &info);
    *height = SInt16(info.ascent + info.descent + info.leading);
    *ascent = info.ascent;
}

// Builds one 'styl' entry. Height and ascent are worked out from the font here, as runs do not
// store them; fromelement ignores them on the way back.
ScrpSTElement element(SInt32 start, const TextStyle& s) {
    ScrpSTElement e{};
    e.scrpStartChar = start;
    metrics(s, &e.scrpHeight, &e.scrpAscent);
    e.scrpFont = s.tsFont;
    e.scrpFace = s.tsFace;
    e.scrpSize = s.tsSize;
    e.scrpColor = s.tsColor;
    return e;
}

TextStyle fromelement(const ScrpSTElement& e) {
    TextStyle s{};
    s.tsFont = e.scrpFont;
    s.tsFace = e.scrpFace;
    s.tsSize = e.scrpSize;
    s.tsColor = e.scrpColor;
    return s;
}

// The runs of [start, end), relative to start.
runlist runsof(const record& r, SInt32 start, SInt32 end) {
    // The first run is clipped to begin at 0. With runs at 0, 4 and 9, the range [2, 9) gives
    // starts 0 and 2.
    runlist out;
    for (std::size_t i = runindex(r, start); i < r.runs.size(); ++i) {
        // The first run is taken even for an empty range, so the result has at least one entry and
        // callers may use front() unchecked.
        if (i > runindex(r, start) && r.runs[i].start >= end) break;
        out.push_back({std::max<SInt32>(r.runs[i].start - start, 0), r.runs[i].style});
    }
    return out;
}

// Reads a 'styl' scrap: a 16-bit count, then 20 bytes for each entry. A null or too short handle
// gives no runs, which callers treat as no style information.
runlist fromscrap(Handle scrap) {
    runlist out;
    const Size size = scrap ? GetHandleSize(scrap) : 0;
    if (size < 2) return out;
    const UInt8* p = deref(scrap);
    // The stored count is held to what the handle really contains: 42 bytes hold two entries, so a
    // count of 5 is read as 2.
    Size n = std::min<Size>(loadrec<UInt16>(p), (size - 2) / 20);
    for (Size i = 0; i < n; ++i) {
        auto e = loadrec<ScrpSTElement>(p + 2 + 20 * i);
        out.push_back({e.scrpStartChar, fromelement(e)});
    }
    // addrun needs ascending starts. The sort is stable, so of entries with equal starts the later
    // one in the scrap still wins.
    std::stable_sort(out.begin(), out.end(), [](const run& a, const run& b) { return a.start < b.start; });
    return out;
}

// Writes what fromscrap reads; three runs take 2 + 60 = 62 bytes. The handle is dereferenced after
// the resize, because resizing may move its block.
OSErr toscrap(const runlist& runs, Handle out) {
    SetHandleSize(out, Size(2 + 20 * runs.size()));
    if (MemError()) return MemError();
    UInt8* p = deref(out);
    storerec(p, UInt16(runs.size()));
    for (std::size_t i = 0; i < runs.size(); ++i) storerec(p + 2 + 20 * i, element(runs[i].start, runs[i].style));
    return noErr;
}

// The 32-bit words of one 'WEcf' entry, 24 bytes; the reader steps by it, so it must agree with
// the list of words tocharformats writes.
constexpr int wordsperrun = 6;

// The six words are start, font, face with size, red with green, blue, and height with ascent, the
// first of a pair in the high half. Face 1 at 12 points packs to 0x0001000C.
OSErr tocharformats(const runlist& runs, Handle out) {
    std::vector<UInt32> words;
    for (const run& x : runs) {
        SInt16 height, ascent;
        metrics(x.style, &height, &ascent);
        const TextStyle& s = x.style;
        // The 16-bit numbers pass through UInt16 before widening; a negative one would otherwise
        // spread its sign bits over the upper half and spoil the value packed there.
        words.insert(words.end(), {UInt32(x.start), UInt32(UInt16(s.tsFont)), UInt32(s.tsFace) << 16 | UInt16(s.tsSize),
                                   UInt32(s.tsColor.red) << 16 | s.tsColor.green, s.tsColor.blue,
                                   UInt32(UInt16(height)) << 16 | UInt16(ascent)});
    }
    return PtrToXHand(words.data(), out, Size(words.size() * 4));
}

// The reverse of tocharformats. Bytes at the end that do not fill an entry are ignored, and the
// sixth word is not used since height and ascent follow from the font.
runlist fromcharformats(Handle h) {
    runlist out;
    const Size n = h ? GetHandleSize(h) / (4 * wordsperrun) : 0;
    const UInt8* p = deref(h);
    for (Size i = 0; i < n; ++i) {
        UInt32 w[wordsperrun];
        std::memcpy(w, p + i * 4 * wordsperrun, sizeof w);
        TextStyle s{};
        s.tsFont = SInt16(w[1]);
        s.tsFace = Style(w[2] >> 16);
        s.tsSize = SInt16(w[2]);
        s.tsColor = RGBColor{UInt16(w[3] >> 16), UInt16(w[3]), UInt16(w[4])};
        out.push_back({SInt32(w[0]), s});
    }
    return out;
}

// Takes the fields named by mode from the given style and leaves the others as they are in s,
// which is the caller's copy.
TextStyle apply(TextStyle s, UInt16 mode, const TextStyle& from) {
    if (mode & weDoFont) s.tsFont = from.tsFont;
    if (mode & weDoFace) s.tsFace = from.tsFace;
    if (mode & weDoSize) s.tsSize = from.tsSize;
    if (mode & weDoColor) s.tsColor = from.tsColor;
    return s;
}

// Lines are broken at returns alone, not by width. A return as the last byte opens no further
// line: "a\rb\r" gives starts 0 and 2. An empty text still has one line.
std::vector<SInt32> linestarts(const record& r) {
    std::vector<SInt32> starts{0};
    const UInt8* p = deref(r.text);
    const SInt32 n = length(r);
    for (SInt32 i = 0; i < n; ++i)
        if (p[i] == '\r' && i + 1 < n) starts.push_back(i + 1);
    return starts;
}

} // namespace

OSErr WENew(const LongRect* destRect, const LongRect* viewRect, UInt32 features, WEReference* we) {
    VELMORA_STANDIN();
    *we = WEReference();
    // An empty handle supplies the reference: its id is the key in the table. It stays allocated
    // as long as the record lives, so no other record can get the same id.
    Handle id = NewHandle(0);
    if (!id) return MemError();
    auto r = std::make_unique<record>();
    r->text = NewHandle(0);
    r->viewrgn = NewRgn();
    // Either allocation may have failed, so whatever was obtained is given back, the id handle
    // included; the caller's reference stays empty.
    if (!r->text || !r->viewrgn) {
        DisposeHandle(id);
        if (r->text) DisposeHandle(r->text);
        if (r->viewrgn) DisposeRgn(r->viewrgn);
        return memFullErr;
    }
    // Establishes the rule that a record has a run at 0, on which styleat and replace rely even
    // for an empty text.
    r->runs.push_back({0, portstyle()});
    r->features = features;
    if (destRect) r->dest = *destRect;
    if (viewRect) r->view = *viewRect;
    r->port = GetQDPort();
    records()[id.id] = std::move(r);
    *we = id;
    return noErr;
}

void WEDispose(WEReference we) {
    VELMORA_STANDIN();
    auto it = records().find(we.id);
    // A reference that is unknown or already disposed ends here, so disposing twice does not free
    // the handles twice.
    if (it == records().end()) return;
    DisposeHandle(it->second->text);
    DisposeRgn(it->second->viewrgn);
    // The owned handles go first, as the record that names them ends here. The reference's own
    // handle is freed last, once its id is out of the table and may be used again.
    records().erase(it);
    DisposeHandle(we);
}

SInt32 westandincount() { return SInt32(records().size()); }

// Hands out the record's own handle, not a copy: the caller must not dispose it, and it stops
// being valid when WEUseText or WEDispose frees it.
Handle WEGetText(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? r->text : Handle();
}

SInt32 WEGetTextLength(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? length(*r) : 0;
}

OSErr WEUseText(Handle text, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    // On this error the handle has not been adopted and still belongs to the caller.
    if (!r || !text) return paramErr;
    // Passing the record's current text back is allowed; without this test the handle about to be
    // kept would be freed.
    if (r->text != text) DisposeHandle(r->text);
    r->text = text;
    // The first run's style spreads over the whole new text, since old offsets mean nothing in it.
    // The modification count does not change.
    r->runs.resize(1);
    r->selstart = r->selend = 0;
    return noErr;
}

// Lays the scrap's runs over the whole text, counted from offset 0 and regardless of the
// selection; the old runs go. A scrap without entries leaves the record as it was.
OSErr WEUseStyleScrap(Handle scrap, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    runlist runs = fromscrap(scrap);
    if (runs.empty()) return noErr;
    std::vector<run> out;
    // Runs past the end are skipped. The lower limit of 1 lets a run at 0 through for an empty
    // text, which thereby gets its style.
    for (const run& x : runs)
        if (x.start < std::max<SInt32>(length(*r), 1)) addrun(out, std::max<SInt32>(x.start, 0), x.style);
    if (out.empty()) return noErr;  // every run lies past the text
    out.front().start = 0;
    r->runs = std::move(out);
    return noErr;
}

// The layout work is just fitting the indent table to the line count: added lines start at level 0
// and surplus levels are cut off. Call it after the text changes.
void WECalText(WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->indents.resize(linestarts(*r).size());
}

// Encoding and options are not looked at; the bytes go in as given. The work is to settle the
// style of the new text, then replace does the edit.
OSErr WEPut(SInt32 start, SInt32 end, const void* text, SInt32 count, UInt32, UInt32, SInt32 flavorCount,
            const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    runlist inserted;
    // The first 'styl' or 'WEcf' flavor that yields runs decides, in the order of the caller's
    // list; an empty one lets the next be tried.
    for (SInt32 i = 0; i < flavorCount && inserted.empty(); ++i) {
        if (flavorTypes[i] == FOUR_CHAR_CODE("styl")) inserted = fromscrap(flavorHandles[i]);
        else if (flavorTypes[i] == FOUR_CHAR_CODE("WEcf")) inserted = fromcharformats(flavorHandles[i]);
    }
    const SInt32 s = std::clamp<SInt32>(start, 0, length(*r));
    // Unstyled text takes the typing style if one is set, else the style of the byte before it, or
    // that of the first run at offset 0. Text typed at the end of a bold word is thus bold.
    TextStyle fallback = r->typingset ? r->typing : styleat(*r, s > 0 ? s - 1 : 0);
    r->typingset = false;
    // With no bytes to insert, replace would ignore the given runs. Setting the sole run
    // beforehand makes replace pick it up as the style after the range and keep it.
    if (count == 0 && !inserted.empty() && length(*r) == 0 && start == 0) {
        // An empty text keeps the style it is given.
        r->runs.assign(1, {0, inserted.front().style});
    }
    return replace(*r, start, end, text, count, inserted, fallback);
}

OSErr WEDelete(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    if (r->selstart == r->selend) return noErr;
    // The style of the first deleted byte is read before it disappears and becomes the typing
    // style, so text typed next looks like what was deleted and not like the byte before it.
    const TextStyle kept = styleat(*r, r->selstart);
    OSErr err = replace(*r, r->selstart, r->selend, nullptr, 0, {}, kept);
    r->typing = kept;
    r->typingset = true;
    return err;
}

OSErr WEStreamRange(SInt32 start, SInt32 end, FourCharCode flavor, UInt32, Handle out, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r || !out) return paramErr;
    // Clamping start first and then end against it makes a reversed or overlong range an empty or
    // shorter one, so the length passed on is never negative.
    start = std::clamp<SInt32>(start, 0, length(*r));
    end = std::clamp<SInt32>(end, start, length(*r));
    switch (flavor) {
    case FOUR_CHAR_CODE("TEXT"): return PtrToXHand(deref(r->text) + start, out, end - start);
    // Run starts are relative to the range, so the result can go straight to WEPut with the same
    // text.
    case FOUR_CHAR_CODE("styl"): return toscrap(runsof(*r, start, end), out);
    case FOUR_CHAR_CODE("WEcf"): return tocharformats(runsof(*r, start, end), out);
    // The alignment belongs to the whole record, so the range plays no part. It is widened with
    // its sign, which keeps a negative code intact.
    case FOUR_CHAR_CODE("WEpf"): {
        const UInt32 words[2] = {UInt32(SInt32(r->alignment)), 0};
        return PtrToXHand(words, out, sizeof words);
    }
    case FOUR_CHAR_CODE("WEst"):
    // Both flavors give the same fixed 24 bytes whatever the record or range.
    case FOUR_CHAR_CODE("WEru"): {
        const UInt32 header[6] = {0, 0, 0, FOUR_CHAR_CODE("list"), 0, 0};
        return PtrToXHand(header, out, sizeof header);
    }
    default: return paramErr;
    }
}

// Either handle may be null to skip that part. An error with the text returns before the styles
// are written.
OSErr WECopyRange(SInt32 start, SInt32 end, Handle text, Handle styles, Handle, WEReference we) {
    VELMORA_STANDIN();
    if (text)
        if (OSErr err = WEStreamRange(start, end, FOUR_CHAR_CODE("TEXT"), 0, text, we)) return err;
    if (styles) return WEStreamRange(start, end, FOUR_CHAR_CODE("styl"), 0, styles, we);
    return noErr;
}

void WEGetSelection(SInt32* selStart, SInt32* selEnd, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    *selStart = r ? r->selstart : 0;
    *selEnd = r ? r->selend : 0;
}

void WESetSelection(SInt32 selStart, SInt32 selEnd, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return;
    const SInt32 n = length(*r);
    // The ends may come in either order and may lie outside the text: 9 and 4 in a text of six
    // bytes select 4 to 6.
    r->selstart = std::clamp<SInt32>(std::min(selStart, selEnd), 0, n);
    r->selend = std::clamp<SInt32>(std::max(selStart, selEnd), 0, n);
    // A typing style belongs to the place it was set at, so even setting the same selection again
    // drops it.
    r->typingset = false;
}

void WEGetRunInfo(SInt32 offset, WERunInfo* info, WEReference we) {
    VELMORA_STANDIN();
    *info = WERunInfo{};
    record* r = find(we);
    if (!r) return;
    std::size_t i = runindex(*r, offset);
    info->runStart = r->runs[i].start;
    // The last run has no follower to end it, so the text length stands in.
    info->runEnd = i + 1 < r->runs.size() ? r->runs[i + 1].start : length(*r);
    info->runStyle = r->runs[i].style;
    metrics(info->runStyle, &info->runHeight, &info->runAscent);
}

SInt32 WECountRuns(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? SInt32(r->runs.size()) : 0;
}

// For a caret the answer is the style the next insertion would take, chosen as in WEPut, and mode
// comes back unchanged.
Boolean WEContinuousStyle(UInt16* mode, TextStyle* style, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return false;
    if (r->selstart == r->selend) {
        *style = r->typingset ? r->typing : styleat(*r, r->selstart > 0 ? r->selstart - 1 : 0);
        return true;
    }
    runlist runs = runsof(*r, r->selstart, r->selend);
    *style = runs.front().style;
    // Starts with the attributes asked for and strikes out each one that differs from the first
    // run. Asking for font and size over runs of one font in two sizes leaves font, and the result
    // is false.
    UInt16 same = *mode;
    for (const run& x : runs) {
        if (x.style.tsFont != style->tsFont) same &= UInt16(~weDoFont);
        if (x.style.tsFace != style->tsFace) same &= UInt16(~weDoFace);
        if (x.style.tsSize != style->tsSize) same &= UInt16(~weDoSize);
        if (!(x.style.tsColor == style->tsColor)) same &= UInt16(~weDoColor);
    }
    const bool all = same == *mode;
    *mode = same;
    return all;
}

void WESetStyle(UInt16 mode, const TextStyle* style, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return;
    if (r->selstart == r->selend) {
        // Builds on a typing style already set, so calls in a row add up: bold first and then a
        // new size gives both. The text and the modification count stay as they are.
        r->typing = apply(r->typingset ? r->typing : styleat(*r, r->selstart > 0 ? r->selstart - 1 : 0), mode, *style);
        r->typingset = true;
        return;
    }
    std::vector<run> out;
    const SInt32 s = r->selstart, e = r->selend;
    // Saved so that the style behind the selection can resume at e. In ten bytes of one style,
    // making [3, 6) bold gives runs at 0, 3 and 6, the last in the old style.
    const TextStyle after = styleat(*r, e);
    for (const run& x : r->runs)
        if (x.start < s) addrun(out, x.start, x.style);
    // Each run is changed by itself, so attributes outside mode keep their differences; addrun
    // joins runs that have become equal.
    for (const run& x : runsof(*r, s, e)) addrun(out, s + x.start, apply(x.style, mode, *style));
    if (e < length(*r)) addrun(out, e, after);
    for (const run& x : r->runs)
        if (x.start > e) addrun(out, x.start, x.style);
    out.front().start = 0;
    r->runs = std::move(out);
    ++r->modcount;
}

// When no typing style is set the answer is false and style is not written.
Boolean WEGetTypingStyle(TextStyle* style, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r || !r->typingset) return false;
    *style = r->typing;
    return true;
}

void WESetAlignment(SInt8 alignment, WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->alignment = alignment;
}

SInt8 WEGetAlignment(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? r->alignment : SInt8(weFlushDefault);
}

OSErr WEGetOneAttribute(SInt32, FourCharCode tag, void* value, Size size, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    // The one tag answered is 'pjst', and the buffer must have room for its four-byte code. The
    // offset is ignored, as the alignment is the record's.
    if (!r || tag != FOUR_CHAR_CODE("pjst") || size < Size(sizeof(FourCharCode))) return paramErr;
    FourCharCode code = FOUR_CHAR_CODE("deft");
    switch (r->alignment) {
    case weFlushLeft: code = FOUR_CHAR_CODE("left"); break;
    case weFlushRight: code = FOUR_CHAR_CODE("rght"); break;
    case weCenter: code = FOUR_CHAR_CODE("cent"); break;
    case weJustify: code = FOUR_CHAR_CODE("full"); break;
    default: break;
    }
    std::memcpy(value, &code, sizeof code);
    return noErr;
}

SInt16 WEFeatureFlag(SInt16 feature, SInt16 action, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    // The limit of 31 keeps the shift below inside the 32-bit word.
    if (!r || feature < 0 || feature > 31) return 0;
    const UInt32 bit = 1u << feature;
    const SInt16 previous = (r->features & bit) ? 1 : 0;
    // Testing takes neither branch, so it reports the bit and changes nothing.
    if (action == weBitSet) r->features |= bit;
    else if (action == weBitClear) r->features &= ~bit;
    return previous;
}

OSErr WEGetUserInfo(FourCharCode tag, SInt32* value, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    auto it = r->userinfo.find(tag);
    if (it == r->userinfo.end()) return weUndefinedSelectorErr;
    *value = it->second;
    return noErr;
}

OSErr WESetUserInfo(FourCharCode tag, SInt32 value, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    r->userinfo[tag] = value;
    return noErr;
}

OSErr WESetProperty(OSType creator, OSType tag, Size size, const void* value, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r || size < 0) return paramErr;
    auto bytes = static_cast<const UInt8*>(value);
    // The bytes are copied and an earlier value of the same name is replaced, so the caller's
    // buffer is free again on return.
    r->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSErr WEGetProperty(OSType creator, OSType tag, Size* size, void* value, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r) return paramErr;
    auto it = r->properties.find({creator, tag});
    if (it == r->properties.end()) return weUndefinedSelectorErr;
    // On entry size is the room in value, on return the property's full size. A 10-byte property
    // read with a size of 4 copies 4 bytes and reports 10, by which the caller can tell that it
    // was cut.
    std::memcpy(value, it->second.data(), std::min<std::size_t>(std::size_t(*size), it->second.size()));
    *size = Size(it->second.size());
    return noErr;
}

SInt32 WEGetModCount(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? r->modcount : 0;
}

void WEResetModCount(WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->modcount = 0;
}

SInt32 WEGetReference(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? r->reference : 0;
}

void WESetReference(SInt32 reference, WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->reference = reference;
}

GrafPtr WEGetPort(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? r->port : GrafPtr();
}

void WESetPort(GrafPtr port, WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->port = port;
}

void WEGetViewRect(LongRect* rect, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    *rect = r ? r->view : LongRect{};
}

void WESetViewRect(const LongRect* rect, WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->view = *rect;
}

void WEGetDestRect(LongRect* rect, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    *rect = r ? r->dest : LongRect{};
}

void WESetDestRect(const LongRect* rect, WEReference we) {
    VELMORA_STANDIN();
    if (record* r = find(we)) r->dest = *rect;
}

void WERectToLongRect(const Rect* rect, LongRect* longRect) {
    VELMORA_STANDIN();
    *longRect = LongRect{rect->top, rect->left, rect->bottom, rect->right};
}

void WELongRectToRect(const LongRect* l, Rect* rect) {
    VELMORA_STANDIN();
    // Values beyond 16 bits are pinned, not wrapped: 40000 becomes 32767, where a bare cast would
    // give -25536.
    auto clamp16 = [](SInt32 v) { return SInt16(std::clamp<SInt32>(v, -32768, 32767)); };
    *rect = Rect{clamp16(l->top), clamp16(l->left), clamp16(l->bottom), clamp16(l->right)};
}

void WEOffsetLongRect(LongRect* rect, SInt32 h, SInt32 v) {
    VELMORA_STANDIN();
    rect->left += h;
    rect->right += h;
    rect->top += v;
    rect->bottom += v;
}

RgnHandle WEGetViewRgn(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    // The caller owns the new region. For an unknown record it is empty, and it is null when it
    // could not be made.
    RgnHandle copy = NewRgn();
    if (r && copy) CopyRgn(r->viewrgn, copy);
    return copy;
}

void WESetViewRgn(RgnHandle region, WEReference we) {
    VELMORA_STANDIN();
    // The shape is copied into the record's own region, so the caller keeps and disposes the one
    // it passed.
    if (record* r = find(we)) CopyRgn(region, r->viewrgn);
}

void WEUpdate(Handle, WEReference) { VELMORA_STANDIN(); }

SInt32 WECountLines(WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    return r ? SInt32(linestarts(*r).size()) : 0;
}

void WEGetLineRange(SInt32 index, SInt32* start, SInt32* end, WEReference we) {
    VELMORA_STANDIN();
    *start = *end = 0;
    record* r = find(we);
    if (!r) return;
    // The starts are worked out from the text at each call, so the answer needs no WECalText
    // first. A line includes its return: "ab\rcd" gives 0 to 3 and 3 to 5; an index out of range
    // gives 0 and 0.
    std::vector<SInt32> starts = linestarts(*r);
    if (index < 0 || std::size_t(index) >= starts.size()) return;
    *start = starts[std::size_t(index)];
    *end = std::size_t(index) + 1 < starts.size() ? starts[std::size_t(index) + 1] : length(*r);
}

SInt16 _WESetLineIndentLevel(SInt32 index, SInt16 level, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r || index < 0) return 0;
    // Levels can be set before WECalText has sized the table; lines added in between start at 0.
    if (r->indents.size() <= std::size_t(index)) r->indents.resize(std::size_t(index) + 1);
    SInt16 previous = r->indents[std::size_t(index)];
    r->indents[std::size_t(index)] = level;
    return previous;
}

void _WEInvalidateView(WEReference) { VELMORA_STANDIN(); }

OSErr WEBuildFontTable(Handle table, SInt32, WEReference we) {
    VELMORA_STANDIN();
    record* r = find(we);
    if (!r || !table) return paramErr;
    std::vector<SInt16> fonts;
    for (const run& x : r->runs)
        if (std::find(fonts.begin(), fonts.end(), x.style.tsFont) == fonts.end()) fonts.push_back(x.style.tsFont);
    // Room for a 16-byte header and 16 bytes per font comes first, so the vector's size is at each
    // step the offset where the next name goes. With two fonts the first name starts at 48; if it
    // has six bytes, the second starts at 54.
    std::vector<UInt8> bytes(16 + 16 * fonts.size());
    storerec(bytes.data() + 8, UInt32(fonts.size()));
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        Str255 name;
        GetFontName(fonts[i], name);
        // Worked out anew in each pass, because appending a name may move the vector's storage.
        // The entry is therefore filled before its name is appended.
        UInt8* e = bytes.data() + 16 + 16 * i;
        // Both numbers start out equal; WEUpdateFontTable later changes the second and leaves the
        // first as the key for the lookup.
        storerec(e, fonts[i]);
        storerec(e + 2, fonts[i]);
        storerec(e + 4, UInt32(bytes.size()));
        storerec(e + 8, UInt32(name[0]));
        bytes.insert(bytes.end(), name + 1, name + 1 + name[0]);
    }
    return PtrToXHand(bytes.data(), table, Size(bytes.size()));
}

OSErr WEUpdateFontTable(Handle table, SInt32, Boolean* changed) {
    VELMORA_STANDIN();
    *changed = false;
    const Size size = table ? GetHandleSize(table) : 0;
    if (size < 16) return paramErr;
    UInt8* p = deref(table);
    // The count in the table is limited to the entries that fit in the handle.
    const UInt32 count = std::min<UInt32>(loadrec<UInt32>(p + 8), UInt32((size - 16) / 16));
    for (UInt32 i = 0; i < count; ++i) {
        UInt8* e = p + 16 + 16 * i;
        const UInt32 offset = loadrec<UInt32>(e + 4), namelength = loadrec<UInt32>(e + 8);
        // Skips an entry whose name reaches outside the table or is too long for a Pascal string.
        // Comparing with the bytes left after offset avoids a sum that could overflow.
        if (offset > UInt32(size) || namelength > 255 || namelength > UInt32(size) - offset) continue;
        Str255 name;
        name[0] = UInt8(namelength);
        std::memcpy(name + 1, p + offset, namelength);
        SInt16 local = 0;
        GetFNum(name, &local);
        if (local == 0 && namelength) continue;  // unknown here: keep the number
        // Compared with the first number, which never changes here, so updating the same table
        // again gives the same answer.
        if (local != loadrec<SInt16>(e)) *changed = true;
        storerec(e + 2, local);
    }
    return noErr;
}

// Renumbers the scrap in place by the table's pairs, first number to second, so WEUpdateFontTable
// has to run before it. A font without an entry keeps its number.
OSErr WEUpdateStyleScrap(Handle scrap, Handle table) {
    VELMORA_STANDIN();
    const Size size = scrap ? GetHandleSize(scrap) : 0;
    const Size tablesize = table ? GetHandleSize(table) : 0;
    if (size < 2 || tablesize < 16) return paramErr;
    UInt8* p = deref(scrap);
    const UInt8* t = deref(table);
    const Size runs = std::min<Size>(loadrec<UInt16>(p), (size - 2) / 20);
    const UInt32 count = std::min<UInt32>(loadrec<UInt32>(t + 8), UInt32((tablesize - 16) / 16));
    for (Size i = 0; i < runs; ++i) {
        auto e = loadrec<ScrpSTElement>(p + 2 + 20 * i);
        for (UInt32 k = 0; k < count; ++k) {
            if (loadrec<SInt16>(t + 16 + 16 * k) != e.scrpFont) continue;
            e.scrpFont = loadrec<SInt16>(t + 16 + 16 * k + 2);
            // Stops at the first match so that a number is mapped once: with the pairs 3 to 5 and
            // 5 to 8, font 3 must become 5 and not go on to 8.
            break;
        }
        storerec(p + 2 + 20 * i, e);
    }
    return noErr;
}

// Installing hooks or object kinds leaves the record as it was; a tab stays an ordinary byte of
// the text.
void WEInstallTabHooks(WEReference, SInt16) { VELMORA_STANDIN(); }
void InstallPictureObject(WEReference) { VELMORA_STANDIN(); }
void InstallTIFFObject(WEReference) { VELMORA_STANDIN(); }
void InstallHyperlinkObjects(WEReference) { VELMORA_STANDIN(); }
void InstallIotaObject(WEReference) { VELMORA_STANDIN(); }

// Activation keeps no state, so the selection and typing style are the same before and after.
void WEActivate(WEReference) { VELMORA_STANDIN(); }
void WEDeactivate(WEReference) { VELMORA_STANDIN(); }
