// The Control Manager's table of controls, their creation, values, titles,
// properties, data by tag, embedding, hit testing and the text dump.
#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls/internal.h"
#include "platform/slottable.h"
#include "platform/eventhandlers.h"
#include "platform/fonts.h"
#include "platform/menus.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

namespace velcontrols {

namespace {

// --- ids ---------------------------------------------------------------------------------------------
// Controls are named by ids of the one rule of platform/slottable.h, from
// 0x5C001 upward: a stale id never names a later control. Every id is made
// and read here.
constexpr UInt32 firstcontrolid = 0x5C001;

// The record is held through a pointer, so its address does not depend on where the table keeps
// the slot. Removing the slot destroys the record, and with it each Control pointer obtained
// earlier.
struct Slot {
    std::unique_ptr<Control> control;
};

// The one shared state behind the functions here. Roots, focus and top-level lists hold ids
// instead of pointers, so an entry that outlives its control fails in find and cannot reach freed
// memory. A control without a parent, other than a root, is listed under its window in toplevel;
// an embedded one is listed in its parent's children. Whoever adds a map keyed by window must
// clear it in KillControls and reset as well.
struct Table {
    slots::IdTable<ControlRef, Slot> controls{firstcontrolid};
    std::map<WindowRef, ControlRef> roots;
    std::map<WindowRef, ControlRef> focus;
    std::map<WindowRef, std::vector<ControlRef>> toplevel;  // controls of windows without a root, in order
    std::map<WindowRef, bool> dragtracking;
};

Table& table() {
    static Table t;
    return t;
}

// The id is written into the record only when the table gave one. An answer of 0 means no control
// was added, and ownership has already been passed on, so the record must not be touched then.
ControlRef newid(std::unique_ptr<Control> control) {
    Control* made = control.get();
    const ControlRef ref = table().controls.add(Slot{std::move(control)});
    if (ref) made->ref = ref;
    return ref;
}

Slot* slotof(ControlRef ref) { return table().controls.find(ref); }

void release(ControlRef ref) { table().controls.remove(ref); }

// --- helpers -------------------------------------------------------------------------------------------

void clamp(Control& c) {
    // The range is put in order first because std::clamp requires its lower limit not to exceed
    // the upper. A minimum of 5 with a maximum of 2 becomes 5 to 5, and the value follows to 5.
    if (c.maximum < c.minimum) c.maximum = c.minimum;
    c.value = std::clamp(c.value, c.minimum, c.maximum);
}

// A segmented view shows its value: the radio segment it numbers is on, the
// other radio segments are off.
void showsegmentvalue(Control& c) {
    // Segments count from 1, so a value of 2 turns on the one at index 1, and a value of 0 turns
    // the radio segments off. Segments of another behavior keep the value they hold themselves.
    for (size_t i = 0; i < c.segments.size(); ++i)
        if (c.segments[i].behavior == kSegmentBehaviorRadio) c.segments[i].value = SInt32(i + 1) == c.value;
}

// A Pascal string carries its length in the first byte and its text after it. A null pointer gives
// the empty string, so callers may pass a title they do not have.
std::string fromp(ConstStr255Param s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(); }

// The standard draw handler that make installs on each new control. It draws the control named in
// the event, not one bound at installation. When that id no longer names a control it answers
// eventNotHandledErr, which lets the event go on to other handlers.
OSStatus drawhandler(EventHandlerCallRef, EventRef event, void*) {
    ControlRef ref = 0;
    (void)GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof ref, nullptr, &ref);  // without it: no control
    Control* c = find(ref);
    if (!c) return eventNotHandledErr;
    drawcontrol(*c);
    return noErr;
}

// Makes a control of a kind for a window: embedded in the root when there is one, visible, active.
Control* make(WindowRef window, const Rect* bounds, ControlKindCode kind, ControlRef* out) {
    // The shared path of control creation: the answer is null, and the caller's id 0, when the
    // window is not valid or there are no bounds. On success the record has its defaults, a place
    // in the window's tree and a draw handler, but no values yet. The pointer is good until the
    // control is disposed, so a caller that runs foreign code must look the id up again.
    if (out) *out = 0;
    if (!IsValidWindowPtr(window) || !bounds) return nullptr;
    auto owned = std::make_unique<Control>();
    Control* c = owned.get();
    c->window = window;
    c->kind = kind;
    c->bounds = *bounds;
    c->animstart = TickCount();
    const ControlRef ref = newid(std::move(owned));
    if (!ref) return nullptr;
    Table& t = table();
    auto root = t.roots.find(window);
    // The root entry counts only while its control still exists; otherwise the new control goes to
    // the top-level list, as in a window without a root. A new root is put in neither list, since
    // CreateRootControl records it in the roots once it is made.
    if (root != t.roots.end() && root->second != ref && find(root->second)) {
        c->parent = root->second;
        find(root->second)->children.push_back(ref);
    } else if (kind != ControlKindCode::root) {
        t.toplevel[window].push_back(ref);
    }
    // Draw events go to the control, then its window; the last handler of the control draws it.
    const EventTargetRef target = GetControlEventTarget(ref);
    velhandlers::setparent(target, GetWindowEventTarget(window));
    const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
    EventHandlerRef handler = 0;
    InstallEventHandler(target, drawhandler, 1, &draw, nullptr, &handler);
    c->handler = handler;
    if (out) *out = ref;
    return c;
}

// Takes the control out of its parent's children and out of the window's top-level list, wherever
// it is. Afterwards it is in neither, so windowcontrols no longer finds it: the caller has to
// embed it elsewhere, as EmbedControl does, or release it, as disposetree does.
void detach(Control& c) {
    Table& t = table();
    if (Control* p = find(c.parent)) std::erase(p->children, c.ref);
    auto top = t.toplevel.find(c.window);
    if (top != t.toplevel.end()) std::erase(top->second, c.ref);
    c.parent = 0;
}

// Disposes from the leaves up: the list, then the children, then the control's own definition is
// told, and last its links and id go. The definition still finds its control under the id when
// dispCntl arrives. Lookups are repeated after calls that may run other code and dispose this
// control on the way.
void disposetree(ControlRef ref) {
    Control* c = find(ref);
    if (!c) return;
    if (c->list) {
        // The list goes first, with the scroll bars it embedded.
        const ListHandle list = c->list;
        // The field is cleared before the call, so that a disposal of this same control from
        // within LDispose finds no list and does not dispose it twice.
        c->list = 0;
        LDispose(list);
        if (!(c = find(ref))) return;
    }
    // A copy is walked because each child's detach erases it from the parent's own vector, which
    // would upset a loop running over that vector.
    std::vector<ControlRef> children = c->children;
    for (ControlRef child : children) disposetree(child);
    c = find(ref);
    if (!c) return;
    if (c->defproc) c->defproc(c->varcode, ref, dispCntl, 0);
    detach(*c);
    Table& t = table();
    // Entries naming this control go from both maps, so the window afterwards has no root, or no
    // focus, in place of one that points to a dead id. The loops advance through the iterator that
    // erase returns, because the erased one is no longer valid.
    for (auto it = t.roots.begin(); it != t.roots.end();)
        it = it->second == ref ? t.roots.erase(it) : std::next(it);
    for (auto it = t.focus.begin(); it != t.focus.end();)
        it = it->second == ref ? t.focus.erase(it) : std::next(it);
    // The event target is fetched by the control's id, so it is dropped while that id is still in
    // the table, and the release comes last.
    velhandlers::droptarget(GetControlEventTarget(ref));
    release(ref);
}

template <class T> OSErr copyout(const T& value, Size bufferSize, void* buffer, Size* actual) {
    // The size is reported before the buffer is looked at. A call with a null buffer thus serves
    // as a question for the size, and a call with too small a buffer still learns how much it
    // needs.
    if (actual) *actual = Size(sizeof(T));
    if (buffer) {
        if (bufferSize < Size(sizeof(T))) return errDataSizeMismatch;
        std::memcpy(buffer, &value, sizeof(T));
    }
    return noErr;
}

template <class T> bool copyin(T& value, Size size, const void* data) {
    // The size must match exactly, neither shorter nor longer, and a refused call leaves the value
    // as it was. Callers turn false into errDataSizeMismatch.
    if (!data || size != Size(sizeof(T))) return false;
    std::memcpy(&value, data, sizeof(T));
    return true;
}

} // namespace

Control* makecontrol(WindowRef window, const Rect* bounds, ControlKindCode kind, ControlRef* out) {
    return make(window, bounds, kind, out);
}

Control* find(ControlRef control) {
    // The gate from an id to its record: null for an id that is unknown or released, and also for
    // a control whose window is no longer valid, though its slot may still be in the table.
    // KillControls therefore goes to slotof when it clears up. The pointer must not be kept across
    // a call that can dispose controls.
    Slot* s = slotof(control);
    if (!s) return nullptr;
    // A control whose window went is gone with it.
    if (!IsValidWindowPtr(s->control->window)) return nullptr;
    return s->control.get();
}

std::vector<ControlRef> windowcontrols(WindowRef window) {
    std::vector<ControlRef> out;
    Table& t = table();
    // Each control is added before its children, which gives the drawing order: containers first,
    // their contents over them. The result holds ids copied out of the tree, so a caller may embed
    // or dispose controls while it goes through them, as long as it looks each one up.
    std::function<void(ControlRef)> walk = [&](ControlRef ref) {
        Control* c = find(ref);
        if (!c) return;
        out.push_back(ref);
        for (ControlRef child : c->children) walk(child);
    };
    // The root's tree comes first and top-level controls after it. An entry whose control is gone
    // is skipped by walk together with what was under it.
    auto root = t.roots.find(window);
    if (root != t.roots.end()) walk(root->second);
    auto top = t.toplevel.find(window);
    if (top != t.toplevel.end())
        for (ControlRef ref : top->second) walk(ref);
    return out;
}

OSType kindsignature(ControlKindCode kind) {
    switch (kind) {
        case ControlKindCode::root: return FOUR_CHAR_CODE("root");
        case ControlKindCode::userpane: return FOUR_CHAR_CODE("upan");
        case ControlKindCode::pushbutton: return FOUR_CHAR_CODE("push");
        case ControlKindCode::checkbox: return FOUR_CHAR_CODE("cbox");
        case ControlKindCode::radiobutton: return FOUR_CHAR_CODE("rdio");
        case ControlKindCode::radiogroup: return FOUR_CHAR_CODE("rgrp");
        case ControlKindCode::bevelbutton: return FOUR_CHAR_CODE("bevl");
        case ControlKindCode::popupbutton: return FOUR_CHAR_CODE("popb");
        case ControlKindCode::roundbutton: return FOUR_CHAR_CODE("rndb");
        case ControlKindCode::slider: return FOUR_CHAR_CODE("sldr");
        case ControlKindCode::tabs: return FOUR_CHAR_CODE("tabs");
        case ControlKindCode::imagewell: return FOUR_CHAR_CODE("well");
        case ControlKindCode::disclosurebutton: return FOUR_CHAR_CODE("disb");
        case ControlKindCode::scrollbar: return FOUR_CHAR_CODE("sbar");
        case ControlKindCode::progressbar: return FOUR_CHAR_CODE("prgb");
        case ControlKindCode::relevancebar: return FOUR_CHAR_CODE("relb");
        case ControlKindCode::littlearrows: return FOUR_CHAR_CODE("larr");
        case ControlKindCode::chasingarrows: return FOUR_CHAR_CODE("carr");
        case ControlKindCode::disclosuretriangle: return FOUR_CHAR_CODE("dstr");
        case ControlKindCode::groupbox: return FOUR_CHAR_CODE("grpb");
        case ControlKindCode::checkboxgroupbox: return FOUR_CHAR_CODE("cgrp");
        case ControlKindCode::popupgroupbox: return FOUR_CHAR_CODE("pgrp");
        case ControlKindCode::popuparrow: return FOUR_CHAR_CODE("parr");
        case ControlKindCode::placard: return FOUR_CHAR_CODE("plac");
        case ControlKindCode::windowheader: return FOUR_CHAR_CODE("whed");
        case ControlKindCode::listviewheader: return FOUR_CHAR_CODE("lhed");
        case ControlKindCode::separator: return FOUR_CHAR_CODE("sepa");
        case ControlKindCode::databrowser: return FOUR_CHAR_CODE("datb");
        case ControlKindCode::segmentedview: return FOUR_CHAR_CODE("sgmt");
        case ControlKindCode::edittext: return FOUR_CHAR_CODE("etxt");
        case ControlKindCode::statictext: return FOUR_CHAR_CODE("stxt");
        case ControlKindCode::listbox: return FOUR_CHAR_CODE("lbox");
        case ControlKindCode::custom: return FOUR_CHAR_CODE("cust");
    }
    return 0;
}

const char* kindname(ControlKindCode kind) {
    // Indexed by the number of the kind, with no range check: the names must stand in the order of
    // ControlKindCode, and a new kind needs its name at the same place in this table.
    static const char* names[] = {
        "root", "userpane", "push", "checkbox", "radio", "radiogroup", "bevel", "popup", "round", "slider", "tabs",
        "imagewell", "disclosure", "scrollbar", "progress", "relevance", "littlearrows", "chasingarrows",
        "triangle", "groupbox", "checkgroupbox", "popupgroupbox", "popuparrow", "placard", "windowheader",
        "listheader", "separator", "databrowser", "segmented", "edittext", "statictext", "listbox", "custom",
    };
    return names[size_t(kind)];
}

ScrollBarGeometry scrollgeometry(const Control& c) {
    return scrollbargeometry(c.bounds, c.value, c.minimum, c.maximum, c.viewsize, c.proportional);
}

SliderGeometry slidergeometryof(const Control& c) {
    return slidergeometry(c.bounds, c.value, c.minimum, c.maximum, c.orientation, c.ticks);
}

SInt16 textsize(const Control& c) {
    // The sources are tried in order: an explicit size, the small or mini system font, then the
    // control's own size. With the add flag the size is a difference from 12, so -2 gives 10. A
    // size of 0 or less without that flag counts as not given and falls through to the next
    // source.
    if (c.font.flags & kControlUseSizeMask) {
        if (c.font.flags & kControlAddFontSizeMask) return SInt16(12 + c.font.size);
        if (c.font.size > 0) return c.font.size;
    }
    if (c.font.flags & kControlUseFontMask) {
        switch (c.font.font) {
            case kControlFontSmallSystemFont: case kControlFontSmallBoldSystemFont: return 10;
            case kControlFontMiniSystemFont: return 9;
            default: break;
        }
    }
    switch (c.size) {
        case kControlSizeSmall: return 10;
        case kControlSizeMini: return 9;
        default: return 12;
    }
}

void usefont(const Control& c) {
    SInt16 font = systemFont;
    Style face = 0;
    if (c.font.flags & kControlUseFontMask) {
        // Negative font numbers stand for system fonts of the Control Manager, not for real font
        // ids, so they leave the system font in place except where the view font asks for
        // applFont. Their sizes come from textsize.
        if (c.font.font >= 0) font = c.font.font;
        if (c.font.font == kControlFontSmallBoldSystemFont) face = bold;
        if (c.font.font == kControlFontViewSystemFont) font = applFont;
    }
    // Checked after the font so that an explicit style replaces the bold that the small bold
    // system font brings.
    if (c.font.flags & kControlUseFaceMask) face = Style(c.font.style);
    TextFont(font);
    TextSize(textsize(c));
    TextFace(face);
}

TabsGeometry tabsgeometryof(const Control& c) {
    std::vector<int> widths;
    {
        // Titles are measured in the control's own font, which means changing the current port.
        // Its font, size and face are saved here and put back after the loop, so that asking for
        // geometry, even from hit testing, leaves the port's text settings as they were.
        SInt16 f = GetQDPort() ? GetPortTextFont(GetQDPort()) : 0, s = GetQDPort() ? GetPortTextSize(GetQDPort()) : 12;
        Style y = GetQDPort() ? GetPortTextFace(GetQDPort()) : 0;
        if (GetQDPort()) usefont(c);
        // TextWidth takes a 16-bit length, so a longer name is measured by its first 32767 bytes.
        for (const Tab& t : c.tabs) widths.push_back(TextWidth(t.name.data(), 0, SInt16(std::min<size_t>(t.name.size(), 32767))));
        if (GetQDPort()) TextFont(f), TextSize(s), TextFace(y);
    }
    return tabsgeometry(c.bounds, widths, c.orientation, c.size == kControlSizeSmall || c.size == kControlSizeMini);
}

std::vector<Rect> segmentsof(const Control& c) {
    std::vector<int> widths;
    // A width of 0 tells segmentrects to share out the space, so a stored width has no effect
    // while the segment is automatic.
    for (const Segment& s : c.segments) widths.push_back(s.autowidth ? 0 : s.width);
    return segmentrects(c.bounds, widths);
}

ControlRef groupmemberat(const Control& group, Point p) {
    // Children are tried from the newest back, because a later one is drawn over an earlier one
    // and should win where they overlap. A disabled button is passed over, so one beneath it can
    // still be hit.
    for (auto it = group.children.rbegin(); it != group.children.rend(); ++it) {
        const Control* m = find(*it);
        if (m && m->kind == ControlKindCode::radiobutton && IsControlVisible(*it) && IsControlEnabled(*it) &&
            partat(*m, p) != kControlNoPart)
            return *it;
    }
    return 0;
}

ControlPartCode partat(const Control& c, Point p) {
    // Custom controls and user panes are asked before the bounds are tested, so they may claim a
    // point outside their rectangle or refuse one inside. A pane without a hit test procedure has
    // no parts.
    if (c.kind == ControlKindCode::custom && c.defproc) {
        // The point travels in one number, vertical in the upper 16 bits and horizontal in the
        // lower. The step through UInt16 stops a negative horizontal from filling the upper half:
        // v 2, h -1 gives 0x0002FFFF.
        const SInt32 packed = SInt32(UInt32(UInt16(p.v)) << 16 | UInt16(p.h));
        return ControlPartCode(c.defproc(c.varcode, c.ref, testCntl, packed));
    }
    if (c.kind == ControlKindCode::userpane) return c.paneHit ? c.paneHit(c.ref, p) : ControlPartCode(kControlNoPart);
    if (!PtInRect(p, &c.bounds)) return kControlNoPart;
    switch (c.kind) {
        case ControlKindCode::pushbutton:
        case ControlKindCode::roundbutton:
        case ControlKindCode::disclosurebutton:
        case ControlKindCode::popuparrow: return kControlButtonPart;
        case ControlKindCode::checkbox:
        case ControlKindCode::radiobutton: return kControlCheckBoxPart;
        case ControlKindCode::bevelbutton:
            // A bevel button with a menu pops it up wherever it is pressed.
            if (c.menu || c.menuid) return kControlMenuPart;
            return kControlButtonPart;
        case ControlKindCode::popupbutton: return kControlMenuPart;
        case ControlKindCode::slider: return sliderpart(slidergeometryof(c), c.bounds, p);
        case ControlKindCode::scrollbar: return scrollbarpart(scrollgeometry(c), c.bounds, c.minimum, c.maximum, p);
        case ControlKindCode::littlearrows: return littlearrowspart(c.bounds, p);
        case ControlKindCode::tabs: {
            ControlPartCode part = tabspart(tabsgeometryof(c), p);
            // Parts of a tab control are tab numbers from 1, hence the index one lower. A disabled
            // tab answers no part, as if the point had missed it.
            return part && size_t(part) <= c.tabs.size() && c.tabs[size_t(part) - 1].enabled ? part : ControlPartCode(kControlNoPart);
        }
        case ControlKindCode::segmentedview: {
            std::vector<Rect> rects = segmentsof(c);
            ControlPartCode part = segmentpart(rects, p);
            return part && c.segments[size_t(part) - 1].enabled ? part : ControlPartCode(kControlNoPart);
        }
        case ControlKindCode::imagewell: return kControlImageWellPart;
        case ControlKindCode::disclosuretriangle: return kControlTrianglePart;
        // Only the title strip reacts; the area below belongs to the box's contents. With the top
        // at 100, rows 100 to 117 hit the check box. The popup group box has a strip two pixels
        // higher, rows 100 to 119.
        case ControlKindCode::checkboxgroupbox: return p.v < c.bounds.top + 18 ? ControlPartCode(kControlCheckBoxPart) : ControlPartCode(kControlNoPart);
        case ControlKindCode::popupgroupbox: return p.v < c.bounds.top + 20 ? ControlPartCode(kControlMenuPart) : ControlPartCode(kControlNoPart);
        case ControlKindCode::edittext: return kControlEditTextPart;
        case ControlKindCode::listbox: return kControlListBoxPart;
        case ControlKindCode::databrowser: return kControlLabelPart;
        // A group answers one part for whichever member is hit. The member itself is found by
        // calling groupmemberat again with the same point.
        case ControlKindCode::radiogroup: return groupmemberat(c, p) ? kControlRadioGroupPart : kControlNoPart;
        default: return kControlNoPart;
    }
}

bool parsecntl(std::span<const UInt8> bytes, ControlTemplate& out) {
    constexpr size_t fixed = 22;
    // Both length checks come before the fields are read, and the output is written only after
    // them, so false leaves it untouched. The fixed part is 22 bytes, followed by a Pascal string:
    // a title of 5 characters needs 28 bytes in all. Bytes after the title are ignored.
    if (bytes.size() < fixed + 1) return false;
    auto s16 = [&](size_t at) { return SInt16(UInt16(bytes[at] << 8 | bytes[at + 1])); };
    const size_t titlelength = bytes[fixed];
    if (fixed + 1 + titlelength > bytes.size()) return false;
    out.bounds = Rect{s16(0), s16(2), s16(4), s16(6)};
    out.value = s16(8);
    out.visible = bytes[10] != 0;
    // In the resource the maximum stands before the minimum, the reverse of the order in which
    // NewControl takes them. The fields are read as big-endian numbers byte by byte, so the result
    // does not depend on the machine's byte order.
    out.maximum = s16(12);
    out.minimum = s16(14);
    out.procID = s16(16);
    out.refcon = SInt32(UInt32(bytes[18]) << 24 | UInt32(bytes[19]) << 16 | UInt32(bytes[20]) << 8 | bytes[21]);
    out.title.assign(reinterpret_cast<const char*>(bytes.data() + fixed + 1), titlelength);
    return true;
}

void reset() {
    // Empties the table and the maps together, so that no window keeps an id of a removed control.
    // The records are destroyed directly, without the messages that disposetree sends to custom
    // definitions.
    Table& t = table();
    t.controls.removeif([](ControlRef, Slot&) { return true; });
    t.roots.clear();
    t.focus.clear();
    t.toplevel.clear();
    t.dragtracking.clear();
}

void idle() {
    Table& t = table();
    t.controls.foreach([](ControlRef, Slot& s) {
        Control* c = s.control.get();
        if (!c || !c->animating || !IsValidWindowPtr(c->window) || !IsControlVisible(c->ref)) return;
        // An animation step lasts 4 ticks, about a fifteenth of a second: started at tick 100, a
        // control is at step 2 at tick 109. It is drawn again only when the step has changed, so
        // idle may be called as often as the event loop likes.
        const UInt32 step = (TickCount() - c->animstart) / 4;
        if (step == c->laststep) return;
        c->laststep = step;
        redraw(c->ref);
    });
}

// Finds the earliest tick at which idle would have something to draw, for a caller deciding how
// long to sleep. It passes over the same controls as idle: those not animating, hidden, or in a
// window that is gone. When none is left the answer is false and the caller's tick is unchanged.
bool nextdue(UInt32* tick) {
    bool any = false;
    table().controls.foreach([&](ControlRef, Slot& s) {
        const Control* c = s.control.get();
        if (!c || !c->animating || !IsValidWindowPtr(c->window) || !IsControlVisible(c->ref)) return;
        // The step after the last drawn one begins here: with a start at tick 100 and step 2
        // drawn, the next is due at 112. The signed difference in the comparison below keeps the
        // order right when the tick count wraps.
        const UInt32 next = c->animstart + (c->laststep + 1) * 4;
        if (!any || SInt32(next - *tick) < 0) *tick = next;
        any = true;
    });
    return any;
}

UInt32 animationstep(ControlRef control) {
    Control* c = find(control);
    // Computed from the clock and not from laststep, so a draw for another reason shows the step
    // that is due now. A control that is not animating, or is gone, stands at step 0.
    if (!c || !c->animating) return 0;
    return (TickCount() - c->animstart) / 4;
}

std::string dump(WindowRef window) {
    std::string out;
    // Writes one control as a line, indented two spaces for each level, then its children below
    // it. State that has its usual value is left out, so a plain control's line ends after its
    // range.
    std::function<void(ControlRef, int)> walk = [&](ControlRef ref, int depth) {
        Control* c = find(ref);
        if (!c) return;
        char line[512];
        // The first part of the line is cut to 511 characters by the buffer, so a very long title
        // pushes out the bounds and values after it. What follows is appended to the string and
        // has no such limit.
        std::snprintf(line, sizeof line, "%*s%s \"%s\" [%d,%d,%d,%d] v=%d [%d..%d]", depth * 2, "", kindname(c->kind),
                      c->title.c_str(), c->bounds.left, c->bounds.top, c->bounds.right, c->bounds.bottom,
                      int(c->value), int(c->minimum), int(c->maximum));
        out += line;
        if (c->viewsize) out += " view=" + std::to_string(c->viewsize);
        if (c->hilite) out += " hilite=" + std::to_string(c->hilite);
        if (!c->active) out += " inactive";
        if (!c->enabled) out += " disabled";
        if (!c->visible) out += " hidden";
        if (c->isdefault) out += " default";
        if (c->animating) out += " anim";
        if (c->size) out += " size=" + std::to_string(c->size);
        if (c->menu) out += " menu=" + std::to_string(GetMenuID(c->menu));
        if (c->menuvalue) out += " menuvalue=" + std::to_string(c->menuvalue);
        for (size_t i = 0; i < c->tabs.size(); ++i)
            out += " tab" + std::to_string(i + 1) + "=\"" + c->tabs[i].name + "\"" + (c->tabs[i].enabled ? "" : "-");
        for (size_t i = 0; i < c->segments.size(); ++i)
            out += " seg" + std::to_string(i + 1) + "=\"" + c->segments[i].label + "\":" +
                   std::to_string(c->segments[i].value) + (c->segments[i].enabled ? "" : "-");
        for (const auto& col : c->columns) {
            // The property type is four characters packed into a 32-bit number, highest byte
            // first. The closing 0 makes them a C string.
            char code[5] = {char(col.propertyType >> 24), char(col.propertyType >> 16), char(col.propertyType >> 8),
                            char(col.propertyType), 0};
            out += " col=\"" + col.title + "\":" + code;
        }
        if (c->list) {
            ListBounds cells;
            GetListDataBounds(c->list, &cells);
            out += " cells=" + std::to_string(cells.bottom) + "x" + std::to_string(cells.right);
            std::string selected;
            Cell at{};
            // Collects the selected cells as row numbers from 1. LNextCell moves past each hit,
            // without which LGetSelect would report the same cell forever.
            while (LGetSelect(true, &at, c->list)) {
                selected += (selected.empty() ? "" : ",") + std::to_string(at.v + 1);
                if (!LNextCell(true, true, &at, c->list)) break;
            }
            if (!selected.empty()) out += " sel=" + selected;
        }
        if (c->kind == ControlKindCode::edittext && !c->text.empty())
            out += " text=\"" + c->text + "\" " + std::to_string(c->selstart) + "-" + std::to_string(c->selend);
        if (table().focus.count(c->window) && table().focus[c->window] == ref) out += " focus";
        out += "\n";
        for (ControlRef child : c->children) walk(child, depth + 1);
    };
    // windowcontrols already lists the children, and walk descends on its own. Starting only from
    // controls without a parent keeps a child from being written twice.
    for (ControlRef ref : windowcontrols(window)) {
        Control* c = find(ref);
        if (c && !c->parent) walk(ref, 0);
    }
    return out;
}

} // namespace velcontrols

using velcontrols::Control;
using velcontrols::find;
using velcontrols::redraw;

// --- root and embedding ------------------------------------------------------------------------------

OSErr CreateRootControl(WindowRef window, ControlRef* outControl) {
    if (outControl) *outControl = 0;
    auto& t = velcontrols::table();
    auto it = t.roots.find(window);
    // An entry whose control is gone does not block a new root; it is overwritten further down.
    if (it != t.roots.end() && find(it->second)) return errRootAlreadyExists;
    if (!IsValidWindowPtr(window)) return errInvalidWindowPtr;
    // The root spans nearly the whole 16-bit coordinate range, so it covers the window at whatever
    // size. FindControlUnderMouse passes over roots, which would otherwise be hit wherever nothing
    // else is.
    Rect all{-32767, -32767, 32767, 32767};
    ControlRef ref = 0;
    Control* root = velcontrols::make(window, &all, ControlKindCode::root, &ref);
    if (!root) return memFullErr;
    t.roots[window] = ref;
    // Controls made before the root go into it, in order.
    std::vector<ControlRef> earlier = std::move(t.toplevel[window]);
    t.toplevel.erase(window);
    // Earlier controls keep their bounds, which are window coordinates, and their order, which is
    // also the drawing order. Only top-level ones are moved here; what was embedded in them comes
    // along under them.
    for (ControlRef c : earlier)
        if (Control* child = find(c)) child->parent = ref, root->children.push_back(c);
    if (outControl) *outControl = ref;
    return noErr;
}

OSErr GetRootControl(WindowRef window, ControlRef* control) {
    if (control) *control = 0;
    auto& t = velcontrols::table();
    auto it = t.roots.find(window);
    if (it == t.roots.end() || !find(it->second)) return errNoRootControl;
    if (control) *control = it->second;
    return noErr;
}

OSErr EmbedControl(ControlRef control, ControlRef container) {
    Control* c = find(control);
    Control* into = find(container);
    if (!c || !into) return errInvalidControl;
    // Both controls must share a window, since the tree, the focus and drawing are all kept per
    // window.
    if (c->window != into->window) return errControlIsNotEmbedder;
    // A control never goes into itself or into one of its own children.
    for (Control* up = into; up; up = find(up->parent))
        if (up->ref == control) return errControlIsNotEmbedder;
    // The old place is given up before the new one is taken, or the control would be listed twice,
    // drawn twice and found twice. It goes to the end of the container's children, so it is drawn
    // over the ones already there. Its bounds stay the same.
    velcontrols::detach(*c);
    c->parent = container;
    into->children.push_back(control);
    return noErr;
}

OSErr GetSuperControl(ControlRef control, ControlRef* parent) {
    Control* c = find(control);
    if (parent) *parent = 0;
    if (!c) return errInvalidControl;
    // A control at the top of its window has no parent to report, which is answered as
    // errNoRootControl and applies to the root itself too.
    if (!c->parent) return errNoRootControl;
    if (parent) *parent = c->parent;
    return noErr;
}

OSErr CountSubControls(ControlRef control, UInt16* numChildren) {
    Control* c = find(control);
    if (numChildren) *numChildren = 0;
    if (!c) return errInvalidControl;
    if (numChildren) *numChildren = UInt16(c->children.size());
    return noErr;
}

OSErr GetIndexedSubControl(ControlRef control, UInt16 index, ControlRef* outSub) {
    Control* c = find(control);
    if (outSub) *outSub = 0;
    if (!c) return errInvalidControl;
    // Sub-controls are numbered from 1 in drawing order, up to the number CountSubControls
    // reports.
    if (index < 1 || index > c->children.size()) return paramErr;
    if (outSub) *outSub = c->children[index - 1];
    return noErr;
}

// --- creation ----------------------------------------------------------------------------------------

namespace {

Control* withvalues(Control* c, SInt32 value, SInt32 minimum, SInt32 maximum) {
    // Null passes straight through, so constructors can wrap this around make and test for failure
    // once. The range is set along with the value and then clamped: a value of 5 in a range of 0
    // to 2 starts as 2.
    if (!c) return c;
    c->value = value, c->minimum = minimum, c->maximum = maximum;
    velcontrols::clamp(*c);
    return c;
}

OSStatus result(Control* c) { return c ? noErr : OSStatus(paramErr); }

// Both 0 and the popup button's "no menu" number mean that no menu is wanted, and neither is
// looked up.
MenuRef menuof(SInt16 menuID) { return menuID && menuID != kControlPopupButtonNoMenuID ? GetMenuHandle(menuID) : 0; }

} // namespace

ControlRef NewControl(WindowRef window, const Rect* bounds, ConstStr255Param title, Boolean visible, SInt16 value,
                      SInt16 minimum, SInt16 maximum, SInt16 procID, SRefCon refCon) {
    ControlKindCode kind = ControlKindCode::pushbutton;
    // Tab ids are tested by range before the general switch, since their low bits do not mean a
    // variant there. Size and direction are packed into the id: offsets 4 and 5 from the first tab
    // id both give direction 2.
    if (procID >= kControlTabLargeNorthProc && procID <= kControlTabSmallWestProc) {
        // Tab variants: direction in the middle bits, small in the lowest; the value is the tab chosen.
        ControlRef ref = 0;
        // A control that cannot be made stays 0, the answer.
        (void)CreateTabsControl(window, bounds, (procID & 1) ? kControlSizeSmall : kControlSizeNormal,
                                UInt16((procID - kControlTabLargeNorthProc) / 2), 0, nullptr, &ref);
        if (Control* c = find(ref)) {
            c->title = velcontrols::fromp(title), c->refcon = refCon, c->visible = visible;
            // The classic call has no tab count, so the maximum is taken as one, held between 0
            // and 1000. The tabs start without names and the range becomes 1 to the count, or 0 to
            // 0 when there are none.
            c->tabs.resize(size_t(std::clamp<int>(maximum, 0, 1000)));
            withvalues(c, value, c->tabs.empty() ? 0 : 1, SInt32(c->tabs.size()));
        }
        return ref;
    }
    // For a list box the value parameter is not a value but the id of the 'ldes' resource that
    // describes the list.
    if (procID == kControlListBoxProc || procID == kControlListBoxAutoSizeProc)
        return bounds ? velcontrols::newlistbox(window, *bounds, procID == kControlListBoxAutoSizeProc, value, visible,
                                                refCon, velcontrols::fromp(title))
                      : ControlRef{};
    // The low three bits of a classic id are the variant, so they are masked off to find the
    // family. In family 0 the full id tells check box and radio button from push button. A family
    // that is not listed gives a push button.
    switch (procID & ~7) {
        case scrollBarProc: kind = ControlKindCode::scrollbar; break;
        case kControlScrollBarProc: kind = ControlKindCode::scrollbar; break;
        case popupMenuProc: kind = ControlKindCode::popupbutton; break;
        case 0:
            kind = procID == checkBoxProc ? ControlKindCode::checkbox
                 : procID == radioButProc ? ControlKindCode::radiobutton : ControlKindCode::pushbutton;
            break;
        default: break;
    }
    ControlRef ref = 0;
    Control* c = velcontrols::make(window, bounds, kind, &ref);
    if (!c) return 0;
    c->title = velcontrols::fromp(title);
    c->refcon = refCon;
    c->varcode = SInt16(procID & 7);
    c->visible = visible;
    if (kind == ControlKindCode::scrollbar) {
        // Live tracking belongs to one id alone, so it is tested against the full id and not the
        // family.
        c->live = procID == kControlScrollBarLiveProc;
        c->proportional = procID != scrollBarProc;  // the classic bar keeps a square thumb
    }
    if (kind == ControlKindCode::popupbutton) {
        // The classic popup takes its menu id as the minimum.
        c->menuid = minimum;
        // Once the menu id is taken from the minimum, the range is replaced by 1 to the number of
        // items. Without a menu the maximum of 0 is raised to 1 by the clamp, so the value is 1.
        // The return skips the general withvalues below, which would put the menu id back as the
        // minimum.
        c->menu = menuof(minimum);
        c->minimum = 1;
        c->maximum = c->menu ? CountMenuItems(c->menu) : 0;
        c->value = value;
        velcontrols::clamp(*c);
        return ref;
    }
    withvalues(c, value, minimum, maximum);
    return ref;
}

ControlRef GetNewControl(SInt16 resourceID, WindowRef owner) {
    Handle h = GetResource(FOUR_CHAR_CODE("CNTL"), resourceID);
    if (!h) return 0;
    Size size = 0;
    const UInt8* bytes = derefreadsize(h, &size);
    ControlTemplate t;
    // The template holds its own copy of the title, so the resource can be released before the
    // control is made, on the failing path as well. An unreadable resource answers 0 like a
    // missing one.
    const bool ok = bytes && velcontrols::parsecntl(std::span<const UInt8>(bytes, size_t(std::max<Size>(0, size))), t);
    ReleaseResource(h);
    if (!ok) return 0;
    Str255 title;
    // NewControl wants a Pascal string, whose length must fit its first byte, so the title is cut
    // at 255.
    title[0] = UInt8(std::min<size_t>(t.title.size(), 255));
    std::memcpy(title + 1, t.title.data(), title[0]);
    return NewControl(owner, &t.bounds, title, t.visible, t.value, t.minimum, t.maximum, t.procID, t.refcon);
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* bounds, UInt32 features, ControlRef* outControl) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::userpane, outControl);
    if (c) c->features = features;
    return result(c);
}

OSStatus CreateCustomControl(WindowRef window, const Rect* bounds, ControlDefProcPtr defProc, SInt16 varCode,
                             ControlRef* outControl) {
    if (!defProc) return paramErr;
    Control* c = velcontrols::make(window, bounds, ControlKindCode::custom, outControl);
    if (!c) return paramErr;
    c->defproc = defProc;
    c->varcode = varCode;
    const ControlRef ref = c->ref;
    // The definition is told to set itself up before it is asked for its features, with the id
    // already valid. It may dispose the control during that call, so the record is looked up
    // again. The features are stored once here; later code tests the stored bits and does not ask
    // again.
    defProc(varCode, ref, initCntl, 0);
    if ((c = find(ref))) c->features = UInt32(defProc(varCode, ref, kControlMsgGetFeatures, 0));
    return noErr;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, const std::string& title, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::pushbutton, out);
    if (c) c->title = title, c->maximum = 1;
    return result(c);
}

OSStatus CreatePushButtonWithIconControl(WindowRef window, const Rect* bounds, const std::string& title,
                                         const ControlButtonContentInfo* icon, UInt16 iconAlignment,
                                         ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::pushbutton, out);
    if (!c) return paramErr;
    c->title = title, c->maximum = 1;
    if (icon) c->content = *icon;
    c->iconalign = iconAlignment;
    return noErr;
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* bounds, const std::string& title, SInt32 value,
                               Boolean autoToggle, ControlRef* out) {
    // The range reaches 2, one above on, for the mixed state. The radio button and the check group
    // box use the same range, while the disclosure button and triangle stop at 1.
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::checkbox, out), value, 0, 2);
    if (c) c->title = title, c->autotoggle = autoToggle;
    return result(c);
}

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* bounds, const std::string& title, SInt32 value,
                                  Boolean autoToggle, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::radiobutton, out), value, 0, 2);
    if (c) c->title = title, c->autotoggle = autoToggle;
    return result(c);
}

OSStatus CreateRadioGroupControl(WindowRef window, const Rect* bounds, ControlRef* out) {
    return result(velcontrols::make(window, bounds, ControlKindCode::radiogroup, out));
}

OSStatus CreateBevelButtonControl(WindowRef window, const Rect* bounds, const std::string& title, UInt16 thickness,
                                  UInt16 behavior, const ControlButtonContentInfo* content, SInt16 menuID,
                                  UInt16 menuBehavior, UInt16 menuPlacement, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::bevelbutton, out);
    if (!c) return paramErr;
    c->title = title;
    c->thickness = thickness;
    // Button and menu behavior share one field, so their bits must not overlap.
    c->behavior = UInt16(behavior | menuBehavior);
    if (content) c->content = *content;
    c->menuid = menuID;
    c->menu = menuof(menuID);
    c->menuplacement = menuPlacement;
    c->maximum = 2;  // the mixed state, above on
    return noErr;
}

OSStatus CreateRoundButtonControl(WindowRef window, const Rect* bounds, ControlSize size,
                                  const ControlButtonContentInfo* content, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::roundbutton, out);
    if (!c) return paramErr;
    c->size = size;
    if (content) c->content = *content;
    c->maximum = 1;
    return noErr;
}

OSStatus CreatePopupButtonControl(WindowRef window, const Rect* bounds, const std::string& title, SInt16 menuID,
                                  Boolean variableWidth, SInt16, SInt16 titleJustification, Style titleStyle,
                                  ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::popupbutton, out);
    if (!c) return paramErr;
    c->title = title;
    c->menuid = menuID;
    c->menu = menuof(menuID);
    c->textalign = titleJustification;
    c->font.style = titleStyle;
    // The behavior field holds a different thing for each kind: for popups 1 means a title of
    // variable width, for bevel buttons it is a set of behavior bits.
    c->behavior = variableWidth ? 1 : 0;
    c->minimum = 1;
    // The value is an item number, so the range follows the menu's item count. It is counted once
    // here, so items added to the menu later do not widen the range until the menu is set again
    // through accessdata.
    c->maximum = c->menu ? CountMenuItems(c->menu) : 0;
    c->value = 1;
    velcontrols::clamp(*c);
    return noErr;
}

OSStatus CreateSliderControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                             UInt16 orientation, UInt16 numTickMarks, Boolean liveTracking,
                             ControlActionProcPtr action, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::slider, out), value,
                                         minimum, maximum);
    if (!c) return paramErr;
    c->orientation = orientation, c->ticks = numTickMarks, c->live = liveTracking, c->action = action;
    return noErr;
}

OSStatus CreateTabsControl(WindowRef window, const Rect* bounds, UInt16 size, UInt16 direction, UInt16 numTabs,
                           const ControlTabInfoRec* tabArray, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::tabs, out);
    if (!c) return paramErr;
    c->size = size;
    c->orientation = direction;
    // Without an array the tabs are made with empty names, which can be set afterwards by
    // kControlTabInfoTag. The first tab is chosen at the start; with no tabs the value and range
    // are 0.
    for (UInt16 i = 0; i < numTabs; ++i) {
        velcontrols::Tab t;
        if (tabArray) t.name = velcontrols::fromp(tabArray[i].name);
        c->tabs.push_back(t);
    }
    withvalues(c, numTabs ? 1 : 0, numTabs ? 1 : 0, numTabs);
    return noErr;
}

OSStatus CreateImageWellControl(WindowRef window, const Rect* bounds, const ControlButtonContentInfo* content,
                                ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::imagewell, out);
    if (c && content) c->content = *content;
    return result(c);
}

OSStatus CreateDisclosureButtonControl(WindowRef window, const Rect* bounds, SInt32 value, Boolean autoToggles,
                                       ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::disclosurebutton, out),
                                         value, 0, 1);
    if (c) c->autotoggle = autoToggles;
    return result(c);
}

OSStatus CreateScrollBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                SInt32 viewSize, Boolean liveTracking, ControlActionProcPtr action, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::scrollbar, out), value,
                                         minimum, maximum);
    // Failure is split in two here: a bad window has its own error, and anything else is a
    // parameter error. The other constructors answer paramErr for both.
    if (!c) return IsValidWindowPtr(window) ? OSStatus(paramErr) : OSStatus(errInvalidWindowPtr);
    c->viewsize = viewSize, c->live = liveTracking, c->action = action;
    return noErr;
}

OSStatus CreateProgressBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                  Boolean indeterminate, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::progressbar, out), value,
                                         minimum, maximum);
    if (c) c->indeterminate = indeterminate;
    return result(c);
}

OSStatus CreateRelevanceBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                   ControlRef* out) {
    return result(withvalues(velcontrols::make(window, bounds, ControlKindCode::relevancebar, out), value,
                                          minimum, maximum));
}

OSStatus CreateLittleArrowsControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum, SInt32 maximum,
                                   SInt32 increment, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::littlearrows, out), value,
                                         minimum, maximum);
    if (c) c->increment = increment;
    return result(c);
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* bounds, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::chasingarrows, out);
    // These arrows turn from the moment they are made: with the flag set, idle draws them again at
    // each step and nextdue asks to be woken for them.
    if (c) c->animating = true;
    return result(c);
}

OSStatus CreateDisclosureTriangleControl(WindowRef window, const Rect* bounds, UInt16 orientation,
                                         const std::string& title, SInt32 initialValue, Boolean drawTitle,
                                         Boolean autoToggles, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::disclosuretriangle, out),
                                         initialValue, 0, 1);
    if (!c) return paramErr;
    c->orientation = orientation, c->title = title, c->drawtitle = drawTitle, c->autotoggle = autoToggles;
    // The last value starts equal to the value, so a new triangle does not look as if it had just
    // been turned.
    c->lastvalue = c->value;
    return noErr;
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title, Boolean primary,
                               ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::groupbox, out);
    if (c) c->title = title, c->primary = primary;
    return result(c);
}

OSStatus CreateCheckGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title,
                                    SInt32 initialValue, Boolean primary, Boolean autoToggle, ControlRef* out) {
    Control* c = withvalues(velcontrols::make(window, bounds, ControlKindCode::checkboxgroupbox, out),
                                         initialValue, 0, 2);
    if (c) c->title = title, c->primary = primary, c->autotoggle = autoToggle;
    return result(c);
}

OSStatus CreatePopupGroupBoxControl(WindowRef window, const Rect* bounds, const std::string& title, Boolean primary,
                                    SInt16 menuID, Boolean variableWidth, SInt16, SInt16 titleJustification,
                                    Style titleStyle, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::popupgroupbox, out);
    if (!c) return paramErr;
    c->title = title, c->primary = primary, c->menuid = menuID, c->menu = menuof(menuID);
    c->behavior = variableWidth ? 1 : 0, c->textalign = titleJustification, c->font.style = titleStyle;
    withvalues(c, 1, 1, c->menu ? CountMenuItems(c->menu) : 0);
    return noErr;
}

OSStatus CreatePopupArrowControl(WindowRef window, const Rect* bounds, UInt16 orientation, UInt16 size,
                                 ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::popuparrow, out);
    if (c) c->orientation = orientation, c->size = size;
    return result(c);
}

OSStatus CreatePlacardControl(WindowRef window, const Rect* bounds, ControlRef* out) {
    return result(velcontrols::make(window, bounds, ControlKindCode::placard, out));
}

OSStatus CreateWindowHeaderControl(WindowRef window, const Rect* bounds, Boolean isListHeader, ControlRef* out) {
    return result(velcontrols::make(window, bounds,
                                    isListHeader ? ControlKindCode::listviewheader : ControlKindCode::windowheader, out));
}

OSStatus CreateSeparatorControl(WindowRef window, const Rect* bounds, ControlRef* out) {
    return result(velcontrols::make(window, bounds, ControlKindCode::separator, out));
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, const std::string& text,
                                 const ControlFontStyleRec* style, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::statictext, out);
    if (!c) return paramErr;
    c->text = text;
    if (style) c->font = *style;
    return noErr;
}

OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, const std::string& text, Boolean isPassword,
                               const ControlFontStyleRec* style, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::edittext, out);
    if (!c) return paramErr;
    c->text = text, c->password = isPassword;
    // The caret starts behind the text, with nothing selected. Positions are 16-bit numbers, so it
    // stops at 32767 in a longer text.
    c->selstart = c->selend = SInt16(std::min<size_t>(text.size(), 32767));
    if (style) c->font = *style;
    return noErr;
}

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* bounds, OSType style, ControlRef* out) {
    // The style is checked before the control is made, so an unknown one leaves no half-made
    // control in the window.
    if (style != kDataBrowserListView && style != kDataBrowserColumnView) return paramErr;
    Control* c = velcontrols::make(window, bounds, ControlKindCode::databrowser, out);
    if (c) c->browserstyle = style;
    return result(c);
}

OSStatus CreateSegmentedViewControl(WindowRef window, const Rect* bounds, UInt32 count, ControlRef* out) {
    Control* c = velcontrols::make(window, bounds, ControlKindCode::segmentedview, out);
    if (!c) return paramErr;
    // Setting the count also sets the range, the value and the segments that are on, so a new view
    // with 3 segments comes out with a range of 1 to 3 and the first one chosen.
    return HISegmentedViewSetSegmentCount(c->ref, count);
}

void DisposeControl(ControlRef control) {
    Control* c = find(control);
    if (!c) return;
    // The area is marked for update while the bounds can still be read. The window's next update
    // then repaints what lay under the control. Children are disposed along with it.
    if (c->visible) {
        Rect b = c->bounds;
        InvalWindowRect(c->window, &b);
    }
    velcontrols::disposetree(control);
}

void KillControls(WindowRef window) {
    auto& t = velcontrols::table();
    std::vector<ControlRef> all;
    // Ids are gathered before anything is removed, so the table is not changed while it is being
    // walked. The comparison uses the stored window and not find, so controls are collected even
    // when the window is no longer valid.
    t.controls.foreach([&](ControlRef ref, velcontrols::Slot& s) {
        if (s.control && s.control->window == window) all.push_back(ref);
    });
    // Lists go first, while the controls still exist, as in disposetree. Scroll bars that leave
    // with their list are then simply missing in the second loop, which looks each id up before it
    // releases it.
    for (ControlRef ref : all) {
        if (Control* c = find(ref); c && c->list) {
            const ListHandle list = c->list;
            c->list = 0;
            LDispose(list);
        }
    }
    for (ControlRef ref : all) {
        if (velcontrols::Slot* s = velcontrols::slotof(ref)) {
            velhandlers::droptarget(GetControlEventTarget(ref));
            (void)s;
            velcontrols::release(ref);
        }
    }
    t.roots.erase(window);
    t.focus.erase(window);
    t.toplevel.erase(window);
    t.dragtracking.erase(window);
}

WindowRef GetControlOwner(ControlRef control) {
    Control* c = find(control);
    return c ? c->window : 0;
}

Boolean IsValidControlHandle(ControlRef control) { return find(control) != nullptr; }

OSStatus GetControlKind(ControlRef control, ControlKind* outKind) {
    Control* c = find(control);
    if (!c || !outKind) return errInvalidControl;
    // One signature stands for the whole Control Manager; the kind code next to it tells the
    // controls apart.
    outKind->signature = FOUR_CHAR_CODE("appl");
    outKind->kind = velcontrols::kindsignature(c->kind);
    return noErr;
}

// --- values --------------------------------------------------------------------------------------------

namespace {
// Runs a change of a control's values and draws it again when they changed.
template <class Fn> void change(ControlRef control, Fn&& fn) {
    Control* c = find(control);
    if (!c) return;
    // The old numbers are kept to be compared after the clamp, so a change that is clamped away
    // draws nothing: setting 150 on a control that stands at its maximum of 100 has no visible
    // effect.
    const SInt32 value = c->value, minimum = c->minimum, maximum = c->maximum, viewsize = c->viewsize;
    fn(*c);
    velcontrols::clamp(*c);
    // The value counts the group's children from 1, whatever their kind: with a label as first
    // child, the first button answers to 2. The members are set directly, without a change call
    // each, and are brought into line even when the group's own value stayed the same.
    if (c->kind == ControlKindCode::radiogroup) {
        // A radio group turns on the member of its value and the others off.
        for (size_t i = 0; i < c->children.size(); ++i)
            if (Control* m = find(c->children[i]))
                if (m->kind == ControlKindCode::radiobutton) m->value = SInt32(i + 1) == c->value ? 1 : 0;
    }
    if (c->kind == ControlKindCode::segmentedview && c->value != value) velcontrols::showsegmentvalue(*c);
    // The definition hears of a new value before the control is drawn, so it can prepare what it
    // draws. A change of the range alone is not announced.
    if (c->defproc && c->value != value) c->defproc(c->varcode, control, kControlMsgSubValueChanged, 0);
    if (c->value != value || c->minimum != minimum || c->maximum != maximum || c->viewsize != viewsize) redraw(control);
}
} // namespace

void SetControl32BitValue(ControlRef control, SInt32 value) { change(control, [&](Control& c) { c.value = value; }); }
SInt32 GetControl32BitValue(ControlRef control) {
    Control* c = find(control);
    return c ? c->value : 0;
}
void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
    change(control, [&](Control& c) {
        c.minimum = minimum;
        // A raised minimum pushes the maximum up with it: 0 to 10 with a new minimum of 20 becomes
        // 20 to 20, and the value follows.
        if (c.maximum < minimum) c.maximum = minimum;
    });
}
SInt32 GetControl32BitMinimum(ControlRef control) {
    Control* c = find(control);
    return c ? c->minimum : 0;
}
void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
    change(control, [&](Control& c) {
        c.maximum = maximum;
        // A lowered maximum pulls the minimum down: 5 to 10 with a new maximum of 3 becomes 3 to
        // 3. Without this line the clamp in change would lift the maximum back to 5 and the call
        // would have no lasting effect.
        if (c.minimum > maximum) c.minimum = maximum;
    });
}
SInt32 GetControl32BitMaximum(ControlRef control) {
    Control* c = find(control);
    return c ? c->maximum : 0;
}
void SetControlViewSize(ControlRef control, SInt32 viewSize) {
    change(control, [&](Control& c) { c.viewsize = viewSize; });
}
SInt32 GetControlViewSize(ControlRef control) {
    Control* c = find(control);
    return c ? c->viewsize : 0;
}

void SetControlTitle(ControlRef control, ConstStr255Param title) {
    SetControlTitleText(control, velcontrols::fromp(title));
}

void GetControlTitle(ControlRef control, Str255 title) {
    if (!title) return;
    Control* c = find(control);
    // Cut to 255 characters, what a Pascal string can hold; the full title is available from
    // GetControlTitleText. A control that is gone gives an empty title, so the caller's buffer is
    // filled either way.
    const std::string t = c ? c->title.substr(0, 255) : std::string();
    title[0] = UInt8(t.size());
    std::memcpy(title + 1, t.data(), t.size());
}

OSStatus SetControlTitleText(ControlRef control, const std::string& title) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    // An unchanged title returns before the redraw, so a program may set the same title repeatedly
    // without flicker.
    if (c->title == title) return noErr;
    c->title = title;
    redraw(control);
    return noErr;
}

std::string GetControlTitleText(ControlRef control) {
    Control* c = find(control);
    return c ? c->title : std::string();
}

void SetControlReference(ControlRef control, SRefCon data) {
    if (Control* c = find(control)) c->refcon = data;
}
SRefCon GetControlReference(ControlRef control) {
    Control* c = find(control);
    return c ? c->refcon : 0;
}
void SetControlAction(ControlRef control, ControlActionProcPtr action) {
    if (Control* c = find(control)) c->action = action;
}
ControlActionProcPtr GetControlAction(ControlRef control) {
    Control* c = find(control);
    return c ? c->action : nullptr;
}

// --- geometry and visibility ----------------------------------------------------------------------------

Rect* GetControlBounds(ControlRef control, Rect* bounds) {
    Control* c = find(control);
    // The caller's rectangle is written in either case, empty for a control that is gone. The same
    // pointer is returned so that the call can be used inside an expression.
    if (bounds) *bounds = c ? c->bounds : Rect{};
    return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds) {
    Control* c = find(control);
    if (!c || !bounds) return;
    if (std::memcmp(&c->bounds, bounds, sizeof(Rect)) == 0) return;
    const Rect old = c->bounds;
    // Children move along with their container.
    const SInt16 dh = SInt16(bounds->left - old.left), dv = SInt16(bounds->top - old.top);
    c->bounds = *bounds;
    if (c->kind != ControlKindCode::root && (dh || dv)) {
        // Bounds are window coordinates at every level, so the same offset is applied to the whole
        // subtree and not just to the direct children. The root is left out, since resizing it
        // must not drag the window's contents along.
        std::function<void(Control&)> shift = [&](Control& parent) {
            for (ControlRef child : parent.children)
                if (Control* k = find(child)) OffsetRect(&k->bounds, dh, dv), shift(*k);
        };
        shift(*c);
    }
    // The list keeps a view rectangle of its own, which has to be set from the new bounds before
    // the control is drawn.
    velcontrols::placelist(*c);
    if (IsControlVisible(control)) {
        // The old place is marked for update, because what was under the control shows again
        // there. The new place is drawn at once.
        InvalWindowRect(c->window, &old);
        redraw(control);
    }
}

void MoveControl(ControlRef control, SInt16 h, SInt16 v) {
    Control* c = find(control);
    if (!c) return;
    Rect r = c->bounds;
    OffsetRect(&r, SInt16(h - r.left), SInt16(v - r.top));
    SetControlBounds(control, &r);
}

void SizeControl(ControlRef control, SInt16 w, SInt16 h) {
    Control* c = find(control);
    if (!c) return;
    Rect r = c->bounds;
    r.right = SInt16(r.left + w), r.bottom = SInt16(r.top + h);
    SetControlBounds(control, &r);
}

OSErr SetControlVisibility(ControlRef control, Boolean visible, Boolean draw) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    if (c->visible == bool(visible)) return noErr;
    // Read before the flag changes, since afterwards the answer would be false. A control inside a
    // hidden container was not on the screen, so its place must not be erased.
    const bool shown = IsControlVisible(control);
    c->visible = visible;
    // Without drawing only the flag changes. The caller then has to see to it that the window is
    // updated, as newlistbox does for a box that has not been shown yet.
    if (draw) {
        if (visible) {
            redraw(control);
        } else {
            // The control leaves the window: its place is erased to the
            // window's background, and what lies under it is drawn again.
            const Rect b = c->bounds;
            if (shown)
                if (GrafPtr port = GetWindowPort(c->window)) {
                    PortGuard guard(port);
                    EraseRect(&b);
                }
            InvalWindowRect(c->window, &b);
        }
    }
    return noErr;
}

void ShowControl(ControlRef control) { SetControlVisibility(control, true, true); }
void HideControl(ControlRef control) { SetControlVisibility(control, false, true); }

Boolean IsControlVisible(ControlRef control) {
    // A hidden container hides what is in it, though the children keep their own flags and
    // reappear with it. An id that names no control does not enter the loop, and the lookup after
    // it turns that case into false.
    for (Control* c = find(control); c; c = find(c->parent))
        if (!c->visible) return false;
    return find(control) != nullptr;
}

void HiliteControl(ControlRef control, ControlPartCode hiliteState) {
    Control* c = find(control);
    if (!c) return;
    ControlPartCode before = c->hilite;
    bool activebefore = c->active, enabledbefore = c->enabled;
    // Two part codes are really states and clear the pressed part. An ordinary part, 0 included,
    // switches the control back to active and enabled as well as setting the highlight, so
    // HiliteControl with 0 also revives a control that was disabled.
    if (hiliteState == kControlInactivePart) c->active = false, c->hilite = 0;
    else if (hiliteState == kControlDisabledPart) c->enabled = false, c->hilite = 0;
    else c->active = true, c->enabled = true, c->hilite = hiliteState;
    if (before != c->hilite || activebefore != c->active || enabledbefore != c->enabled) redraw(control);
}

ControlPartCode GetControlHilite(ControlRef control) {
    Control* c = find(control);
    if (!c) return 0;
    // Reported in the same codes HiliteControl takes. Inactive is tested first, so a control that
    // is both inactive and disabled is reported as inactive. Only the control's own flags count
    // here, not those of its parents.
    if (!c->active) return kControlInactivePart;
    if (!c->enabled) return kControlDisabledPart;
    return c->hilite;
}

OSErr ActivateControl(ControlRef control) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    // A pane's procedure and the redraw run only on a real change, so repeated calls are harmless.
    // The procedure may dispose the pane; the redraw after it goes by id and not through the
    // record.
    if (!c->active) {
        c->active = true;
        if (c->kind == ControlKindCode::userpane && c->paneActivate) c->paneActivate(control, true);
        redraw(control);
    }
    return noErr;
}

OSErr DeactivateControl(ControlRef control) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    if (c->active) {
        // The pressed part is cleared too, so a control that is deactivated during a press does
        // not come back looking pressed. DisableControl does the same, whereas the calls that
        // switch a control on have nothing to clear.
        c->active = false, c->hilite = 0;
        if (c->kind == ControlKindCode::userpane && c->paneActivate) c->paneActivate(control, false);
        redraw(control);
    }
    return noErr;
}

Boolean IsControlActive(ControlRef control) {
    Control* c = find(control);
    if (!c) return false;
    // Inactivity is inherited like invisibility: one inactive container is enough, and the child's
    // own flag stays untouched for the time its container becomes active again.
    for (; c; c = find(c->parent))
        if (!c->active) return false;
    return true;
}

OSStatus EnableControl(ControlRef control) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    if (!c->enabled) c->enabled = true, redraw(control);
    return noErr;
}

OSStatus DisableControl(ControlRef control) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    if (c->enabled) c->enabled = false, c->hilite = 0, redraw(control);
    return noErr;
}

Boolean IsControlEnabled(ControlRef control) {
    for (Control* c = find(control); c; c = find(c->parent))
        if (!c->enabled) return false;
    return find(control) != nullptr;
}

Boolean IsControlHilited(ControlRef control) {
    Control* c = find(control);
    // Unlike IsControlActive, this looks at the control's own flags and does not ask its parents.
    return c && c->hilite != 0 && c->active && c->enabled;
}

OSErr GetBestControlRect(ControlRef control, Rect* outRect, SInt16* outBaseLineOffset) {
    Control* c = find(control);
    if (!c || !outRect) return errInvalidControl;
    if (c->kind == ControlKindCode::custom && c->defproc && (c->features & kControlSupportsCalcBestRect)) {
        // The record starts with the present size, so a definition that leaves it alone keeps that
        // size. Since the definition may dispose the control, the record is found again before its
        // bounds are read.
        ControlCalcSizeRec size{SInt16(c->bounds.bottom - c->bounds.top), SInt16(c->bounds.right - c->bounds.left), 0};
        c->defproc(c->varcode, control, kControlMsgCalcBestRect, reinterpret_cast<intptr_t>(&size));
        if (!(c = find(control))) return errInvalidControl;
        *outRect = Rect{c->bounds.top, c->bounds.left, SInt16(c->bounds.top + size.height), SInt16(c->bounds.left + size.width)};
        if (outBaseLineOffset) *outBaseLineOffset = size.baseLine;
        return noErr;
    }
    // Measured with the control's font in the current port (or the system font without one).
    int titlewidth = 0, ascent = 9, descent = 3;
    GrafPtr port = GetQDPort();
    // The measurement changes the port's font, size and face, so they are saved here and restored
    // in each branch that sets them. With no current port the title width counts as 0 and the
    // ascent and descent keep the defaults above.
    SInt16 savedfont = port ? GetPortTextFont(port) : 0, savedsize = port ? GetPortTextSize(port) : 12;
    Style savedface = port ? GetPortTextFace(port) : 0;
    if (port) {
        velcontrols::usefont(*c);
        FontInfo info;
        GetFontInfo(&info);
        ascent = info.ascent, descent = info.descent;
        std::string longest = c->title;
        // A control with a menu must have room for its widest item, whichever is chosen now, so
        // the title only sets the starting width to beat. A popup button shows its title beside
        // the item, and so the title's width and a gap of 4 are added on top.
        if ((c->kind == ControlKindCode::popupbutton || c->kind == ControlKindCode::bevelbutton) && c->menu) {
            for (UInt16 i = 1; i <= CountMenuItems(c->menu); ++i) {
                Str255 item;
                GetMenuItemText(c->menu, i, item);
                std::string s(reinterpret_cast<const char*>(item + 1), item[0]);
                if (TextWidth(s.data(), 0, SInt16(std::min<size_t>(s.size(), 32767))) > TextWidth(longest.data(), 0, SInt16(std::min<size_t>(longest.size(), 32767))))
                    longest = s;
            }
            titlewidth = TextWidth(longest.data(), 0, SInt16(std::min<size_t>(longest.size(), 32767)));
            if (!c->title.empty() && c->kind == ControlKindCode::popupbutton)
                titlewidth += TextWidth(c->title.data(), 0, SInt16(std::min<size_t>(c->title.size(), 32767))) + 4;
        } else {
            titlewidth = TextWidth(c->title.data(), 0, SInt16(std::min<size_t>(c->title.size(), 32767)));
        }
        TextFont(savedfont), TextSize(savedsize), TextFace(savedface);
    }
    const bool small = c->size == kControlSizeSmall || c->size == kControlSizeMini;
    int width = c->bounds.right - c->bounds.left, height = c->bounds.bottom - c->bounds.top;
    switch (c->kind) {
        // A title 50 wide gives a button of 78, and one 30 wide gives 70, the least width. A case
        // not listed keeps the width and height it has now.
        case ControlKindCode::pushbutton: width = std::max(titlewidth + 28, 70), height = small ? 17 : 20; break;
        case ControlKindCode::checkbox:
        case ControlKindCode::radiobutton: width = titlewidth + 20, height = small ? 14 : 16; break;
        case ControlKindCode::popupbutton: width = titlewidth + 30, height = small ? 17 : 20; break;
        case ControlKindCode::bevelbutton: width = titlewidth + (c->menu ? 28 : 12), height = std::max(20, ascent + descent + 6); break;
        case ControlKindCode::littlearrows: width = 13, height = 22; break;
        case ControlKindCode::disclosuretriangle: width = 12, height = 12; break;
        case ControlKindCode::disclosurebutton: width = 21, height = 20; break;
        case ControlKindCode::chasingarrows: width = 16, height = 16; break;
        case ControlKindCode::segmentedview: {
            int total = 0;
            if (port) {
                velcontrols::usefont(*c);
                // Each segment gets its label plus 16, but at least 24: a label of 5 gives 24 and
                // one of 30 gives 46.
                for (const auto& s : c->segments) total += std::max(TextWidth(s.label.data(), 0, SInt16(std::min<size_t>(s.label.size(), 32767))) + 16, 24);
                TextFont(savedfont), TextSize(savedsize), TextFace(savedface);
            }
            width = total, height = small ? 18 : 22;
            break;
        }
        case ControlKindCode::scrollbar: {
            // Only the thickness is fixed, to 15 or 11, and the length stays as it is. A square
            // bar counts as horizontal, as the comparison is strict.
            const bool vertical = height > width;
            if (vertical) width = small ? 11 : 15; else height = small ? 11 : 15;
            break;
        }
        default: break;
    }
    *outRect = Rect{c->bounds.top, c->bounds.left, SInt16(c->bounds.top + height), SInt16(c->bounds.left + width)};
    // The baseline is measured from the bottom edge and so is negative. With a height of 20, an
    // ascent of 9 and a descent of 3, the text leaves 8, half of that is 4, and the offset is -7.
    if (outBaseLineOffset) *outBaseLineOffset = SInt16(-((height - ascent - descent) / 2 + descent));
    return noErr;
}

OSStatus GetControlRegion(ControlRef control, ControlPartCode part, RgnHandle outRegion) {
    Control* c = find(control);
    if (!c || !outRegion) return errInvalidControl;
    // The definition fills the caller's region itself, but only when it announced that it can;
    // otherwise a custom control is treated as its bounds.
    if (c->kind == ControlKindCode::custom && c->defproc && (c->features & kControlSupportsGetRegion)) {
        ControlGetRegionRec rec{outRegion, part};
        return OSStatus(c->defproc(c->varcode, control, kControlMsgGetRegion, reinterpret_cast<intptr_t>(&rec)));
    }
    Rect r = c->bounds;
    if (part == kControlStructureMetaPart || part == kControlContentMetaPart || part == 0) {
        // A default button's ring lies outside its bounds, so its structure is 3 pixels larger on
        // each side. Its content and the plain region with part 0 keep to the bounds.
        if (part == kControlStructureMetaPart && c->kind == ControlKindCode::pushbutton && c->isdefault) InsetRect(&r, -3, -3);
        if (part == kControlContentMetaPart) {
            if (c->kind == ControlKindCode::groupbox || c->kind == ControlKindCode::tabs) InsetRect(&r, 4, 4);
            // For tabs the content is the pane without the row of tabs, so it replaces the
            // rectangle computed from the bounds and is inset on its own.
            if (c->kind == ControlKindCode::tabs) r = velcontrols::tabsgeometryof(*c).pane, InsetRect(&r, 4, 4);
        }
        RectRgn(outRegion, &r);
        return noErr;
    }
    // A part the control does not have leaves this rectangle empty, and the caller gets an empty
    // region with noErr. Kinds without separate parts give their whole bounds for whatever part is
    // asked.
    Rect p{0, 0, 0, 0};
    switch (c->kind) {
        case ControlKindCode::scrollbar: {
            auto g = velcontrols::scrollgeometry(*c);
            p = part == kControlUpButtonPart ? g.up : part == kControlDownButtonPart ? g.down
              : part == kControlIndicatorPart ? g.thumb : Rect{0, 0, 0, 0};
            break;
        }
        case ControlKindCode::slider:
            if (part == kControlIndicatorPart) p = velcontrols::slidergeometryof(*c).thumb;
            break;
        case ControlKindCode::tabs: {
            auto g = velcontrols::tabsgeometryof(*c);
            if (part >= 1 && size_t(part) <= g.tabs.size()) p = g.tabs[size_t(part) - 1];
            break;
        }
        case ControlKindCode::segmentedview: {
            auto rects = velcontrols::segmentsof(*c);
            if (part >= 1 && size_t(part) <= rects.size()) p = rects[size_t(part) - 1];
            break;
        }
        default: p = c->bounds; break;
    }
    RectRgn(outRegion, &p);
    return noErr;
}

// --- properties, data, colour, font -------------------------------------------------------------------

OSStatus SetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 size, const void* data) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    // Size 0 is allowed and stores an empty property, which is still found later, unlike one that
    // was never set. The bytes are copied, so the caller may reuse its data at once. An older
    // property with the same creator and tag is replaced.
    if (size && !data) return paramErr;
    const UInt8* bytes = static_cast<const UInt8*>(data);
    c->properties[{creator, tag}] = std::vector<UInt8>(bytes, bytes + size);
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType creator, OSType tag, UInt32 bufferSize, UInt32* actualSize,
                            void* buffer) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    auto it = c->properties.find({creator, tag});
    if (it == c->properties.end()) return errControlPropertyNotFound;
    // The size is written before the buffer is tested, which lets GetControlPropertySize work with
    // a null buffer and lets a caller with too small a buffer learn the right size.
    if (actualSize) *actualSize = UInt32(it->second.size());
    if (buffer) {
        if (bufferSize < it->second.size()) return errDataSizeMismatch;
        std::memcpy(buffer, it->second.data(), it->second.size());
    }
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType creator, OSType tag, UInt32* size) {
    return GetControlProperty(control, creator, tag, 0, size, nullptr);
}

OSStatus RemoveControlProperty(ControlRef control, OSType creator, OSType tag) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    return c->properties.erase({creator, tag}) ? OSStatus(noErr) : OSStatus(errControlPropertyNotFound);
}

namespace {

// A default button's ring lies around it, outside its bounds: a button that
// stops being the default has the ring erased before it is drawn again.
void eraseoldring(const Control& c) {
    if (!IsControlVisible(c.ref)) return;
    GrafPtr port = GetWindowPort(c.window);
    if (!port) return;
    PortGuard guard(port);
    Rect ring = c.bounds;
    // One pixel more than the 3 by which the structure region reaches past the bounds. The button
    // itself is erased along with its ring, so this has to be followed by a redraw, which
    // SetControlData does.
    InsetRect(&ring, -4, -4);
    EraseRect(&ring);
}

// Reads or writes data by tag: get fills buffer (when given) and actual; set takes size bytes of data.
OSErr accessdata(Control& c, ControlPartCode part, OSType tag, bool set, Size size, const void* data, Size bufferSize,
                 void* buffer, Size* actual) {
    using K = ControlKindCode;
    // Flags are stored as bool but exchanged as Boolean, so they pass through a local of that type
    // and the size check applies to Boolean. The same lambda serves both directions for each flag
    // tag below.
    auto boolean = [&](bool& field) -> OSErr {
        if (set) {
            Boolean b;
            if (!velcontrols::copyin(b, size, data)) return errDataSizeMismatch;
            field = b;
            return noErr;
        }
        return velcontrols::copyout(Boolean(field), bufferSize, buffer, actual);
    };
    // Size and font style apply to every kind, so they are handled before the switch on the kind.
    // This also means that a custom definition does not get to see these two tags.
    switch (tag) {
        case kControlSizeTag: {
            if (set) {
                ControlSize s;
                if (!velcontrols::copyin(s, size, data)) return errDataSizeMismatch;
                // Automatic size is stored as normal, so code that reads the size later need not
                // know about it, and reading the tag back gives normal.
                c.size = s == kControlSizeAuto ? ControlSize(kControlSizeNormal) : s;
                return noErr;
            }
            return velcontrols::copyout(c.size, bufferSize, buffer, actual);
        }
        case kControlFontStyleTag: {
            if (set) {
                ControlFontStyleRec f;
                if (!velcontrols::copyin(f, size, data)) return errDataSizeMismatch;
                c.font = f;
                return noErr;
            }
            return velcontrols::copyout(c.font, bufferSize, buffer, actual);
        }
        default: break;
    }
    switch (c.kind) {
        case K::pushbutton:
            if (tag == kControlPushButtonDefaultTag) {
                const bool was = c.isdefault;
                OSErr e = boolean(c.isdefault);
                if (set) {
                    // The pulse of a default button is the same animation as the chasing arrows:
                    // idle drives it while the flag is on. Its clock restarts here, so the pulse
                    // begins at its first step. The old state decides whether a ring was there to
                    // erase.
                    c.animating = c.isdefault, c.animstart = TickCount();
                    if (was && !c.isdefault) eraseoldring(c);
                }
                return e;
            }
            if (tag == kControlPushButtonCancelTag) return boolean(c.iscancel);
            break;
        case K::chasingarrows:
        case K::progressbar:
            if (tag == kControlAnimatingTag) return boolean(c.animating);
            if (c.kind == K::progressbar && tag == kControlProgressBarIndeterminateTag) return boolean(c.indeterminate);
            break;
        case K::bevelbutton:
        case K::imagewell:
            if (tag == kControlBevelButtonContentTag) {
                if (set) {
                    ControlButtonContentInfo info;
                    if (!velcontrols::copyin(info, size, data)) return errDataSizeMismatch;
                    c.content = info;
                    return noErr;
                }
                return velcontrols::copyout(c.content, bufferSize, buffer, actual);
            }
            // The image well shares only the content case above; the tags that follow belong to
            // bevel buttons and are answered with errDataNotSupported for a well.
            if (c.kind == K::imagewell) break;
            if (tag == kControlBevelButtonMenuRefTag) {
                if (set) {
                    MenuRef m;
                    if (!velcontrols::copyin(m, size, data)) return errDataSizeMismatch;
                    c.menu = m;
                    return noErr;
                }
                return velcontrols::copyout(c.menu, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonMenuValueTag) {
                if (set) {
                    SInt16 v;
                    if (!velcontrols::copyin(v, size, data)) return errDataSizeMismatch;
                    c.menuvalue = v;
                    return noErr;
                }
                return velcontrols::copyout(c.menuvalue, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonKindTag) {
                if (set) return velcontrols::copyin(c.bevelkind, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.bevelkind, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonGraphicAlignTag) {
                if (set) return velcontrols::copyin(c.graphicalign, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.graphicalign, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonTextAlignTag) {
                if (set) return velcontrols::copyin(c.textalign, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.textalign, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonTextPlaceTag) {
                if (set) return velcontrols::copyin(c.textplace, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.textplace, bufferSize, buffer, actual);
            }
            if (tag == kControlBevelButtonTextOffsetTag || tag == kControlBevelButtonGraphicOffsetTag) {
                if (set) return velcontrols::copyin(c.textoffset, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.textoffset, bufferSize, buffer, actual);
            }
            break;
        case K::popupbutton:
        case K::popupgroupbox:
            if (tag == kControlPopupButtonMenuRefTag) {
                if (set) {
                    MenuRef m;
                    if (!velcontrols::copyin(m, size, data)) return errDataSizeMismatch;
                    c.menu = m;
                    // A new menu brings a new item count, and the clamp moves the value into it:
                    // item 8 becomes 5 in a menu of 5. With no menu the maximum is lifted to the
                    // minimum again.
                    c.maximum = m ? CountMenuItems(m) : 0;
                    velcontrols::clamp(c);
                    return noErr;
                }
                return velcontrols::copyout(c.menu, bufferSize, buffer, actual);
            }
            break;
        case K::tabs: {
            // The part says which tab is meant, counted from 1, so a part of 0 is an error for
            // each tag handled in this case. Tags handled before the switch do not look at the
            // part.
            if (part < 1 || size_t(part) > c.tabs.size()) return paramErr;
            velcontrols::Tab& t = c.tabs[size_t(part) - 1];
            if (tag == kControlTabInfoTag) {
                if (set) {
                    ControlTabInfoRec rec;
                    if (!velcontrols::copyin(rec, size, data)) return errDataSizeMismatch;
                    t.name = velcontrols::fromp(rec.name);
                    return noErr;
                }
                // The record is cleared first, so the bytes after a short name are zero and not
                // leftovers from the stack. A name longer than 255 is cut to what the length byte
                // can state.
                ControlTabInfoRec rec{};
                rec.name[0] = UInt8(std::min<size_t>(t.name.size(), 255));
                std::memcpy(rec.name + 1, t.name.data(), rec.name[0]);
                return velcontrols::copyout(rec, bufferSize, buffer, actual);
            }
            if (tag == kControlTabEnabledFlagTag) return boolean(t.enabled);
            if (tag == kControlTabImageContentTag) {
                if (set) return velcontrols::copyin(t.content, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(t.content, bufferSize, buffer, actual);
            }
            break;
        }
        case K::disclosuretriangle:
            if (tag == kControlTriangleLastValueTag) {
                if (set) {
                    // Exchanged as a 16-bit number though the field is 32 bits wide, so callers
                    // must pass exactly two bytes.
                    SInt16 v;
                    if (!velcontrols::copyin(v, size, data)) return errDataSizeMismatch;
                    c.lastvalue = v;
                    return noErr;
                }
                return velcontrols::copyout(SInt16(c.lastvalue), bufferSize, buffer, actual);
            }
            break;
        case K::littlearrows:
            if (tag == kControlLittleArrowsIncrementValueTag) {
                if (set) return velcontrols::copyin(c.increment, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.increment, bufferSize, buffer, actual);
            }
            break;
        case K::databrowser:
            if (tag == kControlDataBrowserIncludesFrameAndFocusTag) return boolean(c.browserframe);
            break;
        case K::statictext:
        case K::edittext:
            if (tag == kControlStaticTextTextTag) {
                if (set) {
                    if (size < 0 || (size && !data)) return paramErr;
                    // The text is replaced as a whole, so the old selection would no longer fit
                    // it; the caret goes behind the new text.
                    c.text.assign(static_cast<const char*>(data), size_t(size));
                    c.selstart = c.selend = SInt16(std::min<size_t>(c.text.size(), 32767));
                    return noErr;
                }
                // Text does not follow the rule of copyout: a buffer that is too small gets as
                // many bytes as fit and no error, so a caller has to compare the actual size with
                // its buffer. No closing zero is written.
                if (actual) *actual = Size(c.text.size());
                if (buffer) std::memcpy(buffer, c.text.data(), std::min<size_t>(c.text.size(), size_t(std::max<Size>(0, bufferSize))));
                return noErr;
            }
            if (c.kind != K::edittext) break;
            if (tag == kControlEditTextPasswordTag && !set) {
                // Only a field made for passwords answers this tag; for another edit field the
                // break leads to errDataNotSupported. The setting is fixed when the control is
                // created, and a set with this tag is refused.
                if (!c.password) break;
                if (actual) *actual = Size(c.text.size());
                if (buffer) std::memcpy(buffer, c.text.data(), std::min<size_t>(c.text.size(), size_t(std::max<Size>(0, bufferSize))));
                return noErr;
            }
            if (tag == kControlEditTextSelectionTag) {
                const SInt16 length = SInt16(std::min<size_t>(c.text.size(), 32767));
                if (set) {
                    ControlEditTextSelectionRec sel;
                    if (!velcontrols::copyin(sel, size, data)) return errDataSizeMismatch;
                    // Positions outside the text are pulled in, and the end is clamped against the
                    // new start, so the selection cannot be reversed: in a text of 10, 4 to 99
                    // becomes 4 to 10 and 6 to 2 becomes a caret at 6.
                    c.selstart = std::clamp<SInt16>(sel.selStart, 0, length);
                    c.selend = std::clamp<SInt16>(sel.selEnd, c.selstart, length);
                    return noErr;
                }
                return velcontrols::copyout(ControlEditTextSelectionRec{c.selstart, c.selend}, bufferSize, buffer, actual);
            }
            if (tag == kControlKeyFilterTag) {
                if (set) return velcontrols::copyin(c.keyfilter, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.keyfilter, bufferSize, buffer, actual);
            }
            break;
        case K::listbox:
            // The list and the double click can be read but not set: a set falls through to
            // errDataNotSupported. The control owns the list, so a caller gets the handle for use
            // and must not dispose it.
            if (tag == kControlListBoxListHandleTag && !set) return velcontrols::copyout(c.list, bufferSize, buffer, actual);
            if (tag == kControlListBoxDoubleClickTag && !set) return velcontrols::copyout(Boolean(c.doubleclick), bufferSize, buffer, actual);
            if (tag == kControlListBoxKeyFilterTag) {
                if (set) return velcontrols::copyin(c.keyfilter, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(c.keyfilter, bufferSize, buffer, actual);
            }
            break;
        case K::userpane: {
            // The pane's procedures, each by its tag, set or read back.
            auto procedure = [&](auto& field) -> OSErr {
                if (set) return velcontrols::copyin(field, size, data) ? OSErr(noErr) : OSErr(errDataSizeMismatch);
                return velcontrols::copyout(field, bufferSize, buffer, actual);
            };
            if (tag == kControlUserPaneDrawProcTag) return procedure(c.paneDraw);
            if (tag == kControlUserPaneHitTestProcTag) return procedure(c.paneHit);
            if (tag == kControlUserPaneTrackingProcTag) return procedure(c.paneTrack);
            if (tag == kControlUserPaneKeyDownProcTag) return procedure(c.paneKey);
            if (tag == kControlUserPaneIdleProcTag) return procedure(c.paneIdle);
            if (tag == kControlUserPaneActivateProcTag) return procedure(c.paneActivate);
            if (tag == kControlUserPaneFocusProcTag) return procedure(c.paneFocus);
            break;
        }
        case K::custom: {
            if (!c.defproc) break;
            // One record serves both directions. On a get its size goes in as the room in the
            // buffer and comes out as the size of the data; on a set it is the size of the data.
            // The record lives on the stack, so a definition must not keep the pointer after the
            // call.
            ControlDataAccessRec rec{tag, OSType(part), set ? size : bufferSize, set ? const_cast<void*>(data) : buffer};
            intptr_t err = c.defproc(c.varcode, c.ref, set ? kControlMsgSetData : kControlMsgGetData,
                                     reinterpret_cast<intptr_t>(&rec));
            if (!set && actual) *actual = rec.size;
            return OSErr(err);
        }
        default: break;
    }
    return errDataNotSupported;
}

} // namespace

OSErr SetControlData(ControlRef control, ControlPartCode part, OSType tag, Size size, const void* data) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    OSErr err = accessdata(*c, part, tag, true, size, data, 0, nullptr, nullptr);
    // Drawn only after a successful set, so a refused one leaves the screen alone. Accepted data
    // is drawn even when it equals the old.
    if (err == noErr) redraw(control);
    return err;
}

OSErr GetControlData(ControlRef control, ControlPartCode part, OSType tag, Size bufferSize, void* buffer,
                     Size* actualSize) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    return accessdata(*c, part, tag, false, 0, nullptr, bufferSize, buffer, actualSize);
}

OSErr GetControlDataSize(ControlRef control, ControlPartCode part, OSType tag, Size* size) {
    // A null buffer makes the get report the size without copying. A tag that is not supported, or
    // a custom definition that refuses it, returns its error here too.
    return GetControlData(control, part, tag, 0, nullptr, size);
}

void SetControlColorProc(ControlRef control, ControlColorProcPtr proc) {
    if (Control* c = find(control)) c->colorproc = proc;
}

OSErr SetUpControlBackground(ControlRef control, SInt16 depth, Boolean isColorDevice) {
    Control* c = find(control);
    if (!c) return errInvalidControl;
    // The first colour procedure up the tree that draws the background wins.
    for (Control* up = c; up; up = find(up->parent)) {
        // The procedure is told the control being drawn, not the container it is attached to, so
        // one procedure on a container can serve everything inside it. An answer other than noErr
        // means it did not set a background, and the search goes on upward.
        if (up->colorproc && up->colorproc(control, kControlMsgSetUpBackground, depth, isColorDevice) == noErr)
            return noErr;
        if (up->kind == ControlKindCode::tabs || up->kind == ControlKindCode::groupbox) {
            // A tab control or group box gives its background to its contents, not to itself, as
            // it stands on what lies behind it. A primary group box sets no colour, so the search
            // goes past it to the next container. When nothing is found the port's background
            // stays as it is.
            if (up != c) {
                RGBColor bg = themebackgroundcolor(up->kind == ControlKindCode::tabs ? kThemeBackgroundTabPane
                                                                                      : kThemeBackgroundSecondaryGroupBox,
                                                   IsControlActive(control) ? kThemeStateActive : kThemeStateInactive);
                if (up->kind == ControlKindCode::tabs || !up->primary) {
                    RGBBackColor(&bg);
                    return noErr;
                }
            }
        }
    }
    return noErr;
}

OSErr SetControlFontStyle(ControlRef control, const ControlFontStyleRec* style) {
    Control* c = find(control);
    if (!c || !style) return errInvalidControl;
    c->font = *style;
    redraw(control);
    return noErr;
}

OSErr SetBevelButtonContentInfo(ControlRef control, const ControlButtonContentInfo* content) {
    return SetControlData(control, 0, kControlBevelButtonContentTag, sizeof *content, content);
}
OSErr GetBevelButtonMenuValue(ControlRef control, SInt16* value) {
    return GetControlData(control, 0, kControlBevelButtonMenuValueTag, sizeof *value, value, nullptr);
}
OSErr SetBevelButtonMenuValue(ControlRef control, SInt16 value) {
    return SetControlData(control, 0, kControlBevelButtonMenuValueTag, sizeof value, &value);
}
OSErr GetBevelButtonMenuHandle(ControlRef control, MenuRef* menu) {
    return GetControlData(control, 0, kControlBevelButtonMenuRefTag, sizeof *menu, menu, nullptr);
}
OSErr SetImageWellContentInfo(ControlRef control, const ControlButtonContentInfo* content) {
    return SetControlData(control, 0, kControlImageWellContentTag, sizeof *content, content);
}
OSErr SetControlPopupMenuHandle(ControlRef control, MenuRef menu) {
    return SetControlData(control, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
}
MenuRef GetControlPopupMenuHandle(ControlRef control) {
    MenuRef m = 0;
    // The result of the get is not needed: for a control that is gone, or one that has no such
    // tag, the local stays 0, which means no menu.
    GetControlData(control, 0, kControlPopupButtonMenuRefTag, sizeof m, &m, nullptr);
    return m;
}

// --- segmented views ---------------------------------------------------------------------------------------

namespace {
velcontrols::Segment* segmentof(ControlRef view, UInt32 segment) {
    Control* c = find(view);
    // Null covers an unknown view, one of another kind and a number outside 1 to the count; the
    // setters below answer paramErr for them all. The pointer leads into the vector and does not
    // survive a change of the segment count.
    if (!c || c->kind != ControlKindCode::segmentedview || segment < 1 || segment > c->segments.size()) return nullptr;
    return &c->segments[segment - 1];
}
} // namespace

OSStatus HISegmentedViewSetSegmentCount(ControlRef view, UInt32 count) {
    Control* c = find(view);
    if (!c || c->kind != ControlKindCode::segmentedview) return errInvalidControl;
    // The count is limited before the resize, so a wild number cannot claim memory. Going down
    // drops the segments at the end, and going up adds enabled radio segments with default
    // settings.
    if (count > 1000) return paramErr;
    c->segments.resize(count);
    c->minimum = count ? 1 : 0;
    c->maximum = SInt32(count);
    // The count may move the value (a new view's 0 becomes 1): the segments
    // show where it is now.
    velcontrols::clamp(*c);
    velcontrols::showsegmentvalue(*c);
    redraw(view);
    return noErr;
}
UInt32 HISegmentedViewGetSegmentCount(ControlRef view) {
    Control* c = find(view);
    return c && c->kind == ControlKindCode::segmentedview ? UInt32(c->segments.size()) : 0;
}
OSStatus HISegmentedViewSetSegmentLabel(ControlRef view, UInt32 segment, const std::string& label) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s) return paramErr;
    s->label = label;
    redraw(view);
    return noErr;
}
OSStatus HISegmentedViewSetSegmentEnabled(ControlRef view, UInt32 segment, Boolean enabled) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s) return paramErr;
    s->enabled = enabled;
    redraw(view);
    return noErr;
}
OSStatus HISegmentedViewSetSegmentBehavior(ControlRef view, UInt32 segment, UInt32 behavior) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s) return paramErr;
    s->behavior = behavior;
    return noErr;
}
OSStatus HISegmentedViewSetSegmentContentWidth(ControlRef view, UInt32 segment, Boolean autoCalculate, float width) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s) return paramErr;
    // The width is stored even when it is automatic, but segmentsof passes it on only for fixed
    // segments. A fraction is cut off: 40.9 becomes 40.
    s->autowidth = autoCalculate;
    s->width = int(width);
    redraw(view);
    return noErr;
}
OSStatus HISegmentedViewSetSegmentImage(ControlRef view, UInt32 segment, const ControlButtonContentInfo* image) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s || !image) return paramErr;
    s->image = *image;
    redraw(view);
    return noErr;
}
OSStatus HISegmentedViewSetSegmentValue(ControlRef view, UInt32 segment, SInt32 value) {
    velcontrols::Segment* s = segmentof(view, segment);
    if (!s) return paramErr;
    // Turning on a radio segment means giving the view that segment's number as its value, which
    // turns the others off. Other segments, and a radio segment being turned off, keep their value
    // to themselves and leave the view's value alone.
    if (s->behavior == kSegmentBehaviorRadio && value) {
        SetControl32BitValue(view, SInt32(segment));
        return noErr;
    }
    s->value = value;
    redraw(view);
    return noErr;
}
SInt32 HISegmentedViewGetSegmentValue(ControlRef view, UInt32 segment) {
    velcontrols::Segment* s = segmentof(view, segment);
    return s ? s->value : 0;
}

// --- data browsers -------------------------------------------------------------------------------------------

OSStatus AddDataBrowserListViewColumn(ControlRef browser, const DataBrowserListViewColumnDesc* column, UInt32 position) {
    Control* c = find(browser);
    if (!c || c->kind != ControlKindCode::databrowser || !column) return errInvalidControl;
    if (c->browserstyle != kDataBrowserListView) return paramErr;
    // A property names one column, so a second column with the same id is refused before anything
    // is inserted.
    for (const auto& existing : c->columns)
        if (existing.propertyID == column->propertyID) return paramErr;
    // A position past the end is cut to the end, so a very large number simply appends: position
    // 99 with 2 columns inserts at 2.
    const size_t at = std::min<size_t>(position, c->columns.size());
    c->columns.insert(c->columns.begin() + std::ptrdiff_t(at), *column);
    return noErr;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* count) {
    Control* c = find(browser);
    if (!c || c->kind != ControlKindCode::databrowser || !count) return errInvalidControl;
    *count = UInt32(c->columns.size());
    return noErr;
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks) {
    Control* c = find(browser);
    if (!c || c->kind != ControlKindCode::databrowser || !callbacks) return errInvalidControl;
    c->callbacks = *callbacks;
    return noErr;
}

OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser) {
    Control* c = find(browser);
    if (!c || c->kind != ControlKindCode::databrowser) return errInvalidControl;
    // Columns always share the view's width within their limits when drawn.
    return noErr;
}

OSStatus AddDataBrowserItems(ControlRef browser, UInt32, UInt32 numItems, const UInt32* items, OSType) {
    Control* c = find(browser);
    if (!c || c->kind != ControlKindCode::databrowser) return errInvalidControl;
    // Without a list of ids the items are numbered from 1 in each call. New items are added behind
    // the existing ones.
    for (UInt32 i = 0; i < numItems; ++i) c->items.push_back(items ? items[i] : i + 1);
    redraw(browser);
    return noErr;
}

// --- hit testing ------------------------------------------------------------------------------------------------

ControlPartCode TestControl(ControlRef control, Point where) {
    Control* c = find(control);
    // State is checked here and not in partat, which answers by geometry alone. A disabled or
    // inactive control, or one in such a container, therefore has no part to press.
    if (!c || !IsControlVisible(control) || !IsControlActive(control) || !IsControlEnabled(control)) return kControlNoPart;
    return velcontrols::partat(*c, where);
}

ControlPartCode FindControl(Point where, WindowRef window, ControlRef* control) {
    ControlPartCode part = kControlNoPart;
    ControlRef found = FindControlUnderMouse(where, window, &part);
    // Stricter than FindControlUnderMouse: a control under the point that has no part there, for
    // instance because it is disabled, is reported as 0. The lookup does not go on to a control
    // beneath it.
    if (control) *control = part ? found : 0;
    return part;
}

ControlRef FindControlUnderMouse(Point where, WindowRef window, ControlPartCode* part) {
    if (part) *part = kControlNoPart;
    // The last drawn is on top: walk the drawing order backwards.
    std::vector<ControlRef> all = velcontrols::windowcontrols(window);
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Control* c = find(*it);
        if (!c || c->kind == ControlKindCode::root || !IsControlVisible(*it)) continue;
        // Custom controls and panes count as hit when they claim the point outside their bounds,
        // and also when the point lies inside but they name no part. Other kinds go by their
        // bounds alone.
        const bool inside = c->kind == ControlKindCode::custom || c->kind == ControlKindCode::userpane
                                ? velcontrols::partat(*c, where) != kControlNoPart || PtInRect(where, &c->bounds)
                                : PtInRect(where, &c->bounds);
        if (!inside) continue;
        // The topmost control is the answer even if it is disabled or inactive, and the part is
        // then kControlNoPart. A disabled control thus still covers what lies under it.
        if (part) *part = TestControl(*it, where);
        return *it;
    }
    return 0;
}

OSStatus HIViewSetDrawingEnabled(ControlRef view, Boolean enabled) {
    Control* c = find(view);
    if (!c) return errInvalidControl;
    c->drawing = enabled;
    return noErr;
}

Boolean HIViewIsDrawingEnabled(ControlRef view) {
    Control* c = find(view);
    return c && c->drawing;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean tracks) {
    if (!IsValidWindowPtr(window)) return errInvalidWindowPtr;
    velcontrols::table().dragtracking[window] = tracks;
    return noErr;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* tracks) {
    if (!IsValidWindowPtr(window) || !tracks) return errInvalidWindowPtr;
    auto& all = velcontrols::table().dragtracking;
    auto it = all.find(window);
    *tracks = it != all.end() && it->second;
    return noErr;
}

OSErr SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part) {
    auto& t = velcontrols::table();
    ControlRef before = t.focus.count(window) ? t.focus[window] : 0;
    if (part == kControlFocusNoPart || !control) {
        t.focus.erase(window);
    } else {
        Control* c = find(control);
        // The control must exist and belong to this window; otherwise the old focus stays and
        // nobody is told. Whether the control can make use of keys is not checked here but by
        // movefocus before it calls.
        if (!c || c->window != window) return errCouldntSetFocus;
        t.focus[window] = control;
    }
    // A pane with a focus procedure hears of the focus leaving and coming.
    auto tell = [](ControlRef pane, ControlPartCode action) {
        Control* c = find(pane);
        if (c && c->kind == ControlKindCode::userpane && c->paneFocus) c->paneFocus(pane, action);
    };
    if (before && (before != control || part == kControlFocusNoPart)) tell(before, kControlFocusNoPart);
    if (control && part != kControlFocusNoPart) tell(control, part);
    // Both controls are drawn again after the procedures have run, one losing its focus mark and
    // the other gaining it. This goes by id, so a control disposed by a procedure is not reached
    // through an old pointer.
    if (before && before != control) redraw(before);
    if (control) redraw(control);
    return noErr;
}

OSErr GetKeyboardFocus(WindowRef window, ControlRef* control) {
    auto& t = velcontrols::table();
    // The stored id is checked, so a focus whose control has gone is reported as 0, the same as no
    // focus.
    if (control) *control = t.focus.count(window) && find(t.focus[window]) ? t.focus[window] : 0;
    return noErr;
}

namespace velcontrols {
bool hasfocus(const Control& c) {
    auto& t = table();
    // Compares ids without a lookup, since the caller already holds the record. The find on the
    // map, unlike its index operator, adds no entry for a window that has no focus.
    auto it = t.focus.find(c.window);
    return it != t.focus.end() && it->second == c.ref;
}
} // namespace velcontrols
