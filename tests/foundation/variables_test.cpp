/*
 * Tests the variable tables of a script interpreter: handles holding an array of varentry records,
 * each with a key, a type and handles for name and value. A token starts as an unknown word;
 * findvars resolves it to a key, and findvalue and fastfindvars then use the resolved token.
 * Lookups leave notes in the tokens to speed up later ones, so many tests change or swap the table
 * behind a noted token and compare with a token that has no note. The fixture counts live handles
 * around each test, so whatever a test makes must end in the table or be freed.
 */
#include "foundation/variables.h"

#include "foundation/atom.h"
#include "foundation/convert.h"
#include "foundation/errors.h"
#include "foundation/namekey.h"
#include "foundation/tokens.h"
#include "platform/memory.h"
#include "script/keywords.h"
#include "state/mainglobals.h"
#include "testtext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

using testtext::make;
using testtext::MemoryLimit;
using testtext::PStr;
using testtext::text;

// A script text and atoms over its words, as the tokenizer would leave them.
struct Words {
    // The struct owns the text, and atoms hold offsets into it, so it must outlive the pointers
    // handed out by text().
    std::string script;
    explicit Words(std::string s) : script(std::move(s)) {}
    const UInt8* text() const { return reinterpret_cast<const UInt8*>(script.data()); }
    atom word(const std::string& w) const {
        atom a{};
        a.token = tkunknown;
        a.link = -1;
        // Takes the first exact match, so the word must occur in the script, and one that is also
        // part of an earlier word would yield the earlier place.
        a.offset = static_cast<std::int32_t>(script.find(w));
        a.length = static_cast<std::uint16_t>(w.size());
        return a;
    }
};

class Variables : public ::testing::Test {
protected:
    void SetUp() override {
        // The token table is built before handles are counted, so it stays out of the leak check;
        // table_ is made after the count and is therefore included.
        ASSERT_EQ(hashtokens(), 0);
        before_ = HandleCount();
        table_ = NewHandle(0);
    }
    // dumpvars frees the table handle along with its entries, otherwise the count could not return
    // to its old value. The token table is disposed after the comparison because it was part of
    // the first count. Tests that dump table_ themselves must set a new one.
    void TearDown() override {
        dumpvars(table_);
        EXPECT_EQ(HandleCount(), before_);
        DisposeHandle(mainglobals.tokenhash);
        mainglobals.tokenhash = Handle();
    }
    Handle table_;
    Size entries() const { return GetHandleSize(table_) / Size(sizeof(varentry)); }

    // Reads a variable through a working copy, as the evaluator does.
    std::string read(Handle table, atom a, const Words& w) {
        fred copy{};
        // Anything but 0 means that no variable was found; the copy is then not disposed.
        if (fastfindvars(&a, w.text(), table, &copy)) return "<none>";
        Str255 s;
        fredtostring(&copy, s);
        disposfred(&copy);
        return std::string(reinterpret_cast<char*>(s + 1), s[0]);
    }

private:
    std::size_t before_ = 0;
};

// Byte 0x87 is an accented a in Mac Roman. Total and the accented spelling share a key, so the key
// narrows the search and the stored name decides. Case is ignored in both, and the entry keeps the
// spelling it was made with.
TEST_F(Variables, NamesFoldCaseButNotAccents) {
    Words w("Total total TOTAL Tot\x87l");
    atom made = w.word("Total");
    varentry e;
    ASSERT_EQ(createvars(&made, w.text(), table_, &e), 0);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(text(e.name), "Total");
    EXPECT_EQ(e.type, varlocal);

    for (const char* spelling : {"total", "TOTAL"}) {
        atom a = w.word(spelling);
        varentry found;
        EXPECT_EQ(findvars(&a, w.text(), table_, &found), 0) << spelling;
        EXPECT_EQ(found.value, e.value);
        // A successful lookup rewrites the token: it becomes a variable and its link holds the
        // key. The failed lookup below must leave the token unknown.
        EXPECT_EQ(a.token, tkvariable);
        EXPECT_EQ(static_cast<std::uint32_t>(a.link), e.key);
    }
    atom accented = w.word("Tot\x87l");
    varentry other;
    EXPECT_EQ(findvars(&accented, w.text(), table_, &other), errnovariable);
    EXPECT_EQ(accented.token, tkunknown);
    EXPECT_EQ(createvars(&accented, w.text(), table_, &other), 0);
    EXPECT_NE(other.value, e.value);
    EXPECT_EQ(other.key, e.key);  // same key, different name
    EXPECT_EQ(entries(), 2);
}

// A lookup answered once is answered again from what it noted; each way the
// table can change since must give the table's answer as it is now.
TEST_F(Variables, LookupsFollowTheTable) {
    Words w("x a5 aq");
    // Each case changes the table after the tokens have been resolved; the pairs are then looked
    // up again.
    struct Case {
        const char* change;
        void (*apply)(Handle& table, const Words& w);
    };
    const Case cases[] = {
        {"another variable of the same key added",
         [](Handle& table, const Words& w) {
             atom q = w.word("aq");
             varentry e;
             ASSERT_EQ(createvars(&q, w.text(), table, &e), 0);
         }},
        {"entries written in place",
         [](Handle& table, const Words&) {
             varentry e;
             // The entry is copied out, changed and copied back, as x is the first one made and
             // sits at the start. Handle, size and key stay the same, so nothing but the contents
             // tells that the table has changed.
             std::memcpy(&e, deref(table), sizeof e);
             varentry fresh;
             ASSERT_EQ(lowcreate(PStr("x"), &fresh), 0);
             // Both old handles are freed before the entry is overwritten, as they would be lost
             // afterwards. The fresh pair from lowcreate then belongs to the table.
             DisposeHandle(e.name);
             killfred(e.value);
             e.name = fresh.name;
             e.value = fresh.value;
             std::memcpy(deref(table), &e, sizeof e);
         }},
        {"table emptied and filled again",
         [](Handle& table, const Words& w) {
             // The new table may even receive the old handle's value, and its order differs: x
             // moves from first to second and a5 from second to third.
             dumpvars(table);
             table = NewHandle(0);
             for (const char* name : {"aq", "x", "a5"}) {
                 atom a = w.word(name);
                 varentry e;
                 ASSERT_EQ(createvars(&a, w.text(), table, &e), 0);
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        for (const char* name : {"x", "a5"}) {
            atom a = w.word(name);
            varentry e;
            ASSERT_EQ(createvars(&a, w.text(), table_, &e), 0);
        }
        atom x = w.word("x"), a5 = w.word("a5"), aq = w.word("aq");
        varentry e;
        EXPECT_EQ(findvars(&x, w.text(), table_, &e), 0);
        EXPECT_EQ(findvars(&a5, w.text(), table_, &e), 0);
        // Sets up aq as if it had been resolved, with the key it shares with a5. Since no entry
        // has its name, the answer must be null and not a5's value.
        aq.token = tkvariable;
        aq.link = a5.link; // the same key
        EXPECT_EQ(findvalue(&aq, w.text(), table_), Handle());
        // These lookups run before the change, so that an answer remembered from them would be
        // wrong afterwards.
        const Handle xvalue = findvalue(&x, w.text(), table_);
        const Handle a5value = findvalue(&a5, w.text(), table_);
        ASSERT_NE(xvalue, Handle());
        c.apply(table_, w);
        varentry now;
        // A new token carries no note, so what it finds is the table's present state, against
        // which the older tokens are measured.
        atom fresh = w.word("x");
        ASSERT_EQ(findvars(&fresh, w.text(), table_, &now), 0);
        EXPECT_EQ(findvalue(&x, w.text(), table_), now.value);
        fresh = w.word("a5");
        ASSERT_EQ(findvars(&fresh, w.text(), table_, &now), 0);
        EXPECT_EQ(findvalue(&a5, w.text(), table_), now.value);
        // In the second case aq was not added, so the expected answer depends on what the table
        // holds; the other two cases contain it.
        const bool hasaq = findvars(&(fresh = w.word("aq")), w.text(), table_, &now) == 0;
        EXPECT_EQ(findvalue(&aq, w.text(), table_), hasaq ? now.value : Handle());
        if (hasaq) {
            EXPECT_NE(now.value, a5value);
        }
        // The next case starts with an empty table, so no change carries over. The last new one is
        // freed by TearDown.
        dumpvars(table_);
        table_ = NewHandle(0);
    }
}

// Frees the entries of a table from entry count on and shortens it, as a
// handler's table is cut for the next call.
void cutto(Handle table, Size count) {
    const Size had = GetHandleSize(table) / Size(sizeof(varentry));
    for (Size i = count; i < had; ++i) {
        varentry e;
        std::memcpy(&e, derefread(table) + i * Size(sizeof e), sizeof e);
        // Name and value are freed before the table shrinks; afterwards the records that refer to
        // them are gone. Unlike dumpvars this keeps the table handle alive, so the same handle can
        // be filled again.
        DisposeHandle(e.name);
        killfred(e.value);
    }
    SetHandleSize(table, count * Size(sizeof(varentry)));
}

// A token that found its variable answers again from its own note; the
// note must give way whenever another table, or the same table changed, is
// the one asked.
TEST_F(Variables, TokenNotesFollowTheTableAsked) {
    Words w("x a5 aq");
    auto fill = [&](Handle table, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            atom a = w.word(name);
            varentry e;
            ASSERT_EQ(createvars(&a, w.text(), table, &e), 0);
        }
    };
    // The yardstick for the comparisons: a new token is resolved by name, and a null handle stands
    // for no variable.
    auto valueof = [&](Handle table, const char* name) {
        atom a = w.word(name);
        varentry e;
        return findvars(&a, w.text(), table, &e) == 0 ? e.value : Handle();
    };
    // made receives a table that the case creates itself, so that the loop can dump it; the cases
    // that reuse the given table leave it null.
    struct Case {
        const char* asked;
        // Answers the table the noted token is asked in next; it may be table_.
        Handle (*next)(Handle& table, const Words& w, Handle* made);
    };
    const Case cases[] = {
        {"another table with the same names (a recursive call's own)",
         [](Handle&, const Words& w, Handle* made) {
             *made = NewHandle(0);
             // Same names in the same order, so the entries sit at the same positions with the
             // same keys. Only the table and its values differ, and a note that ignored the table
             // would give the caller's value.
             for (const char* name : {"x", "a5"}) {
                 atom a = w.word(name);
                 varentry e;
                 EXPECT_EQ(createvars(&a, w.text(), *made, &e), 0);
             }
             return *made;
         }},
        {"the same handle emptied and refilled in another order (a table kept for the next call)",
         [](Handle& table, const Words& w, Handle*) {
             // The handle and the final size are the same as before, but x and a5 have changed
             // places. Checking these two alone would not notice the change.
             cutto(table, 0);
             for (const char* name : {"a5", "x"}) {
                 atom a = w.word(name);
                 varentry e;
                 EXPECT_EQ(createvars(&a, w.text(), table, &e), 0);
             }
             return table;
         }},
        {"the table cut back to its first entry",
         [](Handle& table, const Words&, Handle*) {
             // a5 is cut off while x stays, so the token for a5 must answer null instead of
             // reading beyond the new end.
             cutto(table, 1);
             return table;
         }},
        {"the place of the note taken by many other tokens",
         [](Handle& table, const Words& w, Handle*) {
             for (int i = 0; i < 3000; ++i) {
                 // Each round uses a new token, so thousands of notes are left while the two older
                 // tokens keep theirs.
                 atom a = w.word(i % 2 ? "x" : "a5");
                 varentry e;
                 (void)findvars(&a, w.text(), table, &e);  // made for the note it leaves
                 findvalue(&a, w.text(), table);
             }
             return table;
         }},
        {"a variable of the same key made after the note",
         [](Handle& table, const Words& w, Handle*) {
             atom a = w.word("aq");
             varentry e;
             EXPECT_EQ(createvars(&a, w.text(), table, &e), 0);
             return table;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        fill(table_, {"x", "a5"});
        // These two tokens live through the whole case, as tokens of a script do across calls, and
        // carry their notes from one table to the next.
        atom x = w.word("x"), a5 = w.word("a5");
        varentry e;
        ASSERT_EQ(findvars(&x, w.text(), table_, &e), 0);
        ASSERT_EQ(findvars(&a5, w.text(), table_, &e), 0);
        // Noted twice: the second lookup is answered from the note.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(findvalue(&x, w.text(), table_), valueof(table_, "x"));
            EXPECT_EQ(findvalue(&a5, w.text(), table_), valueof(table_, "a5"));
        }
        Handle made;
        const Handle asked = c.next(table_, w, &made);
        // The first round meets the old note, the second the note that the first round may have
        // replaced; both must agree with the table.
        for (int run = 0; run < 2; ++run) {
            EXPECT_EQ(findvalue(&x, w.text(), asked), valueof(asked, "x"));
            EXPECT_EQ(findvalue(&a5, w.text(), asked), valueof(asked, "a5"));
        }
        // And back in the first table, as a caller continues after a call.
        EXPECT_EQ(findvalue(&x, w.text(), table_), valueof(table_, "x"));
        EXPECT_EQ(findvalue(&a5, w.text(), table_), valueof(table_, "a5"));
        // Dumped after the return to table_, so that both tables exist while the tokens move
        // between them.
        if (made) dumpvars(made);
        dumpvars(table_);
        table_ = NewHandle(0);
    }
}

// A token whose number holds another note (a message name's handler) or a
// copy of another token's note answers by its own name.
TEST_F(Variables, ForeignNotesAreNotTaken) {
    Words w("x a5");
    atom made = w.word("x");
    varentry ex, ea;
    ASSERT_EQ(createvars(&made, w.text(), table_, &ex), 0);
    made = w.word("a5");
    ASSERT_EQ(createvars(&made, w.text(), table_, &ea), 0);
    atom x = w.word("x");
    ASSERT_EQ(findvars(&x, w.text(), table_, &ex), 0);
    ASSERT_EQ(findvalue(&x, w.text(), table_), ex.value);
    // Foreign contents for the token's number field, which is where a lookup keeps its note.
    // Whatever the bits are, they must not be taken for a place in the table.
    const std::uint64_t bitsof[] = {0, 0x0001'0000'0000'0003ull, 0x3FF0'0000'0000'0000ull};
    for (std::uint64_t bits : bitsof) {
        atom a = w.word("a5");
        ASSERT_EQ(findvars(&a, w.text(), table_, &ea), 0);
        // Copies the raw bits, since an assignment could convert the value to the field's own
        // type.
        std::memcpy(&a.number, &bits, sizeof bits);
        EXPECT_EQ(findvalue(&a, w.text(), table_), ea.value) << bits;
    }
    // x's note copied onto a5's token: the key tells them apart.
    atom a = w.word("a5");
    ASSERT_EQ(findvars(&a, w.text(), table_, &ea), 0);
    // A note that is valid for this very table but belongs to x. Relying on the table alone, the
    // token for a5 would return x's value.
    a.number = x.number;
    EXPECT_EQ(findvalue(&a, w.text(), table_), ea.value);
    EXPECT_EQ(findvalue(&x, w.text(), table_), ex.value);
}

TEST_F(Variables, EmptyTablesHaveNoVariables) {
    Words w("x");
    atom a = w.word("x");
    varentry e;
    fred f{};
    EXPECT_EQ(findvars(&a, w.text(), table_, &e), errnovariable);
    // A null table handle counts as an empty table.
    EXPECT_EQ(findvars(&a, w.text(), Handle(), &e), errnovariable);
    // The token claims to be resolved, but the table has no entries, so fastfindvars must answer
    // that there is no variable without reading one.
    a.token = tkvariable;
    a.link = 0;
    EXPECT_EQ(fastfindvars(&a, w.text(), table_, &f), errnovariable);
}

TEST_F(Variables, NewVariablesAreEmptyAndReadAsZero) {
    Words w("fresh");
    atom a = w.word("fresh");
    varentry e;
    ASSERT_EQ(createvars(&a, w.text(), table_, &e), 0);
    ASSERT_EQ(findvars(&a, w.text(), table_, &e), 0);
    EXPECT_EQ(read(table_, a, w), "");
    fred copy{};
    ASSERT_EQ(fastfindvars(&a, w.text(), table_, &copy), 0);
    // The working copy refers to the variable's value handle through link, which is what lets a
    // later write reach the variable.
    EXPECT_EQ(copy.kind, fredcopy);
    EXPECT_EQ(copy.link, e.value);
    // Preset to 99 so that the 0 is seen to come from the conversion: an empty variable counts as
    // zero, without an error.
    SInt32 n = 99;
    EXPECT_EQ(fredtolong(&copy, &n), 0);
    EXPECT_EQ(n, 0);
    disposfred(&copy);
}

TEST_F(Variables, WritesThroughAWorkingCopyReachEveryTableSharingTheVariable) {
    Words w("g");
    atom a = w.word("g");
    varentry global;
    Handle globals = NewHandle(0);
    ASSERT_EQ(createvars(&a, w.text(), globals, &global), 0);
    // The handler's table refers to the global: same handles, type -2.
    varentry ref = global;
    ref.type = varglobal;
    ASSERT_EQ(addvars(table_, &ref), 0);
    // Resolves the token through the handler's table. The key in its link fits the globals as
    // well, so read can use the same token there.
    ASSERT_EQ(findvars(&a, w.text(), table_, &ref), 0);

    fred copy{};
    ASSERT_EQ(fastfindvars(&a, w.text(), table_, &copy), 0);
    // Writes through the copy taken from the handler's table; the new text must then be readable
    // from the globals and remain after the copy is disposed.
    EXPECT_EQ(stringtofred(PStr(std::string(40, 'v')), &copy), 0);
    disposfred(&copy);
    EXPECT_EQ(read(globals, a, w), std::string(40, 'v'));

    // Throwing the handler's table away leaves the global intact.
    dumpvars(table_);
    table_ = NewHandle(0);
    EXPECT_TRUE(IsValidHandle(global.name));
    EXPECT_TRUE(IsValidHandle(global.value));
    EXPECT_EQ(read(globals, a, w), std::string(40, 'v'));
    dumpvars(globals);
}

// One leading underscore is allowed, two are not, and neither is a digit or a minus sign at the
// start. Words of the language such as put, line and sqrt are reserved, while it, me and field
// pass. Accented letters count as letters.
TEST_F(Variables, ValidNames) {
    struct Case {
        const char* name;
        SInt16 error;
    } cases[] = {
        {"_tmp", 0},     {"__tmp", errbadname},    {"2x", errbadname},
        {"", errbadname}, {"put", errreservedname}, {"empty", errreservedname},
        {"line", errreservedname}, {"first", errreservedname}, {"result", errreservedname},
        {"sqrt", errreservedname}, {"and", errreservedname}, {"it", 0},
        {"me", 0},       {"field", 0},             {"x2", 0},
        {"\x87t\x8E", 0}, {"-x", errbadname},
    };
    for (const Case& c : cases) EXPECT_EQ(badname(PStr(c.name)), c.error) << c.name;

    Words w("sqrt");
    atom a = w.word("sqrt");
    varentry e;
    // createvars applies the same rule and must refuse before anything is added to the table.
    EXPECT_EQ(createvars(&a, w.text(), table_, &e), errreservedname);
    EXPECT_EQ(entries(), 0);
}

TEST_F(Variables, It) {
    varentry it;
    // The first request creates the entry, the second finds it: the count stays at 1 and the value
    // handle is the same.
    EXPECT_EQ(getitvars(table_, &it), 0);
    EXPECT_EQ(entries(), 1);
    varentry again;
    EXPECT_EQ(getitvars(table_, &again), 0);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(again.value, it.value);

    EXPECT_EQ(stringtoit(PStr("short"), table_), 0);
    // Looked up in capitals, so the variable made by getitvars is reached by name like any other,
    // whatever the case.
    Words w("IT");
    atom a = w.word("IT");
    varentry e;
    ASSERT_EQ(findvars(&a, w.text(), table_, &e), 0);
    EXPECT_EQ(read(table_, a, w), "short");
    Handle h = make(std::string(50, 'h'));
    // The text is copied into the variable; h stays with the test, which disposes it.
    EXPECT_EQ(handtoit(h, table_), 0);
    EXPECT_EQ(read(table_, a, w), std::string(50, 'h'));
    DisposeHandle(h);
}

TEST_F(Variables, UnnamedEntries) {
    varentry e;
    // A null name gives key 0 and an empty name handle instead of a null one, and the entry can be
    // added like a named one.
    EXPECT_EQ(lowcreate(nullptr, &e), 0);
    EXPECT_EQ(e.key, 0u);
    EXPECT_EQ(text(e.name), "");
    EXPECT_EQ(addvars(table_, &e), 0);
}

TEST_F(Variables, MemoryShort) {
    varentry e;
    {
        // With no extra bytes allowed the allocation fails and the value must be null. The inner
        // block ends the limit, as its destructor lifts it.
        MemoryLimit limit(0);
        EXPECT_EQ(lowcreate(PStr("x"), &e), errnomemory);
        EXPECT_FALSE(e.value);
    }
    ASSERT_EQ(lowcreate(PStr("x"), &e), 0);
    {
        MemoryLimit limit(0);
        // When the table cannot grow, the entry still belongs to the caller: nothing is freed, and
        // the same entry is added successfully below. From then on the table owns it.
        EXPECT_EQ(addvars(table_, &e), errnomemory);
    }
    EXPECT_EQ(entries(), 0);
    ASSERT_EQ(addvars(table_, &e), 0);
}

// A variable the table cannot hold is not made: the error is answered and
// nothing is left behind (the fixture checks that no handle leaks), where a
// variable outside its table would lose what is put into it.
TEST_F(Variables, ATableThatCannotGrowMakesNoVariable) {
    Words w("counter");
    struct maker {
        const char* what;
        SInt16 (*make)(Handle table, const Words& w);
    };
    // Three ways that lead to a new variable, run against a table that is full and locked; two of
    // them create the variable for it.
    const maker makers[] = {
        {"createvars",
         [](Handle table, const Words& w) -> SInt16 {
             atom a = w.word("counter");
             varentry e;
             return createvars(&a, w.text(), table, &e);
         }},
        {"stringtoit", [](Handle table, const Words&) -> SInt16 { return stringtoit(PStr("kept"), table); }},
        {"handtoit",
         [](Handle table, const Words&) -> SInt16 {
             // The guard frees the source text on return, so that the fixture's count concerns
             // only what handtoit may leave behind.
             HandleGuard text(make(std::string(40, 't')));
             return handtoit(text.get(), table);
         }},
    };
    for (const maker& m : makers) {
        // A locked block that must move to grow cannot grow; a large one has
        // no spare room. Its entries are unnamed and empty.
        constexpr Size full = 512 * Size(sizeof(varentry));
        Handle table = NewHandleClear(full);
        HLock(table);
        EXPECT_EQ(m.make(table, w), errnomemory) << m.what;
        // The unchanged size shows that no half-added entry remains. The table is then unlocked
        // and dumped, and its zeroed entries, with null names and values, must be accepted.
        EXPECT_EQ(GetHandleSize(table), full) << m.what;
        HUnlock(table);
        dumpvars(table);
    }
}

TEST_F(Variables, FindProp) {
    // Lays out the record as findprop reads it from the handle: key, name, value. Fields and order
    // must match.
    struct propentry {
        UInt32 key;
        Handle name;
        Handle value;
    };
    SInt16 index = -5;
    EXPECT_EQ(findprop(Handle(), &index, PStr("color")), 0);
    auto entry = [](const char* name) {
        std::uint32_t key;
        PStr p(name);
        // The key is computed as for variables, so that spellings differing in case get the same
        // one; the value may be null because the search goes by name.
        return propentry{*getkey(p.s, &key), make(name), Handle()};
    };
    propentry list[] = {entry("size"), entry("Color"), entry("COLOR")};
    Handle h = NewHandle(sizeof list + 5);  // trailing bytes that make no whole entry
    std::memcpy(deref(h), list, sizeof list);
    // Both "Color" and "COLOR" match; the first wins, at index 1 counted from 0. The five extra
    // bytes at the end must not be read as a fourth entry.
    EXPECT_EQ(findprop(h, &index, PStr("color")), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(findprop(h, &index, PStr("colour")), 0);
    // This list is no variable table that the fixture could dump, so its names are freed by hand
    // to satisfy the handle count.
    for (const propentry& p : list) DisposeHandle(p.name);
    DisposeHandle(h);
}

} // namespace
