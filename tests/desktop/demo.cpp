/*
 * Puts up a desktop of two document windows, a floating palette and three menus, and keeps a text
 * log of what events do to it. Setup comes first, because it fills the one shared state that the
 * drawing code, the script and the teardown read. The event loop then takes events one at a time
 * and hands them to a dispatcher, which sends mouse-downs on by the part of the screen hit and
 * repaints windows on updates. The script is only returned as data: the loop sees events, not
 * actions.
 */
#include "tests/desktop/demo.h"

#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/input.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"

#include <cstring>
#include <sstream>

namespace demo {

namespace {

// Window and menu handles plus the log, kept together so that setup can reset them all with one
// assignment.
struct Demo {
    WindowRef report = 0, notes = 0, palette = 0;
    MenuRef file = 0, edit = 0, colour = 0;
    EventHandlerRef collapsehandler = 0;
    std::string log;
};

Demo& state() {
    static Demo d;
    return d;
}

// Builds a Pascal string: a length byte, then the characters without a terminator. The length is
// narrowed to 8 bits, so text must not exceed 255 characters.
void pstring(const char* text, Str255 out) {
    out[0] = UInt8(std::strlen(text));
    std::memcpy(out + 1, text, out[0]);
}

std::string name(WindowRef w) { return "#" + std::to_string(velwindows::number(w)); }

std::string point(Point p) { return std::to_string(p.h) + "," + std::to_string(p.v); }

std::string rect(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void line(const std::string& text) { state().log += text + "\n"; }

// A choice packs the menu ID in the high 16 bits and the item number, counted from 1, in the low
// 16. For example 0x00810003 is menu 129, item 3, which setup makes "Cut".
std::string itemtext(long choice) {
    MenuRef m = GetMenuHandle(MenuID(choice >> 16));
    Str255 text;
    GetMenuItemText(m, MenuItemIndex(choice & 0xFFFF), text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void logchoice(const char* how, long choice) {
    // Zero means that no item was picked, so there is no menu to look up for its text.
    if (choice == 0) {
        line(std::string(how) + ": nothing chosen");
        return;
    }
    line(std::string(how) + ": menu " + std::to_string(SInt16(choice >> 16)) + " item " +
         std::to_string(choice & 0xFFFF) + " \"" + itemtext(choice) + "\"");
}

void drawcontent(WindowRef w) {
    Demo& d = state();
    PortGuard guard(GetWindowPort(w));
    Rect r;
    GetWindowPortBounds(w, &r);
    if (w == d.palette) {
        static const RGBColor colours[] = {{0xE000, 0x3000, 0x3000}, {0x3000, 0xB000, 0x3000},
                                           {0x3000, 0x5000, 0xE000}, {0xF000, 0xC000, 0x2000}};
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&white);
        PaintRect(&r);
        for (int i = 0; i < 8; ++i) {
            // Rect takes top, left, bottom, right. Cells are 30 wide and 26 high with gaps of 6,
            // two to a row. Cell 5 is row 2, column 1, giving top 72, left 44, bottom 98, right
            // 74; its colour is number 5 % 4 = 1.
            Rect cell{SInt16(8 + (i / 2) * 32), SInt16(8 + (i % 2) * 36), SInt16(34 + (i / 2) * 32),
                      SInt16(38 + (i % 2) * 36)};
            RGBForeColor(&colours[i % 4]);
            PaintRect(&cell);
        }
        return;
    }
    RGBColor face = w == d.report ? RGBColor{0xFFFF, 0xF8F8, 0xD8D8} : RGBColor{0xE0E0, 0xEEEE, 0xFFFF};
    RGBForeColor(&face);
    PaintRect(&r);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);
    Rect inner = r;
    InsetRect(&inner, 10, 10);
    FrameRect(&inner);
    Str255 title;
    GetWTitle(w, title);
    TextFont(systemFont);
    TextSize(12);
    MoveTo(20, 32);
    DrawString(title);
    std::string size = std::to_string(r.right - r.left) + " x " + std::to_string(r.bottom - r.top);
    MoveTo(20, 50);
    // DrawText takes plain bytes with an offset and a count, so this text needs no length byte,
    // unlike the title above.
    DrawText(size.data(), 0, SInt16(size.size()));
}

// After a change of size the whole content is drawn again.
void redrawall(WindowRef w) {
    // The frame and the printed size both depend on the bounds, so updating just the newly exposed
    // strip would leave old ones behind.
    Rect r;
    GetWindowPortBounds(w, &r);
    InvalWindowRect(w, &r);
}

OSStatus oncollapse(EventHandlerCallRef, EventRef e, void*) {
    WindowRef w = 0;
    (void)GetEventParameter(e, kEventParamDirectObject, typeWindowRef, nullptr, sizeof w, nullptr, &w);  // without it: no window
    line(std::string(GetEventKind(e) == kEventWindowCollapsed ? "collapsed " : "expanded ") + name(w));
    // Reporting the event as not handled lets it go on to other handlers; this one only observes.
    return eventNotHandledErr;
}

void mousedown(const EventRecord& e) {
    WindowRef w = 0;
    WindowPartCode part = FindWindow(e.where, &w);
    line("mouseDown " + point(e.where) + " part " + std::to_string(part) + (w ? " " + name(w) : ""));
    WindowClass wclass = 0;
    if (w) GetWindowClass(w, &wclass);
    bool floating = wclass == kFloatingWindowClass;
    // Floating windows are never treated as inactive, so a click in the palette acts at once. A
    // background document uses up its first click in coming forward.
    bool inactive = w && !floating && w != FrontNonFloatingWindow();
    switch (part) {
    case inMenuBar:
        logchoice("MenuSelect", MenuSelect(e.where));
        // The title of the chosen menu stays highlighted after tracking until this clears it.
        HiliteMenu(0);
        break;
    case inDrag: {
        DragWindow(w, e.where, nullptr);
        Rect r;
        GetWindowBounds(w, kWindowContentRgn, &r);
        line("dragged " + name(w) + " to " + rect(r));
        break;
    }
    case inContent:
    case inGrow:
        if (inactive) {
            SelectWindow(w);
            line("selected " + name(w));
        } else if (part == inGrow) {
            Rect r;
            if (ResizeWindow(w, e.where, nullptr, &r)) {
                line("resized " + name(w) + " to " + rect(r));
                redrawall(w);
            }
        } else {
            Point local = e.where;
            PortGuard guard(GetWindowPort(w));
            // Converts through the current port, so the guard has to select the window's port
            // first.
            GlobalToLocal(&local);
            line("click in " + name(w) + " at " + point(local));
        }
        break;
    case inGoAway:
        if (TrackGoAway(w, e.where)) {
            line("closed " + name(w));
            // The window is hidden, not disposed: its handle stays in the shared state and
            // teardown disposes it.
            HideWindow(w);
        }
        break;
    case inZoomIn:
    case inZoomOut:
        if (TrackBox(w, e.where, part)) {
            ZoomWindow(w, part, false);
            redrawall(w);
            Rect r;
            GetWindowBounds(w, kWindowContentRgn, &r);
            line(std::string(part == inZoomOut ? "zoomed out " : "zoomed in ") + name(w) + " to " + rect(r));
        }
        break;
    default: break;
    }
}

void handle(const EventRecord& e) {
    switch (e.what) {
    case mouseDown: mousedown(e); break;
    case mouseUp: break;
    case keyDown:
    case autoKey: {
        char c = char(e.message & 0xFF);
        if (e.modifiers & cmdKey) {
            // The temporary string lives until the whole call ends, so the pointer stays valid
            // inside logchoice.
            logchoice(("MenuEvent cmd-" + std::string(1, c)).c_str(), long(MenuEvent(&e)));
            HiliteMenu(0);
        } else {
            line("key " + std::string(1, c));
        }
        break;
    }
    case updateEvt: {
        WindowRef w = WindowRef(e.message);
        line("update " + name(w));
        // Drawing between BeginUpdate and EndUpdate is limited to the area needing repair.
        // BeginUpdate also clears that area; without it the same update would be reported again
        // and again.
        BeginUpdate(w);
        drawcontent(w);
        EndUpdate(w);
        break;
    }
    case activateEvt:
        line("activate " + name(WindowRef(e.message)) + ((e.modifiers & activeFlag) ? " on" : " off"));
        break;
    case osEvt: line("osEvt " + std::to_string(UInt32(e.message) >> 24)); break;
    case kHighLevelEvent: line("high-level event"); break;
    default: break;
    }
}

WindowRef makewindow(const char* title, const Rect& r, WindowClass wclass, WindowAttributes attributes) {
    WindowRef w = 0;
    (void)CreateNewWindow(wclass, attributes, &r, &w);  // without memory w stays 0
    Str255 t;
    pstring(title, t);
    SetWTitle(w, t);
    ShowWindow(w);
    return w;
}

Point middle(const Rect& r) { return Point{SInt16((r.top + r.bottom) / 2), SInt16((r.left + r.right) / 2)}; }

Rect titleof(MenuRef menu) { return velmenus::titlebox(menu); }

Action act(Action::Kind kind, Point where = {0, 0}, UInt16 modifiers = 0, std::string text = {}) {
    return Action{kind, where, modifiers, std::move(text), 0};
}

// Takes horizontal first, as the script reads, while Point stores vertical first.
Point at(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

} // namespace

std::string& log() { return state().log; }

void dumpstate(const std::string& title) {
    line("--- " + title);
    state().log += velwindows::dump();
    state().log += velmenus::dump();
}

void setup() {
    Demo& d = state();
    // Empties the log too, and drops old handles without disposing them, so teardown must come
    // before a second setup.
    d = Demo{};
    Str255 t;
    pstring("File", t);
    d.file = NewMenu(128, t);
    pstring("New/N;Open\xC9/O;-;Close/W", t);
    AppendMenu(d.file, t);
    InsertMenu(d.file, 0);
    pstring("Edit", t);
    d.edit = NewMenu(129, t);
    pstring("Undo/Z;-;Cut/X;Copy/C;Paste/V;(Clear;Colour", t);
    AppendMenu(d.edit, t);
    // Separators count as items, so Colour is number 7. The 200 must match the ID given to the
    // Colour menu below, which is inserted with hierMenu to keep it out of the bar.
    SetMenuItemHierarchicalID(d.edit, 7, 200);
    InsertMenu(d.edit, 0);
    pstring("Colour", t);
    d.colour = NewMenu(200, t);
    pstring("Red;Green;Blue", t);
    AppendMenu(d.colour, t);
    InsertMenu(d.colour, hierMenu);
    DrawMenuBar();

    EventTypeSpec collapse[] = {{kEventClassWindow, kEventWindowCollapsed}, {kEventClassWindow, kEventWindowExpanded}};
    InstallApplicationEventHandler(oncollapse, 2, collapse, nullptr, &d.collapsehandler);
    d.report = makewindow("Report", Rect{60, 40, 260, 300}, kDocumentWindowClass, kWindowStandardDocumentAttributes);
    d.palette = makewindow("Tools", Rect{60, 556, 200, 636}, kFloatingWindowClass, kWindowStandardFloatingAttributes);
    // Created after Report, so Notes starts in front of it; the script relies on this when it
    // first brings Report forward.
    d.notes = makewindow("Notes", Rect{140, 200, 360, 500}, kDocumentWindowClass, kWindowStandardDocumentAttributes);
}

// The log is left alone and can still be read afterwards.
void teardown() {
    Demo& d = state();
    RemoveEventHandler(d.collapsehandler);
    for (WindowRef w : {d.report, d.notes, d.palette}) DisposeWindow(w);
    for (MenuRef m : {d.file, d.edit, d.colour}) DisposeMenu(m);
}

std::vector<Action> script() {
    using K = Action::Kind;
    Demo& d = state();
    Rect file = titleof(d.file), edit = titleof(d.edit);
    // Rows of the Edit menu: Undo 18, separator 9, Cut, Copy, Paste, Clear, Colour 18 each, from 2 below the bar.
    auto editrow = [&](int index) {
        // Index counts from 0 and the result is the middle of an 18-high row. For Copy, index 3:
        // 22 + 18 + 9 + 18 = 67, plus 9 gives 76.
        static const int heights[] = {18, 9, 18, 18, 18, 18, 18};
        int v = 20 + 2;
        for (int i = 0; i < index; ++i) v += heights[i];
        return at(edit.left + 30, v + 9);
    };
    // The last submenu step goes 36 below this point, two rows of 18.
    Point colour = editrow(6);
    // Positions build on the windows made in setup and on earlier steps, so changing one shifts
    // those after it. Dragging from 120,48 to 170,78 moves Report by 50 and 30, from left 40, top
    // 60 to 90,90, and the later clicks on its title bar aim there.
    return {
        act(K::move, at(320, 240)),
        act(K::dump, {}, 0, "start"),
        act(K::screenshot, {}, 0, "start"),
        // Report comes forward by its title bar, then is dragged by it.
        act(K::click, at(120, 48)),
        act(K::down, at(120, 48)),
        act(K::move, at(130, 54)),
        act(K::move, at(145, 66)),
        act(K::move, at(170, 78)),
        act(K::up, at(170, 78)),
        // Notes comes forward by a click in its content and is grown.
        act(K::click, at(450, 330)),
        act(K::down, at(492, 352)),
        act(K::move, at(510, 380)),
        act(K::move, at(522, 402)),
        act(K::up, at(522, 402)),
        act(K::dump, {}, 0, "dragged and grown"),
        act(K::screenshot, {}, 0, "moved"),
        // Zoomed out to the screen and back.
        act(K::click, at(517, 129)),
        act(K::dump, {}, 0, "zoomed out"),
        act(K::click, at(624, 33)),
        // Report comes forward and is collapsed to its title bar.
        act(K::click, at(150, 78)),
        act(K::click, at(320, 79)),
        // The palette stays above the documents whatever comes forward.
        act(K::click, at(610, 52)),
        act(K::click, at(300, 125)),
        act(K::dump, {}, 0, "collapsed and layered"),
        // A menu pulled down and an item chosen with the mouse.
        act(K::down, middle(edit)),
        act(K::move, editrow(2)),
        act(K::move, editrow(3)),
        act(K::screenshot, {}, 0, "menu"),
        act(K::up, editrow(3)),
        // The same by command key.
        act(K::key, {}, cmdKey, "x"),
        // A click on a title leaves the menu down; a second click chooses.
        act(K::click, middle(file)),
        act(K::move, at(file.left + 30, 31)),
        act(K::click, at(file.left + 30, 31)),
        // An item of a submenu.
        act(K::down, middle(edit)),
        act(K::move, colour),
        act(K::move, at(colour.h + 150, colour.v)),
        act(K::move, at(colour.h + 150, colour.v + 36)),
        act(K::up, at(colour.h + 150, colour.v + 36)),
        act(K::dump, {}, 0, "end"),
        act(K::screenshot, {}, 0, "end"),
    };
}

std::string run(const std::function<bool()>& finished) {
    while (!finished()) {
        EventRecord e;
        // The wait is limited to 2 ticks and returns false when nothing happened, so finished is
        // asked again even while no events arrive.
        if (WaitNextEvent(everyEvent, &e, 2, nullptr)) handle(e);
    }
    return state().log;
}

} // namespace demo
