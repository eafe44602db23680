// Replacing the whole text of a styled field part (style 300 or 301) from
// plain text or from RTF: a record built for the moment takes the text and
// is packed into the part; the part's live record, if any, is disposed
// first. The caller writes the part back and redraws it.
#pragma once

#include "platform/files.h"
#include "platform/mactypes.h"
#include "storage/records.h"
#include "state/werec.h"

// Plain text: utf16 set for UTF-16 in host order, else 8-bit characters.
// Return-linefeed pairs and then lone linefeeds become returns. The text
// takes the style of the field's first character. 0 or 37.
[[nodiscard]] SInt16 importplaintext(spot* part, const void* text, SInt32 length, bool utf16);

// A text in the older stored form (a count of style runs, the runs, the
// text, the tail) as the field's whole text. 0 or 37.
[[nodiscard]] SInt16 importpackedtext(spot* part, Handle packed);

// Disposes of the part's live record, if any, and forgets it.
void dropliverecord(spot* part);

// The field gets a live record again after its text was replaced: one made
// from the stored text as the field's records are, marked changed. Short of
// memory it goes on without one.
void renewliverecord(spot* part);

// RTF read into a new record configured like the field: from the data, or
// when data is null from the open file refnum (package names the folder of
// an RTFD package for its attachments; may be null). A file's objects are
// announced to the field the owner words (mainglobals.newobjdata, newobjkind,
// newobjextra) name, which are cleared afterwards. After a file, or with
// returns set, every linefeed becomes a return. A reader failure leaves the
// part unchanged: 37 for memory, 191 for anything else.
[[nodiscard]] SInt16 importrtf(spot* part, Handle data, SInt16 refnum, const FSSpec* package,
                               bool returns = false);

// RTF read into a record over its selection: from the data, or when data is
// null from the open file refnum (package as for importrtf). 0 or the
// reader's error.
long readrtfatselection(WEReference we, Handle data, SInt16 refnum, const FSSpec* package);

// A document (13 HTML, 18 Word, 19 Word XML, 20 web archive data, 21 a web
// archive file's HFS path) turned into a temporary RTFD package: the handle
// then holds the package's POSIX path. 0, or nonzero when no conversion did.
[[nodiscard]] SInt16 documenttortfd(SInt16 kind, Handle data);
// HTML turned into a temporary RTFD package, its relative references
// resolved against base (the POSIX path of a folder): as documenttortfd.
[[nodiscard]] SInt16 htmlandbasetortfd(Handle html, Handle base);
// PDF data turned into RTF in place: true when it now holds RTF.
bool pdftortf(Handle data);

// Every linefeed of the record's text becomes a return, in place.
void linefeedstoreturns(WEReference we);

// A record to build a styled text in (destination and view 1024 by 768,
// drawing held); null when memory is short. Disposed with the second call.
WEReference newscratchrecord();
void disposescratchrecord(WEReference we);
