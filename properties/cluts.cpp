// The colour table of a card or background: its ID number in the record,
// the parts' colour numbers remapped when it changes, and the open window's
// copy of the table kept in step.
#include "card/cardwindow.h"
#include "card/scrollbars.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/geometry.h"
#include "foundation/nomemory.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/projectresources.h"
#include "properties/properties.h"
#include "script/operands.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/partcolours.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <cstring>

namespace props {

namespace {

constexpr SInt32 defaultclut = -31234;
constexpr SInt32 colourreserve = 40000;
// Error 101 is the number scripts see for a colour table set while colour
// drawing is off.

// Copies the bytes of source into target (both colour tables): false when
// the target cannot grow.
bool copytable(Handle source, Handle target) {
    if (!source || !target) return false;
    const Size n = GetHandleSize(source);
    SetHandleSize(target, n);
    if (MemError() != noErr || GetHandleSize(target) != n) return false;
    std::memcpy(deref(target), derefread(source), std::size_t(n));
    return true;
}

// The ID a value names: a 'clut' resource of the projects by number or name,
// else -31234 or "default", 0 or "system". False for anything else.
bool clutid(starfile* project, ConstStr255Param s, SInt32* id, SInt16* err) {
    *err = 0;
    const SInt16 found = findrez(project, FOUR_CHAR_CODE("clut"), s, id);
    if (found == 0) return true;
    if (found != 1) {
        *err = found;
        return false;
    }
    SInt32 n = 0;
    const bool number = stringtolong(s, &n) == 0;
    if ((number && n == defaultclut) || sameword(s, "default")) {
        *id = defaultclut;
        return true;
    }
    if ((number && n == 0) || sameword(s, "system")) {
        *id = 0;
        return true;
    }
    return false;
}

} // namespace

SInt16 propclut(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    heldref held;
    if (SInt16 err = getfront(h, tokens, text, vars, count, &held.ref, 0, nullptr)) return err;
    held.held = true;
    const windloc& w = held.ref.location;
    Handle record;
    if (held.ref.kind == objcard) record = w.card;
    else if (held.ref.kind == objback) record = w.back;
    else return errsyntax;
    return longtonewfred(clutidof(record), value);
}

SInt16 setclut(hier* h, atom* tokens, const UInt8* text, Handle vars, UInt16) {
    if (!mainglobals.colorworld) return errclutnocolour;
    if (nomemory(colourreserve)) return errnomemory;
    heldvalue value;
    heldref held;
    if (SInt16 err = setprotocol(h, tokens, text, vars, &value.value, &held.ref)) return err;
    held.held = true;
    objread& ref = held.ref;
    const bool card = ref.kind == objcard;
    if (!card && ref.kind != objback) return errsyntax;
    windloc& w = ref.location;
    Handle record = card ? w.card : w.back;
    if (!record) return card ? errnocard : errnobackground;
    Str255 s{};
    fredtostring(&value.value, s);
    SInt32 id = 0;
    SInt16 err = 0;
    if (!clutid(w.proj, s, &id, &err)) {
        if (err) return err;
        if (mainglobals.result) (void)stringtohand(resultstr(resultnocursor), mainglobals.result);
        return 0;
    }
    HandleGuard table;
    {
        Handle fetched;
        getclut(w.proj, id, &fetched);
        table.reset(fetched);
    }
    if (!table.get()) return errnomemory;
    const Handle saved = mainglobals.curclut;
    mainglobals.curclut = table.get();
    addsearch(1);
    Handle& old = card ? w.cardclut : w.backclut;
    Handle parts = card ? w.cardspots : w.backspots;
    if (old) changecolor(parts, 0, spotcount(parts), CTabHandle(old));
    delsearch(1);
    mainglobals.curclut = saved;
    if (old) (void)copytable(table.get(), old);
    setclutid(record, id);
    noteerr(changevir(w.proj, card ? w.cardrec : w.backrec));
    // The open window showing this card or background keeps its own copy of
    // the table: it takes the new one, and the window is drawn again whole.
    windloc open{};
    if (w.window && IsValidWindowPtr(w.window) && getwind(w.window, &open) &&
        (card ? open.cardrec == w.cardrec : open.backrec == w.backrec)) {
        Handle& mine = card ? open.cardclut : open.backclut;
        if (!mine || !copytable(table.get(), mine)) return errnomemory;
        putwind(open.window, &open);
        buildpalette();
        drawframe(open.window);
    }
    return 0;
}

} // namespace props
