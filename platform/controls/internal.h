// Shared state of the Control Manager: the control records and their table.
// Only platform/controls includes this.
#pragma once

#include "platform/controls.h"
#include "platform/controls/geometry.h"
#include "platform/eventhandlers.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velcontrols {

struct Tab {
    std::string name;
    bool enabled = true;
    ControlButtonContentInfo content{};
};

struct Segment {
    std::string label;
    bool enabled = true;
    UInt32 behavior = kSegmentBehaviorRadio;
    SInt32 value = 0;
    bool autowidth = true;
    int width = 0;
    ControlButtonContentInfo image{};
};

struct Control {
    ControlRef ref = 0;
    WindowRef window = 0;
    ControlKindCode kind = ControlKindCode::pushbutton;
    Rect bounds{};
    SInt32 value = 0, minimum = 0, maximum = 0, viewsize = 0;
    std::string title;  // Mac Roman
    SRefCon refcon = 0;
    bool visible = true;
    bool active = true;
    bool enabled = true;
    ControlPartCode hilite = 0;  // the part shown pressed
    ControlRef parent = 0;
    std::vector<ControlRef> children;
    ControlActionProcPtr action = nullptr;
    ControlColorProcPtr colorproc = nullptr;
    ControlDefProcPtr defproc = nullptr;
    SInt16 varcode = 0;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    ControlFontStyleRec font{};
    ControlSize size = kControlSizeNormal;
    bool live = true;
    bool proportional = true;  // the scroll bar's thumb follows the view size
    bool autotoggle = false;
    bool isdefault = false, iscancel = false;
    bool animating = false;
    UInt32 animstart = 0;
    UInt32 laststep = 0;  // the animation step last drawn
    bool drawtitle = true;
    bool drawing = true;  // drawing enabled
    bool primary = true;
    bool password = false;
    bool indeterminate = false;
    bool listheader = false;
    UInt16 behavior = 0, thickness = 1, orientation = 0, ticks = 0, menuplacement = 0;
    UInt16 bevelkind = 0;
    UInt16 iconalign = 0;
    SInt16 graphicalign = 0, textalign = 0, textplace = 0, textoffset = 0;
    MenuRef menu = 0;
    SInt16 menuid = 0;
    SInt16 menuvalue = 0;
    ControlButtonContentInfo content{};
    SInt32 increment = 1;
    SInt32 lastvalue = 0;  // the disclosure triangle's last value
    std::vector<Tab> tabs;
    std::vector<Segment> segments;
    OSType browserstyle = kDataBrowserListView;
    std::vector<DataBrowserListViewColumnDesc> columns;
    std::vector<UInt32> items;
    DataBrowserCallbacks callbacks;
    bool browserframe = true;
    std::string text;  // static and edit text
    UInt32 features = 0;
    ControlUserPaneDrawProcPtr paneDraw = nullptr;
    ControlUserPaneHitTestProcPtr paneHit = nullptr;
    ControlUserPaneTrackingProcPtr paneTrack = nullptr;
    EventHandlerRef handler{};  // the standard draw handler on the control's event target
    ControlUserPaneKeyDownProcPtr paneKey = nullptr;
    ControlUserPaneIdleProcPtr paneIdle = nullptr;
    ControlUserPaneActivateProcPtr paneActivate = nullptr;
    ControlUserPaneFocusProcPtr paneFocus = nullptr;
    ControlKeyFilterProcPtr keyfilter = nullptr;
    SInt16 selstart = 0, selend = 0;  // the edit text's selection
    ListHandle list = 0;              // the list box's list
    bool doubleclick = false;         // the list box's last click was a double click
    std::string typed;                // the list box's type-ahead
    UInt32 typedtick = 0;
};

// Makes a control of a kind for a window: embedded in the root when there is one, visible, active.
Control* makecontrol(WindowRef window, const Rect* bounds, ControlKindCode kind, ControlRef* out);
// The record of a valid control (null for a stale or unknown id).
Control* find(ControlRef control);
// The controls of a window in drawing order (parents before children, older before newer).
std::vector<ControlRef> windowcontrols(WindowRef window);

// The short name of a kind ('push', 'sbar' ...) and whether it is made only for display.
OSType kindsignature(ControlKindCode kind);
const char* kindname(ControlKindCode kind);

// Geometry of a control's parts in window coordinates.
ScrollBarGeometry scrollgeometry(const Control& c);
SliderGeometry slidergeometryof(const Control& c);
TabsGeometry tabsgeometryof(const Control& c);
std::vector<Rect> segmentsof(const Control& c);
// The part under a point regardless of activity.
ControlPartCode partat(const Control& c, Point p);
// The member of a radio group that a press at a point goes to: a visible,
// enabled radio button under it (0 when none).
ControlRef groupmemberat(const Control& group, Point p);
// The font of the control's text into the current port.
void usefont(const Control& c);
// The size of the control's text (after its size and font-style record).
SInt16 textsize(const Control& c);

// Whether the control has the keyboard focus of its window.
bool hasfocus(const Control& c);

// List boxes: the list's view follows the bounds; drawing into the current port; a press tracked by the list.
void placelist(Control& c);
void drawlistbox(Control& c, bool active);
ControlPartCode tracklistbox(ControlRef control, Point where, UInt16 modifiers);
// The classic constructor's list box (definition ids 352, 353) from the 'ldes' resource of that id.
ControlRef newlistbox(WindowRef window, const Rect& bounds, bool autosize, SInt16 ldesid, bool visible,
                      SRefCon refcon, const std::string& title);

// Draws one control and its visible children into the current port (no event).
void drawcontrol(Control& c);
// Draws the control again in its owner's port when it is visible.
void redraw(ControlRef control);
// The same after its highlight changed: only where the highlight shows
// (a popup's button, not its title).
void redrawhilite(ControlRef control);

} // namespace velcontrols
