// The script error report: where "scriptError" goes, when the alert shows
// and what it says; and the release after running a function in another
// card's context.
#include "script/context.h"
#include "tests/objects/world.h"

#include "files/dialogs.h"
#include "foundation/errors.h"
#include "foundation/variables.h"
#include "platform/resources.h"
#include "script/objtext.h"
#include "script/path.h"
#include "script/scripterrors.h"
#include "storage/recfields.h"
#include "tests/support/cardnavigation.h"

#include <algorithm>
#include <cstring>

namespace {

class ScriptErrors : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        alertlog::clear();
        alertlog::answer(1);
    }

    static void settext(Handle h, const std::string& s) {
        SetHandleSize(h, Size(s.size()));
        std::memcpy(deref(h), s.data(), s.size());
    }
    static void setcardscript(const std::string& s) {
        settext(loadrec<cardrec>(deref(mainglobals.curwind.card)).script, s);
    }
    static void setbuttonscript(const std::string& s) {
        spot part = loadentry<spot>(mainglobals.curwind.cardspots, 0);
        if (!part.script) {
            part.script = NewHandle(0);
            storeentry(mainglobals.curwind.cardspots, 0, part);
        }
        settext(part.script, s);
    }
    // Records an error position in the script of the object the words name.
    void erroredin(const std::string& words) {
        objread ref{};
        ASSERT_EQ(read(words, &ref), 0);
        if (!interp().errors.script) interp().errors.script = NewHandle(0);
        SetHandleSize(interp().errors.script, 0);
        if (ref.kind == objpart)
            buildspotid(&ref, namelong, interp().errors.script);
        else
            buildcardid(&ref, namelong, interp().errors.script);
        writeobj(&ref);
        interp().errors.offset = 0;
    }
    static std::string global(const char* name) {
        const int n = int(GetHandleSize(interp().variables.globals) / Size(sizeof(varentry)));
        for (int i = 0; i < n; ++i) {
            varentry e = derefas<varentry>(interp().variables.globals)[i];
            if (textof(e.name) != name) continue;
            fred f = *derefas<fred>(e.value);
            return std::string(reinterpret_cast<const char*>(fredaddr(&f)), std::size_t(getfredsize(&f)));
        }
        return "<none>";
    }
    static std::string pstring(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }
};

TEST_F(ScriptErrors, TheAlert) {
    const struct {
        SInt16 err;
        SInt16 editable;
        SInt16 locked;
        SInt16 answer;
        SInt16 text;  // item of the error texts shown; 0 none shown
    } cases[] = {
        {51, 1, 0, 1, 51},
        {51, 0, 0, 0, 51},  // Cancel never quits, editable or not
        {300, 1, 0, 1, 118},
        {0, 1, 0, 1, 118},
        {51, 1, 1, 2, 0},   // lockErrorDialogs: nothing shown
    };
    for (const auto& c : cases) {
        alertlog::clear();
        mainglobals.lockerrordialogs = c.locked;
        EXPECT_EQ(errordialog(600, c.err, c.editable), c.answer) << c.err;
        EXPECT_EQ(alertlog::count(), c.text ? 1 : 0) << c.err;
        if (!c.text) continue;
        Str255 expected;
        GetIndString(expected, 1002, c.text);
        EXPECT_EQ(pstring(alertlog::message()), pstring(expected)) << c.err;
        EXPECT_EQ(pstring(alertlog::title()), "Velscript Error Number " + std::to_string(c.err) + ":");
    }
    mainglobals.lockerrordialogs = 0;
}

TEST_F(ScriptErrors, TheErringObjectGetsTheMessage) {
    setbuttonscript("on scriptError n\rglobal got\rput \"button \" & n into got\rend scriptError\r");
    setcardscript("on scriptError n\rglobal got\rput \"card \" & n into got\rend scriptError\r");
    erroredin("card button 1");
    doerror(51);
    EXPECT_EQ(global("got"), "button 51");
    EXPECT_EQ(lastreportederror(), 51);
    EXPECT_EQ(alertlog::count(), 0) << "a handler took it";

    // An object whose window is not open: the current card.
    erroredin("card 2 of window 2");
    doerror(61);
    EXPECT_EQ(global("got"), "card 61");
    // No recorded position: the current card.
    interp().errors.offset = -1;
    doerror(11);
    EXPECT_EQ(global("got"), "card 11");
}

// When the scriptError handler fails itself, its own error shows in the
// alert, once.
TEST_F(ScriptErrors, AFailingReportShowsTheAlert) {
    setcardscript("on scriptError n\rget the name of card 99\rend scriptError\r");
    doerror(11);
    EXPECT_EQ(alertlog::count(), 1);
    EXPECT_EQ(pstring(alertlog::title()), "Velscript Error Number 51:");
}

// Every script error reaches standard error as the alert shows it, with the
// object and the line; once, also when a handler takes it.
TEST_F(ScriptErrors, ErrorsAreReportedOnStandardError) {
    setcardscript("on boom\rget 1\rput 1 + \"abc\" into x\rend boom\r"
                  "on bang\rput - \"abc\" into x\rend bang\r"
                  "on scriptError n\rend scriptError\r");
    testing::internal::CaptureStderr();
    EXPECT_EQ(cardsend(reinterpret_cast<const unsigned char*>("\004boom"), 2, mainglobals.curwind.window), 9);
    std::string printed = testing::internal::GetCapturedStderr();
    Str255 text;
    GetIndString(text, 1002, 9);
    const std::string expected = "velmoraplayer: Velscript Error Number 9: " + pstring(text) + " (in card ";
    EXPECT_EQ(printed.rfind(expected, 0), 0u) << printed;
    EXPECT_NE(printed.find(", line 3)\n"), std::string::npos) << printed;
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;

    interp().errors.offset = -1;  // the main loop's next pass
    testing::internal::CaptureStderr();
    (void)cardsend(reinterpret_cast<const unsigned char*>("\004bang"), 2, mainglobals.curwind.window);
    printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Velscript Error Number 9: "), std::string::npos) << printed;
    EXPECT_NE(printed.find(", line 6)\n"), std::string::npos) << printed;
}

// A number that stands for two failures shows a text that covers the one
// met: the alert after each statement names what went wrong.
TEST_F(ScriptErrors, TheTextOfANumberCoversEachOfItsMeanings) {
    const struct {
        const char* statement;
        SInt16 err;
        const char* words;
    } cases[] = {
        {"set the quartzText to true", 124, "this system can't"},
        {"set the clut of this card to \"default\"", 101, "while colour is off"},
        {"frobnicate 3", 1, "no handler takes it"},
    };
    // Colour off, and no text-flags call on this system.
    const SInt16 colour = mainglobals.colorworld;
    const UInt32 textflags = mainglobals.quartztext;
    mainglobals.colorworld = 0;
    mainglobals.quartztext = 0;
    for (const auto& c : cases) {
        alertlog::clear();
        Str255 message;
        message[0] = UInt8(std::strlen(c.statement));
        std::memcpy(message + 1, c.statement, message[0]);
        testing::internal::CaptureStderr();
        EXPECT_EQ(cardsend(message, 2, mainglobals.curwind.window), c.err) << c.statement;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(alertlog::count(), 1) << c.statement;
        EXPECT_NE(pstring(alertlog::message()).find(c.words), std::string::npos)
            << c.statement << ": " << pstring(alertlog::message());
    }
    mainglobals.colorworld = colour;
    mainglobals.quartztext = textflags;
}

TEST_F(ScriptErrors, FileNotFoundIsNotReportedWithoutTheOptionKey) {
    setcardscript("on scriptError n\rglobal got\rput n into got\rend scriptError\r");
    const SInt16 before = lastreportederror();
    doerror(62);
    EXPECT_EQ(global("got"), "<none>");
    EXPECT_EQ(lastreportederror(), before);
}

// A function run in the context of another card of the open window gives
// back that card's records even when the window went elsewhere meanwhile,
// and leaves the background texts of the card the window shows now alone.
TEST_F(ScriptErrors, SafeReleaseAfterTheWindowMoved) {
    auto fieldtext = [](Handle list) {
        spot s{};
        getspot(list, 0, &s);
        fred v{};
        EXPECT_EQ(datatotext(s.contents, &v), 0);
        std::string t(reinterpret_cast<const char*>(fredaddr(&v)), std::size_t(getfredsize(&v)));
        disposfred(&v);
        return t;
    };
    objread ref{};
    ASSERT_EQ(read("card 2", &ref), 0);
    const UInt32 windstamp = ref.location.windstamp, cardstamp = ref.location.cardstamp;
    const SInt32 cardpos = ref.location.cardpos;
    const objbalance held = objreadbalance();
    EXPECT_EQ(held.takes - held.gives, start.takes - start.gives + 2);
    ASSERT_EQ(cardnavigation::gotocardpos(3), 0);
    safewriteobj(&ref, windstamp, cardstamp, cardpos);
    const objbalance after = objreadbalance();
    EXPECT_EQ(after.takes - after.gives, start.takes - start.gives);
    EXPECT_EQ(fieldtext(mainglobals.curwind.backspots), "three");
}

} // namespace

TEST_F(ScriptErrors, EveryNamedNumberHasOneNameAndItsText) {
    for (std::size_t i = 0; i < std::size(errorrows); ++i) {
        const errorrow& row = errorrows[i];
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(errorrows[j].number, row.number) << "two names";
        Str255 text;
        GetIndString(text, errortexts, row.text);
        EXPECT_GT(text[0], 0) << row.number;
    }
    for (const std::int16_t item : resultrows) {
        Str255 text;
        GetIndString(text, resulttexts, item);
        EXPECT_GT(text[0], 0) << item;
    }
    // A second name is of a number that has its row, whose text covers both.
    for (const std::int16_t number : aliasnumbers) {
        bool named = false;
        for (const errorrow& row : errorrows) named = named || row.number == number;
        EXPECT_TRUE(named) << number;
    }
}
