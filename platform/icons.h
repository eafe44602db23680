// Icon services of the desktop layer: black-and-white icons ('ICON'), colour
// icons ('cicn'), icon suites and icon references to icon families ('icns'
// data or the system's icons), plotted into the current port at any size with
// an alignment and a transform.
//
// Icon references are 32-bit ids with the slot-table rule
// (platform/slottable.h): a released reference is refused by every call.
// System icons (creator 'macs') come from the Adwaita icon theme's PNG files
// (/usr/share/icons/Adwaita, or $VELMORA_ICON_THEME); a type without a
// fitting icon, or an icon whose files are missing, is the generic document,
// which is built in, so 'docu' always answers.
#pragma once

#include "platform/mactypes.h"
#include "platform/slottable.h"

#include <span>

// A registered icon family, named by a 32-bit id (0 = none; ids from 0x68001
// upward, stale once the last reference is released).
struct IconKind;
using IconRef = SlotId<IconKind>;
// An icon suite: a handle of (type, data handle) members.
using IconSuiteRef = Handle;
// 'icns' data in a handle.
struct IconFamilyKind;
using IconFamilyHandle = TypedHandle<IconFamilyKind>;
// A colour icon: a handle of the colour icon record (platform/iconsdata.h),
// holding the handles of its colour table and pixels.
struct ColorIconKind;
using CIconHandle = TypedHandle<ColorIconKind>;

using IconAlignmentType = SInt16;
using IconTransformType = SInt16;
using IconSelectorValue = UInt32;
using IconServicesUsageFlags = UInt32;

enum : IconAlignmentType {
    kAlignNone = 0, kAlignVerticalCenter = 1, kAlignTop = 2, kAlignBottom = 3, kAlignHorizontalCenter = 4,
    kAlignAbsoluteCenter = 5, kAlignCenterTop = 6, kAlignCenterBottom = 7, kAlignLeft = 8, kAlignCenterLeft = 9,
    kAlignTopLeft = 10, kAlignBottomLeft = 11, kAlignRight = 12, kAlignCenterRight = 13, kAlignTopRight = 14,
    kAlignBottomRight = 15,
};
enum : IconTransformType {
    kTransformNone = 0, kTransformDisabled = 1, kTransformOffline = 2, kTransformOpen = 3, kTransformLabel1 = 0x0100,
    kTransformLabel7 = 0x0700, kTransformSelected = 0x4000, kTransformSelectedDisabled = 0x4001,
    kTransformSelectedOffline = 0x4002, kTransformSelectedOpen = 0x4003,
};
enum : IconSelectorValue {
    kSelectorLarge1Bit = 0x1, kSelectorLarge4Bit = 0x2, kSelectorLarge8Bit = 0x4, kSelectorLarge32Bit = 0x8,
    kSelectorLarge8BitMask = 0x10, kSelectorSmall1Bit = 0x100, kSelectorSmall4Bit = 0x200, kSelectorSmall8Bit = 0x400,
    kSelectorSmall32Bit = 0x800, kSelectorSmall8BitMask = 0x1000, kSelectorMini1Bit = 0x10000,
    kSelectorMini4Bit = 0x20000, kSelectorMini8Bit = 0x40000, kSelectorHuge1Bit = 0x1000000,
    kSelectorHuge4Bit = 0x2000000, kSelectorHuge8Bit = 0x4000000, kSelectorHuge32Bit = 0x8000000,
    kSelectorHuge8BitMask = 0x10000000, kSelectorAllAvailableData = 0xFFFFFFFF,
};
enum : OSErr {
    invalidIconRefErr = -2580,
    noSuchIconErr = -2581,
    noIconDataAvailableErr = -2582,
};
constexpr OSType kSystemIconsCreator = FOUR_CHAR_CODE("macs");
constexpr OSType kGenericDocumentIcon = FOUR_CHAR_CODE("docu");

// --- icon references --------------------------------------------------------------------
// The system icon of (creator, type): creator 'macs' (or 0) and any type; a
// type without an icon of its own answers the generic document. vRefNum is
// not used. The same type answers the same reference, counted once more.
[[nodiscard]] OSErr GetIconRef(SInt16 vRefNum, OSType creator, OSType type, IconRef* icon);
// A new reference to a family from 'icns' data (copied). A family with no
// member that gives an image answers noIconDataAvailableErr.
[[nodiscard]] OSErr GetIconRefFromIconFamilyPtr(const void* family, Size size, IconRef* icon);
// Counts one more holder; invalidIconRefErr for a stale reference.
[[nodiscard]] OSErr AcquireIconRef(IconRef icon);
// Releases a reference to an icon family: the last release makes it stale.
OSErr ReleaseIconRef(IconRef icon);
// The holders of a reference (0 for a stale one).
UInt16 GetIconRefOwners(IconRef icon);
// Whether the reference is live.
Boolean IsValidIconRef(IconRef icon);
// Whether the family holds a member of that type that gives an image (for
// an 8-bit mask type: that the mask is there).
Boolean IsDataAvailableInIconRef(OSType type, IconRef icon);
// The family as 'icns' data holding the members the selector names (PNG and
// JPEG 2000 members are in every selection).
[[nodiscard]] OSErr IconRefToIconFamily(IconRef icon, IconSelectorValue selector, IconFamilyHandle* family);
// Plots the family in the rectangle: the member best for the size, scaled to
// fit, placed by the alignment, through the transform, into the current port.
[[nodiscard]] OSErr PlotIconRef(const Rect* rect, IconAlignmentType align, IconTransformType transform,
                  IconServicesUsageFlags usage, IconRef icon);
// Whether the point falls on the icon's image (its mask) plotted centred in
// the rectangle.
Boolean PtInIconRef(const Point* pt, const Rect* iconrect, IconRef icon);
// The largest side of the family's images (0 for a stale reference).
SInt16 iconrefmaxsize(IconRef icon);
// The side the family shows at, unscaled, in a box of limit pixels a side:
// its largest member that fits, else its smallest (to be shrunk to fit); 0
// for a stale reference or a family without an image.
SInt16 iconrefownsize(IconRef icon, SInt16 limit);
// The system icon types of creator 'macs' that have icons of their own (134).
std::span<const OSType> systemicontypes();

// --- icon family data ---------------------------------------------------------------------
// The data of the member of that type, into h (resized); noIconDataAvailableErr
// when the family has none, paramErr for damaged family data.
[[nodiscard]] OSErr GetIconFamilyData(IconFamilyHandle family, OSType type, Handle h);
// Sets (replacing or adding) the member of that type from h's bytes.
[[nodiscard]] OSErr SetIconFamilyData(IconFamilyHandle family, OSType type, Handle h);

// --- icon suites --------------------------------------------------------------------------
using IconActionProcPtr = OSErr (*)(ResType type, Handle* icon, void* data);
[[nodiscard]] OSErr NewIconSuite(IconSuiteRef* suite);
// Adds (or replaces) the member of that type; the suite now owns data.
[[nodiscard]] OSErr AddIconToSuite(Handle data, IconSuiteRef suite, ResType type);
// The member of that type (still the suite's); resNotFound without one.
[[nodiscard]] OSErr GetIconFromSuite(Handle* data, IconSuiteRef suite, ResType type);
// A suite of the members of that resource ID the selector names, copied
// from the resource chain; resNotFound when there is none.
[[nodiscard]] OSErr GetIconSuite(IconSuiteRef* suite, SInt16 id, IconSelectorValue selector);
// Calls action for each member type the selector names that the suite holds,
// in the family order; the action may replace the member's handle. Stops at
// the first error, which it answers.
[[nodiscard]] OSErr ForEachIconDo(IconSuiteRef suite, IconSelectorValue selector, IconActionProcPtr action, void* data);
[[nodiscard]] OSErr PlotIconSuite(const Rect* rect, IconAlignmentType align, IconTransformType transform, IconSuiteRef suite);
// As iconrefownsize, for the members of a suite.
SInt16 iconsuiteownsize(IconSuiteRef suite, SInt16 limit);
// Disposes of the suite, and of its members' data when asked.
OSErr DisposeIconSuite(IconSuiteRef suite, Boolean disposeData);

// --- black-and-white icons ----------------------------------------------------------------
// A copy of the 'ICON' resource of that ID (128 bytes), or null.
Handle GetIcon(SInt16 id);
// The 32 by 32 icon stretched over the rectangle: set bits in black, clear
// bits in white.
void PlotIcon(const Rect* rect, Handle icon);
// The icon ('ICON' data) with its set bits as its mask, aligned and transformed.
[[nodiscard]] OSErr PlotIconHandle(const Rect* rect, IconAlignmentType align, IconTransformType transform, Handle icon);
// The icon of that resource ID: its suite, else its 'cicn', else its 'ICON'.
[[nodiscard]] OSErr PlotIconID(const Rect* rect, IconAlignmentType align, IconTransformType transform, SInt16 id);

// --- colour icons -------------------------------------------------------------------------
// A colour icon from the 'cicn' resource of that ID, or null (missing or damaged).
CIconHandle GetCIcon(SInt16 id);
// A colour icon from stored (big-endian) 'cicn' data, or null when damaged.
CIconHandle NewCIconFromData(const void* data, Size size);
// Disposes of the icon with its colour table and pixels.
void DisposeCIcon(CIconHandle icon);
// The size of the icon's image; false when it has none.
bool ciconsize(CIconHandle icon, SInt16* width, SInt16* height);
// The icon stretched over the rectangle.
void PlotCIcon(const Rect* rect, CIconHandle icon);
// The icon aligned in the rectangle (stretched with kAlignNone) and transformed.
[[nodiscard]] OSErr PlotCIconHandle(const Rect* rect, IconAlignmentType align, IconTransformType transform, CIconHandle icon);
