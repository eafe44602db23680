// What the script dialogs share: the frame around each dialog (the player
// brought to the front, the arrow, the saved port; afterwards the port back,
// the card window redrawn, the no-cancel flag cleared), placing and showing
// a dialog, and the statics of the answer and ask statements.
#pragma once

#include "platform/dialogs.h"
#include "platform/lists.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

#include <string>

namespace dialogframe {

class Frame {
public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

private:
    GrafPtr saved{};
};

// The current card window, 0 when there is none.
WindowRef cardwindow();
// Unhighlights (0) or highlights (1) the current card window.
void hilitecard(SInt16 on);
// True (and the result set to text 70) while the player is in the background during a drag.
bool backgrounddrag();
// Centres the dialog's window at (h, v); at (-1, -1) the alert position of the main screen.
void place(DialogRef dialog, SInt32 h, SInt32 v);
// Application-modal, in front and shown.
void show(DialogRef dialog);
void dispose(DialogRef dialog);
std::string text(ConstStr255Param s);
// Removes a leading "eppc://" (any case) from a host text.
void stripscheme(StringPtr host);
void topascal(const std::string& s, StringPtr out);

} // namespace dialogframe

// The statics of the answer statement that the choosers read.
namespace answerstate {
// The prompt, the choosers' message.
extern Str255 with;
extern Str255 types[3];
extern SInt16 typcount;
extern Str255 extensions[10];
extern SInt16 extensioncount;
} // namespace answerstate

// The keys of the list dialogs: home, end and the page keys scroll, the up
// and down arrows move the one selection (with command to the first or last
// row); true when the key was one of them.
namespace listkeys {
bool navigate(ListHandle list, char c, bool command);
}

// The part of the list dialogs' filters that is the same: updates (the list
// drawn by draw), suspend and resume, a press in the list area (item 3, its
// local point in *press), the cancel and default keys. 1 when it set the
// item, 0 when it took the event, -1 for a key it leaves to the caller.
namespace listdialog {
int common(DialogRef dialog, EventRecord* event, SInt16* item, Point* press, void (*draw)(DialogRef, ListHandle));
}

// Erases the dialog's port, marks the default button and draws the dialog.
namespace dialogframe {
void drawfirst(DialogRef dialog);
}

namespace alertlog {
// Notes an alert shown.
void note(ConstStr255Param title, ConstStr255Param message);
} // namespace alertlog
