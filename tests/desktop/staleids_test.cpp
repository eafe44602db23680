// Stale ids of every kind: an id once disposed stays refused while the
// table makes and disposes a hundred thousand more of the same size.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/drag.h"
#include "platform/eventhandlers.h"
#include "platform/icons.h"
#include "platform/lists.h"
#include "platform/memory.h"
#include "platform/menus.h"
#include "platform/movies.h"
#include "platform/navigation.h"
#include "platform/printing.h"
#include "platform/quickdraw.h"
#include "platform/textservices.h"
#include "platform/timemanager.h"
#include "platform/windows.h"
#include "tests/desktop/desktoptest.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace desktoptest;

// One call that takes the stale id, and whether it refused it: answered an
// error or nothing, and left the live object of the same kind as it was.
struct Probe {
    // The text printed when the probe fails. Where two probes test one function, it also names the
    // argument that is stale, as in "HandAndHand (source)" and "HandAndHand (destination)".
    const char* call;
    // Runs only when check() calls it, in the order of the list, by which time the locals of the
    // function that built the list are gone. A probe therefore has to hold its ids by value, as
    // the [=] captures do; a reference to those locals would dangle.
    std::function<bool()> refused;
};

// One row of the table that check() walks. Ids travel as plain 32-bit numbers so that kinds with
// different reference types fit the same three signatures; each function builds its own reference
// type again from the number. Zero stands for an object that could not be made.
struct Kind {
    const char* name;
    // Returns 0 on failure, which check() turns into a fatal assertion before the id is used.
    std::function<std::uint32_t()> make;           // a new object, the same size each time
    // Also called on the live object once the probes are done, so a probe must leave that object
    // in place. What the dispose call answers is dropped here; refusal is judged in the probes
    // only.
    std::function<void(std::uint32_t)> dispose;
    // The calls, given the stale id and a live one made after the cycles.
    std::function<std::vector<Probe>(std::uint32_t stale, std::uint32_t live)> probes;
};

class StaleIds : public Desktop {};

// More than 65,536 on purpose of coverage: if an id held a 16-bit reuse count, that count would
// wrap and bring the first id back inside the loop. A much smaller number would let such a wrap go
// unseen.
constexpr int cycles = 100000;

// Makes and disposes an object of each kind, then a hundred thousand more,
// and asks every call of the kind about the first one's id.
template <std::size_t N> void check(const Kind (&kinds)[N]) {
    // A failed ASSERT returns from check() alone: the kinds after it are not tried and the object
    // in hand is not disposed, but the calling test goes on to its next statement. ASSERT needs a
    // function returning void, so check() cannot be changed to return a result.
    for (const Kind& kind : kinds) {
        const std::uint32_t first = kind.make();
        ASSERT_NE(first, 0u) << kind.name;
        kind.dispose(first);
        // Each object goes before the next is made, so there is a freed place to use again on each
        // turn. Keeping them and disposing them together at the end would test growth instead of
        // reuse.
        for (int i = 0; i < cycles; ++i) {
            const std::uint32_t id = kind.make();
            ASSERT_NE(id, 0u) << kind.name;
            // Only the first id is compared. Two ids within the loop may be equal to each other
            // without failing the test.
            ASSERT_NE(id, first) << kind.name << " came back after " << i << " cycles";
            kind.dispose(id);
        }
        // Made after the loop and kept while the probes run, so that there is a real object for a
        // stale id to hit by mistake. Many probes read it back to show that the refused call did
        // not land on it.
        const std::uint32_t live = kind.make();
        ASSERT_NE(live, first) << kind.name;
        // EXPECT rather than ASSERT: one call that accepts the stale id does not hide the results
        // of the others, and the live object is still disposed below.
        for (const Probe& p : kind.probes(first, live)) EXPECT_TRUE(p.refused()) << kind.name << ": " << p.call;
        kind.dispose(live);
    }
}


// The probes follow one pattern. A call with a result code is judged by that code; a call without
// one is judged by what it leaves behind, in an output variable or in the live object. For that
// reason the values passed in differ from those the live object was made with.
TEST_F(StaleIds, AnIdOnceDisposedIsRefusedByEveryCallOfItsKind) {
    // The parent of the controls and lists made below. It has to outlive check(), since their make
    // functions use it for each new object.
    WindowRef owner = window(kDocumentWindowClass, kWindowNoAttributes, rect(10, 40, 110, 140));
    ASSERT_TRUE(owner);
    // Shared by the window, dialog and list rows, whose make functions capture it by reference;
    // that holds because check() finishes before this test returns.
    const Rect small = rect(20, 50, 120, 150);
    // The bounds each scroll bar is made with, and what the MoveControl probe expects to find
    // unchanged on the live one.
    const Rect bar = rect(0, 0, 16, 80);
    const Kind kinds[] = {
        {"handle", [] { return NewHandle(24).id; },
         [](std::uint32_t id) { DisposeHandle(Handle(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const Handle h(id), live(liveid);
             // Several of these calls return nothing and report through MemError, so a probe reads
             // it straight after the call; the later GetHandleSize(live) or HGetState(live) may
             // set it anew, and && keeps that order. The live handle was made with 24 bytes: a
             // stray SetHandleSize would leave 8, a stray PtrAndHand 26, and a HandAndHand that
             // took the stale source for the live handle 48.
             return std::vector<Probe>{
                 {"IsValidHandle", [=] { return !IsValidHandle(h); }},
                 {"GetHandleSize", [=] { return GetHandleSize(h) == 0 && MemError() == nilHandleErr; }},
                 {"SetHandleSize", [=] { SetHandleSize(h, 8); return MemError() == nilHandleErr && GetHandleSize(live) == 24; }},
                 {"HLock", [=] { HLock(h); return MemError() == nilHandleErr && HGetState(live) == 0; }},
                 {"HUnlock", [=] { HUnlock(h); return MemError() == nilHandleErr; }},
                 {"HGetState", [=] { return HGetState(h) == 0 && MemError() == nilHandleErr; }},
                 {"HSetState", [=] { HSetState(h, SInt8(0x80)); return MemError() == nilHandleErr && HGetState(live) == 0; }},
                 {"HPurge", [=] { HPurge(h); return MemError() == nilHandleErr; }},
                 {"HNoPurge", [=] { HNoPurge(h); return MemError() == nilHandleErr; }},
                 {"HSetRBit", [=] { HSetRBit(h); return MemError() == nilHandleErr; }},
                 {"HClrRBit", [=] { HClrRBit(h); return MemError() == nilHandleErr; }},
                 {"PtrToXHand", [=] { return PtrToXHand("ab", h, 2) == nilHandleErr; }},
                 {"PtrAndHand", [=] { return PtrAndHand("ab", h, 2) == nilHandleErr && GetHandleSize(live) == 24; }},
                 {"HandAndHand (source)", [=] { return HandAndHand(h, live) == nilHandleErr && GetHandleSize(live) == 24; }},
                 {"HandAndHand (destination)", [=] { return HandAndHand(live, h) == nilHandleErr; }},
                 {"HandToHand", [=] {
                      // HandToHand replaces the handle it is given with that of the duplicate, so
                      // it gets a variable of its own. Finding the old id still in it shows that
                      // no duplicate was handed out.
                      Handle copy = h;
                      return HandToHand(&copy) == nilHandleErr && copy == h;
                  }},
                 {"Munger", [=] { return Munger(h, 0, "a", 1, "b", 1) < 0; }},
                 {"deref", [=] { return deref(h) == nullptr; }},
                 {"derefsize", [=] {
                      // Starts at 5 so that the 0 checked below must have been written by the
                      // call; a size left over from the caller would fail.
                      Size n = 5;
                      return derefsize(h, &n) == nullptr && n == 0;
                  }},
                 {"derefread", [=] { return derefread(h) == nullptr; }},
                 {"derefreadsize", [=] {
                      // The read-only form keeps the same rule as derefsize: a null pointer goes
                      // with a size set to 0.
                      Size n = 5;
                      return derefreadsize(h, &n) == nullptr && n == 0;
                  }},
                 {"touchhandle", [=] {
                      // touchhandle answers nothing, so the live handle's change count is taken
                      // before and after. A touch that reached the live handle would show as a
                      // different count.
                      const std::uint64_t before = handlechanges(live);
                      touchhandle(h);
                      return handlechanges(live) == before;
                  }},
                 {"handlechanges", [=] { return handlechanges(h) == 0; }},
                 {"DisposeHandle", [=] {
                      // Disposing twice must report the error and also spare the live handle,
                      // which check() still has to dispose.
                      DisposeHandle(h);
                      return MemError() == nilHandleErr && IsValidHandle(live);
                  }},
             };
         }},
        {"port",
         [] {
             // Left unset: its id is read only when NewGWorld answers noErr, and otherwise the row
             // gives 0.
             GWorldPtr world;
             // Eight by eight. The SetPortBounds probe relies on these numbers, so change both
             // together.
             const Rect r = rect(0, 0, 8, 8);
             return NewGWorld(&world, 32, &r, nullptr, nullptr, 0) == noErr ? world.id : 0;
         },
         [](std::uint32_t id) { DisposeGWorld(GWorldPtr(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             // Made and disposed as a GWorldPtr but probed as a GrafPtr: the same number serves
             // for both, which lets the port calls and the GWorld calls be tried on one id.
             const GrafPtr port(id), live(liveid);
             return std::vector<Probe>{
                 {"IsValidPort", [=] { return !IsValidPort(port); }},
                 {"GetPortRecord", [=] { return GetPortRecord(port) == nullptr; }},
                 {"GetPortPixMap", [=] { return !GetPortPixMap(port); }},
                 {"GetGWorldPixMap", [=] { return !GetGWorldPixMap(port); }},
                 {"GetPortBounds", [=] {
                      // An unusual rectangle, to tell three outcomes apart: cleared to an empty
                      // Rect or left at 1, 2, 3, 4 both count as refused, while 0, 0, 8, 8 would
                      // mean that the live port answered.
                      Rect r = rect(1, 2, 3, 4);
                      GetPortBounds(port, &r);
                      return r == Rect{} || r == rect(1, 2, 3, 4);
                  }},
                 {"SetPortBounds", [=] {
                      // Differs from the 8 by 8 the live port was made with, so a call that landed
                      // there would be seen when its bounds are read back.
                      const Rect r = rect(0, 0, 2, 2);
                      SetPortBounds(port, &r);
                      Rect after;
                      GetPortBounds(live, &after);
                      return after == rect(0, 0, 8, 8);
                  }},
                 {"SetPort", [=] {
                      // The current port is shared state, so it is saved here and put back before
                      // the result is returned; otherwise the probes that follow would run with
                      // whatever this one had set.
                      GrafPtr saved;
                      GetPort(&saved);
                      SetPort(port);
                      GrafPtr now;
                      GetPort(&now);
                      SetPort(saved);
                      return now != port;
                  }},
                 {"DisposeGWorld", [=] {
                      DisposeGWorld(port);
                      return IsValidPort(live);
                  }},
             };
         }},
        {"window",
         [&] {
             WindowRef w = 0;
             return CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &small, &w) == noErr ? w.id : 0;
         },
         [](std::uint32_t id) { DisposeWindow(WindowRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const WindowRef w(id), live(liveid);
             return std::vector<Probe>{
                 {"IsValidWindowPtr", [=] { return !IsValidWindowPtr(w); }},
                 {"GetWindowClass", [=] {
                      // Left unset, as only the result code is judged; the value is not read after
                      // a refusal.
                      WindowClass c;
                      return GetWindowClass(w, &c) != noErr;
                  }},
                 {"HIWindowChangeClass", [=] { return HIWindowChangeClass(w, kFloatingWindowClass) != noErr; }},
                 {"GetWindowAttributes", [=] {
                      WindowAttributes a;
                      return GetWindowAttributes(w, &a) != noErr;
                  }},
                 {"ChangeWindowAttributes", [=] { return ChangeWindowAttributes(w, kWindowCloseBoxAttribute, 0) != noErr; }},
                 {"SetWRefCon", [=] {
                      // SetWRefCon has no result. The live window's value is still the 0 it began
                      // with, so 77 there would show that the call went astray.
                      SetWRefCon(w, 77);
                      return GetWRefCon(live) == 0;
                  }},
                 {"GetWRefCon", [=] { return GetWRefCon(w) == 0; }},
                 {"SetWindowAlpha", [=] { return SetWindowAlpha(w, 0.5f) != noErr; }},
                 {"GetWindowProperty", [=] {
                      UInt32 v = 0;
                      return GetWindowProperty(w, FOUR_CHAR_CODE("test"), FOUR_CHAR_CODE("prop"), sizeof v, nullptr, &v) != noErr;
                  }},
                 {"SetWindowProperty", [=] {
                      UInt32 v = 1;
                      return SetWindowProperty(w, FOUR_CHAR_CODE("test"), FOUR_CHAR_CODE("prop"), sizeof v, &v) != noErr;
                  }},
                 {"GetWindowPort", [=] { return !GetWindowPort(w); }},
                 {"GetWindowBounds", [=] {
                      Rect r;
                      return GetWindowBounds(w, kWindowContentRgn, &r) != noErr;
                  }},
                 {"SetWindowBounds", [=] {
                      const Rect r = rect(0, 40, 10, 50);
                      return SetWindowBounds(w, kWindowContentRgn, &r) != noErr;
                  }},
                 {"InvalWindowRect", [=] {
                      const Rect r = rect(0, 0, 10, 10);
                      return InvalWindowRect(w, &r) != noErr;
                  }},
                 {"CollapseWindow", [=] { return CollapseWindow(w, true) != noErr; }},
                 {"ShowWindow", [=] {
                      // The windows are made hidden and not shown by the make function, so the
                      // live one turning visible would mean that the stale id had reached it.
                      ShowWindow(w);
                      return !IsWindowVisible(w) && !IsWindowVisible(live);
                  }},
                 {"SelectWindow", [=] {
                      // Selecting is judged by the front window: the stale id must not be reported
                      // as the front one.
                      SelectWindow(w);
                      return FrontWindow() != w;
                  }},
                 {"GetNextWindow", [=] { return !GetNextWindow(w); }},
                 {"DisposeWindow", [=] {
                      DisposeWindow(w);
                      return IsValidWindowPtr(live);
                  }},
             };
         }},
        {"menu", [] { return NewMenu(300, PString("Stale")).id; },
         [](std::uint32_t id) { DisposeMenu(MenuRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             // Two numbers must not be confused here. The id under test is the reference's own,
             // while the menu ID is the 300 given to both menus; a stale reference answers 0 for
             // it, not 300.
             const MenuRef m(id), live(liveid);
             return std::vector<Probe>{
                 {"IsValidMenu", [=] { return !IsValidMenu(m); }},
                 {"GetMenuID", [=] { return GetMenuID(m) == 0; }},
                 {"CountMenuItems", [=] { return CountMenuItems(m) == 0; }},
                 {"AppendMenu", [=] {
                      // The semicolon parts the text into two items, so a call that reached the
                      // live menu would raise its count from 0 to 2.
                      AppendMenu(m, PString("One;Two"));
                      return CountMenuItems(m) == 0 && CountMenuItems(live) == 0;
                  }},
                 {"AppendMenuItemText", [=] { return AppendMenuItemText(m, PString("One")) != noErr; }},
                 {"SetMenuItemCommandID", [=] { return SetMenuItemCommandID(m, 1, FOUR_CHAR_CODE("abcd")) != noErr; }},
                 {"GetMenuItemCommandID", [=] {
                      MenuCommand c = 0;
                      return GetMenuItemCommandID(m, 1, &c) != noErr;
                  }},
                 {"IsMenuItemEnabled", [=] { return !IsMenuItemEnabled(m, 0); }},
                 {"DisposeMenu", [=] {
                      DisposeMenu(m);
                      return IsValidMenu(live);
                  }},
             };
         }},
        {"control",
         [&] {
             // Value 0, minimum 0 and maximum 10. The probes below count on these numbers in the
             // live control.
             ControlRef c = 0;
             return CreateScrollBarControl(owner, &bar, 0, 0, 10, 1, true, nullptr, &c) == noErr ? c.id : 0;
         },
         [](std::uint32_t id) { DisposeControl(ControlRef(id)); },
         [&](std::uint32_t id, std::uint32_t liveid) {
             // The outer function captures by reference to reach owner and bar, and the inner [=]
             // then copies them into the probes, so nothing in a probe points back at the test's
             // locals.
             const ControlRef c(id), live(liveid);
             return std::vector<Probe>{
                 {"GetControlOwner", [=] { return !GetControlOwner(c); }},
                 {"SetControl32BitValue", [=] {
                      // Seven lies between the live control's 0 and 10, so it would be stored
                      // unclamped and show up if the call landed there.
                      SetControl32BitValue(c, 7);
                      return GetControl32BitValue(c) == 0 && GetControl32BitValue(live) == 0;
                  }},
                 {"SetControl32BitMaximum", [=] {
                      // The live control keeps its maximum of 10; a 3 there would mean that the
                      // stale id had been taken for it.
                      SetControl32BitMaximum(c, 3);
                      return GetControl32BitMaximum(c) == 0 && GetControl32BitMaximum(live) == 10;
                  }},
                 {"GetControlBounds", [=] {
                      // GetControlBounds gives no error, so an empty rectangle is what stands for
                      // a refusal.
                      Rect r;
                      GetControlBounds(c, &r);
                      return r == Rect{};
                  }},
                 {"MoveControl", [=] {
                      MoveControl(c, 50, 50);
                      Rect r;
                      GetControlBounds(live, &r);
                      return r == bar;
                  }},
                 {"HideControl", [=] {
                      HideControl(c);
                      return !IsControlVisible(c) && IsControlVisible(live);
                  }},
                 {"DisposeControl", [=] {
                      // Asking the live control for its owner doubles as the check that it still
                      // exists, since the first probe shows that a disposed control has none.
                      DisposeControl(c);
                      return GetControlOwner(live) == owner;
                  }},
             };
         }},
        {"dialog",
         [&] {
             return NewFeaturesDialog(nullptr, &small, PString(""), false, 5, nullptr, false, 0, 0, 0).id;
         },
         [](std::uint32_t id) { DisposeDialog(DialogRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const DialogRef d(id), live(liveid);
             return std::vector<Probe>{
                 {"IsValidDialog", [=] { return !IsValidDialog(d); }},
                 {"GetDialogWindow", [=] { return !GetDialogWindow(d); }},
                 {"SetDialogDefaultItem", [=] { return SetDialogDefaultItem(d, 1) == paramErr; }},
                 {"SetDialogTimeout", [=] { return SetDialogTimeout(d, 1, 1) == paramErr; }},
                 {"CountDITL", [=] { return CountDITL(d) == 0; }},
                 {"DisposeDialog", [=] {
                      // A dialog has a window with an id of its own, so both are checked: a second
                      // dispose must take neither the live dialog nor its window.
                      DisposeDialog(d);
                      return IsValidDialog(live) && IsValidWindowPtr(GetDialogWindow(live));
                  }},
             };
         }},
        {"drag",
         [] {
             DragRef d;
             return NewDrag(&d) == noErr ? d.id : 0;
         },
         [](std::uint32_t id) { DisposeDrag(DragRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const DragRef d(id), live(liveid);
             const FourCharCode text = FOUR_CHAR_CODE("TEXT");
             return std::vector<Probe>{
                 {"AddDragItemFlavor", [=] {
                      // Starts at 9 so that the 0 read afterwards comes from CountDragItems. With
                      // no items in the live drag, it also shows that the refused flavor was not
                      // added there.
                      UInt16 n = 9;
                      return AddDragItemFlavor(d, DragItemRef(1), text, "a", 1, 0) == badDragRefErr &&
                             CountDragItems(live, &n) == noErr && n == 0;
                  }},
                 {"CountDragItems", [=] { UInt16 n; return CountDragItems(d, &n) == badDragRefErr; }},
                 {"GetFlavorData", [=] { Size n = 1; char c; return GetFlavorData(d, DragItemRef(1), text, &c, &n, 0) == badDragRefErr; }},
                 {"GetDragModifiers", [=] { return GetDragModifiers(d, nullptr, nullptr, nullptr) == badDragRefErr; }},
                 {"DisposeDrag", [=] {
                      DisposeDrag(d);
                      UInt16 n = 9;
                      return CountDragItems(live, &n) == noErr && n == 0;
                  }},
             };
         }},
        {"list",
         [&] {
             // In the order top, left, bottom, right: three rows and one column. The bottom of 3
             // is the row count the probes look for in the live list.
             const ListBounds rows{0, 0, 3, 1};
             return LNew(&small, &rows, Point{0, 0}, nullptr, owner, false, false, false, false).id;
         },
         [](std::uint32_t id) { LDispose(ListHandle(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const ListHandle l(id), live(liveid);
             // Begins with cleared bounds, so a refused call yields 0 rows. The GetListDataBounds
             // probe expects that 0 for the stale list, while the live one gives 3.
             auto rowsof = [](ListHandle list) {
                 ListBounds b{};
                 GetListDataBounds(list, &b);
                 return b.bottom;
             };
             return std::vector<Probe>{
                 {"IsValidList", [=] { return !IsValidList(l); }},
                 {"LAddRow", [=] { return LAddRow(2, 0, l) < 0 && rowsof(live) == 3; }},
                 {"LDelRow",
                  [=] {
                      // A count of 0 asks the List Manager to delete all rows, so a call that
                      // reached the live list would take it from 3 rows to 0.
                      LDelRow(0, 0, l);
                      return rowsof(live) == 3;
                  }},
                 {"LSetCell",
                  [=] {
                      // The live list's cells were not filled, so two bytes found in its first
                      // cell would be those meant for the stale list.
                      LSetCell("ab", 2, Cell{0, 0}, l);
                      return LGetCellData(Cell{0, 0}, live).empty();
                  }},
                 {"LGetCellData",
                  [=] {
                      return LGetCellData(Cell{0, 0}, l).empty();
                  }},
                 {"LSetSelect",
                  [=] {
                      // The search for a selected cell starts at row 0, column 0, the very cell
                      // the refused call tried to select, so a selection made in the live list
                      // would be found.
                      LSetSelect(true, Cell{0, 0}, l);
                      Cell c{};
                      return !LGetSelect(true, &c, live);
                  }},
                 {"LGetSelect",
                  [=] {
                      Cell c{};
                      return !LGetSelect(true, &c, l);
                  }},
                 {"GetListDataBounds", [=] { return rowsof(l) == 0; }},
                 {"GetListPort", [=] { return !GetListPort(l); }},
                 {"LDispose",
                  [=] {
                      LDispose(l);
                      return IsValidList(live) && rowsof(live) == 3;
                  }},
             };
         }},
        {"icon",
         [] {
             // A family of the generic document's data: a new reference each time.
             static const std::vector<UInt8> family = [] {
                 // Runs once, as the vector is static: the bytes are fetched on the first make and
                 // used again for the cycles that follow, which also keeps the size the same.
                 IconRef system;
                 IconFamilyHandle data;
                 std::vector<UInt8> bytes;
                 // On failure the vector stays empty, and it stays so for the later calls too,
                 // since a static is initialised only once.
                 if (GetIconRef(0, kSystemIconsCreator, kGenericDocumentIcon, &system) != noErr)
                     return bytes;
                 if (IconRefToIconFamily(system, kSelectorAllAvailableData, &data) == noErr) {
                     // The pointer belongs to the handle, so the bytes are copied into the vector
                     // before the handle is disposed just below.
                     const UInt8* p = derefread(data);
                     bytes.assign(p, p + GetHandleSize(data));
                     DisposeHandle(data);
                 }
                 (void)ReleaseIconRef(system); // the test's own hold on the system icon
                 return bytes;
             }();
             // A reference made from the family's bytes begins with one owner, so the single
             // ReleaseIconRef in dispose ends it. The shared system icon would not do here,
             // because releasing one hold need not end it.
             IconRef icon;
             return GetIconRefFromIconFamilyPtr(family.data(), Size(family.size()), &icon) == noErr
                        ? icon.id
                        : 0;
         },
         [](std::uint32_t id) { (void)ReleaseIconRef(IconRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const IconRef icon(id), live(liveid);
             return std::vector<Probe>{
                 {"IsValidIconRef", [=] { return !IsValidIconRef(icon); }},
                 {"GetIconRefOwners", [=] { return GetIconRefOwners(icon) == 0; }},
                 {"AcquireIconRef",
                  [=] {
                      // A stray acquire would raise the live icon from 1 owner to 2, which the
                      // error code alone would not show.
                      return AcquireIconRef(icon) == invalidIconRefErr &&
                             GetIconRefOwners(live) == 1;
                  }},
                 {"IconRefToIconFamily",
                  [=] {
                      IconFamilyHandle data;
                      return IconRefToIconFamily(icon, kSelectorAllAvailableData, &data) ==
                             invalidIconRefErr;
                  }},
                 {"iconrefmaxsize", [=] { return iconrefmaxsize(icon) == 0; }},
                 {"ReleaseIconRef",
                  [=] {
                      // The reverse of the acquire probe: a release that reached the live icon
                      // would take away its one owner.
                      return ReleaseIconRef(icon) == invalidIconRefErr &&
                             GetIconRefOwners(live) == 1;
                  }},
             };
         }},
        {"chooser",
         [] {
             // The dialog is created but not run, so the cycles put up no chooser and wait for no
             // answer.
             NavDialogRef d;
             return NavCreatePutFileDialog(nullptr, FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt"),
                                           nullptr, nullptr, &d) == noErr
                        ? d.id
                        : 0;
         },
         [](std::uint32_t id) { NavDialogDispose(NavDialogRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const NavDialogRef d(id), live(liveid);
             return std::vector<Probe>{
                 {"NavDialogRun", [=] { return NavDialogRun(d) == paramErr; }},
                 {"NavDialogGetUserAction",
                  [=] { return NavDialogGetUserAction(d) == kNavUserActionNone; }},
                 {"NavDialogGetReply",
                  [=] {
                      NavReplyRecord reply{};
                      return NavDialogGetReply(d, &reply) == paramErr;
                  }},
                 {"NavDialogGetWindow", [=] { return !NavDialogGetWindow(d); }},
                 {"NavDialogSetSaveFileExtensionHidden",
                  [=] {
                      // Tries to turn the setting on through the stale id, then reads the live
                      // dialog's, which is still off.
                      return NavDialogSetSaveFileExtensionHidden(d, true) == paramErr &&
                             !NavDialogGetSaveFileExtensionHidden(live);
                  }},
                 {"NavDialogDispose",
                  [=] {
                      // A setter that succeeds on the live dialog serves as proof that it still
                      // exists. It writes false, the value the earlier probe found there, so
                      // nothing changes.
                      NavDialogDispose(d);
                      return NavDialogSetSaveFileExtensionHidden(live, false) == noErr;
                  }},
             };
         }},
    };
    check(kinds);
    // Comes after check(), when the controls and lists made in this window have been disposed one
    // by one, so their own dispose calls were the ones tested. It also runs when an assertion
    // ended check() early.
    DisposeWindow(owner);
}

// Declines the event, so a handler installed for the test does not swallow a command that others
// should see.
OSStatus nohandler(EventHandlerCallRef, EventRef, void*) { return eventNotHandledErr; }
// Exists because a timer needs a function to call; the tests look at the timer's id and not at its
// firing.
void notimer(EventLoopTimerRef, void*) {}

// The kinds kept in a map of their own, whose ids are issued from a count
// over the whole 32-bit range (events and their handlers and timers,
// printing objects, inline-input documents, components, scheduled timers).
TEST_F(StaleIds, AnIdOnceDisposedIsRefusedForTheKindsKeptInMaps) {
    // Used to install the handlers and again by their probes, which add and remove this same event
    // type.
    const EventTypeSpec command{kEventClassCommand, kEventCommandProcess};
    constexpr double later = 3600;  // a timer that does not fire during the test
    const OSType interfaces[1] = {FOUR_CHAR_CODE("tsvc")};
    const Kind kinds[] = {
        {"event",
         [] {
             // A new event has a retain count of 1, so the single ReleaseEvent in dispose is
             // enough to end it.
             EventRef e;
             return CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &e) == noErr ? e.id : 0;
         },
         [](std::uint32_t id) { ReleaseEvent(EventRef(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const EventRef e(id), live(liveid);
             const UInt32 value = 7;
             return std::vector<Probe>{
                 {"GetEventClass", [=] { return GetEventClass(e) == 0; }},
                 {"GetEventRetainCount", [=] { return GetEventRetainCount(e) == 0; }},
                 {"RetainEvent", [=] {
                      // RetainEvent's own answer is not used. The counts tell: 0 for the stale
                      // event, and 1 for the live one, where a stray retain would make it 2.
                      RetainEvent(e);
                      return GetEventRetainCount(e) == 0 && GetEventRetainCount(live) == 1;
                  }},
                 {"SetEventParameter", [=] {
                      return SetEventParameter(e, kEventParamDirectObject, typeUInt32, sizeof value, &value) ==
                             paramErr;
                  }},
                 {"GetEventParameter", [=] {
                      UInt32 out = 0;
                      return GetEventParameter(e, kEventParamDirectObject, typeUInt32, nullptr, sizeof out,
                                               nullptr, &out) == paramErr;
                  }},
                 {"SendEventToEventTarget",
                  [=] { return SendEventToEventTarget(e, GetApplicationEventTarget()) == paramErr; }},
                 {"ReleaseEvent", [=] {
                      // The live event must still have its count of 1; a release that went astray
                      // would have been its last.
                      ReleaseEvent(e);
                      return GetEventRetainCount(live) == 1;
                  }},
             };
         }},
        {"event handler",
         [&] {
             EventHandlerRef h;
             return InstallEventHandler(GetApplicationEventTarget(), nohandler, 1, &command, nullptr, &h) == noErr
                        ? h.id
                        : 0;
         },
         [](std::uint32_t id) { (void)RemoveEventHandler(EventHandlerRef(id)); },  // made just before
         [&](std::uint32_t id, std::uint32_t liveid) {
             // The test's command is reached by reference here and copied into each probe by the
             // inner [=], so the address passed to the calls is that of the probe's own copy.
             const EventHandlerRef h(id), live(liveid);
             return std::vector<Probe>{
                 {"AddEventTypesToHandler", [=] { return AddEventTypesToHandler(h, 1, &command) == paramErr; }},
                 {"RemoveEventTypesFromHandler",
                  [=] { return RemoveEventTypesFromHandler(h, 1, &command) == paramErr; }},
                 {"RemoveEventHandler", [=] {
                      // Adding a type to the live handler succeeds only while it is installed, so
                      // noErr shows that the refused removal did not take it out.
                      return RemoveEventHandler(h) == paramErr && AddEventTypesToHandler(live, 1, &command) == noErr;
                  }},
             };
         }},
        {"event loop timer",
         [&] {
             // The interval of 0 makes it a timer that fires once, and the delay puts that an hour
             // away, so dispose finds it still installed.
             EventLoopTimerRef t;
             return InstallEventLoopTimer(GetMainEventLoop(), later, 0, notimer, nullptr, &t) == noErr ? t.id : 0;
         },
         [](std::uint32_t id) { (void)RemoveEventLoopTimer(EventLoopTimerRef(id)); },  // made just before
         [&](std::uint32_t id, std::uint32_t liveid) {
             const EventLoopTimerRef t(id), live(liveid);
             return std::vector<Probe>{
                 {"SetEventLoopTimerNextFireTime", [=] { return SetEventLoopTimerNextFireTime(t, later) == paramErr; }},
                 {"RemoveEventLoopTimer", [=] {
                      // Moving the live timer's next firing proves that it still exists, and the
                      // same long delay keeps it from firing meanwhile.
                      return RemoveEventLoopTimer(t) == paramErr && SetEventLoopTimerNextFireTime(live, later) == noErr;
                  }},
             };
         }},
        {"print session",
         [] {
             PMPrintSession s;
             return PMCreateSession(&s) == noErr ? s.id : 0;
         },
         [](std::uint32_t id) { PMRelease(PMPrintSession(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const PMPrintSession s(id), live(liveid);
             return std::vector<Probe>{
                 {"PMSessionError", [=] { return PMSessionError(s) == kPMInvalidParameter; }},
                 {"PMSessionSetError", [=] {
                      // The error is offered to the stale session and must not turn up in the live
                      // one, whose own error stays noErr.
                      return PMSessionSetError(s, kPMCancel) == kPMInvalidParameter && PMSessionError(live) == noErr;
                  }},
                 {"PMRelease", [=] { return PMRelease(s) == kPMInvalidParameter && PMSessionError(live) == noErr; }},
             };
         }},
        {"page format",
         [] {
             PMPageFormat f;
             return PMCreatePageFormat(&f) == noErr ? f.id : 0;
         },
         [](std::uint32_t id) { PMRelease(PMPageFormat(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const PMPageFormat f(id), live(liveid);
             // Gives 0 when the call fails, which is not kPMPortrait (1), so a live format that
             // had been lost would fail the probes as surely as one that had been turned.
             auto orientation = [](PMPageFormat format) {
                 UInt16 o = 0;
                 return PMGetOrientation(format, &o) == noErr ? o : 0;
             };
             return std::vector<Probe>{
                 {"PMGetOrientation", [=] { UInt16 o; return PMGetOrientation(f, &o) == kPMInvalidParameter; }},
                 {"PMSetOrientation", [=] {
                      // Landscape is chosen because a new format is portrait: had the call reached
                      // the live one, the change would be seen.
                      return PMSetOrientation(f, kPMLandscape, false) == kPMInvalidParameter &&
                             orientation(live) == kPMPortrait;
                  }},
                 {"PMCopyPageFormat (source)", [=] {
                      // The live format is the destination here, so the check is that a refused
                      // source leaves it as it was.
                      return PMCopyPageFormat(f, live) == kPMInvalidParameter && orientation(live) == kPMPortrait;
                  }},
                 {"PMRelease", [=] { return PMRelease(f) == kPMInvalidParameter && orientation(live) == kPMPortrait; }},
             };
         }},
        {"print settings",
         [] {
             PMPrintSettings p;
             return PMCreatePrintSettings(&p) == noErr ? p.id : 0;
         },
         [](std::uint32_t id) { PMRelease(PMPrintSettings(id)); },
         [](std::uint32_t id, std::uint32_t liveid) {
             const PMPrintSettings p(id), live(liveid);
             // Starts from 0, not from the 1 copy that new settings have, so a failed call cannot
             // pass for the untouched default. A stray PMSetCopies would show as 5.
             auto copies = [](PMPrintSettings settings) {
                 UInt32 n = 0;
                 return PMGetCopies(settings, &n) == noErr ? n : 0;
             };
             return std::vector<Probe>{
                 {"PMGetCopies", [=] { UInt32 n; return PMGetCopies(p, &n) == kPMInvalidParameter; }},
                 {"PMSetCopies", [=] { return PMSetCopies(p, 5, false) == kPMInvalidParameter && copies(live) == 1; }},
                 {"PMSetPageRange", [=] { return PMSetPageRange(p, 2, 3) == kPMInvalidParameter; }},
                 {"PMRelease", [=] { return PMRelease(p) == kPMInvalidParameter && copies(live) == 1; }},
             };
         }},
        {"inline-input document",
         [&] {
             TSMDocumentID d;
             return NewTSMDocument(1, interfaces, &d, 0) == noErr ? d.id : 0;
         },
         [](std::uint32_t id) { (void)DeleteTSMDocument(TSMDocumentID(id)); },  // made just before
         [](std::uint32_t id, std::uint32_t liveid) {
             const TSMDocumentID d(id), live(liveid);
             return std::vector<Probe>{
                 {"ActivateTSMDocument", [=] {
                      // The error is not enough by itself: the stale id must not have become the
                      // active document either.
                      return ActivateTSMDocument(d) == paramErr && veltextservices::activedocument() != d;
                  }},
                 {"DeactivateTSMDocument", [=] {
                      // The live document is made active first, so there is something for the
                      // stale call to switch off by mistake. The && chain stops at the first step
                      // that fails.
                      const bool refused = ActivateTSMDocument(live) == noErr && DeactivateTSMDocument(d) == paramErr &&
                                           veltextservices::activedocument() == live;
                      // Deactivating stands to the left of && so that it runs even when the probe
                      // has failed; the probes after this one then do not start with the live
                      // document active.
                      return DeactivateTSMDocument(live) == noErr && refused;
                  }},
                 {"FixTSMDocument", [=] { return FixTSMDocument(d) == paramErr; }},
                 {"DeleteTSMDocument", [=] { return DeleteTSMDocument(d) == paramErr && FixTSMDocument(live) == noErr; }},
             };
         }},
        {"component",
         [] { return OpenDefaultComponent(GraphicsImporterComponentType, FOUR_CHAR_CODE("PNGf")).id; },
         [](std::uint32_t id) { (void)CloseComponent(ComponentInstance(id)); },  // made just before
         [](std::uint32_t id, std::uint32_t liveid) {
             const ComponentInstance c(id), live(liveid);
             return std::vector<Probe>{
                 {"ComponentFunctionImplemented", [=] {
                      // The same selector is asked of both instances. The live one's yes shows
                      // that the component has the function, so the no comes from the stale id.
                      return !ComponentFunctionImplemented(c, kGraphicsImportSetDataHandleSelect) &&
                             ComponentFunctionImplemented(live, kGraphicsImportSetDataHandleSelect);
                  }},
                 {"GraphicsImportSetDataHandle", [=] {
                      // A real handle, so the refusal can only concern the instance. The result is
                      // kept in a variable so that the handle is disposed whether or not the call
                      // was refused.
                      const Handle h = NewHandle(4);
                      const bool refused = GraphicsImportSetDataHandle(c, h) == badComponentInstance;
                      DisposeHandle(h);
                      return refused;
                  }},
                 {"CloseComponent", [=] {
                      return CloseComponent(c) == badComponentInstance &&
                             ComponentFunctionImplemented(live, kGraphicsImportSetDataHandleSelect);
                  }},
             };
         }},
        {"scheduled timer",
         [] { return veltimers::schedule(UpTime() + AbsoluteTime(3600e9), [] {}).id; },
         [](std::uint32_t id) { veltimers::cancel(veltimers::Id(id)); },
         [](std::uint32_t id, std::uint32_t) {
             // The live id goes unnamed: the probe does not ask about it directly but through
             // nextdue().
             const veltimers::Id t(id);
             return std::vector<Probe>{
                 {"cancel", [=] {
                      // cancel answers nothing, so the probe looks at what is left. If the stale
                      // id had cancelled the live timer instead, nextdue() would have no time to
                      // give for it.
                      veltimers::cancel(t);
                      return veltimers::nextdue().has_value();  // the live one is still due
                  }},
             };
         }},
    };
    check(kinds);
}

} // namespace
