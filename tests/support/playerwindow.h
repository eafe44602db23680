// The window of a player process on a virtual X server, as another program
// meets it: found by the process that owns it and driven with xdotool, and
// looked at as the X server shows it (ImageMagick's import). Header only.
#pragma once

#include "platform/images.h"
#include "tests/support/testsupport.h"

#include <filesystem>
#include <string>
#include <sys/types.h>

namespace testsupport {

class PlayerWindow {
public:
    // The first window of the process on the display, waited for up to 30
    // seconds; the pictures go to the file named.
    PlayerWindow(const std::string& display, pid_t pid, std::filesystem::path shots)
        : x_("DISPLAY=" + display + " "), shots_(std::move(shots)) {
        id_ = runcommand(x_ + "timeout 30 xdotool search --sync --pid " + std::to_string(pid) + " 2>/dev/null | head -1");
        while (!id_.empty() && (id_.back() == '\n' || id_.back() == ' ')) id_.pop_back();
    }
    bool found() const { return !id_.empty(); }
    const std::string& id() const { return id_; }
    // Runs xdotool with the words (the window's id is the caller's to name).
    void xdotool(const std::string& words) const { runcommand(x_ + "timeout 30 xdotool " + words + " 2>/dev/null"); }
    // Focuses the window and sends it the keys named (xdotool's names).
    void keys(const std::string& names) const { xdotool("windowfocus --sync " + id_ + " key " + names); }
    // The window's pixels as the X server shows them; empty when it could
    // not be looked at.
    images::PixelBuffer look() const {
        std::filesystem::remove(shots_);
        runcommand(x_ + "import -window " + id_ + " png:'" + shots_.string() + "' 2>/dev/null");
        images::PixelBuffer shot;
        if (!std::filesystem::exists(shots_) || images::readpng(readfile(shots_), shot) != noErr) return {};
        return shot;
    }

private:
    std::string x_;
    std::filesystem::path shots_;
    std::string id_;
};

} // namespace testsupport
