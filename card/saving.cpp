// The save and revert commands.
#include "card/saving.h"

#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "card/sequence.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/nomemory.h"
#include "foundation/tokens.h"
#include "platform/appearance.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/renderservices.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/operands.h"
#include "script/scripterrors.h"
#include "shell/project.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The open windows' records, the current window's working copy in place of
// its entry in the list.
std::vector<windloc> openwindows() {
    std::vector<windloc> all;
    const windloc& c = mainglobals.curwind;
    if (!mainglobals.windlist) return all;
    const Size n = GetHandleSize(mainglobals.windlist) / Size(sizeof(windloc));
    const auto* list = reinterpret_cast<const UInt8*>(derefread(mainglobals.windlist));
    for (Size i = 0; i < n && i < mainglobals.windcount; ++i) {
        windloc w;
        std::memcpy(&w, list + i * Size(sizeof(windloc)), sizeof(windloc));
        all.push_back(w.window == c.window ? c : w);
    }
    return all;
}

// Packs the changed field texts of a window's card and background into their
// parts, keeping the text records, and writes its card's directory entry.
void packwindow(const windloc& w) {
    const windloc saved = mainglobals.curwind;
    mainglobals.curwind = w;
    putdownwerecs(w.cardspots, 0);
    putdownwerecs(w.backspots, 0);
    updateword(&mainglobals.curwind);
    mainglobals.curwind = saved;
}

// Writes every changed record of the project's cache and flushes its file;
// 0, or the first write's error (the records it could not write stay changed).
OSErr saveproject(starfile* project) {
    if (!project) return noErr;
    std::vector<SInt32> changed;
    for (const virentry& e : project->vir)
        if (e.changed) changed.push_back(SInt32(e.id));
    OSErr first = noErr;
    for (SInt32 id : changed) keepfirst(first, savevir(project, id));
    keepfirst(first, flushvir(project));
    return first;
}

// Marks the cached script of the card (kind hiercard) or background of the
// window as changed, then those of its parts.
void markscripts(const windloc& w, UInt16 kind) {
    objread ref{};
    ref.kind = kind;
    ref.location = w;
    if (Handle name = NewHandle(0)) {
        if (kind == objcard) buildcardid(&ref, namelong, name);
        else buildbackid(&ref, namelong, name);
        markhier(kind == objcard ? hiercard : hierback, name);
        DisposeHandle(name);
    }
    markspotscripts(&ref);
}

} // namespace

int markspotscripts(const objread* ref) {
    if (!ref || (ref->kind != objcard && ref->kind != objback)) return 0;
    objread part{};
    part.kind = objpart;
    part.location = ref->location;
    part.partlist = ref->kind == objcard ? ref->location.cardspots : ref->location.backspots;
    part.partowner = UInt32(ref->kind == objcard ? ref->location.cardrec : ref->location.backrec);
    if (!part.partlist) return 1;
    Handle name = NewHandle(0);
    if (!name) return 1;
    for (SInt32 i = 0, n = spotcount(part.partlist); i < n; ++i) {
        part.partindex = SInt16(i);
        SetHandleSize(name, 0);
        buildspotid(&part, namelong, name);
        markhier(hierpart, name);
    }
    DisposeHandle(name);
    return 1;
}

SInt16 comsave(hier*, atom* atoms, const UInt8*, Handle) {
    const atom* a = atoms + 1;
    const bool all = a->token == tkall;
    if (all) ++a;
    if (!atend(a->token)) return errextrawords;
    windloc& c = mainglobals.curwind;
    const std::int64_t size = (c.card ? GetHandleSize(c.card) : 0) + (c.back ? GetHandleSize(c.back) : 0);
    if (nomemory(size * 3)) return errnomemory;

    const UInt32 stamp = c.windstamp;
    if (SInt16 err = putdownfield()) return err;
    if (movedsince(stamp)) return 0;
    if (SInt16 err = putawaymodes()) return err;
    if (!c.proj) return 0;

    // A write that fails is the statement's error (107 for a full disk, 105
    // for one that failed), not a save that seemed to succeed.
    OSErr first = noErr;
    if (!all) {
        packwindow(c);
        for (SInt32 id : {c.cardrec, c.backrec, c.windrec}) keepfirst(first, savevir(c.proj, id));
        // Committed, so that the file holds the change from now on (a copy
        // taken, a run killed), not only once something else flushes it.
        keepfirst(first, flushvir(c.proj));
        return first;
    }
    const std::vector<windloc> windows = openwindows();
    for (const windloc& w : windows) packwindow(w);
    std::vector<starfile*> done;
    for (const windloc& w : windows) {
        // A copy: the packed member may not be bound to find's reference.
        starfile* const project = w.proj;
        if (!project || std::find(done.begin(), done.end(), project) != done.end()) continue;
        done.push_back(project);
        keepfirst(first, saveproject(project));
    }
    if (starfile* shared = mainglobals.shareproj) {
        keepfirst(first, savevir(shared, 0));
        keepfirst(first, flushvir(shared));
    }
    return first;
}

SInt16 comrevert(hier*, atom* atoms, const UInt8*, Handle) {
    if (!atend(atoms[1].token)) return errextrawords;
    windloc& c = mainglobals.curwind;
    const UInt32 stamp = c.windstamp;
    const SInt16 status = putdownfield();
    dumpfield();
    if (status) return status;
    if (movedsince(stamp)) return 0;
    if (SInt16 err = putawaymodes()) return err;
    if (!c.proj) return 0;

    const Handle oldcard = c.cardspots, oldback = c.backspots;
    Handle card = c.card, back = c.back;
    noteerr(revertvir(c.proj, c.cardrec, &card));
    noteerr(revertvir(c.proj, c.backrec, &back));
    c.card = card;
    c.back = back;
    c.cardspots = usablepartlist(card);
    c.backspots = usablepartlist(back);
    if (mainglobals.mouselist == oldcard) mainglobals.mouselist = c.cardspots;
    else if (mainglobals.mouselist == oldback) mainglobals.mouselist = c.backspots;

    putbacktexts(c);
    putwind(c.window, &c);
    purgepictbuffer();
    markscripts(c, objcard);
    markscripts(c, objback);

    if (IsValidWindowPtr(c.window)) SetPort(GetWindowPort(c.window));
    draweffect(IsMetalWindow(c.window) ? 1 : 0, RgnHandle{});
    ++mainglobals.layerserial;
    return 0;
}
