// Picture sequences recorded into a file's resource fork and played back,
// films cut from a picture of coloured cells, and the panorama messages.
#include "tests/card/cardworld.h"

#include "card/cardwindow.h"
#include "foundation/texthand.h"
#include "host/headless.h"
#include "media/animation.h"
#include "media/qtvrmessages.h"
#include "media/movies.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/files.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "shell/offscreen.h"
#include "shell/utilities.h"
#include "tests/support/testsupport.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

// Whether this process has the file open (SDL's disk driver holds its input
// file open from the device's opening until it has read it to its end).
bool holdsopen(const std::string& path) {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code linkec;
        if (std::filesystem::read_symlink(fd.path(), linkec) == path) return true;
    }
    return false;
}

constexpr std::uint32_t kCells[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

class Animation : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        addhandler("One", "on panMovie m, a\r  global got\r  put \"pan \" & m & \"/\" & a into got\rend panMovie\r"
                          "on enterNode m, n\r  global got\r  put \"node \" & m & \"/\" & n into got\rend enterNode\r"
                          "on leaveNode m, a, b\r  global got\r  put \"leave \" & m & \"/\" & a & \"/\" & b into got\r"
                          "end leaveNode\r"
                          "on withinHotSpot m, s\r  global got\r  put \"within \" & m & \"/\" & s into got\r"
                          "end withinHotSpot\r"
                          "on mouseDownMovie m, p\r  global got\r  put \"down \" & m & \"/\" & p into got\r"
                          "end mouseDownMovie\r"
                          "on scrollMovie m, p\r  global got\r  put \"scroll \" & m & \"/\" & p into got\rend scrollMovie\r"
                          "on keepit\r  global frame\r  put it into frame\rend keepit\r");
        // A button whose outline the films mask and track with.
        pb::part button;
        button.id = 1;
        button.name = "Mask";
        tour.windows[0].cards[0].parts.push_back(button);
        ASSERT_EQ(opentour(), 0);
    }
    void TearDown() override {
        (void)closepics(0, nullptr);
        if (strip != -1) CloseResFile(strip);
        CardWorld::TearDown();
    }
    static std::uint32_t pixelat(SInt16 h, SInt16 v) {
        std::uint32_t pixel = 0;
        const Rect one{0, 0, 1, 1};
        GWorldPtr world{};
        EXPECT_EQ(NewGWorldFromPtr(&world, 32, &one, nullptr, nullptr, 0, reinterpret_cast<Ptr>(&pixel), 4), noErr);
        const Rect from{v, h, SInt16(v + 1), SInt16(h + 1)};
        CopyBits(GetPortBitMapForCopyBits(GetWindowPort(mainglobals.curwind.window)), GetPortBitMapForCopyBits(world),
                 &from, &one, srcCopy, nullptr);
        DisposeGWorld(world);
        return pixel & 0xFFFFFF;
    }
    // A resource file in the chain holding 'PICT' "strip": four 10 x 10
    // cells side by side in the colours above.
    void makestrip() {
        const Rect frame{0, 0, 10, 40};
        GWorldPtr world{};
        ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
        PicHandle pic{};
        {
            PortGuard guard(world);
            pic = OpenPicture(&frame);
            for (int i = 0; i < 4; ++i) {
                const RGBColor c{UInt16((kCells[i] >> 16 & 0xFF) * 257), UInt16((kCells[i] >> 8 & 0xFF) * 257),
                                 UInt16((kCells[i] & 0xFF) * 257)};
                RGBForeColor(&c);
                const Rect cell{0, SInt16(i * 10), 10, SInt16(i * 10 + 10)};
                PaintRect(&cell);
            }
            ClosePicture();
        }
        DisposeGWorld(world);
        ASSERT_TRUE(pic);
        std::vector<UInt8> empty;
        // Left current: named resources are looked for from the current file down.
        strip = OpenResFileFromBytes(empty, fsRdWrPerm);
        ASSERT_NE(strip, -1);
        AddResource(pic, FOUR_CHAR_CODE("PICT"), 1000, reinterpret_cast<ConstStr255Param>("\005strip"));
        ASSERT_EQ(ResError(), noErr);
    }
    // A second 'PICT' "dot" in the same file: two 10 x 10 cells, the first
    // blue, the second white around a red square from 3 to 7.
    void makedot() {
        const Rect frame{0, 0, 10, 20};
        GWorldPtr world{};
        ASSERT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
        PicHandle pic{};
        {
            PortGuard guard(world);
            pic = OpenPicture(&frame);
            const RGBColor blue{0, 0, 65535}, red{65535, 0, 0}, white{65535, 65535, 65535};
            const Rect first{0, 0, 10, 10}, second{0, 10, 10, 20}, square{3, 13, 7, 17};
            RGBForeColor(&blue);
            PaintRect(&first);
            RGBForeColor(&white);
            PaintRect(&second);
            RGBForeColor(&red);
            PaintRect(&square);
            ClosePicture();
        }
        DisposeGWorld(world);
        ASSERT_TRUE(pic);
        AddResource(pic, FOUR_CHAR_CODE("PICT"), 1001, reinterpret_cast<ConstStr255Param>("\003dot"));
        ASSERT_EQ(ResError(), noErr);
    }
    SInt16 strip = -1;
};

TEST_F(Animation, RecordedFramesAreResourcesOfTheFile) {
    const std::string file = (dir / "Steps.pics").string();
    EXPECT_EQ(run("record pics"), 0);
    EXPECT_EQ(result(), resulttext(5));
    ASSERT_EQ(run("open pics \"" + file + "\" at 0,0,40,30"), 0);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(run("open pics \"" + file + "\""), 0);
    EXPECT_EQ(result(), resulttext(11));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(run("record pics"), 0);
    EXPECT_EQ(run("play pics \"" + file + "\""), 0);
    EXPECT_EQ(result(), resulttext(18));
    EXPECT_EQ(run("close pics file extra"), errextrawords);
    ASSERT_EQ(run("close pics"), 0);
    EXPECT_EQ(run("close pics"), 0);
    EXPECT_EQ(result(), resulttext(5));

    // The frames are 'PICT' 128 to 130 in the sidecar's resource fork.
    std::ifstream in((dir / "._Steps.pics").string(), std::ios::binary);
    ASSERT_TRUE(in.good());
    const std::vector<UInt8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FSSidecar side;
    ASSERT_EQ(FSReadSidecarBytes(bytes.data(), bytes.size(), &side), noErr);
    ASSERT_TRUE(side.hasresourcefork);
    const SInt16 saved = CurResFile();
    const SInt16 ref = OpenResFileFromBytes(side.resourcefork, fsRdPerm);
    ASSERT_NE(ref, -1);
    EXPECT_EQ(Count1Resources(FOUR_CHAR_CODE("PICT")), 3);
    for (SInt16 id : {128, 129, 130}) {
        Handle h = Get1Resource(FOUR_CHAR_CODE("PICT"), id);
        ASSERT_TRUE(h) << id;
        Rect r{};
        QDGetPictureBounds(PicHandle(h), &r);
        EXPECT_EQ(r.right - r.left, 40);
        EXPECT_EQ(r.bottom - r.top, 30);
    }
    EXPECT_FALSE(Get1Resource(FOUR_CHAR_CODE("PICT"), 131));
    CloseResFile(ref);
    UseResFile(saved);

    // Played back: every frame, one frame, or the statement's errors.
    const SInt16 files = CountResFiles();
    EXPECT_EQ(run("play pics \"" + file + "\" at 100,100 keep picture very fast"), 0);
    EXPECT_EQ(run("play pics file \"" + file + "\" frame 2 repeat 2 times"), 0);
    EXPECT_EQ(CountResFiles(), files);  // closed again
    const struct {
        const char* options;
        OSErr error;
    } cases[] = {{"sideways", errsyntax}, {"very quick", errsyntax}, {"keep going", errsyntax},
                 {"until later", errsyntax}};
    for (const auto& c : cases) EXPECT_EQ(run("play pics \"" + file + "\" " + c.options), c.error) << c.options;
    EXPECT_EQ(run("play pics \"" + (dir / "none.pics").string() + "\""), 0);
    EXPECT_EQ(result(), resulttext(13));
}

TEST_F(Animation, FilmsShowTheirCells) {
    makestrip();
    ASSERT_EQ(run("open film \"strip\" using 10,10"), 0);
    EXPECT_EQ(result(), "");
    EXPECT_EQ(run("open film \"strip\""), 0);
    EXPECT_EQ(result(), resulttext(12));
    const struct {
        const char* options;
        std::uint32_t colour;  // at the centre of the play rectangle
    } cases[] = {
        {"", kCells[0]},                              // no frame option: the first frame only
        {"frame 3", kCells[2]},
        {"frame 2 to 99", kCells[3]},                 // limited to the film's four frames
        {"frame 1 to 4 descending", kCells[0]},
        {"frame 1 to 3 palindrome repeat 1", kCells[0]},  // forwards and back once
        {"frame list 4, 2", kCells[1]},
        {"frame 2 repeat forever", kCells[1]},         // a single frame ends the repeat
        {"frame 2 to 3 with srcCopy ink fast", kCells[2]},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(std::string("play film \"strip\" at 100,100 keep picture ") + c.options), 0) << c.options;
        EXPECT_EQ(pixelat(100, 100), c.colour) << c.options;
    }
    const struct {
        const char* statement;
        OSErr error;
        int item;  // result text, 0 none
    } errors[] = {
        {"play film \"strip\" sideways", errsyntax, 0},
        {"play film \"strip\" with nosuchink", errsyntax, 0},
        {"play film \"reel\"", 0, 3},
        {"close film \"reel\"", 0, 3},
        {"open film \"nothing\"", 0, 15},
        {"open film container \"x\"", errnoas, 0},
        {"close film \"strip\" now", errextrawords, 0},
    };
    for (const auto& e : errors) {
        EXPECT_EQ(run(e.statement), e.error) << e.statement;
        if (e.item) {
            EXPECT_EQ(result(), resulttext(SInt16(e.item))) << e.statement;
        }
    }
    ASSERT_EQ(run("close film \"STRIP\""), 0);  // names compare without case
    EXPECT_EQ(run("play film \"strip\""), 0);
    EXPECT_EQ(result(), resulttext(3));
}

// "using" draws only inside a part's outline; "mouseTrack" repeats until the
// button is up (it is, here): past the end, or at the pause frame, it stops.
TEST_F(Animation, FilmsMaskAndTrackWithAPart) {
    makestrip();
    ASSERT_EQ(run("open film \"strip\" using 10,10"), 0);
    ASSERT_EQ(run("set the rect of button \"Mask\" to 90,90,100,110"), 0);
    const struct {
        const char* options;
        std::uint32_t left, right;  // at 97,100 (inside the button) and 102,100 (outside)
    } cases[] = {
        {"frame 3 using button \"Mask\"", kCells[2], kCells[0]},
        {"frame 1 to 4 mouseTrack button \"Mask\"", kCells[3], kCells[3]},
        {"frame 1 to 4 mouseTrack button \"Mask\" pause 2 forever", kCells[1], kCells[1]},
        {"frame 1 to 4 mouseTrack button \"Mask\" pause 3 using button \"Mask\"", kCells[3], kCells[0]},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("play film \"strip\" at 100,100 keep picture"), 0);  // red all over
        ASSERT_EQ(run(std::string("play film \"strip\" at 100,100 keep picture ") + c.options), 0) << c.options;
        EXPECT_EQ(pixelat(97, 100), c.left) << c.options;
        EXPECT_EQ(pixelat(102, 100), c.right) << c.options;
    }
    const struct {
        const char* options;
        OSErr error;
    } errors[] = {
        {"using card 1", errnopart},
        {"mouseTrack button \"Nothing\"", errnopart},
    };
    for (const auto& e : errors)
        EXPECT_EQ(run(std::string("play film \"strip\" ") + e.options), e.error) << e.options;
}

// With an ink each frame is laid over what the window showed before the play,
// not over the frame before; "mask" lets that show through the white around
// the frame's shape.
TEST_F(Animation, InkedFramesAreLaidOverTheSavedWindow) {
    makestrip();
    makedot();
    ASSERT_EQ(run("open film \"dot\" using 10,10"), 0);
    ASSERT_EQ(run("open film \"strip\" using 10,10"), 0);
    const struct {
        const char* options;
        std::uint32_t centre, corner;  // at 100,100 and at 96,96
    } cases[] = {
        {"frame 2 with mask", 0xFF0000, 0x0000FF},         // the blue below shows around the red
        {"frame 2 with mask dissolve", 0xFF0000, 0xFFFFFF},  // straight to the window: no saved pixels
        {"frame 1 to 2 with mask", 0xFF0000, 0x00FF00},     // laid over green, not over frame 1's blue
        {"frame 2 with srcCopy", 0xFF0000, 0xFFFFFF},
        {"frame 2 with alpha", 0xFF0000, 0xFFFFFF},           // an opaque film draws whole
        {"frame 2 with alpha dissolve", 0xFF0000, 0xFFFFFF},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("play film \"strip\" at 100,100 keep picture frame 2"), 0);  // green below
        if (std::string(c.options) != "frame 1 to 2 with mask") {
            ASSERT_EQ(run("play film \"dot\" at 100,100 keep picture frame 1"), 0);  // blue below
        }
        ASSERT_EQ(run(std::string("play film \"dot\" at 100,100 keep picture ") + c.options), 0) << c.options;
        EXPECT_EQ(pixelat(100, 100), c.centre) << c.options;
        EXPECT_EQ(pixelat(96, 96), c.corner) << c.options;
    }
}

// Inked film frames and picture-sequence frames are drawn in the card's
// offscreen buffer and copied to the window from there: the buffer holds what
// the window shows (and only there), and its coordinates are put back.
TEST_F(Animation, FramesGoThroughTheCardBuffer) {
    makestrip();
    ASSERT_EQ(run("open film \"strip\" using 10,10"), 0);
    const std::string file = (dir / "Card.pics").string();
    ASSERT_EQ(run("open pics \"" + file + "\" at 0,0,40,30"), 0);
    ASSERT_EQ(run("record pics"), 0);
    ASSERT_EQ(run("close pics"), 0);
    GWorldPtr off = GetOffScreenWorld();
    ASSERT_TRUE(off);
    Rect interior{};
    {
        PortGuard guard(GetWindowPort(mainglobals.curwind.window));
        lowclipup();
        lowgetinterior(&interior);
    }
    // The buffer's pixel under a point of the window.
    auto offpixel = [&](SInt16 h, SInt16 v) {
        std::uint32_t pixel = 0;
        const Rect one{0, 0, 1, 1};
        GWorldPtr world{};
        EXPECT_EQ(NewGWorldFromPtr(&world, 32, &one, nullptr, nullptr, 0, reinterpret_cast<Ptr>(&pixel), 4), noErr);
        Rect bounds;
        GetPortBounds(off, &bounds);
        const SInt16 x = SInt16(h - interior.left + bounds.left), y = SInt16(v - interior.top + bounds.top);
        const Rect from{y, x, SInt16(y + 1), SInt16(x + 1)};
        CopyBits(GetPortBitMapForCopyBits(off), GetPortBitMapForCopyBits(world), &from, &one, srcCopy, nullptr);
        DisposeGWorld(world);
        return pixel & 0xFFFFFF;
    };
    const struct {
        std::string statement;
        SInt16 h, v;  // a point inside what was drawn
    } cases[] = {
        {"play film \"strip\" at 100,100 keep picture frame 3 with srcCopy", 100, 100},
        {"play film \"strip\" at 100,100 keep picture frame 2 to 4 with mask", 100, 100},
        {"play pics \"" + file + "\" at 100,100 keep picture", 100, 100},
    };
    for (const auto& c : cases) {
        Rect before;
        GetPortBounds(off, &before);
        {
            PortGuard guard(off);
            const RGBColor magenta{65535, 0, 65535};
            RGBForeColor(&magenta);
            PaintRect(&before);
            ForeColor(blackColor);
        }
        ASSERT_EQ(run(c.statement), 0) << c.statement;
        Rect after;
        GetPortBounds(off, &after);
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << c.statement;
        EXPECT_EQ(offpixel(c.h, c.v), pixelat(c.h, c.v)) << c.statement;
        EXPECT_NE(offpixel(c.h, c.v), 0xFF00FFu) << c.statement;
        EXPECT_EQ(offpixel(c.h + 40, c.v), 0xFF00FFu) << c.statement;  // outside the frame: untouched
    }
}

TEST_F(Animation, OpenFilmPutsTheFrameIntoIt) {
    makestrip();
    ASSERT_EQ(run("open film \"strip\"\rkeepit"), 0);
    // Without a cell size one cell is the whole picture.
    ASSERT_EQ(run("play film \"strip\" at 100,100 keep picture frame 4"), 0);
    EXPECT_EQ(pixelat(100 - 15, 100), kCells[0]);
    EXPECT_EQ(pixelat(100 + 15, 100), kCells[3]);
}

TEST_F(Animation, PoofAndSoundStatementErrors) {
    const struct {
        const char* statement;
        OSErr error;
        int item;
    } cases[] = {
        {"play poof", errnoat, 0},
        {"play poof effect 10,10", errnoat, 0},
        {"play poof at 100,100 using 64", 0, 0},
        {"play vanish at 100,100 using 64,32 now", errextrawords, 0},
        {"open sound \"nothing\"", 0, 15},
        {"close sound \"nothing\"", 0, 0},
        {"record sound \"voice\"", 0, 39},  // no sound input here
        {"record nothing", errsyntax, 0},
    };
    // An audio driver SDL has not: no sound input system.
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    velsound::forgetsoundinput();
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.statement), c.error) << c.statement;
        if (c.item) {
            EXPECT_EQ(result(), resulttext(SInt16(c.item))) << c.statement;
        }
    }
    unsetenv("SDL_AUDIODRIVER");
    velsound::forgetsoundinput();
}

// A tone in the input file of SDL's disk driver, recorded in the dialog: the
// project sound is format 2 with one buffer command pointing at the header,
// and its samples are the tone's. A dialog nobody answers is cancelled.
TEST_F(Animation, RecordedSoundsComeFromTheDialog) {
    std::vector<std::int16_t> tone(11025);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = std::int16_t(std::lround(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / 22050)));
    // The tone, then more silence than one block of the driver: once the
    // driver has read to the end of its file, every block of the tone has
    // been handed to the player.
    const std::string in = (dir / "tone.raw").string();
    {
        std::vector<std::int16_t> file = tone;
        file.resize(tone.size() + 8192, 0);
        std::ofstream f(in, std::ios::binary);
        f.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size() * 2));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", in.c_str(), 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "out.raw").string().c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    velsound::forgetsoundinput();
    auto stored = [](const char* name) {
        Str255 pname{UInt8(std::strlen(name))};
        std::memcpy(pname + 1, name, pname[0]);
        Handle h = findsound(pname);
        std::vector<UInt8> bytes;
        if (h) bytes.assign(derefread(h), derefread(h) + GetHandleSize(h));
        if (h) DisposeHandle(h);
        return bytes;
    };

    // No host: nothing can answer, so the dialog ends as cancelled.
    EXPECT_EQ(run("record sound \"unheard\" at 40,30 with best quality"), 0);
    EXPECT_EQ(result(), resulttext(1));
    EXPECT_TRUE(stored("unheard").empty());

    // The dialog's top left at 40,30: Record, a moment of input, Stop, Save.
    auto host = std::make_unique<velhost::HeadlessHost>();
    velhost::install(host.get());
    const auto itempoint = [](int left, int top) { return Point{SInt16(30 + top + 5), SInt16(40 + left + 5)}; };
    host->click(itempoint(14, 14));
    // The driver reads a block of its file every 10 ms here, on its own
    // thread and in real time: the run goes on once it has read it all.
    host->call([&in] {
        bool opened = false;
        for (int i = 0; i < 2000; ++i) {
            const bool open = holdsopen(in);
            if (opened && !open) break;
            opened = opened || open;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    host->wait(2);
    host->click(itempoint(92, 14));
    // Played back before it is saved: the mixer's output is what was heard.
    const std::string heard = (dir / "heard.raw").string();
    host->call([&] { velsound::setoutputfile(heard); });
    host->click(itempoint(170, 14));
    host->wait(60);
    host->click(itempoint(92, 14));
    host->click(itempoint(222, 94));
    const SInt16 status = run("record sound \"voice\" at 40,30");
    velsound::setoutputfile("");
    velhost::install(nullptr);
    host.reset();
    velclock::setmode(velclock::Mode::real);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    velsound::forgetsoundinput();
    ASSERT_EQ(status, 0);
    EXPECT_EQ(result(), "");

    const std::vector<UInt8> snd = stored("voice");
    ASSERT_GT(snd.size(), 14u + 64u);
    auto be16 = [&](std::size_t at) { return unsigned(snd[at] << 8 | snd[at + 1]); };
    auto be32 = [&](std::size_t at) { return be16(at) << 16 | be16(at + 2); };
    EXPECT_EQ(be16(0), 2u);        // format 2
    EXPECT_EQ(be16(4), 1u);        // one command:
    EXPECT_EQ(be16(6), 0x8051u);   // the buffer command with the data-offset bit,
    EXPECT_EQ(be32(10), 14u);      // the header right after the commands
    EXPECT_EQ(be32(14 + 8), 22050u << 16);  // rate
    EXPECT_EQ(snd[14 + 20], 0xFF);          // extended header
    EXPECT_EQ(be16(14 + 48), 16u);          // 16 bits
    const std::size_t frames = be32(14 + 22);
    ASSERT_GE(frames, tone.size());
    ASSERT_EQ(snd.size(), 14 + 64 + 2 * frames);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < tone.size(); ++i)
        if (std::int16_t(be16(14 + 64 + 2 * i)) != tone[i]) ++differing;
    EXPECT_EQ(differing, 0u);
    // Each recorded frame is heard twice (22,050 to 44,100) in both channels.
    std::ifstream played(heard, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(played)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> out(raw.size() / 2);
    if (!out.empty()) std::memcpy(out.data(), raw.data(), out.size() * 2);
    std::size_t first = 0;  // the first frame heard: the tone's second sample is its first above 0
    while (first < out.size() && out[first] == 0) ++first;
    ASSERT_GE(first, 4u);
    first -= 4;
    ASSERT_GE(out.size(), first + 4 * tone.size());
    std::size_t misheard = 0;
    for (std::size_t i = 0; i < tone.size(); ++i)
        for (int k = 0; k < 4; ++k)
            if (out[first + 4 * i + std::size_t(k)] != tone[i]) ++misheard;
    EXPECT_EQ(misheard, 0u);

    std::size_t after = 0;  // the driver gives silence past the end of its file
    for (std::size_t i = tone.size(); i < frames; ++i)
        if (be16(14 + 64 + 2 * i) != 0) ++after;
    EXPECT_EQ(after, 0u);
}

TEST_F(Animation, RecordedSoundsPlayBack) {
    std::vector<std::int16_t> ramp;
    for (int i = 0; i < 2205; ++i) ramp.push_back(std::int16_t(i * 10));
    Handle h = makerecordedsound(ramp, 22050);
    ASSERT_TRUE(h);
    // In resource order; our reader takes it once swapped, as a project sound is.
    EXPECT_EQ(GetHandleSize(h), Size(20 + 64 + 2 * ramp.size()));
    EXPECT_EQ(deref(h)[1], 1);                  // format 1
    EXPECT_EQ(deref(h)[12], 0x80);              // buffer command with the data-offset bit
    EXPECT_EQ(deref(h)[13], 0x51);
    EXPECT_EQ(deref(h)[20 + 20], 0xFF);         // extended header
    DisposeHandle(h);
}

TEST_F(Animation, PanoramaMessages) {
    float quarter = 0.5f;  // radians
    QTVRFloatPoint centre{1.5f, -2.25f};
    Point where{7, 12};
    UInt32 spot = 42;
    const struct {
        SInt32 selector;
        void* parameter;
        const char* text;
    } cases[] = {
        {0x2000, &quarter, "panMovie 25,28.647890"},
        {0x2003, &centre, "scrollMovie 25,\"1.500000,-2.250000\""},
        {0x2007, &where, "mouseDownMovie 25,\"12,7\""},
        {0x200A, &spot, "triggerHotSpot 25,42"},
        {0x200B, &spot, ""},
        {0x1FFF, &spot, ""},
    };
    for (const auto& c : cases) {
        QTVRInterceptRecord r{};
        r.selector = c.selector;
        r.parameter[0] = c.parameter;
        EXPECT_EQ(qtvrintercepttext(25, r), c.text) << c.selector;
    }
    // Sent to the card; the action is never cancelled.
    Boolean cancel = true;
    QTVRInterceptRecord r{};
    r.selector = 0x2000;
    r.parameter[0] = &quarter;
    EXPECT_EQ(interceptqtvr(1, &r, 25, &cancel), noErr);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(global("got"), "pan 25/28.64789");
    EXPECT_EQ(enteringnode(1, 7, 25), noErr);
    EXPECT_EQ(global("got"), "node 25/7");
    cancel = true;
    EXPECT_EQ(leavingnode(1, 7, 8, &cancel, 25), noErr);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(global("got"), "leave 25/7/8");
    EXPECT_EQ(mouseoverhotspot(1, 3, 1, 25), noErr);
    EXPECT_EQ(global("got"), "within 25/3");
    // With messages locked nothing is sent.
    mainglobals.lockmessages = 1;
    EXPECT_EQ(enteringnode(1, 9, 25), noErr);
    mainglobals.lockmessages = 0;
    EXPECT_EQ(global("got"), "within 25/3");
}

} // namespace
