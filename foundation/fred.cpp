/*
 * Fills, copies and releases value records in which the format tells where the value is and the
 * kind tells what a release does. Short texts sit inside the record, longer ones in a text handle.
 * The routines for new temporaries start an owned record afresh, while the filling routines change
 * the value of an existing record and keep its kind. A working copy writes its value back to its
 * variable when released. The text buffer routines first turn the fred into text in place, so a
 * number does not survive them as a number.
 */
#include "foundation/fred.h"

#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/nomemory.h"
#include "foundation/numformat.h"
#include "foundation/texthand.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Any text handle in the record is forgotten, not disposed of, so a record that still owns one
// must be released before it is made new.
void clear(fred* f) {
    *f = fred{};
}

// An empty owned temporary.
void newowned(fred* f) {
    clear(f);
    f->kind = fredowned;
}

} // namespace

// The fred takes the handle over, and the caller must not dispose of it afterwards. A null handle
// makes an empty text.
void ownhandle(fred* f, Handle h) {
    newowned(f);
    f->format = fredhand;
    f->text = h;
}

namespace {

void setinline(fred* f, const void* chars, int length) {
    f->format = fredstring;
    // Zero removes the mark of a text handle kept inline (fredinlinehand), which would otherwise
    // pass from the old value to the new one.
    f->integer = 0;
    f->str[0] = static_cast<UInt8>(length);
    // The length must not exceed fredinlinemax. A text handle already in the fred is left there as
    // a spare buffer.
    if (length) std::memmove(f->str + 1, chars, std::size_t(length));
}

// Copies count bytes into the fred's own text handle (made when missing,
// resized otherwise) and makes it format 4; false, with the fred unchanged,
// when memory is short.
bool setinhandle(fred* f, const void* chars, SInt32 count) {
    if (f->text) {
        // Resizing can move the block, so chars must not point into this same handle.
        if (!resizecheckedhandle(f->text, count)) return false;
    } else {
        f->text = newcheckedhandle(count);
        if (!f->text) return false;
    }
    if (count) std::memmove(deref(f->text), chars, std::size_t(count));
    f->format = fredhand;
    return true;
}

// A new owned temporary holding the text: inline below 32 characters unless
// alwayshandle. On failure the record is not touched.
SInt16 newtext(fred* f, const void* chars, SInt32 count, bool alwayshandle) {
    if (!alwayshandle && count <= fredinlinemax) {
        // The record is wiped before the characters are read, so chars must not point into f
        // itself.
        newowned(f);
        setinline(f, chars, count);
        return 0;
    }
    Handle h;
    if (SInt16 err = ptrtonewh(chars, count, &h)) return err;
    ownhandle(f, h);
    return 0;
}

// Texts of numbers joined by commas, as the coordinate routines write them.
class NumberList {
  public:
    void add(SInt32 n) {
        Str255 s;
        longtostring(n, s);
        add(s);
    }
    void add(ConstStr255Param s) {
        // The comma goes in front of each text but the first: 10 and -5 become "10,-5".
        if (!text_.empty()) text_.push_back(',');
        text_.insert(text_.end(), s + 1, s + 1 + s[0]);
    }
    const UInt8* data() const { return text_.data(); }
    SInt32 size() const { return static_cast<SInt32>(text_.size()); }

  private:
    std::vector<UInt8> text_;
};

// The working copy's variable: its own fred inside the link handle.
fred* variableof(const fred* f) {
    return heldfred(f->link);
}

} // namespace

// --- creating and filling ------------------------------------------------------

fred* newfred(fred* f, SInt16 kind, UInt16 format, SInt32 size) {
    clear(f);
    f->kind = static_cast<UInt16>(kind);
    f->format = static_cast<SInt16>(format);
    // Other kinds get no storage of their own here; just the kind and format are set.
    if (kind != fredowned) return f;
    size = std::max<SInt32>(size, 0);
    if (format == fredstring && size <= fredinlinemax) {
        f->str[0] = static_cast<UInt8>(size);
    } else if (format == fredstring || format == fredhand) {
        // A string too long for the record is given format 4 instead. If the handle cannot be
        // made, text stays null and the fred reads as empty.
        f->format = fredhand;
        f->text = newcheckedhandle(size);
    }
    return f;
}

void longtofred(SInt32 n, fred* f) {
    // A text handle is not touched by the change of format; it waits for the next text or the
    // release.
    f->format = fredlong;
    f->integer = n;
}

void booltofred(UInt16 b, fred* f) {
    f->format = fredbool;
    f->integer = b ? 1 : 0;
}

SInt16 stringtofred(ConstStr255Param s, fred* f) {
    if (s[0] <= fredinlinemax) {
        setinline(f, s + 1, s[0]);
        return 0;
    }
    return setinhandle(f, s + 1, s[0]) ? 0 : errnomemory;
}

SInt16 handtofred(Handle h, fred* f) {
    const UInt8* text = deref(h);
    Size size = text ? GetHandleSize(h) : 0;
    // Also taken when the handle is null, which gives the empty text. The caller keeps its handle
    // in this routine.
    if (size <= fredinlinemax) {
        setinline(f, text, size);
        return 0;
    }
    // The text is already in place in the fred's own handle; only the format may need to change
    // back.
    if (h == f->text) {
        f->format = fredhand;
        return 0;
    }
    if (nomemory(size)) return errnomemory;
    if (f->text) {
        SetHandleSize(f->text, size);
        if (MemError() != noErr) return errnomemory;
    } else {
        f->text = NewHandle(size);
        if (!f->text) return errnomemory;
    }
    // Both handles are dereferenced again because the allocation above can move blocks, which
    // makes the earlier text pointer stale.
    std::memcpy(deref(f->text), deref(h), std::size_t(size));
    f->format = fredhand;
    return 0;
}

// The handle belongs to the fred after the call, whatever its size: a short text is copied inline
// and the handle disposed of, a longer one is adopted in place of the old handle.
SInt16 givehandtofred(Handle h, fred* f) {
    const UInt8* text = deref(h);
    Size size = text ? GetHandleSize(h) : 0;
    if (size <= fredinlinemax) {
        setinline(f, text, size);
        // If it is the fred's own handle, it stays as the spare buffer; disposing of it would
        // leave f->text dangling.
        if (h && h != f->text) DisposeHandle(h);
        return 0;
    }
    if (f->text && f->text != h) DisposeHandle(f->text);
    f->text = h;
    f->format = fredhand;
    return 0;
}

SInt16 atomtofred(const atom* a, const UInt8* script, fred* f) {
    const UInt8* chars;
    // Longer atoms are cut to what a Str255 holds: of 300 characters the first 255 are kept.
    SInt32 count = std::min<SInt32>(atomchars(a, script, &chars), 255);
    if (count <= fredinlinemax) {
        setinline(f, chars, count);
        return 0;
    }
    Str255 s;
    s[0] = static_cast<UInt8>(count);
    std::memcpy(s + 1, chars, std::size_t(count));
    return stringtofred(s, f);
}

SInt16 copyfred(fred* f) {
    SInt16 err = 0;
    if (f->kind != fredowned) {
        if (f->text) {
            // The handle may be shared with the variable, so an owned fred needs one of its own;
            // otherwise its release would dispose of the variable's text.
            Handle copy;
            err = handtonewh(f->text, &copy);
            f->text = copy; // null when memory is short: the text then reads as empty
        }
        f->kind = fredowned;
        // Without the link the release no longer writes back to the variable.
        f->link = Handle();
    }
    return err;
}

namespace {

// A working copy's text, which a value of another format replaces, goes
// (from its variable too, when the variable still holds it).
[[gnu::noinline]] void droptext(fred* d) {
    Handle freed = d->text;
    DisposeHandle(freed);
    d->text = Handle();
    // Left in the variable, the dead handle would be disposed of a second time when the copy is
    // released.
    if (fred* v = variableof(d); v && v->text == freed) v->text = Handle();
}

// The source's text handle copied into the destination's own handle.
[[gnu::noinline]] SInt16 copytext(const fred* source, fred* d) {
    // A working copy can share its variable's handle; emptying it below would then destroy the
    // source.
    if (d->text && d->text == source->text) return 0;
    Size size = deref(source->text) ? GetHandleSize(source->text) : 0;
    if (d->text) {
        // HandAndHand appends, so the old text must go first. If memory then runs short, the
        // destination is left as an empty text.
        SetHandleSize(d->text, 0);
    } else {
        d->text = NewHandle(0);
        if (!d->text) return errnomemory;
    }
    if (size == 0) return 0;
    if (nomemory(size)) return errnomemory;
    return HandAndHand(source->text, d->text) == noErr ? 0 : errnomemory;
}

} // namespace

SInt16 fredtofred(const fred* source, fred* destination) {
    if (source == destination) return 0;
    fred* d = destination;
    // Only a working copy that changes from text to another format drops its handle; other kinds
    // keep it as a spare buffer.
    if (d->format == fredhand && source->format != fredhand && d->kind == fredcopy && d->text) droptext(d);
    d->format = source->format;
    switch (source->format) {
    case fredlong:
    case fredbool:
    case fredfool:
        d->integer = source->integer;
        return 0;
    case freddouble:
        d->dbl = source->dbl;
        return 0;
    case fredstring:
        // The integer goes along: the mark of a text handle kept inline
        // (fredinlinehand) makes the copy that handle too.
        d->integer = source->integer;
        // The length byte goes along: a text of 5 characters moves 6 bytes.
        std::memmove(d->str, source->str, std::size_t(source->str[0]) + 1);
        return 0;
    case fredhand:
        return copytext(source, d);
    default:
        return 0;
    }
}

// --- new owned temporaries ------------------------------------------------------

SInt16 longtonewfred(SInt32 n, fred* f) {
    newowned(f);
    longtofred(n, f);
    return 0;
}

SInt16 doubletonewfred(double x, fred* f) {
    newowned(f);
    doubletofred(x, f);
    return 0;
}

SInt16 booltonewfred(UInt16 b, fred* f) {
    newowned(f);
    booltofred(b, f);
    return 0;
}

SInt16 fooltonewfred(UInt16 b, fred* f) {
    newowned(f);
    f->format = fredfool;
    f->integer = b ? 1 : 0;
    return 0;
}

SInt16 stringtonewfred(ConstStr255Param s, fred* f) {
    if (newtext(f, s + 1, s[0], false)) {
        // No handle: format 4 without one reads as the empty text.
        ownhandle(f, Handle());
    }
    return 0;
}

SInt16 handtonewfred(Handle h, fred* f) {
    const UInt8* text = deref(h);
    return newtext(f, text, text ? GetHandleSize(h) : 0, true);
}

SInt16 textonewfred(const char* s, fred* f) {
    return newtext(f, s, static_cast<SInt32>(std::strlen(s)), true);
}

SInt16 charstonewfred(const void* address, UInt32 count, fred* f) {
    // The limit lies just below the largest SInt32, so the cast cannot give a negative count.
    if (count > 0x7FFFFFF0u) return errnomemory;
    return newtext(f, address, static_cast<SInt32>(count), true);
}

SInt16 atomtonewfred(const atom* a, const UInt8* script, fred* f) {
    const UInt8* chars;
    SInt32 count = atomchars(a, script, &chars);
    return newtext(f, chars, count, true);
}

SInt16 quotetonewfred(const atom* a, const UInt8* script, fred* f) {
    const UInt8* chars;
    SInt32 count = atomchars(a, script, &chars);
    // The atom's characters include the quotes: a 5-character "abc" in quotes yields the 3 between
    // them. A lone quote, count 1, is an error, as is a missing last quote.
    if (count < 2 || chars[count - 1] != '"') return errnoclosequote;
    return newtext(f, chars + 1, count - 2, true);
}

SInt16 restypetonewfred(UInt32 code, fred* f) {
    UInt8 chars[4];
    std::memcpy(chars, &code, 4);
    return newtext(f, chars, 4, false);
}

SInt16 cfstrtonewfred(CFStringRef str, fred* f) {
    Handle h;
    SInt16 err = str ? cfstrtonewh(str, &h) : 0;
    newowned(f);
    // A null string gives an empty text and 0; a failed conversion gives an empty text and its
    // error, so the record can be used either way.
    if (!str || err) {
        f->format = fredstring;
        return err;
    }
    f->format = fredhand;
    f->text = h;
    return 0;
}

SInt16 CFStringtonewfred(CFStringRef str, fred* f) {
    Handle h;
    SInt16 err = cfstrtonewh(str, &h);
    // Text that cannot be converted still leaves a usable empty fred beside the error; after other
    // errors the record is not touched.
    if (err == errnotmacroman) {
        newowned(f);
        f->format = fredstring;
    }
    if (err) return err;
    Size size = GetHandleSize(h);
    if (size <= fredinlinemax) {
        // This cannot fail, since a text of this size is stored inline and needs no memory.
        newtext(f, deref(h), size, false);
        DisposeHandle(h);
        return 0;
    }
    ownhandle(f, h);
    return 0;
}

SInt16 loctonewfred(SInt16 h, SInt16 v, fred* f) {
    NumberList list;
    list.add(h);
    list.add(v);
    return newtext(f, list.data(), list.size(), false);
}

SInt16 rectonewfred(const Rect* r, fred* f) {
    NumberList list;
    // The order is left, top, right, bottom, not the top-first order of the Rect record.
    for (SInt16 n : {r->left, r->top, r->right, r->bottom}) list.add(n);
    return newtext(f, list.data(), list.size(), false);
}

SInt16 quadtonewfred(const Point quad[4], fred* f) {
    NumberList list;
    for (int i = 0; i < 4; ++i) {
        list.add(quad[i].h);
        list.add(quad[i].v);
    }
    // On failure the fred becomes an empty text, whereas loctonewfred and rectonewfred leave the
    // record untouched.
    if (SInt16 err = newtext(f, list.data(), list.size(), false)) {
        ownhandle(f, Handle());
        return err;
    }
    return 0;
}

SInt16 doubloctonewfred(double x, double y, fred* f) {
    NumberList list;
    Str255 s;
    doubletostring(x, s);
    list.add(s);
    doubletostring(y, s);
    list.add(s);
    if (SInt16 err = newtext(f, list.data(), list.size(), false)) {
        ownhandle(f, Handle());
        return err;
    }
    return 0;
}

SInt16 buildpts(Handle polygon, fred* f) {
    // Polygon record: u16 size in bytes, bounding rectangle, then v,h points.
    constexpr Size header = 10;
    const UInt8* p = deref(polygon);
    Size size = p ? GetHandleSize(polygon) : 0;
    NumberList list;
    if (size >= header) {
        UInt16 declared;
        std::memcpy(&declared, p, 2);
        // The smaller of the declared and real size counts, so points past the handle's end are
        // not read. A size of 26 gives (26 - 10) / 4 = 4 points; a declared size below 10 gives
        // none.
        Size count = (std::min<Size>(declared, size) - header) / Size(sizeof(Point));
        for (Size i = 0; i < count; ++i) {
            Point pt;
            std::memcpy(&pt, p + header + i * Size(sizeof(Point)), sizeof pt);
            list.add(pt.h);
            list.add(pt.v);
        }
    }
    return newtext(f, list.data(), list.size(), true);
}

SInt16 buildints(Handle h, fred* f) {
    const UInt8* p = deref(h);
    Size size = p ? GetHandleSize(h) : 0;
    NumberList list;
    // Each byte is written as an unsigned decimal: 0x41 and 0x0A become "65,10".
    for (Size i = 0; i < size; ++i) list.add(p[i]);
    return newtext(f, list.data(), list.size(), true);
}

// --- releasing ----------------------------------------------------------------

void releasefred(fred* f) {
    if (f->kind == fredcopy) {
        // The working copy's value goes back to its variable field by field; the variable's own
        // kind and link are left alone.
        if (fred* v = variableof(f)) {
            v->dbl = f->dbl;
            v->format = f->format;
            v->integer = f->integer;
            if (f->format == fredstring) std::memcpy(v->str, f->str, std::size_t(f->str[0]) + 1);
            // A handle shared by both is kept. Otherwise the variable's old one is disposed of and
            // the copy's passes to the variable, so it must not be disposed of through the copy.
            if (v->text != f->text) {
                if (v->text) DisposeHandle(v->text);
                v->text = f->text;
            }
        }
    } else if (f->kind == fredowned) {
        if (f->text) DisposeHandle(f->text);
        f->text = Handle();
    }
    // A second release finds neither a copy nor an owned fred and does nothing.
    f->kind = fredreleased;
}

void killfred(Handle holder) {
    // The text goes first, because its handle can be found only through the holder.
    if (const fred* v = heldfred(holder); v && v->text) DisposeHandle(v->text);
    if (holder) DisposeHandle(holder);
}

// --- a fred as a text buffer ----------------------------------------------------

UInt8* fredaddr(fred* f) {
    // The address holds only until the handle is resized or moved. A text handle that is missing
    // gives the inline buffer, so the result is not null.
    if (f->format == fredhand && deref(f->text)) return deref(f->text);
    return f->str + 1;
}

SInt32 getfredsize(fred* f) {
    // Asking for the size turns a number or boolean into text for good.
    if (f->format != fredhand && f->format != fredstring) formatfred(f, fredstring);
    if (f->format == fredstring) return f->str[0];
    return deref(f->text) ? GetHandleSize(f->text) : 0;
}

SInt16 setfredsize(fred* f, SInt32 size) {
    size = std::max<SInt32>(size, 0);
    // A fred that is not yet a text handle stays inline when the size fits, and goes to a handle
    // when it does not. Characters gained by growing are not filled in.
    if (f->format != fredhand) formatfred(f, size <= fredinlinemax ? fredstring : fredhand);
    if (f->format == fredstring) {
        // The cap keeps the length byte within the inline room if the fred is still inline.
        f->str[0] = static_cast<UInt8>(std::min<SInt32>(size, fredinlinemax));
        return 0;
    }
    if (!f->text) {
        f->text = newcheckedhandle(size);
        return f->text ? 0 : errnomemory;
    }
    return resizecheckedhandle(f->text, size) ? 0 : errnomemory;
}

SInt16 fredandhand(fred* f, Handle h) {
    if (!h) return errnullhandle;
    formatfred(f, fredhand);
    Size size = deref(f->text) ? GetHandleSize(f->text) : 0;
    if (size == 0) return 0;
    if (nomemory(size)) return errnomemory;
    return HandAndHand(f->text, h) == noErr ? 0 : errnomemory;
}

SInt16 fredandfred(fred* a, fred* b) {
    formatfred(a, fredhand);
    formatfred(b, fredhand);
    // The receiving fred needs a handle even when it is empty, since the text of a is appended to
    // it.
    if (!b->text && !(b->text = newcheckedhandle(0))) return errnomemory;
    return fredandhand(a, b->text);
}

SInt16 appendcharfred(fred* f, UInt8 c) {
    formatfred(f, fredhand);
    if (!f->text && !(f->text = newcheckedhandle(0))) return errnomemory;
    return PtrAndHand(&c, f->text, 1) == noErr ? 0 : errnomemory;
}

SInt32 replacefred(fred* f, const char* from, const char* to) {
    formatfred(f, fredhand);
    std::string_view pattern(from), replacement(to);
    const UInt8* text = deref(f->text);
    // An empty pattern would be found at the same place again and again, and the search would not
    // end.
    if (pattern.empty() || !text) return 0;
    Size size = GetHandleSize(f->text);
    std::string_view source(reinterpret_cast<const char*>(text), std::size_t(size));
    std::vector<char> result;
    SInt32 count = 0;
    std::size_t at = 0;
    for (std::size_t found; (found = source.find(pattern, at)) != std::string_view::npos;) {
        result.insert(result.end(), source.begin() + at, source.begin() + found);
        result.insert(result.end(), replacement.begin(), replacement.end());
        // The search goes on behind the match, so matches do not overlap and the replacement is
        // not searched: "aaaa" with "aa" turned into "b" gives "bb" and a count of 2.
        at = found + pattern.size();
        ++count;
    }
    if (count == 0) return 0;
    result.insert(result.end(), source.begin() + at, source.end());
    // The new text was built apart from the handle, which may move when resized. If it does not
    // fit, the answer is 0, the same as for no match.
    if (result.size() > 0x7FFFFFF0u ||
        !resizecheckedhandle(f->text, static_cast<SInt32>(result.size())))
        return 0;
    std::memcpy(deref(f->text), result.data(), result.size());
    return count;
}

SInt16 hfs2posixfred(fred* f) {
    formatfred(f, fredhand);
    const UInt8* text = deref(f->text);
    Size size = text ? GetHandleSize(f->text) : 0;
    // A text without a colon is left as it is and counts as success.
    if (!text || !std::memchr(text, ':', std::size_t(size))) return 0;
    constexpr std::string_view volumes = "/Volumes/";
    std::vector<UInt8> path(volumes.begin(), volumes.end());
    // "Disk:Folder:a" becomes "/Volumes/Disk/Folder/a". The path is finished before the resize,
    // after which the text pointer may be stale.
    for (Size i = 0; i < size; ++i) path.push_back(text[i] == ':' ? '/' : text[i]);
    if (!resizecheckedhandle(f->text, static_cast<SInt32>(path.size()))) return errnomemory;
    std::memcpy(deref(f->text), path.data(), path.size());
    return 0;
}
