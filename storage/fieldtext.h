// Field text storage: the stored forms of a field's text and the conversions
// between them and a field's styled-text record.
//
// Packed text (a field part's contents, and each text of a backtext):
//   u16 k                  style runs (0: the whole text has the tail's style)
//   k x 20-byte runs       {i32 offset, i16 line height, i16 ascent, i16 font,
//                           u8 style, u8 0, i16 size, 3 x u16 colour}
//   the text               8-bit characters, return-separated lines
//   14-byte tail           {i16 alignment, i16 line height, i16 font, i16 size,
//                           u16 style, u32 packed colour}
// An empty text is 16 bytes. Styled fields (300, 301) keep only the style of
// their first character in the run table and their complete styling in the
// part's alternate data as the text engine's flavors (104 'WEcf', 105 'WEst',
// 102 'WEpf', 103 'WEru'; older files also 100 'FISH' and 101 'SOUP'), and
// under 106 the properties that a document read as rich text gave the text
// (title, author ..., page and print settings: the record's properties of
// creator 'Info' as wecopyproperties flattens them).
//
// A background's field texts for one card (the card's backtext): for every
// field part of the background, {u32 part ID, u32 length L, L bytes of packed
// text}, back to back. Per-card extras in the card's alternate data: type 200
// {u32 field ID, u32 L, L bytes: the field's packed alternate-data list} for
// styled background fields with alternate data; type 201 {u32 button ID,
// u32 8, u16 hilite 0x40 or 0, u16 value, u16 0, u16 0} for background
// buttons that keep their hilite per card.
#pragma once

#include "platform/mactypes.h"
#include "platform/textedit.h"
#include "storage/records.h"
#include "textengine/we.h"

#include <span>

#pragma pack(push, 2)
// The 14-byte tail of a packed text.
struct fieldtail {
    SInt16 alignment;   // 0 default, 1 centred, -1 right, -2 left, 2 justified
    SInt16 lineheight;  // a line-height setting; readers ignore it
    SInt16 font;
    SInt16 size;
    UInt16 style;
    UInt32 colour;      // 10 bits per component: red 0-9, green 10-19, blue 20-29
};
#pragma pack(pop)
static_assert(sizeof(fieldtail) == 14);

constexpr Size fieldrunsize = 20;
constexpr Size emptyfieldtext = 16;

// The parts of a packed text; false when its counts do not fit its size.
struct packedview {
    UInt16 runs;
    const UInt8* runtable;  // runs x 20 bytes
    const UInt8* text;
    Size length;
    fieldtail tail;
};
bool readpacked(Handle contents, packedview* view);
// Offset of the text in a packed text: 2 + 20k (2 when malformed).
Size packedtextoffset(Handle contents);

// The tail's colour word and back.
UInt32 packreserve(const RGBColor& colour);
void unpackreserve(UInt32 packed, RGBColor* colour);

// While one is alive, the records that createwerec and the unpackers fill
// keep their lines unlaid (recalculation held back): for records that are
// only restyled and packed again, never drawn, measured or hit-tested.
struct textonly {
    textonly();
    ~textonly();
    textonly(const textonly&) = delete;
    textonly& operator=(const textonly&) = delete;
};

// A new text record filled from the part's stored text; null when it cannot
// be made. dest and view are the record's rectangles.
WEReference createwerec(const spot* part, const LongRect* dest, const LongRect* view);
// The same, or null when memory runs short before the record holds the whole
// stored text with its styles and formats: for a record that is read for
// its styles or packed back, where what fitted would answer wrong or lose
// the rest.
WEReference createwholewerec(const spot* part, const LongRect* dest, const LongRect* view);
// The same with only the stored text before end and its formats (a styled
// field without objects; other texts whole): enough to lay out and draw the
// paragraphs before end, which break as they would in the whole text.
WEReference createwerecupto(const spot* part, const LongRect* dest, const LongRect* view, SInt32 end);
// Loads the stored text (contents, flavors and document properties) of a
// styled field, and gives the record the field's own tab width when it has
// one: memFullErr when memory runs short, the record then holding only what
// fitted (a record to pack back is then thrown away). Flavors that cannot be
// read (damaged bytes) leave the whole text in the style of the contents' run
// table.
[[nodiscard]] OSErr wenewunpacktext(const spot* part, WEReference we);
// Loads a packed text of the older form; uprops is the part's property list
// (its "__textFont" and "__fontTable" name the fonts): memFullErr when memory
// runs short, the record then holding only what fitted.
[[nodiscard]] OSErr weunpacktext(Handle contents, Handle* uprops, WEReference we);
// The text engine's streams that a styled field's formats are kept in, each
// with the options it is streamed with.
struct fieldstream {
    FourCharCode code;
    UInt32 options;
};
inline constexpr fieldstream fieldstreams[] = {{FOUR_CHAR_CODE("WEcf"), 2},
                                               {FOUR_CHAR_CODE("WEst"), 0x102},
                                               {FOUR_CHAR_CODE("WEpf"), 2},
                                               {FOUR_CHAR_CODE("WEru"), 2}};
// Packs the record into the part: contents and, for styles 300 and 301, the
// flavors and document properties in its alternate data. Short of memory the
// part keeps what it had.
void wenewpacktext(spot* part, WEReference we);
// The same, answering memFullErr when memory runs short. With textkept the
// record's text is the part's stored text, only its styles changed: the
// stored text stays where it is.
[[nodiscard]] OSErr wenewpackwhole(spot* part, WEReference we, bool textkept);
// Packs the record into the older form; the font-name properties are updated
// only when fontnames is set. memFullErr when memory runs short, the contents
// and the record's changed flag then as they were.
[[nodiscard]] OSErr wepacktext(Handle contents, Handle* uprops, WEReference we, bool fontnames);
// Packs the record into the part's contents and property list in the older
// form, font names included: memFullErr, the part as it was, when memory
// runs short.
[[nodiscard]] OSErr wepackolder(spot* part, WEReference we);
// Packs the record into the part in the part's own form: wenewpackwhole for a
// styled field (textkept as there), wepackolder for any other.
[[nodiscard]] OSErr wepackpart(spot* part, WEReference we, bool textkept);
// Packs a classic text (bytes, its style scrap elements, alignment and line
// height) into the older form. New fields start from an empty one.
void packtext(Handle contents, std::span<const UInt8> text, std::span<const ScrpSTElement> runs, SInt16 alignment,
              SInt16 lineheight);
// The empty text of a new field in the current default text style.
Handle newfieldtext();

// Background field texts of one card.
[[nodiscard]] OSErr getbacktext(Handle backspots, Handle backtext);
void putbacktext(Handle backspots, Handle backtext);
[[nodiscard]] OSErr cleanbacktext(Handle backtext, Handle cleaned);
// Stores the extras (types 200, 201) in the card's list, creating it when
// needed: 1 when memory ran out.
int getbacktextextras(Handle backspots, Handle* cardalts);
void putbacktextextras(Handle backspots, Handle cardalts);

// Marks kept in a text record: 'DIRT' (the text changed since it was loaded
// or packed) and 'RECT' (vertical << 16 | horizontal offset of the
// destination from the part's top-left corner).
void SetWERecDirtyFlag(WEReference we, SInt32 flag);
SInt32 GetWERecDirtyFlag(WEReference we);
void SetWERecSpotMargin(WEReference we, SInt32 value);
bool GetWERecSpotMargin(WEReference we, SInt32* value);
void WEInstallObjectHandlers(WEReference we);

// The plain text of a field part's stored text (a copy); null when it has
// none. The text of a field as scripts read it.
[[nodiscard]] OSErr fieldtextcopy(const spot* part, Handle* text);
