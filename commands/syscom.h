// The built-in command dispatcher. A statement or message that no script
// handler and no external command took comes here with its atoms; the
// command word's token picks the handler. Words without built-in behaviour
// (system messages such as "mouseUp") succeed without effect.
//
// Every command handler takes the same four arguments: the script level
// running the statement, the atom of the command word, the script text the
// atoms point into and the running handler's variable table; it answers 0,
// a script error number, or a negative interpreter status.
#pragma once

#include "foundation/errors.h"
#include "platform/mactypes.h"

struct atom;
struct hier;

using comproc = SInt16 (*)(hier* path, atom* atoms, const UInt8* text, Handle vars);

// Restricted mode refuses a command, a function or a property with
// errrestrictedcommand, errrestrictedfunction or errrestrictedproperty.

// Runs the built-in command of the statement. 175 for "edit", and for the
// commands refused while the current window is restricted; 1 for a word
// that is no command; positive errors of handlers have their position
// recorded as the run's first error.
SInt16 syscom(hier* path, atom* atoms, const UInt8* text, Handle vars);
// Words without a handler: 0 for the end of the line and every command and
// message word, 1 for anything else.
SInt16 comothers(hier* path, atom* atoms, const UInt8* text, Handle vars);

// --- command handlers, by family -------------------------------------------------
#define VELMORA_COMMAND(name) SInt16 name(hier* path, atom* atoms, const UInt8* text, Handle vars)
// Container and arithmetic commands (commands/container.h)
VELMORA_COMMAND(comarith);
VELMORA_COMMAND(comdelete);
VELMORA_COMMAND(comget);
VELMORA_COMMAND(comput);
VELMORA_COMMAND(computmsg);
// Show and hide
VELMORA_COMMAND(comshow);
VELMORA_COMMAND(comhide);
// Screen locking and visual effects
VELMORA_COMMAND(comlock);
VELMORA_COMMAND(comunlock);
VELMORA_COMMAND(comvisi);
// Go, open, help and window commands
VELMORA_COMMAND(comgo);
VELMORA_COMMAND(comopen);
VELMORA_COMMAND(comhelp);
VELMORA_COMMAND(comreset);
VELMORA_COMMAND(comsetwindow);
// Key and wheel message defaults
VELMORA_COMMAND(comarrow);
VELMORA_COMMAND(comenter);
VELMORA_COMMAND(comentermsg);
VELMORA_COMMAND(comwekeyinfield);
VELMORA_COMMAND(comkeystroke);
VELMORA_COMMAND(comousewheel);
VELMORA_COMMAND(comweretin);
VELMORA_COMMAND(comreturn);
VELMORA_COMMAND(comspin);
VELMORA_COMMAND(comtab);
// Simulated mouse and typing
VELMORA_COMMAND(comclick);
VELMORA_COMMAND(comclickfieldobject);
VELMORA_COMMAND(comdblclickfieldobject);
VELMORA_COMMAND(comdrag);
VELMORA_COMMAND(comtype);
VELMORA_COMMAND(comcontextclick);
VELMORA_COMMAND(compick);
// Rotate, cycle, group and ungroup
VELMORA_COMMAND(comcycle);
VELMORA_COMMAND(comrotate);
VELMORA_COMMAND(comgroup);
VELMORA_COMMAND(comungroup);
// Inserted scripts, picture filters and movie removal
VELMORA_COMMAND(cominsert);
VELMORA_COMMAND(comremove);
VELMORA_COMMAND(enablefilters);
// User properties
VELMORA_COMMAND(comdefine);
// Tool choice, flush, notify, script error and listening
VELMORA_COMMAND(comchoose);
VELMORA_COMMAND(comflush);
VELMORA_COMMAND(comhistory);
VELMORA_COMMAND(comnotify);
VELMORA_COMMAND(comerror);
VELMORA_COMMAND(comstartstop);
// Media, speech, launch, import and volumes
VELMORA_COMMAND(comautosize);
VELMORA_COMMAND(combeep);
VELMORA_COMMAND(comimport);
VELMORA_COMMAND(comlaunch);
VELMORA_COMMAND(complay);
VELMORA_COMMAND(comsay);
VELMORA_COMMAND(comunmount);
VELMORA_COMMAND(comtrace);
// Find, sort, select, move, convert, wait and list keys
VELMORA_COMMAND(comfind);
VELMORA_COMMAND(comselect);
VELMORA_COMMAND(comsort);
VELMORA_COMMAND(comove);
VELMORA_COMMAND(comconvert);
VELMORA_COMMAND(comlistkey);
VELMORA_COMMAND(comwait);
// Close, quit, do, reshape and grab; RTF merge and the About box
VELMORA_COMMAND(comclose);
VELMORA_COMMAND(comdo);
VELMORA_COMMAND(comgrab);
VELMORA_COMMAND(comenukey);
VELMORA_COMMAND(comquit);
VELMORA_COMMAND(comreshape);
VELMORA_COMMAND(comdisplay);
VELMORA_COMMAND(comRTFmerge);
// Project storage
VELMORA_COMMAND(compact);
VELMORA_COMMAND(comnew);
// Application shell: menus, protection, sending
VELMORA_COMMAND(comdomenu);
VELMORA_COMMAND(comenabdisab);
VELMORA_COMMAND(compopup);
VELMORA_COMMAND(comprotect);
VELMORA_COMMAND(comunprotect);
VELMORA_COMMAND(comsend);
// Card display: card stack, revert, save
VELMORA_COMMAND(compop);
VELMORA_COMMAND(compush);
VELMORA_COMMAND(comrevert);
VELMORA_COMMAND(comsave);
// Properties
VELMORA_COMMAND(comset);
// Files and dialogs
VELMORA_COMMAND(comalert);
VELMORA_COMMAND(comanswer);
VELMORA_COMMAND(comask);
VELMORA_COMMAND(comsetdialogitem);
// Clipboard and drag-and-drop
VELMORA_COMMAND(combring);
VELMORA_COMMAND(comclone);
VELMORA_COMMAND(comcopy);
VELMORA_COMMAND(comcut);
VELMORA_COMMAND(compaste);
VELMORA_COMMAND(comredo);
VELMORA_COMMAND(comshuffle);
VELMORA_COMMAND(comundo);
VELMORA_COMMAND(comclear);
// Rich text export
VELMORA_COMMAND(comexport);
// Multimedia, user files and printing
VELMORA_COMMAND(comdial);
VELMORA_COMMAND(comprint);
VELMORA_COMMAND(comread);
VELMORA_COMMAND(comrecord);
VELMORA_COMMAND(comwrite);
// Externals and inter-application events
VELMORA_COMMAND(comappleevent);
VELMORA_COMMAND(comreply);
VELMORA_COMMAND(comrequest);
#undef VELMORA_COMMAND
