// Movie files through FFmpeg: reading a movie's frames (scaled into 32-bit
// pixels) and its sound (as the mixer's stereo frames), and writing a movie
// of recorded frames in the 'rle ' format at the time scale of 600.
#pragma once

#include "platform/mactypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmovies {

// Whether movies can be read and written: FFmpeg's libraries, opened at the
// first ask, are all there.
bool available();

// A movie being read. Times are in units of the movie's time scale (600).
class reader {
public:
    ~reader();
    // The movie of the file; null when it cannot be read, is no plain file
    // (a named pipe, a device), or has neither pictures nor sound (a sound
    // file has no pictures: width and height 0).
    static std::unique_ptr<reader> open(const std::string& path);

    int width() const { return width_; }
    int height() const { return height_; }
    static constexpr long timescale = 600;
    long duration() const { return duration_; }
    // The time of one frame (from the stream's average rate; 20 when unknown).
    long frameduration() const { return frameduration_; }
    bool hassound() const { return audio_ >= 0; }
    const std::string& path() const { return path_; }

    // The next picture in order as 0xAARRGGBB pixels of width x height,
    // rows top to bottom, and its time; false at the end.
    bool nextframe(std::vector<std::uint32_t>* pixels, long* time);
    // Starts reading again from the last key frame at or before the time.
    bool seek(long time);
    // The whole sound track as 16-bit stereo frames at 44,100 a second.
    bool sound(std::vector<std::int16_t>* stereo);

    struct state;

private:
    reader() = default;
    std::unique_ptr<state> s_;
    int width_ = 0, height_ = 0, audio_ = -1;
    long duration_ = 0, frameduration_ = 20;
    std::string path_;
    int file_ = -1;        // the file, open while the reader lives
    std::string source_;   // its descriptor's name, which FFmpeg opens
};

// A movie being recorded: frames of 0xAARRGGBB pixels, each lasting
// duration units of 600 a second, compressed as 'rle ' in a movie file.
class writer {
public:
    ~writer();
    static std::unique_ptr<writer> create(const std::string& path, int width, int height);
    bool addframe(const std::uint32_t* pixels, long duration);
    // Writes the index (the movie); with no frames added the file keeps
    // none. False when the file could not be finished.
    bool finish();

    struct state;

private:
    writer() = default;
    std::unique_ptr<state> s_;
    int width_ = 0, height_ = 0;
    long time_ = 0;
    bool finished_ = true;  // until the file's header is written
};

} // namespace velmovies
