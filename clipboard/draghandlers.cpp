#include "clipboard/draghandlers.h"

#include "clipboard/dragfavorites.h"
#include "clipboard/draghilite.h"
#include "clipboard/dragreceive.h"
#include "clipboard/dragstate.h"
#include "clipboard/textdrag.h"
#include "files/filetypes.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/clock.h"
#include "platform/cursors.h"
#include "platform/events.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/recfields.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr FlavorType blanks = FOUR_CHAR_CODE("    ");
constexpr FlavorType objectflavor = FOUR_CHAR_CODE("MDOX");
constexpr UInt8 mousedrop[] = "\x09mouseDrop";

bool browsetool(SInt16 tool) { return tool == 100 || tool == 101 || tool == 605; }
bool pointertool(SInt16 tool) { return tool == 600 || tool == 601; }

bool hasflavor(DragRef drag, DragItemRef item, FlavorType type) {
    FlavorFlags flags;
    return GetFlavorFlags(drag, item, type, &flags) == noErr;
}

void clearkinds() {
    gDrag.istext = gDrag.isimage = gDrag.isrtf = gDrag.isspot = gDrag.isicon = false;
}

void resettarget() {
    gDrag.targetq = Handle();
    gDrag.targetidx = -1;
    gDrag.targetrec = 0;
}

} // namespace

// The type of a dropped file: its own, or for none, '????' and 'HTML' the
// one its extension gives; a web archive counts as rich text.
OSType droppedfiletype(const HFSFlavor& file, bool* isfolder) {
    *isfolder = false;
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    OSType type = file.fileType;
    FSRef ref;
    Str255 extension{};
    if (FSpMakeFSRef(&spec, &ref) == noErr)
        (void)FSTypeAndExtension(&ref, nullptr, nullptr, extension, nullptr, nullptr, false);
    std::string e(reinterpret_cast<const char*>(extension + 1), extension[0]);
    if (e == ".webarchive") return FOUR_CHAR_CODE("RTF ");
    if ((type == 0 || type == FOUR_CHAR_CODE("????") || type == FOUR_CHAR_CODE("HTML")) && !e.empty())
        type = FileTypeFromExtension(extension);
    *isfolder = type == FOUR_CHAR_CODE("fold");
    return type;
}

namespace {

bool hasimporter(const HFSFlavor& file) {
    FSSpec spec{};
    spec.vRefNum = file.vRefNum;
    spec.parID = file.parID;
    std::memcpy(spec.name, file.name, std::size_t(file.name[0]) + 1);
    GraphicsImportComponent ci{};
    if (GetGraphicsImporterForFile(&spec, &ci) != noErr || !ci) return false;
    CloseComponent(ci);
    return true;
}

} // namespace

FlavorType filekind(const HFSFlavor& file, bool controlkey, bool tool605) {
    bool folder = false;
    const OSType type = droppedfiletype(file, &folder);
    if (type == FOUR_CHAR_CODE("RTF ") || type == FOUR_CHAR_CODE("RTFD")) return FOUR_CHAR_CODE("RTF ");
    if (!controlkey && (type == FOUR_CHAR_CODE("DOCX") || type == FOUR_CHAR_CODE("W8BN") ||
                        type == FOUR_CHAR_CODE("WDBN") || type == FOUR_CHAR_CODE("HTML") ||
                        type == FOUR_CHAR_CODE("PDF ")))
        return FOUR_CHAR_CODE("RTF ");
    if (folder) {
        std::string name(reinterpret_cast<const char*>(file.name + 1), file.name[0]);
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name.size() > 5 && name.compare(name.size() - 5, 5, ".rtfd") == 0) return FOUR_CHAR_CODE("RTF ");
        return 0;
    }
    if (controlkey || type == FOUR_CHAR_CODE("TEXT") || type == FOUR_CHAR_CODE("ttxt") ||
        type == FOUR_CHAR_CODE("ttro") || type == FOUR_CHAR_CODE("utxt") || type == FOUR_CHAR_CODE("UTF8"))
        return FOUR_CHAR_CODE("TEXT");
    if (!tool605 && (type == FOUR_CHAR_CODE("PICT") || hasimporter(file))) return FOUR_CHAR_CODE("PICT");
    return 0;
}

bool readfileflavor(DragRef drag, DragItemRef item, HFSFlavor* file) {
    Size size = sizeof *file;
    *file = HFSFlavor{};
    if (GetFlavorData(drag, item, flavorTypeHFS, file, &size, 0) != noErr) return false;
    return hfsflavorholdsname(*file, size);
}

namespace {

bool cardwindow(WindowRef window) { return window && getwind(window, &gDrag.targetdesk); }

// An item the pointer tools take: a favourite flavour or file type of the
// card, background or window, or one they can make a part of.
bool pointeritem(DragRef drag, DragItemRef item, bool controlkey) {
    const windloc& w = gDrag.targetdesk;
    if (mainglobals.allowfavorites && itemiswindowfavorite(drag, item, w)) return true;
    if (mainglobals.allowautoflavors &&
        (hasflavor(drag, item, objectflavor) || hasflavor(drag, item, FOUR_CHAR_CODE("TEXT")) ||
         hasflavor(drag, item, FOUR_CHAR_CODE("PICT"))))
        return true;
    HFSFlavor file;
    if (!readfileflavor(drag, item, &file)) return false;
    if (mainglobals.allowfavorites && fileiswindowfavorite(drag, item, w)) return true;
    return mainglobals.allowautoflavors && filekind(file, controlkey, false) != 0;
}

void enterwindow(WindowRef window, DragRef drag) {
    gDrag.lastoffset = gDrag.caretoffset = -1;
    gDrag.caretshow = true;
    gDrag.carettime = TickCount();
    gDrag.iswindowfavorite = gDrag.cursorincontent = false;
    gDrag.dragwindow = window;
    restorehilitebits(false);
    resettarget();
    gDrag.dragwindowknown = cardwindow(window);
    mainglobals.curdrag = drag;
    if (!gDrag.dragwindowknown) {
        gDrag.canaccept = false;
        return;
    }
    const SInt16 tool = gDrag.targetdesk.tool;
    UInt16 items = 0;
    (void)CountDragItems(drag, &items);
    DragAttributes attributes = 0;
    (void)GetDragAttributes(drag, &attributes);
    const bool controlkey = (dragmodifiers(drag) & controlKey) != 0;
    if (browsetool(tool)) {
        clearkinds();
        if (mainglobals.allowfavorites) gDrag.dragflavor = FOUR_CHAR_CODE("????");
        bool accepted = false;
        DragItemRef item;
        if (items == 1 && mainglobals.allowautoflavors && GetDragItemReferenceNumber(drag, 1, &item) == noErr) {
            const FlavorType kind =
                classifydragitem(drag, item, attributes & kDragInsideSenderApplication, controlkey, tool == 605);
            accepted = kind != 0;
            if (kind == FOUR_CHAR_CODE("TEXT")) gDrag.istext = true;
            else if (kind == FOUR_CHAR_CODE("PICT")) gDrag.isimage = true;
            else if (kind == FOUR_CHAR_CODE("RTF ")) gDrag.isrtf = true;
            if (kind) gDrag.dragflavor = kind;
        }
        gDrag.canaccept = accepted || mainglobals.allowfavorites;
    } else if (pointertool(tool)) {
        bool all = items > 0;
        for (UInt16 i = 1; i <= items && all; ++i) {
            DragItemRef item;
            all = GetDragItemReferenceNumber(drag, i, &item) == noErr && pointeritem(drag, item, controlkey);
        }
        gDrag.canaccept = all;
    }
}

void leavewindow() {
    if (gDrag.dragwindowknown) {
        // The caret goes through the record it was drawn in.
        if (gDrag.caretoffset != -1 && gDrag.targetrec) erasedropcaret(WEReference(gDrag.targetrec));
        if (gDrag.iswindowfavorite || gDrag.cursorincontent) myHideDragHilite();
        gDrag.targetrec = 0;
        gDrag.targetobj = spot{};
    }
    restorehilitebits(gDrag.hiliteregion && !EmptyRgn(gDrag.hiliteregion) && gDrag.hilitewindow == gDrag.dragwindow);
    gDrag.dragwindow = WindowRef();
    gDrag.dragwindowknown = false;
    SetThemeCursor(kThemeArrowCursor);
}

bool resultistrue(Handle result) {
    if (!result) return false;
    const Size n = GetHandleSize(result);
    if (n != 4) return false;
    const UInt8* p = derefread(result);
    return std::tolower(p[0]) == 't' && std::tolower(p[1]) == 'r' && std::tolower(p[2]) == 'u' &&
           std::tolower(p[3]) == 'e';
}

// Sends "mouseDrop" to the background while it is edited, else the card.
dropverdict cardverdict(WindowRef window) {
    return askdrop([&] { return gDrag.targetdesk.editback ? backsend(mousedrop, window) : cardsend(mousedrop, 0, window); });
}

// The drop on a pointer-tool window: each item becomes a part of the card.
bool pointerdrop(WindowRef window, DragRef drag) {
    if (!gDrag.canaccept) return false;
    DragAttributes attributes = 0;
    (void)GetDragAttributes(drag, &attributes);
    if (attributes & kDragInsideSenderWindow) {
        SInt16 now = 0, down = 0, up = 0;
        (void)GetDragModifiers(drag, &now, &down, &up);
        if (!((down | up) & optionKey)) return false;
        gDrag.duplicatingspot = true;
        SetThemeCursor(kThemeCopyArrowCursor);
    } else {
        deselectparts(gDrag.targetdesk);
        SetThemeCursor(kThemeArrowCursor);
    }
    if (!mainglobals.lockmessages) {
        const dropverdict verdict = cardverdict(window);
        if (verdict == dropverdict::scripterror) return false;
        if (verdict == dropverdict::taken) return true;
        if (verdict != dropverdict::perform) return false;
    }
    return receiveitemsinpointerwd(window, drag);
}

// The drop of a favourite flavour: "mouseDrop" (with the insertion offset
// for a field that has one) to the target, or the card.
bool favoritedrop(WindowRef window) {
    return favoritetaken(askdrop([&] {
        if (gDrag.targetrec && gDrag.targetq && gDrag.targetidx >= 0) {
            const std::string text = "mouseDrop " + std::to_string(gDrag.insertposition);
            Str255 message;
            message[0] = UInt8(text.size());
            std::memcpy(message + 1, text.data(), text.size());
            return spotsend(0, gDrag.targetq, gDrag.targetidx, message, window);
        }
        if (gDrag.targetq && gDrag.targetidx >= 0) return spotsend(0, gDrag.targetq, gDrag.targetidx, mousedrop, window);
        return cardsend(mousedrop, 0, window);
    }));
}

bool browsedrop(WindowRef window, DragRef drag) {
    if (!gDrag.canaccept) return false;
    bool taken = false;
    if (gDrag.isspot && gDrag.isicon && receiveiconinbrowsewd(window, drag, &taken)) return taken;
    if (gDrag.dragflavor == FOUR_CHAR_CODE("RTF ")) taken = receiverichtextinbrowsewd(window, drag);
    else if (gDrag.dragflavor == FOUR_CHAR_CODE("TEXT")) taken = ReceiveTextDropInBrowseWd(window, drag);
    else if (gDrag.dragflavor == FOUR_CHAR_CODE("PICT")) taken = ReceivePictDropInBrowseWd(window, drag);
    if (!taken && gDrag.isfavorite) taken = favoritedrop(window);
    return taken;
}

} // namespace

dropverdict readverdict(OSErr status, Handle result) {
    if (status == -998) {
        if (mainglobals.dropflag3128 == tkaccept) return dropverdict::perform;
        if (mainglobals.dropflag3128 == tkignore) return dropverdict::taken;
        return dropverdict::refused;
    }
    if (status) return dropverdict::scripterror;
    return resultistrue(result) ? dropverdict::taken : dropverdict::perform;
}

dropverdict askdrop(const std::function<OSErr()>& send, bool report) {
    if (mainglobals.result) SetHandleSize(mainglobals.result, 0);
    OSErr status;
    {
        const heldreports held;
        status = send();
    }
    const dropverdict verdict = readverdict(status, mainglobals.result);
    if (verdict == dropverdict::scripterror && report) doerror(status);
    return verdict;
}

bool favoritetaken(dropverdict verdict) { return verdict == dropverdict::perform || verdict == dropverdict::taken; }

FlavorType classifydragitem(DragRef drag, DragItemRef item, bool insideplayer, bool controlkey, bool tool605) {
    if (hasflavor(drag, item, objectflavor)) {
        Size size = sizeof gDrag.dragread;
        objread ref{};
        if (GetFlavorData(drag, item, objectflavor, &ref, &size, 0) == noErr && size == Size(sizeof ref)) {
            gDrag.dragread = ref;
            gDrag.isspot = true;
            if (ref.kind == objpart && ref.partlist && getspot(ref.partlist, ref.partindex, &gDrag.dragspot) &&
                gDrag.dragspot.cls == 1 && gDrag.dragspot.style >= 200 && gDrag.dragspot.style <= 202 &&
                dragspoticon(gDrag.dragspot)) {
                gDrag.isicon = true;
                return FOUR_CHAR_CODE("PICT");
            }
        }
    }
    if (!insideplayer && hasflavor(drag, item, FOUR_CHAR_CODE("RTF "))) return FOUR_CHAR_CODE("RTF ");
    if (hasflavor(drag, item, FOUR_CHAR_CODE("TEXT"))) return FOUR_CHAR_CODE("TEXT");
    if (!tool605 && hasflavor(drag, item, FOUR_CHAR_CODE("PICT"))) return FOUR_CHAR_CODE("PICT");
    HFSFlavor file;
    if (hasflavor(drag, item, flavorTypeHFS) && readfileflavor(drag, item, &file))
        return filekind(file, controlkey, tool605);
    return 0;
}

OSErr MyDefaultTrackingHandler(DragTrackingMessage message, WindowRef window, void*, DragRef drag) {
    mainglobals.dragstate = message;
    switch (SInt16(message)) {
    case kDragTrackingEnterHandler:
        gDrag.dragwindowknown = false;
        mainglobals.dragstate = 0;
        // A band left from an earlier drag is stale: dropped, not drawn back.
        restorehilitebits(false);
        if (gDrag.hiliteregion) DisposeRgn(gDrag.hiliteregion);
        gDrag.hiliteregion = RgnHandle();
        mainglobals.curdrag = drag;
        gDrag.dragflavor = blanks;
        clearkinds();
        SetThemeCursor(kThemeArrowCursor);
        break;
    case kDragTrackingEnterWindow: enterwindow(window, drag); break;
    case kDragTrackingInWindow: {
        gDrag.dragwindow = window;
        gDrag.dragwindowknown = cardwindow(window);
        if (!gDrag.dragwindowknown) break;
        DragAttributes attributes = 0;
        (void)GetDragAttributes(drag, &attributes);
        if (browsetool(gDrag.targetdesk.tool)) {
            TrackDragInBrowseWd(window, drag, attributes, gDrag.dragflavor);
        } else if (pointertool(gDrag.targetdesk.tool) && gDrag.canaccept &&
                   !(attributes & kDragInsideSenderWindow)) {
            HiliteDragWindow(drag, window);
            gDrag.cursorincontent = true;
        }
        QDFlushPortBuffer(GetWindowPort(window), RgnHandle());
        break;
    }
    case kDragTrackingLeaveWindow: leavewindow(); break;
    case kDragTrackingLeaveHandler:
        if (gDrag.cursorincontent || gDrag.iswindowfavorite) myHideDragHilite();
        mainglobals.curdrag = DragRef();
        restorehilitebits(false);
        if (gDrag.hiliteregion) DisposeRgn(gDrag.hiliteregion);
        gDrag.hiliteregion = RgnHandle();
        gDrag.dragwindow = WindowRef();
        gDrag.dragwindowknown = false;
        SetThemeCursor(kThemeArrowCursor);
        break;
    default: break;
    }
    return noErr;
}

OSErr MyDefaultReceiveHandler(WindowRef window, void*, DragRef drag) {
    GrafPtr saved;
    GetPort(&saved);
    if (window) SetPort(GetWindowPort(window));
    myHideDragHilite();
    // The caret comes off before anything changes the text it was drawn in.
    if (gDrag.targetrec) erasedropcaret(WEReference(gDrag.targetrec));
    mainglobals.dropping = 1;
    mainglobals.dropflag3128 = 0;
    mainglobals.curdrag = drag;
    gDrag.dragwindowknown = cardwindow(window);
    bool taken = false;
    if (gDrag.dragwindowknown) {
        if (browsetool(gDrag.targetdesk.tool)) taken = browsedrop(window, drag);
        else if (pointertool(gDrag.targetdesk.tool)) taken = pointerdrop(window, drag);
    }
    mainglobals.dropping = 0;
    mainglobals.dropflag3128 = 0;
    clearDragVars();
    SetPort(saved);
    if (!mainglobals.lockcursor && !mainglobals.suspended) SetThemeCursor(kThemeArrowCursor);
    return taken ? OSErr(noErr) : OSErr(dragNotAcceptedErr);
}
