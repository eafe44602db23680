#include "card/keys.h"

#include "appshell/eventloop.h"
#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "card/fieldscrollbar.h"
#include "card/painting.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "render/fields.h"
#include "render/spot.h"
#include "script/path.h"
#include "script/textsearch.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"

#include <cstdio>
#include <cstring>

namespace {

// The key codes of the function keys F1 to F19 (only the low byte counts).
constexpr UInt16 fxcodes[19] = {0x7A, 0x78, 0x63, 0x76, 0x60, 0x61, 0x62, 0x64, 0x65, 0x6D,
                                0x67, 0x6F, 0x69, 0x6B, 0x71, 0x6A, 0x40, 0x4F, 0x50};

constexpr UInt8 tabchar = 9, enterchar = 3, returnchar = 13, backspacechar = 8, fkeychar = 16;
constexpr UInt8 leftarrow = 28, uparrow = 30, downarrow = 31;  // and 29, the right arrow
constexpr UInt32 allowtabsflag = 0x400000;

// A C text as a length-prefixed one (at most 255 characters).
struct PString {
    explicit PString(const char* text) {
        const std::size_t n = std::min<std::size_t>(std::strlen(text), 255);
        bytes[0] = UInt8(n);
        std::memcpy(bytes + 1, text, n);
    }
    const UInt8* get() const { return bytes; }
    UInt8 bytes[256];
};

// The message to the current card window (nothing without one).
SInt16 towindow(const char* message) {
    if (!mainglobals.curwind.window) return 0;
    return SInt16(cardsend(PString(message).get(), 0, mainglobals.curwind.window));
}

SInt16 tofield(const char* message) {
    return SInt16(spotsend(0, mainglobals.fieldspots, mainglobals.fieldidx, PString(message).get(),
                           mainglobals.fieldwind));
}

bool fieldopen() { return mainglobals.fieldidx >= 0 && mainglobals.fieldspots; }

spot openfield() { return getspot(mainglobals.fieldspots, mainglobals.fieldidx); }

// The open field takes the tab as text: it allows tabs and its text is not
// wholly selected (a selection from 0 to the end of a non-empty text).
bool fieldtakestab() {
    if (!(openfield().flags & allowtabsflag)) return false;
    WEReference we = mainglobals.fieldwe;
    if (!we) return true;
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    const SInt32 length = WEGetTextLength(we);
    return !(length > 0 && start == 0 && end == length);
}

bool messageboxshown() { return mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind); }

// Left and right become messages only while typing cannot go to the message
// box, or while its text is not active.
bool arrowsideways() {
    if (!messageboxshown() && !mainglobals.blindtyping) return true;
    return !mainglobals.msgte || !TEIsActive(mainglobals.msgte);
}

// The message box takes the keys and the user is typing in it: Return and
// Enter run it.
bool typinginmessagebox() {
    if (!messageboxshown() && !mainglobals.blindtyping) return false;
    return mainglobals.msgte && TEIsActive(mainglobals.msgte);
}

bool ignored(UInt8 c) {
    Handle keys = mainglobals.ignoredkeys;
    if (!keys) return false;
    const Size n = GetHandleSize(keys);
    return n > 0 && std::memchr(derefread(keys), c, std::size_t(n)) != nullptr;
}

bool sameruler(const WERuler& a, const WERuler& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Types the key into the open field.
void typeinfield(UInt8 c) {
    WEReference we = mainglobals.fieldwe;
    spot part = openfield();
    if (mainglobals.textarrows && part.style == 301 && handlenavkeys(c)) return;
    if (ignored(c)) return;
    const bool ruler = fieldhasruler(&part);
    constexpr UInt32 rulermask = 0x4FF;
    WERuler before{}, after{};
    if (ruler && we) {
        UInt32 mode = rulermask;
        WEContinuousRuler(&mode, &before, we);
    }
    ObscureCursor();
    wekey(c, we);
    const bool arrow = c >= leftarrow && c <= downarrow;
    if (!arrow) mainglobals.fieldchanged = 1;
    if (we) WEUpdate(RgnHandle{}, we);
    if (ruler && we && (arrow || c == backspacechar)) {
        UInt32 mode = rulermask;
        WEContinuousRuler(&mode, &after, we);
        if (!sameruler(before, after) && fieldopen()) {
            spot copy = openfield();
            wefakerulercontrol(&copy, we);
        }
    }
}

// With no open field: "keyStroke" to the window, the selected parts cleared
// by backspace under an editing tool, or the key to the message box.
SInt16 nofield(SInt32 message, UInt8 c) {
    if (!messageboxshown() && !mainglobals.blindtyping) {
        if (c == backspacechar && mainglobals.curwind.tool != 100) {
            atom none[2]{};
            none[0].token = none[1].token = tkendofline;
            return comclear(nullptr, none, reinterpret_cast<const UInt8*>(""), Handle());
        }
        char text[32];
        keystrokestr(text, c);
        return *text ? towindow(text) : 0;
    }
    if (mainglobals.msgwind) runmain(actionkey, UInt32(message), mainglobals.msgwind);
    return 0;
}

} // namespace

SInt16 charcase(SInt32 message) {
    const UInt8 c = UInt8(message & 0xFF);
    const UInt8 code = UInt8((message >> 8) & 0xFF);
    const UInt16 modifiers = mainglobals.event.modifiers;
    char text[32];

    if (mainglobals.paintidx >= 0 && mainglobals.painttexton) {
        bmapkey(c);
        return 0;
    }
    if (modifiers & controlKey) {
        std::snprintf(text, sizeof text, "controlKey %u", unsigned(c));
        return towindow(text);
    }
    if (mainglobals.graphidx >= 0) {
        graphkey(c);
        return 0;
    }
    if (c == tabchar) {
        if (!fieldopen()) return towindow("tabKey");
        if (!fieldtakestab()) return tofield("tabKey");
    } else if ((c == enterchar || c == returnchar) && !fieldopen() && typinginmessagebox()) {
        return nofield(message, c);
    } else if (c == enterchar) {
        return fieldopen() ? tofield("enterInField") : towindow("enterKey");
    } else if (c >= leftarrow && c <= downarrow && (!mainglobals.textarrows || (modifiers & optionKey))) {
        if (c == uparrow) return towindow("arrowKey up");
        if (c == downarrow) return towindow("arrowKey down");
        if (arrowsideways()) return towindow(c == leftarrow ? "arrowKey left" : "arrowKey right");
    } else if (c == fkeychar) {
        for (int n = 0; n < 19; ++n)
            if (UInt8(fxcodes[n]) == code) {
                std::snprintf(text, sizeof text, "functionKey %d", n + 1);
                return towindow(text);
            }
    } else if (c == returnchar) {
        return fieldopen() ? tofield("returnInField") : towindow("returnKey");
    }
    if (fieldopen()) {
        if (mainglobals.fieldflag1278 && mainglobals.curwind.tool == 100) {
            if (SInt16 err = putdownfield()) return err;
            return nofield(message, c);
        }
        if (mainglobals.allowkeyinfield) {
            keyinfieldstr(text, c);
            return *text ? tofield(text) : 0;
        }
        typeinfield(c);
        return 0;
    }
    return nofield(message, c);
}
