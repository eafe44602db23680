/*
 * Remembers a part by window, use stamp, layer, class, ID and style instead of by list and index,
 * which can change. The constructor records these, find turns them back into a current list and
 * index, and holds builds on find to check that a text instance belongs to the part.
 */
#include "card/sessionpart.h"

#include "platform/windows.h"
#include "render/spot.h"
#include "script/partlookup.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"

namespace {

// The record of an open window: the working copy for the current one.
bool located(WindowRef window, windloc* out) {
    if (!window || !IsValidWindowPtr(window)) return false;
    if (mainglobals.curwind.window == window) {
        *out = mainglobals.curwind;
        return true;
    }
    return getwind(window, out) != 0;
}

} // namespace

sessionpart::sessionpart(WindowRef window, Handle list, SInt16 index) {
    windloc w{};
    // An unknown window, a foreign list or an index out of range returns before held_ is set.
    if (!list || !located(window, &w) || (list != w.cardspots && list != w.backspots) || index < 0 ||
        index >= spotcount(list))
        return;
    const spot s = getspot(list, index);
    window_ = window;
    windstamp_ = w.windstamp;
    background_ = list == w.backspots;
    id_ = s.id;
    cls_ = s.cls;
    style_ = s.style;
    held_ = true;
}

bool sessionpart::find(Handle* list, SInt16* index) const {
    windloc w{};
    // A changed stamp means the window has moved on, so the part counts as gone even if its ID
    // still exists.
    if (!held_ || !located(window_, &w) || w.windstamp != windstamp_) return false;
    const Handle parts = background_ ? w.backspots : w.cardspots;
    SInt16 at = -1;
    if (getspotbyid(parts, cls_, id_, &at) != 0 || getspot(parts, at).style != style_) return false;
    *list = parts;
    *index = at;
    return true;
}

bool sessionpart::holds(WEReference we, Handle* list, SInt16* index) const {
    if (!we || !find(list, index)) return false;
    if (mainglobals.fieldwe == we && mainglobals.fieldidx == *index && mainglobals.fieldspots == *list) return true;
    const spot s = getspot(*list, *index);
    return (s.style == stylerectfield || s.style == stylescrollfield) && s.textrec == we.id;
}
