// File URLs and the descriptors that carry them ('furl': the URL text in
// UTF-8 with white space escaped).
#pragma once

#include "platform/appleevents.h"
#include "platform/cfurl.h"
#include "platform/files.h"

enum : OSErr { errAECoercionFail = -1700, errAEDescNotFound = -1701, errFSPathTooLong = -2110 };

// A new 'furl' descriptor of the URL.
OSErr FURLCreateDescFromCFURL(CFURLRef url, AEDesc* desc);
// The URL of a 'furl', 'TEXT' (Mac Roman) or 'utxt' (UTF-16) descriptor; a
// text that is not a URL is read as a path with escapes added. -1700 for
// other types, -4960 when nothing can be made.
OSErr FURLCreateFromAEDesc(CFAllocatorRef alloc, const AEDesc* desc, CFURLRef* url);
// The URL of an FSSpec whose file may not exist yet (-43 when its folder does not).
OSErr FURLCreateFromFSSpec(CFAllocatorRef alloc, const FSSpec* spec, CFURLRef* url);
// Creates the file a URL names in its existing folder.
OSErr FURLCreateFileWithCFURL(CFURLRef url, UInt32 whichinfo, const FSCatalogInfo* info, FSRef* ref);
// The URL of a path text, or of a bare name in the folder.
OSErr FURLCreateFromComponents(CFAllocatorRef alloc, Handle path, SInt16 vref, SInt32 dirid, CFURLRef* url);
// Coercion to 'furl' from 'fsrf', 'fss ', 'TEXT', 'STXT' and 'utxt'.
OSErr FURLCoerceDescToFURL(const AEDesc* desc, DescType totype, long refcon, AEDesc* result);
// Coercion of 'furl' bytes to 'TEXT', 'utxt', 'fsrf' and 'fss '/'file'.
OSErr FURLCoerceFURLPtrToDesc(DescType type, const void* bytes, Size size, DescType totype, long refcon,
                              AEDesc* result);
