/*
 * Turns a reference into a copy of its part and answers either a measure of the laid-out text or
 * the margins around it. A measure goes through recordfor, which prefers the open field's record,
 * then the part's live one, and builds a record only when neither serves; the holder it fills
 * disposes of a built record when the measure returns. Margins need no text record: they come from
 * the part's style, its pen and its field settings.
 */
#include "card/textmetrics.h"

#include "card/fieldactivation.h"
#include "render/fieldconfig.h"
#include "render/fieldgeometry.h"
#include "foundation/errors.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

namespace {

constexpr UInt16 textgraphicstyle = 106;
constexpr SInt16 texttool = 605;

bool partof(const objread* ref, spot* part) {
    if (ref->kind != objpart || !ref->partlist || ref->partindex < 0 || ref->partindex >= spotcount(ref->partlist))
        return false;
    *part = getspot(ref->partlist, ref->partindex);
    return true;
}

// The horizontal and vertical inset of a part: its pen, when it is framed.
void partinset(const spot& part, SInt32* h, SInt32* v) {
    const bool framed = spotframed(part);
    *h = framed ? spotpenwidth(part) : 0;
    *v = framed ? spotpenheight(part) : 0;
}

// The record measured, and whether it was made here (and is disposed with the scope).
struct measured {
    WEReference we{};
    bool temporary = false;
    measured() = default;
    // Copying is barred because two holders of one temporary record would both dispose of it.
    measured(const measured&) = delete;
    measured& operator=(const measured&) = delete;
    ~measured() {
        if (temporary && we) WEDispose(we);
    }
};

SInt16 recordfor(const objread* ref, const spot& part, textmeasure what, measured* m) {
    if (part.cls == 2 && readisfield(ref) && mainglobals.fieldwe) {
        m->we = mainglobals.fieldwe;
        return 0;
    }
    if ((part.style == 300 || part.style == 301) && part.textrec) {
        m->we = WEReference(part.textrec);
        return 0;
    }
    LongRect dest{}, view{};
    if (part.cls == 2) {
        Rect d, v;
        ldestview(&part, &d, &v);
        WESetLongRect(&dest, d.left, d.top, d.right, d.bottom);
        WESetLongRect(&view, v.left, v.top, v.right, v.bottom);
    } else {
        Rect r = part.rect;
        SInt32 ih = 0, iv = 0;
        partinset(part, &ih, &iv);
        InsetRect(&r, SInt16(ih), SInt16(iv));
        WESetLongRect(&dest, r.left, r.top, r.right, r.bottom);
        view = dest;
    }
    m->we = createwerec(&part, &dest, &view);
    if (!m->we) return errnomemory;
    // Set only for a record built here, so that the destructor leaves a borrowed one to its owner.
    m->temporary = true;
    // The hook goes in before the layout, because the lines that layout makes are the ones counted
    // for the height. A width needs none of this: parttextmeasure lays the text out again itself.
    if (what == textmeasure::heightsum && (part.style == 302 || part.style == 303)) {
        WEInstallCrOnlyHook(m->we);
        (void)WECalText(m->we);
    }
    return 0;
}

} // namespace

SInt16 parttextmeasure(const objread* ref, textmeasure what, SInt32* result) {
    spot part;
    if (!partof(ref, &part)) return errnotpart;
    if (part.cls != 2 && part.style != textgraphicstyle) return errnotpart;
    measured m;
    if (SInt16 err = recordfor(ref, part, what, &m)) return err;
    if (what == textmeasure::heightsum) {
        *result = WEGetHeight(0, WECountLines(m.we), m.we);
        return 0;
    }
    // The flag must be set before the layout, which then leaves the widest line in the record. A
    // borrowed record gets the flag cleared again; a temporary one is about to go.
    werec(m.we)->flags |= weFMeasureWidest;
    (void)WECalText(m.we);
    WERec* r = werec(m.we);
    *result = r->widestLine + 1;
    if (!m.temporary) r->flags &= ~weFMeasureWidest;
    return 0;
}

SInt16 parttextmargins(const objread* ref, SInt32 margins[4]) {
    spot part;
    if (!partof(ref, &part)) return errnotpart;
    SInt32 ih = 0, iv = 0;
    partinset(part, &ih, &iv);
    if (part.style == textgraphicstyle) {
        margins[0] = ih, margins[1] = iv, margins[2] = ih, margins[3] = iv;
        return 0;
    }
    if (part.cls != 2 || part.style < 300 || part.style > 303) return errnotpart;
    Rect m{};
    fldmargins(&part, &m);
    if (part.style == 300 || part.style == 301) {
        margins[0] = m.left + 1, margins[1] = m.top + 1, margins[2] = m.right + 1, margins[3] = m.bottom + 1;
    } else if (ref->location.tool != texttool) {
        // With a pen of 1, field margins of 4 and a bar of 15, a framed style 303 field answers 1
        // + 4 - 1 = 4 on the left and 1 + 4 + 15 - 1 = 19 on the right. Under the text tool the
        // bar is left out and the right is 1 + 4 + 1 = 6.
        const SInt32 bar = part.style == 303 ? mainglobals.sbarwidth : 0;
        margins[0] = ih + m.left - 1, margins[1] = iv + m.top - 1;
        margins[2] = ih + m.right + bar - 1, margins[3] = iv + m.bottom - 1;
    } else {
        margins[0] = ih + m.left - 1, margins[1] = iv + m.top;
        margins[2] = ih + m.right + 1, margins[3] = iv + m.bottom;
    }
    return 0;
}
