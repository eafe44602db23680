// Stand-in: control idling and list fields replace this file. Until then controls do not idle and
// there are no live lists.

#include "card/cardwindow.h"
#include "platform/standins.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/renderservices.h"
#include "shell/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

void setcontrolidle(Handle, SInt16) { VELMORA_STANDIN(); }
void cleanlist() { VELMORA_STANDIN(); }
