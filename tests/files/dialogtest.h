// The fixture of the script dialog tests: the headless desktop with its
// scripted input and manual clock, and a harness that runs statements; the
// script clicks items of the front dialog by number and looks at it mid-run.
#pragma once

#include "files/dialogs.h"
#include "platform/dialogs.h"
#include "platform/input.h"
#include "platform/windows.h"
#include "tests/support/golden.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/scriptharness.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dialogtest {

// An item of a test item list: its kind, its text and its box (local).
struct Item {
    UInt8 type;
    const char* text;
    SInt16 top, left, bottom, right;
};

inline void put16(std::vector<UInt8>& b, int v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}

// The bytes of an item list ('DITL') of the items.
inline std::vector<UInt8> ditl(const std::vector<Item>& items) {
    std::vector<UInt8> b;
    put16(b, int(items.size()) - 1);
    for (const Item& it : items) {
        b.insert(b.end(), 4, 0);
        put16(b, it.top), put16(b, it.left), put16(b, it.bottom), put16(b, it.right);
        b.push_back(it.type);
        const std::string text = it.text;
        b.push_back(UInt8(text.size()));
        b.insert(b.end(), text.begin(), text.end());
        if (b.size() & 1) b.push_back(0);
    }
    return b;
}

// The bytes of a movable-modal dialog ('DLOG', procID 5) over bounds (its
// port, global) with the item list of that id, shown at once when visible.
inline std::vector<UInt8> dlog(SInt16 items, const Rect& bounds = Rect{40, 40, 260, 400}, bool visible = false) {
    std::vector<UInt8> b;
    put16(b, bounds.top), put16(b, bounds.left), put16(b, bounds.bottom), put16(b, bounds.right);
    put16(b, 5);
    b.insert(b.end(), {UInt8(visible ? 1 : 0), 0, 0, 0});
    b.insert(b.end(), 4, 0);
    put16(b, items);
    b.push_back(0);
    b.push_back(0);
    put16(b, 0);
    return b;
}

class ScriptDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        host = testsupport::opendesktop();
        harness = std::make_unique<ScriptHarness>();
        alertlog::answer(1);
        alertlog::clear();
    }
    void TearDown() override {
        harness.reset();
        testsupport::closedesktop(host);
    }

    static DialogRef front() { return GetDialogFromWindow(FrontWindow()); }
    // A point inside an item of the front dialog, global.
    static Point itempoint(DialogRef d, SInt16 item) {
        Rect content, box;
        GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &content);
        getdlgrect(d, item, &box);
        return Point{SInt16(content.top + box.top + 4), SInt16(content.left + box.left + 6)};
    }
    // Clicks an item of whichever dialog is in front when the script gets there.
    void clickitem(SInt16 item, UInt16 modifiers = 0) {
        velhost::Step s;
        s.kind = velhost::Step::Kind::call;
        s.call = [item] {
            DialogRef d = front();
            if (!d) return;
            velinput::mousemoved(itempoint(d, item));
            velinput::mousebutton(true, 1);
        };
        host->add(s);
        host->up(modifiers);
    }
    // Runs fn on the front dialog when the script gets there.
    void look(std::function<void(DialogRef)> fn) {
        velhost::Step s;
        s.kind = velhost::Step::Kind::call;
        s.call = [fn] { fn(front()); };
        host->add(s);
    }
    int run(const std::string& statement) { return int(harness->run(statement)); }
    std::string it() { return harness->var("it"); }
    std::string result() { return ScriptHarness::handletext(mainglobals.result); }

    std::unique_ptr<velhost::HeadlessHost> host;
    std::unique_ptr<ScriptHarness> harness;
};

// The pixels of a dialog's window port, as drawn (empty without a dialog).
inline images::PixelBuffer pixelsof(DialogRef d) {
    return d ? testsupport::capture(GetWindowPort(GetDialogWindow(d))) : images::PixelBuffer{};
}

// A pixel of text or of a frame: dark in every channel.
inline bool dark(UInt32 pixel) { return (pixel & 0xFF) < 0x80 && (pixel >> 8 & 0xFF) < 0x80 && (pixel >> 16 & 0xFF) < 0x80; }

inline Rect windowbounds(DialogRef d) {
    Rect r{};
    if (d) GetWindowBounds(GetDialogWindow(d), kWindowContentRgn, &r);
    return r;
}

} // namespace dialogtest
