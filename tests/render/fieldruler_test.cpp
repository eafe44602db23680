// The ruler of text fields: its settings record, the control a field's
// drawing makes for it, and its drawing through the ruler control.
#include "render/fields.h"

#include "platform/controls.h"
#include "render/spot.h"
#include "renderfixture.h"
#include "richtext/ruler.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace rendertest;

// The table below is in the memory order of the machines the player runs on.
static_assert(std::endian::native == std::endian::little);

using bytes24 = std::array<UInt8, 24>;

bytes24 bytesof(const rulercontroldata& data) {
    bytes24 out;
    std::memcpy(out.data(), &data, sizeof data);
    return out;
}

TEST(FieldRuler, SettingsRecordBytes) {
    struct Case {
        UInt8 storedunit;
        UInt32 record;
        bytes24 expected;
    };
    // clang-format off
    const Case cases[] = {
        // No ruler setting stored: 0, not -1.
        {0, 0x00012345, {0x47, 0x02, 0, 0, 0x45, 0x23, 0x01, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 0x00010000, {0x47, 0x02, 0, 0, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0x48, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {3, 0x0001ABCD, {0x47, 0x02, 0, 0, 0xCD, 0xAB, 0x01, 0, 0, 0, 0, 0, 0x48, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {255, 0x7FFFFFFF, {0x47, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0x48, 0, 254, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // clang-format on
    for (const Case& c : cases) {
        spot field = part(300, rect(0, 0, 100, 100));
        setspotbyte(field, spotfield::rulerunit, c.storedunit);
        EXPECT_EQ(bytesof(rulerdatafor(&field, Handle(c.record))), c.expected)
            << "stored unit " << int(c.storedunit);
    }
}

TEST(FieldRuler, CreatedHiddenWithItsSettings) {
    CardWindow window;
    const Rect bounds = rect(10, 20, 110, 51);
    spot field = part(300, rect(10, 20, 110, 90));
    setspotbyte(field, spotfield::rulerunit, 2);
    const rulercontroldata data = rulerdatafor(&field, Handle(0x10042));
    GrafPtr before;
    GetPort(&before);

    ControlRef ruler;
    ASSERT_EQ(CreateRulerControl(testwindow(), &bounds, &data, &ruler), noErr);
    GrafPtr after;
    GetPort(&after);
    EXPECT_EQ(after, before);
    ASSERT_TRUE(IsValidControlHandle(ruler));
    EXPECT_FALSE(IsControlVisible(ruler));
    Rect made;
    GetControlBounds(ruler, &made);
    EXPECT_TRUE(EqualRect(&made, &bounds));
    // The settings land in the ruler's state: the record, 72 pixels kept
    // between the indents, the units one less than the stored setting.
    const RulerDataRec state = rulerdata(GetRulerDataRec(ruler));
    EXPECT_EQ(state.record, 0x10042u);
    EXPECT_EQ(state.mintextwidth, 72);
    EXPECT_EQ(state.units, 1);
    EXPECT_EQ(state.scaleoffset, 0);
    EXPECT_EQ(state.tabinset, 0);
    // Flags the field's mask leaves alone keep their first values.
    EXPECT_EQ(state.snap, 1);
    EXPECT_EQ(state.helptags, 1);
    EXPECT_EQ(state.dragsounds, 0);
    // The settings record is not given back.
    rulercontroldata back{};
    EXPECT_EQ(GetControlData(ruler, 0, kRulerControlDataTag, sizeof back, &back, nullptr), rulerdatanotsupported);
    DisposeControl(ruler);

    // Without settings the ruler has its state but no text record.
    ASSERT_EQ(CreateRulerControl(testwindow(), &bounds, nullptr, &ruler), noErr);
    ASSERT_NE(GetRulerDataRec(ruler).id, 0u);
    EXPECT_EQ(rulerdata(GetRulerDataRec(ruler)).record, 0u);
    DisposeControl(ruler);

    // No window: nothing is made.
    ruler = ControlRef(0x5C001);
    EXPECT_NE(CreateRulerControl(WindowRef(), &bounds, &data, &ruler), noErr);
    EXPECT_EQ(ruler.id, 0u);
}

// What a drawing put through the port's rectangle procedure, and the ruler
// control found under each erased rectangle at that moment.
struct Recording {
    struct Frame {
        Rect rect;
        Rect controlbounds;
        UInt32 record;
        bool active;
        bool visible;
        bool datavalid; // the settings' text record was a live handle then
        UInt16 units;
    };
    std::vector<Frame> rulerframes;
};
Recording* recording = nullptr;

void recordrect(GrafVerb verb, const Rect* r) {
    StdRect(verb, r);
    if (!recording || verb != kQDGrafVerbErase) return;
    const Point centre{SInt16((r->top + r->bottom) / 2), SInt16((r->left + r->right) / 2)};
    ControlRef c = FindControlUnderMouse(centre, testwindow(), nullptr);
    ControlKind kind{};
    if (!c || GetControlKind(c, &kind) != noErr || kind.kind != FOUR_CHAR_CODE("cust")) return;
    Recording::Frame f{};
    f.rect = *r;
    GetControlBounds(c, &f.controlbounds);
    GetControlData(c, 0, FOUR_CHAR_CODE("RUwe"), sizeof f.record, &f.record, nullptr);
    f.active = IsControlActive(c);
    f.visible = IsControlVisible(c);
    f.datavalid = GetHandleSize(Handle(f.record)) > 0;
    f.units = rulerdata(GetRulerDataRec(c)).units;
    recording->rulerframes.push_back(f);
}

TEST(FieldRuler, DrawnWithTheFieldThroughTheRulerControl) {
    struct Case {
        const char* what;
        UInt16 style;
        UInt8 options;
        bool hilited;
        Rect field;
        bool drawn;
        Rect ruler; // the control's bounds
    };
    const Case cases[] = {
        {"rectangle field", 300, optionruler, true, rect(10, 10, 150, 100), true,
         rect(11, 11, 149, 42)},
        {"scrolling field, inactive window", 301, optionruler, false, rect(20, 5, 180, 140), true,
         rect(21, 6, 179, 37)},
        {"field lower than its ruler", 300, optionruler, true, rect(10, 10, 150, 30), true,
         rect(11, 11, 149, 42)},
        {"no ruler", 300, 0, true, rect(10, 10, 150, 100), false, Rect{}},
        {"list field", 302, optionruler, true, rect(10, 10, 150, 100), false, Rect{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CardWindow window;
        HiliteWindow(testwindow(), c.hilited);
        const std::string controlsbefore = velcontrols::dump(testwindow());
        spot field = filled(part(c.style, c.field), false, true);
        setspotbyte(field, spotfield::options, c.options);
        setspotbyte(field, spotfield::rulerunit, 4);
        field.contents = packedtext("Ruled text");
        window.erase();

        QDProcs procs;
        SetStdCProcs(&procs);
        procs.rectProc = recordrect;
        SetPortGrafProcs(window.world(), &procs);
        Recording recorded;
        recording = &recorded;
        LowDrawField(&field, 0, Handle(), 0, 32);
        recording = nullptr;
        SetPortGrafProcs(window.world(), nullptr);

        // The ruler's control goes with the drawing.
        EXPECT_EQ(velcontrols::dump(testwindow()), controlsbefore);
        if (!c.drawn) {
            EXPECT_TRUE(recorded.rulerframes.empty());
            DisposeHandle(field.contents);
            continue;
        }
        ASSERT_EQ(recorded.rulerframes.size(), 1u);
        const Recording::Frame& f = recorded.rulerframes[0];
        EXPECT_TRUE(EqualRect(&f.controlbounds, &c.ruler));
        EXPECT_TRUE(EqualRect(&f.rect, &c.ruler));
        EXPECT_TRUE(f.visible);
        EXPECT_EQ(f.active, c.hilited);
        EXPECT_TRUE(f.datavalid);
        EXPECT_EQ(f.units, 3);

        // The ruler's bottom line shows only when the field is taller than
        // the ruler; its background is the dialog background.
        const int middle = (c.ruler.left + c.ruler.right) / 2;
        EXPECT_NE(window.pixel(middle, c.ruler.top), 0xFFFFFFu);
        const bool inside = c.ruler.bottom <= c.field.bottom;
        EXPECT_EQ(window.pixel(middle, c.ruler.bottom - 1) != 0xFFFFFFu, inside);
        DisposeHandle(field.contents);
    }
    HiliteWindow(testwindow(), true);
}

} // namespace
