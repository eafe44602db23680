// Which user-property names hold the content of each native control style.
#include "render/controlsettings.h"

#include "platform/memory.h"
#include "script/objread.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One part of the style in a list of its own, with user properties named.
struct onepart {
    objread ref{};
    // Builds a single part record and wraps it in a part list, with the class taken from the
    // style: 300 and up gives 2, 200 to 299 gives 1, anything lower 0.
    explicit onepart(UInt16 style, std::initializer_list<const char*> names = {}) {
        spot s{};
        s.style = style;
        s.cls = style >= 300 ? 2 : style >= 200 ? 1 : 0;
        if (names.size()) {
            Handle list = NewHandle(0);
            for (const char* n : names) {
                // Only the name is filled in. Key and value stay zero, so the tests cover lookups
                // by name or position, and the destructor has no value to release.
                upropentry e{};
                Handle h{};
                EXPECT_EQ(PtrToHand(n, &h, Size(std::strlen(n))), noErr);
                e.name = h;
                EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
            }
            s.uprops = list;
        }
        EXPECT_EQ(PtrToHand(&s, &ref.partlist, sizeof s), noErr);
        ref.kind = objpart;
    }
    // Works from the inside out, names, then the property list, then the part list, because each
    // handle can only be read from the block that holds it.
    ~onepart() {
        const spot s = loadentry<spot>(ref.partlist, 0);
        if (Handle list = s.uprops) {
            for (Size i = 0; i < entrycount<upropentry>(list); ++i) DisposeHandle(loadentry<upropentry>(list, i).name);
            DisposeHandle(list);
        }
        DisposeHandle(ref.partlist);
    }
};

// Makes a Pascal string, whose first byte is the length, so the text can have at most 255
// characters.
void text(const char* s, StringPtr out) {
    out[0] = UInt8(std::strlen(s));
    std::memcpy(out + 1, s, out[0]);
}

// Letter case does not matter, as "POPUPDATA" counts for style 206, but the whole name must match
// and belong to that style: "segmentDat" and "tabData" on 206 do not.
TEST(MagicUserProperties, NamesByStyle) {
    struct row {
        UInt16 style;
        const char* name;
        int magic;
    } rows[] = {
        {203, "radioData", 1},   {205, "popupData", 1}, {206, "POPUPDATA", 1}, {206, "tabData", 0},
        {210, "tabData", 1},     {220, "popupData", 1}, {221, "checkbox", 1},  {220, "radioData", 0},
        {229, "columnData", 1},  {230, "segmentData", 1}, {200, "popupData", 0}, {300, "popupData", 0},
        {230, "segmentDat", 0},
    };
    for (const row& r : rows) {
        onepart p(r.style);
        Str255 name;
        text(r.name, name);
        EXPECT_EQ(ismagicuprop(&p.ref, name), r.magic) << r.style << " " << r.name;
    }
    // These parts have no properties at all: the answer follows from the style alone.
    for (UInt16 style : {203, 205, 206, 210, 220, 221, 229, 230}) {
        onepart p(style);
        EXPECT_EQ(readhasmagicuprops(&p.ref), 1) << style;
    }
    for (UInt16 style : {200, 201, 207, 209, 300, 100}) {
        onepart p(style);
        EXPECT_EQ(readhasmagicuprops(&p.ref), 0) << style;
    }
}

// Style 220 accepts "popupData" when asked by name but not when asked by position. Positions
// outside the list, a part without properties and an object that is no part all answer 0.
TEST(MagicUserProperties, ByIndexLeavesGroupBoxesOut) {
    onepart popup(206, {"color", "popupData"});
    EXPECT_EQ(ismagicupropidx(&popup.ref, 0), 0);
    EXPECT_EQ(ismagicupropidx(&popup.ref, 1), 1);
    EXPECT_EQ(ismagicupropidx(&popup.ref, 2), 0);
    EXPECT_EQ(ismagicupropidx(&popup.ref, -1), 0);
    onepart group(220, {"popupData"});
    EXPECT_EQ(ismagicupropidx(&group.ref, 0), 0);
    Str255 name;
    text("popupData", name);
    EXPECT_EQ(ismagicuprop(&group.ref, name), 1);
    onepart bare(206);
    EXPECT_EQ(ismagicupropidx(&bare.ref, 0), 0);
    objread card{};
    card.kind = objcard;
    EXPECT_EQ(readhasmagicuprops(&card), 0);
}

} // namespace
