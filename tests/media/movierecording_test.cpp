// Recording the card as a movie: N recorded frames read back by libavformat
// as 'rle ' at time base 1/600, 40 units each, and the statements' results
// and errors.
#include "tests/card/cardworld.h"

#include "files/dialogs.h"
#include "foundation/texthand.h"
#include "host/headless.h"
#include "media/movierecording.h"
#include "commands/mediacommands.h"
#include "platform/clock.h"
#include "platform/movies/media.h"
#include "tests/support/testsupport.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace cardtest;

class MovieRecording : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        ASSERT_EQ(opentour(), 0);
        // As the player's start finds it: it plays and records movies.
        mainglobals.hasqt = 1;
    }
    void TearDown() override {
        (void)lowclosemovie(0);
        CardWorld::TearDown();
    }
    std::string moviepath(const char* name) const { return (dir / name).string(); }
    // The durations of the frames of a movie file, in its time base's units.
    static std::vector<std::int64_t> durations(const std::string& path, int* timebase = nullptr) {
        std::vector<std::int64_t> out;
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return out;
        if (avformat_find_stream_info(format, nullptr) >= 0) {
            if (timebase) *timebase = format->streams[0]->time_base.den;
            AVPacket* packet = av_packet_alloc();
            while (av_read_frame(format, packet) >= 0) {
                out.push_back(packet->duration);
                av_packet_unref(packet);
            }
            av_packet_free(&packet);
        }
        avformat_close_input(&format);
        return out;
    }
};

TEST_F(MovieRecording, RecordedFramesReadBack) {
    const std::string path = moviepath("card.mov");
    ASSERT_EQ(run("open movie \"" + path + "\" at 10,20,74,68"), 0);
    EXPECT_EQ(result(), "");
    EXPECT_TRUE(movierecording());
    constexpr int frames = 3;
    for (int i = 0; i < frames; ++i) ASSERT_EQ(run("record movie"), 0);
    ASSERT_EQ(run("close movie"), 0);
    EXPECT_FALSE(movierecording());

    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    const AVStream* stream = format->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_QTRLE);
    EXPECT_EQ(stream->codecpar->width, 64);
    EXPECT_EQ(stream->codecpar->height, 48);
    EXPECT_EQ(stream->time_base.den, 600);
    AVPacket* packet = av_packet_alloc();
    std::vector<std::int64_t> durations;
    while (av_read_frame(format, packet) >= 0) {
        durations.push_back(packet->duration);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    EXPECT_EQ(durations, std::vector<std::int64_t>(frames, 40));
}

// "with dialog" asks for the frame rate: cancelled, nothing is recorded;
// otherwise each frame lasts 600 over the whole frames a second typed (a
// rate under one counting as one, and what is no rate leaving 15).
TEST_F(MovieRecording, TheSettingsDialogChoosesTheFrameRate) {
    alertlog::answer(2);
    EXPECT_EQ(run("open movie \"" + moviepath("cancelled.mov") + "\" with dialog"), 0);
    alertlog::answer(1);
    EXPECT_EQ(result(), resulttext(1));
    EXPECT_FALSE(movierecording());
    EXPECT_FALSE(std::filesystem::exists(moviepath("cancelled.mov")));

    const struct {
        const char* typed;  // nothing: the dialog is answered with OK as it is
        std::int64_t duration;
    } cases[] = {{nullptr, 40}, {"5", 120}, {"0.5", 600}, {"24", 25}, {"fast", 40}};
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = moviepath(("rate" + std::to_string(n++) + ".mov").c_str());
        std::unique_ptr<velhost::HeadlessHost> host;
        if (c.typed) {
            host = std::make_unique<velhost::HeadlessHost>();
            velhost::install(host.get());
            host->type(c.typed);
            host->key("return");
        }
        const SInt16 status = run("open movie \"" + path + "\" at 10,20,74,68 with dialog");
        velhost::install(nullptr);
        host.reset();
        velclock::setmode(velclock::Mode::real);
        ASSERT_EQ(status, 0) << path;
        EXPECT_EQ(result(), "") << (c.typed ? c.typed : "OK");
        ASSERT_TRUE(movierecording());
        for (int i = 0; i < 2; ++i) ASSERT_EQ(run("record movie"), 0);
        ASSERT_EQ(run("close movie"), 0);
        int timebase = 0;
        EXPECT_EQ(durations(path, &timebase), std::vector<std::int64_t>(2, c.duration)) << (c.typed ? c.typed : "OK");
        EXPECT_EQ(timebase, 600);
    }
}

TEST_F(MovieRecording, ResultsAndErrors) {
    const std::string path = moviepath("other.mov");
    struct Case {
        std::string statement;
        OSErr error;
        SInt16 resultitem;  // 0: the result is empty
    } cases[] = {
        {"record movie", 0, 4},
        {"close movie", 0, 4},
        {"open movie \"" + path + "\" with music", 137, 0},
        {"open movie \"" + path + "\" at 5,5,5,20", 66, 0},
        {"open movie \"" + path + "\" sideways", 2, 0},
        {"open movie \"" + path + "\"", 0, 0},
        {"open movie \"" + moviepath("second.mov") + "\"", 0, 11},
        {"close movie file", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        SetHandleSize(mainglobals.result, 0);
        EXPECT_EQ(run(c.statement), c.error);
        EXPECT_EQ(result(), c.resultitem ? resulttext(c.resultitem) : "");
    }
    // Closed right after opening: a file with no frames, and no error.
    auto r = velmovies::reader::open(path);
    if (r) {
        std::vector<std::uint32_t> pixels;
        long time;
        EXPECT_FALSE(r->nextframe(&pixels, &time));
    }
    // A script error stopping scripts finishes the recording.
    for (const char* statement : {"record movie now", "close movie file now"}) {
        SCOPED_TRACE(statement);
        std::remove(moviepath("third.mov").c_str());
        ASSERT_EQ(run("open movie \"" + moviepath("third.mov") + "\""), 0);
        ASSERT_EQ(run("record movie"), 0);
        EXPECT_EQ(run(statement), 19);
        EXPECT_FALSE(movierecording());
        EXPECT_TRUE(velmovies::reader::open(moviepath("third.mov")));
    }
}

} // namespace
