// Message sending and the level stack.
#include "script/send.h"

#include "appshell/dispatch.h"
#include "appshell/eventloop.h"
#include "commands/syscom.h"
#include "commands/sysfun.h"
#include "externals/xlookup.h"
#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/nomemory.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "media/mediaservices.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/level.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/prefvalues.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

const level dummylevl = {Handle(), nullptr, nullptr, nullptr, 0, 13, ',', ' '};

UInt32 polltime = 0;

namespace {

constexpr std::int64_t stackneeded = 32768;

level* levels() { return derefas<level>(interp().messages.levels); }

inline level* currentlevel() {
    level* all = levels();
    return interp().messages.leveltop < 0 || !all ? nullptr : all + interp().messages.leveltop;
}

// Grows the level stack to hold level top; false when memory is short.
[[gnu::noinline]] bool growlevels(SInt32 top) {
    Size size = Size(top + 1) * Size(sizeof(level));
    if (nomemory(Size(sizeof(level)))) return false;
    if (!interp().messages.levels) {
        interp().messages.levels = NewHandle(size);
        if (!interp().messages.levels) return false;
    } else {
        SetHandleSize(interp().messages.levels, size);
        if (MemError() != noErr) return false;
    }
    interp().messages.levelcap = top + 1;
    return true;
}

// Pushes a level of the send mode for the variables and the atoms of the
// script text: the new top, its delimiters the defaults, or null (nothing
// pushed) when the stack could not grow.
[[gnu::always_inline]] inline level* pushlevel(Handle variables, const UInt8* text, hier* hierarchy, atom* atoms,
                                               UInt8 mode) {
    const SInt32 top = interp().messages.leveltop + 1;
    if (top >= interp().messages.levelcap && !growlevels(top)) [[unlikely]]
        return nullptr;
    level* all = levels();
    if (!all) [[unlikely]]
        return nullptr;
    interp().messages.leveltop = top;
    level* l = all + top;
    l->variables = variables;
    l->text = text;
    l->hierarchy = hierarchy;
    l->atoms = atoms;
    l->mode = mode;
    l->linedel = dummylevl.linedel;
    l->itemdel = dummylevl.itemdel;
    l->worddel = dummylevl.worddel;
    return l;
}

// Pops the top level, if any is left.
[[gnu::always_inline]] inline void poplevel() {
    if (interp().messages.leveltop >= 0) --interp().messages.leveltop;
}

// Services update events at most once per poll interval while scripts run:
// most sends come before the interval is out, and only compare the tick.
[[gnu::noinline]] void pollnow(UInt32 now) {
    SInt32 interval = mainglobals.suspended ? mainglobals.bgscripttime : mainglobals.fgscripttime;
    if (!mainglobals.redrawn && !mainglobals.dropping) {
        EventRecord event{};
        if (getnextevent(updateMask, &event)) updatewindow(WindowRef(event.message), 1);
    }
    if (!mainglobals.curdrag && !mainglobals.dropping) EventAvail(everyEvent, nullptr);
    polltime = now + UInt32(interval);
}
[[gnu::always_inline]] inline void pollevents() {
    const UInt32 now = notedtick.noted ? notedtick.ticks : TickCount();
    if (now > polltime) pollnow(now);
}

// The text of an atom: address and length.
const UInt8* atomchars(const atom* a, const UInt8* text, int* length) {
    if (a->string) {
        *length = a->string[0];
        return a->string + 1;
    }
    *length = a->length;
    return text + a->offset;
}

// True when the handler name (in its own script) names the message.
bool namesmessage(const atom* name, const UInt8* nametext, const atom* message, const UInt8* messagetext) {
    if (name->token >= tkfirstcommand && name->token == message->token) return true;
    int a, b;
    const UInt8* x = atomchars(name, nametext, &a);
    const UInt8* y = atomchars(message, messagetext, &b);
    // Most calls write the name as the handler does.
    return a == b && (std::memcmp(x, y, std::size_t(a)) == 0 || equalchars(x, y, a));
}

// Index of the atom after the line end that ends the statement at i.
SInt32 nextline(const atom* tokens, SInt32 i) {
    while (!atend(tokens[i].token)) ++i;
    return tokens[i].token == tkendofline ? i + 1 : i;
}

// Finds the "end" line of the handler whose name atom is at nameindex: the
// body runs from the atom after the header line up to the line end before
// the "end". The result is kept in the link of the header's line end.
[[gnu::noinline]] SInt16 findend(hier* element, SInt32 nameindex, SInt32* bodystart, SInt32* bodyend) {
    atom* tokens = element->tokens;
    SInt32 header = nameindex;
    while (!atend(tokens[header].token)) ++header;
    if (tokens[header].token == tkendoftext) return errnoend;
    *bodystart = header + 1;
    if (tokens[header].link > 0) {
        *bodyend = tokens[header].link - 1;
        return 0;
    }
    for (SInt32 i = header + 1;;) {
        UInt16 t = tokens[i].token;
        if (t == tkendoftext) return errnoend;
        if (t == tkend) {
            UInt16 x = tokens[i + 1].token;
            if (x != tkif && x != tkswitch && x != tktry && x != tkrepeat) {
                if (!namesmessage(&tokens[i + 1], element->text, &tokens[nameindex], element->text)) return errnoend;
                tokens[header].link = i;
                *bodyend = i - 1;
                return 0;
            }
        }
        i = nextline(tokens, i);
    }
}

// The parameter names of a handler's header line, whatever the validity of
// the list (bindnames reports its faults): count names, the k-th at
// first[2k] (names and commas alternate). complete when the list is all
// there and ends as bindnames accepts it.
constexpr int knownnames = 16;
struct headernames {
    atom* first = nullptr;
    int count = 0;
    bool complete = false;
    atom* name(int k) const { return first + 2 * k; }
};
void readheader(hier* element, SInt32 nameindex, headernames* header) {
    atom* a = &element->tokens[nameindex + 1];
    header->first = a;
    for (;;) {
        if (a->token == tkendofline) {
            header->complete = true;
            return;
        }
        if (a->token == tkendoftext || header->count == knownnames) return;
        ++header->count;
        if (a[1].token == tkendofline) {
            header->complete = true;
            return;
        }
        if (a[1].token != tkcomma) return;
        a += 2;
    }
}

// A parameter name once checked keeps its key in its atom (token 7), as a
// variable's token does, so that later calls need not check it again.
bool checkedname(const atom* a) { return a && a->token == tkvariable; }

SInt32 entriesof(Handle table) {
    Size bytes = 0;
    derefreadsize(table, &bytes);
    return SInt32(bytes / Size(sizeof(varentry)));
}

// The handler at nameindex of the element, as the owner of a kept parameter
// table: its atom handle (an id that never names other atoms) and the index.
// 0 for a level without atoms of its own.
std::uint64_t handlerkey(const hier* element, SInt32 nameindex) {
    if (!element->atoms) return 0;
    return (std::uint64_t(element->atoms.id) << 32) | UInt32(nameindex);
}

// A handler's header and the extent of its body as its first call found
// them, for the calls after it: an atom array keeps its shape for as long
// as its handle lives (a run only marks atoms: checked names, kept links),
// and an edited script is tokenized into a new one, so a noted shape holds
// while its owner (handlerkey) does. Only a handler whose header was read
// and whose end was found is noted; a faulty one is read again each call,
// and reports its fault each time. The note also keeps the parameter table
// of the handler's last call that ended (when its header is whole): its
// entries carry the header's names, checked when they were bound, and the
// next call needs only to write its values (emptyparameters).
struct handlershape {
    std::uint64_t owner = 0;
    SInt32 bodystart = 0;
    SInt32 bodyend = 0;
    SInt16 names = 0;
    bool complete = false;
    Handle table;
};
constexpr int shapebits = 6;
handlershape shapes[1 << shapebits];

handlershape& shapeplace(std::uint64_t owner) {
    const std::uint32_t mixed = std::uint32_t(owner >> 32) * 0x9E3779B1u + std::uint32_t(owner) * 0x85EBCA77u;
    return shapes[mixed >> (32 - shapebits)];
}

// The header of the handler at nameindex and, when its shape was noted in
// its place s, the extent of its body (true) and the table kept from its
// last call, taken from the note (a null handle when none was kept).
bool knownshape(hier* element, SInt32 nameindex, std::uint64_t owner, handlershape& s, headernames* header,
                SInt32* bodystart, SInt32* bodyend, Handle* table) {
    if (owner == 0 || s.owner != owner) {
        readheader(element, nameindex, header);
        return false;
    }
    header->first = &element->tokens[nameindex + 1];
    header->count = s.names;
    header->complete = s.complete;
    *bodystart = s.bodystart;
    *bodyend = s.bodyend;
    *table = s.table;
    s.table = Handle();
    return true;
}

// Notes the handler's shape in its place s (shapeplace), where another
// handler's note and kept table go.
void noteshape(handlershape& s, std::uint64_t owner, const headernames& header, SInt32 bodystart, SInt32 bodyend) {
    if (s.table) dumpparameters(s.table);
    s = {owner, bodystart, bodyend, SInt16(header.count), header.complete, Handle()};
}

// Keeps the table of a call that ended, with its first parameters entries,
// in the handler's place s for its next call (messageinline as
// emptyparameters takes it); a table that cannot be kept, or one of a
// handler without a whole header, is dumped.
void keeptable(handlershape& s, std::uint64_t owner, const headernames& header, SInt32 bodystart, SInt32 bodyend,
               Handle table, SInt32 parameters, bool messageinline) {
    if (owner == 0 || !header.complete) return dumpparameters(table);
    if (!emptyparameters(table, parameters, messageinline)) return;
    // A handler run meanwhile may have noted itself in this place.
    if (s.owner != owner) noteshape(s, owner, header, bodystart, bodyend);
    if (s.table) dumpparameters(s.table);
    s.table = table;
}

// Stores one argument value as entry number position of the parameter
// table, taking over the value's text. A table kept from an earlier call
// has the entry, named, when position is below keptentries (the entries it
// had when taken; 0 for a new table); else it is appended, named at once
// when its name was checked before.
SInt16 addargument(Handle table, SInt32 keptentries, fred* value, SInt16 position, const atom* name,
                   const UInt8* nametext) {
    varentry e;
    const bool kept = position < keptentries;
    if (kept) {
        // Written only when it differs, so that the table's change count,
        // and with it the lookups noted in it, stay as they were.
        std::memcpy(&e, derefread(table) + position * Size(sizeof(varentry)), sizeof e);
        if (e.type != position) {
            e.type = position;
            std::memcpy(deref(table) + position * Size(sizeof(varentry)), &e.type, sizeof e.type);
        }
    } else if (SInt16 err = newparameter(&e)) {
        return err;
    }
    SInt16 err = 0;
    if (!kept && checkedname(name)) {
        // The name was checked by an earlier call: it goes into the entry's
        // empty name handle as it is.
        const UInt8* chars = nullptr;
        SInt32 length = std::min<SInt32>(atomchars(name, nametext, &chars), 255);
        if (resizecheckedhandle(e.name, length)) {
            std::memcpy(deref(e.name), chars, std::size_t(length));
            e.key = UInt32(name->link);
        }
    }
    e.type = position;
    fred* held = heldfred(e.value);
    if (!held) return errnomemory;
    if (value->kind == fredowned) {
        // An owned value moves into the variable with its text.
        const fred moved = *value;
        *held = moved;
        held->kind = fredcopy;
        held->link = e.value;
        value->text = Handle();
    } else {
        err = fredtofred(value, held);
    }
    if (kept) return err;
    if (!err) err = addvars(table, &e);
    if (err) {
        if (e.name) DisposeHandle(e.name);
        killfred(e.value);
    }
    return err;
}

// Binds the value of a caller's variable that has no text of its own (a
// number, or an inline text) into entry position of a kept table, as
// addargument binds the evaluator's value of it: the parameter's value
// becomes the same value, held by the parameter. False when the entry has
// no value of its own to write (addargument then reports it).
[[gnu::always_inline]] inline bool bindkeptvalue(Handle table, const fred& source, SInt16 position) {
    const UInt8* at = derefread(table) + position * Size(sizeof(varentry));
    SInt16 type;
    Handle holder;
    std::memcpy(&type, at + offsetof(varentry, type), sizeof type);
    std::memcpy(&holder, at + offsetof(varentry, value), sizeof holder);
    fred* held = heldfred(holder);
    if (!held) return false;
    if (type != position)
        std::memcpy(deref(table) + position * Size(sizeof(varentry)) + offsetof(varentry, type), &position,
                    sizeof position);
    *held = source;
    held->kind = fredcopy;
    held->text = Handle();
    held->link = holder;
    return true;
}

// The value of an argument that is one variable of the caller's table and
// nothing more (the argument ends after it): the variable's own value, which
// the argument copies as the evaluator's copy of it would be copied. Null
// for any other argument, which the evaluator reads.
const fred* variableargument(const atom* at, const UInt8* text, Handle vars, bool function) {
    if (at->token != tkvariable) return nullptr;
    const UInt16 next = at[1].token;
    if (next != tkcomma && !(function ? next == tkrightparen : atend(next))) return nullptr;
    return heldfred(findvalue(at, text, vars));
}

// Stores the value of argument number position into the table, named
// from the header when it has that many names.
inline SInt16 bindone(Handle table, SInt32 keptentries, fred* value, SInt16 position, const headernames& header,
                      const UInt8* headertext) {
    const atom* name = position <= header.count ? header.name(position - 1) : nullptr;
    return addargument(table, keptentries, value, position, name, headertext);
}

// An argument read by the evaluator: its value goes into the table as
// argument number position, and *at moves past it.
[[gnu::noinline]] SInt16 bindevaluated(hier* path, atom** at, const UInt8* text, Handle vars, Handle table,
                                       SInt32 keptentries, SInt16 position, const headernames& header,
                                       const UInt8* headertext) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, *at, text, vars, &used, &value)) return err;
    SInt16 err = bindone(table, keptentries, &value, position, header, headertext);
    disposfred(&value);
    if (!err) *at += used;
    return err;
}

// Binds the value of a caller's variable as the evaluator's value of it
// would be bound: a value without a text of its own moves into the
// parameter; a text is copied (it stays the variable's).
[[gnu::noinline]] SInt16 bindvariable(Handle table, SInt32 keptentries, const fred& held, SInt16 position,
                                      const headernames& header, const UInt8* headertext) {
    fred value = held;
    if (value.format == fredhand) {
        value.kind = fredcopy;
    } else {
        value.kind = fredowned;
        value.text = Handle();
        value.link = Handle();
    }
    return bindone(table, keptentries, &value, position, header, headertext);
}

// Evaluates the arguments that follow the message atom into the table
// (keptentries as addargument takes it); *count is the number of arguments
// bound.
SInt16 bindarguments(hier* path, atom* message, const UInt8* text, Handle vars, bool function, Handle table,
                     SInt32 keptentries, const headernames& header, const UInt8* headertext, SInt16* count) {
    atom* at = message + 1;
    SInt16 position = 1;
    if (function) {
        if (at->token != tkleftparen) return errnoparen;
        ++at;
        if (at->token == tkrightparen) return 0;
        for (;; ++position) {
            *count = position;
            if (const fred* held = variableargument(at, text, vars, true)) {
                // Most calls pass a number to the table of the last call.
                const bool bound =
                    held->format != fredhand && position < keptentries && bindkeptvalue(table, *held, position);
                if (!bound)
                    if (SInt16 err = bindvariable(table, keptentries, *held, position, header, headertext)) return err;
                ++at;
            } else if (SInt16 err = bindevaluated(path, &at, text, vars, table, keptentries, position, header,
                                                  headertext)) {
                return err;
            }
            if (at->token == tkrightparen) return 0;
            if (at->token != tkcomma) return errsyntax;
            ++at;
        }
    }
    while (!atend(at->token)) {
        if (at->token == tkcomma) {
            ++at;
            continue;
        }
        *count = position;
        if (SInt16 err = bindevaluated(path, &at, text, vars, table, keptentries, position++, header, headertext))
            return err;
    }
    return 0;
}

// Names the parameter entries from the handler's header; new names become
// ordinary empty variables.
[[gnu::noinline]] SInt16 bindnames(hier* element, SInt32 nameindex, Handle table) {
    atom* tokens = element->tokens;
    SInt32 i = nameindex + 1;
    if (tokens[i].token == tkendofline) return 0;
    for (SInt16 position = 1;; ++position) {
        atom* a = &tokens[i];
        Str255 name;
        name[0] = 0;
        const bool checked = checkedname(a);
        if (!checked) {
            atomtostring(a, element->text, name);
            if (SInt16 err = badname(name)) return err;
            a->token = tkvariable;
            a->link = SInt32(namekey(name + 1, name[0]));
        }
        const UInt32 key = UInt32(a->link);
        Size tablesize = 0;
        derefsize(table, &tablesize);
        const SInt32 count = SInt32(tablesize / Size(sizeof(varentry)));
        if (position < count) {
            varentry* e = derefas<varentry>(table) + position;
            if (e->type != position) return errsyntax;
            Size namesize = 0;
            if (!checked || !derefsize(e->name, &namesize) || namesize == 0) {
                // The argument's entry is named here when addargument could not.
                if (checked) atomtostring(a, element->text, name);
                if (e->name) DisposeHandle(e->name);
                Handle h;
                if (SInt16 err = stringtonewh(name, &h)) return err;
                e = derefas<varentry>(table) + position;
                e->name = h;
                e->key = key;
            }
        } else {
            if (checked) atomtostring(a, element->text, name);
            varentry e;
            if (SInt16 err = lowcreate(name, &e)) return err;
            if (SInt16 err = addvars(table, &e)) {
                DisposeHandle(e.name);
                killfred(e.value);
                return err;
            }
        }
        ++i;
        UInt16 t = tokens[i].token;
        if (t == tkendofline) return 0;
        if (t != tkcomma) return errextrawords;
        ++i;
        if (tokens[i].token == tkendofline) return 0;
    }
}

// Shapes a table kept from an earlier call, which holds entries entries
// once this call's count arguments are bound: a named parameter without an
// argument is an empty variable of the handler, and entries of arguments
// past the names and past this call's arguments go. Answers the entries the
// table then holds.
SInt32 shapekept(Handle table, SInt32 entries, SInt16 count, int named) {
    // The commonest call passes what the last one passed: nothing to shape.
    if (count >= named && entries == 1 + count) return entries;
    const SInt16 type = varlocal;
    for (SInt32 p = count + 1; p <= named && p < entries; ++p)
        std::memcpy(deref(table) + p * Size(sizeof(varentry)) + offsetof(varentry, type), &type, sizeof type);
    trimparameters(table, 1 + std::max<Size>(count, named));
    return entriesof(table);
}

// Shrinks the repeat and switch stacks back to their tops after a handler
// during which they grew (growths is the count noted when it began).
void restoretops(SInt32 repeattop, SInt32 switchtop, UInt32 growths) {
    interp().stacks.repeattop = repeattop;
    interp().stacks.switchtop = switchtop;
    if (growths == loopstackgrowths) return;
    trimrepeatque();
    trimswitchque();
}

// True when count bytes at a and b are the same. A message's name is short:
// up to 16 bytes compare in two overlapping loads of a fixed width a side.
[[gnu::always_inline]] inline bool sameshort(const UInt8* a, const UInt8* b, int count) {
    auto twice = [&]<typename word>() {
        word x0, x1, y0, y1;
        std::memcpy(&x0, a, sizeof x0);
        std::memcpy(&x1, a + count - int(sizeof x1), sizeof x1);
        std::memcpy(&y0, b, sizeof y0);
        std::memcpy(&y1, b + count - int(sizeof y1), sizeof y1);
        return ((x0 ^ y0) | (x1 ^ y1)) == 0;
    };
    if (count >= 8 && count <= 16) return twice.template operator()<std::uint64_t>();
    if (count >= 4 && count < 8) return twice.template operator()<std::uint32_t>();
    return std::memcmp(a, b, std::size_t(count)) == 0;
}

// True when the fred is the inline text atomtofred makes of the message.
inline bool holdsmessage(const fred& held, const atom* message, const UInt8* text) {
    int length;
    const UInt8* chars = atomchars(message, text, &length);
    return held.format == fredstring && held.integer == 0 && !held.text && held.str[0] == length &&
           sameshort(held.str + 1, chars, length);
}

// A new parameter table holding the message as entry 0, with room for the
// arguments and the header's names. A null table when memory is short.
[[gnu::noinline]] SInt16 newtable(atom* message, const UInt8* text, const headernames& header, Handle* out) {
    Handle table = newparametertable(Size(sizeof(varentry)) * (2 + header.count));
    *out = table;
    if (!table) return errnomemory;
    varentry first;
    SInt16 err = newparameter(&first);
    if (!err) {
        first.type = 0;
        err = atomtofred(message, text, derefas<fred>(first.value));
        if (!err) err = addvars(table, &first);
        if (err) killfred(first.value);
    }
    return err;
}

// Runs the handler whose name atom is at nameindex of the element. Answers
// the handler's mapped status.
SInt16 runhandler(hier* element, SInt32 nameindex, hier* path, atom* message, const UInt8* text,
                  Handle vars, fred* value, bool* valueset) {
    atom* name = &element->tokens[nameindex];
    const std::uint64_t owner = handlerkey(element, nameindex);
    headernames header;
    SInt32 bodystart = 0, bodyend = 0;
    // The table of the last call of this handler, its names in place; else
    // a new one with room for the message, the arguments and the names.
    Handle table;
    handlershape& place = shapeplace(owner);
    const bool known = knownshape(element, nameindex, owner, place, &header, &bodystart, &bodyend, &table);
    const bool kept = bool(table);
    SInt32 keptentries = 0;
    // The message entry of a kept table holds the message as an inline text
    // of its own, which the table keeps for the next call.
    bool messageinline = false;
    SInt16 err = 0;
    if (kept) {
        Size bytes = 0;
        const UInt8* at = derefreadsize(table, &bytes);
        keptentries = SInt32(bytes / Size(sizeof(varentry)));
        varentry first;
        std::memcpy(&first, at, sizeof first);
        // The message as the last call wrote it is kept: most calls write
        // it the same way.
        fred* held = heldfred(first.value);
        if (held && !holdsmessage(*held, message, text)) err = atomtofred(message, text, held);
        messageinline = held && first.type > varglobal && held->link == first.value && held->format == fredstring &&
                        !held->text;
    } else {
        err = newtable(message, text, header, &table);
        if (!table) return err;
    }
    SInt16 count = 0;
    if (!err)
        err = bindarguments(path, message, text, vars, value != nullptr, table, keptentries, header, element->text,
                            &count);
    if (err) {
        dumpparameters(table);
        if (err > 0) posterror(path, message, text);
        return err;
    }
    // The message, the arguments and the named parameters; the handler's
    // own variables follow.
    SInt32 parameters = 0;
    if (kept) parameters = shapekept(table, std::max<SInt32>(keptentries, 1 + count), count, header.count);
    else err = bindnames(element, nameindex, table);
    if (!err && !known) {
        err = findend(element, nameindex, &bodystart, &bodyend);
        if (!err && owner != 0) noteshape(place, owner, header, bodystart, bodyend);
    }
    if (err) {
        dumpparameters(table);
        posterror(element, name, element->text);
        return err;
    }
    if (!kept) parameters = entriesof(table);

    if (value) {
        // What an earlier handler of the path made is given back; the value
        // then holds nothing of its own until the body writes it.
        if (*valueset) disposfred(value);
        *valueset = true;
    }
    atom* body = &element->tokens[bodystart];
    // A function whose body begins "return v op x" has its value made
    // without its level: the level would come and go unseen, with the
    // delimiters it sets and the loop stacks as they were, when the stack
    // has room for it without growing.
    const SInt32 top = interp().messages.leveltop + 1;
    if (value && bodystart < bodyend && body->token == tkreturn && top < interp().messages.levelcap && levels() &&
        returnsarithmetic(element, body, table, value)) {
        err = 0;
    } else {
        if (value) {
            // An empty owned text, as newfred makes it.
            *value = fred{};
            value->kind = fredowned;
            value->format = fredstring;
        }
        const SInt32 repeattop = interp().stacks.repeattop;
        const SInt32 switchtop = interp().stacks.switchtop;
        const UInt32 growths = loopstackgrowths;
        const UInt32 given = dialogvarsgiven;
        level* l = pushlevel(table, element->text, element, body, sendstatement);
        if (!l) {
            dumpparameters(table);
            return errnomemory;
        }
        const bool local = mainglobals.localdelims != 0;
        const UInt16 linedel = mainglobals.linedel, itemdel = mainglobals.itemdel, worddel = mainglobals.worddel;
        if (local) {
            mainglobals.linedel = l->linedel;
            mainglobals.itemdel = l->itemdel;
            mainglobals.worddel = l->worddel;
        }
        err = runbody(element, name, body, &element->tokens[bodyend], table, value);
        poplevel();
        if (local) {
            mainglobals.linedel = linedel;
            mainglobals.itemdel = itemdel;
            mainglobals.worddel = worddel;
        }
        restoretops(repeattop, switchtop, growths);
        if (err == statexitrepeat) err = errnoloopexit;
        else if (err == statnextrepeat) err = errnoloopnext;
        else if (err == statdone) err = 0;
        if (err > 0) posterror(element, body, element->text);
        // The dialogs this handler loaded no longer see its variables.
        if (dialogvarsgiven != given) forgetdialogvars(table);
    }
    keeptable(place, owner, header, bodystart, bodyend, table, parameters, messageinline);
    if (err > 0) posterror(element, name, element->text);
    return err;
}

// The handler a message atom last found, noted in the atom's number, which
// only number literals use otherwise: the id of the atom array of the script
// that holds the handler, and the index of its name there, with a mark for a
// function's. A script's atoms keep their shape while their handle lives and
// a handle's id never names another array, so the note holds for as long as
// that script is the one an element holds; an edited script is a new array
// and is searched. The elements before the noted one are searched as
// always, so a handler added nearer the sender is found first. A token that
// names a variable keeps its variable's site in its number instead
// (foundation/variables.cpp), so its number is no note.
constexpr UInt32 notedfunction = 0x80000000u;
struct handlernote {
    UInt32 atoms = 0;  // 0: nothing noted
    UInt32 index = 0;
};
handlernote readnote(const atom* message) {
    handlernote note;
    if (message->token == tknumber || message->token == tkvariable) return note;
    std::uint64_t bits;
    std::memcpy(&bits, &message->number, sizeof bits);
    note.atoms = UInt32(bits >> 32);
    note.index = UInt32(bits);
    return note;
}
void writenote(atom* message, Handle atoms, SInt32 index, bool function) {
    if (message->token == tknumber || message->token == tkvariable || !atoms) return;
    const std::uint64_t bits = (std::uint64_t(atoms.id) << 32) | UInt32(index) | (function ? notedfunction : 0);
    std::memcpy(&message->number, &bits, sizeof bits);
}

// The index of the first handler of the element's script that the message
// names, or 0 for none.
SInt32 findhandler(const hier* element, const atom* message, const UInt8* text, bool function) {
    for (SInt32 index = function ? element->firstfunc : element->firston; index > 0;) {
        const atom* name = &element->tokens[index];
        if (namesmessage(name, element->text, message, text)) return index;
        index = name->link;
    }
    return 0;
}

// Walks the path from its first element for a handler of the message and
// runs it; a handler that passes lets the search go on. Answers statpass
// when no handler took the message.
SInt16 searchpath(hier* path, atom* message, const UInt8* text, Handle vars, fred* value) {
    const bool function = value != nullptr;
    const handlernote note = readnote(message);
    const UInt32 noted = note.atoms != 0 && bool(note.index & notedfunction) == function ? note.atoms : 0;
    bool valueset = false;
    for (hier* element = path; element < path + pathlength; ++element) {
        if (element->slot && element != &element->slot->h) *element = element->slot->h;
        if (element->tokens) {
            SInt32 index;
            if (noted != 0 && element->atoms.id == noted) {
                index = SInt32(note.index & ~notedfunction);
            } else {
                index = findhandler(element, message, text, function);
                if (index > 0) writenote(message, element->atoms, index, function);
            }
            if (index > 0) {
                SInt16 err = runhandler(element, index, path, message, text, vars, value, &valueset);
                if (err != statpass) return err;
            }
        }
        if (element->kind >= hiershare) break;
    }
    return statpass;
}

} // namespace

notedclock notedtick{};

level* addlevel(SInt16 flag) {
    return flag ? pushlevel(dummylevl.variables, dummylevl.text, dummylevl.hierarchy, dummylevl.atoms, dummylevl.mode)
                : toplevel();
}

void deletelevel(SInt16 flag) {
    if (flag) poplevel();
}


hier* runninghandler() {
    level* all = levels();
    if (!all) return nullptr;
    // A running handler's level is the one of statement mode; the levels
    // above it are the sends its statements made (do, send, messages).
    for (SInt32 i = interp().messages.leveltop; i >= 0; --i)
        if (all[i].mode == sendstatement) return all[i].hierarchy;
    return nullptr;
}

void sendpoll() {
    pollevents();
    if (mainglobals.speechqueue) checkspeech();
}

OSErr sendmes(hier* path, atom* message, const UInt8* text, Handle vars, fred* value, SInt16 mode) {
    pollevents();
    if (nostack(stackneeded)) return errstack;
    const bool pushed = mode != sendstatement;
    level* top;
    if (pushed) {
        top = pushlevel(vars, text, path, message, UInt8(mode));
    } else if ((top = currentlevel())) {
        top->variables = vars;
        top->text = text;
        top->hierarchy = path;
        top->atoms = message;
        top->mode = UInt8(mode);
    }
    if (!top) return errnomemory;

    const UInt16 t = message->token;
    bool search = true;
    // A word of neither class (a handler's own name) is told by one test.
    static_assert(tkfirstfunction > tkfirstcommand);
    if (t >= tkfirstcommand) {
        if (value == nullptr && t <= tklastcommand)
            search = interp().messages.comdefined[t - tkfirstcommand] != 0;
        else if (value != nullptr && t >= tkfirstfunction && t <= tklastfunction)
            search = interp().messages.fundefined[t - tkfirstfunction] != 0;
    }

    SInt16 err = statpass;
    if (search && path) err = searchpath(path, message, text, vars, value);
    if (err == statpass) {
        SInt16 handled = 0;
        if (loadedexternals > 0) err = xlookup(path, message, text, vars, &handled, value, 0);
        if (handled && err != statpass) {
            if (err > 0) posterror(path, message, text);
        } else if (value) {
            SInt32 count = 0;
            err = sysfun(path, message, text, vars, &count, value);
        } else {
            err = syscom(path, message, text, vars);
        }
    }
    if (mainglobals.speechqueue) checkspeech();
    if (pushed) poplevel();
    return err;
}
