#include "card/cardstyle.h"

#include "card/cardwindow.h"
#include "card/scrollbars.h"
#include "card/windowshape.h"
#include "foundation/callbacks.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "foundation/texthand.h"
#include "platform/appearance.h"
#include "platform/controls.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/gestalt.h"
#include "platform/screen.h"
#include "properties/windowprops.h"
#include "render/controls.h"
#include "shell/handlers.h"
#include "shell/layering.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"

#include <algorithm>

namespace {

bool ispalette(SInt16 style) { return style == windstylepalette || style == windstylecustompalette; }
bool iscustom(SInt16 style) { return style >= windstylecustomwindow && style <= windstylecustomdialog; }
bool closehonoured(SInt16 style) { return style <= windstyleroundrect || style == windstylepalette || style >= windstylecustomwindow; }
bool resizehonoured(SInt16 style) { return style <= windstylescrolling || style == windstylepalette; }

// A style outside the twelve is taken as "standard"; "metal" before the
// system that has it too.
SInt16 styleof(const windrec& record) {
    SInt16 style = SInt16(record.short2);
    if (style < windstylestandard || style > windstylemetal) return windstylestandard;
    if (style == windstylemetal && emulatedsystemversion < 0x1030) return windstylestandard;
    return style;
}

void moveinto(WindowRef window, const Rect& r) {
    MoveWindow(window, r.left, r.top, false);
    SizeWindow(window, SInt16(r.right - r.left), SInt16(r.bottom - r.top), true);
}

// The window's rectangle from its record, kept within the offscreen buffer,
// within the background while a script restyles it, else centred on the main
// screen when it asks to be; stored back into the record.
Rect placedrect(windloc& w, windrec& record) {
    Rect r = record.rect;
    limitrect(&r);
    if (mainglobals.windstyled) {
        limitrectoback(&r, &w);
    } else if (record.flags & windautocenter) {
        Rect screen = velscreen::bounds();
        loctorect(SInt16((screen.left + screen.right) / 2), SInt16((screen.top + screen.bottom) / 2), &r);
    }
    record.rect = r;
    storewindowrecord(w, record);
    return r;
}

void windowtitle(const windrec& record, SInt16 style, Str255 title) {
    handtostring(record.name, title);
    if (!ispalette(style)) checkname(title);
}

// The card scroll bars along the bottom and right edges of the port.
void makebars(windloc& w) {
    Rect b;
    GetWindowPortBounds(w.window, &b);
    Rect horizontal{SInt16(b.bottom - 15), b.left, SInt16(b.bottom + 1), SInt16(b.right - 14)};
    Rect vertical{SInt16(b.top - 1), SInt16(b.right - 15), SInt16(b.bottom - 14), SInt16(b.right + 1)};
    // The record is packed: the bars are made into locals and stored.
    // A bar that cannot be made stays 0: the window goes without it.
    ControlRef h = 0, v = 0;
    (void)CreateScrollBarControl(w.window, &horizontal, 0, 0, 0, 0, true, PeditRTscrollcard, &h);
    (void)CreateScrollBarControl(w.window, &vertical, 0, 0, 0, 0, true, PeditRTscrollcard, &v);
    w.hscroll = h;
    w.vscroll = v;
}

void showbars(const windloc& w, SInt16 style) {
    for (ControlRef bar : {w.hscroll, w.vscroll}) {
        if (style == windstylescrolling) ShowControl(bar);
        else HideControl(bar);
    }
}

// Where a new window goes in the order: behind the last floating window
// (or the visible message box, else in front); a palette behind the visible
// message box, else in front; the dialog styles in front.
WindowRef placementof(SInt16 style) {
    if (style == windstyledialog || style == windstylemovable || style == windstylecustomdialog)
        return kFirstWindowOfClass;
    const WindowRef box = mainglobals.msgwind;
    const bool boxshown = box && IsValidWindowPtr(box) && IsWindowVisible(box);
    if (ispalette(style)) return boxshown ? box : kFirstWindowOfClass;
    WindowRef firstdoc, lastdoc, firstfloat, lastfloat;
    locatewindows(&firstdoc, &lastdoc, &firstfloat, &lastfloat);
    if (lastfloat) return lastfloat;
    return boxshown ? box : kFirstWindowOfClass;
}

// The zoom states of a "scrolling" window: the user state is the record's
// rectangle (the port's when the zoom box is new), the standard state the
// offscreen bounds inset by 3 below the menu bar and a title bar, within the
// usable area of the screen that shows most of the window.
void scrollingzoomstates(const windloc& w, const windrec& record) {
    WindowRef window = w.window;
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    const bool zooms = (attributes & kWindowFullZoomAttribute) != 0;
    if (!zooms && !(record.flags & windzoombox)) return;
    Rect user = record.rect;
    if (!zooms) {
        ChangeWindowAttributes(window, kWindowFullZoomAttribute, 0);
        windtorect(window, &user);
    }
    Rect standard = GetOffScreenBounds();
    InsetRect(&standard, 3, 3);
    standard.top = SInt16(standard.top + mainglobals.mbarheight + 18);
    GDHandle device;
    Rect devicerect, area;
    if (GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, &devicerect) == noErr) {
        GetAvailableWindowPositioningBounds(device, &area);
        SectRect(&standard, &area, &standard);
    }
    SetWindowUserState(window, &user);
    SetWindowIdealUserState(window, &user);
    SetWindowStandardState(window, &standard);
}

// A palette's title bar: at the side, or none, set under the floating class.
void palettetitle(WindowRef window, UInt32 flags) {
    WindowAttributes add = 0;
    if (flags & windnotitle) add |= kWindowNoTitleBarAttribute;
    if (flags & windsidetitle) add |= kWindowSideTitlebarAttribute;
    if (!add) return;
    HIWindowChangeClass(window, kFloatingWindowClass);
    ChangeWindowAttributes(window, add, 0);
    HIWindowChangeClass(window, kToolbarWindowClass);
}

// A zooming palette too narrow for its title bar's boxes: a top-titled one
// narrower than 11 pixels takes its height as its width; a side-titled one
// lower than 11 takes its width as its height and a width of 10.
void narrowpalette(const windloc& w, windrec& record) {
    Rect& r = record.rect;
    const SInt16 width = SInt16(r.right - r.left), height = SInt16(r.bottom - r.top);
    if (!(record.flags & windsidetitle)) {
        if (width >= 11) return;
        r.right = SInt16(r.left + height);
    } else {
        if (height >= 11) return;
        r.bottom = SInt16(r.top + width);
        r.right = SInt16(r.left + 10);
    }
    storewindowrecord(w, record);
}

} // namespace

SInt16 windowdefinition(SInt16 style, UInt32 flags) {
    const bool zoom = flags & windzoombox, grow = flags & windresizable;
    switch (style) {
        case windstylestandard:
            return zoom ? (grow ? kWindowFullZoomGrowDocumentProc : kWindowFullZoomDocumentProc)
                        : (grow ? kWindowGrowDocumentProc : kWindowDocumentProc);
        case windstylescrolling: return zoom ? zoomDocProc : grow ? kWindowGrowDocumentProc : kWindowDocumentProc;
        case windstyledialog: return kWindowModalDialogProc;
        case windstyleplain: return kWindowPlainDialogProc;
        case windstyleshadow: return kWindowShadowDialogProc;
        case windstylepalette:
            return zoom ? (grow ? kWindowFloatFullZoomGrowProc : kWindowFloatFullZoomProc)
                        : (grow ? kWindowFloatGrowProc : kWindowFloatProc);
        case windstylemovable: return movableDBoxProc;
        // The custom shapes are drawn by their definition procedure (setprocid); as ids, plain.
        case windstylecustomwindow:
        case windstylecustompalette:
        case windstylecustomdialog: return kWindowPlainDialogProc;
        case windstylemetal: return zoom ? kWindowFullZoomDocumentProc : kWindowDocumentProc;
        default: return kWindowDocumentProc;
    }
}

void setprocid() {
    windloc& w = mainglobals.curwind;
    w.window = 0;
    w.hscroll = w.vscroll = 0;
    windrec record = windowrecord(w);
    const SInt16 style = styleof(record);
    const UInt32 flags = record.flags;
    const bool palette = ispalette(style);
    const bool plainmovable = style == windstylemovable && emulatedsystemversion >= 0x1050;

    WindowAttributes attributes = kWindowFullZoomAttribute;
    if (!(flags & windnocollapse) && !palette) attributes |= kWindowCollapseBoxAttribute;
    if (plainmovable) attributes = 0;
    if (closehonoured(style) && (flags & windclosebox)) attributes |= kWindowCloseBoxAttribute;
    if (resizehonoured(style) && (flags & windresizable)) attributes |= kWindowResizableAttribute;
    if (!(flags & windzoombox) || plainmovable) attributes &= ~kWindowFullZoomAttribute;

    Str255 title;
    windowtitle(record, style, title);
    Rect r = placedrect(w, record);
    WindowRef placement = placementof(style);

    WindowDefSpec definition{};
    if (iscustom(style)) {
        definition.defType = kWindowDefProcPtr;
        definition.u.defProc = widget;
    } else {
        definition.defType = kWindowDefProcID;
        definition.u.procID = windowdefinition(style, plainmovable ? flags & ~windzoombox : flags);
    }
    WindowRef window = 0;
    if (CreateCustomWindow(&definition, kDocumentWindowClass, attributes, &r, &window) != noErr || !window) return;
    installcontextclick(window);

    if (style == windstylemetal) ChangeWindowAttributes(window, kWindowMetalAttribute, 0);
    if (flags & windnoshadow) ChangeWindowAttributes(window, kWindowNoShadowAttribute, 0);
    else ChangeWindowAttributes(window, 0, kWindowNoShadowAttribute);
    ControlRef root = 0;
    if (CreateRootControl(window, &root) == noErr) ActivateControl(root);
    if (!iscustom(style)) {
        limitwindowrect(window, nullptr);
    } else {
        // A custom window stays on screen by the bounds of the shape its definition gives.
        ScopedRgn shape;
        Rect bounds = r;
        if (GetWindowRegion(window, kWindowStructureRgn, shape) == noErr && !EmptyRgn(shape))
            GetRegionBounds(shape, &bounds);
        limitwindowrect(window, &bounds);
    }

    SetWindowAlpha(window, float(100 - std::min<UInt16>(record.transparency, 100)) / 100.0f);
    if (!mainglobals.suspended) HiliteWindow(window, true);

    if (palette) {
        HIWindowChangeClass(window, kFloatingWindowClass);
        ChangeWindowAttributes(window, flags & windsidetitle ? WindowAttributes(kWindowSideTitlebarAttribute) : 0,
                               kWindowInWindowMenuAttribute);
        HIWindowChangeClass(window, kToolbarWindowClass);
    } else if (style == windstyledialog) {
        HIWindowChangeClass(window, kModalWindowClass);
    } else if (style == windstylemovable || style == windstylecustomdialog) {
        HIWindowChangeClass(window, kMovableModalWindowClass);
    }
    if (flags & windnotitle) ChangeWindowAttributes(window, kWindowNoTitleBarAttribute, 0);

    // A window re-created in another style takes the old one's place.
    if (mainglobals.windstyled && mainglobals.newattrs) placement = WindowRef(mainglobals.newattrs);
    if (placement == kFirstWindowOfClass || !IsValidWindowPtr(placement))
        BringToFront(window);
    else
        SendBehind(window, placement);
    if (mainglobals.allowmodal && (style == windstyledialog || style == windstylemovable || style == windstylecustomdialog))
        SetWindowModality(window, kWindowModalityAppModal, 0);
    if (!palette) {
        if (flags & windinmenu) ChangeWindowAttributes(window, kWindowInWindowMenuAttribute, 0);
        else ChangeWindowAttributes(window, 0, kWindowInWindowMenuAttribute);
    }
    // The window menu's zoom goes through the card's own zoom.
    if (auto zoom = procof<callbacks::windowzooms>()) {
        const EventTypeSpec zooms{kEventClassWindow, kEventWindowZoom};
        InstallWindowEventHandler(window, NewEventHandlerUPP(zoom), 1, &zooms, nullptr, nullptr);
    }
    // The message box's colour palette and the window's theme brush. The brush
    // goes to the window's own erase of content it adds, not to its port: the
    // card's drawing sets its background itself around each erase, and a
    // coloured back colour left on the port would tint every copy of the card.
    SetPalette(window, PaletteHandle(mainglobals.palette), false);
    RGBColor brush;
    if (GetThemeBrushAsColor(ThemeBrush(getheme(&w)), 32, true, &brush) == noErr) SetWindowContentColor(window, &brush);
    SetWindowKind(window, palette ? kindpalettewindow : kindcardwindow);

    w.window = window;
    makebars(w);
    showbars(w, style);
    SetPort(GetWindowPort(window));
    lowclipup();
    SetWTitle(window, title);
    if (style == windstylepalette) rectowind(&r, window);
    if (flags & windliveresize) ChangeWindowAttributes(window, kWindowLiveResizeAttribute, 0);
    checkwindowalpha(&w);
}

void resetproc(const windloc* location) {
    if (!location || !IsValidWindowPtr(location->window)) return;
    const windloc saved = mainglobals.curwind;
    mainglobals.curwind = *location;
    windloc& w = mainglobals.curwind;
    WindowRef window = w.window;
    windrec record = windowrecord(w);
    const SInt16 style = styleof(record);
    const UInt32 flags = record.flags;
    const bool palette = ispalette(style);

    WindowAttributes set = 0, clear = 0;
    auto choose = [&](bool on, WindowAttributes a) { (on ? set : clear) |= a; };
    switch (style) {
        case windstylestandard:
            if (flags & windliveresize) set |= kWindowLiveResizeAttribute;
            choose(flags & windclosebox, kWindowCloseBoxAttribute);
            break;
        case windstylescrolling:
            if (flags & windliveresize) set |= kWindowLiveResizeAttribute;
            choose(flags & windclosebox, kWindowCloseBoxAttribute);
            scrollingzoomstates(w, record);
            break;
        case windstyleroundrect: choose(flags & windclosebox, kWindowCloseBoxAttribute); break;
        case windstylepalette:
            palettetitle(window, flags);
            if ((flags & windzoombox) && !(flags & windnotitle)) narrowpalette(w, record);
            choose(flags & windclosebox, kWindowCloseBoxAttribute);
            clear |= kWindowHideOnSuspendAttribute;
            break;
        case windstylecustompalette: clear |= kWindowHideOnSuspendAttribute | kWindowCloseBoxAttribute; break;
        case windstylemetal:
            if ((flags & windzoombox) && (flags & windliveresize)) set |= kWindowLiveResizeAttribute;
            set |= kWindowMetalAttribute;
            choose(flags & windclosebox, kWindowCloseBoxAttribute);
            break;
        default: clear |= kWindowCloseBoxAttribute; break;
    }
    choose((flags & windresizable) && style != windstylemetal, kWindowResizableAttribute);
    choose(flags & windzoombox, kWindowFullZoomAttribute);
    choose(!(flags & windnocollapse) && !palette, kWindowCollapseBoxAttribute);
    set &= ~clear;
    ChangeWindowAttributes(window, set, clear);
    SetWindowKind(window, palette ? kindpalettewindow : kindcardwindow);

    GrafPtr port;
    GetPort(&port);
    SetPort(GetWindowPort(window));
    lockscreen();
    SetControl32BitValue(w.hscroll, 0);
    SetControl32BitValue(w.vscroll, 0);
    showbars(w, style);
    Rect r = placedrect(w, record);
    rectowind(&r, window);
    Str255 title;
    windowtitle(record, style, title);
    SetWTitle(window, title);
    if (palette) {
        HIWindowChangeClass(window, kToolbarWindowClass);
        ChangeWindowAttributes(window, 0, kWindowInWindowMenuAttribute);
        BringToFront(window);
    } else {
        HIWindowChangeClass(window, style == windstyledialog                                        ? kModalWindowClass
                                    : style == windstylemovable || style == windstylecustomdialog ? kMovableModalWindowClass
                                                                                          : kDocumentWindowClass);
        const WindowAttributes inmenu = kWindowInWindowMenuAttribute;
        ChangeWindowAttributes(window, flags & windinmenu ? inmenu : 0, flags & windinmenu ? 0 : inmenu);
    }
    RGBColor brush;
    if (GetThemeBrushAsColor(ThemeBrush(getheme(&w)), 32, true, &brush) == noErr) SetWindowContentColor(window, &brush);
    lowclipup();
    if (GetPortPenVisibility(GetQDPort()) >= 0) drawedit(&w, nullptr);
    mainglobals.curwind = saved;
    unlockscreen();
    SetPort(port);
}

void limitwindowrect(WindowRef window, const Rect* rect) {
    if (!IsValidWindowPtr(window)) return;
    GDHandle device;
    Rect devicerect, area, r, common;
    if (GetWindowGreatestAreaDevice(window, kWindowStructureRgn, &device, &devicerect) != noErr) return;
    GetAvailableWindowPositioningBounds(device, &area);
    if (rect) r = *rect;
    else GetWindowBounds(window, kWindowStructureRgn, &r);
    if (!SectRect(&r, &area, &common)) return;
    // The whole structure stays within the area: a window that fits keeps its
    // size and only moves; one that does not is cut to the area.
    const SInt16 width = SInt16(std::min(area.right - area.left, r.right - r.left));
    const SInt16 height = SInt16(std::min(area.bottom - area.top, r.bottom - r.top));
    SInt16 left = r.left, top = r.top;
    if (top < area.top) top = area.top;
    if (left < area.left) left = area.left;
    if (left + width > area.right) left = SInt16(area.right - width);
    if (top + height > area.bottom) top = SInt16(area.bottom - height);
    // The content keeps its distances to the edges of the rectangle kept on screen.
    Rect content;
    GetWindowBounds(window, kWindowContentRgn, &content);
    const Rect kept{top, left, SInt16(top + height), SInt16(left + width)};
    Rect moved{SInt16(kept.top + (content.top - r.top)), SInt16(kept.left + (content.left - r.left)),
               SInt16(kept.bottom - (r.bottom - content.bottom)), SInt16(kept.right - (r.right - content.right))};
    moved.right = std::max<SInt16>(moved.right, SInt16(moved.left + 1));
    moved.bottom = std::max<SInt16>(moved.bottom, SInt16(moved.top + 1));
    if (moved.left != content.left || moved.top != content.top || moved.right != content.right ||
        moved.bottom != content.bottom)
        moveinto(window, moved);
}

void checkwindowalpha(const windloc* location) {
    if (!location || !mainglobals.paletteopacity || !IsValidWindowPtr(location->window)) return;
    const windrec record = windowrecord(*location);
    if (!ispalette(styleof(record))) return;
    Rect r = record.rect, widths;
    if (GetWindowStructureWidths(location->window, &widths) == noErr) {
        r.top = SInt16(r.top - widths.top), r.left = SInt16(r.left - widths.left);
        r.bottom = SInt16(r.bottom + widths.bottom), r.right = SInt16(r.right + widths.right);
    }
    Point mouse;
    GetGlobalMouse(&mouse);
    if (PtInRect(mouse, &r)) return;
    const SInt32 transparency =
        (record.flags & windnotownopacity) ? mainglobals.paletteopacity : SInt32(record.transparency);
    SetWindowAlpha(location->window, float(100 - std::clamp<SInt32>(transparency, 0, 100)) / 100.0f);
}

void showpalette(const windloc& location) {
    if (!IsValidWindowPtr(location.window) || !getwindowlatentvis(location.window)) return;
    // The card's drawing sets the window's theme background around itself.
    ShowWindow(location.window);
    drawedit(&location, nullptr);
}

void setcontrolidleall() {
    if (!mainglobals.windlist) return;
    for (SInt16 i = SInt16(mainglobals.windcount - 1); i >= 0; --i) {
        const windloc w = derefas<windloc>(mainglobals.windlist)[i];
        const SInt16 on = windowidlescontrols(w) ? 1 : 0;
        setcontrolidle(w.cardspots, on);
        setcontrolidle(w.backspots, on);
    }
}
