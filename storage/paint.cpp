/*
 * Turns the rows of a paint image into a headerless opcode stream and back. Both variants share
 * one path: packrows has coderow code a row and folds repeated opcodes, while unpackrows expands
 * the repeats and hands one opcode at a time to decoderow. Copies and vertical differences refer
 * to rows already in the image, so decoding must run from the top row down in one buffer. The
 * previous opcode is carried from row to row on both sides. Nothing in the stream gives the row
 * length, so both sides must take it from measure.
 */
#include "storage/paint.h"

#include "files/debugdump.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

enum variant { colour, mono };

// Opcodes of the two variants.
enum : int {
    // Opcodes 1 to 15 have no name here: the number itself is the distance to the row that is
    // copied, so the fills start at 16.
    oplit = 0,
    opfill = 16,          // colour: one byte across the row
    oppair = 17,          // colour: two bytes across the row
    ophorizontal = 18,    // colour coded opcodes 18, 19, 20
    monoanyfill = 24,     // 1-bit: one byte across the row
    monopair = 25,
    monohorizontal = 26,  // 1-bit coded opcodes 26, 27, 28
};

// The one-byte fills of 1-bit rows, opcodes 16 to 23.
constexpr UInt8 monofills[8] = {0x00, 0xFF, 0xAA, 0x55, 0xDD, 0x77, 0x22, 0x88};

struct geometry {
    Size rows = 0;
    Size width = 0;
    Size rowbytes = 0;
    bool ok = false;  // within paintlimit
};

// An inverted rectangle counts as empty. A width of 17 gives rows of (17 + 3) & ~3 = 20 bytes in
// colour and (32 >> 4) * 2 = 4 bytes in 1-bit.
geometry measure(const Rect& rect, variant v) {
    geometry g;
    g.rows = std::max<Size>(0, Size(rect.bottom) - Size(rect.top));
    g.width = std::max<Size>(0, Size(rect.right) - Size(rect.left));
    g.rowbytes = v == colour ? (g.width + 3) & ~3 : ((g.width + 15) >> 4) * 2;
    // Multiplied in 64 bits because the sides of a Rect can pass 32 bits: 65535 rows of 65536
    // bytes.
    g.ok = std::int64_t(g.rows) * g.rowbytes <= paintlimit;
    return g;
}

// Callers read p[0] after a true answer, so n must not be 0 there, although an empty range also
// answers true.
bool allequal(const UInt8* p, Size n) {
    for (Size i = 1; i < n; ++i)
        if (p[i] != p[0]) return false;
    return true;
}

bool pairpattern(const UInt8* p, Size n) {
    for (Size i = 2; i < n; i += 2)
        if (p[i] != p[0] || p[i + 1] != p[1]) return false;
    return true;
}

// Copied out because a row may lie at an odd address. The byte order of the host does not matter,
// since the words are only compared for equality.
UInt16 wordat(const UInt8* p, Size i) {
    UInt16 w;
    std::memcpy(&w, p + 2 * i, 2);
    return w;
}

// Codes a row as one of the difference opcodes or a literal row.
Size codescored(variant v, UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out,
                Size n) {
    const int base = v == colour ? ophorizontal : monohorizontal;
    // Scores below this make the row literal. Runs score 2 per match after the first, so a colour
    // row needs 7 equal words in one run (score 12) and a 1-bit row 4 (score 6), if nothing else
    // matches.
    const int threshold = v == colour ? 11 : 5;
    Size index = (row - first) / n;
    const UInt8* above1 = index >= 1 ? row - n : nullptr;
    const UInt8* above2 = index >= 2 ? row - 2 * n : nullptr;
    int best = base;
    int score = corrhorx(row, n);
    if (above1) {
        int s = corrverx(row, above1, n);
        // A tie goes to the opcode of the previous row, because a repeated opcode can be folded
        // away by packrows. Otherwise the earlier candidate stays.
        if (s > score || (s == score && previous == base + 1)) {
            best = base + 1;
            score = s;
        }
    }
    if (above2) {
        int s = corrverx(row, above2, n);
        if (s > score || (s == score && previous == base + 2)) {
            best = base + 2;
            score = s;
        }
    }
    if (score < threshold) {
        out[0] = oplit;
        std::memcpy(out + 1, row, size_t(n));
        return 1 + n;
    }
    // The difference is built in work because the image row must stay as it is: later rows are
    // compared with it and coded against it.
    rowmovex(row, work, n);
    if (best == base) {
        subcolx(work, n);
    } else {
        const UInt8* other = best == base + 1 ? above1 : above2;
        if (v == colour)
            subrowx(other, work, n);
        else
            doeorx(other, work, n);
    }
    out[0] = UInt8(best);
    return 1 + codelinex(work, out + 1, n);
}

// Codes one row of a variant: a fill or a pair of bytes across the row, a
// repeat of an earlier row, or a scored difference.
Size coderow(variant v, UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out, Size n) {
    // The first test that matches decides, so a uniform row that also equals the row above is
    // still coded as a fill. Changing the order changes the packed bytes.
    if (allequal(row, n)) {
        if (v == mono) {
            // The position in the table gives the opcode: 0xAA is at index 2 and becomes the
            // single byte 18. A value not in the table, such as 0x11, needs monoanyfill and an
            // operand.
            const UInt8* fill = std::find(std::begin(monofills), std::end(monofills), row[0]);
            if (fill != std::end(monofills)) {
                out[0] = UInt8(16 + (fill - monofills));
                return 1;
            }
        }
        out[0] = v == colour ? opfill : monoanyfill;
        out[1] = row[0];
        return 2;
    }
    if (pairpattern(row, n)) {
        out[0] = v == colour ? oppair : monopair;
        out[1] = row[0];
        out[2] = row[1];
        return 3;
    }
    // The distance found, 1 to 15, is itself the opcode; 0 means that no row above matched.
    if (int k = bestprevx(first, row, n)) {
        out[0] = UInt8(k);
        return 1;
    }
    return codescored(v, work, previous, row, first, out, n);
}

// Packs an image row by row, folding runs of one opcode into repeat bytes.
Handle packrows(const Rect& rect, Handle image, variant v) {
    geometry g = measure(rect, v);
    if (!g.ok) return {};
    Size n = g.rowbytes;
    std::int64_t bytes = std::int64_t(g.rows) * n;
    if (bytes > 0 && (!deref(image) || GetHandleSize(image) < bytes)) return {};
    // An image without bytes packs to an empty handle, as null would tell the caller that packing
    // failed.
    if (bytes == 0) return NewHandle(0);
    UInt8* src = deref(image);
    // Stray bits beyond the width would hide fills and repeats and make equal pictures pack
    // differently.
    if (v == colour)
        clearquick(src, n, g.width, g.rows);
    else
        clearimage(src, n, g.width, g.rows);

    std::vector<UInt8> out(size_t(g.rows) * size_t(n + n / 63 + 4));
    std::vector<UInt8> work(static_cast<size_t>(n));
    Size pos = 0;
    // Matches no opcode, so the first row is written with its own.
    int previous = -1;
    int count = 0;
    Size mark = 0;
    for (Size r = 0; r < g.rows; ++r) {
        const UInt8* row = src + r * n;
        UInt8* at = out.data() + pos;
        Size length = coderow(v, work.data(), previous, row, src, at, n);
        int op = at[0];
        if (op != previous) {
            count = 0;
            previous = op;
            pos += length;
            continue;
        }
        // The first repeat turns its opcode byte into 0x81 and remembers the place in mark; later
        // ones raise that count and drop their own opcode byte. Three colour rows filled with 5, 6
        // and 7 become 16 5, then 0x82 6 7.
        ++count;
        if (count == 1) {
            at[0] = 0x81;
            mark = pos;
            pos += length;
        } else if (count <= 127) {
            out[size_t(mark)] = UInt8(0x80 | count);
            std::memmove(at, at + 1, size_t(length - 1));
            pos += length - 1;
        } else {
            // The count has seven bits, so after one opcode and 127 repeats the next row keeps the
            // opcode that coderow wrote, and a new run can start from it.
            count = 0;
            pos += length;
        }
    }
    Handle packed = NewHandle(pos);
    if (packed) std::memcpy(deref(packed), out.data(), size_t(pos));
    return packed;
}

// Decodes one row into row; rows above it are row - k*n down to first.
// Answers false when the stream ran out; sets known false for an opcode the
// variant does not have (nothing was produced then).
bool decoderow(variant v, int op, const UInt8* in, Size length, Size& pos, UInt8* row, const UInt8* first,
               Size n, bool& known) {
    known = true;
    Size index = (row - first) / n;
    const UInt8* above1 = index >= 1 ? row - n : nullptr;
    const UInt8* above2 = index >= 2 ? row - 2 * n : nullptr;
    auto need = [&](Size k) { return length - pos >= k; };
    if (op == oplit) {
        if (!need(n)) return false;
        std::memcpy(row, in + pos, size_t(n));
        pos += n;
        return true;
    }
    if (op >= 1 && op <= 15) {
        // A copy from above the first row only comes from damaged data: the row stays clear.
        if (index >= op) rowmovex(row - op * n, row, n);
        return true;
    }
    const int coded = v == colour ? ophorizontal : monohorizontal;
    if (v == mono && op >= 16 && op <= 23) {
        std::memset(row, monofills[op - 16], size_t(n));
        return true;
    }
    if (op == (v == colour ? opfill : monoanyfill)) {
        if (!need(1)) return false;
        std::memset(row, in[pos], size_t(n));
        pos += 1;
        return true;
    }
    if (op == (v == colour ? oppair : monopair)) {
        if (!need(2)) return false;
        for (Size i = 0; i < n; i += 2) {
            row[i] = in[pos];
            row[i + 1] = in[pos + 1];
        }
        pos += 2;
        return true;
    }
    if (op >= coded && op <= coded + 2) {
        // The row first receives the bare difference, which is then added up in place.
        Size used = uncodelinex(in + pos, length - pos, row, n);
        if (used < 0) return false;
        pos += used;
        if (op == coded) {
            addcolx(row, n);
        } else {
            const UInt8* other = op == coded + 1 ? above1 : above2;
            // Without such a row above, the difference itself stays as the row.
            if (other) {
                if (v == colour)
                    addrowx(other, row, n);
                else
                    doeorx(other, row, n);
            }
        }
        return true;
    }
    // The caller must not move on to the next row, since this one was not filled.
    known = false;
    return true;
}

Handle unpackrows(const Rect& rect, Handle packed, variant v) {
    geometry g = measure(rect, v);
    if (!g.ok) return {};
    Size n = g.rowbytes;
    // Cleared because a stream that is null or ends early is no error: the rows it does not reach
    // stay zero.
    Handle image = NewHandleClear(g.rows * n);
    if (!image || g.rows == 0 || n == 0) return image;
    const UInt8* in = deref(packed);
    Size length = in ? GetHandleSize(packed) : 0;
    UInt8* out = deref(image);
    Size pos = 0;
    int previous = -1;
    int pending = 0;
    bool reported = false;
    Size r = 0;
    // An unknown opcode leaves r where it is, but each pass uses up a stream byte or a pending
    // repeat, so the loop ends on any data. A repeat byte at the very start repeats -1, which
    // decoderow does not know.
    while (r < g.rows) {
        int op;
        if (pending > 0) {
            --pending;
            op = previous;
        } else {
            if (pos >= length) break;
            UInt8 b = in[pos++];
            if (b & 0x80) {
                pending = b & 0x7F;
                if (pending == 0) continue;
                --pending;
                op = previous;
            } else {
                op = b;
            }
        }
        previous = op;
        bool known;
        if (!decoderow(v, op, in, length, pos, out + r * n, out, n, known)) break;
        if (!known) {
            if (v == colour && !reported) {
                static const unsigned char message[] = "\x24Unknown opcode in color paint object";
                VLDebugMsg(message);
                reported = true;
            }
            continue;
        }
        ++r;
    }
    return image;
}

} // namespace

Size colorrowbytes(const Rect& rect) { return measure(rect, colour).rowbytes; }
Size imagerowbytes(const Rect& rect) { return measure(rect, mono).rowbytes; }

Handle packcolor(const Rect& rect, Handle image) { return packrows(rect, image, colour); }
Handle unpackcolor(const Rect& rect, Handle packed) { return unpackrows(rect, packed, colour); }
Handle packimage(const Rect& rect, Handle image) { return packrows(rect, image, mono); }
Handle unpackimage(const Rect& rect, Handle packed) { return unpackrows(rect, packed, mono); }

Size nextquick(UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out, Size n) {
    return coderow(colour, work, previous, row, first, out, n);
}

Size nextimage(UInt8* work, int previous, const UInt8* row, const UInt8* first, UInt8* out, Size n) {
    return coderow(mono, work, previous, row, first, out, n);
}

Size codelinex(const UInt8* d, UInt8* out, Size n) {
    Size i = 0;
    Size o = 0;
    while (true) {
        Size z = 0;
        while (i + z < n && d[i + z] == 0) ++z;
        if (i + z == n) {
            out[o++] = 0x00;
            return o;
        }
        i += z;
        Size c = 0;
        while (i + c < n && d[i + c] != 0) ++c;
        // Fewer than 8 literals keep the top bit clear for the long forms. At least one literal
        // follows here, so this byte cannot be mistaken for the closing 0x00.
        if (c < 8 && z < 16) {
            out[o++] = UInt8((c << 4) | z);
            std::memcpy(out + o, d + i, size_t(c));
            o += c;
        } else {
            // Long runs are cut into pieces of at most 63, the most six bits hold: 100 zeros
            // become 0xFF and 0xE5 (63 and 37).
            for (Size left = z; left > 0;) {
                Size k = std::min<Size>(left, 63);
                out[o++] = UInt8(0xC0 | k);
                left -= k;
            }
            for (Size done = 0; done < c;) {
                Size k = std::min<Size>(c - done, 63);
                out[o++] = UInt8(0x80 | k);
                std::memcpy(out + o, d + i + done, size_t(k));
                o += k;
                done += k;
            }
        }
        i += c;
        // A line that ends in a literal has no closing byte; the decoder stops because the row is
        // full.
        if (i == n) return o;
    }
}

Size uncodelinex(const UInt8* code, Size available, UInt8* row, Size n) {
    Size i = 0;  // bytes of the row produced
    Size o = 0;  // code bytes read
    auto zeros = [&](Size k) {
        // Runs are cut at the end of the row. A literal cut this way still uses up all its code
        // bytes, so the next row starts at the right place.
        k = std::min(k, n - i);
        std::memset(row + i, 0, size_t(k));
        i += k;
    };
    auto literal = [&](Size k) {
        if (available - o < k) return false;
        Size keep = std::min(k, n - i);
        std::memcpy(row + i, code + o, size_t(keep));
        i += keep;
        o += k;
        return true;
    };
    while (i < n) {
        if (o >= available) return -1;
        UInt8 b = code[o++];
        if (b == 0x00) {
            zeros(n - i);
        } else if (b < 0x80) {
            zeros(b & 0x0F);
            if (!literal((b >> 4) & 0x07)) return -1;
        } else if (b < 0xC0) {
            if (!literal(b & 0x3F)) return -1;
        } else {
            zeros(b & 0x3F);
        }
    }
    return o;
}

int bestprevx(const UInt8* first, const UInt8* row, Size n) {
    Size index = n > 0 ? (row - first) / n : 0;
    for (int k = 1; k <= 15 && k <= index; ++k)
        if (std::memcmp(row - k * n, row, size_t(n)) == 0) return k;
    return 0;
}

// Equal comparisons in a run score 2 each after the first of the run.
int corrhorx(const UInt8* row, Size n) {
    // Four equal words make three equal comparisons and score 0 + 2 + 2 = 4; a lone match scores
    // nothing.
    int score = 0;
    bool run = false;
    for (Size i = 1; i < n / 2; ++i) {
        if (wordat(row, i) == wordat(row, i - 1)) {
            if (run) score += 2;
            run = true;
        } else {
            run = false;
        }
    }
    return score;
}

int corrverx(const UInt8* row, const UInt8* other, Size n) {
    int score = 0;
    bool run = false;
    for (Size i = 0; i < n / 2; ++i) {
        if (wordat(row, i) == wordat(other, i)) {
            if (run) score += 2;
            run = true;
        } else {
            run = false;
        }
    }
    return score;
}

void subcolx(UInt8* row, Size n) {
    // Runs from the right so that the left neighbour is still the original byte: 5 7 7 becomes 5 2
    // 0. addcolx runs from the left, where the neighbour is already restored.
    for (Size i = n - 1; i > 0; --i) row[i] = UInt8(row[i] - row[i - 1]);
}

void addcolx(UInt8* row, Size n) {
    for (Size i = 1; i < n; ++i) row[i] = UInt8(row[i] + row[i - 1]);
}

void addrowx(const UInt8* source, UInt8* destination, Size n) {
    for (Size i = 0; i < n; ++i) destination[i] = UInt8(destination[i] + source[i]);
}

void subrowx(const UInt8* source, UInt8* destination, Size n) {
    for (Size i = 0; i < n; ++i) destination[i] = UInt8(destination[i] - source[i]);
}

void doeorx(const UInt8* source, UInt8* destination, Size n) {
    for (Size i = 0; i < n; ++i) destination[i] ^= source[i];
}

void rowmovex(const UInt8* source, UInt8* destination, Size n) { std::memmove(destination, source, size_t(n)); }
void blokmovex(const UInt8* source, UInt8* destination, Size n) { std::memmove(destination, source, size_t(n)); }

void clearquick(UInt8* image, Size rowbytes, Size width, Size rows) {
    if (width >= rowbytes) return;
    for (Size r = 0; r < rows; ++r) std::memset(image + r * rowbytes + width, 0, size_t(rowbytes - width));
}

void clearimage(UInt8* image, Size rowbytes, Size width, Size rows) {
    Size bits = width % 16;
    if (bits == 0 || rowbytes < 2) return;
    // For a width of 10 this is 0xFFC0: the last word keeps its ten leftmost pixels and loses six
    // bits of padding.
    UInt16 keep = UInt16(0xFFFF << (16 - bits));
    for (Size r = 0; r < rows; ++r) {
        UInt8* last = image + r * rowbytes + rowbytes - 2;
        last[0] &= UInt8(keep >> 8);
        last[1] &= UInt8(keep);
    }
}
