#include "properties/backdrop.h"

#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/putting.h"
#include "foundation/texthand.h"
#include "platform/appearance.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr PropertyCreator creator = FOUR_CHAR_CODE("ZIZI");
constexpr PropertyTag recordtag = FOUR_CHAR_CODE("BDrp");
constexpr SInt16 backdropkind = 133;

enum : UInt8 { haspicture = 1, hasfill = 2, hasbrush = 4 };

// The record kept with the backdrop window: what fills it.
struct backdroprec {
    UInt8 flags = 0;
    UInt8 placement = 2;
    Pattern pattern{};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    SInt16 brush = 0;
};

bool readrecord(WindowRef window, backdroprec* out) {
    ByteCount got = 0;
    return GetWindowProperty(window, creator, recordtag, sizeof(*out), &got, out) == noErr && got == sizeof(*out);
}

void fillbrush(WindowRef window, const Rect& bounds, SInt16 brush) {
    if (brush == kThemeBrushBlack || brush == kThemeBrushWhite) {
        Pattern p;
        FillRect(&bounds, brush == kThemeBrushBlack ? GetQDGlobalsBlack(&p) : GetQDGlobalsWhite(&p));
    } else {
        (void)SetThemeWindowBackground(window, brush, true);
        EraseRect(&bounds);
    }
}

// Draws the record's fill into the window.
void paint(WindowRef window, const backdroprec& r) {
    PortGuard guard(GetWindowPort(window));
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    if (r.flags & hasfill) {
        RGBForeColor(&r.fore);
        RGBBackColor(&r.back);
        FillRect(&bounds, &r.pattern);
    } else if (r.flags & hasbrush) {
        fillbrush(window, bounds, r.brush);
    }
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    PenNormal();
}

bool sameword(const fred& value, const char* word) {
    Str255 s{};
    fred copy = value;
    fredtostring(&copy, s);
    const std::size_t n = std::strlen(word);
    if (s[0] != n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(s[i + 1]) != std::tolower(static_cast<unsigned char>(word[i]))) return false;
    return true;
}

void setresulttext(SInt16 n) {
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// The colour of entry n (1-256) of the colour table in force.
RGBColor tablecolour(SInt32 n) {
    const windloc& w = mainglobals.curwind;
    Handle table = mainglobals.curclut ? Handle(mainglobals.curclut) : (w.editback ? w.backclut : w.cardclut);
    RGBColor c{0, 0, 0};
    if (!table || GetHandleSize(table) < colorTableHeaderSize) return c;
    const UInt8* p = derefread(table);
    const SInt32 size = loadrec<SInt16>(p + offsetof(ColorTable, ctSize)) + 1;
    const SInt32 i = std::clamp<SInt32>(n, 1, 256) - 1;
    if (i >= size || GetHandleSize(table) < Size(colorTableHeaderSize + (i + 1) * sizeof(ColorSpec))) return c;
    return loadrec<ColorSpec>(p + colorTableHeaderSize + i * sizeof(ColorSpec)).rgb;
}

// Entry max(n - 1, 1), at most 63, of the current project's pattern list.
Pattern listpattern(SInt32 n) {
    Pattern p{};
    const windloc& w = mainglobals.curwind;
    const Handle patterns = w.head ? Handle(loadrec<headrec>(derefread(w.head)).patterns) : Handle();
    const SInt32 i = std::min<SInt32>(std::max<SInt32>(n - 1, 1), 63);
    if (patterns && GetHandleSize(patterns) >= Size(2 + (i + 1) * 8))
        std::memcpy(&p, derefread(patterns) + 2 + i * 8, 8);
    return p;
}

SInt16 readint(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* i, SInt32* n) {
    props::heldvalue v;
    SInt32 used = 0;
    if (SInt16 err = factor(h, tokens + *i, text, vars, &used, &v.value)) return err;
    *i += used;
    return fredtolong(&v.value, n);
}

void disposewindow(WindowRef window) {
    RemoveWindowProperty(window, creator, recordtag);
    DisposeWindow(window);
}

} // namespace

OSStatus dontActivateProc(EventHandlerCallRef, EventRef, void*) { return 0; }

OSStatus drawbackdrop(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window{};
    if (GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof(window), nullptr, &window))
        return 0;
    backdroprec r;
    if (!readrecord(window, &r)) return 0;
    lockscreen();
    paint(window, r);
    (void)unlockscreen();
    return 0;
}

OSStatus disposebackdrop(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window{};
    if (!GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof(window), nullptr, &window))
        RemoveWindowProperty(window, creator, recordtag);
    return eventNotHandledErr;
}

namespace props {

SInt16 backdropvalue(fred* value) {
    const WindowRef w = mainglobals.backdrop;
    const char* word = "none";
    if (w && IsValidWindowPtr(w)) {
        switch (GetWRefCon(w)) {
        case tkblack: word = "black"; break;
        case tkwhite: word = "white"; break;
        case tkthemebackground: word = "themeBG"; break;
        case tkthemefill: word = "themeFill"; break;
        case tkfile: word = "file"; break;
        default: word = "fillPat"; break;
        }
    }
    return charstonewfred(word, UInt32(std::strlen(word)), value);
}

SInt16 setbackdrop(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt32 i = 0;
    UInt16 first = 0;
    switch (tokens[0].token) {
    case tkblack: case tkwhite: case tknone: case tkthemebackground: case tkthemefill: case tkforeground:
    case tkbackground: case tkfillfore: case tkfillback: case tkfillpat: case tkfile: break;
    default: {
        // A value that reads "black", "white" or "none" counts as that word.
        heldvalue v;
        SInt32 used = 0;
        // Any other word is no clause.
        if (factor(h, tokens, text, vars, &used, &v.value)) return errsyntax;
        first = sameword(v.value, "black") ? tkblack : sameword(v.value, "white") ? tkwhite
                : sameword(v.value, "none") ? tknone : 0;
        if (!first) return errsyntax;
        i = used;
        break;
    }
    }
    if ((first ? first : tokens[0].token) == tknone) {
        if (tokens[first ? i : 1].token != tkendofline) return errextrawords;
        if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop)) disposewindow(mainglobals.backdrop);
        mainglobals.backdrop = WindowRef();
        return 0;
    }
    backdroprec r;
    SRefCon keyword = 0;
    SInt16 err = 0;
    bool resultonly = false;
    for (;;) {
        UInt16 t = first;
        if (first) first = 0;
        else t = tokens[i++].token;
        switch (t) {
        case tkblack:
        case tkwhite:
            r.brush = t == tkblack ? kThemeBrushBlack : kThemeBrushWhite;
            r.flags |= hasbrush;
            keyword = t;
            break;
        case tkthemebackground:
        case tkthemefill: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            r.brush = SInt16(n);
            r.flags |= hasbrush;
            keyword = t;
            break;
        }
        case tkforeground:
        case tkbackground: {
            SInt32 used = 0;
            if ((err = getRGBColor(h, tokens + i, text, vars, &used, t == tkforeground ? &r.fore : &r.back))) break;
            i += used;
            r.flags |= hasfill;
            keyword = tkfillpat;
            break;
        }
        case tkfillfore:
        case tkfillback: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            (t == tkfillfore ? r.fore : r.back) = tablecolour(n);
            r.flags |= hasfill;
            keyword = tkfillpat;
            break;
        }
        case tkfillpat: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            r.pattern = listpattern(n);
            r.fore = RGBColor{0, 0, 0};
            r.back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
            r.flags |= hasfill;
            keyword = tkfillpat;
            break;
        }
        case tkfile: {
            // Pictures from files are not drawn into the backdrop: the path is
            // read, and a picture that cannot be had changes nothing.
            heldvalue v;
            SInt32 used = 0;
            if ((err = expression(h, tokens + i, text, vars, &used, &v.value))) break;
            i += used;
            Str255 s{};
            fredtostring(&v.value, s);
            setresulttext(s[0] ? SInt16(66) : SInt16(resultnofilefound));
            resultonly = true;
            break;
        }
        default: err = errsyntax; break;
        }
        if (err || resultonly) break;
        if (tokens[i].token == tkand || tokens[i].token == tkcomma) ++i;
        if (tokens[i].token == tkendofline) break;
    }
    if (err || resultonly || !r.flags) return err;
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    WindowRef window{};
    if (CreateNewWindow(kPlainWindowClass, kWindowNoShadowAttribute, &screen.bounds, &window) != noErr || !window)
        return errnomemory;
    SetWindowKind(window, backdropkind);
    SetWRefCon(window, keyword);
    SetWTitle(window, reinterpret_cast<ConstStr255Param>("\x08" "Backdrop"));
    SendBehind(window, WindowRef());
    lockscreen();
    if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop)) disposewindow(mainglobals.backdrop);
    mainglobals.backdrop = window;
    // A window of a theme brush alone keeps no record: its theme background
    // draws it.
    if (r.flags != hasbrush) {
        (void)SetWindowProperty(window, creator, recordtag, sizeof(r), &r);
        static const EventTypeSpec draw{kEventClassWindow, kEventWindowDrawContent};
        static const EventTypeSpec dispose{kEventClassWindow, kEventWindowDispose};
        (void)InstallWindowEventHandler(window, drawbackdrop, 1, &draw, nullptr, nullptr);
        (void)InstallWindowEventHandler(window, disposebackdrop, 1, &dispose, nullptr, nullptr);
    }
    paint(window, r);
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    ValidWindowRect(window, &bounds);
    ShowWindow(window);
    (void)unlockscreen();
    return 0;
}

} // namespace props
