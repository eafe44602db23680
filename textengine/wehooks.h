// The tab hooks, the inline input handlers and the text pane control of the styled text engine.
#pragma once

#include "platform/mactypes.h"

// Not built yet (stand-ins), entered in the callback table.
void WETabDrawText();
void WETabPixelToChar();
void WETabCharToPixel();
void WETabLineBreak();
void WEHandleUpdateActiveInputArea();
void WEHandlePositionToOffset();
void WEHandleOffsetToPosition();
void WEHandleGetSelectedText();
void TPPaneDrawProc();
void TPPaneHitTestProc();
void TPPaneTrackingProc();
void TPPaneIdleProc();
void TPPaneKeyDownProc();
void TPPaneActivateProc();
void TPPaneFocusProc();
void TPTEClickLoopProc();
void TPScrollActionProc();
