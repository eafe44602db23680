// The part an interactive session works on across the messages it sends: a
// click in a field, a text drag, the wheel over a field, an object embedded
// in a field. A handler may meanwhile delete the part or another part of its
// list, change its style, close its window or show another card there, so a
// session holds its part by its window, the card shown there, the list (the
// card's or the background's) and its ID, never by its place in the list,
// and finds it again after each message; when it is gone or changed the
// session ends there.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "state/werec.h"

class sessionpart {
public:
    sessionpart() = default;
    // Part index of the list, which is the card's or the background's list
    // of the window; holds nothing when it is neither.
    sessionpart(WindowRef window, Handle list, SInt16 index);

    // Where the part is now: true with its list and index when its window
    // is open and shows the card it showed, and the list holds a part of its
    // ID, class and style.
    bool find(Handle* list, SInt16* index) const;
    // The same for a field whose text record the session uses: the record
    // is still the field's own, the open field's or the one kept in the part.
    bool holds(WEReference we, Handle* list, SInt16* index) const;

    WindowRef window() const { return window_; }

private:
    WindowRef window_{};
    UInt32 windstamp_ = 0;
    bool background_ = false;
    UInt32 id_ = 0;
    UInt16 cls_ = 0;
    UInt16 style_ = 0;
    bool held_ = false;
};
