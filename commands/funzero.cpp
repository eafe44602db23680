// The functions without argument: their forms, options, refusals in
// restricted mode, and the words of the mouse, the modifier keys, the clocks,
// the last click and the interrupt.
#include "commands/funzero.h"

#include "appshell/eventloop.h"
#include "card/mousechunk.h"
#include "commands/funforms.h"
#include "commands/userwait.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/timemanager.h"
#include "platform/host.h"
#include "platform/windows.h"
#include "script/context.h"
#include "script/eval.h"
#include "shell/project.h"
#include "state/mainglobals.h"

#include <unistd.h>

namespace {

// Set when a click-location word took a mouse-down out of the queue, so that
// mouseClick still reports it.
bool gotclick = false;

SInt16 updown(bool down, fred* value) { return textonewfred(down ? "down" : "up", value); }

// What a word looks at: the user's hand, or what moves by itself (the
// clocks, the sound), which a script's loop that waits tells apart
// (velevents::looppass).
void notelook(int word) {
    // Words that fall to the default mark nothing, even some close to those listed: clickLine,
    // clickText and clickChunk return stored text and are not counted as a look at the hand.
    switch (word) {
    case tkmouse:
    case tkmouseh:
    case tkmousev:
    case tkmouseloc:
    case tkmousechar:
    case tkmousetext:
    case tkmouseobject:
    case tkmousechunk:
        // A simulated click or drag replays the mouse: no hand is looked at.
        if (!velevents::mousesource()) velevents::lookedathand();
        break;
    // Unlike the mouse words above, these mark a look at the hand even while a simulated mouse is
    // at work.
    case tkmouseclick:
    case tkclickh:
    case tkclickv:
    case tkclickloc:
    case tkshiftkey:
    case tkoptionkey:
    case tkcmdkey:
    case tkcontrolkey: velevents::lookedathand(); break;
    case tkticks:
    case tkseconds:
    case tkmillisecond:
    case tksound: velevents::lookedatclock(); break;
    default: break;
    }
}

// The port of the current card window, made current while alive.
struct cardport {
    GrafPtr saved{};
    cardport() {
        // The old port is saved before anything is changed, so the destructor can restore it
        // without asking whether there was a window.
        GetPort(&saved);
        if (const WindowRef w = mainglobals.curwind.window) {
            const GrafPtr port = GrafPtr(GetWindowPort(w));
            if (port != saved) SetPort(port);
        }
    }
    ~cardport() { SetPort(saved); }
    // A copy would restore the port a second time, perhaps after others had changed it.
    cardport(const cardport&) = delete;
    cardport& operator=(const cardport&) = delete;
};

// Takes a pending mouse-down: its location, local to the card window, becomes
// the click location. True when there was one.
bool takeclick() {
    EventRecord event{};
    if (!getnextevent(mDownMask, &event)) return false;
    // Must be alive before GlobalToLocal, which converts for the current port. It is made only
    // once a click has been found, so an empty queue leaves the port alone.
    cardport port;
    Point p = event.where;
    GlobalToLocal(&p);
    mainglobals.clickloc = p;
    // The event is now out of the queue; the flag is what lets a later mouseclick know of it.
    gotclick = true;
    return true;
}

// Blocks until the button is released. mouseclick calls it so that its answer comes at the end of
// the click.
void waitbuttonup() {
    while (StillDown()) {
    }
}

// Looks for a waiting click first, so the answer is that of the newest one. If none waits, the
// last stored location is given again.
SInt16 clickword(int word, fred* value) {
    takeclick();
    const Point p = mainglobals.clickloc;
    if (word == tkclickh) return longtonewfred(p.h, value);
    if (word == tkclickv) return longtonewfred(p.v, value);
    return loctonewfred(p.h, p.v, value);
}

SInt16 mouseclick(fred* value) {
    // takeclick stands first so that it runs even when gotclick is already set, which keeps the
    // click location fresh. A script that reads clickLoc and then mouseClick gets true from the
    // flag, although the queue is empty by then.
    if (takeclick() || gotclick) {
        waitbuttonup();
        // Further mouse-downs are thrown away and the flag is cleared, so one click, or a quick
        // double one, is reported once.
        FlushEvents(mDownMask, 0);
        gotclick = false;
        return booltonewfred(1, value);
    }
    return booltonewfred(0, value);
}

SInt16 mouseword(int word, fred* value) {
    // The point comes in global coordinates. The inner block sets the card window's port just for
    // the conversion and restores it before the answer is made.
    Point p = velevents::mousenow();
    {
        cardport port;
        GlobalToLocal(&p);
    }
    if (word == tkmouseh) return longtonewfred(p.h, value);
    if (word == tkmousev) return longtonewfred(p.v, value);
    return loctonewfred(p.h, p.v, value);
}

SInt16 handlertext(Handle h, fred* value) {
    // A null handle means no text has been stored; that is answered with an empty text, not
    // refused.
    if (!h) return textonewfred("", value);
    return handtonewfred(h, value);
}

// The words that funzero refuses while the current window has its plugin flag set. They concern
// windows, menus, projects and speech; the screen words that zerowindows also answers are not
// among them.
bool restricted(int word) {
    switch (word) {
    case tkwds:
    case tkxwindows:
    case tkuserwindows:
    case tktopwindow:
    case tkmenus:
    case tkprojects:
    case tksharedfile:
    case tkvoices:
    case tkspeechbusy: return true;
    default: return false;
    }
}

// The option word inside the parentheses, when the word takes it.
bool takesoption(zerocall* call, int option) {
    // On false, call is unchanged and funzero does not step over the option; it then finds
    // something other than the closing parenthesis and reports that.
    switch (call->word) {
    case tkwds:
    case tkmenus:
        if (option != tkid) return false;
        call->idflag = true;
        return true;
    case tksystemversion:
        if (option != tklong) return false;
        // The same flag that asks for IDs in the window and menu lists here asks for the long form
        // of the version.
        call->idflag = true;
        return true;
    case tkpapersize:
    case tkpapersizes:
        if (option != tkinches && option != tkname) return false;
        call->option = option;
        return true;
    case tkmachine:
        if (option == tktext || option == tklong || option == tkfull) {
            call->longform = true;
            return true;
        }
        // Short and abbreviated are accepted but set nothing, as they name the form that is given
        // anyway.
        return option == tkshort || option == tkabbreviated;
    default: return false;
    }
}

// The display numbered by the expression at the atoms (209 when none).
SInt16 monitor(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, zerocall* call) {
    SInt32 n;
    {
        // The value is needed only for its number and goes at the end of the block, also when one
        // of the two calls fails.
        tempfred v;
        if (SInt16 err = expression(path, atoms, text, vars, used, &v.v)) return err;
        if (SInt16 err = fredtolong(&v.v, &n)) return err;
    }
    GDHandle device{};
    // The range is tested before the cast to 16 bits: 65537 would otherwise turn into 1 and find a
    // display.
    if (n < 1 || n > 32767 || !indextodevice(SInt16(n), &device) || !device) return errrange;
    call->device = device;
    return 0;
}

} // namespace

// Works in three steps: it reads the form and its options into call, applies the refusals and
// notes what is looked at, then hands the word to whoever answers it. c counts the atoms used and
// reaches the caller only on success.
SInt16 funzero(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    zerocall call;
    SInt32 c;
    if (atoms[0].token == tkthe) {
        call.word = atoms[1].token;
        c = 2;
        // "the screenRect of monitor 2" has its number at atom 4, after "the", the word, "of" and
        // "monitor". Without "of monitor" just two atoms are used and the display is chosen later
        // by displayof.
        if ((call.word == tkscreenrect || call.word == tkscreenloc) && atoms[2].token == tkof &&
            atoms[3].token == tkmonitor) {
            SInt32 used = 0;
            if (SInt16 err = monitor(path, atoms + 4, text, vars, &used, &call)) return err;
            c = 4 + used;
        }
    } else {
        call.word = atoms[0].token;
        // Without "the" the parentheses are required, even when they are empty.
        if (atoms[1].token != tkleftparen) return errnoparen;
        c = 2;
        const int option = atoms[2].token;
        if ((call.word == tkscreenrect || call.word == tkscreenloc) && option != tkrightparen) {
            SInt32 used = 0;
            if (SInt16 err = monitor(path, atoms + 2, text, vars, &used, &call)) return err;
            c = 2 + used;
        } else if (call.word == tkclipboard && option != tkrightparen) {
            // clipboardforms takes over the whole phrase, its count and value included. The steps
            // below are skipped without loss, since neither restricted nor notelook lists the
            // clipboard.
            return clipboardforms(path, atoms, text, vars, count, value);
        } else {
            // "windows()" has its closing parenthesis at atom 2 and uses 3 atoms; "windows(id)"
            // has it at atom 3 and uses 4.
            if (takesoption(&call, option)) c = 3;
            if (atoms[c].token != tkrightparen) return errnoclose;
            ++c;
        }
    }
    // The refusal comes after the parsing, so a malformed phrase reports its syntax error first,
    // and before notelook, so a refused word leaves no mark.
    if (mainglobals.curwind.plugin && restricted(call.word)) return errrestrictedfunction;
    notelook(call.word);
    SInt16 err;
    switch (call.word) {
    case tkaudiodriververs:
    case tkaudioplaymode:
    case tkaudiostatus:
    case tkaudiotrackcount: return errprinter;
    case tkmouse: err = updown(velevents::buttonnow(), value); break;
    case tkmouseh:
    case tkmousev:
    case tkmouseloc: err = mouseword(call.word, value); break;
    case tkmouseclick: err = mouseclick(value); break;
    case tkmousechar: err = mousechunk(0, value); break;
    case tkmousetext: err = mousechunk(1, value); break;
    case tkmouseobject: err = mousechunk(2, value); break;
    case tkmousechunk: err = mousechunk(3, value); break;
    case tkclickh:
    case tkclickv:
    case tkclickloc: err = clickword(call.word, value); break;
    case tkclickline: err = handlertext(mainglobals.clickline, value); break;
    case tkclicktext: err = handlertext(mainglobals.clicktext, value); break;
    case tkclickchunk: err = handlertext(mainglobals.clickchunk, value); break;
    // The numbers are the Carbon modifier masks of the four keys. The masked value becomes a bool
    // in the call to updown, so any set bit means down.
    case tkshiftkey: err = updown(GetCurrentKeyModifiers() & 0x0200, value); break;
    case tkoptionkey: err = updown(GetCurrentKeyModifiers() & 0x0800, value); break;
    case tkcmdkey: err = updown(GetCurrentKeyModifiers() & 0x0100, value); break;
    case tkcontrolkey: err = updown(GetCurrentKeyModifiers() & 0x1000, value); break;
    case tkticks: err = longtonewfred(SInt32(TickCount()), value); break;
    case tkseconds: {
        UInt32 secs;
        GetDateTime(&secs);
        // The clock is an unsigned 32-bit count from 1904, which has long passed the largest
        // signed long; going through double keeps it positive.
        err = doubletonewfred(double(secs), value);
        break;
    }
    case tkmillisecond: err = longtonewfred(SInt32(UInt32(Microseconds() / 1000)), value); break;
    case tkdblclicktime: err = longtonewfred(SInt32(GetDblTime()), value); break;
    case tkinterrupt:
        // Asking clears the interrupt, so it is reported once. Pending events of every kind are
        // dropped with it, and a script that polls starts again from an empty queue.
        if (mainglobals.interrupted) {
            FlushEvents(everyEvent, 0);
            mainglobals.interrupted = 0;
            err = booltonewfred(1, value);
        } else {
            err = booltonewfred(0, value);
        }
        break;
    case tkselectedtext:
    case tkselectedchunk:
    case tkselectedline:
    case tkselectedfield:
    case tkselectedloc:
    case tkselectedgraphic:
    case tkfoundtext:
    case tkfoundchunk:
    case tkfoundline:
    case tkfoundfield:
    case tkfoundwindow:
    case tkcanundo:
    case tkcanredo:
    case tktarget:
    case tkresult:
    case tkmsgtext:
    case tkparams:
    case tkparamcount:
    case tkerrorobject:
    case tkerroroffset:
    case tkfrontscripts:
    case tkbackscripts:
    case tkbacklist:
    case tkforthlist:
    case tkpushlist:
    case tktraceison:
    // The script's own state is answered with the help of path and vars; the groups below get by
    // with call alone.
    case tktraceisopen: err = zeroscript(path, vars, call, value); break;
    case tkglobals: err = globaltofred(value); break;
    case tkwds:
    case tkxwindows:
    case tkuserwindows:
    case tktopwindow:
    case tkmenus:
    case tkprojects:
    case tksharedfile:
    case tkscreenrect:
    case tkscreenloc: err = zerowindows(call, value); break;
    case tkclipboard:
    case tkscrapflavors: err = zeroclipboard(call, value); break;
    case tkapplication:
    case tkapplications:
    case tkapplpath:
    case tkplatform:
    case tkmachine:
    case tkmachinebusspeed:
    case tkmachineromversion:
    case tkmachineserialnumber:
    case tkprocessor:
    case tkprocessorcount:
    case tkprocessorspeed:
    case tkphysicalmemory:
    case tkheapspace:
    case tkstackspace:
    case tksystemversion:
    case tkquicktimeversion:
    case tkcarbonversion:
    case tksoundmgrversion:
    case tkrosetta:
    case tkenvironment:
    case tkprojectfiletype:
    case tkprojectfilecreator:
    case tkprojectfileextension:
    case tkprograms:
    case tkvolumes: err = zeroenvironment(call, value); break;
    case tksound:
    case tksounddevices:
    case tkvoices:
    case tkspeechbusy:
    case tkrecogstate:
    case tkfileplaytime:
    case tkqtfileplaytime:
    case tkprinter:
    case tkprinters:
    case tkprinterdriver:
    case tkprintermodel:
    case tkprintcopies:
    case tkprintorientation:
    case tkprintrange:
    case tkprintablerect:
    case tkpapersize:
    case tkpapersizes: err = zerosound(call, value); break;
    default: return errnofunction;
    }
    // On an error count keeps its old value, so the caller must not advance by it.
    if (err) return err;
    *count = c;
    return 0;
}

void endifnousercomes() {
    const velhost::Host* host = velhost::current();
    // Does nothing unless a host is there and says that its input has been played to the end; in a
    // run without a host a script may wait as long as it likes.
    if (!host || !host->quitplayed()) return;
    static const char text[] = "velmoraplayer: A script waits for the user after the last input step: the run ends.\n";
    (void)!::write(STDERR_FILENO, text, sizeof text - 1);
    // The status is set before closing begins, so that the run ends with 1 and not as a normal
    // quit.
    setquitstatus(1);
    closeallandquit(false);
}
