// The commonProps function: the property values that all selected parts of
// a window have in common, as a property listing with an empty value where
// they differ.
#include "commands/sysfun.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "properties/heldref.h"
#include "properties/listings.h"
#include "properties/valuewords.h"
#include "render/controlsettings.h"
#include "render/spot.h"
#include "script/objread.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"

#include <string>
#include <vector>

namespace {

enum group : UInt8 { gall, gbuttons, gfields, ggraphics, gnobuttons, gnofields, gnographics };
enum form : UInt8 { fnumber, fbool, fword };

// One examined part and what the walk needs of it.
struct examined {
    spot s;
    SInt16 fillpat, penpat; // pattern numbers
};

struct state {
    std::vector<examined> parts; // the examined list
    UInt16 workgroup = 0;
    bool editback = false;
    std::string text;
};

using valueof = SInt64 (*)(const examined&);
using props::patonum;
using props::pointstext;
using eligibleof = bool (*)(const spot&);
using wordof = std::string (*)(SInt64 value, const spot& reference);

struct linedef {
    const char* name;
    group g;
    eligibleof eligible;
    valueof value;
    form f;
    wordof word;
};

bool grouphas(group g, UInt16 w) {
    switch (g) {
    case gall: return true;
    case gbuttons: return w == 1;
    case gfields: return w == 2;
    case ggraphics: return w == 4;
    case gnobuttons: return !(w & 1);
    case gnofields: return !(w & 2);
    case gnographics: return !(w & 4);
    }
    return false;
}

bool isv4(const spot& s) { return isversion4button(s); }
bool notv4(const spot& s) { return !isv4(s); }
bool style(const spot& s, std::initializer_list<int> styles) {
    for (int st : styles)
        if (s.style == st) return true;
    return false;
}

std::string pstr(ConstStr255Param s) { return std::string(reinterpret_cast<const char*>(s + 1), s[0]); }

template <UInt32 bit> SInt64 flag(const examined& e) { return (e.s.flags & bit) ? 1 : 0; }

std::string sizeword(SInt64 v, const spot&) { return v == 1 ? "small" : v == 3 ? "mini" : "large"; }
std::string arrowword(SInt64 v, const spot&) { return v == 1 ? "small" : "large"; }
std::string behaviorword(SInt64 v, const spot&) {
    return v == 0 ? "pushButton" : v == 256 ? "toggleButton" : v == 512 ? "stickyButton" : v == 1024 ? "popupButton" : "unknown";
}
std::string bevelword(SInt64 v, const spot&) {
    static const char* const w[] = {"small", "medium", "large", "rounded"};
    return v >= 0 && v <= 3 ? w[v] : "unknown";
}
std::string contentword(SInt64 v, const spot&) {
    static const char* const w[] = {"typeNone", "typeIconSuite", "typeCICN", "typePICT", "typeICON", "typeIconFamily"};
    return v >= 0 && v <= 5 ? w[v] : "unknown";
}
std::string inkword(SInt64 v, const spot&) {
    fred f{};
    if (modetofred(SInt16(v), 0, &f)) return "unknown";
    Str255 s;
    fredtostring(&f, s);
    disposfred(&f);
    return pstr(s);
}
std::string kindword(SInt64 v, const spot&) {
    Str255 s;
    return spotkindstring(SInt16(v), s) ? std::string() : pstr(s);
}
std::string styleword(SInt64 v, const spot&) {
    Str255 s;
    return spotstylestring(SInt16(v), s) ? std::string() : pstr(s);
}
std::string listword(SInt64 v, const spot&) {
    Str255 s;
    liststylenames(UInt16(v), s);
    return pstr(s);
}
std::string barword(SInt64 v, const spot&) { return v == 0 ? "large" : v == 1 ? "small" : v == 2 ? "none" : "unknown"; }
std::string orientationword(SInt64 v, const spot& ref) {
    static const char* const slider[] = {"downRight", "upLeft", "neutral", "unknown"};
    static const char* const tabs[] = {"north", "south", "east", "west"};
    static const char* const arrow[] = {"east", "west", "north", "south"};
    if (v < 0 || v > 3) return "unknown";
    if (ref.style == 209) return slider[v];
    if (ref.style == 210) return tabs[v];
    return arrow[v];
}

SInt16 v4word(const spot& s, int i) { return loadrec<SInt16>(s.fillpat + 2 * i); }

const linedef lines[] = {
    {"allowDrag", gall, nullptr, flag<0x10000>, fbool, nullptr},
    {"allowDrop", gall, nullptr, flag<0x20000>, fbool, nullptr},
    {"allowObjects", gfields, [](const spot& s) { return style(s, {300, 301}); }, flag<0x4000000>, fbool, nullptr},
    {"allowTabs", gfields, [](const spot& s) { return style(s, {300, 301}); }, flag<0x400000>, fbool, nullptr},
    {"arcAngle", ggraphics, [](const spot& s) { return s.style == 107; }, [](const examined& e) { return SInt64(spotarcangle(e.s)); }, fnumber, nullptr},
    {"arrowSize", gbuttons, [](const spot& s) { return s.style == 222; }, [](const examined& e) { return SInt64(getTabOrArrowOrBtnSize(&e.s)); }, fword, arrowword},
    {"autoBackground", gbuttons, isv4, flag<0x1000000>, fbool, nullptr},
    {"autoDim", gall, nullptr, flag<0x8000000>, fbool, nullptr},
    {"autoHilite", gbuttons, nullptr, flag<0x4>, fbool, nullptr},
    {"autoTab", gfields, [](const spot& s) { return s.style == 300; }, flag<0x100>, fbool, nullptr},
    {"autoWidth", gbuttons, nullptr, flag<0x400>, fbool, nullptr},
    {"behavior", gbuttons, [](const spot& s) { return s.style == 205; }, [](const examined& e) { return SInt64(getBevelBtnBehavior(&e.s)); }, fword, behaviorword},
    {"bevelStyle", gbuttons, [](const spot& s) { return s.style == 205; }, [](const examined& e) { return SInt64(getBevelStyle(&e.s)); }, fword, bevelword},
    {"bottom", gall, nullptr, [](const examined& e) { return SInt64(e.s.rect.bottom); }, fnumber, nullptr},
    {"buttonSize", gbuttons, [](const spot& s) { return hasize(&s); },
     [](const examined& e) {
         const SInt16 n = getTabOrArrowOrBtnSize(&e.s);
         return SInt64((e.s.style == 214 || e.s.style == 215) && n == 2 ? 0 : n);
     },
     fword, sizeword},
    {"contentType", gbuttons, [](const spot& s) { return hascontentype(&s); }, [](const examined& e) { return SInt64(getContentType(&e.s)); }, fword, contentword},
    {"currentValue", gbuttons, isv4, [](const examined& e) { return SInt64(v4word(e.s, 0)); }, fnumber, nullptr},
    {"default", gbuttons, nullptr, flag<0x200>, fbool, nullptr},
    {"disabled", gbuttons, nullptr, flag<0x80>, fbool, nullptr},
    {"dontSearch", gfields, nullptr, flag<0x4000>, fbool, nullptr},
    {"dontWrap", gnobuttons, nullptr, flag<0x800>, fbool, nullptr},
    {"fillBack", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::fillback)) + 1; }, fnumber, nullptr},
    {"fillFore", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::fillfore)) + 1; }, fnumber, nullptr},
    {"fillPat", gall, notv4, [](const examined& e) { return SInt64(e.fillpat); }, fnumber, nullptr},
    {"focusHilite", gall, nullptr, flag<0x10000000>, fbool, nullptr},
    {"height", gall, nullptr, [](const examined& e) { return SInt64(SInt16(e.s.rect.bottom - e.s.rect.top)); }, fnumber, nullptr},
    {"hilite", gbuttons, nullptr, flag<0x40>, fbool, nullptr},
    {"icon", gbuttons, nullptr, [](const examined& e) { return SInt64(SInt32(spoticonid(e.s))); }, fnumber, nullptr},
    {"ink", ggraphics, nullptr, [](const examined& e) { return SInt64(spotink(e.s)); }, fword, inkword},
    {"kind", gall, nullptr, [](const examined& e) { return SInt64(e.s.cls); }, fword, kindword},
    {"left", gall, nullptr, [](const examined& e) { return SInt64(e.s.rect.left); }, fnumber, nullptr},
    {"listStyle", gfields, [](const spot& s) { return islist(&s); }, [](const examined& e) { return SInt64(getListStyle(&e.s)); }, fword, listword},
    {"locked", gall, nullptr, flag<0x1000>, fbool, nullptr},
    {"lockText", gfields, nullptr, flag<0x8>, fbool, nullptr},
    {"maximumValue", gbuttons, isv4, [](const examined& e) { return SInt64(v4word(e.s, 2)); }, fnumber, nullptr},
    {"minimumValue", gbuttons, isv4, [](const examined& e) { return SInt64(v4word(e.s, 1)); }, fnumber, nullptr},
    {"mixedValue", gbuttons, [](const spot& s) { return style(s, {203, 204}); }, flag<0x40000>, fbool, nullptr},
    {"offsetContents", gbuttons, [](const spot& s) { return s.style == 205; }, [](const examined& e) { return SInt64(getBevelButtonOffsetContent(&e.s) != 0); }, fbool, nullptr},
    {"orientation", gbuttons, [](const spot& s) { return style(s, {209, 210, 222}); }, [](const examined& e) { return SInt64(UInt16(getOrientation(&e.s))) | (SInt64(e.s.style) << 32); }, fword, nullptr},
    {"penBack", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::penback)) + 1; }, fnumber, nullptr},
    {"penFore", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::penfore)) + 1; }, fnumber, nullptr},
    {"penHeight", gall, notv4, [](const examined& e) { return SInt64(spotpenheight(e.s)); }, fnumber, nullptr},
    {"penPat", gall, notv4, [](const examined& e) { return SInt64(e.penpat); }, fnumber, nullptr},
    {"penWidth", gall, notv4, [](const examined& e) { return SInt64(spotpenwidth(e.s)); }, fnumber, nullptr},
    {"pictureData", ggraphics, [](const spot& s) { return style(s, {100, 101, 102, 104, 106, 107}); }, [](const examined& e) { return SInt64(Handle(e.s.alts) ? 1 : 0); }, fbool, nullptr},
    {"points", gnofields, nullptr, nullptr, fword, nullptr},
    {"popArrow", gbuttons, nullptr, flag<0x8000>, fbool, nullptr},
    {"right", gall, nullptr, [](const examined& e) { return SInt64(e.s.rect.right); }, fnumber, nullptr},
    {"roundHeight", ggraphics, [](const spot& s) { return s.style == 101; }, [](const examined& e) { return SInt64(spotovalheight(e.s)); }, fnumber, nullptr},
    {"roundWidth", ggraphics, [](const spot& s) { return s.style == 101; }, [](const examined& e) { return SInt64(spotovalwidth(e.s)); }, fnumber, nullptr},
    {"scroll", gfields, [](const spot& s) { return style(s, {301, 303}); },
     [](const examined& e) { return e.s.style == 301 ? SInt64(spotfieldscroll(e.s)) : SInt64(SInt16(spotlistscroll(e.s))); }, fnumber, nullptr},
    {"scrollBarSize", gfields, nullptr, [](const examined& e) { return SInt64(getScrollBarSize(&e.s)); }, fword, barword},
    {"shadow", gnographics, nullptr, [](const examined& e) { return SInt64(spotshadow(e.s)); }, fnumber, nullptr},
    {"sharedHilite", gbuttons, nullptr, [](const examined& e) { return SInt64((e.s.flags & 0x800000) ? 0 : 1); }, fbool, nullptr},
    {"showFill", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::showfill)); }, fbool, nullptr},
    {"showFrame", gfields, nullptr, flag<0x2000000>, fbool, nullptr},
    {"showLines", gfields, nullptr, flag<0x10>, fbool, nullptr},
    {"showName", gbuttons, nullptr, flag<0x2>, fbool, nullptr},
    {"showPen", gall, notv4, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::showpen)); }, fbool, nullptr},
    {"showRuler", gfields, [](const spot& s) { return style(s, {300, 301}); }, [](const examined& e) { return SInt64((spotoptions(e.s) & optionruler) ? 1 : 0); }, fbool, nullptr},
    {"startAngle", ggraphics, [](const spot& s) { return s.style == 107; }, [](const examined& e) { return SInt64(spotstartangle(e.s)); }, fnumber, nullptr},
    {"style", gall, nullptr, [](const examined& e) { return SInt64(e.s.style); }, fword, styleword},
    {"tabSize", gfields, [](const spot& s) { return s.style == 300; }, [](const examined& e) { return SInt64(spotbyte(e.s, spotfield::tabsize)); }, fnumber, nullptr},
    {"themeFill", ggraphics, nullptr, [](const examined& e) { return SInt64(SInt8(spotbyte(e.s, spotfield::themefill))); }, fnumber, nullptr},
    {"themePen", ggraphics, nullptr, [](const examined& e) { return SInt64(SInt8(spotbyte(e.s, spotfield::themepen))); }, fnumber, nullptr},
    {"tickMarks", gbuttons, [](const spot& s) { return s.style == 209; }, [](const examined& e) { return SInt64(e.s.penpat[1]); }, fnumber, nullptr},
    {"top", gall, nullptr, [](const examined& e) { return SInt64(e.s.rect.top); }, fnumber, nullptr},
    {"width", gall, nullptr, [](const examined& e) { return SInt64(SInt16(e.s.rect.right - e.s.rect.left)); }, fnumber, nullptr},
    {"wideMargins", gfields, nullptr, flag<0x20>, fbool, nullptr},
    {"viewSize", gbuttons, [](const spot& s) { return s.style == 213; }, [](const examined& e) { return SInt64(v4word(e.s, 3)); }, fnumber, nullptr},
    {"visible", gall, nullptr, flag<0x1>, fbool, nullptr},
};

void addline(state& st, const char* name, bool same, const std::string& value) {
    st.text += name;
    st.text += ',';
    if (same) st.text += value;
    st.text += '\r';
}

void pointsline(state& st) {
    std::string first, other;
    bool any = false, differ = false;
    for (const examined& e : st.parts) {
        if (!e.s.select) continue;
        if (!style(e.s, {103, 104, 202})) return;
        std::string& t = any ? other : first;
        if (!pointstext(e.s, &t)) return;
        if (any && t != first) differ = true;
        any = true;
    }
    if (any) addline(st, "points", !differ, first);
}

void writeline(state& st, const linedef& l) {
    if (!grouphas(l.g, st.workgroup)) return;
    const std::string name = l.name;
    if (name == "points") return pointsline(st);
    if (name == "sharedHilite" && !st.editback) return;
    if (name == "scrollBarSize")
        for (const examined& e : st.parts)
            if (e.s.style != 301) return;
    bool any = false, differ = false;
    SInt64 reference = 0;
    const spot* refpart = nullptr;
    for (const examined& e : st.parts) {
        if (!e.s.select) continue;
        if (name == "dontWrap" && e.s.cls != 1 && e.s.cls != 2 && e.s.style != 106) continue;
        if (l.eligible && !l.eligible(e.s)) return;
        const SInt64 v = l.value(e);
        if (!any) {
            reference = v;
            refpart = &e.s;
            any = true;
        } else if (v != reference) {
            differ = true;
        }
    }
    if (!any) return;
    std::string value;
    if (!differ) {
        if (name == "orientation") value = orientationword(SInt64(SInt16(reference & 0xFFFF)), *refpart);
        else if (l.f == fnumber) value = std::to_string(reference);
        else if (l.f == fbool) value = reference ? "true" : "false";
        else value = l.word(reference, *refpart);
    }
    addline(st, l.name, !differ, value);
}

} // namespace

namespace props {

// The points text of a line or polygon part; false when it cannot be built.
bool pointstext(const spot& s, std::string* out) {
    fred f{};
    SInt16 err = 0;
    if (s.style == 103) {
        const Point a = spotlinestart(s), b = spotlineend(s);
        *out = std::to_string(a.h) + "," + std::to_string(a.v) + "," + std::to_string(b.h) + "," + std::to_string(b.v);
        return true;
    }
    err = buildpts(s.contents, &f);
    if (err) return false;
    Handle h{};
    if (fredtonewh(&f, &h)) {
        disposfred(&f);
        return false;
    }
    disposfred(&f);
    out->assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return true;
}

// The 1-based position of the pattern among the first 63 of the project's
// list; 0 when none matches.
SInt16 patonum(Handle patterns, const UInt8* pat) {
    if (!patterns || GetHandleSize(patterns) < 2) return 0;
    const UInt8* p = derefread(patterns);
    const SInt32 count = std::min<SInt32>(loadrec<SInt16>(p), 63);
    Pattern want;
    std::memcpy(want.pat, pat, 8);
    for (SInt32 i = 0; i < count && 2 + (i + 1) * 8 <= GetHandleSize(patterns); ++i) {
        Pattern candidate;
        std::memcpy(candidate.pat, p + 2 + i * 8, 8);
        if (compat(&candidate, &want)) return SInt16(i + 1);
    }
    return 0;
}

} // namespace props


SInt16 funcommon(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 at = 0;
    bool paren = false;
    if (atoms[0].token == tkthe) {
        if (atoms[2].token != tkof) return errnoof;
        at = 3;
    } else if (atoms[1].token == tkof) {
        at = 2;
    } else if (atoms[1].token == tkleftparen) {
        at = 2;
        paren = true;
    } else {
        return errnoparen;
    }
    props::heldref held;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + at, text, vars, &used, &held.ref)) return err;
    held.held = true;
    at += used;
    if (paren) {
        if (atoms[at].token != tkrightparen) return errnoclose;
        ++at;
    }
    if (held.ref.kind != objwind) return errsyntax;
    const windloc& w = held.ref.location;
    state st;
    st.editback = w.editback != 0;
    auto take = [&](Handle list) {
        const Size n = entrycount<spot>(list);
        for (Size i = 0; i < n; ++i) st.parts.push_back({loadentry<spot>(list, i), 0, 0});
    };
    if (w.window && w.tool == tooluniversal) {
        take(w.backspots);
        take(w.cardspots);
    } else {
        take(w.editback ? w.backspots : w.cardspots);
    }
    for (const examined& e : st.parts)
        if (e.s.select) st.workgroup |= e.s.cls == 1 ? 1 : e.s.cls == 2 ? 2 : 4;
    if (st.workgroup) {
        const Handle patterns = w.head ? Handle(loadrec<headrec>(derefread(w.head)).patterns) : Handle();
        for (examined& e : st.parts) {
            e.fillpat = patonum(patterns, e.s.fillpat);
            e.penpat = patonum(patterns, e.s.penpat);
        }
        for (const linedef& l : lines) writeline(st, l);
    }
    *count = at;
    return charstonewfred(st.text.data(), UInt32(st.text.size()), value);
}
