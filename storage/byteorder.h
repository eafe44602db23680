// Byte order of stored records.
//
// Records are big-endian in the project file. These routines convert a
// record's stored form (fixed part, directory list, blobs, and everything
// nested in them) in place, in one pass, without allocating. Every routine
// that walks counts or lengths takes a direction: tobig (1) converts native
// data to big-endian before it is written, tonative (0) converts big-endian
// data after it was read; counts and lengths are always used in their native
// value. On a big-endian host the conversions change nothing but the walk
// still checks the record.
//
// A walk never reads or writes outside the bytes it is given. A record whose
// framing leads outside itself (a list count larger than its list, a nested
// blob running past its list, a group nested absurdly deep) gives 105, and
// so does a record that ends before one of its blobs does, wherever the cut
// falls (it has lost what its slots and counts say it holds). One kind of
// shortfall is tolerated: a payload of fixed shape too short for that shape
// (left as it is). The opposite of a cut is damage too (105): a record, or
// a list of parts, user properties, menu items or alternate data, whose
// blobs end before its bytes do, holds bytes its own counts do not account
// for (zeros left over it say its blobs are empty while its length says
// they are not).
// Converting a record to big-endian and back gives back the same bytes.
#pragma once

#include "platform/mactypes.h"

enum : int {
    tonative = 0,  // big-endian to native, after reading
    tobig = 1,     // native to big-endian, before writing
};

// --- whole records ---------------------------------------------------------
// 0, or 105 for a kind outside 0..8 (nothing converted) or a malformed record.
[[nodiscard]] OSErr endianswapackedstar(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedstarLtoB(Handle h);
[[nodiscard]] OSErr endianswapackedstarBtoL(Handle h);
// Like endianswapackedstar, but 0 for an unknown kind or data too short to
// have one: a malformed record still gives 105. The container uses it, since an unknown kind is reported
// by the unpacker, not by reading.
[[nodiscard]] OSErr endianswapreadable(Handle h, int direction);
// The same for size bytes at p: a record that lies inside a larger block.
[[nodiscard]] OSErr endianswapreadable(UInt8* p, Size size, int direction);

[[nodiscard]] OSErr endianswapackedhead(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedlib(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedpage(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedrack(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedwind(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedmenu(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedxres(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedcard(Handle h, int direction);
[[nodiscard]] OSErr endianswapackedback(Handle h, int direction);

// --- nested forms --------------------------------------------------------
// Each takes the blob (its u32 length first), the bytes available from it,
// and answers the bytes the blob takes (length, data and pad byte).
[[nodiscard]] OSErr endianswapackedobj(UInt8* blob, Size available, Size* consumed, int direction);
[[nodiscard]] OSErr endianswapackedscript(UInt8* blob, Size available, Size* consumed, int direction);
[[nodiscard]] OSErr endianswapackeduprops(UInt8* blob, Size available, Size* consumed, int direction);
[[nodiscard]] OSErr endianswapackedalts(UInt8* blob, Size available, Size* consumed, int direction);
[[nodiscard]] OSErr endianswapackedpatterns(UInt8* blob, Size available, Size* consumed, int direction);
[[nodiscard]] OSErr endianswapackedbrushes(UInt8* blob, Size available, Size* consumed, int direction);
// A part list blob; fieldtext set converts the packed texts of fields.
[[nodiscard]] OSErr endianswapackedspots(UInt8* blob, Size available, Size* consumed, int direction, bool fieldtext);
// A field object of length bytes (the 32-byte record and its blobs).
[[nodiscard]] OSErr endianswapackediota(UInt8* data, Size length, int direction);
[[nodiscard]] OSErr endianswapackedlegacyiota(UInt8* data, Size length, int direction);
// A styled-text stream: 0, or 1 for a stream it does not recognise (what was
// converted before stays converted).
[[nodiscard]] OSErr endianswapwestreamscrap(UInt8* data, Size length, int direction);

// --- fixed shapes --------------------------------------------------------
void endianswapshorts(void* p, Size count);
void endianswaplongs(void* p, Size count);
void endianswaprect(void* p);
void endianswapoint(void* p);
void endianswaprgb(void* p);
void mySwapFloat(void* p);
void mySwapFixed(void* p);
void mySwapFloat80(void* p);
void endianswapstarhead(void* header);  // words 0-15 and 128-255
void endianswapstardir(void* dir);
void endianswapbook(void* entry);
void endianswapbooks(void* entries, Size count);
void endianswapword(void* entry);
void endianswapwords(void* entries, Size count);
void endianswaprefs(void* entries, Size count);  // 6-byte {16, 32} entries
void endianswaphead(void* fixed);
void endianswapmenu(void* fixed);
void endianswapitem(void* fixed);
void endianswapxres(void* fixed);
void endianswapcard(void* fixed);
void endianswapback(void* fixed);
void endianswapuprop(void* entry);
void endianswapalt(void* entry);
void endianswapiota(void* header);
void endianswapscrapelement(void* run);
void endianswapictinfo(void* info);  // 102 bytes
void endianswapmatrix(void* matrix);  // nine 32-bit words
void endianswapshare(void* p);
void endianswapthemespot(void* p);
// A 24-byte script tail (twelve 16-bit words).
void endianswapscriptail(void* tail);
// A script handle's tail, when it has one.
void endianswapscript(Handle script);
// The first 16-bit word of a pattern list.
void endianswapatterns(void* patterns, int direction);
void endianswapatternsLtoB(void* patterns);
void endianswapatternsBtoL(void* patterns);
// The first sixteen 16-bit words of a brush list.
void endianswapbrushes(void* brushes);
// Both directions: the count or the class and flags are read natively.
void endianswaplib(void* record, Size size, int direction);
void endianswapwind(void* record, Size size, int direction);
void endianswapspot(void* entry, int direction);
void endianswapspotLtoB(void* entry);
void endianswapspotBtoL(void* entry);
// The class-dependent bytes 70-81 of a part entry, given native class and flags.
void endianswapbranch(void* entry, UInt16 cls, UInt32 flags);
// True for a button drawn as a native control.
bool endianspotisversion4(UInt16 cls, UInt32 flags);
// A polygon of length bytes; a picture filter list; one packed text; a backtext.
void endianswapolygon(void* polygon, Size length, int direction);
void endianswapictrans(void* filters, Size length, int direction);
[[nodiscard]] OSErr endianswapfieldata(void* text, Size length, int direction);
[[nodiscard]] OSErr endianswapwebacktext(void* backtext, Size length, int direction);
// Alternate-data types 201 and 200.
void endianswapunsharedhilites(void* data, Size length, int direction);
[[nodiscard]] OSErr endianswapwebacktextextras(void* data, Size length, int direction);
// A page record in place.
[[nodiscard]] OSErr endianswapage(Handle page);
// The length word of the name blob that ends a stored record of size bytes,
// found by scanning 16-bit words backwards from word index n.
void endianswapvirname(void* data, Size n);
