// The cards of the current window read from their stored records without
// going to them: the field texts that find searches and that sort reads as
// keys. The background field texts of a card are loaded into its
// background's part list for the time a card is held, so the current card's
// own are saved into its record first and put back afterwards.
#pragma once

#include "platform/mactypes.h"
#include "state/windloc.h"
#include "storage/records.h"

// Card n of the current window with its background, taken from the record
// cache; given back when it goes. The location is the current window's,
// pointed at this card, with the card's background field texts loaded.
class storedcard {
public:
    storedcard() = default;
    ~storedcard();
    storedcard(const storedcard&) = delete;
    storedcard& operator=(const storedcard&) = delete;
    // false when the card's directory entry or records cannot be read, or
    // are not a card and a background (nothing is held then).
    bool take(SInt32 n, const word& entry);
    const windloc& location() const { return location_; }

private:
    void release();
    windloc location_{};
    bool cardtaken_ = false, backtaken_ = false;
};

// The current card's background field texts into its record, so that
// loading other cards' texts into a shared background loses nothing; and
// back into the background part list afterwards.
void savebacktexts(const windloc& w);
void restorebacktexts(const windloc& w);

// The plain text of a field's packed text (no copy).
bool fieldbytes(const spot& s, const UInt8** text, SInt32* length);
