// The statement executor: runs a block of a tokenized script statement by
// statement. Structure words run here (control structures, declarations,
// exits, loops and switches); every other statement is sent as a message.
// Loops are not compiled: a running loop is a record on the repeat stack,
// and leaving a loop or a switch early scans forward to its end line.
#include "script/run.h"

#include "commands/container.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "commands/sysfun.h"
#include "externals/xlookup.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/flush.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/system.h"
#include "foundation/moveshort.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "media/mediaservices.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/termination.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/level.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "script/scripterrors.h"
#include "script/send.h"
#include "script/textsearch.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>

UInt32 loopstackgrowths = 0;

namespace {

constexpr std::int64_t stackneeded = 32768;
// The most loop passes between two readings of the clock.
constexpr int maxclockstride = 32;

// Error numbers of the executor.

// The atom after the line end that ends the line of the atom at a.
atom* afterline(atom* a) {
    while (!atend(a->token)) ++a;
    return a->token == tkendofline ? a + 1 : a;
}

// The atom after the line of a statement sent as a message. A command word
// keeps the distance in its link once found: the tokenizer leaves a command
// word's link -1 and nothing else sets it, and the atoms of a script never
// change, so the distance holds for as long as the word does.
atom* statementend(atom* a) {
    if (a->token < tkfirstcommand || a->token > tklastcommand) return afterline(a);
    if (a->link > 0) return a + a->link;
    atom* next = afterline(a);
    a->link = SInt32(next - a);
    return next;
}

// The step of the animated busy cursor.
UInt32 busystep = 0;

repeatrec* repeats() { return derefas<repeatrec>(interp().stacks.repeatstack); }
atom** switches() { return derefas<atom*>(interp().stacks.switchstack); }

// Makes room for entry top of a stack grown in steps.
bool stackroom(Handle* stack, int top, std::size_t record, int step) {
    Size needed = Size((top / step + 1) * step) * Size(record);
    if (*stack && GetHandleSize(*stack) >= needed) return true;
    ++loopstackgrowths;
    if (nomemory(needed)) return false;
    if (!*stack) {
        *stack = NewHandle(needed);
        return bool(*stack);
    }
    SetHandleSize(*stack, needed);
    return MemError() == noErr;
}

void trimstack(Handle stack, int top, std::size_t record, int step) {
    Size size = 0;
    if (!derefsize(stack, &size)) return;
    Size wanted = Size(((top < 0 ? 0 : top) / step + 1) * step) * Size(record);
    if (size != wanted) SetHandleSize(stack, wanted);
}

// Compares an atom with the running handler's name.
bool sameasname(const atom* x, const UInt8* text, const atom* name) {
    if (!name) return false;
    if (name->token >= tkfirstcommand && x->token == name->token) return true;
    int a = x->string ? x->string[0] : x->length;
    int b = name->string ? name->string[0] : name->length;
    const UInt8* xs = x->string ? x->string + 1 : text + x->offset;
    const UInt8* ns = name->string ? name->string + 1 : text + name->offset;
    return a == b && equalchars(xs, ns, a);
}

// Stores a piece of text into a variable's own fred: inline up to 31
// characters, else in its text handle.
SInt16 storetext(Handle variable, const UInt8* chars, SInt32 length) {
    fred* f = derefas<fred>(variable);
    if (!f) return 0;
    if (length <= fredinlinemax) {
        std::memmove(f->str + 1, chars, std::size_t(length));
        f->str[0] = UInt8(length);
        f->format = fredstring;
        return 0;
    }
    if (!f->text) {
        Handle h;
        if (SInt16 err = ptrtonewh(chars, length, &h)) return err;
        f = derefas<fred>(variable);
        f->text = h;
    } else {
        const UInt8* base = deref(f->text);
        bool inside = chars >= base && chars < base + GetHandleSize(f->text);
        if (inside) {
            std::memmove(deref(f->text), chars, std::size_t(length));
            SetHandleSize(f->text, length);
        } else {
            if (!resizecheckedhandle(f->text, length)) return errnomemory;
            std::memcpy(deref(f->text), chars, std::size_t(length));
        }
    }
    f->format = fredhand;
    return 0;
}

// Copies a piece of text into a variable's own fred, leaving it as putting
// the same text into the variable does: inline up to 31 characters (giving
// back a text handle the variable held), else in its text handle.
SInt16 puttext(Handle variable, const UInt8* chars, SInt32 length) {
    if (length > fredinlinemax) return storetext(variable, chars, length);
    fred* f = derefas<fred>(variable);
    if (!f) return errnomemory;
    if (f->format == fredhand && f->kind == fredcopy && f->text) {
        // The characters may lie in the handle given back.
        UInt8 s[fredinlinemax];
        moveshort(s, chars, length);
        DisposeHandle(f->text);
        f->text = Handle();
        moveshort(f->str + 1, s, length);
    } else {
        // They may also lie in the variable's own inline text.
        moveshort(f->str + 1, chars, length);
    }
    f->str[0] = UInt8(length);
    f->format = fredstring;
    return 0;
}

// The text of a for-each loop's container, as a text in a handle.
struct containertext {
    const UInt8* chars;
    SInt32 length;
};
containertext containerof(Handle container) {
    // Read without counting a change, so that the marks of the text's
    // lines stay valid from one step of the loop to the next.
    Size held = 0;
    const fred* f = reinterpret_cast<const fred*>(derefreadsize(container, &held));
    if (!f || held < Size(sizeof(fred))) return {nullptr, 0};
    if (f->format != fredhand) {
        fred* w = derefas<fred>(container);
        formatfred(w, fredhand);
        f = w;
    }
    Size size = 0;
    const UInt8* t = derefreadsize(f->text, &size);
    return {t, t ? SInt32(size) : 0};
}

UInt8 delimiterfor(SInt32 chunk) {
    switch (chunk) {
    case tkline: return UInt8(mainglobals.linedel);
    case tkitem: return UInt8(mainglobals.itemdel);
    default: return UInt8(mainglobals.worddel);
    }
}

bool isworddelimiter(UInt8 c) { return c == UInt8(mainglobals.worddel) || c == UInt8(mainglobals.linedel); }

class blockrun {
public:
    blockrun(hier* h, atom* name, atom* end, Handle vars, fred* value)
        : h_(h), copy_(*h), text_(copy_.text), name_(name), end_(end), vars_(vars), value_(value) {}

    OSErr run(atom* first);
    // A block that begins with "return": the statement alone, with the checks
    // run makes before each statement (a return ends the block whatever it
    // answers).
    OSErr runreturn(atom* first);

private:
    OSErr fail(SInt16 err, const atom* at) {
        if (err > 0) posterror(&copy_, at, text_);
        return err;
    }
    void beforestatement();
    [[gnu::noinline]] void attend();
    [[gnu::noinline]] SInt16 pollafter();
    OSErr statement(atom* a, atom** next);
    OSErr send(atom* a, atom** next);
    [[gnu::noinline]] OSErr builtin(atom* a);
    SInt32 getchunk(atom* a);
    [[gnu::noinline]] bool quick(atom* a, atom** next);
    [[gnu::noinline]] bool quickget(atom* a, atom** next);
    [[gnu::always_inline]] void quickdone(atom* a, SInt32 end, atom** next);

    // Statements
    OSErr dothrow(atom* a, atom** next);
    OSErr doreturn(atom* a);
    bool takelocal(atom* x, fred* value);
    OSErr dotry(atom* a, atom** next);
    OSErr docatch(atom* a, atom** next);
    OSErr doend(atom* a, atom** next);
    OSErr doexit(atom* a, atom** next);
    OSErr dopass(atom* a);
    OSErr doverdict(atom* a, atom** next);
    OSErr doglobal(atom* a, atom** next);
    OSErr doglobals(atom* a, atom** next);
    OSErr dodeclare(atom* a, atom** next, bool isenum);
    OSErr doif(atom* a, atom** next);
    OSErr runpart(atom* from, atom* to, atom** next, bool* handled);

    // Loops and switches
    OSErr dorepeat(atom* a, atom** next);
    OSErr doforeach(atom* a, atom* each, atom** next);
    OSErr doendrepeat(atom* a, atom** next);
    OSErr doexitrepeat(atom* a, atom** next);
    OSErr donextrepeat(atom* a, atom** next);
    OSErr doswitch(atom* a, atom** next);
    OSErr docase(atom* a, atom** next);
    OSErr doendswitch(atom* a, atom** next);
    OSErr doexitswitch(atom* a, atom** next);
    bool findloopend(atom* from, atom** endatom, int* switchespassed);
    OSErr skiploop(atom* body, atom** next);
    OSErr pushrepeat(const repeatrec& record, const atom* at);
    void popswitches(int count);
    OSErr leaveloop(atom* from, bool exiting, atom** next);
    OSErr leaveswitch(atom* target, atom** next);
    bool nextchunk(repeatrec& r, SInt32 limit, bool first);

    // If statements
    OSErr partcrawl(atom* word, SInt32* count, bool* block);
    OSErr ifcrawl(atom* ifatom, SInt32* extent);

    OSErr evaluate(atom* a, SInt32* used, fred* value) { return expression(h_, a, text_, vars_, used, value); }

    hier* h_;
    hier copy_;
    const UInt8* text_;
    atom* name_;
    atom* end_;
    Handle vars_;
    fred* value_;
    UInt32 tick_ = 0;
    UInt32 polled_ = UInt32(-1);  // apart from tick_ while a poll is due
    UInt32 lastpoll_ = UInt32(-1);  // the tick of the last poll
    int clockstride_ = 1;  // loop passes between readings of the clock
    int untilclock_ = 0;   // passes left until the next reading
    SInt16 trystatus_ = 0;
    bool declassigns_ = false;
    bool dispatching_ = false;
    SInt16 pending_ = 0;
};

// --- the block run --------------------------------------------------------

// True when something waits to be attended to before the next statement:
// the busy cursor's step, a playing sound, a flush.
inline bool attendancedue() { return (mainglobals.busycursor | soundisplaying() | mainglobals.flushpending) != 0; }

// The busy cursor, the sound and the pending flush, looked at before each
// statement: one test while none of them asks for anything.
inline void blockrun::beforestatement() {
    if (attendancedue()) [[unlikely]]
        attend();
}

void blockrun::attend() {
    if (mainglobals.busycursor) {
        // The busy cursor turns one step per setting of the cursor (and per
        // beat of its task while a script runs on); a known theme cursor
        // cannot fail.
        ++busystep;
        (void)SetAnimatedThemeCursor(kThemeCountingUpAndDownHandCursor, busystep);
        mainglobals.busycursor = 0;
    }
    if (soundisplaying()) {
        tick_ = TickCount();
        checksound(tick_);
    }
    if (mainglobals.flushpending) {
        if (tick_ == 0) tick_ = TickCount();
        checkflush(tick_);
    }
}

// The abort poll after a statement, due when the tick has moved since the
// last poll or a terminating signal was caught; the first statement reads the
// clock. While the clock reads 0, polled_ stays apart from tick_ so that each
// statement comes here to read it again.
SInt16 blockrun::pollafter() {
    if (tick_ == 0) tick_ = TickCount();
    SInt16 err = 0;
    // A poll with the tick of the last poll would find the poll throttled
    // (a terminating signal is looked at whatever the tick).
    if (tick_ != lastpoll_ || veltermination::caught()) {
        lastpoll_ = tick_;
        err = isabort(tick_);
    }
    polled_ = tick_ == 0 ? UInt32(-1) : tick_;
    return err;
}

OSErr blockrun::run(atom* first) {
    const SInt32 repeattop = interp().stacks.repeattop;
    atom* current = first;
    for (;;) {
        beforestatement();
        atom* next = nullptr;
        if (OSErr err = statement(current, &next)) return err;
        if (tick_ != polled_ || veltermination::caught()) [[unlikely]]
            if (SInt16 err = pollafter()) return fail(err, next);
        if (next < end_) {
            current = next;
            continue;
        }
        if (interp().stacks.repeattop == repeattop) return pending_;
        return fail(errloopopen, next);
    }
}

OSErr blockrun::runreturn(atom* first) {
    beforestatement();
    return doreturn(first);
}

OSErr blockrun::statement(atom* a, atom** next) {
    const UInt16 t = a->token;
    // The structure words that begin statements are one dense range, read
    // through one table; most other statements are commands, and the verdicts
    // are the only commands that run here. Each common case so skips the
    // search of a switch over scattered words.
    if (t >= tkcase && t <= tktry) {
        switch (t) {
        case tkcase: return docase(a, next);
        case tkcatch: return docatch(a, next);
        case tkelse: return fail(errbadelse, a);
        case tkend: return doend(a, next);
        case tkenum: return dodeclare(a, next, true);
        case tkexit: return doexit(a, next);
        case tkglobal: return doglobal(a, next);
        case tkif: return doif(a, next);
        case tklocal: return dodeclare(a, next, false);
        case tknext: return donextrepeat(a, next);
        case tkpass: return dopass(a);
        case tkrepeat: return dorepeat(a, next);
        case tkswitch: return doswitch(a, next);
        case tkthrow: return dothrow(a, next);
        case tktry: return dotry(a, next);
        default: return send(a, next);
        }
    }
    static_assert(tkaccept == tkfirstcommand && tkignore < tkrefuse && tkrefuse < tklastcommand);
    if (t > tkaccept && t <= tklastcommand && t != tkignore && t != tkrefuse) return send(a, next);
    switch (t) {
    case tkendofline:
        *next = a + 1;
        return 0;
    case tkreturn: return doreturn(a);
    case tkaccept:
    case tkignore:
    case tkrefuse: return doverdict(a, next);
    case tkglobals: return doglobals(a, next);
    default: return send(a, next);
    }
}

// A statement that is not a structure word goes as a message. A command that
// no handler of any script could take (its handler-present flag is clear)
// while no external is loaded would reach the built-in command: a few shapes
// of add, put and get then run on a quick path, the rest in builtin.
[[gnu::always_inline]] inline OSErr blockrun::send(atom* a, atom** next) {
    const UInt16 t = a->token;
    SInt16 err;
    if (t >= tkfirstcommand && t <= tklastcommand && !interp().messages.comdefined[t - tkfirstcommand] &&
        loadedexternals <= 0) {
        if (t == tkadd) {
            if (quickadd(a, text_, vars_)) {
                quickdone(a, 4, next);
                return 0;
            }
        } else if (t == tkput ? quick(a, next) : t == tkget && quickget(a, next)) {
            return 0;
        }
        err = builtin(a);
    } else {
        err = sendmes(h_, a, text_, vars_, nullptr, sendstatement);
    }
    if (err) return fail(err, a);
    *next = statementend(a);
    return 0;
}

// The command run directly, with what the send does around it (the event
// poll, the stack check, the statement noted in the running level, the
// speech check after it).
OSErr blockrun::builtin(atom* a) {
    if (!notedtick.noted || notedtick.ticks > polltime) sendpoll();
    if (nostack(stackneeded)) return errstack;
    level* top = toplevel();
    if (!top) return errnomemory;
    top->variables = vars_;
    top->text = text_;
    top->hierarchy = h_;
    top->atoms = a;
    top->mode = sendstatement;
    const SInt16 err = a->token == tkput ? syscomput(h_, a, text_, vars_) : syscom(h_, a, text_, vars_);
    if (mainglobals.speechqueue) checkspeech();
    return err;
}

// "get line n of v" (or item, word, char, or a chain of them) as the whole
// statement, of the shape variablechunk cuts: the chunk is copied into "it"
// as the get command leaves it there, without the command's reading of an
// expression or a value made on the way. False, having done nothing, for any other
// statement, or when memory or the stack is short (the command then reports
// it); else the index of the atom that ends the statement.
SInt32 blockrun::getchunk(atom* a) {
    if (a[1].token < tkfirstchunk || a[1].token > tklastchunk || nostack(stackneeded)) return 0;
    chunkplace place;
    SInt32 used = 0;
    if (!variablechunkplace(a + 1, text_, vars_, &used, &place) || !atend(a[1 + used].token)) return 0;
    varentry it;
    const std::uint64_t table = handlechanges(vars_);
    getitvars(vars_, &it);
    // Finding "it" may have made it: the text is then read again where it lies.
    if (handlechanges(vars_) != table && !variablechunkplace(a + 1, text_, vars_, &used, &place)) return 0;
    // "it" could not be made: the general path reports the shortage.
    if (!it.value) return 0;
    if (puttext(it.value, place.chars + place.start, place.end - place.start)) return 0;
    return 1 + used;
}

// What the send does after a command run by a quick path, whose atoms end
// at a[end]: the event poll when it is due.
inline void blockrun::quickdone(atom* a, SInt32 end, atom** next) {
    if (!notedtick.noted || notedtick.ticks > polltime || mainglobals.speechqueue) sendpoll();
    // The statement is its atoms and the end of its line.
    *next = a[end].token == tkendofline ? a + end + 1 : a + end;
}

// "put ... after v" and "put ... into line n of v" (quickput) for a few
// shapes of the value, without the send (see send). Any other shape goes
// the general way (false).
bool blockrun::quick(atom* a, atom** next) {
    if (!quickputshape(a)) return false;
    const SInt32 end = quickput(a, text_, vars_);
    if (!end) return false;
    quickdone(a, end, next);
    return true;
}

// "get line n of v" likewise (getchunk).
bool blockrun::quickget(atom* a, atom** next) {
    const SInt32 end = getchunk(a);
    if (!end) return false;
    quickdone(a, end, next);
    return true;
}

// --- return, throw, exit, pass, drop verdicts -------------------------------

// "return x" in a function handler, x a variable of the handler's own that
// holds a text in a handle: the handler ends with this statement and its
// variables with it, so the text moves into the value instead of being
// copied (a global's stays). False, having done nothing, for anything else.
bool blockrun::takelocal(atom* x, fred* value) {
    if ((x->token != tkvariable && x->token != tkunknown) || !atend(x[1].token)) return false;
    varentry e;
    if (findvars(x, text_, vars_, &e) != 0 || e.type == varglobal) return false;
    fred* own = heldfred(e.value);
    if (!own || own->format != fredhand || !own->text || own->link != e.value) return false;
    *value = *own;
    value->kind = fredowned;
    value->link = Handle();
    own->text = Handle();
    own->format = fredstring;
    own->str[0] = 0;
    return true;
}

OSErr blockrun::doreturn(atom* a) {
    fred v{};
    SInt32 used = 0;
    if (value_ && (takelocal(a + 1, &v) || variablearithmetic(a + 1, text_, vars_, &v))) {
        disposfred(value_);
        *value_ = v;
        return statdone;
    }
    if (SInt16 err = evaluate(a + 1, &used, &v)) return fail(err, a);
    if (value_) {
        disposfred(value_);
        *value_ = v;
    } else {
        SInt16 err = fredtohand(&v, mainglobals.result);
        disposfred(&v);
        if (err) return fail(err, a);
    }
    return statdone;
}

OSErr blockrun::dothrow(atom* a, atom** next) {
    if (atend(a[1].token)) {
        *next = afterline(a);
        return 0;
    }
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = evaluate(a + 1, &used, &v)) return fail(err, a);
    SInt32 n = 0;
    SInt16 err = fredtolong(&v, &n);
    disposfred(&v);
    if (err) return fail(err, a);
    const SInt16 status = SInt16(UInt16(n & 0xFFFF));
    if (status > 0) return fail(status, a);
    if (status < 0) return status;
    *next = a + 1 + used + 1;
    return 0;
}

OSErr blockrun::doexit(atom* a, atom** next) {
    const atom& x = a[1];
    if (x.token == tkrepeat) return doexitrepeat(a, next);
    if (x.token == tkswitch) return doexitswitch(a, next);
    if (x.token == tkscript) return statdone;
    if (x.token == tkto) {
        if (a[2].token != tkhosteditor) return fail(errbadexit, a);
        if (!atend(a[3].token)) return fail(errextrawords, a);
        return statexittop;
    }
    if (!atend(x.token) && sameasname(&x, text_, name_)) return statdone;
    return fail(errbadexit, a);
}

OSErr blockrun::dopass(atom* a) {
    if (!atend(a[1].token) && sameasname(&a[1], text_, name_)) return statpass;
    return fail(errbadpass, a);
}

OSErr blockrun::doverdict(atom* a, atom** next) {
    atom* at = a + 1;
    if (at->token == tkdrop) ++at;
    if (!atend(at->token)) return fail(errextrawords, a);
    if (mainglobals.dropping) {
        mainglobals.dropflag3128 = SInt16(a->token);
        return statexittop;
    }
    *next = afterline(a);
    return 0;
}

// --- try, catch, end ---------------------------------------------------------

OSErr blockrun::dotry(atom* a, atom** next) {
    if (a->link == -1) return fail(errnotryend, a);
    if (a[1].token != tkendofline) return fail(errextrawords, a);
    atom* linked = &copy_.tokens[a->link];
    // The depth counts running try blocks: raised for the block's run and
    // lowered once when it ends, whatever follows it.
    ++interp().stacks.trydepth;
    trystatus_ = runblock(h_, name_, a + 2, linked, vars_, value_);
    if (interp().stacks.trydepth > 0) --interp().stacks.trydepth;
    // A user's stop is not held: it ends the scripts (recorded where it arose).
    if (trystatus_ == errabort && userabortpending()) return trystatus_;
    *next = linked;
    return 0;
}

OSErr blockrun::docatch(atom* a, atom** next) {
    if (a->link == -1) return fail(errnotryend, a);
    atom* linked = &copy_.tokens[a->link];
    atom* lineend = a + 1;
    if (!atend(lineend->token)) {
        objread ref{};
        SInt32 used = 0;
        if (SInt16 err = destination(h_, a + 1, text_, vars_, &used, &ref, 1, 0)) return fail(err, a);
        fred status{};
        longtonewfred(trystatus_, &status);
        if (SInt16 err = pututil(&ref, &status, tkinto)) return fail(err, a);
        lineend = a + 1 + used;
        if (!atend(lineend->token)) return fail(errextrawords, a);
    }
    if (trystatus_ > 0) {
        trystatus_ = 0;
        if (OSErr err = runblock(h_, name_, lineend + 1, linked, vars_, value_)) return fail(err, a);
    }
    trystatus_ = 0;
    *next = linked;
    return 0;
}

OSErr blockrun::doend(atom* a, atom** next) {
    // Loops pass here most.
    if (a[1].token == tkrepeat) [[likely]]
        return doendrepeat(a, next);
    switch (a[1].token) {
    case tktry:
        if (!atend(a[2].token)) return fail(errextrawords, a);
        *next = afterline(a);
        return 0;
    case tkswitch: return doendswitch(a, next);
    default: return fail(errbadend, a);
    }
}

// --- declarations -------------------------------------------------------------

OSErr blockrun::doglobal(atom* a, atom** next) {
    atom* at = a + 1;
    for (;;) {
        if (SInt16 err = globalutil(at, text_, vars_)) return fail(err, at);
        ++at;
        if (atend(at->token)) break;
        if (at->token != tkcomma) return fail(errnocomma, at);
        ++at;
    }
    *next = afterline(a);
    return 0;
}

OSErr blockrun::doglobals(atom* a, atom** next) {
    if (!atend(a[1].token)) return fail(errextrawords, a);
    fred names{};
    if (SInt16 err = globaltofred(&names)) return fail(err, a);
    HandleGuard list;
    SInt16 err = fredtonewh(&names, list.out());
    disposfred(&names);
    Handle atoms;
    if (!err) err = tokenize(list.get(), &atoms);
    if (!err) {
        const UInt8* listtext = deref(list.get());
        for (atom* at = derefas<atom>(atoms);; at += 2) {
            if ((err = globalutil(at, listtext, vars_))) break;
            if (atend(at[1].token)) break;
        }
    }
    if (atoms) DisposeHandle(atoms);
    if (err) return fail(err, a);
    *next = afterline(a);
    return 0;
}

OSErr blockrun::dodeclare(atom* a, atom** next, bool isenum) {
    atom* at = a + 1;
    bool globals = false;
    if (at->token == tkglobal) {
        globals = isenum;
        ++at;
    }
    if (isenum) declassigns_ = true;
    SInt32 counter = 1;
    for (;;) {
        atom* name = at;
        SInt32 itemvalue = 0;
        ++at;
        if (at->token == tkequal) {
            fred v{};
            SInt32 used = 0;
            if (SInt16 err = evaluate(at + 1, &used, &v)) return fail(err, name);
            if (isenum) {
                SInt16 err = fredtolong(&v, &counter);
                disposfred(&v);
                if (err) return fail(err, name);
            } else {
                disposfred(&v);
            }
            at += 1 + used;
        }
        if (isenum) itemvalue = counter++;

        varentry local{}, global{};
        const bool inlocal = findvars(name, text_, vars_, &local) == 0;
        if (globals && inlocal && local.type == -1) return fail(errlocalexists, name);
        const bool inglobal = findvars(name, text_, interp().variables.globals, &global) == 0;
        if (inglobal && inlocal && !globals) return fail(errsyntax, name);
        varentry e;
        if ((!globals && !inlocal) || (globals && !inglobal)) {
            Str255 s;
            atomtostring(name, text_, s);
            if (SInt16 err = lowcreate(s, &e)) return fail(err, name);
        } else {
            e = globals ? global : local;
        }
        if (declassigns_) longtofred(itemvalue, derefas<fred>(e.value));
        if (globals && !inglobal) {
            e.type = -2;
            if (SInt16 err = addvars(interp().variables.globals, &e)) return fail(err, name);
        }
        if (!inlocal)
            if (SInt16 err = addvars(vars_, &e)) return fail(err, name);

        if (atend(at->token)) break;
        if (at->token != tkcomma) return fail(errnocomma, at);
        ++at;
    }
    *next = afterline(a);
    return 0;
}

// --- if statements --------------------------------------------------------------

// Measures the then part (after "then") or the else part (after "else") of
// an if statement; the count runs from the atom after the word. A block
// ends at its "end if", a then block also at an "else" (in an else block an
// "else" is error 28). On one line, a nested if statement runs over its own
// extent and a repeat loop to the line after its "end repeat", whichever
// word it follows; anything else ends with its line.
OSErr blockrun::partcrawl(atom* word, SInt32* count, bool* block) {
    const bool iselse = word->token == tkelse;
    atom* first = word + 1;
    *block = first->token == tkendofline;
    if (word->link != -1) {
        *count = word->link;
        return 0;
    }
    atom* stop;
    if (*block) {
        atom* s = first + 1;
        for (;;) {
            if (s >= end_) return fail(errnoendif, s);
            if (s->token == tkelse) {
                if (iselse) return fail(errbadelse, s);
                break;
            }
            if (s->token == tkend && s[1].token == tkif) break;
            if (s->token == tkif) {
                SInt32 extent = 0;
                if (OSErr err = ifcrawl(s, &extent)) return err;
                s += extent;
            } else {
                s = afterline(s);
            }
        }
        stop = s;
    } else if (first->token == tkif) {
        SInt32 extent = 0;
        if (OSErr err = ifcrawl(first, &extent)) return err;
        stop = first + extent;
    } else if (first->token == tkrepeat) {
        int nesting = 1;
        atom* s = afterline(first);
        for (;;) {
            if (s >= end_) return errnoendrepeat;
            if (s->token == tkrepeat) ++nesting;
            if (s->token == tkend && s[1].token == tkrepeat && --nesting == 0) break;
            s = afterline(s);
        }
        stop = afterline(s);
    } else {
        stop = afterline(first);
    }
    *count = SInt32(stop - first);
    word->link = *count;
    return 0;
}

OSErr blockrun::ifcrawl(atom* ifatom, SInt32* extent) {
    if (ifatom->link != -1) {
        *extent = ifatom->link;
        return 0;
    }
    // Nested if statements are measured recursively.
    if (nostack(stackneeded)) return errstack;
    atom* thenatom = ifatom + 1;
    while (thenatom->token != tkthen) {
        if (atend(thenatom->token)) return fail(errnothen, thenatom);
        ++thenatom;
    }
    SInt32 count = 0;
    bool block = false;
    if (OSErr err = partcrawl(thenatom, &count, &block)) return err;
    atom* t = thenatom + 1 + count;
    atom* stop = t;
    if (block && t->token == tkend) {
        if (t[2].token != tkendofline) return fail(errextrawords, t);
        stop = t + 3;
    } else if (t->token == tkelse) {
        SInt32 ecount = 0;
        bool eblock = false;
        if (OSErr err = partcrawl(t, &ecount, &eblock)) return err;
        atom* e = t + 1 + ecount;
        stop = e;
        if (eblock) {
            if (e[2].token != tkendofline) return fail(errextrawords, e);
            stop = e + 3;
        }
    }
    *extent = SInt32(stop - ifatom);
    ifatom->link = *extent;
    return 0;
}

// Runs one part of an if statement as a nested block. A pending exit or next
// repeat, or exit switch, is carried on from the atom after the part.
OSErr blockrun::runpart(atom* from, atom* to, atom** next, bool* handled) {
    *handled = false;
    OSErr err = runblock(h_, name_, from, to, vars_, value_);
    switch (err) {
    case 0: return 0;
    case statexitrepeat:
    case statnextrepeat:
        *handled = true;
        return leaveloop(to, err == statexitrepeat, next);
    case statexitswitch:
        *handled = true;
        return leaveswitch(switches()[interp().stacks.switchtop], next);
    default: return fail(err, from);
    }
}

OSErr blockrun::doif(atom* a, atom** next) {
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = evaluate(a + 1, &used, &v)) return fail(err, a);
    UInt16 condition = 0;
    SInt16 err = fredtobool(&v, &condition);
    disposfred(&v);
    if (err) return fail(err, a);
    atom* thenatom = a + 1 + used;
    if (thenatom->token != tkthen) return errnothen;
    SInt32 count = 0;
    bool block = false;
    if (OSErr e = partcrawl(thenatom, &count, &block)) return e;
    atom* t = thenatom + 1 + count;
    bool handled = false;
    if (condition) {
        if (OSErr e = runpart(block ? thenatom + 2 : thenatom + 1, t, next, &handled)) return e;
        if (handled) return 0;
    }
    if (block && t->token == tkend) {
        if (t[2].token != tkendofline) return fail(errextrawords, t);
        *next = t + 3;
        return 0;
    }
    if (t->token == tkelse) {
        SInt32 ecount = 0;
        bool eblock = false;
        if (OSErr e = partcrawl(t, &ecount, &eblock)) return e;
        atom* e = t + 1 + ecount;
        if (!condition) {
            if (OSErr r = runpart(eblock ? t + 2 : t + 1, e, next, &handled)) return r;
            if (handled) return 0;
        }
        if (eblock) {
            if (e[2].token != tkendofline) return fail(errextrawords, e);
            *next = e + 3;
        } else {
            *next = e;
        }
        return 0;
    }
    *next = t;
    return 0;
}

// --- repeat loops ------------------------------------------------------------------

// Scans statement by statement for the "end repeat" that closes the loop
// whose body starts at from. Counts the "end switch" lines that close
// switches entered before the scan.
bool blockrun::findloopend(atom* from, atom** endatom, int* switchespassed) {
    int nesting = 1;
    int innerswitches = 0;
    *switchespassed = 0;
    for (atom* s = from; s < end_; s = afterline(s)) {
        if (s->token == tkendoftext) return false;
        if (s->token == tkrepeat) ++nesting;
        if (s->token == tkswitch) ++innerswitches;
        if (s->token == tkend) {
            if (s[1].token == tkrepeat && --nesting == 0) {
                *endatom = s;
                return true;
            }
            if (s[1].token == tkswitch) {
                if (innerswitches > 0)
                    --innerswitches;
                else
                    ++*switchespassed;
            }
        }
    }
    return false;
}

OSErr blockrun::skiploop(atom* body, atom** next) {
    atom* endatom;
    int switchespassed;
    if (!findloopend(body, &endatom, &switchespassed)) return errnoendrepeat;
    *next = afterline(endatom);
    return 0;
}

OSErr blockrun::pushrepeat(const repeatrec& record, const atom* at) {
    int top = interp().stacks.repeattop + 1;
    if (!stackroom(&interp().stacks.repeatstack, top, sizeof(repeatrec), repeatstep)) return fail(errrepeatpush, at);
    interp().stacks.repeattop = top;
    repeats()[top] = record;
    return 0;
}

void blockrun::popswitches(int count) {
    int top = interp().stacks.switchtop - count;
    interp().stacks.switchtop = top < -1 ? -1 : top;
}

OSErr blockrun::dorepeat(atom* a, atom** next) {
    atom* at = a + 1;
    if (at->token == tkfor) {
        ++at;
        if (at->token == tkeach) return doforeach(a, at, next);
    }
    repeatrec r{};
    r.looks = velevents::looks();
    switch (at->token) {
    case tkendofline:
        r.resume = a;
        if (OSErr err = pushrepeat(r, a)) return err;
        *next = at + 1;
        return 0;
    case tkforever:
        if (at[1].token != tkendofline) return fail(errextrawords, a);
        r.resume = a;
        if (OSErr err = pushrepeat(r, a)) return err;
        *next = at + 2;
        return 0;
    case tkwhile:
    case tkuntil: {
        fred v{};
        SInt32 used = 0;
        if (SInt16 err = evaluate(at + 1, &used, &v)) return fail(err, a);
        UInt16 condition = 0;
        SInt16 err = fredtobool(&v, &condition);
        disposfred(&v);
        if (err) return fail(err, a);
        atom* lineend = at + 1 + used;
        if (lineend->token != tkendofline) return fail(errextrawords, a);
        if ((condition != 0) == (at->token == tkwhile)) {
            r.resume = a;
            if (OSErr e = pushrepeat(r, a)) return e;
            *next = lineend + 1;
            return 0;
        }
        return skiploop(lineend + 1, next);
    }
    case tkwith: {
        varentry v;
        if (SInt16 err = createvars(at + 1, text_, vars_, &v)) return fail(err, a);
        if (at[2].token != tkequal) return fail(errnoequal, a);
        fred f{};
        SInt32 used = 0;
        if (SInt16 err = evaluate(at + 3, &used, &f)) return fail(err, a);
        SInt32 from = 0;
        SInt16 err = fredtolong(&f, &from);
        disposfred(&f);
        if (err) return fail(err, a);
        atom* t = at + 3 + used;
        SInt32 step = 1;
        if (t->token == tkdown) {
            step = -1;
            ++t;
        }
        if (t->token != tkto) return fail(errnoto, a);
        if ((err = evaluate(t + 1, &used, &f))) return fail(err, a);
        SInt32 to = 0;
        err = fredtolong(&f, &to);
        disposfred(&f);
        if (err) return fail(err, a);
        atom* body = t + 1 + used + 1;
        r.step = step;
        r.low = step > 0 ? from : to;
        r.high = step > 0 ? to : from;
        r.current = from;
        if (r.current < r.low || r.current > r.high) return skiploop(body, next);
        r.variable = v.value;
        r.resume = body;
        if (OSErr e = pushrepeat(r, a)) return e;
        longtofred(r.current, derefas<fred>(v.value));
        *next = body;
        return 0;
    }
    default: {
        fred f{};
        SInt32 used = 0;
        if (SInt16 err = evaluate(at, &used, &f)) return fail(err, a);
        SInt32 n = 0;
        SInt16 err = fredtolong(&f, &n);
        disposfred(&f);
        if (err) return fail(err, a);
        atom* t = at + used;
        if (t->token == tktimes) ++t;
        if (t->token != tkendofline) return fail(errextrawords, a);
        if (n < 0) return fail(errnegativecount, a);
        if (n == 0) return skiploop(t + 1, next);
        r.step = 1;
        r.low = 1;
        r.high = n;
        r.current = 1;
        r.resume = t + 1;
        if (OSErr e = pushrepeat(r, a)) return e;
        *next = t + 1;
        return 0;
    }
    }
}

// Takes the next chunk of a for-each loop into its variable; false when the
// text is done. limit is the end of the text to look at.
bool blockrun::nextchunk(repeatrec& r, SInt32 limit, bool first) {
    containertext c = containerof(r.container);
    if (limit > c.length) limit = c.length;
    SInt32 pos = r.current;
    const UInt8* t = c.chars;
    switch (r.chunk) {
    case tkline:
    case tkitem: {
        if (pos >= limit && !(first && pos == 0)) return false;
        const UInt8 d = delimiterfor(r.chunk);
        SInt32 stop = pos;
        if (pos < limit) {
            const void* found = std::memchr(t + pos, d, std::size_t(limit - pos));
            stop = found ? SInt32(static_cast<const UInt8*>(found) - t) : limit;
        }
        r.current = stop + 1;
        storetext(r.variable, t + pos, stop - pos);
        return true;
    }
    case tkword: {
        if (first)
            while (pos < limit && isworddelimiter(t[pos])) ++pos;
        if (pos >= limit) return false;
        SInt32 advance = 0, skip = 0;
        if (!oneword(t + pos, limit - pos, &advance, &skip)) return false;
        SInt32 start = pos + skip, stop = pos + advance;
        pos = stop;
        if (!first)
            while (pos < c.length && isworddelimiter(t[pos])) ++pos;
        r.current = pos;
        storetext(r.variable, t + start, stop - start);
        return true;
    }
    default:
        if (pos >= limit) return false;
        r.current = pos + 1;
        storetext(r.variable, t + pos, 1);
        return true;
    }
}

OSErr blockrun::doforeach(atom* a, atom* each, atom** next) {
    const SInt32 chunk = each[1].token;
    if (chunk < tkfirstchunk || chunk > tklastchunk) return fail(errbadword, a);
    varentry v;
    if (SInt16 err = createvars(each + 2, text_, vars_, &v)) return fail(err, a);
    if (each[3].token != tkof) return fail(errnoof, a);
    varentry c;
    if (SInt16 err = findvars(each + 4, text_, vars_, &c)) return fail(err, a);
    if (each[5].token != tkendofline) return fail(errextrawords, a);
    atom* body = each + 6;
    containertext text = containerof(c.value);
    SInt32 limit = text.length;
    if (chunk == tkline || chunk == tkitem) {
        while (limit > 0 && (text.chars[limit - 1] == ' ' || text.chars[limit - 1] == '\t' || text.chars[limit - 1] == 13))
            --limit;
        if (chunk == tkitem && limit > 0 && text.chars[limit - 1] == UInt8(mainglobals.itemdel)) {
            --limit;
            fred* f = derefas<fred>(c.value);
            SetHandleSize(f->text, limit);
            text = containerof(c.value);
        }
        if (limit == 0) return skiploop(body, next);
    } else if (limit == 0) {
        return skiploop(body, next);
    }
    repeatrec r{};
    r.step = 1;
    r.variable = v.value;
    r.container = c.value;
    r.chunk = chunk;
    r.current = 0;
    r.resume = body;
    if (OSErr err = pushrepeat(r, a)) return err;
    repeatrec& top = repeats()[interp().stacks.repeattop];
    if (!nextchunk(top, limit, true)) {
        --interp().stacks.repeattop;
        return skiploop(body, next);
    }
    *next = body;
    return 0;
}

OSErr blockrun::doendrepeat(atom* a, atom** next) {
    if (a[2].token != tkendofline) return fail(errextrawords, a);
    if (interp().stacks.repeattop < 0) return fail(errbadend, a);
    // Loop passes read the clock, so that the abort poll after this statement
    // can see a cancel even in a loop of built-in commands. Passes shorter
    // than a tick read it only every few passes: the stride doubles while
    // readings find the clock within a tick of the last one and drops to
    // every pass as soon as one finds it further on.
    if (--untilclock_ <= 0) {
        const UInt32 now = TickCount();
        clockstride_ = now - tick_ > 1 ? 1 : std::min(clockstride_ * 2, maxclockstride);
        untilclock_ = clockstride_;
        tick_ = now;
    }
    notetick(tick_);
    velclock::work();
    repeatrec& r = repeats()[interp().stacks.repeattop];
    if (r.step == 0) {
        // A loop that only a change ends: a pass that looked at the user's
        // hand waits for the user.
        const velevents::Looks looks = r.looks;
        --interp().stacks.repeattop;
        *next = r.resume;
        (void)velevents::looppass(looks);
        return 0;
    }
    if (r.chunk != 0) {
        // The text's end: nextchunk reads the container as it is now.
        if (nextchunk(r, INT32_MAX, false)) {
            *next = r.resume;
            return 0;
        }
    } else {
        r.current += r.step;
        if (r.current >= r.low && r.current <= r.high) {
            if (fred* v = derefas<fred>(r.variable)) {
                v->format = fredlong;
                v->integer = r.current;
            }
            *next = r.resume;
            return 0;
        }
    }
    --interp().stacks.repeattop;
    *next = afterline(a);
    return 0;
}

// Leaves the innermost loop from the atom at from onwards: to after its
// "end repeat" line (exiting), or onto that line (next pass).
OSErr blockrun::leaveloop(atom* from, bool exiting, atom** next) {
    atom* endatom;
    int switchespassed;
    if (!findloopend(from, &endatom, &switchespassed)) return exiting ? statexitrepeat : statnextrepeat;
    popswitches(switchespassed);
    if (exiting) {
        --interp().stacks.repeattop;
        *next = afterline(endatom);
    } else {
        *next = endatom;
    }
    return 0;
}

OSErr blockrun::doexitrepeat(atom* a, atom** next) {
    if (a[2].token != tkendofline) return fail(errextrawords, a);
    if (interp().stacks.repeattop < 0) return fail(errnoloopexit, a);
    return leaveloop(a + 3, true, next);
}

OSErr blockrun::donextrepeat(atom* a, atom** next) {
    if (a[1].token != tkrepeat) return fail(errnorepeatword, a);
    if (a[2].token != tkendofline) return fail(errextrawords, a);
    if (interp().stacks.repeattop < 0) return fail(errnoloopnext, a);
    return leaveloop(a + 3, false, next);
}

// --- switch statements ---------------------------------------------------------------

OSErr blockrun::doswitch(atom* a, atom** next) {
    if (a->link == -1) return fail(errnoswitchend, a);
    atom* endatom = a;
    while (endatom->link != -1) endatom = &copy_.tokens[endatom->link];
    int top = interp().stacks.switchtop + 1;
    if (!stackroom(&interp().stacks.switchstack, top, sizeof(atom*), switchstep)) return fail(errswitchpush, a);
    interp().stacks.switchtop = top;
    switches()[top] = endatom;
    dispatching_ = true;
    if (a[1].token == tkendofline) {
        *next = &copy_.tokens[a->link];
        return 0;
    }
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = evaluate(a + 1, &used, &value)) return fail(err, a);
    if (a[1 + used].token != tkendofline) {
        disposfred(&value);
        return fail(errextrawords, a);
    }
    for (atom* c = &copy_.tokens[a->link]; c != endatom; c = &copy_.tokens[c->link]) {
        fred option{};
        SInt16 err = evaluate(c + 1, &used, &option);
        if (err) {
            disposfred(&value);
            return fail(err, c);
        }
        bool equal = fredisfred(&value, &option);
        disposfred(&option);
        if (equal) {
            disposfred(&value);
            dispatching_ = false;
            *next = afterline(c);
            return 0;
        }
        if (c->link == -1) break;
    }
    disposfred(&value);
    dispatching_ = false;
    *next = endatom;
    return 0;
}

OSErr blockrun::docase(atom* a, atom** next) {
    fred v{};
    SInt32 used = 0;
    if (SInt16 err = evaluate(a + 1, &used, &v)) return fail(err, a);
    UInt16 condition = 0;
    SInt16 boolerr = fredtobool(&v, &condition);
    disposfred(&v);
    if (a[1 + used].token != tkendofline) return fail(errextrawords, a);
    if (!dispatching_) {
        *next = afterline(a);
        return 0;
    }
    if (boolerr) return fail(boolerr, a);
    if (condition) {
        dispatching_ = false;
        *next = afterline(a);
        return 0;
    }
    if (a->link == -1) return fail(errnoswitchend, a);
    *next = &copy_.tokens[a->link];
    return 0;
}

OSErr blockrun::doendswitch(atom* a, atom** next) {
    if (a[2].token != tkendofline) return fail(errextrawords, a);
    if (interp().stacks.switchtop < 0) return fail(errbadend, a);
    --interp().stacks.switchtop;
    dispatching_ = false;
    *next = afterline(a);
    return 0;
}

OSErr blockrun::leaveswitch(atom* target, atom** next) {
    if (target >= end_) {
        pending_ = statexitswitch;
        *next = end_;
        return 0;
    }
    *next = target;
    return 0;
}

OSErr blockrun::doexitswitch(atom* a, atom** next) {
    if (interp().stacks.switchtop < 0) return fail(errnoswitch, a);
    atom* target = switches()[interp().stacks.switchtop];
    if (target > a && target < end_) {
        *next = target;
        return 0;
    }
    pending_ = statexitswitch;
    *next = end_;
    return 0;
}

} // namespace

OSErr runblock(hier* h, atom* name, atom* first, atom* end, Handle vars, fred* value) {
    if (first >= end) return 0;
    if (nostack(stackneeded)) return errstack;
    return runbody(h, name, first, end, vars, value);
}

bool returnsarithmetic(const hier* h, const atom* first, Handle vars, fred* value) {
    // The arithmetic writes the whole of the value, which holds nothing to
    // give back, as the return would write it into the fresh value.
    if (attendancedue()) return false;
    forgettick();
    return variablearithmetic(first + 1, h->text, vars, value);
}

OSErr runbody(hier* h, atom* name, atom* first, atom* end, Handle vars, fred* value) {
    if (first >= end) return 0;
    forgettick();
    blockrun run(h, name, end, vars, value);
    const OSErr err = first->token == tkreturn ? run.runreturn(first) : run.run(first);
    forgettick();
    return err;
}

OSErr globalutil(atom* name, const UInt8* text, Handle vars) {
    varentry e;
    if (findvars(name, text, vars, &e) == 0) return e.type == -2 ? 0 : errlocalexists;
    if (findvars(name, text, interp().variables.globals, &e) != 0) {
        Str255 s;
        atomtostring(name, text, s);
        if (SInt16 err = lowcreate(s, &e)) return err;
        e.type = -2;
        if (SInt16 err = addvars(interp().variables.globals, &e)) return err;
    }
    e.type = -2;
    return addvars(vars, &e);
}

OSErr addrepeat() {
    int top = interp().stacks.repeattop + 1;
    if (!stackroom(&interp().stacks.repeatstack, top, sizeof(repeatrec), repeatstep)) {
        interp().stacks.repeattop = top;
        return errrepeatpush;
    }
    interp().stacks.repeattop = top;
    return 0;
}

void trimrepeatque() {
    trimstack(interp().stacks.repeatstack, interp().stacks.repeattop, sizeof(repeatrec),
              repeatstep);
}
void trimswitchque() { trimstack(interp().stacks.switchstack, interp().stacks.switchtop, sizeof(atom*), switchstep); }
