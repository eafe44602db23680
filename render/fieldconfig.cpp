// Field configuration: the program's settings kept in a field's text record,
// and the field's stored scroll.
#include "render/fieldconfig.h"

#include "render/fieldgeometry.h"
#include "card/fieldscrollbar.h"
#include "foundation/callbacks.h"
#include "foundation/system.h"
#include "platform/appearance.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "shell/messagebox.h"
#include "render/spot.h"
#include "textengine/we.h"

#include <algorithm>

namespace {

constexpr OSType zizi = FOUR_CHAR_CODE("ZIZI");

// Reads the reference, changes the one bit and writes it back, so the other flags sharing the word
// survive. There is no null check here: callers test the record first.
void setflag(WEReference we, SInt32 bit, bool on) {
    const SInt32 reference = WEGetReference(we);
    WESetReference(on ? reference | bit : reference & ~bit, we);
}

// A null record reads as every flag clear, so the public getters need no check of their own.
bool getflag(WEReference we, SInt32 bit) { return we && (WEGetReference(we) & bit) != 0; }

// Short of memory a setting the record did not have yet stays unset.
void setlong(WEReference we, OSType tag, SInt32 value) { (void)WESetProperty(zizi, tag, sizeof value, &value, we); }

bool textfield(const spot* part) { return part->style == stylerectfield || part->style == stylescrollfield; }
bool listfield(const spot* part) { return part->style == stylelistfield || part->style == stylescrolllist; }

} // namespace

// Each don't-wrap change keeps three things in step: the flag bit, the "dont" property and the
// line-breaking hook. The last two parameters only switch a feature on; passing false leaves it as
// it was.
void weconfigure(bool dontwrap, bool scrolling, bool objects, bool readonly, bool monostyle, WEReference we) {
    if (!we) return;
    if (dontwrap) {
        setflag(we, fieldflagdontwrap, true);
        setlong(we, FOUR_CHAR_CODE("dont"), 1);
        WEInstallCrOnlyHook(we);
    } else if (getflag(we, fieldflagdontwrap)) {
        // The old flag, tested just above, tells whether there is a hook to remove, so it must be
        // read before it is cleared.
        setflag(we, fieldflagdontwrap, false);
        setlong(we, FOUR_CHAR_CODE("dont"), 0);
        WERemoveCrOnlyHook(we);
    }
    if (scrolling) {
        setflag(we, fieldflagscrollbar, true);
        WEFeatureFlag(weFAutoScroll, weBitSet, we);
    } else {
        WEFeatureFlag(weFAutoScroll, weBitClear, we);
        setflag(we, fieldflagscrollbar, false);
    }
    SetAllowObjectsFlag(we, objects);
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    if (monostyle) WEFeatureFlag(weFMonoStyled, weBitSet, we);
}

// Records the choice only; weconfigure is what installs or removes the hook.
void SetDontWrapFlag(WEReference we, bool flag) {
    if (!we) return;
    setflag(we, fieldflagdontwrap, flag);
    setlong(we, FOUR_CHAR_CODE("dont"), flag ? 1 : 0);
}

bool GetDontWrapFlag(WEReference we) { return getflag(we, fieldflagdontwrap); }

void SetScrollBarFlag(WEReference we, bool flag) {
    if (we) setflag(we, fieldflagscrollbar, flag);
}

bool GetScrollBarFlag(WEReference we) { return getflag(we, fieldflagscrollbar); }

void SetAllowObjectsFlag(WEReference we, bool flag) {
    if (!we) return;
    setflag(we, fieldflagobjects, flag);
    // Unlike "dont", which holds 1 or 0, this property holds 2 for allowed and 1 for not allowed.
    setlong(we, FOUR_CHAR_CODE("ftyp"), flag ? 2 : 1);
}

bool GetAllowObjectsFlag(WEReference we) { return getflag(we, fieldflagobjects); }

void teconfigure(SInt16 dontwrap, TEHandle te) {
    if (!te) return;
    // A registered procedure takes precedence over the built-in one.
    auto hook = procof<callbacks::drawgroup>();
    TESetDrawHook(hook ? hook : PmainRTdrawgrouproc, te);
    TESetReturnsOnly(dontwrap != 0, te);
}

void SetFieldMargins(const spot* part, WEReference we) {
    if (!we || !part) return;
    Rect margins;
    fldmargins(part, &margins);
    // Short of memory a record that had none keeps the standard margins.
    (void)WESetProperty(zizi, FOUR_CHAR_CODE("marg"), sizeof margins, &margins, we);
}

// The margins are written only when a property of exactly a Rect's size is read. A null record or
// another size still answers noErr, so the caller must fill in defaults beforehand.
OSErr GetFieldMargins(WEReference we, Rect* margins) {
    if (!we) return noErr;
    Rect read;
    Size size = 0;
    const OSErr err = WEGetProperty(zizi, FOUR_CHAR_CODE("marg"), sizeof read, &size, &read, we);
    if (err == noErr && size == sizeof read) *margins = read;
    return err;
}

OSErr WEInstallScrollCallbackHook(WEReference we) {
    // Made on first use and shared by all records; a procedure registered after that is not picked
    // up.
    static UInt32 callback = 0;
    if (!callback) {
        const WEScrolledProcPtr proc = procof<callbacks::fieldscrolled>();
        callback = weprocref(proc ? proc : &PobjRTwescrollcallbackproc);
    }
    return WESetInfo(FOUR_CHAR_CODE("scrl"), &callback, we);
}

void WERemoveScrollCallbackHook(WEReference we) {
    const UInt32 none = 0;
    WESetInfo(FOUR_CHAR_CODE("scrl"), &none, we);
}

SInt32 getfieldscroll(const spot* part) {
    if (textfield(part)) return spotfieldscroll(*part);
    // The list's scroll is read as a signed 16-bit number.
    if (listfield(part)) return SInt16(spotlistscroll(*part));
    return 0;
}

// Text fields are limited only from below, while a list's scroll must fit a signed word: 40000 is
// stored as 32000. Other styles are left alone.
void setfieldscroll(spot* part, SInt32 scroll) {
    if (textfield(part))
        setspotfieldscroll(*part, std::max<SInt32>(scroll, 0));
    else if (listfield(part))
        setspotarea(*part, 4, SInt16(std::clamp<SInt32>(scroll, 0, 32000)));
}

// Scrolls the live text record without touching the part's stored scroll.
void wesetscroll(const spot* part, SInt32 value) {
    if (!textfield(part) || !part->textrec || part->textrec == 0xFFFFFFFF) return;
    const WEReference we(part->textrec);
    LongRect view, dest;
    WEGetViewRect(&view, we);
    WEGetDestRect(&dest, we);
    Rect margins;
    fldmargins(part, &margins);
    const SInt32 height = dest.bottom - dest.top;
    const SInt32 room = view.bottom - view.top - margins.top - margins.bottom;
    const SInt32 current = view.top + margins.top - dest.top;
    // The scroll stops when the last of the text reaches the bottom margin. With text 500 high, a
    // view of 200 and margins of 4 and 4, room is 192, so a value of 400 becomes 308. From a
    // current scroll of 100, WEScroll then gets -208, which moves the text up.
    const SInt32 target = std::min<SInt32>(value, height > room ? height - room : 0);
    if (target != current) WEScroll(0, current - target, we);
}

// Cuts the field's inside out of the caller's clip, so the theme's frame cannot paint over the
// contents.
void myDrawThemeEditTextFrame(const Rect* rect, UInt32 state, const spot* part) {
    Rect inner = *rect;
    InsetRect(&inner, 1, 1);
    const bool scrollinglist = part->style == stylescrolllist;
    // The scroll bar's strip is left out of this cut because the bar's own rectangle is cut
    // separately below, less its rightmost column, where the frame may still draw.
    if (scrollinglist) inner.right = SInt16(inner.right - mainglobals.sbarwidth);
    ScopedRgn saved, clip, cut;
    GetClip(saved);
    RectRgn(cut, &inner);
    DiffRgn(saved, cut, clip);
    if (scrollinglist) {
        Rect bar;
        controlrect(part, &bar);
        bar.right = SInt16(bar.right - 1);
        RectRgn(cut, &bar);
        DiffRgn(clip, cut, clip);
        if (RunningOnCarbonXdotfive() && !RunningOnCarbonXdotsix()) {
            Rect outer = *rect;
            // Negative insets grow the rectangle, so drawing is confined to two pixels around the
            // field.
            InsetRect(&outer, -2, -2);
            RectRgn(cut, &outer);
            SectRgn(clip, cut, clip);
        }
    }
    SetClip(clip);
    if (part->style == stylelistfield || scrollinglist)
        DrawThemeListBoxFrame(rect, state);
    else
        DrawThemeEditTextFrame(rect, state);
    SetClip(saved);
}
