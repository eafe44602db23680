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

// The inline input handlers of the application: installed while text
// services are allowed; 0 or a platform status.
OSStatus WEInstallTSMHandlers();
OSStatus WERemoveTSMHandlers();
// Every field with a live text record takes the player-wide tab size
// (mainglobals.tabsize) as its default tab size.
void resetglobaltabs();
