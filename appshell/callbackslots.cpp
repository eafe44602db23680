// The callback table's procedures of the clipboard and command layers.
#include "appshell/callbackslots.h"

#include "clipboard/clipboardservices.h"
#include "clipboard/draghandlers.h"
#include "clipboard/gather.h"
#include "clipboard/textdrag.h"
#include "commands/findtext.h"
#include "commands/group.h"
#include "commands/userprops.h"

#include <type_traits>

// The cast in clientcallbackslots would accept any function, so this pass over the rows compares
// each typed procedure with its slot's declared type and stops the build on a mismatch.
#define CLIENTCALLED(number, name, signature, procedure)                                           \
    static_assert(std::is_same_v<decltype(&procedure), callbacks::name::type>,                     \
                  "slot " #number " holds " #procedure ", of another type");
#include "foundation/callbacks.def"

// Writes just the slots its rows name and leaves the others as they were, so the table must
// already span each of those numbers.
void clientcallbackslots(ProcPtr* table) {
// Rows of this kind carry no signature, so their procedures are stored without a type check.
#define CLIENTSLOT(number, procedure) table[number] = reinterpret_cast<ProcPtr>(procedure);
#define CLIENTCALLED(number, name, type, procedure)                                                \
    table[number] = reinterpret_cast<ProcPtr>(procedure);
#include "foundation/callbacks.def"
}
