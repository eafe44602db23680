// Shared state of the Window Manager: window objects, their frames and
// buffers. Only platform/windows includes this.
#pragma once

#include "platform/largeblocks.h"
#include "platform/quickdraw/region.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace wm {

// The look of a window's frame.
enum class Frame {
    document,      // title bar on top with close, zoom and collapse boxes
    movablemodal,  // title bar on top, no boxes
    floating,      // small title bar on top
    sidefloating,  // small title bar at the left
    modal,         // thick border, no title bar
    plain,         // one-pixel border
    shadow,        // one-pixel border and a shadow
    sheet,         // one-pixel border, hung under the parent's title bar
    custom,        // shapes from a definition procedure
};

struct Window final : velscreen::Layer {
    WindowRef ref = 0;
    int number = 0;
    WindowClass wclass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    Frame frame = Frame::document;
    WindowDefUPP defproc = nullptr;
    SInt16 procid = -1;  // the definition id it was made with (-1: its class decides)
    SInt16 varcode = 0;
    std::string title;  // Mac Roman
    Rect content{0, 0, 0, 0};  // global
    bool visible = false;      // as the program asked
    bool evershown = false;
    bool hilited = false;
    bool collapsed = false;
    bool modified = false;      // the document has unsaved changes
    bool suspendhidden = false;  // hidden while the player is in the background
    SInt16 kind = kApplicationWindowKind;
    SRefCon refcon = 0;
    std::map<std::pair<OSType, OSType>, std::vector<UInt8>> properties;
    qd::Region update;  // content coordinates: 0,0 is the content's top-left
    Rect standard{0, 0, 0, 0}, user{0, 0, 0, 0};
    bool hasstandard = false, hasuser = false;
    float alpha = 1.0f;
    UInt32 contentcolor = 0xFFFFFF;  // fresh content is erased in it
    PaletteHandle palette = 0;
    WindowModality modality = kWindowModalityNone;
    WindowRef modalparent = 0;
    WindowRef sheetparent = 0;
    SInt16 pressed = wNoHit;  // the box shown pressed while tracked
    qd::Region shape;         // the structure on the screen (global)
    bool rectangular = true;  // the shape is its bounding box

    // Pixels: the buffer covers bufrect (global), frame and content.
    Rect bufrect{0, 0, 0, 0};
    using PixelVector = std::vector<UInt32, velmemory::pixelallocator<UInt32>>;
    PixelVector pixels;
    // The content as the screen shows it: as last flushed, and wherever the
    // screen painted the window since (paint), so that the flush finds what
    // changed against what the screen holds.
    mutable PixelVector shown;
    // Added to the port's dirty region (content coordinates, as update):
    // shown by the next flush, not before.
    qd::Region dirty;
    GWorldPtr port;             // the content
    GWorldPtr frameport;        // the whole buffer, 0,0 at its top-left
    bool inupdate = false;
    qd::Region savedvis;

    // While a transition runs: the window shows its image scaled into box,
    // or cut to the region cut, instead of at its place.
    struct Animation {
        bool scaled = false;
        Rect box{0, 0, 0, 0};
        qd::Region cut;
    };
    std::optional<Animation> animation;

    // velscreen::Layer
    void paint(const Rect& area, velscreen::Canvas& out) const override;
    Rect extent() const override;
    // Its pixels show as they are, all of its extent: no transparency, no
    // shape of its own, no transition running.
    bool opaque() const override;

    int bufwidth() const { return bufrect.right - bufrect.left; }
    int bufheight() const { return bufrect.bottom - bufrect.top; }
    // The content of the area (global), painted on the screen as the buffer
    // holds it now, becomes what shows.
    void noteshown(const Rect& area) const;
};

// --- the manager (manager.cpp) ----------------------------------------------------
Window* find(WindowRef ref);
Window* fromport(GrafPtr port);
// Front to back, visible or not.
const std::vector<WindowRef>& order();
// Shown on the screen now: visible, and not hidden with the floating
// windows or for the background.
bool shown(const Window& w);
// After a change of order or visibility: layers, the active window and its
// activate events.
void restack();
// Marks the window's area on the screen for composing.
void invalidatescreen(const Window& w);
// Moves and sizes a window's content to a global rectangle: buffer, ports,
// screen. With update, content not shown before joins the update region.
// False when there was no memory for the new size: the window keeps its old one.
bool setcontent(Window& w, const Rect& content, bool update);
// Sends a window bounds changing event (the handlers may change bounds) and
// answers the bounds to use; changed sends the changed event.
Rect boundschanging(Window& w, const Rect& original, const Rect& previous, const Rect& proposed, UInt32 attributes);
void boundschanged(Window& w, const Rect& original, const Rect& previous, UInt32 attributes);

// --- transitions (transitions.cpp) ----------------------------------------------------
// Rolls a shown window from one shape to another, the bottom edge moving
// (collapsing to the title bar and back), over the frames of a transition;
// the window is already in its new state.
void animateroll(Window& w, const qd::Region& from, const qd::Region& to);

// --- frames (frames.cpp) -------------------------------------------------------------
Frame framefor(SInt16 procID, WindowClass wclass, WindowAttributes attributes);
// Widths of the frame around the content: top, left, bottom, right.
Rect widths(const Window& w);
// A region of the window, global (empty when it has none).
qd::Region region(const Window& w, WindowRegionCode code);
// The rectangle of a box of the frame (global), empty when the window has none.
Rect boxrect(const Window& w, SInt16 hit);
// The wHit code of a global point (wNoHit outside).
SInt16 hittest(const Window& w, Point where);
// Works out the shape on the screen again (after a move, resize, collapse).
void reshape(Window& w);
// Draws the frame into the buffer and marks it for the screen.
void drawframe(Window& w);
// The grow box, painted over the content's corner when the window is resizable.
bool hasgrowbox(const Window& w);
Rect growrect(const Window& w);
void paintgrowbox(const Rect& box, const Rect& area, velscreen::Canvas& out);

} // namespace wm
