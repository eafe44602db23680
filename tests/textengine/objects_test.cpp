// Embedded objects: the chain, the handler tables, drawing, sizes with undo,
// streaming and the object soup.
#include "wefixture.h"

#include "platform/scrap.h"
#include "storage/records.h"
#include "tests/support/golden.h"
#include "textengine/weobjects.h"

#include <algorithm>
#include <array>

namespace {

using wetest::Record;

// kindtest is the kind install gives handlers to; kindbare gets none there, so it shows what the
// engine does by itself.
constexpr FlavorType kindtest = FOUR_CHAR_CODE("Test");
constexpr FlavorType kindbare = FOUR_CHAR_CODE("Bare");

// The handlers are plain functions without a context of their own, so they count and report
// through these globals. SetUp resets the counters and newresult once per test; a test that loops
// over several records resets what it needs itself.
int newcalls, freecalls, drawcalls;
OSErr newresult;
Rect lastrect;

// Counts a refused call too, and on refusal returns before it touches size. The baseline of -3
// makes the object reach 3 pixels below the text's baseline.
OSErr testnew(WEObjectPlacement* size, Handle) {
    ++newcalls;
    if (newresult) return newresult;
    size->height = 20;
    size->width = 10;
    size->baseline = -3;
    return noErr;
}
// The data goes with the object, so once an object of this kind has been made, a test must not
// dispose its data as well.
OSErr testfree(Handle object) {
    ++freecalls;
    if (Handle data = WEGetObjectDataHandle(object)) DisposeHandle(data);
    return noErr;
}
OSErr testdraw(const Rect* r, Handle) {
    ++drawcalls;
    lastrect = *r;
    return noErr;
}
// Does nothing; it only has to have another address than testdraw, so that the handler table can
// tell them apart.
OSErr otherdraw(const Rect*, Handle) { return noErr; }
// Takes the click when the lowest modifier bit is set, so a test picks the answer by passing 1 or
// 2.
Boolean testclick(Point, UInt16 modifiers, UInt32, Handle) { return modifiers & 1; }

// A Record with a wide line and handlers for kindtest. The handlers are installed in one record,
// so a test that calls make again has to call install again.
class Objects : public Record {
protected:
    void SetUp() override {
        Record::SetUp();
        newcalls = freecalls = drawcalls = 0;
        newresult = noErr;
        // At 6 pixels a character fifty fit in 300, so the short texts used here stay on one line.
        make(300);
        install(we);
    }
    void install(WEReference target) {
        ASSERT_EQ(WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("new "), weprocref(&testnew), target), noErr);
        ASSERT_EQ(WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("free"), weprocref(&testfree), target), noErr);
        ASSERT_EQ(WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), weprocref(&testdraw), target), noErr);
        ASSERT_EQ(WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("clik"), weprocref(&testclick), target), noErr);
    }
    static Handle bytes(const std::string& s) {
        Handle h = NewHandle(Size(s.size()));
        if (!s.empty()) std::memcpy(deref(h), s.data(), s.size());
        return h;
    }
    // Asks for size 0, 0 so that the handler's or the default measures stay, lays the text out and
    // looks the object up by its offset, which also shows that it is there. The data is copied
    // into a new handle that passes to the object.
    Handle insert(SInt32 offset, FlavorType kind = kindtest, const std::string& data = "data") {
        EXPECT_EQ(_WEInsertObjectAtOffset(offset, kind, bytes(data), Point{0, 0}, we), noErr);
        EXPECT_EQ(WECalText(we), noErr);
        Handle object;
        EXPECT_EQ(WEGetObjectAtOffset(offset, &object, we), noErr);
        return object;
    }
    // The chain ends in a sentinel that stands one past the text's length, so "abc" with no
    // objects gives {4}. It is part of the result here.
    std::vector<SInt32> chain() {
        std::vector<SInt32> out;
        for (Handle h = werec(we)->hObjectChain; h; h = derefas<WEObjectDesc>(h)->objectNext)
            out.push_back(derefas<WEObjectDesc>(h)->objectOffset);
        return out;
    }
};

TEST_F(Objects, InsertingPutsTheCharacterAndLinksTheObject) {
    settext("0123456789");
    const Handle object = insert(5);
    EXPECT_EQ(WEGetTextLength(we), 11);
    EXPECT_EQ(text()[5], '\x01');
    EXPECT_EQ(WEGetObjectOffset(object), 5);
    EXPECT_EQ(chain(), (std::vector<SInt32>{5, 12}));
    EXPECT_EQ(WEGetObjectOwner(object), we);
    EXPECT_EQ(WEGetObjectType(object), kindtest);
    // The new handler's measures.
    EXPECT_EQ(newcalls, 1);
    EXPECT_EQ(WEGetObjectSize(object).v, 20);
    EXPECT_EQ(WEGetObjectSize(object).h, 10);
    EXPECT_EQ(WEGetObjectBaseline(object), -3);
    // Text typed before it moves it.
    WESetSelection(0, 0, we);
    ASSERT_EQ(WEKey('x', 0, we), noErr);
    EXPECT_EQ(chain(), (std::vector<SInt32>{6, 13}));
}

TEST_F(Objects, LookupsAlongTheChain) {
    settext("abcdefgh");
    const Handle first = insert(3);
    const Handle second = insert(7);
    EXPECT_EQ(chain(), (std::vector<SInt32>{3, 7, 11}));
    struct lookup {
        const char* name;
        // The two searches share this signature. From -1 the forward one starts before the text
        // and the backward one at its end; -1 as a result means none.
        SInt32 (*find)(SInt32, Handle*, WEReference);
        SInt32 from;
        SInt32 offset;
    };
    const lookup cases[] = {
        {"next after 3", WEFindNextObject, 3, 7},
        {"next after 7: none", WEFindNextObject, 7, -1},
        {"next from the start", WEFindNextObject, -1, 3},
        {"previous before 7", WEFindPreviousObject, 7, 3},
        {"previous before 3: none", WEFindPreviousObject, 3, -1},
        {"previous before the end", WEFindPreviousObject, -1, 7},
    };
    for (const lookup& c : cases) {
        SCOPED_TRACE(c.name);
        Handle object;
        EXPECT_EQ(c.find(c.from, &object, we), c.offset);
        // Maps the offset back to its object; -1 needs an empty handle, so a failed search has to
        // clear the result.
        EXPECT_EQ(object, c.offset == 3 ? first : c.offset == 7 ? second : Handle());
        EXPECT_EQ(c.find(c.from, nullptr, we), c.offset);
    }
    Handle object;
    EXPECT_TRUE(WEGetObjectByIndex(we, 1, &object));
    EXPECT_EQ(object, first);
    EXPECT_TRUE(WEGetObjectByIndex(we, 2, &object));
    EXPECT_EQ(object, second);
    // Indexes start at 1. The sentinel would be the third link but is no object, so 3 fails just
    // as 0 does.
    EXPECT_FALSE(WEGetObjectByIndex(we, 3, &object));
    EXPECT_FALSE(WEGetObjectByIndex(we, 0, &object));
    EXPECT_EQ(object, Handle());
    EXPECT_EQ(WEGetObjectIndex(WEGetObjectDataHandle(first), we), 1);
    EXPECT_EQ(WEGetObjectIndex(WEGetObjectDataHandle(second), we), 2);
    EXPECT_EQ(WEGetObjectIndex(NewHandle(1), we), 0);
    // Gives the place in the chain of the first link at or after the offset: from 4 that is the
    // object at 7, the second. Past the sentinel at 11 there is none, so 12 gives 0.
    EXPECT_EQ(WECountObjectUpToOffset(we, 4), 2);
    EXPECT_EQ(WECountObjectUpToOffset(we, 3), 1);
    EXPECT_EQ(WECountObjectUpToOffset(we, 10), 3);  // the sentinel counts
    EXPECT_EQ(WECountObjectUpToOffset(we, 12), 0);
    EXPECT_EQ(WECountObjects(we), 2);
    // The object counts as selected when the selection is exactly its one character; with one
    // character more it is not found.
    WESetSelection(3, 4, we);
    EXPECT_EQ(WEGetSelectedObject(&object, we), noErr);
    EXPECT_EQ(object, first);
    WESetSelection(3, 5, we);
    EXPECT_EQ(WEGetSelectedObject(&object, we), weObjectNotFoundErr);
    EXPECT_EQ(WEGetObjectAtOffset(0, &object, we), weObjectNotFoundErr);
    EXPECT_EQ(object, Handle());
}

TEST_F(Objects, HandlerTables) {
    // A record without handlers of its own, for the look into the program's table at the end.
    WEReference other;
    LongRect dest{0, 0, 0, 100}, view{0, 0, 100, 100};
    ASSERT_EQ(WENew(&dest, &view, 0, &other), noErr);
    struct tablecase {
        const char* name;
        OSErr (*call)(WEReference);
        OSErr result;
    };
    const tablecase cases[] = {
        {"registering again replaces the procedure",
         [](WEReference w) { return WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), weprocref(&otherdraw), w); },
         noErr},
        {"removing with another procedure",
         [](WEReference w) { return WERemoveObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), weprocref(&testdraw), w); },
         weHandlerNotFoundErr},
        {"an unknown selector",
         [](WEReference w) { return WEInstallObjectHandler(kindtest, FOUR_CHAR_CODE("what"), 1, w); }, paramErr},
        {"removing a kind without a row",
         [](WEReference w) { return WERemoveObjectHandler(kindbare, FOUR_CHAR_CODE("draw"), 0, w); }, weBadObjectKindErr},
        {"removing from a record without a table",
         [](WEReference) { return WERemoveObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), 0, Handle()); },
         weBadObjectKindErr},
    };
    // The order matters: the first case puts otherdraw in the table, which is why removing with
    // testdraw in the second fails.
    for (const tablecase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(we), c.result);
    }
    // One row for the kind, holding the second procedure.
    EXPECT_EQ(GetHandleSize(werec(we)->objectHandlers), Size(sizeof(WEObjectHandlerEntry)));
    UInt32 proc = 1;
    EXPECT_EQ(WEGetObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), &proc, we), noErr);
    EXPECT_EQ(proc, weprocref(&otherdraw));
    EXPECT_EQ(WEGetObjectHandler(kindtest, FOUR_CHAR_CODE("strm"), &proc, we), weHandlerNotFoundErr);
    EXPECT_EQ(proc, 0u);
    EXPECT_EQ(WEGetObjectHandler(kindbare, FOUR_CHAR_CODE("draw"), &proc, we), weBadObjectKindErr);
    EXPECT_EQ(WEGetObjectHandler(kindtest, FOUR_CHAR_CODE("what"), &proc, we), paramErr);
    // Removing with the procedure it holds, or with 0, empties the field.
    EXPECT_EQ(WERemoveObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), weprocref(&otherdraw), we), noErr);
    EXPECT_EQ(WEGetObjectHandler(kindtest, FOUR_CHAR_CODE("draw"), &proc, we), weHandlerNotFoundErr);
    EXPECT_EQ(WERemoveObjectHandler(kindtest, FOUR_CHAR_CODE("clik"), 0, we), noErr);
    // Kinds by index: the record's, then the program's.
    ASSERT_EQ(WEInstallObjectHandler(kindbare, FOUR_CHAR_CODE("refc"), 7, Handle()), noErr);
    FlavorType kind = 0;
    EXPECT_EQ(_WEGetIndObjectType(0, &kind, we), noErr);
    EXPECT_EQ(kind, kindtest);
    EXPECT_EQ(_WEGetIndObjectType(1, &kind, we), noErr);
    EXPECT_EQ(kind, kindbare);
    EXPECT_EQ(_WEGetIndObjectType(2, &kind, we), weBadObjectKindErr);
    EXPECT_EQ(_WEGetIndObjectType(-1, &kind, we), weBadObjectKindErr);
    // A kind found only in the program's table takes its refcon.
    settext("ab");
    Handle object;
    ASSERT_EQ(_WENewObject(kindbare, Handle(), 1, other, &object), noErr);
    EXPECT_EQ(WEGetObjectRefCon(object), 7);
    EXPECT_EQ(_WEFreeObject(object), noErr);
    // The program's table does not go with a record: a row left for kindbare would still be there
    // for the tests that need a kind without handlers.
    weforgetglobalobjecthandlers();
    WEDispose(other);
}

TEST_F(Objects, ANewHandlersErrorCancelsTheObject) {
    settext("abc");
    newresult = -108;
    Handle data = bytes("x");
    Handle object;
    EXPECT_EQ(_WENewObject(kindtest, data, 1, we, &object), -108);
    EXPECT_EQ(object, Handle());
    // The sentinel alone, at 3 + 1: the refused object was not linked.
    EXPECT_EQ(chain(), (std::vector<SInt32>{4}));
    EXPECT_EQ(GetHandleSize(data), 1);  // the data stays the caller's
    DisposeHandle(data);
}

TEST_F(Objects, AKindWithoutHandlersIsAFrameOnTheBaseline) {
    settext("ab");
    const Handle object = insert(1, kindbare);
    EXPECT_EQ(WEGetObjectSize(object).v, 32);
    const Rect all{0, 0, 240, 320};
    EraseRect(&all);
    WEUpdate(RgnHandle(), we);
    LongRect frame;
    ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
    EXPECT_EQ(frame.left, 6);
    EXPECT_EQ(frame.right, 38);
    EXPECT_EQ(frame.bottom - frame.top, 32);
    // The line's ascent is the object's height: it stands on the baseline.
    EXPECT_EQ(frame.top, 0);
    const auto image = testsupport::capture(world);
    // The low 24 bits are the colour; any pixel that is not white counts as ink.
    auto ink = [&](SInt32 h, SInt32 v) { return (image.at(h, v) & 0xFFFFFF) != 0xFFFFFF; };
    // The right and bottom edges are exclusive: with right at 38 and bottom at 32 the last drawn
    // pixel is 37, 31.
    EXPECT_TRUE(ink(6, 0));
    EXPECT_TRUE(ink(37, 31));
    EXPECT_TRUE(ink(20, 31));
    EXPECT_FALSE(ink(20, 15));  // a frame, not a fill
    EXPECT_FALSE(ink(20, 32));
    EXPECT_EQ(WEFindNextObject(-1, nullptr, we), 1);
}

TEST_F(Objects, DrawingHandsTheHandlerItsRectangle) {
    settext("ab");
    const Handle object = insert(1);
    WEUpdate(RgnHandle(), we);
    EXPECT_EQ(drawcalls, 1);
    LongRect frame;
    ASSERT_EQ(WEGetObjectFrame(object, &frame), noErr);
    EXPECT_EQ(lastrect.left, frame.left);
    EXPECT_EQ(lastrect.top, frame.top);
    EXPECT_EQ(lastrect.bottom, frame.bottom);
    EXPECT_EQ(lastrect.right, frame.right);
    // Baseline -3: the bottom lies 3 pixels below the text's baseline.
    const SInt32 ascent = welines(werec(we))[0].lineAscent & 0x7FFF;
    EXPECT_EQ(frame.bottom, ascent + 3);
    EXPECT_EQ(frame.right - frame.left, 10);
    // The character after it starts at its right edge.
    LongPoint p;
    SInt16 h;
    WEGetPoint(2, 0, &p, &h, we);
    EXPECT_EQ(p.h, 16);
}

TEST_F(Objects, ClicksGoToTheClickHandler) {
    settext("ab");
    const Handle object = insert(1);
    EXPECT_TRUE(_WEClickObject(Point{0, 0}, 1, 0, object));
    EXPECT_FALSE(_WEClickObject(Point{0, 0}, 2, 0, object));
    // install gives no hover handler, and a missing handler means that the event is not taken; the
    // same holds for the click on kindbare below.
    EXPECT_FALSE(_WEHoverObject(0, Point{0, 0}, RgnHandle(), object));
    const Handle bare = insert(0, kindbare);
    EXPECT_FALSE(_WEClickObject(Point{0, 0}, 1, 0, bare));
}

TEST_F(Objects, SizesChangeWithUndo) {
    settext("ab");
    const Handle object = insert(1);
    // Undo is turned on after the insert, so the making of the object is not an action that
    // WEGetUndoInfo could report below.
    WEFeatureFlag(weFUndo, weBitSet, we);
    Boolean redo;
    // These are the measures testnew gave, 20 high and 10 wide; setting the same again must record
    // nothing to undo.
    EXPECT_EQ(WESetObjectSize(object, Point{20, 10}), noErr);  // unchanged
    EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKNone);
    // Height, width and baseline change in one call and so in one step: a single undo below brings
    // 20, 10 and -3 back together. The array is a temporary that lasts until the call is over.
    EXPECT_EQ(WESetObjectPlacement(object, std::array<WEObjectPlacement, 1>{{{40, 50, 2}}}.data()), noErr);
    EXPECT_EQ(WEGetObjectSize(object).v, 40);
    EXPECT_EQ(WEGetObjectSize(object).h, 50);
    EXPECT_EQ(WEGetObjectBaseline(object), 2);
    EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKObjectChange);
    ASSERT_EQ(WEUndo(we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).v, 20);
    EXPECT_EQ(WEGetObjectSize(object).h, 10);
    EXPECT_EQ(WEGetObjectBaseline(object), -3);
    ASSERT_EQ(WERedo(we), noErr);
    EXPECT_EQ(WEGetObjectSize(object).h, 50);
    // Read-only: refused, nothing changes.
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    EXPECT_EQ(WESetObjectBaseline(object, 9), weReadOnlyErr);
    EXPECT_EQ(WEGetObjectBaseline(object), 2);
}

TEST_F(Objects, PropertiesOfAnObject) {
    settext("ab");
    const Handle object = insert(1);
    Size size = 0;
    EXPECT_EQ(WEGetObjectPropertySize(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name"), &size),
              wePropertyNotFoundErr);
    EXPECT_EQ(WERemoveObjectProperty(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name")), wePropertyNotFoundErr);
    ASSERT_EQ(WESetObjectProperty(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name"), 5, "hello"), noErr);
    // The same pair of codes again replaces the value, so the size is 3 afterwards and not 5 or 8.
    ASSERT_EQ(WESetObjectProperty(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name"), 3, "bye"), noErr);
    char buffer[8] = {};
    // Room for 2 is given: two bytes are copied, while size reports the full 3, so a caller can
    // see that the value was cut. The zeroed buffer ends the string.
    EXPECT_EQ(WEGetObjectProperty(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name"), 2, &size, buffer), noErr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::string(buffer), "by");  // never past the buffer given
    EXPECT_EQ(WERemoveObjectProperty(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name")), noErr);
    EXPECT_EQ(WEGetObjectPropertySize(object, FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("name"), &size),
              wePropertyNotFoundErr);
}

TEST_F(Objects, StreamingGivesTheObjectsOwnDataWithoutAHandler) {
    settext("ab");
    const Handle object = insert(1, kindtest, "payload");
    // A handle of another size and a dispose of true go in, so the checks below show that both
    // were overwritten. dispose comes back false because the data is still the object's and the
    // caller must not free it.
    Handle data = NewHandle(3);
    FlavorType flavor = 0;
    Boolean dispose = true;
    ASSERT_EQ(_WEStreamObject(0, &flavor, &data, &dispose, object), noErr);
    EXPECT_EQ(flavor, kindtest);
    EXPECT_FALSE(dispose);
    EXPECT_EQ(data, WEGetObjectDataHandle(object));
}

TEST_F(Objects, DeletingFreesAndUndoBringsBack) {
    settext("abcdef");
    insert(2, kindtest, "one");
    // Put at 5 in a text that already holds the first object, so the text is 8 long and the range
    // 1 to 7 takes in both.
    insert(5, kindbare, "two!");
    WEFeatureFlag(weFUndo, weBitSet, we);
    WESetSelection(1, 7, we);
    ASSERT_EQ(WEDelete(we), noErr);
    EXPECT_EQ(chain(), (std::vector<SInt32>{3}));
    // Only kindtest has a free handler; the other object goes without a call.
    EXPECT_EQ(freecalls, 1);
    ASSERT_EQ(WEUndo(we), noErr);
    ASSERT_EQ(WECalText(we), noErr);
    EXPECT_EQ(chain(), (std::vector<SInt32>{2, 5, 9}));
    // The objects are found again by offset: the first was freed by the deletion, so a handle from
    // before would be of no use.
    Handle first, second;
    ASSERT_EQ(WEGetObjectAtOffset(2, &first, we), noErr);
    ASSERT_EQ(WEGetObjectAtOffset(5, &second, we), noErr);
    EXPECT_EQ(WEGetObjectType(first), kindtest);
    EXPECT_EQ(WEGetObjectType(second), kindbare);
    EXPECT_EQ(GetHandleSize(WEGetObjectDataHandle(second)), 4);
    EXPECT_EQ(WEGetObjectSize(first).h, 10);
    EXPECT_EQ(WEGetObjectSize(second).h, 32);
    check();
}

TEST_F(Objects, InsertingAnObjectReplacesTheSelectionAsOneUndoableStep) {
    struct Case {
        const char* what;
        SInt32 start, end;
        FlavorType kind;
        Point size;         // as asked; 0, 0 keeps the new handler's
        Point expected;     // {height, width}
        const char* text;   // '#' stands for the object's character
    };
    const Case cases[] = {
        {"over a selection, the handler's size", 2, 5, kindtest, Point{0, 0}, Point{20, 10}, "ab#fghij"},
        {"at a caret, the size asked for", 4, 4, kindtest, Point{12, 30}, Point{12, 30}, "abcd#efghij"},
        {"a kind without handlers", 0, 10, kindbare, Point{0, 0}, Point{32, 32}, "#"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record per case, so that neither the text nor an undo step of the last case is
        // left; its handlers have to be installed again.
        make(300);
        install(we);
        settext("abcdefghij");
        WEFeatureFlag(weFUndo, weBitSet, we);
        WESetSelection(c.start, c.end, we);
        ASSERT_EQ(WEInsertObject(c.kind, bytes("data"), c.size, we), noErr);
        std::string shown = text();
        std::replace(shown.begin(), shown.end(), '\x01', '#');
        EXPECT_EQ(shown, c.text);
        SInt32 start, end;
        WEGetSelection(&start, &end, we);
        EXPECT_EQ(start, c.start + 1);
        EXPECT_EQ(end, c.start + 1);
        Handle object;
        ASSERT_EQ(WEGetObjectAtOffset(c.start, &object, we), noErr);
        EXPECT_EQ(WEGetObjectType(object), c.kind);
        EXPECT_EQ(WEGetObjectSize(object).v, c.expected.v);
        EXPECT_EQ(WEGetObjectSize(object).h, c.expected.h);
        EXPECT_EQ(GetHandleSize(WEGetObjectDataHandle(object)), 4);
        Boolean redo;
        EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKUnspecified);
        check();
        ASSERT_EQ(WEUndo(we), noErr);
        EXPECT_EQ(text(), "abcdefghij");
        EXPECT_EQ(chain(), (std::vector<SInt32>{11}));
        check();
    }
}

TEST_F(Objects, InsertingAnObjectIsRefusedWhereItCannotBe) {
    settext("abc");
    WESetSelection(1, 2, we);
    WEFeatureFlag(weFReadOnly, weBitSet, we);
    Handle data = bytes("x");
    EXPECT_EQ(WEInsertObject(kindtest, data, Point{0, 0}, we), weReadOnlyErr);
    EXPECT_EQ(text(), "abc");
    // Read-only is looked at before the object is made, so the new handler is not even called.
    EXPECT_EQ(newcalls, 0);
    WEFeatureFlag(weFReadOnly, weBitClear, we);
    // A new handler's refusal is returned; the data stays the caller's.
    newresult = -108;
    EXPECT_EQ(WEInsertObject(kindtest, data, Point{0, 0}, we), -108);
    // The sentinel is still at 4: the refused insert left the selected b in the text.
    EXPECT_EQ(chain(), (std::vector<SInt32>{4}));
    EXPECT_EQ(GetHandleSize(data), 1);
    DisposeHandle(data);
}

TEST_F(Objects, AClipboardWithoutTextPastesAnObjectOfARegisteredKind) {
    settext("abc");
    EXPECT_EQ(ClearCurrentScrap(), noErr);
    ScrapRef scrap;
    EXPECT_EQ(GetCurrentScrap(&scrap), noErr);
    ASSERT_EQ(PutScrapFlavor(scrap, kindtest, 0, 4, "data"), noErr);
    WESetSelection(1, 2, we);
    // Only a record that allows objects takes one.
    EXPECT_FALSE(WECanPaste(we));
    EXPECT_EQ(WEPaste(we), -102);
    // Bit 18 of the reference value is what allows objects here; the same scrap can then be pasted
    // into the same record.
    WESetReference(SInt32(1) << 18, we);
    EXPECT_TRUE(WECanPaste(we));
    WEFeatureFlag(weFUndo, weBitSet, we);
    ASSERT_EQ(WEPaste(we), noErr);
    // The literal is split because c is a hex digit and would become part of the escape.
    EXPECT_EQ(text(), std::string("a\x01" "c"));
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(1, &object, we), noErr);
    EXPECT_EQ(WEGetObjectType(object), kindtest);
    EXPECT_EQ(GetHandleSize(WEGetObjectDataHandle(object)), 4);
    Boolean redo;
    EXPECT_EQ(WEGetUndoInfo(&redo, we), weAKPaste);
    // A kind whose handler refuses ends the paste with its error.
    newresult = -108;
    EXPECT_EQ(WEPaste(we), -108);
    // The scrap is not part of the record, so it is emptied here lest a later paste find this
    // object.
    EXPECT_EQ(ClearCurrentScrap(), noErr);
}

TEST_F(Objects, TheSoupCarriesObjectsToAnotherRecord) {
    settext("abcdef");
    insert(2, kindtest, "one");
    Handle soup = NewHandle(0);
    ASSERT_EQ(WEStreamRange(1, 5, FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
    ASSERT_EQ(GetHandleSize(soup), 24 + 3);
    // The offset in the head counts from the start of the range: the object at 2 in a range from 1
    // has 1. The kind follows at byte 4 and the width is at byte 18.
    EXPECT_EQ(loadrec<SInt32>(derefread(soup)), 1);
    EXPECT_EQ(loadrec<UInt32>(derefread(soup) + 4), kindtest);
    EXPECT_EQ(loadrec<SInt16>(derefread(soup) + 18), 10);
    // A copy's text with the soup laid over it.
    Handle text = NewHandle(0);
    ASSERT_EQ(WEStreamRange(1, 5, FOUR_CHAR_CODE("TEXT"), 0, text, we), noErr);
    make(300);
    install(we);
    WESetReference(1 << 18, we);  // objects allowed
    // The streamed text holds the character \x01 where the object was, and the soup entry at that
    // offset makes it an object again. Four characters go in, so the chain is {1, 5}.
    ASSERT_EQ(WEInsert(derefread(text), GetHandleSize(text), Handle(), soup, we), noErr);
    EXPECT_EQ(chain(), (std::vector<SInt32>{1, 5}));
    Handle object;
    ASSERT_EQ(WEGetObjectAtOffset(1, &object, we), noErr);
    EXPECT_EQ(WEGetObjectType(object), kindtest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(WEGetObjectDataHandle(object))), 3), "one");
    // A soup entry that points at an ordinary character makes nothing; one
    // with a negative size ends the walk.
    UInt8 bad[48] = {};
    const SInt32 zero = 0, minus = -1;
    // Two heads of 24 bytes: the first for offset 0 with no data, the second with -1 as its data
    // size, at byte 12.
    std::memcpy(bad + 4, &kindtest, 4);
    std::memcpy(bad + 24 + 4, &kindtest, 4);
    std::memcpy(bad + 24 + 12, &minus, 4);
    std::memcpy(bad, &zero, 4);
    Handle badsoup;
    ASSERT_EQ(PtrToHand(bad, &badsoup, sizeof bad), noErr);
    // Applied at 2, the first entry points at the c of the inserted text, not at an object's
    // character. The bad entries make no object, yet the call returns noErr.
    ASSERT_EQ(_WEApplySoup(2, badsoup, we), noErr);
    EXPECT_EQ(chain(), (std::vector<SInt32>{1, 5}));
    DisposeHandle(badsoup);
    DisposeHandle(soup);
    DisposeHandle(text);
}

} // namespace

// A table of many entries (objects among sized runs) is searched by an index
// beside it: each step's entry must be the one a walk of the table finds, the
// first used entry equal to the style, else the last free one.
TEST_F(Objects, LargeStyleTablesFindTheEntryAWalkFinds) {
    settext(std::string(200, 'a'));
    auto entryat = [&](SInt32 offset) { return westyleruns(werec(we))[WEOffsetToRun(offset, we)].runIndex; };
    auto size = [&](SInt32 s, SInt32 e, SInt16 points) {
        WEStyle st{};
        st.tsSize = points;
        ASSERT_EQ(_WESetStyleRange(s, e, weDoSize, &st, we), noErr);
        check();
    };
    const SInt16 base = westyles(werec(we))[entryat(0)].style.tsSize;
    // Sixty sizes on every other character, then pictures between them.
    for (SInt32 i = 0; i < 60; ++i) size(2 * i, 2 * i + 1, SInt16(base + 1 + i));
    std::vector<Handle> objects;
    // Starts at 150, past the sized characters, and goes up by two so that a character stands
    // between two pictures.
    for (SInt32 i = 0; i < 20; ++i) objects.push_back(insert(150 + 2 * i));
    check();
    const SInt32 first = entryat(0), second = entryat(2);
    ASSERT_GT(werec(we)->nStyles, 60);

    // The same sizes met again after all the others take their first entries.
    size(190, 191, SInt16(base + 1));
    EXPECT_EQ(entryat(190), first);
    size(191, 192, SInt16(base + 2));
    EXPECT_EQ(entryat(191), second);

    // Bold over sized runs: from the third on, each run's new entry is found
    // just after the entry of the sized run before it was freed, and takes
    // the last free slot (the first two sizes stay used further on).
    WEStyle boldface{};
    boldface.tsFace = bold;
    ASSERT_EQ(_WESetStyleRange(0, 12, weDoFace | weDoReplaceFace, &boldface, we), noErr);
    check();
    std::string entries;
    for (SInt32 i = 0; i < 13; ++i) entries += std::to_string(entryat(i)) + " ";
    // Entries 0 to 80 are taken, so the first new ones go to the end: 81 for offset 0, 82 for bold
    // at the base size, 83 for offset 2 and 84 for offset 4. That last step frees entry 3, which
    // offset 6 takes, freeing 4 for offset 8, and so on. Offset 12 lies outside the range and
    // keeps 7.
    EXPECT_EQ(entries, "81 82 83 82 84 82 3 82 4 82 5 82 7 ");

    // Sizes dropped free their entries; a new size takes the last free one,
    // the next new size the one before it.
    std::vector<SInt32> freed;
    for (SInt32 i = 10; i < 20; ++i) freed.push_back(entryat(2 * i));
    size(20, 40, base);
    // A refCount of 0 marks a free entry; it stays in the table, so nStyles does not tell how many
    // entries are used.
    for (SInt32 e : freed) EXPECT_EQ(westyles(werec(we))[e].refCount, 0);
    std::sort(freed.begin(), freed.end());
    size(195, 196, 300);
    EXPECT_EQ(entryat(195), freed.back());
    size(196, 197, 301);
    EXPECT_EQ(entryat(196), freed[freed.size() - 2]);

    // A picture deleted frees its entry, which is then the last free one
    // when it lies after the dropped sizes.
    Handle gone = objects.back();
    SInt32 offset = -1;
    for (SInt32 i = 0; i < WEGetTextLength(we); ++i) {
        Handle at;
        if (WEGetObjectAtOffset(i, &at, we) == noErr && at == gone) offset = i;
    }
    ASSERT_GE(offset, 0);
    // Read before the deletion, since afterwards no run leads to this entry.
    const SInt32 pictureentry = entryat(offset);
    WESetSelection(offset, offset + 1, we);
    ASSERT_EQ(WEDelete(we), noErr);
    check();
    EXPECT_EQ(westyles(werec(we))[pictureentry].refCount, 0);
    // The deletion moved the text after it one back, so 197 is still a character at the base size
    // and needs a new entry.
    size(197, 198, 302);
    EXPECT_EQ(entryat(197), std::max(pictureentry, freed[freed.size() - 3]));

    // No two used entries are alike, and every picture keeps an entry of its own.
    WERec* r = werec(we);
    for (SInt32 i = 0; i < r->nStyles; ++i)
        for (SInt32 j = i + 1; j < r->nStyles; ++j) {
            const WEStyleEntry &a = westyles(r)[i], &b = westyles(r)[j];
            // Free entries may hold old styles that equal a used one, so only pairs of used
            // entries are compared.
            if (a.refCount <= 0 || b.refCount <= 0) continue;
            EXPECT_FALSE(a.style.tsSize == b.style.tsSize && a.style.tsFace == b.style.tsFace &&
                         a.style.tsObject == b.style.tsObject && a.style.tsFont == b.style.tsFont)
                << i << " and " << j;
        }
}

// A picture is freed when the last used entry holding it goes, in a table
// that is walked and in one large enough to be searched through its index:
// restyling the picture's character keeps it; while a second used entry
// holds it, deleting the character keeps it; deleting that entry's
// character frees it.
TEST_F(Objects, APictureIsFreedWhenNoUsedEntryHoldsItAnyMore) {
    for (const SInt32 sizes : {0, 40}) {
        SCOPED_TRACE(sizes);
        make(300);
        install(we);
        freecalls = 0;
        settext(std::string(100, 'a'));
        auto runat = [&](SInt32 offset) { return WEOffsetToRun(offset, we); };
        auto entryat = [&](SInt32 offset) { return westyleruns(werec(we))[runat(offset)].runIndex; };
        const SInt16 base = westylesread(werec(we))[entryat(0)].style.tsSize;
        for (SInt32 i = 0; i < sizes; ++i) {
            WEStyle st{};
            st.tsSize = SInt16(base + 1 + i);
            ASSERT_EQ(_WESetStyleRange(2 * i, 2 * i + 1, weDoSize, &st, we), noErr);
        }
        const Handle picture = insert(90);
        WEStyle bigger{};
        // Lies above base + 1 to base + 40, so no entry has this size yet and the picture's run
        // must move to another one.
        bigger.tsSize = SInt16(base + 100);
        ASSERT_EQ(_WESetStyleRange(90, 91, weDoSize, &bigger, we), noErr);
        check();
        EXPECT_EQ(freecalls, 0);
        Handle at;
        ASSERT_EQ(WEGetObjectAtOffset(90, &at, we), noErr);
        EXPECT_EQ(at, picture);

        // A second used entry with the same picture, on the last character
        // (a run of its own).
        WEStyle red{};
        red.tsColor.red = 0x8000;
        ASSERT_EQ(_WESetStyleRange(100, 101, weDoColor, &red, we), noErr);
        WEStyle other = westylesread(werec(we))[entryat(90)].style;
        // The colour has to differ from the entry at 90, as an equal style would give back that
        // same entry and not a second one.
        other.tsColor = red.tsColor;
        SInt32 second = -1;
        ASSERT_EQ(_WENewStyle(&other, &second, we), noErr);
        // Points the last run at the new entry directly, so two characters with different entries
        // share one picture.
        _WEChangeStyleRun(runat(100), second, true, we);
        WESetSelection(90, 91, we);
        ASSERT_EQ(WEDelete(we), noErr);
        EXPECT_EQ(freecalls, 0);
        // The first deletion took out a character, so the last one is now at 99 and not at 100.
        WESetSelection(99, 100, we);
        ASSERT_EQ(WEDelete(we), noErr);
        EXPECT_EQ(freecalls, 1);
        check();
    }
}

// A soup holds each object of its range once, in the order of the text, at
// its offset from the range's start.
TEST_F(Objects, ASoupHoldsEveryObjectOfItsRange) {
    settext("abcdefghij");
    // The offsets go up, so a later insert does not move an earlier object. Each object's data is
    // its offset in digits, one byte or, for 12, two, so the walk below has to use the size in the
    // head.
    for (SInt32 at : {1, 4, 7, 8, 12}) insert(at, kindtest, std::to_string(at));
    const SInt32 length = WEGetTextLength(we);
    // Takes in empty ranges and those that reach the end of the text: with 15 characters, 136
    // ranges.
    for (SInt32 start = 0; start <= length; ++start)
        for (SInt32 end = start; end <= length; ++end) {
            SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
            std::vector<std::pair<SInt32, std::string>> want, got;
            for (SInt32 i = start; i < end; ++i) {
                Handle object;
                if (WEGetObjectAtOffset(i, &object, we) == noErr) {
                    Handle data = WEGetObjectDataHandle(object);
                    want.emplace_back(i - start, std::string(reinterpret_cast<const char*>(derefread(data)),
                                                             std::size_t(GetHandleSize(data))));
                }
            }
            Handle soup = NewHandle(0);
            ASSERT_EQ(WEStreamRange(start, end, FOUR_CHAR_CODE("SOUP"), 2, soup, we), noErr);
            const UInt8* p = derefread(soup);
            for (Size at = 0; at + 24 <= GetHandleSize(soup);) {
                const auto size = loadrec<UInt32>(p + at + 12);
                got.emplace_back(loadrec<SInt32>(p + at),
                                 std::string(reinterpret_cast<const char*>(p + at + 24), size));
                at += 24 + Size(size);
            }
            DisposeHandle(soup);
            EXPECT_EQ(got, want);
        }
}
