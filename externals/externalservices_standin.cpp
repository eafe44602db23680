// Stand-in: the externals and inter-application layer replaces these; no external is resident,
// and of the inter-application events only opening documents and quitting are served.
#include "externals/externalservices.h"
#include "externals/handover.h"

#include "files/filelayer.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/standins.h"
#include "platform/textutils.h"
#include "shell/mainglobals.h"
#include "shell/project.h"

#include <filesystem>

namespace {

constexpr OSErr eventnothandled = -1708;

// Opens every document of the open-documents request; the result is that of
// the last one. With no window open afterwards the start-up error ends the run.
OSErr opendocs() {
    OSErr result = noErr;
    for (const std::string& file : velinput::takeopenfiles()) {
        std::filesystem::path path(file);
        SInt16 vref = 0;
        SInt32 dirid = 0;
        std::string name;
        if ((result = fsfolderid(path.parent_path().string(), &vref, &dirid)) != noErr) continue;
        if (!Utf8ToMacRoman(path.filename().string(), name) || name.empty() || name.size() > 255) {
            result = bdNamErr;
            continue;
        }
        Str255 pname;
        pname[0] = UInt8(name.size());
        std::copy(name.begin(), name.end(), pname + 1);
        result = lowopen(pname, vref, dirid, 0);
    }
    if (mainglobals.windcount <= 0) startuperror(SInt16(result > 0 ? result : 4));
    return result;
}

} // namespace

OSErr doapplevent(const EventRecord* event) {
    VELMORA_STANDIN();
    if (event->message != FOUR_CHAR_CODE("aevt")) return eventnothandled;
    UInt32 id = (UInt32(UInt16(event->where.v)) << 16) | UInt16(event->where.h);
    if (id == FOUR_CHAR_CODE("odoc")) {
        if (velprocess::front()) mainglobals.suspended = 0;
        if (!mainglobals.suspended) mainglobals.flushnext = 1;
        return opendocs();
    }
    if (id == FOUR_CHAR_CODE("quit")) {
        while (mainglobals.windcount > 0) {
            const SInt16 before = mainglobals.windcount;
            const WindowRef window = mainglobals.curwind.window;
            if (closewindow() != noErr) return noErr;
            // A quitVelmora handler cancelled: the window stays, and so does the player.
            if (mainglobals.windcount == before && mainglobals.curwind.window == window) return noErr;
        }
        quitfile();
    }
    if (id == FOUR_CHAR_CODE("oapp")) {
        // The quick relaunch from the editor; with no window open afterwards the caller asks for a project.
        const SInt16 err = quickrelaunch();
        return err > 0 ? OSErr(err) : OSErr(noErr);
    }
    return eventnothandled;
}

void inithandlers() { VELMORA_STANDIN(); }


void notify(SInt32) { VELMORA_STANDIN(); }
