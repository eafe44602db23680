// The drag as scripts see it: the list of its flavours.
#include "clipboard/dragflavors.h"

#include "commands/clipservices.h"
#include "files/locate.h"
#include "platform/memory.h"
#include "script/objread.h"
#include "script/objtext.h"
#include "script/scripterrors.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"
#include "storage/records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A part that may be dragged out of its card.
constexpr UInt32 allowdragflag = 0x10000;
// An object drag carries the reference as the player holds it in memory
// (it never leaves the process).
constexpr Size objreadsize = Size(sizeof(objread));

Handle texthandle(const std::string& text) {
    Handle h = NewHandle(Size(text.size()));
    if (h && !text.empty()) std::memcpy(deref(h), text.data(), text.size());
    return h;
}

Handle errortext(OSErr err) { return texthandle("Error " + std::to_string(err)); }

std::string handletext(Handle h) {
    if (!h) return {};
    return std::string(reinterpret_cast<const char*>(derefread(h)), std::size_t(GetHandleSize(h)));
}

// The long names of the part, or of every selected draggable part of the
// reference's list, one a line.
Handle objectnames(Handle data) {
    objread ref;
    std::memcpy(&ref, derefread(data), sizeof ref);
    if (ref.kind != objpart && ref.kind != objwind) return data;
    std::string text;
    Handle name = NewHandle(0);
    if (!name) {
        showerrordialog(errnomemory);
        return data;
    }
    if (ref.kind == objpart) {
        buildspotid(&ref, 9002, name);
        text = handletext(name);
    } else {
        const SInt32 n = ref.partlist ? spotcount(ref.partlist) : 0;
        for (SInt32 i = 0; i < n; ++i) {
            spot part;
            if (!getspot(ref.partlist, i, &part) || !part.select || !(part.flags & allowdragflag)) continue;
            objread one = ref;
            one.kind = objpart;
            one.partindex = SInt16(i);
            SetHandleSize(name, 0);
            buildspotid(&one, 9002, name);
            text += handletext(name);
            text += '\r';
        }
    }
    DisposeHandle(name);
    Handle out = texthandle(text);
    if (!out) {
        showerrordialog(errnomemory);
        return data;
    }
    DisposeHandle(data);
    return out;
}

std::string fourchars(OSType code) {
    if (!code) return {};
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// The full path, or the type and creator, of the file an 'hfs ' flavour
// names; null with *err set when the flavour holds no whole file record.
Handle filedata(Handle data, bool typeform, OSErr* err) {
    const Size n = GetHandleSize(data);
    HFSFlavor file{};
    std::memcpy(&file, derefread(data), std::size_t(std::min<Size>(n, Size(sizeof file))));
    DisposeHandle(data);
    if (!hfsflavorholdsname(file, n)) {
        *err = cantGetFlavorErr;
        return Handle();
    }
    if (typeform) return texthandle(fourchars(file.fileType) + "," + fourchars(file.fileCreator));
    Str255 name;
    std::memcpy(name, file.name, std::size_t(file.name[0]) + 1);
    Handle path{};
    if (newgetlongpath(name, file.vRefNum, file.parID, &path, 0, nullptr) || !path) return texthandle("");
    return path;
}

// The data of one flavour of item index (from 1) of a drag, as GetDragData
// gives it; null for an item that does not exist, an empty flavour or no
// memory (which is shown), and null with *err set when the Drag Manager
// fails.
Handle flavordata(DragRef drag, SInt16 index, FlavorType flavor, bool typeform, OSErr* err) {
    UInt16 items = 0;
    if ((*err = CountDragItems(drag, &items))) return Handle();
    if (index < 1 || index > items) return Handle();
    DragItemRef item;
    FlavorFlags flags;
    Size size = 0;
    if ((*err = GetDragItemReferenceNumber(drag, UInt16(index), &item))) return Handle();
    if ((*err = GetFlavorFlags(drag, item, flavor, &flags))) return Handle();
    if ((*err = GetFlavorDataSize(drag, item, flavor, &size))) return Handle();
    if (size <= 0) return Handle();
    Handle data = NewHandle(size);
    if (!data) {
        showerrordialog(errnomemory);
        return Handle();
    }
    Size got = size;
    if ((*err = GetFlavorData(drag, item, flavor, deref(data), &got, 0))) {
        DisposeHandle(data);
        return Handle();
    }
    SetHandleSize(data, got);
    if (flavor == FOUR_CHAR_CODE("MDOX") && got == objreadsize) return objectnames(data);
    if (flavor == flavorTypeHFS) return filedata(data, typeform, err);
    return data;
}

} // namespace

Handle ListDragFlavors(DragRef drag) {
    std::vector<UInt8> text;
    UInt16 items = 0;
    if (drag && CountDragItems(drag, &items) == noErr) {
        for (UInt16 i = 1; i <= items; ++i) {
            if (i > 1) text.push_back('\r');
            DragItemRef item;
            UInt16 flavors = 0;
            // An item whose flavours cannot be counted adds nothing but its separator.
            if (GetDragItemReferenceNumber(drag, i, &item) || CountDragItemFlavors(drag, item, &flavors)) continue;
            bool failed = false;
            for (UInt16 k = 1; k <= flavors; ++k) {
                FlavorType type;
                if (GetFlavorType(drag, item, k, &type)) {
                    failed = true;
                    break;
                }
                if (k > 1) text.push_back(',');
                for (int shift = 24; shift >= 0; shift -= 8) text.push_back(UInt8(type >> shift));
            }
            if (failed) break;
        }
    }
    Handle out = NewHandle(Size(text.size()));
    if (out && !text.empty()) std::memcpy(deref(out), text.data(), text.size());
    return out;
}

Handle GetDragData(DragRef drag, SInt16 index, FlavorType flavor, bool typeform) {
    if (!drag) return texthandle("DragReference is empty!");
    OSErr err = noErr;
    Handle data = flavordata(drag, index, flavor, typeform, &err);
    if (err) return errortext(err);
    return data ? data : texthandle("");
}

Handle dragflavordata(SInt16 index, UInt32 flavor, bool typeform) {
    // A script is answered the data or nothing: no drag under way, no such
    // item or flavour, or a failure of the Drag Manager all answer empty.
    if (!mainglobals.curdrag) return Handle();
    OSErr err = noErr;
    Handle data = flavordata(mainglobals.curdrag, index, flavor, typeform, &err);
    return err ? Handle() : data;
}
