// Control Manager of the desktop layer.
// Stand-in: the control manager of the desktop layer replaces this header; only the root control and the scroll
// bars that card windows keep at their edges are here.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

// A control (scroll bar, button ...) of a window, named by a 32-bit id (0 = none;
// platform/slottable.h: ids from 0x5C001 upward, stale once the control is disposed).
struct ControlKind;
using ControlRef = SlotId<ControlKind>;

#include "platform/windows.h"

// errNoRootControl: the window has no root control.
enum : OSErr { errNoRootControl = -30600 };
OSErr GetRootControl(WindowRef window, ControlRef* control);
Boolean IsControlActive(ControlRef control);

// Part codes of FindControl and TrackControl.
using ControlPartCode = SInt16;
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
};

// Called while a control is tracked, once per step, with the part under the mouse.
using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode part);

// A scroll bar of the window over bounds (window coordinates), visible.
OSStatus CreateScrollBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean liveTracking, ControlActionProcPtr action,
                                ControlRef* outControl);
void DisposeControl(ControlRef control);
// Every control of the window goes with it.
void KillControls(WindowRef window);
WindowRef GetControlOwner(ControlRef control);

// Values are kept within minimum and maximum; setting the range pulls the value in.
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 viewSize);
SInt32 GetControlViewSize(ControlRef control);
inline void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
inline SInt16 GetControlValue(ControlRef control) { return SInt16(GetControl32BitValue(control)); }

Rect* GetControlBounds(ControlRef control, Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 w, SInt16 h);
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
Boolean IsControlVisible(ControlRef control);
// 0 active, 255 inactive.
void HiliteControl(ControlRef control, ControlPartCode hiliteState);

// Draws the control into the current port (window coordinates of the port's origin).
void Draw1Control(ControlRef control);
// The visible control of the window under the point (window coordinates) and its part.
ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control);
// Tracks the part under the point while the button is down, calling the
// action (or the control's own) once per step; arrows and pages step the
// value through the action, the thumb follows the mouse. The part released
// in, or kControlNoPart when the mouse left it.
ControlPartCode TrackControl(ControlRef control, Point where, ControlActionProcPtr action);
