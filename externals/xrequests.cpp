// The request dispatcher external commands and functions call with their
// parameter block: conversions, script text run in the caller's context,
// globals and the error code. Answers go to the block's result and out words.
#include "commands/syscom.h"
#include "externals/xcall.h"
#include "externals/xlookup.h"
#include "externals/xresources.h"
#include "files/dialogs.h"
#include "platform/dialogs.h"
#include "script/context.h"
#include "script/level.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "script/eval.h"
#include "script/path.h"
#include "script/run.h"
#include "state/mainglobals.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using bytes = const UInt8*;

// Words of the block carry addresses as integers. Zero becomes a null pointer, which callers have
// to test before reading.
template <class T> T* addressof(VLWord w) { return reinterpret_cast<T*>(w); }

// A length-prefixed string argument; an empty one for a null address.
std::string pstring(VLWord w) {
    bytes p = addressof<const UInt8>(w);
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// Reads up to the terminating NUL; a null address gives an empty string.
std::string cstring(VLWord w) {
    const char* p = addressof<const char>(w);
    return p ? std::string(p) : std::string();
}

// A text handle's bytes before its first NUL (one trailing NUL dropped).
std::string handletext(VLWord w) {
    const Handle h{UInt32(w)};
    // A null or invalid handle is not reported as an error: the request goes on with empty text.
    if (!h || !IsValidHandle(h)) return {};
    Size size = 0;
    bytes p = derefreadsize(h, &size);
    return std::string(reinterpret_cast<const char*>(p), std::find(p, p + size, 0) - p);
}

// Writes up to 255 characters with their length into a 256-byte buffer.
void tobuffer(VLWord w, const std::string& text) {
    UInt8* p = addressof<UInt8>(w);
    if (!p) return;
    // The length byte limits the text: 300 characters are stored as the first 255. No NUL is
    // added, and bytes after the text keep their old content.
    const std::size_t n = std::min<std::size_t>(text.size(), 255);
    p[0] = UInt8(n);
    std::memcpy(p + 1, text.data(), n);
}

// A new handle with the text and a NUL; null when memory is short.
Handle withnul(const std::string& text) {
    Handle h;
    if (ptrtonewh(text.data(), SInt32(text.size()), &h)) return Handle();
    // The text handle already exists here, so it has to be disposed of when the NUL cannot be
    // added.
    if (appendcharhand(h, 0)) {
        DisposeHandle(h);
        return Handle();
    }
    return h;
}

// The target must hold 256 bytes, the length and up to 255 characters; longer text is cut.
void pascal(const std::string& text, StringPtr s) {
    s[0] = UInt8(std::min<std::size_t>(text.size(), 255));
    std::memcpy(s + 1, text.data(), s[0]);
}

void sendcardmessage(VLXCmdBlock* b, const std::string& line) {
    Handle h;
    if (ptrtonewh(line.data(), SInt32(line.size()), &h)) {
        b->result = xresultfailed;
        return;
    }
    // Handlers run by the message can call other externals, which use the same global block. The
    // restore comes before the result is set, as it would otherwise wipe out the failure if b
    // points at xcmd.
    const VLXCmdBlock saved = xcmd;
    const OSErr err = xcomsendlong(h, xcmdvars, 3);
    xcmd = saved;
    DisposeHandle(h);
    // statexittop is a way for the script to end and not an error, so it counts as success.
    if (err != 0 && err != statexittop) b->result = xresultfailed;
}

// Evaluates the text as an expression and answers with a new handle holding the formatted value
// and a NUL: a value of 7 comes back as two bytes.
void evaluate(VLXCmdBlock* b, const std::string& text) {
    const UInt32 serial = mainglobals.upropserial;
    Handle out;
    const OSErr err = xwithscript(text, [&](atom* atoms, const UInt8* script) -> OSErr {
        fred value{};
        SInt32 used = 0;
        if (OSErr e = expression(xcmdhier, atoms, script, xcmdvars, &used, &value)) return e;
        // If mainglobals.upropserial changed while the expression ran, the value is dropped and
        // the request fails as a syntax error.
        if (mainglobals.upropserial != serial) {
            disposfred(&value);
            return errsyntax;
        }
        fred f = value;
        if (SInt16 e = copyfred(&f)) return e;
        formatfred(&f, fredhand);
        Size size = 0;
        bytes p = f.text ? derefreadsize(f.text, &size) : nullptr;
        out = withnul(p ? std::string(reinterpret_cast<const char*>(p), std::size_t(size)) : std::string());
        disposfred(&f);
        // withnul reports a lack of memory only by a null handle, so that is turned into an error
        // here.
        return out ? OSErr(0) : OSErr(errnomemory);
    });
    if (err) {
        b->result = xresultfailed;
        b->outargs[0] = 0;
        return;
    }
    // The answer is stored after xwithscript has restored xcmd. Stored inside the lambda, it would
    // be overwritten if b points at xcmd.
    b->outargs[0] = VLWord(out.id);
}

void sendprogram(VLXCmdBlock* b, const std::string& line) {
    const OSErr err = xwithscript(line, [&](atom* atoms, const UInt8* script) -> OSErr {
        SInt16 handled = 0;
        // xlookup has the first chance at the line. Only when it leaves handled at 0 does syscom
        // run, and its status then replaces the one from xlookup.
        OSErr e = xlookup(xcmdhier, atoms, script, xcmdvars, &handled, nullptr, 0);
        if (!handled) e = syscom(xcmdhier, atoms, script, xcmdvars);
        return e;
    });
    if (err != 0) b->result = xresultfailed;
}

} // namespace

// The global variable of that name: its entry, or false.
bool findglobal(const std::string& name, varentry* out) {
    if (!interp().variables.globals) return false;
    Str255 pname;
    pascal(name, pname);
    UInt32 key = 0;
    getkey(pname, &key);
    const int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
    for (int i = 0; i < n; ++i) {
        const varentry e = derefas<varentry>(interp().variables.globals)[i];
        // The key is a quick filter; the name itself is still compared below, by length and then
        // by characters, before the entry is accepted.
        if (e.key != key) continue;
        const Size size = e.name ? GetHandleSize(e.name) : 0;
        if (size == pname[0] && equalchars(derefread(e.name), pname + 1, SInt32(size))) {
            *out = e;
            return true;
        }
    }
    return false;
}

// True means that the variable exists. If its value cannot be copied, the text is left as the
// caller passed it.
bool globaltext(const std::string& name, std::string* text) {
    varentry e;
    if (!findglobal(name, &e)) return false;
    // f starts as a plain copy of the variable's record and shares its contents, hence the
    // borrowed mark. copyfred then gives f contents of its own, so formatting and disposing of f
    // leave the variable alone.
    fred f = *heldfred(e.value);
    f.kind = fredborrowed;
    if (!copyfred(&f)) {
        formatfred(&f, fredhand);
        if (f.text) text->assign(reinterpret_cast<const char*>(derefread(f.text)), std::size_t(GetHandleSize(f.text)));
    }
    disposfred(&f);
    return true;
}

// Sets the variable, creating it first when no global has that name. The caller keeps ownership of
// the value and disposes of it, as setglobal does.
SInt16 setglobalvalue(const std::string& name, const fred* value) {
    varentry e;
    if (!findglobal(name, &e)) {
        Str255 pname;
        pascal(name, pname);
        if (SInt16 err = lowcreate(pname, &e)) return err;
        // The type has to be set before addvars receives the entry.
        e.type = varglobal;
        if (SInt16 err = addvars(interp().variables.globals, &e)) return err;
    }
    // e is only a copy of the entry, but its value field leads to the stored record, so writing
    // through own changes the variable itself.
    fred* own = heldfred(e.value);
    if (!own) return errnomemory;
    return fredtofred(value, own);
}

namespace {

void getglobal(VLXCmdBlock* b) {
    // A global that does not exist reads as empty text, with the result still done; the external
    // cannot tell it from an empty variable.
    std::string text;
    (void)globaltext(pstring(b->inargs[0]), &text);
    b->outargs[0] = VLWord(withnul(text).id);
}

void setglobal(VLXCmdBlock* b) {
    const std::string text = handletext(b->inargs[1]);
    fred value{};
    // The name is length-prefixed but the value comes from a handle. When the conversion fails,
    // the variable is neither created nor changed; the value is disposed of on both paths.
    if (charstonewfred(text.data(), UInt32(text.size()), &value) || setglobalvalue(pstring(b->inargs[0]), &value))
        b->result = xresultfailed;
    disposfred(&value);
}

// Request 9: a whole number without sign; spaces anywhere are skipped.
void texttounsigned(VLXCmdBlock* b) {
    const std::string s = pstring(b->inargs[0]);
    std::uint64_t n = 0;
    bool digits = false;
    for (char c : s) {
        // Skipping spaces inside the number too means that "1 2 3" reads as 123.
        if (c == ' ') continue;
        if (c < '0' || c > '9') {
            b->result = xresultnotnumber;
            return;
        }
        digits = true;
        n = n * 10 + std::uint64_t(c - '0');
        // Testing after each digit keeps n far below the 64-bit limit however long the text is.
        // 4294967295 passes and 4294967296 is refused.
        if (n > 0xFFFFFFFFull) {
            b->result = xresultnotnumber;
            return;
        }
    }
    (void)digits;
    b->outargs[0] = VLWord(UInt32(n));
}

void texttolong(VLXCmdBlock* b) {
    b->outargs[0] = 0;
    std::string s = pstring(b->inargs[0]);
    const auto first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
    // Only spaces at the ends are dropped; one between digits, or between the sign and the digits,
    // fails below.
    s = first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
    // Catches both empty text and a lone sign, so s[0] can be read further down.
    if (i == s.size()) {
        b->result = xresultfailed;
        return;
    }
    std::int64_t n = 0;
    for (; i < s.size(); ++i) {
        // The limit on n is tested before the next digit is added, which keeps the multiplication
        // within 64 bits. The exact range is checked after the loop.
        if (s[i] < '0' || s[i] > '9' || n > 0x80000000LL) {
            b->result = xresultfailed;
            return;
        }
        n = n * 10 + (s[i] - '0');
    }
    if (s[0] == '-') n = -n;
    // The sign is applied before this test because the range is not symmetric: -2147483648 passes
    // while 2147483648 fails.
    if (n < INT32_MIN || n > INT32_MAX) {
        b->result = xresultfailed;
        return;
    }
    b->outargs[0] = VLWord(SInt32(n));
}

bool equalnocase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           equalchars(reinterpret_cast<bytes>(a.data()), reinterpret_cast<bytes>(b.data()), SInt32(a.size()));
}

// True is answered as -1, with all bits set. Case is ignored but spaces are not, so " true" fails
// and leaves 0.
void texttobool(VLXCmdBlock* b) {
    const std::string s = pstring(b->inargs[0]);
    b->outargs[0] = 0;
    if (equalnocase(s, "true")) b->outargs[0] = -1;
    else if (!equalnocase(s, "false")) b->result = xresultfailed;
}

// Finds the first place, ignoring case, where the length-prefixed pattern occurs in the
// NUL-terminated text. No match answers 0 and is not a failure.
void stringmatch(VLXCmdBlock* b) {
    const std::string pattern = pstring(b->inargs[0]);
    const char* text = addressof<const char>(b->inargs[1]);
    b->outargs[0] = 0;
    if (!text) return;
    const std::size_t n = std::strlen(text);
    if (pattern.size() > n) return;
    // The last start leaves room for the whole pattern: 5 characters and a pattern of 2 give
    // starts 0 to 3.
    for (std::size_t at = 0; at + pattern.size() <= n; ++at)
        if (equalchars(reinterpret_cast<bytes>(text + at), reinterpret_cast<bytes>(pattern.data()),
                       SInt32(pattern.size()))) {
            // The answer points into the caller's own text, so it is good only as long as that
            // text is.
            b->outargs[0] = VLWord(text + at);
            return;
        }
}

void scanto(VLXCmdBlock* b, bool returns) {
    // The argument is the address of the external's pointer, which is moved forward in place. It
    // stops on the return or NUL and not after it: from "ab\rcd" it ends at the \r, or at the
    // final NUL when returns is false.
    const char** p = addressof<const char*>(b->inargs[0]);
    if (!p || !*p) return;
    const char* q = *p;
    while (*q && !(returns && *q == '\r')) ++q;
    *p = q;
}

} // namespace

// Runs f over the text tokenized, in the caller's context, with the call's
// block and context saved around it: the status of f, or the tokenizer's.
OSErr xwithscript(const std::string& text, const std::function<OSErr(atom*, const UInt8*)>& f) {
    Handle h, atoms;
    if (ptrtonewh(text.data(), SInt32(text.size()), &h)) return errnomemory;
    if (OSErr err = tokenize(h, &atoms)) {
        DisposeHandle(h);
        return err;
    }
    // The script that f runs may call further externals, which overwrite these globals. All of
    // them are put back afterwards so that the calling external finds its own context again.
    const VLXCmdBlock block = xcmd;
    hier* const savedhier = xcmdhier;
    atom* const savedatoms = xcmdatoms;
    const Handle savedvars = xcmdvars;
    void* const savedcode = xcodehand;
    const UInt16 savedtype = xcmdtype;
    // This array must be at least as large as varlist, because both copies use the size of
    // varlist.
    UInt16 savedflags[16];
    std::memcpy(savedflags, varlist, sizeof varlist);
    // f receives plain addresses inside the two handles, so they must stay allocated until it
    // returns. They are disposed of below whatever its status.
    const OSErr err = f(derefas<atom>(atoms), deref(h));
    std::memcpy(&xcmd, &block, sizeof xcmd);
    xcmdhier = savedhier;
    xcmdatoms = savedatoms;
    xcmdvars = savedvars;
    xcodehand = savedcode;
    xcmdtype = savedtype;
    std::memcpy(varlist, savedflags, sizeof varlist);
    DisposeHandle(atoms);
    DisposeHandle(h);
    return err;
}

void xforcetrace(VLXCmdBlock* b) {
    // The result is set first because the alert may return to the external, which then sees the
    // refusal.
    b->result = xresultrefused;
    xtracealert(xcmdtype == 6 ? "XCMD " : "XFCN ");
}

void xtracealert(const char* prefix) {
    std::string message = prefix;
    if (interp().messages.leveltop >= 0 && interp().messages.levels) {
        // The innermost running level supplies the word shown: its first atom gives the offset and
        // length of that word in the level's text.
        const level* top = derefas<level>(interp().messages.levels) + interp().messages.leveltop;
        if (top->atoms && top->text)
            message.append(reinterpret_cast<const char*>(top->text + top->atoms->offset), top->atoms->length);
    }
    Str255 text;
    pascal(message, text);
    ParamText(text, nullptr, nullptr, nullptr);
    // When the dialog answers 0 the program carries on and the external gets control back.
    if (!bailoutdlog(204)) return;
    // The player ends as the error alert's Quit ends it: every window closes
    // with messages locked (no handler runs), its project's changes written.
    closeallandquit(true);
}

// Entry point for external code: the request number selects a handler, which reads inargs and
// writes outargs and the result. The result is preset to done, so handlers set it only to report
// something else.
extern "C" void PxcmdRTcallback(VLXCmdBlock* b) {
    if (!b) return;
    touchcrossed(*b);
    GrafPtr port;
    // Requests can run scripts that change the drawing port, so the external's port is kept here
    // and set again at the end.
    GetPort(&port);
    b->result = xresultdone;
    switch (b->request) {
    case xreqsendcardmessage: sendcardmessage(b, pstring(b->inargs[0])); break;
    case xreqevalexpr: evaluate(b, pstring(b->inargs[0])); break;
    case xreqsendprogram: sendprogram(b, pstring(b->inargs[0])); break;
    case xreqsendcardmessagelong: sendcardmessage(b, handletext(b->inargs[0])); break;
    case xreqevalexprlong: evaluate(b, handletext(b->inargs[0])); break;
    case xreqsendprogramlong: sendprogram(b, handletext(b->inargs[0])); break;
    case xreqstringlength: b->outargs[0] = VLWord(cstring(b->inargs[0]).size()); break;
    case xreqstringmatch: stringmatch(b); break;
    case xreqzerobytes:
        // A count of zero or less, or a null address, clears nothing and still answers done.
        if (b->inargs[1] > 0 && b->inargs[0]) std::memset(addressof<void>(b->inargs[0]), 0, std::size_t(b->inargs[1]));
        break;
    case xreqpstrtocstr: b->outargs[0] = VLWord(withnul(pstring(b->inargs[0])).id); break;
    case xreqcstrtopstr: tobuffer(b->inargs[1], cstring(b->inargs[0])); break;
    case xreqtexttounsigned: texttounsigned(b); break;
    case xreqtexttolong: texttolong(b); break;
    case xreqtexttobool: texttobool(b); break;
    case xreqtexttoextended:
    case xreqextendedtotext: break;
    case xrequnsignedtotext: tobuffer(b->inargs[1], std::to_string(UInt32(b->inargs[0]))); break;
    case xreqlongtotext: tobuffer(b->inargs[1], std::to_string(SInt32(b->inargs[0]))); break;
    case xreqlongtohex: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(UInt32(b->inargs[0])));
        const int n = std::clamp<int>(int(b->inargs[1]), 0, 8);
        // Takes the last n of the eight digits: 255 gives "000000FF", and with n = 4 the external
        // gets "00FF". The clamp to 0 to 8 keeps the start inside the array.
        tobuffer(b->inargs[2], std::string(hex + 8 - n, std::size_t(n)));
        break;
    }
    // Only the low 16 bits of the word count, so 65536 reads as false.
    case xreqbooltotext: tobuffer(b->inargs[1], UInt16(b->inargs[0]) ? "true" : "false"); break;
    case xreqgetglobal: getglobal(b); break;
    case xreqsetglobal: setglobal(b); break;
    case xreqstringequal: b->outargs[0] = equalnocase(pstring(b->inargs[0]), pstring(b->inargs[1])) ? -1 : 0; break;
    case xreqlinetopstr: {
        const std::string s = cstring(b->inargs[0]);
        // Without a return, find gives npos and the whole string is taken.
        tobuffer(b->inargs[1], s.substr(0, s.find('\r')));
        break;
    }
    case xreqscantoreturn: scanto(b, true); break;
    case xreqscantozero: scanto(b, false); break;
    // Hands out the address of varlist itself, not a copy; xwithscript saves and restores its
    // contents around nested scripts.
    case xreqbyreference: b->outargs[0] = VLWord(varlist); break;
    case xreqseterrorcode: errorcode = SInt16(b->inargs[0]); break;
    default:
        // The three handlers are tried in this order until one recognises the number; only when
        // all decline is the request reported as not implemented.
        if (!xresourcerequest(b) && !xobjectrequest(b) && !xfieldrequest(b)) b->result = xresultnotimplemented;
        break;
    }
    // Each case has to leave the switch with break, since a return would skip restoring the port.
    SetPort(port);
}
