// The native callback table of resident externals: their windows, their
// arguments and answer, dialogs, evaluation in the caller's context, globals,
// fields, object records and the program's global record. Routines answer
// statuses and never raise a script error.
#include "externals/xrtn.h"

#include "commands/putting.h"
#include "commands/syscom.h"
#include "externals/externalservices.h"
#include "externals/xcall.h"
#include "files/dialogs.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/windows.h"
#include "script/chunks.h"
#include "script/eval.h"
#include "script/hier.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "shell/layering.h"
#include "shell/windowlist.h"
#include "shell/windowmotion.h"
#include "state/mainglobals.h"
#include "state/windloc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

// Serves external code through a table of function pointers, which stays null until initxrtns
// fills it. Most routines are thin fronts: they turn Pascal strings or handles into std::string,
// call a shared helper such as evaluate, getfield, setfield or sendmessage, and turn the result
// into the form asked for. The parameter block passed along carries the caller's script path,
// variables, arguments and answer. Script text is run through withtokens, and values travel as
// fred records that have to be disposed of or handed on. Windows are named by number and looked up
// afresh on each call, so a stale number does nothing.
void* nativeprocs[VL_NATIVE_SLOTS];

namespace {

using pstr = const unsigned char*;

// PNewWin stamps these kinds on its windows, and showhidekind later finds the floating ones by
// theirs.
constexpr SInt16 externaldocument = 116, externalfloating = 117;
constexpr SInt16 nofieldopen = -9987, notourwindow = -9996;

// The length comes from the first byte, so zero bytes inside the text survive. A null pointer
// reads as empty text.
std::string text(pstr s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string(); }

// Copies the bytes, so the result outlives the handle. A null or invalid handle reads as empty
// text, which callers cannot tell from an empty handle. The handle itself stays the caller's.
std::string handletext(VLHandle h) {
    const Handle hand{h};
    if (!h || !IsValidHandle(hand)) return {};
    Size size = 0;
    const UInt8* p = derefreadsize(hand, &size);
    return std::string(reinterpret_cast<const char*>(p), std::size_t(size));
}

// The buffer must have room for 256 bytes, as its size is not known here. Longer text is cut
// without notice: 300 characters are stored as length byte 255 and the first 255 characters. A
// null buffer is ignored.
void tobuffer(unsigned char* out, const std::string& s) {
    if (!out) return;
    const std::size_t n = std::min<std::size_t>(s.size(), 255);
    out[0] = UInt8(n);
    std::memcpy(out + 1, s.data(), n);
}

// The new handle belongs to whoever receives the number; 0 means it could not be made.
VLHandle newhandle(const std::string& s) {
    Handle h;
    if (ptrtonewh(s.data(), SInt32(s.size()), &h)) return 0;
    return h.id;
}

bool equalnocase(const std::string& a, const std::string& b) {
    // The lengths are compared first because equalchars takes a single count for both texts.
    return a.size() == b.size() && equalchars(reinterpret_cast<const UInt8*>(a.data()),
                                              reinterpret_cast<const UInt8*>(b.data()), SInt32(a.size()));
}

// A value's text under the number format.
std::string fredtext(const fred* value) {
    fred f = *value;
    // The plain struct copy shares the caller's storage. Marking it borrowed before copyfred gives
    // f storage of its own, so formatting and disposing below work on f and leave the caller's
    // value alone. If the copy fails the text is empty.
    f.kind = fredborrowed;
    std::string s;
    if (!copyfred(&f)) {
        formatfred(&f, fredhand);
        if (f.text) s.assign(reinterpret_cast<const char*>(derefread(f.text)), std::size_t(GetHandleSize(f.text)));
    }
    disposfred(&f);
    return s;
}

// A null block gives a null path here and an empty variable handle below, so the helpers can pass
// either on unchecked.
hier* pathof(const VLXRtnBlock* b) { return b ? static_cast<hier*>(b->hierarchy) : nullptr; }
Handle varsof(const VLXRtnBlock* b) { return b ? Handle(b->vars) : Handle(); }

// Tokenizes the script text and runs f over it: f's status or the tokenizer's.
template <class F> OSErr withtokens(const std::string& script, F f) {
    Handle h, atoms;
    if (ptrtonewh(script.data(), SInt32(script.size()), &h)) return errnomemory;
    if (OSErr err = tokenize(h, &atoms)) {
        DisposeHandle(h);
        return err;
    }
    // Both pointers point into handles that are disposed of right after f returns, so f has to
    // copy out whatever it wants to keep.
    const OSErr err = f(derefas<atom>(atoms), deref(h));
    DisposeHandle(atoms);
    DisposeHandle(h);
    return err;
}

// Evaluates the expression in the block's context into a new owned value.
OSErr evaluate(const std::string& expr, VLXRtnBlock* b, fred* value) {
    *value = fred{};
    // The value has just been reset, so callers may dispose of it whether or not evaluation
    // succeeds, and evalhandle and its siblings do so without looking at the status.
    return withtokens(expr, [&](atom* atoms, const UInt8* script) -> OSErr {
        SInt32 used = 0;
        return expression(pathof(b), atoms, script, varsof(b), &used, value);
    });
}

// --- windows ----------------------------------------------------------------------

WindowRef win(UInt32 w) {
    // Externals keep plain window numbers that may outlive their windows. Zero or a number that no
    // longer names a window gives an empty reference, on which the callers return without doing
    // anything.
    const WindowRef window(w);
    return w && IsValidWindowPtr(window) ? window : WindowRef();
}

void reorder() {
    // Ordering comes first so that highlighting is worked out on the final order.
    orderwindows();
    hilitewindows();
}

// The last floating card window or the message box, front to back.
WindowRef lastfloatingcard() {
    WindowRef last;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && (GetWindowKind(w) == 115 || GetWindowKind(w) == 118)) last = w;
    return last;
}

// Answers the new window's number, or 0 when the bounds are null or the window cannot be made.
// Placing, titling and stamping come before ShowWindow, so the window first appears in its place
// with its title. The caller closes it with PCloseWin.
UInt32 PNewWin(const VLRect* bounds, pstr title, UInt8 visible, UInt16 procid, UInt8 closebox,
                          UInt8 floating) {
    if (!bounds) return 0;
    const SInt16 kind = floating ? externalfloating : externaldocument;
    WindowAttributes attributes = kWindowResizableAttribute;
    if (!floating) attributes |= kWindowFullZoomAttribute;
    if (closebox) attributes |= kWindowCloseBoxAttribute;
    WindowDefSpec def{};
    def.defType = kWindowDefProcID;
    def.u.procID = SInt16(procid);
    const Rect r{bounds->top, bounds->left, bounds->bottom, bounds->right};
    WindowRef window;
    if (CreateCustomWindow(&def, floating ? kFloatingWindowClass : kDocumentWindowClass, attributes, &r, &window) !=
            noErr ||
        !window)
        return 0;
    // A document window is slipped in behind the rearmost visible floating card window so that it
    // does not cover those windows. A floating window, or a document window when there is none of
    // them, goes to the front.
    const WindowRef behind = floating ? WindowRef() : lastfloatingcard();
    if (behind && GetWindowKind(behind) != 0) SendBehind(window, behind);
    else BringToFront(window);
    if (title) SetWTitle(window, title);
    // These two ranges override the class chosen at creation, whatever the floating argument said:
    // 1057 and 1087 become toolbar windows, 1056 and 1088 keep their class. The kind set below
    // still follows the floating argument, so class and kind can differ.
    if ((procid >= 1057 && procid <= 1087) || (procid >= 1985 && procid <= 1999))
        HIWindowChangeClass(window, kToolbarWindowClass);
    // Set before the window is shown and reordered, since other routines tell windows apart by
    // kind.
    SetWindowKind(window, kind);
    if (visible) ShowWindow(window);
    reorder();
    return window.id;
}

void PShowWin(UInt32 w) {
    if (WindowRef window = win(w)) {
        ShowWindow(window);
        reorder();
    }
}

void PHideWin(UInt32 w) {
    if (WindowRef window = win(w)) {
        HideWindow(window);
        reorder();
    }
}

Rect portrect(WindowRef window) {
    // Starts out empty; PMoveWin takes an empty rectangle to mean that there is nothing to centre.
    Rect r{};
    GetWindowBounds(window, kWindowGlobalPortRgn, &r);
    return r;
}

// With centre set, the point is where the middle of the window should land, not its top left
// corner. A window 300 wide and 200 high centred on h 400, v 300 is moved to h 250, v 200. The
// final false keeps MoveWindow from bringing the window to the front.
void PMoveWin(UInt32 w, VLPoint where, UInt8 centre) {
    WindowRef window = win(w);
    if (!window) return;
    if (!centre) {
        MoveWindow(window, where.h, where.v, false);
        return;
    }
    const Rect r = portrect(window);
    if (r.right <= r.left || r.bottom <= r.top) return;
    MoveWindow(window, SInt16(where.h - (r.right - r.left) / 2), SInt16(where.v - (r.bottom - r.top) / 2), false);
}

void PSizeWin(UInt32 w, SInt16 width, SInt16 height, UInt8 centre) {
    WindowRef window = win(w);
    if (!window) return;
    if (!centre) {
        SizeWindow(window, width, height, true);
        return;
    }
    // Centred sizing keeps the middle of the window where it was. With left 100, right 300 and a
    // new width of 100, the middle is 200, so the new left is 150 and the new right 250. The sums
    // are done as int, so two large coordinates do not overflow 16 bits.
    const Rect old = portrect(window);
    const SInt16 left = SInt16((old.left + old.right) / 2 - width / 2);
    const SInt16 top = SInt16((old.top + old.bottom) / 2 - height / 2);
    Rect r{top, left, SInt16(top + height), SInt16(left + width)};
    rectowind(&r, window);
}

void PCloseWin(UInt32 w) {
    WindowRef window = win(w);
    if (!window) return;
    DisposeWindow(window);
    reorder();
    // Takes the number, not the reference, because the window is already gone. It is the number
    // the external knew the window by.
    killwindowevents(w);
}

// The layers among the visible windows, front to back: the window's index
// and the first and last index of its layer.
struct layers {
    // Indexes count the whole window list from 0, hidden windows included, so they can be given to
    // windowat. The value -1 means not found.
    int index = -1, first = -1, last = -1;
    bool floating = false;
};

layers layerof(WindowRef window) {
    layers l;
    int firstdoc = -1, lastdoc = -1, firstfloat = -1, lastfloat = -1, i = 0;
    // The index advances over hidden windows too, but only visible ones set the layer's bounds.
    // With floating windows at 0 and 1, a hidden document window at 2 and visible ones at 3 and 4,
    // the document layer runs from 3 to 4.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w), ++i) {
        if (w == window) l.index = i;
        if (!IsWindowVisible(w)) continue;
        if (windowkind(w, classdocumentlayer)) {
            if (firstdoc < 0) firstdoc = i;
            lastdoc = i;
        } else if (windowkind(w, classfloating)) {
            if (firstfloat < 0) firstfloat = i;
            lastfloat = i;
        }
    }
    // A window of neither class keeps first and last at -1, which the callers test before using
    // the result.
    if (windowkind(window, classdocumentlayer)) {
        l.first = firstdoc;
        l.last = lastdoc;
    } else if (windowkind(window, classfloating)) {
        l.first = firstfloat;
        l.last = lastfloat;
        l.floating = true;
    }
    return l;
}

WindowRef windowat(int index) {
    int i = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w), ++i)
        if (i == index) return w;
    return WindowRef();
}

// Moves a window within its own layer: 0 brings it to the front, a positive offset moves it that
// many places forward, a negative one moves it back. Nothing happens for a window without a layer.
void PSetWinPosition(UInt32 w, SInt16 offset) {
    WindowRef window = win(w);
    if (!window) return;
    if (offset == 0) {
        selectwindow(window);
        return;
    }
    const layers l = layerof(window);
    if (l.first < 0 || l.index < 0) return;
    // SendBehind needs the window that will end up just in front, hence the extra 1 when moving
    // forward. In a layer from 2 to 5, a window at 4 with offset 1 gets target 2 and lands at 3.
    // Offset 2 gives target 1, before the layer, so the window is selected instead. Offset -1
    // gives target 5 and lands last.
    int target = l.index - offset - (offset > 0 ? 1 : 0);
    if (target < l.first) {
        selectwindow(window);
        return;
    }
    // Keeps the window from sinking below its layer: offset -3 from index 4 asks for 7 and is held
    // to the layer's last index.
    target = std::min(target, l.last);
    const WindowRef there = windowat(target);
    // True for the last window of the layer when it is asked to go further back; it cannot be sent
    // behind itself.
    if (there == window) return;
    SendBehind(window, there);
}

// Position 0 is the layer's first visible window. Both outputs are left untouched when the window
// is unknown or in neither layer, so the caller should set them beforehand. Either pointer may be
// null.
void PGetWinPosition(UInt32 w, UInt16* position, UInt16* floating) {
    WindowRef window = win(w);
    if (!window) return;
    const layers l = layerof(window);
    if (l.first < 0 || l.index < 0) return;
    if (position) *position = UInt16(l.index - l.first);
    if (floating) *floating = l.floating ? 1 : 0;
}

// Only the value 1 shows the windows; every other value hides them. The order is restored once,
// after all of them have changed.
void showhidekind(SInt16 kind, UInt16 show) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (GetWindowKind(w) == kind) show == 1 ? ShowWindow(w) : HideWindow(w);
    reorder();
}

void PShowHidePalettes(UInt16 show) { showhidekind(externalfloating, show); }
void PShowHideVLPalettes(UInt16 show) { showhidekind(115, show); }

// Searches front to back, so of several windows with the same title the frontmost wins. Case is
// ignored, hidden windows count, and a null title matches a window whose title is empty.
WindowRef titled(pstr title, bool ours) {
    const std::string wanted = text(title);
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        const bool fits = ours ? windowkind(w, classexternal) : windowkind(w, classcardormessage);
        if (!fits) continue;
        Str255 t;
        GetWTitle(w, t);
        if (equalnocase(text(t), wanted)) return w;
    }
    return WindowRef();
}

UInt32 PGetWindowPtr(pstr title) { return titled(title, true).id; }
UInt32 PGetVLWindowPtr(pstr title) { return titled(title, false).id; }

// --- the answer ----------------------------------------------------------------------

void setanswer(VLXRtnBlock* b, const std::string& s) {
    if (!b || !b->value) return;
    fred* value = static_cast<fred*>(b->value);
    fred f{};
    // The new value is built before the old one is disposed of, so a failure here leaves the
    // earlier answer standing. The block's value must point to a properly initialised fred, since
    // it is disposed of next.
    if (charstonewfred(s.data(), UInt32(s.size()), &f)) return;
    disposfred(value);
    *value = f;
}

void PSetReturnValString(pstr s, VLXRtnBlock* b) { setanswer(b, text(s)); }

// Takes over the handle: it is disposed of once its text has been copied, even when the block has
// no place for an answer. The external must not use it afterwards. A null handle sets an empty
// answer.
void PSetReturnValHandle(VLHandle h, VLXRtnBlock* b) {
    setanswer(b, handletext(h));
    if (h && IsValidHandle(Handle(h))) DisposeHandle(Handle(h));
}

// --- dialogs --------------------------------------------------------------------------

SInt16 PAskVL(pstr prompt, pstr deflt, unsigned char* answer) {
    if (!answer) return 0;
    Str255 p;
    tobuffer(p, text(prompt));
    // The answer buffer goes into the dialog holding the default text, and needs room for 256
    // bytes. As text makes a copy first, the default may lie in that same buffer.
    tobuffer(answer, text(deflt));
    return xask(0, p, answer, -1, -1, nullptr, false, nullptr, nullptr);
}

SInt16 PAnswerVL(pstr prompt, pstr b1, pstr b2, pstr b3) {
    Str255 p, t[3];
    tobuffer(p, text(prompt));
    SInt16 count = 0;
    for (pstr b : {b1, b2, b3}) {
        // The first null or empty title ends the list, so "Yes", "", "No" gives a single button.
        // Unused titles are passed on as null.
        if (!b || !b[0]) break;
        tobuffer(t[count++], text(b));
    }
    return xanswer(p, count, count > 0 ? t[0] : nullptr, count > 1 ? t[1] : nullptr, count > 2 ? t[2] : nullptr);
}

void PGetFrontMostWindInfo(VLXRtnWindInfo* info, UInt8 palettes) {
    if (!info) return;
    // Cleared first, so a zero found field tells the caller that no window matched.
    std::memset(info, 0, sizeof *info);
    WindowRef found;
    // Kind 114 is searched through the whole list before kind 115 is tried, and 115 only if
    // palettes were asked for. A visible window of kind 115 is thus reported only when none of
    // kind 114 is visible, even if it lies in front.
    for (SInt16 kind : {SInt16(114), SInt16(115)}) {
        if (kind == 115 && !palettes) break;
        for (WindowRef w = GetWindowList(); w && !found; w = GetNextWindow(w))
            if (GetWindowKind(w) == kind && IsWindowVisible(w)) found = w;
        if (found) break;
    }
    if (!found) return;
    const layers l = layerof(found);
    info->layer = l.floating ? 1 : 0;
    info->position = UInt16(l.first >= 0 ? l.index - l.first : 0);
    const Rect r = portrect(found);
    info->bounds = VLRect{r.top, r.left, r.bottom, r.right};
    info->window = found.id;
    info->found = 1;
    info->visible = IsWindowVisible(found) ? 1 : 0;
}

// --- messages and small utilities -------------------------------------------------------

SInt16 sendmessage(const std::string& message, const std::string* target, VLXRtnBlock* b) {
    // Without a target the message is sent as it stands, with the block's variables, and its
    // status is returned unchanged.
    if (!target) {
        Handle h;
        if (ptrtonewh(message.data(), SInt32(message.size()), &h)) return errnomemory;
        const OSErr err = xcomsendlong(h, varsof(b), 3);
        DisposeHandle(h);
        return err;
    }
    // The message travels in a variable table and the script refers to it by name, so quotes and
    // returns in it need no escaping. The target does become script text: "card 2" gives "send
    // xfieldtextv to card 2". The command runs with this table instead of the block's variables.
    fieldvars vars(std::string(), message);
    if (!vars.ok()) return errnomemory;
    const OSErr err = withtokens("send xfieldtextv to " + *target, [&](atom* atoms, const UInt8* script) -> OSErr {
        return syscom(pathof(b), atoms, script, vars.table());
    });
    // In the targeted form negative statuses come back as 0; only positive ones reach the
    // external.
    return err < 0 ? 0 : err;
}

SInt16 PSendMessage(pstr message, pstr target, VLXRtnBlock* b) {
    const std::string t = text(target);
    // A null target and an empty one differ: null picks the plain send, while an empty string
    // still counts as a target and goes through the script form.
    return sendmessage(text(message), target ? &t : nullptr, b);
}

SInt16 PSendMessageLong(VLHandle message, VLHandle target, VLXRtnBlock* b) {
    const std::string t = handletext(target);
    return sendmessage(handletext(message), target ? &t : nullptr, b);
}

// Answers 1 without looking at free memory, so a later request can still come back with a 0
// handle.
UInt8 PHasMemory() { return 1; }

// All six words are always passed and the format uses as many as it needs. Each has the size of a
// pointer, so the format's specifiers must suit that. The result is a Pascal string, for which
// dest needs up to 256 bytes.
void PFormatString(unsigned char* dest, const char* format, intptr_t w1, intptr_t w2, intptr_t w3,
                              intptr_t w4, intptr_t w5, intptr_t w6) {
    if (!dest) return;
    // Formatting into a local buffer first allows dest to be one of the strings being formatted.
    char out[256];
    // At most 255 characters, the most a length byte holds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    int n = format ? std::snprintf(out, sizeof out, format, w1, w2, w3, w4, w5, w6) : 0;
#pragma GCC diagnostic pop
    // snprintf returns the length the whole text would have had, or a negative number on failure.
    // A text of 300 characters is thus held to the 255 really written, and -1 becomes an empty
    // string.
    n = std::clamp(n, 0, 255);
    std::memmove(dest + 1, out, std::size_t(n));
    dest[0] = UInt8(n);
}

// Finds the word among lines separated by returns, counting from 0 and ignoring case: "b" in "a",
// "b", "c" gives 1. The first of several equal lines wins and -1 means no match. An empty list
// still has one empty line, so an empty word finds it at 0.
SInt16 decode(const std::string& word, const std::string& list) {
    SInt16 line = 0;
    for (std::size_t at = 0;; ++line) {
        const std::size_t end = list.find('\r', at);
        if (equalnocase(list.substr(at, end == std::string::npos ? std::string::npos : end - at), word)) return line;
        if (end == std::string::npos) return -1;
        at = end + 1;
    }
}

SInt16 PDecodeString(pstr word, pstr list) { return decode(text(word), text(list)); }

// --- arguments ----------------------------------------------------------------------------

const fred* argument(SInt16 index, const VLXRtnBlock* b) {
    // Indexes count from 0. Besides the block's own count, the handle must be large enough: index
    // 2 needs room for three records.
    if (!b || index < 0 || UInt32(index) >= b->argcount || !b->args) return nullptr;
    const Handle args(b->args);
    if (!IsValidHandle(args) || GetHandleSize(args) < Size(sizeof(fred)) * (index + 1)) return nullptr;
    // Points into the handle's memory, so it is good only until that memory moves or goes. The
    // callers copy the record before doing anything else.
    return derefas<fred>(args) + index;
}

// A missing argument reads as empty text, the same as one that was passed empty.
std::string argtext(SInt16 index, const VLXRtnBlock* b) {
    const fred* f = argument(index, b);
    return f ? fredtext(f) : std::string();
}

SInt16 PDecodeParam(SInt16 index, pstr list, VLXRtnBlock* b) { return decode(argtext(index, b), text(list)); }
VLHandle PGetParamHandle(SInt16 index, VLXRtnBlock* b) { return newhandle(argtext(index, b)); }
void PGetParamString(SInt16 index, unsigned char* out, VLXRtnBlock* b) { tobuffer(out, argtext(index, b)); }
// Measures the text under the number format, the same text PGetParamHandle gives. It can exceed
// the 255 characters PGetParamString is able to return.
SInt32 PGetParamLength(SInt16 index, VLXRtnBlock* b) { return SInt32(argtext(index, b).size()); }

double PGetParamDouble(SInt16 index, VLXRtnBlock* b) {
    const fred* a = argument(index, b);
    if (!a) return 0;
    fred f = *a;
    // As in fredtext, the conversion works on a copy of its own, so reading an argument as a
    // number does not alter it for later calls.
    f.kind = fredborrowed;
    double x = 0;
    if (copyfred(&f) || fredtodouble(&f, &x)) x = 0;
    disposfred(&f);
    return x;
}

// A whole number of 32 bits, however it is written ("12", "12.0"); 0 for
// anything else ("3.7", "abc", 2^31), never a truncation.
SInt32 PGetParamLong(SInt16 index, VLXRtnBlock* b) {
    const double x = PGetParamDouble(index, b);
    // A double holds every 32-bit integer exactly, so nothing is lost on the way. The range test
    // has to precede the cast, which is undefined for values outside it. A NaN fails the first
    // comparison and gives 0.
    return x == std::trunc(x) && x >= -2147483648.0 && x <= 2147483647.0 ? SInt32(x) : 0;
}

// --- evaluation ------------------------------------------------------------------------

SInt16 evalhandle(const std::string& e, VLHandle* out, VLXRtnBlock* b) {
    fred v;
    const OSErr err = evaluate(e, b, &v);
    if (!err && out) *out = newhandle(fredtext(&v));
    disposfred(&v);
    return err;
}

SInt16 evalstring(const std::string& e, unsigned char* out, VLXRtnBlock* b) {
    fred v;
    const OSErr err = evaluate(e, b, &v);
    if (!err) tobuffer(out, fredtext(&v));
    disposfred(&v);
    return err;
}

SInt16 evaldouble(const std::string& e, double* out, VLXRtnBlock* b) {
    fred v;
    OSErr err = evaluate(e, b, &v);
    double x = 0;
    // Unlike evallong, this returns a failed conversion as the status.
    if (!err) err = fredtodouble(&v, &x);
    if (!err && out) *out = x;
    disposfred(&v);
    return err;
}

SInt16 evallong(const std::string& e, SInt32* out, VLXRtnBlock* b) {
    fred v;
    const OSErr err = evaluate(e, b, &v);
    SInt32 n = 0;
    // A value that does not convert leaves *out as it was while the status is still 0, so the
    // caller should set *out beforehand.
    if (!err && !fredtolong(&v, &n) && out) *out = n;  // a conversion error is not reported
    disposfred(&v);
    return err;
}

SInt16 PEvalExpHandle(pstr e, VLHandle* out, VLXRtnBlock* b) { return evalhandle(text(e), out, b); }
SInt16 PEvalExpString(pstr e, unsigned char* out, VLXRtnBlock* b) { return evalstring(text(e), out, b); }
SInt16 PEvalExpDouble(pstr e, double* out, VLXRtnBlock* b) { return evaldouble(text(e), out, b); }
SInt16 PEvalExpLong(pstr e, SInt32* out, VLXRtnBlock* b) { return evallong(text(e), out, b); }
// The Long forms read the expression from a handle, which frees it from the 255 characters of a
// length byte. The handle stays the caller's.
SInt16 PEvalLongExpHandle(VLHandle e, VLHandle* out, VLXRtnBlock* b) { return evalhandle(handletext(e), out, b); }
SInt16 PEvalLongExpString(VLHandle e, unsigned char* out, VLXRtnBlock* b) { return evalstring(handletext(e), out, b); }
SInt16 PEvalLongExpDouble(VLHandle e, double* out, VLXRtnBlock* b) { return evaldouble(handletext(e), out, b); }
SInt16 PEvalLongExpLong(VLHandle e, SInt32* out, VLXRtnBlock* b) { return evallong(handletext(e), out, b); }

// --- globals ------------------------------------------------------------------------------

constexpr SInt16 noglobal = 1;

// Answers noglobal when the name has no text to give, leaving *out untouched. With a null out it
// merely tests for the global.
SInt16 PGetGlobalHandle(pstr name, VLHandle* out) {
    std::string s;
    if (!globaltext(text(name), &s)) return noglobal;
    if (out) *out = newhandle(s);
    return 0;
}

SInt16 PGetGlobalString(pstr name, unsigned char* out) {
    std::string s;
    if (!globaltext(text(name), &s)) return noglobal;
    tobuffer(out, s);
    return 0;
}

SInt16 PGetGlobalDouble(pstr name, double* out) {
    std::string s;
    if (!globaltext(text(name), &s)) return noglobal;
    fred f{};
    if (SInt16 err = charstonewfred(s.data(), UInt32(s.size()), &f)) return err;
    double x = 0;
    // The text is converted through a temporary value, which is disposed of on success and failure
    // alike. *out changes only if the conversion works.
    const SInt16 err = fredtodouble(&f, &x);
    if (!err && out) *out = x;
    disposfred(&f);
    return err;
}

SInt16 PGetGlobalLong(pstr name, SInt32* out) {
    std::string s;
    if (!globaltext(text(name), &s)) return noglobal;
    fred f{};
    if (SInt16 err = charstonewfred(s.data(), UInt32(s.size()), &f)) return err;
    SInt32 n = 0;
    // Here, unlike in evallong, a failed conversion is returned to the caller.
    const SInt16 err = fredtolong(&f, &n);
    if (!err && out) *out = n;
    disposfred(&f);
    return err;
}

SInt16 setglobaltext(pstr name, const std::string& s) {
    fred f{};
    if (SInt16 err = charstonewfred(s.data(), UInt32(s.size()), &f)) return err;
    // The temporary value is still owned here after the call and is disposed of whatever the
    // status.
    const SInt16 err = setglobalvalue(text(name), &f);
    disposfred(&f);
    return err;
}

// The handle is only read and remains the caller's, in contrast to PSetReturnValHandle.
SInt16 PSetGlobalHandle(pstr name, VLHandle h) { return setglobaltext(name, handletext(h)); }
SInt16 PSetGlobalString(pstr name, pstr s) { return setglobaltext(name, text(s)); }

SInt16 PSetGlobalDouble(pstr name, double x) {
    fred f{};
    if (SInt16 err = doubletonewfred(x, &f)) return err;
    const SInt16 err = setglobalvalue(text(name), &f);
    disposfred(&f);
    return err;
}

SInt16 PSetGlobalLong(pstr name, SInt32 n) {
    fred f{};
    if (SInt16 err = longtonewfred(n, &f)) return err;
    const SInt16 err = setglobalvalue(text(name), &f);
    disposfred(&f);
    return err;
}

// --- fields ---------------------------------------------------------------------------------



// Parses the description in the block's context: 0 when it names a field,
// else the parse error, 11 (not a part) or 10 (a part that is no field).
SInt16 checkfield(atom* atoms, const UInt8* script, VLXRtnBlock* b) {
    objread ref{};
    SInt32 count = 0;
    if (SInt16 err = readobj(pathof(b), atoms, script, varsof(b), &count, &ref)) return err;
    // The kind is saved before writeobj gives the object record back. Only the kind is needed, so
    // the record is released on every path from here.
    const UInt16 kind = ref.kind;
    writeobj(&ref);
    if (kind != objpart) return errnopart;
    return isfieldcont(atoms) ? SInt16(0) : SInt16(errnotfield);
}

SInt16 getfield(const std::string& description, std::string* out, VLXRtnBlock* b) {
    return withtokens(description, [&](atom* atoms, const UInt8* script) -> OSErr {
        // The check comes first because expression below would evaluate other things than fields.
        // Both calls parse the same atoms from the start, each with its own count.
        if (SInt16 err = checkfield(atoms, script, b)) return err;
        fred v{};
        SInt32 used = 0;
        if (OSErr err = expression(pathof(b), atoms, script, varsof(b), &used, &v)) return err;
        *out = fredtext(&v);
        disposfred(&v);
        return 0;
    });
}

SInt16 setfield(const std::string& description, const std::string& s, VLXRtnBlock* b) {
    return withtokens(description, [&](atom* atoms, const UInt8* script) -> OSErr {
        if (SInt16 err = checkfield(atoms, script, b)) return err;
        objread r{};
        SInt32 used = 0;
        if (SInt16 err = destination(pathof(b), atoms, script, varsof(b), &used, &r, 0, 0)) return err;
        fred v{};
        if (SInt16 err = charstonewfred(s.data(), UInt32(s.size()), &v)) {
            // The destination is already open at this point, so it has to be given back before
            // leaving with the error.
            writeobj(&r);
            return err;
        }
        // From here pututil takes charge of both the destination and the value; neither is
        // released afterwards.
        return pututil(&r, &v, putinto);
    });
}

SInt16 fieldhandle(const std::string& d, VLHandle* out, VLXRtnBlock* b) {
    std::string s;
    const SInt16 err = getfield(d, &s, b);
    if (!err && out) *out = newhandle(s);
    return err;
}

SInt16 fieldstring(const std::string& d, unsigned char* out, VLXRtnBlock* b) {
    std::string s;
    const SInt16 err = getfield(d, &s, b);
    if (!err) tobuffer(out, s);
    return err;
}

SInt16 PGetFieldHandle(pstr d, VLHandle* out, VLXRtnBlock* b) { return fieldhandle(text(d), out, b); }
SInt16 PGetFieldString(pstr d, unsigned char* out, VLXRtnBlock* b) { return fieldstring(text(d), out, b); }
SInt16 PSetFieldHandle(pstr d, VLHandle h, VLXRtnBlock* b) { return setfield(text(d), handletext(h), b); }
SInt16 PSetFieldString(pstr d, pstr s, VLXRtnBlock* b) { return setfield(text(d), text(s), b); }
SInt16 PGetFieldHandleLong(VLHandle d, VLHandle* out, VLXRtnBlock* b) { return fieldhandle(handletext(d), out, b); }
SInt16 PGetFieldStringLong(VLHandle d, unsigned char* out, VLXRtnBlock* b) { return fieldstring(handletext(d), out, b); }
SInt16 PSetFieldHandleLong(VLHandle d, VLHandle h, VLXRtnBlock* b) { return setfield(handletext(d), handletext(h), b); }
SInt16 PSetFieldStringLong(VLHandle d, pstr s, VLXRtnBlock* b) { return setfield(handletext(d), text(s), b); }

// --- the open field, object records, the global record ------------------------------------

SInt16 PGetCurTEHandle(UInt32* record) {
    if (!mainglobals.fieldwe) {
        if (record) *record = 0;
        return nofieldopen;
    }
    if (record) *record = mainglobals.fieldwe.id;
    return 0;
}

SInt16 PTouchCurTEHandle() {
    // Set without checking that a field is open.
    mainglobals.fieldchanged = 1;
    return 0;
}

// The buffer must hold a whole objread. The record is not given back here, as checkfield does at
// once: it passes to the external, which returns it through PPutRead.
SInt16 getread(const std::string& description, void* buffer, VLXRtnBlock* b) {
    if (!buffer) return errsyntax;
    return withtokens(description, [&](atom* atoms, const UInt8* script) -> OSErr {
        objread ref{};
        SInt32 count = 0;
        if (SInt16 err = readobj(pathof(b), atoms, script, varsof(b), &count, &ref)) return err;
        std::memcpy(buffer, &ref, sizeof ref);
        return 0;
    });
}

SInt16 PGetRead(pstr d, void* buffer, VLXRtnBlock* b) { return getread(text(d), buffer, b); }
SInt16 PGetReadLong(VLHandle d, void* buffer, VLXRtnBlock* b) { return getread(handletext(d), buffer, b); }

SInt16 PPutRead(void* buffer) {
    if (!buffer) return 0;
    objread ref;
    // The external's buffer is plain memory, so the record is copied into a proper object, and
    // copied back afterwards to let the buffer show what writeobj changed.
    std::memcpy(&ref, buffer, sizeof ref);
    writeobj(&ref);
    std::memcpy(buffer, &ref, sizeof ref);
    return 0;
}

void PGetGAddr(SInt16 form, intptr_t* globals, intptr_t* procs, intptr_t* spare, VLXRtnBlock*) {
    // Form -1 asks which form is served, and the answer is 2, the one handled below. Other forms
    // only raise the trace alert and leave the outputs untouched.
    if (form == -1) {
        if (globals) *globals = 2;
        return;
    }
    if (form == 2) {
        if (globals) *globals = intptr_t(&mainglobals);
        if (procs) *procs = intptr_t(mainglobals.xinit2524);
        if (spare) *spare = 0;
        return;
    }
    xtracealert("XRTN ");
}

SInt16 PGetVLWindowID(UInt32 w, VLHandle* out) {
    const WindowRef window = win(w);
    objread ref{};
    // getwind fills in the location that buildwindid reads later. A window for which it fails is
    // refused like an unknown number.
    if (!window || !getwind(window, &ref.location)) return notourwindow;
    ref.kind = objwind;
    Handle h = NewHandle(0);
    if (!h) return errnomemory;
    buildwindid(&ref, 9002, h);
    // The caller owns the handle it receives; with a null out nobody would, so it is disposed of
    // here.
    if (out) *out = h.id;
    else DisposeHandle(h);
    return 0;
}

// Erases the signature, so nothing checks that a routine's parameters match what externals pass
// for its slot.
template <class F> void* addr(F* f) { return reinterpret_cast<void*>(f); }

} // namespace

// The position in this table is the contract: externals call by slot, so an entry must not be
// moved or inserted between others. The two nulls at indexes 46 and 47 hold their places, keeping
// PGetCurTEHandle at 48. Nothing may be called through them. Run this before any external uses the
// table.
void initxrtns() {
    void* const table[VL_NATIVE_SLOTS] = {
        addr(PNewWin), addr(PShowWin), addr(PHideWin), addr(PMoveWin), addr(PSizeWin), addr(PCloseWin),
        addr(PSetWinPosition), addr(PGetWinPosition), addr(PShowHidePalettes), addr(PGetWindowPtr),
        addr(PSetReturnValString), addr(PSetReturnValHandle), addr(PAskVL), addr(PAnswerVL),
        addr(PGetFrontMostWindInfo), addr(PRegisterEvent), addr(PUnRegisterEvent), addr(PPostXRTNEvent),
        addr(PSendMessage), addr(PHasMemory), addr(PFormatString), addr(PDecodeString), addr(PDecodeParam),
        addr(PEvalExpHandle), addr(PEvalExpString), addr(PEvalExpDouble), addr(PEvalExpLong),
        addr(PGetGlobalHandle), addr(PGetGlobalString), addr(PGetGlobalDouble), addr(PGetGlobalLong),
        addr(PSetGlobalHandle), addr(PSetGlobalString), addr(PSetGlobalDouble), addr(PSetGlobalLong),
        addr(PGetParamHandle), addr(PGetParamString), addr(PGetParamDouble), addr(PGetParamLong),
        addr(PGetParamLength), addr(PGetFieldHandle), addr(PGetFieldString), addr(PSetFieldHandle),
        addr(PSetFieldString), addr(PShowHideVLPalettes), addr(PGetVLWindowPtr), nullptr, nullptr,
        addr(PGetCurTEHandle), addr(PTouchCurTEHandle), addr(PGetRead), addr(PPutRead), addr(PGetGAddr),
        addr(PGetReadLong), addr(PEvalLongExpHandle), addr(PEvalLongExpString), addr(PEvalLongExpDouble),
        addr(PEvalLongExpLong), addr(PSendMessageLong), addr(PGetFieldHandleLong), addr(PGetFieldStringLong),
        addr(PSetFieldHandleLong), addr(PSetFieldStringLong), addr(PGetVLWindowID),
    };
    std::copy(std::begin(table), std::end(table), nativeprocs);
}
