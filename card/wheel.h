// The mouse wheel in card windows.
#pragma once

// Turns a posted mouse-wheel event into scrolling and messages.
void HandleFakeMouseWheelEvent();

// Procedures handed to the platform through the callback table.
// Not built yet (stand-in): the mouse-wheel handler of card windows.
void PeditRThandlemousewheelproc();
