// Stand-in: the navigation commands of commands/ replace this file; "open" opens project windows only.

#include "card/history.h"
#include "card/navigation.h"
#include "commands/go.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/standins.h"
#include "script/eval.h"
#include "script/run.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/destination.h"
#include "storage/objread.h"

namespace {

// The words after "open" that open something other than a window.
bool othermedia(int word) {
    // The same ten words that comopen in commands/go.cpp gives to their own handlers; here the
    // caller answers 0 for them and opens nothing.
    for (int w : {tkfilm, tkmovie, tksound, tkfile, tkprint, tkprinting, tkresources,
                  tkstep, tkpagesetup, tkpics})
        if (word == w) return true;
    return false;
}

// Zeroes the whole part before setting two fields, so nothing left over can select another card.
formpart cardat(SInt16 kind, SInt32 value) {
    formpart part{};
    part.kind = kind;
    part.value = value;
    return part;
}

// A command can stop at the end of its line or at the end of the text, and both count as having no
// words left.
bool atend(int token) { return token == tkendofline || token == tkendoftext; }

// A destination of one word, or one word and "card".
bool oneword(const atom* tokens) {
    return atend(tokens[1].token) || (tokens[1].token == tkcard && atend(tokens[2].token));
}

} // namespace

// Works in the same order as the parser in commands/go.cpp, but frees its values and handles by
// hand. A new return must therefore dispose of whatever is held at that point. The form itself
// belongs to the caller.
SInt16 scangoto(hier* h, atom* tokens, const UInt8* text, Handle vars, form* destination) {
    VELMORA_STANDIN();
    *destination = form{};
    const int word = tokens[0].token;
    formpart& card = destination->card;
    if (oneword(tokens)) {
        // next and prev carry this position as their starting point, and "this" uses it as the
        // card number itself.
        const SInt32 here = mainglobals.curwind.cardpos;
        if (word == tknext) return card = cardat(selnext, here), 0;
        if (word == tkprev) return card = cardat(selprev, here), 0;
        if (word == tklast) return card = cardat(sellast, 0), 0;
        if (word == tkmiddle) return card = cardat(selmiddle, 0), 0;
        if (word == tkany) return card = cardat(selany, 0), 0;
        // The distance from tkfirst plus 1 is the card number: tkfirst gives 0 + 1, card 1.
        if (word >= tkfirst && word <= tktenth) return card = cardat(selnumber, word - tkfirst + 1), 0;
        if (word == tkthis) return card = cardat(selnumber, here), 0;
        if (word == tkback || word == tkrecent) return backcard(h, vars, destination);
        if (word == tkforth) return forthcard(h, vars, destination);
    }
    if (word == tkstring) {
        // Checked before anything is evaluated, so there is nothing to free on this return.
        if (!atend(tokens[1].token)) return errextrawords;
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = factor(h, tokens, text, vars, &used, &value)) return err;
        SInt16 err = fredtonewh(&value, &destination->proj.name);
        // The name has its own handle by now, or the conversion failed; the value is done with in
        // both cases.
        disposfred(&value);
        return err;
    }
    SInt32 count = 0;
    // whichobj gives 0 for words that begin no object. Those, and kinds below objcard, are
    // evaluated first as an expression whose text may name the destination.
    if (!whichobj(tokens, nullptr) || whichobj(tokens, nullptr) < objcard) {
        fred value{};
        SInt32 used = 0;
        SInt16 err = factor(h, tokens, text, vars, &used, &value);
        if (!err) {
            if (!atend(tokens[used].token)) {
                disposfred(&value);
                return errextrawords;
            }
            Handle words;
            err = fredtonewh(&value, &words);
            disposfred(&value);
            if (err) return err;
            Handle atoms;
            if ((err = tokenize(words, &atoms))) {
                // No atoms were made, so the words are the only handle to free.
                DisposeHandle(words);
                return err;
            }
            err = buildform(h, derefas<atom>(atoms), deref(words), vars, &count, destination, 1);
            // Must stand before the handles are freed, since it reads the first unused atom. An
            // error from buildform is kept and not replaced by the one for extra words.
            if (!err && !atend(derefas<atom>(atoms)[count].token)) err = errextrawords;
            DisposeHandle(atoms);
            DisposeHandle(words);
            return err;
        }
        // A word that is no variable may still mean something to the parser below; other errors
        // end the scan.
        if (err != errnovariable) return err;
    }
    if (SInt16 err = buildform(h, tokens, text, vars, &count, destination, 1)) return err;
    return atend(tokens[count].token) ? 0 : errextrawords;
}

SInt16 comgo(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    VELMORA_STANDIN();
    atom* at = atoms + 1;
    if (at->token == tkto) ++at;
    form destination{};
    SInt16 err = scangoto(path, at, text, vars, &destination);
    if (!err) err = gotowindow(&destination);
    // Runs after a failed scan as well, because the form may already hold a name.
    disposeform(&destination);
    return err == statmoved ? 0 : err;
}

SInt16 comopen(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    VELMORA_STANDIN();
    atom* at = atoms + 1;
    // Success without an effect, so a script that opens a movie or prints carries on with its next
    // line.
    if (othermedia(at->token)) return 0;
    SInt16 invisible = 0;
    if (at->token == tkinvisible) {
        // The request is dropped, not refused, when running in a plug-in: the word is skipped and
        // the window opens visibly.
        invisible = mainglobals.pluginhost || mainglobals.curwind.plugin ? 0 : 1;
        ++at;
    }
    if (at->token == tkwith && at[1].token == tkstartup) {
        mainglobals.startup = 2;
        at += 2;
    }
    form destination{};
    SInt16 err = scangoto(path, at, text, vars, &destination);
    if (err) {
        // The form may be partly filled when the scan fails, so this early return has to let it go
        // too.
        disposeform(&destination);
        return err;
    }
    err = openwindow(&destination, 0, invisible);
    disposeform(&destination);
    // statmoved tells that the move took place and is no error, so the script sees 0.
    return err == statmoved ? 0 : err;
}
