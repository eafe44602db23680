// Reading and writing movie files with FFmpeg.
#include "platform/movies/media.h"
#include "platform/files.h"

#include "platform/lazylibs.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace velmovies {

namespace {

// Units of 600 a second from a stream time.
long tomovie(std::int64_t t, AVRational base) {
    // A missing time stamp counts as 0; rescaling the marker value would give a meaningless time.
    // Otherwise the result is rounded to the nearest unit: 1001 in a base of 1/30000 is 20.02
    // units and gives 20.
    if (t == AV_NOPTS_VALUE) return 0;
    return long(av_rescale_q(t, base, AVRational{1, 600}));
}

// Owns a decoder context and frees it on every way out, also after a failed open. Call open once
// for each object, since a second call would overwrite the pointer to the first context.
struct codec {
    AVCodecContext* context = nullptr;
    ~codec() { avcodec_free_context(&context); }
    bool open(const AVStream* stream) {
        const AVCodec* c = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!c) return false;
        context = avcodec_alloc_context3(c);
        if (!context || avcodec_parameters_to_context(context, stream->codecpar) < 0) return false;
        // Has to be set before avcodec_open2, which sets up the decoder's threading.
        context->thread_count = 1;
        return avcodec_open2(context, c, nullptr) == 0;
    }
};

} // namespace

// Holds everything the picture reading needs. The destructor body frees the scaler, frame, packet
// and input; the picture decoder goes afterwards as a member, which works because it holds its own
// copy of the stream's parameters.
struct reader::state {
    AVFormatContext* format = nullptr;
    int video = -1;
    codec picture;
    SwsContext* scaler = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool draining = false;
    // These calls accept null pointers, so a reader that failed half way through open is cleaned
    // up the same way.
    ~state() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avformat_close_input(&format);
    }
};

reader::~reader() {
    // The descriptor is kept for the reader's whole life because source_ names it, and sound opens
    // that name again.
    s_.reset();
    if (file_ >= 0) ::close(file_);
}

// FFmpeg's libraries are opened at the first movie; false when one is
// missing (no movie can then be read or written). Its own messages stay
// quiet: failures come back as results.
static bool ready() {
    using vellazy::library;
    // The static is initialised once, even with several threads calling, and its result is kept: a
    // library missing at the first call is not looked for again.
    static const bool have = [] {
        if (!vellazy::available(
                {library::avformat, library::avcodec, library::avutil, library::swscale, library::swresample}))
            return false;
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    return have;
}

bool available() { return ready(); }

std::unique_ptr<reader> reader::open(const std::string& path) {
    if (!ready()) return nullptr;
    std::unique_ptr<reader> r(new reader);
    r->s_ = std::make_unique<state>();
    r->path_ = path;
    // The file is opened here, never waited on and only when it is a plain
    // file (a named pipe would hold FFmpeg's open for ever); FFmpeg reads it
    // through the descriptor's own name, which can name nothing else.
    OSErr err = noErr;
    r->file_ = FSOpenPlainFile(path, O_RDONLY, &err);
    if (r->file_ < 0) return nullptr;
    // Opening this name gives FFmpeg a descriptor with a file position of its own, so the picture
    // and sound readings do not disturb each other.
    r->source_ = "/proc/self/fd/" + std::to_string(r->file_);
    state& s = *r->s_;
    if (avformat_open_input(&s.format, r->source_.c_str(), nullptr, nullptr) != 0) return nullptr;
    if (avformat_find_stream_info(s.format, nullptr) < 0) return nullptr;
    s.video = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    r->audio_ = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // Any negative error code becomes -1, the one value for no sound track.
    if (r->audio_ < 0) r->audio_ = -1;
    if (s.video < 0) {
        // A sound file: no pictures.
        s.video = -1;
        if (r->audio_ < 0) return nullptr;
        // The container counts in AV_TIME_BASE units, millionths of a second: 2500000 becomes 1500
        // units. An unknown duration is negative and fails the test.
        if (s.format->duration > 0) r->duration_ = long(av_rescale(s.format->duration, 600, AV_TIME_BASE));
        return r;
    }
    const AVStream* v = s.format->streams[s.video];
    if (!s.picture.open(v)) return nullptr;
    r->width_ = s.picture.context->width;
    r->height_ = s.picture.context->height;
    // Checked before any pixel buffer is made. The limit also keeps the row stride, width_ * 4,
    // well inside an int.
    if (r->width_ <= 0 || r->height_ <= 0 || r->width_ > 16384 || r->height_ > 16384) return nullptr;
    if (v->avg_frame_rate.num > 0 && v->avg_frame_rate.den > 0)
        r->frameduration_ = std::max(1L, long(600LL * v->avg_frame_rate.den / v->avg_frame_rate.num));
    // The container's duration is preferred; the picture track's own is used only when that is
    // unknown.
    if (s.format->duration > 0)
        r->duration_ = long(av_rescale(s.format->duration, 600, AV_TIME_BASE));
    else if (v->duration > 0)
        r->duration_ = tomovie(v->duration, v->time_base);
    return r;
}

bool reader::nextframe(std::vector<std::uint32_t>* pixels, long* time) {
    state& s = *s_;
    // For a sound file the decoder was not opened, so its null context must not be reached.
    if (s.video < 0) return false;
    for (;;) {
        // Asks for a finished frame first and feeds a packet only when the decoder wants more,
        // since one packet may give no frame yet or several.
        const int got = avcodec_receive_frame(s.picture.context, s.frame);
        if (got == 0) {
            const AVFrame* f = s.frame;
            // Reuses the scaler while the frame's size and format stay the same and makes a new
            // one when they change in mid-stream. The output is always width_ by height_, so
            // callers get one buffer size throughout.
            s.scaler = sws_getCachedContext(s.scaler, f->width, f->height, AVPixelFormat(f->format), width_, height_,
                                            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!s.scaler) return false;
            pixels->assign(size_t(width_) * size_t(height_), 0);
            uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels->data()), nullptr, nullptr, nullptr};
            int strides[4] = {width_ * 4, 0, 0, 0};
            sws_scale(s.scaler, f->data, f->linesize, 0, f->height, planes, strides);
            // The track's start time is taken off, so a track that starts late still counts from
            // 0. seek adds it back.
            if (time)
                *time = tomovie(f->best_effort_timestamp, s.format->streams[s.video]->time_base) -
                        tomovie(s.format->streams[s.video]->start_time == AV_NOPTS_VALUE
                                    ? 0
                                    : s.format->streams[s.video]->start_time,
                                s.format->streams[s.video]->time_base);
            av_frame_unref(s.frame);
            return true;
        }
        if (got == AVERROR_EOF) return false;
        if (got != AVERROR(EAGAIN)) return false;
        // With the end already signalled there is nothing left to feed, so looping on would not
        // end.
        if (s.draining) return false;
        // Feed the decoder the next packet of the picture track.
        for (;;) {
            const int read = av_read_frame(s.format, s.packet);
            if (read < 0) {
                // A failed read, at the end of the file or on an error, sends a null packet. The
                // decoder then gives out the frames it still holds back, and the outer loop
                // collects them before returning false.
                s.draining = true;
                avcodec_send_packet(s.picture.context, nullptr);
                break;
            }
            const bool mine = s.packet->stream_index == s.video;
            if (mine) avcodec_send_packet(s.picture.context, s.packet);
            // Packets of other tracks are dropped too, and each must be released before the next
            // read reuses the packet.
            av_packet_unref(s.packet);
            if (mine) break;
        }
    }
}

bool reader::seek(long time) {
    state& s = *s_;
    if (s.video < 0) return false;
    const AVStream* v = s.format->streams[s.video];
    // From 600ths to the track's time base, on top of its start time: with a base of 1/30000, time
    // 300 becomes 15000.
    const std::int64_t target = av_rescale_q(time, AVRational{1, 600}, v->time_base) +
                                (v->start_time == AV_NOPTS_VALUE ? 0 : v->start_time);
    // Lands on a key frame at or before the target, so the next frame may be earlier than asked.
    // With key frames at 0 and 500, a seek to 600 continues from 500, and the caller reads on
    // until the time fits.
    if (av_seek_frame(s.format, s.video, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
    // Frames from the old place must go, and the flush also ends a drain, so reading works again
    // after the end was reached. draining has to be cleared with it.
    avcodec_flush_buffers(s.picture.context);
    s.draining = false;
    return true;
}

bool reader::sound(std::vector<std::int16_t>* stereo) {
    stereo->clear();
    if (audio_ < 0) return false;
    // A reading of its own, so the pictures' place is kept.
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, source_.c_str(), nullptr, nullptr) != 0) return false;
    // Closes the input on every return below. It is declared before the decoder and so is
    // destroyed after it.
    struct closer {
        AVFormatContext** f;
        ~closer() { avformat_close_input(f); }
    } close{&format};
    // audio_ was found in the first reading, so the index is checked against the streams this
    // second one has found.
    if (avformat_find_stream_info(format, nullptr) < 0 || audio_ >= int(format->nb_streams)) return false;
    codec decoder;
    if (!decoder.open(format->streams[audio_])) return false;
    AVChannelLayout out = AV_CHANNEL_LAYOUT_STEREO;
    SwrContext* swr = nullptr;
    // The output is interleaved 16-bit stereo at 44100 a second, whatever the track's own layout,
    // format and rate.
    const bool alloced = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, 44100, &decoder.context->ch_layout,
                                             decoder.context->sample_fmt, decoder.context->sample_rate, 0,
                                             nullptr) >= 0;
    // A mono track sounds at its own level in both channels, as a mono sound
    // resource does (not 3 dB down).
    static const double both[2] = {1.0, 1.0};
    // The matrix has one row for each output channel and one column for the input. It must be set
    // between allocating the resampler and swr_init, which would otherwise work out its own mix.
    if (alloced && decoder.context->ch_layout.nb_channels == 1) (void)swr_set_matrix(swr, both, 1);
    if (!alloced || swr_init(swr) < 0) {
        swr_free(&swr);
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto drain = [&] {
        while (avcodec_receive_frame(decoder.context, frame) == 0) {
            // An upper bound that counts samples the resampler still holds. The vector grows to
            // it, then shrinks to what was made; the factor 2 is for left and right. 1024 samples
            // at 22050 come to about 2048 pairs, or 4096 values.
            const int room = swr_get_out_samples(swr, frame->nb_samples);
            const size_t at = stereo->size();
            stereo->resize(at + size_t(std::max(room, 0)) * 2);
            // Taken after the resize, which may have moved the vector's storage.
            uint8_t* outp = reinterpret_cast<uint8_t*>(stereo->data() + at);
            const int made = swr_convert(swr, &outp, room, const_cast<const uint8_t**>(frame->extended_data),
                                         frame->nb_samples);
            stereo->resize(at + size_t(std::max(made, 0)) * 2);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        // Draining after each packet leaves the decoder ready for the next. A packet it refuses is
        // skipped and the reading goes on.
        if (packet->stream_index == audio_ && avcodec_send_packet(decoder.context, packet) == 0) drain();
        av_packet_unref(packet);
    }
    // A null packet marks the end, so that frames the decoder held back come out in the last
    // drain.
    avcodec_send_packet(decoder.context, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    swr_free(&swr);
    return true;
}

// --- recording --------------------------------------------------------------------------

struct writer::state {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    bool opened = false;
    // Set by addframe before it flushes, since the packet coming out belongs to the frame just
    // sent.
    long lastduration = 1;  // the encoder gives one packet for each frame, in order
    ~state() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&encoder);
        if (format) {
            // avformat_free_context does not close the output file, so this comes first, and only
            // if create got as far as opening it.
            if (opened) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
    // Sends every packet the encoder has ready to the file.
    bool flushpackets() {
        for (;;) {
            const int got = avcodec_receive_packet(encoder, packet);
            // Both are normal ends: the encoder wants another frame, or after finish it has given
            // everything.
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
            if (got < 0) return false;
            packet->duration = lastduration;
            // The muxer may choose another time base for the stream when the header is written, so
            // times are converted from the encoder's 600ths. The duration must be set before this
            // to be converted as well.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // This call takes over the packet's data and leaves the packet blank for the next
            // round, so no unref is needed.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }
};

writer::~writer() {
    // A writer dropped without finish still completes its file here, but a failure goes
    // unreported; call finish to learn the result.
    if (!finished_ && s_) (void)finish();
}

std::unique_ptr<writer> writer::create(const std::string& path, int width, int height) {
    if (FSIsPrivatePath(path)) return nullptr;  // never into the player's configuration folder
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) return nullptr;
    if (!ready()) return nullptr;
    std::unique_ptr<writer> w(new writer);
    w->s_ = std::make_unique<state>();
    w->width_ = width;
    w->height_ = height;
    state& s = *w->s_;
    if (avformat_alloc_output_context2(&s.format, nullptr, "mov", path.c_str()) < 0 || !s.format) return nullptr;
    const AVCodec* c = avcodec_find_encoder(AV_CODEC_ID_QTRLE);
    if (!c) return nullptr;
    s.stream = avformat_new_stream(s.format, nullptr);
    s.encoder = avcodec_alloc_context3(c);
    if (!s.stream || !s.encoder) return nullptr;
    s.encoder->width = width;
    s.encoder->height = height;
    s.encoder->pix_fmt = AV_PIX_FMT_RGB24;
    s.encoder->time_base = AVRational{1, 600};
    // Must be decided before avcodec_open2, because the encoder makes its header data while
    // opening. The parameters are copied to the stream afterwards for the same reason.
    if (s.format->oformat->flags & AVFMT_GLOBALHEADER) s.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(s.encoder, c, nullptr) < 0) return nullptr;
    if (avcodec_parameters_from_context(s.stream->codecpar, s.encoder) < 0) return nullptr;
    s.stream->time_base = AVRational{1, 600};
    // Creates the file or empties an existing one. The checks and the encoder setup come first, so
    // a failure there leaves the path untouched.
    if (avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return nullptr;
    s.opened = true;
    AVDictionary* options = nullptr;
    // Keeps the track's own clock at 600 a second, so frame times are stored without rounding.
    av_dict_set(&options, "video_track_timescale", "600", 0);
    const int header = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (header < 0) return nullptr;
    // Set only once the header is written, since finish may write a trailer from here on.
    w->finished_ = false;
    s.frame->format = AV_PIX_FMT_RGB24;
    s.frame->width = width;
    s.frame->height = height;
    if (av_frame_get_buffer(s.frame, 0) < 0) return nullptr;
    // Same size in and out, so the scaler only converts the pixel layout; alpha is dropped.
    s.scaler = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                              nullptr, nullptr);
    if (!s.scaler) return nullptr;
    return w;
}

bool writer::addframe(const std::uint32_t* pixels, long duration) {
    state& s = *s_;
    // The encoder may still hold the last frame's buffer, so writing into it directly could change
    // that picture. This call gives the frame a buffer of its own when it is shared.
    if (finished_ || av_frame_make_writable(s.frame) < 0) return false;
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(pixels), nullptr, nullptr, nullptr};
    // The caller's pixels are read as height_ rows of width_ pixels with no padding between them.
    const int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(s.scaler, planes, strides, 0, height_, s.frame->data, s.frame->linesize);
    s.frame->pts = time_;
    s.lastduration = std::max(1L, duration);
    // A duration of 0 or less counts as 1, which keeps the time stamps rising. Durations 20, 0 and
    // 40 give frames at 0, 20 and 21 and a total of 61.
    time_ += std::max(1L, duration);
    if (avcodec_send_frame(s.encoder, s.frame) < 0) return false;
    return s.flushpackets();
}

bool writer::finish() {
    if (finished_) return true;
    // Set before any work, so that the destructor does not flush or write the trailer a second
    // time after a failure.
    finished_ = true;
    // A movie of no frames has nothing to index: the file keeps no movie.
    if (time_ == 0) return true;
    state& s = *s_;
    // The null frame tells the encoder that no more will come, and flushpackets then writes what
    // is left.
    bool ok = avcodec_send_frame(s.encoder, nullptr) >= 0 && s.flushpackets();
    // The trailer holds the movie's index and is attempted even when flushing failed, hence its
    // place before ok in the condition. The file itself is closed when the state is destroyed.
    ok = av_write_trailer(s.format) == 0 && ok;
    return ok;
}

} // namespace velmovies
