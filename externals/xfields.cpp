// The field requests of external code: a field of the current card or
// background, by name, number or ID, read as plain text or given new text.
// They run as the script forms would ("card field 2", "bkgnd field id 7"),
// with the name and the text in variables of their own, so no character of
// theirs is ever read as script.
#include "commands/syscom.h"
#include "externals/xcall.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/eval.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string pstring(VLWord w) {
    const auto* p = reinterpret_cast<const UInt8*>(w);
    return p ? std::string(reinterpret_cast<const char*>(p + 1), p[0]) : std::string();
}

// The reference in script words.
std::string reference(const VLXCmdBlock* b, int form) {
    std::string r = b->inargs[0] ? "card field " : "bkgnd field ";
    switch (form) {
    case 0: return r + "xfieldnamev";
    case 1: return r + std::to_string(SInt16(b->inargs[1]));
    default: return r + "id " + std::to_string(UInt16(b->inargs[1]));
    }
}

void getfield(VLXCmdBlock* b, int form) {
    fieldvars vars(form == 0 ? pstring(b->inargs[1]) : std::string(), std::string());
    Handle out;
    const OSErr err = !vars.ok() ? OSErr(errnomemory)
                                 : xwithscript(reference(b, form), [&](atom* atoms, const UInt8* script) -> OSErr {
                                       fred value{};
                                       SInt32 used = 0;
                                       if (OSErr e = expression(xcmdhier, atoms, script, vars.table(), &used, &value))
                                           return e;
                                       fred f = value;
                                       if (SInt16 e = copyfred(&f)) return e;
                                       formatfred(&f, fredhand);
                                       SInt16 e = f.text ? handtonewh(f.text, &out) : ptrtonewh(nullptr, 0, &out);
                                       disposfred(&f);
                                       if (!e && appendcharhand(out, 0)) {
                                           DisposeHandle(out);
                                           e = errnomemory;
                                       }
                                       return e;
                                   });
    if (err) {
        b->result = xresultfailed;
        b->outargs[0] = 0;
        return;
    }
    b->outargs[0] = VLWord(out.id);
}

void setfield(VLXCmdBlock* b, int form) {
    const char* text = reinterpret_cast<const char*>(b->inargs[2]);
    fieldvars vars(form == 0 ? pstring(b->inargs[1]) : std::string(), text ? std::string(text) : std::string());
    const OSErr err = !vars.ok() ? OSErr(errnomemory)
                                 : xwithscript("put xfieldtextv into " + reference(b, form),
                                               [&](atom* atoms, const UInt8* script) -> OSErr {
                                                   return syscom(xcmdhier, atoms, script, vars.table());
                                               });
    if (err) b->result = xresultfailed;
}

} // namespace

bool xfieldrequest(VLXCmdBlock* b) {
    switch (b->request) {
    case xreqgetfieldbyname: getfield(b, 0); return true;
    case xreqgetfieldbynumber: getfield(b, 1); return true;
    case xreqgetfieldbyid: getfield(b, 2); return true;
    case xreqsetfieldbyname: setfield(b, 0); return true;
    case xreqsetfieldbynumber: setfield(b, 1); return true;
    case xreqsetfieldbyid: setfield(b, 2); return true;
    default: return false;
    }
}
