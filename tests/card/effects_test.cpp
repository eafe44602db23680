// Visual effects between cards on the fake clock: the frames each effect
// runs, its own 'tran' record and speed, the queue's limit, effects that
// cannot run, and the card the window ends on.
#include "tests/card/cardworld.h"

#include "foundation/namekey.h"
#include "platform/clock.h"
#include "platform/windows.h"
#include "render/effects.h"
#include "render/renderservices.h"
#include "storage/directory.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

// The pixels of the current window's port.
std::vector<UInt32> windowpixels() {
    GrafPtr port = GetWindowPort(mainglobals.curwind.window);
    // GetCPixel reads from the current port, so the window's port has to be current for as long as
    // the loops run.
    PortGuard guard(port);
    Rect r;
    GetPortBounds(port, &r);
    std::vector<UInt32> pixels;
    // Taking every third row and column keeps the sample small; a difference confined to the
    // skipped pixels does not show in a comparison.
    for (int v = r.top; v < r.bottom; v += 3)
        for (int h = r.left; h < r.right; h += 3) {
            RGBColor c;
            GetCPixel(SInt16(h), SInt16(v), &c);
            // RGBColor channels have 16 bits. The high byte of each is packed as 0xRRGGBB, so red
            // 0xFFFF, green 0x8000, blue 0 gives 0xFF8000.
            pixels.push_back(UInt32(c.red >> 8) << 16 | UInt32(c.green >> 8) << 8 | (c.blue >> 8));
        }
    return pixels;
}

// Measures transitions by the fake clock: a test sets manual mode and opens the tour first, then
// compares the ticks of one move with those of another.
class Effects : public CardWorld {
protected:
    // Ticks the fake clock moved while going to the next card after the statements.
    UInt32 ticksofgoing(const std::vector<std::string>& statements) {
        // The statements run before the first clock reading, so only the move itself is timed.
        for (const std::string& s : statements) EXPECT_EQ(run(s), 0) << s;
        const UInt32 before = TickCount();
        EXPECT_EQ(go("next card"), 0);
        return TickCount() - before;
    }
};

// Each case is timed against a move with no effect queued. With transtep 6 the expected frames are
// 6 with no speed word, 18 for fast, 30 for slow and 42 for very slow, and effects queued together
// add up. Eleven dissolves count as ten, 60 frames, because the queue takes no more.
TEST_F(Effects, FramesFollowSpeedTranstepAndTrandelay) {
    velclock::setmode(velclock::Mode::manual);
    ASSERT_EQ(opentour(), 0);
    mainglobals.trandelay = 2;
    mainglobals.transtep = 6;
    // The baseline is taken after trandelay and transtep are set, with nothing queued.
    const UInt32 plain = ticksofgoing({});
    const struct {
        std::vector<std::string> statements;
        UInt32 frames;
    } cases[] = {
        {{"visual effect dissolve"}, 6},
        {{"visual effect dissolve very slow"}, 42},
        {{"visual effect \"wipe left\" fast"}, 18},
        {{"visual effect \"iris open\" to black", "visual effect \"zoom close\" slow to card"}, 6 + 30},
        {{"visual effect \"no such effect\""}, 0},
        {{"visual effect dissolve", "visual effect dissolve", "visual effect dissolve", "visual effect dissolve",
          "visual effect dissolve", "visual effect dissolve", "visual effect dissolve", "visual effect dissolve",
          "visual effect dissolve", "visual effect dissolve", "visual effect dissolve"},
         60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statements.front());
        // Going back happens before the case queues its effects, so this move cannot use them up,
        // and it lies outside the timed span.
        if (mainglobals.curwind.cardpos > 3) {
            ASSERT_EQ(go("card 1"), 0);
        }
        // The factor 2 is trandelay, the ticks per frame: iris open with a slow zoom close is 36
        // frames, 72 ticks over the plain move.
        EXPECT_EQ(ticksofgoing(c.statements), plain + 2 * c.frames);
        EXPECT_EQ(queuedeffects(), 0);
    }
    // transtep scales every effect.
    mainglobals.transtep = 2;
    // Slow took 30 frames at transtep 6, five times the step, so a step of 2 gives 10 frames and
    // 20 ticks.
    EXPECT_EQ(ticksofgoing({"visual effect dissolve slow"}), plain + 2 * 10);
}

TEST_F(Effects, EachTargetIsTheLastFrameAndTheCardFollows) {
    velclock::setmode(velclock::Mode::manual);
    ASSERT_EQ(opentour(), 0);
    std::vector<std::vector<UInt32>> shown;
    watcheffectframes([&](const UInt32* p, SInt32 w, SInt32 h) {
        std::vector<UInt32> image(p, p + size_t(w) * size_t(h));
        // The top byte is masked off so that images compare by colour alone.
        for (UInt32& q : image) q &= 0xFFFFFF;
        shown.push_back(std::move(image));
    });
    auto count = [](const std::vector<UInt32>& image, UInt32 colour) {
        return size_t(std::count(image.begin(), image.end(), colour));
    };
    // The card itself, as a cut shows it.
    ASSERT_EQ(go("card 2"), 0);
    ASSERT_EQ(shown.size(), 1u);
    // This is a copy, since shown is cleared for each case while the predicates go on comparing
    // with the card.
    const std::vector<UInt32> card = shown.front();
    const struct {
        const char* target;
        size_t images;  // six frames, the target, and the card unless it was the target
        std::function<bool(const std::vector<UInt32>&)> last;
    } cases[] = {
        {"black", 8, [&](const std::vector<UInt32>& i) { return count(i, 0) == i.size(); }},
        {"white", 8, [&](const std::vector<UInt32>& i) { return count(i, 0xFFFFFF) == i.size(); }},
        {"gray", 8, [&](const std::vector<UInt32>& i) { return count(i, 0) == i.size() / 2 && count(i, 0xFFFFFF) == i.size() / 2; }},
        {"inverse", 8, [&](const std::vector<UInt32>& i) {
             // The complement is masked because ~ also sets the top byte: 0x102030 must become
             // 0xEFDFCF.
             for (size_t k = 0; k < i.size(); ++k)
                 if (i[k] != (~card[k] & 0xFFFFFF)) return false;
             return true;
         }},
        {"card", 7, [&](const std::vector<UInt32>& i) { return i == card; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        ASSERT_EQ(go("card 1"), 0);
        // Going back to card 1 may be recorded too, so the list is emptied after that move and
        // before the one under test.
        shown.clear();
        ASSERT_EQ(run(std::string("visual effect dissolve to ") + c.target), 0);
        ASSERT_EQ(go("card 2"), 0);
        // This has to stop the test on a wrong count, as the next lines index images 5 and 6.
        ASSERT_EQ(shown.size(), c.images);
        EXPECT_TRUE(c.last(shown[5]));
        // Image 5 is the last of the six frames and image 6 the target drawn after them. For
        // "card" that is also the final image; for the others the card follows as image 7.
        EXPECT_EQ(shown[6], shown[5]);
        EXPECT_EQ(shown.back(), card);
    }
    // A dissolve's middle frame lies between the two images.
    ASSERT_EQ(go("card 1"), 0);
    shown.clear();
    ASSERT_EQ(run("visual effect dissolve to black"), 0);
    ASSERT_EQ(go("card 2"), 0);
    // Image 2 is the third of six frames, halfway to black, so even a channel that began at 0xFF
    // should be down to about 0x80.
    for (UInt32 p : shown[2])
        for (int shift : {0, 8, 16}) EXPECT_LE((p >> shift) & 0xFF, 0x80u);
    watcheffectframes({});
}

TEST_F(Effects, TheProjectsOwnTransitionsComeFirst) {
    write();
    {
        // 'tran' 5000 "Dissolve" is a wipe; 5001 "broken" claims parameters it does not have.
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        auto add = [&](UInt32 resid, const std::string& name, std::string data) {
            EXPECT_EQ(pb::addresource(sf, {resid, name, FOUR_CHAR_CODE("tran"), std::move(data)}), noErr);
        };
        // The explicit length keeps the zero bytes, which would otherwise end the string after
        // "smpt".
        add(5000, "Dissolve", std::string("smpt\0\0\0\0\0\0", 10));
        add(5001, "broken", std::string("dslv\0\0\0\0\x03\xE8\x01\x02\x03\x04", 14));
        // The added records are flushed and the file closed before open() below reads the project
        // from the same path.
        EXPECT_EQ(flushstar(sf), noErr);
        EXPECT_EQ(closevir(sf), noErr);
    }
    velclock::setmode(velclock::Mode::manual);
    ASSERT_EQ(open(tourpath()), 0);
    const struct {
        const char* name;
        int found;  // 0 found
        OSType type;
    } cases[] = {{"dissolve", 0, FOUR_CHAR_CODE("smpt")}, {"5000", 0, FOUR_CHAR_CODE("smpt")},
                 {"1000", 0, FOUR_CHAR_CODE("dslv")},     {"iris open", 0, FOUR_CHAR_CODE("smp2")},
                 {"nothing", 1, 0}};
    for (const auto& c : cases) {
        Str255 name;
        // A Str255 holds its length in byte 0 and the characters after it, so "5000" is stored as
        // 4 and four digits.
        name[0] = UInt8(std::strlen(c.name));
        std::memcpy(name + 1, c.name, name[0]);
        Handle data;
        // The lookup ignores case, "dissolve" finding "Dissolve", and accepts an id written as
        // text.
        EXPECT_EQ(getran(name, &data), c.found) << c.name;
        if (!data) continue;
        const UInt8* p = derefread(data);
        // The type is the record's first four bytes, joined high byte first so the result does not
        // depend on the host's byte order.
        EXPECT_EQ(OSType(p[0]) << 24 | OSType(p[1]) << 16 | OSType(p[2]) << 8 | p[3], c.type) << c.name;
        DisposeHandle(data);
    }
    // A record whose parameters pass its end is skipped like a missing one.
    mainglobals.trandelay = 2;
    // Queueing the broken record still succeeds; it is passed over only when the move would play
    // it.
    ASSERT_EQ(run("visual effect broken"), 0);
    const UInt32 before = TickCount();
    ASSERT_EQ(go("next card"), 0);
    const UInt32 skipped = TickCount() - before;
    ASSERT_EQ(run("visual effect dissolve"), 0);
    const UInt32 again = TickCount();
    ASSERT_EQ(go("next card"), 0);
    // The project's own "Dissolve" runs six frames of 2 ticks, 12 more than the skipped move. Had
    // the broken record played frames, the difference would be smaller.
    EXPECT_EQ(TickCount() - again, skipped + 2 * 6);
}

TEST_F(Effects, TheWindowEndsOnTheCard) {
    velclock::setmode(velclock::Mode::manual);
    ASSERT_EQ(opentour(), 0);
    ASSERT_EQ(run("visual effect dissolve to black"), 0);
    ASSERT_EQ(go("card 2"), 0);
    // The pixels are taken before the redraw, so equality shows the effect left just what an
    // ordinary redraw paints, with nothing of the black target remaining.
    const std::vector<UInt32> shown = windowpixels();
    drawedit(&mainglobals.curwind, nullptr);
    EXPECT_EQ(windowpixels(), shown);
    // Effects queued and not used are dropped at the next pass of the loop.
    ASSERT_EQ(run("visual effect dissolve"), 0);
    EXPECT_EQ(queuedeffects(), 1);
    cleareffect(1);
    EXPECT_EQ(queuedeffects(), 0);
}

} // namespace
