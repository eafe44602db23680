// The callback table, filled from its rows (foundation/callbacks.def). Slots
// whose procedure does not exist yet hold null, as do the slots that are null
// by design.
#include "foundation/callbacks.h"

#include "appshell/callbackslots.h"
#include "appshell/dispatch.h"
#include "card/cardwindow.h"
#include "card/creation.h"
#include "card/fieldactivation.h"
#include "card/fieldscrollbar.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/painting.h"
#include "card/scrollbars.h"
#include "card/textgraphics.h"
#include "card/tools.h"
#include "card/wheel.h"
#include "card/windowshape.h"
#include "externals/appleevents.h"
#include "externals/externalservices.h"
#include "externals/pictures.h"
#include "externals/xcall.h"
#include "files/dialogs.h"
#include "files/locate.h"
#include "foundation/convert.h"
#include "foundation/flush.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "media/movies.h"
#include "media/sound.h"
#include "media/speech.h"
#include "media/tunes.h"
#include "properties/actingglobals.h"
#include "properties/backdrop.h"
#include "properties/pictures.h"
#include "properties/projectresources.h"
#include "properties/userprops.h"
#include "properties/windowprops.h"
#include "render/compose.h"
#include "render/controlanimation.h"
#include "render/controlmenus.h"
#include "render/controls.h"
#include "render/fieldgeometry.h"
#include "render/fields.h"
#include "render/geometry.h"
#include "render/hittest.h"
#include "render/lists.h"
#include "render/picturecache.h"
#include "render/picturedraw.h"
#include "script/indent.h"
#include "script/keywords.h"
#include "shell/handlers.h"
#include "shell/messagebox.h"
#include "shell/utilities.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/fieldtext.h"
#include "storage/packing.h"
#include "storage/partpredicates.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "textengine/we.h"
#include "textengine/wehooks.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <type_traits>

// Indexed directly by slot number. Static storage starts out zeroed, so a slot that no row fills
// reads as null rather than as a stray address.
ProcPtr carbonproctable[carbonprocslots];

namespace {

// Drops the procedure's own type so that functions of different signatures fit in one array.
// Whoever calls through a slot must first cast back to the exact type, since a call through
// another type is undefined.
template <class F> ProcPtr proc(F* f) { return reinterpret_cast<ProcPtr>(f); }

using unary = double (*)(double);
using binary = double (*)(double, double);

// One row of the list below. The number must lie from 0 to carbonprocslots - 1, because
// initcarbonprocs indexes the table with it unchecked.
struct slot {
    SInt16 number;
    ProcPtr procedure;
};

// Every slot that is filled, by number.
const slot filled[] = {
#define SLOT(number, procedure) {number, proc(procedure)},
#define CALLED(number, name, type, procedure) {number, proc(procedure)},
#include "foundation/callbacks.def"
};

} // namespace

// A typed slot holds a procedure of exactly its type.
#define CALLED(number, name, signature, procedure)                                                 \
    static_assert(std::is_same_v<decltype(&procedure), callbacks::name::type>,                     \
                  "slot " #number " holds " #procedure ", of another type");
#include "foundation/callbacks.def"

// Has to run before a slot is looked up or called, as until then the whole table is null.
void initcarbonprocs() {
    for (const slot& s : filled) carbonproctable[s.number] = s.procedure;
    // Runs after the loop, so for a number present in both sets of rows the clipboard or command
    // procedure would be the one that stays.
    clientcallbackslots(carbonproctable);
    mainglobals.procs = static_cast<void*>(carbonproctable);
}

// Null means either a number outside the table or a slot left empty, so callers must test the
// result before calling it. For example, -1 and carbonprocslots itself both give null without the
// table being read.
void* procaddress(SInt16 n) {
    return n >= 0 && n < carbonprocslots ? reinterpret_cast<void*>(carbonproctable[n]) : nullptr;
}

// Returns the count of characters written without the closing null, or a negative number on
// failure: "%d" with 45 returns 2 but fills 3 bytes. No size is passed, so the buffer must have
// room for the whole text and its null.
int mysprintf(char* buffer, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vsprintf(buffer, format, arguments);
    va_end(arguments);
    return result;
}

// Returns how many items were stored, which can be fewer than the format asks for, or EOF when the
// text ends before the first conversion.
int mysscanf(const char* text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    int result = std::vsscanf(text, format, arguments);
    va_end(arguments);
    return result;
}

// For callers that already hold a va_list. The list is used up by the call, so the caller must end
// it and not read from it again.
int myvsprintf(char* buffer, const char* format, va_list arguments) { return std::vsprintf(buffer, format, arguments); }
int myvsscanf(const char* text, const char* format, va_list arguments) { return std::vsscanf(text, format, arguments); }

// The flag word that would drop stored parts of the given kinds; nothing in the
// player sets it, so every part is kept.
namespace {
UInt32 mustdie = 0;
}
// One shared bit is enough: if the word were 4, a mask of 6 would give 1 and a mask of 3 would
// give 0. The answer is reduced to 1 or 0 so that a match on the top bit does not turn into a
// negative int.
int theyMustDie(UInt32 mask) { return (mustdie & mask) ? 1 : 0; }
