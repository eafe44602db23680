// The navigation commands: go, help, open, setWindow and reset, and the
// destination parser they share with the arrow keys.
#include "commands/go.h"

#include "card/history.h"
#include "card/navigation.h"
#include "commands/funforms.h"
#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "files/projectfile.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/run.h"
#include "script/tokenizer.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"

#include <cstring>

namespace {

// Looks at the current window each time it is called. comopen asks it for movies, files, pictures
// and resources, and both printing commands ask it before they change any print state.
bool restricted() { return mainglobals.curwind.plugin != 0; }

// Fields other than kind and value stay zero. The value is a card number for selnumber, the
// position to count from for selnext and selprev, and 0 where the kind alone tells the card.
formpart cardat(SInt16 kind, SInt32 value) {
    formpart part{};
    part.kind = kind;
    part.value = value;
    return part;
}

// A destination of one word, or one word and "card".
bool oneword(const atom* tokens) {
    // An end token is not a word. This test also keeps tokens[1] from being read when the list
    // ends at once.
    if (atend(tokens[0].token)) return false;
    return atend(tokens[1].token) || (tokens[1].token == tkcard && atend(tokens[2].token));
}

// Whether the words begin a reference to a card, background, window or project.
bool startsdestination(const atom* tokens) {
    // Words of another kind are not refused here: scangoto first tries them as an expression.
    const UInt16 kind = whichobj(tokens, nullptr);
    return kind == objcard || kind == objback || kind == objwind || kind == objproj;
}

// A destination whose words are the text of a value ("card 3 of window 2").
SInt16 formfromtext(hier* h, fred* value, Handle vars, form* destination) {
    // Both guards last until the return, because buildform needs the atoms and the text they were
    // made from together.
    HandleGuard words;
    if (SInt16 err = fredtonewh(value, words.out())) return err;
    HandleGuard atoms;
    if (SInt16 err = tokenize(words.get(), atoms.out())) return err;
    SInt32 count = 0;
    if (SInt16 err = buildform(h, derefas<atom>(atoms.get()), deref(words.get()), vars, &count, destination, 1))
        return err;
    // The atoms are dereferenced anew, since a pointer taken before buildform would be stale if
    // the block had moved. The atom at count is the first one not used and must be an end.
    return atend(derefas<atom>(atoms.get())[count].token) ? 0 : errextrawords;
}

// "Cancel" in the result for a cancelled go or dialog: 0, or 37 when it
// cannot be stored.
SInt16 resultcancel() {
    // With no result to write to, a cancel passes silently as success.
    if (!mainglobals.result) return 0;
    return stringtohand(resultstr(resultcancelled), mainglobals.result) ? errnomemory : 0;
}

// Goes to the destination that begins at the atoms and lets it go.
SInt16 goto_(hier* path, atom* at, const UInt8* text, Handle vars) {
    // The form is disposed of on failure too, as the parser may have stored a project name before
    // it stopped. A cancel is returned as it is, so each caller decides what to do with it.
    form destination{};
    SInt16 err = scangoto(path, at, text, vars, &destination);
    if (!err) err = gotowindow(&destination);
    disposeform(&destination);
    return err == statmoved ? 0 : err;
}

// open print job [name] [to preview | to file path] [without option [or] ...].
SInt16 openprintjob(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (a->token != tkjob) return errsyntax;
    if (restricted()) return errrestrictedcommand;
    ++a;
    (void)SetThemeCursor(kThemeWatchCursor);
    // Without a name the job takes the window's title, and "Untitled" when there is no window or
    // its title is empty.
    if (a->token == tkto || a->token == tkwithout || atend(a->token)) {
        Str255 name{};
        if (WindowRef w = mainglobals.curwind.window) GetWTitle(w, name);
        if (!name[0]) {
            // sizeof counts the closing zero, so 9 - 1 gives the length byte 8.
            static const char untitled[] = "Untitled";
            name[0] = sizeof untitled - 1;
            std::memcpy(name + 1, untitled, name[0]);
        }
        // The length byte is copied with the characters: 8 letters take 9 bytes.
        std::memcpy(mainglobals.printname, name, name[0] + 1u);
    } else {
        tempfred name;
        SInt32 used = 0;
        if (SInt16 err = expression(path, a, text, vars, &used, &name.v)) return err;
        if (SInt16 err = fredtostring(&name.v, mainglobals.printname)) return err;
        a += used;
    }
    SInt16 kind = 1;
    HandleGuard file;
    if (a->token == tkto) {
        ++a;
        if (a->token == tkpreview) {
            kind = 4;
            ++a;
        } else if (a->token == tkfile) {
            tempfred name;
            SInt32 used = 0;
            if (SInt16 err = expression(path, a + 1, text, vars, &used, &name.v)) return err;
            if (SInt16 err = fredtonewh(&name.v, file.out())) return err;
            if (GetHandleSize(file.get()) == 0) return errsyntax;
            kind = 2;
            // The expression began after "file", so used leaves that word out and the 1 adds it.
            a += 1 + used;
        } else {
            return errsyntax;
        }
    }
    if (a->token == tkwithout) {
        ++a;
        if (a->token == tkor) return errsyntax;
        // The options are gathered in copies, so an unknown word returns with both globals
        // unchanged. They are added to the bits already set: "without dialog or progress" adds 2
        // to the first and 0x10000 to the second.
        UInt16 dialogs = mainglobals.printstate;
        UInt32 job = mainglobals.printflags1906;
        for (; !atend(a->token); ++a) {
            if (a->token == tkdialog) dialogs |= 2;
            else if (a->token == tkdialogs) dialogs |= 1;
            else if (a->token == tkprogress) job |= 0x10000;
            else if (a->token != tkor) return errextrawords;
        }
        mainglobals.printstate = dialogs;
        mainglobals.printflags1906 = job;
    } else if (!atend(a->token)) {
        return errsyntax;
    }
    // kind is 1 for a plain job, 2 for a file and 4 for a preview; the file handle is null unless
    // kind is 2.
    return openbatchprintsession(kind, file.get());
}

// open printing [without dialog]: the printing dialog opens a batch job.
SInt16 openprinting(const atom* a) {
    if (restricted()) return errrestrictedcommand;
    const UInt16 before = mainglobals.printstate;
    // No "without" gives 0, "without dialog" gives 2, and "without" before another word gives 1.
    if (a->token != tkwithout) mainglobals.printstate = 0;
    else mainglobals.printstate = a[1].token == tkdialog ? 2 : 1;
    const SInt16 err = pagefile();
    // Success and real errors leave here with the new print state in place; only a cancel goes on
    // to the lines below.
    if (err != errcancelled) return err;
    if (before) mainglobals.printstate = before;
    return resultcancel();
}

} // namespace

// Tries the readings in a fixed order: single words, a quoted name, a value, then the full parser.
// The form is cleared before anything can fail, so the caller can and must dispose of it after
// every return.
SInt16 scangoto(hier* h, atom* tokens, const UInt8* text, Handle vars, form* destination) {
    *destination = form{};
    const int word = tokens[0].token;
    formpart& card = destination->card;
    if (oneword(tokens)) {
        const SInt32 here = mainglobals.curwind.cardpos;
        // The comma assigns the card and then returns 0; the one-word lines below work the same
        // way.
        if (word == tknext) return card = cardat(selnext, here), 0;
        if (word == tkprev) return card = cardat(selprev, here), 0;
        if (word == tklast) return card = cardat(sellast, 0), 0;
        if (word == tkmiddle) return card = cardat(selmiddle, 0), 0;
        if (word == tkany) return card = cardat(selany, 0), 0;
        // Relies on the ordinal tokens being consecutive: the token two after tkfirst gives 2 + 1,
        // card 3.
        if (word >= tkfirst && word <= tktenth) return card = cardat(selnumber, word - tkfirst + 1), 0;
        if (word == tkthis) return card = cardat(selnumber, here), 0;
        if (word == tkback || word == tkrecent) return backcard(h, vars, destination);
        if (word == tkforth) return forthcard(h, vars, destination);
    }
    // A quoted text is a project name even if it reads like a destination. It must be caught
    // before the value branch, which would parse its contents as words.
    if (word == tkstring) {
        if (!atend(tokens[1].token)) return errextrawords;
        tempfred value;
        SInt32 used = 0;
        if (SInt16 err = factor(h, tokens, text, vars, &used, &value.v)) return err;
        return fredtonewh(&value.v, &destination->proj.name);
    }
    if (!startsdestination(tokens)) {
        tempfred value;
        SInt32 used = 0;
        const SInt16 err = factor(h, tokens, text, vars, &used, &value.v);
        if (!err) {
            if (!atend(tokens[used].token)) return errextrawords;
            return formfromtext(h, &value.v, vars, destination);
        }
        // Only errnovariable lets the words go on to the parser, which may know them as something
        // other than a variable. Other errors belong to the expression and end the scan.
        if (err != errnovariable) return err;
    }
    SInt32 count = 0;
    if (SInt16 err = buildform(h, tokens, text, vars, &count, destination, 1)) return err;
    return atend(tokens[count].token) ? 0 : errextrawords;
}

SInt16 comgo(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* at = atoms + 1;
    if (at->token == tkto) ++at;
    const SInt16 err = goto_(path, at, text, vars);
    return err == errcancelled ? resultcancel() : err;
}

// Passes the atoms from the command word itself, where comgo skips its own, so "help" is the first
// word of the destination. A cancel stays an error here and is not put in the result.
SInt16 comhelp(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    return goto_(path, atoms, text, vars);
}

// The word after "open" picks the handler. The media handlers receive that word still in front,
// the printing ones start after it, and any other word begins a destination for a window.
SInt16 comopen(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* at = atoms + 1;
    switch (at->token) {
    case tkfilm: return openfilm(path, at, text, vars);
    case tkmovie: return restricted() ? errrestrictedcommand : openmovie(path, at, text, vars);
    case tksound: return opensound(path, at, text, vars);
    case tkfile: return restricted() ? errrestrictedcommand : openfilex(path, at, text, vars);
    case tkpics: return restricted() ? errrestrictedcommand : openpics(path, at, text, vars);
    case tkresources:
        if (restricted()) return errrestrictedcommand;
        return mainglobals.curwind.proj ? doresources(mainglobals.curwind.proj, true) : 0;
    case tkstep: return 0;
    case tkpagesetup: {
        const SInt16 err = pagesetup();
        return err == errcancelled ? resultcancel() : err;
    }
    case tkprinting: return openprinting(at + 1);
    case tkprint: return openprintjob(path, at + 1, text, vars);
    default: break;
    }
    // In a plug-in the word is accepted but has no effect: invisible stays 0.
    SInt16 invisible = 0;
    if (at->token == tkinvisible) {
        invisible = mainglobals.pluginhost || restricted() ? 0 : 1;
        ++at;
    }
    // Both words must be there before either is skipped; a "with" followed by something else is
    // left to the parser.
    if (at->token == tkwith && at[1].token == tkstartup) {
        mainglobals.startup = 2;
        at += 2;
    }
    form destination{};
    SInt16 err = scangoto(path, at, text, vars, &destination);
    if (!err) err = openwindow(&destination, 0, invisible);
    disposeform(&destination);
    switch (err) {
    case statmoved: return 0;
    // A file that is no project, a project of the old format and a file in
    // use are told in the result.
    case errnotproject: return putresulttext(resultnotproject);
    case erroldformat: return putresulttext(resultnopicture);
    case errcantcreatefile: return putresulttext(resultfilebusy);
    default: return err;
    }
}

SInt16 comsetwindow(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + 1, text, vars, &used, &ref)) return err;
    // kind and window are copied out first because writeobj ends the use of the reference.
    const UInt16 kind = ref.kind;
    const WindowRef window = ref.location.window;
    writeobj(&ref);
    if (kind != objwind) return errsyntax;
    if (!atend(atoms[1 + used].token)) return errextrawords;
    windloc record{};
    // Filled in a local record, so a window that is not found leaves curwind as it was.
    if (!window || !getwind(window, &record)) return errnowindow;
    // The window is already current, so the serial below must not change.
    if (window == mainglobals.curwind.window) return 0;
    mainglobals.curwind = record;
    // The cast wraps 65535 to 0. That does no harm to grabpart, which only compares the serial
    // with the one it saved and stops sending its message once they differ.
    mainglobals.layerserial = UInt16(mainglobals.layerserial + 1);
    return 0;
}

SInt16 comreset(hier*, atom* atoms, const UInt8*, Handle) {
    const int word = atoms[1].token;
    if (word == tkdblclicktime) {
        forgetclicks();
        return 0;
    }
    if (word != tkpaint) return errsyntax;
    if (!atend(atoms[2].token)) return errextrawords;
    lowreset();
    return 0;
}
