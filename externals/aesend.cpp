// The send, request and reply commands: sending events to programs, reading
// and answering the event being handled, and asking a program to evaluate an
// expression. Programs of this machine are the players on the bus; the player
// sends to itself by a direct call; another machine's programs cannot be
// reached from this system (a send error).
#include "externals/aesend.h"
#include "externals/appleevents.h"
#include "script/operands.h"

#include "commands/syscom.h"
#include "externals/aeserve.h"
#include "externals/processes.h"
#include "files/paths.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/aebus.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "script/eval.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

SInt16 toit(const std::string& s, Handle vars) {
    Handle h;
    if (ptrtonewh(s.data(), SInt32(s.size()), &h)) return errnomemory;
    const SInt16 err = handtoit(h, vars);
    DisposeHandle(h);
    return err;
}

std::string textof(const AEDesc& d) {
    return d.dataHandle ? std::string(reinterpret_cast<const char*>(derefread(d.dataHandle)),
                                      std::size_t(GetHandleSize(d.dataHandle)))
                        : std::string();
}

UInt32 fourcc(const std::string& s) {
    return UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]);
}

bool isattribute(UInt32 k) {
    for (const char* a : {"tran", "rtid", "evcl", "evid", "addr", "optk", "timo", "inte", "esrc", "miss"})
        if (k == fourcc(a)) return true;
    return false;
}

// request appleEvent class | id | return id | sender | data [with keyword kw]
SInt16 requestevent(hier* path, atom* a, const UInt8* text, Handle vars) {
    if (!gotit) return putresulttext(28);
    std::string out;
    SInt32 at = 0;
    const UInt16 word = a[at++].token;
    if (word == tkclass || word == tkid) {
        UInt32 v = 0;
        (void)AEGetAttributePtr(gotit, word == tkclass ? keyEventClassAttr : keyEventIDAttr, typeType, nullptr, &v, 4,
                                nullptr);
        out = std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    } else if (word == tkreturn) {
        if (a[at++].token != tkid) return errsyntax;
        AEDesc d{};
        if (AEGetAttributeDesc(gotit, keyReturnIDAttr, typeChar, &d) == noErr) out = textof(d);
        AEDisposeDesc(&d);
    } else if (word == tksender) {
        // As the "appleEvent" message names it: an application URL, else the
        // name of the sending program, else empty.
        out = eventsender(gotit);
    } else if (word == tkdata) {
        UInt32 key = keyDirectObject;
        if (a[at].token == tkwith || a[at].token == tkof) {
            ++at;
            if (a[at++].token != tkkeyword) return errkeywordexpected;
            std::string kw;
            SInt32 used = 0;
            if (SInt16 err = exprtext(path, a + at, text, vars, &used, &kw)) return err;
            at += used;
            if (kw.size() != 4) return errnotfourchars;
            key = fourcc(kw);
        }
        if (!atend(a[at].token)) return errextrawords;
        AEDesc d{};
        const OSErr err = isattribute(key) ? AEGetAttributeDesc(gotit, key, typeChar, &d)
                                           : AEGetParamDesc(gotit, key, typeChar, &d);
        if (err) {
            AEDisposeDesc(&d);
            if (SInt16 e = toit("", vars)) return e;
            return putresulttext(9);
        }
        out = textof(d);
        AEDisposeDesc(&d);
        return toit(out, vars);
    } else {
        return errsyntax;
    }
    if (!atend(a[at].token)) return errextrawords;
    return toit(out, vars);
}

struct pstring {
    explicit pstring(const std::string& t) {
        s[0] = UInt8(std::min<std::size_t>(t.size(), 255));
        std::memcpy(s + 1, t.data(), s[0]);
    }
    operator StringPtr() { return s; }
    Str255 s;
};

// The time-out of a send in milliseconds: appleEventTimeout in ticks, -1 the
// default of a minute, -2 none.
int timeoutms() {
    const SInt32 ticks = mainglobals.aetimeout;
    if (ticks == -2) return INT_MAX;
    if (ticks < 0) return 60 * 1000;
    return int(std::clamp<long long>((long long)ticks * 1000 / 60, 1, INT_MAX));
}

enum class replymode { wait, none, queue };

// The target of an address text: 0 with the target made, 1 when no program
// has that address (the result says so), or the status of a send error
// already in the result. A URL of this machine names a program here, reached
// as by its name. No event goes to another machine, so a program there is
// answered as one that cannot be reached: no such program; its machine is
// not even asked.
SInt16 target(const std::string& address, AEAddressDesc* out, SInt16* status) {
    pstring addr(address);
    ProcessSerialNumber psn{};
    if (urltopsn(addr, &psn) != 0 && (!stringIsValidLocalProcess(addr) || stringtopsnX(addr, &psn) != 0)) {
        *status = putresulttext(35);
        return 1;
    }
    if (OSErr err = AECreateDesc(typeProcessSerialNumber, &psn, sizeof psn, out)) {
        *status = setresult(err);
        return 2;
    }
    return 0;
}

// The path (UTF-8) of the file a script's path text names; fnfErr when
// there is none.
OSErr filepath(const std::string& text, std::string* out) {
    HandleGuard h;
    if (ptrtonewh(text.data(), SInt32(text.size()), h.out())) return memFullErr;
    FSRef ref{};
    if (text.empty() || scriptpathref(h.get(), &ref) != 0) return fnfErr;
    UInt8 path[4096];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return fnfErr;
    *out = reinterpret_cast<const char*>(path);
    return noErr;
}

// A queued reply arrives as an event of its own ('aevt' 'ansr') and is
// handled as every event is.
void queuedreply(const std::vector<UInt8>& flat) {
    AppleEvent got{}, scratch{};
    if (AEUnflatten(flat.data(), flat.size(), &got) == noErr && got.descriptorType == typeAppleEvent &&
        AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &scratch) == noErr) {
        const SInt16 source = kAELocalProcess;
        (void)AEPutAttributePtr(&got, keyEventSourceAttr, typeSInt16, &source, 2);
        (void)AEDispatchEvent(&got, &scratch);
    }
    AEDisposeDesc(&scratch);
    AEDisposeDesc(&got);
}

// Sends the event to the program of its target and, when waiting, fills the
// reply (made by the caller): the player itself by a direct call to its
// handler, the other players over the bus.
OSErr deliver(const AppleEvent& event, const AEAddressDesc& to, replymode mode, AppleEvent* reply) {
    ProcessSerialNumber psn{};
    if (!to.dataHandle || GetHandleSize(to.dataHandle) != Size(sizeof psn)) return procNotFound;
    std::memcpy(&psn, derefread(to.dataHandle), sizeof psn);
    const std::string busname = velprocess::busnameof(psn);
    if (busname.empty()) {
        Boolean self = false;
        ProcessSerialNumber own{0, kCurrentProcess};
        SameProcess(&psn, &own, &self);
        if (!self) return procNotFound;
        // The handling of the event must not lose the one this script may be answering.
        const AppleEvent* outer = gotit;
        AppleEvent* outerreply = sendit;
        const AEEventClass oc = currentclass;
        const AEEventID oi = currentid;
        AppleEvent scratch{};
        AppleEvent* r = reply;
        if (mode != replymode::wait) {
            (void)AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &scratch);
            r = &scratch;
        }
        // A direct call: the source says so and both addresses are the player's.
        AppleEvent direct{};
        OSErr err = AEDuplicateDesc(&event, &direct);
        if (!err) {
            const SInt16 source = kAEDirectCall;
            const ProcessSerialNumber me{0, kCurrentProcess};
            (void)AEPutAttributePtr(&direct, keyEventSourceAttr, typeSInt16, &source, 2);
            (void)AEPutAttributePtr(&direct, keyAddressAttr, typeProcessSerialNumber, &me, sizeof me);
            (void)AEPutAttributePtr(&direct, keyOriginalAddressAttr, typeProcessSerialNumber, &me, sizeof me);
            err = AEDispatchEvent(&direct, r);
        }
        AEDisposeDesc(&direct);
        const std::vector<UInt8> queued = mode == replymode::queue ? AEFlatten(scratch) : std::vector<UInt8>();
        AEDisposeDesc(&scratch);
        gotit = outer;
        sendit = outerreply;
        currentclass = oc;
        currentid = oi;
        if (!queued.empty()) queuedreply(queued);
        return mode == replymode::wait ? err : OSErr(noErr);
    }
    velaebus::connection* bus = velaebus::player();
    if (!bus) return procNotFound;
    const std::vector<UInt8> flat = AEFlatten(event);
    if (mode == replymode::none) return bus->post(busname, flat);
    if (mode == replymode::queue) return bus->post(busname, flat, queuedreply);
    std::vector<UInt8> answer;
    if (OSErr err = bus->send(busname, flat, timeoutms(), &answer, aewaitidle)) return err;
    AppleEvent got{};
    if (OSErr err = AEUnflatten(answer.data(), answer.size(), &got)) return err;
    AEDisposeDesc(reply);
    *reply = got;
    return noErr;
}

// The answer of a sent event: '----' into it (or the result without
// variables), then 'errn' and 'errs' into the result.
SInt16 extractdata(const AppleEvent& reply, Handle vars) {
    SInt16 status = 0;
    AEDesc v{};
    if (AEGetParamDesc(&reply, keyDirectObject, typeChar, &v) == noErr) {
        const std::string t = textof(v);
        if (vars) {
            status = toit(t, vars);
        } else if (mainglobals.result) {
            Handle h;
            if (ptrtonewh(t.data(), SInt32(t.size()), &h)) {
                status = errnomemory;
            } else {
                status = handtohand(h, mainglobals.result);
                DisposeHandle(h);
            }
        }
    }
    AEDisposeDesc(&v);
    SInt16 n = 0;
    if (!status && AEGetParamPtr(&reply, keyErrorNumber, typeSInt16, nullptr, &n, 2, nullptr) == noErr) {
        char t[64];
        std::snprintf(t, sizeof t, "Got error number %d from AppleEvent", int(n));
        if (mainglobals.result) status = stringtohand(pstring(t), mainglobals.result);
    }
    AEDesc e{};
    if (!status && AEGetParamDesc(&reply, keyErrorString, typeChar, &e) == noErr && mainglobals.result)
        status = stringtohand(pstring(textof(e)), mainglobals.result);
    AEDisposeDesc(&e);
    return status;
}

} // namespace

SInt16 setresult(OSErr err) {
    switch (err) {
    case -1712: return putresulttext(30);
    case -1708: return putresulttext(29);
    case -608: return putresulttext(28);
    case -128: return putresulttext(1);
    case -43: return putresulttext(56);
    default: {
        const StringPtr format = resultstr(31);
        std::string f(reinterpret_cast<const char*>(format + 1), format[0]);
        char text[300];
        std::snprintf(text, sizeof text, f.find("%d") != std::string::npos ? f.c_str() : "%d", int(err));
        Str255 s;
        s[0] = UInt8(std::min<std::size_t>(std::strlen(text), 255));
        std::memcpy(s + 1, text, s[0]);
        return mainglobals.result ? stringtohand(s, mainglobals.result) : 0;
    }
    }
}

SInt16 sendae(hier* path, atom* tokens, const UInt8* text, Handle vars, fred* message, UInt16 first, SInt16 file) {
    atom* a = tokens + 1;  // after "program"
    std::string address;
    SInt32 used = 0;
    if (SInt16 err = exprtext(path, a, text, vars, &used, &address)) return err;
    a += used;
    replymode mode = replymode::wait;
    auto replyoption = [&]() -> SInt16 {
        if (a->token != tkwithout && a->token != tkqueue) return 0;
        const bool queue = a->token == tkqueue;
        if (a[1].token != tkreply) return errextrawords;
        mode = queue ? replymode::queue : replymode::none;
        a += 2;
        return 0;
    };
    if (SInt16 err = replyoption()) return err;
    AEEventClass klass = FOUR_CHAR_CODE("misc");
    AEEventID id = FOUR_CHAR_CODE("dosc");
    if (a->token == tkwith) {
        ++a;
        std::string codes;
        if (SInt16 err = exprtext(path, a, text, vars, &used, &codes)) return err;
        a += used;
        if (codes.size() >= 4) klass = fourcc(codes.substr(0, 4));
        if (codes.size() >= 8) id = fourcc(codes.substr(4, 4));
        if (a->token == tkwithout) {
            if (a[1].token != tkreply) return errextrawords;
            mode = replymode::none;
            a += 2;
        }
    }
    if (!atend(a->token)) return errextrawords;
    if (address.size() > 255) address.resize(255);
    AEAddressDesc to{};
    SInt16 status = 0;
    if (target(address, &to, &status)) return status;
    AppleEvent event{}, reply{};
    OSErr err = AECreateAppleEvent(klass, id, &to, kAutoGenerateReturnID, 0, &event);
    if (!err && first != tkempty) {
        formatfred(message, fredhand);
        const std::string body = message->text ? std::string(reinterpret_cast<const char*>(derefread(message->text)),
                                                             std::size_t(GetHandleSize(message->text)))
                                               : std::string();
        if (file) {
            // A file goes as a list of one alias, which on this system holds
            // the path of the file. The file must be there: it is found as the
            // file commands find a path of either form.
            AEDescList list{};
            std::string where;
            if (!err) err = filepath(body, &where);
            if (!err) err = AECreateList(nullptr, 0, false, &list);
            AEDesc alias{};
            if (!err) err = AECreateDesc(FOUR_CHAR_CODE("alis"), where.data(), Size(where.size()), &alias);
            if (!err) err = AEPutDesc(&list, 0, &alias);
            if (!err) err = AEPutParamDesc(&event, keyDirectObject, &list);
            AEDisposeDesc(&alias);
            AEDisposeDesc(&list);
        } else {
            err = AEPutParamPtr(&event, keyDirectObject, typeChar, body.data(), Size(body.size()));
        }
    }
    if (!err) err = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply);
    if (!err) err = deliver(event, to, mode, &reply);
    status = err ? setresult(err) : mode == replymode::wait ? extractdata(reply, Handle()) : SInt16(0);
    for (AEDesc* d : {&to, &event, &reply}) AEDisposeDesc(d);
    return status;
}

SInt16 comrequest(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkae) return requestevent(path, a + 1, text, vars);
    std::string expr, address;
    SInt32 used = 0;
    if (SInt16 err = exprtext(path, a, text, vars, &used, &expr)) return err;
    a += used;
    if (a->token != tkfrom) return errnofrom;
    ++a;
    if (a->token != tkprogram) return errnoprogram;
    ++a;
    if (SInt16 err = exprtext(path, a, text, vars, &used, &address)) return err;
    a += used;
    if (!atend(a->token)) return errextrawords;
    if (expr.size() > 255) expr.resize(255);
    if (address.size() > 255) address.resize(255);
    AEAddressDesc to{};
    SInt16 status = 0;
    // A statement that ends at its address (no such program) leaves "it" as it was.
    if (target(address, &to, &status)) return status;
    if (SInt16 err = toit("", vars)) {
        AEDisposeDesc(&to);
        return err;
    }
    AppleEvent event{}, reply{};
    OSErr err = AECreateAppleEvent(FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("eval"), &to, kAutoGenerateReturnID, 0, &event);
    if (!err) err = AEPutParamPtr(&event, keyDirectObject, typeChar, expr.data(), Size(expr.size()));
    if (!err) err = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply);
    if (!err) err = deliver(event, to, replymode::wait, &reply);
    status = err ? setresult(err) : extractdata(reply, vars);
    for (AEDesc* d : {&to, &event, &reply}) AEDisposeDesc(d);
    return status;
}

SInt16 comreply(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    UInt32 key = keyDirectObject;
    if (a->token == tkerror) {
        key = keyErrorString;
        ++a;
    }
    std::string value;
    SInt32 used = 0;
    if (SInt16 err = exprtext(path, a, text, vars, &used, &value)) return err;
    a += used;
    if (a->token == tkwith) {
        ++a;
        if (a->token != tkkeyword) return errkeywordexpected;
        ++a;
        std::string kw;
        if (SInt16 err = exprtext(path, a, text, vars, &used, &kw)) return err;
        a += used;
        if (kw.size() != 4) return errnotfourchars;
        key = fourcc(kw);
    }
    if (!atend(a->token)) return errextrawords;
    if (!gotit || !sendit) return putresulttext(28);
    if (OSErr err = AEPutParamPtr(sendit, key, typeChar, value.data(), Size(value.size()))) return setresult(err);
    return 0;
}
