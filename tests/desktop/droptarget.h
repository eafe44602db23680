// Another X program that takes drags (XDND version 5): a window at 0, 0 of
// 150 by 150 that accepts every drag as a copy and, on a drop, reads the
// drag's text as UTF8_STRING. Runs on a thread of its own with its own
// connection until it has read a drop or is stopped.
// Kept apart from the player's headers, whose names Xlib's would clash with.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class DropTarget {
public:
    explicit DropTarget(const std::string& display);
    ~DropTarget();
    bool ready() const { return ready_; }
    bool dropped() const { return dropped_; }
    std::string text();
    // The XDND messages it heard, in order, repeats once.
    std::vector<std::string> seen();

private:
    void note(const std::string& what);
    void run(const std::string& name);

    std::atomic<bool> stop_{false}, ready_{false}, dropped_{false};
    std::mutex m_;
    std::string text_;
    std::vector<std::string> seen_;
    std::thread thread_;
};

} // namespace testsupport
