// Movie files: a recording of N frames read back by libavformat ('rle ',
// time base 1/600, N frames of 40 units) and by the player's reader (the
// pictures, their times, the duration, going back to a key frame).
#include "platform/movies/media.h"

#include "tests/support/testsupport.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr int width = 64, height = 48;

// Frame i: a colour of its own in the left half, its complement in the right.
std::vector<std::uint32_t> picture(int i) {
    const std::uint32_t colour = 0xFF000000u | std::uint32_t((i * 50) & 0xFF) << 16 |
                                 std::uint32_t((255 - i * 30) & 0xFF) << 8 | std::uint32_t((i * 90) & 0xFF);
    std::vector<std::uint32_t> p(size_t(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p[size_t(y * width + x)] = x < width / 2 ? colour : (colour ^ 0x00FFFFFFu);
    return p;
}

TEST(MovieFiles, ARecordingReadsBackFrameByFrame) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "recorded.mov").string();
    constexpr int frames = 7;
    {
        auto w = velmovies::writer::create(path, width, height);
        ASSERT_TRUE(w);
        for (int i = 0; i < frames; ++i) ASSERT_TRUE(w->addframe(picture(i).data(), 40));
        ASSERT_TRUE(w->finish());
    }

    // As another reader of movies sees it.
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    ASSERT_EQ(format->nb_streams, 1u);
    const AVStream* stream = format->streams[0];
    EXPECT_EQ(stream->codecpar->codec_id, AV_CODEC_ID_QTRLE);
    EXPECT_EQ(stream->time_base.num, 1);
    EXPECT_EQ(stream->time_base.den, 600);
    AVPacket* packet = av_packet_alloc();
    std::vector<std::int64_t> times, durations;
    while (av_read_frame(format, packet) >= 0) {
        times.push_back(packet->pts);
        durations.push_back(packet->duration);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    ASSERT_EQ(times.size(), size_t(frames));
    for (int i = 0; i < frames; ++i) {
        EXPECT_EQ(times[size_t(i)], 40 * i);
        EXPECT_EQ(durations[size_t(i)], 40);
    }

    // As the player reads it.
    auto r = velmovies::reader::open(path);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->width(), width);
    EXPECT_EQ(r->height(), height);
    EXPECT_EQ(r->duration(), 40 * frames);
    EXPECT_EQ(r->frameduration(), 40);
    EXPECT_FALSE(r->hassound());
    std::vector<std::uint32_t> pixels;
    long time = -1;
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(r->nextframe(&pixels, &time)) << i;
        EXPECT_EQ(time, 40 * i);
        EXPECT_EQ(pixels, picture(i)) << i;
    }
    EXPECT_FALSE(r->nextframe(&pixels, &time));
    // Back to the key frame at or before 120, then on to 120 itself.
    ASSERT_TRUE(r->seek(120));
    ASSERT_TRUE(r->nextframe(&pixels, &time));
    EXPECT_LE(time, 120);
    while (time < 120 && r->nextframe(&pixels, &time)) {}
    EXPECT_EQ(time, 120);
    EXPECT_EQ(pixels, picture(3));
}

// A sound file of 440 Hz, 16-bit mono at 22,050 frames a second, comes out
// as stereo at 44,100 at the same pitch and length.
TEST(MovieFiles, ASoundFileGivesTheMixersFrames) {
    testsupport::TempDir dir;
    const std::filesystem::path wav = dir.path() / "tone.wav";
    testsupport::writesinewav(wav, 440, 22050, 0.5);
    auto r = velmovies::reader::open(wav.string());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->hassound());
    EXPECT_EQ(r->width(), 0);
    EXPECT_EQ(r->duration(), 300);
    std::vector<std::uint32_t> pixels;
    long time;
    EXPECT_FALSE(r->nextframe(&pixels, &time));
    std::vector<std::int16_t> stereo;
    ASSERT_TRUE(r->sound(&stereo));
    EXPECT_NEAR(double(stereo.size()) / 2, 44100 / 2, 64);
    int crossings = 0;
    for (size_t i = 2; i < stereo.size(); i += 2) {
        if ((stereo[i - 2] < 0) != (stereo[i] < 0)) ++crossings;
        EXPECT_EQ(stereo[i], stereo[i + 1]);
    }
    EXPECT_NEAR(crossings / 2.0 / 0.5, 440, 4);
}

TEST(MovieFiles, WhatIsNoMovieIsRefused) {
    testsupport::TempDir dir;
    const std::filesystem::path text = dir.path() / "text.mov";
    {
        std::ofstream out(text);
        out << "not a movie at all";
    }
    EXPECT_FALSE(velmovies::reader::open(text.string()));
    EXPECT_FALSE(velmovies::reader::open((dir.path() / "missing.mov").string()));
    EXPECT_FALSE(velmovies::writer::create((dir.path() / "x.mov").string(), 0, 10));
    EXPECT_FALSE(velmovies::writer::create((dir.path() / "no" / "folder.mov").string(), 8, 8));
}

} // namespace
