// Stand-in: the text tool, the pointer and object tools, and the creation and paint tools replace this
// file. Until then the editing tools make nothing.

#include "card/creation.h"
#include "card/objecttools.h"
#include "card/painttools.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "platform/standins.h"

SInt16 genericbrush(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 dobucket(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 genericpen(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 dolasso(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 genericline(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 genericpoly(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 genericrect(Handle, Point, SInt16) { VELMORA_STANDIN(); return -993; }
SInt16 doselect(Handle, Point) { VELMORA_STANDIN(); return -993; }
SInt16 dotext(Handle, Point) { VELMORA_STANDIN(); return -993; }
