// The card clipboard's state: whether a card is held, the file holding it in
// the player's private temporary folder, and where the card came from.
#include "clipboard/cardclip.h"
#include "clipboard/cardclipstate.h"

#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "commands/clipservices.h"
#include "commands/create.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "script/objtext.h"
#include "script/path.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/dupe.h"
#include "storage/packing.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace cardclipstate {
// Set by cardcopy once the file is fully written and cleared by killcardclip. The fields below and
// the source record describe a card only while this is true.
bool clipped = false;
SInt32 carduser = 0;
SInt32 winduser = 0;
std::string project;

// The fixed name is safe: the folder is the player's own (mode 0700), and the
// file is opened through it without following a link.
constexpr const char* filename = "Card Clipboard";
std::string filepath() { return FSTemporaryFolder() + "/" + filename; }
// Gives null when either step fails. After fdopen succeeds the stream owns the descriptor, so
// fclose alone closes it; if fdopen fails, the descriptor is closed here so that it does not leak.
std::FILE* openfile(int flags, const char* mode) {
    const int fd = FSOpenTemporaryFile(filename, flags);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) ::close(fd);
    return f;
}
} // namespace cardclipstate

bool cardonclip() { return cardclipstate::clipped; }

// A file that cannot be removed is ignored: the flag goes false either way, and cardcopy truncates
// whatever is left under the name.
void killcardclip() {
    if (!cardclipstate::clipped) return;
    std::error_code ignored;
    std::filesystem::remove(cardclipstate::filepath(), ignored);
    cardclipstate::clipped = false;
}

// Builds a text reference to the card, not its contents, in a new handle that the caller owns;
// null when no card is held or memory is short.
Handle cardclip() {
    if (!cardclipstate::clipped) return Handle();
    char head[80];
    // Two 32-bit numbers take at most 11 characters each, so the text is at most 48 characters and
    // n never exceeds the buffer.
    const int n = std::snprintf(head, sizeof head, "Card ID %ld of window ID %ld of ", long(cardclipstate::carduser),
                                long(cardclipstate::winduser));
    Handle out{};
    if (PtrToHand(head, &out, n) != noErr) return Handle();
    (void)PtrAndHand(cardclipstate::project.data(), out, Size(cardclipstate::project.size()));  // short of memory the reference lacks its project
    return out;
}

// --- deleting the current card ----------------------------------------------------------

namespace {

const UInt8 msgdeletecard[] = "\x0A" "deleteCard";
const UInt8 msgdeleteback[] = "\x10" "deleteBackground";

// Returns a copy of the record's fixed part. A change to the copy reaches the record only through
// storerec, as cardclear and cardpaste do with the card counts.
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
    // With backgrounds 5, 7, 5 in the window, asking for 5 stops at the third card with found 2
    // and gives false; asking for 7 ends with found 1 and gives true.
    return found < 2;
}

// A message to the current card: done is set when the deletion must end
// (a status, or another card or window reached by the handler).
SInt16 senddeletion(const UInt8* message, UInt32 stamp, bool* done) {
    *done = true;
    if (OSErr status = cardsend(message, 0, mainglobals.curwind.window)) return status;
    // A changed window stamp means the handler went elsewhere, so the deletion ends quietly: the
    // result is 0 but done stays true.
    if (mainglobals.curwind.windstamp != stamp) return 0;
    *done = false;
    return 0;
}

} // namespace

// Deletes in a fixed order: refusals first, then the messages that may cancel, then the move to
// another card, and only then the records, the card's word and the counts. No record is deleted
// while its card is still the current one.
SInt16 cardclear() {
    windloc& w = mainglobals.curwind;
    starfile* sf = w.proj;
    if (!sf || !w.wind || !w.card || !w.back) return 0;
    if (fixedpart<windrec>(w.wind).cardcount < 2) return erronlycard;
    // Bit 0 of long2 protects a card from deletion. The same bit of the background is tested
    // further down, but only when the background would go with its last card.
    if (fixedpart<cardrec>(w.card).long2 & 1) return errcantdeletecard;
    if (islocked(sf)) return 0;
    ++mainglobals.newserial;
    // Copied now because w refers to the current window's record, which the move below changes to
    // the new card.
    const SInt32 position = w.cardpos, cardid = w.cardrec, backid = w.backrec, windid = w.windrec;
    const bool lastcard = lastofbackground(sf, w.wind, backid);
    if (lastcard && (fixedpart<backrec>(w.back).long2 & 1)) return errcantdeleteback;
    if (!mainglobals.lockmessages) {
        const UInt32 stamp = w.windstamp;
        bool done = false;
        // The test is on done rather than on status, since a handler that went elsewhere ends the
        // deletion with status 0.
        if (SInt16 status = senddeletion(msgdeletecard, stamp, &done); done) return status;
        if (lastcard)
            if (SInt16 status = senddeletion(msgdeleteback, stamp, &done); done) return status;
    }
    // Messages are locked during the move unless allowdeletecardmessages is set. The former value
    // is put back before the result is looked at, so no return path leaves them locked.
    const SInt16 locked = mainglobals.lockmessages;
    if (!mainglobals.allowdeletecardmessages) mainglobals.lockmessages = 1;
    const SInt16 moved = bumpcard();
    mainglobals.lockmessages = locked;
    // Nothing has been deleted yet, so a failed move leaves the card in place. The result -991
    // also ends the deletion but is reported as 0.
    if (moved) return moved == -991 ? 0 : moved;
    // The window's record stays the same handle across the move.
    Handle wind = mainglobals.curwind.wind;
    if (OSErr err = deletevir(sf, cardid)) return err;
    windrec wr = fixedpart<windrec>(wind);
    if (lastcard) {
        if (OSErr err = deletevir(sf, backid)) return err;
        --wr.backcount;
    }
    // Results 0 and 1 both count as success here and for dropemptypage; anything else is passed on
    // as an error.
    if (int err = deleteword(sf, wind, position); err > 1 || err < 0) return SInt16(err);
    --wr.cardcount;
    storerec(deref(wind), wr);
    if (int err = dropemptypage(sf, wind); err > 1 || err < 0) return SInt16(err);
    if (OSErr err = changevir(sf, windid)) return err;
    // Removing a word shifts the later cards down by one. After deleting card 3 with card 4 now
    // current, cardpos becomes 3; if the move went to card 1 instead, it stays 1.
    if (position < mainglobals.curwind.cardpos) {
        --mainglobals.curwind.cardpos;
        (void)putwind(mainglobals.curwind.window, &mainglobals.curwind);
    }
    if (OSErr err = savevir(sf, windid)) return err;
    return flushvir(sf);
}

// --- copying and pasting a card ---------------------------------------------------------

namespace {

// Where the copied card came from, and the sizes of its two stored forms.
struct cardsource {
    // Exact byte counts of the stored forms. The file has no header, so these are what tells
    // cardpaste where the card ends and the background begins.
    Size cardsize = 0, backsize = 0;
    UInt32 total = 0;       // memory size of the two records
    SInt32 windrec = 0;     // record id of the source window
    SInt32 backrec = 0;     // record id of the source background
    UInt32 backid = 0;      // its ID number
    std::string projectpath;  // the source project's file, to know it again
    // Serves as the template for the pasted card's word; cardpaste replaces its record ids and ID
    // numbers and keeps the rest.
    word entry{};           // the card's word in its window
} source;

std::string projectpath(starfile* sf) {
    Handle text = NewHandle(0);
    if (!text) return {};
    buildfilename(sf, namelong, text);
    std::string s(reinterpret_cast<const char*>(derefread(text)), std::size_t(GetHandleSize(text)));
    DisposeHandle(text);
    return s;
}

// The stored form of a record, the record left in use.
Handle storedform(Handle record, OSErr* err) {
    // The starting size is not the result's size: callers read the real length with GetHandleSize.
    // They own the returned handle, and a null one comes with the reason in err.
    Handle out = NewHandle(10000);
    if (!out) {
        *err = errnomemory;
        return out;
    }
    *err = storeerror(fast(record, out));
    if (*err) {
        DisposeHandle(out);
        return Handle();
    }
    return out;
}

} // namespace

// Puts down open editing, saves the card, background and window records, then writes the packed
// card followed by the packed background to the clipboard file. The source details and the flag
// are set last, so a failure never leaves a half-written card marked as held.
SInt16 cardcopy(const windloc* location) {
    if (!location || !location->proj || !location->card || !location->back || !location->wind) return 0;
    if (putdownmodes() == 0) (void)putdownfield();
    windloc w = *location;
    windloc open{};
    // Putting down the field may have changed the window's record, so the list's entry replaces
    // the caller's copy. A location without a window keeps the record passed in.
    if (w.window && getwind(w.window, &open)) w = open;
    starfile* sf = w.proj;
    putdownwerecs(w.cardspots, 0);
    putdownwerecs(w.backspots, 0);
    updateword(&w);
    for (SInt32 id : {w.cardrec, w.backrec, w.windrec})
        if (OSErr err = savevir(sf, id)) return err;
    const UInt32 total = getsize(w.card) + getsize(w.back);
    std::error_code ec;
    const std::filesystem::space_info room = std::filesystem::space(FSTemporaryFolder(), ec);
    // Records of 50000 bytes need 60000 free. If the free space cannot be read, the check is
    // skipped and the write itself decides.
    if (!ec && room.available < std::uintmax_t(total) + 10000) return errnodiskroom;
    // The earlier card is given up from here on: a later failure leaves the clipboard empty, while
    // the returns above keep the old card.
    killcardclip();
    OSErr err = noErr;
    Handle card = storedform(w.card, &err);
    if (!card) return err;
    HandleGuard cardguard(card);
    Handle back = storedform(w.back, &err);
    if (!back) return err;
    HandleGuard backguard(back);
    {
        std::FILE* f = cardclipstate::openfile(O_WRONLY | O_CREAT | O_TRUNC, "wb");
        if (!f) return errdisklocked;
        const std::size_t c = std::size_t(GetHandleSize(card)), b = std::size_t(GetHandleSize(back));
        const bool written = std::fwrite(derefread(card), 1, c, f) == c && std::fwrite(derefread(back), 1, b, f) == b;
        // fclose comes first in the test so that the file is closed in either case, and its result
        // matters because buffered bytes may fail to reach the disk until then.
        if (std::fclose(f) != 0 || !written) {
            std::filesystem::remove(cardclipstate::filepath(), ec);
            return errnodiskroom;
        }
    }
    source.cardsize = GetHandleSize(card);
    source.backsize = GetHandleSize(back);
    source.total = total;
    source.windrec = w.windrec;
    source.backrec = w.backrec;
    source.backid = UInt32(w.backid);
    source.projectpath = projectpath(sf);
    source.entry = word{};
    (void)getword(sf, w.wind, w.cardpos, &source.entry);
    cardclipstate::clipped = true;
    cardclipstate::carduser = w.cardid;
    cardclipstate::winduser = w.windidnum;
    cardclipstate::project = source.projectpath;
    return 0;
}

// Reads both records back, adds the background only if the window does not already have it, adds
// the card, enters its word in the window and moves on with bumpcard.
SInt16 cardpaste() {
    windloc& w = mainglobals.curwind;
    starfile* sf = w.proj;
    if (!cardclipstate::clipped || !sf || !w.wind || islocked(sf)) return 0;
    UInt32 estimate = 0;
    if (totalstar(sf, 20, &estimate) == noErr &&
        nodiskspace(sf, estimate + UInt32(source.cardsize + source.backsize) + 60000))
        return 0;
    // Widened to 64 bits before doubling so that a large total cannot wrap. A total of 100000 asks
    // for 260000 bytes.
    if (nomemory(2 * std::int64_t(source.total) + 60000)) return errnomemory;
    ++mainglobals.newserial;
    Handle card = NewHandle(source.cardsize);
    Handle back = NewHandle(source.backsize);
    HandleGuard cardguard(card), backguard(back);
    if (!card || !back) return errnomemory;
    {
        std::FILE* f = cardclipstate::openfile(O_RDONLY, "rb");
        if (!f) return errrecord;
        const std::size_t c = std::size_t(source.cardsize), b = std::size_t(source.backsize);
        const bool read = std::fread(deref(card), 1, c, f) == c && std::fread(deref(back), 1, b, f) == b;
        std::fclose(f);
        if (!read) return errrecord;
    }
    if (OSErr err = unpack(card)) return storeerror(err);
    // The card is already unpacked here, so dump disposes of it and the guard must let go first or
    // the handle would be freed twice; the background is still left to its guard.
    if (OSErr err = unpack(back)) return (void)dump(card), cardguard.release(), storeerror(err);
    windrec wr = fixedpart<windrec>(w.wind);
    SInt32 backrecid = 0;
    UInt32 backid = 0;
    // A matching record id means the same window only within the same project file, hence both
    // tests. The loop then confirms that some card still uses the background, which may have been
    // deleted since the copy.
    if (w.windrec == source.windrec && projectpath(sf) == source.projectpath) {
        for (SInt32 n = 1; n <= SInt32(wr.cardcount); ++n) {
            word entry{};
            if (getword(sf, w.wind, n, &entry) == 0 && SInt32(entry.back) == source.backrec) {
                backrecid = source.backrec;
                backid = source.backid;
                break;
            }
        }
    }
    if (backrecid) {
        (void)dump(back);
    } else {
        backguard.release();
        if (OSErr err = addvir(sf, &backrecid, back)) return (void)dump(card), cardguard.release(), err;
        ++wr.backcount;
        // ID numbers are handed out in turn: with nextid 12, a new background gets 12, the card
        // 13, and 14 is stored. With a reused background the card gets 12.
        backid = wr.nextid++;
    }
    backguard.release();
    SInt32 cardrecid = 0;
    // addvir consumes the record, also when it fails.
    cardguard.release();
    if (OSErr err = addvir(sf, &cardrecid, card)) return err;
    ++wr.cardcount;
    const UInt32 cardid = wr.nextid++;
    storerec(deref(w.wind), wr);
    if (OSErr err = changevir(sf, w.windrec)) return err;
    word entry = source.entry;
    entry.card = UInt32(cardrecid);
    entry.back = UInt32(backrecid);
    entry.cardid = cardid;
    entry.backid = backid;
    if (OSErr err = sumutil(sf, w.wind, w.windrec, w.cardpos, entry)) return err;
    if (OSErr err = bumpage(sf, w.wind, w.windrec)) return err;
    if (OSErr err = savevir(sf, w.windrec)) return err;
    if (OSErr err = flushvir(sf)) return err;
    const SInt16 status = bumpcard();
    return status == -991 ? 0 : status;
}
