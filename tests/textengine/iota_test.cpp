// Field objects: ids, link records turned into iota records, their measures,
// their stored form and what they give the clipboard.
#include "wefixture.h"

#include "state/mainglobals.h"
#include "storage/partlists.h"
#include "storage/records.h"
#include "tests/support/fieldobjectdata.h"
#include "textengine/weobjects.h"

#include <algorithm>

namespace {

using wetest::Record;

// Every object these tests insert goes through the handlers installed here, so a picture or a link
// record is read back from the text as an object of type 'Iota'. The record is 300 wide and starts
// with the text "abcdef", which is where the offsets in the tests come from.
class Iotas : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        make(300);
        install(we);
        settext("abcdef");
    }
    // It takes the record as an argument because some tests build a second record, which needs the
    // same handlers before it can make objects from stored data. An ASSERT in the lambda leaves
    // only the lambda, so one failed installation is reported and the rest are still tried.
    static void install(WEReference w) {
        auto reg = [&](FlavorType kind, OSType selector, auto proc) {
            ASSERT_EQ(WEInstallObjectHandler(kind, selector, weprocref(proc), w), noErr);
        };
        // 'PICT' gets only a "new " handler, since the object made from it carries the type 'Iota'
        // and is freed, drawn and streamed under that type.
        reg(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("new "), &HandleNewPicture);
        for (FlavorType kind : {FOUR_CHAR_CODE("TLnk"), FOUR_CHAR_CODE("ILnk"), FOUR_CHAR_CODE("ALnk"),
                                FOUR_CHAR_CODE("Iota")}) {
            reg(kind, FOUR_CHAR_CODE("new "), &HandleNewIota);
            reg(kind, FOUR_CHAR_CODE("free"), &HandleDisposeIota);
            reg(kind, FOUR_CHAR_CODE("draw"), &HandleDrawIota);
        }
        reg(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("strm"), &HandleStreamIota);
        // This reference value lets the record take objects. The style scrap test sets it to 0 to
        // get a record that refuses them.
        WESetReference(1 << 18, w);
    }
    static PicHandle picture(SInt16 width, SInt16 height) { return testsupport::filledpicture(width, height); }
    static Handle text(const std::string& s) { return testsupport::handleof(s); }
    // A 20-byte link record of the kind.
    static Handle link(const char* kind, Handle data, Handle target, Handle type = Handle(), Handle name = Handle()) {
        return testsupport::linkrecord(kind, data, target, type, name);
    }
    // The object keeps the data handle it is given, so a caller must not dispose of it after a
    // successful insertion. The text is recalculated at once, because the tests read sizes and
    // baselines straight afterwards.
    OSErr insert(SInt32 offset, FlavorType kind, Handle data) {
        const OSErr err = _WEInsertObjectAtOffset(offset, kind, data, Point{0, 0}, we);
        EXPECT_EQ(WECalText(we), noErr);
        return err;
    }
    // Without a second argument it reads the fixture's own record. The result is a copy: changing
    // it leaves the object alone until the test stores it back with storerec.
    iotarec iotaat(SInt32 offset, WEReference w = WEReference()) {
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(offset, &object, w ? w : we), noErr);
        EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("Iota"));
        return loadrec<iotarec>(derefread(WEGetObjectDataHandle(object)));
    }
    // A null handle and an empty one both give an empty string, so a test that something is absent
    // has to look at the handle itself.
    static std::string bytes(Handle h) {
        Size n = 0;
        const UInt8* p = h ? derefreadsize(h, &n) : nullptr;
        return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(n)) : std::string();
    }
};

// The messages objects send, as the sender receives them: "name index, id,
// KIND | text | text".
std::vector<std::string> sent;

// A message without a kind is written as name and index alone, such as "doubleClickFieldObject 1".
// With a kind, the id and the four characters follow, as in "newFieldObject 1, 100, PICT |
// <Untitled>".
OSErr recordmessage(const WEFieldObjectMessage& m) {
    std::string s = std::string(m.name) + " " + std::to_string(m.index);
    if (m.kind) {
        // The kind is taken apart from its high byte down, which gives the characters in reading
        // order on any byte order. The fifth byte ends the string.
        const char k[5] = {char(m.kind >> 24), char(m.kind >> 16), char(m.kind >> 8), char(m.kind), 0};
        s += ", " + std::to_string(m.id) + ", " + k;
    }
    // A null text is skipped, while an empty one would still add its separator. The length comes
    // from the handle, as the texts have no terminator.
    for (Handle t : m.texts)
        if (t) s += " | " + std::string(reinterpret_cast<const char*>(derefread(t)), std::size_t(GetHandleSize(t)));
    sent.push_back(s);
    return noErr;
}

// The record stands for the open field, which also receives new objects.
class IotaMessages : public Iotas {
protected:
    // The base fixture goes first because the handler and the open field both need its record. The
    // list of messages is shared by all tests, so it is emptied before the sender is set.
    void SetUp() override {
        Iotas::SetUp();
        ASSERT_EQ(WEInstallObjectHandler(FOUR_CHAR_CODE("Iota"), FOUR_CHAR_CODE("clik"), weprocref(&HandleClickIota), we),
                  noErr);
        sent.clear();
        WESetFieldObjectSender(&recordmessage);
        mainglobals.fieldwe = we;
        announcing(true);
        mainglobals.objclickcount = 0;
        mainglobals.objclickresult = 0;
    }
    // The globals are reset before the base fixture ends, so they do not go on referring to this
    // test's record or sender.
    void TearDown() override {
        announcing(false);
        mainglobals.fieldwe = WEReference();
        WESetFieldObjectSender(nullptr);
        Iotas::TearDown();
    }
    // Switching on makes an empty handle for the new object's data. Switching off disposes of that
    // handle and, through the comma expression, stores null in its place, so no stale handle stays
    // in the global.
    static void announcing(bool on) {
        mainglobals.newobjdata = on ? NewHandle(0) : (DisposeHandle(mainglobals.newobjdata), Handle());
        mainglobals.newobjextra = on ? 0x20001 : 0;
    }
    // Unlike iotaat, this gives the object itself, which a test needs to click it or to change its
    // data.
    Handle objectat(SInt32 offset) {
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(offset, &object, we), noErr);
        return object;
    }
};

// The first id in a field is 100, and each later one is the highest id present plus one. Neither
// the number of objects nor a gap in the ids matters.
TEST_F(Iotas, IdsFollowTheHighestOfTheField) {
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(0).id, 100u);
    EXPECT_EQ(iotaat(1).id, 101u);
    EXPECT_EQ(iotaat(0).kind, FOUR_CHAR_CODE("PICT"));
    // Deleting 101 and inserting again gives 101.
    WESetSelection(1, 2, we);
    // Only 100 is left after this, so the next insertion gets 101 again.
    ASSERT_EQ(WEDelete(we), noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(3).id, 101u);
    // With 100, 101 and 105 present, the next is 106.
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(3, &object, we), noErr);
    iotarec r = iotaat(3);
    r.id = 105;
    // The object at 3 changes from 101 to 105, so the field now holds 100 and 105. The next id is
    // 105 + 1 = 106; the free 101 is not used again.
    storerec(deref(WEGetObjectDataHandle(object)), r);
    // Data changed in place is handed back, as every writer of an object's data does.
    WESetObjectDataHandle(object, WEGetObjectDataHandle(object));
    ASSERT_EQ(insert(5, FOUR_CHAR_CODE("PICT"), Handle(picture(10, 10))), noErr);
    EXPECT_EQ(iotaat(5).id, 106u);
}

// All three link kinds become records of kind 'HLnk'. The target is kept as alternate data 300 and
// the kind the link came with as 301, which is how the kinds can still be told apart.
TEST_F(Iotas, LinkRecordsBecomeIotaRecords) {
    const Handle display = text("go"), target = text("x");
    ASSERT_EQ(insert(2, FOUR_CHAR_CODE("TLnk"), link("TLnk", display, target, Handle(), text("named"))), noErr);
    const iotarec t = iotaat(2);
    EXPECT_EQ(t.kind, FOUR_CHAR_CODE("HLnk"));
    // The handles themselves are compared, not their bytes: the display text is taken over without
    // being copied.
    EXPECT_EQ(Handle(t.data), display);
    EXPECT_EQ(bytes(t.text), "named");
    EXPECT_EQ(bytes(getaltdata(t.alts, 300)), "x");
    EXPECT_EQ(bytes(getaltdata(t.alts, 301)), "TLnk");
    // The lambda is there only to fetch the object within the expression. GetLinkType works from
    // the object's data handle and finds the kind the link was made with, not 'HLnk'.
    EXPECT_EQ(GetLinkType(WEGetObjectDataHandle([&] {
                  Handle o;
                  (void)WEGetObjectAtOffset(2, &o, we);
                  return o;
              }())),
              FOUR_CHAR_CODE("TLnk"));
    // A text link measures its text in the run's style: two characters.
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(2, &object, we), noErr);
    // A character is 6 wide in this fixture, so "go" measures 2 * 6 = 12.
    EXPECT_EQ(WEGetObjectSize(object).h, 12);
    EXPECT_LT(WEGetObjectBaseline(object), 0);
    // An anchor is 1 by 1.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle())), noErr);
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).v, 1);
    EXPECT_EQ(WEGetObjectSize(object).h, 1);
    EXPECT_EQ(bytes(getaltdata(iotaat(0).alts, 301)), "ALnk");
    // The anchor had a null target, so it gets no entry 300 at all. The check is on the handle
    // because bytes() would give "" for an empty entry too.
    EXPECT_FALSE(getaltdata(iotaat(0).alts, 300));
    // An image link of a picture takes the picture's frame.
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ILnk"), link("ILnk", Handle(picture(30, 20)), text("y"))), noErr);
    ASSERT_EQ(WEGetObjectAtOffset(0, &object, we), noErr);
    // The picture was made 30 wide and 20 high, so v is 20 and h is 30.
    EXPECT_EQ(WEGetObjectSize(object).v, 20);
    EXPECT_EQ(WEGetObjectSize(object).h, 30);
    check();
}

struct badcase {
    const char* name;
    FlavorType kind;
    std::string data;
};

// The objects are made directly with _WENewObject, without touching the text. Each case breaks one
// rule: 19 bytes instead of 20, a tag that differs from the kind asked for, a tag in the wrong
// letter case, and a right tag with nothing after it.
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
        // A refusal also has to leave the result null, so that a caller cannot pick up a half-made
        // object.
        EXPECT_EQ(object, Handle());
        DisposeHandle(data);  // the data stays the caller's
    }
    EXPECT_EQ(WECountObjects(we), 0);
}

// The stored form has two parts which belong together: the plain text holds a character for each
// object, and the soup holds the objects' data. With the objects at 1 and 3, the text is eight
// characters long.
TEST_F(Iotas, TheStoredFormBringsBackTheSameObject) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("target"), Handle(), text("nm"))),
              noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle soup = NewHandle(0), plain = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("TEXT"), 0, plain, we), noErr);
    const iotarec link1 = iotaat(1), pict1 = iotaat(3);
    // The bytes are copied out here, for comparing with the handle the other record makes for
    // itself.
    const std::string picturebytes = bytes(pict1.data);
    // Another record of the same field reads the stored text back.
    WEReference other;
    LongRect dest{0, 0, 0, 300}, view{0, 0, 240, 320};
    ASSERT_EQ(WENew(&dest, &view, 0, &other), noErr);
    // The handlers have to be in place before the insertion, since they build the objects from the
    // soup.
    install(other);
    ASSERT_EQ(WEInsert(derefread(plain), GetHandleSize(plain), Handle(), soup, other), noErr);
    const iotarec link2 = iotaat(1, other), pict2 = iotaat(3, other);
    EXPECT_EQ(link2.id, link1.id);
    EXPECT_EQ(link2.kind, FOUR_CHAR_CODE("HLnk"));
    // From here on contents are compared instead of handles, as the second record has handles of
    // its own.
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

TEST_F(Iotas, TheStyleScrapCarriesObjectsWhereTheTextHoldsTheirCharacters) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("target"))), noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle west = NewHandle(0), wecf = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("WEst"), 0x102, west, we), noErr);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("WEcf"), 2, wecf, we), noErr);
    // The two arrays run in parallel: the handle at an index holds the data of the type at the
    // same index.
    const FlavorType types[2] = {FOUR_CHAR_CODE("WEcf"), FOUR_CHAR_CODE("WEst")};
    const Handle handles[2] = {wecf, west};
    // The same text; the same text with its object characters replaced; and
    // a record that allows no objects.
    struct putcase {
        std::string text;
        bool objects;
        SInt32 made;
    };
    const std::string same = Record::text();
    std::string plain = same;
    // The replacement keeps the length, so "a\1b\1cdef" becomes "axbxcdef" and offsets 1 and 3
    // still exist. What keeps the objects out is only that the characters there are ordinary ones.
    std::replace(plain.begin(), plain.end(), '\x01', 'x');
    for (const putcase& c : {putcase{same, true, 2}, putcase{plain, true, 0}, putcase{same, false, 0}}) {
        WEReference other;
        LongRect dest{0, 0, 0, 300}, view{0, 0, 240, 320};
        ASSERT_EQ(WENew(&dest, &view, 0, &other), noErr);
        install(other);
        // This takes back the value install has just set, so the handlers are present but objects
        // are not allowed.
        if (!c.objects) WESetReference(0, other);
        ASSERT_EQ(WEPut(0, 0, c.text.data(), SInt32(c.text.size()), 0xFFF, 0, 2, types, handles, other), noErr);
        EXPECT_EQ(WECountObjects(other), c.made);
        // The ids can be compared only where objects were made; in the other two cases there is
        // nothing at offset 1 to read.
        if (c.made) {
            EXPECT_EQ(iotaat(1, other).id, iotaat(1).id);
        }
        std::string why;
        EXPECT_TRUE(wecheckinvariants(other, &why)) << why;
        WEDispose(other);
    }
    DisposeHandle(west);
    DisposeHandle(wecf);
}

// A picture object goes out as a bare 'PICT' for purposes 0 and 1, without its field record. A
// link goes out as 'Iota' for purposes 0, 1 and 2, because no plain type could hold its target and
// kind.
TEST_F(Iotas, TheClipboardGetsPicturesAsPicturesAndLinksWhole) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    ASSERT_EQ(insert(3, FOUR_CHAR_CODE("TLnk"), link("TLnk", text("go"), text("t"))), noErr);
    struct streamcase {
        SInt32 offset;
        SInt16 purpose;
        FlavorType flavor;
    };
    const streamcase cases[] = {
        {1, 0, FOUR_CHAR_CODE("PICT")}, {1, 1, FOUR_CHAR_CODE("PICT")}, {3, 0, FOUR_CHAR_CODE("Iota")},
        {3, 1, FOUR_CHAR_CODE("Iota")}, {3, 2, FOUR_CHAR_CODE("Iota")},
    };
    for (const streamcase& c : cases) {
        // The trace number joins offset and purpose: 31 is the object at 3 with purpose 1.
        SCOPED_TRACE(c.offset * 10 + c.purpose);
        Handle object;
        ASSERT_EQ(WEGetObjectAtOffset(c.offset, &object, we), noErr);
        // The handle starts with 5 bytes, fewer than an iotarec takes, so the size check below
        // cannot pass on what was there before the call.
        Handle data = NewHandle(5);
        FlavorType flavor = 0;
        Boolean dispose = false;
        ASSERT_EQ(_WEStreamObject(c.purpose, &flavor, &data, &dispose, object), noErr);
        EXPECT_EQ(flavor, c.flavor);
        // The caller has to dispose of the data. That is why it must not be the object's own
        // handle, which the object would otherwise lose.
        EXPECT_TRUE(dispose);
        ASSERT_TRUE(data);
        EXPECT_GT(GetHandleSize(data), Size(sizeof(iotarec)) - 1);
        EXPECT_NE(data, WEGetObjectDataHandle(object));
        DisposeHandle(data);
    }
}

// One entry whose data its kind refuses (an empty field object) makes no
// object, and the entries after it still make theirs.
TEST_F(Iotas, ASoupEntryItsKindRefusesCostsNoOtherObject) {
    // The text already has object characters at 1 and 2, the offsets the two entries name.
    settext(std::string("a\1\1b"));
    const PicHandle p = picture(8, 6);
    const std::string picturebytes = bytes(Handle(p));
    KillPicture(p);
    std::string soup;
    // An entry is a 24-byte header followed by its data. The header has the offset at byte 0, the
    // kind at 4 and the data's length at 12, in the machine's byte order; the other bytes stay
    // zero.
    auto entry = [&](SInt32 offset, FlavorType kind, const std::string& data) {
        UInt8 header[24] = {};
        const SInt32 n = SInt32(data.size());
        std::memcpy(header, &offset, 4);
        std::memcpy(header + 4, &kind, 4);
        std::memcpy(header + 12, &n, 4);
        soup.append(reinterpret_cast<const char*>(header), sizeof header);
        soup += data;
    };
    entry(1, FOUR_CHAR_CODE("Iota"), "");
    entry(2, FOUR_CHAR_CODE("PICT"), picturebytes);
    Handle h = text(soup);
    // The call reports no error although the first entry is refused, so a caller cannot learn of a
    // lost object from the result.
    ASSERT_EQ(_WEApplySoup(0, h, we), noErr);
    DisposeHandle(h);
    EXPECT_EQ(WECountObjects(we), 1);
    EXPECT_EQ(iotaat(2).kind, FOUR_CHAR_CODE("PICT"));
}

// The handler is called directly, on an object whose data has been taken off for the moment. It
// has to return noErr without reading a record.
TEST_F(Iotas, DrawingAnObjectWithoutItsRecordDrawsNothing) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(1, &object, we), noErr);
    const Handle data = WEGetObjectDataHandle(object);
    WESetObjectDataHandle(object, Handle());
    const Rect r{0, 0, 6, 8};
    EXPECT_EQ(HandleDrawIota(&r, object), noErr);
    // The data goes back before the update draws the object normally and before the object is
    // freed with the record.
    WESetObjectDataHandle(object, data);
    WEUpdate(RgnHandle(), we);
}

// Both messages carry index 1, since the index is the object's place in the text at that time: the
// anchor goes in at 0, ahead of the picture. An object without a name is announced as
// "<Untitled>".
TEST_F(IotaMessages, NewObjectsAreAnnouncedButNotThoseComingBack) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle(), Handle(), text("top"))), noErr);
    EXPECT_EQ(sent, (std::vector<std::string>{"newFieldObject 1, 100, PICT | <Untitled>",
                                              "newFieldObject 1, 101, HLnk | top"}));
    // The stored form and the engine's own copies bring objects back silently.
    sent.clear();
    Handle soup = NewHandle(0), plain = NewHandle(0);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
    ASSERT_EQ(WEStreamRange(0, WEGetTextLength(we), FOUR_CHAR_CODE("TEXT"), 0, plain, we), noErr);
    // With the caret at the end, the stored text is added to what is there, which gives 2 + 2 = 4
    // objects.
    WESetSelection(WEGetTextLength(we), WEGetTextLength(we), we);
    ASSERT_EQ(WEInsert(derefread(plain), GetHandleSize(plain), Handle(), soup, we), noErr);
    EXPECT_EQ(WECountObjects(we), 4);
    EXPECT_TRUE(sent.empty());
    DisposeHandle(soup);
    DisposeHandle(plain);
}

// With modifiers 0 the click is refused and nothing is sent; with 1 it is taken as a double click
// and sends one message. The anchor at 2 is the second object, so its message has index 2 and id
// 101.
TEST_F(IotaMessages, ClicksOnObjectsThatTakeOnlyDoubleClicks) {
    ASSERT_EQ(insert(0, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    ASSERT_EQ(insert(2, FOUR_CHAR_CODE("ALnk"), link("ALnk", Handle(), Handle())), noErr);
    sent.clear();
    // A picture, an anchor, and a link without a link kind (which takes none).
    struct clickcase {
        SInt32 offset;
        UInt16 modifiers;
        bool taken;
        const char* message;
    };
    const clickcase cases[] = {
        {0, 0, false, nullptr},
        {0, 1, true, "doubleClickFieldObject 1, 100, PICT"},
        {2, 0, false, nullptr},
        {2, 1, true, "doubleClickFieldObject 2, 101, HLnk"},
    };
    for (const clickcase& c : cases) {
        SCOPED_TRACE(c.offset * 10 + c.modifiers);
        sent.clear();
        // The count goes up when a click is taken, so it is set back for each case to be compared
        // with 0 or 1.
        mainglobals.objclickcount = 0;
        EXPECT_EQ(bool(_WEClickObject(Point{0, 0}, c.modifiers, 0, objectat(c.offset))), c.taken);
        EXPECT_EQ(sent, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_EQ(mainglobals.objclickcount, c.taken ? 1 : 0);
    }
    // Without its link kind an 'HLnk' record is neither drawn nor clicked.
    sent.clear();
    Handle object = objectat(2);
    iotarec rec = loadrec<iotarec>(derefread(WEGetObjectDataHandle(object)));
    // The handle is kept aside while the record is without it, and put back below so that the
    // object is whole again when it is freed.
    Handle alts = rec.alts;
    rec.alts = Handle();
    storerec(deref(WEGetObjectDataHandle(object)), rec);
    EXPECT_FALSE(_WEClickObject(Point{0, 0}, 1, 0, object));
    rec.alts = alts;
    storerec(deref(WEGetObjectDataHandle(object)), rec);
    EXPECT_TRUE(sent.empty());
}

TEST_F(IotaMessages, ObjectsWithoutTheirRecordOrOutsideTheOpenFieldTakeNoClickOrIndex) {
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle object = objectat(1);
    const Handle data = WEGetObjectDataHandle(object);
    WESetObjectDataHandle(object, Handle());
    // Both click handlers are called directly and must refuse an object that has no record to
    // read.
    EXPECT_FALSE(HandleClickIota(Point{0, 0}, 1, 0, object));
    EXPECT_FALSE(HandleClickLegacyIota(Point{0, 0}, 1, 0, object));
    WESetObjectDataHandle(object, data);
    // Another open field: the object's place there is unknown (0).
    sent.clear();
    mainglobals.fieldwe = WEReference();
    // The click is still taken when the object is not in the open field. Id and kind come from the
    // object's own record, so only the index is lost.
    EXPECT_TRUE(HandleClickIota(Point{0, 0}, 1, 0, object));
    EXPECT_EQ(sent, std::vector<std::string>{"doubleClickFieldObject 0, 100, PICT"});
}

// Making a new record drops the handlers SetUp installed. Without a "new " handler for 'PICT' the
// picture is not turned into an iota record, so it has no id or kind to send, and its insertion is
// not announced either.
TEST_F(IotaMessages, APictureLeftAsPictureSendsItsIndexAlone) {
    // A picture object that was not made a field object ('PICT' handlers alone).
    make(300);
    ASSERT_EQ(WEInstallObjectHandler(FOUR_CHAR_CODE("PICT"), FOUR_CHAR_CODE("clik"), weprocref(&HandleClickPicture), we),
              noErr);
    settext("ab");
    // SetUp pointed the open field at the earlier record; the index is found only if it names the
    // new one.
    mainglobals.fieldwe = we;
    ASSERT_EQ(insert(1, FOUR_CHAR_CODE("PICT"), Handle(picture(8, 6))), noErr);
    Handle object = objectat(1);
    EXPECT_EQ(WEGetObjectType(object), FOUR_CHAR_CODE("PICT"));
    EXPECT_FALSE(_WEClickObject(Point{0, 0}, 0, 0, object));
    EXPECT_TRUE(_WEClickObject(Point{0, 0}, 1, 0, object));
    EXPECT_EQ(sent, std::vector<std::string>{"doubleClickFieldObject 1"});
}

} // namespace
