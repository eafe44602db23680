// The graph functions: whether the outlines of two parts overlap
// ("intersect") and whether a point lies in the shape of a part ("within").
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "properties/locations.h"
#include "render/hittest.h"
#include "render/outline.h"

namespace {

// The outline region of a part, disposed with the scope.
struct heldrgn {
    // Answers two yes-or-no questions about parts on the page. fungraph reads the first reference
    // through readref, then either a point, tested with ptinspot, or a second reference, whose
    // outline region is intersected with the first one's. References and regions are held by
    // scoped objects, so an error return at any step still gives back what was acquired.
    RgnHandle r{};
    heldrgn() = default;
    // A copy would dispose the same region a second time.
    heldrgn(const heldrgn&) = delete;
    heldrgn& operator=(const heldrgn&) = delete;
    ~heldrgn() {
        if (r) DisposeRgn(r);
    }
};

// *c is both input and output: it enters at the reference's first atom and moves past the
// reference only on success.
SInt16 readref(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* c, heldref* ref) {
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, atoms + *c, text, vars, &used, &ref->r)) return err;
    // Must follow a successful scanobj, because the destructor writes back whatever is marked as
    // taken.
    ref->taken = true;
    *c += used;
    return 0;
}

} // namespace

SInt16 fungraph(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // Any word other than "within" is handled as the overlap test.
    const bool within = atoms[0].token == tkwithin;
    if (atoms[1].token != tkleftparen) return errnoparen;
    SInt32 c = 2;
    heldref first;
    if (SInt16 err = readref(path, atoms, text, vars, &c, &first)) return err;
    if (atoms[c].token != tkcomma) return errnocomma;
    ++c;
    if (within) {
        SInt32 used = 0, h = 0, v = 0;
        if (SInt16 err = getloc(path, atoms + c, text, vars, &used, &h, &v)) return err;
        c += used;
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
        if (first.r.kind != objpart) return errnopart;
        // Point takes v first, whereas getloc delivers h and then v.
        const Point pt{SInt16(v), SInt16(h)};
        *count = c;
        return booltonewfred(ptinspot(first.r.partlist, first.r.partindex, pt) ? 1 : 0, value);
    }
    heldref second;
    if (SInt16 err = readref(path, atoms, text, vars, &c, &second)) return err;
    if (atoms[c].token != tkrightparen) return errnoclose;
    ++c;
    heldrgn a, b;
    if (SInt16 err = spotorgn(&first.r, &a.r)) return err;
    if (SInt16 err = spotorgn(&second.r, &b.r)) return err;
    bool overlap = false;
    // If either part yields no region, the answer is false rather than an error.
    if (a.r && b.r) {
        ScopedRgn both;
        SectRgn(a.r, b.r, both);
        // Regions that merely share an edge have an empty intersection and so do not overlap.
        overlap = !EmptyRgn(both);
    }
    *count = c;
    return booltonewfred(overlap ? 1 : 0, value);
}
