// Stand-in: the window properties of properties/ replace this file.

#include "platform/standins.h"
#include "properties/windowprops.h"
#include "storage/records.h"

namespace {

// Keeps the intended visibility of a window as a one-byte property, 0 or 1, attached to the window
// itself; setter and getter meet through the same creator and tag, so no table is needed.
constexpr PropertyCreator creator = FOUR_CHAR_CODE("ZIZI");
constexpr PropertyTag latentvis = FOUR_CHAR_CODE("lvis");

} // namespace

void setwindowlatentvis(WindowRef window, SInt16 visible) {
    VELMORA_STANDIN();
    UInt8 flag = visible ? 1 : 0;
    SetWindowProperty(window, creator, latentvis, 1, &flag);
}

SInt16 getwindowlatentvis(WindowRef window) {
    VELMORA_STANDIN();
    UInt8 flag = 1;
    ByteCount size = 0;
    GetWindowProperty(window, creator, latentvis, 1, &size, &flag);
    return flag;
}
