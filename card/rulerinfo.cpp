/*
 * Reads the paragraph settings of a styled field as text, and applies parsed settings to such a
 * field. Both routes that start from a reference first choose a text record: the open field's, the
 * part's live one, or a temporary one built from the stored text. They then select the chunk, do
 * the work and put the old selection back. A temporary record belongs to the caller, which must
 * dispose of it, and after a change must first pack it back into the part.
 */
#include "card/rulerinfo.h"

#include "card/fieldactivation.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "script/objread.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "textengine/we.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct maprow {
    UInt32 mask;
    UInt32 mode;
};
// The two sets of bits differ, so a mask must never be passed to the engine as a mode: border
// style is 0x008 in a mask but 0x400 in a mode.
constexpr maprow modes[] = {{rulertextalign, 0x002},       {rulertextdirection, 0x001}, {rulerborderstyle, 0x400},
                            {rulerleftindent, 0x004},      {rulerrightindent, 0x008},   {rulerfirstlineindent, 0x010},
                            {rulerlinespacing, 0x020},     {rulerspacebefore, 0x040},   {rulerspaceafter, 0x080}};

// Codes 0 and -2 both read as left, so the word does not tell them apart.
const char* alignword(SInt8 code) {
    switch (code) {
    case -2:
    case 0: return "left";
    case -1: return "right";
    case 1: return "center";
    case 2: return "full";
    default: return "unknown";
    }
}
const char* directionword(SInt8 code) {
    switch (code) {
    case -1: return "rightToLeft";
    case 0: return "leftToRight";
    case 1: return "default";
    default: return "unknown";
    }
}
const char* borderword(UInt8 code) {
    static const char* const words[] = {"none", "thin", "dotted", "thick"};
    return code < 4 ? words[code] : "unknown";
}

// The shift drops the fraction and rounds down, so 12.75 gives 12 and -0.5 gives -1.
std::string whole(Fixed f) { return std::to_string(SInt32(f) >> 16); }

// A bit clear in same means the paragraphs of the selection differ in that setting, so the value
// in r is not used and the answer is "mixed". An unknown token gives an empty string.
std::string valueof(UInt16 token, const WERuler& r, UInt32 same) {
    auto mixed = [&](UInt32 mode) { return (same & mode) == 0; };
    switch (token) {
    case tktextalign: return mixed(0x002) ? "mixed" : alignword(r.alignment);
    case tktextdirection: return mixed(0x001) ? "mixed" : directionword(r.direction);
    case tkborderstyle: return mixed(0x400) ? "mixed" : borderword(r.border);
    case tkleftindent: return mixed(0x004) ? "mixed" : whole(r.leftIndent);
    case tkrightindent: return mixed(0x008) ? "mixed" : whole(r.rightIndent);
    case tkfirstlineindent: return mixed(0x010) ? "mixed" : whole(r.firstLineIndent);
    case tklinespacing: {
        if (mixed(0x020)) return "mixed";
        char b[40];
        // The record holds the spacing beyond single, in 16.16 fixed point: 0 prints 1.0000 and
        // 0x8000 prints 1.5000.
        std::snprintf(b, sizeof b, "%0.4f", double(r.lineSpacing) / 65536.0 + 1.0);
        return b;
    }
    case tkspacebefore: return mixed(0x040) ? "mixed" : whole(r.spaceBefore);
    case tkspaceafter: return mixed(0x080) ? "mixed" : whole(r.spaceAfter);
    default: return {};
    }
}

} // namespace

// Bits without a row in the table are dropped. For example, 0x018 (border style and left indent)
// becomes 0x404.
UInt32 rulermode(UInt32 mask) {
    UInt32 mode = 0;
    for (const maprow& m : modes)
        if (mask & m.mask) mode |= m.mode;
    return mode;
}

Size GetRulerInfoFromWERec(WEReference we, Handle text, UInt16 token) {
    // 0x4FF is the union of the nine mode bits in the table, so every setting is asked about in
    // one call.
    UInt32 same = 0x4FF;
    WERuler r{};
    WEContinuousRuler(&same, &r, we);
    std::string out;
    if (token == tkrulerinfo) {
        static constexpr struct {
            UInt16 token;
            const char* key;
        } keys[] = {{tktextalign, "textAlign"},     {tktextdirection, "textDirection"},
                    {tkborderstyle, "borderStyle"}, {tkleftindent, "leftIndent"},
                    {tkrightindent, "rightIndent"}, {tkfirstlineindent, "firstLineIndent"},
                    {tklinespacing, "lineSpacing"}, {tkspacebefore, "spaceBefore"},
                    {tkspaceafter, "spaceAfter"}};
        for (const auto& k : keys) out += std::string(k.key) + "=" + valueof(k.token, r, same) + "\r";
    } else {
        out = valueof(token, r, same) + "\r";
    }
    // Each branch ends its text with a return, even for an unknown token, so there is always a
    // character to remove.
    out.pop_back();
    if (PtrAndHand(out.data(), text, Size(out.size())) != noErr) return GetHandleSize(text);
    return GetHandleSize(text);
}

Boolean ApplyRulerInfoToWERec(WEReference we, const rulersettings* settings) {
    if (!settings) return false;
    const UInt32 mode = rulermode(settings->mask);
    // A mask that names no known field leaves the record unmarked, and the caller then packs
    // nothing.
    if (!mode) return false;
    (void)WESetRuler(mode, &settings->format, we); // a failed change leaves the paragraphs as they were
    SetWERecDirtyFlag(we, 1);
    return true;
}

namespace {

// The record a ruler reads or changes: the open field's, the part's live
// one, or one made from the stored text (temporary set).
SInt16 chooserecord(objread* ref, spot* part, bool* open, bool* temporary, WEReference* out) {
    if (ref->kind != objpart || !getspot(ref->partlist, ref->partindex, part)) return errnopart;
    if (part->cls != 2 || (part->style != 300 && part->style != 301) || !allowsobjects(part)) return errnotapplicable;
    *open = readisfield(ref) != 0;
    *temporary = false;
    if (*open) {
        *out = mainglobals.fieldwe;
        return *out ? 0 : errnullhandle;
    }
    if (WEReference live = getreadwerec(ref)) {
        *out = live;
        return 0;
    }
    // The temporary record is built from the stored text, so text still held in the part's text
    // record has to be packed there first.
    if (part->textrec && !usesnewtext(part)) (void)putdownspotwerec(part, 1);  // not the open field (answered above): packing cannot fail
    LongRect dest, view;
    longdestview(part, &dest, &view);
    // The record is packed back or read for its paragraphs: only the whole
    // stored text will do.
    *out = createwholewerec(part, &dest, &view);
    if (!*out) return errnomemory;
    *temporary = true;
    return 0;
}

// Selects the reference's chunk (the stored text's style header taken off
// for a field that is not open), or the whole text of a field not open.
void selectchunk(const objread* ref, const spot& part, bool open, WEReference we) {
    const SInt32 length = WEGetTextLength(we);
    if (ref->chunkflag) {
        // For a field that is not open, the chunk's offsets count from the start of the stored
        // text, header included. With a 20-byte header, 25 to 30 becomes 5 to 10; the clamp cuts
        // that to 5 to 8 when the text is 8 long.
        const SInt32 header = open ? 0 : SInt32(packedtextoffset(part.contents));
        WESetSelection(std::clamp<SInt32>(SInt32(ref->start) - header, 0, length),
                       std::clamp<SInt32>(SInt32(ref->end) - header, 0, length), we);
    } else if (!open) {
        WESetSelection(0, length, we);
    }
}

} // namespace

SInt16 rulerinfoofread(objread* ref, UInt16 token, Handle text) {
    spot part{};
    bool open = false, temporary = false;
    WEReference we;
    // An error leaves no temporary record behind, so returning here leaks nothing.
    if (SInt16 err = chooserecord(ref, &part, &open, &temporary, &we)) return err;
    SInt32 s0 = 0, e0 = 0;
    WEGetSelection(&s0, &e0, we);
    {
        HiddenPen hidden;
        selectchunk(ref, part, open, we);
        GetRulerInfoFromWERec(we, text, token);
        WESetSelection(s0, e0, we);
    }
    if (temporary) WEDispose(we);
    return 0;
}

SInt16 ApplyRulerInfoToRead(objread* ref, const rulersettings* settings) {
    spot part{};
    bool open = false, temporary = false;
    WEReference we;
    if (SInt16 err = chooserecord(ref, &part, &open, &temporary, &we)) return err;
    // A composition still open in the field is confirmed before the chunk is
    // selected: the change would confirm it with the chunk selected, and the
    // confirmation would move the selection to the end of the composed text.
    if (open && ref->chunkflag) WEStopInlineSession(we);
    // Read only after the composition is confirmed, so the selection restored below is the one the
    // confirmation left.
    SInt32 s0 = 0, e0 = 0;
    WEGetSelection(&s0, &e0, we);
    bool applied = false;
    {
        HiddenPen hidden;
        const bool scrolling = part.style == 301;
        // Redraw stays off until the old selection is back, so the passing selection of the chunk
        // is not drawn.
        if (scrolling) WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
        selectchunk(ref, part, open, we);
        applied = ApplyRulerInfoToWERec(we, settings);
        WESetSelection(s0, e0, we);
        if (scrolling) WEFeatureFlag(weFInhibitRedraw, weBitClear, we);
    }
    if (!temporary) {
        LongRect dest, view;
        WEGetDestRect(&dest, we);
        WEGetViewRect(&view, we);
        Rect margins{};
        fldmargins(&part, &margins);
        // New indents or spacing can change the height of the text and leave a gap at the top or
        // bottom of the view. With a view bottom of 200 and a margin of 4, text ending at 150
        // passes the test.
        if (dest.top > view.top + margins.top || dest.bottom < view.bottom - margins.bottom) {
            WESelView(we);
            if (ref->location.window) WEUpdate(RgnHandle(), we);
        }
        return 0;
    }
    SInt16 err = 0;
    if (applied) {
        // Short of memory the part keeps its stored text.
        if (wepackpart(&part, we, true) != noErr) err = errnomemory;
        // The part here is a local copy, so clearing its text record takes effect in the list only
        // through storeentry.
        part.textrec = 0;
        storeentry(ref->partlist, ref->partindex, part);
    }
    WEDispose(we);
    return err;
}
