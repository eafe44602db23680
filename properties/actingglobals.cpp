/*
 * Reads and sets global properties whose change has to act at once, for example by rebuilding the
 * menu bar, resizing the offscreen world or redrawing windows. The getter and the setter return
 * false for a token they do not handle, and otherwise true with the outcome in status, so true
 * does not mean success. The setter first filters the token, then evaluates the rest of the
 * statement through props::setvalue, and a second switch converts the value, stores it and runs
 * what follows from it. Most settings live in mainglobals; the busy cursor's timer task is kept
 * here.
 */
#include "properties/actingglobals.h"

#include "card/cardstyle.h"
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/fieldflags.h"
#include "card/mouse.h"
#include "clipboard/dragstate.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/scrap.h"
#include "platform/screen.h"
#include "platform/textutils.h"
#include "platform/timemanager.h"
#include "platform/windows.h"
#include "properties/globals.h"
#include "properties/heldref.h"
#include "properties/locations.h"
#include "properties/projectresources.h"
#include "properties/properties.h"
#include "render/renderservices.h"
#include "script/operands.h"
#include "script/prefvalues.h"
#include "shell/menubar.h"
#include "shell/offscreen.h"
#include "shell/recognition.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "storage/partpredicates.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The index gives the stored menu set, 10 for editor1 up to 16 for editSelection, since 0 to 9 are
// the numbered sets. The order must not change.
constexpr const char* menusetwords[] = {"editor1", "editor2", "editor3", "editor4", "editor5", "editor6", "editSelection"};
// The index is the stored translucentdragopacity, 0 to 3, so the order must match the numbers
// setactingglobal stores.
constexpr const char* dragwords[] = {"low", "normal", "high", "maximum"};

bool restricted() { return mainglobals.curwind.plugin != 0; }

bool isvalidwindow(WindowRef window) { return window && IsValidWindowPtr(window); }

SInt16 give(const std::string& s, fred* value) { return charstonewfred(s.data(), UInt32(s.size()), value); }

// Gives an empty string when the value cannot be had as text. The word ends at a blank or a comma:
// "low, high" gives "low".
std::string textof(fred* value) {
    Handle h{};
    if (fredtonewh(value, &h)) return {};
    std::string t(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t a = 0;
    while (a < t.size() && blank(t[a])) ++a;
    std::size_t b = a;
    while (b < t.size() && !blank(t[b]) && t[b] != ',') ++b;
    return t.substr(a, b - a);  // the first word
}

// Palettes are application-modal while modal palettes are allowed.
void setpalettemodality(bool modal) {
    const windloc* list = mainglobals.windlist ? reinterpret_cast<const windloc*>(derefread(mainglobals.windlist)) : nullptr;
    for (SInt16 i = 0; list && i < mainglobals.windcount; ++i) {
        const windloc w = list[i];
        if (!w.window || !IsValidWindowPtr(w.window) || !w.wind) continue;
        const UInt16 style = loadrec<windrec>(derefread(w.wind)).short2;
        if (style == 6 || style == 9)
            SetWindowModality(w.window, modal ? kWindowModalityAppModal : kWindowModalityNone, WindowRef());
    }
}

// The busy cursor: a task that marks every half second that the cursor
// turns, while the player is in front.
TMTask busytask{};
bool busyinstalled = false;

} // namespace

// The timer fires once for each PrimeTime, so the task primes itself again, 500 milliseconds
// ahead. It returns before that while the player is suspended.
void spincursor(TMTask* task) {
    if (mainglobals.suspended) return;
    mainglobals.busycursor = 1;
    PrimeTime(task, 500);
}

namespace {

void stopbusy() {
    if (!busyinstalled) return;
    // The task is removed before the flag is cleared; the other way round a last firing could set
    // busycursor again.
    RmvTime(&busytask);
    busyinstalled = false;
    mainglobals.busycursor = 0;
}

void nocursor() {
    // Short of memory the result keeps its earlier text.
    if (mainglobals.result) (void)stringtohand(resultstr(resultnocursor), mainglobals.result);
}

// A 'CURS' resource of the project or the shared project by number or
// name becomes the cursor; none leaves the result "no such cursor".
void projectcursor(const std::string& t) {
    Str255 s{};
    s[0] = UInt8(std::min<std::size_t>(t.size(), 255));
    std::memcpy(s + 1, t.data(), s[0]);
    SInt32 id = 0;
    if (findrez(mainglobals.curwind.proj, FOUR_CHAR_CODE("CURS"), s, &id) != 0) nocursor();
}

// The cursor by number or word, or a cursor resource of the project.
void setcursor(fred* value) {
    // The whole text is needed here, since words such as "open hand" hold a blank and textof would
    // stop at it. Only the ends are trimmed.
    Handle h{};
    std::string t;
    if (fredtonewh(value, &h) == 0) {
        t.assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.back())) t.pop_back();
    std::size_t a = 0;
    while (a < t.size() && blank(t[a])) ++a;
    t = t.substr(a);
    // Each choice starts from a shown cursor and no busy task. HideCursor calls nest, so without
    // this ShowCursor setting "none" twice would hide the cursor two levels deep, and a busy task
    // would go on marking turns under the next cursor.
    ShowCursor();
    stopbusy();
    SInt32 n = 0;
    if (fredtolong(value, &n) == 0) {
        if (n == 0) HideCursor();
        else projectcursor(t);
        return;
    }
    struct themed {
        const char* word;
        ThemeCursor cursor;
    };
    static constexpr themed words[] = {{"arrow", kThemeArrowCursor},          {"watch", kThemeWatchCursor},
                                       {"hand", kThemePointingHandCursor},    {"open hand", kThemeOpenHandCursor},
                                       {"closed hand", kThemeClosedHandCursor}};
    if (sameword(t, "none")) return HideCursor();
    for (const themed& w : words)
        if (sameword(t, w.word)) {
            SetThemeCursor(w.cursor);
            return;
        }
    if (sameword(t, "busy")) {
        // The task starts from a zeroed record, is installed, and only then primed, since
        // PrimeTime works on an installed task. busyinstalled lets the next setcursor remove it.
        busytask = TMTask{};
        busytask.tmAddr = spincursor;
        InsTime(&busytask);
        busyinstalled = true;
        (void)SetAnimatedThemeCursor(kThemeCountingUpAndDownHandCursor, 0);  // an unknown cursor leaves the current one
        PrimeTime(&busytask, 500);
        // The statement loop turns the cursor one step before the next statement.
        mainglobals.busycursor = 1;
        return;
    }
    projectcursor(t);
}

// The largest size of windows: the offscreen world takes it, every open
// window is cut to it. A world that cannot grow leaves "no memory" in the
// result.
SInt16 setwindowlimit(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at) {
    if (restricted()) return errrestrictedproperty;
    SInt32 width = 0, height = 0, used = 0;
    if (SInt16 err = getloc(h, tokens + at, text, vars, &used, &width, &height)) return err;
    if (tokens[at + used].token != tkendofline) return errextrawords;
    mainglobalsrec& g = mainglobals;
    // Rect takes top, left, bottom, right, so height comes before width. Both are held between the
    // minimum in growlimit and 32767, the most a signed 16-bit coordinate can hold: a width of
    // 40000 becomes 32767.
    const Rect limit{0, 0, SInt16(std::clamp<SInt32>(height, g.growlimit.top, 32767)),
                     SInt16(std::clamp<SInt32>(width, g.growlimit.left, 32767))};
    // The limit is stored only once the offscreen world has taken the size, so windows are not
    // allowed to outgrow it. A refusal is no script error: the status is 0 and only the result
    // tells.
    if (SetOffScreenSize(&limit) != 0) {
        // Short of memory the result keeps its earlier text.
        if (g.result) (void)stringtohand(reinterpret_cast<const UInt8*>("\x09no memory"), g.result);
        return 0;
    }
    g.growlimit.bottom = limit.bottom;
    g.growlimit.right = limit.right;
    const windloc* list = g.windlist ? reinterpret_cast<const windloc*>(derefread(g.windlist)) : nullptr;
    for (SInt16 i = 0; list && i < g.windcount; ++i) {
        const WindowRef window = list[i].window;
        if (!window || !IsValidWindowPtr(window)) continue;
        Rect r{};
        windtorect(window, &r);
        limitrect(&r);
        rectowind(&r, window);
        drawframe(window);
        list = reinterpret_cast<const windloc*>(derefread(g.windlist));  // drawing may move the list
    }
    return 0;
}

// The field being edited is put away before inline input changes; its
// status when that fails.
SInt16 putawayfield() {
    if (SInt16 err = putdownfield()) return err;
    dumpfield();
    return 0;
}

// Flags that act only when they change.
SInt16 setchangingflag(UInt16 token, fred* value) {
    mainglobalsrec& g = mainglobals;
    UInt16 b = 0;
    if (SInt16 err = fredtobool(value, &b)) return err;
    const SInt16 on = b ? 1 : 0;
    switch (token) {
    case tkallowinlineinput:
        // Both sides are reduced to yes or no, so a stored value other than 1 still counts as on,
        // and an unchanged setting does not disturb the field.
        if ((g.tsmflag1594 != 0) == (on != 0)) return 0;
        // The field is put away while the old input mode still holds, and the flag changes only if
        // that worked.
        if (SInt16 err = putawayfield()) return err;
        g.tsmflag1594 = on;
        return 0;
    case tkallowtextservices:
        if ((g.allowtsm != 0) == (on != 0)) return 0;
        if (SInt16 err = putawayfield()) return err;
        g.allowtsm = on;
        // Input always goes inline: there is no separate input window.
        setinlinehandlers(on != 0);
        return 0;
    case tkmodernlook:
        // Without the appearance services the look cannot change.
        if (!g.hasappearance || (g.modernlook != 0) == (on != 0)) return 0;
        // The flag goes first, because the redraw, the font menu and the menu bar that follow are
        // to show the new look.
        g.modernlook = on;
        draweditall();
        WysiwygFontMenu(g.wysiwygfontmenu);
        buildmenubar();
        drawmenubar();
        return 0;
    default: return 0;
    }
}

// pastePictureData: a change makes the next paste read the clipboard again
// when it holds a picture that was not the last one pasted as a picture.
SInt16 setpastepicturedata(fred* value) {
    mainglobalsrec& g = mainglobals;
    UInt16 b = 0;
    if (SInt16 err = fredtobool(value, &b)) return err;
    const SInt16 old = g.pastepicturedata;
    ScrapRef scrap = 0;
    (void)GetCurrentScrap(&scrap);
    g.pastepicturedata = b ? 1 : 0;
    if ((old != 0) == (b != 0)) return 0;
    if (g.pastepictseed != 0 && g.pastepictseed == scrap.id) return 0;
    Size size = 0;
    if (GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size) == noErr) {
        g.scrapseed = 0;
        g.pastepictseed = 0;
    }
    return 0;
}

} // namespace

// The zoomed size of every open window: the screen that holds most of it,
// less its frame, within the offscreen buffer and the largest window size,
// and within its background when windows are limited.
void setzoomlimits() {
    mainglobalsrec& g = mainglobals;
    for (SInt16 i = 0; g.windlist && i < g.windcount; ++i) {
        // The entry is copied and the handle is read again in each round, because the window calls
        // below may move the list in memory.
        const windloc w = derefas<windloc>(g.windlist)[i];
        if (!w.window) continue;
        if (!IsValidWindowPtr(w.window)) break;
        Rect frame{};
        (void)GetWindowStructureWidths(w.window, &frame);
        GDHandle device{};
        (void)GetWindowGreatestAreaDevice(w.window, kWindowStructureRgn, &device, nullptr);
        Rect r{};
        // A window that is on no screen, or whose screen gives no bounds, is measured against the
        // main screen.
        if (!device || GetAvailableWindowPositioningBounds(device, &r) != noErr)
            (void)GetAvailableWindowPositioningBounds(GetMainDevice(), &r);
        limitrect(&r);
        // The inset takes half the frame's total from each side, and the shift makes up for a top
        // that is thicker than the bottom. With frame top 22, bottom 4 and 4 at either side, the
        // inset is 4 across and 13 down; the shift of 9 down then leaves 22 above and 4 below.
        InsetRect(&r, SInt16((frame.left + frame.right) / 2), SInt16((frame.top + frame.bottom) / 2));
        OffsetRect(&r, 0, SInt16((frame.top - frame.bottom) / 2));
        if (r.bottom - r.top > g.growlimit.bottom) r.bottom = SInt16(r.top + g.growlimit.bottom);
        if (r.right - r.left > g.growlimit.right) r.right = SInt16(r.left + g.growlimit.right);
        limitrectoback(&r, &w);
        (void)SetWindowStandardState(w.window, &r);
    }
}

bool actingglobal(UInt16 token, fred* value, SInt16* status) {
    mainglobalsrec& g = mainglobals;
    switch (token) {
    // Sets are stored from 0 and shown from 1: 0 reads as 1 and 9 as 10. From 10 on an x goes
    // before a count of its own, so editor1, stored as 10, reads as x1.
    case tkmenuset:
        *status = g.menuset <= 9 ? longtonewfred(g.menuset + 1, value) : give("x" + std::to_string(g.menuset - 9), value);
        return true;
    // Stored the other way round, as transparency: a stored 30 reads as 70.
    case tkpaletteopacity: *status = longtonewfred(100 - g.paletteopacity, value); return true;
    case tkrecogphrases: *status = restricted() ? errrestrictedproperty : phrasestonewfred(value); return true;
    case tkbuffermode: {
        Str255 word;
        word[0] = 0;
        modetostring(g.buffermode, word);
        *status = stringtonewfred(word, value);
        return true;
    }
    // Speech or recognition that cannot be had (its library missing) is no
    // manager.
    case tkhastexttospeechmgr:
    case tkhasspeechrecogmgr: {
        const bool have = token == tkhastexttospeechmgr ? speechavailable() : recognitionavailable();
        *status = restricted() ? errrestrictedproperty : booltonewfred(have ? 1 : 0, value);
        return true;
    }
    // Text drawn through the smoothing renderer: the text flags are all set.
    case tkquartztext:
        *status = booltonewfred(g.quartztext && QDSwapTextFlags(kQDDontChangeFlags) == kQDAllTextFlags ? 1 : 0, value);
        return true;
    case tkwindowlimit: {
        if (restricted()) return *status = errrestrictedproperty, true;
        const Rect r = GetOffScreenBounds();
        *status = give(std::to_string(r.right) + "," + std::to_string(r.bottom), value);
        return true;
    }
    case tktranslucentdragopacity: {
        const SInt16 n = g.translucentdragopacity;
        *status = give(n >= 0 && n <= 3 ? dragwords[n] : "unknown", value);
        return true;
    }
    case tkappleeventtimeout:
        *status = g.aetimeout == -1   ? give("default", value)
                  : g.aetimeout == -2 ? give("forever", value)
                                      : longtonewfred(g.aetimeout, value);
        return true;
    default: return false;
    }
}

bool setactingglobal(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32 at, UInt16 token, SInt16* status) {
    // A token not in this list is turned away before its value is evaluated, so the caller can
    // still handle the statement elsewhere. A new property needs a case both here and in the
    // switch below.
    switch (token) {
    case tkmenuset:
    case tklockmenus:
    case tkpaletteopacity:
    case tktranslucentdragopacity:
    case tkappleeventtimeout:
    case tkallowmodal:
    case tkcursor:
    case tkdefaultcursor:
    case tkwindowlimit:
    case tkallowmousemessages:
    case tkallowtooltips:
    case tkallowinterrupts:
    case tkidlecontrols:
    case tkquartzpicts:
    case tkshowgroups:
    case tkbuffermode:
    case tkallowobjectcursors:
    case tkallowrecog:
    case tkrecogphrases:
    case tkquartztext:
    case tkallowdraganddrop:
    case tkallowinlineinput:
    case tkallowtextservices:
    case tkmodernlook:
    case tkpastepicturedata:
    case tkdontlimitwds:
    case tktabsize: break;
    default: return false;
    }
    mainglobalsrec& g = mainglobals;
    // The value is a pair of numbers that setwindowlimit reads from the tokens itself, so it does
    // not go through setvalue.
    if (token == tkwindowlimit) {
        *status = setwindowlimit(h, tokens, text, vars, at);
        return true;
    }
    props::heldvalue held;
    // Here and below the status is stored inside the condition: an error ends the call with true,
    // since the token was still one handled here.
    if ((*status = props::setvalue(h, tokens, text, vars, at, &held.value))) return true;
    fred* value = &held.value;
    SInt32 n = 0;
    UInt16 on = 0;
    *status = 0;
    switch (token) {
    case tkmenuset: {
        const std::string word = textof(value);
        // A word is tried first, and -1 marks no match. A number is forced into 1 to 10 and stored
        // one lower, so 25 gives set 9 and 0 gives set 0.
        SInt16 set = -1;
        for (std::size_t i = 0; i < std::size(menusetwords); ++i)
            if (sameword(word, menusetwords[i])) set = SInt16(10 + i);
        if (set < 0) {
            if ((*status = fredtolong(value, &n))) return true;
            set = SInt16(std::clamp<SInt32>(n, 1, 10) - 1);
        }
        g.menuset = UInt16(set);
        // While the menus are locked the new set is only stored; unlocking them later rebuilds the
        // bar and brings it in.
        if (!g.lockmenus) {
            buildmenubar();
            drawmenubar();
        }
        return true;
    }
    case tklockmenus:
        if ((*status = fredtobool(value, &on))) return true;
        if (on) {
            g.lockmenus = 1;
        } else if (g.lockmenus) {
            g.lockmenus = 0;
            buildmenubar();
            drawmenubar();
        }
        return true;
    case tkpaletteopacity:
        if ((*status = fredtolong(value, &n))) return true;
        // Opacity is forced into 0 to 100 and stored as its opposite: 70 becomes 30, and 130
        // becomes 0.
        g.paletteopacity = SInt16(100 - std::clamp<SInt32>(n, 0, 100));
        checkpalettealpha();
        return true;
    case tktranslucentdragopacity: {
        const std::string word = textof(value);
        // The synonyms share a number, so "minimum" reads back as "low" and "medium" as "normal".
        // An unknown word leaves the setting alone and gives errquality.
        if (sameword(word, "low") || sameword(word, "minimum")) g.translucentdragopacity = 0;
        else if (sameword(word, "normal") || sameword(word, "medium")) g.translucentdragopacity = 1;
        else if (sameword(word, "high")) g.translucentdragopacity = 2;
        else if (sameword(word, "maximum")) g.translucentdragopacity = 3;
        else *status = errquality;
        return true;
    }
    case tkappleeventtimeout: {
        const std::string word = textof(value);
        // A number goes in without limits, so -1 and -2 mean the same as the two words.
        if (sameword(word, "default")) g.aetimeout = -1;
        else if (sameword(word, "forever")) g.aetimeout = -2;
        else if (!(*status = fredtolong(value, &n))) g.aetimeout = n;
        return true;
    }
    // The status stays 0 whatever the name: a cursor that is not found shows only in the result.
    case tkcursor: setcursor(value); return true;
    case tkdefaultcursor: *status = findefaultcurs(value, 1); return true;
    case tkquartztext:
        // g.quartztext says whether the setting can be had at all; the setting itself lives in
        // QuickDraw's text flags, where the getter reads it.
        if (!g.quartztext) return *status = errunavailable, true;
        if ((*status = fredtobool(value, &on))) return true;
        (void)QDSwapTextFlags(on ? kQDAllTextFlags : 0);
        // Every window shows its text again the new way.
        for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w)) {
            Rect whole{};
            GetWindowPortBounds(w, &whole);
            InvalWindowRect(w, &whole);
        }
        return true;
    case tkbuffermode: {
        const std::string word = textof(value);
        Str255 w;
        w[0] = UInt8(std::min<std::size_t>(word.size(), 255));
        std::memcpy(w + 1, word.data(), w[0]);
        UInt16 depth = 0;
        if (stringtomode(w, &depth)) return *status = errsyntax, true;
        // A world that cannot be made at that depth keeps the old one, quietly.
        if (ChangeOffScreenDepth(SInt16(depth))) g.buffermode = SInt16(depth);
        return true;
    }
    case tkallowdraganddrop:
        // The handlers come and go with the setting; without a drag manager
        // only the result tells.
        if ((*status = fredtobool(value, &on))) return true;
        // With the flag already set another true does nothing, so the handlers are not installed a
        // second time.
        if (on && !g.allowdnd) {
            if (g.hasdragmgr) g.allowdnd = 1;
            *status = MyInitDragManager();
        } else if (!on && g.allowdnd) {
            if (g.hasdragmgr) g.allowdnd = 0;
            *status = MyKillDragManager();
        }
        return true;
    case tkallowmousemessages:
    case tkallowtooltips:
    case tkallowinterrupts:
    case tkidlecontrols:
    case tkquartzpicts:
    case tkshowgroups: {
        SInt16& flag = token == tkallowmousemessages ? g.allowmousemessages
                       : token == tkallowtooltips    ? g.allowtooltips
                       : token == tkallowinterrupts  ? g.allowinterrupts
                       : token == tkidlecontrols     ? g.idlecontrols
                       : token == tkquartzpicts      ? g.quartzpicts
                                                     : g.showgroups;
        // When the value is no boolean, flag keeps its old number and the steps below act on that,
        // with the error still in status.
        if (!(*status = fredtobool(value, &on))) flag = SInt16(on);
        // What follows the setting runs whether or not the value was one.
        switch (token) {
        case tkallowmousemessages:
        case tkallowtooltips:
            if (!flag) cleartooltip();
            break;
        case tkallowinterrupts:
            if (flag) FlushEvents(keyDownMask | keyUpMask | autoKeyMask, 0);
            break;
        case tkidlecontrols:
            setcontrolidleall();
            draweditall();
            break;
        case tkquartzpicts:
            // The purge comes before the redraw, so the windows are not drawn again from pictures
            // buffered under the old setting.
            purgepictbuffer();
            draweditall();
            break;
        default:
            if (isvalidwindow(g.curwind.window)) drawedit(&g.curwind, nullptr);
            break;
        }
        return true;
    }
    case tkallowmodal:
        if ((*status = fredtobool(value, &on))) return true;
        g.allowmodal = SInt16(on);
        setpalettemodality(on != 0);
        return true;
    case tkallowobjectcursors:
        *status = fredtobool(value, &on);
        // A failed conversion keeps the old flag, and the object's cursor is still applied if that
        // flag is on and the cursor is not locked.
        if (!*status) g.allowobjectcursors = SInt16(on);
        // The cursor of the object under the mouse applies at once.
        if (g.allowobjectcursors && !g.lockcursor) objectcursor(cursorsettoken);
        return true;
    case tkallowrecog:
        if ((*status = fredtobool(value, &on))) return true;
        setrecognition(on != 0);
        return true;
    case tkrecogphrases: *status = setrecognitionphrases(value); return true;
    case tkallowinlineinput:
    case tkallowtextservices:
    case tkmodernlook: *status = setchangingflag(token, value); return true;
    case tkpastepicturedata: *status = setpastepicturedata(value); return true;
    case tkdontlimitwds:
        // The zoomed sizes depend on this flag, so they are worked out again for the open windows.
        if (!(*status = fredtobool(value, &on))) g.dontlimitwds = SInt16(on);
        setzoomlimits();
        return true;
    case tktabsize:
        if ((*status = fredtolong(value, &n))) return true;
        // Forced into 0 to 255: -5 becomes 0 and 1000 becomes 255. The fields get their new tabs
        // before the redraw that shows them.
        g.tabsize = SInt16(std::clamp<SInt32>(n, 0, 255));
        resetfieldtabs();
        draweditall();
        return true;
    // Not reached: each token the first switch lets through has a case here or has returned
    // earlier.
    default: return false;
    }
}
