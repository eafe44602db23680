#include "platform/host.h"

#include <cstdlib>
#include <cstring>

namespace velhost {

namespace {
Host* installed = nullptr;
} // namespace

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
