#include "script/scripterrors.h"

#include "externals/externalservices.h"
#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "media/mediaservices.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "platform/textutils.h"
#include "script/context.h"
#include "script/hier.h"
#include "script/path.h"
#include "script/tokenizer.h"
#include "state/mainglobals.h"
#include "shell/menubar.h"
#include "shell/project.h"
#include "shell/utilities.h"
#include "state/statrec.h"
#include "script/objread.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr SInt16 generaltext = 118;
constexpr SInt16 lasttext = 237;
constexpr SInt16 erroralert = 600;
constexpr SInt32 notifyticks = 108000;
constexpr UInt32 batchprinting = 0x10000000;

SInt16 reported = 0;
SInt16 isecure = 0;
bool reporting = false;
SInt32 errorline = 0;  // line of the first error's position, from 1
bool onterminal = false;  // doerror has put the error on standard error
SInt32 terminalcount = 0;  // the reports written on standard error
SInt16 terminallast = 0;   // the number of the last of them

// The stored text of the error: its own item of the error texts, or the
// general one for a number that has none. Its ^0 to ^3 stand for the texts
// the failing command gave ParamText, which the alert puts in their place.
void errortextof(SInt16 err, Str255 text) { GetIndString(text, errortexts, err >= 1 && err <= lasttext ? err : generaltext); }

const unsigned char* pstr(const char* s) { return reinterpret_cast<const unsigned char*>(s); }

SInt16 editable(SInt16 err) { return err != errcantsetvalue && interp().errors.offset >= 0 && isecure == 0; }

// Where "scriptError" goes for the object whose script raised the first
// error: the object itself while it can receive messages, else the shared
// project or the current card.
enum class receiver { card, object, shared };

receiver chooserecipient() {
    if (interp().errors.offset < 0 || !interp().errors.script) return receiver::card;
    objread ref{};
    SInt32 count = 0;
    HandleGuard text;
    HandleGuard atoms;
    if (handtonewh(interp().errors.script, text.out()) || tokenize(text.get(), atoms.out())) return receiver::card;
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
        if (HandAndHand(interp().errors.script, message.get())) return errnomemory;
        return cardsendlong(message.get(), 2, window);
    }
    Str255 message;
    message[0] = UInt8(std::snprintf(reinterpret_cast<char*>(message + 1), 254, "scriptError %s", number));
    if (to == receiver::shared) return sharesend(message);
    return cardsend(message, 2, window);
}

// The alert's report on standard error as well, until the alert is a real
// dialog (and after: a player started from a terminal leaves it there): the
// number and text of the error, and the object and line it was found at.
void reportonterminal(SInt16 err) {
    Str255 message;
    errortextof(err, message);
    std::string line = "velmoraplayer: Velscript Error Number " + std::to_string(err) + ": " +
                       MacRomanToUtf8(paramtextof(std::string(reinterpret_cast<const char*>(message + 1), message[0])));
    const UInt8* object = interp().errors.script ? derefread(interp().errors.script) : nullptr;
    if (interp().errors.offset >= 0 && object) {
        const std::string_view name(reinterpret_cast<const char*>(object),
                                    std::size_t(GetHandleSize(interp().errors.script)));
        line += " (in " + MacRomanToUtf8(name) + ", line " + std::to_string(errorline) + ")";
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    ++terminalcount;
    terminallast = err;
}

} // namespace

void posterror(const hier* h, const atom* token, const UInt8* text) {
    if (!h || !token || h->text != text) return;
    if (interp().errors.offset >= 0 || interp().stacks.trydepth != 0) return;
    interp().errors.offset = token->offset;
    const Size size = h->script ? GetHandleSize(h->script) : 0;
    errorline = 1;
    for (Size i = 0; i < size && i < Size(token->offset); ++i)
        if (text[i] == '\r') ++errorline;
    // Short of memory the error keeps the name it had (or none): the error
    // itself is still reported.
    if (interp().errors.script)
        (void)handtohand(h->name, interp().errors.script);
    else
        (void)handtonewh(h->name, &interp().errors.script);
    isecure = securescript(h->script);
}

void doerror(SInt16 err) {
    if (err < 1) return;
    if (err == errcancelled && !option()) return;
    if (mainglobals.printflags & batchprinting) closebatchprintsession();
    if (reporting) return;
    reporting = true;
    reported = err;
    // Every script error reaches the terminal, whether a script takes it,
    // lockErrorDialogs hides the alert, or the alert shows it.
    reportonterminal(err);
    onterminal = true;
    const OSErr sent = sendreport(err, chooserecipient());
    reporting = false;
    if (sent < 1) {
        onterminal = false;
        return;
    }
    if (sent != err) onterminal = false;  // the report's own send failed: that error is new
    showmenu();
    errordialog(erroralert, sent, editable(sent));
    onterminal = false;
}

void showerrordialog(SInt16 err) {
    showmenu();
    errordialog(erroralert, err, editable(err));
}

SInt16 errordialog(SInt16, SInt16 err, SInt16 canedit) {
    if (mainglobals.lockerrordialogs) return 2;
    Str255 message;
    errortextof(err, message);
    notify(notifyticks);
    Str255 title;
    title[0] = UInt8(std::snprintf(reinterpret_cast<char*>(title + 1), 254, "Velscript Error Number %d:", int(err)));
    if (!onterminal) reportonterminal(err);
    const SInt16 answer = runalert(title, message, 2, 0, 2, pstr("\004Quit"), pstr("\006Cancel"), nullptr, 0);
    // Cancel never quits, whether or not the error can be shown in its script.
    if (answer != 2) return canedit ? 1 : 0;
    closeallandquit(true);
}

SInt16 lastreportederror() { return reported; }

SInt32 terminalreports() { return terminalcount; }

void tellunsaid(SInt16 err, SInt32 since) {
    if (err < 1 || (terminalcount != since && terminallast == err)) return;
    reportonterminal(err);
}
