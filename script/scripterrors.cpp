#include "script/scripterrors.h"

#include "externals/externalsstandin.h"
#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/menubar.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "media/print_standin.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "script/hier.h"
#include "script/path.h"
#include "shell/mainglobals.h"
#include "shell/layering.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "shell/statrec.h"
#include "storage/objread.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr SInt16 errfilenotfound = 62;
constexpr SInt16 errcancelled = 85;
constexpr SInt16 errorlist = 1002;
constexpr SInt16 generaltext = 118;
constexpr SInt16 lasttext = 237;
constexpr SInt16 erroralert = 600;
constexpr SInt16 quithook = 2017;
constexpr SInt32 notifyticks = 108000;
constexpr UInt32 batchprinting = 0x10000000;

SInt16 reported = 0;
SInt16 isecure = 0;
bool reporting = false;

const unsigned char* pstr(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

SInt16 editable(SInt16 err) { return err != errcancelled && mainglobals.erroroffset >= 0 && isecure == 0; }

// Where "scriptError" goes for the object whose script raised the first
// error: the object itself while it can receive messages, else the shared
// project or the current card.
enum class receiver { card, object, shared };

receiver chooserecipient() {
    if (mainglobals.erroroffset < 0 || !mainglobals.errscript) return receiver::card;
    objread ref{};
    SInt32 count = 0;
    HandleGuard text;
    HandleGuard atoms;
    if (handtonewh(mainglobals.errscript, text.out()) || tokenize(text.get(), atoms.out())) return receiver::card;
    if (scanobj(nullptr, derefas<atom>(atoms.get()), deref(text.get()), Handle(), &count, &ref)) return receiver::card;
    receiver r = receiver::card;
    switch (ref.kind) {
    case objitem:
    case objmenu:
        if (ref.barflag || isdockmenuline(&ref.menu)) r = receiver::object;
        break;
    case objpart:
    case objcard:
    case objback:
    case objwind:
        if (ref.location.window) r = receiver::object;
        break;
    case objproj:
        if (ref.location.window)
            r = receiver::object;
        else if (mainglobals.shareproj && ref.location.proj == mainglobals.shareproj)
            r = receiver::shared;
        break;
    default: break;
    }
    writeobj(&ref);
    return r;
}

OSErr sendreport(SInt16 err, receiver to) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(err));
    const WindowRef window = mainglobals.curwind.window;
    if (to == receiver::object) {
        HandleGuard message;
        std::string head = std::string("send \"scriptError ") + number + "\" to ";
        if (ptrtonewh(head.data(), SInt32(head.size()), message.out())) return errnomemory;
        HandAndHand(mainglobals.errscript, message.get());
        return cardsendlong(message.get(), 2, window);
    }
    Str255 message;
    message[0] = UInt8(std::snprintf(reinterpret_cast<char*>(message + 1), 254, "scriptError %s", number));
    if (to == receiver::shared) return sharesend(message);
    return cardsend(message, 2, window);
}

// The quit sequence of the alert: every window closed with messages locked.
[[noreturn]] void quitplayer() {
    mainglobals.lockmessages = 1;
    windloc front;
    if (getwind(topwindow(), &front)) mainglobals.curwind = front;
    const statrec* stat = derefas<statrec>(mainglobals.stat);
    if (mainglobals.restoring && (!stat || stat->word[statStandalone] == 0)) setuptran(0);
    sendxrtnevent(WindowRef(), quithook, nullptr);
    while (mainglobals.windcount > 0) {
        mainglobals.curwind = derefas<windloc>(mainglobals.windlist)[0];
        closefirst();
        dumpcurrent();
    }
    quitfile();
}

} // namespace

void posterror(const hier* h, const atom* token, const UInt8* text) {
    if (!h || !token || h->text != text) return;
    if (mainglobals.erroroffset >= 0 || mainglobals.trydepth != 0) return;
    mainglobals.erroroffset = token->offset;
    if (mainglobals.errscript)
        handtohand(h->name, mainglobals.errscript);
    else
        handtonewh(h->name, &mainglobals.errscript);
    isecure = securescript(h->script);
}

void doerror(SInt16 err) {
    if (err < 1) return;
    if (err == errfilenotfound && !option()) return;
    if (mainglobals.printflags & batchprinting) closebatchprintsession();
    if (reporting) return;
    reporting = true;
    reported = err;
    const OSErr sent = sendreport(err, chooserecipient());
    reporting = false;
    if (sent < 1) return;
    showmenu();
    errordialog(erroralert, sent, editable(sent));
}

void showerrordialog(SInt16 err) {
    showmenu();
    errordialog(erroralert, err, editable(err));
}

SInt16 errordialog(SInt16, SInt16 err, SInt16 canedit) {
    if (mainglobals.lockerrordialogs) return 2;
    Str255 message;
    GetIndString(message, errorlist, err >= 1 && err <= lasttext ? err : generaltext);
    notify(notifyticks);
    Str255 title;
    title[0] = UInt8(std::snprintf(reinterpret_cast<char*>(title + 1), 254, "Velscript Error Number %d:", int(err)));
    const SInt16 answer = runalert(title, message, 2, 0, 2, pstr("\004Quit"), pstr("\006Cancel"), nullptr, 0);
    // Cancel never quits, whether or not the error can be shown in its script.
    if (answer != 2) return canedit ? 1 : 0;
    quitplayer();
}

SInt16 lastreportederror() { return reported; }
