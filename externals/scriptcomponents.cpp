// The script function: scripts of other scripting languages through the
// system's scripting components. This system has none, so the component
// list is empty, no component can be opened and every verb that needs one
// answers the error text of that failure.
#include "commands/funforms.h"
#include "commands/sysfun.h"
#include "externals/xmodules.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/numformat.h"
#include "foundation/tokens.h"
#include "script/eval.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cstring>
#include <string>
#include <strings.h>

namespace {

std::string valuetext(fred* v) {
    formatfred(v, fredhand);
    return v->text ? std::string(reinterpret_cast<const char*>(derefread(v->text)), std::size_t(GetHandleSize(v->text)))
                   : std::string();
}

SInt16 answer(const std::string& message, fred* value) {
    const std::string t = message.empty() ? std::string() : "Error: " + message;
    return charstonewfred(t.data(), UInt32(t.size()), value);
}

// A script resource of the project named by its name or ID text.
bool hasscript(starfile* project, const std::string& name) {
    if (!project) return false;
    RecordRef index;
    if (index.take(project, resourceindex) != noErr) return false;
    constexpr OSType scpt = FOUR_CHAR_CODE("scpt");
    char* end = nullptr;
    const long id = std::strtol(name.c_str(), &end, 10);
    if (!name.empty() && end && !*end) return idtoindex(project, index.get(), scpt, UInt32(id)) > 0;
    Str255 pname;
    pname[0] = UInt8(std::min<std::size_t>(name.size(), 255));
    std::memcpy(pname + 1, name.data(), pname[0]);
    return nametoindex(project, index.get(), scpt, pname) > 0;
}

} // namespace

SInt16 funscript(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c = atoms[0].token == tkthe ? 2 : 1;
    if (atoms[c].token != tkleftparen) return errnoparen;
    ++c;
    if (atend(atoms[c].token) || atoms[c].token == tkrightparen) return errsyntax;
    // The verb, a word, written bare or quoted.
    std::string verb(reinterpret_cast<const char*>(text + atoms[c].offset), atoms[c].length);
    if (verb.size() >= 2 && verb.front() == '"' && verb.back() == '"') verb = verb.substr(1, verb.size() - 2);
    ++c;
    // The first argument after the verb: a component, or for type the script's name.
    std::string first;
    bool hasfirst = false;
    if (atoms[c].token == tkcomma) {
        ++c;
        SInt32 used = 0;
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        first = valuetext(&v.v);
        hasfirst = true;
        c += used;
    }
    // The other arguments are not needed on this system: skip to the closing parenthesis.
    for (int depth = 0; !atend(atoms[c].token); ++c) {
        if (atoms[c].token == tkleftparen) ++depth;
        else if (atoms[c].token == tkrightparen && depth-- == 0) break;
    }
    if (atoms[c].token != tkrightparen) return errnoclose;
    *count = c + 1;
    auto is = [&](const char* word) { return strcasecmp(verb.c_str(), word) == 0; };
    if (is("list")) return answer("", value);  // no components, no scripts
    if (is("close")) {
        if (SInt16 err = answer("Component not found", value)) return err;
        return errnullhandle;
    }
    if (is("type")) {
        const bool found = hasfirst && hasscript(mainglobals.curwind.proj, first);
        if (SInt16 err = answer(found ? "Couldn't determine script type" : "Couldn't find script resource", value))
            return err;
        return errnullhandle;
    }
    if (is("open") || is("do") || is("load") || is("run") || is("edit") || is("unload") || is("compile") ||
        is("check")) {
        if (SInt16 err = answer("Error opening component", value)) return err;
        return errnullhandle;
    }
    return errsyntax;
}
