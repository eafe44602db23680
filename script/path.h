// Delivering messages to objects: each sender builds the message path of its
// target (front scripts, the target and its containers, back scripts, the
// shared project) from the script cache, hands it to sendmes and cleans up:
// the enclosing send's path pointer, the target text and the current window
// are restored, the levels released, and a script error reported once the
// outermost send has ended.
//
// Three forms per target: the eval form takes a tokenized message (atoms,
// the text they refer to, the variable table of its arguments, and a value
// for a function's result or null); the send form takes a length-prefixed
// message, the long form a text handle. Results are 0, a positive error, or
// a status of sendmes (-1000 passed, -998 exit to top, -991 moved).
#pragma once

#include "foundation/atom.h"
#include "foundation/fred.h"
#include "platform/mactypes.h"
#include "platform/memory.h"
#include "platform/windows.h"

#include <span>

struct hier;
struct level;
struct objread;
struct windloc;

// The number of elements of a message path: 4 + 6 front slots, up to six
// object levels plus the run-handler level, 4 + 6 back slots and the shared
// project.
constexpr int pathlength = 27;

// --- eval forms ----------------------------------------------------------
[[nodiscard]] OSErr cardeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode,
               SInt16 evaluate);
[[nodiscard]] OSErr spoteval(Handle partlist, SInt16 index, atom* atoms, const UInt8* text, Handle vars, fred* result,
               WindowRef window, SInt16 mode);
[[nodiscard]] OSErr backeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode);
[[nodiscard]] OSErr windeval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode);
[[nodiscard]] OSErr fileval(atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window, SInt16 mode);
[[nodiscard]] OSErr shareval(atom* atoms, const UInt8* text, Handle vars, fred* result, SInt16 mode);
[[nodiscard]] OSErr menueval(Handle menu, atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window,
               SInt16 mode);
[[nodiscard]] OSErr dockmenueval(Handle menu, atom* atoms, const UInt8* text, Handle vars, fred* result, WindowRef window,
                   SInt16 mode);
[[nodiscard]] OSErr itemeval(Handle menu, SInt16 item, atom* atoms, const UInt8* text, Handle vars, fred* result,
               WindowRef window, SInt16 mode);
[[nodiscard]] OSErr dockitemeval(Handle menu, SInt16 item, atom* atoms, const UInt8* text, Handle vars, fred* result,
                   WindowRef window, SInt16 mode);

// --- send and long forms (mode 1, a new empty variable table) -------------
// cardsend and spotsend answer 0 at once while messages are locked, unless
// their mode is 2.
[[nodiscard]] OSErr cardsend(ConstStr255Param message, SInt16 mode, WindowRef window);
[[nodiscard]] OSErr cardsendlong(Handle message, SInt16 mode, WindowRef window);
[[nodiscard]] OSErr spotsend(SInt16 mode, Handle partlist, SInt16 index, ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr spotsendlong(SInt16 mode, Handle partlist, SInt16 index, Handle message, WindowRef window);
// The same along the path of the card a window record names, made the
// current window record for the send, whether or not a window shows that
// card (a part just made on another card); messages locked or not.
[[nodiscard]] OSErr cardsendat(const windloc& location, ConstStr255Param message);
[[nodiscard]] OSErr spotsendat(const windloc& location, Handle partlist, SInt16 index, ConstStr255Param message);
[[nodiscard]] OSErr spotsendatlong(const windloc& location, Handle partlist, SInt16 index, Handle message);
[[nodiscard]] OSErr backsend(ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr backsendlong(Handle message, WindowRef window);
[[nodiscard]] OSErr windsend(ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr windsendlong(Handle message, WindowRef window);
[[nodiscard]] OSErr filesend(ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr filesendlong(Handle message, WindowRef window);
[[nodiscard]] OSErr sharesend(ConstStr255Param message);
[[nodiscard]] OSErr sharesendlong(Handle message);
[[nodiscard]] OSErr menusend(Handle menu, ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr menusendlong(Handle menu, Handle message, WindowRef window);
[[nodiscard]] OSErr dockmenusend(Handle menu, ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr dockmenusendlong(Handle menu, Handle message, WindowRef window);
[[nodiscard]] OSErr itemsend(Handle menu, SInt16 item, ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr itemsendlong(Handle menu, SInt16 item, Handle message, WindowRef window);
[[nodiscard]] OSErr dockmenuitemsend(Handle menu, SInt16 item, ConstStr255Param message, WindowRef window);
[[nodiscard]] OSErr dockmenuitemsendlong(Handle menu, SInt16 item, Handle message, WindowRef window);

// While one lives, a send that is the outermost one reports no script error
// of its own: its caller reports what the send answers, or not.
class heldreports {
public:
    heldreports();
    ~heldreports();
    heldreports(const heldreports&) = delete;
    heldreports& operator=(const heldreports&) = delete;
};

// --- generic senders -----------------------------------------------------
// The current card of the current window, for externals, inter-application
// events, do-as-message and subroutine calls; no error report.
[[nodiscard]] OSErr xcomsend(ConstStr255Param message, Handle vars, SInt16 mode);
[[nodiscard]] OSErr xcomsendlong(Handle message, Handle vars, SInt16 mode);
// Runs a piece of script as a handler in the current card's path.
[[nodiscard]] OSErr handlesend(ConstStr255Param body);
[[nodiscard]] OSErr handlesendlong(Handle body);
// Evaluates an expression in the current card's context: 0, 19 (words left
// over), 2 (a single word that consulted a user property) or the
// evaluator's error.
[[nodiscard]] OSErr evalsend(ConstStr255Param expressiontext, fred* result);
[[nodiscard]] OSErr evalsendlong(Handle expressiontext, fred* result);
// A line typed into the message box, run against the current card of the
// window the message-box way: an expression shows its value; anything else
// runs as a statement whose variables are the global variables, so that what
// one line puts into a variable (or "it") the next can read. The text line
// keeps what the statement left in it.
[[nodiscard]] OSErr messageboxline(Handle line, WindowRef window);
// The do command: sends from the given running level onwards.
[[nodiscard]] OSErr meesend(ConstStr255Param message, Handle vars, level* from);
[[nodiscard]] OSErr meesendlong(Handle message, Handle vars, level* from);
// The same for messages that buildlongmess has tokenized, in order until one
// answers a status; they stay the caller's and may be sent again.
struct tokenizedmessage {
    HandleGuard stop, atoms;
};
[[nodiscard]] OSErr meesendtokens(std::span<tokenizedmessage> messages, Handle vars, level* from);

// --- small operations ----------------------------------------------------
// Tokenizes a message for a later eval-form call; both handles go to the caller.
[[nodiscard]] OSErr buildmess(ConstStr255Param message, Handle* text, Handle* atoms);
[[nodiscard]] OSErr buildlongmess(Handle message, Handle* text, Handle* atoms);
// Types every ordinary entry (-1) of the global table as a global (-2).
void localtoglobal();
// Sets the transition point (transitionLoc) for a target, or (0, 0).
void setranloctoread(const objread* reference);
// Makes the target-name buffer; 37 without memory.
[[nodiscard]] OSErr initface();
