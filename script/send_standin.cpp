// Stand-in: message sending (script/send.cpp) replaces this file.
#include "script/send_standin.h"

#include "commands/syscom.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/atom.h"
#include "script/tokenizer.h"

// Runs one message as a built-in command: the string is copied to a handle, atomized, and its
// atoms go to syscom without a path. A failed copy or allocation answers 37; an atomizing error is
// passed back.
SInt16 cardsend(ConstStr255Param message, SInt16, WindowRef) {
    Handle text;
    if (stringtonewstoph(message, &text)) return 37;
    HandleGuard guard(text);
    HandleGuard atoms(NewHandle(8 * sizeof(atom)));
    if (!atoms.get()) return 37;
    if (OSErr err = atomize(text, atoms.get(), nullptr)) return static_cast<SInt16>(err);
    return static_cast<SInt16>(syscom(nullptr, derefas<atom>(atoms.get()), text, Handle()));
}
