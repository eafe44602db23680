/*
 * Keeps the open-window records packed from the start of one resizable handle, with their number
 * stored apart. Lookups search in line for an index and hand out copies, so a change to a copy
 * reaches the list only through putwind. Adding enlarges the handle before the number rises, and
 * removing lowers the number before the handle shrinks, so the number does not run ahead of the
 * room. The port routines at the end do not touch the list.
 */
#include "shell/windowlist.h"

#include "media/mediaservices.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "state/mainglobals.h"

#include <cstring>

namespace {

constexpr Size entrysize = Size(sizeof(windloc));

int count() {
    if (!mainglobals.windlist || mainglobals.windcount <= 0) return 0;
    // The stored number is capped by what the handle can hold: 5 entries claimed in room for 3
    // count as 3.
    Size available = GetHandleSize(mainglobals.windlist) / entrysize;
    return int(std::min<Size>(mainglobals.windcount, available));
}

// Resizing the handle can move its block, so fetch this pointer again after such a call.
windloc* entries() { return derefas<windloc>(mainglobals.windlist); }

// The index of the first entry whose key matches, or -1.
template <class Match>
int find(Match match) {
    int n = count();
    for (int i = 0; i < n; ++i)
        if (match(entries()[i])) return i;
    return -1;
}

} // namespace

int getwind(WindowRef window, windloc* out) {
    if (!window) return 0;
    int i = find([&](const windloc& w) { return w.window == window; });
    if (i < 0) return 0;
    *out = entries()[i];
    return 1;
}

int getflip(UInt32 stamp, windloc* out) {
    int i = find([&](const windloc& w) { return w.cardstamp == stamp; });
    if (i < 0) return 0;
    *out = entries()[i];
    return 1;
}

int putwind(WindowRef window, const windloc* in) {
    int i = find([&](const windloc& w) { return w.window == window; });
    if (i < 0) return 0;
    // The whole record is replaced, its window field included, so a different window in it changes
    // the key for later lookups.
    entries()[i] = *in;
    return 1;
}

int putwindowref(WindowRef window, WindowRef newwindow) {
    int i = find([&](const windloc& w) { return w.window == window; });
    if (i < 0) return 0;
    entries()[i].window = newwindow;
    return 1;
}

void addwind(const windloc* record) {
    int n = count();
    if (!mainglobals.windlist) {
        mainglobals.windlist = NewHandle(0);
        if (!mainglobals.windlist) return;
    }
    SetHandleSize(mainglobals.windlist, Size(n + 1) * entrysize);
    // If the handle could not grow, the list stays as it was and the record is not added.
    if (MemError() != noErr) return;
    entries()[n] = *record;
    mainglobals.windcount = SInt16(n + 1);
}

int dumpwind(WindowRef window) {
    int i = find([&](const windloc& w) { return w.window == window; });
    if (i < 0) return 0;
    dumpmoovs(window, 0);
    int n = count();
    windloc* e = entries();
    // Source and target overlap, hence memmove. Removing index 1 of 5 moves three records down;
    // removing the last moves none.
    std::memmove(static_cast<void*>(e + i), e + i + 1, std::size_t(n - i - 1) * sizeof(windloc));
    mainglobals.windcount = SInt16(n - 1);
    SetHandleSize(mainglobals.windlist, Size(n - 1) * entrysize);
    return 1;
}

void openport(GrafPtr* port) {
    Rect bounds = velscreen::bounds();
    GWorldPtr world;
    // On failure the caller gets a null port, which closeport accepts, and the current port stays.
    if (NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0) != noErr) {
        *port = GrafPtr();
        return;
    }
    *port = world;
    SetPort(world);
}

void closeport(GrafPtr port) {
    if (port && IsValidPort(port)) DisposeGWorld(port);
}

GrafPtr currport() { return GetQDPort(); }

void setstdprocs(QDProcs* procs) { SetStdCProcs(procs); }

void setstandarderaseprocs(GrafPtr port) {
    if (IsValidPort(port)) SetPortGrafProcs(port, nullptr);
}
