// The Drag Manager: promised flavors, flavors held big-endian, and the
// tracking and receive messages of a drag across two windows.
#include "platform/drag.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "tests/desktop/desktoptest.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace desktoptest;

constexpr FourCharCode textflavor = FOUR_CHAR_CODE("TEXT");
constexpr FourCharCode wordflavor = FOUR_CHAR_CODE("tWRD");  // 16-bit words, swapped on the way

OSStatus swapwords(OSType, OSType, SInt16, void* data, Size size, bool) {
    auto* p = static_cast<UInt8*>(data);
    for (Size i = 0; i + 1 < size; i += 2) std::swap(p[i], p[i + 1]);
    return noErr;
}

int sends = 0;
OSErr sendtext(FlavorType type, void*, DragItemRef item, DragRef drag) {
    ++sends;
    return SetDragItemFlavorData(drag, item, type, "promised", 8, 0);
}

class DragManager : public Desktop {};

TEST_F(DragManager, FlavorsPromisedAndConverted) {
    RegisterScrapFlavorConverter(wordflavor, &swapwords);
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    const UInt16 words[2] = {0x0102, 0x0304};
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(7), textflavor, nullptr, 0, 0), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(7), wordflavor, words, sizeof words, flavorSenderOnly), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(7), wordflavor, words, sizeof words, 0), duplicateFlavorErr);
    ASSERT_EQ(SetDragSendProc(drag, &sendtext, nullptr), noErr);

    UInt16 count = 0;
    DragItemRef item = 0;
    EXPECT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 1, &item), noErr);
    EXPECT_EQ(item, DragItemRef(7));
    EXPECT_EQ(GetDragItemReferenceNumber(drag, 2, &item), badDragItemErr);
    FlavorFlags flags = 0;
    EXPECT_EQ(GetFlavorFlags(drag, DragItemRef(7), wordflavor, &flags), noErr);
    EXPECT_EQ(flags, flavorSenderOnly);
    EXPECT_EQ(GetFlavorFlags(drag, DragItemRef(7), FOUR_CHAR_CODE("PICT"), &flags), badDragFlavorErr);

    // The promise is kept once, when first asked.
    sends = 0;
    char buffer[16] = {};
    Size size = sizeof buffer;
    EXPECT_EQ(GetFlavorData(drag, DragItemRef(7), textflavor, buffer, &size, 0), noErr);
    EXPECT_EQ(std::string(buffer, std::size_t(size)), "promised");
    size = 4;
    EXPECT_EQ(GetFlavorData(drag, DragItemRef(7), textflavor, buffer, &size, 4), noErr);
    EXPECT_EQ(std::string(buffer, std::size_t(size)), "ised");
    EXPECT_EQ(sends, 1);

    // Words come back in host order, whatever order they travel in.
    UInt16 back[2] = {};
    size = sizeof back;
    EXPECT_EQ(GetFlavorData(drag, DragItemRef(7), wordflavor, back, &size, 0), noErr);
    EXPECT_EQ(back[0], 0x0102);
    EXPECT_EQ(back[1], 0x0304);
    EXPECT_EQ(DisposeDrag(drag), noErr);
    EXPECT_EQ(DisposeDrag(drag), badDragRefErr);
}

// Items keep the order they were made in and are found by the reference
// their sender gave, whatever the numbers: in order, backwards, far apart,
// flavors added to earlier items after later ones, and items a send
// procedure adds while the drag grows.
OSErr addmore(FlavorType type, void*, DragItemRef item, DragRef drag) {
    for (UInt32 n = 1000; n < 1100; ++n) {
        const UInt32 word = n;
        if (OSErr err = AddDragItemFlavor(drag, DragItemRef(n), textflavor, &word, sizeof word, 0)) return err;
    }
    return SetDragItemFlavorData(drag, item, type, "late", 4, 0);
}

TEST_F(DragManager, ItemsAreFoundByTheirSendersReferences) {
    const struct {
        const char* what;
        std::vector<UInt32> refs;
    } cases[] = {
        {"in order", {1, 2, 3, 4, 5}},
        {"backwards", {5, 4, 3, 2, 1}},
        {"far apart", {0xFFFFFFFF, 0, 7, 0x80000000, 65536}},
    };
    for (const auto& c : cases) {
        DragRef drag;
        ASSERT_EQ(NewDrag(&drag), noErr);
        for (UInt32 ref : c.refs)
            ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(ref), textflavor, &ref, sizeof ref, 0), noErr) << c.what;
        // A second flavor for each, the last made first.
        for (auto ref = c.refs.rbegin(); ref != c.refs.rend(); ++ref)
            ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(*ref), wordflavor, nullptr, 0, 0), noErr) << c.what;
        UInt16 count = 0;
        ASSERT_EQ(CountDragItems(drag, &count), noErr);
        EXPECT_EQ(count, c.refs.size()) << c.what;
        for (UInt16 i = 1; i <= count; ++i) {
            DragItemRef item;
            ASSERT_EQ(GetDragItemReferenceNumber(drag, i, &item), noErr);
            EXPECT_EQ(item, DragItemRef(c.refs[i - 1u])) << c.what << " " << i;
            UInt32 held = 0;
            Size size = sizeof held;
            ASSERT_EQ(GetFlavorData(drag, item, textflavor, &held, &size, 0), noErr);
            EXPECT_EQ(held, c.refs[i - 1u]) << c.what;
            UInt16 flavors = 0;
            EXPECT_EQ(CountDragItemFlavors(drag, item, &flavors), noErr);
            EXPECT_EQ(flavors, 2) << c.what;
        }
        EXPECT_EQ(GetFlavorFlags(drag, DragItemRef(6), textflavor, nullptr), badDragItemErr) << c.what;
        ASSERT_EQ(DisposeDrag(drag), noErr);
    }

    // The send procedure adds a hundred items while it keeps a promise.
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(1), wordflavor, nullptr, 0, 0), noErr);
    ASSERT_EQ(SetDragSendProc(drag, &addmore, nullptr), noErr);
    char late[8] = {};
    Size size = sizeof late;
    ASSERT_EQ(GetFlavorData(drag, DragItemRef(1), wordflavor, late, &size, 0), noErr);
    EXPECT_EQ(std::string(late, std::size_t(size)), "late");
    UInt16 count = 0;
    ASSERT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 101);
    UInt32 word = 0;
    size = sizeof word;
    ASSERT_EQ(GetFlavorData(drag, DragItemRef(1050), textflavor, &word, &size, 0), noErr);
    EXPECT_EQ(word, 1050u);
    ASSERT_EQ(DisposeDrag(drag), noErr);
}

// A drag holds as many items as its 16-bit count can tell: one more is
// refused, so that the count never wraps round to a few.
TEST_F(DragManager, AsManyItemsAsTheCountCanTell) {
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    for (UInt32 ref = 1; ref <= 0xFFFF; ++ref)
        ASSERT_EQ(AddDragItemFlavor(drag, DragItemRef(ref), textflavor, nullptr, 0, 0), noErr) << ref;
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(0x10000), textflavor, nullptr, 0, 0), memFullErr);
    // An item it holds still takes flavors.
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(0xFFFF), wordflavor, nullptr, 0, 0), noErr);
    UInt16 count = 0;
    ASSERT_EQ(CountDragItems(drag, &count), noErr);
    EXPECT_EQ(count, 0xFFFF);
    DragItemRef last;
    ASSERT_EQ(GetDragItemReferenceNumber(drag, 0xFFFF, &last), noErr);
    EXPECT_EQ(last, DragItemRef(0xFFFF));
    ASSERT_EQ(DisposeDrag(drag), noErr);
}

struct heard {
    std::vector<std::string> log;
};

OSErr logtracking(DragTrackingMessage message, WindowRef window, void* refcon, DragRef) {
    static_cast<heard*>(refcon)->log.push_back("t" + std::to_string(message) + "@" + std::to_string(window.id & 0xF));
    return noErr;
}

OSErr refuse(WindowRef, void* refcon, DragRef) {
    static_cast<heard*>(refcon)->log.push_back("refused");
    return dragNotAcceptedErr;
}

OSErr take(WindowRef, void* refcon, DragRef drag) {
    SInt16 now, down, up;
    GetDragModifiers(drag, &now, &down, &up);
    DragAttributes attributes = 0;
    GetDragAttributes(drag, &attributes);
    static_cast<heard*>(refcon)->log.push_back("taken down " + std::to_string(down) + " left " +
                                               std::to_string(attributes & kDragHasLeftSenderWindow));
    return noErr;
}

TEST_F(DragManager, TrackingAcrossWindows) {
    WindowRef one = window(kDocumentWindowClass, kWindowNoAttributes, rect(20, 40, 120, 140));
    WindowRef two = window(kDocumentWindowClass, kWindowNoAttributes, rect(200, 40, 300, 140));
    heard h;
    ASSERT_EQ(InstallTrackingHandler(&logtracking, WindowRef(), &h), noErr);
    EXPECT_EQ(InstallTrackingHandler(&logtracking, WindowRef(), &h), duplicateHandlerErr);
    ASSERT_EQ(InstallReceiveHandler(&refuse, two, &h), noErr);
    ASSERT_EQ(InstallReceiveHandler(&take, WindowRef(), &h), noErr);
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(1), textflavor, "x", 1, 0), noErr);

    host->drag(pt(50, 60), pt(250, 60), 4);
    EventRecord down{mouseDown, 0, 0, pt(50, 60), cmdKey};
    // The press first, then the loop follows the moves.
    ASSERT_TRUE(WaitMouseMoved(pt(50, 60)));
    EXPECT_EQ(TrackDrag(drag, &down, RgnHandle()), noErr);
    const std::string a = "@" + std::to_string(one.id & 0xF), b = "@" + std::to_string(two.id & 0xF);
    ASSERT_GE(h.log.size(), 8u);
    EXPECT_EQ(h.log[0], "t1" + a);
    EXPECT_EQ(h.log[1], "t2" + a);
    EXPECT_EQ(h.log[2], "t3" + a);
    // The drop comes between the last in-window message and the leave messages.
    const std::vector<std::string> tail(h.log.end() - 6, h.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"t3" + b, "refused", "taken down 256 left 1", "t4" + b, "t5" + a, "t5" + b}));
    EXPECT_NE(std::find(h.log.begin(), h.log.end(), "t2" + b), h.log.end());

    // Released over no window: cancelled.
    h.log.clear();
    host->drag(pt(50, 60), pt(400, 400), 2);
    ASSERT_TRUE(WaitMouseMoved(pt(50, 60)));
    EXPECT_EQ(TrackDrag(drag, &down, RgnHandle()), userCanceledErr);
    EXPECT_EQ(std::count(h.log.begin(), h.log.end(), "refused"), 0);

    DisposeDrag(drag);
    RemoveTrackingHandler(&logtracking, WindowRef());
    RemoveReceiveHandler(&refuse, two);
    EXPECT_EQ(RemoveReceiveHandler(&refuse, two), handlerNotFoundErr);
    RemoveReceiveHandler(&take, WindowRef());
    DisposeWindow(one);
    DisposeWindow(two);
}

// The image of a drag is shown translucent under the pointer while it is
// tracked, and the screen is as before once it is over.
UInt32 underimage = 0, whereitwas = 0;
Point firstmove{};
OSErr sampleimage(DragTrackingMessage message, WindowRef, void*, DragRef drag) {
    Point mouse, origin;
    GetDragMouse(drag, &mouse, nullptr);
    GetDragOrigin(drag, &origin);
    if (message != kDragTrackingInWindow || mouse.h == origin.h) return noErr;
    // The first move away from the press, while the button is held.
    if (!underimage && velevents::buttondown()) {
        firstmove = Point{SInt16(mouse.v - origin.v), SInt16(mouse.h - origin.h)};
        underimage = screenpixel(305 + firstmove.h, 305 + firstmove.v);
    } else if (underimage && !whereitwas && mouse.h - origin.h >= firstmove.h + 10) {
        // Moved on past its width: the image leaves no trace where it was.
        whereitwas = screenpixel(305 + firstmove.h, 305 + firstmove.v);
    }
    return noErr;
}

TEST_F(DragManager, TheImageFollowsThePointer) {
    WindowRef one = window(kDocumentWindowClass, kWindowNoAttributes, rect(20, 40, 220, 240));
    ASSERT_EQ(InstallTrackingHandler(&sampleimage, one, nullptr), noErr);
    GWorldPtr world;
    const Rect box{0, 0, 10, 10};
    ASSERT_EQ(NewGWorld(&world, 8, &box, CTabHandle(), GDHandle(), 0), noErr);
    {
        PortGuard guard(world);
        const RGBColor red{0xFFFF, 0, 0};
        RGBForeColor(&red);
        PaintRect(&box);
    }
    RgnHandle mask = NewRgn();
    const Rect at{300, 300, 310, 310};
    RectRgn(mask, &at);
    DragRef drag;
    ASSERT_EQ(NewDrag(&drag), noErr);
    EXPECT_EQ(AddDragItemFlavor(drag, DragItemRef(1), textflavor, "x", 1, 0), noErr);
    ASSERT_EQ(SetDragImage(drag, world, mask, Point{0, 0}, kDragStandardTranslucency), noErr);
    EXPECT_EQ(veldrag::image(drag), world);

    host->drag(pt(50, 60), pt(80, 70), 3);
    EventRecord down{mouseDown, 0, 0, pt(50, 60), 0};
    ASSERT_TRUE(WaitMouseMoved(pt(50, 60)));
    const UInt32 before = screenpixel(335, 315);
    const UInt32 background = screenpixel(315, 308);
    (void)TrackDrag(drag, &down, RgnHandle());  // no handler takes the drop: only its image is looked at
    EXPECT_EQ(firstmove.h, 10);
    EXPECT_EQ(firstmove.v, 3);
    EXPECT_NE(underimage, before);
    EXPECT_GT((underimage >> 16) & 0xFF, (underimage >> 8) & 0xFF);  // reddened
    EXPECT_EQ(whereitwas, background);
    EXPECT_EQ(screenpixel(335, 315), before);

    DisposeDrag(drag);
    DisposeRgn(mask);
    DisposeGWorld(world);
    RemoveTrackingHandler(&sampleimage, one);
    DisposeWindow(one);
}

} // namespace
