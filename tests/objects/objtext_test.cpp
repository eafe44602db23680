// The texts that name objects, built from references resolved in the test
// world: every form, names falling back to IDs, containers in the same form.
#include "tests/objects/world.h"

#include "script/objtext.h"

namespace {

using builder = void (*)(const objread*, SInt16, Handle);

// Adds one helper to the shared test world: a row supplies the words of a reference, a builder and
// a form, and gets back the finished text. The tests can then compare plain strings and leave
// handles and references to the helper.
class ObjectTexts : public ObjectWorld {
protected:
    // Resolves the words, lets the builder write into an empty handle and copies the result into a
    // string before the handle goes. A failed read is reported with EXPECT, since ASSERT cannot be
    // used in a function that returns a value; the builder then still runs, on whatever read left
    // in the zeroed reference.
    std::string build(const std::string& words, builder b, SInt16 form) {
        objread ref{};
        EXPECT_EQ(read(words, &ref), 0) << words;
        Handle out = NewHandle(0);
        b(&ref, form, out);
        std::string s = textof(out);
        DisposeHandle(out);
        // The builder needs the reference while it writes, so what read took is given back only
        // after the text is done.
        writeobj(&ref);
        return s;
    }
};

TEST_F(ObjectTexts, EveryKindInEveryForm) {
    // The long form ends in the full path, which the fixture supplies at run time, so the expected
    // texts are joined here instead of being literals.
    const std::string project = "project \"" + mainpath.string() + "\"";
    const struct {
        const char* words;
        builder b;
        // The fallback from a name to an ID does not reach the short form: for the unnamed card 2,
        // buildcardname gives "card ID 301 of ..." in the long form but an empty text with
        // nameshort.
        SInt16 form;
        std::string text;
    } cases[] = {
        // IDs: long down to the full path, plain with the file name, abbreviated, short.
        {"card 2", buildcardid, namelong, "card ID 301 of window ID 100 of " + project},
        {"card 2", buildcardid, 0, "card ID 301 of window ID 100 of project \"Main.vl45\""},
        {"card 2", buildcardid, nameabbrev, "card ID 301"},
        {"card 2", buildcardid, nameshort, "301"},
        {"background 2", buildbackid, namelong, "bkgnd ID 201 of window ID 100 of " + project},
        {"window 2", buildwindid, nameabbrev, "window ID 101"},
        {"card graphic \"line\"", buildspotid, namelong, "card graphic ID 8 of card ID 300 of window ID 100 of " + project},
        {"background button 1", buildspotid, nameabbrev, "bkgnd button ID 2"},
        {"item 2 of menu 1", builditemid, namelong, "item ID 2 of menu ID 100 of " + project},
        {"item 2 of menu 1", builditemid, nameshort, "2"},
        // Names; an unnamed object is written by its ID, also inside a chain.
        {"card 1", buildcardname, namelong, "card \"Intro\" of window \"Tools\" of " + project},
        {"card 2", buildcardname, namelong, "card ID 301 of window \"Tools\" of " + project},
        {"card 1 of window 3", buildcardname, namelong, "card ID 320 of window \"Third\" of " + project},
        {"card 1 of window 2", buildcardname, namelong, "card ID 310 of window ID 101 of " + project},
        {"card 1", buildcardname, nameshort, "Intro"},
        {"card 2", buildcardname, nameshort, ""},
        {"window 2", buildwindname, nameshort, ""},
        {"background 1", buildbackname, nameabbrev, "bkgnd \"A\""},
        {"background button 1", buildspotname, namelong,
         "bkgnd button \"Go\" of bkgnd \"A\" of window \"Tools\" of " + project},
        {"card button 2", buildspotname, nameabbrev, "card button ID 7"},
        {"card button 1", buildspotname, 0, "card button \"OK\" of card \"Intro\" of window \"Tools\" of project \"Main.vl45\""},
        {"field 1 of card 2", buildspotname, namelong, "bkgnd field ID 1 of bkgnd ID 201 of window \"Tools\" of " + project},
        {"menu 1", buildmenuname, namelong, "menu \"File\" of " + project},
        {"item 2 of menu 1", builditemname, namelong, "item \"Open\" of menu \"File\" of " + project},
        {"item 2 of menu 1", builditemname, nameabbrev, "item \"Open\""},
        // A field without embedded objects has no field object to name.
        {"card field 1", buildiotaid, namelong, ""},
    };
    // The form is part of the message because the same words stand in several rows and would not
    // tell them apart.
    for (const auto& c : cases) EXPECT_EQ(build(c.words, c.b, c.form), c.text) << c.words << " form " << c.form;
}

// A project is the end of the chain, so the plain and abbreviated forms come out the same; the
// long form puts the full path in the quotes, and the short one drops the word and the quotes.
TEST_F(ObjectTexts, Projects) {
    const struct {
        SInt16 form;
        std::string text;
    } cases[] = {
        {namelong, "project \"" + mainpath.string() + "\""},
        {0, "project \"Main.vl45\""},
        {nameabbrev, "project \"Main.vl45\""},
        {nameshort, "Main.vl45"},
    };
    for (const auto& c : cases) {
        Handle out = NewHandle(0);
        // buildfilename takes the project itself, so no reference has to be read or given back
        // here.
        buildfilename(main, c.form, out);
        EXPECT_EQ(textof(out), c.text) << c.form;
        DisposeHandle(out);
    }
}

// A long name read back as a reference reaches the same object.
TEST_F(ObjectTexts, LongNamesReadBack) {
    // Between them the words reach each case of the switch below, including a background field on
    // another card and a card in an unnamed window.
    for (const char* words : {"card button 1", "field 1 of card 2", "card 3 of window 2", "background 2",
                              "item 3 of menu 1"}) {
        objread ref{};
        ASSERT_EQ(read(words, &ref), 0) << words;
        Handle name = NewHandle(0);
        // The default stands for cards: a window or a menu added to the words would be written as
        // a card, so it would need a case of its own.
        switch (ref.kind) {
        case objpart: buildspotid(&ref, namelong, name); break;
        case objback: buildbackid(&ref, namelong, name); break;
        case objitem: builditemid(&ref, namelong, name); break;
        default: buildcardid(&ref, namelong, name); break;
        }
        objread again{};
        // The first reference is still held while its text is read, so both can be compared before
        // either is given back. For background 2 both must stand on card position 2, the first
        // card of that background.
        EXPECT_EQ(read(textof(name), &again), 0) << textof(name);
        EXPECT_EQ(again.kind, ref.kind) << textof(name);
        EXPECT_EQ(SInt32(again.location.cardpos), SInt32(ref.location.cardpos)) << textof(name);
        EXPECT_EQ(SInt32(again.location.windid), SInt32(ref.location.windid)) << textof(name);
        EXPECT_EQ(again.partindex, ref.partindex) << textof(name);
        EXPECT_EQ(again.itemindex, ref.itemindex) << textof(name);
        writeobj(&again);
        writeobj(&ref);
        DisposeHandle(name);
    }
}

} // namespace
