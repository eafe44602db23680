// Help tags: the tag window appears when the pointer rests over a control
// with help content for the tag delay, shows the content's short text under
// the hot rectangle, and goes when the pointer leaves that rectangle; no tag
// for a control without content, a content callback that gives none, or
// while tags are switched off.
#include "tests/desktop/desktoptest.h"

#include "platform/controls.h"
#include "platform/helptags.h"
#include "platform/windows.h"

#include <string>

namespace {

using desktoptest::Desktop;
using desktoptest::pt;

// Item 2 of the error texts, over the control's rectangle.
OSStatus errortext(ControlRef control, Point, SInt16 request, SInt16* provided, HMHelpContentRec* content) {
    if (request != kHMSupplyContent) return noErr;
    Rect bounds;
    GetControlBounds(control, &bounds);
    Rect frame;
    GetWindowBounds(GetControlOwner(control), kWindowContentRgn, &frame);
    OffsetRect(&bounds, frame.left, frame.top);
    content->absHotRect = bounds;
    content->content[kHMMinimumContentIndex] = HMHelpContent{kHMStringResContent, 1002, 2};
    *provided = kHMContentProvided;
    return noErr;
}

OSStatus nothing(ControlRef, Point, SInt16, SInt16* provided, HMHelpContentRec*) {
    *provided = kHMContentNotProvided;
    return noErr;
}

class HelpTags : public Desktop {
protected:
    void SetUp() override {
        Desktop::SetUp();
        velhelp::reset();
        (void)HMSetHelpTagsDisplayed(true);
        (void)HMSetTagDelay(500);  // 30 ticks
        w = desktoptest::window(kDocumentWindowClass, kWindowNoAttributes, desktoptest::rect(100, 100, 400, 300));
        const Rect tagged{20, 20, 40, 120}, other{60, 20, 80, 120};
        withtag = NewControl(w, &tagged, desktoptest::PString("Tagged"), true, 0, 0, 1, pushButProc, 0);
        without = NewControl(w, &other, desktoptest::PString("Plain"), true, 0, 0, 1, pushButProc, 0);
        ASSERT_EQ(HMInstallControlContentCallback(withtag, errortext), noErr);
    }
    void TearDown() override {
        velhelp::reset();
        (void)HMSetTagDelay(1000);
        (void)HMSetHelpTagsDisplayed(true);
        Desktop::TearDown();
    }
    // Rests the pointer at a point for some ticks.
    void rest(Point where, UInt32 ticks) {
        host->move(where);
        host->wait(ticks);
        runscript([](const EventRecord&) {});
    }
    WindowRef w{};
    ControlRef withtag{}, without{};
};

TEST_F(HelpTags, ShownAfterTheDelayAndHiddenWhenThePointerLeaves) {
    rest(pt(150, 130), 10);
    EXPECT_FALSE(velhelp::tagwindow()) << "before the delay";
    rest(pt(150, 130), 40);
    ASSERT_TRUE(velhelp::tagwindow());
    EXPECT_EQ(velhelp::tagtext(), "Can't understand this.");
    Rect tag;
    GetWindowBounds(velhelp::tagwindow(), kWindowContentRgn, &tag);
    EXPECT_GE(tag.top, 140 + 4) << "under the hot rectangle";
    WindowClass kind = 0;
    ASSERT_EQ(GetWindowClass(velhelp::tagwindow(), &kind), noErr);
    EXPECT_EQ(kind, kHelpWindowClass);
    EXPECT_EQ(desktoptest::screenpixel(tag.left + 2, tag.top + 2), 0xFFFFE0u) << "drawn on the screen";

    rest(pt(160, 135), 2);  // moving inside the hot rectangle keeps it
    EXPECT_TRUE(velhelp::tagwindow());
    rest(pt(150, 170), 2);
    EXPECT_FALSE(velhelp::tagwindow()) << "the pointer left";
}

TEST_F(HelpTags, NoTagWithoutContent) {
    const struct {
        const char* name;
        Point where;
        bool displayed;
        HMControlContentProcPtr proc;
    } cases[] = {
        {"a control with no callback", pt(150, 170), true, errortext},
        {"a callback that gives nothing", pt(150, 130), true, nothing},
        {"tags switched off", pt(150, 130), false, errortext},
        {"over no control", pt(300, 250), true, errortext},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velhelp::reset();
        (void)HMSetHelpTagsDisplayed(c.displayed);
        ASSERT_EQ(HMInstallControlContentCallback(withtag, c.proc), noErr);
        rest(c.where, 60);
        EXPECT_FALSE(velhelp::tagwindow());
    }
}

} // namespace
