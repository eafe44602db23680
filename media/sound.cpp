// Sampled sounds and sound files played by scripts.
//
// Queued sounds share one channel; each entry of the ring holds a private
// copy of its resource until the idle step finds it done. The channel's
// completion procedure runs inside the mixer: it only marks the entry done
// and advances the read index, and checksound frees on the main loop.
#include "media/sound.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "media/movies.h"
#include "media/moviewindows.h"
#include "media/speech.h"
#include "media/tunes.h"
#include "platform/clock.h"
#include "platform/memory.h"
#include "platform/movies/media.h"
#include "platform/sound.h"
#include "render/effects.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/byteorder.h"
#include "storage/resbyteorder.h"
#include "storage/star.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int ringsize = 20;
constexpr ResType soundtype = FOUR_CHAR_CODE("snd ");
constexpr SInt16 loopmark = SInt16(0xF3BB);

struct sndentry {
    Handle sound{};
    Str31 name{};
    std::atomic<SInt16> done{0};
};

std::array<sndentry, ringsize> sndtable;
int tablcount = 0;
int tablwrite = 0;
std::atomic<int> tablread{0};
SndChannelPtr sndchannel = nullptr;

SndChannelPtr backchannel = nullptr;
Handle backsound{};
Size backaddr = 0;

// A sound file: its whole sound track, decoded by the movie layer into the
// mixer's frames, plays on a channel of its own. The looping file keeps its
// frames for the next pass; a queued one hands them to its channel.
struct moovsound {
    bool used = false;
    SndChannelPtr channel = nullptr;
    std::vector<std::int16_t> frames;
    Size total = 0;    // frames of one pass
    std::string name;  // the file's name, at most 33 characters
};

std::array<moovsound, ringsize> sndmoovtable;
int moovtablcount = 0;
int moovtablwrite = 0;
int moovtablread = 0;
moovsound foreversndmoov;

UInt32 lastime = 0;
bool tunesasked = false;  // the tune player is asked only once a tune was played

void emptyresult() {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
}
} // namespace

void updateplaying() {
    const bool speech = mainglobals.hasspeech && mainglobals.speechqueue;
    const bool tunes = tunesasked && queuedtunes() > 0;
    // The loops never end by themselves: the idle step must go on running to
    // queue their next passes and to pump the output (the audio device's
    // queue, or the clock's sink) while they sound.
    const bool loops = backsound || foreversndmoov.used || (tunesasked && loopingtune());
    // What only the mixer knows of (beeps, tones, movie sound) counts until
    // it has been heard; the loops' own channels are counted above.
    const bool mixer = velsound::busy({backchannel, foreversndmoov.channel, tunesasked ? looptunechannel() : nullptr});
    // The recognizer hears what the idle step reads from the capture device.
    const bool listening = mainglobals.listening && mainglobals.recognizer;
    velsound::playing =
        (tablcount > 0 || moovtablcount > 0 || tunes || speech || loops || mixer || listening) ? 1 : 0;
}

void PsndRTcallproc(SndChannelPtr, SndCommand* command) {
    if (tablcount <= 0) return;
    const int index = command->param1;
    if (index < 0 || index >= ringsize) return;
    sndtable[size_t(index)].done.store(1);
    tablread.store((tablread.load() + 1) % ringsize);
}

namespace {

OSErr queueloop(SndChannelPtr channel) {
    SndCommand c;
    c.cmd = soundCmd;
    c.sound = backsound;
    c.header = backaddr;
    if (OSErr err = SndDoCommand(channel, &c, true)) return err;
    c.cmd = bufferCmd;
    c.param1 = loopmark;
    if (OSErr err = SndDoCommand(channel, &c, true)) return err;
    SndCommand back;
    back.cmd = callBackCmd;
    return SndDoCommand(channel, &back, true);
}

// One pass of the background sound has been heard: the same again. The
// commands copy samples already checked, so nothing here can fail on data.
} // namespace

void PsndRTbackproc(SndChannelPtr channel, SndCommand*) {
    if (channel == backchannel && backsound) (void)queueloop(channel);
}

namespace {

void disposeentry(sndentry& e) {
    if (e.sound) DisposeHandle(e.sound);
    e.sound = Handle();
    e.name[0] = 0;
    e.done.store(0);
}

void stopqueued() {
    if (sndchannel) {
        SndDisposeChannel(sndchannel, true);
        sndchannel = nullptr;
        Delay(10, nullptr);
    }
    for (auto& e : sndtable) {
        if (!e.sound) continue;
        disposeentry(e);
        --tablcount;
        tablread.store((tablread.load() + 1) % ringsize);
    }
    tablcount = 0;
    tablwrite = 0;
    tablread.store(0);
}

// --- sound files ---------------------------------------------------------------------

// Starts a pass of the file's sound; false when no channel could be made.
bool startmoov(moovsound& m, bool keep) {
    if (!m.channel && SndNewChannel(&m.channel, sampledSynth, 0, nullptr) != noErr) {
        m.channel = nullptr;
        return false;
    }
    std::vector<std::int16_t> pass = keep ? m.frames : std::move(m.frames);
    if (!keep) m.frames = {};
    if (pass.empty()) return true;
    return SndPlayFrames(m.channel, std::move(pass)) == noErr;
}

bool moovdone(const moovsound& m) { return !m.channel || SndQueuedFrames(m.channel) == 0; }

// The time of the pass in units of 1/600 s.
long moovtime(const moovsound& m) {
    const Size played = m.total - (m.channel ? std::min(m.total, SndQueuedFrames(m.channel)) : 0);
    return long(played * 600 / velsound::outputrate);
}

void disposemoov(moovsound& m) {
    if (m.channel) SndDisposeChannel(m.channel, true);
    m = moovsound{};
}

void stopmoovs() {
    for (auto& m : sndmoovtable) disposemoov(m);
    disposemoov(foreversndmoov);
    moovtablcount = moovtablwrite = moovtablread = 0;
}

// The idle work of the sound files: a finished head is freed and the next
// one started; the looping file starts again at its end.
void checkmoovs() {
    if (moovtablcount > 0) {
        moovsound& head = sndmoovtable[size_t(moovtablread)];
        if (head.used && moovdone(head)) {
            disposemoov(head);
            --moovtablcount;
            moovtablread = (moovtablread + 1) % ringsize;
            // A file whose channel cannot be made is passed over silently.
            if (moovtablcount > 0) (void)startmoov(sndmoovtable[size_t(moovtablread)], false);
        }
    }
    if (moovtablcount <= 0) moovtablcount = moovtablread = moovtablwrite = 0;
    if (foreversndmoov.used && moovdone(foreversndmoov)) (void)startmoov(foreversndmoov, true);
}

// Starts a sound file (queued, or as the looping file): 1 when the file is
// not found, else 0 with result text 13 when it cannot be read as a movie.
SInt16 lowplaymoovsnd(const std::string& given, bool forever) {
    Handle pathhand{};
    if (ptrtonewh(given.data(), SInt32(given.size()), &pathhand)) return 1;
    Str255 leaf{};
    const std::string file = findmediafile(pathhand, leaf, mediafolders({mainglobals.musicvol, mainglobals.musicdir}));
    DisposeHandle(pathhand);
    if (file.empty()) return 1;
    moovsound m;
    std::unique_ptr<velmovies::reader> reader = velmovies::reader::open(file);
    if (!reader || (reader->hassound() && !reader->sound(&m.frames))) {
        return putresulttext(13);
    }
    // A movie without sound is heard as silence for its length.
    if (!reader->hassound()) m.frames.assign(size_t(reader->duration() * velsound::outputrate / 600) * 2, 0);
    m.used = true;
    m.total = Size(m.frames.size() / 2);
    m.name.assign(reinterpret_cast<const char*>(leaf + 1), std::min<size_t>(leaf[0], 33));
    if (forever) {
        foreversndmoov = std::move(m);
        if (!startmoov(foreversndmoov, true)) disposemoov(foreversndmoov);
    } else {
        sndmoovtable[size_t(moovtablwrite)] = std::move(m);
        ++moovtablcount;
        const bool head = moovtablcount == 1;
        moovsound& entry = sndmoovtable[size_t(moovtablwrite)];
        moovtablwrite = (moovtablwrite + 1) % ringsize;
        if (head) (void)startmoov(entry, false);
    }
    emptyresult();
    return 0;
}

void stopbackground() {
    if (backchannel) SndDisposeChannel(backchannel, true);
    backchannel = nullptr;
    if (backsound) DisposeHandle(backsound);
    backsound = Handle();
    backaddr = 0;
}

// "play stop [word]".
SInt16 playstop(const atom* after) {
    const int word = after->token;
    const bool none = atend(word);
    const bool resources = word == tkresources;
    const bool files = word == tkfile || word == tkquicktime;
    const bool instrument = word == tkinstrument;
    if (none || files) stopmoovs();
    if (none || resources) stopqueued();
    stopbackground();
    if ((none || instrument) && tunesasked) stoptunes();
    updateplaying();
    return 0;
}

SInt16 playresource(ConstStr255Param name, bool forever, bool wordsfollow) {
    Handle copy = findsound(name);
    if (!copy) return putresulttext(21);
    endianswapsnd2(copy, tonative);
    Size header = 0;
    if (soundheaderoffset(derefread(copy), GetHandleSize(copy), &header)) {
        DisposeHandle(copy);
        return putresulttext(22);
    }
    if (forever) {
        if (backsound) {
            DisposeHandle(copy);
            return 0;
        }
        if (SndNewChannel(&backchannel, sampledSynth, 0, PsndRTbackproc)) {
            DisposeHandle(copy);
            return putresulttext(21);
        }
        backsound = copy;
        backaddr = header;
        if (queueloop(backchannel)) {
            stopbackground();
            return putresulttext(21);
        }
        emptyresult();
        return 0;
    }
    if (!sndchannel && SndNewChannel(&sndchannel, sampledSynth, 0, PsndRTcallproc)) {
        DisposeHandle(copy);
        return putresulttext(21);
    }
    auto fail = [&] {
        SndDisposeChannel(sndchannel, true);
        sndchannel = nullptr;
        DisposeHandle(copy);
        return putresulttext(21);
    };
    SndCommand c;
    c.cmd = soundCmd;
    c.sound = copy;
    c.header = header;
    if (SndDoCommand(sndchannel, &c, true)) return fail();
    if (!wordsfollow) {
        c.cmd = bufferCmd;
        c.param1 = loopmark;
        if (SndDoCommand(sndchannel, &c, true)) return fail();
    }
    SndCommand marker;
    marker.cmd = nullCmd;
    marker.param1 = SInt16(tablwrite);
    if (SndDoCommand(sndchannel, &marker, true)) return fail();
    sndentry& e = sndtable[size_t(tablwrite)];
    e.sound = copy;
    const int length = std::min<int>(name[0], 31);
    e.name[0] = UInt8(length);
    std::memcpy(e.name + 1, name + 1, size_t(length));
    e.done.store(0);
    ++tablcount;
    SndCommand back;
    back.cmd = callBackCmd;
    back.param1 = SInt16(tablwrite);
    (void)SndDoCommand(sndchannel, &back, true);  // a valid channel takes a callback
    tablwrite = (tablwrite + 1) % ringsize;
    emptyresult();
    return 0;
}

} // namespace

Handle findsound(ConstStr255Param name) {
    Handle out{};
    if (lowgetresdata(mainglobals.curwind.proj, soundtype, name, 0, &out) && out) return out;
    if (mainglobals.shareproj && lowgetresdata(mainglobals.shareproj, soundtype, name, 0, &out) && out) return out;
    return Handle();
}

OSErr soundheaderoffset(const UInt8* data, Size size, Size* offset) {
    *offset = 0;
    if (!data || size < 6) return badFormat;
    UInt16 format, commands;
    std::memcpy(&format, data, 2);
    if (format != 2) return badFormat;
    std::memcpy(&commands, data + 4, 2);
    const Size header = 6 + 8 * Size(commands);
    sndheaderinfo info;
    if (readsoundheader(data, size, header, &info)) return badFormat;
    *offset = header;
    return noErr;
}

SInt16 playsound(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    checksound(0);
    atom* a = atoms;
    if (a->token == tkstop) return playstop(a + 1);
    bool forever = false;
    if (a->token == tkforever) {
        forever = true;
        ++a;
    }
    UInt32 volume = 0;
    (void)GetDefaultOutputVolume(&volume);  // the default volume stays without a device
    if (std::max(volume >> 16, volume & 0xFFFF) == 0) return putresulttext(23);
    if (a->token == tkinstrument) {
        tunesasked = true;
        const SInt16 err = playtune(path, a, text, vars, forever);
        updateplaying();
        return err;
    }
    if (a->token == tksound) ++a;
    // A sound file: its path, then the checks of its ring.
    auto soundfile = [&](atom* at, bool fileform) -> SInt16 {
        std::string given;
        SInt32 used = 0;
        if (SInt16 err = exprname(path, at, text, vars, &used, &given)) return err;
        if (moovtablcount >= ringsize) return putresulttext(20);
        if (!moviesavailable()) return putresulttext(36);
        if (forever && foreversndmoov.used) return putresulttext(20);
        const SInt16 err = lowplaymoovsnd(given, forever);
        updateplaying();
        if (err) return fileform ? putresulttext(37) : SInt16(errnullhandle);
        return 0;
    };
    if (a->token == tkusing) {
        if (a[1].token != tkquicktime) return errsyntax;
        a += 2;
        if (a->token == tkfile) ++a;
        return soundfile(a, false);
    }
    if (tablcount >= ringsize) return putresulttext(20);
    if (a->token == tkfile) {
        if (!mainglobals.hasfileplay) return putresulttext(7);
        return soundfile(a + 1, true);
    }
    fred value{};
    SInt32 used = 0;
    if (SInt16 err = expression(path, a, text, vars, &used, &value)) return err;
    Handle name{};
    SInt16 err = fredtonewh(&value, &name);
    disposfred(&value);
    if (err) return err;
    Str255 pname{};
    const Size length = std::min<Size>(GetHandleSize(name), 255);
    pname[0] = UInt8(length);
    std::memcpy(pname + 1, derefread(name), size_t(length));
    DisposeHandle(name);
    err = playresource(pname, forever, !atend(a[used].token));
    updateplaying();
    return err;
}

void checksound(UInt32 ticks) {
    if (!ticks) ticks = TickCount();
    if (ticks - lastime < 5 && lastime != 0) return;
    lastime = ticks;
    velsound::pump();
    if (mainglobals.hasspeech && mainglobals.speechqueue) checkspeech();
    if (mainglobals.listening) checkrecognition();
    if (tablcount > 0) {
        int used = 0, done = 0;
        for (auto& e : sndtable) {
            if (!e.sound) continue;
            ++used;
            if (!e.done.load()) continue;
            ++done;
            disposeentry(e);
            --tablcount;
        }
        if (used > 0 && used == done && sndchannel) {
            SndDisposeChannel(sndchannel, true);
            sndchannel = nullptr;
        }
    }
    if (tunesasked) checktunes();
    checkmoovs();
    updateplaying();
}

SInt16 soundname(fred* value) {
    checksound(0);
    if (tablcount > 0) {
        const sndentry& e = sndtable[size_t(tablread.load())];
        if (e.sound) return stringtonewfred(e.name, value);
        for (const auto& other : sndtable)
            if (other.sound) return stringtonewfred(other.name, value);
    }
    if (moovtablcount > 0) return textonewfred(sndmoovtable[size_t(moovtablread)].name.c_str(), value);
    if (foreversndmoov.used) return textonewfred(foreversndmoov.name.c_str(), value);
    if (tunesasked && (queuedtunes() > 0 || loopingtune())) return textonewfred("Tune Player", value);
    return textonewfred("done", value);
}

SInt16 getmoovfileplaytime(fred* value) {
    const moovsound* m = moovtablcount > 0 ? &sndmoovtable[size_t(moovtablread)]
                         : foreversndmoov.used ? &foreversndmoov
                                               : nullptr;
    if (!m) return textonewfred("", value);
    return textonewfred(formatmovietime(moovtime(*m), 600).c_str(), value);
}

void closesoundchannel(SInt16 flag) {
    if (flag == 0) {
        stopqueued();
        stopmoovs();
        if (tunesasked) stoptunes();
    } else {
        stopbackground();
        velsound::closedevice();
    }
    updateplaying();
}

soundstate currentsoundstate() {
    soundstate s;
    s.queued = tablcount;
    s.files = moovtablcount;
    s.background = backsound != Handle();
    s.channel = sndchannel != nullptr;
    return s;
}
