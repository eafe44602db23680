// Another X program that drags data onto a window that takes drags (XDND
// version 5), as a file manager or an editor does: from a window of its own
// it moves the pointer over the first mapped window that says it takes
// drags, offers its data under one type (text/uri-list for files,
// text/plain for text), drops once the window has answered a position,
// gives the data when the window asks for it, and waits until the window
// says it has finished. Runs on the caller's thread with its own connection.
// Kept apart from the player's headers, whose names Xlib's would clash with.
#pragma once

#include <string>

namespace testsupport {

// Drops the data at the point (x, y) of the window: "finished" when the
// window took it and said so; else what went wrong ("no window takes drags",
// "refused", "not asked for the data", "not finished" ...), each wait for
// the window's answer lasting at most the seconds.
std::string dragonto(const std::string& display, int x, int y, const std::string& type, const std::string& data,
                     int seconds = 30);

} // namespace testsupport
