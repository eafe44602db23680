// Point lists and the move command: a part animated along points, or the
// positions it would pass through written into a container.
#include "commands/move.h"

#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/painting.h"
#include "card/textgraphics.h"
#include "commands/putting.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Moves a part along a list of points, redrawing it at every step, or writes the positions it
// would pass through into a container. comove drives this: it reads the part, has getloclist turn
// the joined texts into points, reads the options and hands the result to runmove, which calls
// stepoint until each target is reached. getloc and getrect are a separate way in: both go through
// readints, which yields two or four integers from a statement or from one operand's text. Handles
// made on the way sit in guards, so early returns release them.
Rect unionof(const Rect& a, const Rect& b) {
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// The meaning of n depends on jump: without it n is the step in pixels, with it the number of
// steps a segment may take. The defaults apply to a statement without options: 15 pixels a step
// and no wait. The into field holds a container only once record is true.
struct moveoptions {
    bool relative = false;
    bool jump = false;
    SInt32 n = 15;
    SInt32 wait = 0;
    bool until = false;
    bool flushall = false;
    bool record = false;
    objread into{};
};

SInt32 pinned(SInt32 v, SInt32 low, SInt32 high) { return std::clamp(v, low, high); }

// The options after the point list: nudge, jump, wait, until, into; 19 for
// anything left.
SInt16 readoptions(hier* path, atom* a, const UInt8* text, Handle vars, moveoptions* o) {
    // The options are accepted in one fixed order, each at most once. A word out of turn is not
    // skipped: it stays at a and the atend test at the end answers errextrawords.
    SInt32 used = 0;
    if (a->token == tknudge || a->token == tkjump) {
        o->jump = a->token == tkjump;
        SInt32 n = 0;
        if (SInt16 err = exprlong(path, a + 1, text, vars, &used, &n)) return err;
        // The lower bound of 1 matters to runmove, which divides by n for a jump.
        o->n = pinned(n, 1, 32767);
        a += 1 + used;
    }
    if (a->token == tkwait) {
        SInt32 n = 0;
        if (SInt16 err = exprlong(path, a + 1, text, vars, &used, &n)) return err;
        o->wait = pinned(n, 0, 32767);
        a += 1 + used;
    }
    if (a->token == tkuntil) {
        o->until = true;
        ++a;
        // Both words after until are optional. Only mouse changes anything further: it makes
        // comove flush every kind of event after the move.
        if (a->token == tkmouse) {
            o->flushall = true;
            ++a;
        }
        if (a->token == tkclick) ++a;
    }
    if (a->token == tkinto) {
        if (SInt16 err = destination(path, a + 1, text, vars, &used, &o->into, 1, 0)) return err;
        // Set only after destination has succeeded, so comove can take record as the sign that
        // there is a container to release, even when the next test fails.
        o->record = true;
        a += 1 + used;
    }
    if (!atend(a->token)) return errextrawords;
    return 0;
}

// Appends "h,v" (with a comma before every position but the first).
SInt16 recordposition(Handle record, Point p) {
    char buffer[32];
    // The handle's size tells whether this is the first position, so the record must start out
    // empty. The longest text, ",-32768,-32768", is well within the buffer.
    const int length = std::snprintf(buffer, sizeof buffer, "%s%ld,%ld", GetHandleSize(record) ? "," : "",
                                     long(p.h), long(p.v));
    return PtrAndHand(buffer, record, Size(length)) == noErr ? 0 : errnomemory;
}

// The steps of the whole move; 48 for a cancel, 0 also for a click with until.
SInt16 runmove(const objread& ref, const Handle points, const moveoptions& o, Point centre, SInt16 width,
               SInt16 height, Handle record) {
    Rect drawn{};
    // Remembers where the part stands before the first step, so that the first redraw also covers
    // the place it leaves.
    calcspot(ref.partlist, ref.partindex, &drawn);
    const SInt32 count = SInt32(GetHandleSize(points) / Size(sizeof(Point)));
    for (SInt32 i = 0; i < count; ++i) {
        const Point target = derefas<Point>(points)[i];
        SInt32 step = o.n;
        if (o.jump) {
            if (o.n == 1) {
                step = 32767 * 2;
            } else {
                const double dh = double(target.h) - centre.h, dv = double(target.v) - centre.v;
                const SInt32 d = SInt32(std::sqrt(dh * dh + dv * dv));
                // Rounded up, so a segment takes at most n steps. With a distance of 100 and n = 3
                // the step is (100 + 2) / 3 = 34, giving stops at 34, 68 and 100. A target equal
                // to the start gives 0, which is raised to 1.
                step = std::max<SInt32>((d + o.n - 1) / o.n, 1);
            }
        }
        // stepoint measures from the segment's start, so start stays fixed while running advances.
        // Every segment therefore needs its own pair.
        const Point start = centre;
        Point running = centre;
        for (bool reached = false; !reached;) {
            reached = stepoint(start, target, step, &running);
            if (o.record) {
                // Recording takes the same steps as a real move but neither touches the part,
                // draws nor waits.
                if (SInt16 err = recordposition(record, running)) return err;
            } else {
                Rect r{};
                // The running point is the part's centre, so the rectangle is rebuilt around it at
                // each step from the unchanged width and height.
                r.top = SInt16(running.v - height / 2);
                r.left = SInt16(running.h - width / 2);
                r.bottom = SInt16(r.top + height);
                r.right = SInt16(r.left + width);
                mapspot(ref.partlist, ref.partindex, &r, 0);
                if (WindowRef window = ref.location.window) {
                    Rect now{};
                    calcspot(ref.partlist, ref.partindex, &now);
                    // The old and new places are redrawn together: drawing only the new one would
                    // leave the part's former image behind. Without a window the part is still
                    // mapped to its new rectangle, but nothing is drawn.
                    const Rect both = unionof(drawn, now);
                    drawedit(&ref.location, &both);
                    QDFlushPortBuffer(GetWindowPort(window), nullptr);
                    drawn = now;
                }
                if (o.wait > 0) Delay(UInt32(o.wait), nullptr);
            }
            // Checked after each step in both modes, so a long recording can be cancelled too. A
            // click ends the move with 0, which leaves the part, or the recorded list, at the step
            // reached.
            if (SInt16 err = isabort(0)) return err;
            if (o.until && isclick()) return 0;
        }
        // The next segment starts from the exact target.
        centre = target;
    }
    return 0;
}

// --- points and rectangles written in a statement ------------------------------

bool isoperator(UInt16 t) { return t >= tkminus && t <= tkends; }

SInt16 intof(fred* value, SInt32* n) {
    // The value is released whether or not it converts, so callers must not dispose of it again.
    const SInt16 err = fredtolong(value, n);
    disposfred(value);
    return err;
}


// n expressions separated by commas. With emptyzero (the items of a value's
// text) an item with nothing before its comma or the end reads 0.
SInt16 lowlist(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* out, int n,
               bool emptyzero) {
    SInt32 at = 0;
    for (int i = 0; i < n; ++i) {
        if (i) {
            // The separator is demanded before the empty item test. With emptyzero and n = 2, "5,"
            // gives 5 and 0, while "5" alone fails with errnocomma.
            if (tokens[at].token != tkcomma) return errnocomma;
            ++at;
        }
        if (emptyzero && (tokens[at].token == tkcomma || tokens[at].token == tkendofline)) {
            out[i] = 0;
            continue;
        }
        fred value{};
        SInt32 used = 0;
        if (SInt16 err = expression(h, tokens + at, text, vars, &used, &value)) return err;
        at += used;
        if (SInt16 err = intof(&value, &out[i])) return err;
    }
    *count = at;
    return 0;
}

// When each of the first n items of the text is empty or one plain number
// (blanks, a minus, up to nine digits and a fraction of digits), the length
// of those items, else -1. Such items read as data (literalints) give what
// evaluating them gives, so the text need not be tokenized; the items after
// the n-th are not looked at, as evaluating does not reach them.
SInt32 plainitems(const UInt8* t, SInt32 length, int n) {
    SInt32 at = 0;
    auto blanks = [&] {
        while (at < length && t[at] == ' ') ++at;
    };
    auto digits = [&] {
        const SInt32 from = at;
        while (at < length && t[at] >= '0' && t[at] <= '9') ++at;
        return at - from;
    };
    for (int i = 0; i < n && at < length; ++i) {
        if (i) ++at;  // the comma
        blanks();
        if (at < length && t[at] != ',') {
            if (t[at] == '-') ++at;
            const SInt32 whole = digits();
            // Nine digits are the most that fit a 32-bit integer whatever they are. Longer
            // numbers, and ones without a digit before the point, go through the evaluator
            // instead.
            if (whole < 1 || whole > 9) return -1;
            if (at < length && t[at] == '.') {
                ++at;
                if (digits() < 1) return -1;
            }
            blanks();
        }
        // Anything but a comma after the number, as in "12 34" or "3+4", makes the text an
        // expression. For "10, -20.5,x" and n = 2 the scan stops at the second comma and returns
        // 9, so x is never looked at.
        if (at < length && t[at] != ',') return -1;
    }
    return at;
}

// n integers: expressions written in the statement, or one operand whose
// text is read as an expression list in the running handler's context, its
// items after the n-th ignored.
SInt16 readints(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* out, int n) {
    fred value{};
    SInt32 used = 0;
    if (tokens[0].token == tkendofline) return errnotpoint;
    if (SInt16 err = factor(h, tokens, text, vars, &used, &value)) return err;
    const UInt16 next = tokens[used].token;
    // factor has read only the first operand. A comma or an operator after it means the statement
    // itself spells out the list, so this value is dropped and everything is evaluated again from
    // the first token.
    if (next == tkcomma || isoperator(next)) {
        disposfred(&value);
        return lowlist(h, tokens, text, vars, count, out, n, false);
    }
    Handle t{};
    SInt16 err = fredtonewh(&value, &t);
    disposfred(&value);
    if (err) return err;
    HandleGuard textguard(t);
    // Plain numbers take the short way without tokenizing. Too few items give errnocomma here as
    // they do in lowlist, so the caller cannot tell which way was taken.
    if (const SInt32 plain = plainitems(derefread(t), SInt32(GetHandleSize(t)), n); plain >= 0) {
        SInt32 items = 0;
        if ((err = literalints(derefread(t), plain, out, n, &items))) return err;
        if (items < n) return errnocomma;
    } else {
        Handle atoms{};
        if ((err = tokenize(t, &atoms))) return err;
        HandleGuard atomguard(atoms);
        // inner counts tokens of the operand's own text and is dropped. The caller gets used, the
        // tokens of the statement.
        SInt32 inner = 0;
        if ((err = lowlist(h, derefas<atom>(atoms), derefread(t), vars, &inner, out, n, true))) return err;
    }
    *count = used;
    return 0;
}

} // namespace

// The position is worked out from start each time, not added up, so rounding does not build up.
// From 0,0 to 10,5 with step 4 the points are 4,2 then 8,4 then 10,5. running must begin at start,
// because the progress so far is read as its distance from there.
bool stepoint(Point start, Point target, SInt32 step, Point* running) {
    step = std::max<SInt32>(std::abs(step), 1);
    const SInt32 dh = SInt32(target.h) - start.h, dv = SInt32(target.v) - start.v;
    if (dh == 0 && dv == 0) {
        *running = target;
        return true;
    }
    // The longer axis leads and horizontal wins a tie, so the divisor is never zero. The product
    // is taken in 64 bits because two differences of up to 65535 overflow 32.
    if (std::abs(dh) >= std::abs(dv)) {
        const SInt32 done = std::min<SInt64>(std::abs(SInt32(running->h) - start.h) + SInt64(step), std::abs(dh));
        running->h = SInt16(start.h + (dh < 0 ? -done : done));
        running->v = SInt16(start.v + SInt64(dv) * (running->h - start.h) / dh);
    } else {
        const SInt32 done = std::min<SInt64>(std::abs(SInt32(running->v) - start.v) + SInt64(step), std::abs(dv));
        running->v = SInt16(start.v + (dv < 0 ? -done : done));
        running->h = SInt16(start.h + SInt64(dh) * (running->v - start.v) / dv);
    }
    if (running->h == target.h && running->v == target.v) return true;
    return false;
}

SInt16 getloc(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, SInt32* ph, SInt32* pv) {
    SInt32 out[2] = {0, 0};
    if (SInt16 err = readints(h, tokens, text, vars, count, out, 2)) return err;
    *ph = out[0];
    *pv = out[1];
    return 0;
}

// The items come as left, top, right, bottom, while a Rect lists top first, hence the assignment
// field by field. On an error *rect is left untouched.
SInt16 getrect(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Rect* rect) {
    SInt32 out[4] = {0, 0, 0, 0};
    if (SInt16 err = readints(h, tokens, text, vars, count, out, 4)) return err;
    rect->left = SInt16(out[0]);
    rect->top = SInt16(out[1]);
    rect->right = SInt16(out[2]);
    rect->bottom = SInt16(out[3]);
    return 0;
}

// Works in two passes: the expressions are evaluated and joined into one text, then that text is
// tokenized and each number evaluated. One expression can thus supply many points. *out stays null
// on every error.
SInt16 getloclist(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, Handle* out) {
    *out = Handle();
    Handle joined;
    if (SInt16 err = listonewh(path, tokens, text, vars, count, &joined)) return err;
    HandleGuard listguard(joined);
    const Size size = GetHandleSize(joined);
    if (size == 0) return errsyntax;
    const UInt8* p = deref(joined);
    // Commas plus one gives the number of coordinates: "10,20,30,40" has three commas, so four
    // coordinates and two points. It is counted before appendstop changes the text.
    const Size items = std::count(p, p + size, ',') + 1;
    if (items % 2) return errsyntax;
    if (appendstop(joined) != noErr) return errnomemory;
    HandleGuard atoms(NewHandle(Size(items * 2 + 16) * Size(sizeof(atom))));
    if (!atoms.get()) return errnomemory;
    if (OSErr err = atomize(joined, atoms.get(), nullptr)) return SInt16(err);
    HandleGuard block(NewHandle(Size(items / 2) * Size(sizeof(Point))));
    if (!block.get()) return errnomemory;
    SInt32 at = 0;
    for (Size i = 0; i < items / 2; ++i) {
        SInt32 coordinate[2];
        for (int k = 0; k < 2; ++k) {
            // Both handles are dereferenced anew for each number, since evaluating can allocate
            // memory and a relocatable block may then move.
            atom* a = derefas<atom>(atoms.get());
            if (k == 1) {
                if (a[at].token != tkcomma) return errnocomma;
                ++at;
            }
            SInt32 used = 0;
            if (SInt16 err = exprlong(path, a + at, deref(joined), vars, &used, &coordinate[k])) return err;
            at += used;
            // Tested before the narrowing to SInt16 below, which would otherwise wrap.
            if (coordinate[k] < -32768 || coordinate[k] > 32767) return errrange;
        }
        // Point holds the vertical first, the text the horizontal: "10,20" becomes Point{20, 10}.
        derefas<Point>(block.get())[i] = Point{SInt16(coordinate[1]), SInt16(coordinate[0])};
        ++at;  // the comma before the next point
    }
    *out = block.release();
    return 0;
}

SInt16 comove(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    // From here every return writes the object reference back, error or not.
    struct refguard {
        objread* r;
        ~refguard() { writeobj(r); }
    } guard{&ref};
    if (ref.kind != objpart) return errnopart;
    a += used;
    const WindowRef window = ref.location.window;
    // If the part is the active field, painting or graphic of its window, that is put down first.
    // This comes before getspot so that the copied rectangle reflects the state afterwards.
    if (window && mainglobals.fieldidx == ref.partindex && mainglobals.fieldwind == window)
        if (SInt16 err = putdownfield()) return err;
    if (window && mainglobals.paintidx == ref.partindex && mainglobals.paintwind == window)
        if (SInt16 err = putdownbmap()) return err;
    if (window && mainglobals.graphidx == ref.partindex && mainglobals.graphwind == window) putdowngraph();
    const spot part = getspot(ref.partlist, ref.partindex);
    const Rect rect = part.rect;
    const SInt16 width = SInt16(rect.right - rect.left), height = SInt16(rect.bottom - rect.top);
    moveoptions o;
    if (a->token == tkrel) o.relative = true;
    else if (a->token != tkto) return errnotorelative;
    HandleGuard points;
    if (SInt16 err = getloclist(path, a + 1, text, vars, &used, points.out())) return err;
    a += 1 + used;
    if (SInt16 err = readoptions(path, a, text, vars, &o)) {
        // readoptions can fail after into has been read, for instance on extra words, and the
        // container is then released here.
        if (o.record) releasecontainer(&o.into);
        return err;
    }
    Point centre{SInt16(rect.top + (height >> 1)), SInt16(rect.left + (width >> 1))};
    // Each pair is an offset from the point before it, the first from the part's centre. With the
    // centre at 100,100 the list 10,0,0,20 becomes 110,100 and 110,120.
    if (o.relative) {
        Point previous = centre;
        Point* p = derefas<Point>(points.get());
        const Size count = GetHandleSize(points.get()) / Size(sizeof(Point));
        for (Size i = 0; i < count; ++i) {
            p[i].h = SInt16(p[i].h + previous.h);
            p[i].v = SInt16(p[i].v + previous.v);
            previous = p[i];
        }
    }
    HandleGuard record(NewHandle(0));
    if (!record.get()) {
        if (o.record) releasecontainer(&o.into);
        return errnomemory;
    }
    SInt16 status = runmove(ref, points.get(), o, centre, width, height, record.get());
    // On each path the container is either handed to pututil or released, not both. A move ended
    // by a click counts as success, so the positions up to it are stored.
    if (o.record) {
        if (status == 0) {
            fred value{};
            status = handtonewfred(record.get(), &value);
            if (status == 0) status = pututil(&o.into, &value, putinto);
            else releasecontainer(&o.into);
        } else {
            releasecontainer(&o.into);
        }
    }
    // 0xFFF9 leaves out the mask bits of mouse down and mouse up, so clicks made during the move
    // stay queued unless until mouse was given. Failed moves flush as well.
    FlushEvents(o.flushall ? 0xFFFF : 0xFFF9, 0);
    // Recording leaves the part where it was, so changevir is called only after a successful move
    // on screen.
    if (status == 0 && !o.record) status = changevir(ref.location.proj, SInt32(ref.partowner));
    return status;
}
