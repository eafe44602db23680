// The send command: a message to any object a reference names, a statement
// when no object is named, or an inter-application event to a program.
#include "shell/send.h"

#include "commands/syscom.h"
#include "externals/aesend.h"
#include "externals/xlookup.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"

#include <cstring>
#include <string>

namespace {

// Runs the message as a statement: the external commands first (not in a
// restricted window), then the built-in commands.
SInt16 runstatement(hier* h, Handle message, Handle vars) {
    HandleGuard text, atoms;
    if (SInt16 err = buildlongmess(message, text.out(), atoms.out())) return err;
    atom* a = derefas<atom>(atoms.get());
    if (!mainglobals.curwind.plugin) {
        SInt16 handled = 0;
        SInt16 err = xlookup(h, a, deref(text.get()), vars, &handled, nullptr, 0);
        if (handled) return err;
    }
    return syscom(h, a, deref(text.get()), vars);
}

bool sameletters(const UInt8* a, const UInt8* b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        UInt8 x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = UInt8(x - 32);
        if (y >= 'a' && y <= 'z') y = UInt8(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The value, as text, of the variable of the table that the word names;
// false when none does.
bool variabletext(Handle vars, const UInt8* word, std::size_t length, std::string* out) {
    if (!vars || length == 0 || length > 255) return false;
    const UInt32 key = namekey(word, int(length));
    const Size count = GetHandleSize(vars) / Size(sizeof(varentry));
    for (Size i = 0; i < count; ++i) {
        const varentry e = derefas<varentry>(vars)[i];
        if (e.key != key || !e.name || !e.value || GetHandleSize(e.name) != Size(length)) continue;
        if (!sameletters(derefread(e.name), word, length)) continue;
        fred value = *derefas<fred>(e.value);
        Handle text{};
        if (fredtonewh(&value, &text) != 0) return false;
        out->assign(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
        DisposeHandle(text);
        return true;
    }
    return false;
}

// Replaces the words of a literal message (separated by commas and spaces)
// that name variables of the running handler by their values.
SInt16 substitute(Handle message, Handle vars) {
    const Size size = GetHandleSize(message);
    const std::string in(reinterpret_cast<const char*>(derefread(message)), std::size_t(size));
    std::string out;
    out.reserve(in.size());
    std::size_t at = 0;
    while (at < in.size()) {
        if (in[at] == ' ' || in[at] == ',') {
            out += in[at++];
            continue;
        }
        std::size_t end = at;
        while (end < in.size() && in[end] != ' ' && in[end] != ',') ++end;
        std::string value;
        if (variabletext(vars, reinterpret_cast<const UInt8*>(in.data() + at), end - at, &value))
            out += value;
        else
            out.append(in, at, end - at);
        at = end;
    }
    if (out == in) return 0;
    return doinsert(out.data(), SInt32(out.size()), message, 0, SInt32(size));
}

// The open window that shows the card of a reference's location; null when
// it is gone, or when the location is of a card the window does not show
// (such a location carries no window).
WindowRef showingwindow(const objread* ref) {
    windloc open{};
    return ref->location.window && getwind(ref->location.window, &open) ? ref->location.window : nullptr;
}

// The open window that holds the card of a reference's location, whether it
// shows that card or another: null when that window is gone.
WindowRef holdingwindow(const objread* ref) {
    const windloc& l = ref->location;
    windloc open{};
    if (l.window) return showingwindow(ref);
    return l.proj && haswind(l.proj, l.windid, &open) ? open.window : nullptr;
}

// A card, background, window or project reference reaches the window's
// current card, background, window or project: 79 when the window is gone.
SInt16 sendtowindow(UInt16 kind, Handle message, WindowRef window) {
    if (!window) return errnoobject;
    switch (kind) {
    case objcard: return cardsendlong(message, 2, window);
    case objback: return backsendlong(message, window);
    case objwind: return windsendlong(message, window);
    default: return filesendlong(message, window);
    }
}

bool windowlevel(UInt16 kind) { return kind == objcard || kind == objback || kind == objwind || kind == objproj; }

} // namespace

SInt16 lowsendlong(Handle message, hier* level, Handle vars, objread* ref) {
    const menuline menu = ref->menu;
    switch (ref->kind) {
    case objnone: return errsyntax;
    case objitem:
        if (isdockmenuline(&menu)) return dockmenuitemsendlong(menu.menu, ref->itemindex, message, topwindow());
        if (ref->barflag) return itemsendlong(menu.menu, ref->itemindex, message, topwindow());
        return errnoobject;
    case objmenu:
        if (isdockmenuline(&menu)) return dockmenusendlong(menu.menu, message, topwindow());
        if (ref->barflag) return menusendlong(menu.menu, message, topwindow());
        return errnoobject;
    case objpart: {
        // A part of the card its window shows goes the window's way; a part
        // of another card of an open window goes along that card's path.
        if (const WindowRef window = showingwindow(ref))
            return spotsendlong(2, ref->partlist, ref->partindex, message, window);
        if (!holdingwindow(ref)) return errnoobject;
        return spotsendatlong(ref->location, ref->partlist, ref->partindex, message);
    }
    case objcard:
    case objback:
    case objwind:
    case objproj: return sendtowindow(ref->kind, message, holdingwindow(ref));
    case objshare: return sharesendlong(message);
    case objapp: return runstatement(level, message, vars);
    default: return 0;
    }
}

SInt16 lowsend(ConstStr255Param message, hier* level, Handle vars, objread* ref) {
    HandleGuard text;
    if (SInt16 err = ptrtonewh(message + 1, message[0], text.out())) return err;
    return lowsendlong(text.get(), level, vars, ref);
}

SInt16 comsend(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt32 at = 1;
    SInt16 file = 0;
    if (tokens[at].token == tkfile) {
        file = 1;
        ++at;
    }
    const UInt16 first = tokens[at].token;
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(h, tokens + at, text, vars, &used, &value)) return err;
    at += used;
    HandleGuard message;
    SInt16 err = fredtonewh(&value, message.out());
    if (!err && first == tkstring) err = substitute(message.get(), vars);
    if (err) {
        disposfred(&value);
        return err;
    }
    if (atend(tokens[at].token)) {
        disposfred(&value);
        return runstatement(h, message.get(), vars);
    }
    if (tokens[at].token != tkto) {
        disposfred(&value);
        return errnoto;
    }
    ++at;
    if (tokens[at].token == tkprogram) {
        if (mainglobals.curwind.plugin) {
            disposfred(&value);
            return errrestrictedcommand;
        }
        err = sendae(h, tokens + at, text, vars, &value, first, file);
        disposfred(&value);
        return err;
    }
    disposfred(&value);
    objread ref{};
    if ((err = scanobj(h, tokens + at, text, vars, &used, &ref))) return err;
    if (!atend(tokens[at + used].token)) {
        writeobj(&ref);
        return errsyntax;
    }
    if (windowlevel(ref.kind)) {
        // Only the window is needed: the reference is given back first, so
        // that a window it read another card of shows its own background
        // texts again while the handlers run.
        const UInt16 kind = ref.kind;
        const WindowRef window = holdingwindow(&ref);
        writeobj(&ref);
        return sendtowindow(kind, message.get(), window);
    }
    err = lowsendlong(message.get(), h, vars, &ref);
    writeobj(&ref);
    return err;
}
