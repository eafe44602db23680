// The commands that reach the player's surroundings: beep, launch,
// autoSize and unmount, and collectoreturnlong.
#include "card/anchoring.h"
#include "card/cardwindow.h"
#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "externals/launching.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "files/volumes.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/system.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/menubar.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cstring>
#include <string>

SInt16 combeep(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (atend(a->token)) {
        VLBeep();
        return 0;
    }
    SInt32 used = 0, count = 0;
    if (SInt16 err = exprlong(path, a, text, vars, &used, &count)) return err;
    if (!atend(a[used].token)) return errextrawords;
    if (count < 0) return errnegativebeep;
    for (SInt32 i = 0; i < count; ++i) {
        VLBeep();
        if (SInt16 err = isabort(0)) return err;
    }
    return 0;
}

SInt16 comlaunch(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    std::string first, second;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &first)) return err;
    a += used;
    const bool with = a->token == tkwith;
    if (with)
        if (SInt16 err = exprname(path, a + 1, text, vars, &used, &second)) return err;
    const std::string app = MacRomanToUtf8(with ? second : first);
    const std::string doc = MacRomanToUtf8(first);
    const OSErr err = with ? newlaunch(app.c_str(), doc.c_str()) : newlaunch(app.c_str(), nullptr);
    // Not allowed: nothing started, and the result says why.
    if (err == launchnotallowed)
        return stringtohand(resultstr(resultnotallowed), mainglobals.result) ? errnomemory : 0;
    return SInt16(err);
}

SInt16 comautosize(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    objread ref{};
    SInt32 used = 0;
    if (SInt16 err = readobj(path, atoms + 1, text, vars, &used, &ref)) return err;
    const UInt16 kind = ref.kind;
    // The window that shows the reference's card, or another card of the
    // same window: a card it does not show has its own parts anchored to the
    // window's size, out of sight.
    windloc open{};
    const bool isopen = haswind(ref.location.proj, ref.location.windid, &open);
    if (kind != objcard && kind != objback && kind != objwind) {
        writeobj(&ref);
        return errsyntax;
    }
    if (!isopen) {
        writeobj(&ref);
        return errnowindow;
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPort(GrafPtr(GetWindowPort(open.window)));
    HidePen();
    // Each list is adjusted even when its reference size is the window's.
    if (kind == objback) resizespots(&ref.location, 1, 0, 1);
    else if (kind == objcard) resizespots(&ref.location, 2, 0, 2);
    else resizespots(&ref.location, 0, 0, 3);
    ShowPen();
    writeobj(&ref);
    drawedit(&open, nullptr);
    SetPort(saved);
    return 0;
}

SInt16 comunmount(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkvolume) ++a;
    std::string name;
    SInt32 used = 0;
    if (SInt16 err = exprname(path, a, text, vars, &used, &name)) return err;
    // A colon path names its volume first; any other text is a path of the
    // volume's, found as the file commands find one.
    FSRef ref{};
    SInt16 found = errfilesystem;
    if (const std::size_t colon = name.find(':'); colon != std::string::npos) {
        found = hfspath2fsref(name.substr(0, colon + 1).c_str(), &ref);
    } else if (!name.empty()) {
        HandleGuard h;
        if (SInt16 err = ptrtonewh(name.data(), SInt32(name.size()), h.out())) return err;
        found = scriptpathref(h.get(), &ref);
    }
    FSCatalogInfo info{};
    if (found || FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr))
        return putresulttext(resultnodisk);
    if (info.volume == mainglobals.sysvol) return putresulttext(resultsystemdisk);
    const OSErr err = UnmountAndEject(info.volume);
    if (err == -35) return putresulttext(resultnodisk);
    if (err == -47) return putresulttext(resultdiskbusy);
    return 0;
}

SInt16 collectoreturnlong(const UInt8** cursor, Handle* line, SInt16* truncated) {
    const UInt8* p = *cursor;
    const UInt8* q = p;
    while (*q != 13 && *q != 0) ++q;
    Size n = Size(q - p);
    if (n > 8192) {
        n = 8192;
        if (truncated) *truncated = 1;
    }
    *line = NewHandle(n);
    if (*line && n) std::memcpy(deref(*line), p, std::size_t(n));
    *cursor = q;
    return *q == 13 ? 1 : 0;
}
