// Part properties: patterns, pen, ink, shadow, angles, the settings of
// native-control buttons, icons, bar and control sizes, ruler units and tab
// size of fields, selection and the read-only facts of a part; the colours,
// fills and corners that a part only stores are read and set from their rows
// (properties/propertyrows.h). Without an object the words read and set the
// defaults of new parts.
#include "properties/partprops.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldflags.h"
#include "card/graphictext.h"
#include "card/objectinventory.h"
#include "card/painting.h"
#include "card/rulerinfo.h"
#include "card/textgraphics.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/controls.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/listings.h"
#include "properties/listselection.h"
#include "properties/properties.h"
#include "properties/propertyrows.h"
#include "properties/valuewords.h"
#include "properties/windowprops.h"
#include "render/controlmenus.h"
#include "render/controls.h"
#include "render/controlsettings.h"
#include "render/geometry.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "script/objread.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <string>

// Answers and changes one property word of a part. A read enters at propspot, which finds the
// object and passes its part to partvalue; a set enters at setspot, which has applyword change a
// local copy of the part and storepart write it back and redraw. Both try the property rows before
// their own switch, and both turn to the global defaults when the statement names no object. The
// value word tables are shared by reading and setting, so a code and its word must agree in both
// directions. Live text records and controls are brought into line during a set, before the copy
// is stored.
bool hasMinMaxValues(const spot* part) {
    if (!part || !isversion4button(*part)) return false;
    switch (part->style) {
    case 203: case 205: case 206: case 209: case 210: case 211: case 212: case 213: case 214: case 215:
    case 216: case 217: case 218: case 219: case 222: case 223: case 225: case 226: case 228: case 229:
    case 230:
        return true;
    case 220:
    // Styles 220 and 221 have a value range only while the part carries a user property of one of
    // these two names; without one they answer false.
    case 221: {
        static const UInt8 popup[] = "\x09popupData";
        // The literal is split because c is a hexadecimal digit: written in one piece, the escape
        // would swallow the first letter of the word. The leading byte is the Pascal length.
        static const UInt8 check[] = "\x08" "checkbox";
        SInt16 index = 0;
        const Handle uprops = part->uprops;
        // A part without user properties gives false here before findprop is called.
        return uprops && (findprop(uprops, &index, popup) || findprop(uprops, &index, check));
    }
    default: return false;
    }
}

namespace props {
namespace {

// A row of value words and their stored codes.
struct wordcode {
    // At most 255 characters, since fredtoword puts the length into a single Pascal length byte.
    const char* word;
    SInt16 code;
};

// The code 1024 is also tested by number in partvalue, where such a button reports its chosen menu
// item as the current value.
constexpr wordcode behaviors[] = {{"pushButton", 0}, {"toggleButton", 256}, {"stickyButton", 512}, {"popupButton", 1024}};
constexpr wordcode bevelstyles[] = {{"small", 0}, {"medium", 1}, {"large", 2}, {"rounded", 3}};
// Three words share code 5. Setting accepts each of them, while reading finds the first row with
// the code, so a part set to typeIcns reads back as typeIconFamily.
constexpr wordcode contenttypes[] = {{"typeNone", 0},  {"typeIconSuite", 1}, {"typeCICN", 2},
                                     {"typePICT", 3},  {"typeICON", 4},      {"typeIconFamily", 5},
                                     {"typeIcns", 5},  {"typeIconRef", 5}};
constexpr wordcode sliderorient[] = {{"downRight", 0}, {"upLeft", 1}, {"neutral", 2}};
constexpr wordcode tabsorient[] = {{"north", 0}, {"south", 1}, {"east", 2}, {"west", 3}};
// The same compass words stand for other codes than in the row for tabs: east is 0 here and 2
// there. The row must therefore be chosen by the part's style before a word or code is looked up.
constexpr wordcode arroworient[] = {{"east", 0}, {"west", 1}, {"north", 2}, {"south", 3}};
constexpr wordcode controlsizes[] = {{"large", 0}, {"small", 1}};
// Large is 2 here but 0 in the row for other controls, so the two size rows cannot stand in for
// each other.
constexpr wordcode barsizes[] = {{"large", 2}, {"small", 0}};
constexpr wordcode scrollbarsizes[] = {{"large", 0}, {"small", 1}, {"none", 2}};
constexpr wordcode rulerunits[] = {{"default", 0}, {"inches", 1}, {"metric", 2}, {"points", 3}, {"picas", 4}};

// The rows are searched in order and the first match wins, which decides the word when codes
// repeat. A code without a row reads as the text unknown and not as an error.
template <std::size_t N> SInt16 wordtofred(const wordcode (&rows)[N], SInt32 code, fred* value) {
    for (const wordcode& r : rows)
        if (r.code == code) return charstonewfred(r.word, UInt32(std::strlen(r.word)), value);
    return charstonewfred("unknown", 7, value);
}

// The first word of the value's text, compared as names are; 209 when it is
// not in the row.
template <std::size_t N> SInt16 fredtoword(const wordcode (&rows)[N], fred* value, SInt16* code) {
    Handle h{};
    // The code is written only when a row matches, so on failure the caller's variable keeps what
    // it held.
    if (SInt16 err = fredtonewh(value, &h)) return err;
    // The text is copied out so that the handle can be disposed of at once, leaving the later
    // returns nothing to free.
    std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0;
    while (a < t.size() && blank(t[a])) ++a;
    // The word ends at a blank or a comma. With one leading space, the text " small, large" gives
    // a = 1 and b = 6, so the five letters of small are compared and the rest is ignored.
    std::size_t b = a;
    while (b < t.size() && !blank(t[b]) && t[b] != ',') ++b;
    // The length has to fit the one length byte of a Str255, and the copy below must stay within
    // its 255 characters.
    if (b - a > 255) return errrange;
    Str255 have;
    have[0] = UInt8(b - a);
    std::memcpy(have + 1, t.data() + a, b - a);
    for (const wordcode& r : rows) {
        Str255 want;
        want[0] = UInt8(std::strlen(r.word));
        std::memcpy(want + 1, r.word, want[0]);
        // Case is ignored but accents count, so LARGE matches large. An empty or blank text has
        // length 0 here, matches no row and ends as the range error.
        if (EqualString(have, want, false, true)) {
            *code = r.code;
            return 0;
        }
    }
    return errrange;
}

// Part indexes count from 0, so the last valid one is the entry count less 1. This must hold
// before loadentry is called with the reference; propspot and setspot both check it first.
bool inrange(const objread& ref) {
    return ref.kind == objpart && ref.partlist && ref.partindex >= 0 && ref.partindex < entrycount<spot>(ref.partlist);
}

// The handle is the one recorded in the head, not a copy, so callers must not dispose of it. It is
// null when the location has no head.
Handle patternsof(const objread& ref) {
    const windloc& w = ref.location;
    return w.head ? Handle(loadrec<headrec>(derefread(w.head)).patterns) : Handle();
}

// These two styles keep a tab size as a byte of the part. For other styles the same word falls
// through to the size of a native control.
bool isfieldtext(const spot& s) { return s.style == 300 || s.style == 301; }

// The key of GetPictureInfo that a property word reads, or null.
const char* picturekey(UInt16 word) {
    switch (word) {
    case tkopacity: return "opacity";
    case tkaspect: return "aspect";
    case tkclickthrough: return "clickThrough";
    case tkclickthroughlevel: return "clickThroughLevel";
    case tkdestrect: return "destRect";
    case tkdontcachebits: return "dontCacheBits";
    case tkfilters: return "filters";
    case tkimagerect: return "imageRect";
    case tkmagnify: return "magnify";
    case tkopcolor: return "opColor";
    case tkpictdata: return "pictureData";
    case tkpictinfo: return "pictureInfo";
    case tkpictpath: return "picturePath";
    case tkquad: return "quad";
    case tkrotation: return "rotation";
    case tksourcerect: return "sourceRect";
    default: return nullptr;
    }
}

// The value of a word read from a part.
SInt16 partvalue(const objread& ref, UInt16 word, fred* value) {
    // A copy of the entry is read, so the calls below that take its address work on the copy and
    // not on the list.
    const spot s = loadentry<spot>(ref.partlist, ref.partindex);
    // A word that has a row is answered here and never reaches the switch, even if a case for it
    // were added below.
    if (const partrow* r = partrowof(word)) return partrowvalue(*r, s, value);
    const bool v4 = isversion4button(s);
    switch (word) {
    case tkarcangle:
    case tkstartangle:
        if (s.style != stylearc) return errnoangles;
        return longtonewfred(word == tkarcangle ? spotarcangle(s) : spotstartangle(s), value);
    case tktabsize:
        if (isfieldtext(s)) return longtonewfred(spotbyte(s, spotfield::tabsize), value);
        [[fallthrough]];
    case tkarrowsize:
    case tkbuttonsize: {
        if (!v4 || !hasize(&s)) return errnotapplicable;
        const SInt16 n = getTabOrArrowOrBtnSize(&s);
        // For these two styles a size of 2 reads as large and other sizes as small, so unknown
        // does not appear.
        if (s.style == 214 || s.style == 215) return wordtofred(barsizes, n == 2 ? 2 : 0, value);
        return wordtofred(controlsizes, n, value);
    }
    case tkbehavior:
        if (v4 && s.style == 205) return wordtofred(behaviors, getBevelBtnBehavior(&s), value);
        if (v4 && s.style == 229) {
            // The behaviour of style 229 is a four-character code, too wide for the 16-bit codes
            // of a word row, so it is matched by hand.
            const OSType kind = getDataBrowserBehavior(&s);
            const char* w = kind == FOUR_CHAR_CODE("lstv") ? "listView" : kind == FOUR_CHAR_CODE("clmv") ? "columnView" : "unknown";
            return charstonewfred(w, UInt32(std::strlen(w)), value);
        }
        return errnotapplicable;
    case tkbevelstyle:
        if (!v4 || s.style != 205) return errnotapplicable;
        return wordtofred(bevelstyles, getBevelStyle(&s), value);
    case tkcontenttype:
        if (!v4 || !hascontentype(&s)) return errnotapplicable;
        return wordtofred(contenttypes, getContentType(&s), value);
    case tkcurrentvalue: {
        if (!v4) return errnovaluerange;
        SInt32 n = spotctlvalue(s);
        // For an auto-hiliting popup bevel button the stored value is set aside. The value is the
        // menu item chosen in the live control, or 0 when there is no valid control or the call
        // fails.
        if (s.style == 205 && (s.flags & spotautohilite) && getBevelBtnBehavior(&s) == 1024) {
            n = 0;
            if (spotcontrol(s)) {
                const ControlRef c = ControlRef(spotcontrol(s));
                // The part holds the control only as a stored value, so it is checked before the
                // Control Manager is asked about it.
                if (IsValidControlHandle(c)) {
                    SInt16 item = 0;
                    if (GetBevelButtonMenuValue(c, &item) == noErr) n = item;
                }
            }
        }
        return longtonewfred(n, value);
    }
    case tkminimumvalue: if (!v4) return errnovaluerange; return longtonewfred(spotctlminimum(s), value);
    case tkmaximumvalue: if (!v4) return errnovaluerange; return longtonewfred(spotctlmaximum(s), value);
    case tkviewsize:
        if (!v4 || s.style != 213) return errnovaluerange;
        return longtonewfred(spotctlviewsize(s), value);
    case tktickmarks:
        if (!v4 || s.style != 209) return errnotapplicable;
        return longtonewfred(spottickmarks(s), value);
    case tkorientation: {
        if (!v4 || !hasorientation(&s)) return errnotapplicable;
        // The number means something only together with the style: 2 reads as neutral for style
        // 209, as east for 210 and as north for the others.
        const SInt16 n = getOrientation(&s);
        if (s.style == 209) return wordtofred(sliderorient, n, value);
        if (s.style == 210) return wordtofred(tabsorient, n, value);
        return wordtofred(arroworient, n, value);
    }
    case tkoffsetcontents: return booltonewfred(getBevelButtonOffsetContent(&s) ? 1 : 0, value);
    case tkfillpat:
    case tkpenpat: {
        if (v4) return errnoproperty;
        // The part stores the pattern's bits, not its number, so the number is searched for in the
        // pattern list. A result of 0 means no match, and the answer is then a text in place of a
        // number.
        const SInt16 n = patonum(patternsof(ref), word == tkfillpat ? s.fillpat : s.penpat);
        if (!n) return charstonewfred("Unknown", 7, value);
        return longtonewfred(n, value);
    }
    case tkpenwidth: return longtonewfred(spotpenwidth(s), value);
    case tkpenheight: return longtonewfred(spotpenheight(s), value);
    // The mean of the two pen sizes, rounded down: a pen 1 wide and 4 high reads as 2. The sum is
    // made in 32 bits so that it cannot overflow 16.
    case tklinesize: return longtonewfred((SInt32(spotpenwidth(s)) + spotpenheight(s)) / 2, value);
    // A graphic's ink is its transfer mode; a button's or field's chooses the
    // shade or grey of its shadow.
    case tkink: return modetofred(spotink(s), s.cls == classgraphic ? 0 : 1, value);
    case tkshadow:
        if (s.cls == classgraphic) return errnoshadow;
        return longtonewfred(spotshadow(s), value);
    case tkshowpen: return booltonewfred(spotframed(s) ? 1 : 0, value);
    case tkselected: return booltonewfred(s.select ? 1 : 0, value);
    case tkicon: {
        const SInt32 n = SInt32(spoticonid(s));
        // With content type 5 an icon can be named by four characters packed into 32 bits. Values
        // within the 16-bit range are still read as resource numbers; only those outside it are
        // unpacked.
        if (hascontentype(&s) && getContentType(&s) == 5 && (n < -32768 || n > 32767)) {
            // The highest byte comes first, the same order in which applyword packs the
            // characters: 0x41424344 reads as ABCD.
            const char c[4] = {char(UInt32(n) >> 24), char(UInt32(n) >> 16), char(UInt32(n) >> 8), char(n)};
            return charstonewfred(c, 4, value);
        }
        return longtonewfred(n, value);
    }
    case tkhasparentobject: {
        // Local copies are passed because spotparent takes the addresses of both, and the
        // reference itself must go on naming the part.
        Handle list = ref.partlist;
        SInt16 index = ref.partindex;
        return booltonewfred(spotparent(&list, &index) ? 1 : 0, value);
    }
    // Indexes start at 0 while part numbers in scripts start at 1.
    case tkpart: return longtonewfred(ref.partindex + 1, value);
    case tkpoints: {
        if (s.style != styleline && s.style != stylepolygon && s.style != stylepolybutton) return errnopoints;
        std::string t;
        if (!pointstext(s, &t)) return errnomemory;
        return charstonewfred(t.data(), UInt32(t.size()), value);
    }
    case tktextdata:
        if (s.style != styletextgraphic) return errnotextgraphic;
        // While the graphic is being edited its text comes from the editor, since the stored
        // contents need not hold the latest typing.
        if (readisgraph(&ref)) return editedgraphictext(value);
        if (!s.contents) return charstonewfred("", 0, value);
        return datatotext(s.contents, value);
    case tkliststyle: {
        if (s.style != stylelistfield && s.style != stylescrolllist) return errnoproperty;
        Str255 words;
        liststylenames(getListStyle(&s), words);
        return stringtonewfred(words, value);
    }
    case tkhilitedlines:
    case tkhilitedtext: {
        const bool open = ref.location.window && IsValidWindowPtr(ref.location.window);
        // The order of these tests matters. Without a window the selected lines are empty even for
        // a part that is no list, whereas the selected text first requires a list and then reports
        // that it is not shown.
        if (word == tkhilitedlines && !open) return charstonewfred("", 0, value);
        if (!islist(&s)) return errnoproperty;
        if (!open) return errlistnotshown;
        std::string t;
        if (SInt16 err = word == tkhilitedlines ? lowcells(&s, &t) : hilitedtext(&s, &t)) return err;
        return charstonewfred(t.data(), UInt32(t.size()), value);
    }
    case tkrulerunits:
        if (!fieldhasruler(&s)) return errnotapplicable;
        return wordtofred(rulerunits, spotbyte(s, spotfield::rulerunit), value);
    case tkscrollbarsize:
        if (!hasbarsize(&s)) return errnotapplicable;
        return wordtofred(scrollbarsizes, getScrollBarSize(&s), value);
    case tkcursor: return charstonewfred("", 0, value);
    case tkobjects: {
        // The field objects of a text field, a line each: type, number, ID
        // and name; empty for other parts.
        std::string t;
        fieldobjectlines(ref, objectform::ids, &t);
        return charstonewfred(t.data(), UInt32(t.size()), value);
    }
    default: {
        // The picture-info words read the part's picture info as text; a
        // part that shows no picture reads the defaults.
        const char* key = picturekey(word);
        if (!key) return errnoproperty;
        Handle t = NewHandle(0);
        if (!t) return errnomemory;
        HandleGuard g(t);
        GetPictureInfo(&s, t, key);
        return handtonewfred(t, value);
    }
    }
}

// Puts away what a property change leaves open: a bitmap being painted, a
// text graphic being edited and a field being edited.
SInt16 putdownafter() {
    // An error from the bitmap step returns at once, leaving an open text graphic or field as it
    // is. Otherwise the result is that of closing the field.
    if (SInt16 err = putdownbmap()) return err;
    putdowngraph();
    return putdownfield();
}

// Re-lays a field's live text record after its pen changed.
void relayfield(const objread& ref, spot* part) {
    // Nothing is re-laid without a current window, for a part that does not use the new text, or
    // when no text record is found. A field that is not being edited goes on only if it scrolls.
    if (!mainglobals.curwind.window) return;
    if (!usesnewtext(part)) return;
    if (!readisfield(&ref) && part->style != stylescrollfield) return;
    if (!getreadwerec(&ref)) return;
    // The record is laid out from the part passed in, which is the caller's working copy. The new
    // pen must therefore be in that copy before this call, though the list still holds the old
    // one.
    resyncwerects(part);
}

// Numbers outside the limits are moved to the nearest limit and not refused: with limits 1 and
// 359, a value of 400 gives 359. Only a value that is no number is an error, and out is then
// untouched.
SInt16 clampint(fred* value, SInt32 low, SInt32 high, SInt32* out) {
    SInt32 n = 0;
    if (SInt16 err = fredtolong(value, &n)) return err;
    *out = std::clamp(n, low, high);
    return 0;
}

// On an error out keeps its old value, so callers give it one beforehand.
SInt16 boolof(fred* value, bool* out) {
    UInt16 b = 0;
    if (SInt16 err = fredtobool(value, &b)) return err;
    *out = b != 0;
    return 0;
}

// Line n (from 1) of a control's list, as its control shows the items:
// empty lines are not counted, and a line gives at most 255 characters.
// Empty beyond its last line.
std::string lineof(Handle text, SInt32 n) {
    if (!text || n < 1) return {};
    const char* p = reinterpret_cast<const char*>(derefread(text));
    const std::string t(p, std::size_t(GetHandleSize(text)));
    SInt32 line = 0;
    for (std::size_t at = 0; at < t.size();) {
        std::size_t r = t.find('\r', at);
        if (r == std::string::npos) r = t.size();
        if (r > at && ++line == n) return t.substr(at, std::min<std::size_t>(r - at, 255));
        at = r + 1;
    }
    return {};
}

// The part's name becomes line n of its user property of that name; with
// keep set, a property without a line n (or no property) leaves the name.
void titlefromline(spot* part, const char* name, SInt32 n, bool keep) {
    Str255 key;
    key[0] = UInt8(std::strlen(name));
    std::memcpy(key + 1, name, key[0]);
    const std::string line = lineof(spotmagicdata(*part, key), n);
    // Without keep, a missing line goes on as empty text and clears the name below.
    if (keep && line.empty()) return;
    // The working copy holds the same name handle as the stored part, so changing the text through
    // it changes the stored part's name at once. A new handle, by contrast, reaches the list only
    // when the copy is stored.
    Handle title = part->name;
    if (!title) {
        title = NewHandle(0);
        if (!title) return;
        part->name = title;
    }
    SetHandleSize(title, Size(line.size()));
    // SetHandleSize can fail for lack of memory, so the size is read back and the text copied only
    // if the block really has the room.
    if (GetHandleSize(title) == Size(line.size()) && !line.empty()) std::memcpy(deref(title), line.data(), line.size());
}

// Tells whether the style gives this property name a special meaning; it does not tell whether the
// part has such a property. That is what hasuprop answers, and the popup and checkbox cases need
// both.
bool reserves(const spot& part, const char* name) {
    Str255 key;
    key[0] = UInt8(std::strlen(name));
    std::memcpy(key + 1, name, key[0]);
    return ismagicupropname(part.style, key);
}

bool hasuprop(const spot& part, const char* name) {
    Str255 key;
    key[0] = UInt8(std::strlen(name));
    std::memcpy(key + 1, name, key[0]);
    SInt16 index = 0;
    return part.uprops && findprop(part.uprops, &index, key);
}

// What a change asks of the part besides the new bytes.
struct effect {
    bool rebuild = false;  // the native controls are made again when drawn
    bool write = false;    // written even when unchanged
};

// Applies the word's value to the working copy of the part.
SInt16 applyword(const objread& ref, UInt16 word, fred* value, spot& s, effect* fx) {
    // Row words leave the effect at its defaults, so they are stored only if the part's bytes
    // change and do not have its controls made again.
    if (const partrow* r = partrowof(word)) return setpartrow(*r, value, s);
    const bool v4 = isversion4button(s);
    SInt32 n = 0;
    switch (word) {
    case tkarcangle:
    case tkstartangle: {
        if (s.style != stylearc) return errnoangles;
        // An arc angle starts at 1, so an arc cannot be set to nothing, while a start angle may be
        // 0. Both stop at 359, short of a full turn.
        if (SInt16 err = word == tkarcangle ? clampint(value, 1, 359, &n) : clampint(value, 0, 359, &n)) return err;
        setspotarea(s, word == tkarcangle ? 2 : 0, SInt16(n));
        // The new angle is already in the copy, because both angles are read back from it here.
        // The rectangle is then recomputed from the full oval, so that it bounds the arc as it now
        // is.
        const Rect oval = spotoval(s);
        Rect bounds{};
        arcbounds(&oval, spotstartangle(s), spotarcangle(s), &bounds);
        s.rect = bounds;
        return 0;
    }
    case tkbehavior: {
        SInt16 code = 0;
        if (v4 && s.style == 205) {
            if (SInt16 err = fredtoword(behaviors, value, &code)) return err;
            setBevelBtnBehavior(&s, code);
        } else if (v4 && s.style == 229) {
            static constexpr wordcode views[] = {{"listView", 0}, {"columnView", 1}};
            if (SInt16 err = fredtoword(views, value, &code)) return err;
            // The row holds only 0 or 1, since its 16-bit code has no room for the four-character
            // codes that are chosen here.
            setDataBrowserBehavior(&s, code ? FOUR_CHAR_CODE("clmv") : FOUR_CHAR_CODE("lstv"));
        } else {
            return errnotapplicable;
        }
        fx->rebuild = true;
        return 0;
    }
    case tkbevelstyle: {
        if (!v4 || s.style != 205) return errnotapplicable;
        SInt16 code = 0;
        if (SInt16 err = fredtoword(bevelstyles, value, &code)) return err;
        setBevelStyle(&s, code);
        fx->rebuild = true;
        return 0;
    }
    case tkcontenttype: {
        if (!v4 || !hascontentype(&s)) return errnotapplicable;
        SInt16 code = 0;
        if (SInt16 err = fredtoword(contenttypes, value, &code)) return err;
        setContentType(&s, code);
        fx->rebuild = true;
        return 0;
    }
    case tkcurrentvalue:
        // Setting asks for more than reading does: the style must have a value range, whereas a
        // read accepts any version 4 button.
        if (!hasMinMaxValues(&s)) return errnovaluerange;
        // The value is kept in 16 bits, so 40000 becomes 32767 and does not wrap to a negative
        // number.
        if (SInt16 err = clampint(value, -32768, 32767, &n)) return err;
        setspotctlvalue(s, SInt16(n));
        // Title text changed through the shared name handle does not show in a comparison of the
        // two part records, so writing is asked for outright.
        fx->write = true;
        if (s.style == 205) {
            fx->rebuild = true;
        } else if (s.style == 203 && reserves(s, "radioData")) {
            // A value that names no line of "radioData" keeps the name: it
            // is the button's title, which nothing else holds.
            titlefromline(&s, "radioData", n, true);
            fx->rebuild = true;
        } else if (reserves(s, "popupData") && hasuprop(s, "popupData")) {
            // A value beyond the last line of the property empties the title: with three lines, 5
            // leaves no text. Radio buttons above keep theirs in that case.
            titlefromline(&s, "popupData", n, false);
            fx->rebuild = true;
        } else if (reserves(s, "checkbox") && hasuprop(s, "checkbox")) {
            fx->rebuild = true;
        }
        return 0;
    case tkminimumvalue:
    case tkmaximumvalue:
        if (!hasMinMaxValues(&s)) return errnovaluerange;
        if (SInt16 err = clampint(value, -32768, 32767, &n)) return err;
        if (word == tkminimumvalue) setspotctlminimum(s, SInt16(n));
        else setspotctlmaximum(s, SInt16(n));
        fx->write = true;
        return 0;
    case tktickmarks:
        if (!v4 || s.style != 209) return errnotapplicable;
        if (SInt16 err = fredtolong(value, &n)) return err;
        setspottickmarks(s, UInt8(n & 0xFF));
        fx->rebuild = fx->write = true;
        return 0;
    case tkviewsize: {
        if (!v4 || s.style != 213) return errnotapplicable;
        if (SInt16 err = fredtolong(value, &n)) return err;
        setspotctlviewsize(s, SInt16(n));
        const ControlRef c = ControlRef(spotcontrol(s));
        // A live control is told of the new view size directly, so this word does not ask for the
        // controls to be made again.
        if (c && IsValidControlHandle(c)) SetControlViewSize(c, n);
        return 0;
    }
    case tkoffsetcontents: {
        if (!v4 || s.style != 205) return errnotapplicable;
        bool on = false;
        if (SInt16 err = boolof(value, &on)) return err;
        setBevelButtonOffsetContent(&s, on ? 1 : 0);
        fx->rebuild = true;
        return 0;
    }
    case tkorientation: {
        if (!v4 || !hasorientation(&s)) return errnotapplicable;
        SInt16 code = 0;
        // The row follows the style just as it does in partvalue, so a word that was read can be
        // set again with the same meaning.
        SInt16 err = s.style == 209 ? fredtoword(sliderorient, value, &code)
                     : s.style == 210 ? fredtoword(tabsorient, value, &code)
                                      : fredtoword(arroworient, value, &code);
        if (err) return err;
        setOrientation(&s, code);
        fx->rebuild = true;
        return 0;
    }
    case tktabsize:
        if (isfieldtext(s)) {
            if (SInt16 err = clampint(value, 0, 255, &n)) return err;
            // Only a live field takes a tab size: the open field, or one
            // with a record of its own or on the card its window shows (its
            // record is made from the part when it is needed). A field of
            // another card keeps its own.
            const WEReference we = liverecord(&ref);
            // This is not an error for the script: the statement succeeds and the field's tab size
            // stays as it was.
            if (!we && !showsref(ref)) return 0;
            setfieldtabsize(ref.partlist, ref.partindex, we, SInt16(n));
            // The working copy must carry the new size too. It is compared with the earlier part
            // and then stored over the list entry, and with the old byte in it that store would
            // bring the old size back.
            setspotbyte(s, spotfield::tabsize, UInt8(n));
            invalspot(ref.partlist, ref.partindex);
            return 0;
        }
        [[fallthrough]];
    case tkarrowsize:
    case tkbuttonsize: {
        if (!v4 || !hasize(&s)) return errnotapplicable;
        SInt16 code = 0;
        if (SInt16 err = s.style == 214 || s.style == 215 ? fredtoword(barsizes, value, &code)
                                                           : fredtoword(controlsizes, value, &code))
            return err;
        setTabOrArrowOrBtnSize(&s, code);
        fx->rebuild = true;
        return 0;
    }
    case tkscrollbarsize: {
        if (!hasbarsize(&s)) return errnotapplicable;
        SInt16 code = 0;
        if (SInt16 err = fredtoword(scrollbarsizes, value, &code)) return err;
        // An unchanged size skips the text work below, which would otherwise close a field being
        // edited for nothing.
        if (code != getScrollBarSize(&s)) {
            setScrollBarSize(&s, code);
            if (mainglobals.curwind.window && s.style == stylescrollfield) {
                // A field being edited is put down before its rectangles are worked out again from
                // the copy, which already has the new bar size.
                if (readisfield(&ref)) putdownfieldutil();
                resyncwerects(&s);
            }
        }
        return 0;
    }
    case tkrulerunits: {
        if (!fieldhasruler(&s)) return errnotapplicable;
        SInt16 code = 0;
        if (SInt16 err = fredtoword(rulerunits, value, &code)) return err;
        setspotbyte(s, spotfield::rulerunit, UInt8(code));
        fx->write = true;
        return 0;
    }
    case tkfillpat:
    case tkpenpat: {
        if (v4) return errnoproperty;
        if (SInt16 err = clampint(value, 1, 63, &n)) return err;
        const Handle patterns = patternsof(ref);
        // The list is a 2-byte count followed by 8 bytes for each pattern, so pattern n needs 2 +
        // n * 8 bytes. A missing or short list leaves the part's pattern alone without an error.
        if (!patterns || GetHandleSize(patterns) < 2 + n * 8) return 0;
        const SInt16 count = loadrec<SInt16>(derefread(patterns));
        if (n > count) return 0;
        // Patterns are numbered from 1: number 3 starts at byte 2 + 2 * 8 = 18 and ends with byte
        // 25.
        std::memcpy(word == tkfillpat ? s.fillpat : s.penpat, derefread(patterns) + 2 + (n - 1) * 8, 8);
        return 0;
    }
    case tkpenwidth:
    case tkpenheight: {
        if (SInt16 err = clampint(value, 1, 1000, &n)) return err;
        const int i = word == tkpenwidth ? 0 : 1;
        // Compared before the assignment, since afterwards the old size is gone and the text would
        // never be re-laid.
        const bool changed = s.pen[i] != n;
        s.pen[i] = SInt16(n);
        if (changed) relayfield(ref, &s);
        return 0;
    }
    case tkshowpen: {
        bool on = false;
        if (SInt16 err = boolof(value, &on)) return err;
        // The old state has to be read before the byte is set, for the same reason as with the pen
        // sizes.
        const bool changed = spotframed(s) != on;
        setspotbyte(s, spotfield::showpen, on ? 1 : 0);
        if (changed) relayfield(ref, &s);
        return 0;
    }
    case tklinesize:
        if (SInt16 err = clampint(value, 1, 1000, &n)) return err;
        // Both pen sizes take the one number, so reading the word afterwards gives the same number
        // back.
        s.pen[0] = s.pen[1] = SInt16(n);
        return 0;
    case tkink: {
        SInt16 code = 0;
        // The second argument must match the one partvalue gives to modetofred, as graphics and
        // other parts name their ink from different sets of words.
        if (SInt16 err = fredtomode(value, s.cls == classgraphic ? 0 : 1, SInt16(s.style), &code)) return err;
        s.pen[2] = code;
        return 0;
    }
    case tkshadow: {
        if (s.cls == classgraphic) return errnoshadow;
        Handle h{};
        if (SInt16 err = fredtonewh(value, &h)) return err;
        // The length is tested first because exactly four bytes are then copied from the handle.
        // The word none, in any case of letters, stands for a shadow of 0.
        const bool none = GetHandleSize(h) == 4 && [&] {
            static const UInt8 word[] = "\x04none";
            Str255 t;
            t[0] = 4;
            std::memcpy(t + 1, derefread(h), 4);
            return EqualString(t, word, false, true);
        }();
        DisposeHandle(h);
        if (none) n = 0;
        else if (SInt16 err = clampint(value, 0, 1000, &n)) return err;
        s.pen[3] = SInt16(n);
        return 0;
    }
    case tkselected: {
        bool on = false;
        if (SInt16 err = boolof(value, &on)) return err;
        // A selected line is marked 3 and other parts 1. Reading tests only for a value other than
        // 0, so both answer true.
        s.select = !on ? 0 : s.style == styleline ? 3 : 1;
        return 0;
    }
    case tkicon: {
        Handle h{};
        if (SInt16 err = fredtonewh(value, &h)) return err;
        const std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        UInt32 icon = 0;
        // A number is tried before the four characters, so the text 1234 is icon number 1234 and
        // not a packed code.
        if (fredtolong(value, &n) == 0) {
            icon = UInt32(n);
        } else if (t.size() == 4) {
            // Each character goes through UInt8 first, since a plain char above 127 could be
            // negative and would spread its sign over the higher bytes. ABCD becomes 0x41424344.
            icon = UInt32(UInt8(t[0])) << 24 | UInt32(UInt8(t[1])) << 16 | UInt32(UInt8(t[2])) << 8 | UInt8(t[3]);
        } else {
            return erriconid;
        }
        setspotarea(s, 8, icon);
        if (v4) fx->rebuild = fx->write = true;
        return 0;
    }
    case tkcursor: return 0;
    default: return errnoproperty;
    }
}

// Writes the changed part back and draws it where it shows.
void storepart(objread& ref, const spot& now, const Rect& before, bool rebuild) {
    // The part is stored before anything is measured or drawn, because calcspot below works from
    // the list entry and not from the copy.
    storeentry(ref.partlist, ref.partindex, now);
    // The part is already stored at this point, so an error here is noted and does not stop the
    // redraw.
    if (ref.location.proj && ref.partowner) noteerr(changevir(ref.location.proj, SInt32(ref.partowner)));
    if (!spotshown(now) || !showsref(ref)) return;
    // This comes before the drawing, which is when the native controls are made again with their
    // new settings.
    if (rebuild) lowflush(&ref, 1);
    Rect after{}, both{};
    calcspot(ref.partlist, ref.partindex, &after);
    // Old and new bounds are drawn together, so that a part that moved or shrank leaves no
    // remains: left and right edges of 10 to 50 and 30 to 80 give 10 to 80.
    UnionRect(&before, &after, &both);
    drawedit(&ref.location, &both);
}

} // namespace

// The paragraph keys a field's ruler answers.
static bool rulerword(UInt16 word) {
    // propspot tests for these words first and answers them through rulerinfoofread, so they do
    // not reach partvalue.
    switch (word) {
    case tkrulerinfo:
    case tktextdirection:
    case tkborderstyle:
    case tkleftindent:
    case tkrightindent:
    case tkfirstlineindent:
    case tklinespacing:
    case tkspacebefore:
    case tkspaceafter: return true;
    default: return false;
    }
}

// An auto-width bevel, popup or push button takes the rectangle its control
// asks for its title, at least 24 pixels wide; turned off, the part keeps
// its rectangle and its control is made again when it is drawn. The control
// is made in the part's window and taken away again.
void fitcontroltotitle(const objread& ref, spot& s, bool on) {
    mainglobalsrec& g = mainglobals;
    const windloc saved = g.curwind;
    windloc current{};
    // If the window gives no record, the function returns before it has changed the port, the
    // current window or the part.
    if (!getwind(ref.location.window, &current)) return;
    PortGuard port(GrafPtr(GetWindowPort(ref.location.window)));
    g.curwind = current;
    // The existing control goes in both cases. With on false this is the whole effect on the part.
    disposespotcontrol(&s);
    if (on)
        if (const ControlRef c = docontrolup(&s, ref.partlist == ref.location.backspots ? 1 : 0)) {
            Rect best{};
            CalculateOurOwnControlRect(c, &best, spottextfont(s), spottextsize(s));
            // Only the right edge moves: a left of 10 and a right of 22 are 12 wide, so the right
            // becomes 34.
            best.right = SInt16(best.left + std::max(24, best.right - best.left));
            disposespotcontrol(&s);
            // Only the caller's copy gets the new rectangle; storing it in the part list is left
            // to the caller.
            s.rect = best;
        }
    windloc again{};
    // The earlier window's record is fetched afresh, as it may have changed while the control was
    // made. The saved copy serves when there was no window or it can no longer be found.
    g.curwind = saved.window && getwind(saved.window, &again) ? again : saved;
}

SInt16 propspot(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // A leading "the" is optional when an object follows, so the property word is the first or the
    // second token.
    const bool the = tokens[0].token == tkthe;
    const UInt16 word = tokens[the ? 1 : 0].token;
    heldref held;
    SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr);
    if (err == errnoof) {
        // No object: the player-wide default of the word.
        *count = 2;
        if (!the) return errneedthe;
        return lowglobal(SInt16(word), value);
    }
    if (err) return err;
    // Set only after getfront has succeeded, so the returns above leave with a reference that is
    // not marked as held.
    held.held = true;
    const objread& ref = held.ref;
    if (word == tkshadow && ref.kind == objwind) {
        if (!ref.location.wind) return errsyntax;
        const windrec w = loadrec<windrec>(derefread(ref.location.wind));
        // The bit means that the window has no shadow, so the answer is its opposite.
        return booltonewfred((w.flags & 0x8000) ? 0 : 1, value);
    }
    if (ref.kind != objpart) return errsyntax;
    if (!inrange(ref)) return errnopart;
    if (rulerword(word)) {
        Handle t = NewHandle(0);
        if (!t) return errnomemory;
        HandleGuard g(t);
        // rulerinfoofread takes a pointer it may write through, so it gets a copy and the held
        // reference stays as it was resolved.
        objread chunk = ref;
        if (SInt16 err = rulerinfoofread(&chunk, word, t)) return err;
        return handtonewfred(t, value);
    }
    return partvalue(ref, word, value);
}

SInt16 setspot(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16 word) {
    heldvalue value;
    heldref held;
    {
        // This first pass only finds out whether the statement names an object. Its position and
        // reference are dropped, and setprotocol supplies the ones that are used.
        SInt32 at = 0;
        objread trial{};
        const SInt16 err = dofront(h, tokens, text, vars, &at, &trial, 0);
        if (err == errnoof) return setglobal(h, tokens, text, vars, word);
        if (err) return err;
    }
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    objread& ref = held.ref;
    if (word == tkshadow && ref.kind == objwind) {
        // A window keeps its shadow as the clear no-shadow bit of its flags.
        bool on = false;
        if (SInt16 err = boolof(&value.value, &on)) return err;
        if (SInt16 err = windflags(&ref, tkshadow, on)) return err;
        if (ref.location.proj) noteerr(changevir(ref.location.proj, ref.location.windrec));
        return 0;
    }
    if (ref.kind != objpart || !inrange(ref)) return errnopart;
    // Two copies are kept, one to compare with and one to change. When applyword fails, its
    // changed copy is dropped and not written to the list.
    const spot before = loadentry<spot>(ref.partlist, ref.partindex);
    spot now = before;
    Rect bounds{};
    // The bounds are taken before the change, because storepart needs the old area and can no
    // longer measure it once the new part is stored.
    calcspot(ref.partlist, ref.partindex, &bounds);
    effect fx;
    if (SInt16 err = applyword(ref, word, &value.value, now, &fx)) return err;
    // Setting a property to the value it already has causes neither a write nor a redraw, unless
    // the word asked for a write.
    if (fx.write || std::memcmp(&before, &now, sizeof now) != 0) storepart(ref, now, bounds, fx.rebuild);
    // The reference is given up before the open editors are put away. An error from that last step
    // is returned although the property has already been stored.
    held.release();
    return putdownafter();
}

} // namespace props
