/*
 * Changes the state of the menu bar and answers lookups in the lists of open windows, menu lines
 * and project backgrounds. DisableMenuBar returns a mask of the menus that were enabled, and
 * ReEnableMenuBar needs that same mask to bring them back; both end in finishbar.
 * mainglobals.menubar records whether the bar is wanted, and showmenu, hidemenu and finishbar
 * share it. The lookups fill their output only when they find something.
 */
#include "shell/menubar.h"

#include "externals/externalservices.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "platform/windows.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UInt8 applemenutitle = 0x14;

bool isapplemenu(MenuRef menu) {
    Str255 title;
    GetMenuTitle(menu, title);
    return title[0] == 1 && title[1] == applemenutitle;
}

MenuRef windowsmenu() {
    MenuRef* p = mainglobals.windowsmenu;
    return p ? *p : MenuRef();
}

void setallitems(MenuRef menu, bool enabled) {
    for (UInt16 i = 1, n = CountMenuItems(menu); i <= n; ++i) {
        if (enabled)
            EnableMenuItem(menu, i);
        else
            DisableMenuItem(menu, i);
    }
}

// Common ending of disabling and enabling: the windows menu, highlighting,
// the Quit command and the bar's drawing.
void finishbar(bool enabled) {
    if (MenuRef w = windowsmenu()) {
        if (enabled)
            EnableMenuItem(w, 0);
        else
            DisableMenuItem(w, 0);
    }
    HiliteMenu(0);
    if (enabled)
        EnableMenuCommand(MenuRef(), kHICommandQuit);
    else
        DisableMenuCommand(MenuRef(), kHICommandQuit);
    if (mainglobals.menubar) DrawMenuBar();
}

} // namespace

SInt32 showmenu() {
    // The flag is set before the front check, so a request made in the background is remembered
    // although nothing is shown and 0 is returned.
    mainglobals.menubar = 1;
    if (!velprocess::front()) return 0;
    HiliteMenu(0);
    EventRecord event = mainglobals.event;
    // A nonzero answer from the hook is passed on and ShowMenuBar is skipped, but
    // mainglobals.menubar stays 1.
    if (SInt32 taken = sendxrtnevent(WindowRef(), hookshowmenubar, &event)) return taken;
    ShowMenuBar();
    return 0;
}

void hidemenu() {
    if (!mainglobals.menubar) return;
    mainglobals.menubar = 0;
    HideMenuBar();
}

// The menus of the current set have the IDs of their places in it, 1 to the
// count; 0 is looked at too, in case a set ever numbers from there.
UInt32 DisableMenuBar() {
    UInt32 mask = 0;
    for (SInt16 id = 0, n = currentnumlines(); id <= n; ++id) {
        MenuRef menu = GetMenuHandle(id);
        if (!menu) continue;
        // The state is read before the menu is disabled, as it could not be told afterwards. Menu
        // 3, if enabled, sets bit 3, which is 0x8.
        if (IsMenuItemEnabled(menu, 0)) mask |= 1u << (id % 32);
        // This menu has its items disabled one by one while its title is left alone;
        // ReEnableMenuBar enables all of them without consulting the mask.
        if (isapplemenu(menu))
            setallitems(menu, false);
        else if (GetMenuID(menu) != kHMHelpMenuID && IsMenuItemEnabled(menu, 0))
            DisableMenuItem(menu, 0);
    }
    finishbar(false);
    return mask;
}

void ReEnableMenuBar(UInt32 mask) {
    for (SInt16 id = 0, n = currentnumlines(); id <= n; ++id) {
        MenuRef menu = GetMenuHandle(id);
        if (!menu) continue;
        if (isapplemenu(menu))
            setallitems(menu, true);
        else if (mask & (1u << (id % 32)))
            EnableMenuItem(menu, 0);
    }
    if (MenuRef help = GetMenuHandle(kHMHelpMenuID)) setallitems(help, true);
    finishbar(true);
}

// The command key of item 1 is changed to 'a' and put back, so the menu ends as it began but has
// had two key changes. An empty menu has no item 1 to use.
void FlushBuggyOSXMenuKeyCache(MenuRef menu) {
    if (!menu || CountMenuItems(menu) < 1) return;
    CharParameter key = 0;
    GetItemCmd(menu, 1, &key);
    SetItemCmd(menu, 1, 'a');
    SetItemCmd(menu, 1, key);
}

SInt16 totwind(starfile* project) {
    const windloc* w = derefas<windloc>(mainglobals.windlist);
    SInt16 n = 0;
    for (SInt16 i = 0; w && i < mainglobals.windcount; ++i)
        if (w[i].proj == project) ++n;
    return n;
}

bool haswind(starfile* project, SInt32 windid, windloc* out) {
    const windloc* w = derefas<windloc>(mainglobals.windlist);
    for (SInt16 i = 0; w && i < mainglobals.windcount; ++i) {
        if (w[i].proj != project || w[i].windid != windid) continue;
        // An entry whose window is missing or no longer valid is passed over, and a later entry
        // with the same project and id can still match.
        if (!w[i].window || !IsValidWindowPtr(w[i].window)) continue;
        *out = w[i];
        return true;
    }
    return false;
}

bool hasmenu(starfile* project, SInt32 menunumber, menuline* out, SInt16* index) {
    const menuline* lines = derefas<menuline>(currentline());
    for (SInt16 i = 0, n = currentnumlines(); lines && i < n; ++i) {
        if (lines[i].project != project || lines[i].number != menunumber) continue;
        *out = lines[i];
        out->project = project;
        *index = i;
        return true;
    }
    return false;
}

void dumpfile(starfile* project) {
    if (!project || project == mainglobals.shareproj) return;
    for (const virentry& e : project->vir)
        if (e.usecount != 0) return;
    noteerr(closevir(project));
}

// Numbers backgrounds from 1 by their first appearance in card order. With cards on backgrounds
// 10, 10, 20, 10, 30, seen grows to 10, 20, 30 and a backid of 30 gives 3.
SInt16 backidtobacknum(starfile* project, Handle window, UInt32 backid, SInt32* number) {
    if (!deref(window) || GetHandleSize(window) < Size(sizeof(windrec))) return errnobackground;
    const windrec w = loadrec<windrec>(deref(window));
    if (nomemory(std::int64_t(w.backcount) * 4)) return errnomemory;
    std::vector<UInt32> seen;
    seen.reserve(std::min<UInt32>(w.backcount, 4096));
    UInt32 previous = 0;
    bool first = true;
    for (UInt32 pos = 1; pos <= w.cardcount; ++pos) {
        UInt32 id = 0;
        if (getbackwordusernum(project, window, SInt32(pos), &id)) break;
        // Runs of cards on one background skip the search of seen; first is needed because an id
        // of 0 would otherwise equal the initial previous.
        if (!first && id == previous) continue;
        first = false;
        previous = id;
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        if (seen.size() >= w.backcount) continue;  // the list holds as many as the record says
        seen.push_back(id);
        if (id == backid) {
            *number = SInt32(seen.size());
            return 0;
        }
    }
    return errnobackground;
}
