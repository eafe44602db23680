// Rectangle, quad and point functions: funrects, funquads and funlocs.
// Geometry travels as comma-separated integers: a point h, v; a rectangle
// left, top, right, bottom; a quad the h and v of its four points.
#include "commands/funforms.h"
#include "commands/move.h"
#include "commands/putting.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/geometry.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "properties/locations.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A point read by getloc: two expressions, or one operand holding both.
SInt16 readpoint(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, Point* p) {
    // Evaluates functions that build, change, test or convert rectangles, quads and points written
    // as text. A handler steps over the leading words, then reads its arguments from left to
    // right, moving c on by the atoms each one used; the result is computed once the syntax has
    // passed. Rectangles come in through readrect, points through readpoint, and quads through
    // readpoints, which tokenizes the argument's text a second time. Quads keep the corner order
    // top left, top right, bottom right, bottom left, which both rectquad and insetquad rely on.
    SInt32 h = 0, v = 0;
    if (SInt16 err = getloc(path, atoms, text, vars, count, &h, &v)) return err;
    p->h = SInt16(h);
    p->v = SInt16(v);
    return 0;
}

// The value of one whole expression, its text tokenized by itself: the quad
// arguments are read from that text, not the statement.
struct retokenized {
    tempfred value;
    // The token list is read together with the value's text, so both have to live as long as this
    // object.
    HandleGuard atoms;
    // Counts atoms of the statement, not of the new list, so that the caller can step past the
    // argument.
    SInt32 used = 0;
    SInt16 read(hier* path, atom* at, const UInt8* text, Handle vars) {
        if (SInt16 err = expression(path, at, text, vars, &used, &value.v)) return err;
        Handle list{};
        if (SInt16 err = tokenizefred(&value.v, &list)) return err;
        atoms.reset(list);
        return 0;
    }
    atom* tokens() { return reinterpret_cast<atom*>(deref(atoms.get())); }
    const UInt8* bytes() { return deref(value.v.text); }
};

// A rectangle given as one argument: its text's four items, read as data.
SInt16 readrect(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, Rect* r) {
    SInt32 sides[4] = {0, 0, 0, 0};
    // The items arrive as left, top, right, bottom, but Rect is filled as top, left, bottom,
    // right: "10,20,110,70" gives top 20, left 10, bottom 70, right 110.
    if (SInt16 err = exprints(path, atoms, text, vars, count, sides, 4)) return err;
    *r = Rect{SInt16(sides[1]), SInt16(sides[0]), SInt16(sides[3]), SInt16(sides[2])};
    return 0;
}
// The points of a quad argument (getloclist of the argument's text).
SInt16 readpoints(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, std::vector<Point>* out) {
    retokenized arg;
    if (SInt16 err = arg.read(path, atoms, text, vars)) return err;
    SInt32 inner = 0;
    Handle block{};
    if (SInt16 err = getloclist(path, arg.tokens(), arg.bytes(), vars, &inner, &block)) return err;
    HandleGuard guard(block);
    const Point* p = derefas<Point>(block);
    // A Point takes 4 bytes, so a 16-byte block yields four points. They are copied out because
    // the guard releases the block on return; the count reported is that of the statement's atoms,
    // not inner.
    out->assign(p, p + GetHandleSize(block) / Size(sizeof(Point)));
    *count = arg.used;
    return 0;
}

// Fixed holds 16 integer and 16 fraction bits, so 1.5 becomes 98304. The cast drops what is left
// below 1/65536, and values from 32768 up do not fit.
Fixed tofixed(double x) { return Fixed(x * 65536.0); }

// The leading atoms: *the F of*, *F of* or *F(*. paren tells which.
SInt16 leading(atom* atoms, bool theallowed, SInt32* c, bool* paren) {
    if (atoms[0].token == tkthe && !theallowed) return errnoparen;
    return operandstart(atoms, c, paren);
}

// Transforms the points by the matrix, then, with fit, fits them into r.
void transform(MatrixRecord* m, Point quad[4], const Rect& r, bool fit) {
    (void)TransformPoints(m, quad, 4);  // the matrix is not null
    if (!fit) return;
    Rect b;
    getquadbounds(quad, &b);
    SInt32 w = b.right - b.left, h = b.bottom - b.top;
    // Bounds without width or height would make the scale factors below divide by zero; the points
    // then stay as the matrix left them.
    if (w <= 0 || h <= 0) return;
    // From here w and h hold the scaled size, which is why the scale factors below take the
    // original width and height from b again.
    MyProportionallyScale(&w, &h, r.right - r.left, r.bottom - r.top, true);
    Rect d{0, 0, SInt16(h), SInt16(w)};
    MyCenterRectInRect(&d, &r);
    MatrixRecord map;
    SetIdentityMatrix(&map);
    // Moves the bounds to the origin first, because the scaling is done about 0, 0. With b from 10
    // to 60 and d from 200 to 300 across, the right edge goes 60, 50, 100, 300.
    TranslateMatrix(&map, tofixed(-b.left), tofixed(-b.top));
    ScaleMatrix(&map, tofixed(double(d.right - d.left) / (b.right - b.left)),
                tofixed(double(d.bottom - d.top) / (b.bottom - b.top)), 0, 0);
    TranslateMatrix(&map, tofixed(d.left), tofixed(d.top));
    // Shifts by the difference of the centres of b and r, so the result is centred where the
    // transformed quad was and takes only its size from r. With b from 10 to 60 and d and r both
    // from 200 to 300, the shift is (70 - 500) / 2 = -215 and the quad ends up from -15 to 85,
    // still centred on 35.
    TranslateMatrix(&map, tofixed(((b.left + b.right) - (r.left + r.right)) / 2.0),
                    tofixed(((b.top + b.bottom) - (r.top + r.bottom)) / 2.0));
    (void)TransformPoints(&map, quad, 4);  // the matrix is not null
}

} // namespace

SInt16 funrects(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // After "the", the function word is the second atom.
    const int token = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    SInt32 c;
    bool paren;
    if (SInt16 err = leading(atoms, token == tkrectquad, &c, &paren)) return err;
    Rect r;
    SInt32 used = 0;
    if (SInt16 err = readrect(path, atoms + c, text, vars, &used, &r)) return err;
    c += used;
    // rectquad takes one argument and ends here, with a closing parenthesis required only if one
    // was opened. The other functions go on to a comma and a second argument.
    if (token == tkrectquad) {
        if (paren) {
            if (atoms[c].token != tkrightparen) return errnoclose;
            ++c;
        }
        // Point lists v before h, hence top or bottom comes first in each pair.
        const Point quad[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
        *count = c;
        return quadtonewfred(quad, value);
    }
    if (atoms[c].token != tkcomma) return errnocomma;
    ++c;
    Point p{};
    double factor = 0;
    switch (token) {
    case tkinsetrect:
    case tkoffsetrect:
    case tkpinrect:
    case tkpointisinrect:
        if (SInt16 err = readpoint(path, atoms + c, text, vars, &used, &p)) return err;
        break;
    case tkscalerect: {
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        if (SInt16 err = fredtodouble(&v.v, &factor)) return err;
        // Written as a negation so that a NaN factor is refused along with zero and negative ones.
        if (!(factor > 0)) return errsyntax;
        break;
    }
    default: return errnofunction;
    }
    // Whichever case ran, used now holds the atoms of the second argument.
    c += used;
    if (atoms[c].token != tkrightparen) return errnoclose;
    *count = c + 1;
    switch (token) {
    case tkinsetrect:
        // Both sides move inward by p: 10,20,110,70 inset by 5,10 becomes 15,30,105,60. Negative
        // amounts enlarge the rectangle.
        r.left = SInt16(r.left + p.h);
        r.right = SInt16(r.right - p.h);
        r.top = SInt16(r.top + p.v);
        r.bottom = SInt16(r.bottom - p.v);
        return rectonewfred(&r, value);
    case tkoffsetrect:
        r.left = SInt16(r.left + p.h);
        r.right = SInt16(r.right + p.h);
        r.top = SInt16(r.top + p.v);
        r.bottom = SInt16(r.bottom + p.v);
        return rectonewfred(&r, value);
    case tkpinrect: {
        const Point pinned = PinRect(&r, p);
        return loctonewfred(pinned.h, pinned.v, value);
    }
    case tkpointisinrect: return booltonewfred(PtInRect(p, &r) ? 1 : 0, value);
    // Only scalerect can get here, since the first switch has already refused unknown words.
    default: scalerect(&r, factor); return rectonewfred(&r, value);
    }
}

SInt16 funquads(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const int token = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    SInt32 c;
    bool paren;
    if (SInt16 err = leading(atoms, token == tkquadrect || token == tkpolyquad, &c, &paren)) return err;
    SInt32 used = 0;
    Point quad[4];
    if (token == tkpolyquad) {
        heldref ref;
        if (SInt16 err = scanobj(path, atoms + c, text, vars, &used, &ref.r)) return err;
        // Set only once scanobj has succeeded, so that the destructor gives back a reference that
        // was really read, on the error returns below as well.
        ref.taken = true;
        c += used;
        bool polygon = false;
        // The reference must name a part, and its index must lie inside the list, before the entry
        // is loaded.
        if (ref.r.kind == objpart && ref.r.partindex >= 0 && ref.r.partindex < entrycount<spot>(ref.r.partlist)) {
            const spot s = loadentry<spot>(ref.r.partlist, ref.r.partindex);
            Handle poly = s.contents;
            // A polygon: size word, bounds, then v,h vertices.
            if (s.cls == 0 && s.style == 104 && deref(poly) && GetHandleSize(poly) >= 10 + 4) {
                polygon = true;
                // The header takes 10 bytes and each vertex 4, so a 26-byte handle holds (26 - 10)
                // / 4 = 4 vertices. The count keeps the copy below from reading past the end of
                // the handle.
                const Size vertices = (GetHandleSize(poly) - 10) / 4;
                for (int k = 0; k < 4; ++k) {
                    Point pt{};
                    if (k < vertices) std::memcpy(&pt, deref(poly) + 10 + k * 4, 4);
                    // Makes the vertex relative to the top left corner of the part's rectangle: h
                    // 130 in a part whose left is 100 gives 30.
                    quad[k] = Point{SInt16(pt.v - s.rect.top), SInt16(pt.h - s.rect.left)};
                }
            }
        }
        if (!polygon) return errnotpolygon;
        if (paren) {
            if (atoms[c].token != tkrightparen) return errnoclose;
            ++c;
        }
        *count = c;
        return quadtonewfred(quad, value);
    }
    {
        std::vector<Point> points;
        if (SInt16 err = readpoints(path, atoms + c, text, vars, &used, &points)) return err;
        // The text may hold any number of points, but the fixed array below takes exactly four.
        if (points.size() != 4) return errnotquad;
        std::copy(points.begin(), points.end(), quad);
    }
    c += used;
    if (token == tkquadrect) {
        Rect b;
        getquadbounds(quad, &b);
        *count = c;
        return rectonewfred(&b, value);
    }
    if (atoms[c].token != tkcomma) return errnocomma;
    ++c;
    Point p{}, about{};
    Rect r{};
    SInt32 angle = 0;
    UInt16 fit = 0;
    switch (token) {
    case tkoffsetquad:
    case tkinsetquad:
        if (SInt16 err = readpoint(path, atoms + c, text, vars, &used, &p)) return err;
        c += used;
        break;
    case tkrotatequad:
    case tkskewquad: {
        // Rotation and skewing both name a rectangle next. After it, rotation reads one angle,
        // while skewing reads two points: the amounts in p and the point to skew about.
        if (SInt16 err = readrect(path, atoms + c, text, vars, &used, &r)) return err;
        c += used;
        if (atoms[c].token != tkcomma) return errnocomma;
        ++c;
        if (token == tkrotatequad) {
            tempfred v;
            if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
            if (SInt16 err = fredtolong(&v.v, &angle)) return err;
            c += used;
        } else {
            if (SInt16 err = readpoint(path, atoms + c, text, vars, &used, &p)) return err;
            c += used;
            if (atoms[c].token != tkcomma) return errnocomma;
            ++c;
            if (SInt16 err = readpoint(path, atoms + c, text, vars, &used, &about)) return err;
            c += used;
        }
        // The last argument is optional; when it is missing, fit stays 0 and transform does no
        // fitting.
        if (atoms[c].token == tkcomma) {
            ++c;
            tempfred v;
            if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
            if (SInt16 err = fredtobool(&v.v, &fit)) return err;
            c += used;
        } else if (atoms[c].token != tkrightparen) {
            return errnocomma;
        }
        break;
    }
    default: return errnofunction;
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    *count = c + 1;
    switch (token) {
    case tkoffsetquad:
        for (Point& q : quad) {
            q.h = SInt16(q.h + p.h);
            q.v = SInt16(q.v + p.v);
        }
        break;
    case tkinsetquad: {
        // Signs for the corners in order, so that positive amounts move each one inward: 0,0 100,0
        // 100,50 0,50 inset by 10,5 gives 10,5 90,5 90,45 10,45.
        const int sh[4] = {1, -1, -1, 1}, sv[4] = {1, 1, -1, -1};
        for (int k = 0; k < 4; ++k) {
            quad[k].h = SInt16(quad[k].h + sh[k] * p.h);
            quad[k].v = SInt16(quad[k].v + sv[k] * p.v);
        }
        break;
    }
    case tkrotatequad: {
        MatrixRecord m;
        SetIdentityMatrix(&m);
        // The remainder keeps the angle within the range of Fixed and keeps its sign: 725 becomes
        // 5, and -90 stays -90.
        RotateMatrix(&m, tofixed(angle % 360), tofixed((r.right - r.left) / 2.0), tofixed((r.bottom - r.top) / 2.0));
        transform(&m, quad, r, fit != 0);
        break;
    }
    default: {
        MatrixRecord m;
        SetIdentityMatrix(&m);
        // Skew amounts are given in thousandths, so 500 means a factor of 0.5. This branch serves
        // skewquad alone, as other words have returned or been handled above.
        SkewMatrix(&m, tofixed(p.h / 1000.0), tofixed(p.v / 1000.0), tofixed(about.h), tofixed(about.v));
        transform(&m, quad, r, fit != 0);
        break;
    }
    }
    return quadtonewfred(quad, value);
}

SInt16 funlocs(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    const int token = atoms[0].token == tkthe ? atoms[1].token : atoms[0].token;
    SInt32 c;
    bool paren;
    if (SInt16 err = leading(atoms, true, &c, &paren)) return err;
    Point p{};
    SInt32 used = 0;
    if (SInt16 err = readpoint(path, atoms + c, text, vars, &used, &p)) return err;
    c += used;
    if (paren) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    const WindowRef window = mainglobals.curwind.window;
    // Without a current window there is no coordinate system to convert with, and the point is
    // returned as it was read.
    if (window) {
        // The conversions work on the current port, so the window's port has to be set around
        // them.
        PortGuard port(GrafPtr(GetWindowPort(window)));
        if (token == tklocalloc)
            GlobalToLocal(&p);
        else
            LocalToGlobal(&p);
    }
    *count = c;
    return loctonewfred(p.h, p.v, value);
}
