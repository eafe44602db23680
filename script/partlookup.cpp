/*
 * Turns the words that pick out a part or a field object into a selector, and a selector into an
 * index. Parsing comes first: viewspot and viewiota read the nouns and leave the operand to
 * viewselector, which chooses between ID, number and name. getspotoff and getiotaoff then dispatch
 * on the selector's kind to the search by number, ID or name. Part searches walk the part list
 * directly, while field object searches first collect the objects of the field's text into a
 * vector through fieldobjects. The lookups only read the selector's name handle, so releasing it
 * is left to whoever holds the selector.
 */
#include "script/partlookup.h"

#include "card/fieldactivation.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/misc.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/eval.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/recfields.h"
#include "textengine/we.h"
#include "textengine/weobjects.h"

#include <cstring>
#include <vector>

namespace {

constexpr UInt32 tagiota = 0x496F7461;       // 'Iota'
constexpr UInt32 taglegacyiota = 0x696F7461; // 'iota'


// The selector an ordinal word gives.
void ordinalselector(UInt16 t, formpart* selector) {
    switch (t) {
    case tklast: selector->kind = sellast; break;
    case tkany: selector->kind = selany; break;
    case tkmiddle: selector->kind = selmiddle; break;
    default: selector->kind = selnumber; break;
    }
    // For a numbered ordinal the distance from 7000 is the number itself, so token 7002 selects
    // number 2. For last, any and middle the value is set as well, but the lookups go by the kind
    // alone.
    selector->value = SInt32(t) - 7000;
}

} // namespace

// Without "id" the choice between number and name rests on the text of the value, not on how it
// was written: a value of "2" selects by number even where a part is named 2. Count includes the
// word "id" when there is one. The name field is written only for a non-empty name, so the caller
// should pass in a cleared selector.
SInt16 viewselector(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector) {
    fred value{};
    SInt32 used = 0;
    if (tokens[0].token == tkid) {
        if (SInt16 err = factor(h, tokens + 1, text, vars, &used, &value)) return err;
        SInt32 id = 0;
        SInt16 err = fredtolong(&value, &id);
        disposfred(&value);
        if (err) return errnotinteger;
        selector->kind = selid;
        selector->value = id;
        *count = used + 1;
        return 0;
    }
    if (SInt16 err = anyfact(h, tokens, text, vars, &used, &value)) return err;
    Str255 s;
    fredtotext(&value, s);
    disposfred(&value);
    SInt32 n = 0;
    if (stringtolong(s, &n) == 0) {
        selector->kind = selnumber;
        selector->value = n;
    } else {
        selector->kind = selname;
        // An empty text still selects by name, with the handle left as it was.
        if (s[0] > 0) {
            if (SInt16 err = ptrtonewh(s + 1, s[0], &selector->name)) return err;
        }
    }
    *count = used;
    return 0;
}

namespace {

bool ofclass(const spot& s, UInt16 cls) { return cls == partany || s.cls == cls; }

// The list index of the n-th part (1-based) of the class, or -1.
SInt32 nthofclass(Handle list, UInt16 cls, SInt32 n) {
    // Numbers below 1 are refused here because the countdown further on could never reach zero
    // from them.
    if (n < 1) return -1;
    const SInt32 count = spotcount(list);
    if (cls == partany) return n <= count ? n - 1 : -1;
    for (SInt32 i = 0; i < count; ++i) {
        spot s = loadentry<spot>(list, i);
        // The countdown runs only on entries of the class. With a button, a field and a field,
        // asking for field 2 brings n to 1 at index 1 and to 0 at index 2, so the answer is 2.
        if (s.cls == cls && --n == 0) return i;
    }
    return -1;
}

// Turns the -1 of a failed search into the error number and leaves the caller's index alone in
// that case.
SInt16 answer(SInt32 found, SInt16* index) {
    if (found < 0) return errnopart;
    *index = SInt16(found);
    return 0;
}

// --- field objects ---------------------------------------------------------

struct embedded {
    bool isiota;
    UInt32 id;
    Str255 name;
};

// The objects embedded in the text of the field the reference names, in text
// order. False when the field has no text record and none can be built.
bool fieldobjects(const objread* ref, std::vector<embedded>* out) {
    spot part;
    if (!getspot(ref->partlist, ref->partindex, &part)) return false;
    WEReference we;
    bool temporary = false;
    // Three sources are tried in turn: the shared record of the active field, a record the field
    // already has, and one built for this call from the part's rectangle. Only the last belongs to
    // this function and is disposed of at the end.
    if (readisfield(ref)) {
        we = mainglobals.fieldwe;
    } else if (!(we = getreadwerec(ref))) {
        LongRect r{part.rect.top, part.rect.left, part.rect.bottom, part.rect.right};
        we = createwerec(&part, &r, &r);
        temporary = true;
    }
    if (!we) return false;
    const SInt32 n = WECountObjects(we);
    for (SInt32 i = 0; i < n; ++i) {
        // Starts zeroed and is added to the list even when the object cannot be read or is too
        // small to be a field object. This keeps positions in the vector equal to the text
        // engine's object indexes, which the callers hand out.
        embedded e{};
        UInt32 kind = 0;
        Handle data;
        // The size has to be checked first, since loading the record reads sizeof(iotarec) bytes.
        if (WEGetObjectAt(i, &kind, &data, we) == noErr && GetHandleSize(data) >= Size(sizeof(iotarec))) {
            iotarec r = loadrec<iotarec>(deref(data));
            e.isiota = r.tag == tagiota || r.tag == taglegacyiota;
            e.id = r.id;
            handtostring(r.text, e.name);
        }
        out->push_back(e);
    }
    if (temporary) WEDispose(we);
    return true;
}

// Walks the field objects; the first one that match accepts gives the index.
template <class Match> SInt16 findiota(const objread* ref, SInt16* index, Match match) {
    // Two counts run side by side: seen numbers the field objects, i the embedded objects of all
    // kinds. If the first object is of another kind and the second a field object, number 1 gives
    // index 1.
    std::vector<embedded> objects;
    if (!fieldobjects(ref, &objects)) return errnoiota;
    SInt32 seen = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        if (!objects[i].isiota) continue;
        if (match(objects[i], ++seen)) {
            *index = SInt16(i);
            return 0;
        }
    }
    return errnoiota;
}

} // namespace

// The class and count are stored only at the end, so after a failure they still read partunknown
// and 0. The owner may already be set by then.
SInt16 viewspot(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, UInt16* owner, UInt16* cls,
                formpart* selector) {
    *count = 0;
    *owner = 0;
    *cls = partunknown;
    *selector = formpart{};
    SInt32 i = 0;
    bool ordinal = isordinal(tokens[0].token);
    // An ordinal comes before the owner and class words and is the whole selector, so nothing
    // after the class word is read in that case.
    if (ordinal) ordinalselector(tokens[i++].token, selector);
    if (tokens[i].token == tkcard) {
        *owner = objcard;
        ++i;
    } else if (tokens[i].token == tkbackground) {
        *owner = objback;
        ++i;
    }
    UInt16 c;
    switch (tokens[i].token) {
    case tkbutton: c = partbutton; break;
    case tkgraphic: c = partgraphic; break;
    case tkfield: c = partfield; break;
    case tkpart: c = partany; break;
    default: return errsyntax;
    }
    ++i;
    if (!*owner) *owner = c == partfield ? objback : objcard;
    if (!ordinal) {
        SInt32 used = 0;
        if (SInt16 err = viewselector(h, tokens + i, text, vars, &used, selector)) return err;
        i += used;
    }
    *cls = c;
    *count = i;
    return 0;
}

SInt32 countspots(Handle list, UInt16 cls) {
    const SInt32 count = spotcount(list);
    if (cls == partany) return count;
    SInt32 n = 0;
    for (SInt32 i = 0; i < count; ++i)
        if (loadentry<spot>(list, i).cls == cls) ++n;
    return n;
}

SInt16 getspotbynum(Handle list, UInt16 cls, SInt32 n, SInt16* index) {
    return answer(nthofclass(list, cls, n), index);
}

SInt16 getspotbyid(Handle list, UInt16 cls, UInt32 id, SInt16* index) {
    const SInt32 count = spotcount(list);
    for (SInt32 i = 0; i < count; ++i) {
        spot s = loadentry<spot>(list, i);
        if (ofclass(s, cls) && s.id == id) return answer(i, index);
    }
    return errnopart;
}

SInt16 getspotbyname(Handle list, UInt16 cls, ConstStr255Param name, SInt16* index) {
    const SInt32 count = spotcount(list);
    for (SInt32 i = 0; i < count; ++i) {
        spot s = loadentry<spot>(list, i);
        // A part without a name handle is passed over, so it does not match an empty name either.
        if (!ofclass(s, cls) || !s.name) continue;
        Str255 partname;
        handtostring(s.name, partname);
        if (myequalstring(partname, name)) return answer(i, index);
    }
    return errnopart;
}

SInt16 getlastspotoff(Handle list, UInt16 cls, SInt32 entries, SInt16* index) {
    // Searches backwards through the first entries parts only. A smaller figure than the list's
    // count finds the last one before that point, and a larger one is cut to the count.
    if (entries > spotcount(list)) entries = spotcount(list);
    for (SInt32 i = entries - 1; i >= 0; --i)
        if (ofclass(loadentry<spot>(list, i), cls)) return answer(i, index);
    return errnopart;
}

SInt16 getspotoff(Handle list, UInt16 cls, const formpart* selector, SInt16* index) {
    const SInt32 n = countspots(list, cls);
    switch (selector->kind) {
    case sellast: return getlastspotoff(list, cls, spotcount(list), index);
    // For an even count this takes the later of the two middle parts: 4 gives 3, and 5 gives 3 as
    // well. With no parts it asks for number 1, which is not found.
    case selmiddle: return getspotbynum(list, cls, n / 2 + 1, index);
    case selany: {
        // An empty class is answered before the draw, so that a random number is only asked for
        // from a range holding at least 1.
        if (n < 1) return errnopart;
        SInt32 r = 1;
        randomrange(n, &r);
        return getspotbynum(list, cls, r, index);
    }
    case selnumber: return getspotbynum(list, cls, selector->value, index);
    case selid: return getspotbyid(list, cls, UInt32(selector->value), index);
    case selname: {
        Str255 name;
        handtostring(selector->name, name);
        return getspotbyname(list, cls, name, index);
    }
    default: return 0;
    }
}

SInt16 viewiota(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* count, formpart* selector) {
    *count = 0;
    *selector = formpart{};
    if (tokens[0].token != tkobject) return errsyntax;
    SInt32 used = 0;
    if (SInt16 err = viewselector(h, tokens + 1, text, vars, &used, selector)) return err;
    *count = used + 1;
    return 0;
}

SInt32 countiotas(const objread* ref) {
    std::vector<embedded> objects;
    if (!fieldobjects(ref, &objects)) return 0;
    SInt32 n = 0;
    for (const embedded& e : objects) n += e.isiota;
    return n;
}

SInt16 getiotabynum(const objread* ref, SInt32 n, SInt16* index) {
    return findiota(ref, index, [n](const embedded&, SInt32 seen) { return seen == n; });
}

SInt16 getiotabyid(const objread* ref, UInt32 id, SInt16* index) {
    return findiota(ref, index, [id](const embedded& e, SInt32) { return e.id == id; });
}

SInt16 getiotabyname(const objread* ref, ConstStr255Param name, SInt16* index) {
    return findiota(ref, index, [name](const embedded& e, SInt32) { return myequalstring(e.name, name) != 0; });
}

SInt16 getiotaoff(const objread* ref, const formpart* selector, SInt16* index) {
    switch (selector->kind) {
    // The count doubles as the number of the last object. With no field objects it is 0, which
    // matches nothing because counting starts at 1.
    case sellast: return getiotabynum(ref, countiotas(ref), index);
    case selmiddle: return getiotabynum(ref, countiotas(ref) / 2 + 1, index);
    case selany: {
        SInt32 n = countiotas(ref);
        if (n < 1) return errnoiota;
        SInt32 r = 1;
        randomrange(n, &r);
        return getiotabynum(ref, r, index);
    }
    case selnumber: return getiotabynum(ref, selector->value, index);
    case selid: return getiotabyid(ref, UInt32(selector->value), index);
    case selname: {
        Str255 name;
        handtostring(selector->name, name);
        return getiotabyname(ref, name, index);
    }
    default: return 0;
    }
}

// The inverse of getiotabynum: it counts field objects up to and including the index. With a field
// object, another object and a field object, index 2 gives number 2.
SInt32 iotanumber(const objread* ref) {
    std::vector<embedded> objects;
    const SInt32 index = ref->itemindex;
    if (!fieldobjects(ref, &objects) || index < 0 || index >= SInt32(objects.size()) ||
        !objects[std::size_t(index)].isiota)
        return 0;
    SInt32 n = 0;
    for (SInt32 i = 0; i <= index; ++i) n += objects[std::size_t(i)].isiota;
    return n;
}

bool iotaat(const objread* ref, SInt32 index, UInt32* id, StringPtr name) {
    std::vector<embedded> objects;
    if (!fieldobjects(ref, &objects) || index < 0 || index >= SInt32(objects.size())) return false;
    const embedded& e = objects[std::size_t(index)];
    if (!e.isiota) return false;
    *id = e.id;
    // Copies the length byte and the characters in use only, so name needs room for as many as 256
    // bytes.
    std::memcpy(name, e.name, std::size_t(e.name[0]) + 1);
    return true;
}
