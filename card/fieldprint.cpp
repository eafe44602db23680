/*
 * Finds a text record for a field and counts or prints its pages with it. A successful open has to
 * come first: it borrows the part's live record or builds one from the stored text, and the
 * destructor disposes only a built one. Counting uses a print session that lives for that one
 * call, while printing hands the record to the engine's print loop.
 */
#include "card/fieldprint.h"

#include "render/fieldgeometry.h"
#include "render/spot.h"
#include "storage/fieldtext.h"
#include "script/objread.h"
#include "textengine/we.h"
#include "textengine/weprint.h"

#include <algorithm>

fieldprint::~fieldprint() {
    if (temporary_ && record_) WEDispose(record_);
}

bool fieldprint::open(const objread* ref, bool* failed) {
    *failed = false;
    if (ref->kind != objpart || !ref->partlist) return false;
    if (ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist)) return false;
    const spot part = getspot(ref->partlist, ref->partindex);
    if (part.cls != 2 || (part.style != stylerectfield && part.style != stylescrollfield)) return false;
    if (part.textrec) {
        record_ = WEReference(part.textrec);
        return true;
    }
    LongRect dest{}, view{};
    longdestview(&part, &dest, &view);
    record_ = createwerec(&part, &dest, &view);
    // Still true, because the reference did name a text field; *failed is what separates this from
    // a reference to something else.
    if (!record_) {
        *failed = true;
        return true;
    }
    temporary_ = true;
    if (part.flags & spotdontwrap) {
        (void)WEInstallCrOnlyHook(record_);  // a flag of the record: it cannot fail
        (void)WECalText(record_);            // a failed layout keeps the lines it had
    }
    return true;
}

UInt32 fieldprint::pages(PMPageFormat format) const {
    Rect text{};
    // With no record or no usable text rectangle the answer is one page.
    if (!record_ || !WEPrintTextRect(format, &text)) return 1;
    const WEPrintOptions options{text, 0};
    WEPrintSession session{};
    if (WENewPrintSession(&options, record_, &session) != noErr) return 1;
    const SInt32 count = WECountPages(session);
    WEDisposePrintSession(session);
    return UInt32(std::max<SInt32>(count, 1));
}

void fieldprint::print(PMPrintSession session, PMPageFormat format, PMPrintSettings settings) const {
    const WEPrintJob job{record_, FOUR_CHAR_CODE("TEXT"), session, format, settings};
    (void)DoPrint(&job);  // always 0: a failing print call ends the printing quietly
}
