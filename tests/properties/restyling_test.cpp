// Styles set on ranges of a styled field's stored text keep their record
// between statements. Every sequence here runs twice from the same stored
// text: once with the record let go before each statement (each change built
// from the stored text alone), once as scripts run it. The two must read the
// same values along the way and leave the same stored bytes: the kept record
// may never stand for a field whose stored text changed by another path.
#include "card/fieldstyles.h"
#include "foundation/errors.h"
#include "properties/properties.h"
#include "storage/partlists.h"
#include "tests/objects/world.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Card field 1 of the object world ("Log").
constexpr Size fieldindex = 1;

// The stored form of a field: its packed text and its alternate data.
struct storedbytes {
    std::string contents;
    std::vector<std::pair<UInt32, std::string>> alternates;
    bool operator==(const storedbytes&) const = default;
};

std::string bytes(Handle h) {
    const UInt8* p = h ? derefread(h) : nullptr;
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(GetHandleSize(h))) : std::string();
}

class Restyling : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        std::string text;
        for (int i = 1; i <= 10; ++i)
            text += (i > 1 ? " & return & \"" : "\"") + ("line " + std::to_string(i) + " of words\"");
        ASSERT_EQ(run("put " + text + " into card fld 1"), 0);
    }
    void TearDown() override {
        forgetrestylingrecord();
        ObjectWorld::TearDown();
    }

    static spot field() { return loadentry<spot>(mainglobals.curwind.cardspots, fieldindex); }

    static storedbytes stored() {
        const spot s = field();
        storedbytes b{bytes(s.contents), {}};
        for (Size i = 0, n = s.alts ? entrycount<altentry>(s.alts) : 0; i < n; ++i) {
            const altentry e = loadentry<altentry>(s.alts, i);
            b.alternates.emplace_back(e.type, bytes(Handle(e.data)));
        }
        return b;
    }

    // Writes the stored form back into the field, as a fresh set of handles.
    static void restore(const storedbytes& b) {
        spot s = field();
        SetHandleSize(s.contents, Size(b.contents.size()));
        std::memcpy(deref(s.contents), b.contents.data(), b.contents.size());
        if (s.alts) {
            for (Size i = 0, n = entrycount<altentry>(s.alts); i < n; ++i)
                DisposeHandle(Handle(loadentry<altentry>(s.alts, i).data));
            DisposeHandle(s.alts);
        }
        s.alts = NewHandle(0);
        for (const auto& [type, data] : b.alternates) {
            Handle h{};
            ASSERT_EQ(PtrToHand(data.data(), &h, Size(data.size())), noErr);
            setaltdata(s.alts, h, type);
        }
        storeentry(mainglobals.curwind.cardspots, fieldindex, s);
    }

    // A step: a statement to run (its status noted), or, starting with "?",
    // an expression to read.
    std::vector<std::string> play(const std::vector<std::string>& steps, bool fresh) {
        std::vector<std::string> seen;
        for (const std::string& step : steps) {
            if (fresh) forgetrestylingrecord();
            if (step.starts_with("?"))
                seen.push_back(evaluate(property, step.substr(1)));
            else
                seen.push_back(std::to_string(run(step)));
        }
        return seen;
    }

    // Plays the steps both ways from the same stored text: the reads and the
    // stored bytes left must agree.
    void compare(const std::vector<std::string>& steps, const std::string& label) {
        const storedbytes start = stored();
        const std::vector<std::string> fresh = play(steps, true);
        const storedbytes afresh = stored();
        restore(start);
        forgetrestylingrecord();
        const std::vector<std::string> kept = play(steps, false);
        EXPECT_EQ(kept, fresh) << label;
        EXPECT_TRUE(stored() == afresh) << label;
        for (const std::string& read : kept) EXPECT_FALSE(read.starts_with("error")) << label << ": " << read;
    }
};

std::string line(int i) { return "line " + std::to_string(i) + " of card fld 1"; }

TEST_F(Restyling, StyleChangesPackWhatARecordBuiltAfreshPacks) {
    struct row {
        const char* label;
        std::vector<std::string> steps;
    };
    std::vector<std::string> forward, backward;
    for (int i = 1; i <= 10; ++i) forward.push_back("set the textStyle of " + line(i) + " to bold");
    for (int i = 10; i >= 1; --i) backward.push_back("set the textStyle of " + line(i) + " to italic");
    const row rows[] = {
        {"every line in order", forward},
        {"every line from the end", backward},
        {"a style falls out of use",
         {"set the textStyle of " + line(2) + " to bold", "set the textStyle of " + line(4) + " to italic",
          "set the textStyle of " + line(4) + " to plain", "set the textStyle of " + line(6) + " to italic",
          "set the textStyle of " + line(7) + " to bold"}},
        {"the whole text, then a line",
         {"set the textStyle of card fld 1 to bold", "set the textStyle of " + line(3) + " to italic",
          "set the textStyle of " + line(5) + " to underline", "set the textStyle of card fld 1 to plain"}},
        {"fonts, sizes and attributes",
         {"set the textFont of " + line(2) + " to Courier", "set the textSize of " + line(3) + " to 18",
          "set the underscore of " + line(4) + " to dotdash", "set the strikeThrough of " + line(5) + " to true",
          "set the verticalShift of word 2 of " + line(6) + " to 3", "set the textSize of " + line(2) + " to 9",
          "set the textFont of " + line(3) + " to Courier"}},
        {"a refused value between changes",
         {"set the textStyle of " + line(1) + " to bold", "set the textStyle of " + line(2) + " to \"bold nonsense\"",
          "set the textSize of " + line(3) + " to big", "set the textStyle of " + line(3) + " to bold",
          "?the textStyle of " + line(2)}},
        {"alignment between style changes",
         {"set the textStyle of " + line(1) + " to bold", "set the textAlign of card fld 1 to center",
          "set the textStyle of " + line(2) + " to bold"}},
    };
    for (const row& r : rows) compare(r.steps, r.label);
}

TEST_F(Restyling, TheKeptRecordFollowsEveryOtherChangeToTheField) {
    struct row {
        const char* label;
        std::vector<std::string> steps;
    };
    const std::string bold1 = "set the textStyle of " + line(1) + " to bold";
    const std::string bold3 = "set the textStyle of " + line(3) + " to bold";
    const std::string bold8 = "set the textStyle of " + line(8) + " to bold";
    const row rows[] = {
        {"text put after a line", {bold1, "put \" and more\" after " + line(2), bold3, "?the rtfText of card fld 1", bold8}},
        {"text put before the field", {bold1, "put \"first \" before card fld 1", bold3, bold8, "?the rtfText of card fld 1"}},
        {"a character replaced", {bold1, "put \"X\" into char 1 of " + line(3), bold3, "?the rtfText of card fld 1"}},
        {"the whole text replaced", {bold1, bold3, "put \"one\" & return & \"two\" into card fld 1", bold1,
                                     "?the textStyle of line 2 of card fld 1"}},
        {"a line deleted", {bold1, "delete " + line(2), bold3, "?the rtfText of card fld 1"}},
        {"the styled texts read between",
         {bold1, "?the rtfText of card fld 1", bold3, "?the textStyle of " + line(3), bold8,
          "?the rtfText of card fld 1"}},
        {"the styled text set between",
         {bold1, "set the rtfText of card fld 1 to \"{\\rtf1 {\\i slanted} words\\par two\\par three}\"", bold3,
          "?the rtfText of card fld 1"}},
        {"another card and back", {bold1, "go next", "go prev", bold3, "?the rtfText of card fld 1"}},
        {"the field's own style changed",
         {bold1, "set the textFont of card fld 1 to Courier", bold3, "?the textFont of " + line(3)}},
    };
    for (const row& r : rows) compare(r.steps, r.label);
}

TEST_F(Restyling, ASavedStyleLoopReadsBackAsItWasWritten) {
    for (int i = 1; i <= 10; i += 2) ASSERT_EQ(run("set the textStyle of " + line(i) + " to bold"), 0);
    const storedbytes before = stored();
    const std::string rtf = evaluate(property, "the rtfText of card fld 1");
    ASSERT_EQ(run("save"), noErr);
    ASSERT_EQ(run("revert"), noErr);
    EXPECT_TRUE(stored() == before);
    EXPECT_EQ(evaluate(property, "the rtfText of card fld 1"), rtf);
    EXPECT_EQ(evaluate(property, "the textStyle of " + line(9)), "bold");
    EXPECT_EQ(evaluate(property, "the textStyle of " + line(8)), "plain");
    // Changes after the reopening land in the text read back.
    ASSERT_EQ(run("set the textStyle of " + line(2) + " to bold"), 0);
    EXPECT_EQ(evaluate(property, "the textStyle of " + line(2)), "bold");
    EXPECT_NE(evaluate(property, "the rtfText of card fld 1"), rtf);
}

// A style change that finds no memory answers "not enough memory" (37) and
// leaves the field's stored form as it was; with the memory it needs it
// stores what it stores without a limit. The limits go up from the memory in
// use, so that each allocation of the change fails in turn: the statement's
// value, the record (kept from the statement before, or built afresh), its
// runs and style table, the packing.
TEST_F(Restyling, AChangeShortOfMemoryAnswersSoAndChangesNothing) {
    struct row {
        const char* label;
        std::string statement;
        std::string read;  // what the change sets, read back
        std::string after;
    };
    const row rows[] = {
        {"a face", "set the textStyle of " + line(2) + " to bold", "the textStyle of " + line(2), "bold"},
        {"a size", "set the textSize of " + line(3) + " to 18", "the textSize of " + line(3), "18"},
        {"a font", "set the textFont of " + line(4) + " to Courier", "the textFont of " + line(4), "Courier"},
        {"an attribute", "set the underscore of " + line(5) + " to dotdash", "the underscore of " + line(5), "dotdash"},
    };
    // A statement that keeps the record and changes nothing.
    const std::string keep = "set the textStyle of " + line(1) + " to plain";
    for (const row& r : rows) {
        for (const bool kept : {true, false}) {
            SCOPED_TRACE(std::string(r.label) + (kept ? ", the record kept" : ", the record built afresh"));
            const storedbytes start = stored();
            const std::string before = evaluate(property, r.read);
            if (kept) {
                ASSERT_EQ(run(keep), 0);
            }
            ASSERT_EQ(run(r.statement), 0);
            const storedbytes changed = stored();
            restore(start);
            forgetrestylingrecord();
            bool applied = false;
            for (std::uint64_t extra = 0; !applied && extra < (1u << 20); extra += 16) {
                if (kept) {
                    ASSERT_EQ(run(keep), 0);
                }
                const storedbytes was = stored();
                Words w(r.statement);
                Handle vars = NewHandle(0);
                SetMemoryLimitForTesting(MemoryInUse() + extra);
                const SInt16 status = syscom(nullptr, w.atoms(), w.text(), vars);
                SetMemoryLimitForTesting(0);
                dumpvars(vars);
                if (!kept) forgetrestylingrecord();
                applied = status == 0;
                if (applied) {
                    ASSERT_TRUE(stored() == changed) << extra << " bytes to spare";
                    ASSERT_EQ(evaluate(property, r.read), r.after) << extra << " bytes to spare";
                } else {
                    ASSERT_EQ(status, errnomemory) << extra << " bytes to spare";
                    ASSERT_TRUE(stored() == was) << extra << " bytes to spare";
                    ASSERT_EQ(evaluate(property, r.read), before) << extra << " bytes to spare";
                }
            }
            EXPECT_TRUE(applied);
            restore(start);
            forgetrestylingrecord();
        }
    }
}

} // namespace
