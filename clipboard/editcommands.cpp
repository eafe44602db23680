// cut, copy, paste and clear: the word after the command chooses the object,
// text, paint, card, window or menu form; without one, the first place that
// has something to act on.
#include "card/cardwindow.h"
#include "card/paintselect.h"
#include "clipboard/cardclip.h"
#include "clipboard/objectclip.h"
#include "clipboard/textclip.h"
#include "clipboard/windowdeletion.h"
#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/system.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/scrap.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

namespace {

constexpr SInt16 hookcut = 2018, hookcopy = 2019, hookpaste = 2020, hookclear = 2022;
constexpr SInt16 objecttools = 600;  // the tools from here up act on objects

// The edit hooks name no window: every external registered for the code hears them.
bool hooktaken(SInt16 code) { return sendxrtnevent(WindowRef(), code, nullptr) != 0; }

bool paintselection() {
    return mainglobals.paintidx >= 0 && (mainglobals.rectsel || mainglobals.lassosel);
}

// The paint forms act on the bitmap open for painting and its selection;
// without one they do nothing.
SInt16 paintcut() {
    if (!paintselection()) return 0;
    copybits();
    clearbits();
    return 0;
}
SInt16 paintcopy() {
    if (paintselection()) copybits();
    return 0;
}
SInt16 paintpaste() {
    if (mainglobals.paintidx >= 0) pastebits();
    return 0;
}
SInt16 paintclear() {
    if (paintselection()) clearbits();
    return 0;
}

struct refguard {
    objread* r;
    ~refguard() { writeobj(r); }
};

void deselectall(const windloc& w) {
    hilitespot(w.cardspots, hiliteunselect, 0);
    hilitespot(w.backspots, hiliteunselect, 0);
}

// The object reference after the command: its kind decides the form.
// Words after it give 19.
SInt16 readref(hier* path, atom* a, const UInt8* text, Handle vars, objread* ref) {
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, ref)) return err;
    if (!atend(a[used].token)) {
        writeobj(ref);
        *ref = objread{};
        return errextrawords;
    }
    return 0;
}

// The record of the card the reference reaches: the open window's own when
// it shows that card (its tool and background editing are current there).
windloc windowof(const objread& ref) {
    windloc w{};
    if (ref.location.window && getwind(ref.location.window, &w) && w.cardrec == ref.location.cardrec &&
        w.proj == ref.location.proj)
        return w;
    return ref.location;
}

// A keyword form: nothing may follow the keyword.
SInt16 keywordonly(const atom* a) { return atend(a[1].token) ? 0 : errsyntax; }

// Empties the object and card clipboards before a cut or a copy. A system
// clipboard the player has not looked at since it started is taken in
// first, as a start that read it would have: what the command copies then
// stays the player's clipboard until another program changes the system
// one, even when the command writes nothing there (a cut its delete
// messages stopped).
void emptyclipboards() {
    if (mainglobals.scrapseed == 0) checkscrap();
    emptyobjectclip();
    killcardclip();
}

// What cut and copy do to each kind of selection.
struct takeverb {
    SInt16 hook;
    SInt16 (*text)();
    SInt16 (*paint)();
    SInt16 (*objects)(const windloc*, SInt16*);
};

constexpr takeverb cutverb{hookcut, textcut, paintcut, objectcut};
constexpr takeverb copyverb{hookcopy, textcopy, paintcopy, objectcopy};

// Cut or copy with no word after it: an external's hook, the text
// selection, the paint selection, then the selected objects; a beep when
// none of them took anything.
SInt16 takeselection(const takeverb& verb) {
    SInt16 done = 0;
    if (hooktaken(verb.hook)) return 0;
    if (verb.text()) return 0;
    if (paintselection()) return verb.paint();
    if (mainglobals.curwind.tool >= objecttools) {
        if (SInt16 err = verb.objects(&mainglobals.curwind, &done)) return err;
        if (done) return 0;
    }
    // Nothing selected that the command could take.
    VLBeep();
    return 0;
}

// The keyword forms both verbs share; *handled is false for any other word.
SInt16 takekeyword(const takeverb& verb, const atom* a, bool* handled) {
    *handled = true;
    SInt16 done = 0;
    switch (a->token) {
    case tkendofline:
    case tkendoftext: return takeselection(verb);
    case tkobjects:
        if (SInt16 err = keywordonly(a)) return err;
        return verb.objects(&mainglobals.curwind, &done);
    case tktext:
        if (SInt16 err = keywordonly(a)) return err;
        (void)verb.text();
        return 0;
    case tkpaint:
        if (SInt16 err = keywordonly(a)) return err;
        return verb.paint();
    default: *handled = false; return 0;
    }
}

// Cut or copy of one part the reference names: it alone is selected first.
SInt16 takepart(const takeverb& verb, const objread& ref) {
    if (ref.kind != objpart) return errsyntax;
    const windloc w = windowof(ref);
    deselectall(w);
    selone(ref.partlist, ref.partindex);
    SInt16 done = 0;
    return verb.objects(&w, &done);
}

} // namespace

SInt16 comcut(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    emptyclipboards();
    atom* a = atoms + 1;
    bool handled = false;
    const SInt16 result = takekeyword(cutverb, a, &handled);
    if (handled) return result;
    if (a->token == tkempty) {
        if (SInt16 err = keywordonly(a)) return err;
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        return 0;
    }
    if (a->token == tkcard) {
        if (atend(a[1].token)) {
            if (SInt16 err = cardcopy(&mainglobals.curwind)) return err;
            return cardclear();
        }
        // Only a part of the card may follow: a card is cut by the bare keyword.
        if (whichobj(a, nullptr) != objpart) return errsyntax;
    }
    objread ref{};
    if (SInt16 err = readref(path, a, text, vars, &ref)) return err;
    refguard guard{&ref};
    return takepart(cutverb, ref);
}

SInt16 comcopy(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    emptyclipboards();
    atom* a = atoms + 1;
    bool handled = false;
    const SInt16 result = takekeyword(copyverb, a, &handled);
    if (handled) return result;
    objread ref{};
    if (SInt16 err = readref(path, a, text, vars, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind == objcard) {
        const windloc w = windowof(ref);
        return cardcopy(&w);
    }
    return takepart(copyverb, ref);
}

SInt16 compaste(hier*, atom* atoms, const UInt8*, Handle) {
    atom* a = atoms + 1;
    SInt16 done = 0;
    switch (a->token) {
    case tkendofline:
    case tkendoftext: {
        if (hooktaken(hookpaste)) return 0;
        if (SInt16 err = textpaste(&done, 1)) return err;
        if (done) return 0;
        const SInt16 result = pasteintofield(&done);
        if (done) return result;
        if (mainglobals.paintidx >= 0) return paintpaste();
        if (mainglobals.curwind.tool < objecttools) {
            VLBeep();
            return 0;
        }
        if (SInt16 err = objectpaste(&done)) return err;
        if (!done) VLBeep();
        return 0;
    }
    case tkobjects:
        if (SInt16 err = keywordonly(a)) return err;
        return objectpaste(&done);
    case tktext:
        if (a[1].token == tkwithout && a[2].token == tkstyle) {
            if (!atend(a[3].token)) return errsyntax;
            return textpaste(&done, 0);
        }
        if (SInt16 err = keywordonly(a)) return err;
        return textpaste(&done, 1);
    case tkpaint:
        if (SInt16 err = keywordonly(a)) return err;
        return paintpaste();
    case tkcard:
        if (SInt16 err = keywordonly(a)) return err;
        return cardpaste();
    default: return errsyntax;
    }
}

SInt16 comclear(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    // The delete command and the Backspace key hand over the words after the command.
    atom* a = atoms;
    switch (a->token) {
    case tkendofline:
    case tkendoftext:
        if (hooktaken(hookclear)) return 0;
        if (textclear()) return 0;
        if (paintselection()) return paintclear();
        if (mainglobals.curwind.tool < objecttools) {
            VLBeep();
            return 0;
        }
        return objectclear(&mainglobals.curwind);
    case tkresult:
        if (SInt16 err = keywordonly(a)) return err;
        if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
        return 0;
    case tkobjects:
        if (SInt16 err = keywordonly(a)) return err;
        return objectclear(&mainglobals.curwind);
    case tkfocushilite: {
        if (SInt16 err = keywordonly(a)) return err;
        const windloc& w = mainglobals.curwind;
        for (Handle list : {w.cardspots, w.backspots}) {
            for (Size i = 0, n = spotcount(list); i < n; ++i) {
                spot s = getspot(list, i);
                s.flags &= ~UInt32(spotfocushilite);
                putspot(list, i, s);
            }
        }
        if (w.window) drawedit(&w, nullptr);
        if (w.proj) {
            (void)changevir(w.proj, w.cardrec);
            (void)changevir(w.proj, w.backrec);
        }
        return 0;
    }
    case tktext:
        if (SInt16 err = keywordonly(a)) return err;
        (void)textclear();
        return 0;
    case tkpaint:
        if (SInt16 err = keywordonly(a)) return err;
        return paintclear();
    case tkcard:
        if (!atend(a[1].token)) break;
        return cardclear();
    case tkwindow:
        if (!atend(a[1].token)) break;
        if (mainglobals.curwind.plugin) return errrestrictedcommand;
        return deletecurrentwindow();
    default: break;
    }
    objread ref{};
    if (SInt16 err = readref(path, a, text, vars, &ref)) return err;
    refguard guard{&ref};
    if (ref.kind == objmenu) return deletemenu(&ref);
    if (ref.kind != objpart) return errsyntax;
    const windloc w = windowof(ref);
    deselectall(w);
    spot s = getspot(ref.partlist, ref.partindex);
    s.select = 1;
    putspot(ref.partlist, ref.partindex, s);
    return objectclear(&w);
}
