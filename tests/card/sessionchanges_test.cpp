// Scripts that change the object of an open session, run in the player as a
// user runs it: a bitmap being painted moved, resized or deleted by a handler
// while a paint tool works on it, a "closePaint" handler that goes to another
// card, a "pointerDown" handler that deletes the part the pointer tool is about
// to drag or resize. The session ends or follows its object; nothing reads or
// writes pixels, parts or records the object no longer has (the sanitizer
// build reports any such access, and the run then ends with its status).
#include "appshell/startup.h"
#include "platform/images.h"
#include "tests/support/playerprocess.h"
#include "tests/support/testsupport.h"
#include "tools/makedemo/demobuilder.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The window's content lies at 100,100 of the screen: card point x,y is at
// 100+x,100+y of the steps.
const char* const window = "window \"W\" rect 100 100 400 500\nbackground \"B\"\n";
const char* const card1 = "card \"C1\" background \"B\"\n";
const char* const card2 = "card \"C2\" background \"B\"\n";

class SessionChanges : public ::testing::Test {
protected:
    // The project of the source, written as Run.orig.
    void build(const std::string& source) {
        demo::source project;
        std::string error;
        prepareglobals(0, nullptr);
        const bool made = demo::parse(source, &project, &error) && demo::build(project, dir / "Run.orig", &error);
        releaseglobals();
        ASSERT_TRUE(made) << error;
    }
    // A run of a fresh copy with the steps after the statements: what it
    // printed and wrote to the terminal, and how it ended.
    // environment: assignments put before the player's command.
    std::string run(const std::string& steps, const std::vector<std::string>& statements,
                    const std::string& environment = {}) {
        std::filesystem::copy_file(dir / "Run.orig", dir / "Run.vl45", std::filesystem::copy_options::overwrite_existing);
        std::ofstream(dir / "steps.txt") << steps;
        std::string command = "cd '" + dir.path().string() + "' && ASAN_OPTIONS=detect_leaks=0 " + environment + " timeout -k 10 120 '" +
                              testsupport::playerprogram().string() + "' --headless --quit --messages --script steps.txt Run.vl45";
        for (const std::string& s : statements) command += " '" + s + "'";
        return testsupport::runcommand(command + " 2>&1; echo \"exit $?\"");
    }
    // The pixels of the screenshot that are not white within the rectangle
    // of the screen.
    int inked(const std::string& shot, int left, int top, int right, int bottom) const {
        images::PixelBuffer image;
        EXPECT_EQ(images::readpng(testsupport::readfile(dir / shot), image), noErr) << shot;
        int n = 0;
        for (int v = top; v < bottom && v < image.height; ++v)
            for (int h = left; h < right && h < image.width; ++h)
                if ((image.pixels[std::size_t(v) * std::size_t(image.width) + std::size_t(h)] & 0xFFFFFF) != 0xFFFFFF) ++n;
        return n;
    }

    testsupport::TempDir dir;
};

// A project whose openPaint and closePaint log themselves; the lines given
// run in "openPaint" or "newGraphic", or once in "idle" a second into the run.
std::string paintproject(const std::string& openpaint, const std::string& newgraphic, const std::string& idle) {
    return "project\nscript\n"
           "on openPaint\n  put \"openPaint\"\n" + openpaint + "end openPaint\n"
           "on closePaint\n  put \"closePaint\"\nend closePaint\n"
           "on newGraphic\n" + newgraphic + "end newGraphic\n"
           "on idle\n  global gDone\n  if gDone is empty and the ticks > 60 then\n    put 1 into gDone\n" + idle +
           "  end if\nend idle\nend script\n" + window + card1 + card2;
}

// Every paint tool, on a bitmap that an "idle" handler made smaller while it
// was open (its pixel buffer replaced) after the tool had worked on it: the
// change ends the painting first, and the tool's next press opens the
// bitmap as it is now and paints there.
TEST_F(SessionChanges, EveryPaintToolWorksOnABitmapResizedWhileItWasOpen) {
    build(paintproject("", "", "    set the rect of card graphic 1 to 60,60,90,90\n"));
    const struct {
        const char* tool;
        const char* before;  // after the press that made the bitmap
        const char* after;   // after the change, inside the old and the new rectangle
    } rows[] = {
        {"brush", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"spray", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"pencil", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"eraser", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"line", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"rectangle", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"oval", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"roundRect", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"bucket", "click 170 170", "click 170 170"},
        {"polygon", "click 160 160\nclick 200 160\nclick 161 161", "click 165 165\nclick 185 165\nclick 166 166"},
        // A selection floats over the bitmap when it changes; the press
        // inside it would drag it.
        {"select", "drag 160 160 200 200", "drag 165 165 220 210"},
        {"lasso", "drag 160 160 200 160\ndrag 160 160 200 200", "drag 165 165 220 210"},
        // Typed text waits to be put into the bitmap when it changes; keys
        // come after.
        {"paint text", "click 170 170\ntype ab", "type cd\nclick 170 170\ntype ef"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.tool);
        EXPECT_EQ(run(std::string("drag 150 150 350 300\nwait 2\n") + r.before + "\nwait 60\n" + r.after + "\nwait 2\n",
                      {std::string("choose ") + r.tool + " tool", "set the fillFore to 256", "set the filled to true",
                       "set the allowEmptyPaint to true"}),
                  "openPaint\nclosePaint\nopenPaint\nclosePaint\nexit 0\n");
    }
}

// A bitmap changed by the handlers the tools themselves send: "openPaint"
// (at every opening) and "newGraphic" (when a press makes the bitmap) end
// the painting they began, the press paints nothing, and "openPaint" does
// not follow "newGraphic" to a bitmap no longer open.
TEST_F(SessionChanges, AToolsOwnMessageThatChangesTheBitmapEndsThePainting) {
    const std::string steps = "drag 150 150 250 230\nwait 2\ndrag 160 160 200 200\nwait 2\n"
                              "drag 105 105 480 380 steps 30\ndrag 300 105 300 380 steps 30\nwait 2\n";
    const std::vector<std::string> statements = {"choose brush tool", "set the fillFore to 256",
                                                 "set the allowEmptyPaint to true"};
    const struct {
        const char* name;
        const char* openpaint;
        const char* newgraphic;
        const char* printed;
    } rows[] = {
        {"openPaint", "  set the rect of the target to 0,0,390,290\n", "",
         "openPaint\nclosePaint\nopenPaint\nclosePaint\nopenPaint\nclosePaint\nopenPaint\nclosePaint\nexit 0\n"},
        {"newGraphic", "", "  set the loc of the target to 200,150\n",
         "closePaint\nclosePaint\nclosePaint\nexit 0\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        build(paintproject(r.openpaint, r.newgraphic, ""));
        EXPECT_EQ(run(steps, statements), r.printed);
    }
}

// A bitmap moved while it was open paints where it now is: a brush stroke on
// its new place shows there.
TEST_F(SessionChanges, ABitmapMovedWhileOpenPaintsAtItsNewPlace) {
    build(paintproject("", "", "    set the loc of card graphic 1 to 300,200\n"));
    // The bitmap from 50,50 to 250,200 of the card moves to 200,125 to
    // 400,275; the stroke after the move lies at 350,225 to 380,255.
    EXPECT_EQ(run("drag 150 150 350 300\nwait 2\ndrag 160 160 200 200\nwait 60\ndrag 450 325 480 355\nwait 2\n"
                  "screenshot shot.png\n",
                  {"choose brush tool", "set the fillFore to 256"}),
              "openPaint\nclosePaint\nopenPaint\nclosePaint\nexit 0\n");
    EXPECT_GT(inked("shot.png", 452, 327, 478, 353), 100);
}

// A bitmap given a new rectangle gets a pixel buffer of that size: one the
// memory cannot hold (under a limit of 300 MB, a 64000 by 64000 bitmap) fails
// with 37 and keeps its rectangle; one that fits takes the new rectangle.
TEST_F(SessionChanges, ABitmapTooLargeForTheMemoryKeepsItsRectangle) {
    const struct {
        const char* rect;
        const char* printed;
    } rows[] = {
        {"-32000,-32000,32000,32000", "openPaint\nclosePaint\nerror 37 50,50,149,129\nexit 0\n"},
        {"10,10,300,200", "openPaint\nclosePaint\nset 10,10,300,200\nexit 0\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.rect);
        build(paintproject("", "", std::string("    try\n      set the rect of card graphic 1 to ") + r.rect +
                                       "\n      put \"set\" && the rect of card graphic 1\n    catch e\n"
                                       "      put \"error\" && e && the rect of card graphic 1\n    end try\n"));
        EXPECT_EQ(run("drag 150 150 250 230\nwait 90\n", {"choose brush tool", "set the fillFore to 256", "set the allowEmptyPaint to true"},
                      "VELMORA_MEMORY_LIMIT=300000000"),
                  r.printed);
    }
}

// A "closePaint" handler that goes to another card: the painting ends once,
// the press that closed it ends there, and the tools paint on the new card.
TEST_F(SessionChanges, AClosePaintHandlerThatGoesElsewhereEndsThePaintingOnce) {
    build(std::string("project\nscript\n"
                      "on openPaint\n  put \"openPaint\" && the short name of this card\nend openPaint\n"
                      "on closePaint\n  put \"closePaint\" && the short name of this card\n"
                      "  global gWent\n  if gWent is empty then\n    put 1 into gWent\n    go to card \"C2\"\n"
                      "  end if\nend closePaint\nend script\n") +
          window + card1 + card2);
    EXPECT_EQ(run("drag 150 150 250 230\nwait 2\ndrag 160 160 200 200\nwait 2\ndrag 300 250 380 290\nwait 2\n"
                  "drag 160 160 240 220\nwait 2\ndrag 170 170 200 200\nwait 2\n",
                  {"choose brush tool", "set the fillFore to 256"}),
              "openPaint C1\nclosePaint C1\nopenPaint C2\nclosePaint C2\nexit 0\n");
}

// A "pointerDown" handler that deletes the part the pointer tool pressed on,
// with a part above it in the list, or moves it in front of that part: the
// drag or the resize ends, and no other part moves or gets the message.
TEST_F(SessionChanges, APointerDownHandlerThatChangesThePartsEndsTheDrag) {
    const struct {
        const char* name;
        const char* pointerdown;
        const char* select;  // a statement that selects A first (its handles)
        const char* steps;
    } rows[] = {
        {"delete, drag", "delete card button \"A\"", "", "drag 210 165 310 265\n"},
        {"delete, resize", "delete card button \"A\"", "select card button \"A\"", "drag 250 180 300 230\n"},
        // A, selected, comes to the front: B takes its index.
        {"bring to front, drag", "bringFront", "", "drag 210 165 310 265\n"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        build(std::string("project\nscript\non dragButton\n  put \"drag\" && the short name of the target\n"
                          "end dragButton\non resizeButton\n  put \"resize\" && the short name of the target\n"
                          "end resizeButton\nend script\n") +
              window + card1 + "button 200 \"A\" rect 50 50 80 150\nscript\non pointerDown\n  put \"pointerDown\"\n  " +
              r.pointerdown + "\nend pointerDown\nend script\nbutton 200 \"B\" rect 150 50 180 150\n" + card2);
        std::vector<std::string> statements{"choose pointer tool"};
        if (*r.select) statements.emplace_back(r.select);
        EXPECT_EQ(run(std::string(r.steps) + "wait 2\n", statements),
                  "pointerDown\nexit 0\n");
    }
}

} // namespace
