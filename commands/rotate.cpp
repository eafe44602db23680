// rotate poly and cycle: polygons turned or put into rotation mode, and the
// colour cycling command's forms.
#include "card/cardwindow.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/geometry.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/memory.h"
#include "platform/palettes.h"
#include "platform/quickdraw.h"
#include "render/geometry.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/utilities.h"
#include "state/mainglobals.h"
#include "storage/vir.h"

#include <algorithm>
#include <vector>

namespace {

// Runs two commands. comrotate either turns one polygon by an angle, through rotateobject, or,
// with nothing after the poly keyword, puts the selected polygons of the list being edited into
// the rotating state. comcycle parses a colour range, a speed and a repeat count, and cyclecolours
// then shifts those colours through the device's colour table. Parts are handled as copies:
// getspot reads one, and a change takes effect once putspot writes it back. The current window and
// the palette come from mainglobals.
enum : UInt16 { polygongraphic = 104, polygonbutton = 202, rotating = 4 };

bool ispolygon(const spot& s) { return s.style == polygongraphic || s.style == polygonbutton; }

// rotate poly object, degrees.
SInt16 rotateobject(hier* path, atom* a, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = scanobj(path, a, text, vars, &used, &ref)) return err;
    // Declared after scanobj has succeeded, so every later return, early or not, gives the
    // reference back through writeobj.
    struct refguard {
        objread* r;
        ~refguard() { writeobj(r); }
    } guard{&ref};
    if (ref.kind != objpart) return errsyntax;
    spot part = getspot(ref.partlist, ref.partindex);
    if (!ispolygon(part)) return errnotpolygon;
    a += used;
    if (a->token != tkcomma) return errnocomma;
    SInt32 degrees = 0;
    fred value{};
    if (SInt16 err = expression(path, a + 1, text, vars, &used, &value)) return err;
    SInt16 err = fredtolong(&value, &degrees);
    disposfred(&value);
    if (err) return errnothandnumber;
    if (!atend(a[1 + used].token)) return errextrawords;
    // The remainder keeps its sign and lies between -359 and 359, so the cast to SInt16 below
    // cannot lose anything: 450 becomes 90 and -450 becomes -90.
    degrees %= 360;
    if (!haspolygon(part)) return 0;
    // rotatepoly hands back a separate polygon. The old handle is disposed only once the new one
    // exists; on null the part keeps its old contents and rectangle.
    if (PolyHandle turned = rotatepoly(PolyHandle(part.contents), SInt16(degrees))) {
        DisposeHandle(Handle(part.contents));
        part.contents = Handle(turned);
        part.rect = loadrec<Polygon>(deref(turned)).polyBBox;
    }
    // Must follow the disposal above: until this write the list's own record still holds the old
    // contents handle.
    putspot(ref.partlist, ref.partindex, part);
    // The turn reaches the project file: the owner is marked changed.
    if (SInt16 status = changevir(ref.location.proj, SInt32(ref.partowner))) return status;
    if (ref.location.window) drawedit(&ref.location, nullptr);
    return 0;
}

// The device entry showing exactly the colour, else the nearest one.
SInt16 deviceindex(const ColorTable* table, const RGBColor& c) {
    // Compares squared distances in RGB space, as doubles because one squared 16-bit difference
    // can reach about 4.29 billion. A negative nearest means that no entry has been measured yet;
    // on a tie the lower index stays.
    SInt16 best = 0;
    double nearest = -1;
    for (SInt16 i = 0; i <= table->ctSize; ++i) {
        const RGBColor d = table->ctTable[i].rgb;
        const double dr = double(d.red) - c.red, dg = double(d.green) - c.green, db = double(d.blue) - c.blue;
        const double distance = dr * dr + dg * dg + db * db;
        if (distance == 0) return i;
        if (nearest < 0 || distance < nearest) {
            nearest = distance;
            best = i;
        }
    }
    return best;
}

// Cycles the palette entries low to high on the current device when it is
// an 8-bit one (the emulated screen is 32-bit: nothing happens there): each
// step moves every colour of the range one entry down, the first going to
// the last, then waits delay ticks. passes times round the range, or one
// step for passes 0. 48 when the user cancels.
SInt16 cyclecolours(SInt32 low, SInt32 high, SInt16 delay, SInt32 passes) {
    if (!mainglobals.colorworld || getdepth() != 8) return 0;
    const PaletteHandle palette(mainglobals.palette);
    const GDHandle device = GetGDevice();
    if (!palette || !device) return 0;
    const PixMapHandle map = derefas<GDevice>(device)->gdPMap;
    const CTabHandle table = map ? derefas<PixMap>(map)->pmTable : CTabHandle{};
    if (!table) return 0;
    struct entry {
        RGBColor rgb;
        SInt16 index;
    };
    // The device indices are looked up once, before any colour moves; a lookup during the cycling
    // would match against colours already shifted. The range must not be empty, since front and
    // back are used below; comcycle ensures that high is above low.
    std::vector<entry> range;
    for (SInt32 i = low; i <= high; ++i) {
        RGBColor c{0, 0, 0};
        if (i <= 0x7FFF) GetEntryColor(palette, SInt16(i), &c);
        range.push_back({c, deviceindex(derefas<ColorTable>(table), c)});
    }
    // A full pass takes as many steps as the range has entries, so it ends with the colours where
    // they began: 3 entries and 2 passes make 6 steps. The product is formed in 64 bits because
    // passes comes from the script.
    const SInt64 steps = passes ? SInt64(range.size()) * passes : 1;
    for (SInt64 step = 0; step < steps; ++step) {
        const RGBColor first = range.front().rgb;
        for (std::size_t k = 0; k + 1 < range.size(); ++k) range[k].rgb = range[k + 1].rgb;
        range.back().rgb = first;
        // Fetched from the handle anew in each step, so that no pointer into the table is kept
        // across the event pump.
        ColorTable* t = derefas<ColorTable>(table);
        for (const entry& e : range)
            if (e.index > 0 && e.index < 255 && e.index <= t->ctSize) t->ctTable[e.index].rgb = e.rgb;
        // The table was written directly, so QuickDraw has to be told that its contents changed.
        CTabChanged(table);
        // With a delay of 0 nothing is pumped here, but the cancel check below still runs after
        // each step.
        for (SInt16 tick = 0; tick < delay; ++tick) velevents::pump(1);
        if (SInt16 err = isabort(TickCount())) return err;
    }
    return 0;
}

} // namespace

SInt16 comrotate(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token != tkpoly) return errsyntax;
    // Words after the poly keyword name an object and an angle; without them the command acts on
    // the selection instead.
    if (!atend(a[1].token)) return rotateobject(path, a + 1, text, vars);
    windloc& w = mainglobals.curwind;
    Handle list = w.editback ? w.backspots : w.cardspots;
    const Size count = list ? spotcount(list) : 0;
    for (Size i = 0; i < count; ++i) {
        spot part = getspot(list, i);
        if (!ispolygon(part) || part.select == 0) continue;
        part.select = rotating;
        putspot(list, i, part);
    }
    drawedit(&w, nullptr);
    return 0;
}

SInt16 comcycle(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    // These defaults serve the all form, which skips the parsing of bounds; below they become
    // palette entries 1 to 254.
    SInt32 first = 1, last = 255, used = 0;
    if (a->token == tkall) {
        ++a;
    } else {
        if (SInt16 err = exprlong(path, a, text, vars, &used, &first)) return err;
        a += used;
        if (a->token != tkto) return errnoto;
        if (SInt16 err = exprlong(path, a + 1, text, vars, &used, &last)) return err;
        a += 1 + used;
    }
    // Ticks to wait per step. Leaving out the speed gives 0, the same as very fast.
    SInt16 delay = 0;
    if (a->token == tkfast) {
        delay = 2;
        ++a;
    } else if (a->token == tkslow) {
        delay = 4;
        ++a;
    } else if (a->token == tkvery) {
        if (a[1].token == tkfast) delay = 0;
        else if (a[1].token == tkslow) delay = 6;
        else return errsyntax;
        a += 2;
    }
    SInt32 passes = 1;
    bool onestep = false;
    if (a->token == tkstep) {
        onestep = true;
        ++a;
    } else if (!atend(a->token)) {
        if (SInt16 err = exprlong(path, a, text, vars, &used, &passes)) return err;
        // A count below 1 is refused here, which keeps 0 free as the value that tells cyclecolours
        // to make a single step.
        if (passes < 1 || a[used].token != tktimes) return errsyntax;
        a += used + 1;
    }
    if (!atend(a->token)) return errextrawords;
    // The script counts colours from 1 and the palette from 0, so 10 to 20 becomes entries 9 to
    // 19. Clamping keeps entries 0 and 255 out of the range. A range left with fewer than two
    // entries, such as 5 to 5, is a syntax error.
    const SInt32 low = std::max<SInt32>(first - 1, 1), high = std::min<SInt32>(last - 1, 254);
    if (high <= low) return errsyntax;
    return cyclecolours(low, high, delay, onestep ? 0 : passes);
}
