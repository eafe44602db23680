// The text engine has no attribute calls by tag yet: the attributes are
// mapped here onto its style and ruler records. Attributes those records do
// not hold (keep, widow control, hyphenation, tabs, language texts, border
// kinds beyond solid, dotted and thick) are dropped when set and not written.
#include "richtext/rtfengine.h"

#include "platform/memory.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <cstring>

namespace {

SInt8 alignmentof(FourCharCode code) {
    switch (code) {
    case FOUR_CHAR_CODE("cent"):
        return weCenter;
    case FOUR_CHAR_CODE("rght"):
        return weFlushRight;
    case FOUR_CHAR_CODE("full"):
        return weJustify;
    case FOUR_CHAR_CODE("left"):
        return weFlushLeft;
    default:
        return weFlushDefault;
    }
}

FourCharCode alignmentcode(SInt8 alignment) {
    switch (alignment) {
    case weCenter:
        return FOUR_CHAR_CODE("cent");
    case weFlushRight:
        return FOUR_CHAR_CODE("rght");
    case weJustify:
        return FOUR_CHAR_CODE("full");
    case weFlushLeft:
        return FOUR_CHAR_CODE("left");
    default:
        return FOUR_CHAR_CODE("deft");
    }
}

template <typename T> T get(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T> void put(void* p, SInt32 size, T v) {
    if (size >= SInt32(sizeof v)) std::memcpy(p, &v, sizeof v);
}

enum : UInt8 { extrastrike = 1, extradoublestrike = 2, extrasmallcaps = 4, extraallcaps = 8 };

} // namespace

OSErr EngineTextTarget::Put(const void* text, SInt32 length) {
    return WEPut(-1, -1, text, length, 0xFFF, 2, 0, nullptr, nullptr, we);
}

OSErr EngineTextTarget::SetAttributes(SInt32 start, SInt32 end, SInt32 count,
                                      const FourCharCode* tags, const void* const* values,
                                      const SInt32*) {
    WEStyle style{};
    UInt32 mode = 0;
    WERuler ruler;
    std::memset(&ruler, 0, sizeof ruler);
    UInt32 rulermode = 0;
    UInt8 face = 0, extra = 0;
    bool hasface = false;
    for (SInt32 i = 0; i < count; ++i) {
        const void* v = values[i];
        const auto flag = [&](UInt8 bit) {
            hasface = true;
            if (get<UInt8>(v)) face |= bit;
        };
        const auto extraflag = [&](UInt8 bit) {
            if (get<UInt8>(v)) extra |= bit;
            mode |= weDoExtraFace | weDoExtraFaceMask;
        };
        switch (tags[i]) {
        case FOUR_CHAR_CODE("font"):
            style.tsFont = get<SInt16>(v), mode |= weDoFont;
            break;
        case FOUR_CHAR_CODE("ptsz"):
            style.tsSize = SInt16(get<Fixed>(v) >> 16), mode |= weDoSize;
            break;
        case FOUR_CHAR_CODE("bold"):
            flag(bold);
            break;
        case FOUR_CHAR_CODE("ital"):
            flag(italic);
            break;
        case FOUR_CHAR_CODE("undl"):
            flag(underline);
            break;
        case FOUR_CHAR_CODE("outl"):
            flag(outline);
            break;
        case FOUR_CHAR_CODE("shad"):
            flag(shadow);
            break;
        case FOUR_CHAR_CODE("cond"):
            flag(condense);
            break;
        case FOUR_CHAR_CODE("pexp"):
            flag(extend);
            break;
        case FOUR_CHAR_CODE("strk"):
            extraflag(extrastrike);
            break;
        case FOUR_CHAR_CODE("dstr"):
            extraflag(extradoublestrike);
            break;
        case FOUR_CHAR_CODE("smcp"):
            extraflag(extrasmallcaps);
            break;
        case FOUR_CHAR_CODE("alcp"):
            extraflag(extraallcaps);
            break;
        case FOUR_CHAR_CODE("colr"):
            style.tsColor = get<RGBColor>(v), mode |= weDoColor;
            break;
        case FOUR_CHAR_CODE("pbcl"):
            style.tsBackColor = get<RGBColor>(v), mode |= weDoBackgroundColor;
            break;
        case FOUR_CHAR_CODE("pptm"):
            style.tsTransferMode = get<SInt16>(v), mode |= weDoTransferMode;
            break;
        case FOUR_CHAR_CODE("xshf"):
            style.tsShift = SInt16(get<Fixed>(v) >> 16), mode |= weDoBaselineShift;
            break;
        case FOUR_CHAR_CODE("pjst"):
            ruler.alignment = alignmentof(get<FourCharCode>(v)), rulermode |= weDoAlignment;
            break;
        case FOUR_CHAR_CODE("LDIR"): {
            const FourCharCode d = get<FourCharCode>(v);
            ruler.direction =
                SInt8(d == FOUR_CHAR_CODE("R->L") ? -1 : 0); // left to right is the default
            rulermode |= weDoDirection;
            break;
        }
        case FOUR_CHAR_CODE("spbe"):
            ruler.spaceBefore = get<Fixed>(v), rulermode |= weDoSpaceBefore;
            break;
        case FOUR_CHAR_CODE("spaf"):
            ruler.spaceAfter = get<Fixed>(v), rulermode |= weDoSpaceAfter;
            break;
        case FOUR_CHAR_CODE("ledg"):
            ruler.lineSpacing = get<Fixed>(v), rulermode |= weDoLineSpacing;
            break;
        case FOUR_CHAR_CODE("lein"):
            ruler.leftIndent = get<Fixed>(v), rulermode |= weDoLeftIndent;
            break;
        case FOUR_CHAR_CODE("riin"):
            ruler.rightIndent = get<Fixed>(v), rulermode |= weDoRightIndent;
            break;
        case FOUR_CHAR_CODE("fidt"):
            ruler.firstLineIndent = get<Fixed>(v), rulermode |= weDoFirstLineIndent;
            break;
        case FOUR_CHAR_CODE("BBRD"): {
            const FourCharCode b = get<FourCharCode>(v);
            ruler.border = UInt8(b == FOUR_CHAR_CODE("SLDL")   ? 1
                                 : b == FOUR_CHAR_CODE("DTDL") ? 2
                                 : b == FOUR_CHAR_CODE("THKL") ? 3
                                                               : 0);
            rulermode |= weDoBorder;
            break;
        }
        default:
            break;
        }
    }
    if (hasface) style.tsFace = face, mode |= weDoFace | weDoReplaceFace;
    style.tsExtraFace = extra;
    style.tsExtraFaceMask = 0xFF;
    WERec* r = werec(we);
    if (!r) return paramErr;
    if (start == -1 && end == -1) {
        start = r->selStart;
        end = r->selEnd;
    }
    if (mode) {
        if (start == end) {
            _WESynchNullStyle(we);
            r = werec(we);
            WEStyle typing = r->nullStyle.style;
            _WECopyStyle(&style, &typing, 0, mode);
            WENullStyle entry{0, 0, typing};
            _WECalcFontMetrics(&entry, we);
            r = werec(we);
            r->nullStyle = entry;
            if (r->textLength == 0) {
                if (OSErr err = _WESetStyleRange(0, 0, weDoAllStyle, &typing, we)) return err;
                r = werec(we);
            }
            r->flags |= weFNullStyleValid;
        } else if (OSErr err = _WESetStyleRange(start, end, mode, &style, we)) {
            return err;
        }
    }
    if (rulermode)
        if (OSErr err = _WESetRulerRange(start, end, rulermode, &ruler, we)) return err;
    return noErr;
}

OSErr EngineTextTarget::SetProperty(OSType creator, OSType tag, Size size, const void* value) {
    return WESetProperty(creator, tag, size, value, we);
}

SInt16 EngineTextTarget::FeatureFlag(SInt16 feature, SInt16 action) {
    return WEFeatureFlag(feature, action, we);
}

void EngineTextTarget::SetSelection(SInt32 start, SInt32 end) {
    WESetSelection(start, end, we);
}

OSErr EngineTextTarget::CalText() {
    return WECalText(we);
}

// The record keeps no tab width of its own yet: tabs stay at the engine's.
OSErr EngineTextTarget::SetTabSize(SInt16) {
    return noErr;
}

// Embedded objects are not read into records yet.
Boolean EngineTextTarget::AllowObjects() {
    return false;
}

void EngineTextTarget::GetSelection(SInt32* start, SInt32* end) {
    WEGetSelection(start, end, we);
}

SInt32 EngineTextTarget::TextLength() {
    return WEGetTextLength(we);
}

OSErr EngineTextTarget::StreamText(SInt32 start, SInt32 end, Handle out) {
    return WEStreamRange(start, end, FOUR_CHAR_CODE("TEXT"), 0, out, we);
}

OSErr EngineTextTarget::GetAttributes(SInt32 offset, SInt32 count, const FourCharCode* tags,
                                      void* const* values, const SInt32* sizes) {
    WERec* r = werec(we);
    if (!r) return paramErr;
    WERunAttributes run;
    _WEGetIndStyle(WEOffsetToRun(offset, we), &run, we);
    WEParaInfo para;
    _WEGetIndRuler(WEOffsetToParaRun(offset, we), &para, we);
    const WEStyle& s = run.runAttrs;
    const WERuler& p = para.paraRuler;
    for (SInt32 i = 0; i < count; ++i) {
        void* v = values[i];
        const SInt32 n = sizes[i];
        const auto flag = [&](bool on) { put<UInt8>(v, n, on ? 1 : 0); };
        switch (tags[i]) {
        case FOUR_CHAR_CODE("font"):
            put<SInt16>(v, n, s.tsFont);
            break;
        case FOUR_CHAR_CODE("ptsz"):
            put<Fixed>(v, n, Fixed(UInt32(UInt16(s.tsSize)) << 16));
            break;
        case FOUR_CHAR_CODE("bold"):
            flag(s.tsFace & bold);
            break;
        case FOUR_CHAR_CODE("ital"):
            flag(s.tsFace & italic);
            break;
        case FOUR_CHAR_CODE("undl"):
            flag(s.tsFace & underline);
            break;
        case FOUR_CHAR_CODE("outl"):
            flag(s.tsFace & outline);
            break;
        case FOUR_CHAR_CODE("shad"):
            flag(s.tsFace & shadow);
            break;
        case FOUR_CHAR_CODE("cond"):
            flag(s.tsFace & condense);
            break;
        case FOUR_CHAR_CODE("pexp"):
            flag(s.tsFace & extend);
            break;
        case FOUR_CHAR_CODE("strk"):
            flag(s.tsExtraFace & extrastrike);
            break;
        case FOUR_CHAR_CODE("dstr"):
            flag(s.tsExtraFace & extradoublestrike);
            break;
        case FOUR_CHAR_CODE("smcp"):
            flag(s.tsExtraFace & extrasmallcaps);
            break;
        case FOUR_CHAR_CODE("alcp"):
            flag(s.tsExtraFace & extraallcaps);
            break;
        case FOUR_CHAR_CODE("colr"):
            put<RGBColor>(v, n, s.tsColor);
            break;
        case FOUR_CHAR_CODE("pbcl"):
            put<RGBColor>(v, n, s.tsBackColor);
            break;
        case FOUR_CHAR_CODE("pptm"):
            put<SInt16>(v, n, s.tsTransferMode);
            break;
        case FOUR_CHAR_CODE("xshf"):
            put<Fixed>(v, n, Fixed(UInt32(SInt32(s.tsShift)) << 16));
            break;
        case FOUR_CHAR_CODE("pjst"):
            put<FourCharCode>(v, n, alignmentcode(p.alignment));
            break;
        case FOUR_CHAR_CODE("LDIR"):
            put<FourCharCode>(v, n,
                              p.direction < 0 ? FOUR_CHAR_CODE("R->L") : FOUR_CHAR_CODE("deft"));
            break;
        case FOUR_CHAR_CODE("spbe"):
            put<Fixed>(v, n, p.spaceBefore);
            break;
        case FOUR_CHAR_CODE("spaf"):
            put<Fixed>(v, n, p.spaceAfter);
            break;
        case FOUR_CHAR_CODE("ledg"):
            put<Fixed>(v, n, p.lineSpacing);
            break;
        case FOUR_CHAR_CODE("lein"):
            put<Fixed>(v, n, p.leftIndent);
            break;
        case FOUR_CHAR_CODE("riin"):
            put<Fixed>(v, n, p.rightIndent);
            break;
        case FOUR_CHAR_CODE("fidt"):
            put<Fixed>(v, n, p.firstLineIndent);
            break;
        case FOUR_CHAR_CODE("BBRD"): {
            static const FourCharCode borders[] = {FOUR_CHAR_CODE("NONE"), FOUR_CHAR_CODE("SLDL"),
                                                   FOUR_CHAR_CODE("DTDL"), FOUR_CHAR_CODE("THKL")};
            put<FourCharCode>(v, n, borders[p.border & 3]);
            break;
        }
        default:
            break;
        }
    }
    return noErr;
}

OSErr EngineTextTarget::GetProperty(OSType creator, OSType tag, Size* size, void* value) {
    return WEGetProperty(creator, tag, size, value, we);
}

SInt32 EngineTextTarget::CountRuns() {
    return WECountRuns(we);
}
void EngineTextTarget::GetRunRange(SInt32 index, SInt32* start, SInt32* end) {
    WEGetRunRange(index, start, end, we);
}
SInt32 EngineTextTarget::CountParaRuns() {
    return WECountParaRuns(we);
}
void EngineTextTarget::GetParaRunRange(SInt32 index, SInt32* start, SInt32* end) {
    WEGetParaRunRange(index, start, end, we);
}
SInt32 EngineTextTarget::OffsetToRun(SInt32 offset) {
    return WEOffsetToRun(offset, we);
}
SInt32 EngineTextTarget::OffsetToParaRun(SInt32 offset) {
    return WEOffsetToParaRun(offset, we);
}
