// Control Manager of the desktop layer: controls of a window in a tree under
// its root control, their values, titles, properties and data by tag, their
// drawing in the desktop's own look into the current port, hit testing and
// tracking with live action procedures.
//
// A control is a 32-bit id with a generation (0 = none): a disposed control's
// id never names another control, and every call given a stale id does
// nothing and answers 0 (or errInvalidControl). Bounds are in the owner
// window's local coordinates; drawing goes to the current port at its
// current origin and clip, so a caller may draw a control into an offscreen
// world or a recorded picture.
#pragma once

#include "platform/icons.h"
#include "platform/lists.h"
#include "platform/mactypes.h"
#include "platform/refs.h"

#include "platform/windows.h"

#include <cstdint>
#include <span>
#include <string>

enum : OSErr {
    errInvalidControl = -30584,      // not a control (stale or never made)
    errDataNotSupported = -30583,    // the kind keeps no data of that tag
    errDataSizeMismatch = -30598,    // the data given or the buffer has not the tag's size
    errControlPropertyNotFound = -5603,
    errNoRootControl = -30600,       // the window has no root control
    errRootAlreadyExists = -30601,
    errControlIsNotEmbedder = -30590,
    errCouldntSetFocus = -30585,
    controlHandleInvalidErr = -30599, // the colour procedure does not draw this background
};

// --- part codes ----------------------------------------------------------------------------
using ControlPartCode = SInt16;
enum : ControlPartCode {
    kControlNoPart = 0,
    kControlIndicatorPart = 129,
    kControlDisabledPart = 254,
    kControlInactivePart = 255,
    kControlLabelPart = 1,
    kControlMenuPart = 2,
    kControlTrianglePart = 4,
    kControlEditTextPart = 5,
    kControlPicturePart = 6,
    kControlIconPart = 7,
    kControlClockPart = 8,
    kControlButtonPart = 10,
    kControlCheckBoxPart = 11,
    kControlRadioButtonPart = 11,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlImageWellPart = 26,
    kControlRadioGroupPart = 27,
    kControlListBoxPart = 24,
    kControlEntireControl = 0,
    kControlFocusNoPart = 0,
    kControlFocusNextPart = -1,
};

// Called while a control is tracked, once per step, with the part under the mouse.
using ControlActionProcPtr = void (*)(ControlRef control, ControlPartCode part);
// TrackControl's action argument -1: the control's own action procedure.
inline ControlActionProcPtr const kControlOwnAction = reinterpret_cast<ControlActionProcPtr>(-1);

// --- kinds ---------------------------------------------------------------------------------
// What a control is, as CreateXxxControl made it.
enum class ControlKindCode : UInt8 {
    root, userpane, pushbutton, checkbox, radiobutton, radiogroup, bevelbutton, popupbutton, roundbutton, slider,
    tabs, imagewell, disclosurebutton, scrollbar, progressbar, relevancebar, littlearrows, chasingarrows,
    disclosuretriangle, groupbox, checkboxgroupbox, popupgroupbox, popuparrow, placard, windowheader, listviewheader,
    separator, databrowser, segmentedview, edittext, statictext, listbox, custom,
};
struct ControlKind {
    OSType signature;  // 'appl' for every kind of ours
    OSType kind;       // 'push', 'sbar', 'bevl' ... (ControlKindOf)
};
OSStatus GetControlKind(ControlRef control, ControlKind* outKind);

// Sizes.
using ControlSize = UInt16;
enum : ControlSize { kControlSizeNormal = 0, kControlSizeSmall = 1, kControlSizeLarge = 2, kControlSizeMini = 3,
                     kControlSizeAuto = 0xFFFF };

// Content of buttons, bevels, image wells, tabs and segments.
using ControlContentType = SInt16;
enum : ControlContentType {
    kControlContentTextOnly = 0,
    kControlContentIconSuiteRes = 1,
    kControlContentCIconRes = 2,
    kControlContentPictRes = 3,
    kControlContentICONRes = 4,
    kControlContentIconSuiteHandle = 129,
    kControlContentCIconHandle = 130,
    kControlContentPictHandle = 131,
    kControlContentIconRef = 132,
    kControlContentICON = 133,
};
struct ControlButtonContentInfo {
    ControlContentType contentType;
    SInt16 resID;     // the resource number of types 1-4
    UInt32 handle;    // the handle, picture or icon reference of types 129-133
};

// Font-style record of a control (flags say which fields count).
enum : SInt16 {
    kControlUseFontMask = 0x0001, kControlUseFaceMask = 0x0002, kControlUseSizeMask = 0x0004,
    kControlUseForeColorMask = 0x0008, kControlUseBackColorMask = 0x0010, kControlUseModeMask = 0x0020,
    kControlUseJustMask = 0x0040, kControlAddFontSizeMask = 0x0100, kControlAddToMetaFontMask = 0x0200,
};
// Meta fonts: the desktop's system fonts by role.
enum : SInt16 {
    kControlFontBigSystemFont = -1, kControlFontSmallSystemFont = -2, kControlFontSmallBoldSystemFont = -3,
    kControlFontViewSystemFont = -4, kControlFontMiniSystemFont = -5,
};
struct ControlFontStyleRec {
    SInt16 flags;
    SInt16 font;
    SInt16 size;
    SInt16 style;
    SInt16 mode;
    SInt16 just;
    RGBColor foreColor;
    RGBColor backColor;
};
static_assert(sizeof(ControlFontStyleRec) == 24);

// --- data tags -----------------------------------------------------------------------------
enum : OSType {
    kControlPushButtonDefaultTag = FOUR_CHAR_CODE("dflt"),
    kControlPushButtonCancelTag = FOUR_CHAR_CODE("cncl"),
    kControlSizeTag = FOUR_CHAR_CODE("size"),
    kControlAnimatingTag = FOUR_CHAR_CODE("anim"),
    kControlBevelButtonContentTag = FOUR_CHAR_CODE("cont"),
    kControlBevelButtonMenuRefTag = FOUR_CHAR_CODE("mhnd"),
    kControlBevelButtonMenuValueTag = FOUR_CHAR_CODE("mval"),
    kControlBevelButtonKindTag = FOUR_CHAR_CODE("bebk"),
    kControlBevelButtonGraphicAlignTag = FOUR_CHAR_CODE("gali"),
    kControlBevelButtonTextAlignTag = FOUR_CHAR_CODE("tali"),
    kControlBevelButtonTextPlaceTag = FOUR_CHAR_CODE("tplc"),
    kControlBevelButtonGraphicOffsetTag = FOUR_CHAR_CODE("goff"),
    kControlBevelButtonTextOffsetTag = FOUR_CHAR_CODE("toff"),
    kControlPopupButtonMenuRefTag = FOUR_CHAR_CODE("mhan"),
    kControlImageWellContentTag = FOUR_CHAR_CODE("cont"),
    kControlTabInfoTag = FOUR_CHAR_CODE("tabi"),
    kControlTabImageContentTag = FOUR_CHAR_CODE("cont"),
    kControlTabEnabledFlagTag = FOUR_CHAR_CODE("enab"),
    kControlTriangleLastValueTag = FOUR_CHAR_CODE("last"),
    kControlProgressBarIndeterminateTag = FOUR_CHAR_CODE("inde"),
    kControlProgressBarAnimatingTag = FOUR_CHAR_CODE("anim"),
    kControlLittleArrowsIncrementValueTag = FOUR_CHAR_CODE("incr"),
    kControlDataBrowserIncludesFrameAndFocusTag = FOUR_CHAR_CODE("brdr"),
    kControlStaticTextTextTag = FOUR_CHAR_CODE("text"),
    kControlEditTextTextTag = FOUR_CHAR_CODE("text"),
    kControlFontStyleTag = FOUR_CHAR_CODE("font"),
    kControlKeyFilterTag = FOUR_CHAR_CODE("fltr"),
    kControlUserPaneDrawProcTag = FOUR_CHAR_CODE("draw"),
    kControlUserPaneHitTestProcTag = FOUR_CHAR_CODE("hitt"),
    kControlUserPaneTrackingProcTag = FOUR_CHAR_CODE("trak"),
    kControlUserPaneBackgroundProcTag = FOUR_CHAR_CODE("back"),
    kControlUserPaneKeyDownProcTag = FOUR_CHAR_CODE("keyd"),
    kControlUserPaneIdleProcTag = FOUR_CHAR_CODE("idle"),
    kControlUserPaneActivateProcTag = FOUR_CHAR_CODE("acti"),
    kControlUserPaneFocusProcTag = FOUR_CHAR_CODE("foci"),
    kControlEditTextSelectionTag = FOUR_CHAR_CODE("sele"),
    kControlEditTextPasswordTag = FOUR_CHAR_CODE("pass"),
    kControlListBoxListHandleTag = FOUR_CHAR_CODE("lhan"),
    kControlListBoxKeyFilterTag = FOUR_CHAR_CODE("fltr"),
    kControlListBoxFontStyleTag = FOUR_CHAR_CODE("font"),
    kControlListBoxDoubleClickTag = FOUR_CHAR_CODE("dblc"),
};
// The selection of an edit-text control (kControlEditTextSelectionTag): characters [selStart, selEnd).
struct ControlEditTextSelectionRec {
    SInt16 selStart;
    SInt16 selEnd;
};
// A key filter (kControlKeyFilterTag, kControlListBoxKeyFilterTag): may change the key; blocking it
// leaves the control as it was.
using ControlKeyFilterResult = SInt16;
enum : ControlKeyFilterResult { kControlKeyFilterBlockKey = 0, kControlKeyFilterPassKey = 1 };
using ControlKeyFilterProcPtr = ControlKeyFilterResult (*)(ControlRef control, SInt16* keyCode, SInt16* charCode,
                                                           UInt16* modifiers);
// Bevel-button behaviours, kinds and menu behaviours.
enum : UInt16 {
    kControlBehaviorPushbutton = 0, kControlBehaviorToggles = 0x0100, kControlBehaviorSticky = 0x0200,
    kControlBehaviorOffsetContents = 0x8000, kControlBehaviorMultiValueMenu = 0x4000,
    kControlBehaviorSingleValueMenu = 0, kControlBehaviorCommandMenu = 0x2000,
};
enum : UInt16 {
    kControlBevelButtonSmallBevel = 0, kControlBevelButtonNormalBevel = 1, kControlBevelButtonLargeBevel = 2,
    kControlRoundedBevelButton = 15,
};
// Alignment of a bevel button's graphic and text, and where its text goes.
enum : SInt16 {
    kControlBevelButtonAlignSysDirection = -1, kControlBevelButtonAlignCenter = 0, kControlBevelButtonAlignLeft = 1,
    kControlBevelButtonAlignRight = 2, kControlBevelButtonAlignTop = 3, kControlBevelButtonAlignBottom = 4,
    kControlBevelButtonAlignTopLeft = 5, kControlBevelButtonAlignBottomLeft = 6, kControlBevelButtonAlignTopRight = 7,
    kControlBevelButtonAlignBottomRight = 8,
    kControlBevelButtonAlignTextSysDirection = 0, kControlBevelButtonAlignTextCenter = 1,
    kControlBevelButtonAlignTextFlushRight = -1, kControlBevelButtonAlignTextFlushLeft = -2,
    kControlBevelButtonPlaceSysDirection = -1, kControlBevelButtonPlaceNormally = 0,
    kControlBevelButtonPlaceToRightOfGraphic = 1, kControlBevelButtonPlaceToLeftOfGraphic = 2,
    kControlBevelButtonPlaceBelowGraphic = 3, kControlBevelButtonPlaceAboveGraphic = 4,
};
// Tab variants: 128 + 2 × direction (0 north, 1 south, 2 east, 3 west) + size.
enum : SInt16 {
    kControlTabLargeNorthProc = 128, kControlTabSmallNorthProc = 129, kControlTabLargeSouthProc = 130,
    kControlTabSmallSouthProc = 131, kControlTabLargeEastProc = 132, kControlTabSmallEastProc = 133,
    kControlTabLargeWestProc = 134, kControlTabSmallWestProc = 135,
};
// A tab's name (and icon-suite id) by kControlTabInfoTag.
struct ControlTabInfoRec {
    SInt16 version;  // 0
    SInt16 iconSuiteID;
    Str255 name;
};
// The missing menu of a popup made without one.
enum : SInt16 { kControlPopupButtonNoMenuID = -12345 };
// Classic definition ids of NewControl.
enum : SInt16 {
    pushButProc = 0, checkBoxProc = 1, radioButProc = 2, scrollBarProc = 16, popupMenuProc = 1008,
    kControlScrollBarLiveProc = 386, kControlScrollBarProc = 384,
};
// Orientation of sliders and popup arrows.
enum : UInt16 {
    kControlSliderPointsDownOrRight = 0, kControlSliderPointsUpOrLeft = 1, kControlSliderDoesNotPoint = 2,
};
enum : UInt16 {
    kControlPopupArrowOrientationEast = 0, kControlPopupArrowOrientationWest = 1,
    kControlPopupArrowOrientationNorth = 2, kControlPopupArrowOrientationSouth = 3,
};
// Check box and radio values.
enum : SInt32 { kControlCheckBoxUncheckedValue = 0, kControlCheckBoxCheckedValue = 1, kControlCheckBoxMixedValue = 2 };
enum : UInt16 { kControlDisclosureTrianglePointDefault = 0, kControlDisclosureTrianglePointRight = 1,
                kControlDisclosureTrianglePointLeft = 2 };

// Segments of a segmented view.
enum : UInt32 { kSegmentBehaviorMomentary = 0, kSegmentBehaviorRadio = 2, kSegmentBehaviorToggles = 3 };

// Data browser: the view style, the column property types and its callbacks.
enum : OSType {
    kDataBrowserListView = FOUR_CHAR_CODE("lstv"),
    kDataBrowserColumnView = FOUR_CHAR_CODE("clmv"),
    kDataBrowserTextType = FOUR_CHAR_CODE("text"),
    kDataBrowserIconType = FOUR_CHAR_CODE("icnr"),
    kDataBrowserIconAndTextType = FOUR_CHAR_CODE("ticn"),
    kDataBrowserDateTimeType = FOUR_CHAR_CODE("date"),
    kDataBrowserCheckboxType = FOUR_CHAR_CODE("chbx"),
    kDataBrowserProgressBarType = FOUR_CHAR_CODE("prog"),
    kDataBrowserRelevanceRankType = FOUR_CHAR_CODE("rank"),
    kDataBrowserPopupMenuType = FOUR_CHAR_CODE("menu"),
    kDataBrowserSliderType = FOUR_CHAR_CODE("sldr"),
    kDataBrowserCustomType = FOUR_CHAR_CODE("????"),
};
enum : UInt32 { kDataBrowserRelativeDateTime = 0x100 };
enum : OSStatus { errDataBrowserPropertyNotSupported = -4979 };
struct DataBrowserListViewColumnDesc {
    OSType propertyID;
    OSType propertyType;
    UInt32 propertyFlags;
    UInt16 minimumWidth;
    UInt16 maximumWidth;
    std::string title;  // Mac Roman
    SInt16 titleOffset;
    SInt16 font;
    SInt16 just;
};
// Asked for an item's property: setValue false to fill the value, true to take it.
using DataBrowserItemDataProcPtr = OSStatus (*)(ControlRef browser, UInt32 item, OSType property,
                                                std::string* text, Boolean setValue);
using DataBrowserItemCompareProcPtr = Boolean (*)(ControlRef browser, UInt32 a, UInt32 b, OSType property);
using DataBrowserItemNotificationProcPtr = void (*)(ControlRef browser, UInt32 item, UInt32 message);
struct DataBrowserCallbacks {
    DataBrowserItemDataProcPtr itemData = nullptr;
    DataBrowserItemCompareProcPtr itemCompare = nullptr;
    DataBrowserItemNotificationProcPtr itemNotification = nullptr;
};

// Colour procedure: asked to set up the background (message 23, kControlMsgApplyTextColor 24)
// for the control at a depth; noErr when it did.
enum : SInt16 { kControlMsgSetUpBackground = 23, kControlMsgApplyTextColor = 24 };
using ControlColorProcPtr = OSStatus (*)(ControlRef control, SInt16 message, SInt16 drawDepth,
                                         Boolean drawInColor);

// Custom definition procedures: messages and their parameter.
enum : SInt16 {
    drawCntl = 0, testCntl = 1, calcCRgns = 2, initCntl = 3, dispCntl = 4, posCntl = 5, thumbCntl = 6,
    dragCntl = 7, autoTrack = 8, calcCntlRgn = 10, calcThumbRgn = 11, drawThumbOutline = 12,
    kControlMsgDrawGhost = 13, kControlMsgCalcBestRect = 14, kControlMsgHandleTracking = 15,
    kControlMsgFocus = 16, kControlMsgKeyDown = 17, kControlMsgIdle = 18, kControlMsgGetFeatures = 19,
    kControlMsgSetData = 20, kControlMsgGetData = 21, kControlMsgActivate = 22, kControlMsgCalcValueFromPos = 26,
    kControlMsgTestNewMsgSupport = 27, kControlMsgSubValueChanged = 25, kControlMsgSubControlAdded = 28,
    kControlMsgGetRegion = 30,
};
// The parameter of kControlMsgGetRegion, kControlMsgSetData, kControlMsgGetData and kControlMsgHandleTracking
// (the definition procedure receives its address as the param, cast to an integer of pointer size).
struct ControlGetRegionRec { RgnHandle region; ControlPartCode part; };
struct ControlDataAccessRec { OSType tag; OSType part; Size size; void* data; };
struct ControlTrackingRec { Point startPt; UInt16 modifiers; ControlActionProcPtr action; };
struct ControlCalcSizeRec { SInt16 height; SInt16 width; SInt16 baseLine; };
// The definition procedure: its param is an integer wide enough to hold an address.
using ControlDefProcPtr = intptr_t (*)(SInt16 varCode, ControlRef control, SInt16 message, intptr_t param);
// Features a definition procedure may answer for kControlMsgGetFeatures.
enum : UInt32 {
    kControlSupportsEmbedding = 1u << 1, kControlSupportsFocus = 1u << 2, kControlWantsIdle = 1u << 3,
    kControlHandlesTracking = 1u << 5, kControlSupportsDataAccess = 1u << 13, kControlSupportsGetRegion = 1u << 17,
    kControlSupportsCalcBestRect = 1u << 14,
};

// User panes call these back.
using ControlUserPaneDrawProcPtr = void (*)(ControlRef control, ControlPartCode part);
using ControlUserPaneHitTestProcPtr = ControlPartCode (*)(ControlRef control, Point where);
using ControlUserPaneTrackingProcPtr = ControlPartCode (*)(ControlRef control, Point startPt,
                                                           ControlActionProcPtr action);
using ControlUserPaneKeyDownProcPtr = ControlPartCode (*)(ControlRef control, SInt16 keyCode, SInt16 charCode,
                                                          UInt16 modifiers);
// Called by IdleControls for a pane that wants idle time (kControlWantsIdle).
using ControlUserPaneIdleProcPtr = void (*)(ControlRef control);
// Called when ActivateControl or DeactivateControl changes the pane's state.
using ControlUserPaneActivateProcPtr = void (*)(ControlRef control, Boolean activating);
// Called when the keyboard focus comes to the pane (the part asked for) or
// leaves it (kControlFocusNoPart); answers the part that has the focus now.
using ControlUserPaneFocusProcPtr = ControlPartCode (*)(ControlRef control, ControlPartCode action);
// The parameter of kControlMsgKeyDown to a custom definition procedure (its address as the param).
struct ControlKeyDownRec {
    UInt16 modifiers;
    SInt16 keyCode;
    SInt16 charCode;
};

// --- the root control and embedding ---------------------------------------------------------
[[nodiscard]] OSErr CreateRootControl(WindowRef window, ControlRef* outControl);
// errNoRootControl when the window has none.
OSErr GetRootControl(WindowRef window, ControlRef* control);
OSErr EmbedControl(ControlRef control, ControlRef container);
OSErr GetSuperControl(ControlRef control, ControlRef* parent);
OSErr CountSubControls(ControlRef control, UInt16* numChildren);
// Children are numbered from 1 in the order they were embedded.
OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub);
// The deepest visible, enabled control under the point (window coordinates).
ControlRef FindControlUnderMouse(Point where, WindowRef window, ControlPartCode* part);

// --- creation ------------------------------------------------------------------------------
// Every control is made embedded in the window's root control when it has
// one (else at the top of the window's list), visible, active, with the
// values given clamped into its range.
// The classic constructor by definition id: 0 push, 1 check box, 2 radio, 16 scroll bar, 384/386 scroll
// bar (386 live), 1008 popup (minimum is the menu id), 128-135 tabs (the maximum is the number of
// tabs, named by kControlTabInfoTag); any other id gives a push button.
ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon);
[[nodiscard]] OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl);
[[nodiscard]] OSStatus CreateCustomControl(WindowRef window, const Rect* bounds, ControlDefProcPtr defProc, SInt16 varCode,
                             ControlRef* outControl);
[[nodiscard]] OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, const std::string& title,
                                 ControlRef* outControl);
// kControlPushButtonIconOnLeft 6, kControlPushButtonIconOnRight 7.
enum : UInt16 { kControlPushButtonIconOnLeft = 6, kControlPushButtonIconOnRight = 7 };
[[nodiscard]] OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect* bounds, const std::string& title,
                                         const ControlButtonContentInfo* icon, UInt16 iconAlignment,
                                         ControlRef* outControl);
[[nodiscard]] OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, const std::string& title, SInt32 value,
                               Boolean autoToggle, ControlRef* outControl);
[[nodiscard]] OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds, const std::string& title, SInt32 value,
                                  Boolean autoToggle, ControlRef* outControl);
[[nodiscard]] OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
// A bevel button's value runs from 0 (off) through 1 (on) to 2 (mixed), as a
// check box's does.
[[nodiscard]] OSStatus CreateBevelButtonControl(WindowRef window, const Rect* bounds, const std::string& title,
                                  UInt16 thickness, UInt16 behavior, const ControlButtonContentInfo* content,
                                  SInt16 menuID, UInt16 menuBehavior, UInt16 menuPlacement, ControlRef* outControl);
[[nodiscard]] OSStatus CreateRoundButtonControl(WindowRef window, const Rect* bounds, ControlSize size,
                                  const ControlButtonContentInfo* content, ControlRef* outControl);
// The menu is the installed menu of that id; kControlPopupButtonNoMenuID gives a popup without a menu.
[[nodiscard]] OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, const std::string& title, SInt16 menuID,
                                  Boolean variableWidth, SInt16 titleWidth, SInt16 titleJustification,
                                  Style titleStyle, ControlRef* outControl);
[[nodiscard]] OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             UInt16 orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionProcPtr action, ControlRef* outControl);
// Tabs: one per entry of the names (kControlTabLargeNorthProc ... variants as size and direction).
[[nodiscard]] OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, UInt16 size, UInt16 direction, UInt16 numTabs,
                           const ControlTabInfoRec* tabArray, ControlRef* outControl);
[[nodiscard]] OSStatus CreateImageWellControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* content,
                                ControlRef* outControl);
[[nodiscard]] OSStatus CreateDisclosureButtonControl(WindowRef window, const Rect* bounds, SInt32 value, Boolean autoToggles,
                                       ControlRef* outControl);
// A scroll bar of the window over bounds (window coordinates).
[[nodiscard]] OSStatus CreateScrollBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean liveTracking, ControlActionProcPtr action,
                                ControlRef* outControl);
[[nodiscard]] OSStatus CreateProgressBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                  Boolean indeterminate, ControlRef* outControl);
[[nodiscard]] OSStatus CreateRelevanceBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
                                   SInt32 maximum, ControlRef* outControl);
[[nodiscard]] OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
                                   SInt32 maximum, SInt32 increment, ControlRef* outControl);
[[nodiscard]] OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
[[nodiscard]] OSStatus CreateDisclosureTriangleControl(WindowRef window, const Rect* bounds, UInt16 orientation,
                                         const std::string& title, SInt32 initialValue, Boolean drawTitle,
                                         Boolean autoToggles, ControlRef* outControl);
[[nodiscard]] OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title, Boolean primary,
                               ControlRef* outControl);
[[nodiscard]] OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title,
                                    SInt32 initialValue, Boolean primary, Boolean autoToggle,
                                    ControlRef* outControl);
[[nodiscard]] OSStatus CreatePopupGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title,
                                    Boolean primary, SInt16 menuID, Boolean variableWidth, SInt16 titleWidth,
                                    SInt16 titleJustification, Style titleStyle, ControlRef* outControl);
[[nodiscard]] OSStatus CreatePopupArrowControl(WindowRef window, const Rect* bounds, UInt16 orientation, UInt16 size,
                                 ControlRef* outControl);
[[nodiscard]] OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
[[nodiscard]] OSStatus CreateWindowHeaderControl(WindowRef window, const Rect* bounds, Boolean isListHeader,
                                   ControlRef* outControl);
[[nodiscard]] OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* outControl);
[[nodiscard]] OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, const std::string& text,
                                 const ControlFontStyleRec* style, ControlRef* outControl);
// A frame for text (the text itself is the caller's), password or not.
[[nodiscard]] OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, const std::string& text, Boolean isPassword,
                               const ControlFontStyleRec* style, ControlRef* outControl);
[[nodiscard]] OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, OSType style, ControlRef* outControl);
// A segmented view of count segments (set with the segment calls).
[[nodiscard]] OSStatus CreateSegmentedViewControl(WindowRef window, const Rect* bounds, UInt32 count, ControlRef* outControl);
// List boxes: a control that owns a list of the List Manager over its bounds (less a one-pixel frame and
// the scroll bars it asks for), disposed with it; kControlListBoxListHandleTag gives the list. Clicks go
// to LClick (kControlListBoxDoubleClickTag tells whether the last one was a double click), keys to
// HandleControlKey. autoSize fits the list to a whole number of rows. The list definition: null or
// kListDefStandardTextType draws each cell's bytes as text; kListDefUserProcType calls userProc.
// The classic constructor makes one from definition id 352 (353 auto-sized) with the value naming an
// 'ldes' resource (rows, columns, cell size, scroll bars); without one, one column and a vertical bar.
enum : SInt16 { kControlListBoxProc = 352, kControlListBoxAutoSizeProc = 353 };
enum : UInt32 { kListDefUserProcType = 0, kListDefStandardTextType = 1 };
struct ListDefSpec {
    UInt32 defType = kListDefStandardTextType;
    ListDefProcPtr userProc = nullptr;
};
[[nodiscard]] OSStatus CreateListBoxControl(WindowRef window, const Rect* bounds, Boolean autoSize, SInt16 numRows,
                              SInt16 numColumns, Boolean horizScroll, Boolean vertScroll, SInt16 cellHeight,
                              SInt16 cellWidth, Boolean hasGrowSpace, const ListDefSpec* listDef,
                              ControlRef* outControl);

// The 'CNTL' resource: bounds (top, left, bottom, right), value, visible byte
// and a filler, maximum, minimum, definition id, reference value and the title
// as a length-prefixed string; big-endian.
struct ControlTemplate {
    Rect bounds{};
    SInt16 value = 0;
    bool visible = false;
    SInt16 maximum = 0, minimum = 0, procID = 0;
    SInt32 refcon = 0;
    std::string title;  // Mac Roman
};
// The control of the 'CNTL' resource of that id in the window (0 when it is missing or damaged).
ControlRef GetNewControl(SInt16 resourceID, WindowRef owner);

void DisposeControl(ControlRef control);
// Every control of the window goes with it.
void KillControls(WindowRef window);
WindowRef GetControlOwner(ControlRef control);
Boolean IsValidControlHandle(ControlRef control);

// --- values ----------------------------------------------------------------------------------
// Values are kept within minimum and maximum; setting the range pulls the value in.
// A visible control is drawn again in its owner's port when its look changes.
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
SInt32 GetControl32BitMinimum(ControlRef control);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMaximum(ControlRef control);
void SetControlViewSize(ControlRef control, SInt32 viewSize);
SInt32 GetControlViewSize(ControlRef control);
inline void SetControlValue(ControlRef control, SInt16 value) { SetControl32BitValue(control, value); }
inline SInt16 GetControlValue(ControlRef control) { return SInt16(GetControl32BitValue(control)); }
inline void SetControlMinimum(ControlRef control, SInt16 v) { SetControl32BitMinimum(control, v); }
inline void SetControlMaximum(ControlRef control, SInt16 v) { SetControl32BitMaximum(control, v); }
inline SInt16 GetControlMinimum(ControlRef control) { return SInt16(GetControl32BitMinimum(control)); }
inline SInt16 GetControlMaximum(ControlRef control) { return SInt16(GetControl32BitMaximum(control)); }

// Titles are Mac Roman.
void SetControlTitle(ControlRef control, ConstStr255Param title);
void GetControlTitle(ControlRef control, Str255 title);
OSStatus SetControlTitleText(ControlRef control, const std::string& title);
std::string GetControlTitleText(ControlRef control);
void SetControlReference(ControlRef control, SRefCon data);
SRefCon GetControlReference(ControlRef control);
void SetControlAction(ControlRef control, ControlActionProcPtr action);
ControlActionProcPtr GetControlAction(ControlRef control);

// --- geometry and visibility ------------------------------------------------------------------
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
void MoveControl(ControlRef control, SInt16 h, SInt16 v);
void SizeControl(ControlRef control, SInt16 w, SInt16 h);
void ShowControl(ControlRef control);
void HideControl(ControlRef control);
// Visibility without drawing (the control is only marked).
OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw);
// Visible itself and in every container up to the root.
Boolean IsControlVisible(ControlRef control);
// 0 active, 255 inactive, 254 disabled, another value the part shown pressed.
void HiliteControl(ControlRef control, ControlPartCode hiliteState);
ControlPartCode GetControlHilite(ControlRef control);
OSErr ActivateControl(ControlRef control);
OSErr DeactivateControl(ControlRef control);
// Active, and inside an active container.
Boolean IsControlActive(ControlRef control);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
Boolean IsControlHilited(ControlRef control);
// The best size for the control's kind, title and font; the baseline offset of its text.
OSErr GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseLineOffset);
// The whole control (kControlStructureMetaPart -1), its content (-2) or one part, in window coordinates.
enum : ControlPartCode { kControlStructureMetaPart = -1, kControlContentMetaPart = -2 };
OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle outRegion);

// --- properties, data, colour, font --------------------------------------------------------
OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size, const void* data);
[[nodiscard]] OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize, UInt32* actualSize,
                            void* buffer);
[[nodiscard]] OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, UInt32* size);
OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag);
// Data by tag (see the tags above); errDataNotSupported for a tag the kind does not keep.
// Part code 0 is the whole control; tabs and segments take the tab's or segment's number as the part.
OSErr SetControlData(ControlRef control, ControlPartCode part, OSType tag, Size size, const void* data);
OSErr GetControlData(ControlRef control, ControlPartCode part, OSType tag, Size bufferSize, void* buffer,
                     Size* actualSize);
OSErr GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, Size* size);
void SetControlColorProc(ControlRef control, ControlColorProcPtr proc);
// Asks the colour procedure (or the container's) for the background at a depth; sets the theme's
// background otherwise.
OSErr SetUpControlBackground(ControlRef control, SInt16 depth, Boolean isColorDevice);
OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style);
// Bevel buttons and image wells; bevel buttons with a menu.
OSErr SetBevelButtonContentInfo(ControlRef control, const ControlButtonContentInfo* content);
OSErr GetBevelButtonMenuValue(ControlRef control, SInt16* value);
OSErr SetBevelButtonMenuValue(ControlRef control, SInt16 value);
OSErr GetBevelButtonMenuHandle(ControlRef control, MenuRef* menu);
OSErr SetImageWellContentInfo(ControlRef control, const ControlButtonContentInfo* content);
OSErr SetControlPopupMenuHandle(ControlRef control, MenuRef menu);
MenuRef GetControlPopupMenuHandle(ControlRef control);

// Segmented views.
OSStatus HISegmentedViewSetSegmentCount(ControlRef view, UInt32 count);
UInt32 HISegmentedViewGetSegmentCount(ControlRef view);
OSStatus HISegmentedViewSetSegmentLabel(ControlRef view, UInt32 segment, const std::string& label);
OSStatus HISegmentedViewSetSegmentEnabled(ControlRef view, UInt32 segment, Boolean enabled);
OSStatus HISegmentedViewSetSegmentBehavior(ControlRef view, UInt32 segment, UInt32 behavior);
OSStatus HISegmentedViewSetSegmentContentWidth(ControlRef view, UInt32 segment, Boolean autoCalculate, float width);
OSStatus HISegmentedViewSetSegmentImage(ControlRef view, UInt32 segment, const ControlButtonContentInfo* image);
OSStatus HISegmentedViewSetSegmentValue(ControlRef view, UInt32 segment, SInt32 value);
SInt32 HISegmentedViewGetSegmentValue(ControlRef view, UInt32 segment);

// Data browsers: columns and callbacks.
OSStatus AddDataBrowserListViewColumn(ControlRef browser, const DataBrowserListViewColumnDesc* column,
                                      UInt32 position);
OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* count);
OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks);
OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser);
OSStatus AddDataBrowserItems(ControlRef browser, UInt32 container, UInt32 numItems, const UInt32* items,
                             OSType presorted);

// Views: embedding, visibility and drawing switched on and off (a view whose drawing is off draws nothing).
inline OSStatus HIViewAddSubview(ControlRef parent, ControlRef child) { return EmbedControl(child, parent); }
inline OSStatus HIViewSetVisible(ControlRef view, Boolean visible) { return SetControlVisibility(view, visible, true); }
OSStatus HIViewSetDrawingEnabled(ControlRef view, Boolean enabled);
Boolean HIViewIsDrawingEnabled(ControlRef view);
// Controls of the window take drags by themselves (remembered per window; the drag manager asks).
OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean tracks);
OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* tracks);

// --- drawing, hit testing, tracking ------------------------------------------------------------
// Draws the control and what it embeds into the current port (window coordinates at the port's origin),
// through a 'cntl' draw event to its handlers first (the last handler, CallNextEventHandler's end, draws).
void Draw1Control(ControlRef control);
// Every visible control of the window, in order, into the current port.
void DrawControls(WindowRef window);
void UpdateControls(WindowRef window, RgnHandle updateRegion);
// The visible control of the window under the point (window coordinates) and its part (0 when the
// control is inactive or disabled).
ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control);
// The part of the control under the point, by its kind's geometry (0 when inactive or hidden).
ControlPartCode TestControl(ControlRef control, Point where);
// Tracks the part under the point while the button is down, one step per step of input (the press,
// each tick held, each move): the part is shown pressed while the mouse is over it; arrows and pages
// repeat each step over their part (little arrows and slider pages step the value themselves, by the
// increment and a tenth of the range; a scroll bar's action does it); the thumb of a scroll bar or
// slider follows the mouse (live: the value and the action follow each move; not live: the value is
// set once at the end and the action is not called); tabs and segments choose themselves on release;
// popups and bevel buttons with a menu pop it up under themselves (the item chosen becomes the
// popup's value, or the bevel's menu value). The action (kControlOwnAction: the control's own; none
// for null) is called with the part under the mouse. Check boxes, radios and disclosure controls
// that auto-toggle, and toggling or sticky bevels, change their value on release (a mixed check box
// becomes checked). A control released on gets a 'cntl' hit event with the part. Answers the part
// released in, or kControlNoPart when the mouse left it (or no menu item was chosen).
ControlPartCode TrackControl(ControlRef control, Point where, ControlActionProcPtr action);
ControlPartCode HandleControlClick(ControlRef control, Point where, UInt16 modifiers,
                                   ControlActionProcPtr action);
// Moves the focus to the control (or to none with kControlFocusNoPart).
OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part);
OSErr GetKeyboardFocus(WindowRef window, ControlRef* control);
// A key typed to a control (usually the one with the keyboard focus): an edit-text control edits its
// text (characters typed over the selection, backspace 8 and forward delete 127, left 28 and right 29
// arrows moving or, with shift, extending the selection, home 1 and end 4); a list box moves its single
// selection with the up 30 and down 31 arrows (with command: to the first or last row), scrolls with
// home, end, page up 11 and page down 12, and selects the first row beginning with the characters typed
// (typed within a second of each other they add up); little arrows step by their increment (up arrow
// up, down arrow down); a popup takes the item above or below; a scroll bar or slider calls its action
// with the arrow or page part; a user pane or custom definition gets the key. The key filter of an
// edit text or list box goes first and may change or block the key. Answers the part that took the
// key, kControlNoPart when none did (an inactive, disabled or hidden control takes none).
ControlPartCode HandleControlKey(ControlRef control, SInt16 keyCode, SInt16 charCode, UInt16 modifiers);
// The keyboard focus moves to the next (previous) control of the window that takes it: visible, active
// and enabled edit texts, list boxes, data browsers and panes or definitions that support focus, in
// drawing order, coming round at the end.
OSErr AdvanceKeyboardFocus(WindowRef window);
OSErr ReverseKeyboardFocus(WindowRef window);
OSErr ClearKeyboardFocus(WindowRef window);
// Animating controls (default buttons, chasing arrows, indeterminate bars with 'anim' on) step with
// the tick clock; the window's event loop calls this while idle. Draws what changed. Visible user
// panes that want idle time get their idle procedure called.
void IdleControls(WindowRef window);

namespace velcontrols {
// Reads a 'CNTL' resource's bytes; false when they are too few for the
// fixed fields or for the title's length (a damaged resource counts as missing).
bool parsecntl(std::span<const UInt8> bytes, ControlTemplate& out);
// Draws a scroll bar that is no control (a field's) into the current port as
// a scroll bar control of those values would look: classic (square thumb)
// when the view size is 0.
void drawscrollbar(const Rect& bounds, SInt32 value, SInt32 minimum, SInt32 maximum, SInt32 viewsize, bool active,
                   ControlPartCode hilite = kControlNoPart);
// Text dump of a window's control tree, one line per control, indented by depth:
//   push "OK" [20,20,40,100] v=0 [0..1] hilite=0 active visible dflt
std::string dump(WindowRef window);
// Empties the table (tests).
void reset();
// Draws again every visible animating control whose animation step moved on
// (WaitNextEvent calls it while it waits).
void idle();
// The tick at which idle next has a step to draw; false while no visible
// control animates.
bool nextdue(UInt32* tick);
// Animation step of a control (advances with the tick clock while 'anim' is on).
UInt32 animationstep(ControlRef control);
// Draws button content in a box of the current port through the icon services: icon suites, colour
// icons and 'ICON' icons (by resource id for types 1, 2, 4; by handle for 129, 130, 133), pictures
// (3 by id, 131 by handle) and icon references (132). The content keeps its own size (a picture its
// frame's, a colour icon its image's, an 'ICON' 32 pixels, a family or suite its largest member that
// fits the box) and is placed in the box by the alignment; only content larger than the box is
// shrunk, its proportions kept. Answers the rectangle drawn in: empty for text only or content that
// is missing.
Rect drawcontent(const ControlButtonContentInfo& content, const Rect& box, IconTransformType transform,
                 IconAlignmentType align = kAlignAbsoluteCenter);
// The fields of an 'ldes' resource (a list box's description); false when too few bytes.
struct ListDescription {
    SInt16 rows = 0, columns = 1, cellheight = 0, cellwidth = 0, ldefid = 0;
    bool vertscroll = true, horizscroll = false, growbox = false;
};
bool parseldes(std::span<const UInt8> bytes, ListDescription& out);
// One key applied to a text and its selection [selstart, selend) as an edit-text control applies it
// (see HandleControlKey); false when the key means nothing to it.
bool editkey(std::string& text, SInt16& selstart, SInt16& selend, SInt16 charCode, UInt16 modifiers);
} // namespace velcontrols
