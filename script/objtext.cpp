#include "script/objtext.h"

#include "foundation/texthand.h"
#include "platform/memory.h"
#include "script/objread.h"
#include "script/partlookup.h"
#include "storage/recfields.h"
#include "storage/star.h"

#include <cstring>

namespace {

// Appends to the caller's handle; a failed append leaves the text short.
class textout {
public:
    explicit textout(Handle h) : h_(h) {}
    textout& operator<<(const char* s) {
        (void)PtrAndHand(s, h_, Size(std::strlen(s)));
        return *this;
    }
    textout& operator<<(SInt32 n) {
        Str255 s;
        longtostring(n, s);
        (void)PtrAndHand(s + 1, h_, s[0]);
        return *this;
    }
    textout& operator<<(const UInt8* pstring) {
        (void)PtrAndHand(pstring + 1, h_, pstring[0]);
        return *this;
    }
    // A name between double quotes, after its words.
    textout& quoted(const UInt8* pstring, const char* words = "") { return *this << words << "\"" << pstring << "\""; }

private:
    Handle h_;
};

// " of " before the container's text, unless the form stops at the object.
bool ofcontainer(textout& o, SInt16 form) {
    if (form == nameabbrev) return false;
    o << " of ";
    return true;
}

// An object's ID text: the bare number in the short form, else "<noun> ID
// <id>"; true when its container's text follows.
bool idtext(textout& o, SInt16 form, const char* noun, SInt32 id) {
    if (form == nameshort) {
        o << id;
        return false;
    }
    o << noun << " ID " << id;
    return ofcontainer(o, form);
}

// An object's name text: the bare name in the short form, else
// "<noun> "<name>"", or its ID words when it has no name; true when its
// container's text follows.
bool nametext(textout& o, SInt16 form, const char* noun, const UInt8* name, SInt32 id) {
    if (form == nameshort) {
        o << name;
        return false;
    }
    if (name[0] == 0)
        o << noun << " ID " << id;
    else
        (o << noun << " ").quoted(name);
    return ofcontainer(o, form);
}

void nameof(Handle record, StringPtr name) { handtostring(recordname(record), name); }

bool partof(const objread* ref, spot* part) { return getspot(ref->partlist, ref->partindex, part); }

bool oncard(const objread* ref) { return ref->partlist == ref->location.cardspots; }

const char* classwords(UInt16 cls, bool byid) {
    switch (cls) {
    case 1: return byid ? "button ID " : "button ";
    case 2: return byid ? "field ID " : "field ";
    default: return byid ? "graphic ID " : "graphic ";
    }
}

// "card button ID 3": the part's own words of its ID text.
void spotidwords(const objread* ref, const spot& part, textout& out) {
    out << (oncard(ref) ? "card " : "bkgnd ") << classwords(part.cls, true) << SInt32(part.id);
}

// The container of a part: its card or background, in the same form.
void ownerid(const objread* ref, SInt16 form, Handle out) {
    if (oncard(ref))
        buildcardid(ref, form, out);
    else
        buildbackid(ref, form, out);
}

void ownername(const objread* ref, SInt16 form, Handle out) {
    if (oncard(ref))
        buildcardname(ref, form, out);
    else
        buildbackname(ref, form, out);
}

// The item entry a reference names.
bool itemof(const objread* ref, itemrec* item) { return getitem(ref->menu.items, ref->itemindex, item); }

} // namespace

void buildfilename(starfile* project, SInt16 form, Handle out) {
    if (!project) return;
    textout o(out);
    if (form == nameshort) {
        Str255 name;
        handtostring(project->namehandle, name);
        o << name;
        return;
    }
    o << "project \"";
    // The long name is the file's full path, copied whole.
    Handle text = form == namelong ? project->pathhandle : project->namehandle;
    if (deref(text)) (void)HandAndHand(text, out);  // short of memory the text is cut, as above
    o << "\"";
}

// --- ID forms ---------------------------------------------------------------

void buildwindid(const objread* ref, SInt16 form, Handle out) {
    textout o(out);
    if (idtext(o, form, "window", ref->location.windidnum)) buildfilename(ref->location.proj, form, out);
}

void buildbackid(const objread* ref, SInt16 form, Handle out) {
    textout o(out);
    if (idtext(o, form, "bkgnd", ref->location.backid)) buildwindid(ref, form, out);
}

void buildcardid(const objread* ref, SInt16 form, Handle out) {
    textout o(out);
    if (idtext(o, form, "card", ref->location.cardid)) buildwindid(ref, form, out);
}

void buildspotid(const objread* ref, SInt16 form, Handle out) {
    spot part;
    if (!partof(ref, &part)) return;
    textout o(out);
    if (form == nameshort) {
        o << SInt32(part.id);
        return;
    }
    spotidwords(ref, part, o);
    if (ofcontainer(o, form)) ownerid(ref, form, out);
}

void buildiotaid(const objread* ref, SInt16 form, Handle out) {
    UInt32 id = 0;
    Str255 name;
    spot part;
    if (!partof(ref, &part) || !iotaat(ref, ref->itemindex, &id, name) || id == 0) return;
    textout o(out);
    if (form == nameshort) {
        o << SInt32(id);
        return;
    }
    o << "object id " << SInt32(id) << " of ";
    spotidwords(ref, part, o);
    if (ofcontainer(o, form)) ownerid(ref, form, out);
}

void buildmenuid(const objread* ref, SInt16 form, Handle out) {
    textout o(out);
    if (idtext(o, form, "menu", SInt32(ref->menu.idnum))) buildfilename(ref->menu.project, form, out);
}

void builditemid(const objread* ref, SInt16 form, Handle out) {
    itemrec item;
    if (!itemof(ref, &item)) return;
    textout o(out);
    if (idtext(o, form, "item", SInt32(item.id))) buildmenuid(ref, form, out);
}

// --- name forms ---------------------------------------------------------------
// An unnamed object is written by its ID words; its containers still by their
// name builders, so a chain may mix names and IDs ("card ID 12 of window
// "Tools" of ...").

void buildwindname(const objread* ref, SInt16 form, Handle out) {
    Str255 name;
    nameof(ref->location.wind, name);
    textout o(out);
    if (nametext(o, form, "window", name, ref->location.windidnum)) buildfilename(ref->location.proj, form, out);
}

void buildbackname(const objread* ref, SInt16 form, Handle out) {
    Str255 name;
    nameof(ref->location.back, name);
    textout o(out);
    if (nametext(o, form, "bkgnd", name, ref->location.backid)) buildwindname(ref, form, out);
}

void buildcardname(const objread* ref, SInt16 form, Handle out) {
    Str255 name;
    nameof(ref->location.card, name);
    textout o(out);
    if (nametext(o, form, "card", name, ref->location.cardid)) buildwindname(ref, form, out);
}

void buildspotname(const objread* ref, SInt16 form, Handle out) {
    spot part;
    if (!partof(ref, &part)) return;
    Str255 name;
    handtostring(part.name, name);
    textout o(out);
    if (form == nameshort) {
        o << name;
        return;
    }
    if (name[0] == 0) {
        spotidwords(ref, part, o);
    } else {
        o << (oncard(ref) ? "card " : "bkgnd ") << classwords(part.cls, false);
        o.quoted(name);
    }
    if (ofcontainer(o, form)) ownername(ref, form, out);
}

void buildiotaname(const objread* ref, SInt16 form, Handle out) {
    UInt32 id = 0;
    Str255 name;
    spot part;
    if (!partof(ref, &part) || !iotaat(ref, ref->itemindex, &id, name) || id == 0) return;
    textout o(out);
    if (form == nameshort) {
        o << name;
        return;
    }
    if (name[0] == 0)
        o << "object id " << SInt32(id);
    else
        o.quoted(name, "object ");
    o << " of ";
    Str255 field;
    handtostring(part.name, field);
    if (field[0] == 0) return buildspotid(ref, form, out);
    o << (oncard(ref) ? "card " : "bkgnd ") << classwords(part.cls, false);
    o.quoted(field);
    if (ofcontainer(o, form)) ownername(ref, form, out);
}

void buildmenuname(const objread* ref, SInt16 form, Handle out) {
    Str255 name;
    nameof(ref->menu.menu, name);
    textout o(out);
    if (nametext(o, form, "menu", name, SInt32(ref->menu.idnum))) buildfilename(ref->menu.project, form, out);
}

void builditemname(const objread* ref, SInt16 form, Handle out) {
    itemrec item;
    if (!itemof(ref, &item)) return;
    Str255 name;
    handtostring(item.name, name);
    textout o(out);
    if (nametext(o, form, "item", name, SInt32(item.id))) buildmenuname(ref, form, out);
}
