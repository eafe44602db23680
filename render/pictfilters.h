// The image filters of a picture graphic: a flattened list kept as entry 3
// of its alternate data, a 16-bit count followed by the filter records, each
// with its name and an enabled byte. Indexes count from 0.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

// The filter list of an alternate-data list, or 0.
Handle GetPictFilterHandle(Handle alts);
// Stores the list as entry 3 (0 removes it, disposing the old list).
void SetPictFilterHandle(Handle alts, Handle filters);
// The count of filters; 0 without a list.
SInt16 countfilters(Handle filters);
// Sets the enabled byte of filter index: 1 on success, 0 out of range.
SInt16 enablefilterbyidx(Handle filters, SInt16 index, SInt16 on);
// 1 and the index of the first filter of that name (any case), else 0.
SInt16 filternametoidx(Handle filters, ConstStr255Param name, SInt16* index);
// Removes filter index, keeping the others in order: 0, or 37.
SInt16 killfilterbyidx(Handle filters, SInt16 index);
// Drops the part's rendered picture from the picture cache.
void killpictbuffer(spot* part);
