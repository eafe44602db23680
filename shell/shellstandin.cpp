// Stand-in: the application shell replaces these services.
#include "shell/shellstandin.h"

#include "platform/memory.h"
#include "platform/resources.h"
#include "shell/mainglobals.h"
#include "shell/statrec.h"
#include "storage/fieldtext.h"

#include <cstring>

#include <cstdio>
#include <cstdlib>

OSErr checkerr(OSErr status) {
    if (status == 0) return 0;
    std::fprintf(stderr, "fatal error %d\n", int(status));
    std::abort();
}

SInt32 availmem() {
    std::uint64_t free = AvailableMemory();
    if (free <= 120000) return 0;
    free -= 120000;
    return free > 0x7fffffff ? 0x7fffffff : SInt32(free);
}

void setdefaultail(fieldtail* tail) {
    tail->font = mainglobals.textfont;
    tail->size = mainglobals.textsize;
    tail->style = UInt16(mainglobals.textstyle);
}

Handle newscript(SInt16 kind) {
    Str255 text{};
    if (kind == 1 || kind == 2) GetIndString(text, 1000, kind == 1 ? 7 : 8);
    const statrec* stat = derefas<statrec>(mainglobals.stat);
    const statrec settings = stat && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)) ? *stat : kStatDefaults;
    SInt16 trailer[12] = {};
    std::memcpy(trailer, "\r", 1);
    trailer[1] = settings.word[statScriptFont];
    trailer[2] = settings.word[statScriptSize];
    trailer[3] = settings.word[statScriptSetting];
    trailer[4] = kind == 1 ? 11 : kind == 2 ? 14 : 0;
    const SInt16 rect[4] = {60, 20, 322, 492};
    std::memcpy(trailer + 8, rect, sizeof rect);
    Handle h = NewHandle(text[0] + Size(sizeof trailer));
    if (!h) return Handle();
    std::memcpy(deref(h), text + 1, text[0]);
    std::memcpy(deref(h) + text[0], trailer, sizeof trailer);
    return h;
}

bool IsMetalWindow(WindowRef window) {
    WindowAttributes attributes = 0;
    return window && IsValidWindowPtr(window) && GetWindowAttributes(window, &attributes) == noErr &&
           (attributes & kWindowMetalAttribute);
}
