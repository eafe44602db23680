// Stand-in: the text tool, the pointer and object tools, and the creation tools replace this
// file. Until then the editing tools make nothing.

#include "card/creation.h"
#include "card/objecttools.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "platform/standins.h"

SInt16 textutil(Handle, SInt16, Point, SInt16* textclick) {
    VELMORA_STANDIN();
    if (textclick) *textclick = 0;
    return 0;
}

SInt16 hyperclick(SInt16, Point) { VELMORA_STANDIN(); return 0; }
SInt16 selectspot(Point) { VELMORA_STANDIN(); return 0; }

SInt16 createdrawtext(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 createdrawline(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 createdrawrect(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 createdrawpoly(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 createdrawarc(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 createdrawfree(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 createbutrect(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 createbutpoly(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 createfieldrect(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
