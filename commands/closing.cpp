// Closing windows and projects, quitting, and running a text as statements:
// close, quit, menuKey and do.
#include "commands/closing.h"

#include "commands/mediacommands.h"
#include "commands/textbinding.h"
#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "files/projectfile.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/path.h"
#include "script/run.h"
#include "script/tokens.h"
#include "shell/layering.h"
#include "shell/mainglobals.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "storage/objread.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

bool atend(int t) { return t == tkendofline || t == tkendoftext; }

bool restricted() { return mainglobals.curwind.plugin != 0; }

// Makes the i-th entry of the window list the working window record.
void takewindow(int i) { mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[i]; }

// The working window record again after windows closed: the remembered one
// while it is open, else the front card window.
void restorewindow(UInt32 stamp) {
    windloc record{};
    if (getflip(stamp, &record)) mainglobals.curwind = record;
    else if (WindowRef front = topwindow()) getwind(front, &mainglobals.curwind);
    hilitewindows();
}

// Closes the working window; -991 (the window changed under the sequence)
// counts as done.
SInt16 closecurrent() {
    const SInt16 err = closewindow();
    return err == statmoved ? 0 : err;
}

// close <project> | <window>.
SInt16 closeobject(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (restricted()) return errrestrictedcommand;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    const UInt16 kind = ref.kind;
    const windloc target = ref.location;
    writeobj(&ref);
    if (kind != objproj && kind != objwind) return errsyntax;
    const UInt32 stamp = mainglobals.curwind.cardstamp;
    SInt16 status = 0;
    if (kind == objwind) {
        if (!atend(a[used].token)) return errextrawords;
        windloc record{};
        if (!target.window || !getwind(target.window, &record)) return 0;
        mainglobals.curwind = record;
        status = closecurrent();
    } else {
        starfile* const project = target.proj;
        killprojmenus(project, true);
        for (int i = mainglobals.windcount - 1; i >= 0 && !status; --i) {
            if (i >= mainglobals.windcount) continue;
            if (derefas<windloc>(mainglobals.windlist)[i].proj != project) continue;
            takewindow(i);
            (void)doresources(project, false);  // a fork that cannot close stays with the file
            status = closecurrent();
        }
    }
    restorewindow(stamp);
    return status;
}

} // namespace

SInt16 shutdown(SInt16 showcard) {
    if (WindowRef front = topwindow()) getwind(front, &mainglobals.curwind);
    if (mainglobals.restoring && !standalone()) setuptran(showcard);
    if (sendxrtnevent(mainglobals.curwind.window, hookquit, nullptr)) return 0;
    static const UInt8 quitmessage[] = "\x0BquitVelmora";
    while (mainglobals.windcount > 0) {
        const SInt16 before = mainglobals.windcount;
        takewindow(0);
        if (before == 1 && cardsend(quitmessage, 0, mainglobals.curwind.window) == statexittop) return 0;
        const SInt16 err = closefirst();
        if (err && err != statmoved) return err;
        dumpcurrent();
        if (mainglobals.windcount >= before) return errsyntax;  // the window would not go: never loop on it
    }
    resetprinting();
    (void)MyKillSpellChecker();  // answers 0
    quitfile();
}

SInt16 comquit(hier*, atom*, const UInt8*, Handle) { return shutdown(0); }

SInt16 comenukey(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + 1, text, vars, &used, &value)) return err;
    Str255 key;
    SInt16 err = fredtostring(&value, key);
    disposfred(&value);
    if (err) return err;
    if (!atend(atoms[1 + used].token)) return errextrawords;
    static const UInt8 q[] = "\x01q";
    if (myequalstring(key, q)) return shutdown(0);
    return 0;
}

namespace {

// A do text cut into its statements and tokenized: the statements up to the
// first empty line or NUL, and the error the next one gives (a line over the
// limit, or one that cannot be tokenized) or 0. Scripts often do the same
// text again (in a loop, or a handler's text kept in a variable), so the
// last one is kept and reused while the same text comes back.
struct dotext {
    std::string text;
    std::vector<tokenizedmessage> statements;
    SInt16 ending = 0;
};

// Texts longer than this are cut again each time rather than kept.
constexpr std::size_t dokeptlimit = 1 << 20;

dotext& lastdotext() {
    static dotext kept;
    return kept;
}

dotext cutdotext(std::string_view whole) {
    dotext cut;
    cut.text.assign(whole);
    for (std::size_t start = 0; start < whole.size();) {
        std::size_t end = start;
        while (end < whole.size() && whole[end] != '\r' && whole[end] != 0) ++end;
        const std::size_t length = end - start;
        if (length > std::size_t(dolinelimit)) {
            cut.ending = errtoolong;
            break;
        }
        if (length == 0) break;  // an empty line ends the statements
        HandleGuard line;
        tokenizedmessage statement;
        if (PtrToHand(whole.data() + start, line.out(), Size(length)) != noErr) {
            cut.ending = errnomemory;
            break;
        }
        if (OSErr err = buildlongmess(line.get(), statement.stop.out(), statement.atoms.out())) {
            cut.ending = err;
            break;
        }
        cut.statements.push_back(std::move(statement));
        if (end < whole.size() && whole[end] == 0) break;
        start = end + 1;
    }
    return cut;
}

} // namespace

SInt16 comdo(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, atoms + 1, text, vars, &used, &value)) return err;
    HandleGuard whole;
    SInt16 err = fredtonewh(&value, whole.out());
    disposfred(&value);
    if (err) return err;
    const std::string_view chars(reinterpret_cast<const char*>(derefread(whole.get())),
                                 std::size_t(GetHandleSize(whole.get())));
    // The kept text leaves its place while it runs: a statement may do
    // another text, or this one again.
    dotext& kept = lastdotext();
    dotext current = chars == kept.text ? std::exchange(kept, dotext{}) : cutdotext(chars);
    whole.reset();
    level* from = toplevel();
    SInt16 status = meesendtokens(current.statements, vars, from);
    if (!status) status = current.ending;
    if (current.text.size() <= dokeptlimit) lastdotext() = std::move(current);
    return status;
}

SInt16 comclose(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    switch (a->token) {
    case tkfile:
    case tkmovie:
    case tksound:
    case tkpics:
        if (restricted()) return errrestrictedcommand;
        return closemedia(path, atoms, text, vars);
    case tkfilm: return closemedia(path, atoms, text, vars);
    case tkall: {
        if (restricted()) return errrestrictedcommand;
        if (a[1].token != tkwds) return errsyntax;
        a += 2;
        SInt16 showcard = 0;
        if (a->token == tkand && a[1].token == tkstop) {
            mainglobals.restoring = 0;
            a += 2;
        } else if (a->token == tkand && a[1].token == tkshow && a[2].token == tkcard) {
            showcard = 1;
            a += 3;
        }
        if (!atend(a->token)) return errextrawords;
        return shutdown(showcard);
    }
    case tkprint:
        if (restricted()) return errrestrictedcommand;
        if (a[1].token != tkjob) return errsyntax;
        if (mainglobals.printflags & (1u << 28)) return closemedia(path, atoms, text, vars);
        return 0;
    case tkprinting:
        if (mainglobals.pluginhost || restricted()) return errrestrictedcommand;
        resetprinting();
        mainglobals.printstate = 0;
        return 0;
    case tkresources:
        if (restricted()) return errrestrictedcommand;
        (void)doresources(mainglobals.curwind.proj, false);  // the fork closes with the file at the latest
        return 0;
    case tkstep:
        if (restricted()) return errrestrictedcommand;
        return 0;
    default: return closeobject(path, a, text, vars);
    }
}
