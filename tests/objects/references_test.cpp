// Resolving object references over real project files: what each reference
// reaches, the errors, and what it holds until it is given back.
#include "tests/objects/world.h"

#include "foundation/variables.h"
#include "script/objtext.h"
#include "storage/recfields.h"

#include <fstream>

namespace {

// What a row expects of one reference. When err is not 0 the other members are not looked at, so
// the error rows fill them with zeros and -1.
struct resolved {
    SInt16 err;
    UInt16 kind;
    // The window's number, not the ID a script uses: "window id 101" expects 2 here. The
    // background below is held by its ID instead, so "background 2" expects 201.
    SInt32 windid;
    // Position in the window, counted from 1. References to a background or a window also have
    // one: "background 2" stands on card 2, the first card with that background, and "window 2" on
    // card 1.
    SInt32 cardpos;
    SInt32 backid;
    // Index from 0 into the part list that holds the part, counting parts of all kinds: "button 2"
    // expects 2, because a field lies between the two card buttons.
    SInt16 partindex;  // -1: not a part
    // Number of words the reference used up. A quoted name is one word, so card "third" counts 2,
    // while "card 3 of window 2" counts 5.
    SInt32 count;      // -1: not checked
};

class References : public ObjectWorld {
protected:
    // Reads the words, compares the outcome with the row and gives the reference back. The checks
    // use EXPECT, so a mismatch does not skip the writeobj at the end and upset the rows that
    // follow.
    void expectresolves(const std::string& words, const resolved& want) {
        objread ref{};
        SInt32 count = 0;
        const SInt16 err = read(words, &ref, &count);
        EXPECT_EQ(err, want.err) << words;
        // Tests the error that came back, not the expected one: if a reference resolves where an
        // error was wanted, it is still given back below.
        if (err) return;
        EXPECT_EQ(ref.kind, want.kind) << words;
        EXPECT_EQ(SInt32(ref.location.windid), want.windid) << words;
        EXPECT_EQ(SInt32(ref.location.cardpos), want.cardpos) << words;
        EXPECT_EQ(SInt32(ref.location.backid), want.backid) << words;
        if (want.partindex >= 0) {
            EXPECT_EQ(ref.partindex, want.partindex) << words;
        }
        if (want.count >= 0) {
            EXPECT_EQ(count, want.count) << words;
        }
        writeobj(&ref);
    }
};

// Window 1 shows card 1 of four; cards 1 and 3 have background 200, cards 2 and 4 have 201. That
// explains the relative rows: "prev card" wraps from 1 to 4, "next card of background 1" skips to
// 3, and "middle card" is 4 / 2 + 1 = 3. "this card of window 2" fails because the current card is
// in another window.
TEST_F(References, CardsBackgroundsAndWindows) {
    const struct {
        const char* words;
        resolved want;
    } cases[] = {
        {"card 2", {0, objcard, 1, 2, 201, -1, 2}},
        {"card id 303", {0, objcard, 1, 4, 201, -1, 3}},
        {"card \"third\"", {0, objcard, 1, 3, 200, -1, 2}},
        {"card Intro", {0, objcard, 1, 1, 200, -1, 2}},
        {"the first card", {0, objcard, 1, 1, 200, -1, 3}},
        {"last card", {0, objcard, 1, 4, 201, -1, 2}},
        {"middle card", {0, objcard, 1, 3, 200, -1, 2}},
        {"next card", {0, objcard, 1, 2, 201, -1, 2}},
        {"prev card", {0, objcard, 1, 4, 201, -1, 2}},
        {"this card", {0, objcard, 1, 1, 200, -1, 2}},
        {"card", {0, objcard, 1, 1, 200, -1, 1}},
        {"card 5", {51, 0, 0, 0, 0, -1, -1}},
        {"card \"Nowhere\"", {51, 0, 0, 0, 0, -1, -1}},
        {"the card", {2, 0, 0, 0, 0, -1, -1}},
        {"the any card", {2, 0, 0, 0, 0, -1, -1}},
        {"background 2", {0, objback, 1, 2, 201, -1, 2}},
        {"middle background", {0, objback, 1, 2, 201, -1, 2}},
        {"background 3", {60, 0, 0, 0, 0, -1, -1}},
        {"card 2 of background \"A\"", {0, objcard, 1, 3, 200, -1, 5}},
        {"last card of background 2", {0, objcard, 1, 4, 201, -1, 5}},
        {"next card of background 1", {0, objcard, 1, 3, 200, -1, 5}},
        {"card 3 of background 1", {51, 0, 0, 0, 0, -1, -1}},
        {"window 2", {0, objwind, 2, 1, 210, -1, 2}},
        {"card 3 of window 2", {0, objcard, 2, 3, 210, -1, 5}},
        {"next card of window 2", {0, objcard, 2, 2, 210, -1, 5}},
        {"window \"third\"", {0, objwind, 3, 1, 220, -1, 2}},
        {"window id 101", {0, objwind, 2, 1, 210, -1, 3}},
        {"prev window", {0, objwind, 3, 1, 220, -1, 2}},
        {"last window", {0, objwind, 3, 1, 220, -1, 2}},
        {"window 4", {61, 0, 0, 0, 0, -1, -1}},
        {"this project", {0, objproj, 1, 1, 200, -1, 2}},
        {"card 2 of this project", {0, objcard, 1, 2, 201, -1, 5}},
        {"this card of window 2", {51, 0, 0, 0, 0, -1, -1}},
        {"card 1 of this thing", {2, 0, 0, 0, 0, -1, -1}},
    };
    for (const auto& c : cases) expectresolves(c.words, c.want);
}

// The card's list holds a button, a field, a button and a graphic at indexes 0 to 3; in the
// background's list a field comes first, then a button. Without "card" or "background", a button
// or part is looked up on the card and a field on the background, so "field 1" expects index 0 and
// "card field 1" index 1. An ID must also fit the kind: "part id 8" finds the graphic, "button id
// 8" fails with 11.
TEST_F(References, Parts) {
    const struct {
        const char* words;
        resolved want;
    } cases[] = {
        {"card button 1", {0, objpart, 1, 1, 200, 0, 3}},
        {"button 2", {0, objpart, 1, 1, 200, 2, 2}},
        {"card field 1", {0, objpart, 1, 1, 200, 1, 3}},
        {"field 1", {0, objpart, 1, 1, 200, 0, 2}},
        {"part 4", {0, objpart, 1, 1, 200, 3, 2}},
        {"last button", {0, objpart, 1, 1, 200, 2, 2}},
        {"middle part", {0, objpart, 1, 1, 200, 2, 2}},
        {"the first card button", {0, objpart, 1, 1, 200, 0, 4}},
        {"button \"ok\"", {0, objpart, 1, 1, 200, 0, 2}},
        {"button id 7", {0, objpart, 1, 1, 200, 2, 3}},
        {"part id 8", {0, objpart, 1, 1, 200, 3, 3}},
        {"background button \"go\"", {0, objpart, 1, 1, 200, 1, 3}},
        {"field 1 of card 2", {0, objpart, 1, 2, 201, 0, 5}},
        {"graphic 2", {11, 0, 0, 0, 0, -1, -1}},
        {"part 5", {11, 0, 0, 0, 0, -1, -1}},
        {"part 0", {11, 0, 0, 0, 0, -1, -1}},
        {"button id 8", {11, 0, 0, 0, 0, -1, -1}},
        {"button 1 of card 2", {11, 0, 0, 0, 0, -1, -1}},
        {"button 1 of window 2", {11, 0, 0, 0, 0, -1, -1}},
        {"object 1 of field 1", {225, 0, 0, 0, 0, -1, -1}},
        {"object 1 field 1", {5, 0, 0, 0, 0, -1, -1}},
    };
    for (const auto& c : cases) expectresolves(c.words, c.want);
}

// An integer text selects by number, never by name.
TEST_F(References, AnIntegerNameSelectsByNumber) {
    objread ref{};
    ASSERT_EQ(read("button \"2\"", &ref), 0);
    // The second card button is at index 2, behind the first button and the field, so this is the
    // same part that the unquoted "button 2" reaches.
    EXPECT_EQ(ref.partindex, 2);
    writeobj(&ref);
}

// Menus are numbered from 1 but items are indexed from 0, so "item 2 of menu 1" expects menu 1 and
// index 1. Without a menu, "menu" and "last item" both use menu 1. The middle of four items is the
// third, index 2.
TEST_F(References, MenusAndItems) {
    const struct {
        const char* words;
        SInt16 err;
        UInt16 kind;
        SInt32 menu;
        SInt16 item;
    } cases[] = {
        {"menu", 0, objmenu, 1, -1},
        {"menu \"edit\"", 0, objmenu, 2, -1},
        {"last menu", 0, objmenu, 2, -1},
        {"menu 3", 63, 0, 0, -1},
        {"item 2 of menu 1", 0, objitem, 1, 1},
        {"middle item of menu \"File\"", 0, objitem, 1, 2},
        {"item \"quit\" of menu 1", 0, objitem, 1, 3},
        {"item id 3 of menu 1", 0, objitem, 1, 2},
        {"last item", 0, objitem, 1, 3},
        {"item 5 of menu 1", 64, 0, 0, -1},
        {"item 1 of menu 2", 64, 0, 0, -1},
        {"menu 1", 0, objmenu, 1, -1},
    };
    for (const auto& c : cases) {
        objread ref{};
        const SInt16 err = read(c.words, &ref);
        EXPECT_EQ(err, c.err) << c.words;
        // A failed read leaves nothing to compare, and the reference is not given back.
        if (err) continue;
        EXPECT_EQ(ref.kind, c.kind) << c.words;
        EXPECT_EQ(SInt32(ref.menu.number), c.menu) << c.words;
        EXPECT_EQ(ref.barflag, 0) << c.words;
        // A row with -1 names a menu, for which the item index is left unchecked.
        if (c.item >= 0) {
            EXPECT_EQ(ref.itemindex, c.item) << c.words;
        }
        writeobj(&ref);
    }
}

// These words are complete references by themselves, one word long. They resolve without reading
// any record.
TEST_F(References, WordsOfTheirOwn) {
    const struct {
        const char* words;
        UInt16 kind;
        SInt32 count;
    } cases[] = {
        {"sharedScript", objshare, 1},
        {"Velmora", objapp, 1},
    };
    for (const auto& c : cases) {
        objread ref{};
        SInt32 count = 0;
        ASSERT_EQ(read(c.words, &ref, &count), 0) << c.words;
        EXPECT_EQ(ref.kind, c.kind) << c.words;
        EXPECT_EQ(count, c.count) << c.words;
        // Compares the takes alone, not takes less gives, so a record that was taken and given
        // back at once would show up too. The count runs on from the start of the test, so an
        // earlier row's take would fail the later rows as well.
        EXPECT_EQ(objreadbalance().takes, start.takes) << "nothing is taken for " << c.words;
        writeobj(&ref);
    }
}

TEST_F(References, TheMessageBoxIsNoObject) {
    for (const char* words : {"msg", "the message box", "message"}) {
        Words w(words);
        objread ref{};
        SInt32 count = 0;
        // Calls scanobj directly with no running script and an empty variable handle. No writeobj
        // follows, because each of these references has to fail.
        EXPECT_EQ(scanobj(nullptr, w.atoms(), w.text(), Handle(), &count, &ref), 59) << words;
    }
    // Without a recent card, and without a running script for "me".
    for (const auto& [words, err] : {std::pair{"recent card", 51}, std::pair{"me", 2}}) {
        Words w(words);
        objread ref{};
        SInt32 count = 0;
        EXPECT_EQ(scanobj(nullptr, w.atoms(), w.text(), Handle(), &count, &ref), err) << words;
    }
}

// whichobj tells the kind from the words alone and reports how many leading words to pass over: 1
// for "the first card", where "the" comes before the ordinal, and 0 for "any card". "the any card"
// has no kind, in line with the error 2 that reading it gives.
TEST_F(References, KindsWithoutReading) {
    const struct {
        const char* words;
        UInt16 kind;
        UInt16 skipped;
    } cases[] = {
        {"the first card", objcard, 1}, {"any card", objcard, 0},     {"the any card", objnone, 0},
        {"card button 1", objpart, 0},  {"bg field 2", objpart, 0},   {"the next window", objwind, 1},
        {"this project", objproj, 0},   {"item 1 of menu 1", objitem, 0}, {"object 1 of field 1", objiota, 0},
        {"me", objnone, 0},             {"x", objnone, 0},
    };
    const objbalance before = objreadbalance();
    for (const auto& c : cases) {
        Words w(c.words);
        // Starts at a value no row expects, so a row that wants 0 passes only if whichobj really
        // stores it.
        UInt16 skipped = 9;
        EXPECT_EQ(whichobj(w.atoms(), &skipped), c.kind) << c.words;
        EXPECT_EQ(skipped, c.skipped) << c.words;
    }
    EXPECT_EQ(objreadbalance().takes, before.takes) << "nothing is read";
}

// A variable holding a reference's text names that object.
TEST_F(References, AnExpressionNamesTheObjectItsTextNames) {
    Handle vars = NewHandle(0);
    Words w("x");
    varentry e;
    // Makes a variable for the single word x; the entry that comes back leads to its value, which
    // is given the text "card 3" below.
    ASSERT_EQ(createvars(w.atoms(), w.text(), vars, &e), 0);
    fred* v = derefas<fred>(e.value);
    fred copy = *v;
    Handle text;
    ASSERT_EQ(ptrtonewh("card 3", 6, &text), 0);
    givehandtofred(text, &copy);
    disposfred(&copy);
    objread ref{};
    SInt32 count = 0;
    // Passing vars lets scanobj find x. The word itself names no kind of object, so its value is
    // read as a reference in turn.
    ASSERT_EQ(scanobj(nullptr, w.atoms(), w.text(), vars, &count, &ref), 0);
    EXPECT_EQ(ref.kind, objcard);
    EXPECT_EQ(SInt32(ref.location.cardpos), 3);
    // Counts the words of the statement, not those of the variable's text: x is one word, although
    // "card 3" has two.
    EXPECT_EQ(count, 1);
    writeobj(&ref);
    // The variable table belongs to this test and is released last, after the reference made from
    // it has been given back.
    dumpvars(vars);
}

TEST_F(References, WhatAReferenceHoldsUntilItIsGivenBack) {
    // On the shown card: nothing; on another card of the open window: that
    // card and its background; in a window that is not open: the window, the
    // head and the index as well.
    const struct {
        const char* words;
        SInt64 held;
    } cases[] = {
        {"card button 1", 0}, {"card 1", 0}, {"card 2", 2}, {"card 2 of window 2", 5}, {"item 1 of menu 1", 2},
    };
    for (const auto& c : cases) {
        objread ref{};
        ASSERT_EQ(read(c.words, &ref), 0) << c.words;
        const objbalance during = objreadbalance();
        // The fixture already holds records for the shown window, so the net count at the start is
        // subtracted. For "card 2 of window 2" this leaves 5: card, background, window, head and
        // index. It has to be measured before writeobj brings the count back to the start level
        // for the next row.
        EXPECT_EQ((during.takes - during.gives) - (start.takes - start.gives), c.held) << c.words;
        writeobj(&ref);
    }
}

// The shared background part list shows the texts of the card a reference
// reaches, and the shown card's texts again once it is given back.
TEST_F(References, BackgroundTextsFollowTheReference) {
    // Unpacks the stored contents of one part into a text value. The string is copied out before
    // disposfred, since the value's bytes may not be used after that.
    auto fieldtext = [](Handle list, SInt16 index) {
        spot s{};
        getspot(list, index, &s);
        fred v{};
        EXPECT_EQ(datatotext(s.contents, &v), 0);
        std::string t(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v)));
        disposfred(&v);
        return t;
    };
    EXPECT_EQ(fieldtext(mainglobals.curwind.backspots, 0), "one");
    objread ref{};
    ASSERT_EQ(read("field 1 of card 3", &ref), 0);
    // The same handle has to come back, not a copy. Reading the reference therefore changes what
    // the shown card's own list says, from "one" to "three", until writeobj restores it.
    EXPECT_EQ(ref.partlist, mainglobals.curwind.backspots) << "card 3 shares the background of card 1";
    EXPECT_EQ(fieldtext(ref.partlist, 0), "three");
    writeobj(&ref);
    EXPECT_EQ(fieldtext(mainglobals.curwind.backspots, 0), "one");
}

// sourceobject goes straight from words to the text of a field, so the caller sees no reference
// and has only the value to dispose. Objects other than fields are refused: a button gives 10, a
// card 11.
TEST_F(References, SourceObjectReadsFieldTexts) {
    const struct {
        const char* words;
        SInt16 err;
        const char* text;
    } cases[] = {
        {"field 1", 0, "one"},
        {"card field \"log\"", 0, "card text"},
        {"field 1 of card 2", 0, "two"},
        {"field 1 of card 1 of project \"Other.vl45\"", 0, "far away"},
        {"card button 1", 10, ""},
        {"card 2", 11, ""},
    };
    for (const auto& c : cases) {
        Words w(c.words);
        fred v{};
        SInt32 count = 0;
        const SInt16 err = sourceobject(nullptr, w.atoms(), w.text(), Handle(), &count, &v);
        EXPECT_EQ(err, c.err) << c.words;
        if (err) continue;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v))), c.text)
            << c.words;
        disposfred(&v);
    }
    // The row in Other.vl45 had to open that project. With one project left, sourceobject must
    // have closed it again without help from the caller.
    EXPECT_EQ(openprojects(), 1);
}

// A reference into a project that is not open opens its file and closes it
// again when it is given back.
TEST_F(References, AnotherProjectIsOpenedAndClosedAgain) {
    objread ref{};
    ASSERT_EQ(read("card \"far\" of project \"Other.vl45\"", &ref), 0);
    EXPECT_EQ(openprojects(), 2);
    // One file more than with the main project alone, which accounts for files + 1 after the
    // reference is given back.
    EXPECT_EQ(openfiles(), files + 2);
    EXPECT_EQ(SInt32(ref.location.cardpos), 2);
    EXPECT_NE(static_cast<starfile*>(ref.location.proj), main);
    writeobj(&ref);
    EXPECT_EQ(openprojects(), 1);
    EXPECT_EQ(openfiles(), files + 1);

    // Parsing only: the project is opened to check the reference and closed.
    EXPECT_EQ(read("card 2 of project Other.vl45", nullptr), 0);
    EXPECT_EQ(openprojects(), 1);
    EXPECT_EQ(openfiles(), files + 1);
}

// The same file is reached by a name with a leading colon, by its full path, and by an unquoted
// name in different case.
TEST_F(References, ProjectFilesByNameAndPath) {
    const std::string full = "card 1 of project \"" + otherpath.string() + "\"";
    for (const std::string& words : {std::string("card 1 of project \":Other.vl45\""), full,
                                      std::string("card 1 of project other.VL45")}) {
        objread ref{};
        ASSERT_EQ(read(words, &ref), 0) << words;
        // Card 1 exists in the main project too, so the position would prove nothing; comparing
        // the projects shows that the words after "of" were followed.
        EXPECT_NE(static_cast<starfile*>(ref.location.proj), main) << words;
        writeobj(&ref);
    }
    EXPECT_EQ(read("card 1 of project \"Missing.vl45\"", nullptr), 62);
    // A hundred equal bytes are no project file. Which error comes back is left open, but it must
    // be positive, and the check below makes sure the failed opening leaves no project behind.
    testsupport::writefile(dir / "Bad.vl45", std::vector<unsigned char>(100, 7));
    EXPECT_GT(read("card 1 of project \"Bad.vl45\"", nullptr), 0);
    EXPECT_EQ(openprojects(), 1);
}

TEST_F(References, AnOpenProjectIsNotOpenedTwice) {
    starfile* other = pb::openproject(otherpath);
    ASSERT_TRUE(other);
    // The current window is saved and put back around showwindow, so that the reference below is
    // read from the main project's window while the other project's window stays open.
    const windloc current = mainglobals.curwind;
    ASSERT_EQ(cardnavigation::showwindow(other, 1, 1), noErr);
    mainglobals.curwind = current;
    objread ref{};
    ASSERT_EQ(read("card 2 of project \"Other.vl45\"", &ref), 0);
    // The pointer must be the one openproject returned; a second opening of the same file would
    // give another.
    EXPECT_EQ(static_cast<starfile*>(ref.location.proj), other);
    writeobj(&ref);
    EXPECT_EQ(openprojects(), 2) << "a project whose window is open stays open";
}

// Relative words count from the current window's position even in another window.
TEST_F(References, RelativeWordsCountFromTheCurrentCard) {
    ASSERT_EQ(cardnavigation::showwindow(main, 1, 3), noErr);
    objread ref{};
    ASSERT_EQ(read("next card of window 2", &ref), 0);
    EXPECT_EQ(SInt32(ref.location.cardpos), 1) << "position 3 + 1 wraps in a window of three cards";
    writeobj(&ref);
    ASSERT_EQ(read("next card of background 1", &ref), 0);
    EXPECT_EQ(SInt32(ref.location.cardpos), 1) << "after card 3 background A wraps to its first card";
    writeobj(&ref);
    // Background 2 has cards 2 and 4, and the current card 3 is not one of them. Going back from
    // 3, the nearest is card 2.
    ASSERT_EQ(read("prev card of background 2", &ref), 0);
    EXPECT_EQ(SInt32(ref.location.cardpos), 2);
    writeobj(&ref);
}

TEST_F(References, TextOfTheRestOfAStatement) {
    Words w("project Old Files");
    Str255 s;
    SInt32 count = 0;
    // Starts one word in, behind "project", and takes the rest as it was typed, including the
    // space between the two words.
    EXPECT_EQ(grabstring(w.atoms() + 1, w.text(), &count, s), 0);
    // Byte 0 of a Str255 is its length and the characters start at byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 1), s[0]), "Old Files");
    EXPECT_EQ(count, 2);
    const std::string longer = "x" + std::string(254, 'y');
    Words l(longer);
    // The word is 1 + 254 = 255 characters long, which grabstring already refuses with 14.
    // grabytes takes the same word whole, since it returns a handle, which the caller then has to
    // dispose.
    EXPECT_EQ(grabstring(l.atoms(), l.text(), &count, s), 14);
    Handle h;
    EXPECT_EQ(grabytes(l.atoms(), l.text(), &count, &h), 0);
    EXPECT_EQ(GetHandleSize(h), 255);
    DisposeHandle(h);
}

// Stored field contents begin with a count of runs, and the text comes after the runs. The zero
// bytes behind the text must not end up in the result, so "hi" has to come back as exactly two
// characters.
TEST_F(References, PackedFieldTexts) {
    const struct {
        std::vector<UInt8> bytes;
        std::string text;
    } cases[] = {
        {{0, 0, 'h', 'i', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "hi"},
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0},
         "a"},
        {{9, 0, 'x', 0}, ""},  // a run count larger than the text: no text
    };
    for (const auto& c : cases) {
        Handle h;
        EXPECT_EQ(PtrToHand(c.bytes.data(), &h, Size(c.bytes.size())), noErr);
        fred v{};
        // Must return 0 in the malformed case too: a count that does not fit yields an empty value
        // instead of an error, and that value is disposed like the others.
        ASSERT_EQ(datatotext(h, &v), 0);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v))), c.text);
        disposfred(&v);
        DisposeHandle(h);
    }
}

} // namespace
