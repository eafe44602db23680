/*
 * The tests build values of type fred, change, copy and join them, and release them. The format
 * field says how a value is stored: as inline text, as text in a handle, or as a number or truth
 * value. The kind field says who owns the handle and so what disposfred does with it: free it,
 * leave it alone, or write the value back to the variable it was copied from. Values are mostly
 * read through fredtext and released before the handle count is compared with the one taken at the
 * start.
 */
#include "foundation/fred.h"

#include "foundation/atom.h"
#include "foundation/errors.h"
#include "foundation/numformat.h"
#include "foundation/tokens.h"
#include "media/mediaservices.h"
#include "script/tokenizer.h"
#include "testtext.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testtext::make;
using testtext::MemoryLimit;
using testtext::PStr;
using testtext::text;

// The text a fred holds, whatever its text format.
std::string fredtext(const fred& f) {
    // Inline text is a Pascal string: byte 0 holds the length and the characters start at byte 1.
    if (f.format == fredstring) return std::string(reinterpret_cast<const char*>(f.str + 1), f.str[0]);
    // A handle format with no handle is a valid state that reads as empty text; a failed
    // allocation can leave it.
    if (f.format == fredhand) return f.text ? text(f.text) : "";
    return "<not text>";
}

// A variable's own fred in its value handle, as a variable table keeps it.
struct Variable {
    Handle holder;
    explicit Variable(const std::string& value) {
        holder = NewHandleClear(sizeof(fred));
        fred* own = derefas<fred>(holder);
        own->kind = fredcopy;
        // The link names the handle the fred itself sits in, so a plain structure copy carries the
        // way back to the variable, and disposfred can write to it.
        own->link = holder;
        own->format = fredhand;
        own->text = make(value);
    }
    // killfred frees the text and the holder, so a Variable has to leave its scope before handles
    // are counted. That is why tests using one have inner braces.
    ~Variable() { killfred(holder); }
    fred& own() { return *derefas<fred>(holder); }
    // The copy shares the variable's text handle and keeps its kind and link. Changes to its
    // fields stay in the copy until it is released.
    fred copy() { return own(); }
};

// The leak check compares totals and is not run by TearDown, so a test calls it after its last
// release.
class Fred : public ::testing::Test {
protected:
    void SetUp() override { before_ = HandleCount(); }
    // Every handle made by the test is gone once it has released its values.
    void expectnoleak() { EXPECT_EQ(HandleCount(), before_); }

private:
    std::size_t before_ = 0;
};

TEST_F(Fred, ShortTextsStayInlineLongOnesTakeAHandle) {
    fred f{};
    f.kind = fredowned;
    EXPECT_EQ(stringtofred(PStr(std::string(31, 'a')), &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_FALSE(f.text);
    // 31 characters is the longest inline text; the 32nd moves the text to a handle of exactly the
    // text's size.
    EXPECT_EQ(stringtofred(PStr(std::string(32, 'b')), &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(GetHandleSize(f.text), 32);
    Handle buffer = f.text;
    // A short text goes inline again; the handle stays as a spare buffer.
    EXPECT_EQ(stringtofred(PStr("short"), &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(f.text, buffer);
    Handle h = make(std::string(40, 'c'));
    EXPECT_EQ(handtofred(h, &f), 0);
    EXPECT_EQ(f.text, buffer);  // reused
    EXPECT_EQ(fredtext(f), std::string(40, 'c'));
    // A null handle is accepted as empty text and stored inline, not reported as an error.
    EXPECT_EQ(handtofred(Handle(), &f), 0);
    EXPECT_EQ(fredtext(f), "");
    EXPECT_EQ(f.format, fredstring);
    // handtofred copied the bytes, so the source handle is still the test's to free.
    DisposeHandle(h);
    // The spare buffer is freed too, although the format says inline at this point.
    disposfred(&f);
    EXPECT_EQ(f.kind, fredreleased);
    expectnoleak();
}

TEST_F(Fred, NewFred) {
    // The first three fields are the request and the last two the expected result, because the
    // format can change: inline text of 32 characters comes back as a handle.
    struct Case {
        SInt16 kind;
        UInt16 format;
        SInt32 size;
        SInt16 format_after;
        int inlinelength;  // -1: a handle of size bytes
    } cases[] = {
        {fredowned, fredstring, 10, fredstring, 10},
        {fredowned, fredstring, 31, fredstring, 31},
        {fredowned, fredstring, 32, fredhand, -1},
        {fredowned, fredhand, 5, fredhand, -1},
        {fredowned, fredlong, 99, fredlong, 0},
        {fredborrowed, fredhand, 50, fredhand, 0},
    };
    // Storage is made for owned text alone. The long row ignores its size of 99, and the borrowed
    // row gets no handle although it asks for 50 bytes, since its text belongs elsewhere.
    for (const Case& c : cases) {
        fred f;
        // The fill pattern shows that newfred sets the fields itself and does not count on cleared
        // memory.
        std::memset(static_cast<void*>(&f), 0x5A, sizeof f);
        EXPECT_EQ(newfred(&f, c.kind, c.format, c.size), &f);
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.format, c.format_after);
        EXPECT_EQ(f.integer, 0);
        EXPECT_FALSE(f.link);
        if (c.inlinelength < 0) {
            EXPECT_EQ(GetHandleSize(f.text), c.size);
        } else {
            EXPECT_FALSE(f.text);
            EXPECT_EQ(f.str[0], c.inlinelength);
        }
        disposfred(&f);
    }
    expectnoleak();
}

TEST_F(Fred, GivingAHandle) {
    fred f{};
    Handle small = make("ten bytes!");
    // Giving passes ownership, unlike handtofred. This handle is freed once its ten bytes are
    // copied, while the 50-byte one below is taken over as it is.
    EXPECT_EQ(givehandtofred(small, &f), 0);
    EXPECT_FALSE(IsValidHandle(small));
    EXPECT_EQ(fredtext(f), "ten bytes!");
    Handle big = make(std::string(50, 'x'));
    EXPECT_EQ(givehandtofred(big, &f), 0);
    EXPECT_EQ(f.text, big);
    Handle other = make(std::string(60, 'y'));
    // Taking over a new handle frees the one it replaces, or that one would leak.
    EXPECT_EQ(givehandtofred(other, &f), 0);
    EXPECT_FALSE(IsValidHandle(big));
    EXPECT_EQ(fredtext(f), std::string(60, 'y'));
    // Giving the fred its own handle keeps it.
    SetHandleSize(f.text, 3);
    // The new handle and the old one are the same here, so freeing the old one would destroy the
    // value.
    EXPECT_EQ(givehandtofred(f.text, &f), 0);
    EXPECT_TRUE(IsValidHandle(f.text));
    EXPECT_EQ(fredtext(f), "yyy");
    // The kind has been 0 so far; marking the fred as owned makes the release below free the
    // handle.
    f.kind = fredowned;
    disposfred(&f);
    expectnoleak();
}

// One handle passes through a released, a borrowed and an owned fred in turn, and only the owned
// one may free it.
TEST_F(Fred, ReleasingByKind) {
    fred released{};
    released.kind = fredreleased;
    released.text = make("not ours");
    Handle kept = released.text;
    disposfred(&released);
    EXPECT_EQ(released.kind, fredreleased);
    EXPECT_TRUE(IsValidHandle(kept));

    fred borrowed{};
    borrowed.kind = fredborrowed;
    borrowed.text = kept;
    disposfred(&borrowed);
    EXPECT_TRUE(IsValidHandle(kept));

    fred cleared{};
    disposfred(&cleared);
    // A zeroed fred also ends up as released, so releasing a value that was never filled in does
    // no harm.
    EXPECT_EQ(cleared.kind, fredreleased);

    fred owned{};
    owned.kind = fredowned;
    owned.text = kept;
    disposfred(&owned);
    EXPECT_FALSE(IsValidHandle(kept));
    EXPECT_FALSE(owned.text);
    disposfred(&owned);  // twice is harmless
    expectnoleak();
}

TEST_F(Fred, WorkingCopyIsWrittenBackOnRelease) {
    {
        Variable var("abc");
        Handle buffer = var.own().text;
        fred copy = var.copy();
        // The number replaces the text in the copy but leaves the text handle in place, so the
        // variable can get it back as a spare.
        longtofred(5, &copy);
        EXPECT_EQ(var.own().format, fredhand);  // nothing reaches the variable yet
        disposfred(&copy);
        EXPECT_EQ(copy.kind, fredreleased);
        EXPECT_EQ(var.own().format, fredlong);
        EXPECT_EQ(var.own().integer, 5);
        EXPECT_EQ(var.own().text, buffer);  // kept as a spare buffer
        // The variable's own fred keeps its kind, so further working copies can be taken from it.
        EXPECT_EQ(var.own().kind, fredcopy);

        // A short text is written back inline.
        fred again = var.copy();
        EXPECT_EQ(stringtofred(PStr("xyz"), &again), 0);
        disposfred(&again);
        EXPECT_EQ(fredtext(var.own()), "xyz");

        // A copy that got a new handle hands it over; the old one is freed.
        fred third = var.copy();
        // Overwriting the field does not lose the old handle: the variable's own fred still refers
        // to it, and the write-back frees it from there.
        third.text = make(std::string(40, 'n'));
        third.format = fredhand;
        disposfred(&third);
        EXPECT_FALSE(IsValidHandle(buffer));
        EXPECT_EQ(fredtext(var.own()), std::string(40, 'n'));
    }
    expectnoleak();
}

TEST_F(Fred, CopyfredDetachesFromTheVariable) {
    {
        Variable var("original");
        fred copy = var.copy();
        // copyfred gives the copy its own duplicate of the text and clears the link, so neither
        // the 35 characters written next nor the release reaches the variable.
        EXPECT_EQ(copyfred(&copy), 0);
        EXPECT_EQ(copy.kind, fredowned);
        EXPECT_FALSE(copy.link);
        EXPECT_NE(copy.text, var.own().text);
        EXPECT_EQ(stringtofred(PStr(std::string(35, 'z')), &copy), 0);
        disposfred(&copy);
        EXPECT_EQ(fredtext(var.own()), "original");
    }
    expectnoleak();
}

TEST_F(Fred, FredToFred) {
    {
        // A number into a working copy holding text: the handle is freed and
        // neither the copy nor the variable keeps it.
        Variable var(std::string(40, 't'));
        fred dest = var.copy();
        Handle old = dest.text;
        fred five{};
        longtofred(5, &five);
        EXPECT_EQ(fredtofred(&five, &dest), 0);
        EXPECT_FALSE(IsValidHandle(old));
        EXPECT_FALSE(dest.text);
        // This is checked before dest is released: the variable has to drop the handle at once,
        // because a stale reference would be freed again later.
        EXPECT_FALSE(var.own().text);
        EXPECT_EQ(dest.integer, 5);
        disposfred(&dest);
        EXPECT_EQ(var.own().format, fredlong);
        EXPECT_FALSE(var.own().text);
    }
    {
        // Text into a borrowed destination writes into the container's handle.
        Handle container = make("old contents");
        fred dest{};
        dest.kind = fredborrowed;
        dest.format = fredhand;
        dest.text = container;
        fred src{};
        src.kind = fredowned;
        Handle source = make(std::string(33, 's'));
        EXPECT_EQ(handtofred(source, &src), 0);
        DisposeHandle(source);
        EXPECT_EQ(fredtofred(&src, &dest), 0);
        // The container finds its text through this handle, so the handle has to stay the same
        // while its contents grow from 12 bytes to 33.
        EXPECT_EQ(dest.text, container);
        EXPECT_EQ(text(container), std::string(33, 's'));
        disposfred(&src);
        // Releasing a borrowed fred leaves the container's handle alone, so the test frees it
        // itself.
        disposfred(&dest);
        DisposeHandle(container);
    }
    {
        fred src{}, dest{};
        stringtonewfred(PStr(std::string(40, 'q')), &src);
        dest.kind = fredowned;
        EXPECT_EQ(fredtofred(&src, &dest), 0);
        // Assignment between two owned values duplicates the text. Sharing one handle would free
        // it twice when both are released.
        EXPECT_NE(dest.text, src.text);
        EXPECT_EQ(fredtext(dest), std::string(40, 'q'));
        EXPECT_EQ(fredtofred(&dest, &dest), 0);
        fred inl{};
        stringtonewfred(PStr("inline"), &inl);
        EXPECT_EQ(fredtofred(&inl, &dest), 0);
        EXPECT_EQ(fredtext(dest), "inline");
        // inl can be filled again without a release because it held nothing but inline text.
        doubletonewfred(2.5, &inl);
        EXPECT_EQ(fredtofred(&inl, &dest), 0);
        EXPECT_EQ(dest.format, freddouble);
        EXPECT_EQ(dest.dbl, 2.5);
        disposfred(&src);
        disposfred(&dest);
    }
}

TEST_F(Fred, NewOwnedTemporaries) {
    struct Case {
        const char* what;
        // Lambdas that capture nothing convert to this pointer type, so each row brings its own
        // call and one loop checks them all.
        SInt16 (*make)(fred*);
        SInt16 format;
        std::string text;
    } cases[] = {
        {"loc", [](fred* f) { return loctonewfred(12, -5, f); }, fredstring, "12,-5"},
        {"rect", [](fred* f) { Rect r{20, 10, 220, -110}; return rectonewfred(&r, f); }, fredstring,
         "10,20,-110,220"},
        {"quad", [](fred* f) {
             // A Point is stored vertical first but written horizontal first, so {1, 2} becomes
             // "2,1".
             Point q[4] = {{1, 2}, {3, 4}, {5, 6}, {-7, -8}};
             return quadtonewfred(q, f);
         }, fredstring, "2,1,4,3,6,5,-8,-7"},
        {"long quad", [](fred* f) {
             // Four points of 11 characters and three commas make 47 characters, past the inline
             // limit of 31, so the same routine returns a handle here.
             Point q[4] = {{-1000, -2000}, {-3000, -4000}, {-5000, -6000}, {-7000, -8000}};
             return quadtonewfred(q, f);
         }, fredhand, "-2000,-1000,-4000,-3000,-6000,-5000,-8000,-7000"},
        {"doubloc", [](fred* f) { return doubloctonewfred(1.5, -0.25, f); }, fredstring,
         "1.5,-0.25"},
        {"long doubloc", [](fred* f) { return doubloctonewfred(1.0 / 3, 2.0 / 3, f); }, fredhand,
         "0.333333333333333,0.666666666666667"},
        {"restype", [](fred* f) { return restypetonewfred(0x54584554u, f); }, fredstring,
         "TEXT"},  // bytes in memory order
        {"chars", [](fred* f) { return charstonewfred("abcdef", 3, f); }, fredhand, "abc"},
        {"c string", [](fred* f) { return textonewfred("hi", f); }, fredhand, "hi"},
        {"ints", [](fred* f) {
             // The length is given because the text starts with a zero byte. Bytes are read as
             // unsigned, so 0xFF gives 255, not -1.
             Handle h = make(std::string("\0\xFF\x07", 3));
             SInt16 err = buildints(h, f);
             DisposeHandle(h);
             return err;
         }, fredhand, "0,255,7"},
        {"no ints", [](fred* f) { return buildints(Handle(), f); }, fredhand, ""},
        {"phrases", [](fred* f) { return phrasestonewfred(f); }, fredhand, ""},
        {"bool", [](fred* f) { return booltonewfred(7, f); }, fredbool, "<not text>"},
    };
    for (const Case& c : cases) {
        fred f;
        // These routines must not read the old contents, so each starts on a fred full of garbage.
        std::memset(static_cast<void*>(&f), 0x5A, sizeof f);
        EXPECT_EQ(c.make(&f), 0) << c.what;
        EXPECT_EQ(f.kind, fredowned) << c.what;
        EXPECT_EQ(f.format, c.format) << c.what;
        EXPECT_EQ(fredtext(f), c.text) << c.what;
        if (c.format == fredstring) {
            // An inline result needs its handle field cleared, or the leftover garbage would later
            // be taken for a spare buffer.
            EXPECT_FALSE(f.text) << c.what;
        }
        disposfred(&f);
    }
    fred b{};
    booltonewfred(7, &b);
    // Any nonzero input is stored as 1: the 7 does not survive.
    EXPECT_EQ(b.integer, 1);
    fooltonewfred(0, &b);
    EXPECT_EQ(b.format, fredfool);
    EXPECT_EQ(b.integer, 0);
    expectnoleak();
}

TEST_F(Fred, PolygonPoints) {
    // size word, bounds, then v,h points
    struct Poly {
        UInt16 size;
        Rect bounds;
        Point pts[3];
    } poly{10 + 12, {0, 0, 50, 50}, {{5, 1}, {6, 2}, {-7, 3}}};
    // The size word is 22: 2 bytes for itself, 8 for the bounds and 4 for each of three points.
    Handle h = NewHandle(sizeof poly);
    std::memcpy(deref(h), &poly, sizeof poly);
    fred f{};
    EXPECT_EQ(buildpts(h, &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtext(f), "1,5,2,6,3,-7");
    disposfred(&f);
    // A size word larger than the data is bounded by the data.
    derefas<Poly>(h)->size = 5000;
    // The handle is cut to 14 bytes, the header and one point, while the size word still claims
    // 5000, so only "1,5" may be read.
    SetHandleSize(h, 10 + 4);
    EXPECT_EQ(buildpts(h, &f), 0);
    EXPECT_EQ(fredtext(f), "1,5");
    disposfred(&f);
    // Four bytes do not even hold the header, and the result is empty text, still in a handle.
    SetHandleSize(h, 4);
    EXPECT_EQ(buildpts(h, &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtext(f), "");
    disposfred(&f);
    DisposeHandle(h);
    expectnoleak();
}

TEST_F(Fred, PlatformStrings) {
    // The two bytes C3 A9 are an e with an acute accent in UTF-8, which is the single byte 8E in
    // Mac Roman.
    CFStringRef shortstr = CFStringCreateWithCString(nullptr, "caf\xC3\xA9", kCFStringEncodingUTF8);
    fred f{};
    EXPECT_EQ(cfstrtonewfred(shortstr, &f), 0);
    EXPECT_EQ(f.format, fredhand);  // always a handle
    EXPECT_EQ(fredtext(f), "caf\x8E");
    disposfred(&f);
    // The two routines differ in more than the case of their names: this one stores a short text
    // inline, while the one above uses a handle for the same four characters.
    EXPECT_EQ(CFStringtonewfred(shortstr, &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(fredtext(f), "caf\x8E");
    disposfred(&f);
    EXPECT_EQ(cfstrtonewfred(nullptr, &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(fredtext(f), "");

    CFStringRef greek = CFStringCreateWithCString(nullptr, "\xCE\xB1", kCFStringEncodingUTF8);
    // Greek alpha has no Mac Roman code, so the conversion fails, yet the fred is left as valid
    // empty text.
    EXPECT_EQ(cfstrtonewfred(greek, &f), errnotmacroman);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(fredtext(f), "");
    EXPECT_EQ(CFStringtonewfred(greek, &f), errnotmacroman);
    EXPECT_EQ(fredtext(f), "");
    CFRelease(greek);
    CFRelease(shortstr);
    expectnoleak();
}

TEST_F(Fred, TextBufferRoutines) {
    fred f{};
    longtonewfred(12345, &f);
    // Asking for the size turns a number into text in place, so the format changes from long to
    // inline string.
    EXPECT_EQ(getfredsize(&f), 5);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fredaddr(&f)), 5), "12345");

    longtonewfred(12345, &f);
    // The number becomes text first and is then cut, so 12345 gives "123".
    EXPECT_EQ(setfredsize(&f, 3), 0);
    EXPECT_EQ(fredtext(f), "123");
    // Growing past 31 characters moves the text to a handle and keeps the old characters. Only
    // those three are compared, as nothing has been written to the rest.
    EXPECT_EQ(setfredsize(&f, 40), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(getfredsize(&f), 40);
    EXPECT_EQ(fredtext(f).substr(0, 3), "123");
    disposfred(&f);

    booltonewfred(1, &f);
    EXPECT_EQ(getfredsize(&f), 4);
    EXPECT_EQ(fredtext(f), "true");

    fred a{}, b{};
    stringtonewfred(PStr("left"), &a);
    longtonewfred(-7, &b);
    // The first value is appended to the second, which receives the result; the number -7 is
    // turned into text beforehand.
    EXPECT_EQ(fredandfred(&a, &b), 0);
    EXPECT_EQ(fredtext(b), "-7left");
    // Source and destination are the same value, so the text being read grows during the call. It
    // must double once, from 6 characters to 12.
    EXPECT_EQ(fredandfred(&b, &b), 0);
    EXPECT_EQ(fredtext(b), "-7left-7left");
    EXPECT_EQ(appendcharfred(&a, '!'), 0);
    EXPECT_EQ(fredtext(a), "left!");
    Handle h = make(">");
    // Here the handle receives the result, with the fred's text placed after what it already
    // holds.
    EXPECT_EQ(fredandhand(&a, h), 0);
    EXPECT_EQ(text(h), ">left!");
    EXPECT_EQ(fredandhand(&a, Handle()), errnullhandle);
    DisposeHandle(h);
    disposfred(&a);
    disposfred(&b);
    expectnoleak();
}

TEST_F(Fred, ReplaceAndPaths) {
    struct Case {
        const char* text;
        const char* from;
        const char* to;
        SInt32 count;
        const char* after;
    } cases[] = {
        {"aaa", "a", "aa", 3, "aaaaaa"},  // the scan resumes after each replacement
        {"a-b-c", "-", "", 2, "abc"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},       // an empty pattern replaces nothing
        {"", "a", "b", 0, ""},
        {"Abc abc", "abc", "X", 1, "Abc X"},  // case counts
    };
    for (const Case& c : cases) {
        fred f{};
        stringtonewfred(PStr(c.text), &f);
        EXPECT_EQ(replacefred(&f, c.from, c.to), c.count) << c.text;
        // The value moves to a handle even when nothing is replaced, as in the rows with a count
        // of 0.
        EXPECT_EQ(f.format, fredhand);
        EXPECT_EQ(fredtext(f), c.after) << c.text;
        disposfred(&f);
    }
    struct Path {
        const char* before;
        const char* after;
    } paths[] = {
        {"Disk:Folder:File", "/Volumes/Disk/Folder/File"},
        {"/usr/bin", "/usr/bin"},
        {"plain", "plain"},
    };
    for (const Path& p : paths) {
        fred f{};
        stringtonewfred(PStr(p.before), &f);
        // A path with colons gets /Volumes/ in front and slashes between its parts; text that
        // starts with a slash or has no colon stays as it is.
        EXPECT_EQ(hfs2posixfred(&f), 0);
        EXPECT_EQ(fredtext(f), p.after);
        disposfred(&f);
    }
    expectnoleak();
}

TEST_F(Fred, MemoryShort) {
    fred f{};
    f.kind = fredowned;
    EXPECT_EQ(stringtofred(PStr("before"), &f), 0);
    Handle big = make(std::string(5000, 'b'));
    {
        // Large allocations fail while this limit is in scope. The 5000-byte source is made
        // beforehand so that it exists at all.
        MemoryLimit limit(100);
        EXPECT_EQ(stringtofred(PStr(std::string(200, 'x')), &f), errnomemory);
        // A failed write keeps the earlier value, so room for the new text has to be found before
        // the old text is given up.
        EXPECT_EQ(fredtext(f), "before");
        EXPECT_EQ(handtofred(big, &f), errnomemory);
        EXPECT_EQ(fredtext(f), "before");

        fred untouched{};
        untouched.integer = 77;
        // On failure this routine leaves the destination as it was, kind included, so the caller
        // must not treat it as a filled value.
        EXPECT_EQ(handtonewfred(big, &untouched), errnomemory);
        EXPECT_EQ(untouched.integer, 77);
        EXPECT_EQ(untouched.kind, 0);

        fred s{};
        // stringtonewfred reports success even without memory and leaves a handle format with a
        // null handle, which has size 0. The result code alone does not show the loss.
        EXPECT_EQ(stringtonewfred(PStr(std::string(200, 's')), &s), 0);
        EXPECT_EQ(s.format, fredhand);
        EXPECT_FALSE(s.text);
        EXPECT_EQ(getfredsize(&s), 0);

        fred c{};
        EXPECT_EQ(charstonewfred(deref(big), 5000, &c), errnomemory);

        fred copy{};
        copy.kind = fredborrowed;
        copy.format = fredhand;
        copy.text = big;
        // After this failure the copy is owned but empty. Had it kept the borrowed handle under
        // the owned kind, its release would free the container's text.
        EXPECT_EQ(copyfred(&copy), errnomemory);
        EXPECT_EQ(copy.kind, fredowned);
        EXPECT_FALSE(copy.text);  // the borrowed text is not freed nor shared
        EXPECT_TRUE(IsValidHandle(big));
    }
    disposfred(&f);
    DisposeHandle(big);
    expectnoleak();
}

TEST_F(Fred, KillfredFreesTextAndHolder) {
    Handle holder = NewHandleClear(sizeof(fred));
    // The kind stays 0 here, and killfred frees the text all the same, along with the holder.
    derefas<fred>(holder)->text = make("value");
    killfred(holder);
    killfred(Handle());
    expectnoleak();
}

} // namespace

namespace {

TEST_F(Fred, TokensAsValues) {
    const auto* script = reinterpret_cast<const UInt8*>("go \"\" \"abc");
    // An atom marks its token by offset and length in the script. In this text the empty quotes
    // are at 3 and 4, and the unclosed quote runs from 6 to 9.
    atom word{};
    word.length = 2;
    atom quotes{};
    quotes.offset = 3;
    quotes.length = 2;
    atom open{};
    open.offset = 6;
    open.length = 4;
    fred f{};
    EXPECT_EQ(atomtonewfred(&word, script, &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtext(f), "go");
    disposfred(&f);
    f = fred{};
    // atomtofred writes into an existing fred, so the fred has to be set up as owned first,
    // whereas atomtonewfred sets it up itself.
    f.kind = fredowned;
    EXPECT_EQ(atomtofred(&word, script, &f), 0);
    EXPECT_EQ(f.format, fredstring);
    EXPECT_EQ(fredtext(f), "go");
    // The quotes are not part of the value, so a token of length 2 gives empty text.
    EXPECT_EQ(quotetonewfred(&quotes, script, &f), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtext(f), "");
    disposfred(&f);
    EXPECT_EQ(quotetonewfred(&open, script, &f), errnoclosequote);

    // A cached string wins over the script text; atomtofred keeps 255 of it.
    std::string longtext(300, 'w');
    atom longword{};
    longword.length = 300;
    fred g{};
    g.kind = fredowned;
    EXPECT_EQ(atomtofred(&longword, reinterpret_cast<const UInt8*>(longtext.data()), &g), 0);
    EXPECT_EQ(getfredsize(&g), 255);
    PStr cached("cached");
    longword.string = cached.s;
    // The length is still 300 here, but it no longer counts once a cached string is set.
    EXPECT_EQ(atomtofred(&longword, reinterpret_cast<const UInt8*>(longtext.data()), &g), 0);
    EXPECT_EQ(fredtext(g), "cached");
    disposfred(&g);
    expectnoleak();
}

TEST_F(Fred, TokenizefredLeavesTheValueAlone) {
    fred f{};
    longtonewfred(42, &f);
    Handle atoms;
    // The value stays 42, but it is turned into text in a handle so that it can be scanned. The
    // list of atoms belongs to the caller, who has to dispose of it.
    EXPECT_EQ(tokenizefred(&f, &atoms), 0);
    EXPECT_EQ(f.format, fredhand);
    EXPECT_EQ(fredtext(f), "42");
    ASSERT_TRUE(atoms);
    EXPECT_EQ(derefas<atom>(atoms)[0].token, tknumber);
    DisposeHandle(atoms);
    disposfred(&f);
    expectnoleak();
}

} // namespace
