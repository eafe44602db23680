// Text style properties: the font, size, style, alignment, line height,
// colours, ink, underline, strike-through and vertical shift of a field's
// text or a chunk of it, of a text graphic, of a button's title and of a menu
// item; the defaults of new text without an object; and the listStyle of
// list fields.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldstyles.h"
#include "card/textgraphics.h"
#include "commands/putting.h"
#include "commands/userprops.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/fonts.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/partprops.h"
#include "properties/properties.h"
#include "properties/userprops.h"
#include "properties/valuewords.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/objread.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace props {
namespace {

const UInt8 textfontname[] = "\x0a__textFont";

// The properties that only fields of the stream form have.
bool newformonly(UInt16 word) {
    return word == tkstrikethrough || word == tktextbackgroundcolor || word == tktextink || word == tkunderscore ||
           word == tkverticalshift;
}

SInt16 give(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

std::string fontname(SInt16 font) {
    Str255 name;
    GetFontName(font, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

SInt16 fontnumber(Handle value) {
    std::string t(reinterpret_cast<const char*>(derefread(value)), std::size_t(GetHandleSize(value)));
    while (!t.empty() && (t.back() == ' ' || t.back() == '\r')) t.pop_back();
    std::size_t a = 0;
    while (a < t.size() && t[a] == ' ') ++a;
    Str255 name;
    name[0] = UInt8(std::min<std::size_t>(t.size() - a, 255));
    std::memcpy(name + 1, t.data() + a, name[0]);
    SInt16 font = 0;
    GetFNum(name, &font);
    return font;
}

SInt16 integerof(Handle value, SInt32* n) {
    fred f{};
    if (SInt16 err = charstonewfred(derefread(value), UInt32(GetHandleSize(value)), &f)) return err;
    const SInt16 err = fredtolong(&f, n);
    disposfred(&f);
    return err;
}

Handle clutof(const objread& ref) {
    return ref.partlist == ref.location.backspots ? ref.location.backclut : ref.location.cardclut;
}

// A chunk's range in a field's text: the reference's offsets count the
// stored text's style header, which a record of the text has not.
void chunkrange(const objread& ref, const spot& s, bool open, SInt32* start, SInt32* end) {
    *start = 0, *end = INT_MAX;
    if (!ref.chunkflag) return;
    const SInt32 header = open ? 0 : SInt32(packedtextoffset(s.contents));
    *start = std::max<SInt32>(SInt32(ref.start) - header, 0);
    *end = std::max<SInt32>(SInt32(ref.end) - header, 0);
}

// ---- buttons ------------------------------------------------------------

SInt16 buttonvalue(const spot& s, UInt16 word, fred* value) {
    switch (word) {
    case tktextalign: return give(alignword(spottextalign(s)), value);
    case tktextfont: {
        SInt16 font = spottextfont(s);
        if (font > applFont && s.uprops) {
            fred name{};
            if (proputil(s.uprops, textfontname, &name) == 0) {
                Handle h{};
                if (fredtonewh(&name, &h) == 0) {
                    if (GetHandleSize(h) > 0) font = fontnumber(h);
                    DisposeHandle(h);
                }
                disposfred(&name);
            }
        }
        return give(fontname(font == systemFont ? GetSysFont() : font == applFont ? GetAppFont() : font), value);
    }
    case tktextsize: return longtonewfred(spottextsize(s), value);
    case tktextstyle: {
        Str255 words;
        stylelist(UInt16(spottextstyle(s)), words);
        return stringtonewfred(words, value);
    }
    case tktextcolor:
    case tktextheight: return give("0", value);
    default: return give("", value);
    }
}

// A button's title takes a font, size, style and alignment; its colour is
// refused, and every other text word (listStyle among them) changes nothing.
SInt16 setbuttonstyle(spot& s, UInt16 word, Handle value) {
    SInt32 n = 0;
    switch (word) {
    case tktextcolor: return errnotextcolour;
    case tktextfont: {
        SInt16 font = fontnumber(value);
        if (font == GetSysFont()) font = systemFont;
        else if (font == GetAppFont()) font = applFont;
        setspotarea(s, 0, font);
        if (font > applFont) {
            // Kept by name too, so that the font survives a change of numbers.
            Handle list = s.uprops;
            lowdefineprop(&list, textfontname);
            s.uprops = list;
            if (list) {
                const std::string name = fontname(font);
                fred f{};
                if (charstonewfred(name.data(), UInt32(name.size()), &f) == 0) {
                    (void)modproperty(list, textfontname, &f);  // just defined: it is found
                    disposfred(&f);
                }
            }
        }
        return 0;
    }
    case tktextalign: {
        SInt16 code = 0;
        if (SInt16 err = getalign(value, &code)) return err;
        setspotarea(s, 6, code);
        return 0;
    }
    case tktextsize:
        if (SInt16 err = integerof(value, &n)) return err;
        setspotarea(s, 2, SInt16(std::clamp<SInt32>(n, -2, 32767)));
        return 0;
    case tktextstyle: {
        UInt16 bits = 0;
        if (SInt16 err = textstylebits(value, &bits)) return err;
        setspotarea(s, 4, SInt16(bits));
        return 0;
    }
    default: return 0;
    }
}

// The pixel width of the part's name in its text style.
SInt16 namewidth(const spot& s) {
    GrafPtr port = GetQDPort();
    if (!IsValidPort(port) || !s.name) return 0;
    const SInt16 font = GetPortTextFont(port), size = GetPortTextSize(port), face = SInt16(GetPortTextFace(port));
    TextFont(spottextfont(s));
    TextSize(spottextsize(s));
    TextFace(Style(spottextstyle(s)));
    const Size n = std::min<Size>(GetHandleSize(s.name), 255);
    const SInt16 width = TextWidth(derefread(s.name), 0, SInt16(n));
    TextFont(font);
    TextSize(size);
    TextFace(Style(face));
    return width;
}

// ---- fields and text graphics -----------------------------------------------

SInt16 textvalue(const objread& ref, const spot& s, UInt16 word, std::string* out) {
    if (s.cls == classgraphic) {
        if (s.style != styletextgraphic) return errnotextgraphic;
        if (newformonly(word)) return errnoproperty;
        SInt32 start = 0, end = INT_MAX;
        if (ref.chunkflag) start = SInt32(ref.start), end = SInt32(ref.end);
        // The one being edited is read from its editing record: over the
        // chunk, else over its selection.
        if (readisgraph(&ref) && mainglobals.graphte)
            return liverecordget(mainglobals.graphte, word, out, clutof(ref), ref.chunkflag, start, end);
        return fieldtextget(&s, word, out, clutof(ref), start, end);
    }
    if (newformonly(word) && !usesnewtext(&s)) return errnoproperty;
    const Handle clut = clutof(ref);
    SInt32 start = 0, end = 0;
    if (readisfield(&ref) && mainglobals.fieldwe) {
        chunkrange(ref, s, true, &start, &end);
        return liverecordget(mainglobals.fieldwe, word, out, clut, ref.chunkflag, start, end);
    }
    chunkrange(ref, s, false, &start, &end);
    if (WEReference we = usesnewtext(&s) ? getreadwerec(&ref) : WEReference())
        return liverecordget(we, word, out, clut, true, start, end);
    return fieldtextget(&s, word, out, clut, start, end);
}

// Sets the property of the part's text; from becomes the offset where a
// change of the field's stored text begins (left alone for other changes).
SInt16 settext(objread& ref, spot& s, UInt16 word, Handle value, SInt32* from) {
    const Handle clut = clutof(ref);
    if (s.cls == classgraphic) {
        if (s.style != styletextgraphic) return word == tktextcolor ? errnotextcolour : errnotextgraphic;
        if (newformonly(word)) return errnoproperty;
        // A chunk of a text graphic changes its whole text. The one being
        // edited changes in its editing record (without a chunk over its
        // selection), which then gives the graphic its height.
        if (readisgraph(&ref) && mainglobals.graphte) {
            if (SInt16 err = liverecordset(mainglobals.graphte, word, value, clut, ref.chunkflag, 0, INT_MAX, true))
                return err;
            fitgraphrect();
            s = loadentry<spot>(ref.partlist, ref.partindex);
            return 0;
        }
        return fieldtextset(&s, word, value, clut, 0, INT_MAX);
    }
    if (word == tkliststyle) {
        if ((s.style != stylelistfield && s.style != stylescrolllist) || !s.textrec) return errnoproperty;
        UInt16 bits = 0;
        if (SInt16 err = getliststyles(value, &bits)) return err;
        setspotarea(s, 6, SInt16(bits));
        const ListHandle list = ListHandle(s.textrec);
        if (mainglobals.curwind.tool != tooltext && IsValidList(list)) SetListSelectionFlags(list, SInt8(bits & 0xFF));
        return 0;
    }
    if (newformonly(word) && !usesnewtext(&s)) return errnoproperty;
    SInt32 start = 0, end = 0;
    if (readisfield(&ref) && mainglobals.fieldwe) {
        chunkrange(ref, s, true, &start, &end);
        // A scrolling field keeps its lines until it is laid out again.
        const bool relayout = s.style != stylescrollfield;
        if (SInt16 err = liverecordset(mainglobals.fieldwe, word, value, clut, ref.chunkflag, start, end, relayout))
            return err;
        mainglobals.fieldchanged = 1;
        return 0;
    }
    chunkrange(ref, s, false, &start, &end);
    if (WEReference we = usesnewtext(&s) ? getreadwerec(&ref) : WEReference())
        return liverecordset(we, word, value, clut, true, start, end, true);
    *from = start;
    return fieldtextset(&s, word, value, clut, start, end);
}

// ---- the defaults of new text ------------------------------------------------

// The value of a text setter from the atom at on: expressions separated by
// commas, their texts joined by commas into one new text (style words given
// as a list, "shadow" among them); 19 when words follow.
SInt16 listvalue(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, Handle* out) {
    SInt32 used = 0;
    if (SInt16 err = listonewh(h, tokens + at, text, vars, &used, out, true)) return err;
    if (tokens[at + used].token != tkendofline) {
        DisposeHandle(*out);
        *out = Handle();
        return errextrawords;
    }
    return 0;
}

SInt16 setdefault(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    SInt32 at = tokens[0].token == tkthe ? 2 : 1;
    if (tokens[at].token != tkto) return errnoto;
    Handle t{};
    if (SInt16 err = listvalue(h, tokens, text, vars, at + 1, &t)) return err;
    HandleGuard guard(t);
    mainglobalsrec& g = mainglobals;
    SInt32 n = 0;
    switch (word) {
    case tktextalign: {
        SInt16 code = 0;
        if (SInt16 err = getalign(t, &code)) return err;
        g.textalign = code;
        return 0;
    }
    case tktextfont: g.textfont = fontnumber(t); return 0;
    case tktextheight: {
        std::string s(reinterpret_cast<const char*>(derefread(t)), std::size_t(GetHandleSize(t)));
        Str255 word4;
        word4[0] = UInt8(std::min<std::size_t>(s.size(), 255));
        std::memcpy(word4 + 1, s.data(), word4[0]);
        if (EqualString(word4, reinterpret_cast<const UInt8*>("\x04" "auto"), false, true)) {
            g.textheight = -1;
            return 0;
        }
        if (SInt16 err = integerof(t, &n)) return err;
        g.textheight = SInt16(std::clamp<SInt32>(n, 5, 200));
        return 0;
    }
    case tktextsize:
        if (SInt16 err = integerof(t, &n)) return err;
        g.textsize = SInt16(std::clamp<SInt32>(n, -1, 32767));
        return 0;
    case tktextstyle: {
        UInt16 bits = 0;
        const SInt16 err = textstylebits(t, &bits);
        // The words before a bad one count all the same.
        g.textstyle = SInt16(bits);
        return err;
    }
    default: return errcantset;
    }
}

} // namespace

SInt16 proptext(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const bool the = tokens[0].token == tkthe;
    const UInt16 word = tokens[the ? 1 : 0].token;
    heldref held;
    const SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr);
    if (err == errnoof) {
        *count = 2;
        if (!the) return errneedthe;
        return lowglobal(SInt16(word), value);
    }
    if (err) return err;
    held.held = true;
    const objread& ref = held.ref;
    if (ref.kind == objitem) {
        if (word != tktextstyle) return errsyntax;
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        const UInt32 flags = loadentry<itemrec>(ref.menu.items, ref.itemindex).flags;
        Str255 words;
        stylelist(UInt16((flags >> 3) & 0x1F), words);
        return stringtonewfred(words, value);
    }
    if (ref.kind != objpart) return errsyntax;
    if (!ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) return errnopart;
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    if (s.cls == classbutton) return buttonvalue(s, word, value);
    std::string out;
    if (SInt16 e = textvalue(ref, s, word, &out)) return e;
    held.release();
    return give(out, value);
}

SInt16 setextinfo(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    Handle t{};
    {
        SInt32 at = 0;
        objread trial{};
        const SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 0);
        if (err == errnoof) return setdefault(h, tokens, text, vars, word);
        if (err) return err;
        if (SInt16 err = listvalue(h, tokens, text, vars, at, &t)) return err;
    }
    HandleGuard guard(t);
    // The value is read before the object is taken, as the setter protocol does.
    heldref held;
    {
        SInt32 again = 0;
        if (SInt16 err = dofront(h, tokens, text, vars, &again, &held.ref, 1)) return err;
    }
    held.held = true;
    objread& ref = held.ref;
    if (ref.kind == objitem) {
        if (word != tktextstyle) return errnoproperty;
        if (!ref.menu.items || ref.itemindex < 0 || ref.itemindex >= entrycount<itemrec>(ref.menu.items))
            return errnomenuitem;
        UInt16 bits = 0;
        if (SInt16 err = textstylebits(t, &bits)) return err;
        if (bits & ~0x1Fu) return errnoproperty;
        itemrec item = loadentry<itemrec>(ref.menu.items, ref.itemindex);
        item.flags = (item.flags & ~0xF8u) | (UInt32(bits) << 3);
        storeentry(ref.menu.items, ref.itemindex, item);
        if (ref.menu.project) noteerr(changevir(ref.menu.project, SInt32(ref.menu.recid)));
        if (ref.barflag) buildmenubar();
        return 0;
    }
    if (ref.kind != objpart) return errsyntax;
    Handle list = ref.partlist;
    if (!list || ref.partindex < 0 || ref.partindex >= entrycount<spot>(list)) return errnopart;
    const spot before = loadentry<spot>(list, ref.partindex);
    spot s = before;
    SInt16 err = 0;
    SInt32 from = -1;
    if (s.cls == classbutton) err = setbuttonstyle(s, word, t);
    else err = settext(ref, s, word, t, &from);
    if (err) return err;
    // The width of an auto-width rectangle button follows its name.
    const bool styled = word == tktextfont || word == tktextsize || word == tktextstyle;
    if (s.cls == classbutton && s.style == stylerectbutton && (s.flags & spotautowidth) && styled) {
        Rect r = s.rect;
        r.right = SInt16(r.right + namewidth(s) - namewidth(before));
        if (r.right <= r.left) r.right = SInt16(r.left + 4);
        storeentry(list, ref.partindex, s);
        mapspot(list, ref.partindex, &r, 1);
        s = loadentry<spot>(list, ref.partindex);
    }
    // An auto-width push or bevel button takes the size its control asks.
    if (styled && (s.flags & spotautowidth) && isversion4spot(&s) && showsref(ref) &&
        (s.style == stylepushbutton || s.style == stylebevel))
        fitcontroltotitle(ref, s, true);
    Rect oldbounds{};
    calcspot(list, ref.partindex, &oldbounds);
    storeentry(list, ref.partindex, s);
    const windloc& w = ref.location;
    if (w.proj) {
        if (w.cardrec) noteerr(changevir(w.proj, w.cardrec));
        if (w.backrec) noteerr(changevir(w.proj, w.backrec));
    }
    if (showsref(ref)) {
        if (isversion4spot(&s) && (s.style == 206 || word == tktextalign || styled)) lowflush(&ref, 1);
        // A style change past what the field draws leaves it as it is.
        if (spotshown(s) && (from < 0 || textchangeshows(s, from))) {
            Rect after{}, both{};
            calcspot(list, ref.partindex, &after);
            UnionRect(&oldbounds, &after, &both);
            drawedit(&ref.location, &both);
        }
    }
    return 0;
}

} // namespace props
