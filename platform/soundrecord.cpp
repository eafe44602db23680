// The sound recording dialog: the capture device is read while the dialog
// idles, so the level meter and the length follow the input, and a take is
// played back through a channel of the mixer before it is saved.
#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/sound.h"
#include "platform/windows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr SInt16 recorddialog = 1300;
enum : DialogItemIndex {
    itemsave = 1,
    itemcancel = 2,
    itemrecord = 3,
    itemstop = 4,
    itemplay = 5,
    itemlevel = 6,
    itemstate = 7,
    itemlength = 8,
};
constexpr int recordrate = 22050;
constexpr std::size_t longest = std::size_t(recordrate) * 60;  // a minute

struct take {
    enum class mode { idle, recording, playing };
    mode now = mode::idle;
    std::vector<std::int16_t> samples;
    int level = 0;  // peak of the input last read, 0-32767
    SndChannelPtr channel = nullptr;
};
// The take of the dialog that is up (one at a time: the dialog is modal).
take* current = nullptr;

// The meter: a frame filled from the left in proportion to the level.
void drawlevel(DialogRef dialog, DialogItemIndex item) {
    DialogItemType type;
    ControlRef control;
    Rect box;
    GetDialogItem(dialog, item, &type, &control, &box);
    FrameRect(&box);
    InsetRect(&box, 1, 1);
    EraseRect(&box);
    const int level = current ? current->level : 0;
    Rect bar = box;
    bar.right = SInt16(box.left + (box.right - box.left) * std::min(level, 32767) / 32767);
    if (bar.right > bar.left) PaintRect(&bar);
}

void redrawlevel(DialogRef dialog) {
    PortGuard guard(GetWindowPort(GetDialogWindow(dialog)));
    drawlevel(dialog, itemlevel);
}

std::string lengthtext(std::size_t frames) {
    const std::size_t seconds = frames / recordrate;
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%02zu", seconds / 60, seconds % 60);
    return text;
}

void enable(DialogRef dialog, DialogItemIndex item, bool on) {
    ControlRef control;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr) return;
    (void)(on ? ActivateControl(control) : DeactivateControl(control));
}

// Shows the take's state: the words, the length and which buttons apply.
void showstate(DialogRef dialog, const take& t, const char* words) {
    SetDialogItemString(dialog, itemstate, words);
    SetDialogItemString(dialog, itemlength, lengthtext(t.samples.size()));
    const bool idle = t.now == take::mode::idle;
    enable(dialog, itemrecord, idle);
    enable(dialog, itemstop, !idle);
    enable(dialog, itemplay, idle && !t.samples.empty());
    enable(dialog, itemsave, t.now != take::mode::playing && !t.samples.empty());
}

void stopplaying(take& t) {
    if (t.channel) (void)SndDisposeChannel(t.channel, true);
    t.channel = nullptr;
}

// Reads what the device captured since the last call.
void readinput(take& t) {
    std::vector<std::int16_t> got;
    velsound::readcapture(&got);
    if (got.empty()) return;
    int peak = 0;
    for (std::int16_t v : got) peak = std::max(peak, std::abs(int(v)));
    t.level = peak;
    const std::size_t room = longest - std::min(longest, t.samples.size());
    t.samples.insert(t.samples.end(), got.begin(), got.begin() + std::ptrdiff_t(std::min(room, got.size())));
}

void stop(DialogRef dialog, take& t) {
    if (t.now == take::mode::recording) {
        readinput(t);
        velsound::closecapture();
    }
    if (t.now == take::mode::playing) stopplaying(t);
    t.now = take::mode::idle;
    t.level = 0;
    showstate(dialog, t, "Stopped");
    redrawlevel(dialog);
}

void record(DialogRef dialog, take& t) {
    // Another user of the capture device (speech recognition) may hold it at
    // its own rate: the take would be read at the wrong speed.
    if (velsound::captureopen() || !velsound::opencapture(recordrate)) {
        showstate(dialog, t, "The sound input is busy");
        return;
    }
    t.samples.clear();
    t.now = take::mode::recording;
    showstate(dialog, t, "Recording");
}

// The take at the mixer's rate in both channels (each input frame twice:
// 22,050 is half of 44,100).
void play(DialogRef dialog, take& t) {
    if (SndNewChannel(&t.channel, sampledSynth, 0, nullptr) != noErr) return;
    std::vector<std::int16_t> stereo;
    stereo.reserve(t.samples.size() * 4);
    for (std::int16_t v : t.samples)
        for (int i = 0; i < 4; ++i) stereo.push_back(v);
    if (SndPlayFrames(t.channel, std::move(stereo)) != noErr) {
        stopplaying(t);
        return;
    }
    t.now = take::mode::playing;
    showstate(dialog, t, "Playing");
}

// The idle work of the dialog: reading the input, feeding the output.
Boolean recordfilter(DialogRef dialog, EventRecord* event, DialogItemIndex*) {
    if (event->what != nullEvent || !current) return false;
    take& t = *current;
    if (t.now == take::mode::recording) {
        readinput(t);
        if (t.samples.size() >= longest) {
            stop(dialog, t);
            return false;
        }
        SetDialogItemString(dialog, itemlength, lengthtext(t.samples.size()));
        redrawlevel(dialog);
    } else if (t.now == take::mode::playing) {
        velsound::pump();
        if (SndQueuedFrames(t.channel) == 0) stop(dialog, t);
    }
    return false;
}

} // namespace

OSErr SndRecord(ModalFilterProcPtrForSound, Point corner, OSType, Handle* sound) {
    if (!sound) return paramErr;
    *sound = Handle{};
    if (velsound::soundinput().devices.empty()) return -200;
    DialogRef dialog = GetNewDialog(recorddialog, nullptr, kFirstWindowOfClass);
    if (!dialog) return memFullErr;
    WindowRef window = GetDialogWindow(dialog);
    MoveWindow(window, corner.h, corner.v, false);
    (void)SetDialogDefaultItem(dialog, itemsave);
    (void)SetDialogCancelItem(dialog, itemcancel);
    DialogItemType type;
    ControlRef control;
    Rect box;
    GetDialogItem(dialog, itemlevel, &type, &control, &box);
    SetDialogItem(dialog, itemlevel, kUserDialogItem, drawlevel, &box);
    take t;
    take* outer = current;
    current = &t;
    showstate(dialog, t, "Ready");
    ShowWindow(window);
    SelectWindow(window);
    OSErr status = noErr;
    for (bool done = false; !done;) {
        DialogItemIndex hit = 0;
        ModalDialog(recordfilter, &hit);
        if (!IsValidDialog(dialog)) {
            status = userCanceledErr;
            break;
        }
        switch (hit) {
        case itemrecord:
            if (t.now == take::mode::idle) record(dialog, t);
            break;
        case itemstop:
            if (t.now != take::mode::idle) stop(dialog, t);
            break;
        case itemplay:
            if (t.now == take::mode::idle && !t.samples.empty()) play(dialog, t);
            break;
        case itemsave:
            if (t.now == take::mode::recording) stop(dialog, t);
            done = t.now == take::mode::idle && !t.samples.empty();
            break;
        default:  // Cancel, or nothing more can come
            status = userCanceledErr;
            done = true;
            break;
        }
    }
    if (t.now == take::mode::recording) velsound::closecapture();
    stopplaying(t);
    current = outer;
    if (IsValidDialog(dialog)) DisposeDialog(dialog);
    if (status) return status;
    *sound = makerecordedsound(t.samples, recordrate);
    return *sound ? noErr : memFullErr;
}
