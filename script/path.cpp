// Building message paths and sending along them.
#include "script/path.h"

#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/level.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "script/scripterrors.h"
#include "script/send.h"
#include "script/tokenizer.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"

#include <cstring>

namespace {

constexpr SInt16 formlong = 9002;
constexpr int messageatoms = 16;
constexpr int targetroom = 4096;

// Removes the first n words of the target name: everything up to and
// including its n-th blank.
void dropwords(Handle h, int n) {
    // With n = 4, "card id 12 of window id 3" becomes "window id 3". A text with fewer than n
    // blanks ends up empty. The remaining bytes are moved down before the handle shrinks, because
    // resizing may move the block and leave t stale.
    Size size = GetHandleSize(h);
    if (size == 0) return;
    UInt8* t = deref(h);
    Size i = 0;
    for (int blanks = 0; i < size; ++i)
        if (t[i] == ' ' && ++blanks == n) {
            ++i;
            break;
        }
    std::memmove(t, t + i, std::size_t(size - i));
    SetHandleSize(h, size - i);
}

// Empties the shared name but keeps its handle. The text builders append, so without this a new
// name would follow the old one.
void cleartarget() { SetHandleSize(interp().paths.targhand, 0); }

// Takes the location from the current window global, so that global has to be switched to the
// target before this is called.
objread locationref(UInt16 kind) {
    objread ref{};
    ref.kind = kind;
    ref.location = mainglobals.curwind;
    return ref;
}

// Fills a message path element by element.
class pathbuilder {
public:
    // Clears the whole array up front, so path must have pathlength elements and those that no
    // level fills stay zero.
    explicit pathbuilder(hier* path) : path_(path) { std::memset(static_cast<void*>(path), 0, sizeof(hier) * pathlength); }

    // The edit scripts go in ahead of the ordinary front scripts. Calling order is path order
    // throughout this class, since each call fills the next element.
    void front() {
        for (int i = 0; i < editprehiercount; ++i) path_[at_++] = interp().paths.editprehiers[i].h;
        for (int i = 0; i < prehiercount; ++i) path_[at_++] = interp().paths.prehiers[i].h;
    }
    void back() {
        for (int i = 0; i < editposthiercount; ++i) path_[at_++] = interp().paths.editposthiers[i].h;
        for (int i = 0; i < posthiercount; ++i) path_[at_++] = interp().paths.posthiers[i].h;
    }
    // An object without a script gets the shared empty script, so it still has its level in the
    // path. The element is used up even when making it fails, and the failure is kept in the
    // status.
    void level(Handle script, SInt32 kind, Handle name) {
        note(makehier(script ? script : mainglobals.emptyscript, kind, name, &path_[at_++]));
    }
    void background() { note(buildback(&path_[at_++])); }
    void home() { note(buildhome(&path_[at_++])); }
    // The card, background, window and project levels of the current window,
    // with the card's long name in targhand.
    void cardlevels() {
        // Needs the card's long name in targhand on entry. Dropping its first four words leaves
        // the window's name for windowlevels. The background is built without targhand, so it can
        // sit between the two without disturbing that text.
        level(recordscript(mainglobals.curwind.card), hiercard, interp().paths.targhand);
        dropwords(interp().paths.targhand, 4);
        background();
        windowlevels();
    }
    // The window and project levels of the current window, with the
    // window's long name in targhand.
    void windowlevels() {
        // Consumes the name from left to right: the whole text names the window, and what is left
        // after four words names the project. The order of the two levels therefore cannot be
        // swapped.
        const windloc& w = mainglobals.curwind;
        level(recordscript(w.wind), hierwind, interp().paths.targhand);
        dropwords(interp().paths.targhand, 4);
        level(recordscript(w.head), hierproj, interp().paths.targhand);
    }
    // Skips the element used for the run-handler level.
    hier* next() { return &path_[at_++]; }
    // A later success does not clear an earlier failure. Which error it was is lost if a second
    // follows, but finish only asks whether there was one.
    void note(OSErr err) {
        if (err) status_ = err;
    }
    OSErr status() const { return status_; }

private:
    hier* path_;
    int at_ = 0;
    OSErr status_ = 0;
};

// The globals a send saves and restores around itself.
class sendscope {
public:
    // Has to be built before the current window is changed, because it notes the card stamp from
    // that global. Counting is false where the caller keeps the count of nested sends itself or
    // wants no part in error reporting.
    explicit sendscope(bool counting) : counting_(counting) {
        curhiers_ = interp().messages.curhiers;
        stamp_ = mainglobals.curwind.cardstamp;
        mehand_ = interp().messages.mehand;
        if (counting_) ++interp().messages.sending;
    }
    // Takes a copy because targhand is cut down word by word while the levels are built. If no
    // copy can be made, the previous target stays in force and there is nothing of its own to
    // release.
    void settarget() {
        Handle copy;
        if (handtonewh(interp().paths.targhand, &copy) == 0) {
            interp().messages.mehand = copy;
            owntarget_ = true;
        }
    }
    void setpath(hier* path) { interp().messages.curhiers = path; }
    // Restores everything; answers true when this was the outermost send.
    bool restore() {
        // There is no destructor doing this, so each way out of a send must call it exactly once.
        // The copied target is reachable only through the global and is disposed of before the
        // saved one is put back. The window comes back by looking up its card stamp.
        interp().messages.curhiers = curhiers_;
        if (owntarget_) DisposeHandle(interp().messages.mehand);
        interp().messages.mehand = mehand_;
        getflip(stamp_, &mainglobals.curwind);
        // A scope that does not count never answers true, so it never causes a report.
        if (!counting_) return false;
        return --interp().messages.sending == 0;
    }

private:
    bool counting_;
    hier* curhiers_;
    UInt32 stamp_;
    Handle mehand_;
    bool owntarget_ = false;
};

// Sends along a built path and cleans up: the common tail of the eval forms.
OSErr finish(pathbuilder& b, hier* path, sendscope& scope, atom* atoms, const UInt8* text, Handle vars, fred* result,
             SInt16 mode, bool report) {
    // If a level could not be built the message is not sent at all, and the error is out of memory
    // whatever the cause was. The path is released either way.
    OSErr err = b.status() ? OSErr(errnomemory) : sendmes(path, atoms, text, vars, result, mode);
    dumphier(path);
    bool outermost = scope.restore();
    // The report waits until the globals are back and is made only by the outermost send, so an
    // error passing up through nested sends is shown once.
    if (report && outermost) doerror(err);
    return err;
}

// How a sender treats its message: sent as it is; evaluated the message
// box's way (cardeval's evaluate flag), the text line emptied after a
// statement; or as a line typed into the message box, which keeps what the
// statement left in the text line.
enum class evaluation { none, messagebox, typedline };

// The message-box evaluation of cardeval: the message as one expression,
// else sent as a statement with the global variables, so that the variables
// a statement makes stay for the next (as globals).
OSErr evaluatemessage(hier* path, atom* atoms, const UInt8* text, fred* result, bool showorsend,
                      bool keeptext = false) {
    // An empty message is a success that leaves the result untouched.
    if (atend(atoms[0].token)) return 0;
    const UInt16 serial = mainglobals.upropserial;
    fred value{};
    SInt32 used = 0;
    OSErr err = expression(path, atoms, text, interp().variables.globals, &used, &value);
    if (!err && !atend(atoms[used].token)) err = errextrawords;
    // A single word whose evaluation changed this serial is not accepted as an expression. In the
    // message box it then goes on to be sent as a statement.
    if (!err && used == 1 && mainglobals.upropserial != serial) err = errsyntax;
    // The expression itself may have succeeded and one of the checks after it failed, so the value
    // has to be released here as well.
    if (err) disposfred(&value);
    // Evaluation only: the value passes to the caller, who must dispose of it, and there is no
    // second try as a statement.
    if (!showorsend) {
        if (!err && result) *result = value;
        else if (!err) disposfred(&value);
        return err;
    }
    if (!err) {
        drawmessage(&value, 0);
        disposfred(&value);
        return 0;
    }
    // The statement runs on the global variable table itself, and localtoglobal then converts the
    // entries it made.
    OSErr sent = sendmes(path, atoms, text, interp().variables.globals, nullptr, sendmessagebox);
    localtoglobal();
    // When the send answers 1, the expression's error is returned in its place. Any other answer,
    // 0 included, is the statement's own.
    OSErr answer = sent == 1 ? err : sent;
    if (mainglobals.msgwind && !keeptext) SetHandleSize(mainglobals.msgtext, 0);
    return answer;
}

// Sends along the path of an object of a window, made the current window
// for the send. name() names the target in the cleared targhand and answers
// its reference (for the transition point); levels(b) adds the levels
// between the front and the back scripts. With evaluate, the message is
// first tried as an expression, as the message box does.
template <class Name, class Levels>
OSErr locationsend(const windloc& target, atom* atoms, const UInt8* text, Handle vars, fred* result, SInt16 mode,
                   evaluation evaluate, Name name, Levels levels) {
    // The order matters here. The scope notes the old window before it is replaced, name() reads
    // the new one, and settarget copies the full name before levels(b) starts to shorten it.
    sendscope scope(true);
    mainglobals.curwind = target;
    hier path[pathlength];
    pathbuilder b(path);
    scope.setpath(path);
    cleartarget();
    const objread ref = name();
    setranloctoread(&ref);
    scope.settarget();
    b.front();
    levels(b);
    b.back();
    b.home();
    // A path that failed to build also goes this way, even when evaluation was asked for, because
    // finish turns the failure into an error without running anything.
    if (evaluate == evaluation::none || b.status())
        return finish(b, path, scope, atoms, text, vars, result, mode, true);
    OSErr err = evaluatemessage(path, atoms, text, result, true, evaluate == evaluation::typedline);
    dumphier(path);
    if (scope.restore()) doerror(err);
    return err;
}

// The same for the window's current card: 118 when the window is not open.
template <class Name, class Levels>
OSErr windowsend(WindowRef window, atom* atoms, const UInt8* text, Handle vars, fred* result, SInt16 mode,
                 evaluation evaluate, Name name, Levels levels) {
    // The window is looked up before any global changes, so a failure here has nothing to undo.
    windloc target;
    if (!getwind(window, &target)) return errcantdo;
    return locationsend(target, atoms, text, vars, result, mode, evaluate, name, levels);
}

// The target and the levels of the current card.
struct cardlevelspath {
    // One object serves as both arguments of the send: called without arguments it names the
    // target, called with a builder it adds the levels. The name left in targhand by the first
    // call is what the second one consumes.
    objread operator()() const {
        objread ref = locationref(objcard);
        buildcardid(&ref, formlong, interp().paths.targhand);
        return ref;
    }
    void operator()(pathbuilder& b) const { b.cardlevels(); }
};

// Sends or evaluates along the path of the current card of a window.
OSErr cardpath(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode,
               evaluation evaluate) {
    const cardlevelspath card;
    return windowsend(window, atoms, text, vars, result, mode, evaluate, card, card);
}

// A tokenized message for the send wrappers: the stop handle, its atoms and
// a new empty variable table, all released at the end of the scope.
class message {
public:
    message(ConstStr255Param text) { status_ = stringtonewstoph(text, text_.out()); tokenize(); }
    message(Handle text) { status_ = handtonewstoph(text, text_.out()); tokenize(); }
    // The dialog side has to forget the table while it still exists, hence before it is dumped.
    // The table may be missing if the text or the memory failed.
    ~message() {
        if (vars_) {
            forgetdialogvars(vars_);
            dumpvars(vars_);
        }
    }
    OSErr status() const { return status_; }
    atom* atoms() { return derefas<atom>(atoms_.get()); }
    const UInt8* text() { return deref(text_.get()); }
    Handle vars() { return vars_; }

private:
    void tokenize() {
        if (status_) return;
        atoms_.reset(NewHandle(Size(messageatoms * sizeof(atom))));
        // Both allocations are made before either is tested. If only one succeeds, the destructor
        // or the guard releases it.
        vars_ = NewHandle(0);
        if (!atoms_ || !vars_) {
            status_ = errnomemory;
            return;
        }
        status_ = atomize(text_.get(), atoms_.get(), nullptr);
    }
    HandleGuard text_;
    HandleGuard atoms_;
    Handle vars_ = Handle();
    OSErr status_ = 0;
};

// The menu record of an entry of the current menu set, or -1.
int menusetentry(Handle menu) {
    // Compares handles, not menu contents, so a menu that merely looks the same as one in the set
    // is not found.
    const menuline* lines = derefas<menuline>(currentline());
    for (int i = 0; lines && i < currentnumlines(); ++i)
        if (lines[i].menu == menu) return i;
    return -1;
}

// The item and menu levels, then the card path of the window.
OSErr lowpath(Handle menu, SInt16 item, bool withitem, atom* atoms, const UInt8* text, Handle vars, fred* result,
              SInt16 mode) {
    hier path[pathlength];
    pathbuilder b(path);
    // Does not count, because menupath has already raised the count. The current window is the
    // target by now, so this scope restores to the target, and menupath goes back to the sender's
    // window afterwards.
    sendscope scope(false);
    scope.settarget();
    scope.setpath(path);
    b.front();
    // An item's name starts with its own four words. Dropping them leaves the menu's name for the
    // next level.
    if (withitem) {
        b.level(itemscript(menu, item), hieritem, interp().paths.targhand);
        dropwords(interp().paths.targhand, 4);
    }
    b.level(recordscript(menu), hierpart, interp().paths.targhand);
    // A menu's name does not lead on to a card, so the name of the current card is built afresh
    // for the levels that follow. The transition point moves to that card as well.
    cleartarget();
    objread card = locationref(objcard);
    buildcardid(&card, formlong, interp().paths.targhand);
    setranloctoread(&card);
    b.cardlevels();
    b.back();
    b.home();
    return finish(b, path, scope, atoms, text, vars, result, mode, false);
}

OSErr menupath(Handle menu, SInt16 item, bool withitem, bool dock, atom* atoms, const UInt8* text, Handle vars,
               fred* result, WindowRef window, SInt16 mode) {
    // Saved by hand and not through a sendscope: the window, target and count must stay changed
    // while lowpath's own scope comes and goes, and are put back only after it returns.
    const UInt32 stamp = mainglobals.curwind.cardstamp;
    windloc target;
    if (!getwind(window, &target)) return errcantdo;
    mainglobals.curwind = target;
    Handle mehand = interp().messages.mehand;
    ++interp().messages.sending;
    cleartarget();
    objread ref{};
    ref.kind = withitem ? objitem : objmenu;
    ref.itemindex = item;
    int entry = dock ? -1 : menusetentry(menu);
    // A menu that is neither in the dock nor in the current set leaves the name empty. The message
    // is still sent along the menu's script.
    if (dock || entry >= 0) {
        ref.menu = dock ? mainglobals.dockline : derefas<menuline>(currentline())[entry];
        if (withitem)
            builditemid(&ref, formlong, interp().paths.targhand);
        else
            buildmenuid(&ref, formlong, interp().paths.targhand);
    }
    setranloctoread(&ref);
    OSErr err = lowpath(menu, item, withitem, atoms, text, vars, result, mode);
    interp().messages.mehand = mehand;
    getflip(stamp, &mainglobals.curwind);
    // The count drops first, so that the error is reported only if no other send is still under
    // way. lowpath itself does not report.
    if (--interp().messages.sending == 0) doerror(err);
    return err;
}

} // namespace

OSErr initface() {
    // Asks for the full room and then empties the handle, so that setup fails at once if that much
    // cannot be had. From then on the one handle is reused for each target name.
    interp().paths.targhand = NewHandle(targetroom);
    if (!interp().paths.targhand) return errnomemory;
    SetHandleSize(interp().paths.targhand, 0);
    return 0;
}

// The point is cleared first, so each early return and each kind without a position leaves it at
// 0, 0. The window record's size is checked before it is loaded.
void setranloctoread(const objread* reference) {
    mainglobals.tranlocv = 0;
    mainglobals.tranloch = 0;
    if (mainglobals.quitmode || !reference) return;
    Size size = 0;
    const UInt8* wind = derefsize(reference->location.wind, &size);
    if (!wind || size < Size(sizeof(windrec))) return;
    const Rect frame = loadrec<windrec>(wind).rect;
    // The centre of a rectangle, vertical first, halves rounded down.
    auto centre = [](const Rect& r) {
        return Point{SInt16(r.top + (r.bottom - r.top) / 2), SInt16(r.left + (r.right - r.left) / 2)};
    };
    switch (reference->kind) {
    case objpart: {
        if (reference->partindex < 0 || reference->partindex >= entrycount<spot>(reference->partlist)) return;
        Rect r = loadentry<spot>(reference->partlist, reference->partindex).rect;
        // The part's rectangle is first shifted by the window's left and top: with a window at
        // left 40, a part from 100 to 140 becomes 60 to 100, centre 80. LocalToGlobal then
        // converts the centre using the current port.
        OffsetRect(&r, SInt16(-frame.left), SInt16(-frame.top));
        Point p = centre(r);
        LocalToGlobal(&p);
        mainglobals.tranlocv = p.v;
        mainglobals.tranloch = p.h;
        return;
    }
    case objcard:
    case objback:
    case objwind:
    case objproj: {
        // The frame's centre is used as it stands, without the conversion a part's needs.
        const Point p = centre(frame);
        mainglobals.tranlocv = p.v;
        mainglobals.tranloch = p.h;
        return;
    }
    default: return;
    }
}

// Only an evaluate of exactly 1 takes the message box's way. In that case the global variables are
// used and vars and mode play no part.
OSErr cardeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode,
               SInt16 evaluate) {
    return cardpath(atoms, text, vars, result, window, mode, evaluate == 1 ? evaluation::messagebox : evaluation::none);
}

// The guards own the text and the atoms, and cardpath works on pointers into them, so both live
// until the send has returned.
OSErr messageboxline(Handle line, WindowRef window) {
    HandleGuard stop;
    if (OSErr err = handtonewstoph(line, stop.out())) return err;
    HandleGuard atoms(NewHandle(Size(messageatoms * sizeof(atom))));
    if (!atoms) return errnomemory;
    if (OSErr err = atomize(stop.get(), atoms.get(), nullptr)) return err;
    return cardpath(derefas<atom>(atoms.get()), deref(stop.get()), interp().variables.globals, nullptr, window,
                    sendmessagebox, evaluation::typedline);
}

namespace {

// The target and the levels of a part of the current card: the part, then
// the levels of its card.
struct partpath {
    Handle partlist;
    SInt16 index;
    objread operator()() const {
        objread ref = locationref(objpart);
        ref.partlist = partlist;
        ref.partindex = index;
        buildspotid(&ref, formlong, interp().paths.targhand);
        return ref;
    }
    void operator()(pathbuilder& b) const {
        spot part{};
        // A part that cannot be loaded still gets a level, with a null script that the builder
        // replaces by the empty one.
        b.level(getspot(partlist, index, &part) ? Handle(part.script) : Handle(), hierpart, interp().paths.targhand);
        // A name starting with 'c' is taken as a card part's, such as "card button id 7 of card id
        // 3", where dropping five words leaves the card's name. For another part, or an empty
        // name, the card's name is built anew, because cardlevels needs it in targhand. The
        // transition point then becomes the card's.
        if (GetHandleSize(interp().paths.targhand) > 0 && deref(interp().paths.targhand)[0] == 'c') {
            dropwords(interp().paths.targhand, 5);
        } else {
            cleartarget();
            objread card = locationref(objcard);
            buildcardid(&card, formlong, interp().paths.targhand);
            setranloctoread(&card);
        }
        b.cardlevels();
    }
};

} // namespace

OSErr spoteval(Handle partlist, SInt16 index, atom* atoms, const UInt8* text, Handle vars, fred* result,
               WindowRef window, SInt16 mode) {
    const partpath part{partlist, index};
    return windowsend(window, atoms, text, vars, result, mode, evaluation::none, part, part);
}

OSErr backeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode) {
    // Shared by both lambdas: the first fills it once the target window is current, and the second
    // takes the window's name from the same location.
    objread ref{};
    return windowsend(
        window, atoms, text, vars, result, mode, evaluation::none,
        [&] {
            ref = locationref(objback);
            buildbackid(&ref, formlong, interp().paths.targhand);
            return ref;
        },
        [&](pathbuilder& b) {
            // The levels after the background are named from the window.
            cleartarget();
            buildwindid(&ref, formlong, interp().paths.targhand);
            b.background();
            b.windowlevels();
        });
}

// The object levels start at the window, so a message sent this way passes neither the card's
// script nor the background's.
OSErr windeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode) {
    return windowsend(
        window, atoms, text, vars, result, mode, evaluation::none,
        [] {
            objread ref = locationref(objwind);
            buildwindid(&ref, formlong, interp().paths.targhand);
            return ref;
        },
        [](pathbuilder& b) { b.windowlevels(); });
}

OSErr fileval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode) {
    return windowsend(
        window, atoms, text, vars, result, mode, evaluation::none,
        [] {
            buildfilename(mainglobals.curwind.proj, formlong, interp().paths.targhand);
            return locationref(objproj);
        },
        [](pathbuilder& b) {
            b.level(recordscript(mainglobals.curwind.head), hierproj, interp().paths.targhand);
        });
}

// Needs no window, so the current one stays and the transition point is cleared. The path holds a
// single level: no front or back scripts and no home take part.
OSErr shareval(atom* atoms, const UInt8* text, Handle vars, fred* result, SInt16 mode) {
    if (!mainglobals.shareproj) return errnoobject;
    sendscope scope(true);
    hier path[pathlength];
    pathbuilder b(path);
    scope.setpath(path);
    cleartarget();
    buildfilename(mainglobals.shareproj, formlong, interp().paths.targhand);
    setranloctoread(nullptr);
    scope.settarget();
    b.level(recordscript(mainglobals.sharehead), hiershare, interp().paths.targhand);
    return finish(b, path, scope, atoms, text, vars, result, mode, true);
}

OSErr menueval(Handle menu, atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window,
               SInt16 mode) {
    return menupath(menu, 0, false, false, atoms, text, vars, result, window, mode);
}

// The dock forms differ from the plain ones only in where the menu's entry comes from: the dock
// line and not a search of the current menu set.
OSErr dockmenueval(Handle menu, atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window,
                   SInt16 mode) {
    return menupath(menu, 0, false, true, atoms, text, vars, result, window, mode);
}

OSErr itemeval(Handle menu, SInt16 item, atom* atoms, const UInt8* text, Handle vars, fred* result,
               WindowRef window, SInt16 mode) {
    return menupath(menu, item, true, false, atoms, text, vars, result, window, mode);
}

OSErr dockitemeval(Handle menu, SInt16 item, atom* atoms, const UInt8* text, Handle vars, fred* result,
                   WindowRef window, SInt16 mode) {
    return menupath(menu, item, true, true, atoms, text, vars, result, window, mode);
}

// --- send and long forms ------------------------------------------------------

namespace {

template <class Text, class Eval>
OSErr wrap(Text text, Eval eval) {
    // The message owns the atoms, text and variables that eval receives, so eval must be done with
    // them when it returns. A message that cannot be tokenized returns its error without a report.
    message m(text);
    if (m.status()) return m.status();
    return eval(m.atoms(), m.text(), m.vars());
}

// Locked messages hold back everything except a statement's own send. The senders answer 0 in that
// case, so a caller cannot tell a held message from one that ran.
bool locked(SInt16 mode) { return mode != sendstatement && mainglobals.lockmessages; }

} // namespace

// The mode is used twice: for the lock test, and as cardeval's evaluate flag, so a mode of 1 has
// the message evaluated. The path itself is always sent in wrapper mode.
OSErr cardsend(ConstStr255Param message, SInt16 mode, WindowRef window) {
    if (locked(mode)) return 0;
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        return cardeval(a, t, v, nullptr, window, sendwrapper, mode);
    });
}
OSErr cardsendlong(Handle message, SInt16 mode, WindowRef window) {
    if (locked(mode)) return 0;
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        return cardeval(a, t, v, nullptr, window, sendwrapper, mode);
    });
}
// Unlike in cardsend, the mode matters only for the lock test here.
OSErr spotsend(SInt16 mode, Handle partlist, SInt16 index, ConstStr255Param message, WindowRef window) {
    if (locked(mode)) return 0;
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        return spoteval(partlist, index, a, t, v, nullptr, window, sendwrapper);
    });
}
// The sends inside count one more, so that none of them is the outermost.
heldreports::heldreports() { ++interp().messages.sending; }
// Lowering the count reports nothing, so errors from sends made meanwhile reach the caller only as
// return values.
heldreports::~heldreports() { --interp().messages.sending; }

// Takes a location that is already resolved, so no open window is looked up. Locked messages do
// not hold it back either.
OSErr cardsendat(const windloc& location, ConstStr255Param message) {
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        const cardlevelspath card;
        return locationsend(location, a, t, v, nullptr, sendwrapper, evaluation::none, card, card);
    });
}
OSErr spotsendat(const windloc& location, Handle partlist, SInt16 index, ConstStr255Param message) {
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        const partpath part{partlist, index};
        return locationsend(location, a, t, v, nullptr, sendwrapper, evaluation::none, part, part);
    });
}
OSErr spotsendatlong(const windloc& location, Handle partlist, SInt16 index, Handle message) {
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        const partpath part{partlist, index};
        return locationsend(location, a, t, v, nullptr, sendwrapper, evaluation::none, part, part);
    });
}
OSErr spotsendlong(SInt16 mode, Handle partlist, SInt16 index, Handle message, WindowRef window) {
    if (locked(mode)) return 0;
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) {
        return spoteval(partlist, index, a, t, v, nullptr, window, sendwrapper);
    });
}

// Defines a pair for each name, such as backsend for a length-prefixed message and backsendlong
// for a handle. Neither tests the message lock.
#define VELMORA_SIMPLE(name, eval)                                                                              \
    OSErr name(ConstStr255Param message, WindowRef window) {                                                   \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(a, t, v, nullptr, window, sendwrapper);                                                 \
        });                                                                                                     \
    }                                                                                                           \
    OSErr name##long(Handle message, WindowRef window) {                                                       \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(a, t, v, nullptr, window, sendwrapper);                                                 \
        });                                                                                                     \
    }
VELMORA_SIMPLE(backsend, backeval)
VELMORA_SIMPLE(windsend, windeval)
VELMORA_SIMPLE(filesend, fileval)
#undef VELMORA_SIMPLE

OSErr sharesend(ConstStr255Param message) {
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) { return shareval(a, t, v, nullptr, sendwrapper); });
}
OSErr sharesendlong(Handle message) {
    return wrap(message, [&](atom* a, const UInt8* t, Handle v) { return shareval(a, t, v, nullptr, sendwrapper); });
}

#define VELMORA_MENU(name, eval)                                                                                \
    OSErr name(Handle menu, ConstStr255Param message, WindowRef window) {                                      \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(menu, a, t, v, nullptr, window, sendwrapper);                                           \
        });                                                                                                     \
    }                                                                                                           \
    OSErr name##long(Handle menu, Handle message, WindowRef window) {                                          \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(menu, a, t, v, nullptr, window, sendwrapper);                                           \
        });                                                                                                     \
    }
VELMORA_MENU(menusend, menueval)
VELMORA_MENU(dockmenusend, dockmenueval)
#undef VELMORA_MENU

#define VELMORA_ITEM(name, eval)                                                                                \
    OSErr name(Handle menu, SInt16 item, ConstStr255Param message, WindowRef window) {                         \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(menu, item, a, t, v, nullptr, window, sendwrapper);                                     \
        });                                                                                                     \
    }                                                                                                           \
    OSErr name##long(Handle menu, SInt16 item, Handle message, WindowRef window) {                             \
        return wrap(message, [&](atom* a, const UInt8* t, Handle v) {                                          \
            return eval(menu, item, a, t, v, nullptr, window, sendwrapper);                                     \
        });                                                                                                     \
    }
VELMORA_ITEM(itemsend, itemeval)
VELMORA_ITEM(dockmenuitemsend, dockitemeval)
#undef VELMORA_ITEM

// --- generic senders ------------------------------------------------------------

namespace {

// The card path of the current window without a window lookup; the first
// object element may be taken by a run-handler level.
OSErr xcompath(Handle runhandler, atom* given, const UInt8* text, Handle vars, SInt16 mode) {
    hier path[pathlength];
    pathbuilder b(path);
    // Neither counts nor sets a target, so the sender's own target stays in force and errors are
    // only returned.
    sendscope scope(false);
    scope.setpath(path);
    cleartarget();
    objread ref = locationref(objcard);
    buildcardid(&ref, formlong, interp().paths.targhand);
    setranloctoread(&ref);
    b.front();
    atom* atoms = given;
    HandleGuard name;
    if (runhandler) {
        hier* level = b.next();
        // Short of memory the level has no name, as a level made without one.
        (void)stringtonewh(reinterpret_cast<const unsigned char*>("\034XCMD/XFCN Run Handler Script"), name.out());
        b.note(makehier(runhandler, hieritem, name.get(), level));
        markhier(hieritem, name.get());
        // The text and tokens now belong to the level in the path, and finish releases the path
        // only after the send.
        text = level->text;
        // The message is the handler the body defines, or the wrapper's own.
        atom* t = level->tokens;
        // Finds the end of the wrapper's first line and looks at the word after it. For a body
        // starting "on foo" the atoms run on, XcomRunHandler, end of line, on, foo, so the message
        // starts at foo. Otherwise it starts at the wrapper's own name, the second atom.
        atom* second = t;
        while (!atend(second->token)) ++second;
        if (second->token == tkendofline && second[1].token == tkon) atoms = second + 2;
        else atoms = t + 1;
    }
    b.cardlevels();
    b.back();
    b.home();
    return finish(b, path, scope, atoms, text, vars, nullptr, mode, false);
}

OSErr xcom(Handle text, Handle vars, SInt16 mode) {
    HandleGuard atoms(NewHandle(Size(messageatoms * sizeof(atom))));
    if (!atoms) return errnomemory;
    if (OSErr err = atomize(text, atoms.get(), nullptr)) return err;
    return xcompath(Handle(), derefas<atom>(atoms.get()), deref(text), vars, mode);
}

OSErr runhandler(Handle body) {
    // A null body counts as empty, and its size is not asked for.
    const Size size = deref(body) ? GetHandleSize(body) : 0;
    HandleGuard script(NewHandle(0));
    OSErr memory = 0;
    if (!script) return errnomemory;
    // The product is formed in 64 bits so that a large body cannot overflow it.
    if (nomemory(3 * std::int64_t(size))) {
        memory = errnomemory;
    } else {
        // The room for the wrapper and the body was checked above.
        (void)stringtohand(reinterpret_cast<const unsigned char*>("\022On XcomRunHandler\r"), script.get());
        // The body has to follow the opening line directly, because xcompath looks for its "on" at
        // the start of the second line.
        if (size) (void)HandAndHand(body, script.get());
        (void)appendstringtohand(reinterpret_cast<const unsigned char*>("\025\rEnd XcomRunHandler\r\r\r"),
                                 script.get());
    }
    Handle vars = NewHandle(0);
    if (!vars) return errnomemory;
    // Atoms and text are null because xcompath takes both from the level it makes out of the
    // script.
    OSErr err = xcompath(script.get(), nullptr, nullptr, vars, sendrunhandler);
    forgetdialogvars(vars);
    dumpvars(vars);
    return memory ? memory : err;
}

} // namespace

OSErr xcomsend(ConstStr255Param text, Handle vars, SInt16 mode) {
    HandleGuard stop;
    if (OSErr err = stringtonewstoph(text, stop.out())) return err;
    return xcom(stop.get(), vars, mode);
}

OSErr xcomsendlong(Handle text, Handle vars, SInt16 mode) {
    HandleGuard stop;
    if (OSErr err = handtonewstoph(text, stop.out())) return err;
    return xcom(stop.get(), vars, mode);
}

OSErr handlesend(ConstStr255Param body) {
    HandleGuard h;
    if (OSErr err = stringtonewh(body, h.out())) return err;
    return runhandler(h.get());
}

OSErr handlesendlong(Handle body) { return runhandler(body); }

namespace {

// The message box's evaluation without its fallback: the text must be one whole expression.
// Whether this was the outermost send is ignored, so an error is returned and not reported.
OSErr evaluate(Handle stop, fred* result) {
    HandleGuard atoms(NewHandle(Size(messageatoms * sizeof(atom))));
    if (!atoms) return errnomemory;
    if (OSErr err = atomize(stop, atoms.get(), nullptr)) return err;
    hier path[pathlength];
    pathbuilder b(path);
    sendscope scope(true);
    scope.setpath(path);
    cleartarget();
    objread ref = locationref(objcard);
    buildcardid(&ref, formlong, interp().paths.targhand);
    setranloctoread(&ref);
    scope.settarget();
    b.front();
    b.cardlevels();
    b.back();
    b.home();
    OSErr err = b.status() ? OSErr(errnomemory)
                           : evaluatemessage(path, derefas<atom>(atoms.get()), deref(stop), result, false);
    dumphier(path);
    scope.restore();
    return err;
}

OSErr fromlevel(Handle stop, Handle vars, level* from) {
    HandleGuard atoms(NewHandle(Size(messageatoms * sizeof(atom))));
    if (!atoms) return errnomemory;
    if (OSErr err = atomize(stop, atoms.get(), nullptr)) return err;
    // The message takes over the stop handle for the length of the call, although the caller's
    // guard still owns it. It has to be released again before the return, or the handle would be
    // disposed of twice.
    tokenizedmessage message{HandleGuard(stop), std::move(atoms)};
    const OSErr err = meesendtokens(std::span(&message, 1), vars, from);
    (void)message.stop.release();  // the caller's
    return err;
}

} // namespace

// Sends from the given level onwards, with a copy of that level's name as the target. Without a
// level, or if the copy fails, the old target stays. The messages go in order and the first error
// ends the run. The saved target is put back before the guard disposes of the copy.
OSErr meesendtokens(std::span<tokenizedmessage> messages, Handle vars, level* from) {
    Handle saved = interp().messages.mehand;
    HandleGuard target;
    hier* h = from ? from->hierarchy : nullptr;
    if (h && handtonewh(h->name, target.out()) == 0) interp().messages.mehand = target.get();
    OSErr err = 0;
    for (tokenizedmessage& message : messages)
        if ((err = sendmes(h, derefas<atom>(message.atoms.get()), deref(message.stop.get()), vars, nullptr, senddo)))
            break;
    interp().messages.mehand = saved;
    return err;
}

OSErr evalsend(ConstStr255Param expressiontext, fred* result) {
    HandleGuard stop;
    if (OSErr err = stringtonewstoph(expressiontext, stop.out())) return err;
    return evaluate(stop.get(), result);
}

OSErr evalsendlong(Handle expressiontext, fred* result) {
    HandleGuard stop;
    if (OSErr err = handtonewstoph(expressiontext, stop.out())) return err;
    return evaluate(stop.get(), result);
}

OSErr meesend(ConstStr255Param message, Handle vars, level* from) {
    HandleGuard stop;
    if (OSErr err = stringtonewstoph(message, stop.out())) return err;
    return fromlevel(stop.get(), vars, from);
}

OSErr meesendlong(Handle message, Handle vars, level* from) {
    HandleGuard stop;
    if (OSErr err = handtonewstoph(message, stop.out())) return err;
    return fromlevel(stop.get(), vars, from);
}

// Both handles start null and belong to the caller. After a failure either may already be filled,
// so the caller has to release whatever is there.
OSErr buildmess(ConstStr255Param message, Handle* text, Handle* atoms) {
    *text = *atoms = Handle();
    if (OSErr err = stringtonewstoph(message, text)) return err;
    *atoms = NewHandle(Size(messageatoms * sizeof(atom)));
    if (!*atoms) return errnomemory;
    return atomize(*text, *atoms, nullptr);
}

OSErr buildlongmess(Handle message, Handle* text, Handle* atoms) {
    *text = *atoms = Handle();
    if (OSErr err = handtonewstoph(message, text)) return err;
    *atoms = NewHandle(Size(messageatoms * sizeof(atom)));
    if (!*atoms) return errnomemory;
    return atomize(*text, *atoms, nullptr);
}

// Retypes entries in place from -1 to -2 and leaves other types alone. A missing table counts as
// having no entries.
void localtoglobal() {
    varentry* e = derefas<varentry>(interp().variables.globals);
    int n = e ? int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry))) : 0;
    for (int i = 0; i < n; ++i)
        if (e[i].type == -1) e[i].type = -2;
}
