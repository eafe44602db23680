// Closing windows and projects, quitting, and running a text as statements:
// close, quit, menuKey and do.
#include "commands/closing.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "commands/textbinding.h"
#include "externals/externalservices.h"
#include "files/projectfile.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/path.h"
#include "script/run.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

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
    if (sendxrtnevent(WindowRef(), hookquit, nullptr)) return 0;
    notequitting();
    while (mainglobals.windcount > 0) {
        const SInt16 before = mainglobals.windcount;
        takewindow(0);
        if (before == 1 && quitrefused(mainglobals.curwind.window)) return 0;
        const SInt16 err = closefirst();
        if (err && err != statmoved) return err;
        dumpcurrent();
        if (mainglobals.windcount >= before) return errsyntax;  // the window would not go: never loop on it
    }
    resetprinting();
    (void)MyKillSpellChecker();  // answers 0
    endplayer();
    return 0;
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

// A do text cut into its statements: where each lies in the text (the lines
// up to the first empty line or NUL), and the error the next line gives when
// it is over the limit, or 0. A short text is tokenized at once and kept:
// scripts often do the same text again (in a loop, or a handler's text kept
// in a variable), and the last one is reused while the same text comes
// back. A long one is tokenized a few statements at a time as it runs, so
// that its tokens (32 bytes each, a few per word) never all exist at once.
struct dostatement {
    std::size_t start, length;
};

struct dotext {
    std::string text;
    std::vector<dostatement> places;
    std::vector<tokenizedmessage> statements;  // all of them, for a short text
    SInt16 ending = 0;
};

// Texts up to this long are tokenized whole and kept.
constexpr std::size_t dokeptlimit = 32 << 10;
// The statements of a long text tokenized at a time.
constexpr std::size_t dobatch = 256;

dotext& lastdotext() {
    static dotext kept;
    return kept;
}

// The statement at the place, tokenized: 0, 37, or the tokenizer's error.
OSErr tokenizestatement(std::string_view text, const dostatement& place, tokenizedmessage* out) {
    HandleGuard line;
    if (PtrToHand(text.data() + place.start, line.out(), Size(place.length)) != noErr) return errnomemory;
    if (OSErr err = buildlongmess(line.get(), out->stop.out(), out->atoms.out())) return err;
    // The tokenizer grows its array by many atoms at a time: keep what it holds.
    const atom* atoms = reinterpret_cast<const atom*>(derefread(out->atoms.get()));
    const Size room = GetHandleSize(out->atoms.get()) / Size(sizeof(atom));
    Size used = 0;
    while (used < room && atoms[used].token != tkendoftext) ++used;
    if (used < room) SetHandleSize(out->atoms.get(), (used + 1) * Size(sizeof(atom)));
    return 0;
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
        cut.places.push_back({start, length});
        if (end < whole.size() && whole[end] == 0) break;
        start = end + 1;
    }
    if (whole.size() > dokeptlimit) return cut;
    for (std::size_t i = 0; i < cut.places.size(); ++i) {
        tokenizedmessage statement;
        if (OSErr err = tokenizestatement(cut.text, cut.places[i], &statement)) {
            // The statements before it run; this one answers its error.
            cut.places.resize(i);
            cut.ending = err;
            break;
        }
        cut.statements.push_back(std::move(statement));
    }
    return cut;
}

// Runs the statements of a cut text in order until one answers a status.
SInt16 rundotext(dotext& current, Handle vars, level* from) {
    if (current.statements.size() == current.places.size()) {
        const SInt16 status = meesendtokens(current.statements, vars, from);
        return status ? status : current.ending;
    }
    std::vector<tokenizedmessage> batch;
    batch.reserve(dobatch);
    for (std::size_t at = 0; at < current.places.size();) {
        batch.clear();
        OSErr failed = 0;
        for (; at < current.places.size() && batch.size() < dobatch; ++at) {
            tokenizedmessage statement;
            if ((failed = tokenizestatement(current.text, current.places[at], &statement))) break;
            batch.push_back(std::move(statement));
        }
        if (SInt16 status = meesendtokens(batch, vars, from)) return status;
        if (failed) return failed;
    }
    return current.ending;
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
    const SInt16 status = rundotext(current, vars, toplevel());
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
