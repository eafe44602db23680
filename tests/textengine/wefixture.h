// A text record over a 32-bit world in the monospaced test face (Courier at
// 10 points: every character 6 pixels wide), with helpers to set text and
// read the tables.
#pragma once

#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "state/mainglobals.h"
#include "textengine/we.h"
#include "textengine/weprivate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace wetest {

// Default font number for SetUp and for metrics() and height(), so those two measure the face the
// record is set in unless told otherwise.
constexpr SInt16 courier = 22;

class Record : public ::testing::Test {
protected:
    void SetUp() override {
        fonts::settestmode(true);
        mainglobals.flag2428 = 1;  // pastes take their styles, as from the player's start
        // Kept so that TearDown can put the caller's port back once the world is finished with.
        GetPort(&saved);
        const Rect bounds{0, 0, 240, 320};
        ASSERT_EQ(NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0), noErr);
        SetPort(world);
        TextFont(courier);
        TextSize(10);
        // At 6 pixels a character, 60 pixels hold ten characters on a line.
        make(60);
    }
    void TearDown() override {
        if (we) {
            std::string why;
            // Runs after every test, even one that never calls check(). EXPECT rather than ASSERT
            // lets the disposals below go on after a failure.
            EXPECT_TRUE(wecheckinvariants(we, &why)) << why;
            WEDispose(we);
        }
        // Restored before DisposeGWorld, so the current port is not left pointing at a disposed
        // world.
        SetPort(saved);
        DisposeGWorld(world);
    }
    // A new record laying text out in width pixels from (0, 0).
    void make(SInt32 width) {
        if (we) WEDispose(we);
        LongRect dest{0, 0, 0, width}, view{0, 0, 240, 320};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
    }
    void settext(const std::string& text) {
        Handle h = NewHandle(Size(text.size()));
        if (!text.empty()) std::memcpy(deref(h), text.data(), text.size());
        ASSERT_EQ(WEUseText(h, we), noErr);
        // Lays the new text out, so that starts(), tops() and line() read tables that match it.
        ASSERT_EQ(WECalText(we), noErr);
    }
    std::string text() {
        Handle h = WEGetText(we);
        return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    }
    std::vector<SInt32> starts() {
        std::vector<SInt32> out;
        WERec* r = werec(we);
        // The bound is inclusive: the entry after the last line is read too, so three lines give
        // four values.
        for (SInt32 i = 0; i <= r->nLines; ++i) out.push_back(welines(r)[i].lineStart);
        return out;
    }
    std::vector<SInt32> tops() {
        std::vector<SInt32> out;
        WERec* r = werec(we);
        for (SInt32 i = 0; i <= r->nLines; ++i) out.push_back(welines(r)[i].lineOrigin);
        return out;
    }
    // Returns a copy, which later changes to the record's tables do not touch.
    WELine line(SInt32 i) { return welines(werec(we))[i]; }
    void check() {
        std::string why;
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(wecheckinvariants(we, &why)) << why;
    }
    static FontInfo metrics(SInt16 font = courier, SInt16 size = 10, SInt16 face = 0) {
        FontInfo info{};
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(FetchFontInfo(font, size, face, &info), noErr);
        return info;
    }
    static SInt16 height(SInt16 font = courier, SInt16 size = 10, SInt16 face = 0) {
        const FontInfo i = metrics(font, size, face);
        return SInt16(i.ascent + i.descent + i.leading);
    }
    // Applies a ruler field to every paragraph.
    void ruler(UInt32 mode, const WERuler& value) {
        ASSERT_EQ(_WESetRulerRange(0, WEGetTextLength(we), mode, &value, we), noErr);
        // Lines are recalculated at once, since a ruler can change where they break.
        ASSERT_EQ(WECalText(we), noErr);
    }
    static WERuler blankruler() {
        WERuler r;
        std::memset(&r, 0, sizeof r);
        return r;
    }

    GrafPtr saved;
    GWorldPtr world;
    WEReference we;
};

} // namespace wetest
