/*
 * Packs text drawings into one-bit cursor records at compile time, adds two animations built at
 * run time, and converts and paints such records. The still cursors form a constant table indexed
 * by theme number; the animated ones are built once, on the first lookup, and handed out by
 * reference. A record found this way can go to the painter, which asks for the ink of each
 * position that falls inside the buffer. The resource functions are a separate path that moves the
 * same record to and from bytes.
 */
#include "platform/cursors.h"

#include <cmath>
#include <vector>

namespace cursors {
namespace {

// Cursor drawings: '#' black, '.' white, ' ' transparent, 'x' inverting.
using Drawing = const char* const[16];

// Requires exactly 16 characters from the four known ones in each row. make does not check this:
// in a row of 15 it would read the terminating zero as a transparent pixel, and from a longer row
// it would drop the tail. The static_assert below turns either slip into a compile error, so a new
// drawing must be listed there too.
constexpr bool validdrawing(const Drawing& rows) {
    for (int v = 0; v < 16; ++v) {
        int n = 0;
        for (const char* p = rows[v]; *p; ++p, ++n)
            if (*p != '#' && *p != '.' && *p != ' ' && *p != 'x') return false;
        if (n != 16) return false;
    }
    return true;
}

// Packs each row into two words, leftmost character in the top bit. The arrow's second row, ".#."
// and then blanks, gives mask 0xE000 and data 0x4000. The hot spot is passed as row, then column,
// the order Point holds.
constexpr Cursor make(const Drawing& rows, SInt16 v, SInt16 h) {
    Cursor c{};
    for (int y = 0; y < 16; ++y) {
        UInt16 data = 0, mask = 0;
        for (int x = 0; x < 16; ++x) {
            char ch = rows[y][x];
            UInt16 bit = UInt16(0x8000 >> x);
            if (ch == '#' || ch == 'x') data |= bit;
            if (ch == '#' || ch == '.') mask |= bit;
        }
        c.data[y] = data;
        c.mask[y] = mask;
    }
    c.hotSpot = {v, h};
    return c;
}

constexpr Drawing arrow = {
    "..              ",
    ".#.             ",
    ".##.            ",
    ".###.           ",
    ".####.          ",
    ".#####.         ",
    ".######.        ",
    ".#######.       ",
    ".########.      ",
    ".#####....      ",
    ".##.##.         ",
    ".#. .##.        ",
    "..  .##.        ",
    "     .##.       ",
    "     .##.       ",
    "      ..        ",
};
constexpr Drawing copyarrow = {
    "..              ",
    ".#.             ",
    ".##.            ",
    ".###.           ",
    ".####.          ",
    ".#####.         ",
    ".######.        ",
    ".#######.       ",
    ".########.      ",
    ".#####....      ",
    ".##.##.#######  ",
    ".#. .##.#...#.  ",
    "..  .##.#.#.#.  ",
    "     .###...#.  ",
    "     .#.#.#.#.  ",
    "      .#######  ",
};
constexpr Drawing aliasarrow = {
    "..              ",
    ".#.             ",
    ".##.            ",
    ".###.           ",
    ".####.          ",
    ".#####.         ",
    ".######.        ",
    ".#######.       ",
    ".########.      ",
    ".#####....      ",
    ".##.##.  ####.  ",
    ".#. .##.  ###.  ",
    "..  .##. ####.  ",
    "     .##.##.#.  ",
    "     .##.#. ..  ",
    "      .. .      ",
};
constexpr Drawing menuarrow = {
    "..              ",
    ".#.             ",
    ".##.            ",
    ".###.           ",
    ".####.          ",
    ".#####.         ",
    ".######.        ",
    ".#######.       ",
    ".########.      ",
    ".#####....      ",
    ".##.##.######## ",
    ".#. .##.......# ",
    "..  .##.#####.# ",
    "     .##......# ",
    "     .##.####.# ",
    "      ..####### ",
};
constexpr Drawing ibeam = {
    " ...   ...      ",
    " .##. .##.      ",
    "  ..#.#..       ",
    "    .#.         ",
    "    .#.         ",
    "    .#.         ",
    "   ..#..        ",
    "   .###.        ",
    "   ..#..        ",
    "    .#.         ",
    "    .#.         ",
    "    .#.         ",
    "    .#.         ",
    "  ..#.#..       ",
    " .##. .##.      ",
    " ...   ...      ",
};
// The x at row 7, column 7 lies on the hot spot and inverts what is under it instead of covering
// it.
constexpr Drawing cross = {
    "      ...       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "...... # ...... ",
    ".######x######. ",
    "...... # ...... ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      .#.       ",
    "      ...       ",
    "                ",
};
constexpr Drawing plus = {
    "     ######     ",
    "     #....#     ",
    "     #....#     ",
    "     #....#     ",
    "     #....#     ",
    "######....######",
    "#..............#",
    "#..............#",
    "#..............#",
    "#..............#",
    "######....######",
    "     #....#     ",
    "     #....#     ",
    "     #....#     ",
    "     #....#     ",
    "     ######     ",
};
// The face is drawn without a hand. makewatch adds one inside the white area, so a new shape must
// keep rows 6 to 10 and columns 5 to 9 white.
constexpr Drawing watch = {
    "     ......     ",
    "     .####.     ",
    "     .####.     ",
    "    .######.    ",
    "   .##....##.   ",
    "  .#........#.  ",
    "  .#........#.  ",
    "  .#........#.. ",
    "  .#........###.",
    "  .#........#.. ",
    "  .#........#.  ",
    "   .##....##.   ",
    "    .######.    ",
    "     .####.     ",
    "     .####.     ",
    "     ......     ",
};
constexpr Drawing pointinghand = {
    "     ##         ",
    "    #..#        ",
    "    #..#        ",
    "    #..#        ",
    "    #..###      ",
    "    #..#..###   ",
    "    #..#..#..## ",
    " ## #..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    " #.............#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "    #........#  ",
    "    ##########  ",
};
constexpr Drawing openhand = {
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};
constexpr Drawing closedhand = {
    "                ",
    "                ",
    "                ",
    "                ",
    "     ## ## ##   ",
    "    #..#..#..## ",
    "    #........#.#",
    "     #.........#",
    "    ##.........#",
    "   #...........#",
    "   #..........# ",
    "    #.........# ",
    "    #........#  ",
    "     #.......#  ",
    "      #......#  ",
    "      #......#  ",
};
constexpr Drawing resizeleft = {
    "                ",
    "                ",
    "                ",
    "     ..  ...    ",
    "    .#.  .#.    ",
    "   .##.  .#.    ",
    "  .###....#.    ",
    " .#########.    ",
    "  .###....#.    ",
    "   .##.  .#.    ",
    "    .#.  .#.    ",
    "     ..  ...    ",
    "                ",
    "                ",
    "                ",
    "                ",
};
constexpr Drawing resizeright = {
    "                ",
    "                ",
    "                ",
    "    ...  ..     ",
    "    .#.  .#.    ",
    "    .#.  .##.   ",
    "    .#....###.  ",
    "    .#########. ",
    "    .#....###.  ",
    "    .#.  .##.   ",
    "    .#.  .#.    ",
    "    ...  ..     ",
    "                ",
    "                ",
    "                ",
    "                ",
};
constexpr Drawing resizeleftright = {
    "                ",
    "                ",
    "                ",
    "    ..... ..    ",
    "   .#.#.#.#.#.  ",
    "  .##.#.#.#.##. ",
    " .###.#...#.###.",
    ".####.#...#.####",
    " .###.#...#.###.",
    "  .##.#.#.#.##. ",
    "   .#.#.#.#.#.  ",
    "    ..... ..    ",
    "                ",
    "                ",
    "                ",
    "                ",
};
constexpr Drawing notallowed = {
    "    ........    ",
    "   .########.   ",
    "  .##......##.  ",
    " .##.      .##. ",
    ".##.##.     .##.",
    ".#.  .##.    .#.",
    ".#.   .##.   .#.",
    ".#.    .##.  .#.",
    ".#.     .##. .#.",
    ".#.      .##..#.",
    ".#.       .##.#.",
    ".##.       .##. ",
    " .##.      .##. ",
    "  .##......##.  ",
    "   .########.   ",
    "    ........    ",
};

static_assert(validdrawing(arrow) && validdrawing(copyarrow) && validdrawing(aliasarrow) &&
              validdrawing(menuarrow) && validdrawing(ibeam) && validdrawing(cross) && validdrawing(plus) &&
              validdrawing(watch) && validdrawing(pointinghand) && validdrawing(openhand) &&
              validdrawing(closedhand) && validdrawing(resizeleft) && validdrawing(resizeright) &&
              validdrawing(resizeleftright) && validdrawing(notallowed));

// Indexed directly by ThemeCursor, so the order must follow the enum; the assertion below checks
// only the count. The four empty entries are kinds 11 to 14, which theme answers from the busy
// animation, and they keep resizeleft at index 15. The numbers are the hot spot as row, column:
// pointinghand's (0, 5) is its fingertip.
constexpr Cursor stills[] = {
    make(arrow, 1, 1),        make(copyarrow, 1, 1),    make(aliasarrow, 1, 1), make(menuarrow, 1, 1),
    make(ibeam, 7, 5),        make(cross, 7, 7),        make(plus, 7, 7),       make(watch, 8, 7),
    make(closedhand, 9, 8),   make(openhand, 8, 8),     make(pointinghand, 0, 5), {},
    {},                       {},                       {},                     make(resizeleft, 7, 5),
    make(resizeright, 7, 10), make(resizeleftright, 7, 7), make(notallowed, 7, 7),
};
static_assert(sizeof(stills) / sizeof(stills[0]) == kThemeCursorCount);

void setbit(UInt16 (&rows)[16], int h, int v, bool on) {
    if (h < 0 || h > 15 || v < 0 || v > 15) return;
    UInt16 bit = UInt16(0x8000 >> h);
    rows[v] = on ? UInt16(rows[v] | bit) : UInt16(rows[v] & ~bit);
}

// Each number is both the loop bound that builds an animation and the modulus that theme wraps by.
// Neither can change alone: dirs has eight entries, and the busy disc's turn of pi/16 per frame
// fits eight frames.
constexpr UInt32 watchframes = 8, busyframes = 8;

// The watch with its hand turned one eighth further at each step.
std::vector<Cursor> makewatch() {
    static constexpr int dirs[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
    std::vector<Cursor> frames;
    for (UInt32 f = 0; f < watchframes; ++f) {
        Cursor c = stills[kThemeWatchCursor];
        // Frame 2 has the step {0, 1} and blackens columns 7, 8 and 9 of row 8. Setting data is
        // enough because the mask is already set across the face; outside the mask these pixels
        // would invert the screen.
        for (int step = 0; step <= 2; ++step) setbit(c.data, 7 + dirs[f][1] * step, 8 + dirs[f][0] * step, true);
        frames.push_back(c);
    }
    return frames;
}

// A disc of eight alternating sectors, turned a quarter of a sector per step:
// after eight steps it has turned two sectors and looks as it began, so the
// last frame leads on to the first.
std::vector<Cursor> makebusy() {
    std::vector<Cursor> frames;
    const double pi = 3.14159265358979323846;
    for (UInt32 f = 0; f < busyframes; ++f) {
        Cursor c{};
        for (int v = 0; v < 16; ++v)
            for (int h = 0; h < 16; ++h) {
                // The centre lies between the four middle pixels, hence 7.5. In row 0, columns 7
                // and 8 are inside the disc (r is about 7.52) and column 6 is not (about 7.65).
                double dx = h - 7.5, dy = v - 7.5, r = std::sqrt(dx * dx + dy * dy);
                if (r > 7.6) continue;
                setbit(c.mask, h, v, true);
                // atan2 gives -pi to pi, and adding pi keeps the angle from going negative, so the
                // cast to int rounds down. The pixel at column 12, row 8 starts at 4.14 sectors,
                // even and so white; each frame adds a quarter, and frame 4 brings it to 5.14, odd
                // and so black.
                double angle = std::atan2(dy, dx) + pi + f * (pi / 16);
                int sector = int(angle / (pi / 4)) % 8;
                setbit(c.data, h, v, r > 6.6 || (sector & 1));
            }
        c.hotSpot = {8, 8};
        frames.push_back(c);
    }
    return frames;
}

// Relies on the four busy kinds having consecutive values.
bool isbusy(ThemeCursor kind) { return kind >= kThemeCountingUpHandCursor && kind <= kThemeSpinningCursor; }

} // namespace

UInt32 framecount(ThemeCursor kind) {
    if (kind == kThemeWatchCursor) return watchframes;
    if (isbusy(kind)) return busyframes;
    return 1;
}

// The animations do not change once built, so the returned references stay valid. Both animated
// cases must come before the table lookup, where the watch has no hand and the busy kinds are
// empty. A step counter may overflow without a jump: 4294967295 gives frame 7 and the 0 after it
// gives frame 0.
const Cursor& theme(ThemeCursor kind, UInt32 step) {
    static const std::vector<Cursor> watchcursor = makewatch(), busy = makebusy();
    if (kind == kThemeWatchCursor) return watchcursor[step % watchframes];
    if (isbusy(kind)) return busy[step % busyframes];
    if (kind >= kThemeCursorCount) kind = kThemeArrowCursor;
    return stills[kind];
}

// Data rows fill bytes 0 to 31 and mask rows 32 to 63, then come the hot spot's row and column.
// Bytes after the 68th are ignored. The record is built in a local, so out keeps its old value on
// failure.
OSErr fromresource(std::span<const UInt8> bytes, Cursor& out) {
    if (bytes.size() < 68) return paramErr;
    auto word = [&](size_t at) { return UInt16((bytes[at] << 8) | bytes[at + 1]); };
    Cursor c{};
    for (size_t i = 0; i < 16; ++i) {
        c.data[i] = word(i * 2);
        c.mask[i] = word(32 + i * 2);
    }
    c.hotSpot = {SInt16(word(64)), SInt16(word(66))};
    // The words were made signed, so 0xFFFF reads as -1 and is refused.
    if (c.hotSpot.v < 0 || c.hotSpot.v > 15 || c.hotSpot.h < 0 || c.hotSpot.h > 15) return paramErr;
    out = c;
    return noErr;
}

// Writes the layout that fromresource reads, but does not check the hot spot: one outside 0 to 15
// yields bytes that fromresource refuses.
std::array<UInt8, 68> toresource(const Cursor& c) {
    std::array<UInt8, 68> out{};
    auto put = [&](size_t at, UInt16 w) {
        out[at] = UInt8(w >> 8);
        out[at + 1] = UInt8(w);
    };
    for (size_t i = 0; i < 16; ++i) {
        put(i * 2, c.data[i]);
        put(32 + i * 2, c.mask[i]);
    }
    put(64, UInt16(c.hotSpot.v));
    put(66, UInt16(c.hotSpot.h));
    return out;
}

Ink pixel(const Cursor& c, int h, int v) {
    if (h < 0 || h > 15 || v < 0 || v > 15) return Ink::none;
    UInt16 bit = UInt16(0x8000 >> h);
    bool d = c.data[v] & bit, m = c.mask[v] & bit;
    if (m) return d ? Ink::black : Ink::white;
    return d ? Ink::invert : Ink::none;
}

void composite(const Cursor& c, UInt32* pixels, SInt32 width, SInt32 height, SInt32 rowBytes, SInt32 h, SInt32 v) {
    if (!pixels || width <= 0 || height <= 0) return;
    // Zero or less means rows without padding, so a negative value does not flip the image.
    if (rowBytes <= 0) rowBytes = width * 4;
    for (int y = 0; y < 16; ++y) {
        // With the arrow's hot spot (1, 1) placed at (0, 0), drawing row 0 falls on buffer row -1
        // and is skipped, and row 1 lands on row 0.
        SInt32 py = v - c.hotSpot.v + y;
        if (py < 0 || py >= height) continue;
        // rowBytes counts bytes and may include padding, so the step is taken on a byte pointer.
        UInt32* row = reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(pixels) + ptrdiff_t(py) * rowBytes);
        for (int x = 0; x < 16; ++x) {
            SInt32 px = h - c.hotSpot.h + x;
            if (px < 0 || px >= width) continue;
            UInt32& p = row[px];
            // The constants leave the top byte alone; inverting 0xFF336699 gives 0xFFCC9966.
            switch (pixel(c, x, y)) {
            case Ink::none: break;
            case Ink::white: p |= 0x00FFFFFF; break;
            case Ink::black: p &= 0xFF000000; break;
            case Ink::invert: p ^= 0x00FFFFFF; break;
            }
        }
    }
}

} // namespace cursors
