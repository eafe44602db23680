// Stand-in: the styled text engine replaces this file.
#include "textengine/plaintext_standin.h"

#include "platform/fonts.h"
#include "platform/quickdraw.h"
#include "platform/standins.h"

#include <algorithm>
#include <cstring>

namespace {

// Unpacks a field's packed text into one style and one string, breaks it into lines, and draws or
// measures them. Lines are pairs of offsets into the text, so a layout is meaningful only with the
// text it was made from. Drawing and measuring share the same layout step, which keeps their line
// breaks in agreement.
constexpr Size runsize = 20, tailsize = 14;

// Copies the bytes because p need not be aligned; they are read in the machine's own byte order.
SInt16 s16(const UInt8* p) {
    SInt16 v;
    std::memcpy(&v, p, 2);
    return v;
}

// Sets the port's text style for a scope.
class TextStyleGuard {
public:
    explicit TextStyleGuard(const plaintext& t) {
        GrafPtr port = GetQDPort();
        font_ = GetPortTextFont(port), size_ = GetPortTextSize(port), face_ = GetPortTextFace(port);
        TextFont(t.font), TextSize(t.size), TextFace(t.face);
    }
    ~TextStyleGuard() { TextFont(font_), TextSize(size_), TextFace(face_); }
    TextStyleGuard(const TextStyleGuard&) = delete;
    TextStyleGuard& operator=(const TextStyleGuard&) = delete;

private:
    SInt16 font_, size_;
    Style face_;
};

// TextWidth takes a 16-bit count, so at most 32767 bytes are measured; an empty range is 0 wide.
SInt16 width(const std::string& s, SInt32 start, SInt32 end) {
    SInt32 n = std::min<SInt32>(end - start, 32767);
    return n > 0 ? TextWidth(s.data() + start, 0, SInt16(n)) : 0;
}

} // namespace

bool readplaintext(Handle packed, plaintext* out) {
    VELMORA_STANDIN();
    *out = plaintext{};
    Size n = packed ? GetHandleSize(packed) : 0;
    const UInt8* p = deref(packed);
    if (!p || n < 2 + tailsize) return false;
    UInt16 k;
    std::memcpy(&k, p, 2);
    // The runs must leave room for the tail: in 60 bytes, 44 remain, so two runs fit with 4 bytes
    // of text, and three are refused.
    if (Size(k) * runsize > n - 2 - tailsize) return false;
    const UInt8* tail = p + n - tailsize;
    out->align = s16(tail);
    out->font = s16(tail + 4), out->size = s16(tail + 6), out->face = SInt16(s16(tail + 8) & 0x7F);
    // The first run overrides the tail's font, face and size; alignment still comes from the tail.
    if (k > 0) {
        const UInt8* run = p + 2;
        out->font = s16(run + 8), out->face = SInt16(run[10] & 0x7F), out->size = s16(run + 12);
    }
    if (out->size <= 0) out->size = 12;
    const UInt8* text = p + 2 + k * runsize;
    out->text.assign(reinterpret_cast<const char*>(text), size_t(tail - text));
    return true;
}

void layoutplaintext(const plaintext& t, SInt16 maxwidth, bool wrap, plainlines* out) {
    VELMORA_STANDIN();
    TextStyleGuard style(t);
    FontInfo info;
    GetFontInfo(&info);
    out->lines.clear();
    out->lineheight = SInt16(info.ascent + info.descent + info.leading);
    out->ascent = info.ascent;
    const std::string& s = t.text;
    SInt32 n = SInt32(s.size()), start = 0;
    // Reaching n itself gives a final return its empty last line: "a\r" yields {0,1} and {2,2}.
    while (start <= n) {
        SInt32 end = start;
        while (end < n && s[size_t(end)] != '\r') ++end;
        // Breaks between words while the paragraph is wider than the line.
        SInt32 from = start;
        while (wrap && width(s, from, end) > maxwidth) {
            SInt32 fit = from, lastbreak = -1;
            while (fit < end && width(s, from, fit + 1) <= maxwidth) {
                if (s[size_t(fit)] == ' ') lastbreak = fit + 1;
                ++fit;
            }
            // With room for four characters, "ab cd" cuts at 3, after the space. Without a space
            // it cuts at fit, but takes at least one character so that the loop ends.
            SInt32 cut = lastbreak > from ? lastbreak : std::max(fit, from + 1);
            out->lines.push_back({from, cut});
            from = cut;
        }
        out->lines.push_back({from, end});
        if (end >= n) break;
        start = end + 1;
    }
    // The loop leaves one empty line for empty text; dropping it makes the height 0.
    if (n == 0) out->lines.clear();
}

void drawplaintext(const plaintext& t, const Rect& dest, const Rect& view, bool wrap, plainlines* layout) {
    VELMORA_STANDIN();
    plainlines own;
    plainlines& lines = layout ? *layout : own;
    layoutplaintext(t, SInt16(dest.right - dest.left), wrap, &lines);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle clip = NewRgn();
    RectRgn(clip, &view);
    // Keeps the drawing inside the clip the port already had.
    SectRgn(clip, saved, clip);
    SetClip(clip);
    // The layout put the port's old style back when it returned, so it is set again here.
    TextStyleGuard style(t);
    SInt16 mode = GetPortTextMode(GetQDPort());
    TextMode(srcOr);
    SInt32 y = dest.top;
    for (auto [start, end] : lines.lines) {
        if (y >= view.bottom) break;
        // A line partly above the view is still drawn, and the clip trims it.
        if (y + lines.lineheight > view.top) {
            SInt32 visible = end;
            while (visible > start && t.text[size_t(visible - 1)] == ' ') --visible;
            SInt16 w = width(t.text, start, visible);
            SInt32 h = dest.left;
            if (t.align == 1) h = dest.left + (dest.right - dest.left - w) / 2;
            else if (t.align == -1) h = dest.right - w;
            MoveTo(SInt16(h), SInt16(y + lines.ascent));
            DrawText(t.text.data() + start, 0, SInt16(std::min<SInt32>(visible - start, 32767)));
        }
        y += lines.lineheight;
    }
    TextMode(mode);
    SetClip(saved);
    DisposeRgn(clip);
    DisposeRgn(saved);
}

SInt32 plaintextheight(Handle packed, const Rect& dest, bool wrap) {
    VELMORA_STANDIN();
    plaintext t;
    if (!readplaintext(packed, &t)) return 0;
    plainlines lines;
    layoutplaintext(t, SInt16(dest.right - dest.left), wrap, &lines);
    return lines.height();
}
