// Other X programs that break the clipboard's rules, each on a connection of
// its own: an owner of CLIPBOARD whose target list names an atom that does
// not exist, one that never answers, or one whose answer never ends; and a
// program that asks for the clipboard from a window it destroys before the
// owner can answer.
// Kept apart from the player's headers, whose names Xlib's would clash with.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

class ClipboardOwner {
public:
    enum class Kind {
        missingatom,  // lists TARGETS, UTF8_STRING and an atom that does not exist; gives its text as UTF8_STRING
        silent,       // takes every request and answers none
        endless,      // answers every request in pieces (incrementally), a byte every 200 ms, without end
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

private:
    void run(void* display, unsigned long window);

    Kind kind_;
    std::string text_;
    bool owns_ = false;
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

} // namespace testsupport
