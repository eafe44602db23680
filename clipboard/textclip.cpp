// The text clipboard: cut, copy, paste and clear of text, and what scripts
// read of the clipboards.
#include "clipboard/textclip.h"

#include "card/fieldactivation.h"
#include "render/fieldconfig.h"
#include "card/fieldscrollbar.h"
#include "card/textediting.h"
#include "card/textgraphics.h"
#include "clipboard/cardclip.h"
#include "commands/clipservices.h"
#include "commands/funforms.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/scrap.h"
#include "platform/textedit.h"
#include "platform/windows.h"
#include "card/cardwindow.h"
#include "properties/listings.h"
#include "render/spot.h"
#include "state/mainglobals.h"
#include "shell/utilities.h"
#include "shell/windowlist.h"
#include "storage/fieldtext.h"
#include "script/objread.h"
#include "textengine/we.h"

#include <cstdio>
#include <cstring>
#include <vector>

// A null record counts as having no selection, so the results of graphicrecord() and fieldrecord()
// can be passed in directly. A bare insertion point, where start equals end, also gives false.
bool selected(WEReference we) {
    if (!we) return false;
    SInt32 start = 0, end = 0;
    WEGetSelection(&start, &end, we);
    return start != end;
}

// The index decides whether a text graphic is being edited: 0 is a valid index and a negative one
// means none, whatever graphte still holds. fieldrecord follows the same rule with fieldidx.
WEReference graphicrecord() {
    return mainglobals.graphidx >= 0 ? WEReference(mainglobals.graphte) : WEReference();
}
WEReference fieldrecord() { return mainglobals.fieldidx >= 0 ? mainglobals.fieldwe : WEReference(); }

bool messageboxshown() { return mainglobals.msgwind && IsWindowVisible(mainglobals.msgwind); }
// Visibility is tested as well as the selection, so a selection left in a hidden message box is
// not cut, copied or cleared.
bool messageselected() {
    TEHandle te = mainglobals.msgte;
    return messageboxshown() && te && TEGetSelStart(te) != TEGetSelEnd(te);
}

namespace {

// Sets both the global mark and the record's own dirty flag. Cut, clear and paste call this before
// they touch the text.
void markfieldchanged(WEReference we) {
    mainglobals.fieldchanged = 1;
    SetWERecDirtyFlag(we, 1);
}

// Works in the port and as the current window record of a window, and
// gives both back at its end.
struct inwindow {
    GrafPtr port{};
    windloc saved;
    // The current record is saved before anything changes. With a null or invalid window neither
    // the port nor curwind is switched; if only getwind fails, the port is still switched and
    // curwind stays.
    explicit inwindow(WindowRef window) : saved(mainglobals.curwind) {
        GetPort(&port);
        if (window && IsValidWindowPtr(window)) {
            windloc w{};
            if (getwind(window, &w)) mainglobals.curwind = w;
            SetPort(GrafPtr(GetWindowPort(window)));
            clipup();
        }
    }
    ~inwindow() {
        // A handler run meanwhile (a new object's) may have shown another
        // card in the current window: its record then stays as that left it.
        if (saved.window != mainglobals.curwind.window || mainglobals.curwind.windstamp == saved.windstamp)
            mainglobals.curwind = saved;
        // The port goes back even when the window record above is left as a handler set it.
        if (port) SetPort(port);
    }
};

void updatefieldbar() {
    SInt32 value = 0, minimum = 0, maximum = 0;
    updatewescrollbar(mainglobals.fieldspots, mainglobals.fieldidx, &value, &minimum, &maximum,
                      mainglobals.fieldwe);
}

// The paste into the open field, with the embedded-object context set.
void pastefield() {
    // The record is remembered so that it can be compared with the open field after the paste,
    // which can run handlers.
    WEReference we = mainglobals.fieldwe;
    const bool objects = GetAllowObjectsFlag(we);
    if (objects) {
        // A new object learns its place from these three values: the part list, the index of the
        // field in it and the id of the field's window. They are set only when the record accepts
        // objects.
        mainglobals.newobjdata = mainglobals.fieldspots;
        mainglobals.newobjkind = mainglobals.fieldidx;
        mainglobals.newobjextra = mainglobals.fieldwind.id;
    }
    (void)WEPaste(we);
    // Cleared on both paths and before the early return below, so that the context does not
    // outlast the paste.
    mainglobals.newobjdata = Handle();
    mainglobals.newobjkind = 0;
    mainglobals.newobjextra = 0;
    // A new object's handler may have closed or deleted the field.
    if (mainglobals.fieldwe != we) return;
    // The selection is scrolled into view first, so that the scroll bar is then set from the final
    // position.
    WESelView(we);
    updatefieldbar();
}

// A new handle of a flavor's bytes: in host order, or with held as the
// clipboard holds them (big-endian where the flavor is exchanged so).
Handle flavorhandle(UInt32 type, bool* nomem, bool held = false) {
    *nomem = false;
    ScrapRef scrap{};
    Size size = 0;
    // A null result with nomem still false means that the flavor is absent or could not be read;
    // only a failed allocation sets nomem.
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return Handle();
    Handle h = NewHandle(size);
    if (!h) {
        *nomem = true;
        return Handle();
    }
    // got goes in as the room available and comes back as the bytes delivered, to which the handle
    // is then cut. An empty flavor skips the read and yields an empty handle, not a null one.
    Size got = size;
    const OSStatus err = size == 0 ? noErr
                         : held    ? GetScrapFlavorDataAsHeld(scrap, type, &got, deref(h))
                                   : GetScrapFlavorData(scrap, type, &got, deref(h));
    if (err != noErr) {
        DisposeHandle(h);
        return Handle();
    }
    SetHandleSize(h, got);
    return h;
}

// An empty list stands for an empty clipboard as well as for any failed call. The count is taken
// again from the second call, and the vector is resized to it.
std::vector<ScrapFlavorInfo> flavorlist() {
    ScrapRef scrap{};
    UInt32 count = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorCount(scrap, &count) != noErr) return {};
    std::vector<ScrapFlavorInfo> info(count);
    if (count && GetScrapFlavorInfoList(scrap, &count, info.data()) != noErr) return {};
    info.resize(count);
    return info;
}

} // namespace

// A flavor that is present with no bytes gives 0 just like an absent one, so callers test for a
// size above 0.
Size ScrapHasFlavor(UInt32 type) {
    ScrapRef scrap{};
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, type, &size) != noErr) return 0;
    return size;
}

// The first place with a non-empty selection takes the cut, in the order graphic, field, message
// box. A graphic being edited with only an insertion point therefore lets the field have its turn.
SInt16 textcut() {
    if (WEReference we = graphicrecord(); selected(we)) {
        (void)WECut(we);
        (void)TEFromScrap();
        SaveScrapSeed();
        calgraphrect();
        return 1;
    }
    if (WEReference we = fieldrecord(); selected(we)) {
        // Once the field has a selection, this flag ends the call with 0; the message box is not
        // tried instead.
        if (mainglobals.fieldflag1278) return 0;
        markfieldchanged(we);
        (void)WECut(we);
        (void)TEFromScrap();
        WEUpdate(nullptr, we);
        SaveScrapSeed();
        return 1;
    }
    if (messageselected()) {
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        // TECut puts the text in TextEdit's private scrap only, so textoscrap has to come after
        // it, and the clearing of the system scrap before both.
        TECut(mainglobals.msgte);
        textoscrap();
        return 1;
    }
    return 0;
}

// Tries the same places in the same order as textcut, but changes no text: fieldflag1278 is not
// consulted and the field is not marked as changed.
SInt16 textcopy() {
    if (WEReference we = graphicrecord(); selected(we)) {
        (void)WECopy(we);
        (void)TEFromScrap();
        SaveScrapSeed();
        return 1;
    }
    if (WEReference we = fieldrecord(); selected(we)) {
        (void)WECopy(we);
        if (ScrapHasFlavor(FOUR_CHAR_CODE("PICT")) > 0) {
            // A lone embedded picture was copied: it becomes the object clipboard.
            checkscrap();
            return 1;
        }
        SaveScrapSeed();
        (void)TEFromScrap();
        return 1;
    }
    if (messageselected()) {
        (void)ClearCurrentScrap();  // the scrap is cleared as far as it can be
        TECopy(mainglobals.msgte);
        textoscrap();
        return 1;
    }
    return 0;
}

// Deletes without putting the text on the clipboard, so there is no scrap transfer here. The field
// is guarded by the same flag as in textcut.
SInt16 textclear() {
    if (WEReference we = graphicrecord(); selected(we)) {
        (void)WEDelete(we);
        calgraphrect();
        SaveScrapSeed();
        return 1;
    }
    if (WEReference we = fieldrecord(); selected(we)) {
        if (mainglobals.fieldflag1278) return 0;
        markfieldchanged(we);
        (void)WEDelete(we);
        SaveScrapSeed();
        return 1;
    }
    if (messageselected()) {
        TEDelete(mainglobals.msgte);
        SaveScrapSeed();
        return 1;
    }
    return 0;
}

// The return value is 0 on every path; only done tells whether a paste was carried out. Unlike cut
// and copy, an open record is enough and needs no selection, so the message box is reached only
// when neither a graphic nor a field is open.
SInt16 textpaste(SInt16* done, SInt16 styles) {
    *done = 0;
    if (ScrapHasFlavor(FOUR_CHAR_CODE("TEXT")) <= 0) return 0;
    (void)TEFromScrap();
    if (WEReference we = graphicrecord()) {
        inwindow in(mainglobals.graphwind);
        (void)WEPaste(we);
        *done = 1;
        calgraphrect();
        return 0;
    }
    WEReference we = fieldrecord();
    if (!we) {
        if (messageboxshown() && mainglobals.msgte) {
            TEHandle te = mainglobals.msgte;
            GrafPtr port{};
            GetPort(&port);
            // An inactive message box gets all its text selected, so the paste replaces the whole
            // line. An active one keeps its selection or insertion point.
            if (!TEIsActive(te)) TESetSelect(0, TEGetLength(te), te);
            SetPort(GrafPtr(GetWindowPort(mainglobals.msgwind)));
            tepaste(te);
            *done = 1;
            SetPort(port);
        }
        return 0;
    }
    if (mainglobals.fieldflag1278) return 0;
    mainglobals.fieldchanged = 1;
    inwindow in(mainglobals.fieldwind);
    SetWERecDirtyFlag(we, 1);
    // The style choice reaches the paste through this global. Afterwards it is set to 1, not to
    // its earlier value.
    mainglobals.flag2428 = styles;
    pastefield();
    mainglobals.flag2428 = 1;
    *done = 1;
    return 0;
}

SInt16 pasteintofield(SInt16* done) {
    *done = 0;
    WEReference we = fieldrecord();
    if (!we || mainglobals.fieldflag1278 || !mainglobals.fieldspots) return 0;
    // The index is checked against the present length of the list before getspot reads the entry.
    if (mainglobals.fieldidx >= SInt16(spotcount(mainglobals.fieldspots))) return 0;
    const spot part = getspot(mainglobals.fieldspots, mainglobals.fieldidx);
    if (part.style != stylerectfield && part.style != stylescrollfield) return 0;
    if (!WECanPaste(we)) return 0;
    markfieldchanged(we);
    // Zeroed before the paste, so that the value returned below cannot be left over from an
    // earlier message.
    mainglobals.objclickresult = 0;
    {
        inwindow in(mainglobals.fieldwind);
        pastefield();
    }
    *done = 1;
    return mainglobals.objclickresult;
}

// --- what scripts read of the clipboards --------------------------------------------------

const char* clipname() {
    // The order sets the precedence: cards hide objects, and objects hide text. checkscrap runs
    // before clipspots is read, so a clipboard with both objects and text answers "objects".
    if (cardonclip()) return "cards";
    checkscrap();
    if (entrycount<spot>(mainglobals.clipspots) > 0) return "objects";
    if (ScrapHasFlavor(FOUR_CHAR_CODE("TEXT")) > 0) return "text";
    return "empty";
}

// Null covers a missing flavor, a failed read and lack of memory alike, since nomem is dropped
// here.
Handle cliptext() {
    bool nomem = false;
    return flavorhandle(FOUR_CHAR_CODE("TEXT"), &nomem);
}

Handle cliprtf() {
    bool nomem = false;
    return flavorhandle(FOUR_CHAR_CODE("RTF "), &nomem);
}

// Builds a comma-separated list with no closing zero byte: the flavors TEXT and "RTF " give the
// nine bytes "TEXT,RTF ", the space being part of the code.
Handle clipflavors() {
    Handle out = NewHandle(0);
    if (!out) return out;
    bool first = true;
    for (const ScrapFlavorInfo& f : flavorlist()) {
        char code[5];
        const UInt32 t = f.flavorType;
        // Shifting from the top byte down gives the letters in reading order on any processor:
        // 0x54455854 becomes T, E, X, T.
        const char bytes[5] = {char(t >> 24), char(t >> 16), char(t >> 8), char(t), 0};
        std::memcpy(code, bytes, sizeof code);
        if (!first) (void)PtrAndHand(",", out, 1);  // short of memory the list is cut
        (void)PtrAndHand(code, out, 4);  // short of memory the list is cut
        first = false;
    }
    return out;
}

SInt32 clipflavorcount() { return SInt32(flavorlist().size()); }

// n counts from 1 in the order of clipflavors. The test for n below 1 has to precede the unsigned
// comparison, and the bytes come back as the clipboard holds them, not in host order.
Handle clipflavor(SInt32 n) {
    if (n < 1) return Handle();
    const std::vector<ScrapFlavorInfo> list = flavorlist();
    if (std::size_t(n) > list.size()) return Handle();
    bool nomem = false;
    return flavorhandle(list[std::size_t(n - 1)].flavorType, &nomem, true);
}

Handle clipobject(SInt32 n) {
    checkscrap();
    Handle clip = mainglobals.clipspots;
    if (n < 1 || n > SInt32(entrycount<spot>(clip))) return Handle();
    objread ref{};
    ref.kind = objpart;
    ref.location = mainglobals.curwind;
    ref.partlist = clip;
    // Scripts count objects from 1 and the part list from 0, so object 1 is entry 0.
    ref.partindex = SInt16(n - 1);
    fred value{};
    if (GetSpotProps(&ref, &value) != 0) return Handle();
    Handle out{};
    SInt32 size = 0;
    const UInt8* bytes = fredbytes(&value, &size);
    // The bytes are copied into a handle of their own before value is disposed.
    if (PtrToHand(bytes, &out, size) != noErr) out = Handle();
    disposfred(&value);
    return out;
}
