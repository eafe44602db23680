// The control settings packed in a version-4 button's record, and the user
// properties that control styles reserve.
#include "render/controlsettings.h"
#include "foundation/variables.h"
#include "render/spot.h"
#include "script/objread.h"
#include "tests/render/renderfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace rendertest;

// The options are stored whether or not the version-4 flag is set, so a row with version4 false
// shows that the accessor itself checks the flag: style 205 holding 0x3000 then reads as bevel
// style 0, not 3.
spot v4(UInt16 style, UInt16 options, bool version4 = true) {
    spot s = part(style, rect(0, 0, 80, 20));
    if (version4) s.flags |= spotversion4;
    setspotctloptions(s, options);
    return s;
}

struct GetterCase {
    const char* what;
    UInt16 style;
    bool version4;
    UInt16 options;
    // std::function lets getters share one table as long as their results convert to SInt32.
    std::function<SInt32(const spot*)> get;
    SInt32 expected;
};

TEST(ControlAttributes, Getters) {
    // Rows pair a style that owns a setting with one that doesn't, since the same bits mean
    // different things by style. Bevel style is the top nibble (0x3000 gives 3), the behaviour
    // sits in bits 4-5 (0x0020 gives 512, 0x0030 gives 1024) and the size in bits 8-9, where a
    // progress bar reads 1 as 0. A style without the setting reads as 0, or as list view for the
    // browser kind.
    const GetterCase cases[] = {
        {"bevel style", 205, true, 0x3000, getBevelStyle, 3},
        {"bevel style of a plain bevel", 205, false, 0x3000, getBevelStyle, 0},
        {"behaviour menu", 205, true, 0x0030, getBevelBtnBehavior, 1024},
        {"behaviour sticky", 205, true, 0x0020, getBevelBtnBehavior, 512},
        {"behaviour of a plain bevel", 205, false, 0x0030, getBevelBtnBehavior, 0},
        {"offset contents", 205, true, 0x0040, getBevelButtonOffsetContent, 1},
        {"offset contents of a push button", 201, true, 0x0040, getBevelButtonOffsetContent, 0},
        {"column view", 229, true, 0x0200, getDataBrowserBehavior, FOUR_CHAR_CODE("clmv")},
        {"list view", 229, true, 0x0000, getDataBrowserBehavior, FOUR_CHAR_CODE("lstv")},
        {"browser kind of a field", 300, false, 0x0100, getDataBrowserBehavior, FOUR_CHAR_CODE("lstv")},
        {"slider orientation", 209, true, 0x0012, getOrientation, 2},
        {"tabs orientation", 210, true, 0x0003, getOrientation, 3},
        {"orientation of a check box", 204, true, 0x0003, getOrientation, 0},
        {"content type of tabs", 210, true, 0x0005, getContentType, 5},
        {"content type of an image well", 211, true, 0x0003, getContentType, 3},
        {"content type of a slider", 209, true, 0x0003, getContentType, 0},
        {"size small", 204, true, 0x0100, getTabOrArrowOrBtnSize, 1},
        {"size mini of a scroll bar", 213, true, 0x0300, getTabOrArrowOrBtnSize, 3},
        {"progress bar small reads normal", 214, true, 0x0100, getTabOrArrowOrBtnSize, 0},
        {"progress bar large", 214, true, 0x0200, getTabOrArrowOrBtnSize, 2},
        {"size of a push button", 201, true, 0x0200, getTabOrArrowOrBtnSize, 0},
    };
    for (const GetterCase& c : cases) {
        spot s = v4(c.style, c.options, c.version4);
        EXPECT_EQ(c.get(&s), c.expected) << c.what;
    }
}

struct SetterCase {
    const char* what;
    UInt16 style;
    bool version4;
    UInt16 options;
    // Seeded nonzero where a setter resets the value: changing behaviour or content offset sets it
    // to 0, while changing the bevel style leaves 7 alone.
    SInt16 value;  // the part's value before
    std::function<void(spot*)> set;
    UInt16 expectedoptions;
    SInt16 expectedvalue;
};

TEST(ControlAttributes, Setters) {
    // Oversized arguments are masked, and neighbouring bits must survive. Bevel style 17 keeps 17
    // & 15 = 1, so 0x0041 becomes 0x1041. Behaviour 256 turns 0x30F1 into 0x3051: bit 4 is set,
    // bits 5 and 7 are cleared, and the offset bit 0x40 stays. Size 6 keeps 6 & 3 = 2 and clears
    // the rest of its nibble, so 0x0FFF becomes 0x02FF.
    const SetterCase cases[] = {
        {"bevel style keeps four bits", 205, true, 0x0041, 7, [](spot* p) { setBevelStyle(p, 17); }, 0x1041, 7},
        {"bevel style of a plain bevel", 205, false, 0x0000, 7, [](spot* p) { setBevelStyle(p, 2); }, 0x0000, 7},
        {"behaviour toggles keeps offset and the other bits", 205, true, 0x30F1, 4,
         [](spot* p) { setBevelBtnBehavior(p, 256); }, 0x3051, 0},
        {"unknown behaviour is push", 205, true, 0x0020, 4, [](spot* p) { setBevelBtnBehavior(p, 77); }, 0x0000, 0},
        {"offset contents on", 205, true, 0x0030, 3, [](spot* p) { setBevelButtonOffsetContent(p, 1); }, 0x0070, 0},
        {"offset contents off", 205, true, 0x00F0, 3, [](spot* p) { setBevelButtonOffsetContent(p, 0); }, 0x00B0, 0},
        {"column view", 229, true, 0xF00F, 0, [](spot* p) { setDataBrowserBehavior(p, FOUR_CHAR_CODE("clmv")); }, 0xF10F, 0},
        {"list view", 229, true, 0xFF0F, 0, [](spot* p) { setDataBrowserBehavior(p, FOUR_CHAR_CODE("lstv")); }, 0xF00F, 0},
        {"orientation low four bits", 222, true, 0xFFF0, 0, [](spot* p) { setOrientation(p, 0x13); }, 0xFFF3, 0},
        {"orientation of a push button", 201, true, 0x0000, 0, [](spot* p) { setOrientation(p, 2); }, 0x0000, 0},
        {"content type", 207, true, 0x0100, 0, [](spot* p) { setContentType(p, 5); }, 0x0105, 0},
        {"size clears bits 10-11", 212, true, 0x0FFF, 0, [](spot* p) { setTabOrArrowOrBtnSize(p, 6); }, 0x02FF, 0},
        {"size of a separator", 228, true, 0x0000, 0, [](spot* p) { setTabOrArrowOrBtnSize(p, 1); }, 0x0000, 0},
    };
    for (const SetterCase& c : cases) {
        spot s = v4(c.style, c.options, c.version4);
        setspotctlvalue(s, c.value);
        c.set(&s);
        EXPECT_EQ(spotctloptions(s), c.expectedoptions) << c.what;
        EXPECT_EQ(spotctlvalue(s), c.expectedvalue) << c.what;
    }
}

// The size replaces the whole low nibble but only two bits of it are kept: 7 stored over 0xAC
// gives 0xA3, which reads back as 3. Styles 300 and 302 keep their byte untouched and read 0
// whatever it holds.
TEST(ControlAttributes, ScrollBarSizeOfScrollingFieldsOnly) {
    const struct {
        UInt16 style;
        UInt8 before;
        SInt16 size;
        UInt8 after;
        SInt16 read;
    } cases[] = {
        {301, 0xF3, 1, 0xF1, 1}, {303, 0xAC, 7, 0xA3, 3}, {300, 0x02, 1, 0x02, 0}, {302, 0x01, 2, 0x01, 0},
    };
    for (const auto& c : cases) {
        spot s = part(c.style, rect(0, 0, 50, 50));
        setspotbyte(s, spotfield::barsize, c.before);
        setScrollBarSize(&s, c.size);
        EXPECT_EQ(spotbyte(s, spotfield::barsize), c.after) << c.style;
        EXPECT_EQ(getScrollBarSize(&s), c.read) << c.style;
    }
}

// Nibble 0 is the lowest. An index past the end gives the top nibble: 9 on 0x1234 yields 1, where
// wrapping the index to 1 would yield 3.
TEST(ControlAttributes, Nibbles) {
    EXPECT_EQ(getnibblexofshort(0x1234, 0), 4);
    EXPECT_EQ(getnibblexofshort(0x1234, 3), 1);
    EXPECT_EQ(getnibblexofshort(0x1234, 9), 1);
    EXPECT_EQ(getnibblexofbyte(0xAB, 1), 0xA);
    EXPECT_EQ(getnibblexofbyte(0xAB, 0), 0xB);
}

// findprop takes a Pascal string, so the length goes in byte 0 and no terminator is copied. A part
// without a property list answers false before findprop is called.
bool hasprop(const spot& s, const char* name) {
    SInt16 index;
    Str255 n;
    n[0] = UInt8(std::strlen(name));
    std::memcpy(n + 1, name, n[0]);
    return s.uprops && findprop(s.uprops, &index, n);
}

// Choosing the menu behaviour creates the property and leaving it removes the property again. As
// it was the only entry, the part's list handle must return to 0 as well.
TEST(ControlAttributes, MenuBehaviourKeepsPopupDataInStep) {
    spot s = v4(205, 0x0000);
    setBevelBtnBehavior(&s, 1024);
    EXPECT_EQ(getBevelBtnBehavior(&s), 1024);
    EXPECT_TRUE(hasprop(s, "popupData"));
    setBevelBtnBehavior(&s, 512);  // the empty property goes again
    EXPECT_FALSE(hasprop(s, "popupData"));
    EXPECT_EQ(s.uprops.id, 0u);
}

// A reference to part 0 of a list holding the one part.
struct PartRef {
    // The part's bytes are copied, so later changes to s don't reach the reference, while handles
    // inside it, such as uprops, stay shared. EXPECT is used because a fatal gtest assertion
    // returns, which a constructor can't do with a value.
    explicit PartRef(const spot& s) {
        list = NewHandle(0);
        EXPECT_EQ(PtrAndHand(&s, list, spotsize), noErr);
        ref.kind = objpart;
        ref.partlist = list;
        ref.partindex = 0;
    }
    ~PartRef() { DisposeHandle(list); }
    Handle list;
    objread ref{};
};

// Entries are appended in argument order, so a name's position here is the index that
// ismagicupropidx takes. Each value is an empty handle.
Handle uproplist(std::initializer_list<const char*> names) {
    Handle list = NewHandle(0);
    for (const char* n : names) {
        upropentry e{};
        e.name = textfrom(n);
        e.value = NewHandle(0);
        EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    }
    return list;
}

TEST(MagicUserProperties, ReservedNamesByStyle) {
    const struct {
        UInt16 style;
        const char* name;
        SInt16 magic;
    } cases[] = {
        {206, "POPUPDATA", 1}, {206, "popupdata", 1}, {205, "popupData", 1}, {203, "radiodata", 1},
        {210, "tabData", 1},   {229, "columnData", 1}, {230, "segmentData", 1}, {220, "checkbox", 1},
        {221, "popupData", 1}, {206, "tabData", 0},    {201, "popupData", 0},   {300, "popupData", 0},
    };
    // Names match regardless of case, and only for the style that reserves them: 206 refuses
    // "tabData" yet still reports having reserved names, because readhasmagicuprops looks at the
    // part and not at a name.
    for (const auto& c : cases) {
        PartRef r(part(c.style, rect(0, 0, 10, 10)));
        Str255 n;
        n[0] = UInt8(std::strlen(c.name));
        std::memcpy(n + 1, c.name, n[0]);
        EXPECT_EQ(ismagicuprop(&r.ref, n), c.magic) << c.style << " " << c.name;
        EXPECT_EQ(readhasmagicuprops(&r.ref), c.style != 201 && c.style != 300) << c.style;
    }
    objread card{};
    card.kind = objcard;
    EXPECT_EQ(readhasmagicuprops(&card), 0);
}

TEST(MagicUserProperties, IndexedFormLeavesGroupBoxesOut) {
    spot popup = part(206, rect(0, 0, 10, 10));
    popup.uprops = uproplist({"colour", "PopupData"});
    spot group = part(221, rect(0, 0, 10, 10));
    group.uprops = uproplist({"popupData"});
    // Made only after both uprops are set, because PartRef copies the parts.
    PartRef p(popup), g(group);
    EXPECT_EQ(ismagicupropidx(&p.ref, 0), 0);
    EXPECT_EQ(ismagicupropidx(&p.ref, 1), 1);
    EXPECT_EQ(ismagicupropidx(&p.ref, 2), 0);  // beyond the list
    // The same name on the same group box is refused by index here but accepted by name below.
    EXPECT_EQ(ismagicupropidx(&g.ref, 0), 0);
    const UInt8 name[] = {9, 'p', 'o', 'p', 'u', 'p', 'D', 'a', 't', 'a'};
    EXPECT_EQ(ismagicuprop(&g.ref, name), 1);
}

} // namespace
