// The request and reply commands: reading and answering the event being
// handled, and asking a program to evaluate an expression. The player sends
// to itself by a direct call; another machine's programs cannot be reached
// from this system (a send error).
#include "commands/syscom.h"
#include "externals/aeserve.h"
#include "externals/processes.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/process.h"
#include "script/eval.h"
#include "script/tokens.h"
#include "shell/mainglobals.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool atend(UInt16 t) { return t == tkendofline || t == tkendoftext; }

SInt16 result(SInt16 n) { return mainglobals.result ? stringtohand(resultstr(n), mainglobals.result) : 0; }

// The result text of a send error.
SInt16 setresult(OSErr err) {
    switch (err) {
    case -1712: return result(30);
    case -1708: return result(29);
    case -608: return result(28);
    case -128: return result(1);
    case -43: return result(56);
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

SInt16 evaltext(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* used, std::string* out) {
    fred v{};
    if (SInt16 err = expression(path, a, text, vars, used, &v)) return err;
    formatfred(&v, fredhand);
    out->assign(v.text ? reinterpret_cast<const char*>(derefread(v.text)) : "",
                v.text ? std::size_t(GetHandleSize(v.text)) : 0);
    disposfred(&v);
    return 0;
}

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
    if (!gotit) return result(28);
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
        AEDesc d{};
        if (AEGetAttributeDesc(gotit, keyAddressAttr, typeChar, &d) == noErr) out = textof(d);
        AEDisposeDesc(&d);
    } else if (word == tkdata) {
        UInt32 key = keyDirectObject;
        if (a[at].token == tkwith || a[at].token == tkof) {
            ++at;
            if (a[at++].token != tkkeyword) return errkeywordexpected;
            std::string kw;
            SInt32 used = 0;
            if (SInt16 err = evaltext(path, a + at, text, vars, &used, &kw)) return err;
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
            return result(9);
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

} // namespace

SInt16 comrequest(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    atom* a = atoms + 1;
    if (a->token == tkae) return requestevent(path, a + 1, text, vars);
    std::string expr, address;
    SInt32 used = 0;
    if (SInt16 err = evaltext(path, a, text, vars, &used, &expr)) return err;
    a += used;
    if (a->token != tkfrom) return errnofrom;
    ++a;
    if (a->token != tkprogram) return errnoprogram;
    ++a;
    if (SInt16 err = evaltext(path, a, text, vars, &used, &address)) return err;
    a += used;
    if (!atend(a->token)) return errextrawords;
    if (expr.size() > 255) expr.resize(255);
    if (address.size() > 255) address.resize(255);
    Str255 addr;
    addr[0] = UInt8(address.size());
    std::memcpy(addr + 1, address.data(), address.size());
    if (SInt16 err = toit("", vars)) return err;
    // Programs of other machines cannot be reached from this system.
    if (stringIsValidApplicationURL(addr)) return setresult(procNotFound);
    if (!stringIsValidLocalProcess(addr)) return result(35);
    // The player itself: the event goes straight to its own handler.
    AppleEvent event{}, reply{};
    ProcessSerialNumber self{0, kCurrentProcess};
    AEDesc target{};
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    if (!err) err = AECreateAppleEvent(FOUR_CHAR_CODE("misc"), FOUR_CHAR_CODE("eval"), &target, -1, 0, &event);
    if (!err) err = AEPutParamPtr(&event, keyDirectObject, typeChar, expr.data(), Size(expr.size()));
    if (!err) err = AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply);
    // The handling of the event must not lose the one this script may be answering.
    const AppleEvent* outer = gotit;
    AppleEvent* outerreply = sendit;
    const AEEventClass oc = currentclass;
    const AEEventID oi = currentid;
    if (!err) err = wildwild(&event, &reply, velprocess::name());
    gotit = outer;
    sendit = outerreply;
    currentclass = oc;
    currentid = oi;
    SInt16 status = 0;
    if (err) {
        status = setresult(err);
    } else {
        AEDesc v{};
        if (AEGetParamDesc(&reply, keyDirectObject, typeChar, &v) == noErr) status = toit(textof(v), vars);
        AEDisposeDesc(&v);
        SInt16 n = 0;
        if (!status && AEGetParamPtr(&reply, keyErrorNumber, typeSInt16, nullptr, &n, 2, nullptr) == noErr) {
            char t[64];
            std::snprintf(t, sizeof t, "Got error number %d from AppleEvent", int(n));
            Str255 s;
            s[0] = UInt8(std::strlen(t));
            std::memcpy(s + 1, t, s[0]);
            if (mainglobals.result) status = stringtohand(s, mainglobals.result);
        }
    }
    for (AEDesc* d : {&target, &event, &reply}) AEDisposeDesc(d);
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
    if (SInt16 err = evaltext(path, a, text, vars, &used, &value)) return err;
    a += used;
    if (a->token == tkwith) {
        ++a;
        if (a->token != tkkeyword) return errkeywordexpected;
        ++a;
        std::string kw;
        if (SInt16 err = evaltext(path, a, text, vars, &used, &kw)) return err;
        a += used;
        if (kw.size() != 4) return errnotfourchars;
        key = fourcc(kw);
    }
    if (!atend(a->token)) return errextrawords;
    if (!gotit || !sendit) return result(28);
    if (OSErr err = AEPutParamPtr(sendit, key, typeChar, value.data(), Size(value.size()))) return setresult(err);
    return 0;
}
