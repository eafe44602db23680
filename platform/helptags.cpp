/*
 * Keeps one help tag at a time for the control under a resting pointer, driven by repeated calls
 * to the idle step. Each idle compares the global pointer position with the last one; a move
 * restarts the wait, and once the delay has passed the control's callback is asked for content,
 * which becomes a string and then a small window. The callback is stored as a property on the
 * control itself, so no table of controls is kept here. Two function-local statics hold the
 * settings and the current rest and tag.
 */
#include "platform/helptags.h"

#include "platform/appearance.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/windows.h"

#include <algorithm>

namespace {

constexpr OSType helpcreator = FOUR_CHAR_CODE("help");
constexpr OSType helpproctag = FOUR_CHAR_CODE("proc");

struct helpstate {
    bool displayed = true;
    SInt32 delay = 1000;
};

helpstate& state() {
    static helpstate s;
    return s;
}

// Where the pointer rests and the tag shown for it.
struct tagstate {
    // Starts at a corner no pointer is expected to reach, so the first idle sees a move and starts
    // the wait.
    Point rest{-32768, -32768};
    UInt32 since = 0;
    bool asked = false;  // the control under the resting pointer was asked once
    WindowRef window{};
    // Global coordinates, since idle tests the global pointer against it.
    Rect hot{};
    std::string text;
};

tagstate& tag() {
    static tagstate t;
    return t;
}

// Leaves the resting point and the asked flag alone, so hiding by itself does not bring the tag
// back over an unmoved pointer.
void hidetag() {
    tagstate& t = tag();
    if (t.window) DisposeWindow(t.window);
    t.window = WindowRef();
    t.text.clear();
}

// The text a content item names; empty for none.
std::string contenttext(const HMHelpContent& c) {
    if (c.contentType != kHMStringResContent) return {};
    // Zeroed first, so a lookup that writes nothing gives an empty string, for which idle shows no
    // tag.
    Str255 s{};
    GetIndString(s, c.resourceID, c.index);
    return std::string(reinterpret_cast<const char*>(s + 1), s[0]);
}

// The control under a global point that has a content callback, and the
// callback's content for the point; false when none gives any.
bool contentat(Point global, HMHelpContentRec* content) {
    WindowRef window{};
    FindWindow(global, &window);
    WindowClass kind = 0;
    // Help windows are passed over, so a tag never looks for content in itself.
    if (!window || (GetWindowClass(window, &kind) == noErr && kind == kHelpWindowClass)) return false;
    Point local = global;
    {
        // GlobalToLocal works in the current port, so the window's port is set just for this
        // block.
        PortGuard guard(GetWindowPort(window));
        GlobalToLocal(&local);
    }
    ControlPartCode part = 0;
    const ControlRef control = FindControlUnderMouse(local, window, &part);
    HMControlContentProcPtr proc = nullptr;
    if (!control || HMGetControlContentCallback(control, &proc) != noErr || !proc) return false;
    SInt16 provided = kHMContentNotProvided;
    if (proc(control, global, kHMSupplyContent, &provided, content) != noErr || provided != kHMContentProvided)
        return false;
    SInt16 ignored = 0;
    (void)proc(control, global, kHMDisposeContent, &ignored, content);
    return true;
}

// A tag window of the text under the hot rectangle, centred on it.
void showtag(const std::string& text, const Rect& hot) {
    tagstate& t = tag();
    SInt16 font = 0, size = 0;
    Style face = 0;
    if (GetThemeFont(kThemeSmallSystemFont, 0, &font, &size, &face) != noErr) font = 0, size = 10;
    // A one-pixel placeholder: the text can be measured only once the window's port has its font,
    // and the real size follows.
    const Rect start{hot.bottom, hot.left, SInt16(hot.bottom + 1), SInt16(hot.left + 1)};
    if (CreateNewWindow(kHelpWindowClass, kWindowNoAttributes, &start, &t.window) != noErr) {
        t.window = WindowRef();
        return;
    }
    GrafPtr saved;
    GetPort(&saved);
    SetPortWindowPort(t.window);
    TextFont(font);
    TextSize(size);
    const SInt16 length = SInt16(std::min<size_t>(text.size(), 255));
    // Four pixels of margin on each side, matching the pen start at 4. At size 10 the tag is 16
    // high with its baseline at 12.
    const SInt16 width = SInt16(TextWidth(text.data(), 0, length) + 8), height = SInt16(size + 6);
    SizeWindow(t.window, width, height, false);
    // Centres on the hot rectangle: edges 100 and 200 with a width of 60 give a left edge of 120.
    MoveWindow(t.window, SInt16((hot.left + hot.right - width) / 2), SInt16(hot.bottom + 4), false);
    ShowWindow(t.window);
    const Rect local{0, 0, height, width};
    const RGBColor pale{0xFFFF, 0xFFFF, 0xE000}, black{0, 0, 0};
    RGBForeColor(&pale);
    PaintRect(&local);
    RGBForeColor(&black);
    FrameRect(&local);
    MoveTo(4, SInt16(size + 2));
    DrawText(text.data(), 0, length);
    QDFlushPortBuffer(GetWindowPort(t.window), RgnHandle());
    SetPort(saved);
    t.text = text;
    t.hot = hot;
}

} // namespace

OSStatus HMInstallControlContentCallback(ControlRef control, HMControlContentProcPtr proc) {
    if (!control) return paramErr;
    if (!proc) {
        (void)RemoveControlProperty(control, helpcreator, helpproctag);
        return noErr;
    }
    return SetControlProperty(control, helpcreator, helpproctag, sizeof proc, &proc);
}

OSStatus HMGetControlContentCallback(ControlRef control, HMControlContentProcPtr* proc) {
    if (!proc) return paramErr;
    *proc = nullptr;
    UInt32 size = 0;
    HMControlContentProcPtr found = nullptr;
    if (GetControlProperty(control, helpcreator, helpproctag, sizeof found, &size, &found) == noErr &&
        size == sizeof found)
        *proc = found;
    // Having no callback is not an error, so callers must test the returned pointer as well.
    return noErr;
}

OSStatus HMSetHelpTagsDisplayed(Boolean displayTags) {
    state().displayed = displayTags;
    return noErr;
}

Boolean HMAreHelpTagsDisplayed() { return state().displayed; }

OSStatus HMSetTagDelay(SInt32 milliseconds) {
    if (milliseconds < 0) return paramErr;
    state().delay = milliseconds;
    return noErr;
}

OSStatus HMGetTagDelay(SInt32* milliseconds) {
    if (!milliseconds) return paramErr;
    *milliseconds = state().delay;
    return noErr;
}

namespace velhelp {

void idle() {
    tagstate& t = tag();
    if (!state().displayed) {
        hidetag();
        return;
    }
    Point p;
    GetGlobalMouse(&p);
    if (t.window) {
        // Once the pointer leaves, the tag goes and control falls through, so the new position
        // starts its own wait in the same pass.
        if (!PtInRect(p, &t.hot)) hidetag();
        else return;
    }
    if (p.h != t.rest.h || p.v != t.rest.v) {
        t.rest = p;
        t.since = TickCount();
        t.asked = false;
        return;
    }
    // A tick is a sixtieth of a second, so both sides are scaled to avoid division: 1000 ms is
    // reached at 60 ticks.
    if (t.asked || (TickCount() - t.since) * 1000 < UInt32(state().delay) * 60) return;
    // Set before asking, so a control without content is not asked again until the pointer moves.
    t.asked = true;
    HMHelpContentRec content;
    if (!contentat(p, &content)) return;
    const std::string text = contenttext(content.content[kHMMinimumContentIndex]);
    if (!text.empty()) showtag(text, content.absHotRect);
}

// Rounds the delay up to whole ticks, so that idle is not woken too early: 25 ms is 1.5 ticks and
// gives 2.
bool nextdue(UInt32* tick) {
    const tagstate& t = tag();
    if (!state().displayed || t.window || t.asked) return false;
    // The first tick at which (now - since) * 1000 >= delay * 60.
    *tick = t.since + UInt32((std::max<SInt32>(state().delay, 0) * 60 + 999) / 1000);
    return true;
}

WindowRef tagwindow() { return tag().window; }
std::string tagtext() { return tag().text; }

void reset() {
    // Must come before the state is overwritten, or the window's reference would be lost without
    // being disposed.
    hidetag();
    tag() = tagstate{};
}

} // namespace velhelp
