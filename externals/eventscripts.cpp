// The script requests carried by events.
#include "externals/eventscripts.h"

#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "script/path.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <string>
#include <strings.h>

namespace {

// Limit in bytes for one line of a 'dosc' text, not for the whole text.
constexpr std::size_t longestline = 8192;

// Reads a parameter coerced to text. False means that it is missing or has no text form, and out
// is then untouched; a parameter that is there but empty gives true and an empty string.
bool textparam(const AppleEvent* event, AEKeyword key, std::string* out) {
    AEDesc d{};
    if (AEGetParamDesc(event, key, typeChar, &d) != noErr) return false;
    out->assign(d.dataHandle ? reinterpret_cast<const char*>(derefread(d.dataHandle)) : "",
                d.dataHandle ? std::size_t(GetHandleSize(d.dataHandle)) : 0);
    AEDisposeDesc(&d);
    return true;
}

std::string graves(std::string s) {
    std::replace(s.begin(), s.end(), '`', '"');
    return s;
}

// The text in a new handle, which the caller disposes of; null when it could not be made.
Handle handleof(const std::string& s) {
    Handle h;
    return ptrtonewh(s.data(), SInt32(s.size()), &h) ? Handle() : h;
}

// Evaluates the text in the current card's context; the value goes into the reply.
SInt16 evaluate(const std::string& text, AppleEvent* reply) {
    Handle h = handleof(graves(text));
    if (!h) return errnomemory;
    // The value is formatted through a second fred, f, and both are disposed of at the end. When
    // copyfred fails, out stays empty and the reply still gets an empty text with status 0.
    fred value{};
    const OSErr err = evalsendlong(h, &value);
    DisposeHandle(h);
    if (err) return err;
    fred f = value;
    std::string out;
    if (!copyfred(&f)) {
        formatfred(&f, fredhand);
        if (f.text) out.assign(reinterpret_cast<const char*>(derefread(f.text)), std::size_t(GetHandleSize(f.text)));
    }
    disposfred(&f);
    disposfred(&value);
    // A sender that wants no reply leaves a null descriptor here, which can take no parameter.
    if (reply && reply->descriptorType == typeAppleEvent)
        (void)AEPutParamPtr(reply, keyDirectObject, typeChar, out.data(), Size(out.size()));
    return 0;
}

// Runs the text line by line, each as a message of its own. A return, a line feed or a zero byte
// ends a line, so "beep", return, line feed, "put 1" gives "beep", an empty line that is skipped,
// then "put 1". An event without text succeeds and does nothing.
SInt16 dosc(const AppleEvent* event) {
    std::string text;
    if (!textparam(event, keyDirectObject, &text)) return 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n' && text[end] != 0) ++end;
        // Tested as each line is reached: the lines before an overlong one have already run.
        if (end - at > longestline) return errtoolong;
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        Handle h = handleof(graves(line));
        if (!h) return errnomemory;
        // The window is read again for each line, since the line before may have changed it.
        const OSErr err = cardsendlong(h, 0, mainglobals.curwind.window);
        DisposeHandle(h);
        // A line that fails, or whose handler stops every running handler,
        // ends the event: the lines after it do not run.
        if (err != 0) return err;
    }
    return 0;
}

// Builds one message from the name in 'snam' and the items of the list. The name "docommand", in
// any case, joins the items with spaces and sends them as a command: "beep" and "3" become "beep
// 3". Any other name becomes a function call whose value goes into the reply: "add" with 1 and 2
// becomes "add(1, 2)". Without a name or a list nothing runs and the status is 0; an empty list
// still calls "add()".
SInt16 psbr(const AppleEvent* event, AppleEvent* reply) {
    std::string name;
    if (!textparam(event, FOUR_CHAR_CODE("snam"), &name)) return 0;
    if (name.size() > 255) name.resize(255);
    AEDescList args{};
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &args) != noErr) return 0;
    SInt32 count = 0;
    const bool command = strcasecmp(name.c_str(), "docommand") == 0;
    std::string message = command ? std::string() : name + "(";
    bool ok = AECountItems(&args, &count) == noErr;
    bool first = true;
    // Items count from 1. An unreadable item before the last is left out and the later ones move
    // up: with the second of three unreadable, the call has two arguments.
    for (SInt32 i = 1; ok && i <= count; ++i) {
        AEDesc item{};
        if (AEGetNthDesc(&args, i, typeChar, nullptr, &item) != noErr) {
            if (i == count) ok = false;  // the last item unreadable: nothing runs
            continue;
        }
        // Each item is cut to 255 bytes and joined as it is, with no quotes added, so the script
        // parser reads it as part of the expression.
        std::string t(item.dataHandle ? reinterpret_cast<const char*>(derefread(item.dataHandle)) : "",
                      item.dataHandle ? std::size_t(std::min<Size>(GetHandleSize(item.dataHandle), 255)) : 0);
        AEDisposeDesc(&item);
        message += (first ? "" : command ? " " : ", ") + t;
        first = false;
    }
    AEDisposeDesc(&args);
    if (!ok) return 0;
    // evaluate turns the graves into quotes itself; the command below does it on its own.
    if (!command) return evaluate(message + ")", reply);
    Handle h = handleof(graves(message)), vars = NewHandle(0);
    if (!h || !vars) return errnomemory;
    const OSErr err = xcomsendlong(h, vars, 5);
    DisposeHandle(h);
    dumpvars(vars);
    // Only a positive status is an error to report; errorreply passes over the others too.
    return err > 0 ? err : 0;
}

// Sends the message "name it" with the rest of the text held in the variable context. "open",
// return, "a", return, "b" sends "open it" with the data "a", return, "b": only the first return
// divides. The data stays out of the message text, so the length limit below does not touch it.
SInt16 mari(const AppleEvent* event) {
    std::string text;
    if (!textparam(event, keyDirectObject, &text)) return 0;
    // The name is the text before the first return; without one, all of it.
    const std::size_t cr = text.find('\r');
    const std::string name = text.substr(0, cr);
    const std::string data = cr == std::string::npos ? std::string() : text.substr(cr + 1);
    const std::string message = name + " it";
    // The message must fit a Str255; with " it" added, the name may have 252 bytes at most.
    if (message.size() > 255) return errtoolong;
    Handle vars = NewHandle(0), h = handleof(data);
    if (!vars || !h) return errnomemory;
    // The data must be in vars before the message goes out with the same vars; if this fails,
    // nothing is sent.
    SInt16 err = handtoit(h, vars);
    DisposeHandle(h);
    Str255 m;
    m[0] = UInt8(message.size());
    std::copy(message.begin(), message.end(), m + 1);
    if (!err) err = xcomsend(m, vars, 5);
    dumpvars(vars);
    return err > 0 ? err : 0;
}

} // namespace

// A class and id that match no request give 0, just as a request that succeeded does.
SInt16 scriptrequest(AEEventClass c, AEEventID id, const AppleEvent* event, AppleEvent* reply) {
    if (c == FOUR_CHAR_CODE("misc") && id == FOUR_CHAR_CODE("dosc")) return dosc(event);
    if (c == FOUR_CHAR_CODE("misc") && id == FOUR_CHAR_CODE("eval")) {
        std::string text;
        return textparam(event, keyDirectObject, &text) ? evaluate(text, reply) : SInt16(0);
    }
    if (c == FOUR_CHAR_CODE("ascr") && id == FOUR_CHAR_CODE("psbr")) return psbr(event, reply);
    if (c == FOUR_CHAR_CODE("ANSR") && id == FOUR_CHAR_CODE("MARI")) return mari(event);
    return 0;
}

// The positive error number is also the index of its text in the errortexts list, so numbers and
// list must keep the same order. Zero and negative statuses leave the reply as it was.
void errorreply(AppleEvent* reply, SInt16 err) {
    if (!reply || reply->descriptorType != typeAppleEvent || err <= 0) return;
    (void)AEPutParamPtr(reply, keyErrorNumber, typeSInt16, &err, 2);
    Str255 text;
    GetIndString(text, errortexts, err);
    (void)AEPutParamPtr(reply, keyErrorString, typeChar, text + 1, text[0]);
}
