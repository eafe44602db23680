/*
 * Looks up a project's resources and chooses the cursors made from 'CURS' ones. findefaultcursrez
 * decides whether a text is a number or a name and runs lowrez on the given project, then on the
 * shared one. findefaultcurs uses that search to fill one of two cursor handles in mainglobals,
 * which own their memory except for the arrow marker. Status signs change on the way: lowrez
 * answers 1 for found and negatives for failure, while its caller answers 0 for found and
 * positives. Following a path through an alias stands apart from the lookup.
 */
#include "properties/projectresources.h"

#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/aliases.h"
#include "platform/cursors.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/screen.h"
#include "script/operands.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/recfields.h"
#include "storage/records.h"
#include "storage/vir.h"

#include <cstring>
#include <span>
#include <string>

namespace {

constexpr SInt32 resourceindex = 3;
constexpr OSType curstype = FOUR_CHAR_CODE("CURS");

// The all-ones id marks the arrow and owns no memory, so it must not reach DisposeHandle; a null
// handle is passed over as well.
void release(Handle cursor) {
    if (cursor && cursor.id != 0xFFFFFFFFu) DisposeHandle(cursor);
}

// A copy of a theme cursor in its 68-byte resource form.
Handle themecopy(ThemeCursor kind) {
    const auto bytes = cursors::toresource(cursors::theme(kind));
    Handle h{};
    if (PtrToHand(bytes.data(), &h, Size(bytes.size())) != noErr) return Handle();
    return h;
}

} // namespace

SInt16 lowrez(starfile* project, OSType type, ConstStr255Param name, UInt32 numberorkey, SInt32* id, Handle* cursor) {
    if (!project) return 0;
    RecordRef index;
    // A positive status is negated, since a positive answer would read as found to the caller.
    if (OSErr err = index.take(project, resourceindex)) return SInt16(err > 0 ? -err : err);
    book entry;
    for (SInt32 n = 1; getbook(project, index.get(), n, &entry) == 0; ++n) {
        if (entry.type != type) continue;
        if (name) {
            // The key is compared first, so names are read only for entries whose key agrees; the
            // text then decides, as a key alone does not prove the name.
            if (entry.namekey != numberorkey) continue;
            Str255 have{};
            if (namevir(project, SInt32(entry.record), have) != noErr || !myequalstring(have, name)) continue;
        } else if (entry.id != numberorkey) {
            continue;
        }
        *id = SInt32(entry.id);
        if (type != curstype) return 1;
        RecordRef resource;
        if (resource.take(project, SInt32(entry.record)) != noErr) return -errrecord;
        const Handle r = resource.get();
        // Kind and size are checked before loadrec reads the bytes as an xresrec, so a short or
        // foreign record is refused.
        if (recordkind(r) != kindxres || GetHandleSize(r) < Size(sizeof(xresrec))) return -errrecord;
        const Handle data = loadrec<xresrec>(derefread(r)).data;
        Size size = 0;
        const UInt8* p = data ? derefreadsize(data, &size) : nullptr;
        Cursor c{};
        if (!p || cursors::fromresource(std::span<const UInt8>(p, std::size_t(size)), c) != noErr) return -errrecord;
        if (cursor) {
            // A failed copy still answers 1 but leaves a null handle, which findefaultcurs takes
            // as out of memory.
            const auto bytes = cursors::toresource(c);
            Handle copy{};
            *cursor = PtrToHand(bytes.data(), &copy, Size(bytes.size())) == noErr ? copy : Handle();
        } else {
            SetCursor(&c);
        }
        return 1;
    }
    return 0;
}

SInt16 findefaultcursrez(starfile* project, OSType type, ConstStr255Param text, SInt32* id, Handle* cursor) {
    SInt32 number = 0;
    const bool isnumber = stringtolong(text, &number) == 0;
    UInt32 key = 0;
    if (!isnumber) getkey(text, &key);
    for (starfile* p : {project, mainglobals.shareproj}) {
        if (!p) continue;
        const SInt16 found = lowrez(p, type, isnumber ? nullptr : text, isnumber ? UInt32(number) : key, id, cursor);
        // A failure ends the search at once: -105 from the project becomes 105 and the shared
        // project is not tried.
        if (found < 0) return SInt16(-found);
        if (found) return 0;
        if (p == mainglobals.shareproj) break;
        if (mainglobals.shareproj == project) break;
    }
    return 1;
}

SInt16 findrez(starfile* project, OSType type, ConstStr255Param text, SInt32* id) {
    return findefaultcursrez(project, type, text, id, nullptr);
}

SInt16 findefaultcurs(fred* value, SInt16 which) {
    Handle t{};
    if (SInt16 err = fredtonewh(value, &t)) return err;
    Str255 s{};
    // The length byte holds 255 at most, so longer text is cut; trailing spaces and returns are
    // then dropped.
    s[0] = UInt8(std::min<Size>(GetHandleSize(t), 255));
    std::memcpy(s + 1, derefread(t), s[0]);
    DisposeHandle(t);
    while (s[0] && (s[s[0]] == ' ' || s[s[0]] == '\r')) --s[0];
    Handle chosen{};
    SInt32 number = 0;
    if (stringtolong(s, &number) == 0 && number == 0) {
        chosen = Handle();
    } else if (s[0] == 0 || sameword(s, "none") || sameword(s, "empty")) {
        chosen = Handle();
    } else if (sameword(s, "arrow")) {
        chosen = Handle(0xFFFFFFFFu);
    } else if (sameword(s, "watch") || sameword(s, "busy")) {
        chosen = themecopy(sameword(s, "watch") ? kThemeWatchCursor : kThemeSpinningCursor);
        if (!chosen) return errnomemory;
    } else {
        SInt32 id = 0;
        const SInt16 found = findefaultcursrez(mainglobals.curwind.proj, curstype, s, &id, &chosen);
        // Not found is no script error: the message goes to the result and the slot keeps its old
        // cursor.
        if (found == 1) {
            if (mainglobals.result) (void)stringtohand(resultstr(resultnocursor), mainglobals.result);
            return 0;
        }
        if (found) return found;
        if (!chosen) return errnomemory;
    }
    // The slot changes only here, after every step that can fail, so an error leaves the old
    // cursor in place.
    Handle& slot = which ? mainglobals.defcursor : mainglobals.objcursor;
    release(slot);
    slot = chosen;
    return 0;
}

SInt16 resolvenamethrualias(Handle path) {
    std::string text(reinterpret_cast<const char*>(derefread(path)), std::size_t(GetHandleSize(path)));
    FSRef ref{};
    if (hfspath2fsref(text.c_str(), &ref) != 0) {
        // Text that is no full path is tried as a name in the default directory: it must fit a
        // length byte, at most 255, and hold no colon.
        if (text.size() >= 256 || text.find(':') != std::string::npos) return errfilesystem;
        Str255 name{};
        name[0] = UInt8(text.size());
        std::memcpy(name + 1, text.data(), text.size());
        if (FSMakeFSRef(mainglobals.defvol, mainglobals.defdir, name, &ref) != noErr) return errfilesystem;
    }
    UInt8 posix[4096] = {};
    if (FSRefMakePath(&ref, posix, sizeof posix) != noErr) return errfilesystem;
    std::string resolved;
    bool alias = false;
    if (FSResolveAliasPath(reinterpret_cast<const char*>(posix), &resolved, &alias) != noErr) return errfilesystem;
    if (!alias) return 0;
    FSRef targetref{};
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(resolved.c_str()), &targetref, nullptr) != noErr)
        return errfilesystem;
    Handle target{};
    if (FSRefMakeHFSPath(&targetref, &target) != noErr) return errfilesystem;
    const Size n = GetHandleSize(target);
    // The target's length may differ, so the handle is resized before the copy; on failure the
    // target handle is still disposed.
    SetHandleSize(path, n);
    if (MemError()) {
        DisposeHandle(target);
        return errnomemory;
    }
    std::memcpy(deref(path), derefread(target), std::size_t(n));
    DisposeHandle(target);
    return 0;
}
