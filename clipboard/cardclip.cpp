// The card clipboard's state: whether a card is held, the file holding it in
// the player's private temporary folder, and where the card came from.
#include "clipboard/cardclip.h"
#include "clipboard/cardclipstate.h"

#include "commands/clipservices.h"
#include "platform/files.h"
#include "platform/memory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace cardclipstate {
bool clipped = false;
SInt32 carduser = 0;
SInt32 winduser = 0;
std::string project;

// The fixed name is safe: the folder is the player's own (mode 0700).
std::string filepath() { return FSTemporaryFolder() + "/Card Clipboard"; }
} // namespace cardclipstate

bool cardonclip() { return cardclipstate::clipped; }

void killcardclip() {
    if (!cardclipstate::clipped) return;
    std::error_code ignored;
    std::filesystem::remove(cardclipstate::filepath(), ignored);
    cardclipstate::clipped = false;
}

Handle cardclip() {
    if (!cardclipstate::clipped) return Handle();
    char head[80];
    const int n = std::snprintf(head, sizeof head, "Card ID %ld of window ID %ld of ", long(cardclipstate::carduser),
                                long(cardclipstate::winduser));
    Handle out{};
    if (PtrToHand(head, &out, n) != noErr) return Handle();
    PtrAndHand(cardclipstate::project.data(), out, Size(cardclipstate::project.size()));
    return out;
}
