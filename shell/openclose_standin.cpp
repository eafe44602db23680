// Stand-in: project open and close of the shell replace these; a project opens on its first
// window and card without messages, and closing releases the window without messages.
#include "shell/shellstandin.h"

#include "card/navigation_standin.h"
#include "files/forms.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "platform/windows.h"
#include "shell/mainglobals.h"
#include "shell/quit_standin.h"

#include <cstdio>
#include <cstdlib>

OSErr lowopen(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16) {
    ownedform first(selnumber, 1, selnumber, 1);
    if (SInt16 err = openwindow(&first.file(volume, folder, name).f, 0, 0)) return err;
    mainglobals.startup = 0;
    if (WindowRef window = mainglobals.curwind.window) SelectWindow(window);
    return noErr;
}

OSErr closewindow() {
    ++mainglobals.layerserial;
    const bool last = mainglobals.windcount <= 1;
    dumpcurrent();
    if (last) quitfile();
    return noErr;
}

void startuperror(SInt16 n) {
    Str255 text;
    GetIndString(text, 1002, n);
    std::fprintf(stderr, "velmoraplayer: %s\n",
                 MacRomanToUtf8({reinterpret_cast<const char*>(text + 1), text[0]}).c_str());
    std::fflush(nullptr);
    std::quick_exit(1);
}
