// The messages of field objects in an open field, with the headless host's
// mouse: "newFieldObject" when an object is inserted (never when the field's
// stored text brings it back), and the click and double-click messages of
// pictures and links, whose handlers read them with "the params".
#include "tests/card/headlessworld.h"
#include "tests/support/fieldobjectdata.h"

#include "card/fieldactivation.h"
#include "card/fieldclicks.h"
#include "card/tools.h"
#include "host/headless.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "render/spot.h"
#include "storage/fieldtext.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <vector>

namespace {

using namespace cardtest;

Point pt(int h, int v) { return Point{SInt16(v), SInt16(h)}; }

// The field's script: each message adds "the params;" to the global log.
std::string paramslogger() {
    std::string h;
    for (const char* message : {"newFieldObject", "clickFieldObject", "doubleClickFieldObject"})
        h += std::string("on ") + message + "\r  global log, lastparam\r  put the params & \";\" after log\r" +
             "  put param(the paramCount) into lastparam\rend " + message + "\r";
    return h;
}

class FieldObjects : public HeadlessCardWorld {
protected:
    void SetUp() override {
        HeadlessCardWorld::SetUp();
        tour.windows[0].cards[0].parts.push_back(pb::part{2, 1, "F", paramslogger(), "ab", 300});
        ASSERT_EQ(opentour(), 0);
        spot s = getspot(mainglobals.curwind.cardspots, 0);
        s.rect = Rect{10, 10, 110, 300};
        s.flags = (s.flags & ~(spotlocktext | spotdontwrap)) | spotobjects;
        putspot(mainglobals.curwind.cardspots, 0, s);
        takelog();
    }
    // The mouse pressed at a point and let go there, or after moving to
    // another point.
    SInt16 press(Point at, const Point* release = nullptr) {
        host->down(toglobal(at));
        host->wait(2);
        if (release) host->move(toglobal(*release));
        host->wait(2);
        host->up();
        host->pump(0);
        mainglobals.event.when = TickCount();
        mainglobals.event.modifiers = 0;
        const SInt16 status = handletools(at, at, 0);
        while (!host->finished()) host->pump(0);
        FlushEvents(everyEvent, 0);
        return status;
    }
    // Opens the field with a click past its text.
    void openfield() {
        ASSERT_EQ(press(pt(250, 90)), 0);
        ASSERT_EQ(mainglobals.fieldidx, 0);
        ASSERT_TRUE(mainglobals.fieldwe);
    }
    // Inserts an object into the open field as the paste and drop code do:
    // with the field named as the receiver of "newFieldObject".
    OSErr insert(SInt32 offset, FlavorType kind, Handle data, bool announced = true) {
        if (announced) {
            mainglobals.newobjdata = mainglobals.fieldspots;
            mainglobals.newobjkind = mainglobals.fieldidx;
            mainglobals.newobjextra = mainglobals.fieldwind.id;
        }
        const OSErr err = _WEInsertObjectAtOffset(offset, kind, data, Point{0, 0}, mainglobals.fieldwe);
        mainglobals.newobjdata = Handle();
        mainglobals.newobjkind = 0;
        mainglobals.newobjextra = 0;
        EXPECT_EQ(WECalText(mainglobals.fieldwe), noErr);
        SetWERecDirtyFlag(mainglobals.fieldwe, 1);
        return err;
    }
    static PicHandle picture(SInt16 width, SInt16 height) { return testsupport::filledpicture(width, height); }
    static Handle text(const std::string& s) { return testsupport::handleof(s); }
    // A 20-byte link record.
    static Handle link(const char* kind, Handle data, Handle target, Handle name = Handle()) {
        return testsupport::linkrecord(kind, data, target, Handle(), name);
    }
    // A point in the middle of the object at offset, with the object selected
    // (a click on the selected object goes to it) and no click before.
    Point objectpoint(SInt32 offset) {
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(offset, &object, mainglobals.fieldwe), noErr);
        LongRect frame{};
        EXPECT_EQ(WEGetObjectFrame(object, &frame), noErr);
        WESetSelection(offset, offset + 1, mainglobals.fieldwe);
        WERec* r = derefas<WERec>(mainglobals.fieldwe);
        r->clickTime = 0;
        r->clickOffset = offset;
        Point local{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
        return local;
    }
};

TEST_F(FieldObjects, InsertingAnnouncesTheObjectWithItsPlaceAndId) {
    openfield();
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10))), noErr);
    EXPECT_EQ(takelog(), "newFieldObject \"1\",\"100\",\"PICT\",\"<Untitled>\";");
    // Before the first: index 1 again, the next id.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10))), noErr);
    EXPECT_EQ(takelog(), "newFieldObject \"1\",\"101\",\"PICT\",\"<Untitled>\";");
    // A link's name as the value it is, quotes and all, in third place.
    const std::string name = "say \"hi\"; put 1 into hacked";
    ASSERT_EQ(insert(2, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("x"), text(name))), noErr);
    EXPECT_EQ(takelog(), "newFieldObject \"3\",\"102\",\"HLnk\",\"" + name + "\";");
    EXPECT_EQ(global("hacked"), "<none>");
    // Inserted by code that names no receiver: nothing is sent.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle()), false), noErr);
    EXPECT_EQ(takelog(), "");
}

TEST_F(FieldObjects, ALongNameIsCutToTheMessagesLength) {
    openfield();
    const std::string name(300, 'n');
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("x"), text(name))), noErr);
    // "newFieldObject 1, 100, "HLnk", "" is 32 characters of the 255.
    EXPECT_EQ(global("lastparam"), std::string(255 - 32, 'n'));
}

TEST_F(FieldObjects, StoredObjectsComeBackWithTheirIdsAndNoMessage) {
    openfield();
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10))), noErr);
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("x"), text("nm"))), noErr);
    takelog();
    // Closed, its record freed: opening builds it again from the stored text.
    ASSERT_EQ(putdownfield(), 0);
    spot s = getspot(mainglobals.curwind.cardspots, 0);
    ASSERT_EQ(putdownspotwerec(&s, 1), 0);
    putspot(mainglobals.curwind.cardspots, 0, s);
    openfield();
    EXPECT_EQ(takelog(), "");
    ASSERT_EQ(WECountObjects(mainglobals.fieldwe), 2);
    struct stored {
        SInt32 offset;
        UInt32 id, kind;
        const char* name;
    };
    for (const stored& o : {stored{0, 101, FOUR_CHAR_CODE("HLnk"), "nm"}, stored{2, 100, FOUR_CHAR_CODE("PICT"), ""}}) {
        Handle object;
        ASSERT_EQ(WEGetObjectAtOffset(o.offset, &object, mainglobals.fieldwe), noErr);
        ASSERT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("Iota"));
        const iotarec rec = loadrec<iotarec>(derefread(WEGetObjectDataHandle(object)));
        EXPECT_EQ(rec.id, o.id);
        EXPECT_EQ(rec.kind, o.kind);
        const Handle name = rec.text;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(name)), std::size_t(GetHandleSize(name))), o.name);
    }
    // The link still answers its click with its target and text.
    const Point p = objectpoint(0);
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "clickFieldObject \"1\",\"101\",\"HLnk\",\"x\",\"go\";");
}

TEST_F(FieldObjects, APictureTakesOnlyADoubleClick) {
    openfield();
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10))), noErr);
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(20, 10))), noErr);
    takelog();
    const Point p = objectpoint(2);
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "");
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "doubleClickFieldObject \"2\",\"100\",\"PICT\";");
}

TEST_F(FieldObjects, ALinkReleasedOverItSendsItsTargetAndText) {
    openfield();
    const std::string target = "http://x/\"; put 1 into hacked; \"";
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text(target))), noErr);
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle())), noErr);
    takelog();
    const Point p = objectpoint(2);
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "clickFieldObject \"2\",\"100\",\"HLnk\",\"" + target + "\",\"go\";");
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "doubleClickFieldObject \"2\",\"100\",\"HLnk\",\"" + target + "\",\"go\";");
    EXPECT_EQ(global("hacked"), "<none>");
    host->wait(GetDblTime() + 1);
    while (!host->finished()) host->pump(0);
    // Let go of outside the link: nothing.
    const Point away = pt(280, 100);
    objectpoint(2);
    EXPECT_EQ(press(p, &away), 0);
    EXPECT_EQ(takelog(), "");
}

// Quick clicks on a link come in pairs: the second of two is its double
// click, and the link having taken that one, the next click starts anew.
TEST_F(FieldObjects, QuickClicksOnALinkAreSingleAndDoubleInTurn) {
    openfield();
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("x"))), noErr);
    WESetSelection(2, 2, mainglobals.fieldwe);
    takelog();
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, mainglobals.fieldwe), noErr);
    LongRect frame{};
    ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
    const Point p{SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(press(p), 0);
    const std::string single = "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\";";
    const std::string twice = "doubleClickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"go\";";
    EXPECT_EQ(takelog(), single + twice + single + twice);
}

TEST_F(FieldObjects, ALinkIsRedWhileTheMouseIsOverIt) {
    openfield();
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("gogogo"), text("x"))), noErr);
    takelog();
    const Point p = objectpoint(0);
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, mainglobals.fieldwe), noErr);
    LongRect frame{};
    ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
    // The colours of the link's pixels: how many are red, how many blue.
    auto colours = [&] {
        PortGuard guard(GetWindowPort(mainglobals.curwind.window));
        std::pair<int, int> n{0, 0};
        for (SInt32 v = frame.top; v < frame.bottom; ++v)
            for (SInt32 h = frame.left; h < frame.right; ++h) {
                RGBColor c;
                GetCPixel(SInt16(h), SInt16(v), &c);
                if (c.red > 0xC000 && c.green < 0x4000 && c.blue < 0x4000) ++n.first;
                if (c.blue > 0xC000 && c.green < 0x4000 && c.red < 0x4000) ++n.second;
            }
        return n;
    };
    std::pair<int, int> held{-1, -1};
    host->down(toglobal(p));
    host->wait(2);
    host->call([&] { held = colours(); });
    host->wait(2);
    host->up();
    host->pump(0);
    mainglobals.event.when = TickCount();
    mainglobals.event.modifiers = 0;
    EXPECT_EQ(handletools(p, p, 0), 0);
    while (!host->finished()) host->pump(0);
    EXPECT_GT(held.first, 0);
    EXPECT_EQ(held.second, 0);
    const std::pair<int, int> after = colours();
    EXPECT_EQ(after.first, 0);
    EXPECT_GT(after.second, 0);
    EXPECT_EQ(takelog(), "clickFieldObject \"1\",\"100\",\"HLnk\",\"x\",\"gogogo\";");
}

TEST_F(FieldObjects, AnImageLinkWithoutATargetTakesNoClick) {
    openfield();
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ILnk"), link("ILnk", Handle(picture(30, 20)), Handle())), noErr);
    takelog();
    const Point p = objectpoint(0);
    EXPECT_EQ(press(p), 0);
    EXPECT_EQ(takelog(), "");
}

} // namespace
