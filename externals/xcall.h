// Calling external commands and functions: the parameter block, the context
// of the call in progress, and the dispatcher of their requests.
#pragma once

#include "externals/velmora_external.h"
#include "foundation/fred.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/mactypes.h"

#include <functional>
#include <string>

struct hier;
struct atom;

// The block of the call in progress and its context. Requests that run
// script text save all of these around it, so after any request the block
// and the context are those of the external that asked.
extern VLXCmdBlock xcmd;
extern hier* xcmdhier;
extern atom* xcmdatoms;
extern Handle xcmdvars;
extern void* xcodehand;
extern UInt16 xcmdtype;   // 6 during a command call, 7 during a function call
extern SInt16 errorcode;  // the status of the call unless the external passes
extern UInt16 varlist[16]; // non-zero: parameter i is a variable's own text

// The information table published through mainglobals.xcmdinfo.
extern void* xinfo[vlxinfocount];

// The request dispatcher external code calls with its block.
extern "C" void PxcmdRTcallback(VLXCmdBlock* block);

// Releases the first count parameters: a by-reference parameter loses the
// NUL the call added and stays with its variable; any other is disposed.
void dumpargs(SInt16 count, const UInt16* flags);
// A new handle holding the bytes of h before its first NUL; an empty handle
// when memory is short (the block's result is then 1).
void makezerohand(Handle h, Handle* out);
// Tokenizes the text and runs f over it in the caller's context, with the
// block and the context of the call saved around it: f's status, or the
// tokenizer's.
[[nodiscard]] OSErr xwithscript(const std::string& text, const std::function<OSErr(atom*, const UInt8*)>& f);
// The trace alert for a request form this system does not serve: result 3;
// the alert names the external's kind and the running handler's word, and
// its first button ends the player.
void xforcetrace(VLXCmdBlock* block);
// The same alert for any caller: the prefix names the kind ("XRTN ").
void xtracealert(const char* prefix);
// The global variable of that name (its case ignored): its entry, or false.
struct varentry;
struct fred;
bool findglobal(const std::string& name, varentry* out);
// The global's value as text: false when there is no such global.
bool globaltext(const std::string& name, std::string* text);
// Gives the global (made when absent) a copy of the value: 0 or an error.
[[nodiscard]] SInt16 setglobalvalue(const std::string& name, const fred* value);
// Performs the block's request when it is one about objects (user
// properties, held object records, the program's globals): true, with the
// answer in the block; false for any other request.
bool xobjectrequest(VLXCmdBlock* block);
// A variable table of two variables, xfieldnamev and xfieldtextv, holding
// a name and a text, so that script text made for a request reads them
// without any of their characters being read as script.
class fieldvars {
public:
    fieldvars(const std::string& name, const std::string& text) : table_(NewHandle(0)) {
        ok_ = table_ && add("\x0Bxfieldnamev", name) && add("\x0Bxfieldtextv", text);
    }
    ~fieldvars() {
        if (table_) dumpvars(table_);
    }
    fieldvars(const fieldvars&) = delete;
    fieldvars& operator=(const fieldvars&) = delete;
    Handle table() const { return table_; }
    bool ok() const { return ok_; }

private:
    bool add(const char* name, const std::string& value) {
        varentry e;
        if (lowcreate(reinterpret_cast<ConstStringPtr>(name), &e)) return false;
        fred v{};
        if (charstonewfred(value.data(), UInt32(value.size()), &v)) return false;
        fred* own = heldfred(e.value);
        const bool set = own && fredtofred(&v, own) == 0;
        disposfred(&v);
        return set && addvars(table_, &e) == 0;
    }
    Handle table_;
    bool ok_ = false;
};

// Performs the block's request when it is a field request (20-25): true.
bool xfieldrequest(VLXCmdBlock* block);
// Counts a change of every handle an external may have written through the
// block (its parameters and its answer), since its writes are not counted.
void touchcrossed(const VLXCmdBlock& block);
