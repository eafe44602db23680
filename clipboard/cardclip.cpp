// The card clipboard's state: whether a card is held, the file holding it in
// the player's private temporary folder, and where the card came from.
#include "clipboard/cardclip.h"
#include "clipboard/cardclipstate.h"

#include "commands/clipservices.h"
#include "platform/files.h"
#include "foundation/errors.h"
#include "platform/memory.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/windowlist.h"
#include "storage/create.h"
#include "storage/directory.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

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

// --- deleting the current card ----------------------------------------------------------

namespace {

const UInt8 msgdeletecard[] = "\x0A" "deleteCard";
const UInt8 msgdeleteback[] = "\x10" "deleteBackground";

template <class T> T fixedpart(Handle h) { return loadrec<T>(derefread(h)); }

// Whether the card at position is the only one of its background (the
// window's cards are counted until a second one is found).
bool lastofbackground(starfile* sf, Handle wind, SInt32 backrec) {
    const SInt32 cards = SInt32(fixedpart<windrec>(wind).cardcount);
    int found = 0;
    for (SInt32 n = 1; n <= cards && found < 2; ++n) {
        word w{};
        if (getword(sf, wind, n, &w) == 0 && SInt32(w.back) == backrec) ++found;
    }
    return found < 2;
}

// A message to the current card: done is set when the deletion must end
// (a status, or another card or window reached by the handler).
SInt16 senddeletion(const UInt8* message, UInt32 stamp, bool* done) {
    *done = true;
    if (OSErr status = cardsend(message, 0, mainglobals.curwind.window)) return status;
    if (mainglobals.curwind.windstamp != stamp) return 0;
    *done = false;
    return 0;
}

} // namespace

SInt16 cardclear() {
    windloc& w = mainglobals.curwind;
    starfile* sf = w.proj;
    if (!sf || !w.wind || !w.card || !w.back) return 0;
    if (fixedpart<windrec>(w.wind).cardcount < 2) return errrecord;
    if (fixedpart<cardrec>(w.card).long2 & 1) return errcantdeletecard;
    if (islocked(sf)) return 0;
    ++mainglobals.newserial;
    const SInt32 position = w.cardpos, cardid = w.cardrec, backid = w.backrec, windid = w.windrec;
    const bool lastcard = lastofbackground(sf, w.wind, backid);
    if (lastcard && (fixedpart<backrec>(w.back).long2 & 1)) return errcantdeleteback;
    if (!mainglobals.lockmessages) {
        const UInt32 stamp = w.windstamp;
        bool done = false;
        if (SInt16 status = senddeletion(msgdeletecard, stamp, &done); done) return status;
        if (lastcard)
            if (SInt16 status = senddeletion(msgdeleteback, stamp, &done); done) return status;
    }
    const SInt16 locked = mainglobals.lockmessages;
    if (!mainglobals.allowdeletecardmessages) mainglobals.lockmessages = 1;
    const SInt16 moved = bumpcard();
    mainglobals.lockmessages = locked;
    if (moved) return moved == -991 ? 0 : moved;
    // The window's record stays the same handle across the move.
    Handle wind = mainglobals.curwind.wind;
    if (OSErr err = deletevir(sf, cardid)) return err;
    windrec wr = fixedpart<windrec>(wind);
    if (lastcard) {
        if (OSErr err = deletevir(sf, backid)) return err;
        --wr.backcount;
    }
    if (int err = deleteword(sf, wind, position); err > 1 || err < 0) return SInt16(err);
    --wr.cardcount;
    storerec(deref(wind), wr);
    if (int err = dropemptypage(sf, wind); err > 1 || err < 0) return SInt16(err);
    if (OSErr err = changevir(sf, windid)) return err;
    if (position < mainglobals.curwind.cardpos) {
        --mainglobals.curwind.cardpos;
        (void)putwind(mainglobals.curwind.window, &mainglobals.curwind);
    }
    if (OSErr err = savevir(sf, windid)) return err;
    return flushstar(sf);
}
