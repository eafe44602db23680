// Calling external commands and functions (xlookup), the handle calls the
// player exports to external code, and the request dispatcher.
#include "externals/xcall.h"

#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "externals/xmodules.h"
#include "externals/xrtn.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/run.h"
#include "state/mainglobals.h"
#include "storage/star.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

SInt32 loadedexternals = 0;

// The one block that command and function calls share. A nested call clears and refills it, so
// code that may start one has to save it first.
VLXCmdBlock xcmd;
hier* xcmdhier = nullptr;
atom* xcmdatoms = nullptr;
Handle xcmdvars;
void* xcodehand = nullptr;
UInt16 xcmdtype = 0;
SInt16 errorcode = 0;
// One flag per parameter: 1 when the block holds a variable's own text handle (passed with '@'), 0
// when it holds a temporary that the call must dispose.
UInt16 varlist[16];
void* xinfo[vlxinfocount];

namespace {

constexpr int maxparams = 16;
constexpr SInt32 unknownsize = 5000000;

// The context of the call in progress, saved around script text run for it.
struct xcontext {
    VLXCmdBlock block;
    hier* h;
    atom* atoms;
    Handle vars;
    void* code;
    UInt16 type;
    UInt16 flags[16];
};

xcontext savecontext() {
    xcontext c;
    std::memcpy(&c.block, &xcmd, sizeof xcmd);
    c.h = xcmdhier;
    c.atoms = xcmdatoms;
    c.vars = xcmdvars;
    c.code = xcodehand;
    c.type = xcmdtype;
    std::memcpy(c.flags, varlist, sizeof varlist);
    return c;
}

void restorecontext(const xcontext& c) {
    std::memcpy(&xcmd, &c.block, sizeof xcmd);
    xcmdhier = c.h;
    xcmdatoms = c.atoms;
    xcmdvars = c.vars;
    xcodehand = c.code;
    xcmdtype = c.type;
    std::memcpy(varlist, c.flags, sizeof varlist);
}

// A value's text in a new handle the caller owns; the value is released.
SInt16 fredtonewhandle(fred* value, Handle* out) {
    *out = Handle();
    fred f = *value;
    if (SInt16 err = copyfred(&f)) {
        disposfred(&f);
        return err;
    }
    formatfred(&f, fredhand);
    Handle text = f.text;
    // A value without text still yields a handle, an empty one, so on success the caller has
    // something to append to and dispose.
    if (!text) text = NewHandle(0);
    if (!text) return errnomemory;
    f.text = Handle();
    f.kind = fredreleased;
    *out = text;
    return 0;
}

SInt16 appendnul(Handle h) { return appendcharhand(h, 0); }

} // namespace

// Runs once the external has returned. It may have written into these handles through vlDeref
// addresses, or disposed some of them, so validity is checked before touchhandle.
void touchcrossed(const VLXCmdBlock& b) {
    for (int i = 0; i < maxparams; ++i)
        if (Handle h(b.params[i]); h && IsValidHandle(h)) touchhandle(h);
    if (Handle h(b.returnvalue); h && IsValidHandle(h)) touchhandle(h);
}

namespace {

// The name of the message atom as a length-prefixed string.
void atomname(const atom* a, const UInt8* text, StringPtr name) {
    // The length byte holds at most 255, so a longer name is cut there.
    const int n = std::min<int>(a->length, 255);
    name[0] = UInt8(n);
    std::memcpy(name + 1, text + a->offset, std::size_t(n));
}

// The first external of the class named name: the current project's
// resources, then its bundles, then the same in the shared project.
bool findexternal(ConstStr255Param name, UInt32 key, UInt8 klass, xentry* out) {
    for (starfile* p : {mainglobals.curwind.proj, mainglobals.shareproj}) {
        if (!p) continue;
        if (lowfind(name, key, p, klass, out)) return true;
        // A bundle entry counts only when it has code and a bundle mark. A matching key is not
        // enough, so the name is compared as well.
        if (xlist* l = xlistof(p))
            for (const xbundle& b : l->bundles)
                if (b.entry.key == key && b.entry.klass == klass && b.entry.code && b.entry.bundlemark &&
                    myequalstring(b.name, name)) {
                    *out = b.entry;
                    return true;
                }
    }
    return false;
}

// Collects the arguments into the block: 0, or an error with the
// parameters made so far released.
OSErr collectargs(hier* path, atom* a, const UInt8* text, Handle vars, bool function) {
    SInt16 count = 0;
    for (;;) {
        // A function's arguments end at the closing parenthesis, a command's at the end of the
        // statement. Between arguments a function needs a comma, while a command may leave it out.
        // Arguments after the sixteenth are not evaluated.
        if (function ? a->token == tkrightparen || atend(a->token) : atend(a->token)) break;
        if (count == maxparams) break;
        if (count > 0) {
            if (a->token == tkcomma) ++a;
            else if (function) {
                dumpargs(count, varlist);
                return errsyntax;
            }
        }
        varlist[count] = 0;
        Handle param;
        // A lone '@' passes the variable named by the next atom by reference: the block gets the
        // variable's own text handle, so the external's changes reach the variable.
        if (a->length >= 1 && text[a->offset] == '@' && a->length == 1) {
            varentry v;
            if (findvars(a + 1, text, vars, &v) != 0) {
                dumpargs(count, varlist);
                return errsyntax;
            }
            fred* own = heldfred(v.value);
            if (!own) {
                dumpargs(count, varlist);
                return errsyntax;
            }
            // The handle itself is handed over, so a value held in another format is first turned
            // into text in place.
            if (own->format != fredhand || !own->text) {
                formatfred(own, fredhand);
                if (!own->text) own->text = NewHandle(0);
            }
            param = own->text;
            varlist[count] = 1;
            a += 2;
        } else {
            // Evaluating an argument can call another external, which overwrites the shared block
            // and flags. In f(1, g(2)), params[0] already holds the text of 1 when g clears the
            // block; restoring brings it back, on failure too.
            const xcontext saved = savecontext();
            fred value{};
            SInt32 used = 0;
            OSErr err = expression(path, a, text, vars, &used, &value);
            restorecontext(saved);
            if (!err) err = fredtonewhandle(&value, &param);
            if (err) {
                dumpargs(count, varlist);
                return err;
            }
            a += used;
        }
        if (appendnul(param)) {
            // This parameter is not in the block yet, so dumpargs would miss it. A variable's
            // handle still belongs to the variable and is kept.
            if (!varlist[count]) DisposeHandle(param);
            dumpargs(count, varlist);
            return errnomemory;
        }
        xcmd.params[count] = param.id;
        ++count;
        xcmd.paramcount = count;
    }
    xcmd.paramcount = count;
    return 0;
}

} // namespace

// Ends the call's hold on its parameters. With flags 0, 1, 0 the first and third handles are
// disposed, while the second stays with its variable and only loses the NUL that collectargs
// added.
void dumpargs(SInt16 count, const UInt16* flags) {
    for (int i = 0; i < std::min<int>(count, maxparams); ++i) {
        Handle h(xcmd.params[i]);
        // Clearing the slot first means that a repeated call finds nothing to release.
        xcmd.params[i] = 0;
        if (!h || !IsValidHandle(h)) continue;
        if (flags[i]) {
            stripnullterminator(h);
            continue;
        }
        DisposeHandle(h);
    }
}

// Copies the bytes before the first NUL, or all of them when there is none: the five bytes 'a',
// 'b', NUL, 'c', 'd' give a two-byte handle. If the copy fails, the block's result is marked
// failed and an empty handle is tried instead.
void makezerohand(Handle h, Handle* out) {
    SInt32 size = unknownsize;
    const UInt8* p = nullptr;
    if (h && IsValidHandle(h)) {
        Size s = 0;
        p = derefreadsize(h, &s);
        size = SInt32(s);
    }
    SInt32 n = 0;
    if (p) n = SInt32(std::find(p, p + size, 0) - p);
    if (ptrtonewh(p, n, out)) {
        xcmd.result = xresultfailed;
        *out = NewHandle(0);
    }
}

// The table holds the addresses of the globals, not their values, so filling it once is enough:
// external code that reads through it sees the call in progress.
void initxcmdinfo() {
    xinfo[vlxinfoblock] = &xcmd;
    xinfo[vlxinfohier] = &xcmdhier;
    xinfo[vlxinfoatoms] = &xcmdatoms;
    xinfo[vlxinfovars] = &xcmdvars;
    xinfo[vlxinfocodehand] = &xcodehand;
    xinfo[vlxinfoerrorcode] = &errorcode;
    xinfo[vlxinfotype] = &xcmdtype;
    mainglobals.xcmdinfo = xinfo;
    // VELMORA_EXTERNALS=allow or refuse answers for the user (test runs and
    // unattended players); otherwise the user is asked once per project.
    if (const char* answer = std::getenv("VELMORA_EXTERNALS")) {
        if (std::strcmp(answer, "allow") == 0) setexternalconsent(xconsent::grant);
        else if (std::strcmp(answer, "refuse") == 0) setexternalconsent(xconsent::refuse);
    }
}

// A null value selects a command, otherwise a function is called and its answer goes there.
// Returning 0 with *handled still 0 means that no external took the message.
OSErr xlookup(hier* path, atom* message, const UInt8* text, Handle vars, SInt16* handled, fred* value, SInt16) {
    *handled = 0;
    const bool function = value != nullptr;
    const UInt8 klass = function ? xclassfunction : xclasscommand;
    errorcode = 0;
    Str255 name;
    atomname(message, text, name);
    UInt32 key = 0;
    getkey(name, &key);
    xentry e;
    if (!findexternal(name, key, klass, &e)) return 0;
    if (e.kind == xkindresident) {
        // A resident external is reached only as a function call with parentheses; any other form
        // is left unhandled.
        if (!function || message[1].token != tkleftparen) return 0;
        *handled = 1;
        return callxtn(e, path, message, text, vars, value);
    }
    *handled = 1;
    // The call's path, tokens and variables live in the caller's frame: they
    // are the call's only while it runs, and what they were before comes back
    // afterwards, so a request made outside any call never reads a dead frame.
    struct callscope {
        hier* h = xcmdhier;
        atom* atoms = xcmdatoms;
        Handle vars = xcmdvars;
        ~callscope() {
            xcmdhier = h;
            xcmdatoms = atoms;
            xcmdvars = vars;
        }
    } const scope;
    xcmdatoms = message;
    atom* a = message + 1;
    if (function) {
        if (a->token != tkleftparen) {
            *handled = 0;
            return errnoparen;
        }
        ++a;
    }
    // Must come before collectargs, which fills params and paramcount. Slots without an argument
    // then read as null handles.
    std::memset(&xcmd, 0, sizeof xcmd);
    if (OSErr err = collectargs(path, a, text, vars, function)) {
        *handled = 0;
        return err;
    }
    // Kept outside the block, which the external can write to, so the cleanup still covers the
    // parameters collected here.
    const SInt16 count = xcmd.paramcount;
    if (e.kind != xkindcommand && e.kind != xkindfunction) {
        dumpargs(count, varlist);
        *handled = 0;
        return errnullhandle;
    }
    xcmd.entry = PxcmdRTcallback;
    xcmd.returnvalue = 0;
    xcmd.passflag = 0;
    xcmdhier = path;
    xcmdvars = vars;
    xcmdtype = klass;
    if (nomemory(0)) {
        dumpargs(count, varlist);
        *handled = 0;
        return errnomemory;
    }
    xcodehand = nullptr;
    const WindowRef window = mainglobals.curwind.window;
    if (window && IsValidWindowPtr(window)) SetPortWindowPort(window);
    // A counter and not a flag, because an external's requests can lead to another external call;
    // it returns to 0 only when the outermost one ends.
    ++mainglobals.inexternal;
    if (e.code && e.entry) reinterpret_cast<VLXCmdEntry>(e.entry)(&xcmd);
    --mainglobals.inexternal;
    touchcrossed(xcmd);
    // Cleared at the start of the lookup; the external can set it through the address in the
    // information table.
    const SInt16 status = errorcode;
    // The external may have changed the current port or closed the window, so the window is
    // checked again before its port is restored.
    if (window && IsValidWindowPtr(window)) SetPortWindowPort(window);

    if (Handle answer(xcmd.returnvalue); answer) {
        Handle copy;
        makezerohand(answer, &copy);
        if (function) {
            *value = fred{};
            // On success the value takes over the copy, so it is disposed here only on failure. A
            // command's answer is copied into the global result instead, and its copy is always
            // disposed.
            if (givehandtofred(copy, value)) DisposeHandle(copy);
        } else {
            if (mainglobals.result) (void)handtohand(copy, mainglobals.result);
            DisposeHandle(copy);
        }
        if (IsValidHandle(answer)) DisposeHandle(answer);
        xcmd.returnvalue = 0;
    } else if (function) {
        *value = fred{};
        (void)textonewfred("", value);
    } else if (mainglobals.result) {
        // A command that sets no answer empties the result, so text from an earlier command does
        // not linger.
        SetHandleSize(mainglobals.result, 0);
    }
    dumpargs(count, varlist);
    // Passing the message on takes precedence over the error code, which is dropped in that case.
    return xcmd.passflag ? OSErr(statpass) : OSErr(status);
}

// --- handle calls for external code ---------------------------------------

extern "C" {

__attribute__((visibility("default"))) VLHandle vlNewHandle(int32_t size) {
    return size < 0 ? 0 : NewHandle(size).id;
}
// Handles cross this interface as bare ids that may be null or already disposed. This call ignores
// such an id, and the ones below answer it with 0, nilHandleErr or a null pointer.
__attribute__((visibility("default"))) void vlDisposeHandle(VLHandle h) {
    if (h && IsValidHandle(Handle(h))) DisposeHandle(Handle(h));
}
__attribute__((visibility("default"))) int32_t vlGetHandleSize(VLHandle h) {
    return h && IsValidHandle(Handle(h)) ? int32_t(GetHandleSize(Handle(h))) : 0;
}
__attribute__((visibility("default"))) int16_t vlSetHandleSize(VLHandle h, int32_t size) {
    // Refused before any resize, so MemError below reports on this call's SetHandleSize and not on
    // earlier work.
    if (!h || !IsValidHandle(Handle(h)) || size < 0) return nilHandleErr;
    SetHandleSize(Handle(h), size);
    return MemError();
}
__attribute__((visibility("default"))) unsigned char* vlDeref(VLHandle h) {
    return h && IsValidHandle(Handle(h)) ? deref(Handle(h)) : nullptr;
}
__attribute__((visibility("default"))) void** vlXInfo(void) { return xinfo; }

} // extern "C"
