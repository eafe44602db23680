// Tracking a press on a control: arrows and pages that repeat, thumbs that
// follow the mouse, menus that pop up, and buttons that toggle on release.
#include "platform/controls/internal.h"
#include "platform/eventhandlers.h"
#include "platform/events.h"
#include "platform/menus.h"
#include "platform/quickdraw.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace velcontrols {

namespace {

void sethilite(ControlRef control, ControlPartCode part) {
    Control* c = find(control);
    if (c && c->hilite != part) {
        c->hilite = part;
        redrawhilite(control);
    }
}

// The part under the mouse now (regardless of the press being held).
ControlPartCode partnow(ControlRef control, Point mouse) {
    Control* c = find(control);
    return c ? partat(*c, mouse) : ControlPartCode(kControlNoPart);
}

// The value moved by a step, held within the range.
SInt32 stepped(const Control& c, std::int64_t step) {
    return SInt32(std::clamp<std::int64_t>(std::int64_t(c.value) + step, c.minimum, std::max(c.minimum, c.maximum)));
}

// Follows a press on a part until the button goes up: the part shows pressed
// while the mouse is over it, and each step of input (the press, each tick
// held, each move) calls step with whether the mouse is over it. Whether the
// mouse was over the part at the end; false when the control went meanwhile.
template <class Step> bool held(ControlRef control, ControlPartCode part, Point where, Step&& step) {
    Point mouse = where;
    bool first = true, inside = false;
    do {
        if (!first) GetMouse(&mouse);
        first = false;
        inside = partnow(control, mouse) == part;
        sethilite(control, inside ? part : ControlPartCode(kControlNoPart));
        step(inside);
        if (!find(control)) return false;
    } while (StillDown());
    sethilite(control, kControlNoPart);
    return inside;
}

// Parts that repeat while held: arrows and pages of scroll bars, sliders and little arrows.
ControlPartCode trackrepeat(ControlRef control, ControlPartCode part, Point where, ControlActionProcPtr action) {
    const bool inside = held(control, part, where, [&](bool over) {
        Control* c = find(control);
        if (!over || !c) return;
        // Little arrows and slider pages step the value themselves; a scroll bar's action does it.
        if (c->kind == ControlKindCode::littlearrows) {
            const std::int64_t step = part == kControlUpButtonPart ? std::int64_t(c->increment) : -std::int64_t(c->increment);
            SetControl32BitValue(control, stepped(*c, step));
        } else if (c->kind == ControlKindCode::slider) {
            const std::int64_t page = std::max<std::int64_t>(1, (std::int64_t(c->maximum) - c->minimum) / 10);
            SetControl32BitValue(control, stepped(*c, part == kControlPageUpPart ? -page : page));
        }
        if (action && find(control)) action(control, part);
    });
    return inside ? part : ControlPartCode(kControlNoPart);
}

// The thumb of a scroll bar or slider follows the mouse along the track.
ControlPartCode trackthumb(ControlRef control, Point where, ControlActionProcPtr action) {
    Control* c = find(control);
    if (!c) return kControlNoPart;
    const bool slider = c->kind == ControlKindCode::slider;
    const ScrollBarGeometry bar = scrollgeometry(*c);
    const SliderGeometry sg = slidergeometryof(*c);
    const bool vertical = slider ? sg.vertical : bar.vertical;
    const SInt32 start = c->value, minimum = c->minimum, maximum = c->maximum;
    const bool live = c->live;
    SInt32 ghost = start;
    sethilite(control, kControlIndicatorPart);
    Point mouse = where;
    do {
        GetMouse(&mouse);
        const int moved = vertical ? mouse.v - where.v : mouse.h - where.h;
        const SInt32 value = slider ? sliderthumbvalue(sg, start, minimum, maximum, moved)
                                    : scrollbarthumbvalue(bar, start, minimum, maximum, moved);
        if (live) {
            c = find(control);
            if (!c) return kControlNoPart;
            if (value != c->value) {
                SetControl32BitValue(control, value);
                if (action) action(control, kControlIndicatorPart);
            }
        } else {
            ghost = value;
        }
        if (!find(control)) return kControlNoPart;
    } while (StillDown());
    if (!live) SetControl32BitValue(control, ghost);
    sethilite(control, kControlNoPart);
    return kControlIndicatorPart;
}

// Popups, popup group boxes and bevel buttons with a menu: the menu pops up under the control.
ControlPartCode trackmenu(ControlRef control) {
    Control* c = find(control);
    if (!c || !c->menu) return kControlNoPart;
    sethilite(control, kControlMenuPart);
    c = find(control);
    Point topleft{c->bounds.top, c->bounds.left};
    if (c->kind == ControlKindCode::bevelbutton) topleft.v = c->bounds.bottom;
    LocalToGlobal(&topleft);
    const bool bevel = c->kind == ControlKindCode::bevelbutton;
    const SInt16 current = SInt16(bevel ? c->menuvalue : c->value);
    const MenuRef menu = c->menu;
    // Checked: the current item.
    if (!bevel && current > 0) CheckMenuItem(menu, MenuItemIndex(current), true);
    const long choice = PopUpMenuSelect(menu, topleft.v, topleft.h, bevel ? 0 : current);
    if (!bevel && current > 0 && IsValidControlHandle(control)) CheckMenuItem(menu, MenuItemIndex(current), false);
    sethilite(control, kControlNoPart);
    const SInt16 item = SInt16(choice & 0xFFFF);
    if (!item || !find(control)) return kControlNoPart;
    if (bevel) SetBevelButtonMenuValue(control, item);
    else SetControl32BitValue(control, item);
    return kControlMenuPart;
}

// What a released press does to a control that changes by itself.
void release(ControlRef control, ControlPartCode part) {
    Control* c = find(control);
    if (!c) return;
    switch (c->kind) {
        case ControlKindCode::checkbox:
        case ControlKindCode::checkboxgroupbox:
            if (c->autotoggle) SetControl32BitValue(control, c->value == kControlCheckBoxCheckedValue ? 0 : 1);
            break;
        case ControlKindCode::radiobutton:
            if (!c->autotoggle) break;
            SetControl32BitValue(control, 1);
            if (Control* group = find(c->parent); group && group->kind == ControlKindCode::radiogroup) {
                auto at = std::find(group->children.begin(), group->children.end(), control);
                SetControl32BitValue(group->ref, SInt32(at - group->children.begin()) + 1);
            }
            break;
        case ControlKindCode::disclosurebutton:
        case ControlKindCode::disclosuretriangle:
            if (!c->autotoggle) break;
            c->lastvalue = c->value;
            SetControl32BitValue(control, c->value ? 0 : 1);
            break;
        case ControlKindCode::bevelbutton: {
            // On is the value above off, never the mixed state above it.
            const SInt32 on = std::min(c->minimum + 1, c->maximum);
            if ((c->behavior & 0x0300) == kControlBehaviorToggles)
                SetControl32BitValue(control, c->value == c->minimum ? on : c->minimum);
            else if ((c->behavior & 0x0300) == kControlBehaviorSticky)
                SetControl32BitValue(control, on);
            break;
        }
        case ControlKindCode::tabs: SetControl32BitValue(control, part); break;
        case ControlKindCode::segmentedview: {
            Segment& s = c->segments[size_t(part) - 1];
            if (s.behavior == kSegmentBehaviorRadio) {
                SetControl32BitValue(control, part);
                // The value may have been the same: the segment still comes on.
                if ((c = find(control))) c->segments[size_t(part) - 1].value = 1;
            } else if (s.behavior == kSegmentBehaviorToggles) {
                s.value = s.value ? 0 : 1;
                redraw(control);
            }
            break;
        }
        default: break;
    }
}

// Buttons and the like: shown pressed while the mouse is over the part pressed.
ControlPartCode trackpress(ControlRef control, ControlPartCode part, Point where, ControlActionProcPtr action) {
    const bool inside = held(control, part, where, [&](bool over) {
        if (action) action(control, over ? part : ControlPartCode(kControlNoPart));
    });
    if (!inside) return kControlNoPart;
    release(control, part);
    return part;
}

// A radio group: the press goes to the member under it, whose release turns
// it on and sets the group's value to its place; the action hears of the group.
ControlPartCode trackgroup(ControlRef group, Point where, ControlActionProcPtr action) {
    const Control* g = find(group);
    const ControlRef member = g ? groupmemberat(*g, where) : ControlRef{};
    const Control* m = find(member);
    if (!m) return kControlNoPart;
    const ControlPartCode part = partat(*m, where);
    const bool inside = held(member, part, where, [&](bool over) {
        const ControlPartCode now = over ? kControlRadioGroupPart : kControlNoPart;
        if (action && find(group)) action(group, now);
    });
    if (!inside || !find(group)) return kControlNoPart;
    release(member, part);
    return kControlRadioGroupPart;
}

} // namespace

} // namespace velcontrols

using velcontrols::Control;

namespace {
ControlPartCode track(ControlRef control, Point where, UInt16 modifiers, ControlActionProcPtr action) {
    Control* c = velcontrols::find(control);
    if (!c) return kControlNoPart;
    const ControlPartCode part = TestControl(control, where);
    if (part == kControlNoPart) return kControlNoPart;
    if (action == kControlOwnAction) action = c->action;
    // The mouse is read in the owner's port unless the caller is drawing in it already.
    const GrafPtr owner = GetWindowPort(c->window);
    GrafPtr current = GetQDPort();
    std::optional<PortGuard> guard;
    if (current != owner) guard.emplace(owner);
    ControlPartCode result = kControlNoPart;
    if (c->kind == ControlKindCode::custom && (c->features & kControlHandlesTracking) && c->defproc) {
        ControlTrackingRec rec{where, 0, action};
        result = ControlPartCode(c->defproc(c->varcode, control, kControlMsgHandleTracking, reinterpret_cast<intptr_t>(&rec)));
    } else if (c->kind == ControlKindCode::userpane && c->paneTrack) {
        result = c->paneTrack(control, where, action);
    } else if (c->kind == ControlKindCode::listbox) {
        result = velcontrols::tracklistbox(control, where, modifiers);
    } else if (c->kind == ControlKindCode::radiogroup) {
        result = velcontrols::trackgroup(control, where, action);
    } else if (part == kControlIndicatorPart &&
               (c->kind == ControlKindCode::scrollbar || c->kind == ControlKindCode::slider)) {
        result = velcontrols::trackthumb(control, where, action);
    } else if (part == kControlMenuPart && c->kind != ControlKindCode::tabs &&
               c->kind != ControlKindCode::segmentedview) {
        // Tabs and segments number their parts from 1: their part 2 is no menu.
        result = velcontrols::trackmenu(control);
    } else if ((part >= kControlUpButtonPart && part <= kControlPageDownPart) &&
               (c->kind == ControlKindCode::scrollbar || c->kind == ControlKindCode::slider ||
                c->kind == ControlKindCode::littlearrows)) {
        result = velcontrols::trackrepeat(control, part, where, action);
    } else {
        result = velcontrols::trackpress(control, part, where, action);
    }
    if (result != kControlNoPart && IsValidControlHandle(control)) {
        (void)velhandlers::send(GetControlEventTarget(control), kEventClassControl, kEventControlHit, [&](EventRef e) {  // a hit nobody handles needs nothing more
            SetEventParameter(e, kEventParamDirectObject, typeControlRef, sizeof control, &control);
            SetEventParameter(e, kEventParamControlPart, typeControlPartCode, sizeof result, &result);
        });
    }
    return result;
}

} // namespace

ControlPartCode TrackControl(ControlRef control, Point where, ControlActionProcPtr action) {
    return track(control, where, GetCurrentKeyModifiers(), action);
}

ControlPartCode HandleControlClick(ControlRef control, Point where, UInt16 modifiers, ControlActionProcPtr action) {
    return track(control, where, modifiers, action);
}
