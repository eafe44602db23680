// The user-property operations that external code reaches through the
// callback table answer as the script forms do.
#include "foundation/callbacks.h"
#include "foundation/convert.h"
#include "foundation/namekey.h"
#include "properties/properties.h"
#include "properties/userprops.h"
#include "tests/objects/world.h"

#include <cstring>

namespace {

using byname = SInt16 (*)(objread*, ConstStr255Param, fred*);
using byindex = SInt16 (*)(objread*, SInt16, fred*);
using listbyname = SInt16 (*)(Handle, ConstStr255Param, fred*);
using listnames = SInt16 (*)(Handle, fred*);

// The fixture builds property lists by hand and hangs them on the card's parts, so a test can hold
// the answer of a callback against the answer userprop gives to a script's words about the same
// list.
class UserPropertyCallbacks : public ObjectWorld {
protected:
    // Gives card button 1 the properties color = red and __hidden = x.
    void SetUp() override {
        ObjectWorld::SetUp();
        give(0, {{"color", "red"}, {"__hidden", "x"}});
    }
    // Gives part i of the card its own list of the properties.
    static void give(int i, std::initializer_list<std::pair<const char*, const char*>> properties) {
        // The list is one handle of upropentry records laid end to end. It starts with no bytes
        // and each pair appends one record, so the order of the pairs is the order the index
        // callback counts in.
        Handle list = NewHandle(0);
        for (auto [name, value] : properties) {
            Str255 n;
            // A Pascal string: the count goes in byte 0 and the characters from byte 1, so "color"
            // gives n[0] = 5. A name can be 255 characters at most.
            n[0] = UInt8(std::strlen(name));
            std::memcpy(n + 1, name, n[0]);
            upropentry e{};
            std::uint32_t key = 0;
            getkey(n, &key);
            e.key = key;
            Handle nh{}, vh{};
            EXPECT_EQ(PtrToHand(name, &nh, n[0]), noErr);
            EXPECT_EQ(PtrToHand(value, &vh, Size(std::strlen(value))), noErr);
            // PtrAndHand copies only the bytes of the entry, handles included. From then on the
            // list holds the name and value handles, which is why they are not disposed here.
            e.name = nh;
            e.value = vh;
            EXPECT_EQ(PtrAndHand(&e, list, sizeof e), noErr);
        }
        // s is a copy of the entry; the new list reaches the card only through storeentry.
        spot s = loadentry<spot>(mainglobals.curwind.cardspots, i);
        s.uprops = list;
        storeentry(mainglobals.curwind.cardspots, i, s);
    }
    // Gives the value as text, or an empty string on an error. An empty value looks the same, so a
    // caller must check err to tell them apart.
    std::string script(const std::string& words, SInt16* err) {
        Words w(words);
        Handle vars = NewHandle(0);
        fred value{};
        SInt32 used = 0;
        *err = userprop(nullptr, w.atoms(), w.text(), vars, &used, &value);
        dumpvars(vars);
        return *err ? std::string() : take(&value);
    }
    // Uses the value up: the text is copied out, then the handle and the fred are both disposed.
    // The fred must be filled again before it is taken again.
    static std::string take(fred* f) {
        Handle h{};
        EXPECT_EQ(fredtonewh(f, &h), 0);
        std::string s = textof(h);
        DisposeHandle(h);
        disposfred(f);
        return s;
    }
};

TEST_F(UserPropertyCallbacks, ReadAndSetAsTheScriptDoes) {
    objread ref{};
    ASSERT_EQ(read("card button 1", &ref), 0);
    Str255 color = {5, 'c', 'o', 'l', 'o', 'r'};
    fred value{};
    // The cast is not checked by the compiler, so the number and the function type must be kept in
    // step by hand: 236 takes a name, 237 an index.
    ASSERT_EQ(reinterpret_cast<byname>(procaddress(236))(&ref, color, &value), 0);
    SInt16 err = 0;
    EXPECT_EQ(take(&value), script("the color of card button 1", &err));
    EXPECT_EQ(err, 0);
    // Indexes start at 0 in the order of give: 0 is color, 1 is __hidden.
    ASSERT_EQ(reinterpret_cast<byindex>(procaddress(237))(&ref, 0, &value), 0);
    EXPECT_EQ(take(&value), "red");
    // External code reaches hidden names; scripts do not.
    ASSERT_EQ(reinterpret_cast<byindex>(procaddress(237))(&ref, 1, &value), 0);
    EXPECT_EQ(take(&value), "x");
    script("the __hidden of card button 1", &err);
    EXPECT_EQ(err, 68);
    Str255 missing = {4, 'n', 'o', 'n', 'e'};
    EXPECT_EQ(reinterpret_cast<byname>(procaddress(236))(&ref, missing, &value), 68);
    script("the none of card button 1", &err);
    EXPECT_EQ(err, 68);
    // Here value is input. The test still disposes it after the call, and the script afterwards
    // reads "blue" all the same.
    ASSERT_EQ(textonewfred("blue", &value), 0);
    EXPECT_EQ(reinterpret_cast<byname>(procaddress(239))(&ref, color, &value), 0);
    disposfred(&value);
    EXPECT_EQ(script("the color of card button 1", &err), "blue");
    // The list-level operations.
    const Handle list = loadentry<spot>(mainglobals.curwind.cardspots, 0).uprops;
    ASSERT_EQ(reinterpret_cast<listbyname>(procaddress(242))(list, color, &value), 0);
    EXPECT_EQ(take(&value), "blue");
    // The list has two entries but only "color" comes back: the names leave __hidden out, although
    // 237 gives its value by index.
    ASSERT_EQ(reinterpret_cast<listnames>(procaddress(246))(list, &value), 0);
    EXPECT_EQ(take(&value), "color");
    writeobj(&ref);
}

TEST_F(UserPropertyCallbacks, ShuffleMovesAPartsPropertiesToAnother) {
    using shuffle = SInt16 (*)(objread*, SInt16, SInt16);
    SInt16 err = 0;
    give(2, {{"flavor", "mint"}});
    EXPECT_EQ(script("the flavor of card button 2", &err), "mint");
    objread ref{};
    ASSERT_EQ(read("this card", &ref), 0);
    // Card button 1 (index 0) gives its list to card button 2 (index 2),
    // whose own list is disposed; the reference is given back.
    ASSERT_EQ(reinterpret_cast<shuffle>(procaddress(251))(&ref, 0, 2), 0);
    EXPECT_EQ(script("the color of card button 2", &err), "red");
    // The list of button 1 replaces the one of button 2 and is not merged with it, so flavor is
    // gone.
    script("the flavor of card button 2", &err);
    EXPECT_EQ(err, 68);
    script("the color of card button 1", &err);
    EXPECT_EQ(err, 68);
    // The source must let go of the handle, or two parts would hold the same list.
    EXPECT_FALSE(Handle(loadentry<spot>(mainglobals.curwind.cardspots, 0).uprops));
    // Indexes outside the list.
    ASSERT_EQ(read("this card", &ref), 0);
    // The card has four parts, indexes 0 to 3, so 9 is past the end. The reference was read afresh
    // because the shuffle before gave the first one back.
    EXPECT_EQ(reinterpret_cast<shuffle>(procaddress(251))(&ref, 0, 9), 11);
}

} // namespace
