// Stand-in: the engine's putting, flavor and attribute layers replace this
// file. It puts plain text with its 'styl' or 'WEcf' runs into the real
// record through the splicing primitives, and streams the range flavors the
// player stores: 'TEXT', 'styl', 'WEcf' (six 32-bit words per run: start,
// font, face << 16 | size, red << 16 | green, blue, height << 16 | ascent),
// 'WEpf' (the alignment and a zero word); 'WEst' and 'WEru' are empty streams.
#include "platform/fonts.h"
#include "storage/records.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Style scraps are decoded into lists of runs sorted by start, and these lists are clipped to the
// length of the text and laid over it one run at a time. The other direction reads the record's
// own runs, makes their starts relative to the range asked for and packs them into the bytes of
// the chosen flavor. Both directions share the same two layouts, so what is streamed out can be
// put back in. Edits save undo state first, then delete, insert, style and redraw, fetching the
// record pointer again after calls that may move its block.
struct run {
    SInt32 start;
    TextStyle style;
};
using runlist = std::vector<run>;

// One mode serves each run laid down: font, face, size and color are what the decoded scraps
// carry, so these are the attributes asked for.
constexpr UInt32 scrapmode = weDoFont | weDoFace | weDoSize | weDoColor | weDoReplaceFace;

runlist fromscrap(Handle scrap) {
    runlist out;
    Size size = 0;
    const UInt8* p = scrap ? derefreadsize(scrap, &size) : nullptr;
    if (!p || size < 2) return out;
    // The count in the header is trusted only as far as the block reaches: a count of 5 in a block
    // of 42 bytes gives (42 - 2) / 20 = 2 runs.
    const Size n = std::min<Size>(loadrec<UInt16>(p), (size - 2) / 20);
    for (Size i = 0; i < n; ++i) {
        const auto e = loadrec<ScrpSTElement>(p + 2 + 20 * i);
        TextStyle s{};
        s.tsFont = e.scrpFont;
        s.tsFace = e.scrpFace;
        s.tsSize = e.scrpSize;
        s.tsColor = e.scrpColor;
        out.push_back({e.scrpStartChar, s});
    }
    // applyruns takes the next run's start as the end of this one, so the list must be in order.
    // Being stable, the sort keeps runs with equal starts as they came; the earlier ones turn out
    // empty and the last one counts.
    std::stable_sort(out.begin(), out.end(), [](const run& a, const run& b) { return a.start < b.start; });
    return out;
}

constexpr int wordsperrun = 6;

runlist fromcharformats(Handle h) {
    runlist out;
    Size size = 0;
    const UInt8* p = h ? derefreadsize(h, &size) : nullptr;
    // There is no count in this flavor; it follows from the size, and trailing bytes short of a
    // whole run are ignored.
    const Size n = p ? size / (4 * wordsperrun) : 0;
    for (Size i = 0; i < n; ++i) {
        UInt32 w[wordsperrun];
        std::memcpy(w, p + i * 4 * wordsperrun, sizeof w);
        TextStyle s{};
        s.tsFont = SInt16(w[1]);
        // Face and size share a word: 0x0001000C gives face 1 and size 12. The last word, height
        // and ascent, is not used, since a text style has no place for them.
        s.tsFace = Style(w[2] >> 16);
        s.tsSize = SInt16(w[2]);
        s.tsColor = RGBColor{UInt16(w[3] >> 16), UInt16(w[3]), UInt16(w[4])};
        out.push_back({SInt32(w[0]), s});
    }
    std::stable_sort(out.begin(), out.end(), [](const run& a, const run& b) { return a.start < b.start; });
    return out;
}

// The runs of [start, end) with their starts relative to start, and the
// metrics of each style.
struct fullrun {
    SInt32 start;
    WERunAttributes attrs;
};
std::vector<fullrun> runsof(SInt32 start, SInt32 end, WEReference we) {
    std::vector<fullrun> out;
    WERec* r = werec(we);
    for (SInt32 i = WEOffsetToRun(start, we); i < r->nRuns; ++i) {
        WERunAttributes a;
        _WEGetIndStyle(i, &a, we);
        // The first run is taken before the end is looked at, so an empty range still reports the
        // style at its start.
        if (!out.empty() && a.runStart >= end) break;
        // A run that began before the range is reported at 0. With runs at 0, 4 and 10 and a range
        // of 6 to 12, the result starts at 0 and 4.
        out.push_back({std::max<SInt32>(a.runStart - start, 0), a});
    }
    return out;
}

// Lays the runs over the text put at offset (length bytes).
void applyruns(const runlist& runs, SInt32 offset, SInt32 length, WEReference we) {
    for (std::size_t k = 0; k < runs.size(); ++k) {
        const SInt32 s = std::clamp<SInt32>(runs[k].start, 0, length);
        // A run reaches to the start of the next one and the last to the end of the text: starts 0
        // and 5 over 8 bytes give 0 to 5 and 5 to 8. Clamping from s keeps the end from falling
        // before the start.
        const SInt32 e = k + 1 < runs.size() ? std::clamp<SInt32>(runs[k + 1].start, s, length) : length;
        // Empty runs are skipped, except the first one over empty text, whose style is still
        // passed on with an empty range.
        if (s >= e && !(length == 0 && k == 0)) continue;
        WEStyle style{};
        wetextstyletostyle(runs[k].style, &style);
        _WESetStyleRange(offset + s, offset + e, scrapmode, &style, we);
    }
}

} // namespace

OSErr WEPut(SInt32 start, SInt32 end, const void* text, SInt32 count, UInt32, UInt32, SInt32 flavorCount,
            const FourCharCode* flavorTypes, const Handle* flavorHandles, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    runlist inserted;
    // The first flavor that yields a run wins; one that decodes to nothing lets a later one try.
    // The encoding and the options are not looked at here.
    for (SInt32 i = 0; i < flavorCount && inserted.empty(); ++i) {
        if (flavorTypes[i] == FOUR_CHAR_CODE("styl")) inserted = fromscrap(flavorHandles[i]);
        else if (flavorTypes[i] == FOUR_CHAR_CODE("WEcf")) inserted = fromcharformats(flavorHandles[i]);
    }
    // Only both ends at -1 mean the selection. A single -1 is pinned like another out-of-range
    // offset, to 0 for start and to start for end.
    if (start == -1 && end == -1) {
        start = r->selStart;
        end = r->selEnd;
    }
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    count = std::max<SInt32>(count, 0);
    if (!text) count = 0;
    // Text put over a range takes the typing style when one is set, else the
    // style of the character before it.
    const bool typing = (r->flags & weFNullStyleValid) != 0;
    _WEModify(start, end, count, weAKUnspecified, weSaveAll, we);
    r = werec(we);
    if (OSErr err = _WEDeleteRange(start, end, we)) return err;
    r = werec(we);
    if (!typing) r->flags &= ~weFNullStyleValid;
    if (OSErr err = _WEInsertText(start, text, count, we)) return err;
    // The runs are relative to the inserted text, so they can be laid only once it is in, with
    // start added to each.
    applyruns(inserted, start, count, we);
    r = werec(we);
    r->selStart = r->selEnd = start + count;
    r->flags &= ~weFNullStyleValid;
    return _WERedraw(start, start + count, we);
}

OSErr WEDelete(WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    // Returns before the undo call, so deleting nothing leaves no action behind.
    if (r->selStart == r->selEnd) return noErr;
    const SInt32 start = r->selStart;
    _WEModify(start, r->selEnd, 0, weAKClear, weSaveAll, we);
    r = werec(we);
    if (OSErr err = _WEDeleteRange(start, r->selEnd, we)) return err;
    r = werec(we);
    r->selStart = r->selEnd = start;
    return _WERedraw(start, start, we);
}

OSErr WEUseStyleScrap(Handle scrap, WEReference we) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    const runlist runs = fromscrap(scrap);
    // A null or empty scrap changes nothing and is no error. Otherwise the runs are laid over the
    // whole text from offset 0, not over the selection.
    if (runs.empty()) return noErr;
    applyruns(runs, 0, r->textLength, we);
    return noErr;
}

OSErr WEStreamRange(SInt32 start, SInt32 end, FourCharCode flavor, UInt32, Handle out, WEReference we) {
    WERec* r = werec(we);
    if (!r || !out) return paramErr;
    if (start == -1 && end == -1) {
        start = r->selStart;
        end = r->selEnd;
    }
    start = _WEPinInRange(start, 0, r->textLength);
    end = _WEPinInRange(end, start, r->textLength);
    switch (flavor) {
    case FOUR_CHAR_CODE("TEXT"): {
        // The text is copied out first because PtrToXHand resizes a handle, which may move the
        // block the text pointer leads into.
        std::vector<UInt8> bytes(wetext(r) + start, wetext(r) + end);
        return PtrToXHand(bytes.data(), out, Size(bytes.size()));
    }
    case FOUR_CHAR_CODE("styl"): {
        const auto runs = runsof(start, end, we);
        // Two bytes of count, then 20 for each run, the layout fromscrap reads: three runs take 62
        // bytes.
        std::vector<UInt8> bytes(2 + 20 * runs.size());
        storerec(bytes.data(), UInt16(runs.size()));
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const WEStyle& s = runs[i].attrs.runAttrs;
            ScrpSTElement e{};
            e.scrpStartChar = runs[i].start;
            e.scrpHeight = runs[i].attrs.runHeight;
            e.scrpAscent = runs[i].attrs.runAscent;
            e.scrpFont = s.tsFont;
            e.scrpFace = Style(s.tsFace);
            e.scrpSize = s.tsSize;
            e.scrpColor = s.tsColor;
            storerec(bytes.data() + 2 + 20 * i, e);
        }
        return PtrToXHand(bytes.data(), out, Size(bytes.size()));
    }
    case FOUR_CHAR_CODE("WEcf"): {
        std::vector<UInt32> words;
        for (const fullrun& x : runsof(start, end, we)) {
            const WEStyle& s = x.attrs.runAttrs;
            // The inner casts to 16 bits stop a negative value from filling the upper half: font
            // -1 is stored as 0x0000FFFF, and a negative size would otherwise overwrite the face
            // beside it.
            words.insert(words.end(), {UInt32(x.start), UInt32(UInt16(s.tsFont)), UInt32(s.tsFace) << 16 | UInt16(s.tsSize),
                                       UInt32(s.tsColor.red) << 16 | s.tsColor.green, s.tsColor.blue,
                                       UInt32(UInt16(x.attrs.runHeight)) << 16 | UInt16(x.attrs.runAscent)});
        }
        return PtrToXHand(words.data(), out, Size(words.size() * 4));
    }
    case FOUR_CHAR_CODE("WEpf"): {
        WEParaInfo para;
        _WEGetExtParaInfo(start, &para, we);
        // The alignment is widened with its sign, so -1 is stored as 0xFFFFFFFF. Only the
        // paragraph at the start of the range is reported.
        const UInt32 words[2] = {UInt32(SInt32(para.paraRuler.alignment)), 0};
        return PtrToXHand(words, out, sizeof words);
    }
    case FOUR_CHAR_CODE("WEst"):
    case FOUR_CHAR_CODE("WEru"): {
        const UInt32 header[6] = {0, 0, 0, FOUR_CHAR_CODE("list"), 0, 0};
        return PtrToXHand(header, out, sizeof header);
    }
    default: return paramErr;
    }
}

OSErr WECopyRange(SInt32 start, SInt32 end, Handle text, Handle styles, Handle, WEReference we) {
    // Either handle may be null to leave that part out. A failure on the text returns before the
    // styles are touched.
    if (text)
        if (OSErr err = WEStreamRange(start, end, FOUR_CHAR_CODE("TEXT"), 0, text, we)) return err;
    if (styles) return WEStreamRange(start, end, FOUR_CHAR_CODE("styl"), 0, styles, we);
    return noErr;
}

OSErr WEGetOneAttribute(SInt32 offset, FourCharCode tag, void* value, Size size, WEReference we) {
    WERec* r = werec(we);
    if (!r || tag != FOUR_CHAR_CODE("pjst") || size < Size(sizeof(FourCharCode))) return paramErr;
    WEParaInfo para;
    // An offset of -1 asks about the paragraph at the start of the selection.
    _WEGetExtParaInfo(offset == -1 ? r->selStart : offset, &para, we);
    // Stays the answer for an alignment that none of the cases names.
    FourCharCode code = FOUR_CHAR_CODE("deft");
    switch (para.paraRuler.alignment) {
    case weFlushLeft: code = FOUR_CHAR_CODE("left"); break;
    case weFlushRight: code = FOUR_CHAR_CODE("rght"); break;
    case weCenter: code = FOUR_CHAR_CODE("cent"); break;
    case weJustify: code = FOUR_CHAR_CODE("full"); break;
    default: break;
    }
    std::memcpy(value, &code, sizeof code);
    return noErr;
}

void WEInstallTabHooks(WEReference, SInt16) {}
void InstallPictureObject(WEReference) {}
void InstallTIFFObject(WEReference) {}
void InstallHyperlinkObjects(WEReference) {}
void InstallIotaObject(WEReference) {}
