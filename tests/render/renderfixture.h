// Fixtures of the rendering tests: a card window's globals over a 32-bit
// world, part lists built in memory, and parts of every style.
#pragma once

#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/fields.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/partlists.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace rendertest {

// A real, visible document window that the card windows of the tests stand for.
inline WindowRef testwindow() {
    static WindowRef window = [] {
        Rect bounds{40, 40, 200, 240};
        Str255 title = {4, 'T', 'e', 's', 't'};
        return NewCWindow(nullptr, &bounds, title, true, 0, kFirstWindowOfClass, false, 0);
    }();
    return window;
}

inline Rect rect(int left, int top, int right, int bottom) {
    return Rect{SInt16(top), SInt16(left), SInt16(bottom), SInt16(right)};
}
inline Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

inline UInt16 classof(UInt16 style) { return style >= 300 ? 2 : style >= 200 ? 1 : 0; }

// A part of the style with the defaults of a new part, unselected, at r.
inline spot part(UInt16 style, Rect r) {
    spot s{};
    s.style = style;
    s.cls = classof(style);
    defaultspot(&s);
    s.select = 0;
    s.rect = r;
    return s;
}

inline spot filled(spot s, bool fill, bool frame) {
    s.draw[spotfield::showfill] = fill;
    s.draw[spotfield::showpen] = frame;
    return s;
}

inline Handle textfrom(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (!text.empty()) std::memcpy(deref(h), text.data(), text.size());
    return h;
}

// Packed field text in the single-style form: no runs, the text, the tail.
inline Handle packedtext(const std::string& text, SInt16 font = 3, SInt16 size = 12, SInt16 align = 0) {
    Handle h = NewHandleClear(Size(2 + text.size() + 14));
    UInt8* p = deref(h);
    std::memcpy(p + 2, text.data(), text.size());
    UInt8* tail = p + 2 + text.size();
    std::memcpy(tail, &align, 2);
    std::memcpy(tail + 4, &font, 2);
    std::memcpy(tail + 6, &size, 2);
    return h;
}

inline Handle polygon(std::initializer_list<Point> points) {
    Size n = Size(points.size());
    Handle h = NewHandleClear(polygonHeaderSize + 4 * n);
    UInt8* p = deref(h);
    SInt16 size = SInt16(polygonHeaderSize + 4 * n);
    Rect box{32767, 32767, -32768, -32768};
    Size i = 0;
    for (Point q : points) {
        std::memcpy(p + polygonHeaderSize + 4 * i++, &q, 4);
        box.top = std::min(box.top, q.v), box.bottom = std::max(box.bottom, q.v);
        box.left = std::min(box.left, q.h), box.right = std::max(box.right, q.h);
    }
    std::memcpy(p, &size, 2);
    std::memcpy(p + 2, &box, 8);
    return h;
}

inline Handle partlist(std::initializer_list<spot> parts) {
    Handle h = NewHandle(0);
    for (const spot& s : parts) EXPECT_EQ(PtrAndHand(&s, h, spotsize), noErr);
    return h;
}

// Frees a part list and the handles of its parts (nested lists too).
inline void freelist(Handle list) {
    for (Size i = 0, n = entrycount<spot>(list); i < n; ++i) {
        spot s = loadentry<spot>(list, i);
        if (s.style == 108 && s.contents)
            freelist(s.contents);
        else if (s.contents)
            DisposeHandle(s.contents);
        for (Handle h : {Handle(s.name), Handle(s.uprops), Handle(s.alts)})
            if (h) DisposeHandle(h);
    }
    DisposeHandle(list);
}

// The globals of one open card window, drawing into a 32-bit world that is
// the current port: an empty background and card, the browse tool.
class CardWindow {
public:
    CardWindow(int width = 200, int height = 150) {
        std::memset(static_cast<void*>(&mainglobals), 0, sizeof mainglobals);
        initmainglobaldefaults();
        mainglobals.colorworld = 1;
        Rect r = rect(0, 0, width, height);
        GetPort(&saved_);
        err_ = NewGWorld(&world_, 32, &r, CTabHandle{}, GDHandle{}, 0);
        SetPort(world_);
        windloc& w = mainglobals.curwind;
        w.window = testwindow();
        w.tool = 100;
        w.cardspots = card_ = NewHandle(0);
        w.backspots = back_ = NewHandle(0);
        w.wind = wind_ = NewHandleClear(sizeof(windrec));
    }
    ~CardWindow() {
        forgetpartlayouts();  // the text laid out for this world's parts goes with it
        freelist(card_);
        freelist(back_);
        DisposeHandle(wind_);
        SetPort(saved_);
        DisposeGWorld(world_);
    }
    CardWindow(const CardWindow&) = delete;
    CardWindow& operator=(const CardWindow&) = delete;

    GWorldPtr world() const { return world_; }
    OSErr error() const { return err_; }
    Handle card() const { return card_; }
    Handle back() const { return back_; }
    SInt16 add(Handle list, const spot& s) {
        EXPECT_EQ(PtrAndHand(&s, list, spotsize), noErr);
        return SInt16(entrycount<spot>(list) - 1);
    }
    void settool(SInt16 tool) { mainglobals.curwind.tool = tool; }
    void showinvisibles(bool on) {
        windrec w = loadrec<windrec>(deref(mainglobals.curwind.wind));
        w.flags = on ? (w.flags | 0x80) : (w.flags & ~0x80u);
        storerec(deref(mainglobals.curwind.wind), w);
    }
    // 0xRRGGBB of a pixel.
    std::uint32_t pixel(int h, int v) const {
        RGBColor c;
        GetCPixel(SInt16(h), SInt16(v), &c);
        return (std::uint32_t(c.red >> 8) << 16) | (std::uint32_t(c.green >> 8) << 8) | (c.blue >> 8);
    }
    std::uint32_t pixelcount(std::uint32_t colour) const {
        Rect r;
        GetPortBounds(world_, &r);
        std::uint32_t n = 0;
        for (int v = r.top; v < r.bottom; ++v)
            for (int h = r.left; h < r.right; ++h) n += pixel(h, v) == colour;
        return n;
    }
    void erase() {
        Rect r;
        GetPortBounds(world_, &r);
        EraseRect(&r);
    }

private:
    GrafPtr saved_;
    Handle card_, back_, wind_;
    GWorldPtr world_ = nullptr;
    OSErr err_ = noErr;
};

} // namespace rendertest
