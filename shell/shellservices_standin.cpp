// Stand-in: the application shell replaces this file.
#include "shell/shellservices.h"

#include "foundation/convert.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "script/level.h"
#include "script/path.h"
#include "script/run.h"
#include "foundation/variables.h"
#include "storage/objects_standin.h"
#include "shell/mainglobals.h"

#include <cstring>

#include <sys/resource.h>

namespace {

// The list lives in a handle, so its address is fetched again on each use; callers test it for
// null before indexing.
windloc* windows() { return derefas<windloc>(mainglobals.windlist); }

} // namespace

int getwind(WindowRef window, windloc* destination) {
    if (!window || !windows()) return 0;
    for (int i = 0; i < mainglobals.windcount; ++i)
        if (windows()[i].window == window) {
            *destination = windows()[i];
            return 1;
        }
    return 0;
}

// When several windows carry the stamp, the first in list order wins.
int getflip(UInt32 stamp, windloc* destination) {
    if (!windows()) return 0;
    for (int i = 0; i < mainglobals.windcount; ++i)
        if (windows()[i].cardstamp == stamp) {
            *destination = windows()[i];
            return 1;
        }
    return 0;
}

// Converts a copy marked as borrowed, so the caller's value keeps its own kind and stays the
// caller's to release. A failed conversion returns before the old message is touched.
void drawmessage(fred* value, UInt16 flag) {
    if (flag != 0) return;
    fred copy = *value;
    copy.kind = fredborrowed;
    Handle text;
    if (fredtonewh(&copy, &text)) return;
    const UInt8* t = deref(text);
    Size n = GetHandleSize(text);
    // Ends at the first return character or at the end of the text: "ab", a return and "cd" make 5
    // bytes, cut to 2.
    Size line = 0;
    while (line < n && t[line] != 13) ++line;
    SetHandleSize(text, line);
    if (mainglobals.msgtext) DisposeHandle(mainglobals.msgtext);
    mainglobals.msgtext = text;
}

int getnextevent(EventMask, EventRecord*) { return 0; }

void updatewindow(WindowRef, SInt16) {}

WindowRef topwindow() { return mainglobals.windcount > 0 && windows() ? windows()[0].window : 0; }

Handle currentline() { return Handle(); }
SInt16 currentnumlines() { return 0; }
int isdockmenuline(const void*) { return 0; }

// Releases what the tables point to before the tables themselves: variable names and values before
// the globals handle, and each hier entry's script, atoms and name before hierlist.
void dumpglobs() {
    mainglobalsrec& g = mainglobals;
    if (g.globals) {
        int n = int(GetHandleSize(g.globals) / Size(sizeof(varentry)));
        for (int i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(g.globals)[i];
            if (e.name) DisposeHandle(e.name);
            killfred(e.value);
        }
    }
    while (cleanhier()) {}
    for (SInt16 i = 0; i < g.hiercount; ++i) {
        hier* h = hierentry(i);
        DisposeHandle(h->script);
        DisposeHandle(h->atoms);
        DisposeHandle(h->name);
    }
    for (Handle h : {g.globals, g.result, g.msgtext, g.emptyscript, g.numberformat, g.levels, g.repeatstack, g.dirqueue,
                     g.switchstack, g.tokenhash, g.errscript, g.hierlist, targhand, emptyhier.script,
                     emptyhier.atoms, emptyhier.name})
        if (h) DisposeHandle(h);
    // These two live outside mainglobals, so the clearing at the end does not reach them.
    targhand = Handle();
    emptyhier = hier{};
    if (g.exprstack) DisposePtr(g.exprstack);
    standinworld::clear();
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
}

void initglobs() {
    std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
    // Has to follow the clearing, which sets levelcap to 0; levelcap sizes the levels table below.
    initmainglobaldefaults();
    rlimit limit{};
    // 8 MB is assumed when the system reports no limit or an unlimited one.
    std::uint64_t stack = 8u << 20;
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) stack = limit.rlim_cur;
    stack = stack > (1u << 30) ? (1u << 30) : stack;
    // Keeps 64 KB of the stack in reserve: 8 MB gives 8388608 - 65536 = 8323072. At 320 KB or less
    // the limit is a fixed 256 KB, so the unsigned subtraction cannot wrap.
    mainglobals.stacklimit = UInt32(stack > (320u << 10) ? stack - 65536 : 256u << 10);
    mainglobals.globals = NewHandle(0);
    mainglobals.result = NewHandle(0);
    mainglobals.msgtext = NewHandle(0);
    mainglobals.emptyscript = NewHandle(0);
    mainglobals.numberformat = NewHandle(0);
    mainglobals.levels = NewHandle(Size(mainglobals.levelcap) * Size(sizeof(level)));
    mainglobals.repeatstack = NewHandle(Size(repeatstep * sizeof(repeatrec)));
    mainglobals.switchstack = NewHandle(Size(switchstep * sizeof(atom*)));
    mainglobals.exprstack = NewPtrClear(Size(exprstackentries * sizeof(exprentry)));
    hashtokens();
    initformat();
    inithiers();
    initface();
}

void checkflush(UInt32) { mainglobals.flushpending = 0; }
