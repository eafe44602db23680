#include "card/textediting.h"

#include "foundation/system.h"
#include "platform/textedit.h"

namespace {

// The most characters a classic text record takes.
constexpr SInt32 telimit = 32000;

SInt32 afterreplacing(TEHandle te, SInt32 added) {
    return TEGetLength(te) - (TEGetSelEnd(te) - TEGetSelStart(te)) + added;
}

// Keys that never add a character: backspace, the arrows, forward delete.
bool shrinks(UInt8 c) { return c == 8 || (c >= 28 && c <= 31) || c == 127; }

} // namespace

void tekey(UInt8 c, TEHandle te) {
    if (!IsValidTE(te)) return;
    if (!shrinks(c) && afterreplacing(te, 1) > telimit) {
        VLBeep();
        return;
    }
    TEKey(c, te);
}

void tepaste(TEHandle te) {
    if (!IsValidTE(te)) return;
    (void)TEFromScrap();  // without the clipboard's text the record's scrap stays
    if (afterreplacing(te, TEGetScrapLength()) > telimit) {
        VLBeep();
        return;
    }
    TEStylePaste(te);
}
