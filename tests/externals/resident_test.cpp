// Resident externals ('XRtn'): calling one with its block, the native
// callback table, event registrations and their delivery, posted events (and
// their delivery by the player's main loop), unloading on request, their
// windows, the window classes and the engine entry table.
#include "externals/externalservices.h"
#include "externals/xlookup.h"
#include "externals/xcall.h"
#include "externals/xmodules.h"
#include "externals/xrtn.h"
#include "foundation/callbacks.h"
#include "platform/windows.h"
#include "tests/card/cardworld.h"
#include "tests/externals/bundlefolder.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using cardtest::CardWorld;
namespace pb = projectbuilder;

constexpr OSType xrtntype4 = FOUR_CHAR_CODE("XRtn");

std::vector<UInt8> residentbytes() {
    std::ifstream in(VELMORA_TESTRESIDENT, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Resident : public CardWorld {
protected:
    void SetUp() override {
        CardWorld::SetUp();
        setexternalconsent(xconsent::grant);
        addhandler("One", "on fn expr\r  global r\r  do \"put\" && expr && \"into r\"\rend fn\r"
                          "on postmany n\r  repeat n\r    get xres(\"post\", 2001, 0, 0)\r  end repeat\rend postmany\r");
        pb::part notes;
        notes.cls = 2;
        notes.id = 1;
        notes.name = "notes";
        notes.text = "hello";
        pb::part button;
        button.id = 2;
        button.name = "go";
        tour.windows[0].cards[0].parts = {notes, button};
    }
    void TearDown() override {
        CardWorld::TearDown();
        killcondemnedaways();
        setexternalconsent(xconsent::ask);
        EXPECT_EQ(xrtneventcount(), 0) << "registrations outlived their project";
    }

    // Tour with the resident external under each of the names.
    void openwith(std::initializer_list<const char*> names) {
        const auto code = residentbytes();
        ASSERT_FALSE(code.empty());
        write();
        starfile* sf = pb::openproject(tourpath());
        ASSERT_TRUE(sf);
        for (const char* n : names) {
            Handle data;
            ASSERT_EQ(PtrToHand(code.data(), &data, Size(code.size())), noErr);
            Str255 name;
            name[0] = UInt8(std::strlen(n));
            std::memcpy(name + 1, n, name[0]);
            EXPECT_GE(addres(xrtntype4, name, data, sf), 100u);
            DisposeHandle(data);
        }
        ASSERT_EQ(closevir(sf), noErr);
        ASSERT_EQ(open(tourpath()), 0);
    }

    std::string value(const std::string& expr) {
        std::string quoted;
        for (char c : expr) quoted += c == '"' ? std::string("\" & quote & \"") : std::string(1, c);
        EXPECT_EQ(run("fn \"" + quoted + "\""), 0) << expr;
        return global("r");
    }

    std::string log() {
        std::string s = global("xlog");
        return s == "<none>" ? std::string() : s;
    }
    void clearlog() {
        fred empty{};
        ASSERT_EQ(textonewfred("", &empty), 0);
        EXPECT_EQ(setglobalvalue("xlog", &empty), 0);
        disposfred(&empty);
    }
};

TEST_F(Resident, ArgumentsAndAnswer) {
    openwith({"xres"});
    EXPECT_EQ(value("xres(\"args\", 1+1, \"a\")"), "3:2|a/2/2");
    EXPECT_EQ(value("xres(\"args\")"), "1:/0/0");  // indexes past the count give empty and 0
    // A command call never finds a resident external.
    EXPECT_NE(run("xres \"args\""), 0);
}

TEST_F(Resident, NativeServices) {
    addhandler("One", "on hello\r  global said\r  put \"yes\" into said\rend hello\r");
    openwith({"xres"});
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"xres(\"eval\", \"3*4\")", "12"},
        {"xres(\"evallong\", \"2+3\")", "5/0"},
        {"xres(\"evallong\", quote & \"abc\" & quote)", "-1/0"},  // the conversion error is not reported
        {"xres(\"setglobal\", \"shared\", \"seven\") & xres(\"global\", \"SHARED\")", "seven"},
        {"xres(\"global\", \"nosuchglobal\")", "none"},
        {"xres(\"decode\", \"b\", \"a\" & return & \"B\" & return & \"c\")", "1"},
        {"xres(\"decode\", \"z\", \"a\" & return & \"b\")", "-1"},
        {"xres(\"format\")", "255"},
        {"xres(\"gaddr\")", "2 1 1 0"},
        {"xres(\"send\", \"hello\")", "0"},
        {"xres(\"field\", \"card field notes\")", "hello"},
        {"xres(\"field\", \"card button go\")", "error 10"},
        {"xres(\"field\", \"card field nosuch\")", "error 11"},
        {"xres(\"setfield\", \"card field notes\", \"changed\") & xres(\"field\", \"card field 1\")", "0changed"},
    };
    for (const auto& c : cases) EXPECT_EQ(value(c.expression), c.value) << c.expression;
    EXPECT_EQ(global("said"), "yes");
    EXPECT_NE(value("xres(\"eval\", \"(\")").rfind("error ", 0), std::string::npos);
}

TEST_F(Resident, DeliveryOrsAnswersAndFollowsTheWindow) {
    openwith({"xres", "xtwo"});
    // Tags are character codes: A 65, B 66, C 67, D 68.
    ASSERT_EQ(run("get xres(\"register\", 2013, 0, 65, 1)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2013, 0, 66, 2)"), 0);
    ASSERT_EQ(run("get xres(\"register\", 2000, 5, 67, 0)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2000, 0, 68, 0)"), 0);
    clearlog();
    EXPECT_EQ(sendxrtnevent(WindowRef(), 2013, nullptr), 3);
    EXPECT_EQ(log(), " A2013 B2013");
    clearlog();
    EXPECT_EQ(sendxrtnevent(WindowRef(6), 2000, nullptr), 0);
    EXPECT_EQ(log(), " D2000");
    clearlog();
    EXPECT_EQ(sendxrtnevent(WindowRef(5), 2000, nullptr), 0);
    EXPECT_EQ(log(), " C2000 D2000");
    // A code nobody registered.
    EXPECT_EQ(sendxrtnevent(WindowRef(), 2022, nullptr), 0);
    EXPECT_EQ(value("xres(\"unregister\", 2013, 0)"), "1");
    EXPECT_EQ(value("xres(\"unregister\", 2013, 0)"), "0");
    EXPECT_EQ(xrtneventcount(), 2);
}

TEST_F(Resident, RemovalDuringAndAfterDelivery) {
    openwith({"xres", "xtwo"});
    // The first unregisters itself while the pass runs; the second is still called.
    ASSERT_EQ(run("get xres(\"register\", 2001, 3, 65, 238)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2001, 0, 66, 0)"), 0);
    clearlog();
    EXPECT_EQ(sendxrtnevent(WindowRef(), 2001, nullptr), 0);
    EXPECT_EQ(log(), " A2001 B2001");
    EXPECT_EQ(xrtneventcount(), 1);
    // An unanswered close box removes every registration for its window.
    ASSERT_EQ(run("get xres(\"register\", 2004, 9, 65, 0)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2000, 9, 66, 0)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2000, 8, 66, 0)"), 0);
    EXPECT_EQ(sendxrtnevent(WindowRef(9), 2004, nullptr), 0);
    EXPECT_EQ(xrtneventcount(), 2);
    // An answered one keeps them.
    ASSERT_EQ(run("get xres(\"register\", 2004, 8, 65, 1)"), 0);
    EXPECT_EQ(sendxrtnevent(WindowRef(8), 2004, nullptr), 1);
    EXPECT_EQ(xrtneventcount(), 3);
}

TEST_F(Resident, PostedEventsQueueNineteen) {
    openwith({"xres"});
    ASSERT_EQ(run("get xres(\"register\", 2001, 0, 65, 0)"), 0);
    ASSERT_EQ(run("postmany 20"), 0);
    EXPECT_EQ(xrtnposted(), 19);
    clearlog();
    sendxrtnposted();
    EXPECT_EQ(xrtnposted(), 0);
    EXPECT_EQ(log().size(), 19u * 6);
    sendxrtnposted();
    EXPECT_EQ(log().size(), 19u * 6);
}

// In the player, posted events reach the procedure from the main loop, which
// delivers them before each wait for the next event, also while no handler
// runs: the card posts five on a click, and the loop's passes in the hundred
// ticks after it deliver them. A handler that runs polls for events too, at
// most every fgScriptTime ticks; with that long the main loop alone can
// deliver them before the card reads its log at the end.
TEST(ResidentInThePlayer, PostedEventsArriveThroughTheMainLoop) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Resident.bundle", "XRtn", "xres", VELMORA_TESTRESIDENT);
    prepareglobals(0, nullptr);
    pb::project p;
    pb::window w;
    w.id = 100;
    w.name = "Resident";
    w.backs = {{200, "", "", {}}};
    w.cards = {{300, "",
                "on mouseUp\r  repeat 5\r    get xres(\"post\", 2027, 0, 0)\r  end repeat\rend mouseUp\r"
                "on closeCard\r  global xlog\r  put \"log\" & xlog\rend closeCard\r",
                0, {}, {}}};
    p.windows = {w};
    ASSERT_EQ(pb::write(dir / "Resident.vl45", p), noErr);
    releaseglobals();
    // The first poll of a handler comes after the click, so the long interval
    // holds from there on.
    std::ofstream(dir / "steps.txt") << "wait 91\nclick 150 150\nwait 100\n";
    const std::string statements = "'set the rect of card window to 100,100,300,300' 'set the fgScriptTime to 100000' "
                                   "'set the bgScriptTime to 100000' 'load external \"" + bundle.string() + "\"' "
                                   "'get xres(\"register\", 2027, 0, 65, 0)'";
    const std::filesystem::path player = testsupport::binarydir() / "app" / "velmoraplayer";
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      player.string() + "' --headless --quit --messages --script steps.txt " +
                                      "Resident.vl45 " + statements + " 2>/dev/null; echo \"exit $?\""),
              "log A2027 A2027 A2027 A2027 A2027\nexit 0\n");
}

// Slot 38 answers an argument as a whole number of 32 bits, and 0 for one
// that is no such number: never a fraction cut short.
TEST(ResidentInThePlayer, SlotThirtyEightAnswersOnlyWholeNumbers) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Resident.bundle", "XRtn", "xres", VELMORA_TESTRESIDENT);
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Args.vl45", pb::onecard({}, "")), noErr);
    releaseglobals();
    const struct {
        const char* argument;
        const char* answer;  // the text, slot 37's double and slot 38's integer
    } cases[] = {
        {"3.7", "2:3.7/3.7/0"},      {"-3.5", "2:-3.5/-3.5/0"},   {"12", "2:12/12/12"},
        {"\"12.0\"", "2:12.0/12/12"}, {"\"abc\"", "2:abc/0/0"},    {"-2147483648", "2:-2147483648/-2.14748e+09/-2147483648"},
        {"2147483648", "2:2147483648/2.14748e+09/0"},
    };
    std::string statements = "'load external \"" + bundle.string() + "\"'", expected;
    for (const auto& c : cases) {
        statements += " 'put xres(\"args\", " + std::string(c.argument) + ")'";
        expected += std::string(c.answer) + "\n";
    }
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      testsupport::playerprogram().string() + "' --headless --quit --messages Args.vl45 " +
                                      statements + " 2>/dev/null; echo \"exit $?\""),
              expected + "exit 0\n");
}

// A quoted literal reaches external code as an owned text in a handle
// (format 4, integer 0), short or long, and so does a variable given one.
TEST(ResidentInThePlayer, QuotedLiteralsArriveAsTextHandles) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Resident.bundle", "XRtn", "xres", VELMORA_TESTRESIDENT);
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Values.vl45",
                        pb::onecard({}, "function viavariable\r  put \"ab\" into v\r  return xres(\"values\", v)\r"
                                        "end viavariable\r")),
              noErr);
    releaseglobals();
    const struct {
        const char* expression;
        const char* answer;
    } cases[] = {
        {"xres(\"values\", \"ab\", \"\")", "4/0 4/0"},
        {"xres(\"values\", \"thirty-one characters of text..\")", "4/0"},
        {"xres(\"values\", \"thirty-two characters of text...\")", "4/0"},
        {"viavariable()", "4/0"},
        {"xres(\"values\", true)", "2/1"},
    };
    std::string statements = "'load external \"" + bundle.string() + "\"'", expected;
    for (const auto& c : cases) {
        statements += " 'put " + std::string(c.expression) + "'";
        expected += std::string(c.answer) + "\n";
    }
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      testsupport::playerprogram().string() + "' --headless --quit --messages Values.vl45 " +
                                      statements + " 2>/dev/null; echo \"exit $?\""),
              expected + "exit 0\n");
}

// Engine entry 186 writes a double with 15 significant digits whatever its
// magnitude, and "Overflow" where the point would lie too far out either way.
TEST(ResidentInThePlayer, EntryWritesDoublesWithFifteenSignificantDigits) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Resident.bundle", "XRtn", "xres", VELMORA_TESTRESIDENT);
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Doubles.vl45", pb::onecard({}, "")), noErr);
    releaseglobals();
    const struct {
        const char* number;
        const char* text;
    } cases[] = {
        {"3.33333333333333333e-11", "0.0000000000333333333333333"},
        {"1e-16", "0.0000000000000001"},
        {"-2.5", "-2.5"},
        {"123456789012345678", "123456789012346000"},
        {"1e-300", "Overflow"},
        {"1e300", "Overflow"},
    };
    std::string statements = "'load external \"" + bundle.string() + "\"'", expected;
    for (const auto& c : cases) {
        statements += " 'put xres(\"doubletostring\", \"" + std::string(c.number) + "\")'";
        expected += std::string(c.text) + "\n";
    }
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      testsupport::playerprogram().string() + "' --headless --quit --messages Doubles.vl45 " +
                                      statements + " 2>/dev/null; echo \"exit $?\""),
              expected + "exit 0\n");
}

// External code reads a text record's property through the engine entry
// table with (creator, tag, buffer size, actual size or null, buffer,
// record): the item is copied whole into a buffer that holds it, refused
// with nothing written when it does not fit, and absent before it is set.
TEST(ResidentInThePlayer, EnginePropertiesReadThroughTheEntryTable) {
    testsupport::TempDir dir;
    const std::filesystem::path bundle = bundlefolder::make(dir / "Resident.bundle", "XRtn", "xres", VELMORA_TESTRESIDENT);
    prepareglobals(0, nullptr);
    ASSERT_EQ(pb::write(dir / "Props.vl45", pb::onecard({}, "")), noErr);
    releaseglobals();
    const struct {
        const char* arguments;  // state, buffer size, actual size or "null", tag
        const char* answer;     // status, actual size, the 8-byte buffer
    } cases[] = {
        {"\"none\", 4, \"actual\"", "-5751 -1 eeeeeeeeeeeeeeee"},
        {"\"set\", 4, \"actual\"", "0 4 cafef00deeeeeeee"},
        {"\"set\", 8, \"actual\"", "0 4 cafef00deeeeeeee"},
        {"\"set\", 4, \"null\"", "0 - cafef00deeeeeeee"},
        {"\"set\", 2, \"actual\"", "-50 4 eeeeeeeeeeeeeeee"},
        {"\"set\", 4, \"actual\", \"nope\"", "-5751 -1 eeeeeeeeeeeeeeee"},
        {"\"removed\", 4, \"actual\"", "-5751 -1 eeeeeeeeeeeeeeee"},
    };
    std::string statements = "'load external \"" + bundle.string() + "\"'", expected;
    for (const auto& c : cases) {
        statements += " 'put xres(\"property\", " + std::string(c.arguments) + ")'";
        expected += std::string(c.answer) + "\n";
    }
    EXPECT_EQ(testsupport::runcommand("cd '" + dir.path().string() +
                                      "' && VELMORA_EXTERNALS=allow ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                      testsupport::playerprogram().string() + "' --headless --quit --messages Props.vl45 " +
                                      statements + " 2>/dev/null; echo \"exit $?\""),
              expected + "exit 0\n");
}

TEST_F(Resident, UnloadOnRequestSendsTheNoticeFirst) {
    openwith({"xres", "xtwo"});
    // The same code under two names is two externals, each loaded on its own.
    ASSERT_EQ(value("xres(\"args\") & xtwo(\"args\")"), "1:/0/01:/0/0");
    const xlist* list = xlistof(mainglobals.curwind.proj);
    ASSERT_EQ(list->entries.size(), 2u);
    EXPECT_NE(list->entries[0].code, list->entries[1].code);
    ASSERT_EQ(run("get xres(\"register\", 2030, 0, 65, 0)"), 0);
    ASSERT_EQ(run("get xres(\"register\", 2001, 0, 65, 0)"), 0);
    ASSERT_EQ(run("get xtwo(\"register\", 2030, 0, 66, 0)"), 0);
    clearlog();
    ASSERT_EQ(run("get xres(\"unload\")"), 0);
    EXPECT_EQ(log(), " A2030");  // only the external that goes
    EXPECT_EQ(xrtneventcount(), 1);
    EXPECT_EQ(xlistof(mainglobals.curwind.proj)->entries.size(), 1u);
    // An event procedure may ask too: after the pass it is gone.
    ASSERT_EQ(run("get xtwo(\"register\", 2013, 0, 66, 221)"), 0);
    clearlog();
    EXPECT_EQ(sendxrtnevent(WindowRef(), 2013, nullptr), 0);
    EXPECT_EQ(log(), " B2013 B2030");
    EXPECT_EQ(xrtneventcount(), 0);
    EXPECT_TRUE(xlistof(mainglobals.curwind.proj)->entries.empty());
}

TEST_F(Resident, ClosingTheProjectTellsAndForgets) {
    openwith({"xres"});
    ASSERT_EQ(run("get xres(\"register\", 2030, 0, 65, 0)"), 0);
    ASSERT_EQ(run("get xres(\"register\", 2013, 0, 65, 0)"), 0);
    EXPECT_EQ(xrtneventcount(), 2);
    releaseall();
    EXPECT_EQ(xrtneventcount(), 0);
}

// The hooks of the edit commands, of changed objects and of quitting name no
// window, so a registration for any window hears them; the quit is kept
// from happening by an external that answers.
TEST_F(Resident, HooksOfNoWindowReachEveryRegistration) {
    openwith({"xres"});
    const struct {
        const char* statement;
        int code;
    } cases[] = {
        {"copy", 2019}, {"clear", 2022}, {"undo", 2021}, {"redo", 2023}, {"clone card button 1", 2034},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("get xres(\"register\", " + std::to_string(c.code) + ", 9, 65, 0)"), 0);
        clearlog();
        (void)run(c.statement);
        EXPECT_EQ(log(), " A" + std::to_string(c.code)) << c.statement;
    }
    ASSERT_EQ(run("get xres(\"register\", 2017, 9, 65, 1)"), 0);
    clearlog();
    EXPECT_EQ(run("quit"), 0);
    EXPECT_EQ(log(), " A2017");
    EXPECT_GT(mainglobals.windcount, 0);
}

TEST_F(Resident, WindowsAndLayers) {
    openwith({"xres"});
    const WindowRef doc1(SInt32(std::atol(value("xres(\"window\", 0)").c_str())));
    const WindowRef doc2(SInt32(std::atol(value("xres(\"window\", 0)").c_str())));
    const WindowRef palette(SInt32(std::atol(value("xres(\"window\", 1)").c_str())));
    ASSERT_TRUE(doc1 && doc2 && palette);
    EXPECT_EQ(GetWindowKind(doc1), 116);
    EXPECT_EQ(GetWindowKind(palette), 117);
    EXPECT_EQ(FrontWindow(), palette);
    auto position = [&](WindowRef w, int offset) {
        return value("xres(\"position\", " + std::to_string(w.id) + ", " + std::to_string(offset) + ")");
    };
    EXPECT_EQ(position(palette, 999), "0 1");
    EXPECT_EQ(position(doc2, 999), "0 0");
    EXPECT_EQ(position(doc2, -1), "1 0");  // one place back
    EXPECT_EQ(position(doc2, 0), "0 0");   // to the front of its layer
    ASSERT_EQ(run("get xres(\"register\", 2000, " + std::to_string(doc1.id) + ", 65, 0)"), 0);
    ASSERT_EQ(run("get xres(\"close\", " + std::to_string(doc1.id) + ")"), 0);
    EXPECT_FALSE(IsValidWindowPtr(doc1));
    EXPECT_EQ(xrtneventcount(), 0);
    for (WindowRef w : {doc2, palette}) ASSERT_EQ(run("get xres(\"close\", " + std::to_string(w.id) + ")"), 0);
}

TEST_F(Resident, WindowClassesByKind) {
    Rect r{40, 40, 80, 80};
    WindowRef w;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &r, &w), noErr);
    const struct {
        SInt16 kind;
        SInt16 klass;
        bool fits;
    } cases[] = {
        {114, 100, true},  {115, 100, true},  {118, 100, true},  {116, 100, false}, {114, 101, true},
        {115, 102, true},  {116, 103, true},  {117, 103, true},  {116, 104, true},  {117, 105, true},
        {131, 106, true},  {117, 106, false}, {119, 107, true},  {118, 107, true},  {112, 108, true},
        {113, 108, false}, {132, 108, false}, {133, 108, true},  {113, 109, false}, {132, 109, false},
        {114, 109, true},  {131, 109, true},  {118, 110, true},  {133, 111, true},  {119, 112, true},
        {126, 121, true},  {128, 122, true},  {129, 123, true},  {131, 131, true},  {20001, 134, true},
        {114, 113, false}, {114, 99, false},  {131, 135, false}, {124, 120, false},
    };
    for (const auto& c : cases) {
        SetWindowKind(w, c.kind);
        EXPECT_EQ(windowkind(w, c.klass) != 0, c.fits) << c.kind << " in " << c.klass;
    }
    // Class 120: a dialog of the resource dialogs, by its window property.
    const UInt32 dialog = 124;
    SetWindowProperty(w, FOUR_CHAR_CODE("ZIZi"), FOUR_CHAR_CODE("kind"), 4, &dialog);
    EXPECT_TRUE(windowkind(w, 120));
    DisposeWindow(w);
    EXPECT_FALSE(windowkind(w, 100));
    EXPECT_FALSE(windowkind(WindowRef(), 108));
}

TEST_F(Resident, TheTablesExternalCodeCallsThrough) {
    initcarbonprocs();
    openwith({"xres"});
    for (int slot = 0; slot < VL_NATIVE_SLOTS; ++slot)
        EXPECT_EQ(nativeprocs[slot] == nullptr, slot == 46 || slot == 47) << "native slot " << slot;
    // The engine entry table is published once a project has opened.
    void* published = mainglobals.xinit2524;
    EXPECT_EQ(published, static_cast<void*>(carbonprocs));
    EXPECT_EQ(carbonprocs[0], procaddress(123));
    EXPECT_EQ(carbonprocs[2], procaddress(72));
    EXPECT_EQ(carbonprocs[189], procaddress(259));
    EXPECT_EQ(carbonprocs[211], procaddress(354));
    EXPECT_EQ(carbonprocs[285], procaddress(480));
    for (int e : {9, 47, 98, 99, 100, 101, 102, 138, 153, 194, 202, 205, 220, 222, 223, 224, 260, 261, 262, 286, 287})
        EXPECT_EQ(carbonprocs[e], nullptr) << "entry " << e;
    // Entry 87 is the C library's sort.
    int numbers[] = {3, 1, 2};
    auto sort = reinterpret_cast<void (*)(void*, std::size_t, std::size_t, int (*)(const void*, const void*))>(
        carbonprocs[87]);
    sort(numbers, 3, sizeof(int), [](const void* a, const void* b) {
        return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    EXPECT_EQ(numbers[0] * 100 + numbers[1] * 10 + numbers[2], 123);
}

} // namespace
