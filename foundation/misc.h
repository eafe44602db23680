// Small routines shared by many parts of the player: handle arrays grown and
// shrunk one element at a time, the list of remembered folders, random numbers
// in a range, byte comparison, the reset of the paint and text defaults, the
// graphics-device lookup, reading a flattened visual-effect description, the
// secured-script test and the text-encoding conversion of a handle.
#pragma once

#include "platform/cfstring.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"

// --- handle arrays -------------------------------------------------------------
// A handle array holds equal elements of the given size; its count is the
// handle's size divided by that size.

// Opens room for one element at *index (0 = first; later elements move up;
// the room is not cleared). An index past the end becomes the count (the
// element is appended) and is written back; a negative index does nothing.
// 0, or the memory check's answer when room for count + 1 elements is refused
// (the handle is then unchanged).
[[nodiscard]] int qadd(Handle h, SInt32* index, SInt16 elementsize);
// Removes the element at the index, moving later ones down; an index outside
// the array does nothing.
void qdelete(Handle h, SInt16 index, SInt16 elementsize);

// One entry of the remembered folders (mainglobals.dirqueue).
#pragma pack(push, 2)
struct dirqueueentry {
    SInt16 volume;
    UInt32 folder;
    UInt32 uses;
};
#pragma pack(pop)
static_assert(sizeof(dirqueueentry) == 10);

// Counts one more use of the folder: raises its entry's use count or appends
// an entry with count 1, making the list on first use.
void addir(SInt16 volume, UInt32 folder);

// --- numbers and bytes -----------------------------------------------------------
// A random number from 1 to n (1 for n below 1).
void randomrange(SInt32 n, SInt32* result);
// True when the two runs differ anywhere in count bytes (false for count < 1).
Boolean diffdata(const void* a, const void* b, SInt32 count);
void zero(void* address, SInt32 count);
Boolean CFRangeEqual(CFIndex location1, CFIndex length1, CFIndex location2, CFIndex length2);

// --- global settings ---------------------------------------------------------------
// Whether part drawing changed a part's stored data (mainglobals.drawdirty).
void setdirtyflag(SInt16 value);
SInt16 getdirtyflag();
// Resets the paint and default-text settings of the global record; the
// default font comes from the settings record.
void lowreset();
// Puts the string's Mac Roman text into the result; 0 or the conversion's error.
[[nodiscard]] SInt16 cfSetResult(CFStringRef text);
void UpdateWatchCursor();

// --- devices -----------------------------------------------------------------------
// The n-th (from 1) graphics device of the system's list: true when it exists.
// For n below 1 the output is left alone; when the list ends first it is null.
Boolean indextodevice(SInt16 n, GDHandle* device);

// --- scripts in another language ---------------------------------------------------
// Runs the text as a program of the system's scripting component: 1 when the
// component cannot be found, else 0. This system has no scripting component.
[[nodiscard]] SInt16 doscript(const char* text);

// --- stored data -------------------------------------------------------------------
// Reads a flattened effect description (big-endian: u32 type, u16 value, u32
// parameter length n, n parameter bytes). The parameters go into a new
// handle, or null when n is 0. 0; 105 when the description is shorter than
// its own count says (nothing is changed then); 37 when memory is short. A
// null handle changes nothing and answers 0.
[[nodiscard]] SInt16 unFlattenEffectInfo(Handle info, UInt32* type, UInt16* value, UInt32* length,
                           Handle* parameters);

// A secured script begins with an eight-byte mark: these seven bytes, then the
// form byte. The body after the mark is scrambled by the script cache's scheme
// for that form.
constexpr UInt8 securedscriptmark[7] = {0x00, 'V', 'S', 'E', 'C', 'U', 'R'};
enum : SInt16 {
    plainscript = 0,
    securedformone = 2,   // form byte '2'
    securedformtwo = 3,   // form byte '3'
    securedunknown = -1,  // the mark with any other form byte
};
// The secured form of the script: plainscript for a null handle, a handle
// shorter than the mark or one without the mark.
SInt16 securescript(Handle script);

// Converts the handle's text in place from one encoding to another: CR LF
// and then lone LF become CR; characters the target lacks become "?"; no
// byte-order mark is written. 0; -41 when the text cannot be read in the
// source encoding; the allocator's error when the handle cannot grow.
[[nodiscard]] OSStatus cfconvertextencoding(Handle text, CFStringEncoding from, CFStringEncoding to);
