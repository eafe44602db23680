// Stand-in: project open, close and quit of the shell replace these; a project opens as the one
// window of the stand-in world, on no record of its file, and no message is sent.
#include "shell/shellstandin.h"

#include "files/filestandin.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"
#include "shell/windowlist.h"
#include "storage/objects_standin.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

constexpr SInt16 cardwindowkind = 114;
constexpr OSErr cantopen = 103;

} // namespace

OSErr lowopen(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16) {
    std::string path;
    if (OSErr err = fsitempath(volume, folder, name, &path)) return err;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return fnfErr;
    if (mainglobals.windcount > 0) return noErr;  // the stand-in world holds one window
    Rect bounds{60, 40, 402, 552};
    WindowRef window = 0;
    if (CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &window) != noErr)
        return cantopen;
    SetWTitle(window, name);
    SetWindowKind(window, cardwindowkind);
    standinworld::reset();
    putwindowref(standinworld::window(), window);
    mainglobals.curwind.window = window;
    mainglobals.startup = 0;
    ShowWindow(window);
    SelectWindow(window);
    return noErr;
}

OSErr closewindow() {
    ++mainglobals.layerserial;
    WindowRef window = mainglobals.curwind.window;
    bool last = mainglobals.windcount <= 1;
    if (window && IsValidWindowPtr(window)) HideWindow(window);
    dumpwind(window);
    if (window && IsValidWindowPtr(window)) DisposeWindow(window);
    if (last) quitfile();
    windloc front{};
    if (getwind(FrontNonFloatingWindow(), &front)) mainglobals.curwind = front;
    return noErr;
}

void quitfile() { std::exit(0); }

void startuperror(SInt16 n) {
    Str255 text;
    GetIndString(text, 1002, n);
    std::fprintf(stderr, "velmoraplayer: %s\n",
                 MacRomanToUtf8({reinterpret_cast<const char*>(text + 1), text[0]}).c_str());
    std::exit(1);
}
