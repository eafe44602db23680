// Field text storage: packed texts, flavors, background texts and extras.
#include "storage/fieldtext.h"

#include "commands/userprops.h"
#include "foundation/misc.h"
#include "foundation/texthand.h"
#include "foundation/variables.h"
#include "platform/fonts.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "render/controls.h"
#include "render/fieldconfig.h"
#include "render/lists.h"
#include "state/mainglobals.h"
#include "storage/dupe.h"
#include "storage/partlists.h"
#include "storage/partpredicates.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {

// Writes the current text properties into the tail's font, size and style;
// its other words stay.
void setdefaultail(fieldtail* tail) {
    tail->font = mainglobals.textfont;
    tail->size = mainglobals.textsize;
    tail->style = UInt16(mainglobals.textstyle);
}

int deferredlayout = 0;
} // namespace

textonly::textonly() { ++deferredlayout; }
textonly::~textonly() { --deferredlayout; }

namespace {

constexpr UInt32 tagdirty = FOUR_CHAR_CODE("DIRT");
constexpr UInt32 tagrect = FOUR_CHAR_CODE("RECT");
constexpr UInt32 noflags = 0x1000;
constexpr UInt32 perrunencoding = 0xFFF;

constexpr UInt32 altfish = 100, altsoup = 101, altwepf = 102, altweru = 103, altwecf = 104, altwest = 105;
constexpr UInt32 altfieldextras = 200, altbuttonstates = 201;
// The properties a document read as rich text gave the record (creator
// 'Info': title, author ... page and print settings), flattened as
// wecopyproperties gives them: bytes in any byte order.
constexpr UInt32 altdocument = 106;
constexpr OSType documentcreator = FOUR_CHAR_CODE("Info");

constexpr UInt32 spotnowrap = 0x800;
constexpr UInt32 spottabs = 0x400000;

const UInt8 textfontprop[] = "\x0A__textFont";
const UInt8 fonttableprop[] = "\x0B__fontTable";

struct flavor {
    UInt32 type;
    FourCharCode code;
};
constexpr flavor objectflavors[] = {{altwecf, FOUR_CHAR_CODE("WEcf")}, {altwest, FOUR_CHAR_CODE("WEst")},
                                    {altsoup, FOUR_CHAR_CODE("SOUP")}, {altwepf, FOUR_CHAR_CODE("WEpf")},
                                    {altweru, FOUR_CHAR_CODE("WEru")}, {altfish, FOUR_CHAR_CODE("FISH")}};
// A field without objects reads the same streams but the object soup: its
// paragraph formats and runs are packed like any styled field's, and a field
// that did not read them back would give every paragraph the first one's
// alignment, indents and spacing when its text is unpacked again.
constexpr flavor plainflavors[] = {{altwecf, FOUR_CHAR_CODE("WEcf")}, {altwest, FOUR_CHAR_CODE("WEst")},
                                   {altwepf, FOUR_CHAR_CODE("WEpf")}, {altweru, FOUR_CHAR_CODE("WEru")},
                                   {altfish, FOUR_CHAR_CODE("FISH")}};

TextStyle tailstyle(const fieldtail& t) {
    TextStyle s{};
    s.tsFont = t.font;
    s.tsFace = Style(t.style);
    s.tsSize = t.size;
    unpackreserve(t.colour, &s.tsColor);
    return s;
}

ScrpSTElement tailelement(const fieldtail& t) {
    ScrpSTElement e{};
    const TextStyle s = tailstyle(t);
    FontInfo info{};
    (void)FetchFontInfo(s.tsFont, s.tsSize, s.tsFace, &info);  // unknown fonts measure as zero
    e.scrpHeight = SInt16(info.ascent + info.descent + info.leading);
    e.scrpAscent = info.ascent;
    e.scrpFont = s.tsFont;
    e.scrpFace = s.tsFace;
    e.scrpSize = s.tsSize;
    e.scrpColor = s.tsColor;
    return e;
}

// The contents' own styles as a 'styl' scrap: their run table, or one run
// in the tail's style when they keep none.
OSErr ownstylescrap(Handle contents, const packedview& stored, Handle* scrap) {
    if (stored.runs >= 1) return PtrToHand(derefread(contents), scrap, 2 + fieldrunsize * stored.runs);
    const ScrpSTElement e = tailelement(stored.tail);
    UInt8 bytes[2 + sizeof e];
    storerec(bytes, UInt16(1));
    storerec(bytes + 2, e);
    return PtrToHand(bytes, scrap, sizeof bytes);
}

SInt16 alignmentof(WEReference we) {
    FourCharCode code = 0;
    if (WEGetOneAttribute(0, FOUR_CHAR_CODE("pjst"), &code, sizeof code, we) != noErr) return 0;
    switch (code) {
    case FOUR_CHAR_CODE("full"): return 2;
    case FOUR_CHAR_CODE("cent"): return 1;
    case FOUR_CHAR_CODE("rght"): return -1;
    case FOUR_CHAR_CODE("left"): return -2;
    default: return 0;
    }
}

// Writes the packed text {runs, text, tail} into the handle: memFullErr, the
// handle as it was, when it cannot take the size.
[[nodiscard]] OSErr writepacked(Handle contents, std::span<const UInt8> runtable, UInt16 runs,
                                std::span<const UInt8> text, const fieldtail& tail) {
    const Size size = 2 + Size(runtable.size()) + Size(text.size()) + Size(sizeof tail);
    SetHandleSize(contents, size);
    if (OSErr err = MemError()) return err;
    UInt8* p = deref(contents);
    storerec(p, runs);
    if (!runtable.empty()) std::memcpy(p + 2, runtable.data(), runtable.size());
    if (!text.empty()) std::memcpy(p + 2 + runtable.size(), text.data(), text.size());
    storerec(p + size - Size(sizeof tail), tail);
    return noErr;
}

// The value handle of a user property, null when it is absent.
Handle propvalue(Handle uprops, ConstStr255Param name) {
    SInt16 index;
    if (!uprops || !findprop(uprops, &index, name)) return Handle();
    return loadentry<upropentry>(uprops, index).value;
}

// Defines the property and sets its value to the bytes.
void setprop(Handle* uprops, ConstStr255Param name, const void* bytes, Size count) {
    lowdefineprop(uprops, name);
    if (Handle value = propvalue(*uprops, name)) (void)PtrToXHand(bytes, value, count);  // short of memory the property keeps its value
}

// Defines "__textFont" with the font's name for fonts numbered 2 or more,
// else removes it.
void settextfont(Handle* uprops, SInt16 font) {
    if (font < 2) {
        lowundefineprop(uprops, textfontprop);
        return;
    }
    Str255 name;
    GetFontName(font, name);
    setprop(uprops, textfontprop, name + 1, name[0]);
}

// The text style of the current port, and setting it.
struct portstyle {
    bool present = false;
    TextStyle style{};
    static portstyle current() {
        portstyle p;
        if (GrafPtr port = GetQDPort()) {
            p.present = true;
            p.style.tsFont = GetPortTextFont(port);
            p.style.tsFace = GetPortTextFace(port);
            p.style.tsSize = GetPortTextSize(port);
            GetForeColor(&p.style.tsColor);
        }
        return p;
    }
    void apply() const {
        if (!present) return;
        TextFont(style.tsFont);
        TextFace(style.tsFace);
        TextSize(style.tsSize);
        RGBForeColor(&style.tsColor);
    }
};

// The style of the first character, as the tail keeps it: from the typing
// style of an empty text when one is set, else from the first run.
fieldtail tailof(WEReference we, bool withcolour) {
    fieldtail t{};
    t.alignment = alignmentof(we);
    t.lineheight = SInt16(WEGetReference(we) & 0xFFFF);
    TextStyle s{};
    if (!(WEGetTextLength(we) == 0 && WEGetTypingStyle(&s, we))) {
        WERunInfo info;
        WEGetRunInfo(0, &info, we);
        s = info.runStyle;
    }
    t.font = s.tsFont;
    t.size = s.tsSize;
    t.style = s.tsFace;
    t.colour = withcolour ? packreserve(s.tsColor) : 0;
    return t;
}

std::span<const UInt8> bytesof(Handle h) {
    const UInt8* p = deref(h);
    return p ? std::span<const UInt8>(p, std::size_t(GetHandleSize(h))) : std::span<const UInt8>();
}

// Reads one {u32 id, u32 length, bytes} entry at offset; false when it does
// not fit.
bool readentry(const UInt8* p, Size size, Size offset, UInt32* id, Size* length) {
    if (offset < 0 || size - offset < 8) return false;
    *id = loadrec<UInt32>(p + offset);
    const UInt32 n = loadrec<UInt32>(p + offset + 4);
    if (n > UInt32(size - offset - 8)) return false;
    *length = Size(n);
    return true;
}

OSErr appendentry(Handle h, UInt32 id, const void* bytes, Size length) {
    const UInt32 head[2] = {id, UInt32(length)};
    if (OSErr err = PtrAndHand(head, h, sizeof head)) return err;
    return length ? PtrAndHand(bytes, h, length) : OSErr(noErr);
}

fieldtail defaulttail() {
    fieldtail t{};
    t.alignment = -2;
    t.lineheight = -1;
    setdefaultail(&t);
    return t;
}

// A font table whose entries were mapped (WEUpdateFontTable) stores the
// mapped numbers as its own.
void numbersarelocal(Handle table) {
    const UInt32 count = loadrec<UInt32>(derefread(table) + 8);
    for (UInt32 i = 0; i < count; ++i) {
        UInt8* entry = deref(table) + 16 + 16 * Size(i);
        storerec(entry, loadrec<SInt16>(entry + 2));
    }
}

} // namespace

bool readpacked(Handle contents, packedview* view) {
    const Size size = contents ? GetHandleSize(contents) : 0;
    if (size < emptyfieldtext) return false;
    const UInt8* p = derefread(contents);
    const UInt16 runs = loadrec<UInt16>(p);
    if (2 + fieldrunsize * runs + Size(sizeof(fieldtail)) > size) return false;
    view->runs = runs;
    view->runtable = p + 2;
    view->text = p + 2 + fieldrunsize * runs;
    view->length = size - 2 - fieldrunsize * runs - Size(sizeof(fieldtail));
    view->tail = loadrec<fieldtail>(p + size - Size(sizeof(fieldtail)));
    return true;
}

Size packedtextoffset(Handle contents) {
    packedview v;
    return readpacked(contents, &v) ? 2 + fieldrunsize * v.runs : 2;
}

UInt32 packreserve(const RGBColor& c) {
    return UInt32(c.red >> 6) | UInt32(c.green >> 6) << 10 | UInt32(c.blue >> 6) << 20;
}

void unpackreserve(UInt32 packed, RGBColor* colour) {
    colour->red = UInt16((packed & 0x3FF) << 6);
    colour->green = UInt16(((packed >> 10) & 0x3FF) << 6);
    colour->blue = UInt16(((packed >> 20) & 0x3FF) << 6);
}

namespace {

// The runs of a run flavor ({i32 offset, u32 index} pairs) that start before
// end, the first always: a copy, or null when all of them do.
Handle runsbefore(Handle runs, SInt32 end) {
    Size size = 0;
    const UInt8* p = runs ? derefreadsize(runs, &size) : nullptr;
    Size keep = 8;
    while (keep + 8 <= size && loadrec<SInt32>(p + keep) < end) keep += 8;
    if (!p || keep + 8 > size) return Handle();
    Handle copy{};
    return PtrToHand(p, &copy, keep) == noErr ? copy : Handle();
}

OSErr unpackupto(const spot* part, WEReference we, SInt32 end);

// A record of the part's stored text (before end; -1 all of it). Short of
// memory it holds what fitted, or with whole it is not made.
WEReference makewerec(const spot* part, const LongRect* dest, const LongRect* view, SInt32 end, bool whole) {
    packedview stored{};
    const bool hastail = readpacked(part->contents, &stored);
    const portstyle saved = portstyle::current();
    if (hastail) portstyle{saved.present, tailstyle(stored.tail)}.apply();
    WEReference we;
    const OSErr err = WENew(dest, view, noflags, &we);
    saved.apply();
    if (err) return WEReference();

    WEFeatureFlag(weFOutlineHilite, weBitClear, we);
    for (SInt16 f : {weFUndo, weFIntCutAndPaste, weFDragAndDrop, weFMultipleUndo}) WEFeatureFlag(f, weBitSet, we);
    OSErr status = noErr;
    if (part->flags & spottabs) status = WEInstallTabHooks(we, part->draw[28 - 22]);
    if (fieldisreadonly(part)) WEFeatureFlag(weFReadOnly, weBitSet, we);
    if (fieldismonostyle(part)) WEFeatureFlag(weFMonoStyled, weBitSet, we);
    if (fieldcanscroll(part)) {
        WEFeatureFlag(weFAutoScroll, weBitSet, we);
        WEInstallScrollCallbackHook(we);
        SetScrollBarFlag(we, true);
    }
    SetFieldMargins(part, we);

    if (usesnewtext(part)) {
        SetAllowObjectsFlag(we, allowsobjects(part));
        if (allowsobjects(part)) WEInstallObjectHandlers(we);
        keepfirst(status, unpackupto(part, we, end));
    } else {
        Handle uprops = part->uprops;
        keepfirst(status, weunpacktext(part->contents, &uprops, we));
    }
    if (hastail && WEGetTextLength(we) == 0 && !(part->alts && getaltdata(part->alts, altwecf))) {
        const TextStyle typing = tailstyle(stored.tail);
        WESetSelection(0, 0, we);
        keepfirst(status, WESetStyle(weDoAll, &typing, we));
    }
    if (status && whole) {
        WEDispose(we);
        return WEReference();
    }
    return we;
}

} // namespace

WEReference createwerec(const spot* part, const LongRect* dest, const LongRect* view) {
    return makewerec(part, dest, view, -1, false);
}

WEReference createwholewerec(const spot* part, const LongRect* dest, const LongRect* view) {
    return makewerec(part, dest, view, -1, true);
}

WEReference createwerecupto(const spot* part, const LongRect* dest, const LongRect* view, SInt32 end) {
    // Objects are placed by offsets of their own: such a text is read whole.
    return makewerec(part, dest, view, usesnewtext(part) && !(part->flags & spotobjects) ? end : -1, false);
}

OSErr wenewunpacktext(const spot* part, WEReference we) { return unpackupto(part, we, -1); }

namespace {

// The stored text before upto (all of it when upto is -1), with its styles and
// paragraph formats: memFullErr when they did not all fit.
OSErr unpackupto(const spot* part, WEReference we, SInt32 upto) {
    const SInt16 readonly = WEFeatureFlag(weFReadOnly, weBitTest, we);
    if (!part->contents) return noErr;
    // The flag is made here, where a failure can be told: setting it later cannot fail.
    OSErr status = WESetUserInfo(tagdirty, 0, we);
    const SInt32 kind = (part->flags & spotobjects) ? 2 : 1;
    if (OSErr err = WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("ftyp"), sizeof kind, &kind, we); !status)
        status = err;

    std::vector<FourCharCode> types;
    std::vector<Handle> handles;
    bool hascf = false, hasst = false;
    const std::span<const flavor> table = (part->flags & spotobjects) ? std::span<const flavor>(objectflavors)
                                                                        : std::span<const flavor>(plainflavors);
    std::vector<HandleGuard> cut;  // run flavors cut at end
    for (const flavor& f : table) {
        Handle data = part->alts ? getaltdata(part->alts, f.type) : Handle();
        if (!data) continue;
        if (upto >= 0 && (f.type == altwecf || f.type == altwepf))
            if (Handle before = runsbefore(data, upto)) data = cut.emplace_back(before).get();
        if (f.type == altfish && hascf && hasst) continue;
        hascf |= f.type == altwecf;
        hasst |= f.type == altwest;
        types.push_back(f.code);
        handles.push_back(data);
    }

    packedview stored{};
    const bool valid = readpacked(part->contents, &stored);
    WEFeatureFlag(weFInhibitRecal, weBitSet, we);
    WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    HiddenPen hidden;
    LongRect dest;
    WEGetDestRect(&dest, we);
    const SInt32 top = dest.top;
    if (valid)
        keepfirst(status, WESetAlignment(SInt8(stored.tail.alignment), we));

    HandleGuard built;
    if (!(hascf && hasst) && valid) {
        // Without the copy the text goes in without its runs.
        keepfirst(status, ownstylescrap(part->contents, stored, built.out()));
        if (built.get()) {
            types.push_back(FOUR_CHAR_CODE("styl"));
            handles.push_back(built.get());
        }
    }

    weconfigure(part->flags & spotnowrap, part->style == 301, allowsobjects(part), fieldisreadonly(part),
                fieldismonostyle(part), we);
    WEInstallScrollCallbackHook(we);
    WEFeatureFlag(weFReadOnly, weBitClear, we);

    // Text offsets are read again: the handle does not move, but keep the
    // pointer's life short all the same.
    if (valid) {
        const Size offset = 2 + fieldrunsize * stored.runs;
        const Size length = upto >= 0 ? std::min<Size>(stored.length, upto) : stored.length;
        const UInt8* p = derefread(part->contents);
        std::vector<UInt8> text(p + offset, p + offset + length);
        OSErr err = WEPut(0, WEGetTextLength(we), text.data(), SInt32(text.size()), perrunencoding, wePutParagraphs,
                          SInt32(types.size()), types.data(), handles.data(), we);
        const bool storedformats = types.size() > (built.get() ? 1u : 0u);
        if (err && err != memFullErr && storedformats) {
            // Formats that cannot be read (bytes damaged in the file): the
            // text goes in plain, in the style its contents keep, rather
            // than not at all. They stay stored until the field is changed.
            err = built.get() ? OSErr(noErr) : ownstylescrap(part->contents, stored, built.out());
            if (!err) {
                const FourCharCode styl = FOUR_CHAR_CODE("styl");
                const Handle own = built.get();
                err = WEPut(0, WEGetTextLength(we), text.data(), SInt32(text.size()), perrunencoding, wePutParagraphs,
                            1, &styl, &own, we);
            }
        }
        keepfirst(status, err);
    }
    if (Handle document = part->alts ? getaltdata(part->alts, altdocument) : Handle()) {
        Size n = 0;
        const UInt8* flat = derefreadsize(document, &n);
        // A list that does not read whole (damaged bytes) is passed over.
        if (const OSErr err = wesetproperties(documentcreator, flat, n, we); err != paramErr) keepfirst(status, err);
    }
    // A field's own tab width (one a document read into it gave) is the
    // record's, with tabs laid out or not.
    if (const UInt8 tabs = part->draw[28 - 22]) keepfirst(status, WESetTabSize(tabs, we));

    WEGetDestRect(&dest, we);
    WEOffsetLongRect(&dest, 0, top - dest.top);
    WESetDestRect(&dest, we);
    built.reset();
    if (!deferredlayout) {
        WEFeatureFlag(weFInhibitRecal, weBitClear, we);
        (void)WECalText(we);  // a failed layout keeps the lines laid so far: the text is whole
    }
    SetWERecSpotMargin(we, SInt32(UInt32(UInt16(dest.top - part->rect.top)) << 16 | UInt16(dest.left - part->rect.left)));
    SetFieldMargins(part, we);
    const SInt32 end = WEGetTextLength(we);
    WESetSelection(end, end, we);
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    WEFeatureFlag(weFInhibitRedraw, weBitClear, we);
    WEResetModCount(we);
    return status;
}

} // namespace

// A packed text of the older form: memFullErr when it did not all fit.
OSErr weunpacktext(Handle contents, Handle* uprops, WEReference we) {
    // The flag is made here, where a failure can be told: setting it later cannot fail.
    OSErr status = WESetUserInfo(tagdirty, 0, we);
    const SInt32 kind = 1;
    keepfirst(status, WESetProperty(FOUR_CHAR_CODE("ZIZI"), FOUR_CHAR_CODE("ftyp"), sizeof kind, &kind, we));
    const SInt16 readonly = WEFeatureFlag(weFReadOnly, weBitTest, we);
    WEFeatureFlag(weFInhibitRecal, weBitSet, we);
    WEFeatureFlag(weFInhibitRedraw, weBitSet, we);
    WEFeatureFlag(weFReadOnly, weBitClear, we);

    packedview stored{};
    if (readpacked(contents, &stored)) {
        keepfirst(status, WESetAlignment(SInt8(stored.tail.alignment), we));
        if (stored.runs == 0) {
            TextStyle style = tailstyle(stored.tail);
            Handle name = propvalue(uprops ? *uprops : Handle(), textfontprop);
            if (stored.tail.font >= 2 && name) {
                Str255 s;
                handtostring(name, s);
                SInt16 number = 0;
                GetFNum(s, &number);
                if (number) style.tsFont = number;
            }
            WESetSelection(0, 0, we);
            keepfirst(status, WESetStyle(weDoAll, &style, we));
            if (stored.length > 0) {
                std::vector<UInt8> text(stored.text, stored.text + stored.length);
                keepfirst(status,
                          WEPut(0, 0, text.data(), SInt32(text.size()), perrunencoding, 0, 0, nullptr, nullptr, we));
            }
        } else {
            Handle table = propvalue(uprops ? *uprops : Handle(), fonttableprop);
            if (table && GetHandleSize(table) > 0) {
                Boolean changed = false;
                HandleGuard copy;
                if (handtonewh(table, copy.out()) == 0 && WEUpdateFontTable(copy.get(), 0, &changed) == noErr &&
                    changed) {
                    (void)WEUpdateStyleScrap(contents, copy.get());  // the runs keep their old font numbers
                    // The runs carry this machine's numbers now, and so does
                    // the stored table: the next load renumbers nothing (a
                    // table taking 3 to 20 and 20 to 3 would swap the fonts
                    // back at every load, and every drawing of the field
                    // would mark its card changed).
                    numbersarelocal(copy.get());
                    setprop(uprops, fonttableprop, deref(copy.get()), GetHandleSize(copy.get()));
                    setdirtyflag(1);
                }
                readpacked(contents, &stored);
            }
            LongRect dest;
            WEGetDestRect(&dest, we);
            const SInt32 top = dest.top;
            Handle text, scrap;
            if (OSErr err = PtrToHand(stored.text, &text, stored.length)) {
                keepfirst(status, err);
            } else {
                if (OSErr err = WEUseText(text, we)) {
                    DisposeHandle(text);
                    keepfirst(status, err);
                } else if (OSErr err = PtrToHand(deref(contents), &scrap, 2 + fieldrunsize * stored.runs)) {
                    keepfirst(status, err);
                } else {
                    // The scrap styles the selection: all of the new text.
                    WESetSelection(0, WEGetTextLength(we), we);
                    keepfirst(status, WEUseStyleScrap(scrap, we));
                    WESetSelection(0, 0, we);
                    DisposeHandle(scrap);
                }
            }
            WEGetDestRect(&dest, we);
            WEOffsetLongRect(&dest, 0, top - dest.top);
            WESetDestRect(&dest, we);
        }
        // The text went in with its layout held back: its lines are laid
        // now, whichever way it came (a plain text's too).
        if (!deferredlayout) (void)WECalText(we);  // a failed layout keeps the lines laid so far: the text is whole
    }
    const SInt32 end = WEGetTextLength(we);
    WESetSelection(end, end, we);
    if (readonly) WEFeatureFlag(weFReadOnly, weBitSet, we);
    if (!deferredlayout) WEFeatureFlag(weFInhibitRecal, weBitClear, we);
    WEFeatureFlag(weFInhibitRedraw, weBitClear, we);
    return status;
}

namespace {

// Packs the record into the part, all or nothing: memFullErr, with the part
// as it was, when memory runs short.
// With textkept the part's stored text is the record's text already, and
// stays in place when its run table keeps its size.
OSErr packnew(spot* part, WEReference we, bool textkept) {
    if (!WEGetText(we)) return noErr;  // no such record
    // What can fail comes first, the part untouched: the runs, the flavors,
    // then the room for the flavors' entries and for the packed text.
    HandleGuard scrap(NewHandle(0));
    if (!scrap.get()) return memFullErr;
    if (WECopyRange(0, 1, Handle(), scrap.get(), Handle(), we) != noErr) return memFullErr;
    // The alternate data entry of each stream.
    constexpr UInt32 alttypes[] = {altwecf, altwest, altwepf, altweru};
    static_assert(std::size(alttypes) == std::size(fieldstreams));
    const bool flavors = part->style != 302 && part->style != 303;
    std::array<HandleGuard, std::size(fieldstreams)> data;
    const SInt32 length = WEGetTextLength(we);
    for (std::size_t i = 0; flavors && i < data.size(); ++i) {
        data[i].reset(NewHandle(0));
        if (!data[i].get()) return memFullErr;
        // A stream that fails otherwise (an object's own stream) is stored as it came.
        if (WEStreamRange(0, length, fieldstreams[i].code, fieldstreams[i].options, data[i].get(), we) == memFullErr)
            return memFullErr;
    }
    HandleGuard document(flavors ? NewHandle(0) : Handle());
    if (flavors && (!document.get() || wecopyproperties(documentcreator, document.get(), we) != noErr))
        return memFullErr;
    const bool hasdocument = flavors && GetHandleSize(document.get()) > 0;
    HandleGuard madecontents(part->contents ? Handle() : NewHandle(0));
    HandleGuard madealts(part->alts || !flavors ? Handle() : NewHandle(0));
    const Handle contents = part->contents ? Handle(part->contents) : madecontents.get();
    const Handle alts = part->alts ? Handle(part->alts) : madealts.get();
    if (!contents || (flavors && !alts)) return memFullErr;
    // An entry the list lacks is added empty, and the list cut back should
    // anything after it fail.
    const Size altsbefore = alts ? GetHandleSize(alts) : 0;
    const auto giveup = [&] {
        if (alts) SetHandleSize(alts, altsbefore);
        return OSErr(memFullErr);
    };
    for (std::size_t i = 0; flavors && i < data.size(); ++i) {
        if (countalttype(alts, alttypes[i])) continue;
        setaltdata(alts, Handle(), alttypes[i]);
        if (!countalttype(alts, alttypes[i])) return giveup();
    }
    if (hasdocument && !countalttype(alts, altdocument)) {
        setaltdata(alts, Handle(), altdocument);
        if (!countalttype(alts, altdocument)) return giveup();
    }

    const fieldtail tail = tailof(we, false);
    Handle text = WEGetText(we);
    const std::span<const UInt8> runtable = bytesof(scrap.get()).subspan(2);
    const UInt16 runs = loadrec<UInt16>(derefread(scrap.get()));
    packedview stored{};
    const bool inplace = textkept && readpacked(contents, &stored) && stored.runs == runs &&
                         stored.length == GetHandleSize(text) && runtable.size() == std::size_t(fieldrunsize) * runs;
    const Size packedsize = 2 + Size(runtable.size()) + GetHandleSize(text) + Size(sizeof tail);
    if (!inplace && packedsize > GetHandleSize(contents)) {
        SetHandleSize(contents, packedsize);
        if (MemError()) return giveup();
    }

    // Nothing below fails.
    if (part->uprops) {
        Handle uprops = part->uprops;
        lowundefineprop(&uprops, fonttableprop);
        part->uprops = uprops;
    }
    SetWERecDirtyFlag(we, 0);
    part->contents = contents;
    madecontents.release();
    if (inplace) {
        UInt8* p = deref(contents);
        storerec(p, runs);
        if (!runtable.empty()) std::memcpy(p + 2, runtable.data(), runtable.size());
        storerec(p + GetHandleSize(contents) - Size(sizeof tail), tail);
    } else {
        (void)writepacked(contents, runtable, runs, bytesof(text), tail);  // no larger than the room made above
    }
    Handle uprops = part->uprops;
    settextfont(&uprops, tail.font);
    part->uprops = uprops;
    if (!flavors) return noErr;
    part->alts = alts;
    madealts.release();
    for (std::size_t i = 0; i < data.size(); ++i) setaltdata(alts, data[i].release(), alttypes[i]);
    if (hasdocument)
        setaltdata(alts, document.release(), altdocument);
    else
        deletealt(alts, altdocument);
    return noErr;
}

} // namespace

void wenewpacktext(spot* part, WEReference we) {
    (void)packnew(part, we, false);  // short of memory the part keeps the text it had
}

OSErr wenewpackwhole(spot* part, WEReference we, bool textkept) { return packnew(part, we, textkept); }

OSErr wepackolder(spot* part, WEReference we) {
    Handle uprops = part->uprops;
    if (OSErr err = wepacktext(part->contents, &uprops, we, true)) return err;
    part->uprops = uprops;
    return noErr;
}

OSErr wepackpart(spot* part, WEReference we, bool textkept) {
    return usesnewtext(part) ? wenewpackwhole(part, we, textkept) : wepackolder(part, we);
}

OSErr wepacktext(Handle contents, Handle* uprops, WEReference we, bool fontnames) {
    if (!contents || !WEGetText(we)) return noErr;
    // What can fail comes first, the contents untouched: the runs, the font
    // table, then the room for the packed text.
    HandleGuard scrap(NewHandle(0));
    if (!scrap.get()) return memFullErr;
    const SInt32 length = WEGetTextLength(we);
    if (OSErr err = WECopyRange(0, length, Handle(), scrap.get(), Handle(), we)) return err;
    const UInt16 runs = GetHandleSize(scrap.get()) >= 2 ? loadrec<UInt16>(deref(scrap.get())) : 0;
    Handle text = WEGetText(we);

    if (runs < 2) {
        fieldtail tail{};
        tail.alignment = alignmentof(we);
        tail.lineheight = SInt16(WEGetReference(we) & 0xFFFF);
        TextStyle style{};
        UInt16 mode = weDoAll;
        SInt32 start, end;
        WEGetSelection(&start, &end, we);
        WESetSelection(0, length, we);
        WEContinuousStyle(&mode, &style, we);
        WESetSelection(start, end, we);
        if (style.tsFont == GetSysFont()) style.tsFont = systemFont;
        else if (style.tsFont == GetAppFont()) style.tsFont = applFont;
        tail.font = style.tsFont;
        tail.size = style.tsSize;
        tail.style = style.tsFace;
        tail.colour = packreserve(style.tsColor);
        if (OSErr err = writepacked(contents, {}, 0, bytesof(text), tail)) return err;
        SetWERecDirtyFlag(we, 0);
        if (fontnames) {
            lowundefineprop(uprops, fonttableprop);
            settextfont(uprops, tail.font);
        }
        return noErr;
    }
    HandleGuard table;
    if (fontnames) {
        table.reset(NewHandle(0));
        if (!table.get()) return memFullErr;
        if (OSErr err = WEBuildFontTable(table.get(), 0, we)) return err;
    }
    const fieldtail tail = tailof(we, false);
    if (OSErr err = writepacked(contents, bytesof(scrap.get()).subspan(2), runs, bytesof(text), tail)) return err;
    SetWERecDirtyFlag(we, 0);
    if (fontnames) {
        lowundefineprop(uprops, textfontprop);
        setprop(uprops, fonttableprop, deref(table.get()), GetHandleSize(table.get()));
    }
    return noErr;
}

void packtext(Handle contents, std::span<const UInt8> text, std::span<const ScrpSTElement> runs, SInt16 alignment,
              SInt16 lineheight) {
    fieldtail tail{};
    tail.alignment = alignment;
    tail.lineheight = lineheight;
    if (runs.size() > 1) {
        setdefaultail(&tail);
        (void)writepacked(contents, std::span(reinterpret_cast<const UInt8*>(runs.data()), runs.size_bytes()),
                          UInt16(runs.size()), text, tail);  // the caller reads MemError
        return;
    }
    if (!runs.empty()) {
        tail.font = runs[0].scrpFont;
        tail.size = runs[0].scrpSize;
        tail.style = runs[0].scrpFace;
        tail.colour = packreserve(runs[0].scrpColor);
    }
    (void)writepacked(contents, {}, 0, text, tail);  // the caller reads MemError
}

Handle newfieldtext() {
    Handle contents = NewHandle(0);
    if (!contents) return Handle();
    ScrpSTElement style{};
    style.scrpFont = mainglobals.textfont;
    style.scrpFace = Style(mainglobals.textstyle);
    style.scrpSize = mainglobals.textsize;
    packtext(contents, {}, std::span(&style, 1), mainglobals.textalign, mainglobals.textheight);
    if (MemError()) {
        DisposeHandle(contents);
        return Handle();
    }
    return contents;
}

OSErr getbacktext(Handle backspots, Handle backtext) {
    SetHandleSize(backtext, 0);
    for (Size i = 0; i < entrycount<spot>(backspots); ++i) {
        const spot s = loadentry<spot>(backspots, i);
        if (s.cls != 2) continue;
        const Size n = s.contents ? GetHandleSize(s.contents) : 0;
        if (OSErr err = appendentry(backtext, s.id, n ? deref(s.contents) : nullptr, n)) return err;
    }
    return noErr;
}

void putbacktext(Handle backspots, Handle backtext) {
    const Size size = backtext ? GetHandleSize(backtext) : 0;
    for (Size i = 0; i < entrycount<spot>(backspots); ++i) {
        spot s = loadentry<spot>(backspots, i);
        if (s.cls != 2) continue;
        if (!s.contents) s.contents = NewHandle(0);
        if (!s.contents) continue;
        bool found = false;
        for (Size o = 0; o < size - 1;) {
            UInt32 id;
            Size length;
            if (!readentry(deref(backtext), size, o, &id, &length)) break;
            if (id == s.id) {
                (void)PtrToXHand(deref(backtext) + o + 8, s.contents, length);  // short of memory the contents keep their text
                found = true;
                break;
            }
            o += 8 + length;
        }
        if (!found) (void)writepacked(s.contents, {}, 0, {}, defaulttail());  // short of memory the contents keep their text
        if (s.style == 302 || s.style == 303) forcelistload(&s, 1);
        storeentry(backspots, i, s);
    }
}

OSErr cleanbacktext(Handle backtext, Handle cleaned) {
    SetHandleSize(cleaned, 0);
    const Size size = backtext ? GetHandleSize(backtext) : 0;
    for (Size o = 0; o < size;) {
        UInt32 id;
        Size length;
        if (!readentry(deref(backtext), size, o, &id, &length)) break;
        fieldtail tail = defaulttail();
        HandleGuard entry;
        if (PtrToHand(deref(backtext) + o + 8, entry.out(), length) != noErr) return memFullErr;
        packedview v;
        if (readpacked(entry.get(), &v)) {
            tail = v.tail;
            if (v.runs >= 1) {
                const auto first = loadrec<ScrpSTElement>(v.runtable);
                tail.font = first.scrpFont;
                tail.style = first.scrpFace;
                tail.size = first.scrpSize;
            }
        }
        UInt8 empty[emptyfieldtext] = {};
        storerec(empty + 2, tail);
        if (OSErr err = appendentry(cleaned, id, empty, sizeof empty)) return err;
        o += 8 + length;
    }
    return noErr;
}

int getbacktextextras(Handle backspots, Handle* cardalts) {
    if (*cardalts) {
        for (UInt32 type : {altfieldextras, altbuttonstates})
            while (countalttype(*cardalts, type) > 0) deletealt(*cardalts, type);
    }
    HandleGuard fields(NewHandle(0)), buttons(NewHandle(0));
    if (!fields.get() || !buttons.get()) return 1;
    for (Size i = 0; i < entrycount<spot>(backspots); ++i) {
        const spot s = loadentry<spot>(backspots, i);
        if (s.cls == 2 && (s.style == 300 || s.style == 301) && s.alts) {
            HandleGuard copy(NewHandle(0));
            if (!copy.get() || copyalt(s.alts, copy.get()) != noErr) {
                if (copy.get()) dumpalt(copy.release());
                return 1;
            }
            if (packalt(copy.get()) != noErr) return 1;
            if (appendentry(fields.get(), s.id, deref(copy.get()), GetHandleSize(copy.get()))) return 1;
        } else if (s.cls == 1 && (s.flags & spotownhilite)) {
            const UInt16 state[4] = {UInt16((s.flags & spothilite) ? 0x40 : 0),
                                     UInt16(isversion4button(s) ? spotvalue(s) : 0), 0, 0};
            if (appendentry(buttons.get(), s.id, state, sizeof state)) return 1;
        }
    }
    for (auto [collection, type] : {std::pair{&fields, altfieldextras}, std::pair{&buttons, altbuttonstates}}) {
        if (GetHandleSize(collection->get()) == 0) continue;
        if (!*cardalts) *cardalts = NewHandle(0);
        if (!*cardalts) return 1;
        setaltdata(*cardalts, collection->release(), type);
    }
    return 0;
}

void putbacktextextras(Handle backspots, Handle cardalts) {
    Handle fields = cardalts ? getaltdata(cardalts, altfieldextras) : Handle();
    Handle buttons = cardalts ? getaltdata(cardalts, altbuttonstates) : Handle();
    // The entry of a part in a collection: its bytes, or none.
    auto lookup = [](Handle collection, UInt32 id, Size* offset, Size* length) {
        const Size size = collection ? GetHandleSize(collection) : 0;
        for (Size o = 0; o < size;) {
            UInt32 entryid;
            if (!readentry(deref(collection), size, o, &entryid, length)) return false;
            if (entryid == id) {
                *offset = o + 8;
                return true;
            }
            o += 8 + *length;
        }
        return false;
    };
    for (Size i = 0; i < entrycount<spot>(backspots); ++i) {
        spot s = loadentry<spot>(backspots, i);
        Size offset = 0, length = 0;
        if (s.cls == 2 && (s.style == 300 || s.style == 301)) {
            clearalt(&s);
            s.alts = NewHandle(0);
            if (lookup(fields, s.id, &offset, &length)) {
                Handle list = s.alts;
                if (PtrToXHand(deref(fields) + offset, list, length) != noErr || unpackalt(list) != noErr)
                    SetHandleSize(list, 0);
            }
        } else if (s.cls == 1 && (s.flags & spotownhilite)) {
            UInt16 hilite = 0, value = 0;
            if (lookup(buttons, s.id, &offset, &length) && length >= 4) {
                hilite = loadrec<UInt16>(deref(buttons) + offset);
                value = loadrec<UInt16>(deref(buttons) + offset + 2);
            }
            s.flags = (hilite & 0x40) ? (s.flags | spothilite) : (s.flags & ~UInt32(spothilite));
            if (isversion4button(s)) {
                setspotvalue(s, value);
                if (spotcontrol(s))
                    setspotcontrolstate(&s, SInt16(value), (hilite & 0x40) ? ((s.flags & spotmixed) ? 2 : 1) : 0);
            }
        } else {
            continue;
        }
        storeentry(backspots, i, s);
    }
}

void SetWERecDirtyFlag(WEReference we, SInt32 flag) {
    // A field's record has its flag from its unpacking; setting it then
    // replaces it in place, which needs no memory.
    (void)WESetUserInfo(tagdirty, flag, we);
}

SInt32 GetWERecDirtyFlag(WEReference we) {
    if (!we) return 0;
    SInt32 value = 0;
    return WEGetUserInfo(tagdirty, &value, we) == noErr ? value : 0;
}

void SetWERecSpotMargin(WEReference we, SInt32 value) {
    (void)WESetUserInfo(tagrect, value, we);  // short of memory the record has none to give (GetWERecSpotMargin)
}

bool GetWERecSpotMargin(WEReference we, SInt32* value) {
    *value = 0;
    return WEGetUserInfo(tagrect, value, we) == noErr;
}

void WEInstallObjectHandlers(WEReference we) {
    (void)InstallPictureObject(we);  // a registration fails only without memory: the kind draws as a frame
    (void)InstallTIFFObject(we);
    (void)InstallHyperlinkObjects(we);
    (void)InstallIotaObject(we);
}

OSErr fieldtextcopy(const spot* part, Handle* text) {
    *text = Handle();
    packedview v;
    if (!readpacked(part->contents, &v)) return PtrToHand("", text, 0);
    return PtrToHand(v.text, text, v.length);
}
