// Putting into fields: unstyled texts edited in place, styled ones through a
// text record, fields with a live record, and background fields whose texts
// belong to each card.
#include "commands/putting.h"

#include "appshell/startup.h"
#include "commands/create.h"
#include "commands/syscom.h"
#include "files/filelayer.h"
#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/texthand.h"
#include "foundation/tokens.h"
#include "foundation/variables.h"
#include "platform/memory.h"
#include "script/chunks.h"
#include "script/objread.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/fieldtext.h"
#include "storage/objects_standin.h"
#include "storage/records.h"
#include "storage/vir.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/projectfolder.h"
#include "tests/support/testsupport.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace cardnavigation;

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

using projectfolder::pstr;

class FieldPut : public projectfolder::ProjectFolder {
protected:
    void SetUp() override {
        ProjectFolder::SetUp();
        if (HasFatalFailure()) return;
        mainglobals.textalign = -2;
        mainglobals.textheight = -1;
        ASSERT_EQ(createproject(vref, dirid, pstr("Put.vl45"), false), 0);
        ASSERT_EQ(openwindowat(vref, dirid, pstr("Put.vl45"), 1, 1, true), 0);
    }


    // A reference to part index of the card or background, as readobj gives it.
    objread field(bool background, SInt16 index) {
        objread r{};
        r.kind = objpart;
        r.location = mainglobals.curwind;
        r.partlist = background ? r.location.backspots : r.location.cardspots;
        r.partowner = UInt32(background ? r.location.backrec : r.location.cardrec);
        r.partindex = index;
        return r;
    }

    SInt16 put(objread r, const std::string& value, UInt16 preposition, SInt32 chars = 0) {
        if (SInt16 err = destfieldpart(&r)) return err;
        if (chars) {
            // "char chars of" the field.
            r.chunkflag = 1;
            SInt32 start = SInt32(r.start), end = SInt32(r.end);
            chunkdesc d{chunkrange, chars, chars};
            chunkset(&r.contvalue, &d, 8004, &start, &end);
            r.start = UInt32(start);
            r.end = UInt32(end);
        }
        fred v{};
        stringtonewfred(pstr(value), &v);
        return pututil(&r, &v, preposition);
    }

    std::string text(bool background, SInt16 index) {
        const spot s = loadentry<spot>(background ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots, index);
        Handle h;
        EXPECT_EQ(fieldtextcopy(&s, &h), noErr);
        std::string out(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h)));
        DisposeHandle(h);
        return out;
    }

    spot part(bool background, SInt16 index) {
        return loadentry<spot>(background ? mainglobals.curwind.backspots : mainglobals.curwind.cardspots, index);
    }
};

TEST_F(FieldPut, PrepositionsOnAnUnstyledField) {
    ASSERT_EQ(runnew("new field"), 0);
    EXPECT_EQ(put(field(false, 0), "hello", putinto), 0);
    EXPECT_EQ(text(false, 0), "hello");
    EXPECT_EQ(put(field(false, 0), ">", putbefore), 0);
    EXPECT_EQ(put(field(false, 0), "<", putafter), 0);
    EXPECT_EQ(text(false, 0), ">hello<");
    EXPECT_EQ(put(field(false, 0), "J", putinto, 3), 0);
    EXPECT_EQ(text(false, 0), ">hJllo<");
    EXPECT_EQ(GetHandleSize(part(false, 0).contents), 16 + 7);
}

TEST_F(FieldPut, StyledTextKeepsItsRunsAndFlavors) {
    ASSERT_EQ(runnew("new field"), 0);
    spot s = part(false, 0);
    WEReference we;
    ASSERT_EQ(WENew(nullptr, nullptr, 0, &we), noErr);
    EXPECT_EQ(WEPut(0, 0, "plain bold", 10, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
    TextStyle bolder{};
    bolder.tsFont = 20;
    bolder.tsSize = 14;
    bolder.tsFace = bold;
    WESetSelection(6, 10, we);
    EXPECT_EQ(WESetStyle(weDoAll, &bolder, we), noErr);
    wenewpacktext(&s, we);
    WEDispose(we);
    storeentry(mainglobals.curwind.cardspots, 0, s);

    EXPECT_EQ(put(field(false, 0), "!", putafter), 0);
    EXPECT_EQ(put(field(false, 0), "very ", putbefore, 7), 0);
    EXPECT_EQ(text(false, 0), "plain very bold!");
    // The record made from the stored text shows the runs where they were.
    LongRect r{0, 0, 100, 150};
    const spot after = part(false, 0);
    WEReference back = createwerec(&after, &r, &r);
    WERunInfo info;
    WEGetRunInfo(13, &info, back);
    EXPECT_EQ(copy(info.runStyle.tsFont), 20);
    WEGetRunInfo(2, &info, back);
    EXPECT_NE(copy(info.runStyle.tsFont), 20);
    WEDispose(back);
}

TEST_F(FieldPut, AFieldWithALiveRecordIsEditedThere) {
    ASSERT_EQ(runnew("new field"), 0);
    spot s = part(false, 0);
    LongRect r{0, 0, 100, 150};
    WEReference we = createwerec(&s, &r, &r);
    s.textrec = we.id;
    storeentry(mainglobals.curwind.cardspots, 0, s);
    ASSERT_EQ(put(field(false, 0), "live", putinto), 0);
    Handle t = WEGetText(we);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(deref(t)), std::size_t(GetHandleSize(t))), "live");
    EXPECT_EQ(text(false, 0), "live");  // packed into the part too
    // The empty text only marks the record changed.
    SetWERecDirtyFlag(we, 0);
    ASSERT_EQ(put(field(false, 0), "", putafter), 0);
    EXPECT_EQ(text(false, 0), "live");
    s = part(false, 0);
    EXPECT_EQ(WEReference(s.textrec), we);
    WEDispose(we);
    s.textrec = 0;
    storeentry(mainglobals.curwind.cardspots, 0, s);
}

TEST_F(FieldPut, PuttingIntoTheWholeFieldScrollsItToTheTop) {
    ASSERT_EQ(runnew("new field"), 0);
    ASSERT_EQ(runnew("new field"), 0);
    for (SInt16 i : {0, 1}) {
        spot s = part(false, i);
        s.style = i == 0 ? 301 : 303;
        storerec(s.classwords + 2, SInt32(40));
        storeentry(mainglobals.curwind.cardspots, i, s);
        ASSERT_EQ(put(field(false, i), "a\rb", putinto), 0);
    }
    EXPECT_EQ(loadrec<SInt32>(part(false, 0).classwords + 2), 0);
    EXPECT_EQ(loadrec<SInt32>(part(false, 1).classwords + 2), 40);  // a scrolling list keeps its place
    ASSERT_EQ(put(field(false, 0), "c", putinto, 1), 0);
}

TEST_F(FieldPut, Errors) {
    ASSERT_EQ(runnew("new button"), 0);
    ASSERT_EQ(runnew("new field"), 0);
    EXPECT_EQ(put(field(false, 0), "x", putinto), 10);
    EXPECT_EQ(put(field(false, 5), "x", putinto), 11);
    objread card = field(false, 0);
    card.kind = objcard;
    EXPECT_EQ(put(card, "x", putinto), 11);
    spot s = part(false, 1);
    storerec(deref(s.contents), UInt16(9));  // nine runs in a 16-byte text
    EXPECT_EQ(put(field(false, 1), "x", putinto), 105);
}

// A text too big for the memory left answers "not enough memory" (37): a
// styled field keeps its stored text, a field with a live record keeps the
// record and its stored text alike.
TEST_F(FieldPut, ATextShortOfMemoryAnswersSo) {
    const std::string big(1 << 20, 'x');
    for (const bool live : {false, true}) {
        SCOPED_TRACE(live ? "a live record" : "a styled stored text");
        ASSERT_EQ(runnew("new field"), 0);
        const SInt16 index = SInt16(entrycount<spot>(mainglobals.curwind.cardspots) - 1);
        spot s = part(false, index);
        WEReference we;
        ASSERT_EQ(WENew(nullptr, nullptr, 0, &we), noErr);
        ASSERT_EQ(WEPut(0, 0, "kept", 4, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
        TextStyle bolder{};
        bolder.tsFace = bold;
        WESetSelection(0, 2, we);
        ASSERT_EQ(WESetStyle(weDoFace, &bolder, we), noErr);
        wenewpacktext(&s, we);
        WEDispose(we);
        storeentry(mainglobals.curwind.cardspots, index, s);
        ASSERT_EQ(text(false, index), "kept");
        if (live) {
            s = part(false, index);
            LongRect r{0, 0, 100, 150};
            we = createwerec(&s, &r, &r);
            ASSERT_TRUE(we);
            s.textrec = we.id;
            storeentry(mainglobals.curwind.cardspots, index, s);
        }
        objread r = field(false, index);
        ASSERT_EQ(destfieldpart(&r), 0);
        Handle bytes = nullptr;
        ASSERT_EQ(PtrToHand(big.data(), &bytes, Size(big.size())), noErr);
        fred v{};
        ownhandle(&v, bytes);
        SetMemoryLimitForTesting(MemoryInUse() + (256 << 10));
        const SInt16 status = pututil(&r, &v, putinto);
        SetMemoryLimitForTesting(0);
        disposfred(&v);
        EXPECT_EQ(status, errnomemory);
        const std::string stored = text(false, index);
        if (live) {
            Handle t = WEGetText(we);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(deref(t)), std::size_t(GetHandleSize(t))), stored);
            s = part(false, index);
            s.textrec = 0;
            storeentry(mainglobals.curwind.cardspots, index, s);
            WEDispose(we);
        } else {
            EXPECT_EQ(stored, "kept");
        }
    }
}

// Statements run as a handler runs them, over one table of variables.
class FieldPutScript : public FieldPut {
protected:
    void SetUp() override {
        FieldPut::SetUp();
        if (HasFatalFailure()) return;
        vars = NewHandle(0);
        ASSERT_TRUE(vars);
    }
    void TearDown() override {
        dumpvars(vars);
        FieldPut::TearDown();
    }

    SInt16 run(const std::string& statement) {
        Handle text, atoms;
        EXPECT_EQ(PtrToHand(statement.data(), &text, Size(statement.size())), noErr);
        EXPECT_EQ(tokenize(text, &atoms), 0);
        const SInt16 err = syscom(nullptr, derefas<atom>(atoms), deref(text), vars);
        DisposeHandle(atoms);
        DisposeHandle(text);
        return err;
    }

    // The text of the field's live record, or "(none)".
    std::string recordtext(SInt16 index) {
        const WEReference we(part(false, index).textrec);
        if (!we) return "(none)";
        Handle t = WEGetText(we);
        return std::string(reinterpret_cast<const char*>(deref(t)), std::size_t(GetHandleSize(t)));
    }

    Handle vars{};
};

// A put that finds no memory answers "not enough memory" (37) and leaves the
// field's text exactly as it was, whichever way the field keeps its text,
// wherever the text goes and whatever step runs short: the new text, or
// loading a large stored text into the record made for the put. A locked field takes the put as an unlocked one does, its old
// text replaced.
TEST_F(FieldPutScript, APutAllOrNothing) {
    enum class kept { stored, live, open };
    struct shape {
        const char* label;
        bool styled;
        bool list;  // kept in the older packed form
        kept record;
    };
    const shape shapes[] = {
        {"unstyled, stored", false, false, kept::stored},
        {"styled, stored", true, false, kept::stored},
        {"styled list, stored", true, true, kept::stored},
        {"styled, live record", true, false, kept::live},
        {"styled, open for editing", true, false, kept::open},
        {"unstyled, open for editing", false, false, kept::open},
    };
    struct where {
        const char* words;
        const char* small;  // the field's text after a put of "x"
    };
    const where places[] = {
        {"into card field 1", "x"},
        {"before card field 1", "xkept"},
        {"after card field 1", "keptx"},
        {"into char 2 to 3 of card field 1", "kxt"},
    };
    constexpr std::uint64_t megabyte = 1 << 20;
    enum class short_of { newtext, storedtext };
    struct step {
        const char* label;
        short_of what;
        const char* value;    // what is put
        std::uint64_t room;   // the memory left for the statement
    };
    const step steps[] = {
        // Room for the statement's copy of v, not for a second megabyte.
        {"the new text", short_of::newtext, "v", megabyte + (256 << 10)},
        // A megabyte in the field, and no room to load it.
        {"the stored text", short_of::storedtext, "\"x\"", 256 << 10},
    };
    // A megabyte in v, made before any limit.
    ASSERT_EQ(run("put \"x\" into v"), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(run("put v after v"), 0);
    for (const shape& f : shapes) {
        for (const step& e : steps) {
            // Only a put through a record made for it loads the stored text.
            const bool madeforput = f.styled && f.record == kept::stored;
            if (e.what == short_of::storedtext && !madeforput) continue;
            for (const where& w : places) {
                for (const bool locked : {false, true}) {
                    if (locked && f.record == kept::open) continue;  // a locked field does not open
                    SCOPED_TRACE(std::string(f.label) + ", short of memory for " + e.label + ", put " + w.words +
                                 (locked ? ", locked" : ""));
                    ASSERT_EQ(run("select empty"), 0);
                    ASSERT_EQ(runnew("new field"), 0);
                    if (f.list) {
                        ASSERT_EQ(run("set the style of card field 1 to list"), 0);
                    }
                    ASSERT_EQ(run("put \"kept\" into card field 1"), 0);
                    if (f.styled) {
                        ASSERT_EQ(run("set the textStyle of char 1 to 2 of card field 1 to bold"), 0);
                    }
                    if (e.what == short_of::storedtext) {
                        ASSERT_EQ(run("put v after card field 1"), 0);
                    }
                    if (locked) {
                        ASSERT_EQ(run("set the lockText of card field 1 to true"), 0);
                    }
                    if (f.record != kept::stored) {
                        // Opened and closed, the field keeps its record; or opened.
                        ASSERT_EQ(run("select after text of card field 1"), 0);
                        if (f.record == kept::live && !locked) {
                            ASSERT_EQ(run("select empty"), 0);
                        }
                    }
                    if (f.record == kept::live) {
                        ASSERT_TRUE(part(false, 0).textrec) << "no live record";
                        ASSERT_EQ(recordtext(0), "kept");
                    } else if (f.record == kept::open) {
                        ASSERT_EQ(mainglobals.fieldidx, 0);
                    } else if (!f.list) {  // a list's record is not where a put goes
                        ASSERT_FALSE(part(false, 0).textrec);
                    }
                    if (f.styled) {
                        ASSERT_GE(loadrec<SInt16>(derefread(part(false, 0).contents)), 1) << "no style runs";
                    }
                    if (f.list) {
                        ASSERT_EQ(copy(part(false, 0).style), 302) << "not a list";
                    }
                    const std::string before = text(false, 0);
                    const std::string statement = std::string("put ") + e.value + " " + w.words;
                    SetMemoryLimitForTesting(MemoryInUse() + e.room);
                    const SInt16 status = run(statement);
                    SetMemoryLimitForTesting(0);
                    EXPECT_EQ(status, errnomemory);
                    const std::string after = text(false, 0);
                    EXPECT_TRUE(after == before) << after.size() << " bytes where " << before.size() << " were";
                    if (f.record == kept::live) {
                        EXPECT_EQ(recordtext(0), "kept");
                    }

                    // With the memory it needs, a small put goes in whole.
                    if (e.what == short_of::storedtext) {
                        ASSERT_EQ(run("put \"kept\" into card field 1"), 0);
                    }
                    if (f.record == kept::open) {
                        ASSERT_EQ(run("select after text of card field 1"), 0);
                    }
                    ASSERT_EQ(run(std::string("put \"x\" ") + w.words), 0);
                    EXPECT_EQ(text(false, 0), w.small);
                    if (f.record == kept::live) {
                        EXPECT_EQ(recordtext(0), w.small);
                    }
                    ASSERT_EQ(run("select empty"), 0);
                    ASSERT_EQ(run("delete card field 1"), 0);
                }
            }
        }
    }
}

// A styled field whose text is worked on short of memory keeps all of it:
// a paragraph setting answers "not enough memory" (37) and leaves the stored
// text as it was; a text put into the field open for editing stays in its
// record, which is packed when memory allows, the next time the card's texts
// are put down (here by a new card).
TEST_F(FieldPutScript, ShortOfMemoryAFieldKeepsItsText) {
    constexpr std::uint64_t megabyte = 1 << 20;
    struct row {
        const char* label;
        const char* prelude;    // run with all the memory there is
        const char* statement;  // run with only room left
        std::uint64_t room;
        SInt16 status;
        bool grows;  // the stored text ends with v's megabyte afterwards
    };
    const row rows[] = {
        // No room to load the stored megabyte into the record for the setting.
        {"a paragraph setting", "put v after card field 1", "set the leftIndent of card field 1 to 10", 256 << 10,
         errnomemory, false},
        // Room to copy v and add it to the open field's record, not to pack it.
        {"closing the open field", "select after text of card field 1", "put v after card field 1",
         3 * megabyte + (512 << 10), 0, true},
    };
    // A megabyte in v, made before any limit.
    ASSERT_EQ(run("put \"x\" into v"), 0);
    for (int i = 0; i < 20; ++i) ASSERT_EQ(run("put v after v"), 0);
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        ASSERT_EQ(gotocardpos(1), 0);
        ASSERT_EQ(runnew("new field"), 0);
        ASSERT_EQ(run("put \"kept\" into card field 1"), 0);
        ASSERT_EQ(run("set the textStyle of char 1 to 2 of card field 1 to bold"), 0);
        ASSERT_EQ(run("set the allowObjects of card field 1 to true"), 0);
        ASSERT_EQ(run(r.prelude), 0);
        const std::string before = text(false, 0);
        SetMemoryLimitForTesting(MemoryInUse() + r.room);
        const SInt16 status = run(r.statement);
        SetMemoryLimitForTesting(0);
        EXPECT_EQ(status, r.status);
        ASSERT_EQ(run("select empty"), 0);
        ASSERT_EQ(runnew("new card"), 0);
        ASSERT_EQ(gotocardpos(1), 0);
        const std::string after = text(false, 0);
        const std::string expected = before + std::string(r.grows ? megabyte : 0, 'x');
        EXPECT_TRUE(after == expected) << after.size() << " bytes where " << expected.size() << " were expected";
        ASSERT_EQ(run("delete card field 1"), 0);
    }
}

TEST_F(FieldPut, BackgroundTextsBelongToEachCard) {
    mainglobals.curwind.editback = 1;
    ASSERT_EQ(runnew("new field"), 0);
    mainglobals.curwind.editback = 0;
    ASSERT_EQ(put(field(true, 0), "first", putinto), 0);
    ASSERT_EQ(runnew("new card"), 0);
    EXPECT_EQ(text(true, 0), "");
    ASSERT_EQ(put(field(true, 0), "second", putinto), 0);
    ASSERT_EQ(gotocardpos(1), 0);
    EXPECT_EQ(text(true, 0), "first");

    closewindows();
    ASSERT_EQ(openwindowat(vref, dirid, pstr("Put.vl45"), 1, 2, true), 0);
    EXPECT_EQ(text(true, 0), "second");
    ASSERT_EQ(gotocardpos(1), 0);
    EXPECT_EQ(text(true, 0), "first");
}

} // namespace
