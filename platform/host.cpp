#include "platform/host.h"

#include "platform/input.h"

#include <cstdlib>
#include <cstring>

namespace velhost {

namespace {
Host* installed = nullptr;
} // namespace

void Host::warppointer(Point where) { velinput::mousemoved(where); }

Host* current() { return installed; }
void install(Host* host) { installed = host; }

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
