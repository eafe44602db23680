// The picture of a graphic or an image well: its picture info (the 102-byte
// record of alternate type 1), the picture itself (type 2: picture data, or
// the text of a file path), its filter list (type 3, render/filterlist.h) and
// the matrix of its last turned or distorted drawing (type 4, 36 bytes).
//
// The record is held in host byte order in memory; storage/byteorder swaps it
// at load and save. An entry 1 that is not exactly 102 bytes, or an entry 4
// that is not 36, counts as absent. Accessors take the object's alternate-data
// list (null: no list); every read copies the record out, every write copies
// it back, so nothing binds to a field of the packed bytes.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "storage/records.h"

#include <string_view>

#pragma pack(push, 2)
struct PictInfo {
    UInt32 storageMode;       // 0 picture data in the project, 1 a path text
    Rect imageRect;           // the picture's frame at 0,0
    Rect sourceRect;          // the part of the picture shown (inside imageRect)
    Rect destRect;
    UInt32 pictFlags;
    UInt32 fieldMask;         // in a setting record: which fields it supplies
    UInt32 aspect;            // 0 clip, 1 fit, 2 fill, 3 reset, 4 center, 5 repeat
    SInt16 rotation;          // degrees, -359 to 359
    RGBColor opColor;
    float zoom;
    UInt16 clickThroughLevel;  // 0-255
    float magnify;             // at least 1.0
    UInt16 transparency;       // 100 less the opacity (a setting record: the opacity)
    Point offset;
    UInt16 reserved[3];
    Rect frameRect;            // the object rectangle last applied
    Rect requestedSourceRect;  // the source rectangle as last asked for
    Point quad[4];             // corners for the source's top-left, top-right, bottom-right, bottom-left
};
#pragma pack(pop)
static_assert(sizeof(PictInfo) == 102);
static_assert(offsetof(PictInfo, pictFlags) == 28 && offsetof(PictInfo, rotation) == 40 &&
              offsetof(PictInfo, zoom) == 48 && offsetof(PictInfo, magnify) == 54 &&
              offsetof(PictInfo, transparency) == 58 && offsetof(PictInfo, frameRect) == 70 &&
              offsetof(PictInfo, quad) == 86);

// Alternate-data types of a picture.
enum : UInt32 { altpictinfo = 1, altpicture = 2, altfilters = 3, altmatrix = 4 };

// Bits of pictFlags.
enum : UInt32 {
    pictopcolor = 0x2,
    pictzoom = 0x4,
    pictmagnify = 0x8,
    pictoffset = 0x10,
    pictclickthrough = 0x4000,
    pictdontcache = 0x10000,
    pictnew = 0x20000,
    pictfollowsource = 0x40000,
    picttranslucent = 0x80000,
};

// Bits of fieldMask: what a setting record supplies.
enum : UInt32 {
    maskreset = 0x1,
    maskopcolor = 0x2,
    maskmagnify = 0x8,
    masksourcerect = 0x40,
    maskaspect = 0x200,
    maskrotation = 0x800,
    maskquad = 0x1000,
    maskclickthrough = 0x2000,
    maskclickthroughlevel = 0x8000,
    maskdontcache = 0x10000,
    maskopacity = 0x80000,
};

enum : UInt32 { aspectclip = 0, aspectfit = 1, aspectfill = 2, aspectreset = 3, aspectcenter = 4, aspectrepeat = 5 };

// --- the record and its geometry --------------------------------------------
// Gives an object a picture: an alternate-data list when it has none, a new
// default record as entry 1 and an empty entry 2. 1, or 0 when memory is short.
[[nodiscard]] int New_PictInfoHandle(spot* part);
// Resets a record to the defaults (storageMode, aspect, frameRect and
// requestedSourceRect stay).
void SetPictInfo_NotValid(PictInfo* info);
// The record an object without entry 1 reads as.
PictInfo tempinfo();
// Removes entries 1-4, and the list when that leaves it empty.
void DeletePictInfo(spot* part);
// Installs picture data (embedded nonzero) or a path text as entry 2 of an
// object that has an alternate-data list (the list takes the handle), renders
// it through the picture cache and sets the rectangles; a picture that cannot
// be had removes the whole picture.
void SetPictInfoHandle(spot* part, Handle data, int embedded);
// A picture of the older stored form (the object's contents) becomes entry 2
// of an object that has picture info, with its frame as imageRect and
// sourceRect; nothing is rendered and nothing dropped, whatever the bytes.
void adoptoldpicture(spot* part, Handle data);
// The picture rectangle of the object's aspect mode; stores destRect.
void calcdestrect(spot* part, Rect* out);
// destRect becomes imageRect's size at the object's top-left corner.
void ResetDestRect(Handle alts, const spot* part);
// Resizes object index (from 0) of the list to its picture's natural size.
void ChangeSpotRect(Handle alts, Handle partlist, SInt16 index);
// Keeps the rectangles in step when the object (at from) moves or is resized to to.
void offsetpicturerects(spot* part, const Rect* from, const Rect* to);
// Applies a setting record by its fieldMask; 1 when the mask held a bit acted on.
int SetAltToPicInfo(spot* part, const PictInfo* setting);
void SetPath();
int EmptyQuad(const Point quad[4]);
// The record of a list into out: false (out untouched) without a sound entry 1.
bool readpictinfo(Handle alts, PictInfo* out);
void writepictinfo(Handle alts, const PictInfo& info);
// The frame a picture is placed in: the object's rectangle, inset by 4 for an image well.
Rect pictureframe(const spot& s);
// The picture rectangle of an aspect mode for a source of width w, height h in a frame.
Rect aspectrect(UInt32 aspect, SInt32 w, SInt32 h, const Rect& frame);

// --- accessors (the object's alternate-data list; null: none) ----------------
UInt32 getStorageMode(Handle alts);
void SetStorageMode(Handle alts, UInt32 mode);
Handle GetPictDataHandle(Handle alts);
Handle GetPictPathHandle(Handle alts);
Handle GetPictFilterHandle(Handle alts);
// Stores the handle as entry 3, disposing the old list (null removes it).
void SetPictFilterHandle(Handle alts, Handle filters);
int GetPictMatrix(Handle alts, MatrixRecord* matrix);
Rect GetImageRect(Handle alts);
Rect GetSourceRect(Handle alts);
Rect GetDestRect(Handle alts);
void SetSourceRect(Handle alts, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void SetSource1Rect(Handle alts, const Rect* r);
void SetDestRect(Handle alts, SInt16 left, SInt16 top, SInt16 right, SInt16 bottom);
void SetDest1Rect(Handle alts, const Rect* r);
UInt32 GetAspectMode(Handle alts);
void SetAspectMode(Handle alts, UInt32 mode);
void GetOpColor(Handle alts, RGBColor* color);
void SetOpColor(Handle alts, const RGBColor* color);
SInt16 GetClickThrough(Handle alts);
void SetClickThrough(Handle alts, SInt16 flag);
SInt16 GetClickThroughThreshold(Handle alts);
void SetClickThroughThreshold(Handle alts, SInt32 level);
SInt16 GetOpacity(Handle alts);
void SetOpacity(Handle alts, SInt32 opacity);
float GetMag(Handle alts);
void SetMag(Handle alts, float value);
float GetZoom(Handle alts);
void SetZoom(Handle alts, float value);
Point GetOffset(Handle alts);
void SetOffset(Handle alts, SInt16 h, SInt16 v);
void GetQuad(Handle alts, Point quad[4]);
SInt16 GetDontCacheMode(Handle alts);
// Drops the object's rendered picture from the cache, then sets or clears dontCacheBits.
void SetDontCacheMode(spot* part, SInt16 flag);

// --- the "pictureInfo" texts --------------------------------------------------
// Appends to text the value of one key, named by its property word
// ("opacity", "destRect" ... "pictureData", "pictData", "picturePath",
// "pictPath"), without key or final return; or for "pictureInfo" (or
// "pictInfo") the whole listing, a line "key=value" each, the last return
// removed. Any other word appends nothing.
void GetPictureInfo(const spot* part, Handle text, std::string_view key);
// One value each, as "key=value" with withkey, ended by a return.
void getrectstring(Handle text, bool withkey, std::string_view key, const Rect& r);
void getquadstring(Handle text, bool withkey, const Point quad[4]);
void getlongstring(Handle text, bool withkey, std::string_view key, SInt32 value);
void getopcolorstring(Handle text, bool withkey, const RGBColor& color);
void getaspectstring(Handle text, bool withkey, UInt32 aspect);
void getpathstring(Handle text, bool withkey, Handle alts);
void getmagnifystring(Handle text, bool withkey, float magnify);

// --- drawing (render/picturedraw.cpp) ---------------------------------------
// Draws the object's picture into the current port.
void DrawPictureInfo(spot* part);
// Whether a click at the point falls through the object's picture, for a
// graphic whose test rectangle holds the point (the rest of passclickthruspot).
bool pictureclickthrough(const spot* part, Point pt);
// Plays a picture into a rectangle of the current port; 0.
[[nodiscard]] OSStatus quartzdrawpict(PicHandle picture, const Rect* dest);
// Fills a one-bit bit map record for the rectangle with new zeroed pixels; 0 or 37.
[[nodiscard]] SInt16 NewBitMap(BitMap* bits, const Rect* r);
