// The tokenizer: one pass over the text with one class lookup per character.
// Words are looked up through the keyword hash; structure links (handler
// chains, try/catch and switch/case chains) are made during the same pass.
#include "script/tokenizer.h"

#include "foundation/atom.h"
#include "foundation/chartables.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/keywords.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cctype>
#include <cstring>

bool nullhandlerseen = false;

namespace {

constexpr std::uint8_t returnchar = 13;
constexpr std::uint8_t quotechar = '"';

std::uint16_t clamplength(std::size_t length) {
    return static_cast<std::uint16_t>(std::min<std::size_t>(length, 0xFFFF));
}

class atomizer {
public:
    atomizer(const std::uint8_t* text, Handle atoms, hier* level)
        : text_(text), handle_(atoms), level_(level) {
        capacity_ = static_cast<std::int32_t>(static_cast<std::size_t>(GetHandleSize(atoms)) / sizeof(atom));
        // The handle may hold less than one atom: capacity_ counts the whole
        // ones, and append grows it before the first is written.
        atoms_ = reinterpret_cast<atom*>(deref(atoms));
    }

    OSErr run();

private:
    bool append(std::uint16_t token, std::size_t length, std::size_t offset) {
        if (count_ + 1 >= capacity_ && !grow()) return false;
        atoms_[count_++] = atom{token, clamplength(length), -1, static_cast<std::int32_t>(offset), nullptr, 0.0};
        return true;
    }
    [[gnu::noinline]] bool grow();
    OSErr finish(OSErr status, std::size_t at);

    atom& last() { return atoms_[count_ - 1]; }
    bool linestart(std::int32_t index) const { return index == 0 || atoms_[index - 1].token == tkendofline; }

    // True when the word at offset is name (lower case), in any case.
    bool namedas(std::size_t offset, std::size_t length, const char* name) const {
        std::size_t i = 0;
        for (; i < length && name[i]; ++i)
            if (std::tolower(text_[offset + i]) != name[i]) return false;
        return i == length && !name[i];
    }
    bool word(std::size_t& at);
    bool placeword(std::int16_t token, std::size_t length, std::size_t offset);
    bool chainopen(std::int32_t& pending, std::uint16_t token, std::size_t length, std::size_t offset);
    void closechain(std::int32_t& pending, std::uint16_t opener);
    bool operatorat(std::size_t& at);

    const std::uint8_t* text_;
    Handle handle_;
    hier* level_;
    atom* atoms_ = nullptr;
    std::int32_t count_ = 0;
    std::int32_t capacity_ = 0;
    std::int32_t pendingtry_ = -1;
    std::int32_t pendingswitch_ = -1;
    std::int32_t laston_ = -1;
    std::int32_t lastfunc_ = -1;
};

// Room for the next atom, keeping one spare slot so that an end-of-text atom
// can always be written when growing fails.
bool atomizer::grow() {
    std::size_t bytes = static_cast<std::size_t>(capacity_ + atomgrowth) * sizeof(atom);
    if (bytes > 0x7FFFFFFF || nomemory(static_cast<std::int64_t>(atomgrowth * sizeof(atom)))) return false;
    SetHandleSize(handle_, static_cast<Size>(bytes));
    if (MemError() != noErr) return false;
    capacity_ += atomgrowth;
    atoms_ = derefas<atom>(handle_);
    return true;
}

// "try" or "switch" opens a structure, "catch" or "case" continues one: each
// links back to the atom chained before it, which is how nesting is kept.
bool atomizer::chainopen(std::int32_t& pending, std::uint16_t token, std::size_t length, std::size_t offset) {
    if (!append(token, length, offset)) return false;
    last().link = pending;
    pending = count_ - 1;
    return true;
}

// At "end try" or "end switch" (the "end" atom just appended) the innermost
// open structure turns its backward links forward: the opener links to its
// first "catch" or "case", each of those to the next, the last to the "end".
void atomizer::closechain(std::int32_t& pending, std::uint16_t opener) {
    if (pending == -1) return;
    std::int32_t end = count_ - 1;
    std::int32_t a = pending;
    std::int32_t old = atoms_[a].link;
    atoms_[a].link = end;
    while (atoms_[a].token != opener && old != -1) {
        std::int32_t b = old;
        old = atoms_[b].link;
        atoms_[b].link = a;
        a = b;
    }
    pending = old;
}

// Places a word atom, applying the rules that rewrite lines and link
// structures. Answers false when the array could not grow.
bool atomizer::placeword(std::int16_t token, std::size_t length, std::size_t offset) {
    const auto t = static_cast<std::uint16_t>(token);
    if (count_ == 0) return append(t, length, offset);
    std::int32_t p = count_ - 1;

    // "card window" is the current window.
    if (atoms_[p].token == tkcard && t == tkwindow) atoms_[p].token = tkthis;

    const std::uint16_t ptoken = atoms_[p].token;
    if (level_ && (ptoken == tkon || ptoken == tkfunction) && linestart(p)) {
        if (!append(t, length, offset)) return false;
        std::int32_t w = count_ - 1;
        bool on = ptoken == tkon;
        std::int32_t& previous = on ? laston_ : lastfunc_;
        std::int32_t& first = on ? level_->firston : level_->firstfunc;
        if (previous != -1) atoms_[previous].link = w;
        previous = w;
        if (first == -1) first = w;
        if (on && t >= tkfirstcommand && t <= tklastcommand) interp().messages.comdefined[t - tkfirstcommand] = 1;
        if (on && (namedas(offset, length, "idle") || namedas(offset, length, "mousewithin"))) nullhandlerseen = true;
        if (!on && t >= tkfirstfunction && t <= tklastfunction) interp().messages.fundefined[t - tkfirstfunction] = 1;
        return true;
    }

    switch (t) {
    case tkcatch:
        return chainopen(pendingtry_, t, length, offset);
    case tkcase:
        return chainopen(pendingswitch_, t, length, offset);
    case tktry:
    case tkswitch: {
        std::int32_t& pending = t == tktry ? pendingtry_ : pendingswitch_;
        if (ptoken == tkend) {
            closechain(pending, t);
            return append(t, length, offset);
        }
        if (ptoken == tkexit) return append(t, length, offset);
        return chainopen(pending, t, length, offset);
    }
    case tkthen:
        // A "then" that starts a line continues the line before it.
        if (ptoken == tkendofline) {
            atoms_[p] = atom{t, clamplength(length), -1, static_cast<std::int32_t>(offset), nullptr, 0.0};
            return true;
        }
        break;
    case tkelse:
        // An "else" inside a line starts a line of its own.
        if (ptoken != tkendofline) {
            atom copy = atoms_[p];
            if (!append(tkendofline, copy.length, static_cast<std::size_t>(copy.offset))) return false;
        }
        break;
    default:
        break;
    }
    return append(t, length, offset);
}

// Scans the word at the position, looks it up, places it and moves past it;
// false when the array could not grow.
bool atomizer::word(std::size_t& at) {
    unsigned char lower[longestkeyword + 1];
    std::uint32_t hash = 0;
    std::size_t end = at;
    std::uint8_t c = text_[end];
    do {
        std::size_t k = end - at;
        if (k < sizeof lower) {
            lower[k] = lowertable[c];
            hash = elfstep(hash, lower[k]);
        }
        c = text_[++end];
    } while (static_cast<std::uint8_t>(tokentable[c] - ccnumber) <= ccword - ccnumber);
    std::size_t length = end - at;
    std::int16_t token = findkeyword(lower, static_cast<int>(std::min(length, sizeof lower)), hash);
    if (!placeword(token, length, at)) return false;
    at = end;
    return true;
}

// Places the operator at the position and moves past it; a comment ("--")
// places nothing. False when the array could not grow.
bool atomizer::operatorat(std::size_t& at) {
    const std::uint8_t c = text_[at];
    const std::uint8_t next = text_[at + 1];
    std::uint16_t token = tkunknown;
    std::size_t length = 1;
    switch (c) {
    case '-':
        if (next == '-') {
            bool ownline = count_ > 0 && last().token == tkendofline;
            std::size_t end = at + 2;
            while (text_[end] != returnchar && text_[end] != 0) ++end;
            if (ownline)
                while (text_[end] == returnchar) ++end;
            at = end;
            return true;
        }
        token = tkminus;
        break;
    case '(': token = tkleftparen; break;
    case ')': token = tkrightparen; break;
    case ',': token = tkcomma; break;
    case '^': token = tkpower; break;
    case '*': token = tkmult; break;
    case '/': token = tkdivide; break;
    case '+': token = tkplus; break;
    case 0xB2: token = tklessequal; break;
    case 0xB3: token = tkgreaterequal; break;
    case '=': token = tkequal; break;
    case 0xAD: token = tknotequal; break;
    case '&':
        token = next == '&' ? tkcatspace : tkconcat;
        length = next == '&' ? 2 : 1;
        break;
    case '<':
        if (next == '=') token = tklessequal, length = 2;
        else if (next == '>') token = tknotequal, length = 2;
        else token = tklessthan;
        break;
    case '>':
        if (next == '=') token = tkgreaterequal, length = 2;
        else token = tkgreaterthan;
        break;
    default:
        break;
    }
    if (!append(token, length, at)) return false;
    at += length;
    return true;
}

OSErr atomizer::run() {
    std::size_t i = 0;
    for (;;) {
        const std::uint8_t c = text_[i];
        switch (tokentable[c]) {
        case ccskip:
            ++i;
            break;
        case cclineend:
            if (!append(tkendofline, 1, i)) return finish(37, i);
            while (text_[++i] == returnchar) {}
            break;
        case ccend:
            if (!append(tkendoftext, 1, i)) return finish(37, i);
            return finish(0, i);
        case cccontinuation:
            while (text_[++i] != returnchar && text_[i] != 0) {}
            if (text_[i] == returnchar) ++i;
            break;
        case ccstray:
            if (!append(tkunknown, 1, i)) return finish(37, i);
            ++i;
            break;
        case ccquote: {
            std::size_t end = i + 1;
            while (text_[end] != quotechar && text_[end] != returnchar && text_[end] != 0) ++end;
            if (text_[end] == quotechar) ++end;
            if (!append(tkstring, end - i, i)) return finish(37, i);
            i = end;
            break;
        }
        case ccnumber: {
            std::size_t end = i + 1;
            while (tokentable[text_[end]] == ccnumber) ++end;
            if (!append(tknumber, end - i, i)) return finish(37, i);
            i = end;
            break;
        }
        case ccoperator:
            if (!operatorat(i)) return finish(37, i);
            break;
        default: // ccword
            if (!word(i)) return finish(37, i);
            break;
        }
    }
}

// Ends the array with the end-of-text atom (already written on success),
// closes a switch left open and trims the array to the atoms written.
OSErr atomizer::finish(OSErr status, std::size_t at) {
    if (status != 0 && count_ < capacity_)
        atoms_[count_++] = atom{tkendoftext, 1, -1, static_cast<std::int32_t>(at), nullptr, 0.0};
    if (pendingswitch_ != -1) atoms_[pendingswitch_].link = -1;
    SetHandleSize(handle_, static_cast<Size>(static_cast<std::size_t>(count_) * sizeof(atom)));
    if (MemError() != noErr) return errnomemory;
    return status;
}

} // namespace

OSErr atomize(Handle text, Handle atoms, hier* level) {
    if (!IsValidHandle(text) || !IsValidHandle(atoms)) return 1;
    const std::uint8_t* bytes = deref(text);
    // Every scan stops at a NUL. A text without one (not a stop handle) is
    // tokenized from a copy that has one, so nothing reads past its end.
    const std::size_t size = static_cast<std::size_t>(GetHandleSize(text));
    HandleGuard copy;
    if (size == 0 || (bytes[size - 1] != 0 && !std::memchr(bytes, 0, size))) {
        if (nomemory(static_cast<std::int64_t>(size) + 1)) return errnomemory;
        copy.reset(NewHandleClear(static_cast<Size>(size + 1)));
        if (!copy) return errnomemory;
        if (size > 0) std::memcpy(deref(copy.get()), bytes, size);
        bytes = deref(copy.get());
    }
    return atomizer(bytes, atoms, level).run();
}

SInt16 tokenize(Handle text, Handle* atoms) {
    *atoms = Handle();
    if (!text) return errnullhandle;
    // Without its return and NUL the tokenizer would read past the text.
    if (appendstop(text) != noErr) return errnomemory;
    return atomizenew(text, atoms);
}

SInt16 atomizenew(Handle stoptext, Handle* atoms) {
    *atoms = newcheckedhandle(32 * SInt32(sizeof(atom)));
    if (!*atoms) return errnomemory;
    SInt16 err = atomize(stoptext, *atoms, nullptr);
    if (err) {
        DisposeHandle(*atoms);
        *atoms = Handle();
    }
    return err;
}

SInt16 tokenizefred(fred* f, Handle* atoms) {
    *atoms = Handle();
    formatfred(f, fredhand);
    Handle copy;
    if (handtonewstoph(f->text, &copy)) return errnomemory;
    HandleGuard text(copy);
    return atomizenew(copy, atoms);
}
