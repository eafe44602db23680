// Window, menu, project and screen functions: the window lists, the menus of
// the menu bar, the open projects, the displays, currentWindow and
// currentMenu, getSelected and doAsMessage.
#include "appshell/eventloop.h"
#include "commands/funforms.h"
#include "commands/funzero.h"
#include "commands/sysfun.h"
#include "commands/windowlists.h"
#include "files/locate.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/valuewords.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/windowclasses.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "state/menuline.h"
#include "storage/records.h"
#include "storage/star.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A window can answer to more than one of these classes. The loops below therefore test for the
// class they want and also rule out the message class, which would otherwise slip in among the
// card windows.
enum : SInt16 { cardclass = 100, externalclass = 103, engineclass = 109, messageclass = 110, tipclass = 112 };

// The bytes are copied, so the handle may be released afterwards. The length is the size of the
// handle, as the text carries no terminator.
std::string handletext(Handle h) {
    if (!deref(h)) return {};
    return std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
}

SInt16 answerstring(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// The text a build... routine writes for the reference.
std::string built(void (*build)(const objread*, SInt16, Handle), const objread& ref) {
    // The builder gets an empty handle to fill. handletext copies the text out before the guard
    // leaves scope. Without memory the result is an empty string, which callers cannot tell from
    // an empty name.
    Handle out = NewHandle(0);
    if (!out) return {};
    HandleGuard guard(out);
    build(&ref, namelong, out);
    return handletext(out);
}

// The separator goes before each line except the first. A flag tells the first line, not an empty
// list, so an empty first line keeps its place: "" and then "b" give a return followed by "b".
void addline(std::string* list, const std::string& line, bool* first) {
    if (!*first) list->push_back('\r');
    *first = false;
    *list += line;
}

std::string windowline(WindowRef w, bool byid) {
    objread ref{};
    // A window for which getwind finds no location yields an empty line; each caller decides what
    // to do with it.
    if (!getwind(w, &ref.location)) return {};
    return built(byid ? buildwindid : buildwindname, ref);
}

// Goes through the lines of the menu bar in order but holds the help menu back to the end. Lines
// of File, Help and Edit come out as File, Edit, Help.
SInt16 menulist(bool byid, fred* value) {
    Handle lines = currentline();
    const SInt16 n = currentnumlines();
    std::string list;
    bool first = true;
    // -1 means no help menu has been met; 0 is a valid index and could not serve for that.
    SInt32 help = -1;
    for (SInt16 i = 0; i < n && deref(lines); ++i) {
        const menuline line = loadentry<menuline>(lines, i);
        if (line.kind == menuInHelp) {
            help = i;
            continue;
        }
        objread ref{};
        ref.kind = objmenu;
        ref.menu = line;
        addline(&list, built(byid ? buildmenuid : buildmenuname, ref), &first);
    }
    if (help >= 0 && deref(lines)) {
        objread ref{};
        ref.kind = objmenu;
        ref.menu = loadentry<menuline>(lines, help);
        addline(&list, built(byid ? buildmenuid : buildmenuname, ref), &first);
    }
    return answerstring(list, value);
}

SInt16 projectlist(fred* value) {
    std::string list;
    bool first = true;
    // The bound ends the walk even if the project list were linked back on itself.
    int guard = 0;
    for (starfile* p = mainglobals.projlist; p && guard < 100000; p = p->next, ++guard) {
        Handle out = NewHandle(0);
        if (!out) return errnomemory;
        // The guard belongs to one turn of the loop, so each name's handle is released before the
        // next is made.
        HandleGuard g(out);
        buildfilename(p, namelong, out);
        addline(&list, handletext(out), &first);
    }
    return answerstring(list, value);
}

// The separator of a path: ":" in a colon path, "/" in a POSIX one.
char separatorof(const std::string& path) { return !path.empty() && path[0] == '/' ? '/' : ':'; }

// The folder part of a path: up to and including its last separator.
std::string folderof(const std::string& path) {
    const std::size_t at = path.rfind(separatorof(path));
    // The separator is kept, so a name can be appended directly: "a:b:c" gives "a:b:". A bare name
    // has no folder and gives an empty string.
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

// True when a is the folder x itself or lies below it, ignoring the case of ASCII letters. With x
// "/apps/tools/", trimmed to 11 bytes, "/Apps/Tools/x" has a separator at index 11 and matches.
// "/Apps/Toolsets/x" has an "s" there and does not.
bool within(std::string a, std::string x) {
    // An empty folder holds nothing; without this test the back() and size comparisons below would
    // work on an empty name.
    if (x.empty()) return false;
    const char sep = separatorof(x);
    if (!a.empty() && a.back() == sep) a.pop_back();
    if (!x.empty() && x.back() == sep) x.pop_back();
    // Only A to Z are folded; bytes outside ASCII must be equal. The callers below see to it that
    // n exceeds neither length.
    auto same = [](const std::string& p, const std::string& q, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            UInt8 c = UInt8(p[i]), d = UInt8(q[i]);
            if (c >= 'A' && c <= 'Z') c = UInt8(c + 32);
            if (d >= 'A' && d <= 'Z') d = UInt8(d + 32);
            if (c != d) return false;
        }
        return true;
    };
    if (a.size() == x.size()) return same(a, x, a.size());
    return a.size() > x.size() && a[x.size()] == sep && same(a, x, x.size());
}

std::string stritem(SInt16 index) {
    // The buffer starts zeroed, so a missing item reads as a string of length 0.
    Str255 s{};
    GetIndString(s, 1001, index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// Lists by ID the card windows whose project lies in neither of two folders. The folders are
// worked out first from the shared project's place, or from the application's own folder if there
// is no such place; then the window list is filtered against them.
SInt16 userwindows(fred* value) {
    std::string first, second;
    const starfile* shared = mainglobals.shareproj;
    const std::string sharedpath = shared ? shared->path : std::string();
    if (shared && sharedpath.find(separatorof(sharedpath)) != std::string::npos) {
        first = folderof(sharedpath);
        // The last separator is dropped so that folderof climbs one level. For a shared project
        // "/V/App/Lib/s", first is "/V/App/Lib/" and parent becomes "/V/App/".
        std::string parent = first;
        if (!parent.empty()) parent.pop_back();
        parent = folderof(parent);
        // A project at the top of a volume has no parent: "Disk:s" gives first "Disk:" and an
        // empty parent, so the item name is put under first instead.
        second = parent.empty() ? first + stritem(23) : parent + stritem(23);
    } else {
        Str255 folder{};
        getpath(folder, 256, mainglobals.appvol, mainglobals.appdir);
        // The path is a Pascal string, its length in byte 0. The item names are joined to it with
        // no separator added in between.
        const std::string app(reinterpret_cast<const char*>(folder + 1), folder[0]);
        first = app + stritem(20);
        second = app + stritem(23);
    }
    std::string list;
    bool firstline = true;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        // A window must have both the engine and the card class, and must not be the message
        // window.
        if (!windowkind(w, engineclass) || windowkind(w, messageclass) || !windowkind(w, cardclass)) continue;
        objread ref{};
        if (!getwind(w, &ref.location)) continue;
        const std::string path = ref.location.proj ? ref.location.proj->path : std::string();
        if (within(path, first) || within(path, second)) continue;
        addline(&list, built(buildwindid, ref), &firstline);
    }
    return answerstring(list, value);
}

// Picks the display in three steps: the one named in the call, then the one that holds most of the
// current window, then the main display. zerowindows uses it for the screen's rectangle and
// centre.
GDHandle displayof(const zerocall& call) {
    if (call.device) return call.device;
    GDHandle device{};
    if (const WindowRef w = mainglobals.curwind.window)
        if (GetWindowGreatestAreaDevice(w, kWindowGlobalPortRgn, &device, nullptr) == noErr && device) return device;
    return GetMainDevice();
}

} // namespace

// Serves both window lists that funzero can ask for. Card windows are described through their
// object, by name or ID; windows of another class are described by their title, and byid has no
// effect on them.
SInt16 buildwindnames(fred* value, bool byid, SInt16 windowclass) {
    std::string list;
    bool first = true;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        if (!windowkind(w, windowclass) || windowkind(w, messageclass) || windowkind(w, tipclass)) continue;
        std::string line;
        if (windowclass == cardclass) {
            line = windowline(w, byid);
        } else {
            // The title is taken only if its text region has some width, so a window that shows no
            // title gives an empty line. bounds starts at zero, which makes a failed region call
            // count as no width.
            RgnHandle title = NewRgn();
            if (title) {
                Rect bounds{};
                if (GetWindowRegion(w, kWindowTitleTextRgn, title) == noErr) GetRegionBounds(title, &bounds);
                DisposeRgn(title);
                if (bounds.right - bounds.left != 0) {
                    Str255 t{};
                    GetWTitle(w, t);
                    line.assign(reinterpret_cast<const char*>(t + 1), t[0]);
                }
            }
        }
        // Empty lines are added too, so each window that passes the class tests has its line.
        addline(&list, line, &first);
    }
    return answerstring(list, value);
}

// Takes one mouse-down from the queue and stores its place as the click location; returns 0 when
// none waits. It does not set the gotclick flag of funzero.cpp, so a later mouseClick will not
// report this click.
int mouseaction() {
    EventRecord event{};
    if (!getnextevent(mDownMask, &event)) return 0;
    GrafPtr saved{};
    GetPort(&saved);
    // GlobalToLocal converts for the current port, so the card window's port must be set first.
    // The saved port is put back below.
    if (const WindowRef w = mainglobals.curwind.window) SetPort(GrafPtr(GetWindowPort(w)));
    Point p = event.where;
    GlobalToLocal(&p);
    mainglobals.clickloc = p;
    SetPort(saved);
    return 1;
}

// funzero has already parsed the form and refused what is restricted; here call carries the word,
// the ID option and the display, if one was named.
SInt16 zerowindows(const zerocall& call, fred* value) {
    switch (call.word) {
    case tkwds: return buildwindnames(value, call.idflag, cardclass);
    case tkxwindows: return buildwindnames(value, false, externalclass);
    case tkuserwindows: return userwindows(value);
    case tktopwindow: {
        // With no top window the answer is an empty string, not an error.
        const WindowRef w = topwindow();
        return answerstring(w ? windowline(w, true) : std::string(), value);
    }
    case tkmenus: return menulist(call.idflag, value);
    case tkprojects: return projectlist(value);
    case tksharedfile:
        return answerstring(mainglobals.shareproj ? mainglobals.shareproj->path : std::string(),
                            value);
    case tkscreenrect:
    case tkscreenloc: {
        const GDHandle device = displayof(call);
        // Stays all zero if the display has no record, so the answer is then an empty rectangle or
        // the point 0,0.
        Rect r{};
        if (deref(device)) r = derefas<GDevice>(device)->gdRect;
        if (call.word == tkscreenrect) return rectonewfred(&r, value);
        // The middle is taken from the global edges: 0 and 1440 give 720, and a display left of
        // the main one, from -1280 to 0, gives -640.
        return loctonewfred(SInt16((r.left + r.right) >> 1), SInt16((r.top + r.bottom) >> 1), value);
    }
    default: return errnofunction;
    }
}

SInt16 funcurr(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // The word may stand first or after "the"; it decides whether the operand numbers a menu or a
    // window.
    const int word = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    SInt32 used = 0, n = 0;
    {
        // The operand is needed only for its number, so it lives in its own scope and is gone
        // before the answer is built.
        tempfred operand;
        if (SInt16 err = oneoperand(path, atoms, text, vars, &used, &operand.v)) return err;
        if (SInt16 err = fredtolong(&operand.v, &n)) return err;
    }
    std::string answer;
    if (word == tkcurrentmenu) {
        if (n < 1 || n > currentnumlines()) return errsyntax;
        objread ref{};
        ref.kind = objmenu;
        // Scripts count menus from 1, the lines are indexed from 0; the range test above keeps n -
        // 1 inside.
        ref.menu = loadentry<menuline>(currentline(), n - 1);
        answer = built(buildmenuid, ref);
    } else {
        if (n < 1 || n > mainglobals.windcount) return errsyntax;
        // n is counted down, but only for windows that pass both class tests, since --n comes last
        // in the condition. With n at 2, the second such window brings it to 0 and is taken, which
        // also ends the loop.
        WindowRef found{};
        for (WindowRef w = GetWindowList(); w && !found; w = GetNextWindow(w))
            if (windowkind(w, cardclass) && !windowkind(w, messageclass) && --n == 0) found = w;
        // Reached when the window list holds fewer matching windows than windcount says.
        if (!found) return errsyntax;
        answer = windowline(found, true);
    }
    *count = used;
    return answerstring(answer, value);
}

SInt16 getselected(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // Only the parenthesis form: "the getSelected(" is refused too.
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    heldref ref;
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref.r)) return err;
    ref.taken = true;
    c += used;
    // Short is the default. Abbreviated is accepted but gives the same text, because from here on
    // only kind, style and long are told apart.
    int mode = tkshort;
    if (atoms[c].token == tkcomma) {
        mode = atoms[c + 1].token;
        if (mode != tkkind && mode != tkstyle && mode != tkshort && mode != tkabbreviated && mode != tklong)
            return errsyntax;
        c += 2;
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    // Only cards and backgrounds have a list of selected parts here; the test comes after the
    // syntax has been read to the end.
    if (ref.r.kind != objcard && ref.r.kind != objback) return errsyntax;
    const bool card = ref.r.kind == objcard;
    const Handle list = card ? ref.r.location.cardspots : ref.r.location.backspots;
    // The long form ends each line with the owner's ID. It is the same for all parts, so it is
    // built once.
    const std::string suffix = mode == tklong ? " of " + built(card ? buildcardid : buildbackid, ref.r) : std::string();
    std::string out;
    bool first = true;
    // While the tool is 100 the list is not read and the answer is empty.
    if (ref.r.location.tool != 100) {
        const Size n = entrycount<spot>(list);
        for (Size i = 0; i < n; ++i) {
            const spot s = loadentry<spot>(list, i);
            if (!s.select) continue;
            static const char* const kinds[] = {"graphic", "button", "field"};
            static const char* const shorts[] = {"grc", "btn", "fld"};
            // The class is tested against the size of the name tables; an unknown one gets an
            // empty name instead of reading past their end.
            const char* kind = s.cls < 3 ? kinds[s.cls] : "";
            if (mode == tkkind || mode == tkstyle) {
                // These two modes put one part on a line, with a return between them. A style that
                // has no word leaves its line empty, so the lines still match the selected parts.
                if (!first) out.push_back('\r');
                first = false;
                if (mode == tkkind) {
                    out += kind;
                } else {
                    Str255 word{};
                    if (spotstylestring(SInt16(s.style), word) == 0)
                        out.append(reinterpret_cast<const char*>(word + 1), word[0]);
                }
                continue;
            }
            // Two card parts in short form read "cd btn ID 12,cd fld ID 15". The long form starts
            // each further line with a return and writes "card button ID 12" and then the suffix.
            // The suffix is appended apart from the fixed buffer, as its length is not bounded
            // here.
            const bool islong = mode == tklong;
            char line[128];
            std::snprintf(line, sizeof line, "%s%s %s ID %ld", first ? "" : (islong ? "\r" : ","),
                          islong ? (card ? "card" : "bkgnd") : (card ? "cd" : "bg"),
                          s.cls < 3 ? (islong ? kinds[s.cls] : shorts[s.cls]) : "", long(s.id));
            first = false;
            out += line;
            if (islong) out += suffix;
        }
    }
    *count = c;
    return answerstring(out, value);
}

// Evaluates its operand to a text and then tries that text as an expression, whose value is the
// answer. If this fails, the text is sent as a message and the answer is empty; a failure to send
// shows up in the result, not as an error of the function.
SInt16 fundoasmsg(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c;
    bool paren;
    if (SInt16 err = operandstart(atoms, &c, &paren)) return err;
    Str255 message{};
    {
        tempfred v;
        SInt32 used = 0;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        c += used;
        SInt32 size;
        const UInt8* p = fredbytes(&v.v, &size);
        // A Pascal string holds at most 255 bytes, so a text of 300 bytes is cut to its first 255
        // for both attempts.
        message[0] = UInt8(std::min<SInt32>(size, 255));
        std::memcpy(message + 1, p, message[0]);
    }
    if (paren) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    *count = c;
    // Emptied before anything runs, so a number left there by an earlier call is not taken for the
    // outcome of this one.
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    // Kept outside the block because the number is needed after the handles of the attempt have
    // been released.
    SInt16 attempt = 0;
    {
        Handle own{};
        if (PtrToHand(message + 1, &own, message[0]) != noErr) return errnomemory;
        HandleGuard ownguard(own);
        Handle list{};
        if (SInt16 err = tokenize(own, &list)) return err;
        HandleGuard listguard(list);
        atom* a = reinterpret_cast<atom*>(deref(list));
        fred result{};
        SInt32 used = 0;
        // Noted before the evaluation so that a change made by it can be seen.
        const UInt16 serial = mainglobals.upropserial;
        attempt = expression(path, a, deref(own), vars, &used, &result);
        // The text counts as an expression only if it was used up to its end. A lone word whose
        // evaluation moved upropserial is refused as well and goes on to be sent as a message.
        if (attempt == 0 && (a[used].token != tkendofline || (used == 1 && mainglobals.upropserial != serial))) {
            // The value will not be handed to the caller, so it has to be disposed of here.
            disposfred(&result);
            attempt = errsyntax;
        }
        if (attempt == 0) {
            *value = result;
            return 0;
        }
    }
    // From here on the function answers with an empty text, whatever the message does.
    if (SInt16 err = textonewfred("", value)) return err;
    const OSErr sent = xcomsend(message, interp().variables.globals, 5);
    localtoglobal();
    if (sent == 0) return 0;
    // When sending returns 1, the number reported is the error of the expression attempt; any
    // other failure reports its own number.
    const SInt32 number = sent == 1 ? attempt : sent;
    Str255 digits{};
    // The digits are written after the length byte, and the count snprintf returns becomes that
    // byte: -108 is stored with length 4.
    digits[0] = UInt8(std::snprintf(reinterpret_cast<char*>(digits + 1), 250, "%d", int(number)));
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(digits, mainglobals.result);
    return 0;
}
