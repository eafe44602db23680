// Embedded objects of styled text: what the player reads of them.
#pragma once

#include "foundation/weobjectprocs.h"
#include "platform/drag.h"
#include "platform/files.h"
#include "platform/fonts.h"
#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "state/werec.h"

// The number of objects embedded in the record's text.
SInt32 WECountObjects(WEReference we);
// The kind tag and data of embedded object index (0-based, text order);
// an error when there is none.
[[nodiscard]] OSErr WEGetObjectAt(SInt32 index, UInt32* kind, Handle* data, WEReference we);
// The link kind of a field object's iota record ('TLnk', 'ILnk', 'ALnk',
// from its alternate data 301), 0 for an object that is no link.
UInt32 GetLinkType(Handle iota);
// What a field object's iota record holds: its link kind (alternate data
// 301, else the record's kind: 'PICT' for a picture), its data (a picture, an
// image link's image bytes or a text link's visible text), its file name, its
// address (300) and its image type (302, 'PICT' when it names none). The
// handles stay the record's. False when the data holds no iota record.
struct WEFieldObjectInfo {
    UInt32 linkkind;
    Handle data, name, address;
    OSType imagetype;
};
bool WEGetFieldObjectInfo(Handle iota, WEFieldObjectInfo* info);
// Whether the record takes embedded objects (a field that allows them).
Boolean WEAllowsObjects(WEReference we);
// A text link's object takes the size of its display text in the style:
// the style's line height, the text's width with the style's face plus
// underline, and a baseline of ascent less line height. Other objects are
// left as they are.
void weremeasurelink(const WEStyle& style, WEReference we);
// Whether the object is a field object that shows a picture: its size may
// differ from its picture's frame (an RTF document gives one) and its
// baseline holds the descent the picture declares, so a stored text gives
// it back at the size and baseline it was stored with.
bool wekeepsstoredplacement(Handle object);

// --- objects (weobjects.cpp) -------------------------------------------------------------------
// Result codes of the object layer.
enum : OSErr { weHandlerNotFoundErr = -1717, weBadObjectKindErr = -9478 };

// Accessors.
FlavorType WEGetObjectType(Handle object);
Handle WEGetObjectDataHandle(Handle object);
WEReference WEGetObjectOwner(Handle object);
SInt32 WEGetObjectRefCon(Handle object);
void WESetObjectRefCon(Handle object, SInt32 refCon);
// Replaces the field only: the old data is not disposed.
void WESetObjectDataHandle(Handle object, Handle data);
SInt32 WEGetObjectOffset(Handle object);
// {height, width}.
Point WEGetObjectSize(Handle object);
SInt16 WEGetObjectBaseline(Handle object);
// Undoable (action kind 12) and redrawn; -9476 on a read-only record;
// nothing when the values are unchanged.
[[nodiscard]] OSErr WESetObjectSize(Handle object, Point size);
[[nodiscard]] OSErr WESetObjectBaseline(Handle object, SInt16 baseline);
[[nodiscard]] OSErr WESetObjectPlacement(Handle object, const WEObjectPlacement* placement);
// The object's frame in port coordinates; -9477 when its character's run
// does not hold it.
[[nodiscard]] OSErr WEGetObjectFrame(Handle object, LongRect* frame);
// The object's own properties; -5751 without them.
[[nodiscard]] OSErr WESetObjectProperty(Handle object, OSType creator, OSType tag, Size size, const void* data);
[[nodiscard]] OSErr WEGetObjectProperty(Handle object, OSType creator, OSType tag, Size size, Size* actualSize, void* data);
[[nodiscard]] OSErr WEGetObjectPropertySize(Handle object, OSType creator, OSType tag, Size* size);
OSErr WERemoveObjectProperty(Handle object, OSType creator, OSType tag);

// Lookups (record last).
[[nodiscard]] OSErr WEGetObjectAtOffset(SInt32 offset, Handle* object, WEReference we);
// The selection must be exactly one object.
[[nodiscard]] OSErr WEGetSelectedObject(Handle* object, WEReference we);
// The offset of the first object after offset (-1 none); object may be null.
SInt32 WEFindNextObject(SInt32 offset, Handle* object, WEReference we);
// The offset of the last object before offset (-1: the text's end), -1 none.
SInt32 WEFindPreviousObject(SInt32 offset, Handle* object, WEReference we);
// The 1-based chain position of the object whose data is the handle; 0 none.
SInt32 WEGetObjectIndex(Handle data, WEReference we);
// The object at the 1-based chain position; false for 0 or past the chain.
Boolean WEGetObjectByIndex(WEReference we, SInt32 index, Handle* object);
// The 1-based position of the first descriptor at or after offset (the
// sentinel counts); 0 only past the sentinel.
SInt32 WECountObjectUpToOffset(WEReference we, SInt32 offset);

// Handler tables: record 0 names the program-wide table.
[[nodiscard]] OSErr WEInstallObjectHandler(FlavorType kind, OSType selector, UInt32 procedure, WEReference we);
// The handlers of one kind of object; a null one is not installed.
struct WEObjectHandlers {
    WENewObjectProcPtr make = nullptr;
    WEDisposeObjectProcPtr dispose = nullptr;
    WEDrawObjectProcPtr draw = nullptr;
    WEClickObjectProcPtr click = nullptr;
    WEStreamObjectProcPtr stream = nullptr;
};
// Installs each handler that is not null, stopping at the first failure.
[[nodiscard]] OSErr weinstallobjecthandlers(FlavorType kind, const WEObjectHandlers& handlers, WEReference we);
OSErr WERemoveObjectHandler(FlavorType kind, OSType selector, UInt32 procedure, WEReference we);
[[nodiscard]] OSErr WEGetObjectHandler(FlavorType kind, OSType selector, UInt32* procedure, WEReference we);
// The first row of the kind in the table, -1 none.
SInt32 _WELookupObjectType(FlavorType kind, Handle table);
// Kinds by index: the record's rows, then the global ones; -9478 past both.
[[nodiscard]] OSErr _WEGetIndObjectType(SInt32 index, FlavorType* kind, WEReference we);
// Forgets every row of the program-wide table (for tests).
void weforgetglobalobjecthandlers();

// Life.
[[nodiscard]] OSErr _WENewObject(FlavorType kind, Handle data, SInt32 offset, WEReference we, Handle* object);
// Inserts the object character at offset and attaches a new object to it;
// size (not 0) overrides what the new handler chose.
[[nodiscard]] OSErr _WEInsertObjectAtOffset(SInt32 offset, FlavorType kind, Handle data, Point size, WEReference we);
Boolean _WEClickObject(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object);
Boolean _WEHoverObject(SInt16 code, Point mouse, RgnHandle region, Handle object);
// *data: a handle of the caller's; on return *disposeData tells whether the
// caller still owns what *data is (false: it is the object's own data).
[[nodiscard]] OSErr _WEStreamObject(SInt16 purpose, FlavorType* flavor, Handle* data, Boolean* disposeData, Handle object);

// A copy of the descriptor (cleared for a null or stale handle).
WEObjectDesc weloaddesc(Handle object);
// Gives the object another kind, and the handlers of that kind.
void wesetobjectkind(Handle object, FlavorType kind);

// The player's kinds, registered on a record (0: globally).
[[nodiscard]] OSErr InstallPictureObject(WEReference we);
[[nodiscard]] OSErr InstallTIFFObject(WEReference we);
[[nodiscard]] OSErr InstallHyperlinkObjects(WEReference we);
[[nodiscard]] OSErr InstallIotaObject(WEReference we);
void DisposePictureObject();
void DisposeHyperLinkObject();
void DisposeIotaObject();

// --- pictures and images (wepictures.cpp) ---------------------------------------------------
// Handlers of 'PICT' (callback slots 358-361) and 'TIFF' (363-365). A
// picture is measured by its frame, lowered by the descent a comment of it
// declares; valid TIFF data becomes a picture, other data stays a blank
// 32 by 32 'TIFF' object.
[[nodiscard]] OSErr HandleNewPicture(WEObjectPlacement* size, Handle object);
OSErr HandleDisposePicture(Handle object);
OSErr HandleDrawPicture(const Rect* rect, Handle object);
OSErr HandleStreamPicture(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object);
[[nodiscard]] OSErr HandleNewTIFF(WEObjectPlacement* size, Handle object);
OSErr HandleDisposeTIFF(Handle object);
OSErr HandleDrawTIFF(const Rect* rect, Handle object);
// The comment procedure used while a picture is measured.
void _WEProcessPictureComment(SInt16 kind, SInt16 dataSize, Handle dataHandle);
// Whether a comment declares a descent (kind 100 with its marker and more
// than 11 bytes, or kind 498 of 24 bytes with its marker); values big-endian.
bool wepicturedescent(const UInt8* data, Size size, SInt16 kind, SInt32* descent);
// Height and width from the picture's frame, baseline from its declared
// descent, measured in port (or the current port).
OSErr wemeasurepicture(PicHandle picture, GrafPtr port, WEObjectPlacement* size);
// A handle data reference: the handle, the file name (length byte first; a
// single 0 byte for none), then the 'ftyp', 'mime' and 'data' atoms asked
// for (the last only without a data handle). 0 on any failure.
Handle createHandleDataRefWithExtensions(Handle data, ConstStr255Param fileName, OSType fileType,
                                         ConstStr255Param mimeType, Ptr initData);
Handle MyCreateDataReferenceHandle(Handle data);
[[nodiscard]] OSErr AddFilenamingExtension(Handle ref, ConstStr255Param fileName);
[[nodiscard]] OSErr AddMacOSFileTypeDataRefExtension(Handle ref, OSType fileType);
[[nodiscard]] OSErr AddMIMETypeDataRefExtension(Handle ref, ConstStr255Param mimeType);
[[nodiscard]] OSErr AddInitDataDataRefExtension(Handle ref, Ptr initData);
// Image data of a type ('JPEG', 'PNGf' ...) through its importer.
[[nodiscard]] OSErr getimagebounds(Handle data, OSType type, Rect* bounds);
[[nodiscard]] OSErr drawimagedata(Handle data, OSType type, const Rect* rect, RgnHandle clip);
[[nodiscard]] OSErr getimagefilebounds(const FSSpec* file, Rect* bounds);

// A double click on a picture that stayed a 'PICT' object (slot 362):
// "doubleClickFieldObject" with its index to the open field.
Boolean HandleClickPicture(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object);

// --- field objects (weiota.cpp) ----------------------------------------------------------------
// Handlers of 'TLnk', 'ILnk', 'ALnk' and 'Iota' (slots 466-468, 473-476):
// a link record or a picture becomes an iota record with the next id of the
// field (at least 100); an 'Iota' record comes back from its stored form
// with its own id (a new one when the field already holds it). Streams pack
// a copy under 'Iota', but the clipboard and drags get a picture's copy as
// 'PICT'.
[[nodiscard]] OSErr HandleNewIota(WEObjectPlacement* size, Handle object);
OSErr HandleDisposeIota(Handle object);
OSErr HandleDrawIota(const Rect* rect, Handle object);
[[nodiscard]] OSErr HandleStreamIota(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object);
// Clicks (slots 469, 477): pictures and anchors answer a repeated click
// with "doubleClickFieldObject"; image and text links track the mouse and,
// released over the link, send "clickFieldObject" or, for a repeated click,
// "doubleClickFieldObject" with the target (and a text link's display text).
Boolean HandleClickIota(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object);
// The legacy kind 'iota' (slots 366-370).
[[nodiscard]] OSErr HandleNewLegacyIota(WEObjectPlacement* size, Handle object);
OSErr HandleDisposeLegacyIota(Handle object);
OSErr HandleDrawLegacyIota(const Rect* rect, Handle object);
[[nodiscard]] OSErr HandleStreamLegacyIota(SInt16 purpose, FlavorType* flavor, Handle* data, Handle object);
Boolean HandleClickLegacyIota(Point hitPoint, UInt16 modifiers, UInt32 clickTime, Handle object);

// The image type of a link's iota record (alternate data 302), 'PICT' when
// it names none.
OSType GetLinkImageType(Handle iota);
// Follow the mouse while the button is down; true when it was released over
// the object. A text link is drawn red while the mouse is over it, blue
// otherwise; an image link is not highlighted.
Boolean TrackImageLink(Handle iotaCopy, Handle object);
Boolean TrackTextLink(Handle iotaCopy, Handle object);
// A click on a field object's image or text link: follows the mouse as the
// link's own tracking does, the drawing clipped to the view of the object's
// record; true when the mouse was let go of over it. False at once for any
// other object.
Boolean WETrackLink(Handle object);
// Draws a text link's display text at the pen as the standard draw hook draws
// a segment: justified by slop, with the run's underline tag painted.
void DrawLinkText(const void* text, SInt32 length, Fixed slop, JustStyleCode position, FourCharCode underlineTag);

// --- field object messages ---------------------------------------------------------------------
// A message of a field object to its field: "name index" (kind 0) or
// "name index, id, "KIND"", then up to two texts (0: none) that reach the
// handler as parameter values as they are, never read as script.
struct WEFieldObjectMessage {
    const char* name;
    Handle parts;
    SInt16 part;
    WindowRef window;
    UInt32 index, id, kind;
    Handle texts[2];
};
// The card layer sends the messages; start-up installs its sender (0: none,
// and no message goes). The sender answers the send's status.
using WEFieldObjectSender = OSErr (*)(const WEFieldObjectMessage& message);
void WESetFieldObjectSender(WEFieldObjectSender sender);
