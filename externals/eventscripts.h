// The script requests other programs send in events: statements to run
// ('misc' 'dosc'), an expression to evaluate ('misc' 'eval'), a subroutine
// call ('ascr' 'psbr') and a named message with data ('ANSR' 'MARI'). Grave
// accents in their texts stand for double quotes.
#pragma once

#include "platform/appleevents.h"
#include "platform/mactypes.h"

// Performs the request of the event in the current card's context: its
// status (0, or a script error); a value goes into the reply's '----'.
[[nodiscard]] SInt16 scriptrequest(AEEventClass eventClass, AEEventID eventID, const AppleEvent* event, AppleEvent* reply);
// Puts an action's error into the reply: 'errn' the number, 'errs' its text.
void errorreply(AppleEvent* reply, SInt16 err);
