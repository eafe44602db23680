// The error text of a script error number, the handlers of the message path
// (scriptHierarchy), the names of the globals and the card lists as text.
#include "commands/funforms.h"
#include "commands/scriptstate.h"
#include "commands/sysfun.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/dialogs.h"
#include "platform/memory.h"
#include "platform/resources.h"
#include "script/context.h"
#include "script/eval.h"
#include "script/hier.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

UInt8 lowerascii(UInt8 c) { return c >= 'A' && c <= 'Z' ? UInt8(c + 32) : c; }

// Order of two names without regard to the case of ASCII letters.
bool before(const std::string& a, const std::string& b) {
    // Where one name begins the other, the shorter comes first: "open" before "openCard". Names
    // that differ only in case are equal in this order, so the stable sort in listchain keeps them
    // as they stood in the chain.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const UInt8 x = lowerascii(UInt8(a[i])), y = lowerascii(UInt8(b[i]));
        if (x != y) return x < y;
    }
    return a.size() < b.size();
}

// The atom's offset and length point into the level's text, so tokens and text must both be set;
// listlevels tests them before it lists a chain.
std::string atomtext(const hier& h, SInt32 index) {
    const atom& a = h.tokens[index];
    return std::string(reinterpret_cast<const char*>(h.text + a.offset), a.length);
}

// The handler names of one chain, sorted, each with its mark, as lines.
void listchain(const hier& h, SInt32 first, bool functions, bool plain, char end, std::string* out) {
    std::vector<std::string> names;
    // Handlers are linked through their atoms, and a negative index ends the chain, so an empty
    // chain simply gives no names.
    for (SInt32 i = first; i >= 0; i = h.tokens[i].link) {
        std::string name = atomtext(h, i);
        if (functions) name = plain ? name + "()" : "<I" + name;
        names.push_back(std::move(name));
        // Bounds the walk if links ever run in a circle; it stops after 100001 names.
        if (names.size() > 100000) break;
    }
    std::stable_sort(names.begin(), names.end(), before);
    for (const std::string& n : names) {
        *out += n;
        *out += end;
    }
}

SInt16 readbool(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, bool* out) {
    tempfred v;
    if (SInt16 err = expression(path, atoms, text, vars, used, &v.v)) return err;
    UInt16 b = 0;
    if (SInt16 err = fredtobool(&v.v, &b)) return err;
    *out = b != 0;
    return 0;
}

} // namespace

SInt16 funerrortext(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    SInt32 c;
    bool paren;
    if (SInt16 err = operandstart(atoms, &c, &paren)) return err;
    SInt32 n, used = 0;
    {
        tempfred v;
        if (SInt16 err = expression(path, atoms + c, text, vars, &used, &v.v)) return err;
        if (SInt16 err = fredtolong(&v.v, &n)) return err;
    }
    c += used;
    // The closing parenthesis is demanded only if operandstart found an opening one.
    if (paren) {
        if (atoms[c].token != tkrightparen) return errnoclose;
        ++c;
    }
    // The string starts empty, so a number outside 1 to 32767, which would not fit the resource
    // index, gives empty text and no error.
    Str255 stored{};
    if (n >= 1 && n <= 32767) GetIndString(stored, errortexts, SInt16(n));
    Str255 params[4];
    // These are the four texts last set with ParamText; they fill the places marked ^0 to ^3.
    GetParamText(params[0], params[1], params[2], params[3]);
    std::string out;
    for (int i = 1; i <= stored[0]; ++i) {
        if (stored[i] != '^') {
            out.push_back(char(stored[i]));
            continue;
        }
        // With "quill" as the first parameter, "No ^0 here" becomes "No quill here". The inserted
        // text is not searched for further marks. A caret before any other character is dropped
        // together with that character, and a caret at the end is dropped alone.
        if (i < stored[0] && stored[i + 1] >= '0' && stored[i + 1] <= '3') {
            const Str255& p = params[stored[i + 1] - '0'];
            out.append(reinterpret_cast<const char*>(p + 1), p[0]);
        }
        ++i;
    }
    *count = c;
    return charstonewfred(out.data(), UInt32(out.size()), value);
}

SInt16 listlevels(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // c is the index of the opening parenthesis, one further along when "the" comes first.
    SInt32 c = atoms[0].token == tkthe ? 2 : 1;
    if (atoms[c].token != tkleftparen) return errnoparen;
    ++c;
    bool withshared = false, plain = false;
    // Both operands are optional and start as false; the second can only be given after the first.
    if (atoms[c].token != tkrightparen) {
        SInt32 used = 0;
        if (SInt16 err = readbool(path, atoms + c, text, vars, &used, &withshared)) return err;
        c += used;
        if (atoms[c].token == tkcomma) {
            ++c;
            if (SInt16 err = readbool(path, atoms + c, text, vars, &used, &plain)) return err;
            c += used;
        }
        if (atoms[c].token != tkrightparen) return errnoclose;
    }
    ++c;
    // The two forms differ in line end, separator and marks. Without plain, the marks are those of
    // Menu Manager item text: "(" disables, "<B", "<U" and "<I" set bold, underline and italic,
    // and "(-" is a dividing line.
    const char end = plain ? '\r' : '\n';
    const std::string separator = plain ? std::string("-\r") : std::string("(-\n");
    std::string out;
    bool first = true;
    // The path ends with the shared project's level.
    hier* h = interp().messages.curhiers;
    // The walk stops at the shared level, before it or after listing it depending on withshared.
    // The limit of 256 ends it if no such level turns up.
    for (int k = 0; h && k < 256; ++k, ++h) {
        const bool shared = h->kind == hiershare;
        if (shared && !withshared) break;
        const bool slot = h->slot != nullptr;
        // A level with a slot but no uses is left out together with its separator, so no two
        // separators follow each other.
        if (!(slot && h->uses < 1)) {
            if (!first) out += separator;
            first = false;
            // A secured script shows its level's name, disabled in the menu form, but none of its
            // handlers.
            const bool secured = securescript(h->script) != plainscript;
            if (!plain) {
                out += secured ? "(<B" : "<B";
                if (slot) out += "<U";
            }
            if (deref(h->name)) out.append(reinterpret_cast<const char*>(deref(h->name)), GetHandleSize(h->name));
            out += end;
            // At least one chain must begin at a valid index, and listchain needs both tokens and
            // text to read the names.
            if (!secured && (h->firston >= 0 || h->firstfunc >= 0) && h->tokens && h->text) {
                listchain(*h, h->firston, false, plain, end, &out);
                listchain(*h, h->firstfunc, true, plain, end, &out);
            }
        }
        if (shared) break;
    }
    *count = c;
    return charstonewfred(out.data(), UInt32(out.size()), value);
}

SInt16 globaltofred(fred* value) {
    std::string out;
    const Size n = interp().variables.globals ? GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)) : 0;
    for (Size i = 0; i < n; ++i) {
        // The comma depends on the position, not on the name, so an entry without a name leaves an
        // empty item between commas.
        if (i > 0) out.push_back(',');
        const varentry e = loadrec<varentry>(deref(interp().variables.globals) + i * Size(sizeof(varentry)));
        if (deref(e.name)) out.append(reinterpret_cast<const char*>(deref(e.name)), GetHandleSize(e.name));
    }
    return charstonewfred(out.data(), UInt32(out.size()), value);
}

SInt16 longstacktofred(Handle list, fred* value) {
    std::string out;
    const Size size = deref(list) ? GetHandleSize(list) : 0;
    Size at = 0;
    // Each entry is a two-byte length followed by that many bytes. With entries of 3 and 2 bytes
    // the handle has 9 bytes and at goes 0, 5, 9. The loop condition makes sure that a whole
    // length can be read.
    while (at + 2 <= size) {
        const UInt8* p = deref(list) + at;
        const Size length = loadrec<UInt16>(p);
        // An entry that would reach past the end of the handle stops the reading; the entries
        // before it are still answered.
        if (at + 2 + length > size) break;
        out.append(reinterpret_cast<const char*>(p + 2), std::size_t(length));
        // A return follows every entry, the last one included.
        out.push_back('\r');
        at += 2 + length;
    }
    return charstonewfred(out.data(), UInt32(out.size()), value);
}
