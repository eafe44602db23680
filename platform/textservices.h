// Text services of the desktop: the documents through which input methods
// talk to an application's text (inline input).
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

// A new document that takes the interfaces given (the text engine asks for
// 'tsvc'); refcon comes back with the document's events.
OSErr NewTSMDocument(SInt16 interfaceCount, const OSType* interfaceTypes, TSMDocumentID* document,
                     SInt32 refcon);
OSErr DeleteTSMDocument(TSMDocumentID document);
// The active document receives the input methods' events.
OSErr ActivateTSMDocument(TSMDocumentID document);
OSErr DeactivateTSMDocument(TSMDocumentID document);
// Asks the input method to confirm the document's running input (it then
// sends an update that confirms everything).
OSErr FixTSMDocument(TSMDocumentID document);
