// Stand-in: the field-record routine replaces this; only a part's live record is made current.
#include "files/fieldrecords.h"

#include "shell/mainglobals.h"
#include "storage/records.h"

void loadfield(spot* part) {
    if (!part) return;
    const UInt32 record = part->textrec;
    if (part->style != 302 && part->style != 303 && record) {
        mainglobals.fieldwe = WEReference(record);
        return;
    }
    if (mainglobals.fieldidx < 0) mainglobals.fieldwe = WEReference();
}
