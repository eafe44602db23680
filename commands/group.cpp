// group and ungroup: the selected graphics of the current card (or of the
// background while it is edited) become one group graphic, and selected
// groups give their members back, one level at a time.
#include "commands/group.h"
#include "card/cardwindow.h"
#include "card/objectids.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/geometry.h"
#include "render/selection.h"
#include "render/spot.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/vir.h"

#include <utility>

namespace {

Handle currentlist() {
    const windloc& w = mainglobals.curwind;
    return w.editback ? w.backspots : w.cardspots;
}

// The drawing of the current window's card happens in its port.
struct windowport {
    GrafPtr saved{};
    bool set = false;
    windowport() {
        GetPort(&saved);
        if (WindowRef window = mainglobals.curwind.window) {
            SetPort(GrafPtr(GetWindowPort(window)));
            set = true;
        }
    }
    ~windowport() { SetPort(saved); }
};

// A part list freed with its parts at the end of a scope, unless released.
struct heldparts {
    Handle h;
    heldparts() : h(NewHandle(0)) {}
    heldparts(const heldparts&) = delete;
    heldparts& operator=(const heldparts&) = delete;
    ~heldparts() {
        if (h) (void)dumpspot(h);  // only frees: nothing to report
    }
    Handle release() { return std::exchange(h, Handle{}); }
};

// The stored change reaches the project: the owner of the current list.
SInt16 markowner() {
    const windloc& w = mainglobals.curwind;
    if (!w.proj) return 0;
    return changevir(w.proj, w.editback ? w.backrec : w.cardrec);
}

} // namespace

// Groups the selected graphics of the list into one group graphic on top;
// selected buttons and fields are deselected. grouped tells whether a group
// was made (it takes two graphics at least).
SInt16 setgroup(Handle list, bool* grouped) {
    *grouped = false;
    if (!list) return 0;
    int graphics = 0;
    for (Size i = 0, n = spotcount(list); i < n; ++i) {
        spot s = getspot(list, i);
        if (!s.select) continue;
        if (s.cls == classgraphic) {
            ++graphics;
        } else {
            s.select = 0;
            putspot(list, i, s);
        }
    }
    if (graphics < 2) return 0;
    heldparts members;
    if (!members.h || copyspot(list, members.h, 1) != noErr) return errnomemory;
    spot group{};
    defaultspot(&group);
    group.style = stylegroup;
    group.cls = classgraphic;
    group.flags |= 0x08000000;
    group.id = uniqueid(list, 0);
    calcbounds(members.h, &group.rect, boundsall);
    Pattern gray;
    GetQDGlobalsGray(&gray);
    storerec(group.fillpat, gray);
    group.contents = members.h;
    if (PtrAndHand(&group, list, sizeof group) != noErr) return errnomemory;
    members.release();
    // The originals go once their group holds the copies.
    const SInt16 top = SInt16(spotcount(list) - 1);
    spot made = getspot(list, top);
    made.select = 0;
    putspot(list, top, made);
    (void)dumpspot(list, 1);  // shrinking a list frees its parts and cannot fail
    made.select = 1;
    putspot(list, spotcount(list) - 1, made);
    {
        windowport port;
        if (port.set) invalspot(list, SInt16(spotcount(list) - 1));
    }
    *grouped = true;
    return 0;
}

// Gives the members of every selected group of the list back, above every
// other part, keeping their IDs where no other part of the list has them.
SInt16 setungroup(Handle list, bool* ungrouped) {
    *ungrouped = false;
    if (!list) return 0;
    heldparts freed;
    if (!freed.h) return errnomemory;
    windowport port;
    for (Size i = 0; i < spotcount(list);) {
        const spot s = getspot(list, i);
        if (!s.select || s.style != stylegroup) {
            ++i;
            continue;
        }
        if (port.set) invalspot(list, SInt16(i));
        if (copyspot(Handle(s.contents), freed.h, 2) != noErr) return errnomemory;
        // The group goes with everything it owns (its members were copied).
        Handle one{};
        if (PtrToHand(&s, &one, sizeof s) != noErr) return errnomemory;
        Munger(list, long(i * Size(sizeof(spot))), nullptr, long(sizeof(spot)), "", 0);
        (void)dumpspot(one);  // a lone entry: freeing it cannot fail
        *ungrouped = true;
    }
    if (port.set) hilitespot(freed.h, 2, 1);
    for (Size i = 0, n = spotcount(freed.h); i < n; ++i) {
        spot member = getspot(freed.h, i);
        member.id = uniqueid(list, member.id);
        if (PtrAndHand(&member, list, sizeof member) != noErr) return errnomemory;
        // Placed: the list owns its handles now.
        putspot(freed.h, i, spot{});
    }
    return 0;
}

SInt16 comgroup(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    bool grouped = false;
    SInt16 status = setgroup(currentlist(), &grouped);
    if (mainglobals.curwind.window) drawedit(&mainglobals.curwind, nullptr);
    if (!status && grouped) status = markowner();
    return status;
}

SInt16 comungroup(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    bool ungrouped = false;
    SInt16 status = setungroup(currentlist(), &ungrouped);
    if (mainglobals.curwind.window) drawedit(&mainglobals.curwind, nullptr);
    // Ungrouping changes the stored list too, so it reaches the project.
    if (!status && ungrouped) status = markowner();
    return status;
}
