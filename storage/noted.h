// The notes of failures nobody waits for, and the texts of the fatal errors
// they share with the end of the process (string list 1001).
#pragma once

#include "platform/mactypes.h"

#include <string>

// A storage failure where no caller waits for a status (records given back,
// a project flushed after its changes were made): written to the terminal
// with the text of what the error means, and the player goes on; the next
// save or close of the project meets the failure again. A failure that a
// running command answers (storage/vir.h, WriteBackWatch) is not written:
// the command's error tells it. Answers the status.
OSErr noteerr(OSErr status);

// What a failure of the project's storage means, as noteerr writes it: the
// text of its fatal item, else its error text (an error number whose text
// covers another meaning too says the storage one here).
std::string storagemeaning(OSErr status);

// The item of string list 1001 for a fatal status.
SInt16 fatalitem(OSErr status);
// A string-list item with ^0 replaced by the parameter (none when null).
std::string itemtext(SInt16 list, SInt16 item, ConstStr255Param parameter);
