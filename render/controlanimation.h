// Native controls that move by themselves (pulsing default buttons, chasing
// arrows, indeterminate bars) and the draw handlers of controls: the window's
// theme behind chasing arrows, the erasing of controls in metal windows.
#pragma once

#include "platform/eventhandlers.h"
#include "platform/mactypes.h"
#include "platform/refs.h"
#include "storage/records.h"

// 1 when the part is a version-4 button with a control, shown (or the window
// shows invisible objects), and a default button, chasing arrows, a
// progress bar or an indeterminate bar.
SInt16 controlWantsIdle(const spot* part);
// The control-draw handler of chasing arrows (callback slot 436): the owner
// window's theme background behind the control; -9874 when the control or
// its window is not one of the player's.
[[nodiscard]] OSStatus PdrawRTsetidlerBGproc(EventHandlerCallRef call, EventRef event, void* data);
// The control-draw handler of controls in metal windows (callback slot 439):
// metal erasing unless the control's 'ZIZI' 'Metl' property is 0.
[[nodiscard]] OSStatus PdrawRTDrawMetalWindowControl(EventHandlerCallRef call, EventRef event, void* data);
// The property-driven animation pass: each browse window marked as having
// animating controls draws those whose 'ZIZI' 'Anim' property is on at their
// 'Rect' and parks them again; a window with none loses its mark.
void idlecontrols();
// The window's 'ZIZI' 'Anim' mark.
SInt16 getWindowHasIdlersFlag(WindowRef window);
void setWindowHasIdlersFlag(WindowRef window, SInt16 on);
// Installs the draw handlers a new control of the part needs.
void installcontrolhandlers(ControlRef control, const spot* part, bool metal);
