// Browse clicks in fields: list fields, the scroll bar of a field that is not
// open, opening a field for editing, and the click texts of locked fields.
#pragma once

#include "platform/mactypes.h"
#include "textengine/weobjects.h"

// The browse click on a field part (class 2) of the list: a status, or
// fieldtrack when the field is to be tracked as any other part (a locked
// field, after its click texts were made).
enum : SInt16 { fieldtrack = -993 };
[[nodiscard]] SInt16 fieldclick(Handle parts, SInt16 n, Point where, SInt16 sender);
// Empties clickText, clickLine and clickChunk and clears the clicked object.
void clearclicks();
// The embedded object that a locked field's click texts found under the
// click, before the field is tracked: "clickFieldObject" for a picture, and
// for a link when the mouse is let go of over it. True when the message
// went (*status its status): the click ends there.
[[nodiscard]] bool fieldobjectclick(Handle parts, SInt16 n, SInt16* status);
// A click in a field's text or scroll bar: the status; *textclick (when
// given) is set when the click went to the text.
[[nodiscard]] SInt16 scrollclick(Handle parts, Point where, SInt16* textclick);
// Sends "clickFieldObject index, id, "KIND"" to part n of the list, with the
// link's target and text (when given) as two more parameters: their values
// reach the handler as they are, never read as script.
[[nodiscard]] OSErr clickfieldobject(Handle parts, SInt16 n, UInt32 index, UInt32 id, UInt32 kind, Handle target, Handle text);
// Sends a field object's message (the engine's sender): "name index" or
// "name index, id, "KIND"", then its texts as further parameters whose values
// reach the handler as they are. A failed "newFieldObject" handler is
// reported as a script error.
[[nodiscard]] OSErr sendfieldobject(const WEFieldObjectMessage& message);
// Makes sendfieldobject the engine's sender of field object messages (start-up).
void installfieldobjectsender();

// While one lives, the "newFieldObject" messages wait, each with its field
// held by its ID: they go when the last one ends, each to its field where it
// is then (none when it is gone). A text read into a field (rich text, a
// merge) is read into a record of its own, which goes into the part once
// the read is over: its objects are announced once they are the field's,
// and no handler runs while the part is being rewritten. drop forgets those
// waiting (the read failed: the field keeps its text).
class heldannouncements {
public:
    heldannouncements();
    ~heldannouncements();
    heldannouncements(const heldannouncements&) = delete;
    heldannouncements& operator=(const heldannouncements&) = delete;
    void drop();

private:
    bool dropped_ = false;
};
