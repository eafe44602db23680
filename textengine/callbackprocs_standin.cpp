// Stand-in: the owners of these procedures replace them; each is entered in the callback table and does nothing when called.
#include "textengine/weobjects.h"
#include "textengine/wehooks.h"
#include "platform/standins.h"

void WEInsertObject() { VELMORA_STANDIN(); }
void WEGetObjectAtOffset() { VELMORA_STANDIN(); }
void WEGetSelectedObject() { VELMORA_STANDIN(); }
void WEGetObjectOffset() { VELMORA_STANDIN(); }
void WEGetObjectRefCon() { VELMORA_STANDIN(); }
void WESetObjectRefCon() { VELMORA_STANDIN(); }
void WEGetObjectProperty() { VELMORA_STANDIN(); }
void WESetObjectProperty() { VELMORA_STANDIN(); }
void WERemoveObjectProperty() { VELMORA_STANDIN(); }
void WEGetObjectFrame() { VELMORA_STANDIN(); }
void WEGetObjectBaseline() { VELMORA_STANDIN(); }
void WESetObjectBaseline() { VELMORA_STANDIN(); }
void WEGetObjectSize() { VELMORA_STANDIN(); }
void WESetObjectSize() { VELMORA_STANDIN(); }
void WESetObjectPlacement() { VELMORA_STANDIN(); }
void WEGetObjectOwner() { VELMORA_STANDIN(); }
void WEGetObjectType() { VELMORA_STANDIN(); }
void WEFindNextObject() { VELMORA_STANDIN(); }
void WEFindPreviousObject() { VELMORA_STANDIN(); }
void WEGetObjectDataHandle() { VELMORA_STANDIN(); }
void WESetObjectDataHandle() { VELMORA_STANDIN(); }
void WEGetObjectByIndex() { VELMORA_STANDIN(); }
void HandleNewPicture() { VELMORA_STANDIN(); }
void HandleDisposePicture() { VELMORA_STANDIN(); }
void HandleDrawPicture() { VELMORA_STANDIN(); }
void HandleStreamPicture() { VELMORA_STANDIN(); }
void HandleClickPicture() { VELMORA_STANDIN(); }
void HandleNewTIFF() { VELMORA_STANDIN(); }
void HandleDisposeTIFF() { VELMORA_STANDIN(); }
void HandleDrawTIFF() { VELMORA_STANDIN(); }
void HandleNewLegacyIota() { VELMORA_STANDIN(); }
void HandleDisposeLegacyIota() { VELMORA_STANDIN(); }
void HandleDrawLegacyIota() { VELMORA_STANDIN(); }
void HandleStreamLegacyIota() { VELMORA_STANDIN(); }
void HandleClickLegacyIota() { VELMORA_STANDIN(); }
void HandleNewIota() { VELMORA_STANDIN(); }
void HandleDisposeIota() { VELMORA_STANDIN(); }
void HandleDrawIota() { VELMORA_STANDIN(); }
void HandleStreamIota() { VELMORA_STANDIN(); }
void HandleClickIota() { VELMORA_STANDIN(); }
void WEHandleUpdateActiveInputArea() { VELMORA_STANDIN(); }
void WEHandlePositionToOffset() { VELMORA_STANDIN(); }
void WEHandleOffsetToPosition() { VELMORA_STANDIN(); }
void WEHandleGetSelectedText() { VELMORA_STANDIN(); }
void TPPaneDrawProc() { VELMORA_STANDIN(); }
void TPPaneHitTestProc() { VELMORA_STANDIN(); }
void TPPaneTrackingProc() { VELMORA_STANDIN(); }
void TPPaneIdleProc() { VELMORA_STANDIN(); }
void TPPaneKeyDownProc() { VELMORA_STANDIN(); }
void TPPaneActivateProc() { VELMORA_STANDIN(); }
void TPPaneFocusProc() { VELMORA_STANDIN(); }
void TPTEClickLoopProc() { VELMORA_STANDIN(); }
void TPScrollActionProc() { VELMORA_STANDIN(); }
