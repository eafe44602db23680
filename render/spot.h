// The part record (`spot`, storage/records.h) as the drawing code reads it:
// names for its flag bits, style codes and classes, and accessors for the
// drawing settings bytes, the pen words and the style area, whose meaning
// depends on the style.
//
// Every accessor copies: the record is packed, so no reference to one of its
// fields is ever taken.
#pragma once

#include "platform/mactypes.h"
#include "storage/records.h"

#include <cstring>

// Flag bits of spot.flags (besides those of storage/records.h).
enum : UInt32 {
    spotvisible = 0x1,
    spotshowname = 0x2,
    spotautohilite = 0x4,
    spotlocktext = 0x8,
    spotshowlines = 0x10,
    spotwidemargins = 0x20,
    spotdisabled = 0x80,
    spotautotab = 0x100,
    spotdefault = 0x200,
    spotautowidth = 0x400,
    spotdontwrap = 0x800,
    spotlocked = 0x1000,
    spotdontsearch = 0x4000,
    spotpoparrow = 0x8000,
    spotshowframe = 0x2000000,
    spotautodim = 0x8000000,
    spotfocushilite = 0x10000000,
};

// Classes (spot.cls).
enum : UInt16 { classgraphic = 0, classbutton = 1, classfield = 2 };

// Style codes (spot.style) the drawing code names.
enum : UInt16 {
    stylerect = 100,
    styleroundrect = 101,
    styleoval = 102,
    styleline = 103,
    stylearc = 107,
    stylerectbutton = 200,
    stylepushbutton = 201,
    styleradio = 203,
    stylecheckbox = 204,
    stylebevel = 205,
    stylepopup = 206,
    styleroundbutton = 207,
    styleunused = 208,  // a button code that has no word and is never drawn
    styletabs = 210,
    stylerectfield = 300,
    stylescrollfield = 301,
    stylelistfield = 302,
    stylescrolllist = 303,
    // The ranges: graphics 100-108, buttons 200-230, fields 300-303.
    stylefirstgraphic = 100,
    stylelastgraphic = 108,
    stylefirstbutton = 200,
    stylelastbutton = 230,
    stylefirstfield = 300,
    stylelastfield = 303,
};

// Button codes that have no word: 208, 224 and 227.
inline bool isunnamedbuttonstyle(UInt16 style) { return style == styleunused || style == 224 || style == 227; }

// Bits of the options byte.
enum : UInt8 { optionruler = 0x02, optionreadonly = 0x04, optionmonostyle = 0x08, optionicnsdrawn = 0x08 };

// Tools of windloc.tool that the drawing code tests.
enum : SInt16 {
    toolbrowse = 100,
    tooluniversal = 600,
    toolpointer = 601,
    toolfield = 602,
    toolbutton = 603,
    toolgraphic = 604,
    tooltext = 605,
};

namespace spotfield {

// The twelve drawing settings bytes at offset 22.
enum : int {
    themefill = 0, showfill = 1, themepen = 2, showpen = 3, options = 4, fillfore = 5,
    tabsize = 6, penfore = 7, rulerunit = 8, fillback = 9, barsize = 10, penback = 11,
};

// Offset of the twelve-byte style area within the record.
constexpr int stylearea = 70;

} // namespace spotfield

inline UInt8 spotbyte(const spot& s, int which) { return s.draw[which]; }
inline void setspotbyte(spot& s, int which, UInt8 value) { s.draw[which] = value; }

inline bool spotfilled(const spot& s) { return s.draw[spotfield::showfill] != 0; }
inline bool spotframed(const spot& s) { return s.draw[spotfield::showpen] != 0; }
inline UInt8 spotoptions(const spot& s) { return s.draw[spotfield::options]; }

inline SInt16 spotpenwidth(const spot& s) { return s.pen[0]; }
inline SInt16 spotpenheight(const spot& s) { return s.pen[1]; }
inline SInt16 spotink(const spot& s) { return s.pen[2]; }
inline SInt16 spotshadow(const spot& s) { return s.pen[3]; }

inline Pattern spotfillpat(const spot& s) { return loadrec<Pattern>(s.fillpat); }
inline Pattern spotpenpat(const spot& s) { return loadrec<Pattern>(s.penpat); }

// The style area, read and written at a byte offset within it.
template <class T> inline T spotarea(const spot& s, int offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const UInt8*>(&s) + spotfield::stylearea + offset, sizeof(T));
    return value;
}
template <class T> inline void setspotarea(spot& s, int offset, const T& value) {
    std::memcpy(reinterpret_cast<UInt8*>(&s) + spotfield::stylearea + offset, &value, sizeof(T));
}
static_assert(spotfield::stylearea + 12 == 82);

// roundRect graphics: the corner diameters.
inline SInt16 spotovalwidth(const spot& s) { return spotarea<SInt16>(s, 0); }
inline SInt16 spotovalheight(const spot& s) { return spotarea<SInt16>(s, 2); }
// Arcs: angles in degrees clockwise from 12 o'clock, and the whole oval.
inline SInt16 spotstartangle(const spot& s) { return spotarea<SInt16>(s, 0); }
inline SInt16 spotarcangle(const spot& s) { return spotarea<SInt16>(s, 2); }
inline Rect spotoval(const spot& s) { return spotarea<Rect>(s, 4); }
inline void setspotoval(spot& s, const Rect& r) { setspotarea(s, 4, r); }
// Lines: the two end points.
inline Point spotlinestart(const spot& s) { return spotarea<Point>(s, 4); }
inline Point spotlineend(const spot& s) { return spotarea<Point>(s, 8); }
inline void setspotline(spot& s, Point start, Point end) {
    setspotarea(s, 4, start);
    setspotarea(s, 8, end);
}
// Buttons: the name's font, size, face and alignment, and the icon ID.
inline SInt16 spottextfont(const spot& s) { return spotarea<SInt16>(s, 0); }
inline SInt16 spottextsize(const spot& s) { return spotarea<SInt16>(s, 2); }
inline SInt16 spottextstyle(const spot& s) { return spotarea<SInt16>(s, 4); }
inline SInt16 spottextalign(const spot& s) { return spotarea<SInt16>(s, 6); }
inline UInt32 spoticonid(const spot& s) { return spotarea<UInt32>(s, 8); }
// Text fields (300, 301): the vertical scroll.
inline SInt32 spotfieldscroll(const spot& s) { return spotarea<SInt32>(s, 2); }
inline void setspotfieldscroll(spot& s, SInt32 v) { setspotarea(s, 2, v); }
// List fields (302, 303): the vertical scroll.
inline UInt16 spotlistscroll(const spot& s) { return spotarea<UInt16>(s, 4); }

inline bool isbuttonstyle(UInt16 style) { return style >= stylefirstbutton && style <= stylelastbutton; }
inline bool isgraphicstyle(UInt16 style) { return style >= stylefirstgraphic && style <= stylelastgraphic; }

// Part n of a part list; the caller checks the bounds.
inline spot getspot(Handle list, Size n) { return loadentry<spot>(list, n); }
inline void putspot(Handle list, Size n, const spot& s) { storeentry(list, n, s); }
inline Size spotcount(Handle list) { return entrycount<spot>(list); }
