// Printing a field's text: the field's live text record, or a record built
// from its stored text for the time of the job, laid out for the pages of a
// page format and printed through the text engine's print loop.
#pragma once

#include "platform/mactypes.h"
#include "platform/printing.h"

struct objread;

class fieldprint {
public:
    fieldprint() = default;
    ~fieldprint();
    fieldprint(const fieldprint&) = delete;
    fieldprint& operator=(const fieldprint&) = delete;

    // The record of the text field the reference names: false when the
    // reference names no text field; *failed set when its record cannot be made.
    bool open(const objread* ref, bool* failed);
    // The pages the text takes on the format's paper (at least 1).
    UInt32 pages(PMPageFormat format) const;
    // Prints the pages of the settings' range into the session's open document.
    void print(PMPrintSession session, PMPageFormat format, PMPrintSettings settings) const;

private:
    Handle record_{};
    bool temporary_ = false;
};
