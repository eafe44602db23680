// Message senders: what they restore, what they refuse, and the level stack.
#include "script/context.h"
#include "tests/script/enginefixture.h"

#include "foundation/eventqueue.h"
#include "foundation/texthand.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "script/eval.h"
#include "script/level.h"
#include "script/run.h"
#include "script/send.h"
#include "script/scripterrors.h"
#include "script/tokenizer.h"
#include "storage/records.h"

#include <string>

namespace {

using Senders = EngineTest;

const unsigned char* p(const char* s) {
    static std::string buffer;
    buffer = std::string(1, char(std::strlen(s))) + s;
    return reinterpret_cast<const unsigned char*>(buffer.data());
}

TEST_F(Senders, EverySendRestoresThePathTargetAndDepth) {
    standinworld::setscript(hiercard, "on outer\rinner\rend outer\ron inner\rglobal t\rput 1 into t\rend inner\r");
    Handle before = interp().messages.mehand;
    ASSERT_EQ(0, send("outer"));
    EXPECT_EQ("1", global("t"));
    EXPECT_TRUE(interp().messages.curhiers == nullptr);
    EXPECT_EQ(before, interp().messages.mehand);
    EXPECT_EQ(0, interp().messages.sending);
    EXPECT_EQ(-1, interp().messages.leveltop);
    SInt32 card = mainglobals.curwind.cardid;
    EXPECT_EQ(2051, card);
}

TEST_F(Senders, LockedMessagesAreRefusedUnlessMode2) {
    standinworld::setscript(hiercard, "on hit\rglobal n\radd 1 to n\rend hit\r");
    mainglobals.lockmessages = 1;
    EXPECT_EQ(0, cardsend(p("hit"), 0, standinworld::window()));
    EXPECT_EQ("<none>", global("n"));
    EXPECT_EQ(0, cardsend(p("hit"), 2, standinworld::window()));
    EXPECT_EQ("1", global("n"));
}

TEST_F(Senders, RefusedTargets) {
    const SInt16 reported = lastreportederror();
    EXPECT_EQ(118, cardsend(p("hit"), 0, WindowRef(99)));  // no such window
    EXPECT_EQ(0, interp().messages.sending);
    EXPECT_EQ(79, sharesend(p("hit")));  // no shared project
    EXPECT_EQ(reported, lastreportederror());
}

TEST_F(Senders, ErrorsAreReportedOnceByTheOutermostSend) {
    standinworld::setscript(hiercard, "on outer\rinner\rend outer\ron inner\rthrow 321\rend inner\r");
    EXPECT_EQ(321, send("outer"));
    EXPECT_EQ(321, lastreportederror());
    SInt32 offset = interp().errors.offset;
    EXPECT_GE(offset, 0);
    EXPECT_EQ("card ID 2051 of window ID 1 of project \"/test/Test.vl45\"", handletext(interp().errors.script));
}

TEST_F(Senders, TransitionPointIsTheCentreOfTheTargetWindow) {
    windrec w = loadrec<windrec>(deref(mainglobals.curwind.wind));
    w.rect = Rect{40, 10, 141, 211};
    storerec(deref(mainglobals.curwind.wind), w);
    ASSERT_EQ(0, send("mouseUp"));
    EXPECT_EQ(90, mainglobals.tranlocv);
    EXPECT_EQ(110, mainglobals.tranloch);
    mainglobals.quitmode = 1;  // while quitting the point stays at the origin
    ASSERT_EQ(0, send("mouseUp"));
    EXPECT_EQ(0, mainglobals.tranlocv);
    mainglobals.quitmode = 0;
}

TEST_F(Senders, PartPathRunsThroughTheCardOfItsPart) {
    standinworld::setscript(hiercard, "on hit\rglobal where\rput \"card\" into where\rend hit\r");
    SInt16 cardpart = standinworld::addpart(false, 1, "on hit\rglobal where\rput \"button\" into where\rpass hit\rend hit\r");
    SInt16 backpart = standinworld::addpart(true, 2, "");
    ASSERT_EQ(0, spotsend(0, standinworld::cardparts(), cardpart, p("hit"), standinworld::window()));
    EXPECT_EQ("card", global("where"));
    ASSERT_EQ(0, spotsend(0, standinworld::backparts(), backpart, p("hit"), standinworld::window()));
    EXPECT_EQ("card", global("where"));  // a background part's path has the card too
}

TEST_F(Senders, EvaluatingAnExpression) {
    fred value{};
    EXPECT_EQ(0, evalsend(p("1+1"), &value));
    double x = 0;
    EXPECT_EQ(0, fredtodouble(&value, &x));
    EXPECT_EQ(2.0, x);
    disposfred(&value);
    EXPECT_EQ(19, evalsend(p("1+1 foo"), &value));
    EXPECT_EQ(2, evalsend(p("foo"), &value));  // a lone word that is no variable
}

TEST_F(Senders, MessageBoxLinesAreEvaluatedOrSent) {
    // A line that is one expression shows its value; any other is sent as a
    // statement with the global variables.
    standinworld::setscript(hiercard, "on hello\rglobal said\rput \"hi\" into said\rend hello\r");
    auto typed = [](const char* line) {
        HandleGuard stop, atoms;
        EXPECT_EQ(stringtonewstoph(p(line), stop.out()), 0);
        EXPECT_EQ(atomizenew(stop.get(), atoms.out()), 0);
        return cardeval(derefas<atom>(atoms.get()), deref(stop.get()), interp().variables.globals, nullptr,
                        standinworld::window(), sendwrapper, 1);
    };
    EXPECT_EQ(0, typed("1 + 2"));
    EXPECT_EQ("3", handletext(mainglobals.msgtext));
    EXPECT_EQ(0, typed("hello"));
    EXPECT_EQ("hi", global("said"));
    EXPECT_EQ(0, typed("put 5 into typed"));
    EXPECT_EQ("5", global("typed"));
    // Neither: the evaluation's error is the answer.
    EXPECT_EQ(2, typed("nosuchcommand"));
}

TEST_F(Senders, RunHandlerBodies) {
    EXPECT_EQ(0, handlesend(p("global h\rput 5 into h")));
    EXPECT_EQ("5", global("h"));
    EXPECT_EQ(0, handlesend(p("on foo\rglobal h\rput 6 into h\rend foo")));
    EXPECT_EQ("6", global("h"));
    EXPECT_EQ(0, mainglobals.hiercount > 0 ? 0 : 1);
    for (SInt16 i = 0; i < mainglobals.hiercount; ++i) EXPECT_NE(hieritem, hierentry(i)->kind);  // never reused
}

TEST_F(Senders, LevelStackGrowsAndFailsCleanlyWithoutMemory) {
    standinworld::setscript(hiercard, "on nest n\rif n > 0 then nest n - 1\rend nest\r");
    ASSERT_EQ(0, send("nest 100"));
    EXPECT_GE(interp().messages.levelcap, 100);
    interp().messages.levelcap = 30;
    SetHandleSize(interp().messages.levels, 30 * Size(sizeof(level)));
    SetMemoryLimitForTesting(MemoryInUse() + 3000);
    OSErr err = send("nest 100");
    SetMemoryLimitForTesting(0);
    EXPECT_EQ(37, err);
    EXPECT_LE(GetHandleSize(interp().messages.levels), Size(interp().messages.levelcap) * Size(sizeof(level)));
    EXPECT_EQ(-1, interp().messages.leveltop);
}

// Nested function calls give back every level they took however they end:
// by returning, by an error deep inside, or by "exit to top"; a call after
// each of them finds its handler and its levels as before.
TEST_F(Senders, NestedFunctionCallsGiveBackTheirLevels) {
    const char* functions = "function f n\rif n > 0 then return f(n - 1) + 1\rreturn 0\rend f\r"
                            "function g n\rif n > 0 then return g(n - 1)\rthrow 321\rend g\r"
                            "function stop n\rif n > 0 then return stop(n - 1)\rexit to velmora\rend stop\r";
    ASSERT_EQ(0, run("global r\rput f(50) into r", functions));
    EXPECT_EQ("50", global("r"));
    EXPECT_EQ(-1, interp().messages.leveltop);
    EXPECT_EQ(321, run("global r\rput g(20) into r", functions));
    EXPECT_EQ(-1, interp().messages.leveltop);
    ASSERT_EQ(statexittop, run("global r\rput 1 into r\rget stop(20)\rput 2 into r", functions));
    EXPECT_EQ("1", global("r"));
    EXPECT_EQ(-1, interp().messages.leveltop);
    ASSERT_EQ(0, run("global r\rput f(3) into r", functions));
    EXPECT_EQ("3", global("r"));
    EXPECT_EQ(-1, interp().messages.leveltop);
}

// A handler called again while memory runs short at each point of a call
// in turn: a call fails with 37 or runs whole, and the calls after memory is
// back bind their own arguments into tables that hold nothing of the failed
// ones.
TEST_F(Senders, CallsShortOfMemoryLeaveNothingForTheNextCall) {
    const char* functions = "function joined a, b\rlocal z\rput a & \"/\" & b & \"/\" & z & \"/\" & paramCount() into r\r"
                            "put \"set\" into z\rput \"set\" after a\rreturn r\rend joined\r";
    const char* calls = "global r\rput 1 into n\rput \"a text that is longer than thirty-one characters\" into t\r"
                        "repeat 3\rput joined(n, t) & joined(n) into r\rend repeat";
    ASSERT_EQ(0, run(calls, functions));
    const std::string whole = "1/a text that is longer than thirty-one characters//21///1";
    ASSERT_EQ(whole, global("r"));
    for (std::uint64_t room : {0, 16, 64, 200, 600, 1500, 4000}) {
        SCOPED_TRACE(room);
        SetMemoryLimitForTesting(MemoryInUse() + room);
        const OSErr err = run(calls, functions);
        SetMemoryLimitForTesting(0);
        EXPECT_TRUE(err == 0 || err == 37) << err;
        EXPECT_EQ(-1, interp().messages.leveltop);
        ASSERT_EQ(0, run(calls, functions));
        EXPECT_EQ(whole, global("r"));
        ASSERT_EQ(0, run("global r\rput joined() & joined(5, 6) into r", functions));
        EXPECT_EQ("///05/6//2", global("r"));
    }
}

// Evaluates the text as one expression with no variables.
OSErr evaluatetext(const std::string& text, fred* value) {
    HandleGuard stop, atoms;
    const std::string counted = std::string(1, char(text.size())) + text;
    if (OSErr err = stringtonewstoph(reinterpret_cast<const unsigned char*>(counted.data()), stop.out()))
        return err;
    EXPECT_EQ(atomizenew(stop.get(), atoms.out()), 0);
    SInt32 count = 0;
    return expression(nullptr, derefas<atom>(atoms.get()), deref(stop.get()), Handle(), &count, value);
}

TEST_F(Senders, ExpressionStackHoldsFortyNineOperators) {
    std::string text = "1";
    for (int i = 0; i < 49; ++i) text += "+1";
    fred value{};
    ASSERT_EQ(0, evaluatetext(text, &value));
    double x = 0;
    EXPECT_EQ(fredtodouble(&value, &x), 0);
    EXPECT_EQ(50.0, x);
    EXPECT_EQ(-1, interp().stacks.exprdepth);
    EXPECT_EQ(111, evaluatetext(text + "+1", &value));
    EXPECT_EQ(-1, interp().stacks.exprdepth);
}

// An expression of one operator counts on the expression stack as one of
// more operators does: 49 right operands nested in parentheses evaluate, 50
// fail; a right operand that fails gives back the left one.
TEST_F(Senders, NestedRightOperandsCountOnTheExpressionStack) {
    auto nested = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += "1+(";
        return text + "1" + std::string(std::size_t(n), ')');
    };
    fred value{};
    ASSERT_EQ(0, evaluatetext(nested(49), &value));
    double x = 0;
    EXPECT_EQ(fredtodouble(&value, &x), 0);
    EXPECT_EQ(50.0, x);
    EXPECT_EQ(111, evaluatetext(nested(50), &value));
    EXPECT_EQ(-1, interp().stacks.exprdepth);
    const std::size_t handles = HandleCount();
    EXPECT_EQ(9, evaluatetext("\"" + std::string(40, 'a') + "\" & (1 + \"b\")", &value));
    EXPECT_EQ(handles, HandleCount());
    EXPECT_EQ(-1, interp().stacks.exprdepth);
}

TEST_F(Senders, DeepNestingInOneLineMeetsTheStackGuard) {
    // Hostile scripts nest on a single line: signs, parentheses and if
    // statements each recurse, and each stops with error 50.
    std::string signs, opens(100000, '('), ifs;
    for (int i = 0; i < 100000; ++i) {
        signs += "- ";
        ifs += "if true then ";
    }
    EXPECT_EQ(50, run("global x\rput " + signs + "1 into x"));
    EXPECT_EQ(50, run("global x\rput " + opens + "1 into x"));
    EXPECT_EQ(50, run(ifs + "put 1 into y"));
}

TEST_F(Senders, MiniExpression) {
    struct row {
        const char* text;
        OSErr status;
        double value;
    } rows[] = {{"6 * 7", 0, 42}, {"1 / 0", 0, 1.0 / 0.0}, {"0.1 + 0.2", 0, 0.1 + 0.2}, {"2 ^ 3", 1, 0}, {"a + 1", 1, 0}};
    for (const row& r : rows) {
        HandleGuard stop, atoms;
        const std::string counted = std::string(1, char(std::strlen(r.text))) + r.text;
        ASSERT_EQ(stringtonewstoph(reinterpret_cast<const unsigned char*>(counted.data()), stop.out()), 0);
        EXPECT_EQ(atomizenew(stop.get(), atoms.out()), 0);
        SInt32 count = 1;
        fred value{};
        EXPECT_EQ(r.status, miniexpression(nullptr, derefas<atom>(atoms.get()), deref(stop.get()), Handle(), &count, &value))
            << r.text;
        if (r.status) continue;
        EXPECT_EQ(4, count);
        EXPECT_EQ(freddouble, value.format);
        EXPECT_EQ(r.value, value.dbl) << r.text;  // no rounding to 15 places
        EXPECT_EQ(0, derefas<atom>(atoms.get())[0].link);  // the literal's value is cached
    }
}

// One command-period stops the running scripts, also through try blocks, which
// hold every other status (a thrown 48 among them).
TEST_F(Senders, AbortStopsTheRunningScripts) {
    const struct {
        const char* script;
        OSErr status;
        UInt32 ticks = 40;  // how far the clock stands past the last poll
    } rows[] = {
        {"on spin\rput 0 into n\rrepeat 100000000\radd 1 to n\rend repeat\rend spin\r", 48},
        {"on spin\rrepeat forever\rtry\radd 1 to n\rend try\rend repeat\rend spin\r", 48},
        // Every level calls itself twice inside a try: without the stop the
        // calls would go on for ages after the stack guard's errors.
        {"on spin\rtry\rspin\rspin\rend try\rend spin\r", 48},
        // A thrown 48 that is caught is no abort; the poll is not due yet.
        {"on spin\rrepeat 3\rtry\rthrow 48\rcatch e\rend try\rend repeat\rend spin\r", 0, 10},
    };
    for (const auto& r : rows) {
        standinworld::setscript(hiercard, r.script);
        velevents::reset();
        // The fixed clock: a poll now puts the next one 30 ticks ahead, and
        // the clock stands past that while the scripts run, so their first
        // poll finds the command-period.
        velclock::setmode(velclock::Mode::manual);
        EXPECT_EQ(isabort(TickCount() + 1), 0);
        velclock::advance(r.ticks);
        velevents::setkey(kKeyCommand, true);
        EXPECT_EQ(PostEvent(keyDown, (0x2F << 8) | '.'), noErr);
        velevents::setkey(kKeyCommand, false);
        EXPECT_EQ(r.status, send("spin")) << r.script;
        velevents::reset();
        clearuserabort();
    }
    velclock::setmode(velclock::Mode::real);
}

} // namespace

// A handler's parameters come from its script as it is at each call, also
// when the script changed since the last call of a handler of that name.
TEST_F(Senders, ParametersFollowTheHandlerScriptFromCallToCall) {
    const struct {
        const char* function;
        const char* expected;
    } steps[] = {
        {"function f a, b\rreturn a & \"|\" & b\rend f", "1|2"},
        {"function f a, b\rreturn a & \"|\" & b\rend f", "1|2"},
        {"function f b, a\rreturn a & \"|\" & b\rend f", "2|1"},
        {"function f A, b\rreturn a & \"|\" & b\rend f", "1|2"},
        {"function f x, y\rreturn y & x\rend f", "21"},
        {"function f a\rreturn a\rend f", "1"},
        {"function f\rreturn \"none\"\rend f", "none"},
        {"function f a, b, c\rreturn a & \"|\" & b & \"|\" & c\rend f", "1|2|"},
        {"function f a, b c\rreturn a\rend f", "error"},
        {"function f a, b\rreturn a & \"|\" & b\rend f", "1|2"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.function);
        for (int call = 0; call < 2; ++call) {
            OSErr err = run("global g\rput empty into g\rput f(1, 2) into g", step.function);
            EXPECT_EQ(std::string(step.expected), err ? "error" : global("g"));
        }
    }
}

// A call keeps in its message atom the handler it found last; the button's
// script below never changes, so its calls keep their notes from send to
// send while the scripts of the card and the project change under them.
TEST_F(Senders, HandlersFoundBeforeGiveWayToScriptsThatChanged) {
    standinworld::setscript(hierproj, "function whereami\rreturn \"project\"\rend whereami\r"
                                      "on ping\rglobal pinged\rput \"project\" into pinged\rend ping\r");
    const SInt16 button = standinworld::addpart(false, 1,
                                                "on hit\rglobal where\rput whereami() into where\rping\rend hit\r");
    struct step {
        const char* card;  // the card's script for this send
        const char* where; // what the function answered
        const char* pinged; // which handler took the command
    } steps[] = {
        {"", "project", "project"},
        {"function whereami\rreturn \"card\"\rend whereami\r"
         "on ping\rglobal pinged\rput \"card\" into pinged\rend ping\r",
         "card", "card"},
        {"function whereami\rreturn \"card again\"\rend whereami\r", "card again", "project"},
        {"function whereami\rpass whereami\rend whereami\r"
         "on ping\rpass ping\rend ping\r",
         "project", "project"},
        {"on other\rend other\r", "project", "project"},
        {"on ping\rglobal pinged\rput \"card\" into pinged\rend ping\r", "project", "card"},
    };
    for (const step& s : steps) {
        SCOPED_TRACE(s.card);
        standinworld::setscript(hiercard, s.card);
        for (int again = 0; again < 2; ++again) {
            ASSERT_EQ(0, spotsend(0, standinworld::cardparts(), button, p("hit"), standinworld::window()));
            EXPECT_EQ(s.where, global("where"));
            EXPECT_EQ(s.pinged, global("pinged"));
        }
    }
}

// A call that is the whole expression of a put answers as the same call
// read as the first operand of an operator chain does ("& empty" changes
// no text): its value, the atoms it used, a handler's fault, a call whose
// parenthesis stays open.
TEST_F(Senders, CallsThatAreTheWholeExpressionAnswerAsOperands) {
    const char* functions = "function plusone n\rreturn n + 1\rend plusone\r"
                            "function both a, b\rreturn a & \"|\" & b\rend both\r"
                            "function nothing\rend nothing\r"
                            "function long\rput \"a text that is longer than thirty-one characters\" into t\r"
                            "return t\rend long\r"
                            "function counted\rreturn the paramCount & \"/\" & param(4)\rend counted\r"
                            "function listed a\rreturn the params\rend listed\r"
                            "function deeper n\rreturn deeper(n + 1)\rend deeper\r"
                            "function faulty\rthrow 16\rend faulty\r"
                            "function thrown\rthrow 321\rend thrown\r";
    const struct {
        const char* call;
        OSErr status;
        const char* value;
    } rows[] = {
        {"plusone(1)", 0, "2"},
        {"both(1, 2)", 0, "1|2"},
        {"both(plusone(1), \"x\")", 0, "2|x"},
        {"nothing()", 0, ""},
        {"long()", 0, "a text that is longer than thirty-one characters"},
        {"counted(1, 2, 3)", 0, "3/"},
        {"listed(1, \"two\")", 0, "listed \"1\",\"two\""},
        // Calls within calls until the stack guard stops them.
        {"deeper(1)", 50, nullptr},
        // A handler's 16 reads as a first word that names no variable: its
        // own text, and then the parenthesis is not understood.
        {"faulty()", 2, nullptr},
        {"thrown()", 321, nullptr},
        {"plusone(1", 0, nullptr},
    };
    for (const auto& row : rows) {
        for (const char* tail : {"", " & empty"}) {
            SCOPED_TRACE(std::string(row.call) + tail);
            const OSErr err = run(std::string("global r\rput \"before\" into r\rput ") + row.call + tail + " into r",
                                  functions);
            if (!row.value) {
                if (row.status) EXPECT_EQ(row.status, err);
                else EXPECT_NE(0, err);
                EXPECT_EQ("before", global("r"));
                EXPECT_EQ(-1, interp().messages.leveltop);
                continue;
            }
            ASSERT_EQ(row.status, err);
            EXPECT_EQ(row.value, global("r"));
        }
    }
}

// "return v op x" gives what the same arithmetic read by the general
// evaluator gives ("return (v op x)"), rounded as the operator chain rounds,
// a text operand read as a number, and the same fault for a text that is no
// number; as the body's first statement or after another. Each function
// runs twice: a number literal is read where it lies once the first run has
// converted it.
TEST_F(Senders, ReturnedArithmeticOfAVariableAnswersAsTheEvaluator) {
    const struct {
        const char* first;  // the first argument, as written in the call
        const char* expression;
    } rows[] = {
        {"41", "n + 1"}, {"0.1", "n * 3"}, {"7", "n / 0"}, {"2", "n - m"},  {"(10 ^ 200)", "n * n"},
        {"\"5\"", "n + 1"}, {"\"abc\"", "n + 1"}, {"3", "n + m"}, {"3", "n ^ 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expression);
        std::string answers[4];
        OSErr statuses[4];
        for (int general = 0; general < 4; ++general) {
            // The return as the body's first statement, and after another.
            const std::string body = (general & 2 ? "get 0\rreturn " : "return ") +
                                     (general & 1 ? std::string("(") + row.expression + ")" : row.expression);
            const std::string function = "function f n, m\r" + body + "\rend f\r";
            statuses[general] = run(std::string("global r\rset the numberFormat to \"0.####################\"\r"
                                                "put \"none\" into r\rrepeat 2\rput f(") +
                                        row.first + ", 0.5) into v\rend repeat\rput v & \"/\" & (v * 100000000000000000 - 30000000000000000) into r",
                                    function);
            answers[general] = global("r");
        }
        for (int fast : {0, 2}) {
            EXPECT_EQ(statuses[fast + 1], statuses[fast]);
            EXPECT_EQ(answers[fast + 1], answers[fast]);
        }
    }
}

// A function whose body begins "return v op x" and one whose return is read
// by the general evaluator ("return (v op x)") take the same levels: from
// every capacity of the level stack, the calls grow it alike (where it
// cannot grow, both then fail with 37), and the caller's delimiters are as
// it set them after either.
TEST_F(Senders, ReturnedArithmeticTakesTheLevelsOfAnyBody) {
    const std::string nest = "on nest n\rglobal r\rif n > 0 then nest n - 1\relse put f(n) into r\rend nest\r";
    const char* bodies[] = {"return n + 1", "return (n + 1)"};
    std::string outcomes[2];
    for (int general = 0; general < 2; ++general) {
        standinworld::setscript(hiercard, (nest + "function f n\r" + bodies[general] + "\rend f\r").c_str());
        for (SInt16 cap = 18; cap <= 26; ++cap) {
            interp().messages.levelcap = cap;
            SetHandleSize(interp().messages.levels, cap * Size(sizeof(level)));
            const OSErr err = send("nest 20");
            outcomes[general] += std::to_string(cap) + ":" + std::to_string(err) + "/" + global("r") + "/" +
                                 std::to_string(interp().messages.levelcap) + " ";
            EXPECT_EQ(-1, interp().messages.leveltop);
        }
    }
    EXPECT_EQ(outcomes[1], outcomes[0]);

    const struct {
        const char* body;
        const char* item;
    } delimited[] = {
        {"return n + 1", "b"},
        {"return (n + 1)", "b"},
        {"set the itemDelimiter to \":\"\rreturn n + 1", "b"},
    };
    for (const auto& row : delimited) {
        SCOPED_TRACE(row.body);
        ASSERT_EQ(0, run("global r, s\rset the itemDelimiter to \";\"\rput f(1) into r\rput f(r) into r\r"
                         "put item 2 of \"a;b\" into s",
                         std::string("function f n\r") + row.body + "\rend f\r"));
        EXPECT_EQ("3", global("r"));
        EXPECT_EQ(row.item, global("s"));
    }
}
