// Stand-in: the window and user properties of properties/ replace this file.

#include "foundation/variables.h"
#include "platform/standins.h"
#include "properties/windowprops.h"
#include "storage/records.h"

namespace {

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

SInt16 proputil(Handle list, ConstStr255Param name, fred* value) {
    VELMORA_STANDIN();
    SInt16 index = 0;
    if (!list || !findprop(list, &index, name)) return 68;
    upropentry e = loadentry<upropentry>(list, index);
    return handtonewfred(e.value, value);
}
