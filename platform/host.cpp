#include "platform/host.h"

#include "platform/input.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velhost {

namespace {
std::atomic<Host*> installed = nullptr;
// Held while another thread wakes the host, so that the host is not
// replaced or destroyed under it.
std::mutex& waking() {
    static std::mutex* m = new std::mutex;  // never destroyed: other threads may wake at the end
    return *m;
}
} // namespace

void Host::warppointer(Point where) { velinput::warp(where); }

Host* current() { return installed.load(std::memory_order_relaxed); }

void install(Host* host) {
    std::lock_guard guard(waking());
    installed = host;
}

bool noinputtocome() {
    const Host* host = current();
    return !host || host->inputended();
}

void wakecurrent() {
    std::lock_guard guard(waking());
    if (Host* host = installed.load()) host->wake();
}

ModifierMap modifiermap() {
    ModifierMap map;
    const char* cmd = std::getenv("VELMORA_CMD_KEY");
    if (cmd && std::strcmp(cmd, "super") == 0) {
        map.super = Modifier::command;
        map.ctrl = Modifier::control;
    }
    return map;
}

} // namespace velhost
