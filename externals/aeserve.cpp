// Inter-application events received: the wildcard handler, the dispatcher
// behind the built-in command appleEvent, and the events of the bus.
#include "externals/aeserve.h"

#include "commands/mediacommands.h"
#include "commands/syscom.h"
#include "externals/eventscripts.h"
#include "externals/externalservices.h"
#include "externals/handover.h"
#include "files/volumes.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "platform/aebus.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "platform/process.h"
#include "platform/windows.h"
#include "appshell/eventloop.h"
#include "shell/layering.h"
#include "state/mainglobals.h"
#include "shell/project.h"
#include "shell/windowlist.h"

#include <cstring>
#include <new>
#include <string>

const AppleEvent* gotit = nullptr;
AppleEvent* sendit = nullptr;
AEEventClass currentclass = 0;
AEEventID currentid = 0;

namespace {

std::string fourcc(UInt32 v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; }

bool attribute(const AppleEvent* e, AEKeyword key, UInt32* out) {
    return AEGetAttributePtr(e, key, typeType, nullptr, out, 4, nullptr) == noErr;
}

// Clears gotit on every way out.
struct handling {
    handling(const AppleEvent* e, AppleEvent* r) {
        gotit = e;
        sendit = r;
    }
    ~handling() { gotit = nullptr; }
};

// The front window made the current one, its highlighting redone.
void fronttocurrent() {
    if (mainglobals.windcount > 0) getwind(topwindow(), &mainglobals.curwind);
    hilitewindows();
}

// 'rapp' and 'actv': suspended while another program is in front, then the
// player asks to come to the front.
void reopen() {
    mainglobals.suspended = velprocess::front() ? 0 : 1;
    if (!mainglobals.suspended) mainglobals.flushnext = 1;
    (void)bringapptofront(mainglobals.singlewindowlayer || mainglobals.donthidepalettes ? 1 : 0);
}

// True for an event of the desktop or of the player itself (the user's own:
// the Quit item, the window closed, files handed over, a headless run's
// quit), whose reply no program reads.
bool fromdesktop(const AppleEvent* e) {
    if (!e) return false;
    SInt16 source = 0;
    if (AEGetAttributePtr(e, keyEventSourceAttr, typeSInt16, nullptr, &source, sizeof source, nullptr) == noErr &&
        source == kAESameProcess)
        return true;
    ProcessSerialNumber from{};
    if (AEGetAttributePtr(e, keyOriginalAddressAttr, typeProcessSerialNumber, nullptr, &from, sizeof from,
                          nullptr) != noErr)
        return false;
    return from.highLongOfPSN == 0 && from.lowLongOfPSN == kSystemProcess;
}

// A script error stopped the user's quit. Only the reply would tell of it,
// and no program reads that, so it is reported as every script error is.
// Where no input can come any more (a headless run whose steps are done) no
// one could quit again: the player ends as the error alert's Quit ends it,
// with a failure status.
void quitstopped(SInt16 err) {
    doerror(err);
    const velhost::Host* host = velhost::current();
    if (host && !host->inputended()) return;
    setquitstatus(1);
    closeallandquit(false);
}

// Clears quitmode on every way out of the quit sequence.
struct quitting {
    explicit quitting(SInt16 mode) { mainglobals.quitmode = mode; }
    ~quitting() { mainglobals.quitmode = 0; }
};

// The projects of the event's direct parameter opened in turn: the result
// of the last one, or the error of reading the list. With no window open
// afterwards the start-up error ends the run.
SInt16 opendocs(const AppleEvent* event) {
    AEDescList list{};
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
    SInt32 count = 0;
    if (!err) err = AECountItems(&list, &count);
    SInt16 result = SInt16(err);
    for (SInt32 i = 1; !err && i <= count; ++i) {
        FSRef ref{};
        AEKeyword key = 0;
        DescType type = 0;
        Size size = 0;
        // An item that leads to no file: the project cannot be found, the
        // store's answer for a project file that is not there.
        if (AEGetNthPtr(&list, i, FOUR_CHAR_CODE("fsrf"), &key, &type, &ref, sizeof ref, &size) != noErr) {
            result = errcantopenproject;
            continue;
        }
        Str255 name{};
        SInt16 volume = 0;
        UInt32 parent = 0;
        result = decomposefsref(&ref, name, &volume, &parent);
        try {
            if (!result) result = lowopen(name, volume, SInt32(parent), 0);
        } catch (const std::bad_alloc&) {
            // The reserve is spent and opening (drawing the first card, laying
            // out its fields) still found no memory: this project is not opened.
            result = errnomemory;
        }
        if (result == -991 && mainglobals.windcount > 0) result = 0;
    }
    AEDisposeDesc(&list);
    if (mainglobals.windcount <= 0) startuperror(SInt16(result > 0 ? result : 4));
    return result;
}

// 'odoc': the documents opened; then a search text the event carries goes
// to the current card as "spotlightRequest".
SInt16 opendocuments(const AppleEvent* event) {
    if (velprocess::front()) mainglobals.suspended = 0;
    if (!mainglobals.suspended) mainglobals.flushnext = 1;
    const SInt16 result = opendocs(event);
    if (result > 0) {
        doerror(result);
        return result;
    }
    if (result) return result;
    AEDesc search{};
    if (AEGetParamDesc(event, FOUR_CHAR_CODE("stxt"), typeChar, &search) == noErr && mainglobals.windcount > 0) {
        std::string message = "spotlightRequest \"";
        if (search.dataHandle) {
            Size n = 0;
            const UInt8* p = derefreadsize(search.dataHandle, &n);
            message.append(reinterpret_cast<const char*>(p), std::size_t(n));
        }
        message += '"';
        Handle text{};
        if (ptrtonewh(message.data(), SInt32(message.size()), &text) == 0) {
            (void)cardsendlong(text, 0, mainglobals.curwind.window);
            DisposeHandle(text);
        }
    }
    AEDisposeDesc(&search);
    return 0;
}

// 'pdoc': with no window open the documents are opened, printed and closed
// one by one (closing the last one ends the player); with windows open the
// current window is printed.
SInt16 printdocuments(const AppleEvent* event) {
    if (velprocess::front()) mainglobals.suspended = 0;
    const bool fromfinder = mainglobals.windcount <= 0;
    if (fromfinder) {
        if (SInt16 err = opendocs(event)) return err;
    }
    if (AEInteractWithUser(108000, nullptr, nullptr) == noErr) {
        mainglobals.suspended = 0;
        showHidePalettes(1);
    }
    SInt16 result = printcurrentwindow();
    while (fromfinder && mainglobals.windcount > 0) {
        SInt16 err = closewindow();
        if (err == -991) err = 0;
        if (err) return err;
        fronttocurrent();
        if (mainglobals.windcount > 0) result = printcurrentwindow();
    }
    return result;
}

} // namespace

SInt16 aevtquit(SInt16 mode) {
    if (mainglobals.windcount > 0) getwind(topwindow(), &mainglobals.curwind);
    if (mainglobals.windcount > 0 && sendxrtnevent(WindowRef(), hookquit, nullptr) != 0) return 0;
    notequitting();
    if (mainglobals.restoring && !standalone()) setuptran(0);
    {
        quitting scope(mode);
        while (mainglobals.windcount > 0 && !mainglobals.curwind.plugin) {
            windloc first{};
            if (mainglobals.windlist && GetHandleSize(mainglobals.windlist) >= Size(sizeof first))
                std::memcpy(&first, derefread(mainglobals.windlist), sizeof first);
            mainglobals.curwind = first;
            // A handler that exits to the player cancels the quit, as it does
            // when the last window is closed.
            if (mainglobals.windcount == 1 && quitrefused(mainglobals.curwind.window)) return 0;
            const SInt16 err = closefirst();
            if (err != 0 && err != -991) return err;
            dumpcurrent();
        }
    }
    if (mode == 1) endplayer();
    return 0;
}

SInt16 comappleevent(hier*, atom*, const UInt8*, Handle) {
    // With no event being handled there is nothing to act on.
    if (!gotit) return 0;
    SInt16 result = eventnothandledstatus;
    const UInt32 c = currentclass, id = currentid;
    if (c == FOUR_CHAR_CODE("misc") && id == FOUR_CHAR_CODE("actv")) {
        reopen();
        // Every card window is drawn again at its next update.
        for (SInt16 i = 0; mainglobals.windlist && i < mainglobals.windcount; ++i) {
            const windloc w = derefas<windloc>(mainglobals.windlist)[i];
            Rect all{};
            GetWindowPortBounds(w.window, &all);
            InvalWindowRect(w.window, &all);
        }
        result = 0;
    } else if (c == FOUR_CHAR_CODE("misc") || c == FOUR_CHAR_CODE("ascr") || c == FOUR_CHAR_CODE("ANSR")) {
        result = scriptrequest(c, id, gotit, sendit);
    } else if (c == FOUR_CHAR_CODE("aevt")) {
        if (id == FOUR_CHAR_CODE("oapp")) {
            result = quickrelaunch();
        } else if (id == FOUR_CHAR_CODE("quit")) {
            const SInt32 told = terminalreports();
            result = aevtquit(1);
            if (result > 0 && fromdesktop(gotit)) quitstopped(result);
            // The error that stopped another program's quit goes into the
            // reply, and on the terminal as every script error does.
            else if (result > 0) tellunsaid(result, told);
        } else if (id == FOUR_CHAR_CODE("clos")) {
            // Closing the last window ends the player.
            result = mainglobals.windcount > 0 ? closewindow() : SInt16(0);
            if (result == -991) result = 0;
            if (!result) fronttocurrent();
        } else if (id == FOUR_CHAR_CODE("odoc")) {
            result = opendocuments(gotit);
        } else if (id == FOUR_CHAR_CODE("pdoc")) {
            result = printdocuments(gotit);
        } else if (id == FOUR_CHAR_CODE("rapp")) {
            reopen();
            result = 0;
        } else {
            result = 0;
        }
    }
    if (result > 0) {
        errorreply(sendit, result);
        return 0;
    }
    return result == eventnothandledstatus ? result : SInt16(0);
}

OSErr wildwild(const AppleEvent* event, AppleEvent* reply, const std::string& sender) {
    handling scope(event, reply);
    UInt32 c = 0, id = 0;
    if (!attribute(event, keyEventClassAttr, &c) || !attribute(event, keyEventIDAttr, &id)) return errAEEventNotHandled;
    // While a file dialog is up the event waits until the dialog is done.
    if (mainglobals.gotopen && !mainglobals.suspendedevent.dataHandle)
        return AEDuplicateDesc(event, &mainglobals.suspendedevent);
    currentclass = c;
    currentid = id;
    if (mainglobals.windcount <= 0) return comappleevent(nullptr, nullptr, nullptr, Handle()) == eventnothandledstatus
                                               ? OSErr(errAEEventNotHandled)
                                               : OSErr(noErr);
    if (c == FOUR_CHAR_CODE("ascr") && (id == FOUR_CHAR_CODE("gdte") || id == FOUR_CHAR_CODE("gdut")))
        return errAEEventNotHandled;
    // appleEvent "class", "id", "sender"; the sender's quotes cannot end the text early.
    std::string who = sender;
    for (char& ch : who)
        if (ch == '"') ch = '\'';
    std::string message = "appleEvent \"" + fourcc(c) + "\", \"" + fourcc(id) + "\", \"" + who + "\"";
    if (message.size() > 255) message = message.substr(0, 254) + "\"";
    Str255 m;
    m[0] = UInt8(message.size());
    std::memcpy(m + 1, message.data(), message.size());
    const OSErr err = cardsend(m, 0, mainglobals.curwind.window);
    return err == eventnothandledstatus ? OSErr(errAEEventNotHandled) : OSErr(noErr);
}

void resumesuspended() {
    if (!mainglobals.suspendedevent.dataHandle) return;
    AppleEvent event = mainglobals.suspendedevent;
    mainglobals.suspendedevent = AEDesc{};
    AppleEvent reply{};
    if (AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply) == noErr)
        (void)AEDispatchEvent(&event, &reply);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&event);
}

std::vector<UInt8> serveevent(const std::vector<UInt8>& flat, const std::string&, long pid) {
    AppleEvent event{}, reply{};
    if (AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply) != noErr) return {};
    OSErr err = AEUnflatten(flat.data(), flat.size(), &event);
    if (!err && event.descriptorType != typeAppleEvent) err = errAEWrongDataType;
    if (!err) {
        // What the event says of its sender is replaced by what the bus knows.
        const SInt16 source = kAELocalProcess;
        const ProcessSerialNumber from{0, pid > 0 ? UInt32(pid) : UInt32(kNoProcess)};
        (void)AEPutAttributePtr(&event, keyEventSourceAttr, typeSInt16, &source, 2);
        (void)AEPutAttributePtr(&event, keyAddressAttr, typeProcessSerialNumber, &from, sizeof from);
        (void)AEPutAttributePtr(&event, keyOriginalAddressAttr, typeProcessSerialNumber, &from, sizeof from);
        ServedEvent serving;
        err = AEDispatchEvent(&event, &reply);
    }
    if (err) {
        const SInt16 n = err;
        (void)AEPutParamPtr(&reply, keyErrorNumber, typeSInt16, &n, 2);
    }
    std::vector<UInt8> out = AEFlatten(reply);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    return out;
}

void servebus() {
    velaebus::connection* bus = velaebus::player();
    if (!bus) return;
    static bool installed = false;
    if (!installed) {
        bus->sethandler(serveevent);
        installed = true;
    }
    bus->pump(0);
    if (quitpending()) {
        // The reply of the event that asked for the quit is on its way first.
        bus->flush();
        quitfile();
    }
}
