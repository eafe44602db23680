// Stand-in: the movie records of the multimedia layer replace these; no movie is ever under the cursor.
#include "media/mediaservices.h"

#include "platform/standins.h"

bool hotmovie(WindowRef window, WindowRef other) { VELMORA_STANDIN(); return !other || window == other; }
bool movieundercursor(Point, WindowRef, SInt16* cursor) {
    VELMORA_STANDIN();
    if (cursor) *cursor = 0;
    return false;
}
