// The ruler of text fields: its settings record, the control a field's
// drawing makes for it, and its drawing through the ruler control.
#include "render/fields.h"

#include "platform/controls.h"
#include "platform/standins.h"
#include "render/spot.h"
#include "renderfixture.h"
#include "richtext/ruler.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    rulercontroldata back{};
    Size size = 0;
    ASSERT_EQ(GetControlData(ruler, 0, kRulerControlDataTag, sizeof back, &back, &size), noErr);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(bytesof(back), bytesof(data));
    EXPECT_NE(GetRulerDataRec(ruler).id, 0u);
    DisposeControl(ruler);

    // Without settings the ruler has no data record.
    ASSERT_EQ(CreateRulerControl(testwindow(), &bounds, nullptr, &ruler), noErr);
    EXPECT_EQ(GetRulerDataRec(ruler).id, 0u);
    DisposeControl(ruler);

    // No window: nothing is made.
    ruler = ControlRef(0x5C001);
    EXPECT_NE(CreateRulerControl(WindowRef(), &bounds, &data, &ruler), noErr);
    EXPECT_EQ(ruler.id, 0u);
}

// What a drawing put through the port's rectangle procedure, and the ruler
// control found under each framed rectangle at that moment.
struct Recording {
    struct Frame {
        Rect rect;
        Rect controlbounds;
        bytes24 data;
        bool active;
        bool visible;
        bool datavalid; // the settings' text record was a live handle then
    };
    std::vector<Frame> rulerframes;
};
Recording* recording = nullptr;

void recordrect(GrafVerb verb, const Rect* r) {
    StdRect(verb, r);
    if (!recording || verb != kQDGrafVerbFrame) return;
    const Point centre{SInt16((r->top + r->bottom) / 2), SInt16((r->left + r->right) / 2)};
    ControlRef c = FindControlUnderMouse(centre, testwindow(), nullptr);
    ControlKind kind{};
    if (!c || GetControlKind(c, &kind) != noErr || kind.kind != FOUR_CHAR_CODE("cust")) return;
    Recording::Frame f{};
    f.rect = *r;
    GetControlBounds(c, &f.controlbounds);
    rulercontroldata data{};
    GetControlData(c, 0, kRulerControlDataTag, sizeof data, &data, nullptr);
    f.data = bytesof(data);
    f.active = IsControlActive(c);
    f.visible = IsControlVisible(c);
    f.datavalid = GetHandleSize(Handle(data.textrecord)) > 0;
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
        const std::vector<std::string> reached = standinsreached();
        auto wasreached = [&](const char* name) {
            return std::ranges::find(reached, name) != reached.end();
        };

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
        rulercontroldata data;
        std::memcpy(&data, f.data.data(), sizeof data);
        EXPECT_EQ(bytesof(rulerdatafor(&field, Handle(data.textrecord))), f.data);
        EXPECT_EQ(data.rulerunit, 3);
        for (const char* name : {"RulerControlDefProc", "GetRulerDataRec", "UpdateRulerIndents",
                                 "UpdateRulerTabs", "ActivateRuler"})
            EXPECT_TRUE(wasreached(name)) << name;

        // The ruler's frame, clipped to the field: its bottom edge shows only
        // when the field is taller than the ruler.
        const int middle = (c.ruler.left + c.ruler.right) / 2;
        EXPECT_EQ(window.pixel(middle, c.ruler.top), 0x000000u);
        const bool inside = c.ruler.bottom <= c.field.bottom;
        EXPECT_EQ(window.pixel(middle, c.ruler.bottom - 1), inside ? 0x000000u : 0xFFFFFFu);
        DisposeHandle(field.contents);
    }
    HiliteWindow(testwindow(), true);
}

} // namespace
