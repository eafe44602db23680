// Input from the host, turned into what the player sees: the mouse and key
// state, handler-style events to the window under the mouse or the focus
// (mouse down, raw keys, the wheel), classic events in the system queue
// when no handler took them, suspend and resume when the host window gains
// or loses the focus, and high-level events for dropped files and quitting.
// Hosts call these on the main thread, in the order the input came.
#pragma once

#include "platform/mactypes.h"

#include <string>
#include <vector>

namespace velinput {

// The mouse moved to a global position (kept within the screen).
void mousemoved(Point where);
// The program put the pointer at a global position: the same move, but no
// input of the user's.
void warp(Point where);
// A button went down or up where the mouse is: 1 the primary button, 2 the
// secondary (a contextual click: the control-key bit is added), 3 others. A
// press on a window that modality blocks (velwindows::blocked) only beeps:
// neither it nor its release reaches the program.
void mousebutton(bool down, UInt16 button);
// A key went down (repeat: held down) or up. Modifier keys (command, shift,
// option, control, caps lock) only change the modifier state. character is
// Mac Roman (0 when the key gives none).
void key(UInt8 code, UInt8 character, bool down, bool repeat = false);
// The wheel turned: axis 1 vertical, 0 horizontal; delta positive up or left.
void wheel(UInt16 axis, SInt32 delta);
// The host window gained (front) or lost the focus.
void focus(bool front);
// Documents to open (POSIX paths): an open-documents request.
void openfiles(std::vector<std::string> paths);
// The player was started with these documents (POSIX paths): an
// open-documents request, or with none an open-application request.
void launched(std::vector<std::string> paths);
// Files (POSIX paths) and text (UTF-8) dropped together on the host window
// from other programs: one drop over the window under the pointer, an item
// for each file, then one for the text. Nothing when both are empty.
void drop(std::vector<std::string> paths, std::string text);
// The host window is being closed: a quit request.
void quit();

// How long the user has been idle: the ticks since the user's last input (a
// move of the mouse, a button, a key, the wheel, a drop), counted from since
// at most. Every idle timer and dialog time-out measures the user by this.
UInt32 idleticks(UInt32 since);

// The documents of the open-documents requests so far, oldest first; taking
// them empties the list.
std::vector<std::string> takeopenfiles();

// High-level events carry the event class in the message and the event id
// in the where field (v the high half).
constexpr UInt32 kCoreEventClass = FOUR_CHAR_CODE("aevt");
constexpr UInt32 kAEOpenApplication = FOUR_CHAR_CODE("oapp");
constexpr UInt32 kAEOpenDocuments = FOUR_CHAR_CODE("odoc");
constexpr UInt32 kAEQuitApplication = FOUR_CHAR_CODE("quit");

// Forgets pending documents, click counting and the last input (tests).
void reset();

} // namespace velinput
