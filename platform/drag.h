// Drag Manager of the desktop layer: drags of items that carry flavors
// (type, flags, bytes), promises that a send procedure fulfils when a
// receiver asks, the modifiers at the mouse-down and the mouse-up, an image
// and the bounds of each item, and TrackDrag, our modal loop over the
// emulated desktop that hands each window under the pointer to its tracking
// handlers and the drop to its receive handlers.
//
// Drags started here stay inside the player; files and text dropped on the
// host window from other programs arrive as drags from another program over
// the window under the pointer (hostdrop). Flavors that a scrap converter is registered
// for are held big-endian, as on the scrap: adding runs the converter
// towards big-endian and getting runs it back on the copy handed out. The
// emulated desktop has no Trash, so a drop never lands in one.
#pragma once

#include "platform/mactypes.h"
#include "platform/refs.h"
#include "platform/slottable.h"

#include <string>
#include <vector>

struct EventRecord;

// A drag being tracked or received, named by a 32-bit id (0 = none; its own
// kind of platform/slottable.h id, issued from 0x6E001).
struct DragKind;
using DragRef = SlotId<DragKind>;
// An item of a drag, named by the sender (a 32-bit id of its own kind).
struct DragItemKind;
using DragItemRef = SlotId<DragItemKind>;
using FlavorType = FourCharCode;
using FlavorFlags = UInt32;
using DragAttributes = UInt32;
using DragTrackingMessage = SInt16;
using DragImageFlags = UInt32;

enum : FlavorFlags {
    flavorSenderOnly = 0x0001,
    flavorSenderTranslated = 0x0002,
    flavorNotSaved = 0x0004,
    flavorSystemTranslated = 0x0100,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 1,
    kDragInsideSenderApplication = 2,
    kDragInsideSenderWindow = 4,
};

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : DragImageFlags { kDragStandardTranslucency = 0 };

enum : OSErr {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

// The 'hfs ' flavor of a dragged file: its type, creator and Finder flags,
// then where it is (in host order; drags stay inside the player). Valid when
// it holds at least 17 bytes and the name's length.
#pragma pack(push, 2)
struct HFSFlavor {
    OSType fileType;
    OSType fileCreator;
    UInt16 fdFlags;
    SInt16 vRefNum;
    SInt32 parID;
    Str63 name;
};
#pragma pack(pop)
static_assert(sizeof(HFSFlavor) == 80);
constexpr FlavorType flavorTypeHFS = FOUR_CHAR_CODE("hfs ");
// True when the first size bytes of an 'hfs ' flavor (copied into file, at
// most its 80) hold the fixed part and the whole name, which fits its 63
// characters.
inline bool hfsflavorholdsname(const HFSFlavor& file, Size size) {
    const Size held = size < Size(sizeof file) ? size : Size(sizeof file);
    return held >= 17 && held >= 17 + file.name[0];
}

// The procedure that produces a promised flavor: it calls
// SetDragItemFlavorData for (type, item) and answers 0, or an error.
using DragSendDataProcPtr = OSErr (*)(FlavorType type, void* refcon, DragItemRef item, DragRef drag);
using DragTrackingHandlerProcPtr = OSErr (*)(DragTrackingMessage message, WindowRef window, void* refcon,
                                            DragRef drag);
using DragReceiveHandlerProcPtr = OSErr (*)(WindowRef window, void* refcon, DragRef drag);

[[nodiscard]] OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);
// Adds a flavor to the item (made when new); data null promises it.
[[nodiscard]] OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                        FlavorFlags flags);
// Gives a flavor of the item its bytes (from offset on; the flavor grows).
[[nodiscard]] OSErr SetDragItemFlavorData(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size,
                            UInt32 offset);
OSErr SetDragSendProc(DragRef drag, DragSendDataProcPtr proc, void* refcon);
OSErr CountDragItems(DragRef drag, UInt16* count);
// index from 1.
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* count);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type);
// -1852 when the item lacks the flavor.
[[nodiscard]] OSErr GetFlavorFlags(DragRef drag, DragItemRef item, FlavorType type, FlavorFlags* flags);
// A promised flavor is asked of the send procedure first.
[[nodiscard]] OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size);
// Copies at most *size bytes from offset on; *size becomes the number copied.
[[nodiscard]] OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset);
OSErr SetDragItemBounds(DragRef drag, DragItemRef item, const Rect* bounds);
OSErr GetDragItemBounds(DragRef drag, DragItemRef item, Rect* bounds);
// The image shown under the pointer: a world the caller keeps until the
// drag is disposed, drawn through mask (global coordinates, copied).
OSErr SetDragImage(DragRef drag, GrafPtr image, RgnHandle mask, Point offset, DragImageFlags flags);
OSErr GetDragAttributes(DragRef drag, DragAttributes* attributes);
// The current keys and those at the mouse-down and the mouse-up (0 before it).
OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
// The pointer and where the image stands (global).
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragOrigin(DragRef drag, Point* globalInitialMouse);

// Handlers of a window, or of every window when window is 0; a window's own
// are called before the application's.
OSErr InstallTrackingHandler(DragTrackingHandlerProcPtr proc, WindowRef window, void* refcon);
OSErr InstallReceiveHandler(DragReceiveHandlerProcPtr proc, WindowRef window, void* refcon);
OSErr RemoveTrackingHandler(DragTrackingHandlerProcPtr proc, WindowRef window);
OSErr RemoveReceiveHandler(DragReceiveHandlerProcPtr proc, WindowRef window);

// Follows the pointer while the button is down, showing the drag's image
// under it, or, for a drag without one, the region (global) moved with it;
// sends the tracking messages of each window it enters, moves in and leaves; on release hands
// the drop to the receive handlers of the window under the pointer, which
// take it by answering 0. Answers 0 for a taken drop, -128 when released
// over no window, -1857 when no handler took it.
[[nodiscard]] OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);
// True as soon as the pointer moves 3 pixels or more away from the point
// (global) with the button down; false when the button is released first.
Boolean WaitMouseMoved(Point initialGlobalMouse);

namespace veldrag {
// A drop from another program at the global point: one item per file (POSIX
// paths), its 'hfs ' flavor naming it with its type and creator (from its
// Finder information, else its name's extension; 'fold' for a folder; the
// file layer's '????' for a file without a creator is 0 there), or
// one item of text (UTF-8) as 'TEXT' (Mac Roman, lines ended by returns) and
// 'utxt' (UTF-16). The drop waits for the next WaitNextEvent, which hands it
// to the window's tracking handlers (enter, in, leave) and then to its
// receive handlers; nothing happens over no window.
void hostdrop(std::vector<std::string> paths, std::string text, Point where);
// Runs the host drops waiting; one at a time (a handler that waits for an
// event does not start the next). Answers how many ran.
int runhostdrops();
// The 'hfs ' flavor of a POSIX path: false when the item does not exist or
// its name is longer than 63 characters.
bool hfsflavor(const std::string& path, HFSFlavor* out);
// Puts the pointer of a drag that is not being tracked at the global point
// (tests hand such drags to the handlers themselves).
void setmouse(DragRef drag, Point where);
// The image given to the drag (0 none) and the live drag count (tests).
GrafPtr image(DragRef drag);
std::size_t live();
// Forgets every drag and handler (start and tests).
void reset();
} // namespace veldrag
