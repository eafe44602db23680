// Stand-in: the picture cache and visual effects replace these; there is nothing
// to purge or clear.
#include "render/renderservices.h"

#include "platform/memory.h"
#include "platform/standins.h"

void purgepictbuffer() { VELMORA_STANDIN(); }
void cleareffect(SInt16) { VELMORA_STANDIN(); }
int cleanpicts() { VELMORA_STANDIN(); return 0; }
// No effect queue yet: the request is let go.
void pusheffect(Handle name, SInt16, SInt16) {
    VELMORA_STANDIN();
    DisposeHandle(name);
}
