// Field text storage calls used by copying before that module exists.
#pragma once

#include "storage/records.h"
#include "textengine/werec.h"

// Stand-in: field text storage replaces this. Packs a field's live text
// record into the part's contents and flavors; no live records exist yet.
void wenewpacktext(spot* part, WEReference record);
