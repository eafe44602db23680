// Sampled-sound channels and the mixer.
//
// A channel is a queue of segments: sample runs, already converted to the
// mixer's rate and to stereo when their command was queued, and completion
// marks. The mixer takes frames from the head of every channel in turn and
// runs a channel's completion procedure when its head reaches a mark, so a
// completion comes exactly when the sound before it has been heard.
#include "platform/sound.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/lazylibs.h"
#include "platform/memory.h"
#include "platform/textutils.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>

struct SndChannel {
    struct segment {
        std::vector<std::int16_t> samples;  // stereo frames; empty for a mark
        Size played = 0;                    // frames already mixed
        bool mark = false;
        SndCommand command;
    };
    SndCallBackProcPtr proc = nullptr;
    std::deque<segment> queue;
    SndChannel* next = nullptr;
};

namespace {

SndChannel* channels = nullptr;
UInt32 lastpump = 0;
bool pumpstarted = false;
std::string outputpath;
bool outputchecked = false;

SDL_AudioDeviceID device = 0;
constexpr Size devicelead = 8820;  // frames kept queued on the device
bool outputasked = false;          // the device is looked for once a run
bool mixing = false;               // set while mix runs (and its completions)

UInt32 rd32(const UInt8* p) {
    UInt32 v;
    std::memcpy(&v, p, 4);
    return v;
}
UInt16 rd16(const UInt8* p) {
    UInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// The samples of a header as stereo frames at the output rate (linear
// interpolation between neighbouring frames).
std::vector<std::int16_t> convert(const UInt8* block, const sndheaderinfo& info) {
    const UInt8* data = block + info.data;
    auto sample = [&](Size frame, int channel) -> double {
        const Size index = frame * info.channels + channel;
        if (info.bits == 8) return (double(data[index]) - 128.0) * 256.0;
        std::int16_t v;
        std::memcpy(&v, data + 2 * index, 2);
        return double(v);
    };
    const double step = info.rate / velsound::outputrate;
    const Size count = info.frames ? Size(std::ceil(double(info.frames) / step)) : 0;
    std::vector<std::int16_t> out;
    out.reserve(size_t(count) * 2);
    for (Size i = 0; i < count; ++i) {
        const double at = double(i) * step;
        const Size f = std::min(Size(at), info.frames - 1);
        const Size g = std::min(f + 1, info.frames - 1);
        const double t = at - double(f);
        for (int c = 0; c < 2; ++c) {
            const int source = std::min(c, info.channels - 1);
            const double v = sample(f, source) * (1 - t) + sample(g, source) * t;
            out.push_back(std::int16_t(std::clamp(v, -32768.0, 32767.0)));
        }
    }
    return out;
}

bool valid(SndChannelPtr channel) {
    for (SndChannel* c = channels; c; c = c->next)
        if (c == channel) return true;
    return false;
}

void writeoutput(const std::int16_t* samples, Size frames) {
    if (!outputchecked) {
        outputchecked = true;
        if (const char* path = std::getenv("VELMORA_AUDIO_FILE"); path && *path && outputpath.empty())
            outputpath = path;
    }
    if (outputpath.empty() || frames <= 0) return;
    FILE* f = std::fopen(outputpath.c_str(), "ab");
    if (!f) return;
    for (Size i = 0; i < 2 * frames; ++i) {
        const auto v = UInt16(samples[i]);
        const UInt8 bytes[2] = {UInt8(v & 0xFF), UInt8(v >> 8)};
        std::fwrite(bytes, 1, 2, f);
    }
    std::fclose(f);
}

} // namespace

OSErr readsoundheader(const UInt8* block, Size size, Size offset, sndheaderinfo* out) {
    *out = {};
    if (!block || offset < 0 || size < offset || size - offset < 22) return badFormat;
    const UInt8* h = block + offset;
    const UInt8 encode = h[20];
    const UInt32 rate = rd32(h + 8);
    out->rate = double(rate) / 65536.0;
    if (encode == 0x00) {
        out->channels = 1;
        out->bits = 8;
        out->frames = Size(rd32(h + 4));
        out->data = offset + 22;
    } else if (encode == 0xFF) {
        if (size - offset < 64) return badFormat;
        const UInt32 channels = rd32(h + 4);
        if (channels < 1 || channels > 2) return badFormat;
        out->channels = int(channels);
        out->frames = Size(rd32(h + 22));
        out->bits = rd16(h + 48);
        if (out->bits != 8 && out->bits != 16) return badFormat;
        out->data = offset + 64;
    } else {
        return badFormat;  // compressed sounds are not played here
    }
    if (rd32(h) != 0) return badFormat;  // samples elsewhere than after the header
    if (out->rate < 1 || out->rate > 1e6) return badFormat;
    const Size room = size - out->data;
    const Size framebytes = Size(out->channels) * (out->bits / 8);
    if (out->frames < 0 || out->frames > room / framebytes) return badFormat;
    return noErr;
}

OSErr SndNewChannel(SndChannelPtr* channel, SInt16 synth, SInt32, SndCallBackProcPtr proc) {
    if (!channel) return paramErr;
    *channel = nullptr;
    if (synth != sampledSynth && synth != 0) return badChannel;
    auto* c = new (std::nothrow) SndChannel;
    if (!c) return memFullErr;
    c->proc = proc;
    c->next = channels;
    channels = c;
    *channel = c;
    return noErr;
}

OSErr SndDoCommand(SndChannelPtr channel, const SndCommand* command, Boolean) {
    if (!valid(channel) || !command) return badChannel;
    switch (command->cmd) {
    case nullCmd:
    case soundCmd: {
        if (command->cmd == soundCmd) {
            sndheaderinfo info;
            if (readsoundheader(derefread(command->sound), GetHandleSize(command->sound), command->header, &info))
                return badFormat;
        }
        return noErr;
    }
    case quietCmd:
        if (!channel->queue.empty() && !channel->queue.front().mark) channel->queue.pop_front();
        return noErr;
    case flushCmd:
        std::erase_if(channel->queue, [](const SndChannel::segment& p) { return !p.mark; });
        return noErr;
    case callBackCmd: {
        SndChannel::segment p;
        p.mark = true;
        p.command = *command;
        channel->queue.push_back(std::move(p));
        return noErr;
    }
    case bufferCmd: {
        const UInt8* block = derefread(command->sound);
        sndheaderinfo info;
        if (readsoundheader(block, GetHandleSize(command->sound), command->header, &info)) return badFormat;
        SndChannel::segment p;
        p.samples = convert(block, info);
        if (p.samples.empty()) return noErr;
        velsound::readyoutput();
        channel->queue.push_back(std::move(p));
        return noErr;
    }
    default: return paramErr;
    }
}

OSErr SndPlayFrames(SndChannelPtr channel, std::vector<std::int16_t> stereo) {
    if (!valid(channel)) return badChannel;
    if (stereo.size() < 2) return noErr;
    SndChannel::segment p;
    p.samples = std::move(stereo);
    p.samples.resize(p.samples.size() & ~size_t(1));
    velsound::readyoutput();
    channel->queue.push_back(std::move(p));
    return noErr;
}

OSErr SndDisposeChannel(SndChannelPtr channel, Boolean) {
    for (SndChannel** c = &channels; *c; c = &(*c)->next) {
        if (*c == channel) {
            *c = channel->next;
            delete channel;
            return noErr;
        }
    }
    return badChannel;
}

Size SndQueuedFrames(SndChannelPtr channel) {
    if (!valid(channel)) return 0;
    Size frames = 0;
    for (const auto& p : channel->queue) frames += Size(p.samples.size() / 2) - p.played;
    return frames;
}

void SysBeep(SInt16) {
    // A short tone of 880 Hz on a channel of its own, freed once heard.
    static SndChannelPtr beep = nullptr;
    if (beep && SndQueuedFrames(beep) == 0) {
        SndDisposeChannel(beep, true);
        beep = nullptr;
    }
    if (!beep && SndNewChannel(&beep, sampledSynth, 0, nullptr)) return;
    const int frames = velsound::outputrate / 8;
    SndChannel::segment p;
    p.samples.resize(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double v = 8000.0 * std::sin(2 * M_PI * 880.0 * i / velsound::outputrate);
        p.samples[size_t(2 * i)] = p.samples[size_t(2 * i + 1)] = std::int16_t(v);
    }
    velsound::readyoutput();
    beep->queue.push_back(std::move(p));
}

namespace velsound {

SInt16 playing = 0;

bool busy(std::initializer_list<SndChannelPtr> besides) {
    for (const SndChannel* c = channels; c; c = c->next)
        if (!c->queue.empty() && std::find(besides.begin(), besides.end(), c) == besides.end()) return true;
    return false;
}

void mix(std::int16_t* out, Size frames) {
    struct guard {
        guard() { mixing = true; }
        ~guard() { mixing = false; }
    } inside;
    std::vector<int> sum(size_t(frames) * 2, 0);
    UInt32 volume = 0x01000100;
    (void)GetDefaultOutputVolume(&volume);  // the default volume stays without a device
    const int left = int(volume >> 16), right = int(volume & 0xFFFF);
    // A completion may dispose of nothing (it only sets flags), so walking
    // the list while it runs is safe.
    for (SndChannel* c = channels; c; c = c->next) {
        Size at = 0;
        while (!c->queue.empty()) {
            auto& p = c->queue.front();
            if (p.mark) {
                SndCommand command = p.command;
                c->queue.pop_front();
                if (c->proc) c->proc(c, &command);
                continue;
            }
            if (at >= frames) break;
            const Size available = Size(p.samples.size() / 2) - p.played;
            const Size n = std::min(available, frames - at);
            for (Size i = 0; i < n; ++i) {
                sum[size_t(2 * (at + i))] += p.samples[size_t(2 * (p.played + i))];
                sum[size_t(2 * (at + i) + 1)] += p.samples[size_t(2 * (p.played + i) + 1)];
            }
            at += n;
            p.played += n;
            if (p.played >= Size(p.samples.size() / 2)) c->queue.pop_front();
        }
    }
    for (Size i = 0; i < frames; ++i) {
        out[2 * i] = std::int16_t(std::clamp(sum[size_t(2 * i)] * left / 256, -32768, 32767));
        out[2 * i + 1] = std::int16_t(std::clamp(sum[size_t(2 * i + 1)] * right / 256, -32768, 32767));
    }
}

void pump() {
    if (device) {
        const Size queued = Size(SDL_GetQueuedAudioSize(device) / 4);
        if (queued >= devicelead) return;
        const Size frames = devicelead - queued + 735;
        std::vector<std::int16_t> buffer(size_t(frames) * 2);
        mix(buffer.data(), frames);
        SDL_QueueAudio(device, buffer.data(), Uint32(frames * 4));
        writeoutput(buffer.data(), frames);
        return;
    }
    const UInt32 now = TickCount();
    if (!pumpstarted) {
        pumpstarted = true;
        lastpump = now;
    }
    UInt32 ticks = now - lastpump;
    lastpump = now;
    // After a long pause the sink does not catch up more than ten seconds.
    ticks = std::min<UInt32>(ticks, 600);
    if (!ticks) return;
    const Size frames = Size(ticks) * (outputrate / 60);
    std::vector<std::int16_t> buffer(size_t(frames) * 2);
    mix(buffer.data(), frames);
    writeoutput(buffer.data(), frames);
}

SDL_AudioDeviceID capture = 0;

// Opens SDL (at its first use) and starts its audio; false when SDL is
// missing or its audio does not start.
bool startsdl() {
    if (!vellazy::available(vellazy::library::SDL2)) return false;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;  // counted: each start has its quit
}

bool opendevice() {
    if (device) return true;
    if (!startsdl()) return false;
    SDL_AudioSpec want{};
    want.freq = outputrate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device, 0);
    return true;
}

bool deviceopen() { return device != 0; }

void readyoutput() {
    playing = 1;
    if (!outputasked) {
        outputasked = true;
        const char* choice = std::getenv("VELMORA_AUDIO");
        if (velclock::mode() == velclock::Mode::real && !(choice && std::strcmp(choice, "none") == 0))
            (void)opendevice();  // else the clock's sink
    }
    // The sink mixes what is queued from its last pump on: it is brought up
    // to now first (which starts its clock the first time), or the new
    // samples would be heard from back then. Not from inside the mixer, whose
    // completions may queue the next pass of a loop.
    if (!device && !mixing) pump();
}

void closedevice() {
    if (!device) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
    pumpstarted = false;
}

bool opencapture(int rate) {
    if (capture) return true;
    if (!startsdl()) return false;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    capture = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (!capture) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(capture, 0);
    return true;
}

void readcapture(std::vector<std::int16_t>* samples) {
    if (!capture) return;
    std::int16_t buffer[4096];
    for (;;) {
        const Uint32 got = SDL_DequeueAudio(capture, buffer, sizeof buffer);
        if (got == 0) break;
        samples->insert(samples->end(), buffer, buffer + got / 2);
    }
}

void closecapture() {
    if (!capture) return;
    SDL_CloseAudioDevice(capture);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    capture = 0;
}

bool captureopen() { return capture != 0; }

namespace {
bool probed = false;
captureinput found;
} // namespace

const captureinput& soundinput() {
    if (probed) return found;
    probed = true;
    found = captureinput{};
    if (!startsdl()) return found;
    found.system = true;
    const int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 1);
        std::string text;
        if (name) (void)Utf8ToMacRoman(name, text, '?');  // a substitute always converts
        found.devices.push_back(text.empty() ? "Sound input" : text);
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return found;
}

void forgetsoundinput() { probed = false; }

void setoutputfile(const std::string& path) {
    outputchecked = true;
    outputpath = path;
}

} // namespace velsound

namespace {

void put16be(std::vector<UInt8>& b, UInt32 v) {
    b.push_back(UInt8(v >> 8));
    b.push_back(UInt8(v));
}
void put32be(std::vector<UInt8>& b, UInt32 v) {
    put16be(b, v >> 16);
    put16be(b, v & 0xFFFF);
}

} // namespace

Handle makerecordedsound(const std::vector<std::int16_t>& samples, int rate) {
    std::vector<UInt8> b;
    put16be(b, 1);           // format 1
    put16be(b, 1);           // one modifier: the sampled synthesizer
    put16be(b, 5);
    put32be(b, 0);
    put16be(b, 1);           // one command: buffer, header at offset 20
    put16be(b, 0x8051);
    put16be(b, 0);
    put32be(b, 20);
    // The extended header (64 bytes).
    put32be(b, 0);                                  // samples follow
    put32be(b, 1);                                  // one channel
    put32be(b, UInt32(rate) << 16);                 // rate, Fixed
    put32be(b, 0);                                  // loop start
    put32be(b, 0);                                  // loop end
    b.push_back(0xFF);                              // extended
    b.push_back(60);                                // base note
    put32be(b, UInt32(samples.size()));             // frames
    for (int i = 0; i < 10; ++i) b.push_back(0);    // sample rate as extended80: unused here
    put32be(b, 0);                                  // marker chunk
    put32be(b, 0);                                  // instrument chunks
    put32be(b, 0);                                  // AES recording
    put16be(b, 16);                                 // bits
    for (int i = 0; i < 14; ++i) b.push_back(0);    // future use
    for (std::int16_t v : samples) put16be(b, UInt16(v));
    Handle h = NewHandle(Size(b.size()));
    if (!h) return Handle{};
    std::memcpy(deref(h), b.data(), b.size());
    return h;
}
