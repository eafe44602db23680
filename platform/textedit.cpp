/*
 * Keeps editable texts of one style: breaks a text into lines, draws it with selection and caret,
 * and changes it through keys, clicks and a scrap. A TEHandle is just a name; the state lives in a
 * terec held in records, and the public calls reach it through find, which lays the text out again
 * when its change count has moved. Edits pass through replace, which updates the bytes, repairs
 * the line starts with relayout, redraws and scrolls if asked. Selection changes go through
 * select. Calls that change text, style or rectangles as a whole only lay out; their caller draws
 * afterwards, for example with TEUpdate. Cut, copy and paste share one scrap among all records.
 */
#include "platform/textedit.h"

#include "platform/clock.h"
#include "platform/events.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/memory.h"
#include "platform/textutils.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace veltextedit {

// Answers the offset at which the line after the one at start begins, or the text's size. The
// result depends only on the text from start on, which relayout relies on. It is greater than
// start whenever start lies inside the text, so a loop over lines ends even if width is smaller
// than one character.
SInt32 lineend(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 start, SInt32 width, bool wrap) {
    SInt32 n = SInt32(text.size());
    if (start >= n) return n;
    if (!wrap) {
        const UInt8* p = static_cast<const UInt8*>(std::memchr(text.data() + start, textlayout::kReturn, std::size_t(n - start)));
        return p ? SInt32(p - text.data()) + 1 : n;
    }
    // With advances of 10 and a width of 50, "ab cdef" sets lastbreak to 3 after the blank; the e
    // would reach 60, so the line ends at 3 and "cdef" starts the next one.
    SInt32 x = 0, lastbreak = -1;
    for (SInt32 i = start; i < n; ++i) {
        UInt8 c = text[std::size_t(i)];
        if (c == textlayout::kReturn) return i + 1;
        SInt32 w = adv[c];
        if (textlayout::isbreakblank(c)) {
            // Blanks after a word stay on its line even past the width.
            x += w;
            lastbreak = i + 1;
            continue;
        }
        // A word that alone is wider than the line has no break to go back to and is cut before
        // the character that does not fit. The test i > start keeps at least one character on each
        // line.
        if (x + w > width && i > start) return lastbreak > start ? lastbreak : i;
        x += w;
    }
    return n;
}

// The starts of the lines followed by the text's size as a closing entry, so that line L runs from
// starts[L] to starts[L + 1]. "ab\rcd" gives 0, 3, 5, which is two lines. An empty text gives a
// lone 0 and no line.
std::vector<SInt32> linestarts(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 width,
                               bool wrap) {
    std::vector<SInt32> starts;
    SInt32 n = SInt32(text.size());
    for (SInt32 pos = 0; pos < n; pos = lineend(adv, text, pos, width, wrap)) starts.push_back(pos);
    if (starts.empty()) starts.push_back(0);
    if (n > 0) starts.push_back(n);
    return starts;
}

// Repairs starts in place after removed bytes at offset at gave way to inserted ones, and answers
// the first line laid out again. The text is the new one, while starts must still describe the old
// one, made with the same advances, width and wrap.
SInt32 relayout(const textlayout::Advances& adv, std::span<const UInt8> text, SInt32 width, bool wrap,
                std::vector<SInt32>& starts, SInt32 at, SInt32 removed, SInt32 inserted) {
    SInt32 n = SInt32(text.size());
    SInt32 delta = inserted - removed;
    // The old line holding the edit, and the one before it (a word may move up).
    auto it = std::upper_bound(starts.begin(), starts.end(), at);
    SInt32 line = std::max<SInt32>(0, SInt32(it - starts.begin()) - 1);
    SInt32 first = std::max<SInt32>(0, line - 1);
    if (first >= SInt32(starts.size())) first = SInt32(starts.size()) - 1;
    // Read before starts is cut short. This offset is not after the edit, so it is the same in the
    // old text and the new.
    SInt32 pos = starts[std::size_t(first)];
    auto old = std::upper_bound(starts.begin(), starts.end(), at + removed);
    // The old starts behind the edit are copied because the loop overwrites starts. They stay in
    // old offsets until delta is added.
    std::vector<SInt32> after(old, starts.end());
    starts.resize(std::size_t(first));
    // Ends only grow, so k never has to go back and the search through after is linear over the
    // whole loop.
    std::size_t k = 0;
    while (pos < n) {
        starts.push_back(pos);
        SInt32 end = lineend(adv, text, pos, width, wrap);
        if (end >= at + inserted && end < n) {
            // Where a line starts as it did before, the rest is as it was.
            SInt32 was = end - delta;
            while (k < after.size() && after[k] < was) ++k;
            // Two layouts that share one start behind the edit share all later ones. Inserting 2
            // bytes at 4 into 0, 10, 20, 30: if the first line now ends at 12, that was 10, which
            // is found, and the rest becomes 12, 22, 32 without measuring.
            if (k < after.size() && after[k] == was) {
                for (std::size_t j = k; j < after.size(); ++j) starts.push_back(after[j] + delta);
                if (starts.back() != n) starts.push_back(n);
                return first;
            }
        }
        pos = end;
    }
    if (starts.empty()) starts.push_back(0);
    if (n > 0) starts.push_back(n);
    return first;
}

// The line on which an insertion point at offset stands. An offset where two lines meet belongs to
// the later one. The result can equal the number of lines: that is the empty line after a final
// return, which has no entry of its own to measure, so callers compare with lines() before they
// index starts.
SInt32 lineof(std::span<const SInt32> starts, std::span<const UInt8> text, SInt32 offset) {
    SInt32 n = SInt32(text.size());
    SInt32 lines = n > 0 ? SInt32(starts.size()) - 1 : 0;
    SInt32 line = SInt32(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    line = std::clamp<SInt32>(line, 0, lines);
    if (line == lines && n > 0 && text[std::size_t(n - 1)] != textlayout::kReturn) line = lines - 1;
    return line;
}

} // namespace veltextedit

namespace {

using veltextedit::lineof;

struct terec {
    Handle text;
    // False for a handle given by TEUseTextHandle, which the record must not dispose of.
    bool owntext = true;
    std::uint64_t noted = 0;  // the text's change count when last laid out
    Rect dest{};
    // The window onto the text; drawing is clipped to it.
    Rect view{};
    GrafPtr port;
    SInt16 font = 0;
    SInt16 size = 0;
    Style face = 0;
    SInt16 lineheight = 0;
    SInt16 ascent = 0;
    std::shared_ptr<fonts::Strike> strike;
    bool wrap = true;
    SInt16 just = teFlushDefault;
    bool autoview = false;
    TEDrawHookProcPtr hook = nullptr;
    TEClickLoopProcPtr clickloop = nullptr;
    SInt32 selstart = 0;
    SInt32 selend = 0;
    bool active = false;
    // Whether the caret is now inverted on the screen. Since drawcaret only inverts, this flag
    // must agree with the pixels.
    bool caretshown = false;
    // The tick at which the caret's present phase began; an edit or a new selection restarts it.
    UInt32 blinked = 0;
    UInt32 clicktime = 0;
    // -1 equals no offset, so the first click is not taken for the second of a double click.
    SInt32 clickoffset = -1;
    // As linestarts makes it, closing entry included; the lone 0 is the layout of an empty text.
    std::vector<SInt32> starts{0};

    std::span<const UInt8> bytes() const {
        Size n = 0;
        const UInt8* p = derefreadsize(text, &n);
        return p ? std::span<const UInt8>(p, std::size_t(n)) : std::span<const UInt8>();
    }
    SInt32 length() const { return text ? SInt32(GetHandleSize(text)) : 0; }
    // The closing entry is not a line, and neither is the empty line after a final return: "ab\r"
    // counts 1.
    SInt32 lines() const { return length() > 0 ? SInt32(starts.size()) - 1 : 0; }
    SInt32 width() const { return dest.right - dest.left; }
    const textlayout::Advances& adv() const { return strike->advances(); }
};

// Records by the id of the handle that names them: the Memory Manager's
// generation makes the test exact.
std::unordered_map<std::uint32_t, std::unique_ptr<terec>> records;

// Needs the strike to be set. The change count is noted so that find does not repeat the layout,
// and the selection is pulled into the text, which may have become shorter. Nothing is drawn.
void layoutall(terec& r) {
    r.starts = veltextedit::linestarts(r.adv(), r.bytes(), r.width(), r.wrap);
    r.noted = r.text ? handlechanges(r.text) : 0;
    SInt32 n = r.length();
    r.selstart = std::clamp<SInt32>(r.selstart, 0, n);
    r.selend = std::clamp<SInt32>(r.selend, r.selstart, n);
}

// Turns a handle into its record, null if it names none. It may lay the text out again and so
// change line starts and selection: offsets and spans taken before a call should not be used after
// it. The pointer holds until TEDispose erases the record.
terec* find(TEHandle te) {
    if (!te || !IsValidHandle(te)) return nullptr;
    auto it = records.find(te.id);
    if (it == records.end()) return nullptr;
    terec& r = *it->second;
    if (r.text && !IsValidHandle(r.text)) {
        // The holder of a shared text disposed of it: the record goes on with
        // an empty text of its own.
        r.text = NewHandle(0);
        r.owntext = true;
        r.noted = 0;
    }
    // Someone else wrote into the text: lay it out again.
    if (r.text && handlechanges(r.text) != r.noted) layoutall(r);
    return &r;
}

// Changes the advances, so the caller has to lay the text out afterwards. A line height of at
// least 1 keeps lines apart even for a font without metrics.
void setfont(terec& r, SInt16 font, Style face, SInt16 size) {
    r.font = font;
    r.face = face;
    r.size = size;
    r.strike = fonts::strike(font, size, face);
    const FontInfo& info = r.strike->info();
    r.lineheight = SInt16(std::max(1, info.ascent + info.descent + info.leading));
    r.ascent = info.ascent;
}

TEHandle newrecord(const Rect* destRect, const Rect* viewRect) {
    if (!destRect || !viewRect) return TEHandle();
    // The four bytes carry nothing; the handle serves for its id, the key into records.
    const TEHandle te(NewHandleClear(4));
    if (!te) return TEHandle();
    Handle text = NewHandle(0);
    if (!text) {
        DisposeHandle(te);
        return TEHandle();
    }
    auto r = std::make_unique<terec>();
    r->text = text;
    r->dest = *destRect;
    r->view = *viewRect;
    // The port current at creation gives the record its style and is the one it draws into from
    // then on.
    GetPort(&r->port);
    GrafPtr port = r->port;
    if (port)
        setfont(*r, GetPortTextFont(port), GetPortTextFace(port), GetPortTextSize(port));
    else
        setfont(*r, 0, 0, 0);
    r->blinked = TickCount();
    layoutall(*r);
    records[te.id] = std::move(r);
    return te;
}

// Pixel widths within the record's strike.
SInt32 widthof(const terec& r, std::span<const UInt8> text, SInt32 from, SInt32 to) {
    const auto& adv = r.adv();
    SInt32 w = 0;
    for (SInt32 i = from; i < to; ++i) w += adv[text[std::size_t(i)]];
    return w;
}

// The end of line L's visible characters (its return left out).
SInt32 drawnend(const terec& r, std::span<const UInt8> text, SInt32 line) {
    SInt32 end = r.starts[std::size_t(line) + 1];
    if (end > r.starts[std::size_t(line)] && text[std::size_t(end - 1)] == textlayout::kReturn) --end;
    return end;
}

// Centering and right alignment share out the room the line leaves: 60 pixels in a width of 100
// start 20 or 40 to the right of dest.left. The line after a final return has no closing entry to
// measure up to, so it takes dest.left.
SInt32 lineleft(const terec& r, std::span<const UInt8> text, SInt32 line) {
    if (line >= r.lines() || r.just == teFlushDefault || r.just == teFlushLeft) return r.dest.left;
    SInt32 w = widthof(r, text, r.starts[std::size_t(line)], drawnend(r, text, line));
    SInt32 room = r.width() - w;
    return r.dest.left + (r.just == teCenter ? room / 2 : room);
}

SInt32 linetop(const terec& r, SInt32 line) { return r.dest.top + line * r.lineheight; }

// The horizontal position of the boundary at offset on line.
SInt32 xat(const terec& r, std::span<const UInt8> text, SInt32 line, SInt32 offset) {
    if (line >= r.lines()) return lineleft(r, text, line);
    SInt32 start = r.starts[std::size_t(line)];
    // An offset behind the visible characters is pinned to their end. So the start of the next
    // line, asked for on this one, gives this line's right end, which drawline needs for a
    // selection that runs on.
    return lineleft(r, text, line) + widthof(r, text, start, std::min(offset, drawnend(r, text, line)));
}

SInt16 pin16(SInt32 x) { return SInt16(std::clamp<SInt32>(x, -32767, 32767)); }

// A text offset together with the edge that pixeltochar reports; TEClick hands both to findword.
struct hit {
    SInt32 offset;
    bool leading;
};

hit offsetat(const terec& r, Point pt) {
    std::span<const UInt8> text = r.bytes();
    SInt32 lines = r.lines();
    if (lines == 0) return {0, true};
    // A point above the text is tested first because the division rounds toward zero and gives no
    // usable line for negative distances.
    SInt32 line = pt.v < r.dest.top ? 0 : (pt.v - r.dest.top) / std::max<SInt16>(r.lineheight, 1);
    if (line >= lines) {
        // Below the text: its end, or the empty line after a final return.
        return {SInt32(text.size()), false};
    }
    // The return is left out, so that a click to the right of a line lands before it and not on
    // the line below.
    SInt32 start = r.starts[std::size_t(line)], end = drawnend(r, text, line);
    // Pixels become 16.16 fixed point. The clamp keeps the product within 32 bits: 32767 * 65536
    // is 2147418112.
    Fixed dx = std::clamp<SInt32>(SInt32(pt.h) - lineleft(r, text, line), -32767, 32767) * 65536;
    textlayout::HitResult h = textlayout::pixeltochar(r.adv(), text.subspan(std::size_t(start), std::size_t(end - start)), 0, dx);
    SInt32 offset = start + h.offset;
    // The end of a wrapped line is the start of the next: stay before its
    // trailing blank so that the insertion point stays on this line.
    if (offset == r.starts[std::size_t(line) + 1] && offset > start && line + 1 < lines &&
        textlayout::isbreakblank(text[std::size_t(offset - 1)]))
        --offset;
    return {offset, h.leadingEdge};
}

// Draws lines [from, to) (clipped to the view) and, with toend, erases what
// lies below the last line.
class drawscope {
public:
    // The guards are built before this body runs, so the font, face and size saved are those of
    // the record's port.
    explicit drawscope(const terec& r) : port_(r.port), clip_(r.view) {
        GrafPtr p = GetQDPort();
        font_ = GetPortTextFont(p);
        face_ = GetPortTextFace(p);
        size_ = GetPortTextSize(p);
        TextFont(r.font);
        TextFace(r.face);
        TextSize(r.size);
    }
    // The body of a destructor runs before its members go, so the old text settings return while
    // the record's port is still the current one.
    ~drawscope() {
        TextFont(font_);
        TextFace(face_);
        TextSize(size_);
    }

private:
    // Declared before the clip, so that the clip is set in the record's port and undone before the
    // port is given back.
    PortGuard port_;
    ClipGuard clip_;
    SInt16 font_ = 0;
    Style face_ = 0;
    SInt16 size_ = 0;
};

// Takes its sides from the view and not from dest, so that erasing a line also clears what stood
// beside the text.
Rect linerect(const terec& r, SInt32 line) {
    SInt32 top = linetop(r, line);
    return Rect{pin16(top), r.view.left, pin16(top + r.lineheight), r.view.right};
}

bool lineshown(const terec& r, SInt32 line) {
    SInt32 top = linetop(r, line);
    return top < r.view.bottom && top + r.lineheight > r.view.top;
}

// Inverts a column one pixel wide; a second call at the same place removes it. Needs a drawscope,
// and a caller that keeps caretshown in step.
void drawcaret(const terec& r, std::span<const UInt8> text) {
    SInt32 line = lineof(r.starts, text, r.selstart);
    SInt32 x = xat(r, text, line, r.selstart);
    Rect caret{pin16(linetop(r, line)), pin16(x), pin16(linetop(r, line) + r.lineheight), pin16(x + 1)};
    InvertRect(&caret);
}

// Erases the line first, which also takes away an earlier highlight or caret, then draws the
// characters and inverts anew what the record's state asks for. Drawing a line twice therefore
// gives the same picture, though highlight and caret are inversions.
void drawline(const terec& r, std::span<const UInt8> text, SInt32 line) {
    Rect box = linerect(r, line);
    EraseRect(&box);
    if (line < r.lines()) {
        SInt32 start = r.starts[std::size_t(line)], end = drawnend(r, text, line);
        // Only the characters that meet the view are drawn.
        const auto& adv = r.adv();
        SInt32 x = lineleft(r, text, line);
        // Characters up to this far outside the view are still drawn, since an image can reach
        // beyond its character's advance.
        SInt32 margin = 64;
        while (start < end && x + adv[text[std::size_t(start)]] < r.view.left - margin) x += adv[text[std::size_t(start++)]];
        SInt32 last = start, xe = x;
        while (last < end && xe < r.view.right + margin) xe += adv[text[std::size_t(last++)]];
        MoveTo(pin16(x), pin16(linetop(r, line) + r.ascent));
        for (SInt32 i = start; i < last;) {
            // The count passed on is 16 bits wide, so a longer run goes out in pieces, each
            // starting where the pen was left.
            SInt16 count = SInt16(std::min<SInt32>(last - i, 32767));
            if (r.hook)
                r.hook(0, count, text.data() + i);
            else
                DrawText(text.data() + i, 0, count);
            i += count;
        }
    }
    if (!r.active) return;
    if (r.selstart != r.selend) {
        if (line >= r.lines()) return;
        SInt32 start = r.starts[std::size_t(line)], next = r.starts[std::size_t(line) + 1];
        if (r.selstart >= next || r.selend <= start) return;
        SInt32 a = std::max(r.selstart, start), b = std::min(r.selend, next);
        SInt32 left = xat(r, text, line, a), right = xat(r, text, line, b);
        // A selection that goes on past the line's end reaches the right edge.
        bool ends = next == SInt32(text.size()) && text[std::size_t(next - 1)] != textlayout::kReturn;
        // A selection that ends with the text and has no return behind it stops at the last
        // character, as nothing after it is selected.
        if (r.selend >= next && !ends) right = std::max<SInt32>(right, r.dest.right);
        Rect h{box.top, pin16(left), box.bottom, pin16(right)};
        InvertRect(&h);
    } else if (r.caretshown && lineof(r.starts, text, r.selstart) == line) {
        drawcaret(r, text);
    }
}

// Draws lines from..to (inclusive, pinned to the lines shown); with toend
// also erases the view below the last line.
void drawlines(const terec& r, SInt32 from, SInt32 to, bool toend) {
    // A record without a port can still be laid out, edited and measured.
    if (!r.port) return;
    drawscope scope(r);
    std::span<const UInt8> text = r.bytes();
    SInt32 lines = r.lines();
    SInt32 firstshown = std::max<SInt32>(0, (r.view.top - r.dest.top) / std::max<SInt16>(r.lineheight, 1));
    SInt32 lastshown = (r.view.bottom - r.dest.top) / std::max<SInt16>(r.lineheight, 1);
    from = std::max(from, firstshown);
    // Index lines is allowed on purpose: it is the empty line after the last, which may hold the
    // caret or old pixels.
    to = std::min({to, lastshown, lines});
    for (SInt32 line = from; line <= to; ++line)
        if (lineshown(r, line)) drawline(r, text, line);
    if (toend) {
        // The erase starts one line below index lines, since drawline has erased that one itself
        // where it was in range, and possibly put the caret there.
        SInt32 top = linetop(r, std::max(to + 1, lines + 1));
        if (top < r.view.bottom) {
            Rect below{pin16(std::max<SInt32>(top, r.view.top)), r.view.left, r.view.bottom, r.view.right};
            EraseRect(&below);
        }
    }
}

void drawall(const terec& r) { drawlines(r, 0, r.lines(), true); }

// Changes the selection and redraws the lines whose look changed.
void select(terec& r, SInt32 start, SInt32 end) {
    std::span<const UInt8> text = r.bytes();
    SInt32 n = SInt32(text.size());
    start = std::clamp<SInt32>(start, 0, n);
    end = std::clamp<SInt32>(end, 0, n);
    if (start > end) std::swap(start, end);
    SInt32 oldstart = r.selstart, oldend = r.selend;
    // Selecting the same range again neither redraws nor restarts the blinking.
    if (start == oldstart && end == oldend) return;
    r.selstart = start;
    r.selend = end;
    r.caretshown = r.active;
    r.blinked = TickCount();
    if (!r.active) return;
    // The lines between the outermost old and new ends cover both the highlight that goes and the
    // one that comes.
    SInt32 from = lineof(r.starts, text, std::min(start, oldstart));
    SInt32 to = lineof(r.starts, text, std::max(end, oldend));
    drawlines(r, from, to, false);
}

void autoview(terec& r);

// Replaces [start, end) of the text by the bytes, lays the text out again and
// redraws what changed. The selection becomes an insertion point after the
// new bytes.
void replace(terec& r, SInt32 start, SInt32 end, const UInt8* bytes, SInt32 count) {
    SInt32 n = r.length();
    start = std::clamp<SInt32>(start, 0, n);
    end = std::clamp<SInt32>(end, start, n);
    count = std::max<SInt32>(count, 0);
    SInt32 removed = end - start;
    SInt32 size = n - removed + count;
    SInt32 linesbefore = r.lines();
    // Growing comes before any byte is moved, so that when memory runs out the text, layout and
    // selection are as before.
    if (count > removed) {
        SetHandleSize(r.text, size);
        if (MemError() != noErr) return;
    }
    UInt8* p = deref(r.text);
    if (p) {
        std::memmove(p + start + count, p + end, std::size_t(n - end));
        if (count) std::memcpy(p + start, bytes, std::size_t(count));
    }
    // Shrinking waits until the tail has moved down, or its last bytes would be cut off. Replacing
    // [2, 4) of 6 bytes by 1 moves the two bytes at 4 to 3 and then cuts the size to 5.
    if (count < removed) SetHandleSize(r.text, size);
    SInt32 first = veltextedit::relayout(r.adv(), r.bytes(), r.width(), r.wrap, r.starts, start, removed, count);
    // Our own writing must not look like someone else's to the next find.
    r.noted = handlechanges(r.text);
    SInt32 oldstart = r.selstart;
    r.selstart = r.selend = start + count;
    r.caretshown = r.active;
    r.blinked = TickCount();
    std::span<const UInt8> text = r.bytes();
    // Starts no later than the line of the old selection, whose highlight has to go as well.
    SInt32 from = std::min({first, lineof(r.starts, text, std::min(oldstart, start))});
    if (r.lines() != linesbefore || r.just != teFlushDefault)
        drawlines(r, from, r.lines(), true);
    else
        drawlines(r, from, lineof(r.starts, text, r.selend) + 1, false);
    autoview(r);
}

// Moves the text by dh and dv, down and to the right when positive. It sets no limits; callers
// that want the text to stop at its ends work that out first.
void scrollby(terec& r, SInt32 dh, SInt32 dv) {
    if (dh == 0 && dv == 0) return;
    OffsetRect(&r.dest, SInt16(dh), SInt16(dv));
    SInt32 height = r.view.bottom - r.view.top;
    // With a sideways move, or when nothing of the view stays visible, there are no pixels worth
    // keeping.
    if (dh != 0 || std::abs(dv) >= height || !r.port) {
        drawall(r);
        return;
    }
    // The lines still shown move; only those uncovered are drawn.
    {
        PortGuard port(r.port);
        ScopedRgn uncovered;
        ScrollRect(&r.view, 0, SInt16(dv), uncovered);
    }
    SInt32 h = std::max<SInt16>(r.lineheight, 1);
    SInt32 top = dv < 0 ? r.view.bottom + dv : r.view.top, bottom = dv < 0 ? r.view.bottom : r.view.top + dv;
    drawlines(r, std::max<SInt32>(0, (top - r.dest.top) / h), (bottom - r.dest.top) / h, true);
}

// Scrolls just far enough to show the line of selstart, and not at all when autoview is off.
void autoview(terec& r) {
    if (!r.autoview) return;
    std::span<const UInt8> text = r.bytes();
    SInt32 line = lineof(r.starts, text, r.selstart);
    SInt32 top = linetop(r, line), bottom = top + r.lineheight;
    SInt32 dv = 0;
    if (top < r.view.top)
        dv = r.view.top - top;
    else if (bottom > r.view.bottom)
        dv = std::max<SInt32>(r.view.bottom - bottom, r.view.top - top);
    scrollby(r, 0, dv);
}

// Numbers have the punctuation type with a class of their own, and count as parts of words.
bool wordchar(UInt8 c) {
    SInt16 t = textlayout::charactertype(c);
    return (t & textlayout::charTypeMask) != textlayout::charPunct ||
           (t & textlayout::charClassMask) == textlayout::punctNumber;
}

// Passes the gap before the word, then the word: in "one two  " offset 9 goes to 7 and then to 4.
SInt32 wordleft(std::span<const UInt8> text, SInt32 pos) {
    while (pos > 0 && !wordchar(text[std::size_t(pos - 1)])) --pos;
    while (pos > 0 && wordchar(text[std::size_t(pos - 1)])) --pos;
    return pos;
}

// The mirror of wordleft: from 3 in "one two" it passes the blank and stops at 7, behind the word.
SInt32 wordright(std::span<const UInt8> text, SInt32 pos) {
    SInt32 n = SInt32(text.size());
    while (pos < n && !wordchar(text[std::size_t(pos)])) ++pos;
    while (pos < n && wordchar(text[std::size_t(pos)])) ++pos;
    return pos;
}

// The offset on the line above or below at the horizontal position x.
SInt32 vertical(const terec& r, SInt32 offset, SInt32 dline) {
    std::span<const UInt8> text = r.bytes();
    SInt32 line = lineof(r.starts, text, offset);
    SInt32 x = xat(r, text, line, offset);
    SInt32 target = line + dline;
    if (target < 0) return 0;
    // The last line is asked from lineof, because with a final return it is the empty line that
    // lines() does not count.
    if (target > lineof(r.starts, text, SInt32(text.size()))) return SInt32(text.size());
    Point pt{pin16(linetop(r, target) + r.lineheight / 2), pin16(x)};
    return offsetat(r, pt).offset;
}

// One handle for all records, made on first use and again if somebody disposed of it.
Handle scrap() {
    static Handle h;
    if (!h || !IsValidHandle(h)) h = NewHandle(0);
    return h;
}

void toscrap(const terec& r) {
    std::span<const UInt8> text = r.bytes();
    Handle s = scrap();
    SInt32 n = r.selend - r.selstart;
    SetHandleSize(s, n);
    if (MemError() == noErr && n > 0) std::memcpy(deref(s), text.data() + r.selstart, std::size_t(n));
}

void pastescrap(terec& r) {
    Handle s = scrap();
    Size n = 0;
    const UInt8* p = derefreadsize(s, &n);
    // The copy keeps the bytes in place while replace resizes the text. An empty scrap still
    // deletes the selection.
    std::vector<UInt8> copy(p, p + n);
    replace(r, r.selstart, r.selend, copy.data(), SInt32(copy.size()));
}

} // namespace

TEHandle TENew(const Rect* destRect, const Rect* viewRect) { return newrecord(destRect, viewRect); }

// A record has a single style, so this is the same as TENew.
TEHandle TEStyleNew(const Rect* destRect, const Rect* viewRect) { return newrecord(destRect, viewRect); }

void TEDispose(TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    // A shared text stays with its holder.
    if (r->owntext && r->text) DisposeHandle(r->text);
    records.erase(te.id);
    DisposeHandle(te);
}

bool IsValidTE(TEHandle te) { return find(te) != nullptr; }

// Takes a copy and puts the insertion point at its end; a null text empties the record. Nothing is
// drawn.
void TESetText(const void* text, SInt32 length, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    length = text ? std::max<SInt32>(length, 0) : 0;
    SetHandleSize(r->text, length);
    if (MemError() != noErr) return;
    if (length) std::memcpy(deref(r->text), text, std::size_t(length));
    r->selstart = r->selend = length;
    layoutall(*r);
}

Handle TEGetText(TEHandle te) {
    terec* r = find(te);
    return r ? r->text : Handle();
}

// The record now works on the caller's handle without owning it. Giving the handle it already has
// does nothing, as disposing of the old text would destroy the new one.
void TEUseTextHandle(Handle text, TEHandle te) {
    terec* r = find(te);
    if (!r || !text || !IsValidHandle(text) || text == r->text) return;
    if (r->owntext) DisposeHandle(r->text);
    r->text = text;
    r->owntext = false;
    layoutall(*r);
}

SInt32 TEGetLength(TEHandle te) {
    terec* r = find(te);
    return r ? r->length() : 0;
}

// Lays out even when the change count has not moved, unlike find.
void TECalText(TEHandle te) {
    if (terec* r = find(te)) layoutall(*r);
}

void TESetReturnsOnly(Boolean returnsOnly, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    r->wrap = !returnsOnly;
    layoutall(*r);
}

void TESetDrawHook(TEDrawHookProcPtr hook, TEHandle te) {
    if (terec* r = find(te)) r->hook = hook;
}

void TESetClickLoop(TEClickLoopProcPtr clickLoop, TEHandle te) {
    if (terec* r = find(te)) r->clickloop = clickLoop;
}

// Line breaks do not depend on the alignment, so there is no new layout; the caller redraws.
void TESetAlignment(SInt16 just, TEHandle te) {
    if (terec* r = find(te)) r->just = just;
}

void TESetStyle(SInt16 font, Style face, SInt16 size, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    setfont(*r, font, face, size);
    layoutall(*r);
}

void TEGetStyle(SInt16* font, Style* face, SInt16* size, SInt16* lineHeight, SInt16* fontAscent, TEHandle te) {
    terec* r = find(te);
    if (font) *font = r ? r->font : SInt16(0);
    if (face) *face = r ? r->face : Style(0);
    if (size) *size = r ? r->size : SInt16(0);
    if (lineHeight) *lineHeight = r ? r->lineheight : SInt16(0);
    if (fontAscent) *fontAscent = r ? r->ascent : SInt16(0);
}

SInt32 TEGetLineCount(TEHandle te) {
    terec* r = find(te);
    return r ? r->lines() : 0;
}

// Looks into the record's own vector, so it is good only until the next layout, edit or disposal.
std::span<const SInt32> TEGetLineStarts(TEHandle te) {
    terec* r = find(te);
    return r ? std::span<const SInt32>(r->starts) : std::span<const SInt32>();
}

// Both lines are included and may come in either order: 1 to 3 at 12 pixels is 36. The result
// stops at 32767.
SInt16 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle te) {
    terec* r = find(te);
    if (!r) return 0;
    if (endLine < startLine) std::swap(endLine, startLine);
    return pin16(SInt32(endLine - startLine + 1) * r->lineheight);
}

void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle te) {
    if (terec* r = find(te)) select(*r, selStart, selEnd);
}

SInt32 TEGetSelStart(TEHandle te) {
    terec* r = find(te);
    return r ? r->selstart : 0;
}

SInt32 TEGetSelEnd(TEHandle te) {
    terec* r = find(te);
    return r ? r->selend : 0;
}

void TEActivate(TEHandle te) {
    terec* r = find(te);
    if (!r || r->active) return;
    // Set before drawing, because drawline shows highlight and caret only in an active record.
    r->active = true;
    r->caretshown = true;
    r->blinked = TickCount();
    std::span<const UInt8> text = r->bytes();
    drawlines(*r, lineof(r->starts, text, r->selstart), lineof(r->starts, text, r->selend), false);
}

// With active off, drawing the same lines again erases the highlight or caret.
void TEDeactivate(TEHandle te) {
    terec* r = find(te);
    if (!r || !r->active) return;
    r->active = false;
    r->caretshown = false;
    std::span<const UInt8> text = r->bytes();
    drawlines(*r, lineof(r->starts, text, r->selstart), lineof(r->starts, text, r->selend), false);
}

Boolean TEIsActive(TEHandle te) {
    terec* r = find(te);
    return r && r->active;
}

void TEIdle(TEHandle te) {
    terec* r = find(te);
    if (!r || !r->active || r->selstart != r->selend) return;
    UInt32 now = TickCount();
    // The unsigned difference stays right when the tick count wraps around.
    if (now - r->blinked < GetCaretTime()) return;
    r->blinked = now;
    r->caretshown = !r->caretshown;
    if (!r->port) return;
    drawscope scope(*r);
    drawcaret(*r, r->bytes());
}

// Tells a caller that sleeps between events when TEIdle next has something to do. The tick is
// written only when the answer is true.
Boolean TECaretDue(TEHandle te, UInt32* tick) {
    terec* r = find(te);
    if (!r || !r->active || r->selstart != r->selend) return false;
    *tick = r->blinked + GetCaretTime();
    return true;
}

Boolean TECaretShown(TEHandle te) {
    terec* r = find(te);
    return r && r->active && r->caretshown && r->selstart == r->selend;
}

void TEKey(SInt16 key, TEHandle te) { TEKeyModified(key, 0, te); }

void TEKeyModified(SInt16 key, UInt16 modifiers, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    std::span<const UInt8> text = r->bytes();
    SInt32 n = SInt32(text.size());
    UInt8 c = UInt8(key & 0xFF);
    bool shift = modifiers & shiftKey, option = modifiers & optionKey, command = modifiers & cmdKey;
    SInt32 start = r->selstart, end = r->selend;
    switch (c) {
    case 28:    // left
    case 29: {  // right
        bool left = c == 28;
        // An arrow works from the selection's edge on its own side; with shift that edge moves and
        // the other stays.
        SInt32 from = left ? start : end;
        SInt32 to;
        if (!shift && start != end && !option && !command)
            to = from;  // a selection collapses to its edge
        else if (command) {
            SInt32 line = lineof(r->starts, text, from);
            // On the empty line after a final return there is nothing to move across, and no entry
            // in starts to read.
            to = line >= r->lines() ? from : left ? r->starts[std::size_t(line)] : drawnend(*r, text, line);
        } else if (option)
            to = left ? wordleft(text, from) : wordright(text, from);
        else
            to = std::clamp<SInt32>(from + (left ? -1 : 1), 0, n);
        if (shift)
            select(*r, left ? to : start, left ? end : to);
        else
            select(*r, to, to);
        autoview(*r);
        return;
    }
    case 30:    // up
    case 31: {  // down
        bool up = c == 30;
        SInt32 from = up ? start : end;
        SInt32 to = command ? (up ? 0 : n) : vertical(*r, from, up ? -1 : 1);
        if (shift)
            select(*r, up ? to : start, up ? end : to);
        else
            select(*r, to, to);
        autoview(*r);
        return;
    }
    case 8:  // backspace
        // Without a selection the range to delete is made first, a character or with option back
        // to a word's start. At the beginning of the text it stays empty and nothing happens.
        if (start == end) start = option ? wordleft(text, start) : std::max<SInt32>(0, start - 1);
        if (start == end) return;
        replace(*r, start, end, nullptr, 0);
        return;
    case 127:  // forward delete
        if (start == end) end = std::min<SInt32>(n, end + 1);
        if (start == end) return;
        replace(*r, start, end, nullptr, 0);
        return;
    default:
        // Of the control characters only tab and return are text.
        if (c < 32 && c != 9 && c != 13) return;
        replace(*r, start, end, &c, 1);
    }
}

void TEClick(Point pt, Boolean extend, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    // GetMouse answers in the current port's coordinates, and they have to be the record's.
    PortGuard guard(r->port);
    hit h = offsetat(*r, pt);
    UInt32 now = TickCount();
    // The second click must fall on the same offset as well as in time.
    bool words = !extend && h.offset == r->clickoffset && now - r->clicktime <= GetDblTime();
    r->clicktime = now;
    r->clickoffset = h.offset;
    SInt32 anchorstart = h.offset, anchorend = h.offset;
    if (words) {
        textlayout::WordRange w = textlayout::findword(r->bytes(), h.offset, h.leading);
        anchorstart = w.start;
        anchorend = w.end;
    } else if (extend) {
        // Extension keeps the far end of the selection.
        anchorstart = anchorend = h.offset <= r->selstart ? r->selend : r->selstart;
        if (r->selstart == r->selend) anchorstart = anchorend = r->selstart;
    }
    // Selects from the anchor to the given place; after a double click by whole words. With the
    // anchor at 4 to 7 and the mouse in a word at 8 to 11 the selection is 4 to 11. It holds r by
    // reference and so follows the new lookup in the loop.
    auto follow = [&](hit at) {
        SInt32 a = std::min(anchorstart, at.offset), b = std::max(anchorend, at.offset);
        if (words) {
            textlayout::WordRange w = textlayout::findword(r->bytes(), at.offset, at.leading);
            a = std::min(anchorstart, w.start);
            b = std::max(anchorend, w.end);
        }
        select(*r, a, b);
    };
    follow(h);
    while (StillDown()) {
        if (r->clickloop && !r->clickloop(te)) break;
        // The click loop is the caller's code and may have disposed of the record or changed its
        // text.
        if (!(r = find(te))) return;
        Point mouse;
        GetMouse(&mouse);
        if (r->autoview) {
            // With auto-view the text scrolls a line at a time toward a mouse
            // above or below the view, as far as the text goes.
            SInt32 textbottom = linetop(*r, std::max<SInt32>(r->lines(), 1));
            if (mouse.v < r->view.top && r->dest.top < r->view.top)
                scrollby(*r, 0, std::min<SInt32>(r->lineheight, r->view.top - r->dest.top));
            else if (mouse.v >= r->view.bottom && textbottom > r->view.bottom)
                scrollby(*r, 0, -std::min<SInt32>(r->lineheight, textbottom - r->view.bottom));
        }
        // Measured after the scroll, with dest already moved, so the selection takes in the line
        // that came into view.
        follow(offsetat(*r, mouse));
    }
}

void TECut(TEHandle te) {
    terec* r = find(te);
    if (!r || r->selstart == r->selend) return;
    // The bytes go to the scrap before replace removes them.
    toscrap(*r);
    replace(*r, r->selstart, r->selend, nullptr, 0);
}

void TECopy(TEHandle te) {
    terec* r = find(te);
    if (!r || r->selstart == r->selend) return;
    toscrap(*r);
}

void TEPaste(TEHandle te) {
    if (terec* r = find(te)) pastescrap(*r);
}

void TEStylePaste(TEHandle te) { TEPaste(te); }

void TEDelete(TEHandle te) {
    terec* r = find(te);
    if (!r || r->selstart == r->selend) return;
    replace(*r, r->selstart, r->selend, nullptr, 0);
}

void TEInsert(const void* text, SInt32 length, TEHandle te) {
    terec* r = find(te);
    if (!r || !text || length <= 0) return;
    // Inserting keeps the selection where it was, after the new text.
    SInt32 start = r->selstart, end = r->selend;
    // The source may lie in memory that moves when the text is resized.
    std::vector<UInt8> copy(static_cast<const UInt8*>(text), static_cast<const UInt8*>(text) + length);
    replace(*r, start, start, copy.data(), length);
    // replace leaves an insertion point, so the old selection is put back, shifted: 3 to 5 becomes
    // 7 to 9 after 4 bytes.
    select(*r, start + length, end + length);
}

Handle TEScrapHandle() { return scrap(); }

SInt32 TEGetScrapLength() { return SInt32(GetHandleSize(scrap())); }

// Can only shorten the scrap, so that no bytes without content are added.
void TESetScrapLength(SInt32 length) { SetHandleSize(scrap(), std::clamp<SInt32>(length, 0, TEGetScrapLength())); }

// Brings the host's clipboard into the scrap, with line feeds turned into the returns that the
// layout breaks at. Without a host the scrap stays as it is.
OSErr TEFromScrap() {
    velhost::Host* host = velhost::current();
    if (!host) return noErr;
    std::string roman;
    Utf8ToMacRoman(host->clipboardtext(), roman, '?');
    for (char& ch : roman)
        if (ch == '\n') ch = '\r';
    Handle s = scrap();
    SetHandleSize(s, Size(roman.size()));
    if (MemError() != noErr) return MemError();
    if (!roman.empty()) std::memcpy(deref(s), roman.data(), roman.size());
    return noErr;
}

// The way back: returns become line feeds, and the scrap itself is not changed.
OSErr TEToScrap() {
    velhost::Host* host = velhost::current();
    if (!host) return noErr;
    Size n = 0;
    const UInt8* p = derefreadsize(scrap(), &n);
    std::string roman = p ? std::string(reinterpret_cast<const char*>(p), std::size_t(n)) : std::string();
    for (char& ch : roman)
        if (ch == '\r') ch = '\n';
    host->setclipboardtext(MacRomanToUtf8(roman));
    return noErr;
}

void TEUpdate(const Rect* rUpdate, TEHandle te) {
    terec* r = find(te);
    if (!r || !rUpdate) return;
    SInt32 h = std::max<SInt16>(r->lineheight, 1);
    SInt32 from = std::max<SInt32>(0, (rUpdate->top - r->dest.top) / h);
    SInt32 to = (rUpdate->bottom - r->dest.top) / h;
    // When the update reaches past the last line, the rest of the view below it is erased too.
    drawlines(*r, from, to, to >= r->lines());
}

// Draws through a record that lives only for this call and is never active, so neither caret nor
// highlight appears.
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just) {
    if (!box) return;
    TEHandle te = TENew(box, box);
    if (!te) return;
    TESetAlignment(just, te);
    TESetText(text, length, te);
    // A line whose baseline lies in the box is drawn whole: its descenders
    // may reach below the box (a box as high as its lines' ascents).
    Rect shown = *box;
    if (terec* r = find(te)) {
        SInt32 bottom = box->bottom;
        for (SInt32 line = 0; line < r->lines() && linetop(*r, line) + r->ascent <= box->bottom; ++line)
            bottom = std::max<SInt32>(bottom, linetop(*r, line) + r->lineheight);
        shown.bottom = pin16(bottom);
        r->view = shown;
    }
    EraseRect(&shown);
    TEUpdate(&shown, te);
    TEDispose(te);
}

// Counts the lines that a text takes at this width. A new record takes its style from the port, so
// the port is set to font, size and face 0 for the measuring and then restored.
SInt32 TETextBoxLines(const void* text, SInt32 length, SInt16 width, SInt16* height) {
    GrafPtr port;
    GetPort(&port);
    const SInt16 font = GetPortTextFont(port), size = GetPortTextSize(port);
    const Style face = GetPortTextFace(port);
    TextFont(0);
    TextSize(0);
    TextFace(0);
    const Rect box{0, 0, 32767, width};
    SInt32 lines = 0;
    if (TEHandle te = TENew(&box, &box)) {
        TESetText(text, length, te);
        lines = TEGetLineCount(te);
        // An empty text still answers the height of one line.
        if (height) *height = TEGetHeight(std::max<SInt32>(lines, 1), 1, te);
        TEDispose(te);
    }
    TextFont(font);
    TextSize(size);
    TextFace(face);
    return lines;
}

void TEScroll(SInt16 dh, SInt16 dv, TEHandle te) {
    if (terec* r = find(te)) scrollby(*r, dh, dv);
}

void TEAutoView(Boolean fAuto, TEHandle te) {
    if (terec* r = find(te)) r->autoview = fAuto;
}

void TESelView(TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    bool was = r->autoview;
    // Turned on for this one call, since autoview does nothing without it; the caller's setting
    // returns afterwards.
    r->autoview = true;
    autoview(*r);
    r->autoview = was;
}

// A null rectangle keeps the old one. The width may have changed, hence the layout; drawing is
// left to the caller.
void TESetRects(const Rect* destRect, const Rect* viewRect, TEHandle te) {
    terec* r = find(te);
    if (!r) return;
    if (destRect) r->dest = *destRect;
    if (viewRect) r->view = *viewRect;
    layoutall(*r);
}

Rect TEGetDestRect(TEHandle te) {
    terec* r = find(te);
    return r ? r->dest : Rect{};
}

Rect TEGetViewRect(TEHandle te) {
    terec* r = find(te);
    return r ? r->view : Rect{};
}

GrafPtr TEGetPort(TEHandle te) {
    terec* r = find(te);
    return r ? r->port : GrafPtr();
}

Point TEGetPoint(SInt32 offset, TEHandle te) {
    terec* r = find(te);
    if (!r) return Point{};
    std::span<const UInt8> text = r->bytes();
    offset = std::clamp<SInt32>(offset, 0, SInt32(text.size()));
    SInt32 line = lineof(r->starts, text, offset);
    // The top of the line, not its baseline. An offset where a wrapped line ends gives the start
    // of the next line, as lineof decides.
    return Point{pin16(linetop(*r, line)), pin16(xat(*r, text, line, offset))};
}

SInt32 TEGetOffset(Point pt, TEHandle te) {
    terec* r = find(te);
    return r ? offsetat(*r, pt).offset : 0;
}
