// The mouse wheel in card windows.
#pragma once

// Turns a posted mouse-wheel event into scrolling and messages.
void HandleFakeMouseWheelEvent();
