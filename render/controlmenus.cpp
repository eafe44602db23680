// Builders of native controls by style, and their menus and fonts.
#include "render/controlmenus.h"

#include "platform/controls.h"
#include "platform/fonts.h"
#include "platform/icons.h"
#include "platform/quickdraw.h"
#include "render/icons.h"
#include "platform/menus.h"
#include "platform/memory.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "render/controlsettings.h"
#include "render/controls.h"
#include "render/spot.h"
#include "foundation/misc.h"
#include "foundation/variables.h"
#include "platform/resources.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An empty rectangle far off to the upper left. The push button, bevel button and group box
// builders create their controls here and set no other bounds, so a control they return has no
// place or size yet; the other builders start from a real rectangle.
constexpr Rect parked{-30000, -30000, -30000, -30000};

// These are Pascal strings: the first byte is the count of characters after it, and it must be
// changed together with the spelling.
const UInt8 popupdataname[] = {9, 'p', 'o', 'p', 'u', 'p', 'D', 'a', 't', 'a'};
const UInt8 checkboxname[] = {8, 'c', 'h', 'e', 'c', 'k', 'b', 'o', 'x'};
const UInt8 tabdataname[] = {7, 't', 'a', 'b', 'D', 'a', 't', 'a'};
const UInt8 segmentdataname[] = {11, 's', 'e', 'g', 'm', 'e', 'n', 't', 'D', 'a', 't', 'a'};
const UInt8 columndataname[] = {10, 'c', 'o', 'l', 'u', 'm', 'n', 'D', 'a', 't', 'a'};

WindowRef cardwindow() { return mainglobals.curwind.window; }

// Windows of style 11 keep the system font on their controls.
bool metalwindow() {
    Handle wind = mainglobals.curwind.wind;
    // The size test comes before the load, so a missing or short window record counts as not metal
    // and is not read past its end.
    return wind && GetHandleSize(wind) >= Size(sizeof(windrec)) && loadrec<windrec>(derefread(wind)).short2 == 11;
}

// Copies the bytes out, so the result stays good when the handle later moves or goes away. Null
// gives an empty string, and zero bytes inside the text are kept.
std::string textof(Handle h) {
    return h ? std::string(reinterpret_cast<const char*>(derefread(h)), size_t(GetHandleSize(h))) : std::string();
}

// Keeps empty fields and returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty field. Callers rely on this when they read field 0 without a test.
std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> out;
    size_t at = 0;
    for (;;) {
        size_t end = text.find(delimiter, at);
        out.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        // After a delimiter in last place this equals the text's length, which substr accepts, so
        // "a;" ends with an empty field.
        at = end + 1;
    }
    return out;
}

// Lines of a text: a final return ends the last line and starts none.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out = split(text, '\r');
    // Just one empty line goes: "a\r\r" keeps "a" and "". The size test leaves an empty text as
    // one empty line, so a property that exists but is empty still gives a row to the builders.
    if (out.size() > 1 && out.back().empty()) out.pop_back();
    return out;
}

void pstr(const std::string& s, Str255 out) {
    // Text past 255 bytes is cut here, before the copy, because the length byte holds no more and
    // the copy would run past the buffer.
    out[0] = UInt8(std::min<size_t>(s.size(), 255));
    std::memcpy(out + 1, s.data(), out[0]);
}

bool istrue(const std::string& word) {
    Str255 a;
    pstr(word, a);
    static const UInt8 yes[] = {4, 't', 'r', 'u', 'e'};
    // Case is ignored and accents count, so "TRUE" passes. An empty word or one with a space
    // around it is false.
    return EqualString(a, yes, false, true);
}

// An icon field: a decimal number, or (when allowed) a four-character code
// where the number reads 0.
SInt32 iconnumber(const std::string& field, bool codes) {
    // Reading stops at the first character that is no digit, and a field without a leading number
    // gives 0.
    SInt32 number = SInt32(std::atol(field.c_str()));
    // The first character lands in the top byte: "ABCD" becomes 0x41424344. Such a value lies
    // outside the 16-bit range, which is how controliconref tells a code from a resource number.
    if (number == 0 && codes && field.size() == 4)
        number = SInt32((UInt8(field[0]) << 24) | (UInt8(field[1]) << 16) | (UInt8(field[2]) << 8) | UInt8(field[3]));
    return number;
}

// The builders' fonts: the part's font and size (and face when asked), completed.
void applyfont(ControlRef c, spot* part, bool face) {
    // Without the face bit in the flags the control keeps the face it has. OverrideControlFont
    // runs before the style is handed over, since it may replace the font and size from the part's
    // properties and change the flags.
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseSizeMask | (face ? kControlUseFaceMask : 0);
    style.font = spottextfont(*part), style.size = spottextsize(*part), style.style = face ? spottextstyle(*part) : 0;
    OverrideControlFont(part, &style);
    SetControlFontStyle(c, &style);
}

// Appends the names of every resource of the type. Fonts are no resources
// here: 'FONT' and 'FOND' list the font table's families.
void appendresources(MenuRef menu, ResType type) {
    if (type == FOUR_CHAR_CODE("FONT") || type == FOUR_CHAR_CODE("FOND")) {
        for (const std::string& family : fonts::familynames()) {
            Str255 name;
            pstr(family, name);
            if (name[0]) AppendMenuItemText(menu, name);
        }
        return;
    }
    SInt16 count = CountResources(type);
    for (SInt16 i = 1; i <= count; ++i) {
        // With loading off the resource is found without reading its data; only the name is
        // wanted. The setting is global to the Resource Manager, so it goes back on right after
        // the call, before a failed lookup can skip ahead.
        SetResLoad(false);
        Handle h = GetIndResource(type, i);
        SetResLoad(true);
        if (!h) continue;
        SInt16 id = 0;
        ResType t = 0;
        Str255 name{};
        GetResInfo(h, &id, &t, name);
        if (name[0]) AppendMenuItemText(menu, name);
    }
}

} // namespace

// --- menus ------------------------------------------------------------------------------------

SInt16 SmallIcon(Str255 item, SInt16* icon) {
    *icon = 0;
    // Looks for the first dagger (0xA0), cuts the item there and reads the one byte after it as
    // the icon's digit. "Cut", a dagger and "5" becomes "Cut" with icon 5 and a result of 1.
    const int n = item[0];
    for (int i = 1; i <= n; ++i) {
        if (item[i] != 0xA0) continue;
        if (i > 1) {
            // After one of these lead bytes 0xA0 is the second half of a two-byte character and no
            // dagger, so the search goes on.
            UInt8 b = item[i - 1];
            bool lead = (b >= 0x81 && b <= 0x84) || (b >= 0x88 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA) ||
                        (b >= 0xED && b <= 0xEE) || (b >= 0xFA && b <= 0xFB);
            if (lead) continue;
        }
        // A dagger at the end of the item names no icon.
        SInt16 number = i < n ? SInt16(item[i + 1] - '0') : 0;
        // The cut happens whatever follows the dagger: with a 0, or with nothing after it, the
        // item still loses its tail although the result is 0 and no icon is set.
        item[0] = UInt8(i - 1);
        *icon = number > 0 ? number : 0;
        return number > 0;
    }
    return 0;
}

// AppendMenu reads some characters as marks for keys, icons, styles and disabling. Those that
// stand as plain text are swapped for the codes 1 to 5 before the call and put back afterwards
// through SetMenuItemText, which takes its text literally.
void AppendSanitizedItems(MenuRef menu, const std::string& text) {
    // The text ends at its first zero byte, if it has one. Returns and semicolons then both
    // separate items.
    std::string items = text.substr(0, text.find('\0'));
    for (char& ch : items)
        if (ch == '\r') ch = ';';
    for (const std::string& entry : split(items, ';')) {
        // Empty entries make no item and take no number: in "a;;b" the item "b" is number 2.
        if (entry.empty()) continue;
        Str255 item;
        pstr(entry, item);
        const int n = item[0];
        bool placeholders = false;
        for (int i = 1; i <= n; ++i) {
            UInt8 next = i < n ? item[i + 1] : 0;
            UInt8 placeholder = 0;
            switch (item[i]) {
                // A slash is plain text wherever it stands, so "Read/Write" does not get W as its
                // command key.
                case '/': placeholder = 1; break;
                case '^':
                    // The caret keeps its meaning as an icon mark only at the start or next to
                    // last, with a byte above '/' after it that is neither ';' nor '<'. Elsewhere
                    // it is text.
                    if (!((i == 1 || i == n - 1) && next > '/' && next != ';' && next != '<')) placeholder = 2;
                    break;
                case '<':
                    // Stays a style mark only before one of the capitals B, O, I, S and U: "<B"
                    // sets bold, while "a<b" keeps its sign as text. The 'x' stands in when
                    // nothing follows and matches none of them.
                    if (!std::memchr("BOISU", next ? next : 'x', 5) || !next) placeholder = 3;
                    break;
                case '!':
                    // Stays a mark at the start or next to last, where one character for the
                    // item's mark can follow; in "Stop!" it is text.
                    if (!(i == 1 || i == n - 1)) placeholder = 4;
                    break;
                case '(':
                    // A parenthesis in first place disables the item; in "Size (pt)" it is text.
                    if (i != 1) placeholder = 5;
                    break;
                default: break;
            }
            if (placeholder) item[i] = placeholder, placeholders = true;
        }
        SInt16 icon = 0;
        bool small = SmallIcon(item, &icon);
        // When the cut at a dagger leaves nothing, a single blank is appended, so that an item is
        // really added and the count taken next is its number.
        AppendMenu(menu, item[0] ? item : reinterpret_cast<const UInt8*>("\x01 "));
        UInt16 index = CountMenuItems(menu);
        if (small) {
            SetItemCmd(menu, index, 0x1E);
            SetItemIcon(menu, index, icon);
        }
        if (placeholders) {
            Str255 back;
            GetMenuItemText(menu, index, back);
            // Indexed by the placeholder code, so the order must match the codes given in the
            // switch above; entry 0 is not used.
            static const char restore[] = {0, '/', '^', '<', '!', '('};
            for (int i = 1; i <= back[0]; ++i)
                if (back[i] >= 1 && back[i] <= 5) back[i] = UInt8(restore[back[i]]);
            SetMenuItemText(menu, index, back);
        }
    }
}

// Makes the menu of a popup, bevel button or group box from the part's popupData. It hands back
// the 1-based item to show and the menu's id; when no menu can be made the result is null, with
// item 1 and id 0. A caller whose control cannot be created must dispose of the menu itself.
MenuRef populateMenu(spot* part, ConstStr255Param itemtext, SInt16* selected, SInt16* menuid) {
    *selected = 1, *menuid = 0;
    // The search goes up from 20000 to the first id that no menu answers to, and stops at 32767 so
    // that the 16-bit id cannot wrap.
    SInt16 id = 20000;
    while (GetMenuHandle(id) && id < 32767) ++id;
    MenuRef menu = NewMenu(id, itemtext);
    if (!menu) return MenuRef{};
    *menuid = id;
    Handle data = spotmagicdata(*part, popupdataname);
    if (data) {
        std::string text = textof(data);
        // Five bytes that begin with 0xA8 ask for a list of resource names, and the last four are
        // the type: with "FONT" there the menu lists the font families. Other text is a list of
        // items.
        if (text.size() == 5 && UInt8(text[0]) == 0xA8)
            appendresources(menu, ResType((UInt8(text[1]) << 24) | (UInt8(text[2]) << 16) | (UInt8(text[3]) << 8) |
                                          UInt8(text[4])));
        else
            AppendSanitizedItems(menu, text);
        UInt16 count = CountMenuItems(menu);
        // A hilite kept on each card (sharedHilite false) keeps the value on each
        // card too: the value picks the item and the shared name follows it.
        if (part->flags & spotownhilite) {
            *selected = spotctlvalue(*part);
            // A value outside 1 to the count still goes back to the caller, but the part's name
            // stays as it was.
            if (*selected >= 1 && *selected <= count) {
                Str255 name;
                GetMenuItemText(menu, UInt16(*selected), name);
                Handle h{};
                // The new name is made before the old one is disposed of, so a lack of memory
                // leaves the part with its old name.
                if (PtrToHand(name + 1, &h, name[0]) == noErr) {
                    if (part->name) DisposeHandle(part->name);
                    part->name = h;
                }
            }
        } else if (itemtext[0]) {
            for (UInt16 i = 1; i <= count; ++i) {
                Str255 name;
                GetMenuItemText(menu, i, name);
                // Neither case nor accents count here. The first of several equal names wins, and
                // when none matches item 1 stays chosen.
                if (EqualString(name, itemtext, false, false)) {
                    *selected = SInt16(i);
                    break;
                }
            }
        }
    }
    // Being in the hierarchical part of the menu list lets the menu be found by its id alone,
    // which is what BuildPopup gives the control. A menu inserted here must be taken out with
    // DeleteMenu before it is disposed of.
    if (part->style == 206) InsertMenu(menu, hierMenu);
    return menu;
}

// --- fonts and measuring ----------------------------------------------------------------------

namespace {

// Sizes of the script's fonts: the system and application fonts, and the small font.
constexpr SInt16 smallfontsize = 9;

std::string fontname(SInt16 font) {
    Str255 name{};
    GetFontName(font, name);
    return std::string(reinterpret_cast<const char*>(name + 1), name[0]);
}

SInt16 fontnumber(const std::string& name, bool* found) {
    Str255 n;
    pstr(name, n);
    SInt16 id = 0;
    // GetFNum gives 0 both for the system font and for a name it does not know. So 0 counts as
    // found only when the name is exactly the system font's own.
    GetFNum(n, &id);
    *found = id != 0 || fontname(0) == name;
    return id;
}

const UInt8 aquafontname[] = {8, 'a', 'q', 'u', 'a', 'F', 'o', 'n', 't'};
const UInt8 textfontname[] = {10, '_', '_', 't', 'e', 'x', 't', 'F', 'o', 'n', 't'};

} // namespace

// Turns the special sizes 0, -1 and -2 into something a control can use. The result is 0 only for
// a font other than 0, 1, the system font and the application font that comes with an ordinary
// size; OverrideControlFont then looks the font up by its kept name.
SInt16 GetFontSize(ControlFontStyleRec* style) {
    const SInt16 font = style->font, size = style->size;
    bool fallthrough = false;
    if (font == 0) {
        switch (size) {
            // The control's own meta font already fixes the size, so only the font bit stays in
            // the flags and the size in the record is ignored.
            case 0: style->font = kControlFontBigSystemFont, style->flags = kControlUseFontMask; return 1;
            case -1:
                // A face of bold alone picks the bold small font. The bold bit is then cleared
                // below, and what remains of the face is passed on.
                style->font = style->style == bold ? kControlFontSmallBoldSystemFont : kControlFontSmallSystemFont;
                style->flags = kControlUseFontMask;
                if (style->style) {
                    style->style = SInt16(style->style & ~bold);
                    style->flags = kControlUseFontMask | kControlUseFaceMask;
                }
                return 1;
            case -2: style->font = kControlFontMiniSystemFont, style->flags = kControlUseFontMask; return 1;
            default: fallthrough = true; break;
        }
    } else if (font == 1) {
        if (size == 0) return style->size = GetDefFontSize(), 1;
        if (size == -1) return style->size = smallfontsize, 1;
        fallthrough = true;
    }
    // The flags are left alone here, so the real size put in is used when the caller asked for a
    // size: font 5 with size -1 becomes font 5 with size 9.
    if (size == 0) return style->size = GetDefFontSize(), 1;
    if (size == -1) return style->size = smallfontsize, 1;
    if (font == GetSysFont() || font == GetAppFont()) return 1;
    return fallthrough ? 1 : 0;
}

// Settles which font a control gets. An aquaFont property wins outright; without one, the number
// in the style is used if GetFontSize accepts it, else the name kept in __textFont. Both the style
// and the part may be changed on the way.
void OverrideControlFont(spot* part, ControlFontStyleRec* style) {
    Handle aqua = spotmagicdata(*part, aquafontname);
    SInt16 index = 0;
    bool hastextfont = part->uprops && findprop(part->uprops, &index, textfontname);
    // The first time round the font's name is recorded in the part, as font numbers can differ
    // between systems and a name does not. This alters the part, hence the dirty mark.
    if (!hastextfont) {
        spotdefineprop(part, textfontname);
        hastextfont = setspotprop(part, textfontname, fontname(style->font));
        setdirtyflag(1);
    }
    if (aqua) {
        std::string text = textof(aqua);
        // Commas, returns and tabs all separate the fields: "Geneva\r12" gives the font Geneva and
        // the size 12.
        for (char& ch : text)
            if (ch == '\r' || ch == '\t') ch = ',';
        std::vector<std::string> fields = split(text, ',');
        bool found = false;
        SInt16 font = fontnumber(fields[0], &found);
        // An unknown name leaves the font as it was, yet a size in the second field is still
        // taken. Both are written to the part as well as to the style.
        if (found) style->font = font, setspotarea(*part, 0, font);
        if (fields.size() > 1) {
            SInt16 size = SInt16(std::atoi(fields[1].c_str()));
            style->size = size;
            setspotarea(*part, 2, size);
        }
        setspotprop(part, textfontname, fontname(style->font));
        // Leaving here skips GetFontSize, so sizes from aquaFont reach the control as written and
        // do not become meta fonts.
        return;
    }
    // GetFontSize comes first in the test because it must run in either case: it also rewrites the
    // style.
    if (!GetFontSize(style) && hastextfont) {
        std::string kept = textof(spotmagicdata(*part, textfontname));
        bool found = false;
        SInt16 font = kept.empty() ? 0 : fontnumber(kept, &found);
        if (found) style->font = font;
    }
    // Meta fonts have no name: the name kept stays.
    if (hastextfont && style->font >= 0) setspotprop(part, textfontname, fontname(style->font));
}

void setcontrolfont(spot* part) {
    ControlRef c = ControlRef(spotcontrol(*part));
    // Metal windows are left out, in step with the builders, which skip applyfont there for push
    // and bevel buttons.
    if (!IsValidControlHandle(c) || metalwindow()) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask;
    style.font = spottextfont(*part), style.size = spottextsize(*part), style.style = spottextstyle(*part);
    OverrideControlFont(part, &style);
    SetControlFontStyle(c, &style);
    UInt16 n = 0;
    // The members are controls of their own, so the finished style is given to each of them too.
    // Their index starts at 1.
    if (part->style == 203 && CountSubControls(c, &n) == noErr)
        for (UInt16 i = 1; i <= n; ++i) {
            ControlRef member{};
            if (GetIndexedSubControl(c, i, &member) == noErr) SetControlFontStyle(member, &style);
        }
}

// Works like strtok, but empty fields count: "a,,b" gives "a", "", "b" and then null. A text
// starts a new run and null goes on with the last one. The run is shared by all callers, so two
// texts cannot be taken apart in turns, and the pointer returned holds only until the next call.
const char* myStrTok(const char* text, const char* delimiters) {
    static std::string kept;
    static size_t at = std::string::npos;
    static std::string field;
    if (text) kept = text, at = 0;
    if (at == std::string::npos) return nullptr;
    size_t end = kept.find_first_of(delimiters, at);
    field = kept.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? std::string::npos : end + 1;
    return field.c_str();
}

// Measures a control by its best rectangle, with its menu items set in the given font. The result
// goes to out and the control's bounds are not changed. HidePen and ShowPen must stay paired, so
// there is no return between them.
void CalculateOurOwnControlRect(ControlRef control, Rect* out, SInt16 font, SInt16 size) {
    (void)size;  // menus here take a font per item, not a size
    HidePen();
    ControlKind kind{};
    GetControlKind(control, &kind);
    const bool popup = kind.kind == FOUR_CHAR_CODE("popb"), bevel = kind.kind == FOUR_CHAR_CODE("bevl");
    MenuRef menu{};
    if (popup || bevel) {
        if (popup)
            menu = GetControlPopupMenuHandle(control);
        else
            (void)GetBevelButtonMenuHandle(control, &menu);
        Str255 title;
        GetControlTitle(control, title);
        // A popup or bevel button without a menu gets one whose only item is its title, which
        // gives the measuring something to work on. That menu stays with the control afterwards;
        // an empty menu it already had is filled in the same way.
        if (!menu && title[0]) {
            SInt16 id = 20000;
            while (GetMenuHandle(id) && id < 32767) ++id;
            menu = NewMenu(MenuID(id), title);
        }
        if (menu && CountMenuItems(menu) == 0 && title[0]) {
            AppendMenuItemText(menu, title);
            if (popup)
                SetControlPopupMenuHandle(control, menu);
            else
                (void)SetControlData(control, 0, kControlBevelButtonMenuRefTag, sizeof menu, &menu);
        }
        if (menu && CountMenuItems(menu) > 0) {
            for (MenuItemIndex i = 1; i <= CountMenuItems(menu); ++i) SetMenuItemFontID(menu, i, font);
            // The mark is there only while measuring and is taken off again at the end.
            CheckMenuItem(menu, 1, true);
        } else {
            // Forgetting an empty menu keeps the unmarking at the end away from an item that does
            // not exist.
            menu = MenuRef{};
        }
    }
    SInt16 baseline = 0;
    GetControlBounds(control, out);
    // If measuring fails, the control's present bounds are the answer. Either way the width is at
    // least 24.
    Rect best = *out;
    if (GetBestControlRect(control, &best, &baseline) == noErr) *out = best;
    if (out->right - out->left < 24) out->right = SInt16(out->left + 24);
    if (menu) CheckMenuItem(menu, 1, false);
    ShowPen();
}

// --- icons -----------------------------------------------------------------------------------

OSErr DetachSuiteMembers(ResType, Handle* icon, void*) {
    // Called once for each icon of a suite. Empty places are passed over, and noErr lets the walk
    // go on to the next one.
    if (!icon || !*icon) return noErr;
    // HandToHand overwrites the variable it is given, so it works on this local one and the
    // suite's member changes only after the copy exists.
    Handle copy = *icon;
    if (HandToHand(&copy) != noErr) return noErr;  // the member stays as it was
    DisposeHandle(*icon);
    *icon = copy;
    return noErr;
}

// Turns edges into origin and size; hirect needs room for four floats. Top 10, left 20, bottom 30,
// right 60 becomes 20, 10, 40, 20.
void QDRectToHIRect(const Rect* rect, float* hirect) {
    hirect[0] = float(rect->left);
    hirect[1] = float(rect->top);
    hirect[2] = float(rect->right - rect->left);
    hirect[3] = float(rect->bottom - rect->top);
}

void buttonrect(const spot* part, Rect* out) {
    *out = part->rect;
    // Only framed parts without the version-4 flag are inset, by the pen's size: with a pen of 2
    // by 2, the rectangle 10, 10, 50, 50 becomes 12, 12, 48, 48.
    if (!(part->flags & spotversion4) && spotframed(*part)) InsetRect(out, spotpenwidth(*part), spotpenheight(*part));
}

// A number outside the 16-bit range is a four-character system icon code. One inside it is looked
// up first with geticns and then as an 'icns' resource. A reference that comes back belongs to the
// caller; null means nothing was found.
IconRef controliconref(SInt32 number) {
    IconRef ref{};
    if (number < -32768 || number > 32767) {
        if (GetIconRef(-1, kSystemIconsCreator, OSType(number), &ref) == noErr && IsValidIconRef(ref)) {
            // The system answers an unknown code with the generic document icon. That answer
            // counts as not found, unless the generic icon is the very one asked for.
            if (!(ref == mainglobals.docicon && OSType(number) != kGenericDocumentIcon)) return ref;
            ReleaseIconRef(ref);
        }
        return IconRef{};
    }
    if (geticns(UInt32(number), &ref) && IsValidIconRef(ref)) return ref;
    if (Handle h = GetResource(FOUR_CHAR_CODE("icns"), SInt16(number))) {
        ref = IconRef{};
        Size size = GetHandleSize(h);
        OSErr err = GetIconRefFromIconFamilyPtr(derefread(h), size, &ref);
        // The resource is let go whether or not a reference could be made from it.
        ReleaseResource(h);
        if (err == noErr && IsValidIconRef(ref)) return ref;
    }
    return IconRef{};
}

// Loads an icon or picture of the given type as content for a control. On true the caller owns
// what it holds and must give it to a control or to releasecontrolcontent. On false the content is
// text only and there is nothing to free.
bool controlcontent(SInt16 type, SInt32 number, bool framefix, ControlButtonContentInfo* out) {
    *out = ControlButtonContentInfo{kControlContentTextOnly, 0, 0};
    switch (type) {
        case 0:
        // Types 0 and 5 load alike here; the difference lies in BuildTabs, which lets only type 5
        // name an icon by a four-character code.
        case 5:
            if (IconRef ref = controliconref(number)) {
                *out = ControlButtonContentInfo{kControlContentIconRef, 0, ref.id};
                return true;
            }
            return false;
        case 1: {
            IconSuiteRef suite{};
            if (GetIconSuite(&suite, SInt16(number), kSelectorAllAvailableData) != noErr || !suite) return false;
            if (ForEachIconDo(suite, kSelectorAllAvailableData, DetachSuiteMembers, nullptr) != noErr) {
                // The flag frees the icons together with the suite.
                DisposeIconSuite(suite, true);
                return false;
            }
            *out = ControlButtonContentInfo{kControlContentIconSuiteHandle, 0, suite.id};
            return true;
        }
        case 2:
            // The project's colour icon, else the resource of that number.
            if (CIconHandle icon; getcicon(UInt32(number), &icon) || (icon = GetCIcon(SInt16(number)))) {
                *out = ControlButtonContentInfo{kControlContentCIconHandle, 0, icon.id};
                return true;
            }
            return false;
        case 3:
            if (const PicHandle h{GetResource(FOUR_CHAR_CODE("PICT"), SInt16(number))}) {
                // Detached, the picture no longer belongs to the resource file, so
                // releasecontrolcontent can free it with KillPicture.
                DetachResource(h);
                Rect frame{};
                QDGetPictureBounds(h, &frame);
                if (framefix) {
                    frame.top = std::min(frame.top, frame.bottom);
                    frame.left = std::min(frame.left, frame.right);
                }
                QDSetPictureBounds(h, &frame);
                *out = ControlButtonContentInfo{kControlContentPictHandle, 0, h.id};
                return true;
            }
            return false;
        case 4: {
            // The caller's part is not at hand here: the icon of that number as a picture.
            spot s{};
            setspotarea(s, 8, UInt32(number));
            PicHandle picture = GetIconAsPICT(&s);
            // The second source is tried only when the first gives no picture.
            if (!picture) picture = GetIconResourceAsPICT(&s);
            if (!picture) return false;
            *out = ControlButtonContentInfo{kControlContentPictHandle, 0, picture.id};
            return true;
        }
        default: return false;
    }
}

// The counterpart of controlcontent: each kind is freed by its own call. Text-only content and a
// colour icon named by resource id hold no handle and fall to the default, so passing them in does
// nothing.
void releasecontrolcontent(const ControlButtonContentInfo& content) {
    switch (content.contentType) {
        case kControlContentIconSuiteHandle: DisposeIconSuite(IconSuiteRef(content.handle), true); break;
        case kControlContentCIconHandle: DisposeCIcon(CIconHandle(content.handle)); break;
        case kControlContentPictHandle: KillPicture(PicHandle(content.handle)); break;
        case kControlContentICON: DisposeHandle(Handle(content.handle)); break;
        case kControlContentIconRef:
            if (IsValidIconRef(IconRef(content.handle))) ReleaseIconRef(IconRef(content.handle));
            break;
        default: break;
    }
}

// --- builders ---------------------------------------------------------------------------------

ControlRef BuildPushButton(spot* part, const std::string& title) {
    ControlRef c{};
    // Icon number 0 means no icon, and a plain push button is made instead.
    if (const SInt32 icon = SInt32(spoticonid(*part))) {
        ControlButtonContentInfo content{};
        if (!controlcontent(0, icon, false, &content)) {
            if (Handle h = GetResource(FOUR_CHAR_CODE("icns"), SInt16(icon)); h && icon >= -32768 && icon <= 32767) {
                ReleaseResource(h);
                return ControlRef{};  // a family that cannot be read
            }
            // With no icon family of that number, the content just names a colour icon resource by
            // id and leaves the loading to the control.
            content = ControlButtonContentInfo{kControlContentCIconRes, SInt16(icon), 0};
        }
        const SInt16 align = spottextalign(*part);
        const UInt16 side = align == -1 ? kControlPushButtonIconOnRight : kControlPushButtonIconOnLeft;
        if (CreatePushButtonWithIconControl(cardwindow(), &parked, title, &content, side, &c) != noErr) {
            // No control took the content, so it is still this function's to free.
            releasecontrolcontent(content);
            return ControlRef{};
        }
    } else if (CreatePushButtonControl(cardwindow(), &parked, title, &c) != noErr) {
        return ControlRef{};
    }
    // The second false keeps this from drawing. The other builders hide their new controls in the
    // same way, and showing them is left to the caller.
    SetControlVisibility(c, false, false);
    if (!metalwindow()) applyfont(c, part, true);
    if (part->flags & spotdefault) {
        Boolean on = true;
        (void)SetControlData(c, 0, kControlPushButtonDefaultTag, sizeof on, &on);
    }
    return c;
}

ControlRef BuildBevelBtn(spot* part, const std::string& title, const std::string& name) {
    SInt16 behaviour = getBevelBtnBehavior(part);
    MenuRef menu{};
    SInt16 selected = 1, menuid = 0;
    UInt16 b = 0;
    // A behaviour of 1024 means the button has a menu. It is not passed on as a behaviour: the
    // menu is attached instead, and the bits start from 0.
    if (behaviour == 1024) {
        Str255 n;
        pstr(name, n);
        menu = populateMenu(part, n, &selected, &menuid);
    } else {
        b = UInt16(behaviour);
    }
    if (getBevelButtonOffsetContent(part)) b |= kControlBehaviorOffsetContents;
    SInt16 thickness = getBevelStyle(part);
    ControlButtonContentInfo none{kControlContentTextOnly, 0, 0};
    ControlRef c{};
    // The control knows thicknesses 0 to 2. A style of 3 is created as 2 and made a rounded button
    // by its kind further down.
    if (CreateBevelButtonControl(cardwindow(), &parked, title, UInt16(std::min<SInt16>(thickness, 2)), b, &none,
                                 menu ? menuid : 0, 0, 0, &c) != noErr) {
        if (menu) DisposeMenu(menu);
        return ControlRef{};
    }
    SetControlVisibility(c, false, false);
    if (thickness == 3) {
        UInt16 kind = kControlRoundedBevelButton;
        (void)SetControlData(c, 0, kControlBevelButtonKindTag, sizeof kind, &kind);
    }
    if (menu) {
        // The menu goes in before the value, because the value is the number of an item in it.
        SetControlTitleText(c, title);
        (void)SetControlData(c, 0, kControlBevelButtonMenuRefTag, sizeof menu, &menu);
        SetBevelButtonMenuValue(c, selected);
    }
    SInt16 align = spottextalign(*part);
    ControlButtonContentInfo content{};
    // When the icon cannot be loaded the button is laid out as one with text only, in the branch
    // below.
    if (spoticonid(*part) && controlcontent(getContentType(part), SInt32(spoticonid(*part)), false, &content)) {
        SetBevelButtonContentInfo(c, &content);
        // Alignment 1 puts the text under a centred graphic, -2 or 0 puts it to the right of a
        // graphic at the left, and -1 mirrors that. With a menu the offset at the right is 20 in
        // place of 2, to stay clear of the menu's arrow.
        SInt16 graphic = kControlBevelButtonAlignCenter, place = kControlBevelButtonPlaceNormally, offset = 0;
        if (align == 1) place = kControlBevelButtonPlaceBelowGraphic;
        else if (align == -2 || align == 0)
            graphic = kControlBevelButtonAlignLeft, place = kControlBevelButtonPlaceToRightOfGraphic, offset = 2;
        else if (align == -1)
            graphic = kControlBevelButtonAlignRight, place = kControlBevelButtonPlaceToLeftOfGraphic,
            offset = menu ? 20 : 2;
        (void)SetControlData(c, 0, kControlBevelButtonGraphicAlignTag, sizeof graphic, &graphic);
        (void)SetControlData(c, 0, kControlBevelButtonTextPlaceTag, sizeof place, &place);
        (void)SetControlData(c, 0, kControlBevelButtonTextOffsetTag, sizeof offset, &offset);
    } else if (align != 1) {
        // Centred text needs no setting. Here -1 aligns right, and any other value aligns left.
        SInt16 just = align == -1 ? -1 : -2;
        SInt16 offset = align == -1 ? (menu ? 20 : 4) : 4;
        (void)SetControlData(c, 0, kControlBevelButtonTextAlignTag, sizeof just, &just);
        (void)SetControlData(c, 0, kControlBevelButtonTextOffsetTag, sizeof offset, &offset);
    }
    if (!metalwindow()) applyfont(c, part, false);
    const SInt16 hilite = (part->flags & spothilite) ? 1 : 0;
    if (!(part->flags & spotautohilite)) {
        // Without auto-hilite the part decides and the control follows. The maximum is raised
        // first, to at least 1 for a hilited part, since a control pins its value to its range: a
        // maximum of 0 would turn the value 1 into 0.
        setspotctlmaximum(*part, std::max(spotctlmaximum(*part), hilite));
        if (!bevelkeepsvalue(part)) setspotctlvalue(*part, hilite);
        SetControl32BitMaximum(c, spotctlmaximum(*part));
        SetControl32BitValue(c, spotctlvalue(*part));
    } else {
        // With auto-hilite it goes the other way: the control gets the hilite and the part takes
        // over the range and value the control ends up with.
        SetControl32BitValue(c, hilite);
        setspotctlminimum(*part, SInt16(GetControl32BitMinimum(c)));
        setspotctlmaximum(*part, SInt16(GetControl32BitMaximum(c)));
        setspotctlvalue(*part, SInt16(GetControl32BitValue(c)));
    }
    return c;
}

// Creates a popup and fits the part's rectangle to it: the height comes from measuring, the left
// edge stays, and the width changes only for parts with automatic width. The name picks the item
// to show, while the title is the control's label.
ControlRef BuildPopup(spot* part, const std::string& title, const std::string& name) {
    Str255 n;
    pstr(name, n);
    SInt16 selected = 1, menuid = 0;
    MenuRef menu = populateMenu(part, n, &selected, &menuid);
    SInt16 id = menu ? menuid : SInt16(kControlPopupButtonNoMenuID);
    ControlRef c{};
    if (CreatePopupButtonControl(cardwindow(), &part->rect, title, id, false, 0, 0, 0, &c) != noErr) {
        if (menu) {
            // The menu leaves the menu list before it is disposed of, so the list does not keep a
            // dead menu.
            DeleteMenu(menuid);
            DisposeMenu(menu);
        }
        return ControlRef{};
    }
    SetControlVisibility(c, false, false);
    applyfont(c, part, false);
    const SInt16 count = menu ? SInt16(CountMenuItems(menu)) : 0;
    SetControl32BitMinimum(c, 1);
    SetControl32BitMaximum(c, count);
    if (!menu) SetControlPopupMenuHandle(c, MenuRef{});
    // The value comes after the range, since the control would pin it to the range it had before.
    SetControl32BitValue(c, selected);
    // The part keeps the range and the item: the control lives only while the
    // popup is drawn or clicked. The range is written as given, not read back,
    // since a control pulls its minimum down to an empty menu's maximum 0 and
    // the part's range starts at 1 whatever the menu holds.
    setspotctlminimum(*part, 1);
    setspotctlmaximum(*part, count);
    setspotctlvalue(*part, selected);
    Rect measured;
    CalculateOurOwnControlRect(c, &measured, spottextfont(*part), spottextsize(*part));
    Rect r = part->rect;
    Rect out{measured.top, r.left, measured.bottom,
             (part->flags & spotautowidth) ? SInt16(r.left + std::max(24, measured.right - measured.left)) : r.right};
    // The new rectangle keeps the old middle. A part from 100 to 140 has its middle at 120; a
    // measured popup from 100 to 120 has it at 110, so it moves down by 10 to 110 to 130.
    SInt16 oldcentre = SInt16((r.top + r.bottom) / 2), newcentre = SInt16((out.top + out.bottom) / 2);
    OffsetRect(&out, 0, SInt16(oldcentre - newcentre));
    part->rect = out;
    SetControlBounds(c, &out);
    return c;
}

// The part's properties choose the kind of box: popupData gives a popup in the title, else
// checkbox gives a check box there, else the title is plain text. Only the presence of the
// checkbox property counts, not its content.
ControlRef BuildGroupBox(spot* part, const std::string& title) {
    const bool primary = part->style == 220;
    ControlRef c{};
    SInt16 index = 0;
    if (part->uprops && findprop(part->uprops, &index, popupdataname)) {
        Str255 t;
        pstr(title, t);
        SInt16 selected = 1, menuid = 0;
        MenuRef menu = populateMenu(part, t, &selected, &menuid);
        // The box is created without a menu id and gets the menu by reference afterwards; until
        // then a failure leaves the menu to be disposed of here.
        if (CreatePopupGroupBoxControl(cardwindow(), &parked, title, primary, kControlPopupButtonNoMenuID, true, 0,
                                       -2, 0, &c) != noErr) {
            if (menu) DisposeMenu(menu);
            return ControlRef{};
        }
        if (menu) SetControlPopupMenuHandle(c, menu);
        SetControlVisibility(c, false, false);
        applyfont(c, part, false);
        SInt16 count = menu ? SInt16(CountMenuItems(menu)) : 0;
        SetControl32BitMinimum(c, 1), SetControl32BitMaximum(c, count), SetControl32BitValue(c, selected);
        setspotctlminimum(*part, 1);
    setspotctlmaximum(*part, count);
    setspotctlvalue(*part, selected);
        return c;
    }
    if (part->uprops && findprop(part->uprops, &index, checkboxname)) {
        // The box starts with the value kept in the part. A plain box, further down, sets the
        // part's value to 0 instead.
        if (CreateCheckGroupBoxControl(cardwindow(), &parked, title, spotctlvalue(*part), primary, true, &c) != noErr)
            return ControlRef{};
        SetControlVisibility(c, false, false);
        setspotctlminimum(*part, 0), setspotctlmaximum(*part, 3);
        return c;
    }
    if (CreateGroupBoxControl(cardwindow(), &parked, title, primary, &c) != noErr) return ControlRef{};
    SetControlVisibility(c, false, false);
    setspotctlminimum(*part, 0), setspotctlmaximum(*part, 1), setspotctlvalue(*part, 0);
    return c;
}

// Each line of tabData is one tab, with its name, its enabled word and its icon set apart by tab
// characters: "Main", "false" and "128" give a disabled tab named Main with icon 128.
ControlRef BuildTabs(spot* part) {
    SInt16 orientation = getOrientation(part);
    UInt16 direction = orientation == 1 ? 1 : orientation == 2 ? 2 : orientation == 3 ? 3 : 0;
    UInt16 size = UInt16(getTabOrArrowOrBtnSize(part));
    Handle data = spotmagicdata(*part, tabdataname);
    std::vector<std::string> rows = data ? lines(textof(data)) : std::vector<std::string>{};
    std::vector<ControlTabInfoRec> tabs;
    std::vector<bool> enabled;
    std::vector<std::string> icons;
    // Without the property there is one nameless, disabled tab, so the control is not asked for
    // zero tabs. A property that is there but empty gives one nameless tab that is enabled.
    if (rows.empty()) {
        tabs.push_back(ControlTabInfoRec{0, 0, {0}});
        enabled.push_back(false);
    } else {
        for (const std::string& row : rows) {
            std::vector<std::string> fields = split(row, '\t');
            ControlTabInfoRec info{0, 0, {0}};
            pstr(fields[0], info.name);
            tabs.push_back(info);
            // A tab without a second field is enabled; with one, only the word true enables it.
            enabled.push_back(fields.size() < 2 || istrue(fields[1]));
            icons.push_back(fields.size() > 2 ? fields[2] : std::string());
        }
    }
    ControlRef c{};
    if (CreateTabsControl(cardwindow(), &part->rect, size, direction, UInt16(tabs.size()), tabs.data(), &c) != noErr)
        return ControlRef{};
    SetControlVisibility(c, false, false);
    const SInt16 type = getContentType(part);
    for (size_t i = 0; i < enabled.size(); ++i) {
        Boolean on = enabled[i];
        (void)SetControlData(c, ControlPartCode(i + 1), kControlTabEnabledFlagTag, sizeof on, &on);
        if (i >= icons.size() || icons[i].empty()) continue;
        SInt32 number = iconnumber(icons[i], type == 5);
        ControlButtonContentInfo content{};
        bool made = controlcontent(type, number, true, &content);
        // Type 0 falls back to an icon suite of the same number when no icon reference is found.
        if (!made && type == 0) made = controlcontent(1, number, true, &content);
        // Content the control accepts is left with it; only content it refuses is freed here.
        if (made && SetControlData(c, ControlPartCode(i + 1), kControlTabImageContentTag, sizeof content, &content) !=
                        noErr)
            releasecontrolcontent(content);
    }
    setspotctlmaximum(*part, SInt16(std::max<size_t>(1, tabs.size())));
    // The value is raised to at least 1, so that a part with no value yet shows its first tab.
    setspotctlvalue(*part, std::max<SInt16>(1, spotctlvalue(*part)));
    return c;
}

// Each line of segmentData is one segment, with label, enabled word and icon as in BuildTabs. The
// part's rectangle may be replaced by one of the control's best size.
ControlRef BuildSegmentedControl(spot* part) {
    Handle data = spotmagicdata(*part, segmentdataname);
    std::vector<std::string> rows = data ? lines(textof(data)) : std::vector<std::string>{};
    ControlRef c{};
    UInt32 count = rows.empty() ? 1 : UInt32(rows.size());
    if (CreateSegmentedViewControl(cardwindow(), &part->rect, count, &c) != noErr) return ControlRef{};
    SetControlVisibility(c, false, false);
    if (rows.empty()) {
        // The blanks give the single segment without a name some width.
        HISegmentedViewSetSegmentLabel(c, 1, "          ");
        HISegmentedViewSetSegmentEnabled(c, 1, true);
        HISegmentedViewSetSegmentBehavior(c, 1, kSegmentBehaviorRadio);
    }
    for (UInt32 i = 0; i < rows.size(); ++i) {
        std::vector<std::string> fields = split(rows[i], '\t');
        ControlButtonContentInfo content{};
        // An icon field may be a number or a four-character code. If it is missing, empty or
        // cannot be loaded, the label is shown.
        if (fields.size() > 2 && !fields[2].empty() &&
            controlcontent(0, iconnumber(fields[2], true), false, &content)) {
            // A segment with an icon shows no label; the segment keeps the icon reference.
            HISegmentedViewSetSegmentImage(c, i + 1, &content);
        } else {
            HISegmentedViewSetSegmentLabel(c, i + 1, fields[0]);
        }
        HISegmentedViewSetSegmentEnabled(c, i + 1, fields.size() < 2 || istrue(fields[1]));
        HISegmentedViewSetSegmentContentWidth(c, i + 1, true, 0);
        HISegmentedViewSetSegmentBehavior(c, i + 1, kSegmentBehaviorRadio);
    }
    setspotctlmaximum(*part, SInt16(count));
    setspotctlvalue(*part, std::max<SInt16>(1, spotctlvalue(*part)));
    Rect best = part->rect;
    SInt16 baseline = 0;
    if (GetBestControlRect(c, &best, &baseline) == noErr) {
        Rect r = part->rect;
        SInt16 w = SInt16(best.right - best.left), h = SInt16(best.bottom - best.top);
        // The best size is centred in the part. In a part 200 wide and 40 high, a control of 120
        // by 24 starts 40 to the right and 8 down.
        Rect centred{SInt16(r.top + ((r.bottom - r.top) - h) / 2), SInt16(r.left + ((r.right - r.left) - w) / 2), 0, 0};
        centred.bottom = SInt16(centred.top + h), centred.right = SInt16(centred.left + w);
        // Once the part has the best size, centring gives the same rectangle again, so building it
        // anew does not mark the stack as changed.
        if (!EqualRect(&centred, &r)) {
            part->rect = centred;
            setdirtyflag(1);
            SetControlBounds(c, &centred);
        }
    }
    HIViewSetDrawingEnabled(c, true);
    return c;
}

ControlRef BuildDataBrowser(spot* part, const Rect& bounds) {
    const bool columns = getDataBrowserBehavior(part) == FOUR_CHAR_CODE("clmv");
    ControlRef c{};
    if (CreateDataBrowserControl(cardwindow(), &bounds, columns ? kDataBrowserColumnView : kDataBrowserListView, &c) !=
        noErr)
        return ControlRef{};
    SetControlVisibility(c, false, false);
    Boolean frame = (part->flags & spotshowframe) != 0;
    (void)SetControlData(c, 0, kControlDataBrowserIncludesFrameAndFocusTag, sizeof frame, &frame);
    Handle data = spotmagicdata(*part, columndataname);
    std::vector<std::string> rows = data ? lines(textof(data)) : std::vector<std::string>{};
    // Only the list view uses the rows of columnData, one column to a row: title, type, least
    // width, greatest width and alignment. The column view merely has them counted for the part's
    // maximum.
    if (!columns) {
        for (size_t i = 0; i < rows.size(); ++i) {
            std::vector<std::string> f = split(rows[i], '\t');
            // A missing field reads as an empty word, so the tests below simply fail and the
            // defaults stand.
            auto word = [&](size_t k) { return k < f.size() ? f[k] : std::string(); };
            auto is = [&](size_t k, const char* w) {
                Str255 a, b;
                pstr(word(k), a), pstr(w, b);
                return EqualString(a, b, false, true);
            };
            DataBrowserListViewColumnDesc col{};
            char id[16];
            // The row number as four digits is the column's id: row 12 becomes '0012'. The
            // remainder keeps it to four characters, which the packing below relies on.
            std::snprintf(id, sizeof id, "%04d", int(i + 1) % 10000);
            col.propertyID = OSType((UInt8(id[0]) << 24) | (UInt8(id[1]) << 16) | (UInt8(id[2]) << 8) | UInt8(id[3]));
            col.propertyType = kDataBrowserTextType;
            col.propertyFlags = 0x70001;
            // A type that is missing or matches none of these words leaves the column as text.
            // Case does not count.
            if (is(1, "icon")) col.propertyType = kDataBrowserIconType;
            else if (is(1, "iconandtext")) col.propertyType = kDataBrowserIconAndTextType;
            else if (is(1, "date")) col.propertyType = kDataBrowserDateTimeType;
            else if (is(1, "relativedate")) col.propertyType = kDataBrowserDateTimeType, col.propertyFlags |= 0x100;
            else if (is(1, "checkbox")) col.propertyType = kDataBrowserCheckboxType;
            else if (is(1, "progress")) col.propertyType = kDataBrowserProgressBarType;
            else if (is(1, "relevance")) col.propertyType = kDataBrowserRelevanceRankType;
            else if (is(1, "menu")) col.propertyType = kDataBrowserPopupMenuType;
            else if (is(1, "slider")) col.propertyType = kDataBrowserSliderType;
            else if (is(1, "custom")) col.propertyType = kDataBrowserCustomType;
            // Without the field the widths are 20 and 100; a field that is there but holds no
            // number gives 0.
            col.minimumWidth = f.size() > 2 ? UInt16(std::atoi(f[2].c_str())) : 20;
            col.maximumWidth = f.size() > 3 ? UInt16(std::atoi(f[3].c_str())) : 100;
            if (f.size() < 2) col.minimumWidth = 20, col.maximumWidth = 100;
            col.title = f[0];
            col.font = kControlFontViewSystemFont;
            col.just = is(4, "left") ? -2 : is(4, "center") ? 1 : is(4, "right") ? -1 : 0;
            // The last argument appends the column at the end, so the columns stand in the order
            // of the rows.
            AddDataBrowserListViewColumn(c, &col, 0xFFFFFFFF);
        }
    }
    AutoSizeDataBrowserListViewColumns(c);
    SInt16 maximum = SInt16(std::max<size_t>(1, rows.size()));
    setspotctlmaximum(*part, maximum);
    // The maximum is at least 1, which clamp needs, as its lower bound may not exceed the upper
    // one.
    setspotctlvalue(*part, std::clamp<SInt16>(spotctlvalue(*part), 1, maximum));
    DataBrowserCallbacks callbacks{};
    // Requests for an item's data succeed without filling anything in, while attempts to set data
    // are refused. The comparison below puts no item before another.
    callbacks.itemData = [](ControlRef, UInt32, OSType, std::string*, Boolean set) -> OSStatus {
        return set ? OSStatus(errDataBrowserPropertyNotSupported) : OSStatus(noErr);
    };
    callbacks.itemCompare = [](ControlRef, UInt32, UInt32, OSType) -> Boolean { return false; };
    callbacks.itemNotification = [](ControlRef, UInt32, UInt32) {};
    if (SetDataBrowserCallbacks(c, &callbacks) != noErr) {
        // The caller gets null and could not dispose of the control, so it is done here.
        DisposeControl(c);
        return ControlRef{};
    }
    SetAutomaticControlDragTrackingEnabledForWindow(cardwindow(), true);
    return c;
}

// Lays out the members of a radio group inside r: in a column when there is height for it, else
// side by side. An empty rectangle hides them.
void mapRadioGroupMembers(spot* part, UInt16 count, const Rect& r) {
    ControlRef group = ControlRef(spotcontrol(*part));
    if (!count || !IsValidControlHandle(group)) return;
    const bool show = !EmptyRect(&r);
    const int height = r.bottom - r.top, width = r.right - r.left;
    // One line is the text size plus 4, but at least 18: size 12 gives 18 and size 24 gives 28.
    const int line = std::max(spottextsize(*part) + 4, 18);
    std::vector<Rect> places(count);
    // The column needs more than 1.8 lines: with a line of 18 the limit is 32, so a height of 33
    // stacks the members and 32 sets them in a row.
    if (height > 9 * line / 5) {
        int step = std::max(0, (height - line) / std::max(1, count - 1));
        Rect at{r.top, r.left, SInt16(std::min<int>(r.top + line, r.bottom)), r.right};
        for (UInt16 i = 0; i < count; ++i) {
            places[i] = at;
            OffsetRect(&at, 0, SInt16(step));
        }
    } else {
        std::vector<int> widths(count);
        int sum = 0;
        for (UInt16 i = 0; i < count; ++i) {
            ControlRef member{};
            Rect best{0, 0, 0, 0};
            SInt16 baseline = 0;
            // A member that cannot be fetched or measured counts with width 0.
            if (GetIndexedSubControl(group, UInt16(i + 1), &member) == noErr) GetBestControlRect(member, &best, &baseline);
            widths[i] = best.right - best.left;
            sum += widths[i];
        }
        // The space left over is shared out between the members. Width 300 with members of 60, 80
        // and 100 leaves a gap of 30, and they run 0 to 90, 90 to 200 and 200 to 300, the last one
        // stopped by the right edge. If the members are too wide the gap is negative and each
        // place shrinks.
        int gap = count > 1 ? (width - sum) / (count - 1) : 0;
        int left = r.left;
        for (UInt16 i = 0; i < count; ++i) {
            int right = std::min<int>(left + widths[i] + gap, r.right);
            places[i] = Rect{r.top, SInt16(left), r.bottom, SInt16(right)};
            left = right;
        }
    }
    PixMapHandle pm = GetPortPixMap(GetQDPort());
    SInt16 depth = pm ? GetPixDepth(pm) : 32;
    for (UInt16 i = 0; i < count; ++i) {
        ControlRef member{};
        if (GetIndexedSubControl(group, UInt16(i + 1), &member) != noErr) continue;
        // The member is shown or hidden without drawing, as it only gets its new place on the next
        // line.
        SetControlVisibility(member, show, false);
        SetControlBounds(member, &places[i]);
        SetUpControlBackground(group, depth, true);
    }
}
