// Stand-in: the picture filter lists and the picture cache replace these; no part has a filter list here.
#include "render/pictfilters.h"

#include "platform/standins.h"

Handle GetPictFilterHandle(Handle) {
    VELMORA_STANDIN();
    return Handle{};
}
void SetPictFilterHandle(Handle, Handle) { VELMORA_STANDIN(); }
SInt16 countfilters(Handle) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 enablefilterbyidx(Handle, SInt16, SInt16) {
    VELMORA_STANDIN();
    return 0;
}
SInt16 filternametoidx(Handle, ConstStr255Param, SInt16* index) {
    VELMORA_STANDIN();
    *index = -1;
    return 0;
}
SInt16 killfilterbyidx(Handle, SInt16) {
    VELMORA_STANDIN();
    return 0;
}
void killpictbuffer(spot*) { VELMORA_STANDIN(); }
