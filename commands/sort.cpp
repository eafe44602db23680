// sort: the cards of the current window reordered by a key evaluated on each
// card (text, numeric, dateTime or international), stable both ways. A key
// that is one field's text, or a chunk of it with literal chunk numbers, is
// read from the cards' stored records; any other key goes to each card.
#include "card/cardwindow.h"
#include "card/fieldactivation.h"
#include "card/navigation.h"
#include "commands/dates.h"
#include "commands/sort.h"
#include "commands/storedcards.h"
#include "commands/syscom.h"
#include "files/forms.h"
#include "foundation/chartables.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/eventqueue.h"
#include "foundation/nomemory.h"
#include "foundation/tokens.h"
#include "platform/collation.h"
#include "platform/memory.h"
#include "platform/quickdraw.h"
#include "platform/windows.h"
#include "script/chunks.h"
#include "script/destination.h"
#include "script/eval.h"
#include "script/operands.h"
#include "script/partlookup.h"
#include "script/run.h"
#include "shell/windowlist.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/partpredicates.h"
#include "storage/recfields.h"
#include "storage/vir.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

std::string keytext(const fred* value) {
    Handle h{};
    if (fredtotexthand(value, &h) || !h) return {};
    const SInt32 n = SInt32(GetHandleSize(h));
    std::string s(reinterpret_cast<const char*>(derefread(h)), std::size_t(n));
    DisposeHandle(h);
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return s;
}

// Brings the port's pen level to -1 and answers the level it had.
SInt16 hidepen(GrafPortRecord* port) {
    if (!port) return -1;
    const SInt16 old = port->pnVis;
    if (old >= 0) {
        while (port->pnVis >= 0) HidePen();
    } else {
        while (port->pnVis < -1) ShowPen();
    }
    return old;
}

// The key of the card at index from its value; false when memory is short
// for its text.
bool makekey(fred* value, int mode, UInt32 index, sortkey* k) {
    k->index = index;
    if (mode == tknumeric) {
        if (fredtodouble(value, &k->number)) k->number = 0;
    } else if (mode == tkdatetime) {
        Str255 s;
        fredtotext(value, s);
        SInt64 secs = 0;
        k->date = s[0] && getlongdatetime(value, &secs) == 0 ? secs : std::numeric_limits<SInt64>::min();
    } else {
        k->text = keytext(value);
        if (nomemory(std::int64_t(k->text.size()))) return false;
    }
    return true;
}

// A key that is one field's text, named by its owner and a literal number,
// ID or name ("bkgnd field 1", "card field "Total"", "field id 4") and
// nothing more: the same field's text on every card, which the stored
// records give without going to each card.
struct fieldkey {
    UInt16 owner = 0;
    formpart selector{};
    ~fieldkey() { disposeformpart(&selector); }
};

bool plainfieldkey(hier* path, atom* a, const UInt8* text, Handle vars, fieldkey* key) {
    SInt32 i = 0;
    if (a[i].token == tkcard || a[i].token == tkbackground) ++i;
    if (a[i].token != tkfield) return false;
    ++i;
    if (a[i].token == tkid) ++i;
    if (a[i].token != tknumber && a[i].token != tkstring) return false;
    if (!atend(a[i + 1].token)) return false;
    SInt32 used = 0;
    UInt16 cls = 0;
    return viewspot(path, a, text, vars, &used, &key->owner, &cls, &key->selector) == 0 && cls == partfield &&
           used == i + 1;
}

// A key that is a chunk of one field ("word 4 of bkgnd field 1", "the last
// item of line 2 of card field "Log""): chunks named by ordinals other
// than "any" or by number literals, which read the same on every card. The
// selectors as the evaluator keeps them, one per kind (a kind named twice
// keeps the last).
struct chunkkey {
    chunkdesc set[4] = {};
    bool given = false;
};


// A selector whose numbers are literals: "line 2 of", "char 1 to 3 of",
// "last word of" (tokens used, or 0).
SInt32 literalselector(const atom* a) {
    if (isordinal(a[0].token)) return a[0].token != tkany && ischunkword(a[1].token) && a[2].token == tkof ? 3 : 0;
    if (!ischunkword(a[0].token) || a[1].token != tknumber) return 0;
    if (a[2].token == tkof) return 3;
    return a[2].token == tkto && a[3].token == tknumber && a[4].token == tkof ? 5 : 0;
}

// Reads the chunk selectors in front of the key as the evaluator reads
// them, when every one is literal; count = tokens used (0 when there is no
// chunk). False for selectors the evaluator reads differently on each card
// or could not read.
bool literalchunks(hier* path, atom* a, const UInt8* text, Handle vars, SInt32* count, chunkkey* key) {
    SInt32 c = 0;
    for (;;) {
        // A "the" in front of an ordinal chunk belongs to the selector.
        const SInt32 the = a[c].token == tkthe && isordinal(a[c + 1].token) && ischunkword(a[c + 2].token);
        atom* k = a + c + the;
        const int kind = isordinal(k->token) ? k[1].token : k->token;
        if (!ischunkword(kind)) break;
        const SInt32 shape = literalselector(k);
        SInt32 used = 0;
        chunkdesc d{};
        if (!shape || buildchunk(path, k, text, vars, &used, &d) || used != shape) return false;
        key->set[kind - tkfirstchunk] = d;
        key->given = true;
        c += the + used;
    }
    *count = c;
    return true;
}

// Cuts the key's chunk from each card's field text with the evaluator's own
// routine. The text is copied into one value kept from card to card (the
// chunk code's marks of it lapse at each rewrite); the chunk becomes a new
// value as the evaluator makes one, inline when short.
class keycutter {
public:
    explicit keycutter(const chunkkey& key) : key_(key) {}
    ~keycutter() { disposfred(&whole_); }
    keycutter(const keycutter&) = delete;
    keycutter& operator=(const keycutter&) = delete;
    // The key's value of the text (the text itself when no chunk is given);
    // nonzero when memory is short.
    SInt16 cut(const UInt8* bytes, SInt32 length, fred* value);

private:
    const chunkkey& key_;
    fred whole_{};
};

SInt16 keycutter::cut(const UInt8* bytes, SInt32 length, fred* value) {
    if (!key_.given) return charstonewfred(bytes, UInt32(length), value);
    if (whole_.format != fredhand || !whole_.text) {
        disposfred(&whole_);
        if (SInt16 err = charstonewfred(bytes, UInt32(length), &whole_)) return err;
    } else {
        SetHandleSize(whole_.text, length);
        if (MemError()) return errnomemory;
        if (length) std::memcpy(deref(whole_.text), bytes, std::size_t(length));
    }
    SInt32 start = 0, end = length;
    for (SInt16 kind = tkfirstchunk; kind <= tklastchunk; ++kind) {
        const chunkdesc& d = key_.set[kind - tkfirstchunk];
        if (d.mode != chunknone) chunkset(&whole_, &d, kind, &start, &end);
    }
    const UInt8* p = derefread(whole_.text);
    const SInt32 n = end - start;
    if (n > 255) return charstonewfred(p + start, UInt32(n), value);
    Str255 s;
    s[0] = UInt8(n);
    if (n) std::memcpy(s + 1, p + start, std::size_t(n));
    return stringtonewfred(s, value);
}

// What reading a field key from the stored records found.
enum class storedkeys { done, cancelled, elsewhere };

// The keys of every card read from their stored records, the status as the
// visiting loop sets it, and the position of the last card read (where the
// visit would have stopped). Anything the visit might read differently (a
// list field, a card whose records cannot be read) answers elsewhere, and
// the caller visits the cards instead.
storedkeys keysfromrecords(const fieldkey& key, const chunkkey& chunks, SInt32 count, int mode,
                           std::vector<sortkey>* keys, SInt16* status, SInt32* reached) {
    const windloc& w = mainglobals.curwind;
    std::vector<word> entries;
    if (nomemory(std::int64_t(count) * SInt32(sizeof(word))) || getwords(w.proj, w.wind, &entries) ||
        entries.size() < std::size_t(count))
        return storedkeys::elsewhere;
    keycutter cutter(chunks);
    for (SInt32 i = 0; i < count; ++i) {
        *reached = i + 1;
        storedcard card;
        if (!card.take(i + 1, entries[std::size_t(i)])) return storedkeys::elsewhere;
        const windloc& l = card.location();
        const Handle list = key.owner == objcard ? l.cardspots : l.backspots;
        SInt16 index = -1;
        fred value{};
        if (getspotoff(list, partfield, &key.selector, &index) == 0) {
            spot part{};
            const UInt8* bytes = nullptr;
            SInt32 length = 0;
            if (!getspot(list, index, &part) || islist(&part) || !fieldbytes(part, &bytes, &length))
                return storedkeys::elsewhere;
            if (cutter.cut(bytes, length, &value)) {
                *status = errsortmemory;
                return storedkeys::cancelled;
            }
            if (*status == errsortunfinished) *status = 0;
        } else {
            (void)textonewfred("", &value);  // an empty text asks for no room
        }
        sortkey k;
        const bool kept = makekey(&value, mode, UInt32(i), &k);
        disposfred(&value);
        if (!kept) {
            *status = errsortmemory;
            return storedkeys::cancelled;
        }
        keys->push_back(std::move(k));
        if (SInt16 err = isabort(0)) {
            *status = err;
            return storedkeys::cancelled;
        }
    }
    return storedkeys::done;
}

} // namespace

int sorttexts(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int d = int(lowertable[UInt8(a[i])]) - int(lowertable[UInt8(b[i])]);
        if (d) return d;
    }
    return int(a.size()) - int(b.size());
}

void sortkeys(std::vector<sortkey>& keys, int mode, bool descending) {
    const int sign = descending ? -1 : 1;
    auto byindex = [](const sortkey& a, const sortkey& b) { return a.index < b.index; };
    switch (mode) {
    case tknumeric:
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const double d = (a.number - b.number) * sign;
            if (d == 0) return byindex(a, b);
            return !(d > 0);  // a difference that is not a number counts as less
        });
        break;
    case tkdatetime:
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            if (a.date == b.date) return byindex(a, b);
            return (a.date < b.date) == (sign > 0);
        });
        break;
    case tkintl:
        // Each text's collation key made once; the keys compare as the texts.
        for (sortkey& k : keys)
            k.text = collationkey(reinterpret_cast<const UInt8*>(k.text.data()),
                                  SInt32(std::min<std::size_t>(k.text.size(), 255)));
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const int c = a.text.compare(b.text) * sign;
            return c ? c < 0 : byindex(a, b);
        });
        break;
    default:
        // Each text folded once; the folded texts compare byte by byte as
        // sorttexts compares the texts.
        for (sortkey& k : keys)
            for (char& c : k.text) c = char(lowertable[UInt8(c)]);
        std::sort(keys.begin(), keys.end(), [&](const sortkey& a, const sortkey& b) {
            const int c = a.text.compare(b.text) * sign;
            return c ? c < 0 : byindex(a, b);
        });
        break;
    }
}

SInt16 comsort(hier* path, atom* atoms, const UInt8* text, Handle vars) {
    windloc& w = mainglobals.curwind;
    if (!w.proj || islocked(w.proj) || nodiskspace(w.proj, 40000)) return 0;
    ++mainglobals.newserial;
    atom* a = atoms + 1;
    bool descending = false;
    if (a->token == tkascending || a->token == tkdescending) descending = (a++)->token == tkdescending;
    int mode = tktext;
    if (a->token == tktext || a->token == tknumeric || a->token == tkdatetime || a->token == tkintl) mode = (a++)->token;
    if (a->token != tkby) return errnoby;
    ++a;

    const SInt16 locked = mainglobals.lockmessages;
    mainglobals.lockmessages = 1;
    GrafPtr saved;
    GetPort(&saved);
    GrafPtr port = w.window ? GrafPtr(GetWindowPort(w.window)) : GrafPtr{};
    if (port) SetPort(port);
    GrafPortRecord* pen = port ? GetPortRecord(port) : nullptr;
    const SInt16 level = hidepen(pen);

    const SInt32 count = SInt32(windowrecord(w).cardcount);
    std::vector<sortkey> keys;
    SInt16 status = errsortunfinished;
    if (nomemory(std::int64_t(count) * 12 + 20000)) {
        status = errsortmemory;
    } else {
        keys.reserve(std::size_t(count));
        fieldkey key;
        chunkkey chunks;
        SInt32 chunked = 0;
        bool visit = true;
        if (literalchunks(path, a, text, vars, &chunked, &chunks) &&
            plainfieldkey(path, a + chunked, text, vars, &key)) {
            // The current card's texts reach its records first, as leaving it would.
            putdownwerecs(w.cardspots, 0);
            putdownwerecs(w.backspots, 0);
            savebacktexts(w);
            SInt32 reached = 0;
            const storedkeys read = keysfromrecords(key, chunks, count, mode, &keys, &status, &reached);
            restorebacktexts(w);
            visit = read == storedkeys::elsewhere;
            if (visit) {
                keys.clear();
                status = errsortunfinished;
            } else if (reached > 0) {
                // The window ends where visiting would have left it: on the
                // card the reading stopped at, the last card when every key
                // was read. The closing go to card 1 leaves that card.
                form stop{};
                stop.card.kind = selnumber;
                stop.card.value = reached;
                if (SInt16 err = gotowindow(&stop); err && err != statmoved) status = err;
                disposeform(&stop);
            }
        }
        for (SInt32 i = 0; visit && i < count; ++i) {
            form destination{};
            destination.card.kind = selnext;
            destination.card.value = i;
            SInt16 err = gotowindow(&destination);
            disposeform(&destination);
            if (!err) err = isabort(0);
            if (err) {
                status = err;
                break;
            }
            fred value{};
            SInt32 used = 0;
            const bool failed = expression(path, a, text, vars, &used, &value) != 0;
            if (failed) (void)textonewfred("", &value);  // an empty text asks for no room
            else if (atend(a[used].token) && status == errsortunfinished) status = 0;
            sortkey k;
            const bool kept = makekey(&value, mode, UInt32(i), &k);
            disposfred(&value);
            if (!kept) {
                status = errsortmemory;
                break;
            }
            keys.push_back(std::move(k));
        }
    }

    if (pen && level < -1)
        while (pen->pnVis > level) HidePen();
    SetPort(saved);
    mainglobals.lockmessages = locked;
    if (status) {
        drawedit(&w, nullptr);
        return status == statmoved ? 0 : status;
    }

    sortkeys(keys, mode, descending);
    if (nomemory(std::int64_t(count) * 64)) return errsortmemory;
    std::vector<word> old;
    if (int err = getwords(w.proj, w.wind, &old)) return SInt16(err);
    if (old.size() < std::size_t(count)) return 1;  // as reading the missing word answers
    std::vector<word> sorted;
    sorted.reserve(old.size());
    for (const sortkey& k : keys) sorted.push_back(old[k.index]);
    if (int err = putwords(w.proj, w.wind, sorted)) return SInt16(err);
    // The card shown stands at its new place: going to card 1 leaves it from
    // there (its directory entry is brought up to date at that place), and
    // when it is card 1 itself it stays.
    for (std::size_t n = 0; n < sorted.size(); ++n)
        if (sorted[n].card == UInt32(w.cardrec)) {
            w.cardpos = SInt32(n + 1);
            if (w.window) (void)putwind(w.window, &w);  // the window list's copy follows
            break;
        }

    form first{};
    first.card.kind = selnumber;
    first.card.value = 1;
    SInt16 err = gotowindow(&first);
    disposeform(&first);
    return err == statmoved ? 0 : err;
}
