// Other X programs of the clipboard, each on a connection of its own: an
// owner of CLIPBOARD that counts the requests for its text, and owners that
// break the clipboard's rules: one whose target list names an atom that does
// not exist, one that never answers, or one whose answer never ends; a
// program that asks for the clipboard from a window it destroys before the
// owner can answer; and a reader that takes a text in pieces a step at a
// time, so that it can stop, wait or vanish in the middle.
// Kept apart from the player's headers, whose names Xlib's would clash with.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class ClipboardOwner {
public:
    enum class Kind {
        missingatom,  // lists TARGETS, UTF8_STRING and an atom that does not exist; gives its text as UTF8_STRING
        silent,       // takes every request and answers none
        endless,      // answers every request in pieces (incrementally), a byte every 200 ms, without end
        counting,     // lists TARGETS and UTF8_STRING, gives its text as UTF8_STRING and counts those requests
    };
    // Takes the clipboard on the display; owns() tells whether it has it.
    ClipboardOwner(const std::string& display, Kind kind, std::string text = {});
    ~ClipboardOwner();
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;
    bool owns() const { return owns_; }
    // Waits until a reader waits on it: one has asked it (silent), or has
    // taken pieces of its answer (endless). False when none has within the
    // seconds.
    bool waitedon(int seconds);
    // The requests for its text (UTF8_STRING) it has answered.
    int asked() const { return asked_; }
    // Copies a new text: takes the clipboard again, from the same window,
    // before it returns.
    void copy(const std::string& text);

private:
    void run(void* display, unsigned long window);

    Kind kind_;
    std::string text_;
    bool owns_ = false;
    std::atomic<int> asked_{0};
    std::string copying_;
    bool copied_ = true;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::condition_variable changed_;
    bool waitedon_ = false;
    std::thread thread_;
};

// Asks the clipboard's owner for its text from a window of its own that is
// destroyed before the owner can answer (the server serves nobody else
// meanwhile), then leaves the display.
void askfromvanishingwindow(const std::string& display);

// A program reading the clipboard's text (UTF8_STRING) a step at a time.
class ClipboardReader {
public:
    explicit ClipboardReader(const std::string& display);
    ~ClipboardReader();
    ClipboardReader(const ClipboardReader&) = delete;
    ClipboardReader& operator=(const ClipboardReader&) = delete;
    // Asks the owner; true when its answer came within the seconds: the
    // whole text, or the announcement of pieces, which the owner sends once
    // the reader takes it (deletes the property).
    bool ask(int seconds);
    bool inpieces() const { return inpieces_; }
    // Takes what the owner set and waits for the next piece, as many times
    // as asked or until the end; false when a piece did not come within the
    // seconds.
    bool take(int pieces, int seconds);
    bool ended() const { return ended_; }
    const std::string& text() const { return text_; }
    // Destroys its window, as a program that ends in the middle does.
    void vanish();
    // Stops hearing its window's events itself, and tells whether another
    // program still does.
    bool heardbyothers();

private:
    void* display_ = nullptr;
    unsigned long window_ = 0;
    unsigned long property_ = 0;
    bool inpieces_ = false;
    bool ended_ = false;
    std::string text_;
};

} // namespace testsupport
