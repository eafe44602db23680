// The import command: "import clut from source [as name] [into object]"
// adds the colour table of a picture's first 8-bit image to a project as a
// 'clut' resource and puts its new ID into "it".
#include "clipboard/gather.h"
#include "commands/syscom.h"
#include "externals/pictures.h"
#include "externals/xmodules.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/fred.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/resources.h"
#include "platform/scrap.h"
#include "render/pictinfo.h"
#include "render/spot.h"
#include "script/eval.h"
#include "script/objread.h"
#include "script/operands.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <charconv>
#include <cstring>
#include <string>

namespace {

// The text of the expression at the tokens, into a new handle.
SInt16 valuehand(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* used, Handle* out) {
    fred value{};
    if (SInt16 err = expression(path, atoms, text, vars, used, &value)) return err;
    // The evaluated value is disposed below whether or not this conversion worked. When expression
    // itself fails, the code has already left and nothing is disposed.
    const SInt16 err = fredtonewh(&value, out);
    disposfred(&value);
    return err;
}

// Copies the bytes out of the handle and drops zero bytes at the end, so a handle holding "128"
// and a closing zero still reads as the number 128 further on.
std::string handtext(Handle h) {
    Size n = 0;
    const UInt8* p = derefreadsize(h, &n);
    std::string s(reinterpret_cast<const char*>(p), std::size_t(n));
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Text past 255 bytes is cut, since the length has to fit in the first byte. No closing zero is
// written.
void pascal(const std::string& s, Str255 out) {
    out[0] = UInt8(std::min<std::size_t>(s.size(), 255));
    std::memcpy(out + 1, s.data(), out[0]);
}

// What a failed picture read reports: 46 for a file that is no picture, 13
// for one that cannot be found or read.
SInt16 readfailed(SInt16 err) { return putresulttext(err == errnopictres ? resultnosuchpicture : resultnofileopen); }

// The picture a source names, or none with "the result" set (done).
struct source {
    // A picture placed here belongs to whoever holds the source, and comimport disposes it.
    PicHandle picture{};
    bool done = false;
};

// On entry *at is the index of the source's first token, and on success it is moved past the
// source so that comimport can go on with "as" and "into". A returned error stops the command,
// while done means the answer is already in "the result". Each picture handed out is one the
// caller may dispose.
SInt16 picturefrom(hier* path, atom* atoms, const UInt8* text, Handle vars, SInt32* at, source* out) {
    SInt32 used = 0;
    const UInt16 word = atoms[*at].token;
    if (word == tkfile) {
        Handle name{};
        // The expression starts one token after the word and used counts from there. With "file"
        // at 3 and a one-token name, *at becomes 3 + 1 + 1 = 5.
        if (SInt16 err = valuehand(path, atoms + *at + 1, text, vars, &used, &name)) return err;
        *at += 1 + used;
        HandleGuard g(name);
        if (const SInt16 err = getpicturepath(name, &out->picture)) {
            out->done = true;
            return readfailed(err);
        }
        return 0;
    }
    if (word == tkresource) {
        Handle which{};
        if (SInt16 err = valuehand(path, atoms + *at + 1, text, vars, &used, &which)) return err;
        *at += 1 + used;
        HandleGuard g(which);
        const std::string s = handtext(which);
        Str255 name;
        pascal(s, name);
        // A resource number: an integer that fits; any other text is a name.
        long id = 0;
        // The whole text must be digits, with an optional minus, and fit 16 bits. "128" is taken
        // as ID 128, while "12a", "+5" and "40000" are looked up as names.
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
        const bool number = !s.empty() && ec == std::errc() && end == s.data() + s.size() && id >= -32768 &&
                            id <= 32767;
        if (atoms[*at].token == tkof) {
            ++*at;
            // The word "file" after "of" may be left out. The expression then starts at *at
            // itself, so only used is added afterwards.
            if (atoms[*at].token == tkfile) ++*at;
            Handle file{};
            if (SInt16 err = valuehand(path, atoms + *at, text, vars, &used, &file)) return err;
            *at += used;
            HandleGuard gf(file);
            Str255 filename;
            SInt16 vref = 0;
            SInt32 dirid = 0;
            SInt16 err = decomposepath(file, filename, &vref, &dirid);
            // A path that cannot be taken apart skips the read and is reported the same way as a
            // failed read. A null name tells getpicture to go by the ID.
            if (!err)
                err = getpicture(filename, vref, dirid, 1, number ? nullptr : name,
                                 number ? SInt16(id) : SInt16(0), &out->picture);
            if (err) {
                out->done = true;
                return readfailed(err);
            }
            return 0;
        }
        Handle found = number ? GetResource(FOUR_CHAR_CODE("PICT"), SInt16(id))
                              : GetNamedResource(FOUR_CHAR_CODE("PICT"), name);
        if (!found) {
            out->done = true;
            return putresulttext(resultnosuchpicture);
        }
        // Detaching takes the handle out of the resource map. Without it, the caller's later
        // dispose would free memory the Resource Manager still refers to.
        DetachResource(found);
        out->picture = PicHandle(found);
        return 0;
    }
    if (word == tkclipboard) {
        ++*at;
        ScrapRef scrap{};
        Size size = 0;
        // An empty picture flavour counts as no picture, so NewHandle below is asked for at least
        // one byte.
        if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, FOUR_CHAR_CODE("PICT"), &size) != noErr ||
            size <= 0) {
            out->done = true;
            return putresulttext(resultnosuchpicture);
        }
        Handle pic = NewHandle(size);
        if (!pic) return errnomemory;
        if (GetScrapFlavorData(scrap, FOUR_CHAR_CODE("PICT"), &size, deref(pic)) != noErr) {
            DisposeHandle(pic);
            out->done = true;
            return putresulttext(resultnosuchpicture);
        }
        out->picture = PicHandle(pic);
        return 0;
    }
    // An object: a part whose picture is kept in the project.
    objread ref{};
    // Once readobj has succeeded, every way out of this branch must pass through writeobj.
    if (SInt16 err = readobj(path, atoms + *at, text, vars, &used, &ref)) return err;
    *at += used;
    // The index is checked against the part list before loadentry reads from it.
    if (ref.kind != objpart || !ref.partlist || ref.partindex < 0 || ref.partindex >= entrycount<spot>(ref.partlist)) {
        writeobj(&ref);
        return errnopart;
    }
    const spot part = loadentry<spot>(ref.partlist, ref.partindex);
    Handle data = GetPictDataHandle(part.alts);
    Handle copy = data;
    const bool any = data && GetHandleSize(data) > 0;
    // HandToHand puts a new handle in copy, so the project keeps its own data. The copy is made
    // before writeobj lets go of the object.
    const OSErr err = any ? HandToHand(&copy) : OSErr(noErr);
    writeobj(&ref);
    if (!any) {
        // A picture shown from a file keeps no picture data: no picture.
        out->done = true;
        return putresulttext(resultnosuchpicture);
    }
    if (err != noErr) return errnomemory;
    out->picture = PicHandle(copy);
    return 0;
}

} // namespace

// Works in a fixed order: get the picture, pull out its colours, read the optional name and
// target, then add the resource. The project is left alone until the whole command has been read.
SInt16 comimport(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    if (atoms[1].token != tkclut) return errsyntax;
    if (atoms[2].token != tkfrom) return errnofrom;
    // Set before the source is read; the new ID replaces this value only at the very end.
    if (SInt16 err = stringtoit(reinterpret_cast<ConstStr255Param>("\0"), vars)) return err;
    // Tokens 0 to 2 are the command word, "clut" and "from", so the source starts at 3.
    SInt32 at = 3;
    source src;
    if (SInt16 err = picturefrom(path, atoms, text, vars, &at, &src)) {
        if (src.picture) DisposeHandle(src.picture);
        return err;
    }
    // The player-visible answer is already in "the result", so the command itself ends without an
    // error.
    if (src.done) return 0;
    HandleGuard picture(src.picture);

    // The colour table is collected in a handle shared through mainglobals. It is made on first
    // use and kept afterwards, so it must not be disposed here.
    Handle clut = mainglobals.clipclut;
    if (!clut) {
        clut = NewHandle(0);
        if (!clut) return errnomemory;
        mainglobals.clipclut = clut;
    }
    // Emptied first, so that a size of zero after extractclut means no colours were found rather
    // than leftovers from an earlier import.
    SetHandleSize(clut, 0);
    {
        // The port in use is remembered before openport and set again after closeport, so the
        // caller does not go on drawing into a closed port.
        GrafPtr saved{};
        GetPort(&saved);
        GrafPtr port{};
        openport(&port);
        extractclut(PicHandle(picture.get()), clut);
        closeport(port);
        SetPort(saved);
    }
    picture.reset(Handle());
    if (GetHandleSize(clut) == 0) return putresulttext(resultnotfound);

    Str255 name{};
    if (atoms[at].token == tkas) {
        Handle given{};
        SInt32 used = 0;
        if (SInt16 err = valuehand(path, atoms + at + 1, text, vars, &used, &given)) return err;
        at += 1 + used;
        HandleGuard g(given);
        pascal(handtext(given), name);
    }
    // The current window's project is the target unless "into" names an object, whose own project
    // then takes its place.
    starfile* project = mainglobals.curwind.proj;
    objread ref{};
    bool held = false;
    if (atoms[at].token == tkinto) {
        SInt32 used = 0;
        if (SInt16 err = readobj(path, atoms + at + 1, text, vars, &used, &ref)) return err;
        // From here on the object must be given back with writeobj, both on the extra-words exit
        // and after the resource is added.
        held = true;
        at += 1 + used;
        project = ref.location.proj;
    }
    // Checked before addres, so a command with words left over adds nothing.
    if (!atend(atoms[at].token)) {
        if (held) writeobj(&ref);
        return errextrawords;
    }
    const UInt32 id = addres(FOUR_CHAR_CODE("clut"), name, clut, project);
    if (held) writeobj(&ref);
    // The ID is stored as decimal text: 129 becomes a length byte of 3 followed by "129".
    const std::string number = std::to_string(id);
    Str255 answer;
    pascal(number, answer);
    return stringtoit(answer, vars);
}
