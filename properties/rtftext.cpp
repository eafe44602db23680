// rtfText: the styled text of a field or a text graphic as RTF. The text
// comes from the record on screen when the part has one (the open field, the
// graphic being edited, a styled field shown in its window), else from a
// record built for the moment from the stored part.
#include "render/rtftext.h"
#include "card/fieldactivation.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "properties/properties.h"
#include "script/objread.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"
#include "storage/records.h"

namespace props {

SInt16 proprtf(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    HiddenPen hidden; // nothing is drawn while records are built and streamed
    SInt32 at = tokens[0].token == tkthe ? 1 : 0;
    ++at; // the property word
    if (tokens[at].token != tkof) return errnoof;
    ++at;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(h, tokens + at, text, vars, &used, &ref)) return err;
    WEReference we;
    bool temporary = false;
    SInt16 err = 0;
    spot part{};
    if (ref.kind == objpart && getspot(ref.partlist, ref.partindex, &part)) {
        if (part.cls == 0) {
            if (part.style != styletextgraphic)
                err = errnotextgraphic;
            else if (readisgraph(&ref))
                we = WEReference(mainglobals.graphte.id);
            else
                temporary = makeWE(&part, &we) == noErr && we;
        } else if (part.cls == 2) {
            if (readisfield(&ref))
                we = mainglobals.fieldwe;
            else if (WEReference live = getreadwerec(&ref))
                we = live;
            else
                temporary = makeWE(&part, &we) == noErr && we;
        }
    }
    writeobj(&ref);
    if (err) return err;
    *count = at + used;
    if (!we)
        return charstonewfred("", 0, value); // buttons, cards, windows ...: no record, no value
    Handle rtf;
    const OSErr streamed = rtfofrecord(we, temporary, &rtf);
    if (streamed) {
        // The property does not fail: the alert says why it has no value.
        showerrordialog(streamed == memFullErr ? errnomemory : errrichtext);
        return charstonewfred("", 0, value);
    }
    err = handtonewfred(rtf, value);
    DisposeHandle(rtf);
    return err;
}

} // namespace props
