// The Window Manager of the desktop layer: windows of classes and attributes,
// layered front to back within their class's layer, with frames, title bars
// and widgets drawn in our own look; hit testing (FindWindow), dragging,
// growing, zooming and collapsing with the tracking loops drawn by us; update
// regions and activate events; properties; custom shapes through a window
// definition procedure.
//
// Each window keeps its pixels in a buffer of its own (frame and content):
// its port (GetWindowPort) draws into that buffer, which shows on the screen
// when the port is flushed (QDFlushPortBuffer, or at the next WaitNextEvent).
// Windows that cover each other keep what is behind, so moving a window
// needs no redrawing of the others. Content ports start at origin 0,0 at the
// content's top-left; LocalToGlobal and GlobalToLocal give screen positions.
#pragma once

#include "platform/mactypes.h"
#include "platform/quickdraw.h"
#include "platform/refs.h"

#include <cstdint>
#include <string>
#include <vector>

// A window (WindowRef) is declared in platform/refs.h.
// "In front of every window" where a window to stand behind is asked for.
constexpr WindowRef kFirstWindowOfClass = WindowRef(0xFFFFFFFFu);
constexpr WindowRef kLastWindowOfClass = WindowRef();

using WindowClass = UInt32;
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kSheetAlertWindowClass = 15,
    kAllWindowClasses = 0xFFFFFFFFu,
};

using WindowAttributes = UInt32;
enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
    kWindowToolbarButtonAttribute = 1u << 6,
    kWindowMetalAttribute = 1u << 8,
    kWindowNoTitleBarAttribute = 1u << 9,
    kWindowNoShadowAttribute = 1u << 21,
    kWindowHideOnSuspendAttribute = 1u << 24,
    kWindowStandardHandlerAttribute = 1u << 25,
    kWindowInWindowMenuAttribute = 1u << 27,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowStandardDocumentAttributes =
        kWindowCloseBoxAttribute | kWindowFullZoomAttribute | kWindowCollapseBoxAttribute | kWindowResizableAttribute,
    kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

// Part codes of FindWindow.
using WindowPartCode = SInt16;
enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inSysWindow = 2,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inCollapseBox = 11,
    inProxyIcon = 12,
    inToolbarButton = 13,
    inStructure = 15,
};

// Region codes of GetWindowRegion and GetWindowBounds.
using WindowRegionCode = UInt16;
enum : WindowRegionCode {
    kWindowTitleBarRgn = 0,
    kWindowTitleTextRgn = 1,
    kWindowCloseBoxRgn = 2,
    kWindowZoomBoxRgn = 3,
    kWindowDragRgn = 5,
    kWindowGrowRgn = 6,
    kWindowCollapseBoxRgn = 7,
    kWindowTitleProxyIconRgn = 8,
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
    kWindowUpdateRgn = 34,
    kWindowOpaqueRgn = 35,
    kWindowGlobalPortRgn = 40,
};

// Window kinds of the classic record (the player gives its own, above 100).
enum : SInt16 { kDialogWindowKind = 2, kApplicationWindowKind = 8 };

using WindowModality = UInt32;
enum : WindowModality {
    kWindowModalityNone = 0,
    kWindowModalitySystemModal = 1,
    kWindowModalityAppModal = 2,
    kWindowModalityWindowModal = 3,
};

// Window definition procedures: messages, hit results, features.
enum : SInt16 {
    kWindowMsgDraw = 0,
    kWindowMsgHitTest = 1,
    kWindowMsgGetFeatures = 7,
    kWindowMsgGetRegion = 8,
};
enum : SInt16 {
    wNoHit = 0,
    wInContent = 1,
    wInDrag = 2,
    wInGrow = 3,
    wInGoAway = 4,
    wInZoomIn = 5,
    wInZoomOut = 6,
    wInCollapseBox = 9,
    wInProxyIcon = 10,
    wInToolbarButton = 11,
    wInStructure = 12,
};
enum : UInt32 {
    kWindowCanGrow = 1u << 0,
    kWindowCanZoom = 1u << 1,
    kWindowCanCollapse = 1u << 2,
    kWindowIsModal = 1u << 3,
    kWindowCanGetWindowRegion = 1u << 4,
    kWindowHasTitleBar = 1u << 6,
};
// The parameter of kWindowMsgGetRegion.
struct GetWindowRegionRec {
    RgnHandle winRgn;
    WindowRegionCode regionCode;
};
// A definition procedure. For kWindowMsgHitTest param holds the global point
// (v in the high 16 bits, h in the low); for kWindowMsgGetRegion it is the
// address of a GetWindowRegionRec; for kWindowMsgDraw the part to draw (0 the
// whole frame, wInGoAway the close box being tracked).
using WindowDefProcPtr = long (*)(short varCode, WindowRef window, short message, long param);
using WindowDefUPP = WindowDefProcPtr;
inline WindowDefUPP NewWindowDefUPP(WindowDefProcPtr proc) { return proc; }

using WindowDefType = UInt32;
enum : WindowDefType { kWindowDefProcPtr = 0, kWindowDefObjectClass = 1, kWindowDefProcID = 2 };
struct WindowDefSpec {
    WindowDefType defType;
    union {
        WindowDefUPP defProc;
        SInt16 procID;
    } u;
};

// Classic definition ids for NewCWindow and CreateCustomWindow(kWindowDefProcID).
enum : SInt16 {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    kWindowDocumentProc = 1024,
    kWindowGrowDocumentProc = 1025,
    kWindowFullZoomDocumentProc = 1030,
    kWindowFullZoomGrowDocumentProc = 1031,
    kWindowPlainDialogProc = 1040,
    kWindowShadowDialogProc = 1041,
    kWindowModalDialogProc = 1042,
    kWindowMovableModalDialogProc = 1043,
    kWindowAlertProc = 1044,
    kWindowMovableAlertProc = 1045,
    kWindowMovableModalGrowProc = 1046,
    kWindowFloatProc = 1057,
    kWindowFloatGrowProc = 1059,
    kWindowFloatFullZoomProc = 1069,
    kWindowFloatFullZoomGrowProc = 1071,
    kWindowFloatSideProc = 1073,
    kWindowFloatSideGrowProc = 1075,
};

using SRefCon = std::intptr_t;
using PropertyCreator = OSType;
using PropertyTag = OSType;
using ByteCount = std::size_t;

enum : OSStatus {
    errInvalidWindowPtr = -5600,
    errUnsupportedWindowAttributesForClass = -5601,
    errWindowDoesNotHaveProxy = -5602,
    errInvalidWindowProperty = -5603,
    errWindowPropertyNotFound = -5604,
    errWindowRegionCodeInvalid = -30593,
};

// Transition effects and actions of TransitionWindow.
enum : UInt32 {
    kWindowZoomTransitionEffect = 1,
    kWindowSheetTransitionEffect = 2,
    kWindowSlideTransitionEffect = 3,
    kWindowFadeTransitionEffect = 4,
};
enum : UInt32 {
    kWindowShowTransitionAction = 1,
    kWindowHideTransitionAction = 2,
    kWindowMoveTransitionAction = 3,
    kWindowResizeTransitionAction = 4,
};

// --- creation -----------------------------------------------------------------------------
// A window of a class with attributes over a content rectangle (global),
// invisible, in front of the other windows of its layer.
[[nodiscard]] OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow);
// The same with a definition: a definition id (the look) or a procedure
// (custom shapes; the procedure answers hit tests and regions).
[[nodiscard]] OSStatus CreateCustomWindow(const WindowDefSpec* def, WindowClass windowClass, WindowAttributes attributes,
                            const Rect* contentBounds, WindowRef* outWindow);
// The classic form: a definition id, a title, visibility, where in the list
// (kFirstWindowOfClass in front) and a close box. storage must be null.
WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                     WindowRef behind, Boolean goAwayFlag, SRefCon refCon);
WindowRef NewWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible, SInt16 procID,
                    WindowRef behind, Boolean goAwayFlag, SRefCon refCon);
void DisposeWindow(WindowRef window);
// Asks a custom window's definition for its shape again and redraws the
// window with it.
OSStatus ReshapeCustomWindow(WindowRef window);
Boolean IsValidWindowPtr(WindowRef window);

// --- class, attributes, kind, reference value ---------------------------------------------------
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
// Moves a window to another class and its layer.
OSStatus HIWindowChangeClass(WindowRef window, WindowClass newClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);
void SetWindowKind(WindowRef window, SInt16 kind);
SInt16 GetWindowKind(WindowRef window);
void SetWRefCon(WindowRef window, SRefCon data);
SRefCon GetWRefCon(WindowRef window);
// Modality: modal and alert windows start application-modal, and a sheet
// is window-modal to its parent while it is shown. A click that modality
// refuses never reaches the program (the alert sound plays instead): every
// window behind the front application-modal window refuses clicks, and a
// window with a window-modal window over it refuses all but a drag by its
// title bar. The menu bar and the windows in front of the modal one (help,
// utility) stay usable; FindWindow answers as always.
OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef unavailableWindow);
OSStatus GetWindowModality(WindowRef window, WindowModality* outModality, WindowRef* outUnavailableWindow);
// Opacity from 0 (invisible) to 1.
OSStatus SetWindowAlpha(WindowRef window, float alpha);
OSStatus GetWindowAlpha(WindowRef window, float* outAlpha);
// The colour the Window Manager erases content it adds (a window grown) in;
// white until set. The window's port keeps its own fore and back colours.
OSStatus SetWindowContentColor(WindowRef window, const RGBColor* color);
OSStatus GetWindowContentColor(WindowRef window, RGBColor* color);
// The colour palette of a window, kept on the window (0: none). The window
// does not own it: disposing the window leaves the palette alone. Updates
// are not sent on a depth of 32 bits.
void SetPalette(WindowRef window, PaletteHandle palette, Boolean cUpdates);
PaletteHandle GetPalette(WindowRef window);

// --- titles -------------------------------------------------------------------------------------
// Titles are Mac Roman text; the CF forms convert.
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);

// --- properties -----------------------------------------------------------------------------------
// Bytes kept with a window by (creator, tag).
OSStatus SetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount size,
                           const void* buffer);
// errWindowPropertyNotFound when unset; a smaller buffer gets what fits.
[[nodiscard]] OSStatus GetWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount bufferSize,
                           ByteCount* actualSize, void* buffer);
[[nodiscard]] OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag, ByteCount* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator creator, PropertyTag tag);

// --- order and activation ---------------------------------------------------------------------------
// Windows are layered by class, front to back: help, utility, modal and
// alert, floating, toolbar, then document, plain and sheets. Within a layer
// the order is the user's. The active window is the front visible window
// below the floating layers; it is highlighted and gets activate events.
WindowRef GetWindowList();             // the front window, visible or not
WindowRef GetNextWindow(WindowRef window);
WindowRef FrontWindow();               // the front visible window, help windows aside
WindowRef FrontNonFloatingWindow();    // the front visible window of the layers under the floating ones
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass, Boolean mustBeVisible);
void SelectWindow(WindowRef window);   // to the front of its layer, and activates it
void BringToFront(WindowRef window);   // to the front of its layer, without activating
// Directly behind behindWindow (within the window's layer), or to the back
// of its layer when behindWindow is 0.
void SendBehind(WindowRef window, WindowRef behindWindow);
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
Boolean IsWindowActive(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
void ShowHide(WindowRef window, Boolean showFlag);
Boolean IsWindowVisible(WindowRef window);
// Shows, hides, moves or resizes a window with an effect, over eight frames
// one tick apart, and returns when it is done. Zoom grows the window's image
// from bounds (global; null: the window's centre) to its place, or shrinks
// it there; sheet rolls it down from its top edge or back up; slide moves
// its image from where bounds' top-left corner puts it; fade raises or
// lowers its opacity. Moving and resizing (bounds: the new structure) scale
// its image to the new place, then place the window there. Collapsing and
// expanding roll the window up to its title bar and down again the same way.
// While screen updates are on hold the change happens at once.
[[nodiscard]] OSStatus TransitionWindow(WindowRef window, UInt32 effect, UInt32 action, const Rect* bounds);
// Floating, toolbar and utility windows all hide (and show again) together.
OSStatus HideFloatingWindows();
OSStatus ShowFloatingWindows();
Boolean AreFloatingWindowsVisible();
OSStatus SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();
// Sheets: shown attached under the parent's title bar; they move with it.
OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parent);
OSStatus HideSheetWindow(WindowRef sheet);
OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* parent);

// --- geometry --------------------------------------------------------------------------------------
// Moves the content's top-left corner to (hGlobal, vGlobal).
void MoveWindow(WindowRef window, SInt16 hGlobal, SInt16 vGlobal, Boolean front);
// Sizes the content; with fUpdate the uncovered content joins the update region.
void SizeWindow(WindowRef window, SInt16 w, SInt16 h, Boolean fUpdate);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// Sets the content (kWindowContentRgn, kWindowGlobalPortRgn) or structure
// bounds; memFullErr, the window as it was, when there is no memory for the
// new size.
[[nodiscard]] OSStatus SetWindowBounds(WindowRef window, WindowRegionCode regionCode, const Rect* globalBounds);
// A region of the window in global coordinates (the update region too).
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
// The frame's widths around the content: top, left, bottom, right.
OSStatus GetWindowStructureWidths(WindowRef window, Rect* outRect);
// The screen device holding most of the window, and its bounds.
OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outGreatestDevice,
                                     Rect* outGreatestDeviceRect);
// Where windows may go on a device: the screen less the menu bar.
OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* availableRect);
// Options of ConstrainWindowToScreen.
using WindowConstrainOptions = UInt32;
enum : WindowConstrainOptions {
    kWindowConstrainMoveRegardlessOfFit = 2,
};
// Moves the window so that the bounds of its region (kWindowStructureRgn,
// kWindowContentRgn) lie within screenRect (null: where windows may go on
// the main screen), as little as it must. A region wider or taller than
// that room is not moved, unless kWindowConstrainMoveRegardlessOfFit asks
// for it: then its left and top edges are brought into the room. Other
// options are not taken. outStructure (may be null) receives the structure
// bounds after. errInvalidWindowPtr for no such window.
[[nodiscard]] OSStatus ConstrainWindowToScreen(WindowRef window, WindowRegionCode region,
                                               WindowConstrainOptions options, const Rect* screenRect,
                                               Rect* outStructure);

// --- ports, updates, flushing ---------------------------------------------------------------------
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetPortWindowPort(WindowRef window);
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);
// Update regions, in the local coordinates of the window's port.
OSStatus InvalWindowRect(WindowRef window, const Rect* bounds);
OSStatus InvalWindowRgn(WindowRef window, RgnHandle region);
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds);
OSStatus ValidWindowRgn(WindowRef window, RgnHandle region);
// Between them drawing is limited to the update region, which then empties.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);
// Shows what was drawn into a window's port (within region, local; all
// when null). Other ports: nothing.
void QDFlushPortBuffer(CGrafPtr port, RgnHandle region);
Boolean QDIsPortBuffered(CGrafPtr port);
Boolean QDIsPortBufferDirty(CGrafPtr port);
void QDAddRectToDirtyRegion(CGrafPtr port, const Rect* bounds);
void QDAddRegionToDirtyRegion(CGrafPtr port, RgnHandle region);
// Nothing to do: the frame draws the grow box.
void DrawGrowIcon(WindowRef window);

// --- finding and tracking ------------------------------------------------------------------------------
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
// Drags the window live while the button is down (bringing it forward
// unless the command key is held); the mouse stays within boundsRect (null:
// the screen) and the title bar below the menu bar. Raises window bounds
// changing and changed events.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
// Resizes live while the button is down; sizeConstraints holds the smallest
// (left, top = width, height) and largest (right, bottom) content size (null:
// 64 x 64 up to the screen). True when the size changed.
Boolean ResizeWindow(WindowRef window, Point startPoint, const Rect* sizeConstraints, Rect* newContentRect);
// Tracks an outline of the new size and answers it (height << 16 | width),
// or 0 when it did not change; the window itself is not sized.
long GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect);
// Highlights the close box while the mouse is in it; true when released there.
Boolean TrackGoAway(WindowRef window, Point thePt);
// The same for the zoom, collapse and toolbar boxes.
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode part);
// inZoomIn: to the user state; inZoomOut: to the standard state.
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef window, Point* idealSize, Rect* idealStandardState);
OSStatus SetWindowStandardState(WindowRef window, const Rect* r);
OSStatus GetWindowStandardState(WindowRef window, Rect* r);
OSStatus SetWindowUserState(WindowRef window, const Rect* r);
OSStatus GetWindowUserState(WindowRef window, Rect* r);
// The same user state under its other name.
OSStatus SetWindowIdealUserState(WindowRef window, const Rect* r);
OSStatus GetWindowIdealUserState(WindowRef window, Rect* r);
// Shrinks the window to its title bar and back; raises collapsed and expanded events.
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
// Whether the window's document has unsaved changes: kept with the window
// and answered back; paramErr for no such window.
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
Boolean IsWindowCollapsable(WindowRef window);

namespace velwindows {
// Windows front to back, one a line: number (in creation order), class,
// title, content bounds, visible or hidden, hilited, collapsed.
std::string dump();
// Disposes every window (tests).
void reset();
// True when modality refuses a click on the part (a FindWindow code) of a window.
bool blocked(WindowRef window, WindowPartCode part);
// The number of a window in creation order (0 for none), as dumps name it.
int number(WindowRef window);
// The player came to the front or went behind: windows with
// kWindowHideOnSuspendAttribute hide meanwhile.
void setfront(bool front);
// A click in a window's collapse box, handled by the desktop itself as the
// window server would: tracks the box and collapses or expands the window
// (asking the window's handlers first). True when the box was released in.
bool collapseclick(WindowRef window, Point where);
// Windows that go in the window menu, front to back.
std::vector<WindowRef> inwindowmenu();
} // namespace velwindows
