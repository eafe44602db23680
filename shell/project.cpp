#include "shell/project.h"

#include "card/fieldactivation.h"
#include "card/mouse.h"
#include "card/navigation.h"
#include "card/sequence.h"
#include "clipboard/clipboardservices.h"
#include "externals/externalservices.h"
#include "files/dialogs.h"
#include "files/forms.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "media/mediaservices.h"
#include "media/sound.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/screen.h"
#include "platform/scriptmanager.h"
#include "platform/sourceplace.h"
#include "platform/textservices.h"
#include "platform/windows.h"
#include "render/controls.h"
#include "render/lists.h"
#include "render/renderservices.h"
#include "script/destination.h"
#include "script/hier.h"
#include "script/run.h"
#include "script/scripterrors.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/messagebox.h"
#include "shell/offscreen.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "state/statrec.h"
#include "storage/partpredicates.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {


processend ending = nullptr;
int quitstatus = 0;

// The process ends without running the destructors of static objects, whose
// order nothing here controls; what must happen at the end (the headless
// host's screenshot) is registered with std::at_quick_exit.
[[noreturn]] void endprocess(int status) {
    if (ending) ending(status);
    std::fflush(nullptr);
    std::quick_exit(status);
}


bool fieldopenin(WindowRef window) { return mainglobals.fieldidx >= 0 && mainglobals.fieldwind == window; }


} // namespace

bool standalone() {
    return mainglobals.stat && GetHandleSize(mainglobals.stat) >= Size(sizeof(statrec)) &&
           derefas<statrec>(mainglobals.stat)->word[statStandalone] != 0;
}

void setprocessend(processend hook) { ending = hook; }
void setquitstatus(int status) { quitstatus = status; }

namespace {
// Shows the text in the dialog (50 fatal, 100 message) until its button is pressed.
void fataldialog(SInt16 id, const std::string& text) {
    Str255 s;
    s[0] = UInt8(std::min<std::size_t>(text.size(), 255));
    std::memcpy(s + 1, text.data(), s[0]);
    DialogRef d = GetNewDialog(id, nullptr, kFirstWindowOfClass);
    if (!d) return;
    SetDialogItemText(d, 2, s);
    SetDialogDefaultItem(d, 1);
    ShowWindow(GetDialogWindow(d));
    SelectWindow(GetDialogWindow(d));
    DrawDialog(d);
    SInt16 item = 0;
    do MovableModalDialog(d, PdialogRTmystdialog, &item);
    while (item != 1 && IsValidDialog(d));
    if (IsValidDialog(d)) DisposeDialog(d);
}
} // namespace

void dofatal(SInt16 item, ConstStr255Param parameter) {
    const std::string text = itemtext(1001, item, parameter);
    std::fprintf(stderr, "velmoraplayer: %s\n", text.c_str());
    fataldialog(50, text);
    dumpglobs(1);
    endprocess(1);
}

void startuperror(SInt16 n) {
    Str255 detail;
    GetIndString(detail, 1002, n);
    const std::string text = itemtext(1000, 12, detail);
    std::fprintf(stderr, "velmoraplayer: %s\n", text.c_str());
    fataldialog(100, text);
    dumpglobs(1);
    endprocess(1);
}

SInt16 openfile() {
    Str255 what, prompt;
    GetIndString(what, 1001, 18);
    prompt[0] = UInt8(std::snprintf(reinterpret_cast<char*>(prompt + 1), 255, "Where is %.*s?", int(what[0]),
                                    reinterpret_cast<const char*>(what + 1)));
    NavReplyRecord reply;
    const OSStatus err = myNavGetProjectDialogReply(prompt, &reply);
    if (err != noErr || !reply.validRecord) {
        NavDisposeReply(&reply);
        dumpglobs(1);
        endprocess(0);
    }
    Str255 name;
    SInt16 volume = 0;
    UInt32 folder = 0;
    const OSErr split = decomposefsref(&reply.selection, name, &volume, &folder);
    NavDisposeReply(&reply);
    if (split != noErr) return errcantreadfile;
    SInt16 opened = lowopen(name, volume, SInt32(folder), 0);
    if (opened == -991 && mainglobals.windcount > 0) opened = 0;
    return opened;
}

namespace {
// A project whose first card cannot be shown (a record it needs cannot be
// read: its error err) opens on the first card after it that can, and the
// user is told once which cards were passed over, naming the project. err
// when no card can be shown, or the project cannot be opened again.
SInt16 openpastdamage(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16 flag, SInt16 err) {
    ownedform first(selnumber, 1, selnumber, 1);
    if (!first.file(volume, folder, name).f.proj.name) return err;
    starfile* project = nullptr;
    SInt32 cardpos = 0, windnum = 0;
    if (formtonums(&first.f, &project, &cardpos, &windnum, UInt16(flag))) return err;
    SInt32 readable = 0;
    if (firstarrival(project, windnum, &readable)) {
        dumpfile(project);
        return err;
    }
    ownedform at(selnumber, readable, selnumber, windnum);
    if (!at.file(volume, folder, name).f.proj.name) {
        dumpfile(project);
        return errnomemory;
    }
    Str255 projectname, last;
    std::memcpy(projectname, project->name, std::size_t(project->name[0]) + 1);
    last[0] = UInt8(std::snprintf(reinterpret_cast<char*>(last + 1), 255, "%d", int(readable - 1)));
    const SInt16 opened = openwindow(&at.f, flag, 0);
    // (The first card may read by now: a disk that failed once.)
    if ((opened && opened != statmoved) || readable == 1) return opened;
    ParamText(projectname, last, nullptr, nullptr);
    domessage(1000, readable == 2 ? 15 : 16, 0);
    return opened;
}
} // namespace

SInt16 lowopen(ConstStr255Param name, SInt16 volume, SInt32 folder, SInt16 flag) {
    ownedform first(selnumber, 1, selnumber, 1);
    if (!first.file(volume, folder, name).f.proj.name) return errnomemory;
    SInt16 err = openwindow(&first.f, flag, 0);
    if (err != errnomemory && recordunreadable(err)) err = openpastdamage(name, volume, folder, flag, err);
    if (err == statmoved && mainglobals.windcount > 0) return 0;
    return err;
}

bool quitrefused(WindowRef window) {
    const SInt16 answer = sendcard("quitVelmora", window);
    if (answer == statexittop) return true;
    if (answer > 0 && interp().messages.sending > 0) {
        doerror(answer);
        interp().errors.offset = -1;  // told: an error after it is a new one, with its own place
    }
    return false;
}

SInt16 closewindow() {
    ++mainglobals.layerserial;
    const bool last = mainglobals.windcount <= 1 && !mainglobals.windstyled;
    if (last && !mainglobals.curwind.plugin && quitrefused(mainglobals.curwind.window)) return 0;
    if (last) notequitting();
    if (SInt16 err = closefirst()) return err;
    if (last) {
        sendxrtnevent(0, hookquit, nullptr);
        if (mainglobals.restoring && !standalone()) setuptran(0);
        dumpcurrent();
        endplayer();
        return 0;
    }
    dumpcurrent();
    return 0;
}

SInt16 closefirst() {
    const WindowRef window = mainglobals.curwind.window;
    const UInt32 serial = mainglobals.curwind.windstamp;
    if (fieldopenin(window)) {
        if (SInt16 err = putdownfield()) return err;
        if (movedsince(serial)) return statmoved;
    }
    if (SInt16 err = putdownmodes()) return err;
    {
        const SInt16 locked = mainglobals.lockmessages;
        mainglobals.lockmessages = 1;
        if (fieldopenin(window)) (void)putdownfield();  // messages are locked: no handler runs, nothing fails
        const SInt16 err = putdownmodes();
        mainglobals.lockmessages = locked;
        if (err) return err;
        if (fieldopenin(window)) dumpfield();
    }
    if (SInt16 err = sendmous(mouseleavetoken)) return err;
    if (movedsince(serial)) return statmoved;
    const bool lastofproject = !mainglobals.windstyled && totwind(mainglobals.curwind.proj) == 1;
    if (!mainglobals.lockmessages) {
        for (const char* message : {"closeCard", "closeBackground"}) {
            if (SInt16 err = sendcard(message, window)) return err;
            if (movedsince(serial)) return statmoved;
        }
        if (SInt16 err = sendcard("closeWindow", window)) return err;
        if (mainglobals.curwind.flags & 1) GetRidOfThatSheetNow(&mainglobals.curwind);
        if (movedsince(serial)) return statmoved;
        if (lastofproject)
            if (SInt16 err = sendcard("closeProject", window)) return err;
    }
    if (lastofproject) {
        if (SInt32 answer = sendxrtnevent(window, hooklastwindow, &mainglobals.event)) return SInt16(answer);
        if (movedsince(serial)) return statmoved;
    }
    windloc& c = mainglobals.curwind;
    dumpmoovs(c.window, 0);
    cleanlist();
    if (mainglobals.fieldwind == c.window) putdownfieldutil();
    putdownwerecs(c.cardspots, 1);
    putdowncontrols(c.cardspots);
    putdownwerecs(c.backspots, 1);
    putdowncontrols(c.backspots);
    GetRidOfThatSheetNow(&c);
    return 0;
}

void dumpcurrent() {
    windloc& c = mainglobals.curwind;
    starfile* project = c.proj;
    updateword(&c);
    // What cannot be written now is lost with the window: the user is told.
    OSErr lost = noErr;
    for (SInt32 id : {c.cardrec, c.backrec, c.windrec, SInt32(0), SInt32(1)}) keepfirst(lost, noteerr(putvir(project, id)));
    keepfirst(lost, noteerr(flushvir(project)));
    tellunsaved(project, lost);
    if (mainglobals.colorworld) {
        dropcardclut(c);
        dropbackclut(c);
    }
    // The record leaves the window list even when its platform window is
    // gone already: its records were given back above.
    const WindowRef window = c.window;
    const bool valid = IsValidWindowPtr(window);
    if (valid) HideWindow(window);
    dumpwind(window);
    if (valid) SetPort(GetWindowPort(window));
    dumpfile(project);
    if (!mainglobals.windstyled) {
        purgescriptbuffer();
        purgepictbuffer();
        GetRidOfThatSheetNow(&c);
        if (valid) {
            SetPort(GrafPtr{});
            KillControls(window);
            DisposeWindow(window);
        }
    }
    // The front-most remaining card window becomes the current one; its
    // records are the only ones a working copy may name now.
    WindowRef front = FrontWindow();
    if (front && getwind(front, &mainglobals.curwind)) {
        SetPort(GetWindowPort(front));
    } else if (mainglobals.windcount > 0 && mainglobals.windlist) {
        mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[mainglobals.windcount - 1];
        if (IsValidWindowPtr(mainglobals.curwind.window)) SetPort(GetWindowPort(mainglobals.curwind.window));
    } else if (!mainglobals.windstyled) {
        mainglobals.curwind = windloc{};
    }
}

void notequitting() {
    if (velhost::Host* host = velhost::current()) host->quitting();
}

void closeallandquit(bool splash) {
    notequitting();
    mainglobals.lockmessages = 1;
    windloc front;
    if (getwind(topwindow(), &front)) mainglobals.curwind = front;
    if (mainglobals.restoring && !standalone()) setuptran(0);
    sendxrtnevent(WindowRef(), hookquit, nullptr);
    while (mainglobals.windcount > 0 && mainglobals.windlist) {
        const SInt16 before = mainglobals.windcount;
        mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[0];
        (void)closefirst();  // with messages locked only the release can fail, and the window goes all the same
        dumpcurrent();
        if (mainglobals.windcount >= before) break;  // never loop on a window that will not go
    }
    quitfile(splash);
}

namespace {
bool serving = false;
bool pending = false;
} // namespace

ServedEvent::ServedEvent() : outer_(serving) { serving = true; }
ServedEvent::~ServedEvent() { serving = outer_; }

void endplayer() {
    if (QuitHold::take()) return;
    if (!serving) quitfile();
    pending = true;
}

bool quitpending() { return pending; }

void quitfile(bool splash) {
    const bool alone = standalone(), restored = mainglobals.restoring != 0;
    if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop)) {
        DisposeWindow(mainglobals.backdrop);
        mainglobals.backdrop = WindowRef();
    }
    // The splash stays up at least 90 ticks while the player lets go of its resources.
    UInt32 until = TickCount();
    DialogRef splashdialog{};
    if (splash && !alone && !restored) {
        splashdialog = GetNewDialog(13400, nullptr, kFirstWindowOfClass);
        if (splashdialog) {
            WindowRef w = GetDialogWindow(splashdialog);
            BitMap screen;
            const Rect bounds = GetQDGlobalsScreenBits(&screen)->bounds;
            Rect frame;
            GetWindowBounds(w, kWindowStructureRgn, &frame);
            MoveWindow(w, SInt16((bounds.right - bounds.left - (frame.right - frame.left)) / 2),
                       SInt16((bounds.bottom - bounds.top - (frame.bottom - frame.top)) / 2), true);
            ShowWindow(w);
            DrawDialog(splashdialog);
            QDFlushPortBuffer(GetDialogPort(splashdialog), nullptr);
            until += 90;
        }
    }
    hidemes();
    // Every set's menus give back their records, protected ones too.
    for (UInt16 set = 0; set < kMenuSetCount; ++set) {
        mainglobals.menuset = set;
        closemenus(true);
    }
    // The message box and the other windows go with the process.
    dumpglobs(0);
    if (mainglobals.tsmdocument) {
        (void)DeleteTSMDocument(mainglobals.tsmdocument);  // the process ends with it
        mainglobals.tsmdocument = 0;
    }
    (void)SetScriptManagerVariable(smFontForce, mainglobals.savedfontforce);
    killall();
    if (const UInt32 now = TickCount(); until > now) Delay(until - now, nullptr);
    if (splashdialog && IsValidDialog(splashdialog)) DisposeDialog(splashdialog);
    endprocess(quitstatus);
}

void dumpglobs(SInt16 all) {
    // A sequence or movie still being recorded is written before the end.
    closealluserfiles();
    checkdialing(1, TickCount());
    closesoundchannel(0);
    closesoundchannel(1);
    if (mainglobals.allowrecog) {
        (void)closespeechrecog();  // at the end nothing can be told of a failure
        mainglobals.allowrecog = 0;
    }
    if (mainglobals.palette) DisposeHandle(mainglobals.palette);
    mainglobals.palette = Handle();
    if (mainglobals.smallpalette) DisposeHandle(mainglobals.smallpalette);
    mainglobals.smallpalette = PaletteHandle();
    if (all) {
        // The fatal paths: what can still be written is, whatever fails.
        for (starfile* p = mainglobals.projlist; p; p = p->next) {
            (void)flushvir(p);
            (void)closestar(p);
        }
    } else if (starfile* shared = mainglobals.shareproj) {
        UInt32 headsize = 0;
        if (sizevir(shared, 0, &headsize)) headsize = 0;
        dropunwritable(shared, headsize * 3);
        noteerr(savevir(shared, 0));
        if (mainglobals.sharehead) noteerr(putvir(shared, 0));
        mainglobals.sharehead = Handle();
        noteerr(closevir(shared));
        mainglobals.shareproj = nullptr;
    }
    showmenu();
    if (mainglobals.stat) DisposeHandle(mainglobals.stat);
    mainglobals.stat = Handle();
    if (mainglobals.dirqueue) DisposeHandle(mainglobals.dirqueue);
    mainglobals.dirqueue = Handle();
}

void purgescriptbuffer() {
    while (cleanhier()) {}
}
