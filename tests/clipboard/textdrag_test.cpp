// The drop caret of text drags over a record shown in a window (its offsets,
// blinking, and the screen given back exactly when it goes), the drop hilite
// taken off without a trace, and the gathering of dropped text files and
// rich text into a scratch record.
#include "clipboard/draghilite.h"
#include "clipboard/dragstate.h"
#include "clipboard/textdrag.h"

#include "files/filelayer.h"
#include "platform/clock.h"
#include "platform/drag.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "tests/support/golden.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/namedpipe.h"
#include "tests/support/testsupport.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SInt16 courier = 22;  // 6 pixels a character at 10 points

std::string textof(WEReference we) {
    Handle h = WEGetText(we);
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

class DropCaret : public ::testing::Test {
protected:
    void SetUp() override {
        fonts::settestmode(true);
        host = testsupport::opendesktop();
        veldrag::reset();
        clearDragVars();
        const Rect content{40, 20, 240, 320};
        ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &content, &window), noErr);
        ShowWindow(window);
        SetPort(GetWindowPort(window));
        TextFont(courier);
        TextSize(10);
        // Eight characters a line: "alpha beta" wraps after its space.
        LongRect dest{10, 10, 10, 60}, view{10, 10, 110, 60};
        ASSERT_EQ(WENew(&dest, &view, 0, &we), noErr);
        gDrag.dragwindow = window;
        mainglobals.dragstate = kDragTrackingInWindow;
    }
    void TearDown() override {
        clearDragVars();
        WEDispose(we);
        DisposeWindow(window);
        veldrag::reset();
        testsupport::closedesktop(host);
    }
    void settext(const std::string& text) {
        Handle h = NewHandle(Size(text.size()));
        std::memcpy(deref(h), text.data(), text.size());
        ASSERT_EQ(WEUseText(h, we), noErr);
        ASSERT_EQ(WECalText(we), noErr);
        WEUpdate(RgnHandle(), we);
    }
    // The window's pixels now.
    images::PixelBuffer screen() {
        Rect bounds;
        GetPortBounds(GetWindowPort(window), &bounds);
        GWorldPtr world{};
        EXPECT_EQ(NewGWorld(&world, 32, &bounds, CTabHandle(), GDHandle(), 0), noErr);
        CopyBits(GetPortBitMapForCopyBits(GetWindowPort(window)), GetPortBitMapForCopyBits(world), &bounds, &bounds,
                 srcCopy, RgnHandle());
        images::PixelBuffer pixels = testsupport::capture(world);
        DisposeGWorld(world);
        return pixels;
    }

    std::unique_ptr<velhost::HeadlessHost> host;
    WindowRef window{};
    WEReference we;
};

TEST_F(DropCaret, OffsetUnderTheMouse) {
    settext("alpha beta\rgo\r");
    const SInt16 last = SInt16(10 + 3 * WEGetHeight(0, 1, we) + 2);
    struct row {
        const char* name;
        Point mouse;  // v, h
        SInt32 offset;
    } rows[] = {
        {"left half of a character", {12, 10 + 6 * 2 + 1}, 2},
        {"right half of a character", {12, 10 + 6 * 2 + 5}, 3},
        // Past the end of the wrapped first line: before the space that
        // ends it, not at the start of the next line.
        {"soft line break", {12, 58}, 5},
        {"second line", {12 + 12, 10 + 6 + 1}, 7},
        // The empty last line after the closing return, and below the text.
        {"empty last line", {last, 12}, 14},
        {"below the text", {100, 40}, 14},
        {"outside the view", {12, 70}, -1},
        {"above the view", {5, 20}, -1},
    };
    for (const row& r : rows) {
        gDrag.lastoffset = gDrag.caretoffset = -1;
        DoInsertCaret(r.mouse, Handle(), -1, we);
        EXPECT_EQ(gDrag.insertposition, r.offset) << r.name;
        erasedropcaret(we);
    }
}

TEST_F(DropCaret, BlinksAndLeavesTheScreenAsItWas) {
    settext("alpha beta\rgo\r");
    velclock::setmode(velclock::Mode::manual);
    const images::PixelBuffer before = screen();
    DoInsertCaret(Point{12, 23}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, 2);
    EXPECT_NE(screen().pixels, before.pixels);
    // Resting past the caret time hides it; once more shows it again.
    velclock::advance(GetCaretTime() + 1);
    DoInsertCaret(Point{12, 23}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, -1);
    EXPECT_EQ(screen().pixels, before.pixels);
    velclock::advance(GetCaretTime() + 1);
    DoInsertCaret(Point{12, 23}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, 2);
    // Moving redraws it at the new offset; leaving the text takes it away.
    DoInsertCaret(Point{24, 17}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, 7);
    DoInsertCaret(Point{12, 70}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, -1);
    EXPECT_EQ(gDrag.insertposition, -1);
    EXPECT_EQ(screen().pixels, before.pixels);
    // The caret on the empty last line goes too.
    DoInsertCaret(Point{SInt16(10 + 3 * WEGetHeight(0, 1, we) + 2), 12}, Handle(), -1, we);
    EXPECT_EQ(gDrag.caretoffset, 14);
    erasedropcaret(we);
    EXPECT_EQ(screen().pixels, before.pixels);
}

TEST_F(DropCaret, HiliteBandsGoWithoutATrace) {
    settext("alpha beta");
    const images::PixelBuffer before = screen();
    spot first{}, second{};
    first.style = second.style = 300;
    first.rect = Rect{5, 5, 60, 80};
    second.rect = Rect{70, 5, 130, 80};
    HiliteDragField(DragRef(), first);
    EXPECT_NE(screen().pixels, before.pixels);
    // Moving to another field puts the first one's pixels back first.
    HiliteDragField(DragRef(), second);
    HiliteDragTarget(DragRef(), second);
    myHideDragHilite();
    EXPECT_EQ(screen().pixels, before.pixels);
}

// What a receive handler of the window gathered from a drop.
WEReference gathering;
OSErr gathered = 1;
OSErr gatherrich(WindowRef, void*, DragRef drag) {
    gathered = CollectOneRTFItemIntoWERec(drag, 1, gathering);
    return noErr;
}

TEST_F(DropCaret, ControlKeyTakesRichTextAsItsSource) {
    const std::string rtf = "{\\rtf1\r\nplain}";
    struct row {
        UInt16 modifiers;
        std::string text;
    } rows[] = {
        {0, "plain"},
        {controlKey, "{\\rtf1\rplain}"},
    };
    for (const row& r : rows) {
        WESetSelection(0, WEGetTextLength(we), we);
        EXPECT_EQ(WEDelete(we), noErr);
        DragRef drag;
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("RTF "), rtf.data(), Size(rtf.size()), 0), noErr);
        ASSERT_EQ(InstallReceiveHandler(&gatherrich, window, nullptr), noErr);
        gathering = we;
        gathered = 1;
        const Point from{100, 100}, to{120, 140};
        host->drag(from, to, 4, r.modifiers);
        EventRecord event{mouseDown, 0, 0, from, r.modifiers};
        EXPECT_EQ(TrackDrag(drag, &event, RgnHandle()), noErr);
        while (host->stepsleft()) velevents::pump(0);
        EXPECT_EQ(gathered, noErr);
        EXPECT_EQ(textof(we), r.text) << r.modifiers;
        RemoveReceiveHandler(&gatherrich, window);
        DisposeDrag(drag);
    }
}

OSErr gatherplain(WindowRef, void*, DragRef drag) {
    gathered = CollectOneDraggedTextItem(drag, 1, gathering);
    return noErr;
}

// A text file whose resource fork holds a style scrap: with the control key
// its bytes come in raw, in the scrap's style.
TEST_F(DropCaret, ControlKeyTakesAFilesOwnStyles) {
    testsupport::TempDir dir;
    testsupport::writefile(dir / "styled.txt", {'H', 'i'});
    SInt16 vref = 0;
    SInt32 dirid = 0;
    ASSERT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr);
    FSRef ref;
    ASSERT_EQ(FSMakeFSRefPlain(vref, dirid, reinterpret_cast<ConstStr255Param>("\x0astyled.txt"), &ref), noErr);
    HFSUniStr255 fork{};
    ASSERT_EQ(FSGetResourceForkName(&fork), noErr);
    ASSERT_EQ(FSCreateResourceFork(&ref, fork.length, fork.unicode, 0), noErr);
    SInt16 refnum = -1;
    ASSERT_EQ(FSOpenResourceFile(&ref, fork.length, fork.unicode, fsRdWrPerm, &refnum), noErr);
    // One element, big-endian: from 0, height 12, ascent 10, font 22, bold, size 10, black.
    const UInt8 scrap[] = {0, 1, 0, 0, 0, 0, 0, 12, 0, 10, 0, 22, bold, 0, 0, 10, 0, 0, 0, 0, 0, 0};
    Handle styl = NewHandle(sizeof scrap);
    std::memcpy(deref(styl), scrap, sizeof scrap);
    const SInt16 saved = CurResFile();
    UseResFile(refnum);
    AddResource(styl, FOUR_CHAR_CODE("styl"), 128, reinterpret_cast<ConstStr255Param>("\x00"));
    CloseResFile(refnum);
    UseResFile(saved);

    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    HFSFlavor file{};
    file.fileType = FOUR_CHAR_CODE("ttxt");
    file.vRefNum = vref;
    file.parID = dirid;
    std::memcpy(file.name, "\x0astyled.txt", 11);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, sizeof file, 0), noErr);
    ASSERT_EQ(InstallReceiveHandler(&gatherplain, window, nullptr), noErr);
    gathering = we;
    gathered = 1;
    const Point from{100, 100}, to{120, 140};
    host->drag(from, to, 4, controlKey);
    EventRecord event{mouseDown, 0, 0, from, controlKey};
    EXPECT_EQ(TrackDrag(drag, &event, RgnHandle()), noErr);
    while (host->stepsleft()) velevents::pump(0);
    RemoveReceiveHandler(&gatherplain, window);
    DisposeDrag(drag);
    EXPECT_EQ(gathered, noErr);
    EXPECT_EQ(textof(we), "Hi");
    WERunInfo run{};
    WEGetRunInfo(0, &run, we);
    EXPECT_EQ(run.runStyle.tsFace, bold);
}

// Files dropped as 'hfs ' items, gathered into a scratch record.
class DroppedFiles : public ::testing::Test {
protected:
    void SetUp() override {
        veldrag::reset();
        clearDragVars();
        ASSERT_EQ(NewDrag(&drag), noErr);
        const LongRect none{0, 0, 0, 0};
        ASSERT_EQ(WENew(&none, &none, 0, &we), noErr);
        ASSERT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr);
    }
    void TearDown() override {
        WEDispose(we);
        DisposeDrag(drag);
        clearDragVars();
        veldrag::reset();
    }
    // A file of the bytes dropped as item 1 with the type.
    void dropfile(const std::string& name, const std::string& bytes, OSType type) {
        testsupport::writefile(dir / name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
        HFSFlavor file{};
        file.fileType = type;
        file.vRefNum = vref;
        file.parID = dirid;
        file.name[0] = UInt8(name.size());
        std::memcpy(file.name + 1, name.data(), name.size());
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, sizeof file, 0), noErr);
    }

    testsupport::TempDir dir;
    SInt16 vref = 0;
    SInt32 dirid = 0;
    DragRef drag;
    WEReference we;
};

TEST_F(DroppedFiles, TextFilesArriveAsText) {
    const std::string utf16le("A\0B\0\r\0C\0", 8);
    // A header whose count runs past the file reads only what the file holds.
    const std::string txtn = std::string("\0\0\0\0utxt\x7F\xFF\xFF\xFF", 12) + "tail";
    const std::string counted = std::string("\0\0\0\0utxt\0\0\0\2", 12) + "tail";
    struct row {
        const char* name;
        std::string bytes;
        OSType type;
        std::string text;
    } rows[] = {
        {"le.txt", utf16le, FOUR_CHAR_CODE("TEXT"), "AB\rC"},
        {"crlf.txt", "one\r\ntwo\nthree", 0, "one\rtwo\rthree"},
        {"utf8.txt", "caf\xC3\xA9", FOUR_CHAR_CODE("TEXT"), "caf\x8E"},
        {"long.txtn", txtn, FOUR_CHAR_CODE("TEXT"), "tail"},
        {"short.txtn", counted, FOUR_CHAR_CODE("TEXT"), "ta"},
        // Not text: nothing is inserted and nothing fails.
        {"picture.pict", "not a picture", FOUR_CHAR_CODE("PICT"), ""},
    };
    for (const row& r : rows) {
        ASSERT_EQ(DisposeDrag(drag), noErr);
        ASSERT_EQ(NewDrag(&drag), noErr);
        WESetSelection(0, WEGetTextLength(we), we);
        EXPECT_EQ(WEDelete(we), noErr);
        dropfile(r.name, r.bytes, r.type);
        EXPECT_EQ(CollectOneDraggedTextItem(drag, 1, we), noErr) << r.name;
        EXPECT_EQ(textof(we), r.text) << r.name;
    }
    // A binary property list comes as its XML text.
    ASSERT_EQ(DisposeDrag(drag), noErr);
    ASSERT_EQ(NewDrag(&drag), noErr);
    WESetSelection(0, WEGetTextLength(we), we);
    EXPECT_EQ(WEDelete(we), noErr);
    const std::string binary("bplist00Rhi\x08\0\0\0\0\0\0\1\1\0\0\0\0\0\0\0\1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\x0B", 44);
    dropfile("list.plist", binary, FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(CollectOneDraggedTextItem(drag, 1, we), noErr);
    const std::string xml = textof(we);
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
    EXPECT_NE(xml.find("<string>hi</string>"), std::string::npos) << xml;
}

// A named pipe dropped as a text, rich text or picture file is refused at
// once: opening it would wait for a writer for ever.
TEST_F(DroppedFiles, NamedPipesAreRefusedWithoutWaiting) {
    const struct {
        const char* name;
        OSType type;
        OSErr (*collect)(DragRef, UInt16, WEReference);
    } rows[] = {
        {"pipe.txt", FOUR_CHAR_CODE("TEXT"), CollectOneDraggedTextItem},
        {"pipe.rtf", FOUR_CHAR_CODE("RTF "), CollectOneRTFItemIntoWERec},
    };
    for (const auto& r : rows) {
        ASSERT_EQ(DisposeDrag(drag), noErr);
        ASSERT_EQ(NewDrag(&drag), noErr);
        ASSERT_EQ(::mkfifo((dir / r.name).c_str(), 0600), 0);
        HFSFlavor file{};
        file.fileType = r.type;
        file.vRefNum = vref;
        file.parID = dirid;
        file.name[0] = UInt8(std::strlen(r.name));
        std::memcpy(file.name + 1, r.name, file.name[0]);
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), flavorTypeHFS, &file, sizeof file, 0), noErr);
        OSErr err = noErr;
        EXPECT_TRUE(testsupport::returnswithoutwaiting(dir / r.name, [&] { err = r.collect(drag, 1, we); })) << r.name;
        EXPECT_NE(err, noErr) << r.name;
        EXPECT_EQ(textof(we), "") << r.name;
    }
}

TEST_F(DroppedFiles, ItemsAppendInOrder) {
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("TEXT"), "first ", 6, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(2), FOUR_CHAR_CODE("TEXT"), "second", 6, 0), noErr);
    EXPECT_EQ(CollectOneDraggedTextItem(drag, 1, we), noErr);
    EXPECT_EQ(CollectOneDraggedTextItem(drag, 2, we), noErr);
    EXPECT_EQ(textof(we), "first second");
    // An item that is neither text nor a file fails.
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(3), FOUR_CHAR_CODE("PICT"), "x", 1, 0), noErr);
    EXPECT_NE(CollectOneDraggedTextItem(drag, 3, we), noErr);
}

TEST_F(DroppedFiles, RichText) {
    const std::string rtf = "{\\rtf1\\ansi {\\b Bold} plain}";
    struct row {
        const char* name;
        bool asfile;
        std::string text;
    } rows[] = {
        {"rtf flavour", false, "Bold plain"},
        {"doc.rtf", true, "Bold plain"},
    };
    for (const row& r : rows) {
        ASSERT_EQ(DisposeDrag(drag), noErr);
        ASSERT_EQ(NewDrag(&drag), noErr);
        WESetSelection(0, WEGetTextLength(we), we);
        EXPECT_EQ(WEDelete(we), noErr);
        if (r.asfile) dropfile(r.name, rtf, FOUR_CHAR_CODE("RTF "));
        else ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), FOUR_CHAR_CODE("RTF "), rtf.data(), Size(rtf.size()), 0), noErr);
        EXPECT_EQ(CollectOneRTFItemIntoWERec(drag, 1, we), noErr) << r.name;
        EXPECT_EQ(textof(we), r.text) << r.name;
    }
    // A plain text file contributes nothing to rich text.
    ASSERT_EQ(DisposeDrag(drag), noErr);
    ASSERT_EQ(NewDrag(&drag), noErr);
    dropfile("plain.txt", "words", FOUR_CHAR_CODE("TEXT"));
    EXPECT_EQ(CollectOneRTFItemIntoWERec(drag, 1, we), noErr);
    EXPECT_EQ(textof(we), "Bold plain");
}

} // namespace
