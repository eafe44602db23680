// Handlers that change the object of an interactive session while it runs:
// the player run headless through its event loop, with input steps, on a
// project whose handlers delete the field (or a part below it, or the card),
// go to another card, or change the field's style or allowObjects in the
// middle of a text drag, a wheel turn, a click on a field object, or the
// embedding of a picture or a link; that delete a part being grabbed, or a
// part below it; that make a window being dragged again; that delete the
// field of a link held down. Each run ends as a run ends,
// the session ended with its object; in the sanitizer build no memory fault
// is reported.
#include "appshell/startup.h"
#include "platform/images.h"
#include "platform/movies/media.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"
#include "tools/makedemo/demobuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The card window's content lies at 100,100 on the screen; the fields below
// are given in card coordinates.
const char* const kwindow = "window \"W\" rect 100 100 400 500\nscript\nend script\nbackground \"B\"\n";

class Sessions : public ::testing::Test {
protected:
    void SetUp() override {
        images::PixelBuffer red;
        red.width = 40;
        red.height = 30;
        red.pixels.assign(std::size_t(red.width * red.height), 0xFFFF0000);
        std::vector<UInt8> png;
        ASSERT_EQ(images::writepng(images::PixelView(red), png), noErr);
        std::ofstream(dir / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                               std::streamsize(png.size()));
    }

    // Builds the project from its source (the project's script, then the
    // cards after the window and background above), and runs the player on
    // it with the input steps (@PIC@ the picture file) and the statements:
    // what it printed, then "exit N".
    std::string run(const std::string& projectscript, const std::string& cards, std::string steps,
                    const std::vector<std::string>& statements) {
        demo::source source;
        std::string error;
        const std::string text = "project\nscript\n" + projectscript + "end script\n\n" + kwindow + cards;
        EXPECT_TRUE(demo::parse(text, &source, &error)) << error;
        prepareglobals(0, nullptr);
        EXPECT_TRUE(demo::build(source, dir / "Run.vl45", &error)) << error;
        releaseglobals();
        for (std::size_t at; (at = steps.find("@PIC@")) != std::string::npos;)
            steps.replace(at, 5, (dir / "pic.png").string());
        std::ofstream(dir / "steps.txt") << steps;
        std::vector<std::string> arguments{"--messages", "--script", "steps.txt", "Run.vl45"};
        arguments.insert(arguments.end(), statements.begin(), statements.end());
        return testsupport::runheadless(dir.path(), arguments);
    }

    // A project script whose "startit" plays a short movie with a callback
    // at its first frame, and whose "movieCallBack" says so and runs the
    // action.
    std::string movie(const std::string& action) {
        const int width = 16, height = 12;
        auto clip = velmovies::writer::create((dir / "clip.mov").string(), width, height);
        EXPECT_TRUE(clip);
        if (!clip) return {};
        const std::vector<std::uint32_t> frame(std::size_t(width * height), 0xFF336699);
        for (int i = 0; i < 10; ++i) EXPECT_TRUE(clip->addframe(frame.data(), 20));
        EXPECT_TRUE(clip->finish());
        return "on movieCallBack\n  put \"movieCallBack\" && the mouse\n  " + action + "\nend movieCallBack\n" +
               "on startit\n  play movie \"" + (dir / "clip.mov").string() +
               "\" with controller within 10,10,60,50\n  put it into m\n"
               "  get movie(m, set, callbackTime, \"1\")\n  get movie(m, set, allowCallbacks, true)\n"
               "  get movie(m, start)\nend startit\n";
    }

    testsupport::TempDir dir;
};

// A handler that runs the action the first time it is called (or the
// time given), says so and passes the message.
std::string firsttime(const std::string& message, const std::string& action, bool pass = true, int time = 1) {
    return "on " + message + "\n  global n\n  add 1 to n\n  if n = " + std::to_string(time) + " then\n    put \"" +
           message + "\"\n    " + action + "\n  end if\n" + (pass ? "  pass " + message + "\n" : std::string()) +
           "end " + message + "\n";
}

// What the card shows at the end, as the window closes: its name and the
// names of its fields.
const char* const kending = "on closeWindow\n  put \"end\" && the short name of this card\n"
                            "  repeat with i = 1 to the number of card fields\n"
                            "    put \"field\" && the short name of card field i\n  end repeat\nend closeWindow\n";

// The actions that take the field of a session away, or change it.
struct action {
    const char* what;
    const char* statement;
    const char* ending;  // what the closing handler prints
};

// A text drag within an unlocked field: the selection dragged to another
// place of the same field, where "mouseDrop" (the project's here) changes
// the field the drag started in and passes the drop on.
TEST_F(Sessions, ATextDragEndsWithTheFieldItStartedIn) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"F\" rect 50 50 150 300 font 21 size 12 text \"Hello world line one and more words\"\n"
                              "card \"C2\" background \"B\"\n";
    const std::string steps = "drag 153 157 260 157\nwait 2\ndrag 180 157 200 190 steps 10\nwait 5\n";
    const action actions[] = {
        {"deleted", "delete card field \"F\"", "end C1\n"},
        {"another card", "go next card", "end C2\n"},
        {"a list", "set the style of card field \"F\" to list", "end C1\nfield F\n"},
        {"scrolling", "set the style of card field \"F\" to scrolling", "end C1\nfield F\n"},
        {"objects allowed", "set the allowObjects of card field \"F\" to true", "end C1\nfield F\n"},
        {"cloned and deleted", "clone card field \"F\"\n    delete card field \"F\"", "end C1\nfield F\n"},
    };
    for (const action& a : actions) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(run(firsttime("mouseDrop", a.statement) + kending, cards, steps,
                      {"set the allowDND to true", "set the allowDrop of card field \"F\" to true"}),
                  std::string("mouseDrop\n") + a.ending + "exit 0\n");
    }
}

// The wheel over a scrolling field whose "mouseWheel" handler passes: the
// field scrolls where it is after the handler ("scrollField" to it), or not
// at all when it is gone; never the part that took its place in the list,
// and nothing past the list's end when the field was its last part.
TEST_F(Sessions, TheWheelScrollsTheFieldWhereTheHandlerLeftIt) {
    std::string lines;
    for (int i = 1; i <= 20; ++i) lines += std::to_string(i) + "\n";
    const std::string below = "card \"C1\" background \"B\"\nbutton 200 \"Below\" rect 210 10 230 60\n";
    const std::string field = "field 301 \"S\" rect 50 50 150 300 font 21 size 12\n"
                              "script\non scrollField\n  put \"scrolled\" && the short name of me\nend scrollField\n"
                              "end script\ntext\n" + lines + "end text\n";
    const std::string above = "button 200 \"Above\" rect 210 100 230 160\n";
    const std::string next = "card \"C2\" background \"B\"\n";
    const struct {
        const char* what;
        std::string cards;
        const char* action;
        const char* printed;
    } cases[] = {
        {"the field deleted", below + field + next, "delete card field \"S\"", "mouseWheel\n"},
        {"a part below deleted", below + field + next, "delete card button \"Below\"", "mouseWheel\nscrolled S\n"},
        {"a part below deleted, a part above", below + field + above + next, "delete card button \"Below\"",
         "mouseWheel\nscrolled S\n"},
        {"another card", below + field + next, "go next card", "mouseWheel\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run(firsttime("mouseWheel", c.action), c.cards, "wheel 200 200 -5\nwait 2\n", {}),
                  std::string(c.printed) + "exit 0\n");
    }
}

// RTF holding a text link (a HYPERLINK field) whose display text is "go",
// as a statement's expression.
std::string link() {
    return "{\\field{\\*\\fldinst HYPERLINK \" & quote & \"http://x\" & quote & \"}{\\fldrslt go}}";
}
std::string rtf(int links) {
    std::string body;
    for (int i = 0; i < links; ++i) body += (i ? " and " : "") + link();
    return "\"{\\rtf1\\mac{\\fonttbl\\f0 Geneva;}\\f0 " + body + "}\"";
}

// A click on an object in a field's text (a dropped picture double-clicked,
// a text link clicked) whose handler takes the field away or changes it:
// the click ends with it.
TEST_F(Sessions, AClickOnAFieldObjectEndsWithItsField) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"F\" rect 50 50 250 300 font 21 size 12 text \"Hello world \"\n"
                              "card \"C2\" background \"B\"\n";
    const std::string picture = "move 160 160\ndrop @PIC@\nwait 5\nclick 240 160\nwait 2\nclick 165 165\nclick 165 165\nwait 2\n";
    const std::string link = "wait 2\nclick 160 157\nwait 2\n";
    const std::vector<std::string> dropping = {"set the allowDND to true", "set the allowDrop of card field 1 to true",
                                               "set the allowObjects of card field 1 to true"};
    const std::vector<std::string> linked = {"set the allowObjects of card field 1 to true",
                                             "set the rtfText of card field 1 to " + rtf(1)};
    const action deleted{"deleted", "delete card field 1", "end C1\n"};
    const action carddeleted{"its card deleted", "delete card", "end C2\n"};
    const action nextcard{"another card", "go next card", "end C2\n"};
    const action list{"a list", "set the style of card field 1 to list", "end C1\nfield F\n"};
    const struct {
        const char* what;
        const char* message;
        const std::string& steps;
        const std::vector<std::string>& statements;
        const action& a;
    } cases[] = {
        {"a picture", "doubleClickFieldObject", picture, dropping, deleted},
        {"a picture", "doubleClickFieldObject", picture, dropping, carddeleted},
        {"a picture", "doubleClickFieldObject", picture, dropping, nextcard},
        {"a link", "clickFieldObject", link, linked, deleted},
        {"a link", "clickFieldObject", link, linked, carddeleted},
        {"a link", "clickFieldObject", link, linked, nextcard},
        {"a link", "clickFieldObject", link, linked, list},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + c.a.what);
        EXPECT_EQ(run(firsttime(c.message, c.a.statement) + kending, cards, c.steps, c.statements),
                  std::string(c.message) + "\n" + c.a.ending + "exit 0\n");
    }
}

// A picture dropped into a field, or pasted into it, is announced to it
// ("newFieldObject") while it is being embedded: a handler that takes the
// field away, or changes it, ends the embedding with it.
TEST_F(Sessions, EmbeddingAPictureEndsWithItsField) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"F\" rect 50 50 250 300 font 21 size 12 text \"Hello world \"\n"
                              "card \"C2\" background \"B\"\n";
    // A field holding a picture of 20 by 10 pixels between "ab" and "cd"
    // (announced once): the picture copied and pasted after the text.
    const std::vector<std::string> pasting = {
        "set the allowObjects of card field 1 to true",
        "set the rtfText of card field 1 to \"{\\rtf1\\mac ab{\\pict\\pngblip "
        "89504e470d0a1a0a0000000d49484452000000140000000a08020000003b37e9b10000001449444154789c636060f84f011ad53caa"
        "99000200a2b6c73989d0bfcc0000000049454e44ae426082}cd}\"",
        "select char 3 to 3 of card field 1", "copy", "select after text of card field 1", "paste"};
    const struct {
        const char* what;
        const char* steps;
        std::vector<std::string> statements;
        int time;  // the announcement the handler acts on
    } embeddings[] = {
        {"dropped", "move 160 160\ndrop @PIC@\nwait 5\n",
         {"set the allowDND to true", "set the allowDrop of card field 1 to true",
          "set the allowObjects of card field 1 to true"},
         1},
        {"pasted", "", pasting, 2},
    };
    const action actions[] = {
        {"deleted", "delete card field 1", "end C1\n"},
        {"another card", "go next card", "end C2\n"},
        {"its card deleted", "delete card", "end C2\n"},
        {"a list", "set the style of card field 1 to list", "end C1\nfield F\n"},
        {"no objects", "set the allowObjects of card field 1 to false", "end C1\nfield F\n"},
    };
    for (const auto& e : embeddings) {
        for (const action& a : actions) {
            SCOPED_TRACE(std::string(e.what) + ", " + a.what);
            EXPECT_EQ(run(firsttime("newFieldObject", a.statement, false, e.time) + kending, cards, e.steps,
                          e.statements),
                      std::string("newFieldObject\n") + a.ending + "exit 0\n");
        }
    }
}

// The links of a text read into a field are announced to it once the text
// is the field's, each to the field where it is then: a handler that
// deletes a part before the field, or the field, never sends the next ones
// to another part.
TEST_F(Sessions, TheLinksOfARichTextAreAnnouncedToTheirField) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"A\" rect 10 10 40 100 font 21 size 12 text \"a\"\n"
                              "field 300 \"F\" rect 50 50 250 300 font 21 size 12 text \"x\"\n"
                              "field 300 \"G\" rect 260 10 290 100 font 21 size 12 text \"g\"\n"
                              "card \"C2\" background \"B\"\n";
    const struct {
        const char* what;
        const char* action;  // of the first message
        const char* printed;
    } cases[] = {
        {"nothing", "get 1", "new 1 F 13\nnew 2 F 13\nnew 3 F 13\nend C1\nfield A 1\nfield F 13\nfield G 1\n"},
        {"a field before it deleted", "delete card field \"A\"",
         "new 1 F 13\nnew 2 F 13\nnew 3 F 13\nend C1\nfield F 13\nfield G 1\n"},
        {"the field deleted", "delete card field \"F\"", "new 1 F 13\nend C1\nfield A 1\nfield G 1\n"},
        {"another card", "go next card", "new 1 F 13\nend C2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script =
            std::string("on newFieldObject index\n  global n\n  add 1 to n\n") +
            "  put \"new\" && index && the short name of the target && the number of chars of card field \"F\"\n" +
            "  if n = 1 then " + c.action + "\nend newFieldObject\n" +
            "on closeWindow\n  put \"end\" && the short name of this card\n"
            "  repeat with i = 1 to the number of card fields\n"
            "    put \"field\" && the short name of card field i && the number of chars of card field i\n"
            "  end repeat\nend closeWindow\n";
        EXPECT_EQ(run(script, cards, "",
                      {"set the allowObjects of card field \"F\" to true",
                       "set the rtfText of card field \"F\" to " + rtf(3)}),
                  std::string(c.printed) + "exit 0\n");
    }
}

// The match a find shows, in a field that a script shortened or deleted
// since, or moved by deleting a part before it: the next find goes on after
// the match in its field where it still can, and when the field is gone it
// starts over on the card.
TEST_F(Sessions, FindGoesOnFromAMatchInItsOwnField) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"A\" rect 10 10 40 100 font 21 size 12 text \"a\"\n"
                              "field 300 \"F\" rect 50 50 150 300 font 21 size 12 text \"Hello world and a world\"\n"
                              "field 300 \"G\" rect 160 50 200 300 font 21 size 12 text \"other world\"\n"
                              "card \"C2\" background \"B\"\n"
                              "field 300 \"H\" rect 50 50 150 300 font 21 size 12 text \"far world\"\n";
    const struct {
        const char* what;
        const char* change;
        const char* printed;
    } cases[] = {
        {"shortened", "put \"Hel\" into card field \"F\"", "char 7 to 11 of card field 3 C1\n"},
        {"deleted", "delete card field \"F\"", "char 7 to 11 of card field 2 C1\n"},
        {"a field before it deleted", "delete card field \"A\"", "char 19 to 23 of card field 1 C1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run("", cards, "",
                      {"find \"world\"", c.change, "find \"world\"", "select the foundChunk",
                       "put the foundChunk && the short name of this card"}),
                  std::string(c.printed) + "exit 0\n");
    }
}

// A part grabbed with the mouse ("grab me with message" from its
// "mouseDown") whose "mouseStillDown" handler deletes a part below it,
// deletes the part or goes to another card: the grab follows the part where
// it is and ends when it is gone, never moving the part that took its place
// in the list nor marking a card no longer shown as changed.
TEST_F(Sessions, AGrabFollowsItsPartAndEndsWhenItIsGone) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "button 200 \"Below\" rect 10 10 30 60\n"
                              "button 200 \"G\" rect 50 50 80 120\n"
                              "script\non mouseDown\n  grab me with message\nend mouseDown\nend script\n"
                              "button 200 \"Above\" rect 150 10 170 60\n"
                              "card \"C2\" background \"B\"\n";
    const std::string ending = "on scriptError e\n  put \"error\" && e\nend scriptError\n"
                               "on closeWindow\n  put \"end\" && the short name of this card\n"
                               "  repeat with i = 1 to the number of card buttons\n"
                               "    put the short name of card button i && the rect of card button i\n"
                               "  end repeat\nend closeWindow\n";
    // G ends 80 to the right of where it began and 60 lower.
    const action actions[] = {
        {"nothing", "get 1", "end C1\nBelow 10,10,60,30\nG 130,110,200,140\nAbove 10,150,60,170\n"},
        {"a part below deleted", "delete card button \"Below\"", "end C1\nG 130,110,200,140\nAbove 10,150,60,170\n"},
        {"deleted", "delete card button \"G\"", "end C1\nBelow 10,10,60,30\nAbove 10,150,60,170\n"},
        {"another card", "go next card", "end C2\n"},
    };
    for (const action& a : actions) {
        SCOPED_TRACE(a.what);
        EXPECT_EQ(run(firsttime("mouseStillDown", a.statement, true, 2) + ending, cards,
                      "drag 180 160 260 220 steps 10\nwait 2\n", {}),
                  std::string("mouseStillDown\n") + a.ending + "exit 0\n");
    }
}

// A window dragged by its title bar while a movie plays in it: the movie's
// callback, sent while the drag redraws the window, sets the window's style,
// which makes the window again. The drag ends with the window it held.
TEST_F(Sessions, AWindowDragEndsWhenAHandlerMakesTheWindowAgain) {
    const std::string script = movie("set the style of window \"W\" to \"scrolling\"");
    // The title bar lies just above the content, at 100,100 on the screen.
    EXPECT_EQ(run(script, "card \"C1\" background \"B\"\n", "drag 200 90 300 200 steps 60\nwait 2\n", {"startit"}),
              "movieCallBack down\nexit 0\n");
}

// A link of a locked field pressed and held while a movie plays: the
// movie's callback, sent while the link follows the mouse, deletes the field
// or a field before it. The click goes to the field where it is, and ends
// when it is gone, never to the field that took its place.
TEST_F(Sessions, ALinkHeldWhileAHandlerRunsIsClickedInItsOwnField) {
    const std::string cards = "card \"C1\" background \"B\"\n"
                              "field 300 \"A\" rect 10 10 40 100 font 21 size 12 text \"a\"\n"
                              "field 300 \"F\" rect 50 50 250 300 font 21 size 12 text \"x\"\n"
                              "field 300 \"G\" rect 260 10 290 100 font 21 size 12 text \"g\"\n";
    const std::vector<std::string> statements = {"set the allowObjects of card field \"F\" to true",
                                                 "set the rtfText of card field \"F\" to " + rtf(1),
                                                 "set the lockText of card field \"F\" to true", "startit"};
    const struct {
        const char* what;
        const char* action;
        const char* printed;
    } cases[] = {
        {"nothing", "get 1", "clickFieldObject F\nend 3\n"},
        {"a field before it deleted", "delete card field \"A\"", "clickFieldObject F\nend 2\n"},
        {"the field deleted", "delete card field \"F\"", "end 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string script = movie(c.action) +
                                    "on clickFieldObject\n  put \"clickFieldObject\" && the short name of the target\n"
                                    "end clickFieldObject\n"
                                    "on closeWindow\n  put \"end\" && the number of card fields\nend closeWindow\n";
        EXPECT_EQ(run(script, cards, "wait 2\ndown 160 157\nwait 60\nup\nwait 2\n", statements),
                  std::string("movieCallBack down\n") + c.printed + "exit 0\n");
    }
}

}  // namespace
