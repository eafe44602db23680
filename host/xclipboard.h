// The clipboard of an X display for the SDL host: a connection and an
// unmapped window of our own that own the CLIPBOARD selection while the
// clipboard is the player's, answering other programs with its text
// (UTF8_STRING, STRING, text/plain) and its other forms ("image/png"), and
// that otherwise ask the selection's owner for its types and forms
// (incremental transfers included, up to a quarter of the memory the player
// can take). What another program's clipboard gave is kept and given again
// while that program still holds it: the X server's notices of every new
// owner of the clipboard (XFixes) tell when it changed; where the server
// sends none, what was read holds for one pass of the event loop. A text or
// form larger than one X request goes out in pieces (an incremental transfer)
// that the event loop's passes send, the requestor given a while to take each
// one. Drags leave the player the same way, as an XDND source (version 5).
// libX11 (and libXfixes) is opened with dlopen when the first one opens, as
// SDL is; nothing of X is linked into the player. The X errors other programs cause
// on its connection (a requestor window gone before the answer, a target list
// naming atoms that do not exist) are dropped: the call that failed gives
// nothing. A read of another program's clipboard waits two seconds in all for
// its answers (an incremental transfer as long again after each piece), and
// no longer once a terminating signal has come; an owner that let that time
// run out reads as empty for a while, unless another program takes the
// clipboard.
#pragma once

#include "platform/host.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velhost {

class XClipboard {
public:
    // Null when there is no X display ($DISPLAY) or no libX11.
    static std::unique_ptr<XClipboard> open();
    ~XClipboard();
    XClipboard(const XClipboard&) = delete;
    XClipboard& operator=(const XClipboard&) = delete;

    // A pass of the event loop: answers what other programs asked meanwhile
    // and sends the next pieces they wait for; never waits.
    void serve();
    // True while other programs may ask (the clipboard is the player's) or
    // are taking a text in pieces: the event loop answers them as it waits.
    bool busy() const;
    // A count that moves whenever the clipboard may hold something new:
    // another program took it or took it again, or the player took it or
    // lost it. Asks the X server, never the clipboard's owner.
    std::uint64_t changes();
    // Takes the clipboard with a text (UTF-8, may be empty) and other forms.
    void set(std::string_view utf8, std::vector<ClipboardForm> forms);
    // The clipboard's text: the player's own, or what its owner gives as
    // UTF-8 (else Latin-1 text, converted); empty when there is none.
    std::string text();
    // The MIME types another program offers (empty while the clipboard is
    // the player's or nobody's), and the bytes of one of them.
    std::vector<std::string> types();
    std::string data(std::string_view type);

    // A drag of the player's, each pass while the button is held: outside
    // the player's window it is offered (XDND) to the window under the
    // pointer that takes drags, with the forms given at the first pass.
    // True while it is over such a window.
    bool dragover(const std::vector<ClipboardForm>& forms, bool inside);
    // The drag ends, dropped or not: true when a program outside took it.
    bool enddrag(bool drop);

private:
    struct Impl;
    explicit XClipboard(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace velhost
