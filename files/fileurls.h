// File URLs and the descriptors that carry them ('furl': the URL text in
// UTF-8 with white space escaped).
#pragma once

#include "platform/appleevents.h"
#include "platform/cfurl.h"
#include "platform/files.h"
#include "platform/navigation.h"

enum : OSErr { errFSPathTooLong = -2110 };

// A new 'furl' descriptor of the URL.
[[nodiscard]] OSErr FURLCreateDescFromCFURL(CFURLRef url, AEDesc* desc);
// The URL of a 'furl', 'TEXT' (Mac Roman) or 'utxt' (UTF-16) descriptor; a
// text that is not a URL is read as a path with escapes added. -1700 for
// other types, -4960 when nothing can be made.
[[nodiscard]] OSErr FURLCreateFromAEDesc(CFAllocatorRef alloc, const AEDesc* desc, CFURLRef* url);
// The URL of an FSSpec whose file may not exist yet (-43 when its folder does not).
[[nodiscard]] OSErr FURLCreateFromFSSpec(CFAllocatorRef alloc, const FSSpec* spec, CFURLRef* url);
// Creates the file a URL names in its existing folder.
[[nodiscard]] OSErr FURLCreateFileWithCFURL(CFURLRef url, UInt32 whichinfo, const FSCatalogInfo* info, FSRef* ref);
// The URL of a path text, or of a bare name in the folder.
[[nodiscard]] OSErr FURLCreateFromComponents(CFAllocatorRef alloc, Handle path, SInt16 vref, SInt32 dirid, CFURLRef* url);
// Coercion to 'furl' from 'fsrf', 'fss ', 'TEXT', 'STXT' and 'utxt'.
[[nodiscard]] OSErr FURLCoerceDescToFURL(const AEDesc* desc, DescType totype, long refcon, AEDesc* result);
// Coercion of 'furl' bytes to 'TEXT', 'utxt', 'fsrf' and 'fss '/'file'.
[[nodiscard]] OSErr FURLCoerceFURLPtrToDesc(DescType type, const void* bytes, Size size, DescType totype, long refcon,
                              AEDesc* result);
// The URL of the folder a put-file reply chose with the name typed in it
// appended (a file): the code of taking the folder from the reply
// (errAEDescNotFound for a reply without one), or -4960 when the URL cannot
// be made (an empty name).
[[nodiscard]] OSErr FURLCreateFromNavReply(CFAllocatorRef alloc, const NavReplyRecord* reply, CFURLRef* url);
// Puts the URL into the event as a 'furl' parameter.
[[nodiscard]] OSErr FURLPutParamCFURL(AppleEvent* event, AEKeyword keyword, CFURLRef url);
// The URL of the event's parameter, asked for as 'furl'; the code of fetching
// it when the event has none (or it cannot be converted).
[[nodiscard]] OSErr FURLCreateFromAppleEventParam(CFAllocatorRef alloc, const AppleEvent* event, AEKeyword keyword, CFURLRef* url);
