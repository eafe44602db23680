// Creation of projects, windows, backgrounds, cards and menus through the
// "new" command, and the records they start with.
#include "commands/create.h"

#include "appshell/startup.h"
#include "commands/syscom.h"
#include "files/filelayer.h"
#include "foundation/atom.h"
#include "foundation/namekey.h"
#include "foundation/texthand.h"
#include "platform/memory.h"
#include "platform/navigation.h"
#include "platform/screen.h"
#include "script/tokenizer.h"
#include "shell/project.h"
#include "state/mainglobals.h"
#include "storage/directory.h"
#include "storage/fieldtext.h"
#include "storage/objects_standin.h"
#include "storage/records.h"
#include "storage/star.h"
#include "storage/vir.h"
#include "tests/support/cardnavigation.h"
#include "tests/support/projectbuilder.h"
#include "tests/support/projectfolder.h"
#include "tests/support/testsupport.h"
#include "textengine/we.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace cardnavigation;

namespace {

// A copy of a value that may sit at an unaligned place in a packed record.
template <class T> T copy(T value) { return value; }

// A null handle reads as an empty string. The length comes from the handle, not from a terminator,
// so zero bytes inside the data are kept and compared.
std::string textof(Handle h) {
    return h ? std::string(reinterpret_cast<const char*>(deref(h)), std::size_t(GetHandleSize(h))) : std::string();
}

using projectfolder::pstr;

// The helpers return copies of records of the current project and window. A copy does not follow
// later commands, so tests call them again after each change they want to see.
class Creation : public projectfolder::ProjectFolder {
protected:
    void SetUp() override {
        // The width decides the size of a new window, and one test changes it, so it is set again
        // for every test.
        velscreen::configure(1024, 768);
        ProjectFolder::SetUp();
    }

    starfile* project() { return mainglobals.curwind.proj; }
    windrec window() { return loadrec<windrec>(deref(mainglobals.curwind.wind)); }
    // Every getvir is paired with a putvir, and the record is copied out before it is given back.
    // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    librec index(SInt32 id) {
        Handle h;
        EXPECT_EQ(getvir(project(), id, &h), noErr);
        librec l = loadrec<librec>(deref(h));
        EXPECT_EQ(putvir(project(), id), noErr);
        return l;
    }
    // Positions count from 1. If the lookup fails, the failure is recorded and the word comes back
    // as it was zeroed.
    word cardword(SInt32 position) {
        word w{};
        EXPECT_EQ(getword(project(), mainglobals.curwind.wind, position, &w), 0);
        return w;
    }
};

TEST_F(Creation, ANewProjectHasOneWindowBackgroundAndCard) {
    ASSERT_EQ(runnew("new project \"First.vl45\""), 0);
    ASSERT_TRUE(std::filesystem::exists(dir / "First.vl45"));
    // EXPECT_EQ takes its arguments by reference, which does not suit a field of a packed record;
    // copy() passes a value instead. Casts and differences are values already and need no copy().
    ASSERT_EQ(copy(mainglobals.windcount), 1);
    const windloc& w = mainglobals.curwind;
    EXPECT_EQ(copy(w.windid), 1);
    EXPECT_EQ(copy(w.windidnum), 100);
    // The window numbers its contents from 100: the background takes 100 and the card 101, which
    // leaves 102 as nextid below.
    EXPECT_EQ(copy(w.backid), 100);
    EXPECT_EQ(copy(w.cardid), 101);
    EXPECT_EQ(copy(w.cardpos), 1);

    const windrec wr = window();
    EXPECT_EQ(UInt32(wr.flags), 15u);
    EXPECT_EQ(UInt32(wr.cardcount), 1u);
    EXPECT_EQ(UInt32(wr.backcount), 1u);
    EXPECT_EQ(UInt32(wr.nextid), 102u);
    // 540 x 360 centred on a 1024 x 768 screen.
    EXPECT_EQ(copy(wr.rect.left), 242);
    // Left is (1024 - 540) / 2 = 242 and top is (768 - 360) / 2 = 204.
    EXPECT_EQ(copy(wr.rect.top), 204);
    EXPECT_EQ(wr.rect.right - wr.rect.left, 540);
    EXPECT_EQ(wr.rect.bottom - wr.rect.top, 360);
    EXPECT_EQ(copy(wr.rect32.top), 120);
    EXPECT_EQ(copy(wr.rect32.right), 350);

    // The window itself is numbered by the project's window index, which gave out 100 and goes on
    // with 101. The other three indexes start empty, with 100 still to give.
    const librec windows = index(1), menus = index(2), resources = index(3), spare = index(4);
    EXPECT_EQ(UInt32(windows.count), 1u);
    EXPECT_EQ(UInt32(windows.nextid), 101u);
    for (const librec& l : {menus, resources, spare}) {
        EXPECT_EQ(UInt16(l.kind), kindlib);
        EXPECT_EQ(UInt32(l.count), 0u);
        EXPECT_EQ(UInt32(l.nextid), 100u);
    }

    const headrec head = loadrec<headrec>(deref(w.head));
    EXPECT_EQ(copy(head.rect.top), 60);
    EXPECT_EQ(copy(head.rect.right), 290);
    // A script without any text is not zero bytes long: its trailer alone takes 24.
    ASSERT_EQ(GetHandleSize(head.script), 24);
    // The script trailer: a return, then the settings record's words 2, 3 and 4.
    EXPECT_EQ(deref(head.script)[0], 13);
    EXPECT_EQ(loadrec<SInt16>(deref(head.script) + 2), 4);
    EXPECT_EQ(loadrec<SInt16>(deref(head.script) + 4), 9);
    EXPECT_EQ(loadrec<SInt16>(deref(head.script) + 16), 60);
    const Size patterns = GetHandleSize(head.patterns);
    // The patterns begin with a two-byte count, followed by eight bytes for each pattern, so the
    // count must agree with the handle's size.
    EXPECT_EQ(Size(loadrec<UInt16>(deref(head.patterns))) * 8 + 2, patterns);
    EXPECT_EQ(loadrec<UInt16>(deref(head.brushes) + 2), 32);
    EXPECT_FALSE(bool(head.uprops));

    const cardrec card = loadrec<cardrec>(deref(w.card));
    EXPECT_EQ(copy(card.rect.top), 44);
    EXPECT_EQ(copy(card.rect.right), 500);
    EXPECT_EQ(GetHandleSize(card.spots), 0);
    EXPECT_EQ(GetHandleSize(card.script), 24);
    const backrec back = loadrec<backrec>(deref(w.back));
    EXPECT_EQ(copy(back.width), 540);
    EXPECT_EQ(copy(back.height), 360);
}

// A fixture's head holds the patterns and brushes a new project gets, so
// fixtures are files the player itself could have made.
TEST_F(Creation, FixturesHoldTheHeadOfANewProject) {
    ASSERT_EQ(runnew("new project \"Made.vl45\""), 0);
    // loadrec copies the record but not the blocks its handles refer to, so this project stays
    // open until the comparisons are done.
    const headrec made = loadrec<headrec>(deref(mainglobals.curwind.head));
    ASSERT_EQ(projectbuilder::write(dir / "Built.vl45", projectbuilder::project{}), noErr);
    starfile* built = projectbuilder::openproject(dir / "Built.vl45");
    ASSERT_NE(built, nullptr);
    Handle h;
    ASSERT_EQ(getvir(built, 0, &h), noErr);
    const headrec head = loadrec<headrec>(deref(h));
    const Size patterns = GetHandleSize(head.patterns);
    // Two bytes of count and one pattern make 10, so the equality below cannot hold merely because
    // both lists are empty.
    ASSERT_GE(patterns, 10);
    EXPECT_EQ(Size(loadrec<UInt16>(deref(head.patterns))) * 8 + 2, patterns);
    EXPECT_EQ(textof(made.patterns), textof(head.patterns));
    EXPECT_GE(GetHandleSize(head.brushes), 32);
    EXPECT_EQ(textof(made.brushes), textof(head.brushes));
    // The record is given back only after the last use of its handles, and before the file is
    // closed.
    EXPECT_EQ(putvir(built, 0), noErr);
    EXPECT_EQ(closevir(built), noErr);
}

TEST_F(Creation, WindowSizeFollowsTheScreenWidth) {
    // The two widths lie on either side of the step: 1023 still gets the small window, 1024 the
    // large one.
    for (auto [screen, width, height] : {std::tuple{1023, 400, 300}, std::tuple{1024, 540, 360}}) {
        velscreen::configure(SInt16(screen), 768);
        // Each width gets a project name of its own, so the second round does not meet the first
        // one's file.
        const std::string name = "W" + std::to_string(screen);
        ASSERT_EQ(createproject(vref, dirid, pstr(name), false), 0);
        ASSERT_EQ(openwindowat(vref, dirid, pstr(name), 1, 1, true), 0);
        const windrec wr = window();
        EXPECT_EQ(wr.rect.right - wr.rect.left, width) << screen;
        EXPECT_EQ(wr.rect.bottom - wr.rect.top, height) << screen;
        dumpcurrent();
    }
}

// One counter serves cards and backgrounds alike. The project starts with background 100 and card
// 101; the new card takes 102, the new background 103 and the card that comes with it 104, and the
// card inserted later 105.
TEST_F(Creation, CardsBackgroundsAndWindowsShareTheWindowsCounter) {
    ASSERT_EQ(runnew("new project \"Count.vl45\""), 0);
    ASSERT_EQ(runnew("new card"), 0);
    EXPECT_EQ(copy(mainglobals.curwind.cardid), 102);
    EXPECT_EQ(copy(mainglobals.curwind.cardpos), 2);
    EXPECT_EQ(copy(mainglobals.curwind.backid), 100);

    ASSERT_EQ(runnew("new background"), 0);
    EXPECT_EQ(copy(mainglobals.curwind.backid), 103);
    EXPECT_EQ(copy(mainglobals.curwind.cardid), 104);
    EXPECT_EQ(copy(mainglobals.curwind.cardpos), 3);
    const windrec wr = window();
    EXPECT_EQ(UInt32(wr.cardcount), 3u);
    EXPECT_EQ(UInt32(wr.backcount), 2u);
    EXPECT_EQ(cardword(2).backid, 100u);
    EXPECT_EQ(cardword(3).backid, 103u);

    // A card made on card 1 is inserted after it.
    ASSERT_EQ(gotocardpos(1), 0);
    ASSERT_EQ(runnew("new card"), 0);
    // The order is now 101, 105, 102, 104: ids follow the time of creation, positions the place in
    // the window.
    EXPECT_EQ(copy(mainglobals.curwind.cardpos), 2);
    EXPECT_EQ(cardword(2).cardid, 105u);
    EXPECT_EQ(cardword(3).cardid, 102u);

    const SInt16 serial = mainglobals.newserial;
    ASSERT_EQ(runnew("new window"), 0);
    EXPECT_EQ(copy(mainglobals.windcount), 2);
    EXPECT_EQ(copy(mainglobals.curwind.windid), 2);
    // The window's number comes from the project's index, after 100, while its own background and
    // card start again at 100 and 101.
    EXPECT_EQ(copy(mainglobals.curwind.windidnum), 101);
    EXPECT_EQ(copy(mainglobals.curwind.backid), 100);
    EXPECT_EQ(copy(mainglobals.curwind.cardid), 101);
    // The serial rises by three, in step with the window, the background and the card that were
    // made.
    EXPECT_EQ(copy(mainglobals.newserial), serial + 3);
    EXPECT_EQ(UInt32(index(1).count), 2u);
}

TEST_F(Creation, EverythingSurvivesClosingAndReopening) {
    ASSERT_EQ(runnew("new project \"Keep.vl45\""), 0);
    ASSERT_EQ(runnew("new card"), 0);
    ASSERT_EQ(runnew("new background"), 0);
    ASSERT_EQ(runnew("new window"), 0);
    ASSERT_EQ(runnew("new menu \"Tools\""), 0);
    closewindows();
    // No project may still be open here, or the checks below could be met from memory instead of
    // from the file.
    ASSERT_TRUE(mainglobals.projlist == nullptr);

    // Window 1 is opened at card 3, which is the card made along with the new background, so its
    // ids are 104 and 103.
    ASSERT_EQ(openwindowat(vref, dirid, pstr("Keep.vl45"), 1, 3, true), 0);
    EXPECT_EQ(copy(mainglobals.curwind.cardid), 104);
    EXPECT_EQ(copy(mainglobals.curwind.backid), 103);
    EXPECT_EQ(UInt32(window().cardcount), 3u);
    EXPECT_EQ(UInt32(index(1).count), 2u);
    const librec menus = index(2);
    EXPECT_EQ(UInt32(menus.count), 1u);
    EXPECT_EQ(UInt32(menus.nextid), 101u);
    Handle lib;
    ASSERT_EQ(getvir(project(), 2, &lib), noErr);
    book entry{};
    // The index entry holds the menu's id, the key of its name and the number of its record. That
    // record number, not the id, is what getvir needs to load the menu.
    ASSERT_EQ(getbook(project(), lib, 1, &entry), 0);
    UInt32 key = 0;
    getkey(pstr("Tools"), &key);
    EXPECT_EQ(copy(entry.id), 100u);
    EXPECT_EQ(copy(entry.namekey), key);
    Handle menu;
    ASSERT_EQ(getvir(project(), SInt32(entry.record), &menu), noErr);
    EXPECT_EQ(textof(loadrec<menurec>(deref(menu)).name), "Tools");
    // Both records are given back, the menu and then the index, after the last use of their
    // handles.
    EXPECT_EQ(putvir(project(), SInt32(entry.record)), noErr);
    EXPECT_EQ(putvir(project(), 2), noErr);
    ASSERT_EQ(openprojectwindow(2, 1, true), 0);
    EXPECT_EQ(mainglobals.windcount, 2);
    EXPECT_EQ(mainglobals.curwind.windidnum, 101);
}

TEST_F(Creation, StyledFieldTextSurvivesClosingAndReopening) {
    ASSERT_EQ(runnew("new project \"Styled.vl45\""), 0);
    ASSERT_EQ(runnew("new field"), 0);
    // part is a copy of the stored entry. Changes to it count only once storeentry has put it
    // back.
    spot part = loadentry<spot>(mainglobals.curwind.cardspots, 0);
    part.flags |= spotobjects;  // paragraph formats are kept by fields that allow objects
    LongRect r{0, 0, 100, 200};
    WEReference we = createwerec(&part, &r, &r);
    ASSERT_TRUE(we);
    // The range from 0 to the text's length replaces whatever the new field held. The 22 bytes are
    // 14 for the first line, one return and 7 for the second.
    EXPECT_EQ(WEPut(0, WEGetTextLength(we), "plain bold red\rcentred", 22, 0xFFF, 0, 0, nullptr, nullptr, we), noErr);
    TextStyle style{};
    style.tsFont = 20;  // Times, stored by its name
    style.tsSize = 18;
    style.tsFace = bold;
    // Offsets 6 to 10 cover "bold" and 11 to 14 cover "red"; the second paragraph starts at 15.
    WESetSelection(6, 10, we);
    EXPECT_EQ(WESetStyle(weDoFont | weDoFace | weDoSize, &style, we), noErr);
    style.tsColor = RGBColor{0xFFFF, 0, 0};
    WESetSelection(11, 14, we);
    // style still carries the font, size and face from before, but only the colour is asked for,
    // so "red" keeps the rest of its look.
    EXPECT_EQ(WESetStyle(weDoColor, &style, we), noErr);
    // An empty selection is enough, since alignment belongs to the whole paragraph around it.
    WESetSelection(16, 16, we);
    EXPECT_EQ(WESetAlignment(weCenter, we), noErr);
    // The text is packed into part while the record still exists; only then may the record be
    // disposed of.
    wenewpacktext(&part, we);
    WEDispose(we);
    storeentry(mainglobals.curwind.cardspots, 0, part);
    // The entry was changed directly in memory, so the card's record has to be marked as changed
    // for closing to write it.
    ASSERT_EQ(changevir(project(), mainglobals.curwind.cardrec), noErr);
    closewindows();

    ASSERT_EQ(openwindowat(vref, dirid, pstr("Styled.vl45"), 1, 1, true), 0);
    // The entry is loaded again because the earlier copy belongs to the project that was closed.
    part = loadentry<spot>(mainglobals.curwind.cardspots, 0);
    we = createwerec(&part, &r, &r);
    ASSERT_TRUE(we);
    Handle t = WEGetText(we);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(derefread(t)), std::size_t(GetHandleSize(t))),
              "plain bold red\rcentred");
    WERunInfo run;
    WEGetRunInfo(7, &run, we);
    EXPECT_EQ(copy(run.runStyle.tsFont), 20);
    EXPECT_EQ(copy(run.runStyle.tsSize), 18);
    EXPECT_EQ(run.runStyle.tsFace, bold);
    WEGetRunInfo(12, &run, we);
    EXPECT_EQ(copy(run.runStyle.tsColor.red), 0xFFFF);
    EXPECT_EQ(copy(run.runStyle.tsColor.green), 0);
    // Offset 2 lies in "plain": the styles must not have spread beyond the ranges they were set
    // on. Offset 2 is checked against centring further down for the same reason.
    WEGetRunInfo(2, &run, we);
    EXPECT_NE(copy(run.runStyle.tsFont), 20);
    EXPECT_EQ(run.runStyle.tsFace, 0);
    WEParaInfo para;
    WEGetParaInfo(17, &para, we);
    EXPECT_EQ(para.paraRuler.alignment, weCenter);
    WEGetParaInfo(2, &para, we);
    EXPECT_NE(para.paraRuler.alignment, weCenter);
    WEDispose(we);
}

TEST_F(Creation, NewPartsGoOnTopWithTheirDefaults) {
    ASSERT_EQ(runnew("new project \"Parts.vl45\""), 0);
    ASSERT_EQ(runnew("new button"), 0);
    ASSERT_EQ(runnew("new invisible field"), 0);
    ASSERT_EQ(runnew("new graphic"), 0);
    // From here new parts go to the background, so the last field is counted there and the card
    // keeps three parts.
    mainglobals.curwind.editback = 1;
    ASSERT_EQ(runnew("new field"), 0);
    Handle card = mainglobals.curwind.cardspots;
    ASSERT_EQ(entrycount<spot>(card), 3);
    // New parts are added at the end of the list, so the entries stand in order of creation, the
    // topmost last.
    const spot button = loadentry<spot>(card, 0), field = loadentry<spot>(card, 1), graphic = loadentry<spot>(card, 2);
    EXPECT_EQ(UInt16(button.style), 201);
    EXPECT_EQ(UInt32(button.id), 100u);
    EXPECT_EQ(copy(button.rect.right), 80);
    EXPECT_EQ(loadrec<SInt16>(button.classwords + 2), 12);
    EXPECT_EQ(loadrec<SInt16>(button.classwords + 6), 1);
    EXPECT_NE(textof(button.script).find("mouseUp"), std::string::npos);
    EXPECT_TRUE(UInt32(button.flags) & 1);
    EXPECT_EQ(UInt16(field.style), 300);
    EXPECT_EQ(UInt32(field.id), 101u);
    // Bit 0 of the flags is the visible bit: the button has it, and the field made with
    // "invisible" does not.
    EXPECT_FALSE(UInt32(field.flags) & 1);  // invisible
    EXPECT_TRUE(UInt32(field.flags) & 0x100000);
    // An empty field is a two-byte run count and a 14-byte tail. With no runs and no text between
    // them, the tail is found at offset 2.
    EXPECT_EQ(GetHandleSize(field.contents), 16);
    EXPECT_EQ(loadrec<fieldtail>(deref(field.contents) + 2).font, 3);
    EXPECT_EQ(UInt16(graphic.style), 100);
    EXPECT_EQ(loadrec<SInt16>(graphic.classwords), 15);
    EXPECT_EQ(entrycount<spot>(mainglobals.curwind.backspots), 1);
}

TEST_F(Creation, ANewCardsBackgroundFieldsAreEmptyButKeepTheirStyles) {
    ASSERT_EQ(runnew("new project \"Texts.vl45\""), 0);
    mainglobals.curwind.editback = 1;
    ASSERT_EQ(runnew("new field"), 0);
    mainglobals.curwind.editback = 0;
    Handle back = mainglobals.curwind.backspots;
    spot f = loadentry<spot>(back, 0);
    fieldtail tail{};
    tail.alignment = 1;
    tail.font = 20;
    tail.size = 18;
    // The layout is a run count of zero, the five bytes of "hello" and the tail, 21 bytes in all,
    // so the tail goes to offset 7.
    UInt8 packed[2 + 5 + 14] = {};
    std::memcpy(packed + 2, "hello", 5);
    storerec(packed + 7, tail);
    EXPECT_EQ(PtrToXHand(packed, f.contents, sizeof packed), noErr);
    storeentry(back, 0, f);

    ASSERT_EQ(runnew("new card"), 0);
    packedview v;
    // backspots is read from curwind again, since the handle taken earlier belongs to the time
    // when card 1 was showing.
    ASSERT_TRUE(readpacked(loadentry<spot>(mainglobals.curwind.backspots, 0).contents, &v));
    EXPECT_EQ(copy(v.length), 0);
    EXPECT_EQ(copy(v.tail.font), 20);
    EXPECT_EQ(copy(v.tail.size), 18);
    EXPECT_EQ(copy(v.tail.alignment), 1);
    // Going back shows that each card has its own text for a background field: making card 2 did
    // not empty the one on card 1.
    ASSERT_EQ(gotocardpos(1), 0);
    ASSERT_TRUE(readpacked(loadentry<spot>(mainglobals.curwind.backspots, 0).contents, &v));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v.text), std::size_t(v.length)), "hello");
}

TEST_F(Creation, CommandErrors) {
    struct {
        const char* statement;
        SInt16 status;
    } cases[] = {
        {"new thing", 2},
        {"new invisible card", 2},
        {"new invisible background", 2},
        {"new invisible menu", 2},
        {"new invisible folder \"x\"", 2},
        {"new folder", 2},
        {"new card hide extension", 19},
        {"new background 2", 19},
        {"new window now", 19},
        {"new menu \"a\" \"b\"", 19},
        {"new project \"x:\"", 227},
        {"new project \"x.vl45\" with", 19},
        {"new project", 62},
        {"new project show extension now", 19},
        {"new project show extension", 62},
    };
    // A project is open before the rows run, so the statements about cards, windows and menus fail
    // for their wording and not for want of a project.
    ASSERT_EQ(runnew("new project \"Errors.vl45\""), 0);
    for (auto c : cases) EXPECT_EQ(runnew(c.statement), c.status) << c.statement;
    EXPECT_EQ(extensionmode, 1);
    // The rows with words left over, such as "new card hide extension" and "new background 2",
    // were refused before anything was made.
    EXPECT_EQ(UInt32(window().cardcount), 1u);
}

TEST_F(Creation, ProjectFilesReplaceOnlyProjectFiles) {
    std::filesystem::create_directory(dir / "Folder.vl45");
    testsupport::writefile(dir / "notes.txt", {'h', 'i'});
    EXPECT_EQ(runnew("new project \"Folder.vl45\""), 44);
    EXPECT_EQ(runnew("new project \"notes.txt\""), 44);
    // The refusal must also leave the other file's two bytes as they were.
    EXPECT_EQ(testsupport::readfile(dir / "notes.txt").size(), 2u);
    ASSERT_EQ(runnew("new project \"Again.vl45\""), 0);
    ASSERT_EQ(runnew("new card"), 0);
    EXPECT_EQ(runnew("new project \"Again.vl45\""), 44);  // open: not replaced
    // Letting go of the open project is what makes the same name acceptable. The replacement has
    // one card where the old file had two.
    dumpcurrent();
    ASSERT_EQ(runnew("new project \"Again.vl45\""), 0);
    EXPECT_EQ(UInt32(window().cardcount), 1u);
    // A path names the folder; POSIX and colon paths both.
    std::filesystem::create_directory(dir / "sub");
    ASSERT_EQ(runnew("new project \"" + (dir / "sub" / "Deep.vl45").string() + "\""), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "Deep.vl45"));
    // The slash that begins the path becomes the colon after the volume name, so /tmp/sub turns
    // into Linux:tmp:sub.
    std::string colons = "Linux" + (dir / "sub").string() + "/Colon.vl45";  // the root volume
    for (char& c : colons)
        if (c == '/') c = ':';
    ASSERT_EQ(runnew("new project \"" + colons + "\""), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "sub" / "Colon.vl45"));
}

TEST_F(Creation, FoldersAreMadeBesideTheProject) {
    ASSERT_EQ(runnew("new project \"Home.vl45\""), 0);
    // The leading colon makes the path relative to the project's folder.
    EXPECT_EQ(runnew("new folder \":Stuff\""), 0);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Stuff"));
    EXPECT_EQ(runnew("new folder \":Stuff\""), 0);  // already there: no error
    EXPECT_EQ(textof(mainglobals.result), "");
    // A failure shows in the result, not in the status, which stays 0. Missing folders on the way
    // are not made either.
    EXPECT_EQ(runnew("new folder \":missing:inner\""), 0);
    EXPECT_NE(textof(mainglobals.result), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST_F(Creation, CompactKeepsEveryRecord) {
    ASSERT_EQ(runnew("new project \"Small.vl45\""), 0);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(runnew("new card"), 0);
    Handle text, atoms;
    // compact is called directly with its tokens, so the text is tokenized first; 11 and 7 are the
    // lengths of the two statements. The extra word is refused with 19.
    EXPECT_EQ(PtrToHand("compact now", &text, 11), noErr);
    ASSERT_EQ(tokenize(text, &atoms), 0);
    EXPECT_EQ(compact(nullptr, derefas<atom>(atoms), deref(text), Handle()), 19);
    DisposeHandle(atoms);
    DisposeHandle(text);
    EXPECT_EQ(PtrToHand("compact", &text, 7), noErr);
    ASSERT_EQ(tokenize(text, &atoms), 0);
    EXPECT_EQ(compact(nullptr, derefas<atom>(atoms), deref(text), Handle()), 0);
    DisposeHandle(atoms);
    DisposeHandle(text);
    EXPECT_EQ(starcheck(project()), noErr);
    ASSERT_EQ(gotocardpos(6), 0);
    // Five cards were added to the first, 101, so the sixth and last is 106. From there bumpcard
    // goes round to position 1.
    EXPECT_EQ(copy(mainglobals.curwind.cardid), 106);
    EXPECT_EQ(bumpcard(), 0);
    EXPECT_EQ(copy(mainglobals.curwind.cardpos), 1);
}

TEST_F(Creation, WithoutANameTheSaveDialogAsks) {
    // Queued answers and the list of asked dialogs are kept outside the fixture, so they are
    // cleared here and again at the end.
    NavResetForTesting();
    NavQueueAnswerForTesting((dir / "Asked.vl45").string());
    ASSERT_EQ(runnew("new project"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "Asked.vl45"));
    ASSERT_FALSE(velnav::asked().empty());
    EXPECT_EQ(velnav::asked().back().kind, "putfile");
    EXPECT_EQ(velnav::asked().back().savename, "Untitled.vl45");
    EXPECT_EQ(velnav::asked().back().message, "Save the new project as:");
    // An empty answer stands for a cancelled dialog, which gives 62, the status the nameless rows
    // in CommandErrors also expect.
    NavQueueAnswerForTesting("");
    EXPECT_EQ(runnew("new project hide extension"), 62) << "cancelled";
    NavResetForTesting();
}

} // namespace
