// Double-byte text and text search.
#include "script/textsearch.h"

#include "foundation/atom.h"
#include "foundation/chartables.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/numformat.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/chunks.h"
#include "script/context.h"
#include "script/eval.h"
#include "state/mainglobals.h"
#include "textengine/we.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Double-byte mode read at each call.
bool doublebyte() { return twobytemode(); }

// Number of two-byte characters in [0, offset) of the text.
SInt32 pairsbefore(const UInt8* p, SInt32 size, SInt32 offset) {
    // Walks from the first byte, because a byte's role in a pair depends on what precedes it; p
    // must therefore start on a character boundary. A pair that begins before offset counts even
    // when offset falls inside it.
    SInt32 pairs = 0;
    for (SInt32 i = 0; i < offset && i < size;) {
        SInt32 n = charbytes(p, i, size);
        if (n == 2) ++pairs;
        i += n;
    }
    return pairs;
}

// Byte offset of the character at a 0-based character position.
SInt32 byteofchar(const UInt8* p, SInt32 size, SInt32 position) {
    SInt32 i = 0;
    // Steps over position characters; a position past the end gives size, and zero or a negative
    // one gives 0. With one pair followed by "a", position 1 is byte 2.
    for (; position > 0 && i < size; --position) i += charbytes(p, i, size);
    return std::min(i, size);
}

const UInt8* bytesof(fred* v, SInt32* size) {
    // A value whose format lies below fredhand is turned into a string in place, so the caller's
    // value changes. This must come before the size and address are read, since both describe the
    // formatted text.
    if (v->format < fredhand) formatfred(v, fredstring);
    *size = getfredsize(v);
    return fredaddr(v);
}

// True when the two-byte delimiter stands at i of the text.
bool pairat(const UInt8* p, SInt32 i, SInt32 end, UInt16 d) {
    // The bound on i + 1 keeps the second byte inside the range, so a delimiter cut off by end
    // does not match.
    return i + 1 < end && p[i] == UInt8(d >> 8) && p[i + 1] == UInt8(d & 0xFF);
}

// Lines or items split at a two-byte delimiter.
void cutpairs(const UInt8* p, UInt16 d, SInt32 from, SInt32 to, SInt32* start, SInt32* end) {
    // Narrows *start and *end to pieces from through to, and leaves in interp().chunk what a
    // caller needs to add or delete a piece.
    SInt32 s = *start, e = *end;
    if (s >= e) {
        *start = e;
        // An empty range holds no delimiters, so reaching piece from takes from - 1 new ones.
        interp().chunk.addcount = from - 1;
        return;
    }
    SInt32 i = s, need = from - 1;
    while (need > 0 && i < e) {
        if (pairat(p, i, e, d)) {
            i += 2;
            --need;
        } else {
            i += charbytes(p, i, e);
        }
    }
    // The text ran out before piece from. With one delimiter present and from 4, need drops from 3
    // to 2, and those two are still to be added.
    if (need > 0) {
        *start = e;
        interp().chunk.addcount = need;
        return;
    }
    *start = i;
    // Stays -1 when the pieces run to the end of the range with no delimiter after them; it
    // becomes 1 once a closing delimiter is found.
    interp().chunk.delcount = -1;
    // n counts the delimiters up to the one that closes the range. For pieces 2 to 3 of aDbDcDd,
    // with D a two-byte delimiter, n starts at 2, the D after b lowers it to 1, and the D after c
    // ends the range at byte 7. A to below from is treated as a single piece.
    for (SInt32 n = std::max<SInt32>(to - from, 0) + 1; i < e;) {
        if (pairat(p, i, e, d)) {
            if (--n == 0) {
                *end = i;
                interp().chunk.delcount = 1;
                return;
            }
            i += 2;
        } else {
            i += charbytes(p, i, e);
        }
    }
}

SInt32 countpairs(const UInt8* p, SInt32 s, SInt32 e, UInt16 d, bool items) {
    // Lines: one more unless the text ends in the delimiter. Items: one more
    // when something other than word and line delimiters follows the last one.
    SInt32 n = 0, lastother = -1, lastdelim = -1;
    const UInt16 w = mainglobals.worddel, l = mainglobals.linedel;
    for (SInt32 i = s; i < e;) {
        SInt32 k = charbytes(p, i, e);
        UInt16 c = k == 2 ? UInt16(p[i] << 8 | p[i + 1]) : p[i];
        // Only whole characters are compared, so a trail byte followed by a lead byte cannot pass
        // for the delimiter.
        if (c == d) {
            ++n;
            lastdelim = i;
        } else if (!items || (c != (w > 255 ? w : (w & 0xFF)) && c != (l > 255 ? l : (l & 0xFF)))) {
            lastother = i;
        }
        i += k;
    }
    // The positions of the last delimiter and the last other character decide the final piece: aDb
    // gives 1 + 1 = 2 lines, aD gives 1. An empty range would give 1 line, which is why
    // intlcountchar returns earlier for it.
    if (!items) return n + (lastdelim >= 0 && lastother < lastdelim ? 0 : 1);
    return n + (lastother > lastdelim ? 1 : 0);
}

bool matchat(const UInt8* text, const UInt8* pattern, SInt32 length) {
    return equalchars(text, pattern, length) != 0;
}

// Releases the values of funoffs on every path.
struct owned {
    // Starts value-initialized, so the destructor has a defined value to dispose even when
    // expression fails before storing a result.
    fred v{};
    ~owned() { disposfred(&v); }
};

} // namespace

// --- chunks of double-byte text -------------------------------------------------------

bool oneword(const UInt8* text, SInt32 length, SInt32* advance, SInt32* skip) {
    const UInt16 w = mainglobals.worddel, l = mainglobals.linedel;
    // The two-byte scan is needed only when at least one of the two delimiters is wide; otherwise
    // the single-byte routine does the work.
    if (!doublebyte() || (w < 256 && l < 256)) return domestoneword(text, length, advance, skip);
    // Answers the delimiter's width in bytes, or 0 for none, so the result serves both as the test
    // and as the step.
    auto isdelim = [&](SInt32 i) {
        for (UInt16 d : {w, l}) {
            if (d > 255 ? pairat(text, i, length, d) : text[i] == d) return d > 255 ? 2 : 1;
        }
        return 0;
    };
    // Both results are measured from the start of text. With a two-byte word delimiter D, DabD
    // gives skip 2 and advance 4.
    SInt32 i = 0;
    for (int k; i < length && (k = isdelim(i));) i += k;
    *skip = i;
    // Nothing but delimiters, or empty text: all of it is consumed and no word is reported.
    if (i == length) {
        *advance = length;
        return false;
    }
    // A quoted word keeps its word delimiters and includes both quotes. A line delimiter or the
    // end of the text closes it when the second quote is absent.
    if (text[i] == '"') {
        SInt32 j = i + 1;
        while (j < length && text[j] != '"' && !(l > 255 ? pairat(text, j, length, l) : text[j] == l))
            j += charbytes(text, j, length);
        if (j < length && text[j] == '"') ++j;
        *advance = std::min(j, length);
        return true;
    }
    SInt32 j = i;
    while (j < length && !isdelim(j)) j += charbytes(text, j, length);
    *advance = std::min(j, length);
    return true;
}

SInt32 intlcountchar(fred* value, SInt32 start, SInt32 end, SInt16 kind) {
    SInt32 size;
    const UInt8* p = bytesof(value, &size);
    // end is clamped first because start is then limited by it; the scans below rely on 0 <= start
    // <= end <= size.
    end = std::clamp(end, SInt32(0), size);
    start = std::clamp(start, SInt32(0), end);
    if (start == end) return 0;
    switch (kind) {
    case tkchar:
        // Each pair takes two bytes but is one character, so bytes less pairs gives the
        // characters.
        return (end - start) - (pairsbefore(p + start, end - start, end - start));
    case tkline:
        if (mainglobals.linedel > 255) return countpairs(p, start, end, mainglobals.linedel, false);
        break;
    case tkitem:
        if (mainglobals.itemdel > 255) return countpairs(p, start, end, mainglobals.itemdel, true);
        break;
    default:
        break;
    }
    return domestcountchar(value, start, end, kind);
}

void intlchunkchar(fred* value, SInt32 from, SInt32 to, SInt32* start, SInt32* end, SInt16 kind) {
    const bool fieldtext = value->kind == fredborrowed && value->format == fredhand;
    const UInt16 delimiter = kind == tkline ? mainglobals.linedel : mainglobals.itemdel;
    // Only characters outside field text, and lines or items with a wide delimiter, are cut here.
    // Everything else, and from 0, goes to the single-byte routine.
    if (from == 0 || (kind == tkchar && fieldtext) || kind == tkword ||
        ((kind == tkline || kind == tkitem) && delimiter < 256)) {
        domestchunkchar(value, from, to, start, end, kind);
        // Recounts the delimiters to delete with a word in whole pairs: two wide delimiters
        // standing right after the word give 2.
        if (kind == tkword && from != 0 && mainglobals.worddel > 255 && interp().chunk.delcount > 0) {
            SInt32 size, n = 0;
            const UInt8* p = bytesof(value, &size);
            for (SInt32 i = *end; pairat(p, i, size, mainglobals.worddel); i += 2) ++n;
            interp().chunk.delcount = n;
        }
        return;
    }
    SInt32 size;
    const UInt8* p = bytesof(value, &size);
    *end = std::clamp(*end, SInt32(0), size);
    *start = std::clamp(*start, SInt32(0), *end);
    if (kind == tkline || kind == tkitem) {
        cutpairs(p, delimiter, from, to, start, end);
        return;
    }
    if (kind != tkchar) return;
    const SInt32 s = *start, e = *end;
    SInt32 i = s;
    // Steps over the from - 1 characters before the chunk. When they use up the range, the result
    // is an empty chunk at its end.
    for (SInt32 k = 1; k < from && i < e; ++k) i += charbytes(p, i, e);
    if (i >= e) {
        *start = e;
        return;
    }
    *start = i;
    // Takes to - from + 1 characters, stopping early at the range's end; a to below from leaves an
    // empty chunk at *start.
    for (SInt32 k = from; k <= to && i < e; ++k) i += charbytes(p, i, e);
    *end = std::min(i, e);
}

// --- searching ---------------------------------------------------------------------------

SInt32 stringoff(const UInt8* text, SInt32 textlength, const UInt8* pattern, SInt32 patternlength) {
    if (!doublebyte()) return domeststringoff(text, textlength, pattern, patternlength);
    // An empty pattern is found at position 1, even in empty text.
    if (patternlength <= 0) return 1;
    if (textlength < patternlength) return 0;
    SInt32 pairs = 0;
    // Advances by whole characters, so a match cannot begin on the trail byte of a pair.
    for (SInt32 i = 0; i + patternlength <= textlength;) {
        // Turns the byte offset into a 1-based character position: after two pairs, i is 4 and
        // pairs is 2, giving 3.
        if (matchat(text + i, pattern, patternlength)) return i - pairs + 1;
        SInt32 n = charbytes(text, i, textlength);
        if (n == 2) ++pairs;
        i += n;
    }
    return 0;
}

SInt16 stringinstring(const UInt8* text, SInt32 textlength, const UInt8* pattern, SInt32 patternlength,
                      SInt16 mode) {
    // The mode sets which ends of a match must be boundaries: neither, both, or for mode 0 just
    // the start. Any other mode finds nothing. tempbeg and tempend are byte offsets and are
    // written only on a match.
    const bool anywhere = mode == tkchars || mode == tkstringword;
    const bool whole = mode == tkword || mode == tkwhole;
    if (!anywhere && !whole && mode != 0) return 0;
    if (patternlength > textlength || patternlength <= 0) return 0;
    const std::uint8_t cls = wordchar[pattern[0]];
    const bool twobyte = doublebyte();
    for (SInt32 i = 0; i + patternlength <= textlength; i += twobyte ? charbytes(text, i, textlength) : 1) {
        // A start is a boundary when the byte before it has a different wordchar class from the
        // pattern's first byte. If letters share a class, "cat" is passed over in "concat".
        if (!anywhere && i > 0 && wordchar[text[i - 1]] == cls) continue;
        if (!matchat(text + i, pattern, patternlength)) continue;
        SInt32 after = i + patternlength;
        if (whole && after < textlength && wordchar[text[after]] == cls) continue;
        interp().chunk.tempbeg = i;
        if (mode == 0) {
            // The match is the run of characters of the pattern's first
            // class: the whole word a pattern begins, and for a pattern
            // that holds a character of the other class, only its first run.
            SInt32 j = i;
            while (j < textlength && wordchar[text[j]] == cls) ++j;
            interp().chunk.tempend = j;
        } else {
            interp().chunk.tempend = after;
        }
        return 1;
    }
    return 0;
}

SInt16 funoffs(hier* path, atom* tokens, const UInt8* text, Handle vars, SInt32* count, fred* value) {
    // c indexes the current token; a leading "the" moves the function's name, and all that
    // follows, along by one.
    SInt32 c = tokens->token == tkthe ? 1 : 0;
    const bool lines = tokens[c].token == tklineoffset;
    if (tokens[c + 1].token != tkleftparen) return errnoparen;
    c += 2;
    owned pattern, target;
    SInt32 used;
    if (SInt16 err = expression(path, tokens + c, text, vars, &used, &pattern.v)) return err;
    c += used;
    if (tokens[c].token != tkcomma) return errnocomma;
    ++c;
    if (SInt16 err = expression(path, tokens + c, text, vars, &used, &target.v)) return err;
    c += used;
    SInt32 skip = 0;
    if (tokens[c].token == tkcomma) {
        ++c;
        // The optional third argument is disposed at the end of this block, once its number is in
        // skip.
        owned third;
        if (SInt16 err = expression(path, tokens + c, text, vars, &used, &third.v)) return err;
        c += used;
        if (SInt16 err = fredtolong(&third.v, &skip)) return err;
    }
    if (tokens[c].token != tkrightparen) return errnoclose;
    *count = c + 1;

    SInt32 plen, tlen;
    const UInt8* p = bytesof(&pattern.v, &plen);
    const UInt8* t = bytesof(&target.v, &tlen);
    SInt32 result = 0;
    if (lines) {
        const UInt8 l = static_cast<UInt8>(mainglobals.linedel & 0xFF);
        SInt32 from = 0;
        bool present = true;
        // Moves from past skip line delimiters. Too few of them means the search has no starting
        // line, and the result stays 0.
        for (SInt32 k = 0; k < skip; ++k) {
            const void* q = from < tlen ? std::memchr(t + from, l, std::size_t(tlen - from)) : nullptr;
            if (!q) {
                present = false;
                break;
            }
            from = static_cast<SInt32>(static_cast<const UInt8*>(q) - t) + 1;
        }
        if (present) {
            SInt32 at = domeststringoff(t + from, tlen - from, p, plen);
            // Counts the delimiters up to the match, so the line number is relative to the skipped
            // lines. For "c" in three lines a, b, c the result is 3, and with one line skipped it
            // is 2.
            if (at > 0) result = static_cast<SInt32>(std::count(t + from, t + from + at, l)) + 1;
        }
    } else {
        skip = std::clamp(skip, SInt32(0), tlen);
        if (!doublebyte()) {
            result = domeststringoff(t + skip, tlen - skip, p, plen);
        } else {
            SInt32 index = 1;
            // index counts characters from the starting point while i moves in bytes, so the
            // result is relative to skip, as it is in the single-byte branch.
            for (SInt32 i = skip; i <= tlen; i += charbytes(t, i, tlen), ++index) {
                if (i + plen <= tlen && matchat(t + i, p, plen)) {
                    result = index;
                    break;
                }
                if (i == tlen) break;
            }
        }
    }
    return longtonewfred(result, value);
}

// --- lengths and selections ------------------------------------------------------------------

void readlength(fred* value) {
    // Replaces the value by its own length. The count has to be finished before disposfred, since
    // p points into the value's text.
    SInt32 n;
    if (!doublebyte()) {
        n = getfredsize(value);
    } else {
        SInt32 size;
        const UInt8* p = bytesof(value, &size);
        n = size - pairsbefore(p, size, size);
    }
    disposfred(value);
    longtonewfred(n, value);
}

SInt32 getglyphcount(Handle text) {
    // A handle with no data counts as zero characters.
    const UInt8* p = deref(text);
    if (!p) return 0;
    SInt32 size = static_cast<SInt32>(GetHandleSize(text));
    return size - pairsbefore(p, size, size);
}

void selectext(SInt32 start, SInt32 end, SInt16 where) {
    WEReference we = mainglobals.fieldwe;
    if (!we) return;
    // start and end arrive as character positions, but the text engine selects by byte offsets, so
    // each is converted from the beginning of the text.
    if (doublebyte()) {
        Handle text = WEGetText(we);
        const UInt8* p = deref(text);
        SInt32 size = p ? static_cast<SInt32>(GetHandleSize(text)) : 0;
        start = p ? byteofchar(p, size, start) : start;
        end = p ? byteofchar(p, size, end) : end;
    }
    if (where == tkafter) WESetSelection(end, end, we);
    else if (where == tkbefore) WESetSelection(start, start, we);
    else WESetSelection(start, end, we);
    WEUpdate(RgnHandle(), we);
}

void selectedchunkstr(char* out) {
    // Without a field the offsets stay 0 and the text is "char 1 to 0 of ".
    SInt32 start = 0, end = 0;
    WEReference we = mainglobals.fieldwe;
    if (we) WEGetSelection(&start, &end, we);
    if (we && doublebyte()) adjustclickchunk(&start, &end, WEGetText(we));
    // Offsets lie between characters, so only start gains 1: a selection from 3 to 5 reads "char 4
    // to 5 of ". out must have room for 40 bytes.
    std::snprintf(out, 40, "char %ld to %ld of ", long(start) + 1, long(end));
}

void adjustclickchunk(SInt32* start, SInt32* end, Handle text) {
    if (!doublebyte()) return;
    // Converts byte offsets to character offsets by taking off the pairs before each one. With a
    // pair followed by "a", selecting the "a" turns 2 and 3 into 1 and 2.
    const UInt8* p = deref(text);
    if (!p) return;
    SInt32 size = static_cast<SInt32>(GetHandleSize(text));
    *start -= pairsbefore(p, size, *start);
    *end -= pairsbefore(p, size, *end);
}

namespace {

// The message for a typed byte, holding a lead byte until its trail byte.
void keymessage(char* out, const char* word, UInt8 key, UInt8& held) {
    auto literal = [&](const char* chars) { std::sprintf(out, "%s \"%s\"", word, chars); };
    if (doublebyte()) {
        // Tested before the lead-byte check because the ranges overlap: after a held lead byte,
        // 0x81 completes the pair instead of starting another.
        if (held && key >= 0x40 && key <= 0xFC) {
            const char pair[3] = {static_cast<char>(held), static_cast<char>(key), 0};
            held = 0;
            return literal(pair);
        }
        if ((key >= 0x81 && key <= 0x9F) || (key >= 0xE0 && key <= 0xEA)) {
            // An empty message tells the caller there is nothing to send until the next byte
            // arrives.
            held = key;
            *out = 0;
            return;
        }
        // A held lead byte followed by a byte that cannot complete it is dropped, and the new byte
        // is sent alone.
        held = 0;
    }
    // A quote or a return inside quotes would end the literal: name them instead.
    if (key == '"') return static_cast<void>(std::sprintf(out, "%s quote", word));
    if (key == 13) return static_cast<void>(std::sprintf(out, "%s return", word));
    const char one[2] = {static_cast<char>(key), 0};
    literal(one);
}

// Each message keeps its own held byte between calls, so a lead byte seen by one is not paired
// with a trail byte seen by the other.
UInt8 firstchar = 0;   // held lead byte of keyStroke
UInt8 firstcharf = 0;  // held lead byte of keyInField

} // namespace

void keystrokestr(char* out, UInt8 key) { keymessage(out, "keyStroke", key, firstchar); }
void keyinfieldstr(char* out, UInt8 key) { keymessage(out, "keyInField", key, firstcharf); }
