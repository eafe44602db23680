// Style and ruler scraps: 'WEcf' and 'WEpf' (runs of {offset, index}) and the
// descriptor streams 'WEst' and 'WEru' of the distinct styles and rulers a
// range uses; with the parsers of the two streams and the font name mapping.
#include "platform/fonts.h"
#include "platform/textutils.h"
#include "storage/records.h"
#include "textengine/weobjects.h"
#include "textengine/weprivate.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The array of five is four characters and the terminating null, so a literal of another length
// fails to compile.
constexpr FourCharCode tag(const char (&s)[5]) { return FOUR_CHAR_CODE(s); }

// The position in this table is the bit number in tsFace, for writing and parsing alike: "undl" at
// index 2 stands for mask 4. Reordering the entries would change the meaning of scraps already
// written.
constexpr FourCharCode facetags[8] = {tag("bold"), tag("ital"), tag("undl"), tag("outl"),
                                      tag("shad"), tag("cond"), tag("pexp"), tag("grup")};
// Indexed by bit number in tsExtraFace, under the same rule as facetags. With seven entries, bit 7
// of the field is never written.
constexpr FourCharCode extratags[7] = {tag("strk"), tag("dstr"), tag("smcp"), tag("alcp"),
                                       tag("lowc"), tag("hidn"), tag("embo")};
// Indexed by alignment + 2, so -2 gives "left", 0 gives "deft" and 2 gives "full".
constexpr FourCharCode aligntags[5] = {tag("left"), tag("rght"), tag("deft"), tag("cent"), tag("full")};

// The indexes of the runs from the one holding start to the one holding end - 1
// (at least one run).
void runspan(SInt32 start, SInt32 end, bool paragraphs, SInt32* first, SInt32* last, WEReference we) {
    // The end is exclusive, so end - 1 is looked up. With runs starting at 0 and 10, the range 0
    // to 10 looks up 9 and does not pull in the second run. An empty range gives the run at start
    // alone.
    auto find = paragraphs ? WEOffsetToParaRun : WEOffsetToRun;
    *first = find(start, we);
    *last = std::max(*first, end > start ? find(end - 1, we) : *first);
}

// Table indexes used by the runs of a range, in table order.
std::vector<SInt32> uniqueindexes(SInt32 start, SInt32 end, bool paragraphs, WEReference we) {
    WERec* r = werec(we);
    SInt32 first, last;
    runspan(start, end, paragraphs, &first, &last, we);
    // A negative count is taken as zero, since converted to size_t below it would ask for an
    // enormous vector.
    const SInt32 tablesize = std::max<SInt32>(paragraphs ? r->nRulers : r->nStyles, 0);
    std::vector<UInt8> used(std::size_t(tablesize), 0);
    const WERunEntry* runs = paragraphs ? weparruns(r) : westyleruns(r);
    // Once every entry is seen the runs after cannot add one.
    SInt32 seen = 0;
    for (SInt32 i = first; i <= last && seen < tablesize; ++i) {
        const SInt32 index = runs[i].runIndex;
        // Indexes outside the table are left out here, so they never reach the callers that use
        // the result to read the table.
        if (index >= 0 && index < tablesize && !used[std::size_t(index)]) {
            used[std::size_t(index)] = 1;
            ++seen;
        }
    }
    std::vector<SInt32> out;
    out.reserve(std::size_t(seen));
    // Walking the table, not the runs, gives ascending order whatever the order of use: runs with
    // indexes 5, 2, 5 give {2, 5}. The format scraps and the descriptor streams both take their
    // numbering from this order, so a change here must suit both.
    for (SInt32 i = 0; i < tablesize; ++i)
        if (used[std::size_t(i)]) out.push_back(i);
    return out;
}

// Writes a pair of SInt32 per run: its offset from start, and the position of its style or ruler
// among the distinct ones. For the range 10 to 25 over runs at 0, 14 and 20 with table indexes 5,
// 2, 5, the distinct list is {2, 5} and the pairs are {0, 1}, {4, 0}, {10, 1}.
OSErr buildformatscrap(SInt32 start, SInt32 end, bool paragraphs, Handle h, WEReference we) {
    if (!h) return nilHandleErr;
    SInt32 first, last;
    runspan(start, end, paragraphs, &first, &last, we);
    const std::vector<SInt32> unique = uniqueindexes(start, end, paragraphs, we);
    WERec* r = werec(we);
    const SInt32 tablesize = std::max<SInt32>(paragraphs ? r->nRulers : r->nStyles, 0);
    // The place of each table entry among those used (an index outside the
    // table takes the place before the first or after the last).
    std::vector<SInt32> place(std::size_t(tablesize), 0);
    // Inverts the list: unique maps a place to a table index, place maps a table index back to its
    // place. Entries that no run uses keep 0 and are not looked up below.
    for (std::size_t k = 0; k < unique.size(); ++k) place[std::size_t(unique[k])] = SInt32(k);
    const SInt32 count = last - first + 1;
    // Eight bytes per run, for the two SInt32 values.
    SetHandleSize(h, Size(count) * 8);
    if (OSErr err = MemError()) return err;
    // Resizing a handle can move memory, so the record and run pointers are taken after it and not
    // carried across.
    r = werec(we);
    const WERunEntry* runs = paragraphs ? weparruns(r) : westyleruns(r);
    SInt32* words = derefas<SInt32>(h);
    const SInt32 after = SInt32(unique.size());
    // The first run may begin before the range, which would make its offset negative, so it is
    // written as 0. Later runs begin inside the range and keep their true distance from start.
    for (SInt32 i = first; i <= last; ++i) {
        const SInt32 index = runs[i].runIndex;
        *words++ = i == first ? 0 : runs[i].runStart - start;
        *words++ = index < 0 ? 0 : index >= tablesize ? after : place[std::size_t(index)];
    }
    return noErr;
}

// The C++ type of value decides how many bytes are written, so it must have the width that the
// type code promises: two bytes for "shor", four for "long" and "fixd", one for "bool".
template <class T> OSErr writekey(WEStream* s, FourCharCode key, FourCharCode type, const T& value) {
    return _WEStream_WriteKeyDesc(s, key, type, &value, sizeof value);
}

} // namespace

// Replaces the contents of h with one WEUniqueStyle per distinct style, in table order. Each
// carries its table index, so the caller can get back to the entry. The count is set before the
// copy into h, which may still fail, so the result must be checked first.
OSErr _WEGetUniqueStyles(SInt32 start, SInt32 end, Handle h, SInt32* count, WEReference we) {
    const std::vector<SInt32> unique = uniqueindexes(start, end, false, we);
    *count = SInt32(unique.size());
    std::vector<WEUniqueStyle> out;
    WERec* r = werec(we);
    for (SInt32 i : unique) {
        const WEStyleEntry e = westylesread(r)[i];
        out.push_back({i, e.lineHeight, e.ascent, e.style});
    }
    return PtrToXHand(out.data(), h, Size(out.size() * sizeof(WEUniqueStyle)));
}

// The ruler counterpart of _WEGetUniqueStyles, found through the paragraph runs. It has the same
// order and the same rule for the count.
OSErr _WEGetUniqueRulers(SInt32 start, SInt32 end, Handle h, SInt32* count, WEReference we) {
    const std::vector<SInt32> unique = uniqueindexes(start, end, true, we);
    *count = SInt32(unique.size());
    std::vector<WEUniqueRuler> out;
    WERec* r = werec(we);
    for (SInt32 i : unique) out.push_back({i, werulers(r)[i].ruler});
    return PtrToXHand(out.data(), h, Size(out.size() * sizeof(WEUniqueRuler)));
}

// The second number of each pair is a record position in the list _WEBuildStyleScrap writes for
// the same range, so the two scraps must be built from the same range and unchanged text.
OSErr _WEBuildCharFormatScrap(SInt32 start, SInt32 end, Handle h, WEReference we) {
    return buildformatscrap(start, end, false, h, we);
}

// Pairs with _WEBuildRulerScrap in the same way, with offsets and indexes taken from the paragraph
// runs.
OSErr _WEBuildParaFormatScrap(SInt32 start, SInt32 end, Handle h, WEReference we) {
    return buildformatscrap(start, end, true, h, we);
}

// Adds the keyed items of one style to a record the caller has already opened. Values equal to the
// parser's starting values are left out, so the conditions below and the defaults in
// _WEParseStyleScrap must change together.
OSErr _WEAddStyleToStream(const WEStyle* style, UInt32 familyToNameHook, WEStream* s) {
    Str255 name;
    GetFontName(style->tsFont, name);
    if (familyToNameHook) {
        Str255 rewritten;
        std::memcpy(rewritten, name, std::size_t(name[0]) + 1);
        weprocas<WEFontFamilyToNameProcPtr>(familyToNameHook)(style->tsFont, rewritten);
    }
    // The encoding and font number go before the name: the parser resolves the name as soon as it
    // meets it, using both, and rejects a name with no encoding before it.
    OSErr err = writekey(s, tag("ptxe"), tag("long"), style->tsEncoding);
    if (!err) err = writekey(s, tag("fnt#"), tag("shor"), style->tsFont);
    // The name is a Pascal string, so the text starts after the length byte and that byte gives
    // its size.
    if (!err) err = _WEStream_WriteKeyDesc(s, tag("font"), tag("TEXT"), name + 1, name[0]);
    // The size becomes 16.16 fixed point: 12 is written as 0x000C0000. The parser takes the high
    // word back.
    if (!err) err = writekey(s, tag("ptsz"), tag("fixd"), Fixed(UInt32(UInt16(style->tsSize)) << 16));
    const UInt8 yes = 1;
    // Only faces that are set get an item. The parser starts from no faces, so a missing key means
    // off.
    for (int bit = 0; bit < 8 && !err; ++bit)
        if (style->tsFace & (1 << bit)) err = writekey(s, facetags[bit], tag("bool"), yes);
    for (int bit = 0; bit < 7 && !err; ++bit)
        if (style->tsExtraFace & (1 << bit)) err = writekey(s, extratags[bit], tag("bool"), yes);
    const RGBColor c = style->tsColor, b = style->tsBackColor;
    // Black text, and below it a white background and transfer mode 1, are what the parser assumes
    // when the keys are missing.
    if (!err && (c.red || c.green || c.blue)) err = writekey(s, tag("colr"), tag("cRGB"), c);
    if (!err && (b.red != 0xFFFF || b.green != 0xFFFF || b.blue != 0xFFFF))
        err = writekey(s, tag("pbcl"), tag("cRGB"), b);
    if (!err && style->tsTransferMode != 1) err = writekey(s, tag("pptm"), tag("shor"), style->tsTransferMode);
    // Going through UInt16 keeps a negative shift from spreading its sign before the move to the
    // high word: -3 becomes 0xFFFD0000, and the parser's high word 0xFFFD is -3 again.
    if (!err && style->tsShift) err = writekey(s, tag("xshf"), tag("fixd"), Fixed(UInt32(UInt16(style->tsShift)) << 16));
    if (!err && style->tsUnderlineStyle) err = writekey(s, tag("unds"), tag("shor"), style->tsUnderlineStyle);
    // The language travels as its locale's text; a reader that does not know
    // the key passes over it.
    char language[32];
    // A failed language lookup does not touch err: the style is written without the key and the
    // scrap goes on.
    if (!err && style->tsLanguage && _WEGetLanguage(style->tsLanguage, language, sizeof language) == noErr &&
        language[0])
        err = _WEStream_WriteKeyDesc(s, tag("lang"), tag("TEXT"), language, Size(std::strlen(language)));
    return err;
}

// Adds the items of one ruler to an open record. As with styles, what equals the parser's starting
// ruler is mostly left out; the alignment is written every time.
OSErr _WEAddRulerToStream(const WERuler* ruler, WEStream* s) {
    OSErr err = noErr;
    if (ruler->direction != weDirDefault) {
        // A direction other than 0 or -1 is written as "deft", which the parser matches to
        // nothing, so the ruler read back keeps weDirDefault.
        const FourCharCode dir = ruler->direction == 0 ? tag("L->R") : ruler->direction == -1 ? tag("R->L") : tag("deft");
        err = writekey(s, tag("LDIR"), tag("enum"), dir);
    }
    // The range test guards the table index: alignment -1 picks entry 1, "rght", while 3 would
    // fall outside and becomes "deft".
    const FourCharCode align =
        ruler->alignment >= -2 && ruler->alignment <= 2 ? aligntags[ruler->alignment + 2] : tag("deft");
    if (!err) err = writekey(s, tag("pjst"), tag("enum"), align);
    const struct {
        FourCharCode key;
        Fixed value;
    } fixeds[] = {{tag("ledg"), ruler->lineSpacing},     {tag("lein"), ruler->leftIndent},
                  {tag("riin"), ruler->rightIndent},     {tag("fidt"), ruler->firstLineIndent},
                  {tag("spbe"), ruler->spaceBefore},     {tag("spaf"), ruler->spaceAfter}};
    // Zero values are skipped, as the parser clears the ruler before reading its items.
    for (const auto& f : fixeds)
        if (!err && f.value) err = writekey(s, f.key, tag("fixd"), f.value);
    if (!err && ruler->border) {
        // A nonzero border other than 2 or 3 is written as "SLDL" and so reads back as 1.
        const FourCharCode border = ruler->border == 2 ? tag("DTDL") : ruler->border == 3 ? tag("THKL") : tag("SLDL");
        err = writekey(s, tag("BBRD"), tag("enum"), border);
    }
    return err;
}

// Writes an object's data under its flavor as the item type, then its size and any nonzero
// baseline. The parser takes the object type from that item type.
OSErr _WEAddObjectToStream(SInt16 purpose, Handle object, WEStream* s) {
    const WEObjectDesc d = weloaddesc(object);
    Handle data = NewHandle(0);
    if (!data) return memFullErr;
    FlavorType flavor = d.objectType;
    Boolean dispose = true;
    // The flavor, the data handle and the dispose flag go by address, so the call can change all
    // three; the code below uses them as they stand afterwards.
    OSErr err = _WEStreamObject(purpose, &flavor, &data, &dispose, object);
    if (!err) {
        Size size = 0;
        const UInt8* bytes = data ? derefreadsize(data, &size) : nullptr;
        err = _WEStream_WriteKeyDesc(s, tag("obj "), flavor, bytes, bytes ? size : 0);
    }
    // Size and baseline must follow "obj ", because the parser ignores them until the record has
    // an object.
    if (!err) err = writekey(s, tag("objs"), tag("QDpt"), d.objectSize);
    if (!err && d.objectBaseline) err = writekey(s, tag("objb"), tag("shor"), d.objectBaseline);
    // Reached after an error too, so the data handle is released unless the call cleared dispose.
    if (dispose && data) DisposeHandle(data);
    return err;
}

// Writes a list with one "reco" per distinct style, in table order. Bit 0x100 of flags asks for
// object data and the low byte is the purpose: 0x102 writes objects with purpose 2, while 0x002
// writes none.
OSErr _WEBuildStyleScrap(SInt32 start, SInt32 end, UInt32 flags, Handle h, WEReference we) {
    WERec* r = werec(we);
    if (!r) return nilHandleErr;
    const UInt32 hook = r->ff2nHook;
    std::vector<WEStyle> styles;
    // The styles are copied out before the stream is opened, so no pointer into the style table is
    // held while the growing scrap may move memory.
    for (SInt32 i : uniqueindexes(start, end, false, we)) styles.push_back(westylesread(werec(we))[i].style);
    WEStream s;
    OSErr err = _WEStream_Open(h, &s);
    if (!err) err = _WEStream_OpenList(&s);
    // Once err is set, the remaining steps all fall through, so the first error is the one
    // returned. The contents of h are complete only when the answer is noErr.
    for (const WEStyle& style : styles) {
        if (!err) err = _WEStream_OpenRecord(&s, tag("reco"));
        if (!err) err = _WEAddStyleToStream(&style, hook, &s);
        // The objects' data for the purpose in the low byte, when asked for.
        if (!err && (flags & 0x100) && style.tsObject)
            err = _WEAddObjectToStream(SInt16(flags & 0xFF), style.tsObject, &s);
        if (!err) err = _WEStream_CloseRecord(&s);
    }
    if (!err) err = _WEStream_CloseList(&s);
    if (!err) err = _WEStream_Close(&s);
    return err;
}

// The same list of "reco" items for rulers, again from copies taken before writing starts.
OSErr _WEBuildRulerScrap(SInt32 start, SInt32 end, Handle h, WEReference we) {
    std::vector<WERuler> rulers;
    for (SInt32 i : uniqueindexes(start, end, true, we)) rulers.push_back(werulers(werec(we))[i].ruler);
    WEStream s;
    OSErr err = _WEStream_Open(h, &s);
    if (!err) err = _WEStream_OpenList(&s);
    for (const WERuler& ruler : rulers) {
        if (!err) err = _WEStream_OpenRecord(&s, tag("reco"));
        if (!err) err = _WEAddRulerToStream(&ruler, &s);
        if (!err) err = _WEStream_CloseRecord(&s);
    }
    if (!err) err = _WEStream_CloseList(&s);
    if (!err) err = _WEStream_Close(&s);
    return err;
}

// Turns a font name into a number on this system. The default mapping is stored in *font first; a
// hook then gets that same pointer, so it can keep or replace the value, and its result becomes
// the answer. fontNumber matters to the hook alone.
OSErr _WEMapFontName(ConstStr255Param name, SInt16 fontNumber, UInt32 encoding, UInt32 nameToFamilyHook,
                     SInt16* font) {
    SInt16 family = 0;
    GetFNum(name, &family);
    // GetFNum gives 0 both for an unknown name and for the system font, so the name is compared
    // with the system font's to tell them apart. Only a name that is really unknown becomes the
    // application font.
    if (family == 0) {
        Str255 system;
        GetFontName(systemFont, system);
        // Only the Roman script is enabled: every script's application font is its.
        (void)encoding;
        // The comparison ignores case but not diacritical marks.
        if (!EqualString(name, system, false, true)) family = GetAppFont();
    }
    *font = family;
    if (nameToFamilyHook) return weprocas<WENameToFontFamilyProcPtr>(nameToFamilyHook)(name, fontNumber, font);
    return noErr;
}

// Frees an array of styles with the objects it owns. No two entries may share an object, or it
// would be disposed twice.
void _WEForgetStyleArray(Handle* array) {
    if (!*array) return;
    // The number of styles comes from the handle's size, so an array left partly filled by a
    // failed parse can be passed as it is: its zeroed entries have no object and are skipped.
    const Size n = GetHandleSize(*array) / Size(sizeof(WEStyle));
    for (Size i = 0; i < n; ++i) {
        const WEStyle s = loadrec<WEStyle>(derefread(*array) + i * Size(sizeof(WEStyle)));
        if (!s.tsObject) continue;
        const WEObjectDesc d = loadrec<WEObjectDesc>(derefread(s.tsObject));
        // The data handle is known only through the descriptor, so it has to go before the
        // descriptor's own handle.
        if (d.objectDataHandle) DisposeHandle(d.objectDataHandle);
        DisposeHandle(s.tsObject);
    }
    _WEForgetHandle(array);
}

namespace {

// Reads the records of a scrap: a "list" of "reco" items, each a list of keyed
// items. *out gets a zeroed array of one record of recordsize bytes per item
// of the list, which the caller keeps or disposes whatever the answer. For
// each record: begin(i), then item(key, item, data, size) for each of its
// items (an item without data is malformed), then end(i) even when an item
// failed. The first error stops the reading.
template <class Begin, class Item, class End>
OSErr readscraprecords(Handle scrap, Size recordsize, Handle* out, Begin begin, Item item, End end) {
    *out = Handle();
    if (!scrap) return nilHandleErr;
    const WEDataDesc list{tag("list"), scrap, 0};
    SInt32 count = 0;
    OSErr err = _WEDataDesc_CountItems(&list, &count);
    if (err) return err;
    // The count comes from the scrap itself, so it is checked against the scrap's size before it
    // decides an allocation: a scrap of 160 bytes may claim at most 10 records.
    if (count > GetHandleSize(scrap) / 16) return weMalformedErr;
    if ((err = _WEAllocate(Size(count) * recordsize, 1, out))) return err;
    for (SInt32 i = 0; i < count && !err; ++i) {
        WEDataDesc record;
        if ((err = _WEDataDesc_GetNthItem(&list, i, nullptr, &record))) break;
        if (record.type != tag("reco")) {
            err = weMalformedErr;
            break;
        }
        begin();
        SInt32 keys = 0;
        // Leaving here skips end, so this record stays zeroed. Nothing is lost, as no item has
        // been read into it yet.
        if ((err = _WEDataDesc_CountItems(&record, &keys))) break;
        for (SInt32 k = 0; k < keys && !err; ++k) {
            FourCharCode key = 0;
            WEDataDesc one;
            if ((err = _WEDataDesc_GetNthItem(&record, k, &key, &one))) break;
            Size size = 0;
            const UInt8* data = _WEDataDesc_GetData(&one, &size);
            err = data ? item(key, one, data, size) : OSErr(weMalformedErr);
        }
        // The array is dereferenced anew for each record, because the item callback may allocate
        // and so move it.
        end(deref(*out) + i * recordsize);
    }
    return err;
}

} // namespace

// Builds an array of WEStyle, one per record, through three callbacks that share style,
// encodingset and stored. On success the caller owns the array and its objects, which
// _WEForgetStyleArray frees; on an error *array stays null.
OSErr _WEParseStyleScrap(Handle scrap, Handle* array, SInt16 allocationFlags, UInt32 nameToFamilyHook) {
    *array = Handle();
    WEStyle style{};
    bool encodingset = false;
    SInt16 stored = -1;
    auto begin = [&] {
        // Every record starts afresh, so neither a face nor an object handle carries over from the
        // one before. These defaults are the values _WEAddStyleToStream leaves out.
        style = WEStyle{};
        style.tsBackColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        style.tsTransferMode = 1;
        style.tsEncoding = 0xFFFFFFFF;
        encodingset = false;
        stored = -1;
    };
    auto item = [&](FourCharCode key, const WEDataDesc& desc, const UInt8* data, Size size) -> OSErr {
        // Fills a field of n bytes from an item of any length: the rest of a short item reads as
        // zero and the excess of a long one is dropped, so a bad size cannot write past the field.
        auto take = [&](void* dst, Size n) {
            std::memset(dst, 0, std::size_t(n));
            std::memcpy(dst, data, std::size_t(std::min(n, size)));
        };
        if (key == tag("ptxe")) {
            take(&style.tsEncoding, 4);
            encodingset = true;
        } else if (key == tag("fnt#")) {
            take(&stored, 2);
        } else if (key == tag("font")) {
            // A name needs the encoding read before it, and must fit the single length byte of a
            // Str255.
            if (!encodingset || size > 255) return weMalformedErr;
            Str255 name;
            name[0] = UInt8(size);
            std::memcpy(name + 1, data, std::size_t(size));
            SInt16 font = 0;
            // The number in "fnt#" is not used as the font directly. It only goes along with the
            // name, as -1 when the record had none.
            const OSErr err = _WEMapFontName(name, stored, style.tsEncoding, nameToFamilyHook, &font);
            style.tsFont = font;
            return err;
        } else if (key == tag("ptsz") || key == tag("xshf")) {
            Fixed f;
            // Only the whole part is kept: 0x000C8000, or 12.5, gives a size of 12.
            take(&f, 4);
            (key == tag("ptsz") ? style.tsSize : style.tsShift) = SInt16(UInt32(f) >> 16);
        } else if (key == tag("colr")) {
            take(&style.tsColor, 6);
        } else if (key == tag("pbcl")) {
            take(&style.tsBackColor, 6);
        } else if (key == tag("pptm")) {
            take(&style.tsTransferMode, 2);
        } else if (key == tag("unds")) {
            take(&style.tsUnderlineStyle, 2);
        } else if (key == tag("lang")) {
            // A language the platform does not know is passed over.
            UInt32 locale = 0;
            if (_WESetLanguage(reinterpret_cast<const char*>(data), size, &locale) == noErr) style.tsLanguage = locale;
        } else if (const FourCharCode* extra = std::find(std::begin(extratags), std::end(extratags), key);
                   extra != std::end(extratags)) {
            // Each extra face comes back on the bit it was written from.
            if (size >= 1 && data[0]) style.tsExtraFace |= UInt8(1u << (extra - std::begin(extratags)));
        } else if (key == tag("obj ")) {
            // A second object in one record is ignored, since storing it would drop the only
            // reference to the first one's handles.
            if (style.tsObject) return noErr;
            // The object gets a provisional size of 32 by 32, which a later "objs" item replaces.
            WEObjectDesc d{};
            d.objectType = desc.type;
            d.objectSize = Point{32, 32};
            d.objectHandlerRow = -1;
            if (OSErr err = _WEAllocate(size, allocationFlags, &d.objectDataHandle)) return err;
            // The allocation may have moved the scrap: its data is found again.
            if (size) std::memcpy(deref(d.objectDataHandle), _WEDataDesc_GetData(&desc, nullptr), std::size_t(size));
            // Until the descriptor handle exists, the style cannot reach the data handle, so the
            // array's disposal would miss it. It is freed here instead.
            if (OSErr err = PtrToHand(&d, &style.tsObject, sizeof d)) {
                DisposeHandle(d.objectDataHandle);
                return err;
            }
        } else if ((key == tag("objs") || key == tag("objb")) && style.tsObject) {
            // The descriptor is loaded, changed in one field and stored back, so the handle and
            // the other field keep their values.
            WEObjectDesc d = loadrec<WEObjectDesc>(derefread(style.tsObject));
            if (key == tag("objs"))
                take(&d.objectSize, 4);
            else
                take(&d.objectBaseline, 2);
            storerec(deref(style.tsObject), d);
        } else {
            // Keys not handled above end up here, including a size or baseline that comes before
            // its object. Those that match no face are passed over without an error.
            for (int bit = 0; bit < 8; ++bit)
                if (key == facetags[bit] && size >= 1 && data[0]) style.tsFace |= UInt8(1 << bit);
        }
        return noErr;
    };
    // Stored even after an error, so that the array's disposal frees its object.
    auto end = [&](UInt8* at) { storerec(at, style); };
    Handle out;
    if (OSErr err = readscraprecords(scrap, Size(sizeof(WEStyle)), &out, begin, item, end)) {
        // Frees the objects of the records already read along with the array, and does nothing
        // when the failure came before the allocation.
        _WEForgetStyleArray(&out);
        return err;
    }
    *array = out;
    return noErr;
}

// Builds an array of WERuler, one per record. Unknown keys, types and values leave the ruler as it
// was, so only a malformed structure or a failed allocation stops the parse.
OSErr _WEParseRulerScrap(Handle scrap, Handle* array) {
    *array = Handle();
    WERuler ruler;
    auto begin = [&] {
        std::memset(&ruler, 0, sizeof ruler);
        // Zero is a real direction, the one written as "L->R", so the default has to be set after
        // clearing.
        ruler.direction = weDirDefault;
    };
    auto item = [&](FourCharCode key, const WEDataDesc& desc, const UInt8* data, Size size) -> OSErr {
        UInt32 value = 0;
        // At most four bytes are copied into a cleared value, so a shorter item cannot leave stray
        // bytes in it and a longer one cannot overrun it.
        std::memcpy(&value, data, std::size_t(std::min<Size>(size, 4)));
        // A key counts only with its expected type, so a "pjst" item that is not an "enum" is
        // passed over.
        if (desc.type == tag("enum")) {
            if (key == tag("LDIR")) {
                if (value == tag("L->R")) ruler.direction = 0;
                if (value == tag("R->L")) ruler.direction = -1;
            } else if (key == tag("pjst")) {
                // Reverses the writer's alignment + 2: "cent" at index 3 gives 1. Index 2 is
                // skipped because "deft" means keeping the cleared alignment.
                for (int a = 0; a < 5; ++a)
                    if (a != 2 && value == aligntags[a]) ruler.alignment = SInt8(a - 2);
            } else if (key == tag("BBRD")) {
                if (value == tag("SLDL")) ruler.border = 1;
                if (value == tag("THKL")) ruler.border = 3;
                if (value == tag("DTDL")) ruler.border = 2;
            }
        } else if (desc.type == tag("fixd")) {
            const Fixed f = Fixed(value);
            if (key == tag("lein")) ruler.leftIndent = f;
            else if (key == tag("riin")) ruler.rightIndent = f;
            else if (key == tag("fidt")) ruler.firstLineIndent = f;
            else if (key == tag("ledg")) ruler.lineSpacing = f;
            else if (key == tag("spbe")) ruler.spaceBefore = f;
            else if (key == tag("spaf")) ruler.spaceAfter = f;
        }
        return noErr;
    };
    auto end = [&](UInt8* at) { storerec(at, ruler); };
    Handle out;
    if (OSErr err = readscraprecords(scrap, Size(sizeof(WERuler)), &out, begin, item, end)) {
        // Nothing this parser stores in a ruler is a handle, so disposing the array is enough,
        // unlike with styles.
        DisposeHandle(out);
        return err;
    }
    *array = out;
    return noErr;
}
