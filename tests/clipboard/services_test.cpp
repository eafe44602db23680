// The Services menu handlers: the types offered for each tool and editing
// state, and text, objects and pictures going to and coming back from a
// service through the scrap its event gives.
#include "clipboard/clipboardservices.h"
#include "clipboard/objectclip.h"
#include "platform/cfarray.h"
#include "platform/eventhandlers.h"
#include "platform/scrap.h"
#include "render/spot.h"
#include "tests/card/cardworld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Spells each code high byte first, with one space between codes, and keeps their order: TEXT then
// PICT gives "TEXT PICT", and no types give an empty string. Comparing the result therefore checks
// the order as well as the set.
std::string codes(const std::vector<OSType>& types) {
    std::string out;
    for (OSType t : types) {
        if (!out.empty()) out += ' ';
        out += {char(t >> 24), char(t >> 16), char(t >> 8), char(t)};
    }
    return out;
}

// Each row is a tool number and four state flags, then the copy and paste types expected in order.
// Rows 600 and 602 carry the same flags, so the tool number alone turns the paste list from three
// types to none.
TEST(ServiceTypes, OfferedForEachToolAndState) {
    struct Case {
        servicestate state;
        const char* copy;
        const char* paste;
    } cases[] = {
        {{100, false, false, false, false}, "PICT", ""},
        {{101, false, false, true, false}, "PICT", "TEXT"},
        {{100, false, false, true, true}, "TEXT PICT", "TEXT"},
        {{100, false, true, false, true}, "TEXT PICT", "TEXT PICT TIFF"},
        {{605, true, false, false, false}, "PICT", "TEXT"},
        {{600, false, false, false, false}, "PICT", "TEXT PICT TIFF"},
        {{601, false, false, false, false}, "PICT", "TEXT PICT TIFF"},
        {{602, false, false, false, false}, "PICT", ""},  // a creation tool takes nothing
    };
    for (const Case& c : cases) {
        // New vectors for each row keep one row's types from showing up in the next.
        std::vector<OSType> copy, paste;
        servicetypes(c.state, &copy, &paste);
        EXPECT_EQ(codes(copy), c.copy) << c.state.tool;
        EXPECT_EQ(codes(paste), c.paste) << c.state.tool;
    }
}

// The tests bring the card into a state with script commands, pass a handler an event through
// send, then look at the current scrap, the card's parts or the field text.
class Services : public cardtest::CardWorld {
protected:
    void SetUp() override {
        cardtest::CardWorld::SetUp();
        // The indexes matter below: the button is 0, the graphic 1 and the field 2, so a part
        // added later is found at 3.
        tour.windows[0].cards[0].parts = {{1, 1, "Go", "", "", 203}, {0, 2, "Box", "", "", 100},
                                          {2, 3, "Note", "", "hello world", 0}};
        // The handler copies the field's text into a global, which is how notetext gets at it.
        addhandler("One", "on readnote\r  global noted\r  put card field \"Note\" into noted\rend readnote\r");
        ASSERT_EQ(opentour(), 0);
        // The current scrap outlives a single test, so flavours left by an earlier one must go
        // first.
        EXPECT_EQ(ClearCurrentScrap(), noErr);
    }
    // Fetched anew at each call, so a count taken after a paste uses the handle the window holds
    // by then.
    static Handle parts() { return mainglobals.curwind.cardspots; }

    // A service event carrying the current scrap (and, for the types, two
    // empty arrays), handed to the handler.
    static OSStatus send(OSStatus (*handler)(EventHandlerCallRef, EventRef, void*), std::string* copytypes = nullptr,
                         std::string* pastetypes = nullptr) {
        EventRef event{};
        EXPECT_EQ(CreateEvent(nullptr, FOUR_CHAR_CODE("serv"), 1, 0, 0, &event), noErr);
        ScrapRef scrap{};
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        SetEventParameter(event, kEventParamScrapRef, typeScrapRef, sizeof scrap, &scrap);
        // With null callbacks the array does not retain its values, and a capacity of 0 sets no
        // limit on its length.
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, nullptr);
        CFMutableArrayRef paste = CFArrayCreateMutable(nullptr, 0, nullptr);
        // The parameter holds the array reference itself, so types the handler appends can be read
        // here through copy and paste.
        SetEventParameter(event, kEventParamServiceCopyTypes, typeCFMutableArrayRef, sizeof copy, &copy);
        SetEventParameter(event, kEventParamServicePasteTypes, typeCFMutableArrayRef, sizeof paste, &paste);
        const OSStatus status = handler(0, event, nullptr);
        // The codes are read out before the arrays are released below.
        if (copytypes) *copytypes = joined(copy);
        if (pastetypes) *pastetypes = joined(paste);
        CFRelease(copy);
        CFRelease(paste);
        ReleaseEvent(event);
        return status;
    }
    static std::string joined(CFArrayRef array) {
        std::string out;
        for (CFIndex i = 0; i < CFArrayGetCount(array); ++i) {
            // Mac Roman takes one byte a character, so a four-character code and its terminator
            // fit.
            char code[8] = {};
            CFStringGetCString(static_cast<CFStringRef>(CFArrayGetValueAtIndex(array, i)), code, sizeof code,
                               kCFStringEncodingMacRoman);
            out += (out.empty() ? "" : " ") + std::string(code);
        }
        return out;
    }
    static std::string flavor(OSType type) {
        ScrapRef scrap{};
        Size size = 0;
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return "<none>";
        std::string out(std::size_t(size), '\0');
        EXPECT_EQ(GetScrapFlavorData(scrap, type, &size, out.data()), noErr);
        return out;
    }
    static void puttext(const std::string& text) {
        EXPECT_EQ(ClearCurrentScrap(), noErr);
        // The reference is fetched after the clearing, because clearing the current scrap makes
        // earlier references stale.
        ScrapRef scrap{};
        EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
        EXPECT_EQ(PutScrapFlavor(scrap, FOUR_CHAR_CODE("TEXT"), 0, Size(text.size()), text.data()), noErr);
    }
    // The handler must run first each time, or the global would still hold the text of an earlier
    // call.
    std::string notetext() {
        EXPECT_EQ(run("readnote"), 0);
        return global("noted");
    }
};

TEST_F(Services, TheEventReceivesTheOfferedTypes) {
    std::string copy, paste;
    EXPECT_EQ(send(PcopyRThandlegetservicetypesproc, &copy, &paste), noErr);
    EXPECT_EQ(copy, "PICT");
    EXPECT_EQ(paste, "");
    ASSERT_EQ(run("choose pointer tool"), 0);
    // send makes new arrays for each event, so this answer does not add to the first.
    EXPECT_EQ(send(PcopyRThandlegetservicetypesproc, &copy, &paste), noErr);
    EXPECT_EQ(paste, "TEXT PICT TIFF");
}

TEST_F(Services, FieldTextGoesToTheServiceAndComesBack) {
    // Characters 7 to 11 of "hello world" are "world"; replacing them with "there" leaves "hello
    // there".
    ASSERT_EQ(run("select char 7 to 11 of card field \"Note\""), 0);
    // An index of -1 would mean that no field is open, and the steps below need the selection in
    // one.
    ASSERT_NE(mainglobals.fieldidx, -1);
    std::string copy, paste;
    EXPECT_EQ(send(PcopyRThandlegetservicetypesproc, &copy, &paste), noErr);
    EXPECT_EQ(copy, "TEXT PICT");
    EXPECT_EQ(paste, "TEXT PICT TIFF");
    EXPECT_EQ(send(PcopyRThandleservicecopyproc), noErr);
    EXPECT_EQ(flavor(FOUR_CHAR_CODE("TEXT")), "world");

    // This replaces the copied "world" on the scrap, so the paste cannot pass by putting the same
    // word back.
    puttext("there");
    EXPECT_EQ(send(PcopyRThandleservicepasteproc), noErr);
    EXPECT_EQ(notetext(), "hello there");
}

TEST_F(Services, ObjectsGoAsAPictureAndAPictureComesBackAsANewGraphic) {
    // Selecting the button takes the button tool; the pointer tool then keeps
    // it selected, and takes a picture back as a new graphic.
    // What the clipboard held before goes: only the button is copied.
    ASSERT_EQ(run("copy card graphic \"Box\""), 0);
    ASSERT_EQ(run("select card button \"Go\""), 0);
    ASSERT_EQ(run("choose pointer tool"), 0);
    EXPECT_EQ(send(PcopyRThandleservicecopyproc), noErr);
    EXPECT_NE(flavor(FOUR_CHAR_CODE("PICT")), "<none>");
    // One part of class 1 shows that the button has taken the place of the graphic copied earlier.
    ASSERT_EQ(spotcount(mainglobals.clipspots), 1);
    EXPECT_EQ(getspot(mainglobals.clipspots, 0).cls, 1);
    ASSERT_EQ(spotcount(parts()), 3);  // the copied button stays

    // Nothing is put on the scrap in between, so the picture pasted is the one the copy has just
    // left there.
    EXPECT_EQ(send(PcopyRThandleservicepasteproc), noErr);
    ASSERT_EQ(spotcount(parts()), 4);
    const spot made = getspot(parts(), 3);
    EXPECT_EQ(made.style, 100);
    EXPECT_EQ(made.cls, 0);
    EXPECT_NE(made.id, getspot(parts(), 0).id);
    EXPECT_NE(made.id, getspot(parts(), 1).id);
    EXPECT_NE(made.id, getspot(parts(), 2).id);
}

// Text is the only flavour on the scrap, so an unchanged field and a count still at 3 show that it
// neither entered the field nor became a part. The handler's status is left unchecked.
TEST_F(Services, TextIsNotInsertedWithThePointerTool) {
    ASSERT_EQ(run("choose pointer tool"), 0);
    puttext("dropped");
    (void)send(PcopyRThandleservicepasteproc);
    EXPECT_EQ(notetext(), "hello world");
    EXPECT_EQ(spotcount(parts()), 3);
}

} // namespace
