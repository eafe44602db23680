// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "textengine/weobjects.h"
#include "textengine/wehooks.h"
#include "platform/standins.h"

void WEInsertObject() { VELMORA_STANDIN(); }
void TPPaneDrawProc() { VELMORA_STANDIN(); }
void TPPaneHitTestProc() { VELMORA_STANDIN(); }
void TPPaneTrackingProc() { VELMORA_STANDIN(); }
void TPPaneIdleProc() { VELMORA_STANDIN(); }
void TPPaneKeyDownProc() { VELMORA_STANDIN(); }
void TPPaneActivateProc() { VELMORA_STANDIN(); }
void TPPaneFocusProc() { VELMORA_STANDIN(); }
void TPTEClickLoopProc() { VELMORA_STANDIN(); }
void TPScrollActionProc() { VELMORA_STANDIN(); }
