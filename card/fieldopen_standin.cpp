// Stand-in: field activation replaces this file. A field opens with its own text record (built as
// when it is drawn), all of its text selected by the caller, and "openField"; it closes with its text
// packed back and "closeField" or "leaveField". Typing goes straight to the engine's key handling.
#include "card/fieldactivation.h"
#include "card/fieldgeometry.h"
#include "card/textediting.h"
#include "foundation/errors.h"
#include "foundation/partpredicates.h"
#include "platform/standins.h"
#include "render/fields.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/windowlist.h"
#include "storage/fieldtext.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "textengine/we.h"

namespace {

const UInt8* pstr(const char* text) { return reinterpret_cast<const UInt8*>(text); }

} // namespace

SInt16 putupfield(WindowRef window, Handle list, SInt16 index) {
    VELMORA_STANDIN();
    if (!list || index < 0 || index >= entrycount<spot>(list)) return 0;
    spot part = loadentry<spot>(list, index);
    if (part.cls != 2 || !usesnewtext(&part)) return 0;
    WEReference we(part.textrec);
    if (!we) {
        LongRect dest, view;
        longdestview(&part, &dest, &view);
        we = westupidertext(&dest, &view, &part, fieldisreadonly(&part), fieldismonostyle(&part));
        if (!we) return errnomemory;
        storeentry(list, index, part);
    }
    WEActivate(we);
    mainglobals.fieldidx = index;
    mainglobals.fieldspots = list;
    mainglobals.fieldwind = window;
    mainglobals.fieldwe = we;
    mainglobals.fieldchanged = 0;
    return SInt16(spotsend(0, list, index, pstr("\011openField"), window));
}

namespace {

// Closes the open field without messages: its text packed back when it was
// changed. Whether it was changed.
bool closeopenfield() {
    if (mainglobals.fieldidx < 0) return false;
    const Handle list = mainglobals.fieldspots;
    const SInt16 index = mainglobals.fieldidx;
    const WindowRef window = mainglobals.fieldwind;
    const WEReference we = mainglobals.fieldwe;
    const bool edited = mainglobals.fieldchanged || (we && GetWERecDirtyFlag(we));
    mainglobals.fieldidx = -1;
    mainglobals.fieldspots = Handle();
    mainglobals.fieldwind = 0;
    mainglobals.fieldwe = WEReference();
    mainglobals.fieldchanged = 0;
    if (we) WEDeactivate(we);
    if (we && edited && list && index < entrycount<spot>(list)) {
        spot part = loadentry<spot>(list, index);
        wenewpacktext(&part, we);
        SetWERecDirtyFlag(we, 0);
        storeentry(list, index, part);
        windloc w{};
        if (getwind(window, &w)) (void)changevir(w.proj, list == w.backspots ? w.backrec : w.cardrec);  // as a save would
    }
    return edited;
}

} // namespace

SInt16 putdownfield() {
    VELMORA_STANDIN();
    if (mainglobals.fieldidx < 0) return 0;
    const Handle list = mainglobals.fieldspots;
    const SInt16 index = mainglobals.fieldidx;
    const WindowRef window = mainglobals.fieldwind;
    const bool edited = closeopenfield();
    return SInt16(spotsend(0, list, index, pstr(edited ? "\012closeField" : "\012leaveField"), window));
}

void wekey(SInt16 character, WEReference we) {
    VELMORA_STANDIN();
    if (!we) return;
    WEKey(character, mainglobals.event.modifiers, we);
    SetWERecDirtyFlag(we, 1);
}
