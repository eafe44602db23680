// The script requests events carry, run in the current card's context:
// statements, expressions, subroutine calls and named messages, with grave
// accents standing for double quotes, and errors put into the reply.
#include "externals/eventscripts.h"
#include "script/run.h"
#include "tests/card/cardworld.h"

namespace {

using cardtest::CardWorld;

UInt32 code(const char* s) {
    return UInt32(UInt8(s[0])) << 24 | UInt32(UInt8(s[1])) << 16 | UInt32(UInt8(s[2])) << 8 | UInt8(s[3]);
}

class EventScripts : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        addhandler("One", "on hello who\r  global said\r  put who into said\rend hello\r"
                          "function twice x\r  return x * 2\rend twice\r"
                          "on gotdata d\r  global got\r  put d into got\rend gotdata\r"
                          "on stopall\r  exit to velmora\rend stopall\r");
        ASSERT_EQ(opentour(), 0);
    }

    struct outcome {
        SInt16 status;
        std::string value;  // the reply's '----', or "<none>"
    };
    outcome ask(const char* klass, const char* id, const std::string& text, const char* name = nullptr,
                const std::vector<std::string>* args = nullptr) {
        AppleEvent e{}, reply{};
        EXPECT_EQ(AECreateAppleEvent(code(klass), code(id), nullptr, 0, 0, &e), noErr);
        EXPECT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply), noErr);
        if (args) {
            AEDescList list{};
            EXPECT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
            for (const std::string& a : *args) EXPECT_EQ(AEPutPtr(&list, 0, typeChar, a.data(), Size(a.size())), noErr);
            EXPECT_EQ(AEPutParamDesc(&e, keyDirectObject, &list), noErr);
            AEDisposeDesc(&list);
        } else {
            EXPECT_EQ(AEPutParamPtr(&e, keyDirectObject, typeChar, text.data(), Size(text.size())), noErr);
        }
        if (name) { EXPECT_EQ(AEPutParamPtr(&e, FOUR_CHAR_CODE("snam"), typeChar, name, Size(std::strlen(name))), noErr); }
        outcome o{scriptrequest(code(klass), code(id), &e, &reply), "<none>"};
        AEDesc v{};
        if (AEGetParamDesc(&reply, keyDirectObject, typeChar, &v) == noErr) {
            o.value.assign(reinterpret_cast<const char*>(derefread(v.dataHandle)), std::size_t(GetHandleSize(v.dataHandle)));
            AEDisposeDesc(&v);
        }
        AEDisposeDesc(&e);
        AEDisposeDesc(&reply);
        return o;
    }
};

TEST_F(EventScripts, StatementsAndExpressions) {
    const struct {
        const char* klass;
        const char* id;
        std::string text;
        SInt16 status;
        const char* value;
    } cases[] = {
        {"misc", "dosc", "hello `there`", 0, "<none>"},
        {"misc", "dosc", "\r\rput 1 into x\rhello `again`", 0, "<none>"},
        {"misc", "dosc", "put 1 into\rhello `never`", 0, "<none>"},  // replaced below by its error
        {"misc", "eval", "1+1", 0, "2"},
        {"misc", "eval", "twice(4) & `!`", 0, "8!"},
        {"misc", "eval", "1 1", 19, "<none>"},
        {"misc", "dosc", std::string(8193, 'x'), 14, "<none>"},
    };
    for (const auto& c : cases) {
        const outcome o = ask(c.klass, c.id, c.text);
        if (c.text.rfind("put 1 into\r", 0) == 0) {
            EXPECT_NE(o.status, 0);
            EXPECT_EQ(global("said"), "again");  // the line after the error never ran
            continue;
        }
        EXPECT_EQ(o.status, c.status) << c.text.substr(0, 40);
        EXPECT_EQ(o.value, c.value) << c.text.substr(0, 40);
    }
    // A line whose handler stops every running handler ends the event too.
    EXPECT_EQ(ask("misc", "dosc", "hello `first`\rstopall\rhello `after`").status, statexittop);
    EXPECT_EQ(global("said"), "first");
}

TEST_F(EventScripts, SubroutinesAndNamedMessages) {
    const std::vector<std::string> command = {"hello", "`sub`"}, numbers = {"3", "7"};
    EXPECT_EQ(ask("ascr", "psbr", "", "DoCommand", &command).status, 0);
    EXPECT_EQ(global("said"), "sub");
    const outcome m = ask("ascr", "psbr", "", "max", &numbers);
    EXPECT_EQ(m.status, 0);
    EXPECT_EQ(m.value, "7");
    EXPECT_EQ(ask("ANSR", "MARI", "gotdata\rsome \"data\"\rmore").status, 0);
    EXPECT_EQ(global("got"), "some \"data\"\rmore");
    EXPECT_EQ(ask("ANSR", "MARI", "gotdata").status, 0);  // no return: all of it is the name
    EXPECT_EQ(global("got"), "");
    EXPECT_EQ(ask("ANSR", "MARI", std::string(253, 'g') + "\rdata").status, 14);
    EXPECT_EQ(ask("ANSR", "ELSE", "gotdata\rx").status, 0);
}

TEST_F(EventScripts, ErrorsGoIntoTheReply) {
    AppleEvent reply{};
    ASSERT_EQ(AECreateAppleEvent(FOUR_CHAR_CODE("aevt"), FOUR_CHAR_CODE("ansr"), nullptr, 0, 0, &reply), noErr);
    errorreply(&reply, 19);
    SInt16 n = 0;
    ASSERT_EQ(AEGetParamPtr(&reply, keyErrorNumber, typeSInt16, nullptr, &n, 2, nullptr), noErr);
    EXPECT_EQ(n, 19);
    AEDesc text{};
    ASSERT_EQ(AEGetParamDesc(&reply, keyErrorString, typeChar, &text), noErr);
    EXPECT_GT(GetHandleSize(text.dataHandle), 0);
    AEDisposeDesc(&text);
    AEDisposeDesc(&reply);
}

} // namespace
