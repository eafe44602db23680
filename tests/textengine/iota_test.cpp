// Field objects: ids, link records turned into iota records, their measures,
// their stored form and what they give the clipboard.
#include "wefixture.h"

#include "storage/partlists.h"
#include "storage/records.h"
#include "textengine/weobjects.h"

namespace {

using wetest::Record;

class Iotas : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
        install(we);
        settext("abcdef");
    }
    static void install(WEReference w) {
        auto reg = [&](FlavorType kind, OSType selector, auto proc) {
            ASSERT_EQ(WEInstallObjectHandler(kind, selector, weprocref(proc), w), noErr);
        };
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("new "), &HandleNewPicture);
        for (FlavorType kind : {FOUR_CHAR_CODE("TLnk"), FOUR_CHAR_CODE("ILnk"), FOUR_CHAR_CODE("ALnk"),
                                FOUR_CHAR_CODE("Iota")}) {
            reg(kind, FOUR_CHAR_CODE("new "), &HandleNewIota);
            reg(kind, FOUR_CHAR_CODE("free"), &HandleDisposeIota);
            reg(kind, FOUR_CHAR_CODE("draw"), &HandleDrawIota);
        }
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("strm"), &HandleStreamIota);
        WESetReference(1 << 18, w);
    }
    static PicHandle picture(SInt16 width, SInt16 height) {
        const Rect frame{0, 0, height, width};
        const PicHandle p = OpenPicture(&frame);
        PaintRect(&frame);
        ClosePicture();
        return p;
    }
    static Handle text(const std::string& s) {
        Handle h;
        EXPECT_EQ(PtrToHand(s.data(), &h, Size(s.size())), noErr);
        return h;
    }
    // A 20-byte link record of the kind.
    static Handle link(const char* kind, Handle data, Handle target, Handle type = Handle(), Handle name = Handle()) {
        UInt8 b[20];
        std::memcpy(b, kind, 4);
        const UInt32 ids[4] = {data.id, target.id, type.id, name.id};
        std::memcpy(b + 4, ids, 16);
        Handle h;
        EXPECT_EQ(PtrToHand(b, &h, 20), noErr);
        return h;
    }
    OSErr insert(SInt32 offset, FlavorType kind, Handle data) {
        const OSErr err = _WEInsertObjectAtOffset(offset, kind, data, Point{0, 0}, we);
        EXPECT_EQ(WECalText(we), noErr);
        return err;
    }
    iotarec iotaat(SInt32 offset, WEReference w = WEReference()) {
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(offset, &object, w ? w : we), noErr);
        EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("Iota"));
        return loadrec<iotarec>(derefread(WEGetObjectDataHandle(object)));
    }
    static std::string bytes(Handle h) {
        Size n = 0;
        const UInt8* p = h ? derefreadsize(h, &n) : nullptr;
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(n)) : std::string();
    }
};

TEST_F(Iotas, IdsFollowTheHighestOfTheField) {
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(0).id, 100u);
    EXPECT_EQ(iotaat(1).id, 101u);
    EXPECT_EQ(iotaat(0).kind, FOUR_CHAR_CODE("PICT"));
    // Deleting 101 and inserting again gives 101.
    WESetSelection(1, 2, we);
    ASSERT_EQ(WEDelete(we), noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(3).id, 101u);
    // With 100, 101 and 105 present, the next is 106.
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(3, &object, we), noErr);
    iotarec r = iotaat(3);
    r.id = 105;
    storerec(deref(WEGetObjectDataHandle(object)), r);
    ASSERT_EQ(insert(5, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(5).id, 106u);
}

TEST_F(Iotas, LinkRecordsBecomeIotaRecords) {
    const Handle display = text("go"), target = text("x");
    ASSERT_EQ(insert(2, FOUR_CHAR_CODE("TLnk"), link("TLnk", display, target, Handle(), text("named"))), noErr);
    const iotarec t = iotaat(2);
    EXPECT_EQ(t.kind, FOUR_CHAR_CODE("HLnk"));
    EXPECT_EQ(Handle(t.data), display);
    EXPECT_EQ(bytes(t.text), "named");
    EXPECT_EQ(bytes(getaltdata(t.alts, 300)), "x");
    EXPECT_EQ(bytes(getaltdata(t.alts, 301)), "TLnk");
    EXPECT_EQ(GetLinkType(WEGetObjectDataHandle([&] {
                  Handle o;
                  WEGetObjectAtOffset(2, &o, we);
                  return o;
              }())),
              FOUR_CHAR_CODE("TLnk"));
    // A text link measures its text in the run's style: two characters.
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(2, &object, we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).h, 12);
    EXPECT_LT(WEGetObjectBaseline(object), 0);
    // An anchor is 1 by 1.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle())), noErr);
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).v, 1);
    EXPECT_EQ(WEGetObjectSize(object).h, 1);
    EXPECT_EQ(bytes(getaltdata(iotaat(0).alts, 301)), "ALnk");
    EXPECT_FALSE(getaltdata(iotaat(0).alts, 300));
    // An image link of a picture takes the picture's frame.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ILnk"), link("ILnk", Handle(picture(30, 20)), text("y"))), noErr);
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).v, 20);
    EXPECT_EQ(WEGetObjectSize(object).h, 30);
    check();
}

struct badcase {
    const char* name;
    FlavorType kind;
    std::string data;
};

TEST_F(Iotas, BadDataRefusesTheObject) {
    const badcase cases[] = {
        {"a link record of the wrong size", FOUR_CHAR_CODE("TLnk"), std::string(19, '\0')},
        {"a link record of another kind", FOUR_CHAR_CODE("TLnk"), "ILnk" + std::string(16, '\0')},
        {"an Iota record without its tag", FOUR_CHAR_CODE("Iota"), "iotaxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"an Iota record cut short", FOUR_CHAR_CODE("Iota"), "Iota"},
    };
    for (const badcase& c : cases) {
        SCOPED_TRACE(c.name);
        Handle data = text(c.data);
        Handle object;
        EXPECT_EQ(_WENewObject(c.kind, data, 1, we, &object), weBadObjectKindErr);
        EXPECT_EQ(object, Handle());
        DisposeHandle(data);  // the data stays the caller's
    }
    EXPECT_EQ(WECountObjects(we), 0);
}

TEST_F(Iotas, TheStoredFormBringsBackTheSameObject) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("target"), Handle(), text("nm"))),
              noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle soup = NewHandle(0), plain = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("TEXT"), 0, plain, we), noErr);
    const iotarec link1 = iotaat(1), pict1 = iotaat(3);
    const std::string picturebytes = bytes(pict1.data);
    // Another record of the same field reads the stored text back.
    WEReference other;
    LongRect dest{0, 0, 0, 300}, view{0, 0, 240, 320};
    ASSERT_EQ(WENew(&dest, &view, 0, &other), noErr);
    install(other);
    ASSERT_EQ(WEInsert(derefread(plain), GetHandleSize(plain), Handle(), soup, other), noErr);
    const iotarec link2 = iotaat(1, other), pict2 = iotaat(3, other);
    EXPECT_EQ(link2.id, link1.id);
    EXPECT_EQ(link2.kind, FOUR_CHAR_CODE("HLnk"));
    EXPECT_EQ(bytes(link2.data), "go");
    EXPECT_EQ(bytes(link2.text), "nm");
    EXPECT_EQ(bytes(getaltdata(link2.alts, 300)), "target");
    EXPECT_EQ(bytes(getaltdata(link2.alts, 301)), "TLnk");
    EXPECT_EQ(pict2.id, pict1.id);
    EXPECT_EQ(bytes(pict2.data), picturebytes);
    WEDispose(other);
    DisposeHandle(soup);
    DisposeHandle(plain);
}

TEST_F(Iotas, TheClipboardGetsPicturesAndNothingOfLinks) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("t"))), noErr);
    struct streamcase {
        SInt32 offset;
        SInt16 purpose;
        FlavorType flavor;
        bool empty;
    };
    const streamcase cases[] = {
        {1, 0, FOUR_CHAR_CODE("PICT"), false},
        {1, 1, FOUR_CHAR_CODE("PICT"), false},
        {3, 0, FOUR_CHAR_CODE("Iota"), true},
        {3, 1, FOUR_CHAR_CODE("Iota"), true},
        {3, 2, FOUR_CHAR_CODE("Iota"), false},
    };
    for (const streamcase& c : cases) {
        SCOPED_TRACE(c.offset * 10 + c.purpose);
        Handle object;
        ASSERT_EQ(WEGetObjectAtOffset(c.offset, &object, we), noErr);
        Handle data = NewHandle(5);
        FlavorType flavor = 0;
        Boolean dispose = false;
        ASSERT_EQ(_WEStreamObject(c.purpose, &flavor, &data, &dispose, object), noErr);
        EXPECT_EQ(flavor, c.flavor);
        EXPECT_TRUE(dispose);
        ASSERT_TRUE(data);
        EXPECT_EQ(GetHandleSize(data) == 0, c.empty);
        EXPECT_NE(data, WEGetObjectDataHandle(object));
        DisposeHandle(data);
    }
}

TEST_F(Iotas, DrawingAnObjectWithoutItsRecordDrawsNothing) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(1, &object, we), noErr);
    const Handle data = WEGetObjectDataHandle(object);
    WESetObjectDataHandle(object, Handle());
    const Rect r{0, 0, 6, 8};
    EXPECT_EQ(HandleDrawIota(&r, object), noErr);
    WESetObjectDataHandle(object, data);
    WEUpdate(RgnHandle(), we);
}

} // namespace
