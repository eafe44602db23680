// Stand-in: putting values into containers replaces this file.
#include "foundation/pututil.h"

#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"
#include "storage/objread.h"

SInt16 pututil(objread* ref, fred* value, UInt16 preposition) {
    // A whole variable takes the value as it is, without a detour through text. Like the path
    // below, this one releases both values.
    if (preposition == tkinto && ref->contkind == 1 && !ref->chunkflag) {
        SInt16 err = fredtofred(value, &ref->contvalue);
        disposfred(value);
        disposfred(&ref->contvalue);
        return err;
    }
    formatfred(value, fredhand);
    SInt16 err = 0;
    if (ref->contkind == 2) {
        err = handtohand(value->text, mainglobals.msgtext);
    } else if (ref->contkind == 1) {
        fred& c = ref->contvalue;
        // Noted before the conversion to text hides it. Offsets are not used for a number; its
        // whole text is the range, so before means position 0 and after means its end.
        bool number = c.format < fredhand;
        formatfred(&c, fredhand);
        if (!c.text) c.text = NewHandle(0);
        SInt32 size = SInt32(GetHandleSize(c.text));
        SInt32 start = number ? 0 : SInt32(ref->start);
        SInt32 end = number ? size : SInt32(ref->end);
        // An empty range turns the replacement into a pure insertion at that point.
        if (preposition == tkbefore) end = start;
        if (preposition == tkafter) start = end;
        const UInt8* t = deref(value->text);
        // A value without text counts as length 0, so into still removes the range.
        err = doinsert(t, t ? SInt32(GetHandleSize(value->text)) : 0, c.text, start, end);
    }
    disposfred(value);
    disposfred(&ref->contvalue);
    return err;
}
