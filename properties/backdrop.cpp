/*
 * Builds, paints and disposes of the one backdrop window kept in mainglobals.backdrop. The setter
 * reads the clauses of a script value into a record, makes a new window from it and swaps that for
 * the old one; the getter turns the keyword left in the window's reference constant back into a
 * word. The record travels with the window as a property, so the draw handler repaints from it
 * with the same code that painted the window first. The off-screen picture belongs to the record
 * and goes when the record is dropped. The opacity is kept apart from any window.
 */
#include "properties/backdrop.h"

#include "commands/putting.h"
#include "files/filelayer.h"
#include "files/paths.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/flush.h"
#include "foundation/geometry.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "platform/appearance.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/movies.h"
#include "platform/quickdraw.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "properties/heldref.h"
#include "properties/projectresources.h"
#include "script/eval.h"
#include "script/keywords.h"
#include "script/operands.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// This creator and the tag below form the key of the record on the window; storing, reading and
// removing it must all use the same pair.
constexpr PropertyCreator creator = FOUR_CHAR_CODE("ZIZI");
constexpr PropertyTag recordtag = FOUR_CHAR_CODE("BDrp");
constexpr SInt16 backdropkind = 133;

// A picture may be combined with a fill or a brush, which then shows wherever the picture does not
// cover. When both a fill and a brush are set, paint uses the fill.
enum : UInt8 { haspicture = 1, hasfill = 2, hasbrush = 4 };

// The record kept with the backdrop window: what fills it.
struct backdroprec {
    // The record is stored on the window as raw bytes, so its fields must stay plain data. Each
    // copy read back points to the same picture world; disposing of a copy's picture ends it for
    // the window too.
    UInt8 flags = 0;
    UInt8 placement = 2;
    GWorldPtr picture{};  // the picture at its natural size, owned by the record
    // Solid until a pattern is chosen, so that a colour given alone fills.
    Pattern pattern{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    RGBColor fore{0, 0, 0};
    RGBColor back{0xFFFF, 0xFFFF, 0xFFFF};
    SInt16 brush = 0;
};

// The setter also uses 0xFF for an unknown word, but never stores it in a record.
enum : UInt8 { placeclip = 0, placefit = 1, placefill = 2, placecenter = 4, placerepeat = 5 };

// 100 less the opacity of the backdrop; it lasts the run, whichever backdrop
// window is up.
SInt16 transparency = 0;

// The desktop: every screen without the menu bar.
Rect desktopbounds() {
    Rect d{};
    // Without a usable main device rectangle the bounds from velscreen stand in.
    if (GetAvailableWindowPositioningBounds(GetMainDevice(), &d) != noErr) d = velscreen::bounds();
    return d;
}

// The picture copied into the window by its placement.
void drawpicture(WindowRef window, const backdroprec& r) {
    // Port bounds are in the window's own coordinates, while the content rectangle read below is
    // in screen coordinates. Both are needed to place the desktop inside the window.
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    Rect global = bounds;
    {
        Rect content{};
        if (GetWindowBounds(window, kWindowContentRgn, &content) == noErr) global = content;
    }
    Rect d = desktopbounds();
    // Moves the desktop into window coordinates: with the content's left edge at -1920 and the
    // desktop's at 0, the desktop starts at 1920 in the window.
    OffsetRect(&d, SInt16(-global.left), SInt16(-global.top));
    Rect p{};
    GetPortBounds(r.picture, &p);
    const SInt32 w = p.right - p.left, h = p.bottom - p.top;
    // An empty picture has nothing to copy, and the tiling below divides by both sizes.
    if (w <= 0 || h <= 0) return;
    const BitMap* from = GetPortBitMapForCopyBits(r.picture);
    const BitMap* to = GetPortBitMapForCopyBits(GetWindowPort(window));
    // The whole picture is always the source; CopyBits stretches or shrinks it when the target
    // rectangle has another size.
    const auto copy = [&](const Rect& dst) { CopyBits(from, to, &p, &dst, srcCopy, RgnHandle{}); };
    // Gives the picture's size fitted to the desktop as a rectangle starting at 0,0, so its right
    // and bottom are also its width and height.
    const auto scaled = [&] {
        SInt32 sw = w, sh = h;
        MyProportionallyScale(&sw, &sh, d.right - d.left, d.bottom - d.top, true);
        return Rect{0, 0, SInt16(sh), SInt16(sw)};
    };
    switch (r.placement) {
    // Natural size from the desktop's top left corner; whatever reaches past the window is cut off
    // by its port.
    case placeclip: copy(Rect{d.top, d.left, SInt16(d.top + h), SInt16(d.left + w)}); break;
    case placefit: copy(scaled()); break;
    // Stretches each direction on its own to the whole window, so the picture's proportions may
    // change.
    case placefill: copy(bounds); break;
    case placecenter: {
        Rect s = scaled();
        // Half of the space left over goes before the picture: 800 wide on a desktop 1000 wide
        // starts 100 from the desktop's left edge.
        OffsetRect(&s, SInt16(d.left + (d.right - d.left - s.right) / 2), SInt16(d.top + (d.bottom - d.top - s.bottom) / 2));
        copy(s);
        break;
    }
    case placerepeat: {
        // Rounds up so that a part tile still counts: a desktop 1000 wide and a picture 300 wide
        // give (1000 + 299) / 300 = 4 columns, the last one running past the edge.
        const SInt32 columns = (d.right - d.left + w - 1) / w, rows = (d.bottom - d.top + h - 1) / h;
        for (SInt32 y = 0; y < rows; ++y)
            for (SInt32 x = 0; x < columns; ++x)
                copy(Rect{SInt16(bounds.top + y * h), SInt16(bounds.left + x * w), SInt16(bounds.top + (y + 1) * h),
                          SInt16(bounds.left + (x + 1) * w)});
        break;
    }
    default: break;
    }
}

bool readrecord(WindowRef window, backdroprec* out) {
    ByteCount got = 0;
    // A property of another size is not taken as a record. Callers must not use the output when
    // this is false.
    return GetWindowProperty(window, creator, recordtag, sizeof(*out), &got, out) == noErr && got == sizeof(*out);
}

void fillbrush(WindowRef window, const Rect& bounds, SInt16 brush) {
    // Black and white are drawn as plain patterns; the other brushes become the window's theme
    // background, which the erase then paints.
    if (brush == kThemeBrushBlack || brush == kThemeBrushWhite) {
        Pattern p;
        FillRect(&bounds, brush == kThemeBrushBlack ? GetQDGlobalsBlack(&p) : GetQDGlobalsWhite(&p));
    } else {
        (void)SetThemeWindowBackground(window, brush, true);
        EraseRect(&bounds);
    }
}

// Draws the record's fill into the window.
void paint(WindowRef window, const backdroprec& r) {
    // QuickDraw draws into the current port, so the window's own must be in force for everything
    // below.
    PortGuard guard(GetWindowPort(window));
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    if (r.flags & hasfill) {
        // Set bits of the pattern are drawn in the fore colour and clear bits in the back colour,
        // so both must be set before the fill.
        RGBForeColor(&r.fore);
        RGBBackColor(&r.back);
        FillRect(&bounds, &r.pattern);
    } else if (r.flags & hasbrush) {
        fillbrush(window, bounds, r.brush);
    }
    // CopyBits tints what it copies with the port's colours. Black on white keeps the picture's
    // own colours, so this must come after the fill and before the picture.
    const RGBColor black{0, 0, 0}, white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&black);
    RGBBackColor(&white);
    PenNormal();
    if ((r.flags & haspicture) && r.picture) {
        // With nothing underneath, the area around a clipped or scaled picture is cleared first,
        // or old pixels would stay there.
        if (!(r.flags & (hasfill | hasbrush))) EraseRect(&bounds);
        drawpicture(window, r);
    }
}

// True when the value's text is the word.
bool valueis(const fred& value, const char* word) {
    Str255 s{};
    // The conversion takes a pointer it may write through, so it gets a copy and the caller's
    // value stays as it is.
    fred copy = value;
    fredtostring(&copy, s);
    return sameword(s, word);
}

// Used for failures that a script finds in the result instead of being stopped by an error.
void setresulttext(SInt16 n) {
    if (mainglobals.result) (void)stringtohand(resultstr(n), mainglobals.result);
}

// The colour of entry n (1-256) of the colour table in force.
RGBColor tablecolour(SInt32 n) {
    const windloc& w = mainglobals.curwind;
    // The table in force comes first; without one, the window's background table is used while the
    // background is being edited, else the card's.
    Handle table = mainglobals.curclut ? Handle(mainglobals.curclut) : (w.editback ? w.backclut : w.cardclut);
    RGBColor c{0, 0, 0};
    if (!table || GetHandleSize(table) < colorTableHeaderSize) return c;
    const UInt8* p = derefread(table);
    // ctSize holds the index of the last entry, so the count is one more.
    const SInt32 size = loadrec<SInt16>(p + offsetof(ColorTable, ctSize)) + 1;
    const SInt32 i = std::clamp<SInt32>(n, 1, 256) - 1;
    // Both the count in the table and the real length of the handle must cover the entry;
    // otherwise the answer is black. Entry 1 has index 0, and 300 is clamped to 256, index 255.
    if (i >= size || GetHandleSize(table) < Size(colorTableHeaderSize + (i + 1) * sizeof(ColorSpec))) return c;
    return loadrec<ColorSpec>(p + colorTableHeaderSize + i * sizeof(ColorSpec)).rgb;
}

// Entry max(n - 1, 1), at most 63, of the current project's pattern list.
Pattern listpattern(SInt32 n) {
    Pattern p{};
    const windloc& w = mainglobals.curwind;
    const Handle patterns = w.head ? Handle(loadrec<headrec>(derefread(w.head)).patterns) : Handle();
    const SInt32 i = std::min<SInt32>(std::max<SInt32>(n - 1, 1), 63);
    // Patterns are 8 bytes each after a 2-byte head: n = 5 gives index 4, which starts at byte 34
    // and needs a list of 42 bytes. With a shorter list or none, the pattern stays all zero.
    if (patterns && GetHandleSize(patterns) >= Size(2 + (i + 1) * 8))
        std::memcpy(&p, derefread(patterns) + 2 + i * 8, 8);
    return p;
}

// Evaluates one factor at atom *i and moves *i past it. When the evaluation fails, *i is left
// alone and the error is returned.
SInt16 readint(hier* h, atom* tokens, const UInt8* text, Handle vars, SInt32* i, SInt32* n) {
    props::heldvalue v;
    SInt32 used = 0;
    if (SInt16 err = factor(h, tokens + *i, text, vars, &used, &v.value)) return err;
    *i += used;
    return fredtolong(&v.value, n);
}

// The record's picture goes with it.
void droprecord(WindowRef window) {
    backdroprec r;
    if (!readrecord(window, &r)) return;
    if (r.picture) DisposeGWorld(r.picture);
    // Without its property the window has no record, so a second call does nothing. This matters
    // because disposewindow calls here before DisposeWindow, whose dispose event can lead here
    // again through the handler; the world must be disposed of only once.
    RemoveWindowProperty(window, creator, recordtag);
}

void disposewindow(WindowRef window) {
    droprecord(window);
    DisposeWindow(window);
}

// The file a "file" clause names: a path, else a name in the
// project's folder, the application's folder (standalone), the default
// folder or the pictures folder.
bool findpicturefile(Handle path, FSSpec* spec) {
    // Only a regular file counts, not a folder, and the error code keeps the file system test from
    // throwing. The spec is made only for a file that passed, so the first place that matches
    // wins.
    const auto exists = [&](SInt16 vref, SInt32 dirid, ConstStr255Param name) {
        std::string posix;
        std::error_code ec;
        if (fsitempath(vref, dirid, name, &posix) != noErr || !std::filesystem::is_regular_file(posix, ec)) return false;
        return FSMakeFSSpec(vref, dirid, name, spec) == noErr;
    };
    const Size n = GetHandleSize(path);
    const UInt8* p = derefread(path);
    Str255 name{};
    SInt16 vref = 0;
    SInt32 dirid = 0;
    // A full path is looked up just where it points, with no search of the other folders. It is
    // taken apart in a copy, leaving the caller's handle as it was.
    if (handispath(path)) {
        HandleGuard copy(NewHandle(n));
        if (!copy.get()) return false;
        std::memcpy(deref(copy.get()), derefread(path), std::size_t(n));
        return decomposepath(copy.get(), name, &vref, &dirid) == 0 && exists(vref, dirid, name);
    }
    // The name must fit a Pascal string, whose length is held in one byte.
    if (n <= 0 || n > 255) return false;
    name[0] = UInt8(n);
    std::memcpy(name + 1, p, std::size_t(n));
    {
        // The current project's folder.
        HandleGuard relative(NewHandle(n + 1));
        if (!relative.get()) return false;
        // A leading colon marks a relative path in Mac notation: "sea.jpg" becomes ":sea.jpg".
        deref(relative.get())[0] = ':';
        std::memcpy(deref(relative.get()) + 1, derefread(path), std::size_t(n));
        Str255 leaf{};
        if (mainglobals.curwind.proj && decomposepath(relative.get(), leaf, &vref, &dirid) == 0 && exists(vref, dirid, leaf))
            return true;
    }
    const mainglobalsrec& g = mainglobals;
    // The order of the tests is the order of the search; it stops at the first folder that has the
    // file.
    return (standalone() && exists(g.appvol, g.appdir, name)) || exists(g.defvol, g.defdir, name) ||
           exists(g.picsvol, g.picsdir, name);
}

// The picture of the file at its natural size in a world of its own: 0, 56
// when no file is found, 66 when it is no picture that can be drawn.
SInt16 loadpicture(Handle path, GWorldPtr* out) {
    *out = GWorldPtr{};
    if (GetHandleSize(path) == 0) return resultnofilefound;
    (void)resolvenamethrualias(path);
    FSSpec spec{};
    if (!findpicturefile(path, &spec)) return resultnofilefound;
    GraphicsImportComponent importer{};
    if (GetGraphicsImporterForFile(&spec, &importer) != noErr || !importer) return 66;
    Rect bounds{};
    PicHandle picture{};
    // The steps run in order and stop at the first failure, so a picture exists only when all have
    // succeeded. The importer is closed either way.
    const bool read = GraphicsImportGetNaturalBounds(importer, &bounds) == noErr &&
                      GraphicsImportGetAsPicture(importer, &picture) == noErr && picture;
    CloseComponent(importer);
    if (!read) return 66;
    // Moves the bounds to 0,0, so that right and bottom are the width and height tested below.
    OffsetRect(&bounds, SInt16(-bounds.left), SInt16(-bounds.top));
    GWorldPtr world{};
    if (bounds.right <= 0 || bounds.bottom <= 0 || NewGWorld(&world, 32, &bounds, CTabHandle{}, GDHandle{}, 0) != noErr) {
        KillPicture(picture);
        return 66;
    }
    CGrafPtr port{};
    GDHandle device{};
    // The current port and device are saved and put back around the drawing; otherwise later
    // drawing would go on into the off-screen world.
    GetGWorld(&port, &device);
    SetGWorld(world, GDHandle{});
    DrawPicture(picture, &bounds);
    SetGWorld(port, device);
    KillPicture(picture);
    *out = world;
    return 0;
}

} // namespace

OSStatus dontActivateProc(EventHandlerCallRef, EventRef, void*) { return 0; }

OSStatus drawbackdrop(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window{};
    // A status other than 0 means that no window was given. Every path answers 0, which marks the
    // event as handled.
    if (GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof(window), nullptr, &window))
        return 0;
    backdroprec r;
    if (!readrecord(window, &r)) return 0;
    lockscreen();
    paint(window, r);
    (void)unlockscreen();
    return 0;
}

OSStatus disposebackdrop(EventHandlerCallRef, EventRef event, void*) {
    WindowRef window{};
    if (!GetEventParameter(event, kEventParamDirectObject, typeWindowRef, nullptr, sizeof(window), nullptr, &window))
        droprecord(window);
    return eventNotHandledErr;
}

namespace props {

SInt16 backdropvalue(fred* value) {
    // The word of the last clause's keyword, which the window keeps in its
    // reference constant: the keyword table's first word for that token.
    const WindowRef w = mainglobals.backdrop;
    // Covers both a backdrop never made and one whose window has gone since.
    if (!w || !IsValidWindowPtr(w)) return charstonewfred("none", 4, value);
    // The word is a Pascal string: its length is in byte 0 and its text starts at byte 1.
    const unsigned char* word = tokentostring(SInt16(GetWRefCon(w)));
    return charstonewfred(word + 1, word[0], value);
}

SInt16 setbackdrop(hier* h, atom* tokens, const UInt8* text, Handle vars) {
    SInt32 i = 0;
    // Holds the first keyword when it came from an evaluated value instead of a literal word. For
    // a variable holding "white" it is tkwhite and i already stands after the variable; for a
    // literal word it stays 0 and i stays at that word.
    UInt16 first = 0;
    switch (tokens[0].token) {
    case tkblack: case tkwhite: case tknone: case tkthemebackground: case tkthemefill: case tkforeground:
    case tkbackground: case tkfillfore: case tkfillback: case tkfillpat: case tkfile: break;
    default: {
        // A value that reads "black", "white" or "none" counts as that word.
        heldvalue v;
        SInt32 used = 0;
        // Any other word is no clause.
        if (factor(h, tokens, text, vars, &used, &v.value)) return errsyntax;
        first = valueis(v.value, "black") ? tkblack : valueis(v.value, "white") ? tkwhite
                : valueis(v.value, "none") ? tknone : 0;
        if (!first) return errsyntax;
        i = used;
        break;
    }
    }
    if ((first ? first : tokens[0].token) == tknone) {
        // "none" must stand alone. The atom after it is at i when it came from a value, at 1 when
        // it was a literal word.
        if (tokens[first ? i : 1].token != tkendofline) return errextrawords;
        if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop)) disposewindow(mainglobals.backdrop);
        mainglobals.backdrop = WindowRef();
        return 0;
    }
    // Clauses add to this record from left to right, a later one overwriting what it shares with
    // an earlier one; keyword keeps the last clause's word.
    backdroprec r;
    SRefCon keyword = 0;
    SInt16 err = 0;
    // Set when a failure is told through the result only: the function then returns 0 and, since
    // the swap comes later, the old backdrop stays up.
    bool resultonly = false;
    for (;;) {
        UInt16 t = first;
        // The evaluated keyword is used once; after that each clause takes its word from the
        // atoms.
        if (first) first = 0;
        else t = tokens[i++].token;
        switch (t) {
        case tkblack:
        case tkwhite:
            r.brush = t == tkblack ? kThemeBrushBlack : kThemeBrushWhite;
            r.flags |= hasbrush;
            keyword = t;
            break;
        case tkthemebackground:
        case tkthemefill: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            r.brush = SInt16(n);
            r.flags |= hasbrush;
            keyword = t;
            break;
        }
        case tkforeground:
        case tkbackground: {
            SInt32 used = 0;
            if ((err = getRGBColor(h, tokens + i, text, vars, &used, t == tkforeground ? &r.fore : &r.back))) break;
            i += used;
            r.flags |= hasfill;
            // Colour clauses are recorded under the fill pattern's keyword, so that is the word
            // the getter gives for them.
            keyword = tkfillpat;
            break;
        }
        case tkfillfore:
        case tkfillback: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            (t == tkfillfore ? r.fore : r.back) = tablecolour(n);
            r.flags |= hasfill;
            keyword = tkfillpat;
            break;
        }
        case tkfillpat: {
            SInt32 n = 0;
            if ((err = readint(h, tokens, text, vars, &i, &n))) break;
            r.pattern = listpattern(n);
            // Choosing a pattern resets both colours to black on white, so the order of clauses
            // matters: a colour after the pattern tints it, a colour before it is lost.
            r.fore = RGBColor{0, 0, 0};
            r.back = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
            r.flags |= hasfill;
            keyword = tkfillpat;
            break;
        }
        case tkfile: {
            heldvalue v;
            SInt32 used = 0;
            // A file name is a whole expression, in which "and" is an operator. It is evaluated on
            // a copy of the atoms cut at that word, so that an "and" leading to the next clause
            // ends the name.
            std::vector<atom> cut = cutatand(tokens + i);
            if ((err = expression(h, cut.data(), text, vars, &used, &v.value))) break;
            i += used;
            // Without an aspect clause the picture fills the window.
            UInt8 placement = placefill;
            if (tokens[i].token == tkwith || tokens[i].token == tkusing) {
                if (tokens[i + 1].token != tkaspect) {
                    err = errsyntax;
                    break;
                }
                switch (tokens[i + 2].token) {
                case tkclip: placement = placeclip; break;
                case tkfit: placement = placefit; break;
                case tkfill: placement = placefill; break;
                case tkcenter: placement = placecenter; break;
                case tkrepeat: placement = placerepeat; break;
                default: placement = 0xFF; break;
                }
                // Steps over the three atoms: with or using, aspect, and the placement word.
                i += 3;
                if (placement == 0xFF) {
                    setresulttext(66);
                    resultonly = true;
                    break;
                }
            }
            HandleGuard path;
            if ((err = fredtonewh(&v.value, path.out()))) break;
            GWorldPtr world{};
            if (const SInt16 missing = loadpicture(path.get(), &world)) {
                setresulttext(missing);
                resultonly = true;
                break;
            }
            // An earlier file clause in the same value may have left a picture. No window owns it
            // yet, so it must be disposed of here before being replaced.
            if (r.picture) DisposeGWorld(r.picture);
            r.picture = world;
            r.placement = placement;
            r.flags |= haspicture;
            keyword = tkfile;
            break;
        }
        default: err = errsyntax; break;
        }
        // The breaks inside the cases leave only the switch; this one ends the loop.
        if (err || resultonly) break;
        if (tokens[i].token == tkand || tokens[i].token == tkcomma) ++i;
        if (tokens[i].token == tkendofline) break;
    }
    // No window has the record yet, so the picture is freed here. With resultonly alone err is
    // still 0, and the script goes on.
    if (err || resultonly || !r.flags) {
        if (r.picture) DisposeGWorld(r.picture);
        return err;
    }
    BitMap screen;
    GetQDGlobalsScreenBits(&screen);
    WindowRef window{};
    if (CreateNewWindow(kPlainWindowClass, kWindowNoShadowAttribute, &screen.bounds, &window) != noErr || !window)
        return errnomemory;
    SetWindowKind(window, backdropkind);
    // New windows start opaque, so alpha is set only when needed: a transparency of 30 gives 0.7.
    if (transparency) (void)SetWindowAlpha(window, float(100 - transparency) / 100.0f);
    // The getter reads this back to name the clause that built the backdrop.
    SetWRefCon(window, keyword);
    SetWTitle(window, reinterpret_cast<ConstStr255Param>("\x08" "Backdrop"));
    // No window to go behind means behind all of them.
    SendBehind(window, WindowRef());
    lockscreen();
    // The old backdrop goes only once the new window exists, so a failed creation leaves it in
    // place. The swap happens with the screen locked.
    if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop)) disposewindow(mainglobals.backdrop);
    mainglobals.backdrop = window;
    // A window of a theme brush alone keeps no record: its theme background
    // draws it.
    if (r.flags != hasbrush) {
        (void)SetWindowProperty(window, creator, recordtag, sizeof(r), &r);
        // The stored record must be in place before these handlers run, because both work from it:
        // one to repaint, the other to free the picture however the window is closed.
        static const EventTypeSpec draw{kEventClassWindow, kEventWindowDrawContent};
        static const EventTypeSpec dispose{kEventClassWindow, kEventWindowDispose};
        (void)InstallWindowEventHandler(window, drawbackdrop, 1, &draw, nullptr, nullptr);
        (void)InstallWindowEventHandler(window, disposebackdrop, 1, &dispose, nullptr, nullptr);
    }
    paint(window, r);
    Rect bounds;
    GetWindowPortBounds(window, &bounds);
    // The contents have just been painted, so the area is marked valid to spare a second drawing
    // by an update event.
    ValidWindowRect(window, &bounds);
    ShowWindow(window);
    (void)unlockscreen();
    return 0;
}

void setbackdropopacity(SInt32 percent) {
    percent = std::clamp<SInt32>(percent, 0, 100);
    // Kept for windows made later: 30 percent is stored as 70, from which the setter works out an
    // alpha of 0.3 again.
    transparency = SInt16(100 - percent);
    if (mainglobals.backdrop && IsValidWindowPtr(mainglobals.backdrop))
        (void)SetWindowAlpha(mainglobals.backdrop, float(percent) / 100.0f);
}

} // namespace props
