// Text services of the desktop: the documents through which input methods
// talk to an application's text (inline input). The host's input method
// reaches the active document through veltextservices: each change of its
// composition becomes a 'tsvc' 'updt' event with the document's refcon under
// 'refc', dispatched at once (AEDispatchEvent) to the application's handler.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"

#include <string_view>

// A new document that takes the interfaces given (the text engine asks for
// 'tsvc'); refcon comes back with the document's events.
[[nodiscard]] OSErr NewTSMDocument(SInt16 interfaceCount, const OSType* interfaceTypes, TSMDocumentID* document,
                     SInt32 refcon);
OSErr DeleteTSMDocument(TSMDocumentID document);
// The active document receives the input methods' events.
OSErr ActivateTSMDocument(TSMDocumentID document);
OSErr DeactivateTSMDocument(TSMDocumentID document);
// Asks the input method to confirm the document's running input: it then
// sends an update that confirms everything, before this returns.
[[nodiscard]] OSErr FixTSMDocument(TSMDocumentID document);

namespace veltextservices {

// The input method's composition changed (Mac Roman text, the caret that
// many bytes into it): an update with the text unconfirmed, highlighted as
// raw text, and the caret. An empty text ends the composition with nothing
// confirmed. False when no document is active (nothing is sent).
bool compose(std::string_view text, SInt32 caret);
// The input method confirmed text: while a composition runs in the active
// document, an update confirming the whole text, and true; otherwise false
// (the host types the text as keys).
bool commit(std::string_view text);
// Whether a composition runs in the active document.
bool composing();
TSMDocumentID activedocument();
// Forgets every document (tests).
void reset();

} // namespace veltextservices
