// The literal reader of point and rectangle texts, the location words of a
// rectangle, and the list-level user-property operations.
#include "foundation/convert.h"
#include "foundation/namekey.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "properties/globals.h"
#include "properties/locations.h"
#include "properties/userprops.h"
#include "properties/windowprops.h"
#include "script/operands.h"
#include "storage/records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks the routines beneath the property commands directly, without running scripts: splitting
// number lists, turning a rectangle into location words and back, and working on user-property
// lists. Results arrive in a fred, which textof converts to a string and then disposes of, so the
// same variable can take the next result. The user-property tests build their lists by hand with
// proplist, which frees the handles still in the list when the test ends.
std::string textof(fred* f) {
    Handle h{};
    EXPECT_EQ(fredtonewh(f, &h), 0);
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    disposfred(f);
    return s;
}

TEST(LiteralInts, SplitsTrimsAndConverts) {
    // An empty item counts as 0, so "," gives two zeros and an empty text gives one. Fractions are
    // cut toward zero: 7.9 becomes 7 and -7.9 becomes -7. Status 13 covers words, two numbers
    // without a comma and a number too large to hold.
    struct row {
        const char* text;
        SInt16 err;
        std::vector<SInt32> items;
    } rows[] = {
        {"10,20", 0, {10, 20}},
        {" 10 ,\t20 ", 0, {10, 20}},
        {"1,2,3", 0, {1, 2, 3}},
        {",", 0, {0, 0}},
        {"", 0, {0}},
        {"7.9,-7.9", 0, {7, -7}},
        {"-32768,32767", 0, {-32768, 32767}},
        {"foo(), 3", 13, {}},
        {"1,a", 13, {}},
        {"1 2,3", 13, {}},
        {"99999999999,1", 13, {}},
    };
    for (const row& r : rows) {
        SInt32 out[4] = {};
        SInt32 count = 0;
        const SInt16 err = literalints(reinterpret_cast<const UInt8*>(r.text), SInt32(std::strlen(r.text)), out, 4, &count);
        EXPECT_EQ(err, r.err) << r.text;
        // After an error neither the count nor the items are compared.
        if (err) continue;
        ASSERT_EQ(count, SInt32(r.items.size())) << r.text;
        for (std::size_t i = 0; i < r.items.size(); ++i) EXPECT_EQ(out[i], r.items[i]) << r.text;
    }
}

TEST(LiteralInts, CountsItemsBeyondTheRoomGiven) {
    // The count is the number of items in the text, not the number stored. A caller must compare
    // it with its room before reading the array; here 5 are counted but 2 written.
    SInt32 out[2] = {};
    SInt32 count = 0;
    const char* t = "1,2,3,4,5";
    EXPECT_EQ(literalints(reinterpret_cast<const UInt8*>(t), 9, out, 2, &count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 2);
}

// Prints in script order, left first, while a Rect lists its top first.
std::string rectext(const Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

TEST(LocationWords, ReadingARectangle) {
    const Rect r{-3, -5, 10, 0}; // top, left, bottom, right
    // The location is the centre, rounded down and not toward zero: horizontally (-5 + 0) / 2 is
    // -2.5 and gives -3, vertically (-3 + 10) / 2 is 3.5 and gives 3.
    struct row {
        UInt16 word;
        const char* value;
    } rows[] = {
        {tkloc, "-3,3"},     {tktopleft, "-5,-3"}, {tktopright, "0,-3"},  {tkbottomleft, "-5,10"},
        {tkbotright, "0,10"}, {tkrect, "-5,-3,0,10"}, {tkleft, "-5"},     {tktop, "-3"},
        {tkright, "0"},      {tkbottom, "10"},     {tkwidth, "5"},        {tkheight, "13"},
    };
    for (const row& w : rows) {
        fred f{};
        ASSERT_EQ(rectoresult(w.word, &r, &f), 0);
        EXPECT_EQ(textof(&f), w.value) << w.word;
    }
}

TEST(LocationWords, ApplyingAValue) {
    // Corners and single edges move the rectangle and keep its size of 10 by 4. Width and height
    // resize it about the centre: width 7 runs from 5 - 3 = 2 to 9. The word for the whole
    // rectangle changes nothing here. Coordinates wrap at 16 bits, so a left of 32767 puts the
    // right at 32777 - 65536 = -32759.
    struct row {
        UInt16 word;
        SInt32 h, v, n;
        const char* after;
    } rows[] = {
        {tktopleft, 10, 20, 0, "10,20,20,24"},  {tktopright, 10, 20, 0, "0,20,10,24"},
        {tkbottomleft, 10, 20, 0, "10,16,20,20"}, {tkbotright, 10, 20, 0, "0,16,10,20"},
        {tkloc, 0, 0, 0, "-5,-2,5,2"},          {tktop, 0, 0, 7, "0,7,10,11"},
        {tkbottom, 0, 0, 7, "0,3,10,7"},        {tkleft, 0, 0, -7, "-7,0,3,4"},
        {tkright, 0, 0, -7, "-17,0,-7,4"},      {tkwidth, 0, 0, 7, "2,0,9,4"},
        {tkheight, 0, 0, 3, "0,1,10,4"},        {tkrect, 1, 2, 3, "0,0,10,4"},
        {tkleft, 0, 0, 32767, "32767,0,-32759,4"},
    };
    for (const row& w : rows) {
        Rect r{0, 0, 4, 10};
        makearect(w.word, w.h, w.v, w.n, &r);
        EXPECT_EQ(rectext(r), w.after) << w.word;
    }
}

// A list of user properties built as the define command leaves it.
struct proplist {
    Handle list = NewHandle(0);
    // The key is computed from the Pascal form of the name, while the name handle holds the
    // characters without a length byte. The entry is appended to the list as raw bytes, handles
    // included.
    void add(const char* name, const char* value) {
        Str255 n;
        n[0] = UInt8(std::strlen(name));
        std::memcpy(n + 1, name, n[0]);
        upropentry e{};
        std::uint32_t key = 0;
        getkey(n, &key);
        e.key = key;
        Handle nh{}, vh{};
        EXPECT_EQ(PtrToHand(name, &nh, Size(std::strlen(name))), noErr);
        EXPECT_EQ(PtrToHand(value, &vh, Size(std::strlen(value))), noErr);
        e.name = nh;
        e.value = vh;
        EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
    }
    // Walks the list as it stands at the end, so entries removed during the test are not disposed
    // of twice here. The handles inside the entries must go before the list that holds them.
    ~proplist() {
        for (Size i = 0; i < entrycount<upropentry>(list); ++i) {
            const upropentry e = loadentry<upropentry>(list, i);
            if (Handle(e.name)) DisposeHandle(e.name);
            if (Handle(e.value)) DisposeHandle(e.value);
        }
        DisposeHandle(list);
    }
};

void pstr(const char* s, Str255 out) {
    out[0] = UInt8(std::strlen(s));
    std::memcpy(out + 1, s, out[0]);
}

TEST(UserPropertyLists, ReadListAndChange) {
    proplist p;
    p.add("a", "one");
    p.add("__b", "hidden");
    p.add("Color", "red");
    fred f{};
    ASSERT_EQ(propuserutil(p.list, &f), 0);
    // A name that begins with two underscores is left out of the listing, though index 1 below
    // still reaches it.
    EXPECT_EQ(textof(&f), "a,Color");
    Str255 name;
    pstr("color", name);
    ASSERT_EQ(proputil(p.list, name, &f), 0);
    EXPECT_EQ(textof(&f), "red");
    ASSERT_EQ(proputilidx(p.list, 1, &f), 0);
    EXPECT_EQ(textof(&f), "hidden");
    // Indexes count from 0, so 3 is one past the last entry. A null list gives the same status 68.
    EXPECT_EQ(proputilidx(p.list, 3, &f), 68);
    EXPECT_EQ(proputilidx(Handle(), 0, &f), 68);
    pstr("missing", name);
    EXPECT_EQ(proputil(p.list, name, &f), 68);
    fred v{};
    ASSERT_EQ(textonewfred("blue", &v), 0);
    // Names match without regard to case, so this changes the entry added as "Color" and adds no
    // new one.
    pstr("COLOR", name);
    EXPECT_EQ(modproperty(p.list, name, &v), 0);
    disposfred(&v);
    ASSERT_EQ(proputilidx(p.list, 2, &f), 0);
    EXPECT_EQ(textof(&f), "blue");
    Handle h{};
    EXPECT_EQ(prophandutilidx(p.list, 0, &h), 0);
    EXPECT_EQ(GetHandleSize(h), 3);
}

TEST(UserPropertyLists, KillIfEmptyRemovesOnlyEmptyValues) {
    proplist p;
    p.add("a", "");
    p.add("b", "x");
    Str255 name;
    pstr("b", name);
    // A property that has a value is left alone and still reports 0. Status 68 appears below once
    // "a" has been removed and is asked for again.
    EXPECT_EQ(propkillifempty(p.list, name), 0);
    EXPECT_EQ(entrycount<upropentry>(p.list), 2);
    pstr("a", name);
    EXPECT_EQ(propkillifempty(p.list, name), 0);
    EXPECT_EQ(entrycount<upropentry>(p.list), 1);
    EXPECT_EQ(propkillifempty(p.list, name), 68);
}

} // namespace
