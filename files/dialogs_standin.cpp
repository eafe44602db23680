// Stand-in: the file layer's dialogs replace this file.
#include "files/dialogs_standin.h"

#include "platform/standins.h"

#include <cstring>

namespace {

int shown = 0;
SInt16 preset = 1;
Str255 lasttitle{};
Str255 lastmessage{};

void copy(ConstStr255Param from, Str255 to) {
    if (from)
        std::memcpy(to, from, std::size_t(from[0]) + 1);
    else
        to[0] = 0;
}

} // namespace

SInt16 runalert(ConstStr255Param title, ConstStr255Param message, SInt16, SInt16, SInt16, ConstStr255Param,
                ConstStr255Param, ConstStr255Param, UInt32) {
    VELMORA_STANDIN();
    ++shown;
    copy(title, lasttitle);
    copy(message, lastmessage);
    return preset;
}

namespace alertlog {
int count() { VELMORA_STANDIN(); return shown; }
const unsigned char* title() { VELMORA_STANDIN(); return lasttitle; }
const unsigned char* message() { VELMORA_STANDIN(); return lastmessage; }
void clear() {
    VELMORA_STANDIN();
    shown = 0;
    lasttitle[0] = lastmessage[0] = 0;
}
void answer(SInt16 button) { VELMORA_STANDIN(); preset = button; }
} // namespace alertlog
