// Stand-in: the externals and inter-application layer replaces these; no external is resident,
// and of the inter-application events only opening documents and quitting are served.
#include "externals/externalservices.h"

#include "files/filestandin.h"
#include "platform/input.h"
#include "platform/process.h"
#include "platform/textutils.h"
#include "shell/mainglobals.h"
#include "shell/shellstandin.h"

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

SInt16 sendxrtnevent(WindowRef, SInt16, const EventRecord*) { return 0; }
void sendxrtnposted() {}

SInt16 windowkind(WindowRef window, SInt16 classcode) {
    if (!window || !IsValidWindowPtr(window)) return 0;
    SInt16 k = GetWindowKind(window);
    switch (classcode) {
    case 100: return k == 114 || k == 115 || k == 118;
    case 101: return k == 114;
    case 102: return k == 115;
    case 103: return k == 116 || k == 117;
    case 104: return k == 116;
    case 105: return k == 117;
    case 106: return k == 114 || k == 116 || k == 131;
    case 107: return k == 115 || k == 117 || k == 118 || k == 119;
    case 108: return k < 113 || k > 132;
    case 109: return k >= 114 && k <= 131;
    case 110: return k == 118;
    case 111: return k == 133;
    case 112: return k == 119;
    case 121: return k == 125 || k == 126;
    case 122: return k == 127 || k == 128;
    case 123: return k == 129 || k == 130;
    case 131: return k == 131;
    case 134: return k == 20000 || k == 20001;
    default: return 0;
    }
}

OSErr doapplevent(const EventRecord* event) {
    if (event->message != FOUR_CHAR_CODE("aevt")) return eventnothandled;
    UInt32 id = (UInt32(UInt16(event->where.v)) << 16) | UInt16(event->where.h);
    if (id == FOUR_CHAR_CODE("odoc")) {
        if (velprocess::front()) mainglobals.suspended = 0;
        if (!mainglobals.suspended) mainglobals.flushnext = 1;
        return opendocs();
    }
    if (id == FOUR_CHAR_CODE("quit")) {
        while (mainglobals.windcount > 0)
            if (closewindow() != noErr) return noErr;
        quitfile();
    }
    if (id == FOUR_CHAR_CODE("oapp")) return noErr;
    return eventnothandled;
}

void killcondemnedaways() {}
void initxrtns() {}
void inithandlers() {}
void initxcmdinfo() {}
