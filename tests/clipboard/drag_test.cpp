// The drag state, the handlers' installation, the drop hilite, the
// "mouseDrop" verdicts, the kinds of dragged items, the shape test of drop
// targets and the drag data scripts read.
#include "clipboard/dragflavors.h"
#include "clipboard/draghandlers.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragstate.h"

#include "files/filelayer.h"
#include "platform/drag.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "tests/support/headlessdesktop.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first character lands in the highest byte. Exactly four are read, so a short code needs its
// padding, as in "hfs ". The casts to UInt8 keep characters above 127 from setting the bits above
// them.
OSType code(const char* s) {
    return OSType(UInt8(s[0])) << 24 | OSType(UInt8(s[1])) << 16 | OSType(UInt8(s[2])) << 8 | UInt8(s[3]);
}

// Takes over the handle and disposes it, so a result can be read only once. An empty handle reads
// as empty text.
std::string textof(Handle h) {
    std::string s;
    if (h) s.assign(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
    DisposeHandle(h);
    return s;
}

struct dragfixture : ::testing::Test {
    DragRef drag;
    // The drag manager and the drag variables are shared by the whole process, so both are cleared
    // before and after each test.
    void SetUp() override {
        veldrag::reset();
        clearDragVars();
        ASSERT_EQ(NewDrag(&drag), noErr);
    }
    void TearDown() override {
        DisposeDrag(drag);
        clearDragVars();
        veldrag::reset();
    }
    // Calling this again with the same item number gives that item another flavor, as item 1 gets
    // both "TEXT" and "utxt" below.
    void add(UInt32 item, const char* type, const std::string& data) {
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(item), code(type), data.data(), Size(data.size()), 0), noErr);
    }
    // A size below the record's own makes a cut-off flavor. The name is copied without a check, so
    // it must fit the record's 63 characters.
    void addfile(UInt32 item, OSType type, OSType creator, const std::string& name, SInt16 vref = 0,
                 SInt32 dirid = 0, Size size = Size(sizeof(HFSFlavor))) {
        HFSFlavor file{};
        file.fileType = type;
        file.fileCreator = creator;
        file.vRefNum = vref;
        file.parID = dirid;
        file.name[0] = UInt8(name.size());
        std::memcpy(file.name + 1, name.data(), name.size());
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(item), flavorTypeHFS, &file, size, 0), noErr);
    }
};

using DragData = dragfixture;

TEST_F(DragData, FlavorsOfItemsAsScriptsReadThem) {
    add(1, "TEXT", "hello");
    add(1, "utxt", std::string("\0h", 2));
    addfile(2, 0, FOUR_CHAR_CODE("ttxt"), "notes");
    addfile(3, FOUR_CHAR_CODE("PICT"), 0, "pic");
    // The name starts at byte 16 of the record, so 18 bytes hold its length, 3, and only the first
    // of its characters.
    addfile(4, FOUR_CHAR_CODE("TEXT"), FOUR_CHAR_CODE("ttxt"), "cut", 0, 0, 18);  // shorter than its name
    {
        // Longer than the record, with a name length past the record's 63
        // characters: the name would run off the record.
        std::string data(300, 'n');
        HFSFlavor file{};
        file.fileType = FOUR_CHAR_CODE("TEXT");
        file.fileCreator = FOUR_CHAR_CODE("ttxt");
        file.name[0] = 200;
        // 17 bytes are the fields before the name and the length byte of 200. The 'n's after them
        // do supply 200 characters, so only a check against the record's own limit can refuse this
        // item.
        std::memcpy(data.data(), &file, 17);
        add(5, "hfs ", data);
    }
    struct row {
        SInt16 item;
        const char* flavor;
        bool typeform;
        std::string expected;
    } rows[] = {
        {1, "TEXT", false, "hello"},
        {1, "utxt", false, std::string("\0h", 2)},
        {0, "TEXT", false, ""},
        {6, "TEXT", false, ""},
        {1, "PICT", false, "Error -1852"},
        {2, "hfs ", true, ",ttxt"},
        {3, "hfs ", true, "PICT,"},
        {4, "hfs ", true, "Error -1854"},
        {5, "hfs ", true, "Error -1854"},
        {5, "hfs ", false, "Error -1854"},
    };
    // Items count from 1: 0 and 6 name no item and read as empty text, whereas a flavor that an
    // existing item lacks reads as an error number. In type form a zero type or creator leaves its
    // side of the comma blank, as in ",ttxt" and "PICT,".
    for (const row& r : rows)
        EXPECT_EQ(textof(GetDragData(drag, r.item, code(r.flavor), r.typeform)), r.expected)
            << r.item << " " << r.flavor;
    EXPECT_EQ(textof(GetDragData(DragRef(), 1, FOUR_CHAR_CODE("TEXT"), false)), "DragReference is empty!");
}

TEST_F(DragData, FilePathOfADroppedFile) {
    testsupport::TempDir dir;
    testsupport::writefile(dir / "dropped.txt", {'x'});
    SInt16 vref;
    SInt32 dirid;
    // The flavor names a file by volume, folder id and name, so the temporary folder is first
    // turned into the first two.
    ASSERT_EQ(fsfolderid(dir.path().string(), &vref, &dirid), noErr);
    addfile(1, FOUR_CHAR_CODE("TEXT"), 0, "dropped.txt", vref, dirid);
    const std::string path = textof(GetDragData(drag, 1, flavorTypeHFS, false));
    // Checked first because the subtraction below would wrap around for a path shorter than the 12
    // characters of ":dropped.txt".
    ASSERT_GE(path.size(), std::string(":dropped.txt").size());
    EXPECT_EQ(path.substr(path.size() - 12), ":dropped.txt");
}

TEST(DropVerdicts, StatusAndResultDecide) {
    // The caller owns the handle and disposes it at the end of each row.
    auto text = [](const char* s) {
        Handle h{};
        EXPECT_EQ(PtrToHand(s, &h, Size(std::strlen(s))), noErr);
        return h;
    };
    struct row {
        OSErr status;
        SInt16 word;  // the verdict word a handler ended with
        const char* result;
        dropverdict verdict;
        bool favorite;
    } rows[] = {
        {-998, 2001, "", dropverdict::perform, true},       // accept
        {-998, 2084, "", dropverdict::taken, true},         // ignore
        {-998, 2155, "", dropverdict::refused, false},      // refuse
        {-998, 0, "", dropverdict::refused, false},         // exit to top
        {0, 0, "", dropverdict::perform, true},
        {0, 0, "TRUE", dropverdict::taken, true},
        {0, 0, "true", dropverdict::taken, true},
        {0, 0, "false", dropverdict::perform, true},
        {0, 0, "truely", dropverdict::perform, true},
        {19, 0, "true", dropverdict::scripterror, false},   // a script error
    };
    for (const row& r : rows) {
        // Set before the call because readverdict is given only the status and the result: the
        // rows with status -998 differ in nothing but this word.
        mainglobals.dropflag3128 = r.word;
        Handle result = text(r.result);
        // With status -998 the word decides, with 0 the result text does, and 19 is a script error
        // even when the result says "true". The text must be the whole word in any capitals, so
        // "truely" still performs the drop.
        const dropverdict v = readverdict(r.status, result);
        EXPECT_EQ(v, r.verdict) << r.status << " " << r.word << " " << r.result;
        EXPECT_EQ(favoritetaken(v), r.favorite) << r.status << " " << r.word << " " << r.result;
        DisposeHandle(result);
    }
    // The word lives in the shared globals and would otherwise carry over into later tests.
    mainglobals.dropflag3128 = 0;
}

using DragKinds = dragfixture;

TEST_F(DragKinds, ItemsByTheirFlavors) {
    add(1, "TEXT", "t");
    add(1, "RTF ", "{\\rtf1 x}");
    add(2, "PICT", "p");
    addfile(3, FOUR_CHAR_CODE("TEXT"), 0, "a");
    addfile(4, FOUR_CHAR_CODE("RTF "), 0, "b");
    addfile(5, FOUR_CHAR_CODE("HTML"), 0, "c");
    // Folders count by their name: this one ends in .RTFD and is taken as rich text, while the
    // plain one of item 7 is no kind at all.
    addfile(6, FOUR_CHAR_CODE("fold"), 0, "Letter.RTFD");
    addfile(7, FOUR_CHAR_CODE("fold"), 0, "Folder");
    addfile(8, FOUR_CHAR_CODE("PICT"), 0, "d");
    addfile(9, FOUR_CHAR_CODE("APPL"), 0, "e");
    add(10, "MooV", "m");
    const FlavorType text = FOUR_CHAR_CODE("TEXT"), rich = FOUR_CHAR_CODE("RTF "), pict = FOUR_CHAR_CODE("PICT");
    struct row {
        UInt32 item;
        // The circumstances that change the verdict for the same item: a drag from inside the
        // player, the control key and tool 605.
        bool inside, control, tool605;
        FlavorType kind;
    } rows[] = {
        {1, false, false, false, rich},  // rich text from another program first
        {1, true, false, false, text},   // inside the player it counts as text
        {2, false, false, false, pict},
        {2, false, false, true, 0},      // tool 605 takes no pictures
        {3, false, false, false, text},
        {4, false, false, false, rich},
        {5, false, false, false, rich},
        {5, false, true, false, text},   // control: HTML as plain text
        {6, false, false, false, rich},
        {7, false, false, false, 0},
        {8, false, false, false, pict},
        {8, false, false, true, 0},
        {9, false, false, false, 0},
        {9, false, true, false, text},   // control: any file as text
        {10, false, false, false, 0},
    };
    // Item 1 holds plain text first and rich text second, yet gives rich text when it comes from
    // outside, so the order of adding does not decide. A kind of 0 means that the item is not
    // usable, as with the application file of item 9 unless control is down.
    for (const row& r : rows)
        EXPECT_EQ(classifydragitem(drag, DragItemRef(r.item), r.inside, r.control, r.tool605), r.kind)
            << r.item << " inside " << r.inside << " control " << r.control << " 605 " << r.tool605;
}

TEST(DragState, HandlersInstalledOnceAndClearedState) {
    veldrag::reset();
    // Kept so that the shared settings can be put back at the end of the test.
    const SInt16 had = mainglobals.hasdragmgr, allowed = mainglobals.allowdnd;
    mainglobals.hasdragmgr = 1;
    mainglobals.allowdnd = 1;
    EXPECT_EQ(MyInitDragManager(), noErr);
    EXPECT_EQ(MyInitDragManager(), duplicateHandlerErr);  // already there
    // The setting is changed before each call: 0 ahead of removing the handlers, 1 ahead of
    // installing them.
    mainglobals.allowdnd = 0;
    EXPECT_EQ(MyKillDragManager(), noErr);
    EXPECT_EQ(MyKillDragManager(), noErr);  // nothing left to remove
    // Asks the drag manager itself. Both kill calls report noErr, so their results alone would not
    // show that the handler is gone.
    EXPECT_EQ(RemoveTrackingHandler(MyDefaultTrackingHandler, WindowRef()), handlerNotFoundErr);
    mainglobals.allowdnd = 1;
    EXPECT_EQ(MyInitDragManager(), noErr);  // off and on again installs anew
    mainglobals.allowdnd = 0;
    EXPECT_EQ(MyKillDragManager(), noErr);

    // Every value set here differs from the cleared one, so each check below fails if its field is
    // left alone. The positions and the target clear to -1 and the flavor to four spaces, not to
    // 0.
    gDrag.insertposition = 12;
    gDrag.caretoffset = 3;
    gDrag.targetidx = 2;
    gDrag.dragflavor = FOUR_CHAR_CODE("TEXT");
    gDrag.canaccept = true;
    mainglobals.dropping = 1;
    mainglobals.dropflag3128 = 2001;
    clearDragVars();
    EXPECT_EQ(gDrag.insertposition, -1);
    EXPECT_EQ(gDrag.caretoffset, -1);
    EXPECT_EQ(gDrag.targetidx, -1);
    EXPECT_EQ(gDrag.dragflavor, FOUR_CHAR_CODE("    "));
    EXPECT_FALSE(gDrag.canaccept);
    EXPECT_EQ(mainglobals.dropping, 0);
    EXPECT_EQ(mainglobals.dropflag3128, 0);
    mainglobals.hasdragmgr = had;
    mainglobals.allowdnd = allowed;
    veldrag::reset();
}

class DragHilite : public ::testing::Test {
protected:
    std::unique_ptr<velhost::HeadlessHost> host;
    WindowRef window{};
    void SetUp() override {
        host = testsupport::opendesktop();
        // 100 rows of 200 pixels, which the stripes below cover from edge to edge on every second
        // row.
        const Rect bounds{60, 60, 160, 260};
        window = NewCWindow(nullptr, &bounds, reinterpret_cast<ConstStr255Param>("\x01w"), true, 0,
                            WindowRef(), false, 0);
        ASSERT_TRUE(window);
        SetPort(GetWindowPort(window));
        // Stripes, so that a band put back in the wrong place shows.
        for (SInt16 y = 0; y < 100; y += 2) {
            MoveTo(0, y);
            LineTo(199, y);
        }
        clearDragVars();
        gDrag.dragwindow = window;
        // Bands are drawn only in this step of a drag, so it is set after clearDragVars has reset
        // the state.
        mainglobals.dragstate = kDragTrackingInWindow;
    }
    void TearDown() override {
        // Takes off a band still shown and therefore has to run while the window exists. The
        // window in turn goes before the desktop it stands on.
        clearDragVars();
        DisposeWindow(window);
        testsupport::closedesktop(host);
    }
    // A copy of the port's whole pixel memory, row padding included, so two results compare equal
    // only if no byte differs.
    std::vector<UInt8> pixels() {
        PixMapHandle pm = GetPortPixMap(GetWindowPort(window));
        Rect r;
        GetPortBounds(GetWindowPort(window), &r);
        const SInt32 rowbytes = GetPixRowBytes(pm);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        return std::vector<UInt8>(base, base + std::size_t(rowbytes) * std::size_t(r.bottom - r.top));
    }
    void show(const Rect& r, bool inside) {
        ScopedRgn rgn;
        RectRgn(rgn, &r);
        // The drag reference is a made-up number; no drag is created for these tests.
        myShowDragHilite(DragRef(0x6E001), rgn, inside);
    }
};

TEST_F(DragHilite, BandsComeOffLeavingThePixelsAsTheyWere) {
    const std::vector<UInt8> before = pixels();
    show(Rect{10, 10, 40, 60}, true);
    EXPECT_NE(pixels(), before);
    // Moving to another target restores the first band before drawing the second.
    show(Rect{50, 100, 90, 190}, false);
    // Compared below with the same band drawn on a clean window: if they are equal, nothing of the
    // first band was left behind.
    const std::vector<UInt8> second = pixels();
    myHideDragHilite();
    EXPECT_EQ(pixels(), before);
    show(Rect{50, 100, 90, 190}, false);
    EXPECT_EQ(pixels(), second);
    clearDragVars();  // a band still shown goes with the drag state
    EXPECT_EQ(pixels(), before);
    // Outside the in-window step nothing is drawn.
    mainglobals.dragstate = kDragTrackingEnterWindow;
    // This starts from a window without a band, so the unchanged pixels show that the call drew
    // nothing.
    show(Rect{10, 10, 40, 60}, true);
    EXPECT_EQ(pixels(), before);
}

TEST_F(DragHilite, ATargetsBandFollowsItsShape) {
    // Each part has the same rectangle, rows 20 to 79 and columns 20 to 99, so the points in the
    // table differ only in their side of its top edge: row 18 lies above it, rows 22 and 23 below.
    auto part = [](UInt16 style, bool filled, SInt16 pen) {
        spot s{};
        s.style = style;
        s.flags = 1;
        s.rect = Rect{20, 20, 80, 100};
        s.draw[spotfield::showfill] = filled;
        s.draw[spotfield::showpen] = 1;
        s.pen[0] = s.pen[1] = pen;
        return s;
    };
    struct row {
        const char* what;
        spot s;
        Point pt;  // v, h
        bool painted;
    } rows[] = {
        // a framed oval: inside its outline, nothing around its rectangle
        {"oval inside", part(102, false, 1), {23, 60}, true},
        {"oval around", part(102, false, 1), {18, 60}, false},
        // a filled rectangle: around it
        {"filled around", part(100, true, 1), {18, 60}, true},
        {"filled inside", part(100, true, 1), {22, 60}, false},
        // a rectangle showing its frame only: inside the frame
        {"framed inside", part(100, false, 2), {23, 60}, true},
        {"framed around", part(100, false, 2), {18, 60}, false},
    };
    PixMapHandle pm = GetPortPixMap(GetWindowPort(window));
    // The depth is turned into bytes for each pixel and would come out as 0 on a screen of fewer
    // than 8 bits, so the test needs at least that.
    const std::size_t rowbytes = std::size_t(GetPixRowBytes(pm)), depth = std::size_t(GetPixDepth(pm)) / 8;
    for (const row& r : rows) {
        const std::vector<UInt8> before = pixels();
        HiliteDragTarget(DragRef(0x6E001), r.s);
        const std::vector<UInt8> after = pixels();
        // Byte offset of the tested pixel: whole rows down, then pixels across. At 4 bytes a
        // pixel, column 60 lies 240 bytes into its row.
        const std::size_t at = rowbytes * std::size_t(r.pt.v) + depth * std::size_t(r.pt.h);
        EXPECT_EQ(std::memcmp(&before[at], &after[at], depth) != 0, r.painted) << r.what;
        // The band comes off before the next row takes its own picture of the pixels, so the bands
        // do not add up.
        myHideDragHilite();
    }
}

TEST(DropTargets, PointsOnTheShapesOfParts) {
    auto part = [](UInt16 style, Rect r, bool visible = true) {
        spot s{};
        s.style = style;
        // The class follows from the style's range: 207 gives 1, 300 gives 2 and anything below
        // 200 gives 0.
        s.cls = style >= 300 ? 2 : style >= 200 ? 1 : 0;
        s.rect = r;
        s.flags = visible ? 1 : 0;
        s.pen[0] = s.pen[1] = 1;
        return s;
    };
    // A line between two points (v, h), its rectangle taking the pen's pixel,
    // and an arc of its oval.
    auto line = [&](Point from, Point to) {
        // The far edges are one past the larger coordinates: a line from {10, 10} to {10, 90} gets
        // the rectangle {10, 10, 11, 91}, which would be empty without the extra pixel.
        spot s = part(103, Rect{std::min(from.v, to.v), std::min(from.h, to.h), SInt16(std::max(from.v, to.v) + 1),
                                SInt16(std::max(from.h, to.h) + 1)});
        // The end points are stored as well because the rectangle is the same for both diagonals
        // and cannot tell which way the line runs.
        setspotline(s, from, to);
        return s;
    };
    // Stores the start angle and the extent besides the full oval. With 300 and 120 the arc ends
    // at 420, that is 60 degrees, so a hit test has to carry the angle past 360 to find 10 degrees
    // inside.
    auto arc = [&](Rect oval, SInt16 start, SInt16 angle) {
        spot s = part(107, oval);
        setspotarea(s, 0, start);
        setspotarea(s, 2, angle);
        setspotoval(s, oval);
        return s;
    };
    // The point {9, 9} is one pixel off the corner and within the tolerance, {7, 50} is three
    // above the top and beyond it. {11, 11} lies in the rectangle but outside the oval inscribed
    // in it.
    const Rect box{10, 10, 50, 90};  // top, left, bottom, right
    struct row {
        spot s;
        Point pt;  // v, h
        // With showinvisible set, a hidden part is hit like a visible one; the two hidden rows
        // differ only in this.
        bool showinvisible, inside;
    } rows[] = {
        {part(100, box), {9, 9}, false, true},      // 2 pixels of tolerance
        {part(100, box), {7, 50}, false, false},
        {part(100, box, false), {20, 20}, false, false},  // hidden
        {part(100, box, false), {20, 20}, true, true},
        {part(102, box), {11, 11}, false, false},   // the oval's corner
        {part(102, box), {30, 50}, false, true},
        {line({10, 10}, {10, 90}), {12, 50}, false, true},  // near a line of pen 1
        {line({10, 10}, {10, 90}), {16, 50}, false, false},
        // a line rising to the right is hit along itself, not along the
        // other diagonal of its rectangle
        {line({90, 10}, {10, 90}), {20, 80}, false, true},
        {line({90, 10}, {10, 90}), {20, 20}, false, false},
        // an arc from 300 over 120 degrees goes round past 12 o'clock
        {arc(Rect{10, 10, 90, 90}, 300, 120), {20, 55}, false, true},  // at 10 degrees
        {arc(Rect{10, 10, 90, 90}, 300, 120), {78, 40}, false, false},  // at 200 degrees
        {part(207, box), {11, 11}, false, false},
        {part(300, box), {9, 9}, false, false},     // fields take no tolerance
        {part(300, box), {10, 10}, false, true},
        {part(208, box), {20, 20}, false, false},
        {part(50, box), {20, 20}, false, false},
    };
    // The last two rows, styles 208 and 50, are not hit even at a point well within their
    // rectangle, so for them the style alone rules a part out.
    for (const row& r : rows)
        EXPECT_EQ(lowinsidespot(r.s, r.pt, r.showinvisible), r.inside)
            << r.s.style << " at " << r.pt.v << "," << r.pt.h;
}

} // namespace
