/*
 * Turns a property list held in a handle into XML text in that same handle. Data that is already
 * XML is kept as it is; otherwise the trailer is checked, and the objects are walked recursively
 * from the top one, each appending its markup to one growing string. The handle is written only
 * after the whole walk has succeeded, so a malformed list leaves it untouched. The reader works
 * directly on the handle's bytes without copying them, so the handle must not be resized or moved
 * until the walk is over.
 */
#include "foundation/plists.h"

#include "foundation/base64.h"
#include "platform/drag.h"
#include "platform/memory.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// A binary property list ("bplist00"): objects addressed through an offset
// table that a 32-byte trailer locates. Every offset, count and reference
// is checked against the data; a reference cycle, nesting deeper than
// maxdepth or text longer than maxtext fails the conversion.
class binarylist {
public:
    binarylist(const UInt8* p, std::size_t n) : p_(p), n_(n) {}

    bool toxml(std::string* out) {
        // The header and trailer together need 40 bytes; checking this first keeps the later n_ -
        // 32 from wrapping below zero.
        if (n_ < 8 + 32 || std::memcmp(p_, "bplist00", 8) != 0) return false;
        // Trailer layout: byte 6 is the width of a table offset, byte 7 the width of an object
        // reference, then three 8-byte big-endian numbers from byte 8 on.
        const UInt8* t = p_ + n_ - 32;
        offsetsize_ = t[6];
        refsize_ = t[7];
        const UInt64 count = be(t + 8, 8), top = be(t + 16, 8), table = be(t + 24, 8);
        if (offsetsize_ < 1 || offsetsize_ > 8 || refsize_ < 1 || refsize_ > 8) return false;
        if (count == 0 || top >= count || table < 8 || table >= n_ - 32) return false;
        // Dividing avoids the overflow that count times width could give. With 100 bytes between
        // table and trailer and 2-byte offsets, at most 50 objects pass. This also bounds the size
        // of visiting_.
        if (count > (n_ - 32 - table) / offsetsize_) return false;
        count_ = count;
        table_ = std::size_t(table);
        visiting_.assign(std::size_t(count), false);
        out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
        if (!object(top, 0)) return false;
        out_ += "</plist>\n";
        *out = std::move(out_);
        return true;
    }

private:
    // Bounds the recursion between object and body, and with it the stack used.
    static constexpr int maxdepth = 512;
    // An object may be referenced from many places and is written out each time, so a small file
    // could otherwise grow into an enormous text.
    static constexpr std::size_t maxtext = 64 << 20;

    const UInt8* p_;
    std::size_t n_;
    std::size_t table_ = 0;
    UInt64 count_ = 0;
    int offsetsize_ = 0, refsize_ = 0;
    // Marks the objects on the path from the top to the current one, not all those seen so far.
    std::vector<bool> visiting_;
    std::string out_;

    // Reads a big-endian number of size bytes; the caller must have checked that they lie within
    // the data.
    static UInt64 be(const UInt8* q, int size) {
        UInt64 v = 0;
        for (int i = 0; i < size; ++i) v = v << 8 | q[i];
        return v;
    }

    // The data end of the objects: the offset table follows them.
    std::size_t limit() const { return table_; }

    // An accepted offset lies past the 8-byte header and before the offset table, so at least the
    // marker byte can be read there.
    bool offsetof_(UInt64 ref, std::size_t* at) const {
        if (ref >= count_) return false;
        const UInt64 off = be(p_ + table_ + std::size_t(ref) * offsetsize_, offsetsize_);
        if (off < 8 || off >= limit()) return false;
        *at = std::size_t(off);
        return true;
    }

    // The count of a marker's low nibble, or of the integer after it.
    bool length(std::size_t* at, UInt8 marker, UInt64* count) const {
        // A low nibble of 15 means that an integer object with the real count follows. Marker 0x5F
        // followed by 0x10 0x14 gives a count of 20 and moves at on by 2, to the first content
        // byte.
        if ((marker & 0x0F) != 0x0F) {
            *count = marker & 0x0F;
            return true;
        }
        if (*at >= limit()) return false;
        const UInt8 m = p_[*at];
        if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
        const int size = 1 << (m & 0x0F);
        if (limit() - *at - 1 < std::size_t(size)) return false;
        *count = be(p_ + *at + 1, size);
        *at += 1 + size;
        return true;
    }

    // Needs at to be no greater than limit(). The division keeps a huge count from overflowing:
    // with 10 bytes left and a unit of 2, a count of 5 passes and 6 fails.
    bool room(std::size_t at, UInt64 count, UInt64 unit) const {
        return unit == 0 || count <= (limit() - at) / unit;
    }

    void indent(int depth) { out_.append(std::size_t(depth), '\t'); }

    // Quotes need no escaping, because the text is written only between tags and not inside
    // attributes.
    void escaped(const std::string& s) {
        for (char c : s) {
            if (c == '&') out_ += "&amp;";
            else if (c == '<') out_ += "&lt;";
            else if (c == '>') out_ += "&gt;";
            else out_ += c;
        }
    }

    // Writes one code point in one to four bytes: 0x20AC becomes E2 82 AC. Surrogates must be
    // replaced before the call.
    static void utf8(std::string& s, UInt32 c) {
        if (c < 0x80) s += char(c);
        else if (c < 0x800) s += char(0xC0 | c >> 6), s += char(0x80 | (c & 0x3F));
        else if (c < 0x10000)
            s += char(0xE0 | c >> 12), s += char(0x80 | (c >> 6 & 0x3F)), s += char(0x80 | (c & 0x3F));
        else
            s += char(0xF0 | c >> 18), s += char(0x80 | (c >> 12 & 0x3F)), s += char(0x80 | (c >> 6 & 0x3F)),
                s += char(0x80 | (c & 0x3F));
    }

    // The text of a string object (ASCII or UTF-16BE); false for any other.
    bool stringat(std::size_t at, std::string* s) const {
        const UInt8 marker = p_[at++];
        UInt64 count;
        if (!length(&at, marker, &count)) return false;
        if ((marker & 0xF0) == 0x50) {
            if (!room(at, count, 1)) return false;
            s->assign(reinterpret_cast<const char*>(p_ + at), std::size_t(count));
            // A byte above 0x7F alone would make the output invalid UTF-8, so it is replaced.
            for (char& c : *s)
                if (UInt8(c) >= 0x80) c = '?';
            return true;
        }
        if ((marker & 0xF0) != 0x60 || !room(at, count, 2)) return false;
        s->clear();
        for (UInt64 i = 0; i < count; ++i) {
            UInt32 c = UInt32(be(p_ + at + 2 * i, 2));
            // Joins a high and a low surrogate into one code point: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. The extra increment skips the second half.
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < count) {
                const UInt32 d = UInt32(be(p_ + at + 2 * (i + 1), 2));
                if (d >= 0xDC00 && d < 0xE000) {
                    c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
                    ++i;
                }
            }
            // A surrogate left without its partner has no valid UTF-8 form and becomes the
            // replacement character.
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            utf8(*s, c);
        }
        return true;
    }

    bool refs(std::size_t at, UInt64 count, std::vector<UInt64>* out) const {
        // Checked before the resize, so a false count cannot ask for more entries than the data
        // could hold.
        if (!room(at, count, UInt64(refsize_))) return false;
        out->resize(std::size_t(count));
        for (UInt64 i = 0; i < count; ++i) (*out)[std::size_t(i)] = be(p_ + at + std::size_t(i) * refsize_, refsize_);
        return true;
    }

    // The mark is cleared again after body, so two parents may share an object; only an object
    // that contains itself, directly or through others, is refused.
    bool object(UInt64 ref, int depth) {
        if (depth > maxdepth || out_.size() > maxtext) return false;
        std::size_t at;
        if (!offsetof_(ref, &at) || visiting_[std::size_t(ref)]) return false;
        visiting_[std::size_t(ref)] = true;
        const bool ok = body(at, depth);
        visiting_[std::size_t(ref)] = false;
        return ok;
    }

    // Appends the object's markup as it reads. A failure can leave half an element in out_, which
    // does no harm because toxml then hands nothing out.
    bool body(std::size_t at, int depth) {
        const UInt8 marker = p_[at++];
        const UInt8 low = marker & 0x0F;
        indent(depth);
        switch (marker >> 4) {
        case 0x0:
            if (marker == 0x08) out_ += "<false/>\n";
            else if (marker == 0x09) out_ += "<true/>\n";
            else return false;
            return true;
        case 0x1: {
            if (low > 4) return false;
            const int size = 1 << low;
            if (limit() - at < std::size_t(size)) return false;
            // 16-byte integers keep their low 8 bytes; 8-byte ones are signed.
            const UInt64 v = be(p_ + at + (size == 16 ? 8 : 0), size == 16 ? 8 : size);
            out_ += "<integer>";
            // Integers of 1, 2 and 4 bytes are unsigned: a single 0xFF gives 255, while eight of
            // them give -1.
            out_ += size >= 8 ? std::to_string(SInt64(v)) : std::to_string(v);
            out_ += "</integer>\n";
            return true;
        }
        // Reals and dates share the decoding of the floating-point bits; a date has only the
        // 8-byte form, marker 0x33.
        case 0x2:
        case 0x3: {
            if ((marker >> 4) == 0x3 && marker != 0x33) return false;
            const int size = (marker >> 4) == 0x3 ? 8 : 1 << low;
            if ((size != 4 && size != 8) || limit() - at < std::size_t(size)) return false;
            double d;
            if (size == 4) {
                const UInt32 bits = UInt32(be(p_ + at, 4));
                float f;
                std::memcpy(&f, &bits, 4);
                d = f;
            } else {
                const UInt64 bits = be(p_ + at, 8);
                std::memcpy(&d, &bits, 8);
            }
            if (marker == 0x33) {
                // Seconds since 2001-01-01 00:00:00 UTC.
                if (!std::isfinite(d) || std::fabs(d) > 1e11) return false;
                // 978307200 is the number of seconds from 1970 to 2001. Rounding down keeps times
                // before 2001 in the right second: -0.5 gives 978307199, which is
                // 2000-12-31T23:59:59Z.
                const std::time_t t = std::time_t(978307200 + std::floor(d));
                std::tm tm{};
                gmtime_r(&t, &tm);
                char text[32];
                std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
                out_ += "<date>";
                out_ += text;
                out_ += "</date>\n";
                return true;
            }
            char text[40];
            // Gives the shortest text that reads back as the same double, whatever the locale. It
            // adds no terminating zero, so the end comes from r.ptr.
            const auto r = std::to_chars(text, text + sizeof text, d);
            out_ += "<real>";
            out_.append(text, r.ptr);
            out_ += "</real>\n";
            return true;
        }
        case 0x4: {
            UInt64 count;
            if (!length(&at, marker, &count) || !room(at, count, 1)) return false;
            out_ += "<data>";
            out_ += base64encode(std::span<const UInt8>(p_ + at, std::size_t(count)));
            out_ += "</data>\n";
            return true;
        }
        case 0x5:
        case 0x6: {
            std::string s;
            // stringat reads the marker itself, so it is given the position one byte back.
            if (!stringat(at - 1, &s)) return false;
            out_ += "<string>";
            escaped(s);
            out_ += "</string>\n";
            return true;
        }
        // The XML form has no element for a UID, so it is written as a dictionary with the single
        // key CF$UID. The low nibble is the width less one: 0x80 0x05 gives 5.
        case 0x8: {
            if (limit() - at < std::size_t(low) + 1) return false;
            out_ += "<dict>\n";
            indent(depth + 1);
            out_ += "<key>CF$UID</key>\n";
            indent(depth + 1);
            out_ += "<integer>" + std::to_string(be(p_ + at, low + 1)) + "</integer>\n";
            indent(depth);
            out_ += "</dict>\n";
            return true;
        }
        // Arrays and sets are both written as an array, in stored order.
        case 0xA:
        case 0xC: {
            UInt64 count;
            std::vector<UInt64> items;
            if (!length(&at, marker, &count) || !refs(at, count, &items)) return false;
            out_ += "<array>\n";
            for (UInt64 r : items)
                if (!object(r, depth + 1)) return false;
            indent(depth);
            out_ += "</array>\n";
            return true;
        }
        case 0xD: {
            UInt64 count;
            std::vector<UInt64> keys, values;
            // All key references come first and all value references after them, so the values
            // start count * refsize_ bytes further on. The check on the keys guarantees that this
            // position is still within the objects.
            if (!length(&at, marker, &count) || count > (limit() - at) / 2 || !refs(at, count, &keys) ||
                !refs(at + std::size_t(count) * refsize_, count, &values))
                return false;
            out_ += "<dict>\n";
            for (std::size_t i = 0; i < keys.size(); ++i) {
                std::size_t k;
                std::string key;
                // Keys are read directly instead of through object, since they need a key element
                // rather than a string element; a key that is not a string fails the list.
                if (!offsetof_(keys[i], &k) || !stringat(k, &key)) return false;
                indent(depth + 1);
                out_ += "<key>";
                escaped(key);
                out_ += "</key>\n";
                if (!object(values[i], depth + 1)) return false;
            }
            indent(depth);
            out_ += "</dict>\n";
            return true;
        }
        default:
            return false;
        }
    }
};

// Whether the bytes are already a property list in its text form.
bool xmllist(const UInt8* p, std::size_t n) {
    std::size_t i = 0;
    // A byte order mark and leading white space may precede the markup.
    if (n >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) i = 3;
    while (i < n && (p[i] == ' ' || p[i] == '\t' || p[i] == '\r' || p[i] == '\n')) ++i;
    if (n - i >= 5 && std::memcmp(p + i, "<?xml", 5) == 0) {
        // An XML declaration may open any kind of XML, so the plist tag must also appear within
        // the first 4096 bytes.
        const std::string_view text(reinterpret_cast<const char*>(p + i), std::min<std::size_t>(n - i, 4096));
        return text.find("<plist") != std::string_view::npos;
    }
    return n - i >= 6 && std::memcmp(p + i, "<plist", 6) == 0;
}

} // namespace

OSErr convertbinaryplist(Handle data, Size* length) {
    if (!data) return badDragFlavorErr;
    const Size n = GetHandleSize(data);
    const UInt8* p = derefread(data);
    if (n > 0 && xmllist(p, std::size_t(n))) {
        if (length) *length = n;
        return noErr;
    }
    std::string xml;
    if (n <= 0 || !binarylist(p, std::size_t(n)).toxml(&xml)) return badDragFlavorErr;
    // xml is a separate buffer, so resizing the handle cannot disturb the source; p must not be
    // used from here on.
    if (OSErr err = PtrToXHand(xml.data(), data, Size(xml.size()))) return err;
    if (length) *length = Size(xml.size());
    return noErr;
}
